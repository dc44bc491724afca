/*
 * Implements the actions an observer can run on a particle or on a system, their script
 * translators and the table that finds both by type word. Most handlers act at once on the
 * particle or on a component looked up by name. DoPlacementParticle works in two steps: handle
 * forces an emission, and the particleEmitted callback that arrives during it copies chosen
 * attributes from the triggering particle. For that it must be registered as a listener on the
 * emitter's system before the emission starts.
 */
#include "engine/scene3d/particles/observers/PUEventHandlers.h"

#include "engine/scene3d/particles/observers/PUObserver.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

namespace veved2d {

namespace {

// The component named so in the system's own list, else in the techniques
// under its parent; found tells where it was.
template <class Component, class Lookup>
Component* findByName(PUParticleSystem3D* system, const std::string& name, Lookup lookup,
                      PUParticleSystem3D** found = nullptr)
{
    if (!system)
        return nullptr;
    // The system's own component wins over one of the same name in a sibling technique.
    if (Component* component = lookup(system, name)) {
        if (found)
            *found = system;
        return component;
    }
    // Without a parent there are no siblings to search, so the own list was the last chance.
    PUParticleSystem3D* parent = system->getParentParticleSystem();
    if (!parent)
        return nullptr;
    // Held by value, so the loop does not depend on the parent's child list staying unchanged.
    const Vector<Node*> children = parent->getChildren();
    for (Node* child : children) {
        // A parent may also have child nodes that are not particle systems; the cast gives null
        // for them and they are passed over.
        auto* technique = dynamic_cast<PUParticleSystem3D*>(child);
        if (!technique)
            continue;
        // The first match in child order is returned, so with equal names in two siblings the
        // later one is out of reach.
        if (Component* component = lookup(technique, name)) {
            if (found)
                *found = technique;
            return component;
        }
    }
    return nullptr;
}

// Plain functions that findByName can take as its lookup. The component type cannot be deduced
// from them there, so callers name it explicitly.
PUAffector* affectorNamed(PUParticleSystem3D* system, const std::string& name) { return system->getAffector(name); }
PUEmitter* emitterNamed(PUParticleSystem3D* system, const std::string& name) { return system->getEmitter(name); }
PUObserver* observerNamed(PUParticleSystem3D* system, const std::string& name) { return system->getObserver(name); }

} // namespace

PUObserver* PUEventHandler::getParentObserver() const { return _parentObserver; }

void PUEventHandler::setParentObserver(PUObserver* observer) { _parentObserver = observer; }

void PUEventHandler::copyAttributesTo(PUEventHandler* eventHandler)
{
    // Null and self are accepted and do nothing. The overrides below rely on this, as they pass
    // their argument on unchecked.
    if (!eventHandler || eventHandler == this)
        return;
    eventHandler->_name = _name;
    // The copy refers to the same observer as the source until setParentObserver is called on it.
    // The handler type is not copied, so the target keeps its own.
    eventHandler->_parentObserver = _parentObserver;
    eventHandler->_eventHandlerScale = _eventHandlerScale;
}

// DoAffector

PUDoAffectorEventHandler* PUDoAffectorEventHandler::create() { return autoreleasedComponent(new PUDoAffectorEventHandler()); }

void PUDoAffectorEventHandler::handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float timeElapsed)
{
    // Searched for afresh on each call and not cached, so an affector that was removed or renamed
    // since the last event cannot leave a stale pointer behind.
    PUAffector* affector = findByName<PUAffector>(particleSystem, _affectorName, affectorNamed);
    if (!affector)
        return;
    // The pre and post steps enclose the particle update for affectors that set up or finish work
    // around it. They also run when there is no particle, as with an event of the whole system.
    if (_prePost)
        affector->preUpdateAffector(timeElapsed);
    if (particle)
        affector->updatePUAffector(particle, timeElapsed);
    if (_prePost)
        affector->postUpdateAffector(timeElapsed);
}

void PUDoAffectorEventHandler::copyAttributesTo(PUEventHandler* eventHandler)
{
    PUEventHandler::copyAttributesTo(eventHandler);
    // The cast gives null both for a null target and for a handler of another kind; such a handler
    // still receives the base attributes copied above.
    if (auto* target = dynamic_cast<PUDoAffectorEventHandler*>(eventHandler)) {
        target->_affectorName = _affectorName;
        target->_prePost = _prePost;
    }
}

