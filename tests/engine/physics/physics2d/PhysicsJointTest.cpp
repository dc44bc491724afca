/*
 * Checks joints from construction to deletion against the Chipmunk constraints that stand for
 * them. A joint starts out pending; adding it to the world queues it, and the next frame, often
 * one of no time, builds its constraints and puts them in the space. From then on the constraints
 * come and go with the state of the two bodies, while the joint itself stays with the world.
 * Deletion can come from the joint, from a removed body or from a freed one, and the later tests
 * follow what is left in the space and in the bodies' joint lists.
 */
#include "PhysicsTestFixture.h"

#include "engine/base/events/EventDispatcher.h"
#include "engine/physics/physics2d/PhysicsContact.h"
#include "engine/physics/physics2d/PhysicsJoint.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

namespace veved2d {
namespace physics_test {

namespace {

using Make = std::function<PhysicsJoint*(PhysicsBody*, PhysicsBody*)>;
using Is = cpBool (*)(const cpConstraint*);
// first is the Chipmunk type test that the front constraint must pass, and count is how many
// constraints the joint consists of.
struct JointKind {
    const char* name;
    Make make;
    Is first;
    size_t count;
};
// Shared by the tests below, one of which looks rows up by name, so a renamed row must be renamed
// there too. The fixed joint is the one row with two constraints, of which the pivot must come
// first.
const JointKind kJointKinds[] = {
    {"fixed", [](auto a, auto b) { return PhysicsJointFixed::construct(a, b, Vec2(25, 0)); }, cpConstraintIsPivotJoint, 2},
    {"limit", [](auto a, auto b) { return PhysicsJointLimit::construct(a, b, Vec2::ZERO, Vec2::ZERO); }, cpConstraintIsSlideJoint, 1},
    {"pin", [](auto a, auto b) { return PhysicsJointPin::construct(a, b, Vec2(25, 0)); }, cpConstraintIsPivotJoint, 1},
    {"pin by anchors", [](auto a, auto b) { return PhysicsJointPin::construct(a, b, Vec2::ZERO, Vec2::ZERO); }, cpConstraintIsPivotJoint, 1},
    {"distance", [](auto a, auto b) { return PhysicsJointDistance::construct(a, b, Vec2::ZERO, Vec2::ZERO); }, cpConstraintIsPinJoint, 1},
    {"spring", [](auto a, auto b) { return PhysicsJointSpring::construct(a, b, Vec2::ZERO, Vec2::ZERO, 1, 1); }, cpConstraintIsDampedSpring, 1},
    {"groove", [](auto a, auto b) { return PhysicsJointGroove::construct(a, b, Vec2(0, 0), Vec2(10, 0), Vec2::ZERO); }, cpConstraintIsGrooveJoint, 1},
    {"rotary spring", [](auto a, auto b) { return PhysicsJointRotarySpring::construct(a, b, 1, 1); }, cpConstraintIsDampedRotarySpring, 1},
    {"rotary limit", [](auto a, auto b) { return PhysicsJointRotaryLimit::construct(a, b); }, cpConstraintIsRotaryLimitJoint, 1},
    {"ratchet", [](auto a, auto b) { return PhysicsJointRatchet::construct(a, b, 0, 1); }, cpConstraintIsRatchetJoint, 1},
    {"gear", [](auto a, auto b) { return PhysicsJointGear::construct(a, b, 0, 2); }, cpConstraintIsGearJoint, 1},
    {"motor", [](auto a, auto b) { return PhysicsJointMotor::construct(a, b, 1); }, cpConstraintIsSimpleMotor, 1},
};

} // namespace

TEST_F(PhysicsTest, EachJointKindMakesItsConstraints)
{
    PhysicsBody* a = PhysicsBody::createCircle(5);
    PhysicsBody* b = PhysicsBody::createCircle(5);
    nodeWith(a);
    nodeWith(b, Vec2(50, 0));
    for (const JointKind& c : kJointKinds) {
        SCOPED_TRACE(c.name);
        PhysicsJoint* joint = c.make(a, b);
        ASSERT_NE(joint, nullptr);
        EXPECT_TRUE(joint->isPending());
        world->addJoint(joint);
        // No time passes, but the queued bodies and the joint are brought into the space, so the
        // constraints exist from here on.
        frame(0);
        ASSERT_EQ(joint->getConstraints().size(), c.count);
        EXPECT_TRUE(c.first(joint->getConstraints().front()));
        for (cpConstraint* constraint : joint->getConstraints())
            EXPECT_TRUE(cpSpaceContainsConstraint(world->getSpace(), constraint));
        // The true deletes the joint as well, so the next kind meets two bodies without joints,
        // and joint must not be used after this.
        world->removeJoint(joint, true);
    }
    EXPECT_TRUE(a->getJoints().empty());
    // A missing body gives no joint, and the one body that was given keeps an empty list.
    EXPECT_EQ(PhysicsJointPin::construct(a, nullptr, Vec2::ZERO), nullptr);
}

TEST_F(PhysicsTest, NoJointJoinsABodyToItself)
{
    PhysicsBody* a = PhysicsBody::createCircle(5);
    nodeWith(a);
    for (const JointKind& c : kJointKinds) {
        SCOPED_TRACE(c.name);
        PhysicsJoint* joint = nullptr;
        // The refusal comes at construction, with one log line and no joint, so nothing half made
        // is left in the body's list.
        EXPECT_EQ(testsupport::lineCount(testsupport::logOf([&] { joint = c.make(a, a); })), 1);
        EXPECT_EQ(joint, nullptr);
    }
    EXPECT_TRUE(a->getJoints().empty());
}

// A joint's constraints are in the space only while both bodies are there
// and one of them moves: the library aborts on a constraint it cannot solve.
TEST_F(PhysicsTest, JointsLeaveTheSpaceWhileNeitherBodyMovesOrOneIsDisabled)
{
    world->setGravity(Vec2(0, -98));
    PhysicsBody* ground = PhysicsBody::createEdgeBox(Size(400, 400));
    nodeWith(ground);
    // A joint without constraints counts as not in the space. Without the last check the loop
    // would have nothing to test and would answer true.
    const auto inSpace = [this](PhysicsJoint* joint) {
        for (cpConstraint* constraint : joint->getConstraints()) {
            if (!cpSpaceContainsConstraint(world->getSpace(), constraint))
                return false;
        }
        return !joint->getConstraints().empty();
    };
    // The kinds whose constraint cannot be solved between two bodies that do not move.
    for (const char* name : {"pin", "fixed", "groove", "distance", "spring", "limit"}) {
        SCOPED_TRACE(name);
        // The result is used without comparing it to the end, so the names in the loop must match
        // rows of the table.
        const JointKind& kind = *std::find_if(std::begin(kJointKinds), std::end(kJointKinds),
                                              [name](const JointKind& k) { return std::string(k.name) == name; });
        PhysicsBody* crate = PhysicsBody::createBox(Size(20, 20));
        nodeWith(crate, Vec2(30, 0));
        // The ground is an edge body and does not move, so the crate alone decides whether the
        // constraints may be in the space.
        PhysicsJoint* joint = kind.make(ground, crate);
        world->addJoint(joint);
        frame(1.0f / 60);
        ASSERT_TRUE(inSpace(joint));
        // frozen, then thawed
        crate->setDynamic(false);
        // Checked without a frame in between: the constraints must be out before the next step
        // could try to solve them.
        EXPECT_FALSE(inSpace(joint));
        frame(1.0f / 60);
        crate->setDynamic(true);
        EXPECT_TRUE(inSpace(joint));
        frame(1.0f / 60);
        EXPECT_EQ(joint->getWorld(), world);
        // Leaving and returning must neither drop the joint from the body nor list it a second
        // time.
        EXPECT_EQ(crate->getJoints().size(), 1u);
        // disabled, then enabled
        crate->setEnabled(false);
        EXPECT_FALSE(inSpace(joint));
        frame(1.0f / 60);
        crate->setEnabled(true);
        // Enabling is checked after a frame, whereas thawing is checked at once.
        frame(1.0f / 60);
        EXPECT_TRUE(inSpace(joint));
        // frozen before the first flush
        PhysicsBody* other = PhysicsBody::createBox(Size(20, 20));
        nodeWith(other, Vec2(-30, 0));
        PhysicsJoint* late = kind.make(ground, other);
        world->addJoint(late);
        other->setDynamic(false);
        // The flush handles the joint although neither body moves: it stops being pending, but its
        // constraints stay outside until the body is dynamic again.
        frame(1.0f / 60);
        EXPECT_FALSE(inSpace(late));
        EXPECT_FALSE(late->isPending());
        other->setDynamic(true);
        EXPECT_TRUE(inSpace(late));
        frame(1.0f / 60);
        // Removing the bodies deletes their joints too, so the next kind starts with the bare
        // ground.
        world->removeBody(crate);
        world->removeBody(other);
    }
}

TEST_F(PhysicsTest, PendingJointsCacheTheirSetters)
{
    PhysicsBody* a = PhysicsBody::createCircle(5);
    PhysicsBody* b = PhysicsBody::createCircle(5);
    nodeWith(a);
    nodeWith(b, Vec2(50, 0));
    // Puts the bodies at their nodes' places first, 50 apart, since the joints measure that
    // distance when they are flushed.
    frame(0);

    auto* limit = PhysicsJointLimit::construct(a, b, Vec2::ZERO, Vec2::ZERO);
    auto* distance = PhysicsJointDistance::construct(a, b, Vec2::ZERO, Vec2::ZERO);
    auto* motor = PhysicsJointMotor::construct(a, b, 1);
    auto* gear = PhysicsJointGear::construct(a, b, 0, 2);
    // No distance has been measured yet, so pending joints answer 0 here.
    EXPECT_EQ(distance->getDistance(), 0.0f);
    EXPECT_EQ(limit->getMax(), 0.0f);
    motor->setRate(2);
    // The later of two values set while pending is the one that counts, both now and after the
    // flush.
    motor->setRate(3);
    EXPECT_EQ(motor->getRate(), 3.0f);
    motor->setMaxForce(10);
    // Unlike the rate, the maximum force still reads as unlimited while pending; the 10 shows once
    // the constraint exists.
    EXPECT_EQ(motor->getMaxForce(), PHYSICS_INFINITY);
    // A ratio of 0 is read back while pending but not carried over: after the flush the gear has
    // the 2 it was constructed with. Set on the live joint further down, 0 changes nothing either.
    gear->setRatio(0);
    EXPECT_EQ(gear->getRatio(), 0.0f);
    // The list's type is written out because the four pointers have different types, from which
    // none could be deduced.
    for (PhysicsJoint* joint : std::initializer_list<PhysicsJoint*>{limit, distance, motor, gear})
        world->addJoint(joint);
    frame(0);
    EXPECT_FLOAT_EQ(limit->getMin(), 0.0f);
    // Constructed without a maximum, the limit joint takes the distance between its anchors, from
    // (0, 0) to (50, 0).
    EXPECT_FLOAT_EQ(limit->getMax(), 50.0f);
    EXPECT_FLOAT_EQ(distance->getDistance(), 50.0f);
    EXPECT_EQ(motor->getRate(), 3.0f);
    EXPECT_EQ(motor->getMaxForce(), 10.0f);
    EXPECT_EQ(cpConstraintGetMaxForce(motor->getConstraints().front()), 10.0);
    EXPECT_EQ(gear->getRatio(), 2.0f);
    gear->setRatio(0);
    EXPECT_EQ(gear->getRatio(), 2.0f);
    distance->setDistance(20);
    EXPECT_FLOAT_EQ(distance->getDistance(), 20.0f);
    // A negative force is refused with one log line, and the earlier 10 stays.
    const std::string text = testsupport::logOf([&] { motor->setMaxForce(-1); });
    EXPECT_EQ(testsupport::lineCount(text), 1);
    EXPECT_EQ(motor->getMaxForce(), 10.0f);
}

TEST_F(PhysicsTest, FixedJointMovesTheNodesAndStopsCollisions)
{
    PhysicsBody* a = PhysicsBody::createCircle(10);
    PhysicsBody* b = PhysicsBody::createCircle(10);
    Node* na = nodeWith(a, Vec2(0, 0));
    Node* nb = nodeWith(b, Vec2(100, 0));
    a->setContactTestBitmask(-1);
    b->setContactTestBitmask(-1);
    // A body without a node is left where it is.
    PhysicsBody* loose = PhysicsBody::createCircle(1);
    world->addBody(loose);
    world->addJoint(PhysicsJointFixed::construct(a, b, Vec2(40, 40)));
    // This body has no node for the joint to move, so it stays at the origin although the joint
    // names (40, 40).
    world->addJoint(PhysicsJointFixed::construct(a, loose, Vec2(40, 40)));
    int begins = 0;
    // Listens to this pair alone, so a contact with the loose body does not count.
    auto* listener = EventListenerPhysicsContactWithBodies::create(a, b);
    listener->onContactBegin = [&](PhysicsContact&) { return ++begins, true; };
    scene->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    frame(0);
    // Both circles now lie on the same spot and overlap completely. Without the joint switching
    // off their collisions, the two steps below would report a begin.
    EXPECT_EQ(na->getPosition(), Vec2(40, 40));
    EXPECT_EQ(nb->getPosition(), Vec2(40, 40));
    EXPECT_EQ(loose->getPosition(), Vec2::ZERO);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(begins, 0);
    scene->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(PhysicsTest, JointRemovalReAddingAndDeletion)
{
    PhysicsBody* a = PhysicsBody::createCircle(5);
    PhysicsBody* b = PhysicsBody::createCircle(5);
    nodeWith(a);
    nodeWith(b, Vec2(50, 0));
    PhysicsJoint* joint = PhysicsJointPin::construct(a, b, Vec2(25, 0));
    world->addJoint(joint);
    // Adding the same joint twice must count as once, so that the single removal below takes it
    // out entirely.
    world->addJoint(joint);
    frame(0);
    cpConstraint* constraint = joint->getConstraints().front();
    ASSERT_TRUE(cpSpaceContainsConstraint(world->getSpace(), constraint));

    // Takes the joint out but does not delete it: both the joint and its constraint live on and
    // can be added again.
    joint->removeFormWorld();
    EXPECT_FALSE(cpSpaceContainsConstraint(world->getSpace(), constraint));
    EXPECT_EQ(joint->getWorld(), nullptr);
    world->addJoint(joint);
    frame(0);
    EXPECT_TRUE(cpSpaceContainsConstraint(world->getSpace(), constraint));
    // The same constraint returns to the space; no new one is built.
    EXPECT_EQ(joint->getConstraints().front(), constraint);

    // Removing a body deletes its joints (ASan sees a use after free).
    world->removeBody(b);
    // Both lists are emptied although b alone was removed. From here on joint and constraint point
    // to freed objects.
    EXPECT_TRUE(a->getJoints().empty());
    EXPECT_TRUE(b->getJoints().empty());
    frame(0.1f);

    // A joint of bodies that are freed with it goes with them.
    PhysicsBody* c = PhysicsBody::createCircle(5);
    PhysicsBody* d = PhysicsBody::createCircle(5);
    nodeWith(c);
    nodeWith(d, Vec2(5, 0));
    world->addJoint(PhysicsJointSpring::construct(c, d, Vec2::ZERO, Vec2::ZERO, 1, 1));
    frame(0.1f);
    // The bodies leave the world first, then the nodes go, and clearing the pool frees what they
    // held. The last step would trip over anything the space still kept of them.
    world->removeAllBodies();
    scene->removeAllChildren();
    pool.clear();
    frame(0.1f);
}

// A joint deleted while the space is locked waits for the world's flush; a
// body freed before then takes the joint's constraint out of the space, and
// the joint no longer names it.
TEST_F(PhysicsTest, ABodyFreedBeforeItsQueuedJointTakesTheConstraintAlong)
{
    scene->onEnter();
    PhysicsBody* a = PhysicsBody::createCircle(5);
    PhysicsBody* b = PhysicsBody::createCircle(5);
    Node* node = nodeWith(a);
    nodeWith(b, Vec2(50, 0));
    PhysicsJoint* joint = PhysicsJointPin::construct(a, b, Vec2(25, 0));
    world->addJoint(joint);
    frame(0);
    cpConstraint* constraint = joint->getConstraints().front();
    // The callback runs while the space is locked, so the deletion is put off. The point lies
    // inside a, whose shape brings the callback to run, and returning false ends the query.
    world->queryPoint(
        [&](PhysicsWorld&, PhysicsShape&, void*) {
            world->removeJoint(joint, true);
            return false;
        },
        Vec2::ZERO, nullptr);
    EXPECT_TRUE(cpSpaceContainsConstraint(world->getSpace(), constraint));
    node->removeFromParent();
    // Frees a together with its node, before a frame could flush the queued deletion.
    pool.clear();
    EXPECT_FALSE(cpSpaceContainsConstraint(world->getSpace(), constraint));
    // The joint still exists at this point, which is why it can be asked. Its pointer to a is
    // cleared, since the flush would otherwise reach into a freed body.
    EXPECT_EQ(joint->getBodyA(), nullptr);
    EXPECT_EQ(joint->getBodyB(), b);
    // The flush deletes the joint and has to clear it from b's list, with a already gone.
    frame(0);
    EXPECT_TRUE(b->getJoints().empty());
}

} // namespace physics_test
} // namespace veved2d
