/*
 * Runs a particle system whose records are made ahead of time in pools: plain ones, and ones that
 * carry a cloned emitter or a whole cloned system. Loading a script gives the system its
 * techniques as children; starting it schedules updates, and the first update that gets through
 * prepares the components and builds the pools. Each frame then emits, pre-updates, walks the
 * pools to move or expire records, and post-updates. Systems point up to a parent system, and that
 * chain must stay free of loops because several walks climb or descend it. Cloning serves callers
 * as well as the pool building.
 */
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/math/Mat4.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUTranslateManager.h"
#include "engine/scene3d/particles/system/PUAffectorFactory.h"
#include "engine/scene3d/particles/system/PUEmitterFactory.h"
#include "engine/scene3d/particles/system/PUMaterialCache.h"
#include "engine/scene3d/particles/system/PUObserverFactory.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace veved2d {

const float PUParticleSystem3D::DEFAULT_WIDTH = 50.0f;
const float PUParticleSystem3D::DEFAULT_HEIGHT = 50.0f;
const float PUParticleSystem3D::DEFAULT_DEPTH = 50.0f;
const unsigned int PUParticleSystem3D::DEFAULT_PARTICLE_QUOTA = 500;
const unsigned int PUParticleSystem3D::DEFAULT_EMITTED_EMITTER_QUOTA = 50;
const unsigned int PUParticleSystem3D::DEFAULT_EMITTED_SYSTEM_QUOTA = 10;
const float PUParticleSystem3D::DEFAULT_MAX_VELOCITY = 9999.0f;
// Counted in plain visual records, not in bytes. recordWeight also clamps to it, which keeps a
// weight within an unsigned int.
const unsigned int PUParticleSystem3D::MAX_PREPARED_RECORDS = 1000000;

namespace {

// The script compiler, the translators and the material cache go when the
// director is reset at exit; they are made again on the next use.
// The listener is kept (retained) to be replaced: a dispatcher emptied by
// other code drops it.
void destroyScriptCachesAtExit()
{
    static EventListenerCustom* s_exitListener = nullptr;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (s_exitListener) {
        // The previous listener goes before a new one is added; otherwise each load would leave
        // one more behind and a single reset would run the handler several times.
        dispatcher->removeEventListener(s_exitListener);
        s_exitListener->release();
    }
    s_exitListener = dispatcher->addCustomEventListener(Director::EVENT_RESET, [](EventCustom*) {
        PUTranslateManager::destroyInstance();
        PUScriptCompiler::destroyInstance();
        PUMaterialCache::destroyInstance();
    });
    // This reference is given back by the release above at the next load.
    s_exitListener->retain();
}

// The systems whose pools are being built, outermost first, with the
// templates they are cloning (filled only while buildPools runs); and the
// budget of the outermost one's root system meanwhile.
std::vector<const PUParticleSystem3D*> s_preparing;
// Points at the root system's _recordBudget and is null outside a build, so takeRecords may be
// called only while buildPools runs.
unsigned int* s_recordBudget = nullptr;
// The self-emissions logged in the outermost build: one line each, not one
// per clone.
std::set<std::string> s_selfEmissionsLogged;
// Whether the outermost build has logged a count it cut: one line, not one
// per clone.
bool s_cutLogged = false;

std::string resolvedPath(const std::string& path)
{
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    // One kind of separator lets initWithFilePath compare prefixes and search for slashes without
    // a second case.
    std::replace(full.begin(), full.end(), '\\', '/');
    return full;
}

// True for a system whose buildPools is running and for a template it is cloning at the moment.
// buildPools relies on this to break emission cycles.
bool isPreparing(const PUParticleSystem3D* system)
{
    return std::find(s_preparing.begin(), s_preparing.end(), system) != s_preparing.end();
}

// What may be built of count records of the given weight (in plain visual
// records), taking them from the budget; one log line for the first count
// cut in a build.
unsigned int takeRecords(unsigned int count, unsigned int weight, const std::string& technique)
{
    unsigned int& budget = *s_recordBudget;
    // Whole records that fit. With a budget of 100 and a weight of 30 this is 3: a request for 5
    // returns 3 and leaves 10 in the budget. The weight must be at least 1, which recordWeight
    // ensures.
    const unsigned int fits = budget / weight;
    if (count <= fits) {
        // The product cannot wrap or exceed the budget, because count is at most budget / weight
        // here.
        budget -= count * weight;
        return count;
    }
    if (!s_cutLogged)
        log("PUParticleSystem3D: \"%s\" asks for %u particle records, %u are made (at most %u for one system)",
            technique.c_str(), count, fits, PUParticleSystem3D::MAX_PREPARED_RECORDS);
    s_cutLogged = true;
    budget -= fits * weight;
    return fits;
}

// Estimated bytes of the copies a record holds, beside the record itself.
// Each component counts its base with room for its kind's own fields and
// the values it allocates; a system, the node's and the pools' allocations;
// a render, its buffers and draw commands once prepared.
constexpr size_t COMPONENT_EXTRA_BYTES = 256;
constexpr size_t EMITTER_ATTRIBUTE_BYTES = 11 * 64;
constexpr size_t SYSTEM_EXTRA_BYTES = 2048;
constexpr size_t RENDER_EXTRA_BYTES = 4096;

size_t behavioursBytes(const Vector<PUBehaviour*>& behaviours)
{
    return behaviours.size() * (sizeof(PUBehaviour) + COMPONENT_EXTRA_BYTES);
}

size_t emitterBytes()
{
    return sizeof(PUEmitter) + EMITTER_ATTRIBUTE_BYTES + COMPONENT_EXTRA_BYTES;
}

// The weight of one record, rounded up to whole plain records.
unsigned int recordWeight(size_t copiedBytes)
{
    const size_t record = sizeof(PUParticle3D);
    // Division rounded up. With a record of 400 bytes and 900 copied bytes, (400 + 900 + 399) /
    // 400 gives 4. No copied bytes gives 1, so the result can be used as a divisor.
    const size_t weight = (record + copiedBytes + record - 1) / record;
    // Clamped while still a size_t, so a huge estimate cannot wrap to a small weight in the cast.
    return static_cast<unsigned int>(std::min<size_t>(weight, PUParticleSystem3D::MAX_PREPARED_RECORDS));
}

// Gives back the reference buildPools took for each record. The pointer is nulled so that a second
// pass over the same record releases nothing.
void releaseEntities(const ParticlePool::PoolList& list)
{
    for (Particle3D* data : list) {
        auto* particle = static_cast<PUParticle3D*>(data);
        if (particle->particleEntityPtr) {
            particle->particleEntityPtr->release();
            particle->particleEntityPtr = nullptr;
        }
    }
}

void deleteRecords(ParticlePool& pool)
{
    // The entities are released before the records go, since a record's destructor leaves its
    // plain pointer alone. Both lists are walked because a record out of use keeps its entity for
    // the next use.
    releaseEntities(pool.getActiveDataList());
    releaseEntities(pool.getUnActiveDataList());
    pool.removeAllDatas();
}

// Whether system is candidate or one of candidate's parent systems; a walk
// that meets a loop counts as reaching it.
bool isSelfOrAncestor(const PUParticleSystem3D* system, PUParticleSystem3D* candidate)
{
    std::set<const PUParticleSystem3D*> seen;
    // The comparison comes before the step up, so candidate itself can match. insert reports false
    // for a system already met, which ends the walk on a looping chain that would otherwise run
    // forever.
    for (PUParticleSystem3D* walk = candidate; walk; walk = walk->getParentParticleSystem())
        if (walk == system || !seen.insert(walk).second)
            return true;
    return false;
}

template <class T>
T* firstNamed(const Vector<T*>& list, const std::string& name)
{
    // Names are not checked for duplicates when components are added; the first in list order
    // wins, and no match gives null.
    for (T* item : list)
        if (item->getName() == name)
            return item;
    return nullptr;
}

} // namespace

