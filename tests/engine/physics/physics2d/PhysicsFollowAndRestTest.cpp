// Bodies following nodes moved during an update, resting on edge bodies,
// changing kind while resting, infinite masses and moments, and queries
// right after an add.

#include "PhysicsTestFixture.h"

#include "engine/base/events/EventDispatcher.h"
#include "engine/physics/physics2d/PhysicsContact.h"
#include "engine/physics/physics2d/PhysicsJoint.h"
#include "support/LogCapture.h"

#include <cmath>
#include <functional>
#include <string>

namespace veved2d {
namespace physics_test {

namespace {

// Updates until the first contact begins, whose handler runs the change
// (at most 30 updates); false when none began.
bool untilFirstBegin(Scene* scene, std::function<void()> change)
{
    auto* listener = EventListenerPhysicsContact::create();
    bool done = false;
    // One update may report several begins; the done flag makes the change run for the first of
    // them and not again.
    listener->onContactBegin = [&](PhysicsContact&) {
        if (!done)
            change();
        done = true;
        return true;
    };
    scene->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    // The world is stepped directly, and done is tested before the next step. The update in which
    // the change ran therefore completes, but no further one follows, and the caller sees the
    // state right at its end.
    for (int i = 0; i < 30 && !done; ++i)
        scene->getPhysicsWorld()->update(1.0f / 60, false);
    // The handler holds references to done and change, which die with this function, so the
    // listener has to go before the return.
    scene->getEventDispatcher()->removeEventListener(listener);
    return done;
}

// Takes half the content size as a point in the node's own space and converts it through the
// parents, so the result stays right under a moved, turned or scaled parent.
Vec2 worldCentre(Node* node)
{
    return node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
}

} // namespace

// ---- bodies follow nodes moved during the update ----

TEST_F(PhysicsTest, ACoinMovedInABeginHandlerIsFoundAtItsNewPlace)
{
    PhysicsBody* coin = PhysicsBody::createBox(Size(20, 20));
    Node* coinNode = nodeWith(coin, Vec2(200, 200));
    coin->setDynamic(false);
    PhysicsBody* ball = PhysicsBody::createCircle(5);
    nodeWith(ball, Vec2(150, 200));
    // A mask of -1 has all its bits set. It is given to both bodies so that their meeting reaches
    // the contact listener.
    for (PhysicsBody* body : {coin, ball})
        body->setContactTestBitmask(-1);
    // 600 a second is 10 an update. The ball's edge starts at 155 and the coin's is at 190, so
    // they meet after about four updates, well within the helper's 30.
    ball->setVelocity(Vec2(600, 0));
    ASSERT_TRUE(untilFirstBegin(scene, [&] { coinNode->setPosition(400, 300); }));
    // The handler runs in the middle of a step. Writing the body's old place back to the node at
    // the end of that update would undo the move, and this line would see (200, 200).
    EXPECT_EQ(coinNode->getPosition(), Vec2(400, 300));
    frame(1.0f / 60);
    EXPECT_EQ(coin->getPosition(), Vec2(400, 300));
    // The body's position alone would not show that its shape went along. The two lookups check
    // that the space finds the shape at the new place and has nothing left at the old one.
    EXPECT_NE(world->getShape(Vec2(400, 300)), nullptr);
    EXPECT_EQ(world->getShape(Vec2(200, 200)), nullptr);
}

TEST_F(PhysicsTest, AKinematicHitboxOnAFallingBodysChildFollowsIt)
{
    world->setGravity(Vec2(0, -98));
    Node* faller = nodeWith(PhysicsBody::createBox(Size(20, 20)), Vec2(200, 330));
    PhysicsBody* hitbox = PhysicsBody::createBox(Size(10, 10));
    Node* child = nodeWith(hitbox, Vec2(30, 0), faller);
    // A non-dynamic body is not pulled by gravity, so whatever movement the hitbox shows comes
    // from its node, which its falling parent carries along.
    hitbox->setDynamic(false);
    frame(1.0f / 60);
    for (int i = 0; i < 60; ++i) {
        // Taken before the frame, because the hitbox may be placed from where its node stood when
        // the update began, while the faller moves on during that same update.
        const Vec2 before = worldCentre(child);
        frame(1.0f / 60);
        // one update late at most
        ASSERT_LT(hitbox->getPosition().distance(before), 0.01f) << "update " << i;
    }
    // About one second of falling at 98 covers some 49 units from 330, so being below 320 proves
    // that the child really travelled and the loop did not compare two things standing still.
    EXPECT_LT(worldCentre(child).y, 320);
    // After one second the fall is about 98 a second, or 1.6 an update. A lag of one update
    // therefore fits within 3, and a lag of two would not.
    EXPECT_LT(hitbox->getPosition().distance(worldCentre(child)), 3);
}

TEST_F(PhysicsTest, APlaceAHandlerGivesAMovingBallWins)
{
    PhysicsBody* wall = PhysicsBody::createBox(Size(20, 200));
    nodeWith(wall, Vec2(300, 200));
    wall->setDynamic(false);
    PhysicsBody* ball = PhysicsBody::createCircle(5);
    Node* ballNode = nodeWith(ball, Vec2(200, 200));
    for (PhysicsBody* body : {wall, ball})
        body->setContactTestBitmask(-1);
    // The ball touches the wall at x = 285, which is 85 away, so at 10 an update contact comes
    // after about nine updates.
    ball->setVelocity(Vec2(600, 0));
    // Here the moved node belongs to the body that is itself moving, so the step has a new
    // position of its own for the node, and the handler's must win over it.
    ASSERT_TRUE(untilFirstBegin(scene, [&] { ballNode->setPosition(50, 50); }));
    EXPECT_EQ(ballNode->getPosition(), Vec2(50, 50));
    // One update at 600 a second moves the ball at most 10 from the given place, hence the limit
    // of 11 below. A body still at the wall would be more than 200 away.
    frame(1.0f / 60);
    // the body starts from the handler's place and moves on from there
    EXPECT_LT(ball->getPosition().distance(Vec2(50, 50)), 11);
    EXPECT_LT(ballNode->getPosition().distance(Vec2(50, 50)), 11);
}

TEST_F(PhysicsTest, ARestingBodyUnderARotatedScaledParentStaysAtRest)
{
    world->setGravity(Vec2(0, -98));
    Node* parent = Node::create();
    parent->setPosition(240, 160);
    // The turn, the scale of 1.5 and the uneven offsets below make the conversion between node and
    // world places inexact in floats. If such a rounding difference counted as a move of the node,
    // it would wake the body or let it creep.
    parent->setRotation(30);
    parent->setScale(1.5f);
    scene->addChild(parent);
    PhysicsBody* body = PhysicsBody::createBox(Size(20, 20));
    Node* node = nodeWith(body, Vec2(13.7f, 21.3f), parent);
    node->setRotation(11.1f);
    for (int i = 0; i < 5; ++i)
        frame(1.0f / 60);
    body->setResting(true);
    ASSERT_TRUE(body->isResting());
    // Read after the body came to rest, so the five falling frames before it do not count. Gravity
    // stays on, and a body that woke would soon leave this place.
    const Vec2 rested = node->getPosition();
    for (int i = 0; i < 60; ++i)
        frame(1.0f / 60);
    EXPECT_TRUE(body->isResting());
    EXPECT_EQ(node->getPosition(), rested);
}

// ---- a resting body changes kind ----

TEST_F(PhysicsTest, ARestingBodyMadeNonDynamicWakesFirst)
{
    // The change is made once between updates and once inside a contact handler, where the space
    // is locked in the middle of its step. The checks after it are the same for both.
    for (const bool fromHandler : {false, true}) {
        SCOPED_TRACE(fromHandler ? "from a contact handler" : "from a frame");
        // The scene is entered so that taking the crate out further down happens in a running
        // scene.
        scene->onEnter();
        PhysicsBody* crate = PhysicsBody::createBox(Size(20, 20));
        Node* crateNode = nodeWith(crate, Vec2(100, 100));
        if (fromHandler) {
            // two balls meeting far from the crate
            PhysicsBody* a = PhysicsBody::createCircle(5);
            PhysicsBody* b = PhysicsBody::createCircle(5);
            nodeWith(a, Vec2(300, 0));
            nodeWith(b, Vec2(330, 0));
            a->setContactTestBitmask(-1);
            b->setContactTestBitmask(-1);
            // The balls' edges are 20 apart and close at 10 an update, so the handler runs after
            // about two updates.
            b->setVelocity(Vec2(-600, 0));
            // A frame of no time brings the queued bodies into the space without moving them, so
            // the crate is there when it is told to rest.
            frame(0);
            ASSERT_TRUE(untilFirstBegin(scene, [&] {
                crate->setResting(true);
                crate->setDynamic(false);
            }));
        } else {
            frame(0);
            crate->setResting(true);
            ASSERT_TRUE(crate->isResting());
            crate->setDynamic(false);
        }
        EXPECT_FALSE(crate->isDynamic());
        EXPECT_FALSE(crate->isResting());
        // The crate has to move as a non-dynamic body, not stay asleep: 60 a second for half a
        // second is 30, taking it from x = 100 to 130.
        crate->setVelocity(Vec2(60, 0));
        frame(0.5f);
        EXPECT_NEAR(crateNode->getPositionX(), 130, 0.5f);
        crate->setDynamic(true);
        EXPECT_TRUE(crate->isDynamic());
        // The velocity from before would otherwise carry on into the dynamic body, which is meant
        // to lie still before it rests again.
        crate->setVelocity(Vec2::ZERO);
        frame(1.0f / 60);
        crate->setResting(true);
        EXPECT_TRUE(crate->isResting());
        // Repeats the change on a body that has been through it once, and leaves the crate in that
        // state for the removal that follows.
        crate->setDynamic(false);
        // the node leaves the running scene, then the scene goes
        crateNode->removeFromParent();
        EXPECT_EQ(crate->getWorld(), nullptr);
        PhysicsBody* another = PhysicsBody::createBox(Size(20, 20));
        nodeWith(another, Vec2(-100, 100));
        frame(0);
        another->setResting(true);
        // This second body stays in the scene, so that tearing down the scene and its world meets
        // a body that was changed while resting.
        another->setDynamic(false);
        scene->onExit();
        scene->release();
        // Clearing the pool here lets objects that wait in it go before the next world exists.
        pool.clear();
        scene = Scene::createWithPhysics();
        // The new scene takes the place of the fixture's and is retained like it, so that a later
        // clearing of the pool does not free it.
        scene->retain();
        world = scene->getPhysicsWorld();
        // The new world needs its gravity cleared again, as the next turn's balls must meet on a
        // level line.
        world->setGravity(Vec2::ZERO);
    }
}

// ---- infinite masses and moments ----

TEST_F(PhysicsTest, InfiniteMassesAndMomentsAreTheLargestFloat)
{
    // A case makes the body's mass or moment infinite in one way, and moment tells which of the
    // two is read back.
    struct Case {
        const char* name;
        std::function<void(PhysicsBody*)> make;
        bool moment; // else the mass
    };
    // The cases go through the body and through its shape. Those past the largest float add finite
    // values: 3e38 + 3e38 = 6e38 is above the float limit of about 3.4e38 and overflows to
    // infinity.
    const Case cases[] = {
        {"addMoment", [](PhysicsBody* b) { b->addMoment(INFINITY); }, true},
        {"setMoment", [](PhysicsBody* b) { b->setMoment(INFINITY); }, true},
        {"shape setMoment", [](PhysicsBody* b) { b->getFirstShape()->setMoment(INFINITY); }, true},
        {"moments past the largest float", [](PhysicsBody* b) { b->addMoment(3e38f), b->addMoment(3e38f); }, true},
        {"addMass", [](PhysicsBody* b) { b->addMass(INFINITY); }, false},
        {"shape setMass", [](PhysicsBody* b) { b->getFirstShape()->setMass(INFINITY); }, false},
        {"shape setDensity", [](PhysicsBody* b) { b->getFirstShape()->setDensity(INFINITY); }, false},
        {"masses past the largest float", [](PhysicsBody* b) { b->addMass(3e38f), b->addMass(3e38f); }, false},
    };
    world->setGravity(Vec2(0, -98));
    PhysicsBody* edge = PhysicsBody::createEdgeSegment(Vec2(-100, 0), Vec2(100, 0));
    nodeWith(edge, Vec2(200, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsBody* body = PhysicsBody::createBox(Size(20, 20));
        Node* node = nodeWith(body, Vec2(200, 200));
        c.make(body);
        const auto read = [&] { return c.moment ? body->getMoment() : body->getMass(); };
        EXPECT_EQ(read(), PHYSICS_INFINITY);
        if (!c.moment) {
            EXPECT_EQ(body->getDensity(), PHYSICS_INFINITY);
        }
        // A true infinity has an inverse of exactly 0. The largest float has one of about 2.9e-39,
        // tiny but above 0, and that keeps the springs below solvable against an edge body, which
        // adds no inverse of its own.
        EXPECT_GT(c.moment ? body->getCPBody()->i_inv : body->getCPBody()->m_inv, 0.0);
        // the library cannot solve a spring between two bodies of no inverse
        world->addJoint(PhysicsJointRotarySpring::construct(edge, body, 10, 1));
        world->addJoint(PhysicsJointSpring::construct(edge, body, Vec2::ZERO, Vec2::ZERO, 10, 1));
        // The torque gives the body something to turn by, so a bad moment would show up in the
        // rotation checked after the loop.
        body->applyTorque(5);
        for (int i = 0; i < 60; ++i)
            frame(1.0f / 60);
        EXPECT_TRUE(std::isfinite(node->getPositionY()));
        EXPECT_TRUE(std::isfinite(node->getRotation()));
        // a minus infinity changes nothing
        c.moment ? body->addMoment(-INFINITY) : body->addMass(-INFINITY);
        EXPECT_EQ(read(), PHYSICS_INFINITY);
        node->removeFromParent();
        // Node and body both go, and the empty frame settles the removal, so the next case does
        // not fall onto this one's body.
        body->removeFromWorld();
        frame(0);
    }
}

// ---- queries right after an add ----

TEST_F(PhysicsTest, AQueryRightAfterAnAddFindsTheBodyWhereItsNodeIs)
{
    enum Query { Point, Box, Ray };
    for (const float parentScale : {1.0f, 2.0f}) {
        for (const Query query : {Point, Box, Ray}) {
            SCOPED_TRACE(testing::Message() << "parent scale " << parentScale << ", query " << query);
            Node* parent = Node::create();
            parent->setPosition(100, 100);
            parent->setScale(parentScale);
            scene->addChild(parent);
            PhysicsBody* body = PhysicsBody::createCircle(10);
            // Dividing by the scale keeps the world place the same in both turns: 100 + 200 at
            // scale 1, and 100 + 2 * 100 at scale 2, both give 300.
            nodeWith(body, Vec2(200, 200) / parentScale, parent);
            // the shapes are not asked for: no flush
            EXPECT_EQ(world->getShape(Vec2(300, 300)), nullptr);
            int found = 0;
            const auto count = [&](PhysicsWorld&, PhysicsShape& shape, void*) {
                // Counts the hits on this body and goes on, so a shape reported twice would make
                // found 2.
                found += shape.getBody() == body;
                return true;
            };
            switch (query) {
            case Point: world->queryPoint(count, Vec2(300, 300), nullptr); break;
            // The rectangle runs from 295 to 305 both ways, centred on the circle.
            case Box: world->queryRect(count, Rect(295, 295, 10, 10), nullptr); break;
            case Ray:
                // The ray runs straight up through the circle's centre at x = 300.
                world->rayCast([&](PhysicsWorld&, const PhysicsRayCastInfo& info,
                                   void*) { return found += info.shape->getBody() == body, true; },
                               Vec2(300, 0), Vec2(300, 600), nullptr);
                break;
            }
            EXPECT_EQ(found, 1);
            EXPECT_EQ(body->getPosition(), Vec2(300, 300));
            // Nothing may be left at the origin, where a body not yet given its node's place would
            // be.
            EXPECT_EQ(world->getShape(Vec2::ZERO), nullptr);
            // the next update leaves it where it is
            frame(1.0f / 60);
            EXPECT_EQ(body->getPosition(), Vec2(300, 300));
            parent->removeFromParent();
            body->removeFromWorld();
        }
    }
}

// ---- resting on edge bodies ----

TEST_F(PhysicsTest, ACrateOnAnEdgeFloorRestsUntilTheFloorMoves)
{
    world->setGravity(Vec2(0, -98));
    // disturb is what should wake the crate; floorMoves tells whether the floor itself must be
    // seen to move afterwards.
    struct Case {
        const char* name;
        std::function<void(Node* floor)> disturb;
        bool floorMoves;
    };
    const Case cases[] = {
        {"the floor's node moves", [](Node* floor) { floor->setPosition(0, -2); }, true},
        {"the floor gets a velocity", [](Node* floor) { floor->getPhysicsBody()->setVelocity(Vec2(0, 30)); }, true},
        {"the floor gets an angular velocity",
         [](Node* floor) { floor->getPhysicsBody()->setAngularVelocity(0.5f); }, true},
        {"the floor is made dynamic", [](Node* floor) { floor->getPhysicsBody()->setDynamic(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsBody* floorBody = PhysicsBody::createEdgeBox(Size(400, 400));
        Node* floor = nodeWith(floorBody);
        EXPECT_FALSE(floorBody->isDynamic());
        PhysicsBody* crate = PhysicsBody::createBox(Size(20, 20));
        // The floor box reaches down to y = -200 and the crate's underside starts at -195, so it
        // drops about 5 and lands well before the second is over.
        nodeWith(crate, Vec2(0, -185));
        floorBody->setContactTestBitmask(-1);
        crate->setContactTestBitmask(-1);
        int begins = 0;
        auto* listener = EventListenerPhysicsContact::create();
        listener->onContactBegin = [&](PhysicsContact& contact) {
            // A contact may name the two bodies in either order, so both shapes are compared with
            // the floor.
            begins += contact.getShapeA()->getBody() == floorBody || contact.getShapeB()->getBody() == floorBody;
            return true;
        };
        scene->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        for (int i = 0; i < 60; ++i)
            frame(1.0f / 60);
        EXPECT_GE(begins, 1);
        // The edge body is not dynamic, yet resting on it is allowed, so the call must log
        // nothing.
        const std::string text = testsupport::logOf([&] { crate->setResting(true); });
        EXPECT_EQ(text, "");
        EXPECT_TRUE(crate->isResting());
        for (int i = 0; i < 60; ++i)
            frame(1.0f / 60);
        EXPECT_TRUE(crate->isResting());
        const Vec2 floorAt = floor->getPosition();
        c.disturb(floor);
        frame(1.0f / 60);
        // A single frame after the disturbance has to be enough to wake the crate.
        EXPECT_FALSE(crate->isResting());
        if (c.floorMoves) {
            for (int i = 0; i < 10; ++i)
                frame(1.0f / 60);
            // Position or rotation will do, since the angular velocity turns the floor without
            // having to shift it.
            EXPECT_TRUE(floor->getPosition() != floorAt || floor->getRotation() != 0);
        }
        // The handler refers to begins and floorBody of this turn, so it must not outlive them.
        scene->getEventDispatcher()->removeEventListener(listener);
        floor->removeFromParent();
        floorBody->removeFromWorld();
        crate->getNode()->removeFromParent();
        crate->removeFromWorld();
        frame(0);
    }
}

TEST_F(PhysicsTest, ACrateOnAFrozenCrateCannotRest)
{
    world->setGravity(Vec2(0, -98));
    nodeWith(PhysicsBody::createEdgeBox(Size(400, 400)));
    PhysicsBody* below = PhysicsBody::createBox(Size(20, 20));
    nodeWith(below, Vec2(0, -189));
    // The frozen crate hangs with its top at y = -179, and the upper one, whose underside starts
    // at -175, falls 4 onto it.
    below->setDynamic(false);
    PhysicsBody* above = PhysicsBody::createBox(Size(20, 20));
    nodeWith(above, Vec2(0, -165));
    for (int i = 0; i < 60; ++i)
        frame(1.0f / 60);
    // Unlike an edge floor, a crate made non-dynamic does not count as something to rest on: the
    // call is refused with one log line and the body stays awake.
    EXPECT_EQ(testsupport::lineCount(testsupport::logOf([&] { above->setResting(true); })), 1);
    EXPECT_FALSE(above->isResting());
    // The space must still step normally after the refused call.
    for (int i = 0; i < 10; ++i)
        frame(1.0f / 60);
}

TEST_F(PhysicsTest, ABoxOfNoSizeIsRefused)
{
    // A single side of zero is enough for a refusal, so each side is tried alone as well as both
    // together.
    for (const Size& size : {Size(0, 0), Size(0, 20), Size(20, 0)}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        // One line is expected from the body's factory, and one from the shape's own below, so a
        // refusal is not reported twice on its way up.
        EXPECT_EQ(testsupport::lineCount(testsupport::logOf([&] { EXPECT_EQ(PhysicsBody::createBox(size), nullptr); })),
                  1);
        EXPECT_EQ(testsupport::lineCount(testsupport::logOf([&] { EXPECT_EQ(PhysicsShapeBox::create(size), nullptr); })),
                  1);
    }
}

} // namespace physics_test
} // namespace veved2d
