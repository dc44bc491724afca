/*
 * Decides when a particle effect's handlers should run, and fills those conditions from script
 * properties. observe answers for one particle, or for the whole system where it can work without
 * one, while the pre-update, per-particle and post-update hooks choose when the question is asked
 * or gather what the answer needs. OnClear and OnCount carry state between calls that notifyStart
 * resets, and OnQuota answers from a result stored by its post-update hook. The translators at the
 * end find the observer behind a property, read into locals and call the setters only after the
 * read has succeeded, so a refused property leaves the observer as it was.
 */
#include "engine/scene3d/particles/observers/PUObservers.h"

#include "engine/renderer/shaders/GLProgram.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

namespace {

// The tolerance is relative to the larger magnitude: 99.5 equals 100 (difference 0.5, allowance
// 1.0), while 98 does not (difference 2). Against a threshold of 0 the allowance shrinks along
// with the value, so only an exact 0 matches.
bool almostEquals(float a, float b) { return std::fabs(a - b) <= 0.01f * std::max(std::fabs(a), std::fabs(b)); }

// Serves the age, system time and velocity tests. Both inequalities are strict, so a value equal
// to the threshold satisfies neither of them.
bool compareReals(PUComparisonOperator op, float value, float threshold)
{
    switch (op) {
    case PUComparisonOperator::LESS_THAN:
        return value < threshold;
    case PUComparisonOperator::GREATER_THAN:
        return value > threshold;
    case PUComparisonOperator::EQUALS:
        return almostEquals(value, threshold);
    }
    // Reached only with an operator value outside the enum, which then counts as no match.
    return false;
}

// Positions use exact equality, unlike the other reals: 99.5 against 100 fails here although
// almostEquals would accept it. The two inequalities are shared with compareReals.
bool comparePosition(PUComparisonOperator op, float value, float threshold)
{
    if (op == PUComparisonOperator::EQUALS)
        return value == threshold;
    return compareReals(op, value, threshold);
}

// An observer without a system counts as having no live particles, so callers need no null check
// of their own.
int aliveCount(PUObserver* observer)
{
    PUParticleSystem3D* system = observer->getParticleSystem();
    return system ? system->getAliveParticleCount() : 0;
}

} // namespace

// Only a starting value for the vector. Whether an axis is compared depends on its set flag, so 0
// remains usable as a real threshold.
const Vec3 PUOnPositionObserver::defaultPositionThreshold(0.0f, 0.0f, 0.0f);

// The create functions hand the new object to autoreleasedComponent and return what it gives back,
// so callers do not delete the result themselves.
PUOnClearObserver* PUOnClearObserver::create() { return autoreleasedComponent(new PUOnClearObserver()); }
PUOnCollisionObserver* PUOnCollisionObserver::create() { return autoreleasedComponent(new PUOnCollisionObserver()); }
PUOnCountObserver* PUOnCountObserver::create() { return autoreleasedComponent(new PUOnCountObserver()); }
PUOnEmissionObserver* PUOnEmissionObserver::create() { return autoreleasedComponent(new PUOnEmissionObserver()); }
PUOnEventFlagObserver* PUOnEventFlagObserver::create() { return autoreleasedComponent(new PUOnEventFlagObserver()); }
PUOnExpireObserver* PUOnExpireObserver::create() { return autoreleasedComponent(new PUOnExpireObserver()); }
PUOnPositionObserver* PUOnPositionObserver::create() { return autoreleasedComponent(new PUOnPositionObserver()); }
PUOnQuotaObserver* PUOnQuotaObserver::create() { return autoreleasedComponent(new PUOnQuotaObserver()); }
PUOnRandomObserver* PUOnRandomObserver::create() { return autoreleasedComponent(new PUOnRandomObserver()); }
PUOnTimeObserver* PUOnTimeObserver::create() { return autoreleasedComponent(new PUOnTimeObserver()); }
PUOnVelocityObserver* PUOnVelocityObserver::create() { return autoreleasedComponent(new PUOnVelocityObserver()); }

// OnClear

void PUOnClearObserver::notifyStart()
{
    PUObserver::notifyStart();
    // A latch left armed by an earlier run would let the new run report a clear before it had seen
    // a particle.
    _continueAfterUpdate = false;
}

