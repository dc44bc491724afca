/*
 * Declares joints that tie two physics bodies together, backed by Chipmunk constraints. A static
 * construct function takes the bodies and the starting values, and the constraints come later,
 * from the createConstraints override of the concrete class. Until then a setter's value goes into
 * the shared Cache and its library call into a queue; afterwards setters can act on the constraint
 * directly. PhysicsWorld and PhysicsBody are friends, which gives them access to the protected
 * creation, replay and unlinking steps.
 */
#pragma once

#include "engine/base/WeakRef.h"
#include "engine/base/math/Vec2.h"
#include "engine/physics/physics2d/PhysicsBody.h"

#include <functional>
#include <vector>

// Only pointers to it are used here, so this header needs no Chipmunk include.
struct cpConstraint;

namespace veved2d {

class PhysicsWorld;

// Two bodies joined by one or two library constraints. A joint is pending
// (no constraints) until the world's flush creates them; setters called
// before that are cached and replayed in call order. Not reference counted:
// the world or a body deletes it.
class PhysicsJoint {
public:
    virtual ~PhysicsJoint();

    PhysicsBody* getBodyA() const { return _bodyA; }
    PhysicsBody* getBodyB() const { return _bodyB; }
    PhysicsWorld* getWorld() const { return _world; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    bool isEnabled() const { return _enable; }
    void setEnable(bool enable);
    bool isCollisionEnabled() const { return _collisionEnable; }
    // Stores the flag and nothing else; no constraint is touched by this call.
    void setCollisionEnable(bool enable) { _collisionEnable = enable; }
    // Negative or non-finite forces are refused.
    void setMaxForce(float force);
    float getMaxForce() const { return _maxForce; }
    void removeFormWorld();

    // A reference to the live list, not a copy: it is empty while the joint is pending and changes
    // when the flush creates the constraints.
    const std::vector<cpConstraint*>& getConstraints() const { return _cpConstraints; }
    bool isPending() const { return _initDirty; }

protected:
    friend class PhysicsWorld;
    friend class PhysicsBody;

    // Protected, so outside code gets joints from the construct functions of the concrete classes
    // and cannot build a bare base joint.
    PhysicsJoint();
    bool init(PhysicsBody* a, PhysicsBody* b);
    bool initJoint();
    // The base creates nothing and reports failure; the concrete classes below all override it.
    virtual bool createConstraints() { return false; }
    void runQueuedTasks();
    // Out of both bodies' joint lists.
    void unlinkBodies();
    // Runs the library setter now, or caches the value and queues it.
    template <class T, class Apply>
    void setOrQueue(T& cached, const T& value, Apply apply);
    // Counterpart of setOrQueue for getters: it is given both the cached value and a reader for
    // the library's value. Like setOrQueue it is a template declared without a body, so code that
    // calls it needs the definition in view.
    template <class T, class Read>
    T getOrCached(const T& cached, Read read) const;
    // Null while the list is empty, which includes the pending state, so check the result before
    // passing it to the library.
    cpConstraint* first() const { return _cpConstraints.empty() ? nullptr : _cpConstraints.front(); }
    // Non-finite values are refused with a log line naming the setter.
    static bool finite(float value, const char* what);
    static bool finite(const Vec2& value, const char* what);

    // One slot for each property that a concrete class can set, pooled over the joint kinds; a
    // given joint uses a few of them. The maximum force is kept apart, in _maxForce.
    struct Cache {
        Vec2 grooveA, grooveB, anchr1, anchr2;
        float min = 0, max = 0, distance = 0, restLength = 0, restAngle = 0, stiffness = 0, damping = 0,
              angle = 0, phase = 0, ratchet = 0, ratio = 0, rate = 0;
    };

    std::vector<cpConstraint*> _cpConstraints;
    // Type-erased calls, so a single list can hold setters for floats and vectors alike and keep
    // their order.
    std::vector<std::function<void()>> _delayTasks;
    // Weak: a joint queued for deletion has left its bodies' lists and may
    // outlive them.
    WeakRef<PhysicsBody> _bodyA;
    WeakRef<PhysicsBody> _bodyB;
    // The world clears it when it lets the joint go and when it is destroyed.
    PhysicsWorld* _world = nullptr;
    Cache _cache;
    bool _enable = false;
    bool _collisionEnable = true;
    bool _destroyMark = false;
    int _tag = 0;
    float _maxForce;
    // True from the start because a new joint has no constraints yet; isPending reports it.
    bool _initDirty = true;
    // In its bodies' joint lists.
    bool _linked = false;
};

class PhysicsJointFixed : public PhysicsJoint {
public:
    static PhysicsJointFixed* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr);

protected:
    // Creation is delayed until the flush, so what construct was given has to stay in members such
    // as _anchr until this runs. The same holds for the classes below.
    bool createConstraints() override;
    Vec2 _anchr;
};

class PhysicsJointLimit : public PhysicsJoint {
public:
    static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);
    // The overload above takes no range; _min and _max start at 0.
    static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                        float min, float max);
    Vec2 getAnchr1() const;
    void setAnchr1(const Vec2& anchr1);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr2);
    float getMin() const;
    void setMin(float min);
    float getMax() const;
    void setMax(float max);

