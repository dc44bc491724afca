/*
 * Turns the physics library's arbiter for a touching pair into an event that listeners can filter
 * and answer. A contact arrives carrying an event code and an arbiter; onEvent picks the callback
 * for that stage, asks the virtual hitTest whether the pair concerns this listener, and only then
 * calls it. Begin and pre-solve first take a snapshot of the contact points and leave a bool
 * answer in the contact. The listener subclasses differ in the filter they store, test and carry
 * over when cloned.
 */
#include "engine/physics/physics2d/PhysicsContact.h"

#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsHelper.h"
#include "engine/physics/physics2d/PhysicsShape.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>

namespace veved2d {

using physics_detail::toCp;
using physics_detail::toVec2;

PhysicsContact::PhysicsContact(PhysicsShape* a, PhysicsShape* b)
    : EventCustom(PHYSICSCONTACT_EVENT_NAME), _shapeA(a), _shapeB(b)
{
}

PhysicsContact* PhysicsContact::construct(PhysicsShape* a, PhysicsShape* b)
{
    if (!a || !b)
        return nullptr;
    return new PhysicsContact(a, b);
}

// The contact owns both snapshots; either may still be null here, which delete accepts.
PhysicsContact::~PhysicsContact()
{
    delete _contactData;
    delete _preContactData;
}

// Keeps two generations: the current snapshot becomes the previous one, and the one before that is
// freed. A pointer from getPreContactData therefore dies on the next call, and one from
// getContactData on the call after it. Each matching listener calls this, so with two of them in
// one pre-solve the second finds the first one's snapshot as its previous data.
void PhysicsContact::generateContactData()
{
    // Without an arbiter both snapshots stay as they were.
    if (!_contactInfo)
        return;
    delete _preContactData;
    _preContactData = _contactData;
    _contactData = new PhysicsContactData();
    const int count = cpArbiterGetCount(_contactInfo);
    _contactData->count = count;
    // The second bound keeps the writes inside the fixed array.
    for (int i = 0; i < count && i < PhysicsContactData::POINT_MAX; ++i)
        _contactData->points[i] = toVec2(cpArbiterGetPointA(_contactInfo, i));
    // With no points the normal is zero instead of being read from the arbiter.
    _contactData->normal = count > 0 ? toVec2(cpArbiterGetNormal(_contactInfo)) : Vec2::ZERO;
}

// ---- arbiter views ----

float PhysicsContactPreSolve::getRestitution() const
{
    return static_cast<float>(cpArbiterGetRestitution(_contactInfo));
}

float PhysicsContactPreSolve::getFriction() const
{
    return static_cast<float>(cpArbiterGetFriction(_contactInfo));
}

Vec2 PhysicsContactPreSolve::getSurfaceVelocity() const
{
    return toVec2(cpArbiterGetSurfaceVelocity(_contactInfo));
}

// The library works this value out anew from the two shapes at each step, so an override has to be
// repeated in each pre-solve. The same holds for friction and surface velocity.
void PhysicsContactPreSolve::setRestitution(float restitution)
{
    cpArbiterSetRestitution(_contactInfo, restitution);
}

void PhysicsContactPreSolve::setFriction(float friction)
{
    cpArbiterSetFriction(_contactInfo, friction);
}

void PhysicsContactPreSolve::setSurfaceVelocity(const Vec2& velocity)
{
    cpArbiterSetSurfaceVelocity(_contactInfo, cpv(velocity.x, velocity.y));
}

void PhysicsContactPreSolve::ignore()
{
    cpArbiterIgnore(_contactInfo);
}

float PhysicsContactPostSolve::getRestitution() const
{
    return static_cast<float>(cpArbiterGetRestitution(_contactInfo));
}

float PhysicsContactPostSolve::getFriction() const
{
    return static_cast<float>(cpArbiterGetFriction(_contactInfo));
}

Vec2 PhysicsContactPostSolve::getSurfaceVelocity() const
{
    return toVec2(cpArbiterGetSurfaceVelocity(_contactInfo));
}

// ---- listeners ----

EventListenerPhysicsContact::EventListenerPhysicsContact() = default;

EventListenerPhysicsContact* EventListenerPhysicsContact::create()
{
    return listener_detail::create<EventListenerPhysicsContact>();
}

bool EventListenerPhysicsContact::init()
{
    // Listeners of this kind all register under the one contact event name; telling pairs apart is
    // left to hitTest.
    return EventListenerCustom::init(PhysicsContact::PHYSICSCONTACT_EVENT_NAME,
                                     [this](EventCustom* event) { onEvent(event); });
}

void EventListenerPhysicsContact::onEvent(EventCustom* event)
{
    auto* contact = dynamic_cast<PhysicsContact*>(event);
    if (!contact)
        return;
    switch (contact->getEventCode()) {
    case PhysicsContact::EventCode::BEGIN: {
        bool result = true;
        if (onContactBegin && hitTest(contact->getShapeA(), contact->getShapeB())) {
            contact->generateContactData();
            // A copy: the callback may be replaced while it runs.
            const auto callback = onContactBegin;
            result = callback(*contact);
        }
        // Written even when no callback ran, so the default true from here replaces a false left
        // by an earlier listener.
        contact->_result = result;
        break;
    }
    case PhysicsContact::EventCode::PRESOLVE: {
        bool result = true;
        if (onContactPreSolve && hitTest(contact->getShapeA(), contact->getShapeB())) {
            contact->generateContactData();
            // The view lives on the stack for this one call, so a callback must not keep a
            // reference to it.
            PhysicsContactPreSolve solve(contact->_contactInfo);
            const auto callback = onContactPreSolve;
            result = callback(*contact, solve);
        }
        contact->_result = result;
        break;
    }
    // This stage and separate take no new snapshot: the contact still carries the one from the
    // last begin or pre-solve, and _result is left alone.
    case PhysicsContact::EventCode::POSTSOLVE:
        if (onContactPostSolve && hitTest(contact->getShapeA(), contact->getShapeB())) {
            PhysicsContactPostSolve solve(contact->_contactInfo);
            const auto callback = onContactPostSolve;
            callback(*contact, solve);
        }
        break;
    case PhysicsContact::EventCode::SEPARATE:
        if (onContactSeparate && hitTest(contact->getShapeA(), contact->getShapeB())) {
            const auto callback = onContactSeparate;
            callback(*contact);
        }
        break;
    default:
        break;
    }
}

// Accepts each pair, null shapes included; the subclasses narrow this.
bool EventListenerPhysicsContact::hitTest(PhysicsShape*, PhysicsShape*)
{
    return true;
}

bool EventListenerPhysicsContact::checkAvailable()
{
    return onContactBegin || onContactPreSolve || onContactPostSolve || onContactSeparate;
}

// The functions themselves are copied, so replacing a callback on one listener later does not
// change the other.
void EventListenerPhysicsContact::copyCallbacksTo(EventListenerPhysicsContact* other) const
{
    other->onContactBegin = onContactBegin;
    other->onContactPreSolve = onContactPreSolve;
    other->onContactPostSolve = onContactPostSolve;
    other->onContactSeparate = onContactSeparate;
}

// Subclasses need their own override, because create() here builds the unfiltered listener and
// would lose their filter.
EventListenerPhysicsContact* EventListenerPhysicsContact::clone()
{
    EventListenerPhysicsContact* other = create();
    if (other)
        copyCallbacksTo(other);
    return other;
}

EventListenerPhysicsContactWithBodies* EventListenerPhysicsContactWithBodies::create(PhysicsBody* bodyA,
                                                                                     PhysicsBody* bodyB)
{
    auto* listener = listener_detail::create<EventListenerPhysicsContactWithBodies>();
    if (listener) {
        listener->_a = bodyA;
        listener->_b = bodyB;
    }
    return listener;
}

// Tries the pair both ways round, so the order in which the shapes are reported does not matter.
bool EventListenerPhysicsContactWithBodies::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB)
{
    if (!shapeA || !shapeB)
        return false;
    PhysicsBody* a = shapeA->getBody();
    PhysicsBody* b = shapeB->getBody();
    return (a == _a && b == _b) || (a == _b && b == _a);
}