Vec3 systemDerivedPosition(PUParticleSystem3D* system, const Vec3& scale, const Vec3& position)
{
    Mat4 rotation;
    Mat4::createRotation(system->getDerivedOrientation(), &rotation);
    Vec3 turned;
    // Scale first, then rotation, then translation. With a scale of 2, a quarter turn that takes x
    // to y and the system at (10, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0),
    // and the result is (10, 2, 0).
    rotation.transformVector(Vec3(scale.x * position.x, scale.y * position.y, scale.z * position.z), &turned);
    return system->getDerivedPosition() + turned;
}

PUParticleSystem3D::PUParticleSystem3D()
{
    _particleQuota = DEFAULT_PARTICLE_QUOTA;
}

PUParticleSystem3D::~PUParticleSystem3D()
{
    stopParticleSystem();
    // Has to run while the records still exist, because it reaches the emitted emitters and
    // systems through the active ones.
    unprepare();
    // This system gives up its share of the token before the records the token goes with are
    // deleted.
    _poolToken.reset();
    deleteRecords(_particlePool);
    clearEmittedPools();
    // The emitters go after the records, which may point at them through the plain parentEmitter.
    _emitters.clear();
    _observers.clear();
    _behaviourTemplates.clear();
    // Also strikes this system from each listener's own list, so a listener that outlives it keeps
    // no pointer to it.
    removeAllListener();
}

// Systems hold their listeners as plain pointers, so a dying listener takes itself off every
// system it was added to. The loop ends because each removeListener call erases one entry of
// _registeredWith, which holds as long as both lists are changed together.
PUListener::~PUListener()
{
    // The list shrinks as each system lets go.
    while (!_registeredWith.empty())
        _registeredWith.back()->removeListener(this);
}

bool PUListener::isRegisteredWith(const PUParticleSystem3D* system) const
{
    return std::find(_registeredWith.begin(), _registeredWith.end(), system) != _registeredWith.end();
}

PUParticleSystem3D* PUParticleSystem3D::create()
{
    // The result is autoreleased: a caller that wants to keep it has to retain it or hand it to an
    // owner.
    auto* system = new PUParticleSystem3D();
    system->autorelease();
    return system;
}

PUParticleSystem3D* PUParticleSystem3D::create(const std::string& filePath)
{
    auto* system = new PUParticleSystem3D();
    if (system->initWithFilePath(filePath)) {
        system->autorelease();
        return system;
    }
    // Deleted directly, since a system that failed to load has not been autoreleased yet.
    delete system;
    return nullptr;
}