// DoEnableComponent

PUDoEnableComponentEventHandler* PUDoEnableComponentEventHandler::create()
{
    return autoreleasedComponent(new PUDoEnableComponentEventHandler());
}

void PUDoEnableComponentEventHandler::handle(PUParticleSystem3D* particleSystem, PUParticle3D* /*particle*/,
                                             float /*timeElapsed*/)
{
    if (!particleSystem)
        return;
    // The type decides which list the name is looked up in, so an emitter and an affector may
    // share a name without being confused.
    switch (_componentType) {
    // A technique is itself a child of the parent and not a component held by one, so findByName
    // does not apply and the children are compared directly.
    case CT_TECHNIQUE: {
        PUParticleSystem3D* parent = particleSystem->getParentParticleSystem();
        if (!parent)
            return;
        const Vector<Node*> children = parent->getChildren();
        for (Node* child : children) {
            auto* technique = dynamic_cast<PUParticleSystem3D*>(child);
            // The handler's own technique can match too if it is among the children, which lets a
            // technique switch itself off.
            if (technique && technique->getName() == _componentName) {
                technique->setEnabled(_componentEnabled);
                // Only the first technique of that name is switched.
                return;
            }
        }
        break;
    }
    case CT_EMITTER:
        // A name that is not found is passed over silently, here and in the two cases below.
        if (PUEmitter* emitter = findByName<PUEmitter>(particleSystem, _componentName, emitterNamed))
            emitter->setEnabled(_componentEnabled);
        break;
    case CT_AFFECTOR:
        if (PUAffector* affector = findByName<PUAffector>(particleSystem, _componentName, affectorNamed))
            affector->setEnabled(_componentEnabled);
        break;
    case CT_OBSERVER:
        if (PUObserver* observer = findByName<PUObserver>(particleSystem, _componentName, observerNamed))
            observer->setEnabled(_componentEnabled);
        break;
    default:
        break;
    }
}

void PUDoEnableComponentEventHandler::copyAttributesTo(PUEventHandler* eventHandler)
{
    PUEventHandler::copyAttributesTo(eventHandler);
    if (auto* target = dynamic_cast<PUDoEnableComponentEventHandler*>(eventHandler)) {
        target->_componentName = _componentName;
        target->_componentType = _componentType;
        target->_componentEnabled = _componentEnabled;
    }
}

// DoExpire, DoFreeze, DoStopSystem

PUDoExpireEventHandler* PUDoExpireEventHandler::create() { return autoreleasedComponent(new PUDoExpireEventHandler()); }

void PUDoExpireEventHandler::handle(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* particle,
                                    float /*timeElapsed*/)
{
    // Only the remaining time is set. The particle is not taken out of its pool here, so code that
    // is walking the pool while this handler runs is not disturbed.
    if (particle)
        particle->timeToLive = 0.0f;
}

PUDoFreezeEventHandler* PUDoFreezeEventHandler::create() { return autoreleasedComponent(new PUDoFreezeEventHandler()); }

void PUDoFreezeEventHandler::handle(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* particle,
                                    float /*timeElapsed*/)
{
    // Works in one direction: the handler freezes a particle and has no setting to release it
    // again.
    if (particle)
        particle->setFreezed(true);
}

PUDoStopSystemEventHandler* PUDoStopSystemEventHandler::create()
{
    return autoreleasedComponent(new PUDoStopSystemEventHandler());
}

void PUDoStopSystemEventHandler::handle(PUParticleSystem3D* particleSystem, PUParticle3D* /*particle*/,
                                        float /*timeElapsed*/)
{
    // Stops the parent, and so the whole effect, not just the technique in which the event arose.
    // A system without a parent is left running.
    if (PUParticleSystem3D* parent = particleSystem ? particleSystem->getParentParticleSystem() : nullptr)
        parent->stopParticleSystem();
}

// DoScale

PUDoScaleEventHandler* PUDoScaleEventHandler::create() { return autoreleasedComponent(new PUDoScaleEventHandler()); }