void PUOnClearObserver::updateObserver(PUParticle3D* /*particle*/, float /*timeElapsed*/, bool firstParticle)
{
    // Arms the latch that tells "has become empty" from "was never filled". The first particle of
    // an update is enough, and handlers are not run from here.
    if (firstParticle)
        _continueAfterUpdate = true;
}

void PUOnClearObserver::postUpdateObserver(float deltaTime)
{
    // With three particles alive the latch is armed but the count blocks the event; once the count
    // is 0 the event goes out and the latch drops, so the empty updates that follow stay silent.
    // Later particles arm it again, and the next emptying is reported too.
    if (_continueAfterUpdate && aliveCount(this) <= 0) {
        // There is no particle left to pass on, so handlers started from here receive null.
        handleEvent(nullptr, deltaTime);
        _continueAfterUpdate = false;
    }
}

// The event is raised directly in postUpdateObserver, so the per-particle question has no positive
// answer.
bool PUOnClearObserver::observe(PUParticle3D* /*particle*/, float /*timeElapsed*/) { return false; }

// The event flags

bool PUOnCollisionObserver::observe(PUParticle3D* particle, float /*timeElapsed*/)
{
    // The null test comes first because observers can also be asked without a particle; that case
    // is simply no match.
    return particle && particle->hasEventFlags(PUParticle3D::PEF_COLLIDED);
}

bool PUOnEmissionObserver::observe(PUParticle3D* particle, float /*timeElapsed*/)
{
    return particle && particle->hasEventFlags(PUParticle3D::PEF_EMITTED);
}

bool PUOnExpireObserver::observe(PUParticle3D* particle, float /*timeElapsed*/)
{
    return particle && particle->hasEventFlags(PUParticle3D::PEF_EXPIRED);
}

bool PUOnEventFlagObserver::observe(PUParticle3D* particle, float /*timeElapsed*/)
{
    // Same test as the three above, but the flag comes from the script or setter instead of being
    // fixed.
    return particle && particle->hasEventFlags(_eventFlag);
}

void PUOnEventFlagObserver::copyAttributesTo(PUObserver* observer)
{
    // The base attributes are copied whatever the target is; the flag follows only if the target
    // is this kind of observer. The other copyAttributesTo overrides keep the same pattern.
    PUObserver::copyAttributesTo(observer);
    if (auto* target = dynamic_cast<PUOnEventFlagObserver*>(observer))
        target->_eventFlag = _eventFlag;
}

// OnCount

void PUOnCountObserver::notifyStart()
{
    PUObserver::notifyStart();
    // The count is the ordinal of the emission about to be seen, not the number already seen,
    // hence 1 and not 0.
    _count = 1;
}

bool PUOnCountObserver::observe(PUParticle3D* particle, float /*timeElapsed*/)
{
    // Particles without the emitted flag neither match nor advance the count.
    if (!particle || !particle->hasEventFlags(PUParticle3D::PEF_EMITTED))
        return false;
    switch (_compare) {
    case PUComparisonOperator::LESS_THAN:
        // Matches the emissions before the threshold: with 3, the first and second pass, and the
        // count then rests at 3 so that later ones fail. With 0 or 1 nothing passes.
        if (_count < _threshold) {
            ++_count;
            return true;
        }
        return false;
    case PUComparisonOperator::GREATER_THAN:
        // Matches the emissions after the threshold: with 3, the first three raise the count to 4,
        // and from the fourth on each one passes. The count stops there, so it cannot wrap round.
        if (_count > _threshold)
            return true;
        ++_count;
        return false;
    case PUComparisonOperator::EQUALS:
        // The comparison uses the value before the increment, so a threshold of 3 matches the
        // third emission. The count moves on whether or not it matched.
        return _count++ == _threshold;
    }
    return false;
}

void PUOnCountObserver::copyAttributesTo(PUObserver* observer)
{
    PUObserver::copyAttributesTo(observer);
    if (auto* target = dynamic_cast<PUOnCountObserver*>(observer)) {
        // The running count is copied with the settings, so a copy continues from the same ordinal
        // until its own notifyStart puts it back to 1.
        target->_count = _count;
        target->_threshold = _threshold;
        target->_compare = _compare;
    }
}