EventListenerPhysicsContactWithBodies* EventListenerPhysicsContactWithBodies::clone()
{
    auto* other = create(_a, _b);
    if (other)
        copyCallbacksTo(other);
    return other;
}

EventListenerPhysicsContactWithShapes* EventListenerPhysicsContactWithShapes::create(PhysicsShape* shapeA,
                                                                                     PhysicsShape* shapeB)
{
    auto* listener = listener_detail::create<EventListenerPhysicsContactWithShapes>();
    if (listener) {
        listener->_a = shapeA;
        listener->_b = shapeB;
    }
    return listener;
}

// Compares the shapes and not their bodies, so other shapes on the same two bodies do not pass.
bool EventListenerPhysicsContactWithShapes::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB)
{
    return (shapeA == _a && shapeB == _b) || (shapeA == _b && shapeB == _a);
}

EventListenerPhysicsContactWithShapes* EventListenerPhysicsContactWithShapes::clone()
{
    auto* other = create(_a, _b);
    if (other)
        copyCallbacksTo(other);
    return other;
}

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::create(int group)
{
    auto* listener = listener_detail::create<EventListenerPhysicsContactWithGroup>();
    if (listener)
        listener->_group = group;
    return listener;
}

// One shape in the group is enough: for group 3, a shape of group 3 touching one of group 0
// passes.
bool EventListenerPhysicsContactWithGroup::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB)
{
    if (!shapeA || !shapeB)
        return false;
    return shapeA->getGroup() == _group || shapeB->getGroup() == _group;
}

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::clone()
{
    auto* other = create(_group);
    if (other)
        copyCallbacksTo(other);
    return other;
}

} // namespace veved2d