void PUDoScaleEventHandler::handle(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* particle, float timeElapsed)
{
    if (!particle)
        return;
    // The fraction is per second. With _scaleFraction 0.5 and a step of 0.1 it is 0.05, so a time
    // to live of 2 drops to 1.9, while a direction of length 10 grows to 10.5. The same positive
    // fraction thus shortens life but raises speed. The next call works on the changed value, so
    // the effect compounds.
    const float fraction = _scaleFraction * timeElapsed;
    // The total time to live is left alone, so the particle looks further along in its life after
    // the change.
    if (_scaleType == ST_TIME_TO_LIVE)
        particle->timeToLive -= fraction * particle->timeToLive;
    else if (_scaleType == ST_VELOCITY)
        particle->direction += particle->direction * fraction;
}

void PUDoScaleEventHandler::copyAttributesTo(PUEventHandler* eventHandler)
{
    PUEventHandler::copyAttributesTo(eventHandler);
    if (auto* target = dynamic_cast<PUDoScaleEventHandler*>(eventHandler)) {
        target->_scaleFraction = _scaleFraction;
        target->_scaleType = _scaleType;
    }
}

// DoPlacementParticle

PUDoPlacementParticleEventHandler* PUDoPlacementParticleEventHandler::create()
{
    return autoreleasedComponent(new PUDoPlacementParticleEventHandler());
}

PUEmitter* PUDoPlacementParticleEventHandler::getForceEmitter() const { return _forceEmitter; }

PUParticleSystem3D* PUDoPlacementParticleEventHandler::getSystem() const { return _system; }

void PUDoPlacementParticleEventHandler::removeAsListener()
{
    // Registration is tested first because the system may have dropped this listener already. This
    // has to come before _system is cleared below, since it is needed for the removal.
    if (_system && isRegisteredWith(_system))
        _system->removeListener(this);
    // Back to the state before a search, so the next handle call looks the emitter up by name
    // again.
    _found = false;
    _forceEmitter = nullptr;
    _system = nullptr;
}

void PUDoPlacementParticleEventHandler::handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle,
                                               float /*timeElapsed*/)
{
    // Without a triggering particle there is nothing to copy from, so no emission is forced at
    // all.
    if (!particle)
        return;
    // A system that ended, or an emitter it no longer holds, is searched
    // for again.
    if (_found && (!_system || !_forceEmitter || !isRegisteredWith(_system)
                   || !_system->getEmitters().contains(_forceEmitter)))
        removeAsListener();
    // The search and the registration are done once and kept for later events; _found prevents the
    // handler from being added as a listener a second time.
    if (!_found) {
        PUParticleSystem3D* found = nullptr;
        PUEmitter* emitter = findByName<PUEmitter>(particleSystem, _forceEmitterName, emitterNamed, &found);
        // With no emitter of that name nothing is remembered, so the next event tries again.
        if (!emitter)
            return;
        _forceEmitter = emitter;
        // The emitter may belong to a sibling technique. The listener must go on the system that
        // holds the emitter, which findByName reports through found, and not on the one that
        // raised the event.
        _system = found;
        _system->addListener(this);
        _found = true;
    }
    // Set only around the forced emission: particleEmitted is called from within forceEmission and
    // reads the triggering particle through this pointer. With _numberOfParticles at 3, all three
    // copy from the same base.
    _baseParticle = particle;
    _system->forceEmission(_forceEmitter, _numberOfParticles);
    // Cleared at once, because the pointer is raw and the particle may be reused later. It also
    // makes particleEmitted ignore the emitter's ordinary emissions.
    _baseParticle = nullptr;
}