// OnPosition

PUOnPositionObserver::PUOnPositionObserver() : _positionThreshold(defaultPositionThreshold) {}

void PUOnPositionObserver::setPositionXThreshold(float threshold)
{
    // Setting a threshold also switches its axis on, and no setter switches it off again. Axes
    // never set are left out of the test.
    _positionThreshold.x = threshold;
    _positionXThresholdSet = true;
}

void PUOnPositionObserver::setPositionYThreshold(float threshold)
{
    _positionThreshold.y = threshold;
    _positionYThresholdSet = true;
}

void PUOnPositionObserver::setPositionZThreshold(float threshold)
{
    _positionThreshold.z = threshold;
    _positionZThresholdSet = true;
}

bool PUOnPositionObserver::observe(PUParticle3D* particle, float /*timeElapsed*/)
{
    if (!particle)
        return false;
    const Vec3& p = particle->position;
    const Vec3& t = _positionThreshold;
    const Vec3& s = _observerScale;
    // One matching axis is enough; the axes are alternatives and do not have to hold together. The
    // observer's scale is applied to the threshold, not the position: x threshold 10 with scale 2
    // compares p.x with 20.
    return (_positionXThresholdSet && comparePosition(_comparePositionX, p.x, t.x * s.x))
           || (_positionYThresholdSet && comparePosition(_comparePositionY, p.y, t.y * s.y))
           || (_positionZThresholdSet && comparePosition(_comparePositionZ, p.z, t.z * s.z));
}

void PUOnPositionObserver::copyAttributesTo(PUObserver* observer)
{
    PUObserver::copyAttributesTo(observer);
    auto* target = dynamic_cast<PUOnPositionObserver*>(observer);
    if (!target)
        return;
    // The set flags must travel with the vector, otherwise the copy would hold the numbers but
    // compare no axis.
    target->_positionThreshold = _positionThreshold;
    target->_positionXThresholdSet = _positionXThresholdSet;
    target->_positionYThresholdSet = _positionYThresholdSet;
    target->_positionZThresholdSet = _positionZThresholdSet;
    target->_comparePositionX = _comparePositionX;
    target->_comparePositionY = _comparePositionY;
    target->_comparePositionZ = _comparePositionZ;
}

// OnQuota

void PUOnQuotaObserver::postUpdateObserver(float /*deltaTime*/)
{
    // Cleared first so that losing the system does not leave an old positive answer standing.
    _result = false;
    PUParticleSystem3D* system = _particleSystem;
    if (!system)
        return;
    unsigned int quota = 0;
    // With a particle type chosen, only the quota of that type is the limit; without one, the
    // three quotas are added up.
    if (_particleTypeToObserveSet) {
        switch (_particleTypeToObserve) {
        case PUParticleType::Visual:
            quota = system->getParticleQuota();
            break;
        case PUParticleType::Technique:
            quota = system->getEmittedSystemQuota();
            break;
        case PUParticleType::Emitter:
            quota = system->getEmittedEmitterQuota();
            break;
        default:
            break;
        }
    } else {
        quota = system->getParticleQuota() + system->getEmittedEmitterQuota() + system->getEmittedSystemQuota();
    }
    // Both sides are widened to a signed type before comparing, so signedness cannot distort the
    // result. Reaching the quota counts: 100 alive with a quota of 100 holds, 99 does not.
    _result = static_cast<long long>(system->getAliveParticleCount()) >= static_cast<long long>(quota);
}

bool PUOnQuotaObserver::observe(PUParticle3D* /*particle*/, float /*timeElapsed*/) { return _result; }

// OnRandom

void PUOnRandomObserver::preUpdateObserver(float deltaTime)
{
    PUObserver::preUpdateObserver(deltaTime);
    // Asked here once, without a particle, so the number of live particles does not change how
    // often the dice are thrown.
    handleObserve(nullptr, deltaTime);
}

// Left empty on purpose of the single test above: a per-particle question here would draw again
// for each particle.
void PUOnRandomObserver::updateObserver(PUParticle3D* /*particle*/, float /*timeElapsed*/, bool /*firstParticle*/) {}

