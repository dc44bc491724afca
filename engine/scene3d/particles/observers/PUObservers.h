/*
 * Declares conditions on particles that start an effect's handlers, and the script translators
 * that configure them. Most conditions are answered in observe for the particle at hand, while
 * clear, quota, random and time also hook into the phases of an update. Settings are plain values
 * with defaults, changed through setters and carried to another observer by copyAttributesTo;
 * observers without settings of their own do not override it.
 */
#pragma once

#include "engine/scene3d/particles/observers/PUObserver.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

// How an observer compares a value with its threshold; "equals" on reals
// means within 1 % of the larger one.
enum class PUComparisonOperator { LESS_THAN = 0, EQUALS = 1, GREATER_THAN = 2 };

// Runs its handlers once, in the update in which the last particle goes.
class PUOnClearObserver : public PUObserver {
public:
    // Use the create functions to make observers: they pass the object through the shared
    // autorelease helper.
    static PUOnClearObserver* create();
    void notifyStart() override;
    void updateObserver(PUParticle3D* particle, float timeElapsed, bool firstParticle) override;
    void postUpdateObserver(float deltaTime) override;
    bool observe(PUParticle3D* particle, float timeElapsed) override;

protected:
    // True from the first particle seen until the clear has been reported, and reset by
    // notifyStart.
    bool _continueAfterUpdate = false;
};

// Matches particles carrying the collided flag; the flag is read here, not set or cleared.
class PUOnCollisionObserver : public PUObserver {
public:
    static PUOnCollisionObserver* create();
    bool observe(PUParticle3D* particle, float timeElapsed) override;
};

// Counts the emitted particles against a threshold.
class PUOnCountObserver : public PUObserver {
public:
    static PUOnCountObserver* create();
    void notifyStart() override;
    // Changes the count while answering, so it must be asked once per emitted particle. A second
    // call for the same particle would count it twice.
    bool observe(PUParticle3D* particle, float timeElapsed) override;
    void copyAttributesTo(PUObserver* observer) override;

    unsigned int getThreshold() const { return _threshold; }
    void setThreshold(unsigned int threshold) { _threshold = threshold; }
    PUComparisonOperator getCompare() const { return _compare; }
    void setCompare(PUComparisonOperator op) { _compare = op; }

protected:
    // Ordinal of the next emission, starting at 1. It can stop advancing once the comparison's
    // outcome is settled, so it is not a total of emitted particles.
    unsigned int _count = 1;
    // Together with the default operator this matches nothing, because the count begins at 1 and
    // is never below 0.
    unsigned int _threshold = 0;
    PUComparisonOperator _compare = PUComparisonOperator::LESS_THAN;
};

// Matches particles carrying the emitted flag, the same flag that makes OnCount advance.
class PUOnEmissionObserver : public PUObserver {
public:
    static PUOnEmissionObserver* create();
    bool observe(PUParticle3D* particle, float timeElapsed) override;
};

// Matches on a flag chosen at run time, for events that have no observer of their own.
class PUOnEventFlagObserver : public PUObserver {
public:
    static PUOnEventFlagObserver* create();
    bool observe(PUParticle3D* particle, float timeElapsed) override;
    void copyAttributesTo(PUObserver* observer) override;

    unsigned int getEventFlag() const { return _eventFlag; }
    void setEventFlag(unsigned int eventFlag) { _eventFlag = eventFlag; }

protected:
    // Passed unchanged to hasEventFlags.
    unsigned int _eventFlag = 0;
};

// Matches particles carrying the expired flag.
class PUOnExpireObserver : public PUObserver {
public:
    static PUOnExpireObserver* create();
    bool observe(PUParticle3D* particle, float timeElapsed) override;
};

// Compares the particle's position per axis with the scaled threshold.
class PUOnPositionObserver : public PUObserver {
public:
    // Copied into each new observer by the constructor; changing an observer's threshold does not
    // touch it.
    static const Vec3 defaultPositionThreshold;

    static PUOnPositionObserver* create();
    PUOnPositionObserver();
    bool observe(PUParticle3D* particle, float timeElapsed) override;
    void copyAttributesTo(PUObserver* observer) override;

    // These setters also switch on the comparison for their axis. The operator setters below do
    // not, so an operator alone has no effect.
    void setPositionXThreshold(float threshold);
    void setPositionYThreshold(float threshold);
    void setPositionZThreshold(float threshold);
    // Returns the unscaled values, including those of axes that were never set.
    const Vec3& getPositionThreshold() const { return _positionThreshold; }
    void setComparePositionX(PUComparisonOperator op) { _comparePositionX = op; }
    void setComparePositionY(PUComparisonOperator op) { _comparePositionY = op; }
    void setComparePositionZ(PUComparisonOperator op) { _comparePositionZ = op; }
    PUComparisonOperator getComparePositionX() const { return _comparePositionX; }
    PUComparisonOperator getComparePositionY() const { return _comparePositionY; }
    PUComparisonOperator getComparePositionZ() const { return _comparePositionZ; }

protected:
    // Held without the observer's scale, which is multiplied in at each test, so a later change of
    // scale takes effect.
    Vec3 _positionThreshold;
    // One flag per axis, because the threshold itself cannot show whether it was set: 0 is a valid
    // limit.
    bool _positionXThresholdSet = false;
    bool _positionYThresholdSet = false;
    bool _positionZThresholdSet = false;
    // Each axis has its own operator, so one observer can test x below one limit or y above
    // another.
    PUComparisonOperator _comparePositionX = PUComparisonOperator::LESS_THAN;
    PUComparisonOperator _comparePositionY = PUComparisonOperator::LESS_THAN;
    PUComparisonOperator _comparePositionZ = PUComparisonOperator::LESS_THAN;
};