void PUDoPlacementParticleEventHandler::particleEmitted(PUParticleSystem3D* /*particleSystem*/,
                                                        PUParticle3D* particle)
{
    // The listener hears of emissions from the whole system. Only those that happen during handle
    // and come from the forced emitter are to be changed.
    if (!_baseParticle || !particle || particle->parentEmitter != _forceEmitter)
        return;
    const PUParticle3D& base = *_baseParticle;
    // Orientation, colour, texture and size are copied only between two visual particles; for any
    // other pairing those flags have no effect.
    const bool bothVisual =
        particle->particleType == PUParticleType::Visual && base.particleType == PUParticleType::Visual;
    if (inheritPosition) {
        particle->position = base.position;
        // The new particle starts its life here, so its initial position is the base's current one
        // and not the place where the base was born.
        particle->initialPosition = base.position;
    }
    if (inheritDirection) {
        particle->direction = base.direction;
        // As with the position, the base's current direction becomes the initial one, while the
        // lengths and the velocity below are the base's own initial figures.
        particle->initialDirection = base.direction;
        particle->initialDirectionLength = base.initialDirectionLength;
        particle->initialVelocity = base.initialVelocity;
        particle->initialScaledDirectionLength = base.initialScaledDirectionLength;
    }
    if (inheritOrientation && bothVisual) {
        particle->orientation = base.orientation;
        // Unlike position and direction, the initial orientation is taken from the base's initial
        // one.
        particle->initialOrientation = base.initialOrientation;
    }
    if (inheritTimeToLive) {
        // All three time values go together so that the new particle is at the same point of its
        // life. A base with 1 second left of 3 gives a particle with 1 left of 3, not a fresh 3.
        particle->timeToLive = base.timeToLive;
        particle->totalTimeToLive = base.totalTimeToLive;
        particle->timeFraction = base.timeFraction;
    }
    if (inheritMass)
        particle->mass = base.mass;
    if (inheritTextureCoordinate && bothVisual) {
        // The animation state is copied whole, frame, timing and direction, so that both particles
        // go on in step.
        particle->textureAnimationTimeStep = base.textureAnimationTimeStep;
        particle->textureAnimationTimeStepCount = base.textureAnimationTimeStepCount;
        particle->textureCoordsCurrent = base.textureCoordsCurrent;
        particle->textureAnimationDirectionUp = base.textureAnimationDirectionUp;
    }
    if (inheritColour && bothVisual) {
        particle->color = base.color;
        particle->initialColor = base.initialColor;
    }
    if (bothVisual) {
        // One dimension is replaced at a time and the other two are read back from the particle,
        // so the three flags combine freely. With width and depth on, a 1 by 1 by 1 particle and a
        // 4 by 5 by 6 base give 4 by 1 by 1 and then 4 by 1 by 6.
        if (inheritWidth)
            particle->setOwnDimensions(base.width, particle->height, particle->depth);
        if (inheritHeight)
            particle->setOwnDimensions(particle->width, base.height, particle->depth);
        if (inheritDepth)
            particle->setOwnDimensions(particle->width, particle->height, base.depth);
    }
}

// Required by the listener interface. Nothing needs undoing on expiry, as no emitted particle is
// remembered.
void PUDoPlacementParticleEventHandler::particleExpired(PUParticleSystem3D* /*particleSystem*/,
                                                        PUParticle3D* /*particle*/)
{
}

void PUDoPlacementParticleEventHandler::copyAttributesTo(PUEventHandler* eventHandler)
{
    PUEventHandler::copyAttributesTo(eventHandler);
    auto* target = dynamic_cast<PUDoPlacementParticleEventHandler*>(eventHandler);
    if (!target || target == this)
        return;
    // Only settings are copied. The found emitter, its system and the base particle stay behind,
    // because the copy is not registered as a listener and has to search and register for itself.
    target->_forceEmitterName = _forceEmitterName;
    target->_numberOfParticles = _numberOfParticles;
    target->inheritPosition = inheritPosition;
    target->inheritDirection = inheritDirection;
    target->inheritOrientation = inheritOrientation;
    target->inheritTimeToLive = inheritTimeToLive;
    target->inheritMass = inheritMass;
    target->inheritTextureCoordinate = inheritTextureCoordinate;
    target->inheritColour = inheritColour;
    target->inheritWidth = inheritWidth;
    target->inheritHeight = inheritHeight;
    target->inheritDepth = inheritDepth;
}

// Translators

namespace {

template <class Handler>
Handler* handlerOf(PUAbstractNode* node)
{
    // Null if the property's object is no event handler or one of another kind, which the
    // translators answer with false.
    return dynamic_cast<Handler*>(componentOfProperty<PUEventHandler>(node));
}

bool readOneBool(PUScriptCompiler* compiler, const PUPropertyAbstractNode& prop, bool* value)
{
    // The test of v comes first, so the read below is not reached with a null node. False covers
    // both a wrong number or kind of value and one that cannot be read.
    const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::Bool);
    return v && PUScriptTranslator::readBool(*v, value);
}