bool PUOnRandomObserver::observe(PUParticle3D* /*particle*/, float /*timeElapsed*/)
{
    // A higher threshold makes a match rarer: a draw of 0.6 passes 0.5 but not 0.7.
    return randomFloat01() > _threshold;
}

void PUOnRandomObserver::copyAttributesTo(PUObserver* observer)
{
    PUObserver::copyAttributesTo(observer);
    if (auto* target = dynamic_cast<PUOnRandomObserver*>(observer))
        target->_threshold = _threshold;
}

// OnTime

void PUOnTimeObserver::preUpdateObserver(float deltaTime)
{
    PUObserver::preUpdateObserver(deltaTime);
    // With no live particle there is none to ask about, yet the system's clock can still pass the
    // threshold, so the question is put with null. In particle-age mode observe turns that null
    // down.
    if (aliveCount(this) <= 0)
        handleObserve(nullptr, deltaTime);
}

bool PUOnTimeObserver::observe(PUParticle3D* particle, float /*timeElapsed*/)
{
    float value;
    // The two modes need different things: system time needs a system and ignores the particle,
    // age needs a particle and ignores the system.
    if (_sinceStartSystem) {
        if (!_particleSystem)
            return false;
        value = _particleSystem->getTimeElapsedSinceStart();
    } else {
        if (!particle)
            return false;
        // Age is the full lifetime less what remains: 5 seconds in total with 3 left gives 2.
        value = particle->totalTimeToLive - particle->timeToLive;
    }
    return compareReals(_compare, value, _threshold);
}

void PUOnTimeObserver::copyAttributesTo(PUObserver* observer)
{
    PUObserver::copyAttributesTo(observer);
    if (auto* target = dynamic_cast<PUOnTimeObserver*>(observer)) {
        target->_threshold = _threshold;
        target->_compare = _compare;
        target->_sinceStartSystem = _sinceStartSystem;
    }
}

// OnVelocity

bool PUOnVelocityObserver::observe(PUParticle3D* particle, float /*timeElapsed*/)
{
    if (!particle)
        return false;
    // The threshold follows the system's velocity scale: 10 at scale 2 is compared as 20, and
    // "equals" then accepts 19.9. Without a system the threshold is taken as it stands.
    const float scale = _particleSystem ? _particleSystem->getParticleSystemScaleVelocity() : 1.0f;
    return compareReals(_compare, particle->calculateVelocity(), _threshold * scale);
}

void PUOnVelocityObserver::copyAttributesTo(PUObserver* observer)
{
    PUObserver::copyAttributesTo(observer);
    if (auto* target = dynamic_cast<PUOnVelocityObserver*>(observer)) {
        target->_threshold = _threshold;
        target->_compare = _compare;
    }
}

// Translators

namespace {

// Leaves the operator untouched for an unknown word, so the caller's initial value survives.
bool comparisonOfWord(const std::string& word, PUComparisonOperator* op)
{
    if (word == "less_than")
        *op = PUComparisonOperator::LESS_THAN;
    else if (word == "equals")
        *op = PUComparisonOperator::EQUALS;
    else if (word == "greater_than")
        *op = PUComparisonOperator::GREATER_THAN;
    else
        return false;
    return true;
}

// A "word number" property: the comparison (left alone for another word)
// and the number; false unless the number was read.
template <class Number>
bool readComparison(PUScriptCompiler* compiler, const PUPropertyAbstractNode& prop, PUComparisonOperator* op,
                    Number* number)
{
    // The two tests together demand exactly two values. The operator may already have changed when
    // the number fails to read, which is why callers pass a local copy.
    if (!PUScriptTranslator::valueCountAtMost(compiler, &prop, prop.name, 2) || prop.values.size() < 2)
        return false;
    std::string word;
    if (PUScriptTranslator::readString(*prop.values.front(), &word))
        comparisonOfWord(word, op);
    // The branch is chosen at compile time, since the two readers take pointers to different
    // number types and only one would accept this one.
    if constexpr (std::is_same<Number, float>::value)
        return PUScriptTranslator::readFloat(*prop.values.back(), number);
    else
        return PUScriptTranslator::readUInt(*prop.values.back(), number);
}

template <class Observer>
Observer* observerOf(PUAbstractNode* node)
{
    // Gives null when the property's component is another kind of observer; the translators return
    // false on that.
    return dynamic_cast<Observer*>(componentOfProperty<PUObserver>(node));
}

} // namespace

