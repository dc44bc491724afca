/*
 * Runs one Bullet dynamics world and keeps the engine's objects, constraints and components in
 * step with it. An object's _listedIn and a constraint's _world say which world has them, and
 * library objects are mapped back through their user pointer. Callbacks are held back until the
 * library has finished its own work: trigger reports wait in a queue, and contacts are copied into
 * records before anyone hears of them. A step syncs the components, simulates, delivers triggers,
 * syncs again and then reports collisions. Ray and sweep queries read the same library world.
 */
#include "engine/physics/physics3d/Physics3DWorld.h"

#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/physics/physics3d/Physics3D.h"
#include "engine/physics/physics3d/Physics3DComponent.h"
#include "engine/physics/physics3d/Physics3DConstraint.h"
#include "engine/physics/physics3d/Physics3DDebugDrawer.h"
#include "engine/physics/physics3d/Physics3DObject.h"
#include "engine/physics/physics3d/Physics3DShape.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <algorithm>
#include <cmath>

namespace veved2d {

Physics3DWorld* Physics3DWorld::create(Physics3DWorldDescription* info)
{
    auto* world = new Physics3DWorld();
    world->init(info);
    world->autorelease();
    return world;
}

Physics3DWorld::Physics3DWorld() = default;

// Raises _destroying first, so that overlaps ending during the teardown queue no reports.
// Constraints leave before the bodies they link, and both leave before the library world is
// deleted.
Physics3DWorld::~Physics3DWorld()
{
    _destroying = true;
    removeAllPhysics3DConstraints();
    removeAllPhysics3DObjects();
    dropTriggerReports();

    // The library world holds plain pointers to the parts deleted below it, so it goes first.
    delete _btPhysicsWorld;
    _btPhysicsWorld = nullptr;
    delete _collisionConfiguration;
    _collisionConfiguration = nullptr;
    delete _dispatcher;
    _dispatcher = nullptr;
    delete _broadphase;
    _broadphase = nullptr;
    delete _ghostCallback;
    _ghostCallback = nullptr;
    delete _constraintSolver;
    _constraintSolver = nullptr;
    delete _debugDrawer;
    _debugDrawer = nullptr;

    // The list is emptied and a copy walked, so a component that reaches back to this world while
    // being detached cannot disturb the loop.
    const std::vector<Physics3DComponent*> components = _physicsComponents;
    _physicsComponents.clear();
    for (Physics3DComponent* component : components)
        component->setPhysics3DObject(nullptr);
}

// A second call changes nothing and still returns true, even with another description. A null info
// means the default description.
bool Physics3DWorld::init(Physics3DWorldDescription* info)
{
    if (_btPhysicsWorld)
        return true;
    Physics3DWorldDescription defaults;
    if (!info)
        info = &defaults;
    btDefaultCollisionConstructionInfo constructionInfo;
    // Null pools make the configuration allocate its own, with room for 4096 contact manifolds and
    // 4096 algorithms. The custom element size of 0 leaves the library's own largest algorithm to
    // set the element size.
    constructionInfo.m_persistentManifoldPool = nullptr;
    constructionInfo.m_collisionAlgorithmPool = nullptr;
    constructionInfo.m_defaultMaxPersistentManifoldPoolSize = 4096;
    constructionInfo.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
    constructionInfo.m_customCollisionAlgorithmMaxElementSize = 0;
    constructionInfo.m_useEpaPenetrationAlgorithm = true;
    _collisionConfiguration = new btDefaultCollisionConfiguration(constructionInfo);
    _dispatcher = new btCollisionDispatcher(_collisionConfiguration);
    // Given no pair cache, the broadphase creates one and frees it itself.
    _broadphase = new btDbvtBroadphase(nullptr);
    _constraintSolver = new btSequentialImpulseConstraintSolver();
    // Created here but not attached: setGhostPairCallback hooks it in when a collider is listed.
    _ghostCallback = new btGhostPairCallback();
    _btPhysicsWorld
        = new btDiscreteDynamicsWorld(_dispatcher, _broadphase, _constraintSolver, _collisionConfiguration);
    _btPhysicsWorld->setGravity(toBulletVector(info->gravity));
    if (info->isDebugDrawEnabled) {
        _debugDrawer = new Physics3DDebugDrawer();
        _btPhysicsWorld->setDebugDrawer(_debugDrawer);
    }
    return true;
}

// Lists the object and holds one reference to it until it is removed. Null, or an object already
// listed here, is ignored, so adding twice takes no second reference.
void Physics3DWorld::addPhysics3DObject(Physics3DObject* physicsObj)
{
    if (!physicsObj || !_btPhysicsWorld || physicsObj->_listedIn == this)
        return;
    // Taken before the other world lets go, since that world's reference may be the last one.
    physicsObj->retain();
    // Listed by another world: it moves here, as a 2D body does.
    if (Physics3DWorld* other = physicsObj->_listedIn)
        other->removePhysics3DObject(physicsObj);
    // Listed before the library sees it: a report queued while the library pairs the object can be
    // resolved only if _listedIn already names this world.
    _objects.push_back(physicsObj);
    physicsObj->_listedIn = this;
    _collisionCheckingDirty = true;
    _ghostPairDirty = true;
    // The library pairs a new object at once: the ghost callback must be
    // there before a collider's first overlaps, or they are never seen.
    if (physicsObj->getObjType() == Physics3DObject::COLLIDER)
        setGhostPairCallback();
    if (physicsObj->getObjType() == Physics3DObject::RIGID_BODY) {
        // Without explicit filters the library puts static and kinematic bodies in the static
        // group, which does not pair with itself.
        _btPhysicsWorld->addRigidBody(static_cast<Physics3DRigidBody*>(physicsObj)->getRigidBody());
    } else if (physicsObj->getObjType() == Physics3DObject::COLLIDER) {
        // The full mask lets a collider overlap static bodies too.
        _btPhysicsWorld->addCollisionObject(static_cast<Physics3DCollider*>(physicsObj)->getGhostObject(),
                                            btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
    // Constraints of this world that waited for the body.
    if (physicsObj->getObjType() == Physics3DObject::RIGID_BODY) {
        // A constraint added while just body A was listed has been waiting; when B arrives, this
        // call places it. placeConstraint passes over those of other worlds and those already
        // placed.
        const std::vector<Physics3DConstraint*> constraints
            = static_cast<Physics3DRigidBody*>(physicsObj)->_constraintList;
        for (Physics3DConstraint* constraint : constraints)
            placeConstraint(constraint);
    }
    // Last, with the object and its constraints in place, because a callback may change the world
    // again.
    deliverTriggerReports();
}

// Takes the object out of the library world only. _objects, _listedIn and the reference are left
// to the caller, so that reports can still resolve the object.
void Physics3DWorld::removeFromLibrary(Physics3DObject* physicsObj)
{
    // The body's constraints leave with it: none acts on a body outside.
    if (physicsObj->getObjType() == Physics3DObject::RIGID_BODY) {
        // A copy, because removePhysics3DConstraint makes the body drop the constraint from this
        // very list.
        const std::vector<Physics3DConstraint*> constraints
            = static_cast<Physics3DRigidBody*>(physicsObj)->_constraintList;
        for (Physics3DConstraint* constraint : constraints) {
            if (constraint->_world.get() == this)
                removePhysics3DConstraint(constraint);
        }
    }
    if (physicsObj->getObjType() == Physics3DObject::RIGID_BODY)
        _btPhysicsWorld->removeRigidBody(static_cast<Physics3DRigidBody*>(physicsObj)->getRigidBody());
    else if (physicsObj->getObjType() == Physics3DObject::COLLIDER)
        _btPhysicsWorld->removeCollisionObject(static_cast<Physics3DCollider*>(physicsObj)->getGhostObject());
}

void Physics3DWorld::removePhysics3DObject(Physics3DObject* physicsObj)
{
    if (!physicsObj || !_btPhysicsWorld)
        return;
    if (physicsObj->_listedIn != this)
        return;
    // Leaving trigger reports look the object up while it is still listed.
    removeFromLibrary(physicsObj);
    // find cannot miss: _listedIn is set and cleared together with the entry in _objects, and it
    // was checked above.
    _objects.erase(std::find(_objects.begin(), _objects.end(), physicsObj));
    physicsObj->_listedIn = nullptr;
    _collisionCheckingDirty = true;
    _ghostPairDirty = true;
    // The callbacks find the object already unlisted, while this world's reference, released
    // afterwards, still keeps it alive.
    deliverTriggerReports();
    physicsObj->release();
}

void Physics3DWorld::removeAllPhysics3DObjects()
{
    if (!_btPhysicsWorld)
        return;
    // Out of the library first, all still listed, then released.
    const std::vector<Physics3DObject*> listed = _objects;
    // Two objects that overlap must both resolve when the overlap ends, so none is unlisted until
    // every one has left the library.
    for (Physics3DObject* object : listed)
        removeFromLibrary(object);
    std::vector<Physics3DObject*> objects;
    // The references move to a local list. An object added by a callback below lands in the new,
    // empty _objects and is not released here.
    objects.swap(_objects);
    for (Physics3DObject* object : objects)
        object->_listedIn = nullptr;
    _collisionCheckingDirty = true;
    _ghostPairDirty = true;
    // During destruction no callback runs; the destructor drops whatever is queued.
    if (!_destroying)
        deliverTriggerReports();
    for (Physics3DObject* object : objects)
        object->release();
}

// Links the constraint to its bodies and to this world, then places it if it can act yet.
// _constraints holds plain pointers; the counted references are those in the bodies' lists.
void Physics3DWorld::addPhysics3DConstraint(Physics3DConstraint* constraint, bool disableCollisionsBetweenLinkedObjs)
{
    if (!constraint || !constraint->getbtContraint() || !_btPhysicsWorld || constraint->_world.get() == this)
        return;
    // Holds the constraint while it leaves the other world, which takes it out of both bodies'
    // lists, until the bodies have taken it up again.
    constraint->retain();
    // Added through another world: it leaves that one first.
    if (Physics3DWorld* other = constraint->_world)
        other->removePhysics3DConstraint(constraint);
    if (Physics3DRigidBody* body = constraint->getBodyA())
        body->addConstraint(constraint);
    if (Physics3DRigidBody* body = constraint->getBodyB())
        body->addConstraint(constraint);
    // Set before placeConstraint, which turns away a constraint of another world. The collision
    // flag is stored because the placing may happen much later, when the second body is added.
    constraint->_world = this;
    constraint->_disableLinkedCollisions = disableCollisionsBetweenLinkedObjs;
    _constraints.push_back(constraint);
    placeConstraint(constraint);
    constraint->release();
}

// May be called at any time and repeatedly: _inLibraryWorld keeps a constraint from being added to
// the library twice. A missing body does not hold it up.
void Physics3DWorld::placeConstraint(Physics3DConstraint* constraint)
{
    if (constraint->_world.get() != this || constraint->_inLibraryWorld || !constraint->getbtContraint())
        return;
    // The library steps a constraint's bodies: it waits until each is here.
    for (Physics3DRigidBody* body : {constraint->getBodyA(), constraint->getBodyB()}) {
        if (body && body->_listedIn != this)
            return;
    }
    _btPhysicsWorld->addConstraint(constraint->getbtContraint(), constraint->_disableLinkedCollisions);
    constraint->_inLibraryWorld = true;
}

// For a constraint still waiting for a body, this has nothing to remove and leaves the flag false.
void Physics3DWorld::takeOutOfLibrary(Physics3DConstraint* constraint)
{
    if (constraint->_inLibraryWorld && _btPhysicsWorld && constraint->getbtContraint())
        _btPhysicsWorld->removeConstraint(constraint->getbtContraint());
    constraint->_inLibraryWorld = false;
}

// Ends the constraint's tie to this world but leaves it in its bodies' lists, which
// removePhysics3DConstraint clears afterwards.
void Physics3DWorld::detachConstraint(Physics3DConstraint* constraint)
{
    auto it = std::find(_constraints.begin(), _constraints.end(), constraint);
    if (it != _constraints.end())
        _constraints.erase(it);
    takeOutOfLibrary(constraint);
    constraint->leftWorld(this);
}

// A constraint that belongs to no world is still taken out of its bodies' lists.
void Physics3DWorld::removePhysics3DConstraint(Physics3DConstraint* constraint)
{
    if (!constraint || !constraint->getbtContraint() || !_btPhysicsWorld)
        return;
    // The bodies' lists may hold the last references.
    constraint->retain();
    // The library world of another world keeps its own.
    if (constraint->_world.get() == this)
        detachConstraint(constraint);
    if (Physics3DRigidBody* body = constraint->getBodyA())
        body->removeConstraint(constraint);
    if (Physics3DRigidBody* body = constraint->getBodyB())
        body->removeConstraint(constraint);
    constraint->release();
}

void Physics3DWorld::removeAllPhysics3DConstraints()
{
    if (!_btPhysicsWorld)
        return;
    // Every one added through this world, whether or not its bodies are
    // listed (here the world may be going, its weak links cleared)...
    std::vector<Physics3DConstraint*> added;
    // Works from _constraints and not from _world, since that link may already read null while the
    // world is being destroyed.
    added.swap(_constraints);
    for (Physics3DConstraint* constraint : added) {
        // The passes below give up the bodies' references; this one keeps the constraint valid
        // until the last loop.
        constraint->retain();
        takeOutOfLibrary(constraint);
        constraint->leftWorld(this);
    }
    // ...and every one in a listed body's list, a plain wrapper too.
    for (Physics3DObject* object : _objects) {
        if (object->getObjType() != Physics3DObject::RIGID_BODY)
            continue;
        std::vector<Physics3DConstraint*> constraints;
        // Swapped out first, so nothing that a release sets off can change the list being walked.
        // A constraint between two listed bodies stands in both lists, each entry with a reference
        // of its own.
        constraints.swap(static_cast<Physics3DRigidBody*>(object)->_constraintList);
        for (Physics3DConstraint* constraint : constraints)
            constraint->release();
    }
    // Bodies that are not listed here kept their entries through the pass above, so they are asked
    // one by one.
    for (Physics3DConstraint* constraint : added) {
        if (Physics3DRigidBody* body = constraint->getBodyA())
            body->removeConstraint(constraint);
        if (Physics3DRigidBody* body = constraint->getBodyB())
            body->removeConstraint(constraint);
    }
    for (Physics3DConstraint* constraint : added)
        constraint->release();
}

// One frame. _stepping stays up through the simulation, the component syncs and all callbacks, so
// a nested call from any of them is refused.
void Physics3DWorld::stepSimulate(float dt)
{
    if (!_btPhysicsWorld)
        return;
    // A callback that steps again would nest steps without end.
    if (_stepping) {
        log("Physics3DWorld::stepSimulate: a step asked for while the world steps is dropped");
        return;
    }
    // Let go last: a callback may drop the last other reference.
    KeepAlive keep(this);
    _stepping = true;
    setGhostPairCallback();
    // Indexed, with the size read anew each time, so a list that grows during a sync leaves no
    // stale iterator.
    for (size_t i = 0; i < _physicsComponents.size(); ++i)
        _physicsComponents[i]->syncBeforeStep();
    // At most 3 substeps of 1/60 s. A dt of 0.11 is due 6, runs 3 and loses the time of the
    // others; a dt of 0.01 may run none, and its time is carried to the next call.
    _btPhysicsWorld->stepSimulation(dt, 3, 1.0f / 60.0f);
    // Overlaps found by the simulation were queued; now that the library has returned, callbacks
    // may add and remove objects.
    deliverTriggerReports();
    for (size_t i = 0; i < _physicsComponents.size(); ++i)
        _physicsComponents[i]->syncAfterStep();
    // Skips the walk over the contacts when no listed object wants them.
    if (needCollisionChecking())
        reportCollisions();
    _stepping = false;
}

// Scans the objects only after _collisionCheckingDirty was raised, as adding and removing do, and
// otherwise repeats the stored answer.
bool Physics3DWorld::needCollisionChecking()
{
    if (_collisionCheckingDirty) {
        _collisionCheckingResult = false;
        for (Physics3DObject* object : _objects) {
            if (object->needCollisionCallback()) {
                _collisionCheckingResult = true;
                break;
            }
        }
        _collisionCheckingDirty = false;
    }
    return _collisionCheckingResult;
}

// Reports the present contacts without advancing time. It shares _stepping with stepSimulate, so
// neither can run inside the other.
void Physics3DWorld::collisionChecking()
{
    if (!_btPhysicsWorld)
        return;
    if (_stepping) {
        log("Physics3DWorld::collisionChecking: a check asked for while the world steps or checks is dropped");
        return;
    }
    KeepAlive keep(this);
    _stepping = true;
    reportCollisions();
    _stepping = false;
}

// Works in three passes: copy contacts into records, call back, release. Both objects of a pair
// get the same record, so a callback has to compare objA and objB to learn which side it is on.
void Physics3DWorld::reportCollisions()
{
    // Every record first: a callback that removes objects frees manifolds.
    std::vector<Physics3DCollisionInfo> records;
    const int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        const int points = manifold->getNumContacts();
        // A manifold can exist for two objects whose bounds overlap without any touching point.
        if (points <= 0)
            continue;
        Physics3DObject* objA = findPhysics3DObject(manifold->getBody0());
        Physics3DObject* objB = findPhysics3DObject(manifold->getBody1());
        if (!objA || !objB)
            continue;
        if (!objA->needCollisionCallback() && !objB->needCollisionCallback())
            continue;
        Physics3DCollisionInfo info;
        info.objA = objA;
        info.objB = objB;
        for (int p = 0; p < points; ++p) {
            // The library's normal lies on B and points towards A.
            const btManifoldPoint& point = manifold->getContactPoint(p);
            info.collisionPointList.push_back({fromBulletVector(point.m_localPointA),
                                               fromBulletVector(point.getPositionWorldOnA()),
                                               fromBulletVector(point.m_localPointB),
                                               fromBulletVector(point.getPositionWorldOnB()),
                                               fromBulletVector(point.m_normalWorldOnB)});
        }
        // Each record holds its own reference to both objects, so an object in three pairs is
        // retained three times. Without them an early callback could free an object that a later
        // record names.
        objA->retain();
        objB->retain();
        records.push_back(std::move(info));
    }
    for (const Physics3DCollisionInfo& info : records) {
        // Asked again because an earlier callback may have cleared it. The function is copied, so
        // a callback that replaces itself does not destroy the code it is running.
        if (info.objA->needCollisionCallback()) {
            const Physics3DObject::CollisionCallbackFunc callback = info.objA->getCollisionCallback();
            callback(info);
        }
        if (info.objB->needCollisionCallback()) {
            const Physics3DObject::CollisionCallbackFunc callback = info.objB->getCollisionCallback();
            callback(info);
        }
    }
    for (const Physics3DCollisionInfo& info : records) {
        info.objA->release();
        info.objB->release();
    }
}

// The hook through which ghost objects learn of overlaps costs work on each pair, so it is
// attached only while a collider is listed. After the last collider leaves, it stays until the
// next step.
void Physics3DWorld::setGhostPairCallback()
{
    if (!_btPhysicsWorld || !_ghostPairDirty)
        return;
    bool hasCollider = false;
    for (Physics3DObject* object : _objects) {
        if (object->getObjType() == Physics3DObject::COLLIDER) {
            hasCollider = true;
            break;
        }
    }
    _btPhysicsWorld->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(
        hasCollider ? _ghostCallback : nullptr);
    _ghostPairDirty = false;
}

// The library also hands the new value to the bodies already in the world that are awake, unless
// they opted out of world gravity.
void Physics3DWorld::setGravity(const Vec3& gravity)
{
    if (_btPhysicsWorld)
        _btPhysicsWorld->setGravity(toBulletVector(gravity));
}

Vec3 Physics3DWorld::getGravity() const
{
    return _btPhysicsWorld ? fromBulletVector(_btPhysicsWorld->getGravity()) : Vec3();
}

// Disabling detaches the drawer but keeps it allocated. Enabling again replaces it; the library no
// longer points at the old one by then, so it can be deleted.
void Physics3DWorld::setDebugDrawEnable(bool enableDebugDraw)
{
    if (!_btPhysicsWorld)
        return;
    if (enableDebugDraw && !_btPhysicsWorld->getDebugDrawer()) {
        delete _debugDrawer;
        _debugDrawer = new Physics3DDebugDrawer();
    }
    _btPhysicsWorld->setDebugDrawer(enableDebugDraw ? _debugDrawer : nullptr);
}

bool Physics3DWorld::isDebugDrawEnabled() const
{
    return _btPhysicsWorld && _btPhysicsWorld->getDebugDrawer();
}

void Physics3DWorld::debugDraw(Renderer* renderer)
{
    if (!_debugDrawer || !_btPhysicsWorld || !renderer)
        return;
    // Emptied first, so that the draw below shows what this pass collects and nothing from the
    // pass before.
    _debugDrawer->clear();
    _btPhysicsWorld->debugDrawWorld();
    _debugDrawer->draw(renderer);
}

namespace {

// The part of the segment start..end inside the box, a little enlarged:
// fractions t0 <= t1 and their points; false when it misses the box.
bool clipToBox(const btVector3& start, const btVector3& end, btVector3 low, btVector3 high, double& t0, double& t1,
               btVector3& from, btVector3& to)
{
    // One unit plus 1% of the size per side: a box 100 wide grows by 2 each way. This gives a flat
    // box some thickness and keeps surfaces on its edge inside the cut ray.
    const btVector3 margin = btVector3(1.0f, 1.0f, 1.0f) + (high - low) * 0.01f;
    low -= margin;
    high += margin;
    t0 = 0.0;
    t1 = 1.0;
    // Each axis narrows t0..t1 to the stretch between its two planes. From x = -10 to 10 with
    // planes at -2 and 2, enter is 0.4 and leave is 0.6.
    for (int axis = 0; axis < 3; ++axis) {
        const double origin = start[axis];
        const double delta = static_cast<double>(end[axis]) - origin;
        // Parallel to this pair of planes: dividing would fail, so the start alone decides, and
        // when it lies between them the axis sets no limit.
        if (delta == 0.0) {
            if (origin < low[axis] || origin > high[axis])
                return false;
            continue;
        }
        double enter = (low[axis] - origin) / delta;
        double leave = (high[axis] - origin) / delta;
        // A ray running towards lower values meets the high plane first.
        if (enter > leave)
            std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (t0 > t1)
            return false;
    }
    for (int axis = 0; axis < 3; ++axis) {
        const double delta = static_cast<double>(end[axis]) - start[axis];
        // Computed in double and narrowed at the end. In the example above the cut ray runs from x
        // = -2 to x = 2.
        from[axis] = static_cast<btScalar>(start[axis] + delta * t0);
        to[axis] = static_cast<btScalar>(start[axis] + delta * t1);
    }
    return true;
}

// A height field, or a compound with one among its children.
bool holdsHeightfield(const btCollisionShape* shape)
{
    // Descends into nested compounds, so a height field at any depth counts.
    if (!shape)
        return false;
    if (shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE)
        return true;
    if (!shape->isCompound())
        return false;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        if (holdsHeightfield(compound->getChildShape(i)))
            return true;
    }
    return false;
}

} // namespace

// Finds the closest hit in two passes, one for objects without a height field and one for those
// with it, and compares them on a shared scale. On a miss hitObj is null and the other result
// fields are left as they were.
bool Physics3DWorld::rayCast(Vec3 startPos, Vec3 endPos, Physics3DRayCastResult* result)
{
    if (result)
        result->hitObj = nullptr;
    if (!_btPhysicsWorld)
        return false;
    // NaN compares false with everything, so clipToBox would let such a ray through its checks.
    if (!std::isfinite(startPos.x) || !std::isfinite(startPos.y) || !std::isfinite(startPos.z) ||
        !std::isfinite(endPos.x) || !std::isfinite(endPos.y) || !std::isfinite(endPos.z)) {
        log("Physics3DWorld::rayCast: a ray whose start or end is not finite is refused");
        return false;
    }
    const btVector3 start = toBulletVector(startPos);
    const btVector3 end = toBulletVector(endPos);
    // The closest hit so far, as a fraction of the whole ray.
    double best = 2.0;
    const btCollisionObject* hitObject = nullptr;
    btVector3 hitPoint(0, 0, 0), hitNormal(0, 0, 0);
    const auto take = [&](const btCollisionWorld::ClosestRayResultCallback& callback, double t0, double t1) {
        // Turns a fraction of the cut ray into one of the whole ray: with t0 = 0.4 and t1 = 0.6, a
        // hit at 0.5 of the cut is 0.5 overall, and one at 0.25 is 0.45. On a tie the earlier hit
        // stays.
        const double t = t0 + (t1 - t0) * callback.m_closestHitFraction;
        if (callback.m_collisionObject && t < best) {
            best = t;
            hitObject = callback.m_collisionObject;
            hitPoint = callback.m_hitPointWorld;
            hitNormal = callback.m_hitNormalWorld;
        }
    };
    // The library walks a ray over a height field cell by cell, so each
    // object that holds one is tested alone with the ray cut to its own
    // bounds; the others take the ray cut to the world's bounds.
    btVector3 low, high;
    _broadphase->getBroadphaseAabb(low, high);
    double t0 = 0.0, t1 = 1.0;
    btVector3 from, to;
    if (clipToBox(start, end, low, high, t0, t1, from, to)) {
        struct WithoutHeightfields : btCollisionWorld::ClosestRayResultCallback {
            using ClosestRayResultCallback::ClosestRayResultCallback;
            // The library asks this for each candidate before testing its shape, so objects left
            // to the second pass are turned away here, and the usual group and mask check still
            // holds.
            bool needsCollision(btBroadphaseProxy* proxy) const override
            {
                const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                return !holdsHeightfield(object->getCollisionShape()) &&
                       ClosestRayResultCallback::needsCollision(proxy);
            }
        } callback(from, to);
        _btPhysicsWorld->rayTest(from, to, callback);
        take(callback, t0, t1);
    }
    btCollisionObjectArray& objects = _btPhysicsWorld->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* object = objects[i];
        if (!holdsHeightfield(object->getCollisionShape()))
            continue;
        // low, high, t0 and t1 are reused: from here they describe this object's own bounds.
        object->getCollisionShape()->getAabb(object->getWorldTransform(), low, high);
        if (!clipToBox(start, end, low, high, t0, t1, from, to))
            continue;
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        // rayTestSingle does not filter, so the group and mask check that rayTest makes is
        // repeated by hand.
        if (!callback.needsCollision(object->getBroadphaseHandle()))
            continue;
        // A ray needs just the two origins; the rotations stay at identity.
        btTransform fromTransform, toTransform;
        fromTransform.setIdentity();
        fromTransform.setOrigin(from);
        toTransform.setIdentity();
        toTransform.setOrigin(to);
        btCollisionWorld::rayTestSingle(fromTransform, toTransform, object, object->getCollisionShape(),
                                        object->getWorldTransform(), callback);
        take(callback, t0, t1);
    }
    if (!hitObject)
        return false;
    if (result) {
        // Null when the library object does not belong to an object listed here; the call still
        // returns true.
        result->hitObj = findPhysics3DObject(hitObject);
        result->hitPosition = fromBulletVector(hitPoint);
        result->hitNormal = fromBulletVector(hitNormal);
    }
    return true;
}

