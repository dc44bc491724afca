#pragma once

#include "engine/base/WeakRef.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/math/Vec2.h"
#include "engine/physics/physics2d/PhysicsShape.h"

#include <functional>

struct cpArbiter;

namespace veved2d {

class PhysicsBody;
class PhysicsWorld;

// The touching points of a contact (up to POINT_MAX) and its normal.
struct PhysicsContactData {
    static const int POINT_MAX = 4;
    Vec2 points[POINT_MAX];
    int count = 0;
    Vec2 normal;
};

// Two shapes touching, from the library's begin to its separate; the world
// dispatches it under its event name at each of the four stages.
class PhysicsContact : public EventCustom {
public:
    static constexpr const char* PHYSICSCONTACT_EVENT_NAME = "PhysicsContactEvent";

    enum class EventCode : int { NONE = 0, BEGIN = 1, PRESOLVE = 2, POSTSOLVE = 3, SEPARATE = 4 };

    PhysicsShape* getShapeA() const { return _shapeA; }
    PhysicsShape* getShapeB() const { return _shapeB; }
    EventCode getEventCode() const { return _eventCode; }
    const PhysicsContactData* getContactData() const { return _contactData; }
    const PhysicsContactData* getPreContactData() const { return _preContactData; }
    PhysicsWorld* getWorld() const { return _world; }

    ~PhysicsContact() override;

protected:
    friend class EventListenerPhysicsContact;
    friend class PhysicsWorld;
    friend struct PhysicsWorldCallbacks;

    // Null when a shape is missing.
    static PhysicsContact* construct(PhysicsShape* a, PhysicsShape* b);
    PhysicsContact(PhysicsShape* a, PhysicsShape* b);

    void generateContactData();

    // Set by the world that dispatches the contact; the contact ends with the
    // world's space, before the world goes.
    PhysicsWorld* _world = nullptr;
    WeakRef<PhysicsShape> _shapeA;
    WeakRef<PhysicsShape> _shapeB;
    EventCode _eventCode = EventCode::NONE;
    bool _notificationEnable = true;
    bool _result = true;
    cpArbiter* _contactInfo = nullptr;
    PhysicsContactData* _contactData = nullptr;
    PhysicsContactData* _preContactData = nullptr;
};

// The arbiter of a contact in a pre-solve callback.
class PhysicsContactPreSolve {
public:
    explicit PhysicsContactPreSolve(cpArbiter* arbiter) : _contactInfo(arbiter) {}
    float getRestitution() const;
    float getFriction() const;
    Vec2 getSurfaceVelocity() const;
    void setRestitution(float restitution);
    void setFriction(float friction);
    void setSurfaceVelocity(const Vec2& velocity);
    // The library skips the pair until it separates.
    void ignore();

private:
    cpArbiter* _contactInfo;
};

// The arbiter of a contact in a post-solve callback.
class PhysicsContactPostSolve {
public:
    explicit PhysicsContactPostSolve(cpArbiter* arbiter) : _contactInfo(arbiter) {}
    float getRestitution() const;
    float getFriction() const;
    Vec2 getSurfaceVelocity() const;

private:
    cpArbiter* _contactInfo;
};

// Hears the contacts of every pair its filter lets through; the listener
// called last decides a begin or pre-solve.
class EventListenerPhysicsContact : public EventListenerCustom {
public:
    static EventListenerPhysicsContact* create();

    bool init();
    // True when any callback is set.
    bool checkAvailable() override;
    EventListenerPhysicsContact* clone() override;
    virtual bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB);

    std::function<bool(PhysicsContact& contact)> onContactBegin;
    std::function<bool(PhysicsContact& contact, PhysicsContactPreSolve& solve)> onContactPreSolve;
    std::function<void(PhysicsContact& contact, const PhysicsContactPostSolve& solve)> onContactPostSolve;
    std::function<void(PhysicsContact& contact)> onContactSeparate;

    EventListenerPhysicsContact();

protected:
    void onEvent(EventCustom* event);
    void copyCallbacksTo(EventListenerPhysicsContact* other) const;
};

class EventListenerPhysicsContactWithBodies : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithBodies* create(PhysicsBody* bodyA, PhysicsBody* bodyB);
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
    EventListenerPhysicsContactWithBodies* clone() override;

protected:
    WeakRef<PhysicsBody> _a;
    WeakRef<PhysicsBody> _b;
};

class EventListenerPhysicsContactWithShapes : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithShapes* create(PhysicsShape* shapeA, PhysicsShape* shapeB);
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
    EventListenerPhysicsContactWithShapes* clone() override;

protected:
    WeakRef<PhysicsShape> _a;
    WeakRef<PhysicsShape> _b;
};

class EventListenerPhysicsContactWithGroup : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithGroup* create(int group);
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
    EventListenerPhysicsContactWithGroup* clone() override;

protected:
    int _group = 0;
};

} // namespace veved2d