PUParticleSystem3D* PUParticleSystem3D::create(const std::string& filePath, const std::string& materialPath)
{
    auto* system = new PUParticleSystem3D();
    if (system->initWithFilePathAndMaterialPath(filePath, materialPath)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

const std::vector<std::string>& PUParticleSystem3D::getLoadedMaterialFolders()
{
    return PUMaterialCache::Instance()->getLoadedFolders();
}

bool PUParticleSystem3D::initWithFilePath(const std::string& filePath)
{
    const std::string fullPath = resolvedPath(filePath);
    // The folder rule reads the script's path within the search path that
    // holds it (the longest that does): nothing above a game's folder is
    // reached. At that root, or under none, "materials" of the search paths.
    std::string root;
    for (std::string searchPath : FileUtils::getInstance()->getSearchPaths()) {
        std::replace(searchPath.begin(), searchPath.end(), '\\', '/');
        // The closing slash keeps a search path "res" from matching a file under "resources". An
        // empty path stays empty and cannot win below, as its size is not greater than root's.
        if (!searchPath.empty() && searchPath.back() != '/')
            searchPath += '/';
        // Only a longer match replaces root, so the order of the search paths has no influence.
        if (searchPath.size() > root.size() && fullPath.compare(0, searchPath.size(), searchPath) == 0)
            root = searchPath;
    }
    std::string materialFolder = "materials";
    if (!root.empty()) {
        const std::string relative = fullPath.substr(root.size());
        const size_t slash = relative.find_last_of('/');
        if (slash != std::string::npos) {
            const std::string folder = relative.substr(0, slash);
            const size_t parentSlash = folder.find_last_of('/');
            // Goes one folder up from the script's own folder. With the root game/res/ and the
            // script game/res/fx/scripts/a.pu, folder is fx/scripts and the result is
            // game/res/fx/materials. For game/res/scripts/a.pu, folder is scripts, has no slash,
            // and the default "materials" stays.
            if (parentSlash != std::string::npos)
                materialFolder = root + folder.substr(0, parentSlash + 1) + "materials";
        }
    }
    // Destroys nothing now: the call registers the listener that does so at the director's reset.
    destroyScriptCachesAtExit();
    PUMaterialCache::Instance()->loadFolderOnce(materialFolder);
    return initSystem(fullPath);
}

// The material path given by the caller takes the place of the folder rule used by
// initWithFilePath.
bool PUParticleSystem3D::initWithFilePathAndMaterialPath(const std::string& filePath, const std::string& materialPath)
{
    destroyScriptCachesAtExit();
    PUMaterialCache::Instance()->loadMaterials(resolvedPath(materialPath));
    return initSystem(resolvedPath(filePath));
}

bool PUParticleSystem3D::initSystem(const std::string& filePath)
{
    bool isFirstCompile = true;
    const PUAbstractNodeList* nodes = PUScriptCompiler::Instance()->compile(filePath, isFirstCompile);
    // Returns before the children are touched, so a system whose new script yields no nodes keeps
    // the techniques it had.
    if (!nodes || nodes->empty())
        return false;
    // A loaded system takes the script's techniques in place of its own.
    std::vector<PUParticleSystem3D*> earlier;
    // Collected first, because removeFromParent changes _children and would invalidate a walk over
    // it. Children that are not particle systems stay.
    for (Node* child : _children)
        if (auto* technique = dynamic_cast<PUParticleSystem3D*>(child))
            earlier.push_back(technique);
    for (PUParticleSystem3D* technique : earlier) {
        // Stopped before the removal, since removeFromParent may drop the last reference and
        // delete the technique.
        technique->stopParticleSystem();
        technique->removeFromParent();
    }
    PUTranslateManager::Instance()->translateSystemNodes(this, nodes);
    return true;
}

void PUParticleSystem3D::setParent(Node* parent)
{
    // A new parent that is the parent system itself leaves the reference in place; null or any
    // other node clears it.
    Node::setParent(parent);
    // A technique taken out of its system no longer refers to it, nor do
    // the techniques it emits.
    if (_parentParticleSystem && parent != _parentParticleSystem)
        forgetParentParticleSystem(_parentParticleSystem);
}

// Null passes and clears the reference. On a refusal the earlier parent stays as it was. The check
// protects the upward walk in buildPools, which would not end on a loop.
bool PUParticleSystem3D::setParentParticleSystemChecked(PUParticleSystem3D* parent)
{
    if (parent && isSelfOrAncestor(this, parent)) {
        log("PUParticleSystem3D: \"%s\" does not take \"%s\" as its parent system, which would make it its own "
            "ancestor",
            getName().c_str(), parent->getName().c_str());
        return false;
    }
    _parentParticleSystem = parent;
    return true;
}

void PUParticleSystem3D::forgetParentParticleSystem(PUParticleSystem3D* parent)
{
    if (_parentParticleSystem == parent)
        _parentParticleSystem = nullptr;
    // Clones in the pools received the same parent pointer through copyAttributesTo, so they have
    // to drop it too. Records not in use are included, and the recursion follows the systems those
    // clones emit in turn.
    for (auto& entry : _emittedSystemParticlePool) {
        for (const ParticlePool::PoolList* list :
             {&entry.second.getActiveDataList(), &entry.second.getUnActiveDataList()})
            for (Particle3D* data : *list)
                if (Ref* entity = static_cast<PUParticle3D*>(data)->particleEntityPtr)
                    static_cast<PUParticleSystem3D*>(entity)->forgetParentParticleSystem(parent);
    }
}

void PUParticleSystem3D::addAffector(Particle3DAffector* affector)
{
    // The many static casts from _affectors to PUAffector in this class depend on this refusal.
    // Null passes the test and is left to the base class.
    if (affector && !dynamic_cast<PUAffector*>(affector)) {
        log("PUParticleSystem3D: \"%s\" takes only its own affectors; another kind is refused", getName().c_str());
        return;
    }
    ParticleSystem3D::addAffector(affector);
}

// Start, stop, pause and resume

void PUParticleSystem3D::startParticleSystem()
{
    // Sets the state to STOP here and in the child techniques, so a start on a running system goes
    // through the whole block below and acts as a restart.
    stopParticleSystem();
    if (_state != State::RUNNING) {
        // Tells the components to stop and unprepares, so the next update prepares them afresh and
        // no particle of the earlier run remains active.
        stopSystem();
        if (_render)
            _render->notifyStart();
        for (PUObserver* observer : _observers)
            observer->notifyStart();
        for (PUEmitter* emitter : _emitters)
            emitter->notifyStart();
        for (Particle3DAffector* affector : _affectors)
            static_cast<PUAffector*>(affector)->notifyStart();
        scheduleUpdate();
        _state = State::RUNNING;
    }
    for (Node* child : _children) {
        if (auto* system = dynamic_cast<PUParticleSystem3D*>(child)) {
            // The result is not needed: a refused child keeps the parent system it had and is
            // started all the same.
            system->setParentParticleSystemChecked(this);
            system->startParticleSystem();
        }
    }
}

// A soft stop that changes the state alone. executeEmitParticles refuses to emit in STOP, while
// update goes on moving the living particles until none is left and then calls stopSystem.
void PUParticleSystem3D::stopParticleSystem()
{
    _state = State::STOP;
    for (Node* child : _children)
        if (auto* system = dynamic_cast<PUParticleSystem3D*>(child))
            system->stopParticleSystem();
}

void PUParticleSystem3D::pauseParticleSystem()
{
    // A system that is stopped but still has particles dying out is not paused and runs on. The
    // children are visited in either case, each judged by its own state.
    if (_state == State::RUNNING) {
        for (PUEmitter* emitter : _emitters)
            emitter->notifyPause();
        for (Particle3DAffector* affector : _affectors)
            static_cast<PUAffector*>(affector)->notifyPause();
        _state = State::PAUSE;
    }
    for (Node* child : _children)
        if (auto* system = dynamic_cast<PUParticleSystem3D*>(child))
            system->pauseParticleSystem();
}

void PUParticleSystem3D::resumeParticleSystem()
{
    // Only a paused system goes back to RUNNING; a stopped one needs startParticleSystem.
    if (_state == State::PAUSE) {
        for (PUEmitter* emitter : _emitters)
            emitter->notifyResume();
        for (Particle3DAffector* affector : _affectors)
            static_cast<PUAffector*>(affector)->notifyResume();
        _state = State::RUNNING;
    }
    for (Node* child : _children)
        if (auto* system = dynamic_cast<PUParticleSystem3D*>(child))
            system->resumeParticleSystem();
}

// The hard stop: components are told, the scheduled update ends and unprepare retires the living
// particles at once. _state is left to the caller, as both the start and the end of a stopped run
// pass through here.
void PUParticleSystem3D::stopSystem()
{
    if (_render)
        _render->notifyStop();
    for (PUObserver* observer : _observers)
        observer->notifyStop();
    for (PUEmitter* emitter : _emitters)
        emitter->notifyStop();
    for (Particle3DAffector* affector : _affectors)
        static_cast<PUAffector*>(affector)->notifyStop();
    unscheduleUpdate();
    unprepare();
}

// Components

void PUParticleSystem3D::addEmitter(PUEmitter* emitter)
{
    // Ignoring an emitter that is already listed keeps it from being updated twice in a frame.
    if (!emitter || _emitters.contains(emitter))
        return;
    emitter->setParticleSystem(this);
    _emitters.pushBack(emitter);
}

void PUParticleSystem3D::removeAllEmitter()
{
    // Records keep no pointer to an emitter that may go now.
    auto forget = [this](const ParticlePool::PoolList& list) {
        for (Particle3D* data : list) {
            auto* particle = static_cast<PUParticle3D*>(data);
            // An emitted emitter held by a record is not in _emitters, so pointers to it stay.
            if (particle->parentEmitter && _emitters.contains(particle->parentEmitter))
                particle->parentEmitter = nullptr;
        }
    };
    auto forgetPool = [&forget](const ParticlePool& pool) {
        forget(pool.getActiveDataList());
        // Records out of use are searched too, since they can still hold the pointer from their
        // last life.
        forget(pool.getUnActiveDataList());
    };
    forgetPool(_particlePool);
    for (auto& entry : _emittedEmitterParticlePool)
        forgetPool(entry.second);
    for (auto& entry : _emittedSystemParticlePool)
        forgetPool(entry.second);
    // Cleared last, because the search above asks _emitters which pointers to drop.
    _emitters.clear();
}

PUEmitter* PUParticleSystem3D::getEmitter(const std::string& name) const
{
    return firstNamed(_emitters, name);
}

PUAffector* PUParticleSystem3D::getAffector(const std::string& name) const
{
    // Written out in place of firstNamed because the list holds base pointers while the caller
    // gets a PUAffector. Here too the first match wins.
    for (Particle3DAffector* affector : _affectors) {
        auto* puAffector = static_cast<PUAffector*>(affector);
        if (puAffector->getName() == name)
            return puAffector;
    }
    return nullptr;
}

void PUParticleSystem3D::addObserver(PUObserver* observer)
{
    if (!observer || _observers.contains(observer))
        return;
    observer->setParticleSystem(this);
    _observers.pushBack(observer);
}

void PUParticleSystem3D::removerAllObserver()
{
    _observers.clear();
}

PUObserver* PUParticleSystem3D::getObserver(const std::string& name) const
{
    return firstNamed(_observers, name);
}

// Templates are cloned into the records when the pools are built, so one added later does not
// reach records that already exist.
void PUParticleSystem3D::addBehaviourTemplate(PUBehaviour* behaviour)
{
    if (!behaviour || _behaviourTemplates.contains(behaviour))
        return;
    behaviour->setParticleSystem(this);
    _behaviourTemplates.pushBack(behaviour);
}

void PUParticleSystem3D::removeAllBehaviourTemplate()
{
    _behaviourTemplates.clear();
}

void PUParticleSystem3D::addListener(PUListener* listener)
{
    if (listener && std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end()) {
        _listeners.push_back(listener);
        // The link is recorded on both sides so that whichever of the two dies first can take
        // itself off the other. Neither side retains the other.
        listener->_registeredWith.push_back(this);
    }
}

void PUParticleSystem3D::removeListener(PUListener* listener)
{
    auto found = std::find(_listeners.begin(), _listeners.end(), listener);
    if (found == _listeners.end())
        return;
    _listeners.erase(found);
    auto& systems = listener->_registeredWith;
    // The entry must exist, as erasing the end iterator is undefined. It does because addListener
    // writes both lists together.
    systems.erase(std::find(systems.begin(), systems.end(), this));
}

void PUParticleSystem3D::removeAllListener()
{
    // Takes from the back until the list is empty, since removeListener erases from the very list
    // being read.
    while (!_listeners.empty())
        removeListener(_listeners.back());
}

PURender* PUParticleSystem3D::getPURender() const
{
    // Null when there is no render or when it is of another kind, so callers have to test the
    // result.
    return dynamic_cast<PURender*>(_render.get());
}

// Derived transforms and local space

Vec3 PUParticleSystem3D::getDerivedPosition()
{
    // A system marked for emission is placed by the record that carries it: processPool writes the
    // particle's position and rotation into the node. Its own values therefore are the derived
    // ones, without a walk up the node tree. Scale and orientation follow the same rule.
    if (_isMarkedForEmission)
        return getPosition3D();
    Vec3 translation;
    getNodeToWorldTransform().getTranslation(&translation);
    return translation;
}

Vec3 PUParticleSystem3D::getDerivedScale()
{
    if (_isMarkedForEmission)
        return Vec3(getScaleX(), getScaleY(), getScaleZ());
    Vec3 scale;
    getNodeToWorldTransform().getScale(&scale);
    return scale;
}

Quaternion PUParticleSystem3D::getDerivedOrientation()
{
    if (_isMarkedForEmission)
        return getRotationQuat();
    Quaternion rotation;
    // Null for scale and translation asks decompose for the rotation alone.
    getNodeToWorldTransform().decompose(nullptr, &rotation, nullptr);
    return rotation;
}

bool PUParticleSystem3D::makeParticleLocal(PUParticle3D* particle)
{
    if (!particle)
        return true;
    // False tells processMotion that the particle was not shifted here, so it may try the parent
    // system.
    if (!_keepLocal)
        return false;
    // Carries the particle along with the system's last step, which forceUpdate stored: a system
    // that went from x = 3 to x = 5 adds 2.
    particle->position += _latestPositionDiff;
    return true;
}

void PUParticleSystem3D::calulateRotationOffset()
{
    PUParticleSystem3D* parent = _parentParticleSystem;
    PUParticleSystem3D* reference = _isMarkedForEmission && parent ? parent : this;
    _rotationCentre = reference->getDerivedPosition();
    // inverse works in place, so it is done on a copy and _latestOrientation stays intact.
    Quaternion latest = _latestOrientation;
    latest.inverse();
    // The turn since the last update: from 30 degrees then to 50 degrees now about the same axis,
    // the offset is 20 degrees.
    _rotationOffset = getDerivedOrientation() * latest;
}

void PUParticleSystem3D::rotationOffset(Vec3& pos)
{
    Mat4 rotation;
    Mat4::createRotation(_rotationOffset, &rotation);
    Vec3 turned;
    // Turns the point about the centre, not about the origin. With the centre at (1, 0, 0) and a
    // quarter turn that takes x to y, (3, 0, 0) is (2, 0, 0) from the centre, turns to (0, 2, 0)
    // and ends at (1, 2, 0).
    rotation.transformVector(pos - _rotationCentre, &turned);
    pos = _rotationCentre + turned;
}

// Preparation

void PUParticleSystem3D::prepare()
{
    // Done once until unprepare clears the flag. The pools have a flag of their own that unprepare
    // leaves set, so a restart reuses the records and skips the costly cloning.
    if (!_prepared) {
        if (PURender* render = getPURender())
            render->prepare();
        for (PUBehaviour* behaviour : _behaviourTemplates)
            behaviour->prepare();
        for (PUEmitter* emitter : _emitters)
            emitter->prepare();
        for (Particle3DAffector* affector : _affectors)
            static_cast<PUAffector*>(affector)->prepare();
        if (!_poolPrepared)
            buildPools();
        _timeElapsedSinceStart = 0.0f;
        _prepared = true;
        // Starting from the present place makes the first position difference 0; otherwise local
        // particles would jump by the distance from a stale position.
        _latestPosition = getDerivedPosition();
        if (_parentParticleSystem)
            _particleSystemScaleVelocity = _parentParticleSystem->getParticleSystemScaleVelocity();
    }
    // Outside the block above, so it runs at every update and a scale changed while the system
    // runs reaches the components.
    if (!_emitters.empty())
        notifyRescaled(getDerivedScale());
}

// Fills the pools for emitted emitters, then those for emitted systems, then the pool of plain
// particles. Each emitted copy is prepared here and builds its own pools, so the function recurses
// through prepare. All levels spend one budget, and the plain particles of a system get what the
// emitted ones left.
void PUParticleSystem3D::buildPools()
{
    // The root system holds the budget of its techniques and of the
    // systems they emit.
    const bool outermost = s_preparing.empty();
    if (outermost) {
        PUParticleSystem3D* root = this;
        // Ends because setParentParticleSystemChecked and copyAttributesTo refuse a parent that
        // would close a loop.
        while (PUParticleSystem3D* parent = root->_parentParticleSystem)
            root = parent;
        // Kept by address: what is spent stays spent in the root, so a sibling technique prepared
        // later finds the remainder.
        s_recordBudget = &root->_recordBudget;
    }
    // Listed before any emitter is looked at, so that a system emitting itself is recognised.
    s_preparing.push_back(this);

    for (PUEmitter* emitter : _emitters) {
        if (emitter->getEmitsType() != PUParticleType::Emitter)
            continue;
        auto* entity = static_cast<PUEmitter*>(emitter->getEmitsEntityPtr());
        // Without an entity there is nothing to clone, and no pool is filled for this emitter.
        if (!entity)
            continue;
        // Keyed by the entity's name, while executeEmitParticles searches by getEmitsName, so the
        // two names have to agree. Two emitters that emit the same name share the pool, and each
        // adds its own quota to it.
        ParticlePool& pool = _emittedEmitterParticlePool[entity->getName()];
        // A record with a cloned emitter costs more than a plain one, so it takes more of the
        // budget per piece.
        const unsigned int weight = recordWeight(emitterBytes() + behavioursBytes(_behaviourTemplates));
        const unsigned int count = takeRecords(_emittedEmitterQuota, weight, getName());
        for (unsigned int i = 0; i < count; ++i) {
            auto* particle = new PUParticle3D();
            particle->particleType = PUParticleType::Emitter;
            PUEmitter* copy = entity->clone();
            // This reference belongs to the record; releaseEntities gives it back.
            copy->retain();
            particle->particleEntityPtr = copy;
            particle->copyBehaviours(_behaviourTemplates);
            pool.addData(particle);
        }
    }

    for (PUEmitter* emitter : _emitters) {
        if (emitter->getEmitsType() != PUParticleType::Technique)
            continue;
        auto* entity = static_cast<PUParticleSystem3D*>(emitter->getEmitsEntityPtr());
        if (!entity)
            continue;
        // Without this test a system that emits itself, directly or by way of another one, would
        // clone and prepare copies without end.
        if (isPreparing(entity)) {
            // The pair of names is the key, with a line break between them to keep them apart, so
            // each pair is logged once per outermost build.
            if (s_selfEmissionsLogged.insert(getName() + '\n' + entity->getName()).second)
                log("PUParticleSystem3D: \"%s\" emits \"%s\", which is being prepared; that emitter emits nothing",
                    getName().c_str(), entity->getName().c_str());
            continue;
        }
        // It is the clones that get prepared below, not the template. Listing the template lets a
        // clone that emits it again be recognised.
        s_preparing.push_back(entity);
        ParticlePool& pool = _emittedSystemParticlePool[entity->getName()];
        // Covers the copy itself but not the particles in its pools, which are charged when the
        // copy is prepared.
        const unsigned int weight = recordWeight(entity->cloneBytes() + behavioursBytes(_behaviourTemplates));
        const unsigned int count = takeRecords(_emittedSystemQuota, weight, getName());
        for (unsigned int i = 0; i < count; ++i) {
            PUParticleSystem3D* copy = entity->clone();
            // clone returns an autoreleased system, so the record needs this reference to keep it
            // beyond the current frame.
            copy->retain();
            auto* particle = new PUParticle3D();
            particle->particleType = PUParticleType::Technique;
            particle->particleEntityPtr = copy;
            particle->copyBehaviours(_behaviourTemplates);
            pool.addData(particle);
            // Prepared at once, while the budget pointer is set and the template is still listed;
            // the nested buildPools depends on both.
            copy->prepare();
        }
        s_preparing.pop_back();
    }

    // Weighs 1 per record when there are no behaviour templates, so the quota is then charged one
    // for one.
    const unsigned int count =
        takeRecords(_particleQuota, recordWeight(behavioursBytes(_behaviourTemplates)), getName());
    for (unsigned int i = 0; i < count; ++i) {
        auto* particle = new PUParticle3D();
        particle->copyBehaviours(_behaviourTemplates);
        _particlePool.addData(particle);
    }
    _poolPrepared = true;

    s_preparing.pop_back();
    // Only the outermost build clears the shared state. An inner one that did so would leave its
    // caller without a budget and let the same lines be logged again.
    if (outermost) {
        s_recordBudget = nullptr;
        s_selfEmissionsLogged.clear();
        s_cutLogged = false;
    }
}

// Estimates what one clone allocates. Child techniques are added by recursion because clone copies
// them as well.
size_t PUParticleSystem3D::cloneBytes() const
{
    size_t bytes = sizeof(PUParticleSystem3D) + SYSTEM_EXTRA_BYTES + behavioursBytes(_behaviourTemplates);
    bytes += _emitters.size() * emitterBytes();
    bytes += _affectors.size() * (sizeof(PUAffector) + COMPONENT_EXTRA_BYTES);
    for (PUObserver* observer : _observers)
        bytes += sizeof(PUObserver) + COMPONENT_EXTRA_BYTES +
                 observer->getNumEventHandlers() * (sizeof(PUEventHandler) + COMPONENT_EXTRA_BYTES);
    if (_render)
        bytes += sizeof(PURender) + RENDER_EXTRA_BYTES;
    for (Node* child : _children)
        if (auto* technique = dynamic_cast<PUParticleSystem3D*>(child))
            bytes += technique->cloneBytes();
    return bytes;
}

// Entities of records out of use are passed over. Since prepare calls this at each update of a
// system with emitters, an entity taken into use later hears of the scale then.
void PUParticleSystem3D::notifyRescaled(const Vec3& scale)
{
    if (_render)
        _render->notifyRescaled(scale);
    for (PUEmitter* emitter : _emitters)
        emitter->notifyRescaled(scale);
    for (Particle3DAffector* affector : _affectors)
        static_cast<PUAffector*>(affector)->notifyRescaled(scale);
    for (PUObserver* observer : _observers)
        observer->notifyRescaled(scale);
    for (auto& entry : _emittedEmitterParticlePool)
        for (Particle3D* data : entry.second.getActiveDataList())
            static_cast<PUEmitter*>(static_cast<PUParticle3D*>(data)->particleEntityPtr)->notifyRescaled(scale);
    for (auto& entry : _emittedSystemParticlePool)
        for (Particle3D* data : entry.second.getActiveDataList())
            static_cast<PUParticleSystem3D*>(static_cast<PUParticle3D*>(data)->particleEntityPtr)
                ->notifyRescaled(scale);
}

void PUParticleSystem3D::unprepare()
{
    // Lets the destructor, stopSystem and an expiring record call this without knowing whether the
    // system was prepared.
    if (!_prepared)
        return;
    if (PURender* render = getPURender())
        render->unprepare();
    for (PUBehaviour* behaviour : _behaviourTemplates)
        behaviour->unprepare();
    for (PUEmitter* emitter : _emitters)
        if (emitter->isEnabled())
            emitter->unprepare();
    for (Particle3DAffector* affector : _affectors)
        if (affector->isEnabled())
            static_cast<PUAffector*>(affector)->unprepare();
    // Records are retired, not deleted, so the next run can take them again.
    _particlePool.lockAllDatas();
    for (auto& entry : _emittedEmitterParticlePool) {
        // The entities are told before the pool is locked, since they are found through the active
        // list that locking empties.
        for (Particle3D* data : entry.second.getActiveDataList())
            static_cast<PUEmitter*>(static_cast<PUParticle3D*>(data)->particleEntityPtr)->unprepare();
        entry.second.lockAllDatas();
    }
    for (auto& entry : _emittedSystemParticlePool) {
        for (Particle3D* data : entry.second.getActiveDataList())
            static_cast<PUParticleSystem3D*>(static_cast<PUParticle3D*>(data)->particleEntityPtr)->unprepare();
        entry.second.lockAllDatas();
    }
    _prepared = false;
}

// Deletes the records and gives up their entities; the named pools stay in the maps, empty.
void PUParticleSystem3D::clearEmittedPools()
{
    for (auto& entry : _emittedEmitterParticlePool)
        deleteRecords(entry.second);
    for (auto& entry : _emittedSystemParticlePool)
        deleteRecords(entry.second);
}

// Retires the particles and nothing else: unlike unprepare, it does not tell the components or the
// emitted entities, and the system stays prepared.
void PUParticleSystem3D::clearAllParticles()
{
    _particlePool.lockAllDatas();
    for (auto& entry : _emittedEmitterParticlePool)
        entry.second.lockAllDatas();
    for (auto& entry : _emittedSystemParticlePool)
        entry.second.lockAllDatas();
}

int PUParticleSystem3D::getAliveParticleCount() const
{
    size_t count = _particlePool.getActiveCount();
    for (const auto& entry : _emittedEmitterParticlePool)
        count += entry.second.getActiveCount();
    for (const auto& entry : _emittedSystemParticlePool) {
        count += entry.second.getActiveCount();
        // An emitted system counts as one particle and adds those it holds: one with 20 living
        // particles contributes 21. A stopped system therefore runs on until the particles of its
        // emitted systems are gone too.
        for (Particle3D* data : entry.second.getActiveDataList())
            count += static_cast<size_t>(
                static_cast<PUParticleSystem3D*>(static_cast<PUParticle3D*>(data)->particleEntityPtr)
                    ->getAliveParticleCount());
    }
    return static_cast<int>(count);
}

// The frame

void PUParticleSystem3D::update(float delta)
{
    // An emitted system is advanced by forceUpdate from the pool walk of the system that holds it.
    // Letting a scheduled update through as well would advance it twice in a frame.
    if (!_isEnabled || _isMarkedForEmission)
        return;
    // With particles left, a stopped system falls through to forceUpdate so that they live out
    // their time; without any, it unschedules itself.
    if (_state == State::STOP) {
        if (getAliveParticleCount() <= 0) {
            stopSystem();
            return;
        }
    } else if (_state == State::PAUSE) {
        return;
    }
    forceUpdate(delta);
}

void PUParticleSystem3D::forceUpdate(float delta)
{
    // A negative or non-finite step would leave lives that never end.
    if (!(delta >= 0.0f) || !std::isfinite(delta))
        return;
    // Has to come before _latestOrientation is overwritten further down, because the offset is the
    // turn since that value.
    if (!_emitters.empty())
        calulateRotationOffset();
    prepare();
    const Vec3 derived = getDerivedPosition();
    // Read by makeParticleLocal during this frame's pool walk. In the frame that prepares the
    // system it is 0, since prepare has just stored the same position.
    _latestPositionDiff = derived - _latestPosition;
    _latestPosition = derived;
    _latestOrientation = getDerivedOrientation();
    // A system without emitters, such as one that just holds techniques, still keeps its position,
    // orientation and clock current.
    if (!_emitters.empty()) {
        // Emission precedes the pool walk, so new particles are processed in the same frame while
        // PEF_EMITTED is still set; processMotion uses the flag to treat them apart.
        emitParticles(delta);
        preUpdate(delta);
        updateParticles(delta);
        postUpdate(delta);
    }
    _timeElapsedSinceStart += delta;
}

void PUParticleSystem3D::emitParticles(float delta)
{
    // An emitter may be added or removed by what the emission calls; walk a copy.
    const Vector<PUEmitter*> emitters = _emitters;
    for (PUEmitter* emitter : emitters) {
        // An emitter marked for emission serves as a template here; its clones emit from
        // processPool, through the records that carry them.
        if (emitter->isMarkedForEmission())
            continue;
        const uint16_t requested = emitter->calculateRequestedParticles(delta);
        executeEmitParticles(emitter, requested, delta);
    }
}

void PUParticleSystem3D::forceEmission(PUEmitter* emitter, unsigned int requested)
{
    if (_isEnabled && emitter)
        executeEmitParticles(emitter, requested, 0.0f);
}

void PUParticleSystem3D::executeEmitParticles(PUEmitter* emitter, unsigned int requested, float delta)
{
    if (_state == State::STOP || !emitter)
        return;
    // Stays null when no pool exists for the emitted name or type, and the request is then dropped
    // without a message.
    ParticlePool* pool = nullptr;
    switch (emitter->getEmitsType()) {
    case PUParticleType::Visual:
        pool = &_particlePool;
        break;
    case PUParticleType::Emitter: {
        auto found = _emittedEmitterParticlePool.find(emitter->getEmitsName());
        if (found != _emittedEmitterParticlePool.end())
            pool = &found->second;
        break;
    }
    case PUParticleType::Technique: {
        auto found = _emittedSystemParticlePool.find(emitter->getEmitsName());
        if (found != _emittedSystemParticlePool.end())
            pool = &found->second;
        break;
    }
    default:
        break;
    }
    if (pool)
        emitIntoPool(*pool, emitter, requested, delta);
}

void PUParticleSystem3D::emitIntoPool(ParticlePool& pool, PUEmitter* emitter, unsigned int requested, float delta)
{
    // Also keeps the division for timePoint from dividing by 0.
    if (requested == 0)
        return;
    const Vec3 scale = getDerivedScale();
    Mat4 rotation;
    Mat4::createRotation(getDerivedOrientation(), &rotation);
    // Spreads the particles over the frame. For a step of 0.1 and 5 particles the share is 0.02,
    // so they start 0, 0.02, 0.04, 0.06 and 0.08 along their motion instead of in one clump.
    const float timePoint = delta / static_cast<float>(requested);
    float timeStep = 0.0f;
    for (unsigned int i = 0; i < requested; ++i) {
        auto* particle = static_cast<PUParticle3D*>(pool.createData());
        // No record is free: the rest of the request is dropped, not carried over to the next
        // frame.
        if (!particle)
            break;
        // Resets the record before the emitter writes to it, so nothing from its last life is
        // mixed with the new values.
        particle->initForEmission();
        emitter->initParticleForEmission(particle);
        // Turned by the system's orientation before the affectors and listeners run, so both see
        // the final direction and may change it.
        rotation.transformVector(&particle->direction);
        rotation.transformVector(&particle->initialDirection);
        for (Particle3DAffector* affector : _affectors)
            if (affector->isEnabled())
                static_cast<PUAffector*>(affector)->initParticleForEmission(particle);
        // By index: a listener may leave the list while it is told.
        for (size_t l = 0; l < _listeners.size(); ++l)
            _listeners[l]->particleEmitted(this, particle);
        // Read after the affectors and listeners, so a direction they changed counts for the start
        // offset.
        const Vec3& d = particle->direction;
        particle->position += Vec3(d.x * scale.x, d.y * scale.y, d.z * scale.z) *
                              (_particleSystemScaleVelocity * timeStep);
        timeStep += timePoint;
    }
}

void PUParticleSystem3D::preUpdate(float delta)
{
    for (PUEmitter* emitter : _emitters)
        if (emitter->isEnabled() || emitter->hasRepeatDelay())
            emitter->preUpdateEmitter(delta);
    for (Particle3DAffector* affector : _affectors)
        if (affector->isEnabled())
            static_cast<PUAffector*>(affector)->preUpdateAffector(delta);
    for (PUObserver* observer : _observers)
        if (observer->isEnabled())
            observer->preUpdateObserver(delta);
    for (auto& entry : _emittedEmitterParticlePool)
        for (Particle3D* data : entry.second.getActiveDataList())
            static_cast<PUEmitter*>(static_cast<PUParticle3D*>(data)->particleEntityPtr)->preUpdateEmitter(delta);
    for (auto& entry : _emittedSystemParticlePool)
        for (Particle3D* data : entry.second.getActiveDataList())
            static_cast<PUParticleSystem3D*>(static_cast<PUParticle3D*>(data)->particleEntityPtr)->preUpdate(delta);
}

void PUParticleSystem3D::updateParticles(float delta)
{
    // Both flags go by reference through all the pools, so components see a first particle once
    // per frame and not once per pool. firstParticle falls after any record, firstActiveParticle
    // only after one that did not expire.
    bool firstActiveParticle = true;
    bool firstParticle = true;
    processPool(_particlePool, firstActiveParticle, firstParticle, delta);
    for (auto& entry : _emittedEmitterParticlePool)
        processPool(entry.second, firstActiveParticle, firstParticle, delta);
    for (auto& entry : _emittedSystemParticlePool)
        processPool(entry.second, firstActiveParticle, firstParticle, delta);
}

void PUParticleSystem3D::processPool(ParticlePool& pool, bool& firstActiveParticle, bool& firstParticle,
                                     float delta)
{
    const Vec3 scale = getDerivedScale();
    PURender* render = getPURender();
    // The pass reaches records appended during it (placed by an expiring
    // particle); they come after the last record it started with and do
    // not expire in it, or a placement on expiry would never end.
    const ParticlePool::PoolList& active = pool.getActiveDataList();
    const Particle3D* lastOld = active.empty() ? nullptr : active.back();
    // With nothing active at the start, each record the walk meets was made during it.
    bool reachedNew = !lastOld;
    for (auto* particle = static_cast<PUParticle3D*>(pool.getFirst()); particle;
         particle = static_cast<PUParticle3D*>(pool.getNext())) {
        // Read before the comparison with lastOld, so that lastOld itself still counts as old and
        // can expire.
        const bool madeInPass = reachedNew;
        if (particle == lastOld)
            reachedNew = true;
        // With 0.01 left, a step of 0.016 ends the particle. One with exactly the step left is
        // processed once more, drops to 0 and goes at the next step above 0.
        if (!madeInPass && delta > particle->timeToLive) {
            // Set before the expiry calls, so behaviours and listeners find the flag on the
            // particle.
            particle->addEventFlags(PUParticle3D::PEF_EXPIRED);
            expireParticle(particle, delta);
            pool.lockLatestData();
        } else {
            particle->process(delta);
            // Runs on the plain particles and on records that carry an emitter or a system alike,
            // as all the pools pass through here.
            for (PUEmitter* emitter : _emitters)
                if (emitter->isEnabled() && !emitter->isMarkedForEmission())
                    emitter->updateEmitter(particle, delta);
            for (Particle3DAffector* affector : _affectors)
                if (affector->isEnabled())
                    static_cast<PUAffector*>(affector)->process(particle, delta, firstActiveParticle);
            if (render)
                render->updateRender(particle, delta, firstActiveParticle);
            if (_isEnabled && particle->particleEntityPtr) {
                if (particle->particleType == PUParticleType::Technique) {
                    auto* system = static_cast<PUParticleSystem3D*>(particle->particleEntityPtr);
                    // Position and rotation are written first, because an emitted system reads its
                    // derived transform from these node values during forceUpdate.
                    system->setPosition3D(particle->position);
                    system->setRotationQuat(particle->orientation);
                    system->forceUpdate(delta);
                } else if (particle->particleType == PUParticleType::Emitter) {
                    auto* emitter = static_cast<PUEmitter*>(particle->particleEntityPtr);
                    emitter->setLocalPosition(particle->position);
                    // What an emitted emitter produces comes from this system's pools. That can
                    // append to the pool being walked, which is one reason for the lastOld rule.
                    executeEmitParticles(emitter, emitter->calculateRequestedParticles(delta), delta);
                }
            }
            firstActiveParticle = false;
            // Stored before the motion, so latestPosition holds where the particle stood ahead of
            // this step.
            particle->latestPosition = particle->position;
            processMotion(particle, delta, scale);
        }
        // Expired records are shown to the observers too, with PEF_EXPIRED still set, so an
        // observer can react to the end of a life.
        for (PUObserver* observer : _observers)
            if (observer->isEnabled())
                observer->updateObserver(particle, delta, firstParticle);
        // Keeps PEF_EXPIRED and drops the rest: the emitted and collided flags last until the
        // observers of this pass have seen them.
        particle->eventFlags &= PUParticle3D::PEF_EXPIRED;
        particle->timeToLive -= delta;
        firstParticle = false;
    }
}

void PUParticleSystem3D::processMotion(PUParticle3D* particle, float delta, const Vec3& scale)
{
    if (particle->frozen)
        return;
    if (!particle->hasEventFlags(PUParticle3D::PEF_EMITTED)) {
        // The emitter is asked first, then this system, then its parent system. The first that
        // answers true ends the chain, so the shift is not applied twice.
        const bool moved = particle->parentEmitter && particle->parentEmitter->makeParticleLocal(particle);
        if (!moved && !makeParticleLocal(particle) && _parentParticleSystem)
            _parentParticleSystem->makeParticleLocal(particle);
    }
    // Applies when the parent keeps its particles local and this system does not: the particle
    // then follows the parent's turn, unless the render already rotates with the system.
    if (_parentParticleSystem && _parentParticleSystem->isKeepLocal() && !_keepLocal) {
        PURender* render = getPURender();
        if (render && !render->isRotatesWithSystem())
            _parentParticleSystem->rotationOffset(particle->position);
    }
    // emitIntoPool already gave a new particle its share of this frame's motion, so moving it here
    // would count that time twice.
    if (particle->hasEventFlags(PUParticle3D::PEF_EMITTED))
        return;
    if (_maxVelocitySet && particle->calculateVelocity() > _maxVelocity)
        particle->direction *= _maxVelocity / particle->direction.length();
    const Vec3& d = particle->direction;
    particle->position +=
        Vec3(d.x * scale.x, d.y * scale.y, d.z * scale.z) * (_particleSystemScaleVelocity * delta);
}

void PUParticleSystem3D::expireParticle(PUParticle3D* particle, float delta)
{
    // An emitted system takes its particles with it, since unprepare locks its pools. The entity
    // stays with the record and is prepared again when the record is next used and updated.
    if (particle->particleEntityPtr) {
        if (particle->particleType == PUParticleType::Emitter)
            static_cast<PUEmitter*>(particle->particleEntityPtr)->unprepare();
        else if (particle->particleType == PUParticleType::Technique)
            static_cast<PUParticleSystem3D*>(particle->particleEntityPtr)->unprepare();
    }
    particle->initForExpiration(delta);
    // Walked by index for the same reason as in emitIntoPool.
    for (size_t l = 0; l < _listeners.size(); ++l)
        _listeners[l]->particleExpired(this, particle);
}

// Runs after the pool walk, so components find the particles at their places for this frame. The
// recursion reaches the components of emitted systems as well.
void PUParticleSystem3D::postUpdate(float delta)
{
    for (PUEmitter* emitter : _emitters)
        if (emitter->isEnabled())
            emitter->postUpdateEmitter(delta);
    for (Particle3DAffector* affector : _affectors)
        if (affector->isEnabled())
            static_cast<PUAffector*>(affector)->postUpdateAffector(delta);
    for (PUObserver* observer : _observers)
        if (observer->isEnabled())
            observer->postUpdateObserver(delta);
    for (auto& entry : _emittedEmitterParticlePool)
        for (Particle3D* data : entry.second.getActiveDataList())
            static_cast<PUEmitter*>(static_cast<PUParticle3D*>(data)->particleEntityPtr)->postUpdateEmitter(delta);
    for (auto& entry : _emittedSystemParticlePool)
        for (Particle3D* data : entry.second.getActiveDataList())
            static_cast<PUParticleSystem3D*>(static_cast<PUParticle3D*>(data)->particleEntityPtr)->postUpdate(delta);
}

void PUParticleSystem3D::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    // The state is not asked, so a stopped system stays visible while its last particles live.
    if (!_isEnabled || getAliveParticleCount() <= 0)
        return;
    if (_render)
        _render->render(renderer, transform, this);
    // buildPools keeps emitted systems in records and does not add them as child nodes, so they
    // have to be drawn from here. They get the same transform as this system.
    for (auto& entry : _emittedSystemParticlePool)
        for (Particle3D* data : entry.second.getActiveDataList())
            static_cast<PUParticleSystem3D*>(static_cast<PUParticle3D*>(data)->particleEntityPtr)
                ->draw(renderer, transform, flags);
}

// Copies

PUParticleSystem3D* PUParticleSystem3D::clone()
{
    PUParticleSystem3D* system = PUParticleSystem3D::create();
    copyAttributesTo(system);
    for (Node* child : _children) {
        // Only child techniques are copied; nodes of other kinds are left out of the clone.
        if (auto* technique = dynamic_cast<PUParticleSystem3D*>(child)) {
            PUParticleSystem3D* copy = technique->clone();
            // Set before the child is added: setParent leaves the reference alone when the new
            // parent is that same system.
            copy->setParentParticleSystemChecked(system);
            system->addChild(copy);
        }
    }
    return system;
}

void PUParticleSystem3D::copyAttributesTo(PUParticleSystem3D* system)
{
    if (!system || system == this)
        return;
    // The target takes this system's parent: it would become its own
    // ancestor if it is that parent or above it.
    if (_parentParticleSystem && isSelfOrAncestor(system, _parentParticleSystem)) {
        log("PUParticleSystem3D: \"%s\" is not copied to \"%s\", which would become its own parent system",
            getName().c_str(), system->getName().c_str());
        return;
    }
    // The target is emptied first, so the copy replaces its components and does not add to them.
    // removeAllEmitter needs the target's records, hence it runs before they are deleted.
    system->removeAllEmitter();
    system->removeAllAffector();
    system->removerAllObserver();
    system->removeAllBehaviourTemplate();
    // Listeners are taken off the target and none are copied over, so whoever wants to follow the
    // copy has to register with it.
    system->removeAllListener();
    // Replaced before the records go, so a token held from earlier no longer matches the target's
    // pools.
    system->_poolToken = std::make_shared<char>(0);
    deleteRecords(system->_particlePool);
    system->clearEmittedPools();

    system->setName(_name);
    // A clone of a running system can therefore emit when driven by forceUpdate, although nothing
    // here schedules it.
    system->_state = _state;
    PURender* render = getPURender();
    // A render that is not a PURender is not copied; the target then gets none.
    system->setRender(render ? render->clone() : nullptr);
    system->_particleQuota = _particleQuota;
    system->_blend = _blend;
    system->_keepLocal = _keepLocal;
    system->_isEnabled = _isEnabled;

    for (Particle3DAffector* affector : _affectors) {
        auto* source = static_cast<PUAffector*>(affector);
        // A type for which the factory returns null is left out, and the rest of the copy goes on.
        // Emitters and observers are treated the same way.
        if (PUAffector* copy = PUAffectorFactory::Instance()->createAffector(source->getAffectorType())) {
            source->copyAttributesTo(copy);
            system->addAffector(copy);
        }
    }
    for (PUEmitter* emitter : _emitters) {
        if (PUEmitter* copy = PUEmitterFactory::Instance()->createEmitter(emitter->getEmitterType())) {
            // Copied before addEmitter, which then sets the copy's system to the target.
            emitter->copyAttributesTo(copy);
            system->addEmitter(copy);
        }
    }
    for (PUObserver* observer : _observers) {
        if (PUObserver* copy = PUObserverFactory::Instance()->createObserver(observer->getObserverType())) {
            observer->copyAttributesTo(copy);
            system->addObserver(copy);
        }
    }
    for (PUBehaviour* behaviour : _behaviourTemplates)
        system->addBehaviourTemplate(behaviour->clone());

    system->_emittedEmitterQuota = _emittedEmitterQuota;
    system->_emittedSystemQuota = _emittedSystemQuota;
    system->_prepared = false;
    // The target's records were deleted above, so its next prepare has to build pools from the new
    // templates and quotas.
    system->_poolPrepared = false;
    system->_particleSystemScaleVelocity = _particleSystemScaleVelocity;
    system->_defaultWidth = _defaultWidth;
    system->_defaultHeight = _defaultHeight;
    system->_defaultDepth = _defaultDepth;
    system->_maxVelocity = _maxVelocity;
    system->_maxVelocitySet = _maxVelocitySet;
    system->_matName = _matName;
    system->_isMarkedForEmission = _isMarkedForEmission;
    // Assigned without setParentParticleSystemChecked, as the test at the top of this function has
    // already ruled out a loop.
    system->_parentParticleSystem = _parentParticleSystem;
}

} // namespace veved2d