// Moves a convex shape from one transform to the other and reports the first thing it meets. A
// null shape or one of another kind gives false.
bool Physics3DWorld::shapeSweepTest(Physics3DShape* shape, const Mat4& startTransform, const Mat4& endTransform,
                                    Physics3DRayCastResult* result)
{
    const int type = shape ? shape->getShapeType() : Physics3DShape::UNKNOWN;
    // Relies on the order of ShapeType: BOX to CONVEX are 1 to 5, the kinds that can be cast to
    // btConvexShape below. Meshes, height fields and compounds lie above and are refused.
    const bool convex = type >= Physics3DShape::BOX && type <= Physics3DShape::CONVEX;
    if (!_btPhysicsWorld || !convex || !shape->getbtShape()) {
        if (result)
            result->hitObj = nullptr;
        return false;
    }
    const btTransform from = toBulletTransform(startTransform);
    const btTransform to = toBulletTransform(endTransform);
    btCollisionWorld::ClosestConvexResultCallback callback(from.getOrigin(), to.getOrigin());
    _btPhysicsWorld->convexSweepTest(static_cast<btConvexShape*>(shape->getbtShape()), from, to, callback, 0.0f);
    // The fraction starts at 1 and drops when something is hit.
    if (callback.m_closestHitFraction < 1.0f) {
        if (result) {
            result->hitObj = findPhysics3DObject(callback.m_hitCollisionObject);
            result->hitPosition = fromBulletVector(callback.m_hitPointWorld);
            result->hitNormal = fromBulletVector(callback.m_hitNormalWorld);
        }
        return true;
    }
    if (result)
        result->hitObj = nullptr;
    return false;
}