protected:
    bool createConstraints() override;
    Vec2 _anchr1, _anchr2;
    float _min = 0, _max = 0;
};

class PhysicsJointPin : public PhysicsJoint {
public:
    // One shared point here, against one point for each body in the overload below.
    static PhysicsJointPin* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& pivot);
    static PhysicsJointPin* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);

protected:
    bool createConstraints() override;
    bool _useSpecificAnchr = false;
    Vec2 _anchr1, _anchr2;
};

class PhysicsJointDistance : public PhysicsJoint {
public:
    static PhysicsJointDistance* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);
    // The distance is not an argument of construct; it is reached through this pair.
    float getDistance() const;
    void setDistance(float distance);

protected:
    bool createConstraints() override;
    Vec2 _anchr1, _anchr2;
};

class PhysicsJointSpring : public PhysicsJoint {
public:
    static PhysicsJointSpring* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                         float stiffness, float damping);
    Vec2 getAnchr1() const;
    void setAnchr1(const Vec2& anchr1);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr2);
    // Rest length has an accessor pair but no construct argument and no member beside _stiffness
    // and _damping; its pending value sits in Cache::restLength.
    float getRestLength() const;
    void setRestLength(float restLength);
    float getStiffness() const;
    void setStiffness(float stiffness);
    float getDamping() const;
    void setDamping(float damping);

protected:
    bool createConstraints() override;
    Vec2 _anchr1, _anchr2;
    float _stiffness = 0, _damping = 0;
};

class PhysicsJointGroove : public PhysicsJoint {
public:
    static PhysicsJointGroove* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA, const Vec2& grooveB,
                                         const Vec2& anchr2);
    Vec2 getGrooveA() const;
    void setGrooveA(const Vec2& grooveA);
    Vec2 getGrooveB() const;
    void setGrooveB(const Vec2& grooveB);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr2);

protected:
    bool createConstraints() override;
    Vec2 _grooveA, _grooveB, _anchr2;
};

class PhysicsJointRotarySpring : public PhysicsJoint {
public:
    static PhysicsJointRotarySpring* construct(PhysicsBody* a, PhysicsBody* b, float stiffness, float damping);
    // As with the spring's rest length, the rest angle is not a construct argument and is cached
    // in the base while pending.
    float getRestAngle() const;
    void setRestAngle(float restAngle);
    float getStiffness() const;
    void setStiffness(float stiffness);
    float getDamping() const;
    void setDamping(float damping);

protected:
    bool createConstraints() override;
    float _stiffness = 0, _damping = 0;
};

class PhysicsJointRotaryLimit : public PhysicsJoint {
public:
    static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b, float min, float max);
    // Without limits from the caller, _min and _max start at 0.
    static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b);
    float getMin() const;
    void setMin(float min);
    float getMax() const;
    void setMax(float max);

protected:
    bool createConstraints() override;
    float _min = 0, _max = 0;
};

class PhysicsJointRatchet : public PhysicsJoint {
public:
    static PhysicsJointRatchet* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet);
    // The angle is not passed to construct, unlike phase and ratchet.
    float getAngle() const;
    void setAngle(float angle);
    float getPhase() const;
    void setPhase(float phase);
    float getRatchet() const;
    void setRatchet(float ratchet);

protected:
    bool createConstraints() override;
    float _phase = 0, _ratchet = 0;
};

class PhysicsJointGear : public PhysicsJoint {
public:
    // Null for a ratio of 0 or a non-finite value.
    static PhysicsJointGear* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio);
    float getPhase() const;
    void setPhase(float phase);
    float getRatio() const;
    // A ratio of 0 is ignored.
    void setRatio(float ratio);

protected:
    bool createConstraints() override;
    // The 0 for _ratio is a mere placeholder until construct fills it in. Chipmunk's gear joint
    // also keeps the reciprocal of the ratio, which has no finite value for 0; hence the refusals
    // above.
    float _phase = 0, _ratio = 0;
};

class PhysicsJointMotor : public PhysicsJoint {
public:
    static PhysicsJointMotor* construct(PhysicsBody* a, PhysicsBody* b, float rate);
    float getRate() const;
    void setRate(float rate);

protected:
    bool createConstraints() override;
    float _rate = 0;
};

} // namespace veved2d