bool PUOnCountObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    auto* observer = observerOf<PUOnCountObserver>(node);
    if (!observer || asProperty(node).name != "count_threshold")
        return false;
    // Starts from the current operator because an unknown comparison word keeps it, and the number
    // alone is then replaced.
    PUComparisonOperator op = observer->getCompare();
    unsigned int threshold = 0;
    if (!readComparison(compiler, asProperty(node), &op, &threshold))
        return false;
    observer->setCompare(op);
    observer->setThreshold(threshold);
    return true;
}

bool PUOnEventFlagObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    auto* observer = observerOf<PUOnEventFlagObserver>(node);
    if (!observer || asProperty(node).name != "event_flag")
        return false;
    unsigned int flag = 0;
    const PUAbstractNode* v = singleValueOf(compiler, asProperty(node), PUValueKind::UInt);
    if (!v || !readUInt(*v, &flag))
        return false;
    // Stored as the plain number from the script; names of flags are not looked up here.
    observer->setEventFlag(flag);
    return true;
}

bool PUOnPositionObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    auto* observer = observerOf<PUOnPositionObserver>(node);
    if (!observer)
        return false;
    const std::string& name = asProperty(node).name;
    float threshold = 0.0f;
    // Has no initial value because each axis branch loads its own current operator before reading.
    PUComparisonOperator op;
    if (name == "position_x") {
        op = observer->getComparePositionX();
        if (!readComparison(compiler, asProperty(node), &op, &threshold))
            return false;
        observer->setComparePositionX(op);
        // This call also switches the axis on, so a position property that cannot be read leaves
        // its axis as it was.
        observer->setPositionXThreshold(threshold);
    } else if (name == "position_y") {
        op = observer->getComparePositionY();
        if (!readComparison(compiler, asProperty(node), &op, &threshold))
            return false;
        observer->setComparePositionY(op);
        observer->setPositionYThreshold(threshold);
    } else if (name == "position_z") {
        op = observer->getComparePositionZ();
        if (!readComparison(compiler, asProperty(node), &op, &threshold))
            return false;
        observer->setComparePositionZ(op);
        observer->setPositionZThreshold(threshold);
    } else {
        return false;
    }
    return true;
}

bool PUOnRandomObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    auto* observer = observerOf<PUOnRandomObserver>(node);
    if (!observer || asProperty(node).name != "random_threshold")
        return false;
    float threshold = 0.0f;
    const PUAbstractNode* v = singleValueOf(compiler, asProperty(node), PUValueKind::Real);
    if (!v || !readFloat(*v, &threshold))
        return false;
    observer->setThreshold(threshold);
    return true;
}

bool PUOnTimeObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    auto* observer = observerOf<PUOnTimeObserver>(node);
    if (!observer)
        return false;
    // Two properties are understood here, and each can appear without the other, since they set
    // separate fields.
    const PUPropertyAbstractNode& prop = asProperty(node);
    if (prop.name == "on_time") {
        PUComparisonOperator op = observer->getCompare();
        float threshold = 0.0f;
        if (!readComparison(compiler, prop, &op, &threshold))
            return false;
        observer->setCompare(op);
        observer->setThreshold(threshold);
        return true;
    }
    if (prop.name == "since_start_system") {
        bool flag = false;
        const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::Bool);
        if (!v || !readBool(*v, &flag))
            return false;
        observer->setSinceStartSystem(flag);
        return true;
    }
    // A name not handled here is reported as untranslated, as in the other translators.
    return false;
}

bool PUOnVelocityObserverTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    auto* observer = observerOf<PUOnVelocityObserver>(node);
    if (!observer || asProperty(node).name != "velocity_threshold")
        return false;
    PUComparisonOperator op = observer->getCompare();
    float threshold = 0.0f;
    if (!readComparison(compiler, asProperty(node), &op, &threshold))
        return false;
    observer->setCompare(op);
    observer->setThreshold(threshold);
    return true;
}

} // namespace veved2d