// Holds while the live particles reach the quota; measured at the end of
// each update, answered during the next.
class PUOnQuotaObserver : public PUObserver {
public:
    static PUOnQuotaObserver* create();
    void postUpdateObserver(float deltaTime) override;
    bool observe(PUParticle3D* particle, float timeElapsed) override;

protected:
    // Written only in postUpdateObserver and the same for every particle asked about in between.
    // It starts false, so nothing matches before the first measurement.
    bool _result = false;
};

// Tested once per update against a random number.
class PUOnRandomObserver : public PUObserver {
public:
    static PUOnRandomObserver* create();
    void preUpdateObserver(float deltaTime) override;
    // Does nothing, so that the only draw in an update is the one made by preUpdateObserver.
    void updateObserver(PUParticle3D* particle, float timeElapsed, bool firstParticle) override;
    bool observe(PUParticle3D* particle, float timeElapsed) override;
    void copyAttributesTo(PUObserver* observer) override;

    float getThreshold() const { return _threshold; }
    void setThreshold(float threshold) { _threshold = threshold; }

protected:
    // Compared with a draw from randomFloat01; the draw must be strictly greater to match.
    float _threshold = 0.5f;
};

// Compares the particle's age, or the system's time since start.
class PUOnTimeObserver : public PUObserver {
public:
    static PUOnTimeObserver* create();
    // Asks the question itself only while no particle is alive.
    void preUpdateObserver(float deltaTime) override;
    bool observe(PUParticle3D* particle, float timeElapsed) override;
    void copyAttributesTo(PUObserver* observer) override;

    float getThreshold() const { return _threshold; }
    void setThreshold(float threshold) { _threshold = threshold; }
    PUComparisonOperator getCompare() const { return _compare; }
    void setCompare(PUComparisonOperator op) { _compare = op; }
    bool isSinceStartSystem() const { return _sinceStartSystem; }
    void setSinceStartSystem(bool sinceStartSystem) { _sinceStartSystem = sinceStartSystem; }

protected:
    // In the same time unit as the particle lifetimes or the system clock, whichever is being
    // compared.
    float _threshold = 0.0f;
    // Unlike the other observers the default is "greater than", so the condition becomes true as
    // time passes and then stays true for that particle or run.
    PUComparisonOperator _compare = PUComparisonOperator::GREATER_THAN;
    // False compares each particle's own age; true compares one clock shared by the whole system.
    bool _sinceStartSystem = false;
};

// Compares the particle's speed with the threshold scaled by the system.
class PUOnVelocityObserver : public PUObserver {
public:
    static PUOnVelocityObserver* create();
    bool observe(PUParticle3D* particle, float timeElapsed) override;
    void copyAttributesTo(PUObserver* observer) override;

    float getThreshold() const { return _threshold; }
    void setThreshold(float threshold) { _threshold = threshold; }
    PUComparisonOperator getCompare() const { return _compare; }
    void setCompare(PUComparisonOperator op) { _compare = op; }

protected:
    // Unscaled; the system's velocity scale is applied at each test. With the default operator a
    // threshold of 0 matches no speed.
    float _threshold = 0.0f;
    PUComparisonOperator _compare = PUComparisonOperator::LESS_THAN;
};

// The type translators; the observers without properties take none.
class PUOnClearObserverTranslator : public PUScriptTranslator {};
class PUOnCollisionObserverTranslator : public PUScriptTranslator {};
class PUOnEmissionObserverTranslator : public PUScriptTranslator {};
class PUOnExpireObserverTranslator : public PUScriptTranslator {};
class PUOnQuotaObserverTranslator : public PUScriptTranslator {};
// Reads count_threshold, a comparison word and a whole number, such as less_than 3.
class PUOnCountObserverTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
// Reads event_flag, a single unsigned number.
class PUOnEventFlagObserverTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
// Reads position_x, position_y and position_z, each with a comparison word and a real. Only the
// axes named in the script are compared.
class PUOnPositionObserverTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
// Reads random_threshold, a single real.
class PUOnRandomObserverTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
// Reads on_time, a comparison word and a real, and since_start_system, a boolean. Their order in
// the script does not matter.
class PUOnTimeObserverTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
// Reads velocity_threshold, a comparison word and a real.
class PUOnVelocityObserverTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

} // namespace veved2d