bool readOneWord(PUScriptCompiler* compiler, const PUPropertyAbstractNode& prop, std::string* value)
{
    const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::String);
    return v && PUScriptTranslator::readString(*v, value);
}

} // namespace

bool PUDoAffectorEventHandlerTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    auto* handler = handlerOf<PUDoAffectorEventHandler>(node);
    if (!handler)
        return false;
    const PUPropertyAbstractNode& prop = asProperty(node);
    std::string word;
    bool flag = false;
    // The name and the reading are tested together, so a known keyword with a bad value ends in
    // the same false as an unknown one.
    if (prop.name == "force_affector" && readOneWord(compiler, prop, &word))
        handler->setAffectorName(word);
    else if (prop.name == "pre_post" && readOneBool(compiler, prop, &flag))
        handler->setPrePost(flag);
    else
        return false;
    return true;
}

bool PUDoEnableComponentEventHandlerTranslator::translateChildProperty(PUScriptCompiler* compiler,
                                                                       PUAbstractNode* node)
{
    auto* handler = handlerOf<PUDoEnableComponentEventHandler>(node);
    const PUPropertyAbstractNode& prop = asProperty(node);
    // At most three and not fewer than three means exactly three values: type, name and flag. The
    // name is compared first, so the count is not checked for properties meant for others.
    if (!handler || prop.name != "enable_component" || !valueCountAtMost(compiler, &prop, prop.name, 3)
        || prop.values.size() < 3)
        return false;
    auto value = prop.values.begin();
    std::string type;
    std::string name;
    bool enabled = false;
    // The reads advance the iterator in turn and depend on the left to right order of the
    // conditions; the size check above keeps them inside the list. Nothing is stored in the
    // handler until all three have succeeded.
    if (!readString(**value, &type) || !readString(**++value, &name) || !readBool(**++value, &enabled))
        return false;
    if (type == "technique_component")
        handler->setComponentType(PUDoEnableComponentEventHandler::CT_TECHNIQUE);
    else if (type == "emitter_component")
        handler->setComponentType(PUDoEnableComponentEventHandler::CT_EMITTER);
    else if (type == "affector_component")
        handler->setComponentType(PUDoEnableComponentEventHandler::CT_AFFECTOR);
    else if (type == "observer_component")
        handler->setComponentType(PUDoEnableComponentEventHandler::CT_OBSERVER);
    handler->setComponentName(name);
    handler->setComponentEnabled(enabled);
    return true;
}

bool PUDoPlacementParticleEventHandlerTranslator::translateChildProperty(PUScriptCompiler* compiler,
                                                                         PUAbstractNode* node)
{
    auto* handler = handlerOf<PUDoPlacementParticleEventHandler>(node);
    if (!handler)
        return false;
    const PUPropertyAbstractNode& prop = asProperty(node);
    // Pairs a keyword with a pointer to the member it sets, so one loop serves all the inherit
    // flags and a new flag takes just one more row.
    struct Flag {
        const char* word;
        bool PUDoPlacementParticleEventHandler::*flag;
    };
    static const Flag kFlags[] = {
        {"inherit_position", &PUDoPlacementParticleEventHandler::inheritPosition},
        {"inherit_direction", &PUDoPlacementParticleEventHandler::inheritDirection},
        {"inherit_orientation", &PUDoPlacementParticleEventHandler::inheritOrientation},
        {"inherit_time_to_live", &PUDoPlacementParticleEventHandler::inheritTimeToLive},
        {"inherit_mass", &PUDoPlacementParticleEventHandler::inheritMass},
        {"inherit_texture_coord", &PUDoPlacementParticleEventHandler::inheritTextureCoordinate},
        {"inherit_colour", &PUDoPlacementParticleEventHandler::inheritColour},
        {"inherit_width", &PUDoPlacementParticleEventHandler::inheritWidth},
        {"inherit_height", &PUDoPlacementParticleEventHandler::inheritHeight},
        {"inherit_depth", &PUDoPlacementParticleEventHandler::inheritDepth},
    };
    std::string word;
    if (prop.name == "force_emitter") {
        if (!readOneWord(compiler, prop, &word))
            return false;
        handler->setForceEmitterName(word);
        return true;
    }
    if (prop.name == "number_of_particles") {
        unsigned int count = 0;
        const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::UInt);
        // An unreadable count returns before the setter, so the handler keeps the number it had.
        if (!v || !readUInt(*v, &count))
            return false;
        handler->setNumberOfParticles(count);
        return true;
    }
    for (const Flag& flag : kFlags) {
        bool value = false;
        if (prop.name == flag.word) {
            // The keyword was recognised, so a bad value ends the search here; no later row could
            // match.
            if (!readOneBool(compiler, prop, &value))
                return false;
            // Writes through the member pointer, so for "inherit_mass" this sets the handler's
            // inheritMass.
            handler->*flag.flag = value;
            return true;
        }
    }
    return false;
}

bool PUDoScaleEventHandlerTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    auto* handler = handlerOf<PUDoScaleEventHandler>(node);
    if (!handler)
        return false;
    const PUPropertyAbstractNode& prop = asProperty(node);
    if (prop.name == "scale_fraction") {
        float fraction = 0.0f;
        const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::Real);
        // The fraction is taken as written, including zero and negative values; a negative one
        // lengthens life and slows the particle.
        if (!v || !readFloat(*v, &fraction))
            return false;
        handler->setScaleFraction(fraction);
        return true;
    }
    std::string word;
    if (prop.name != "scale_type" || !readOneWord(compiler, prop, &word))
        return false;
    // Both spellings of a scale type are accepted, with and without the "st_" prefix.
    if (word == "time_to_live" || word == "st_time_to_live")
        handler->setScaleType(PUDoScaleEventHandler::ST_TIME_TO_LIVE);
    else if (word == "velocity" || word == "st_velocity")
        handler->setScaleType(PUDoScaleEventHandler::ST_VELOCITY);
    else
        return false;
    return true;
}

// The registry

namespace {

const PUComponentTable<PUEventHandler>& handlerTable()
{
    // One row per type word: the word, a function that creates the handler and one that supplies
    // its translator. The casts give all the lambdas the same return type. A new handler needs a
    // row here to be reachable from a script.
    static const PUComponentTable<PUEventHandler>::Row kRows[] = {
        {"DoAffector", [] { return static_cast<PUEventHandler*>(PUDoAffectorEventHandler::create()); },
         makePUTranslator<PUDoAffectorEventHandlerTranslator>},
        {"DoEnableComponent", [] { return static_cast<PUEventHandler*>(PUDoEnableComponentEventHandler::create()); },
         makePUTranslator<PUDoEnableComponentEventHandlerTranslator>},
        {"DoExpire", [] { return static_cast<PUEventHandler*>(PUDoExpireEventHandler::create()); },
         makePUTranslator<PUDoExpireEventHandlerTranslator>},
        {"DoFreeze", [] { return static_cast<PUEventHandler*>(PUDoFreezeEventHandler::create()); },
         makePUTranslator<PUDoFreezeEventHandlerTranslator>},
        {"DoPlacementParticle",
         [] { return static_cast<PUEventHandler*>(PUDoPlacementParticleEventHandler::create()); },
         makePUTranslator<PUDoPlacementParticleEventHandlerTranslator>},
        {"DoScale", [] { return static_cast<PUEventHandler*>(PUDoScaleEventHandler::create()); },
         makePUTranslator<PUDoScaleEventHandlerTranslator>},
        {"DoStopSystem", [] { return static_cast<PUEventHandler*>(PUDoStopSystemEventHandler::create()); },
         makePUTranslator<PUDoStopSystemEventHandlerTranslator>},
    };
    // The row count is computed from the array, so it follows when rows are added. Both objects
    // are static and are built on the first call, rows before table.
    static const PUComponentTable<PUEventHandler> table(kRows, sizeof(kRows) / sizeof(kRows[0]));
    return table;
}

} // namespace

PUEventHandlerManager::PUEventHandlerManager() = default;

PUEventHandlerManager* PUEventHandlerManager::Instance()
{
    // Built on first use and shared from then on; the caller must not delete it.
    static PUEventHandlerManager manager;
    return &manager;
}

PUEventHandler* PUEventHandlerManager::createEventHandler(const std::string& type) const
{
    return handlerTable().create(type);
}

PUScriptTranslator* PUEventHandlerManager::getTranslator(const std::string& type) const
{
    // Reads the same table as createEventHandler, so a handler and its translator cannot get out
    // of step over a type word.
    return handlerTable().getTranslator(type);
}

} // namespace veved2d