// An object that was unlisted or moved to another world gives null, even if its library object
// still points back at it.
Physics3DObject* Physics3DWorld::findPhysics3DObject(const btCollisionObject* btObj) const
{
    if (!btObj)
        return nullptr;
    // Every library object of ours points back at its engine object.
    auto* object = static_cast<Physics3DObject*>(btObj->getUserPointer());
    return object && object->_listedIn == this ? object : nullptr;
}

// Stores the report instead of calling back, and retains both sides so that they outlive a removal
// before delivery. If other does not resolve, the callback gets null.
void Physics3DWorld::queueTriggerReport(Physics3DCollider* collider, const btCollisionObject* other, bool enter)
{
    if (_destroying || !collider)
        return;
    Physics3DObject* object = findPhysics3DObject(other);
    collider->retain();
    if (object)
        object->retain();
    _triggerReports.push_back({collider, object, enter});
}

// Calls each queued callback in order. A call from inside a callback returns at once and leaves
// its reports to the loop already running.
void Physics3DWorld::deliverTriggerReports()
{
    // A callback's own library calls add to the queue; the loop below takes
    // them in order.
    if (_deliveringReports)
        return;
    _deliveringReports = true;
    for (size_t i = 0; i < _triggerReports.size(); ++i) {
        // Copies of the report and of its function: a callback may enlarge the queue, which moves
        // its entries, or replace the function on the collider.
        const TriggerReport report = _triggerReports[i];
        const auto callback = report.enter ? report.collider->triggerEnterCallback
                                           : report.collider->triggerExitCallback;
        if (callback)
            callback(report.other);
    }
    _deliveringReports = false;
    dropTriggerReports();
}

// Gives back the queue's references without calling anyone. The queue is swapped out first, so a
// report queued by one of the releases goes into a new queue and not into the list being walked.
void Physics3DWorld::dropTriggerReports()
{
    std::vector<TriggerReport> reports;
    reports.swap(_triggerReports);
    for (const TriggerReport& report : reports) {
        report.collider->release();
        if (report.other)
            report.other->release();
    }
}

} // namespace veved2d
