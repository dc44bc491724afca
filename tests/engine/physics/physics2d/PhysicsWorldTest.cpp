/*
 * Drives a 2D physics world by hand and checks the result on three sides: the engine's nodes and
 * bodies, the contact listeners, and the Chipmunk space underneath. Bodies hang on nodes, and
 * additions and removals wait in queues, so many tests call an update with delta 0 first to bring
 * the bodies into the space without moving them. Later updates step the space, call the listeners
 * and write the new positions to the nodes. Listeners and query callbacks here also change or
 * release things while the space is locked, and the checks then look at when those changes take
 * effect. Table-driven tests name each row through SCOPED_TRACE.
 */
#include "PhysicsTestFixture.h"

#include "engine/base/events/EventDispatcher.h"
#include "engine/physics/physics2d/PhysicsContact.h"
#include "engine/physics/physics2d/PhysicsJoint.h"
#include "support/LogCapture.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace veved2d {
namespace physics_test {

// ---- stepping ----

struct StepCase {
    const char* name;
    // A fixedRate of 0 means the setter is not called, so the world steps by the frame's delta.
    int updateRate, substeps, fixedRate;
    float speed;
    // userStep feeds the deltas to step() instead of update(); autoStep is the world's own
    // setting.
    bool autoStep, userStep;
    // Deltas in seconds, handed over one by one; each counts as one frame for the callbacks.
    std::vector<float> frames;
    float moved;    // distance of a body moving at 10 per second
    float lastStep; // the library's last time step (0: no step)
    int posts;      // post-update callbacks
};

// Runs each row in a scene of its own, since the rate, the speed and the leftover time would
// otherwise carry over from row to row. A body at 10 per second turns stepped time into distance,
// and the library's last time step shows how that time was cut up.
TEST_F(PhysicsTest, SteppingModes)
{
    // The expected distance is 10 times the time stepped. With rate 3, three frames of 0.1 make
    // one step of 0.3 and move 3.0, while two frames move nothing yet still give two post-update
    // calls. With fixed rate 60, a frame of 0.04 holds two whole steps of 1/60, so the body moves
    // 20/60. The "step is exact" row has speed 3 and 2 substeps, yet step(0.1) moves 1.0 in one
    // step of 0.1.
    const StepCase cases[] = {
        {"plain", 1, 1, 0, 1.0f, true, false, {0.1f}, 1.0f, 0.1f, 1},
        {"every third frame", 3, 1, 0, 1.0f, true, false, {0.1f, 0.1f}, 0.0f, 0.0f, 2},
        {"third frame steps all three", 3, 1, 0, 1.0f, true, false, {0.1f, 0.1f, 0.1f}, 3.0f, 0.3f, 3},
        {"substeps split the frame", 1, 2, 0, 1.0f, true, false, {0.1f}, 1.0f, 0.05f, 1},
        {"speed scales", 1, 1, 0, 2.0f, true, false, {0.1f}, 2.0f, 0.2f, 1},
        {"speed 0", 1, 1, 0, 0.0f, true, false, {0.1f}, 0.0f, 0.0f, 1},
        {"fixed rate, two steps", 1, 1, 60, 1.0f, true, false, {0.04f}, 20.0f / 60.0f, 1.0f / 60.0f, 1},
        // 0.04 leaves 1/150; with 0.011 more, one more step of 1/60.
        {"fixed rate carries the remainder", 1, 1, 60, 1.0f, true, false, {0.04f, 0.011f}, 30.0f / 60.0f,
         1.0f / 60.0f, 2},
        {"delta 0", 1, 1, 0, 1.0f, true, false, {0.0f}, 0.0f, 0.0f, 0},
        {"step with auto step on", 1, 1, 0, 1.0f, true, true, {0.1f}, 0.0f, 0.0f, 0},
        {"step is exact", 3, 2, 0, 3.0f, false, true, {0.1f}, 1.0f, 0.1f, 1},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Not retained: the fixture's pool holds it, and that pool is not cleared while the loop
        // runs.
        Scene* own = Scene::createWithPhysics();
        PhysicsWorld* w = own->getPhysicsWorld();
        w->setGravity(Vec2::ZERO);
        w->setUpdateRate(c.updateRate);
        // Comes after the update rate because more than one substep puts that rate back to 1; a
        // value of 1 leaves it alone, which the rows with rate 3 and one substep need.
        w->setSubsteps(c.substeps);
        if (c.fixedRate)
            w->setFixedUpdateRate(c.fixedRate);
        w->setSpeed(c.speed);
        w->setAutoStep(c.autoStep);
        int pres = 0, posts = 0;
        w->setPreUpdateCallback([&] { ++pres; });
        w->setPostUpdateCallback([&] { ++posts; });
        PhysicsBody* body = PhysicsBody::createCircle(1);
        Node* node = Node::create();
        own->addChild(node);
        node->setPhysicsBody(body);
        w->update(0.0f); // the body reaches the space
        // The update with delta 0 has already called the pre-update callback. posts needs no
        // reset, as the post-update callback does not run for delta 0.
        pres = 0;
        // Set once the body is in the space, so the measured frames are the first to move it.
        body->setVelocity(Vec2(10, 0));
        for (float delta : c.frames) {
            if (c.userStep)
                w->step(delta);
            else
                w->update(delta);
        }
        EXPECT_NEAR(node->getPositionX(), c.moved, 1e-4f);
        // The library keeps the length of its last step, so with substeps this is the part and not
        // the whole: 0.1 in two substeps gives 0.05.
        EXPECT_NEAR(cpSpaceGetCurrentTimeStep(w->getSpace()), c.lastStep, 1e-6);
        EXPECT_EQ(posts, c.posts);
        // The pre-update callback comes once per frame, even when the update rate skips the step
        // or the delta is 0. It stays at 0 for step() with auto step on, because that call does
        // nothing.
        EXPECT_EQ(pres, c.userStep && c.autoStep ? 0 : static_cast<int>(c.frames.size()));
    }
}

// A refused setter leaves the old value in place, so the getters must still report the defaults:
// rate 1, 1 substep, speed 1 and no fixed rate.
TEST_F(PhysicsTest, SettingsRefuseOutOfRangeValues)
{
    world->setUpdateRate(0);
    world->setSubsteps(0);
    world->setSpeed(-1);
    world->setFixedUpdateRate(0);
    EXPECT_EQ(world->getUpdateRate(), 1);
    EXPECT_EQ(world->getSubsteps(), 1);
    EXPECT_EQ(world->getSpeed(), 1.0f);
    EXPECT_EQ(world->getFixedUpdateRate(), 0);
    // Both values are in range, but they exclude each other: asking for 3 substeps drops the rate
    // of 4 back to 1.
    world->setUpdateRate(4);
    world->setSubsteps(3);
    EXPECT_EQ(world->getUpdateRate(), 1);
    // One component that is not a number is enough to refuse the whole vector, with one line in
    // the log; the zero gravity from SetUp stays.
    const std::string text = testsupport::logOf([&] { world->setGravity(Vec2(NAN, 0)); });
    EXPECT_EQ(testsupport::lineCount(text), 1);
    EXPECT_EQ(world->getGravity(), Vec2::ZERO);
}

TEST_F(PhysicsTest, SceneStepsItsWorldWhenAutoStepIsOn)
{
    PhysicsBody* body = PhysicsBody::createCircle(1);
    Node* node = nodeWith(body);
    // Brings the body into the space without spending time, so the step below covers exactly 0.1
    // seconds.
    world->update(0);
    body->setVelocity(Vec2(10, 0));
    // 10 per second for 0.1 seconds moves the node by 1. The same call after auto step is turned
    // off must leave it there.
    scene->stepPhysicsAndNavigation(0.1f);
    EXPECT_NEAR(node->getPositionX(), 1.0f, 1e-4f);
    world->setAutoStep(false);
    scene->stepPhysicsAndNavigation(0.1f);
    EXPECT_NEAR(node->getPositionX(), 1.0f, 1e-4f);
    // A scene made without physics has no world at all, so callers have to check for null.
    EXPECT_EQ(Scene::create()->getPhysicsWorld(), nullptr);
}

// ---- queues ----

TEST_F(PhysicsTest, BodyAddedAndRemovedInOneFrameNeverReachesTheSpace)
{
    PhysicsBody* body = PhysicsBody::createBox(Size(10, 10));
    Node* node = nodeWith(body);
    // The body knows its world as soon as its node gets it, although it enters the space with the
    // next update.
    EXPECT_EQ(body->getWorld(), world);
    // Taking the body off its node cancels the waiting addition. The body itself stays alive
    // through the pool, so it can still be asked about its world.
    node->setPhysicsBody(nullptr);
    EXPECT_EQ(node->getPhysicsBody(), nullptr);
    EXPECT_EQ(body->getWorld(), nullptr);
    frame(0.1f);
    EXPECT_FALSE(inSpace(body));
    // The world's own list must be empty too, not just the space.
    EXPECT_TRUE(world->getAllBodies().empty());
}

TEST_F(PhysicsTest, ChangesMadeInAListenerApplyAfterTheStep)
{
    PhysicsBody* a = PhysicsBody::createCircle(10);
    PhysicsBody* b = PhysicsBody::createCircle(10);
    PhysicsBody* gone = PhysicsBody::createCircle(10);
    nodeWith(a, Vec2(0, 0));
    nodeWith(b, Vec2(5, 0));
    nodeWith(gone, Vec2(500, 0));
    // All bits set, so the pair is reported to listeners. With the default contact test mask the
    // listener below would not be called.
    a->setContactTestBitmask(-1);
    b->setContactTestBitmask(-1);
    PhysicsShape* added = PhysicsShapeCircle::create(3);
    // The very shape that is touching when the listener runs, which makes its removal the hardest
    // case for a locked space.
    PhysicsShape* removed = b->getFirstShape();
    auto* listener = EventListenerPhysicsContact::create();
    int begins = 0;
    // Runs while the space is stepping and locked. The four changes below are a body removal, a
    // shape removal, a shape addition and a change of body type; each has to wait until the step
    // is over.
    listener->onContactBegin = [&](PhysicsContact&) {
        ++begins;
        gone->removeFromWorld();
        b->removeShape(removed);
        a->addShape(added);
        a->setDynamic(false);
        return true;
    };
    scene->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    // Delta 0 adds the bodies but does not step, so no contact begins yet and the check below can
    // find the third body in the space.
    frame(0.0f);
    EXPECT_TRUE(inSpace(gone));
    frame(0.1f);
    EXPECT_EQ(begins, 1);
    EXPECT_FALSE(inSpace(gone));
    EXPECT_FALSE(inSpace(removed));
    // The shape is cut loose from its body as well as from the space.
    EXPECT_EQ(removed->getBody(), nullptr);
    EXPECT_TRUE(inSpace(added));
    // The waiting addition must also tie the library's shape to the library body of its new owner.
    EXPECT_EQ(cpShapeGetBody(added->getLibraryShapes().front()), a->getCPBody());
    // A body that is not dynamic is kinematic in the library, not static.
    EXPECT_EQ(cpBodyGetType(a->getCPBody()), CP_BODY_TYPE_KINEMATIC);
    // The handler refers to locals of this test, so it must be gone before they are.
    scene->getEventDispatcher()->removeEventListener(listener);
}

// A body that leaves the world inside a step and then loses its shapes:
// they leave the space too, before they move to no body.
TEST_F(PhysicsTest, ShapesOfABodyThatLeftTheWorldInAStepLeaveTheSpace)
{
    PhysicsBody* a = PhysicsBody::createCircle(10);
    PhysicsBody* b = PhysicsBody::createCircle(10);
    nodeWith(a, Vec2(0, 0));
    nodeWith(b, Vec2(5, 0));
    a->setContactTestBitmask(-1);
    b->setContactTestBitmask(-1);
    PhysicsShape* shape = a->getFirstShape();
    // Keeps the shape alive after its body lets go of it, so it can be inspected at the end.
    shape->retain();
    auto* listener = EventListenerPhysicsContact::create();
    int begins = 0;
    listener->onContactBegin = [&](PhysicsContact&) {
        // Acts on the first contact alone; a later call would find the body already out of the
        // world.
        if (++begins == 1) {
            // The order is the point here: once the body has left the world, removeAllShapes()
            // works on a body without one, while its shapes still sit in the locked space.
            a->removeFromWorld();
            a->removeAllShapes();
        }
        return true;
    };
    scene->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    frame(0.0f);
    frame(0.1f);
    // A further step runs over the space after the changes, where a shape left behind would still
    // take part.
    frame(0.1f);
    EXPECT_GE(begins, 1);
    EXPECT_FALSE(inSpace(shape));
    EXPECT_EQ(shape->getBody(), nullptr);
    // A shape without an owner is parked on the shared static body, so its library body is not
    // null.
    EXPECT_EQ(cpShapeGetBody(shape->getLibraryShapes().front()), PhysicsShape::sharedStaticBody());
    scene->getEventDispatcher()->removeEventListener(listener);
    // Gives back the retain from above, after the last look at the shape.
    shape->release();
}

// ---- contacts ----

struct FilterCase {
    const char* name;
    // Equal groups other than 0 decide before the masks: a positive one collides, a negative one
    // does not. Otherwise the masks count.
    int groupA, groupB;
    // The value -1 has all bits set and so matches any category or mask other than 0.
    int categoryA, collisionA, categoryB, collisionB;
    bool joinedWithoutCollision;
    // Whether the circles push each other apart, which is separate from whether a listener hears
    // of them.
    bool collides;
    bool heard; // the library itself drops pairs of one negative group
};

// Lets two overlapping circles meet under each filter setting and checks two results on their own:
// the push that moves the second circle, and the begin call to a listener. A pair refused by the
// masks is still heard, since the contact test masks are open.
TEST_F(PhysicsTest, ContactFilters)
{
    // Without a shared group, both categoryA & collisionB and categoryB & collisionA must be
    // nonzero. "masks meet" gives 1 & 1 and 2 & 2, so it collides; "one side refuses" gives 1 & 0
    // for one direction, which is enough to stop it.
    const FilterCase cases[] = {
        {"defaults", 0, 0, -1, -1, -1, -1, false, true, true},
        {"positive group ignores masks", 5, 5, 1, 0, 1, 0, false, true, true},
        {"negative group never collides", -5, -5, -1, -1, -1, -1, false, false, false},
        {"different groups use the masks", 5, 7, 1, 2, 1, 2, false, false, true},
        {"masks meet", 0, 0, 1, 2, 2, 1, false, true, true},
        {"one side refuses", 0, 0, 1, 2, 2, 0, false, false, true},
        {"joint with collision off", 0, 0, -1, -1, -1, -1, true, false, false},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* own = Scene::createWithPhysics();
        PhysicsWorld* w = own->getPhysicsWorld();
        w->setGravity(Vec2::ZERO);
        PhysicsBody* a = PhysicsBody::createCircle(10);
        PhysicsBody* b = PhysicsBody::createCircle(10);
        a->setGroup(c.groupA);
        b->setGroup(c.groupB);
        a->setCategoryBitmask(c.categoryA);
        a->setCollisionBitmask(c.collisionA);
        b->setCategoryBitmask(c.categoryB);
        b->setCollisionBitmask(c.collisionB);
        a->setContactTestBitmask(-1);
        b->setContactTestBitmask(-1);
        Node* na = Node::create();
        Node* nb = Node::create();
        // The radii add up to 20, so at distance 15 the circles overlap by 5.
        nb->setPosition(15, 0);
        own->addChild(na);
        own->addChild(nb);
        na->setPhysicsBody(a);
        nb->setPhysicsBody(b);
        if (c.joinedWithoutCollision) {
            // The distance of 15 lies within the limits 0 to 100, so the joint itself does not
            // pull or push and cannot disturb the position check.
            PhysicsJoint* joint = PhysicsJointLimit::construct(a, b, Vec2::ZERO, Vec2::ZERO, 0, 100);
            joint->setCollisionEnable(false);
            w->addJoint(joint);
        }
        int begins = 0;
        auto* listener = EventListenerPhysicsContact::create();
        listener->onContactBegin = [&](PhysicsContact&) {
            ++begins;
            return true;
        };
        own->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        w->update(0.1f);
        w->update(0.1f);
        // Overlapping circles that collide are pushed apart (from the
        // second step on).
        EXPECT_EQ(b->getPosition().x > 15.0f, c.collides);
        // One contact lasts over both updates, so it begins once.
        EXPECT_EQ(begins, c.heard ? 1 : 0);
        own->getEventDispatcher()->removeEventListener(listener);
    }
}

// With the default contact test masks the pair collides without any listener call. Both handlers
// would refuse the contact if they were called, so the push apart confirms that they had no say.
TEST_F(PhysicsTest, ContactWithoutNotificationStillCollides)
{
    PhysicsBody* a = PhysicsBody::createCircle(10);
    PhysicsBody* b = PhysicsBody::createCircle(10);
    nodeWith(a);
    nodeWith(b, Vec2(15, 0));
    int calls = 0;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact&) { return ++calls, false; };
    listener->onContactPreSolve = [&](PhysicsContact&, PhysicsContactPreSolve&) { return ++calls, false; };
    scene->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(calls, 0);
    EXPECT_GT(b->getPosition().x, 15.0f);
    scene->getEventDispatcher()->removeEventListener(listener);
}

// A box resting on a floor keeps one contact: its solve stages reach a
// listener added after the contact began, and one added from a handler at
// the next step; none after the listeners are gone.
TEST_F(PhysicsTest, SolveStagesFollowListenersAddedAndRemoved)
{
    world->setGravity(Vec2(0, -100));
    // The floor runs along y = 0. The box has half a height of 5 and starts at y = 5, so it
    // touches the floor from the start.
    PhysicsBody* floor = PhysicsBody::createEdgeSegment(Vec2(-100, 0), Vec2(100, 0));
    PhysicsBody* box = PhysicsBody::createBox(Size(10, 10));
    nodeWith(floor);
    nodeWith(box, Vec2(0, 5));
    floor->setContactTestBitmask(-1);
    box->setContactTestBitmask(-1);
    // These two frames let the contact begin while no listener exists, so the solve stages are
    // first asked for in the middle of its life.
    frame(0.02f);
    frame(0.02f);

    int pre = 0, post = 0, lateSolves = 0;
    EventDispatcher* dispatcher = scene->getEventDispatcher();
    auto* late = EventListenerPhysicsContact::create();
    late->onContactPreSolve = [&](PhysicsContact&, PhysicsContactPreSolve&) { return ++lateSolves, true; };
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactPreSolve = [&](PhysicsContact&, PhysicsContactPreSolve&) {
        // Adds the second listener once, from inside the first pre-solve call and thus during a
        // step.
        if (++pre == 1)
            dispatcher->addEventListenerWithFixedPriority(late, 2);
        return true;
    };
    listener->onContactPostSolve = [&](PhysicsContact&, const PhysicsContactPostSolve&) { ++post; };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // A lasting contact is solved once per step, so each frame adds one pre-solve and one
    // post-solve call.
    frame(0.02f);
    EXPECT_EQ(pre, 1);
    EXPECT_EQ(post, 1);
    frame(0.02f);
    EXPECT_EQ(pre, 2);
    // Two frames have passed since the late listener was created, but it was added during the
    // first of them and hears the second alone.
    EXPECT_EQ(lateSolves, 1);

    dispatcher->removeEventListener(listener);
    dispatcher->removeEventListener(late);
    frame(0.02f);
    EXPECT_EQ(pre, 2);
    EXPECT_EQ(post, 2);
    EXPECT_EQ(lateSolves, 1);
    // With no listener left the floor must still carry the box; had it lost the contact, it would
    // start to fall.
    EXPECT_NEAR(box->getPosition().y, 5.0f, 1.0f);
}

// The first listener refuses the contact, the second has no begin handler. The second is called
// later, and its default acceptance replaces the refusal, so the circles are pushed apart.
TEST_F(PhysicsTest, ListenerCalledLastDecides)
{
    PhysicsBody* a = PhysicsBody::createCircle(10);
    PhysicsBody* b = PhysicsBody::createCircle(10);
    nodeWith(a);
    nodeWith(b, Vec2(15, 0));
    a->setContactTestBitmask(-1);
    b->setContactTestBitmask(-1);
    auto* refuses = EventListenerPhysicsContact::create();
    refuses->onContactBegin = [](PhysicsContact&) { return false; };
    auto* silent = EventListenerPhysicsContact::create();
    silent->onContactSeparate = [](PhysicsContact&) {};
    EventDispatcher* dispatcher = scene->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(refuses, 1);
    dispatcher->addEventListenerWithFixedPriority(silent, 2);
    frame(0.1f);
    frame(0.1f);
    EXPECT_GT(b->getPosition().x, 15.0f);
    dispatcher->removeEventListener(refuses);
    dispatcher->removeEventListener(silent);

    auto* empty = EventListenerPhysicsContact::create();
    // A contact listener without any handler counts as unavailable, and the dispatcher does not
    // take it.
    EXPECT_FALSE(empty->checkAvailable());
    dispatcher->addEventListenerWithFixedPriority(empty, 3);
    EXPECT_FALSE(empty->isRegistered());
}

// Four listeners with different filters watch the same scene. The three that match the touching
// pair hear its start once, and the data they see shows how the current and the earlier contact
// data are passed along.
TEST_F(PhysicsTest, FilteredListenersAndContactData)
{
    PhysicsBody* a = PhysicsBody::createCircle(10);
    PhysicsBody* b = PhysicsBody::createCircle(10);
    PhysicsBody* other = PhysicsBody::createCircle(10);
    nodeWith(a);
    nodeWith(b, Vec2(15, 0));
    nodeWith(other, Vec2(300, 0));
    for (PhysicsBody* body : {a, b, other})
        body->setContactTestBitmask(-1);
    // Only this body gets the group, so the group listener has to match on one member of the pair.
    b->setGroup(3);

    struct Heard {
        int begins = 0;
        bool preNullAtBegin = false;
        // Starts at -1, a count no contact has, so a begin call that did not come is visible.
        int count = -1;
        Vec2 point0, point1;
        bool preHoldsBegin = false;
    };
    Heard bodies, shapes, group, unrelated;
    // The handlers keep a reference to h, so the Heard records must live until the listeners are
    // removed at the end.
    auto hook = [](EventListenerPhysicsContact* l, Heard& h) {
        l->onContactBegin = [&h](PhysicsContact& c) {
            ++h.begins;
            h.preNullAtBegin = c.getPreContactData() == nullptr;
            h.count = c.getContactData()->count;
            h.point0 = c.getContactData()->points[0];
            h.point1 = c.getContactData()->points[1];
            return true;
        };
        l->onContactPreSolve = [&h](PhysicsContact& c, PhysicsContactPreSolve&) {
            // By the pre-solve stage the data from the begin call should have become the earlier
            // data; equal point counts are taken as the sign of that.
            if (c.getPreContactData() && c.getPreContactData()->count == h.count)
                h.preHoldsBegin = true;
            return true;
        };
    };
    EventDispatcher* dispatcher = scene->getEventDispatcher();
    std::vector<EventListenerPhysicsContact*> listeners = {
        EventListenerPhysicsContactWithBodies::create(b, a),
        EventListenerPhysicsContactWithShapes::create(b->getFirstShape(), a->getFirstShape()),
        EventListenerPhysicsContactWithGroup::create(3),
        EventListenerPhysicsContactWithBodies::create(a, other),
    };
    // Same order as the listeners above, because the loop pairs the two by index.
    Heard* heard[] = {&bodies, &shapes, &group, &unrelated};
    for (size_t i = 0; i < listeners.size(); ++i) {
        hook(listeners[i], *heard[i]);
        // Rising priorities fix the call order, on which the checks of the earlier data below
        // depend.
        dispatcher->addEventListenerWithFixedPriority(listeners[i], static_cast<int>(i) + 1);
    }
    frame(0.01f);
    frame(0.01f);
    for (Heard* h : {&bodies, &shapes, &group})
        EXPECT_EQ(h->begins, 1);
    // Each listener whose callback runs makes new data: the first one
    // called sees no earlier data.
    EXPECT_TRUE(bodies.preNullAtBegin);
    // The bodies listener ran before this one and its data is now the earlier data.
    EXPECT_FALSE(shapes.preNullAtBegin);
    // Two circles touch in a single point, so the second entry keeps its zero value.
    EXPECT_EQ(bodies.count, 1);
    EXPECT_NE(bodies.point0, Vec2::ZERO);
    EXPECT_EQ(bodies.point1, Vec2::ZERO);
    EXPECT_TRUE(bodies.preHoldsBegin);
    // The bodies of this listener are 300 apart and do not meet.
    EXPECT_EQ(unrelated.begins, 0);
    for (auto* l : listeners)
        dispatcher->removeEventListener(l);
}

// ---- queries ----

TEST_F(PhysicsTest, QueriesStopWhenTheCallbackSaysSo)
{
    // Circles of radius 10 centred at x = 0, 1 and 2, so the point, the rectangle and the ray
    // below each hit all three.
    for (int i = 0; i < 3; ++i)
        nodeWith(PhysicsBody::createCircle(10), Vec2(static_cast<float>(i), 0));
    // Brings the circles into the space before the queries start.
    frame(0);
    struct Case {
        const char* name;
        // The callbacks compare a counter that starts at 1 with this value, so 0 is not reached
        // and the query runs through all shapes.
        int stopAt; // the call that returns false (0: never)
        int calls;
    };
    const Case cases[] = {{"stop on first", 1, 1}, {"stop on second", 2, 2}, {"never stop", 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int points = 0, rects = 0, rays = 0;
        world->queryPoint([&](PhysicsWorld&, PhysicsShape&, void*) { return ++points != c.stopAt; }, Vec2(1, 0),
                          nullptr);
        world->queryRect([&](PhysicsWorld&, PhysicsShape&, void*) { return ++rects != c.stopAt; },
                         Rect(-1, -1, 2, 2), nullptr);
        // The ray runs up the line x = 1, from below all circles to above them.
        world->rayCast([&](PhysicsWorld&, const PhysicsRayCastInfo&, void*) { return ++rays != c.stopAt; },
                       Vec2(1, -50), Vec2(1, 50), nullptr);
        EXPECT_EQ(points, c.calls);
        EXPECT_EQ(rects, c.calls);
        EXPECT_EQ(rays, c.calls);
    }
    int missed = 0;
    // A ray at y = 100 passes far above the circles; a query without hits does not call back at
    // all.
    world->rayCast([&](PhysicsWorld&, const PhysicsRayCastInfo&, void*) { return ++missed, true; }, Vec2(100, 100),
                   Vec2(200, 100), nullptr);
    EXPECT_EQ(missed, 0);
    // 1 outside the circle at (2, 0), 1 inside it
    EXPECT_EQ(world->getShape(Vec2(13, 0)), nullptr);
    EXPECT_NE(world->getShape(Vec2(11, 0)), nullptr);
}

TEST_F(PhysicsTest, RayCastInfoAndNestedQueries)
{
    nodeWith(PhysicsBody::createBox(Size(20, 20)), Vec2(0, 0));
    nodeWith(PhysicsBody::createBox(Size(20, 20)), Vec2(5, 0));
    frame(0);
    PhysicsRayCastInfo first;
    int rays = 0;
    world->rayCast(
        [&](PhysicsWorld&, const PhysicsRayCastInfo& info, void*) {
            // Keeps the first report, whichever box it belongs to, as the order of the hits is not
            // relied on.
            if (rays++ == 0)
                first = info;
            return true;
        },
        Vec2(-50, 0), Vec2(50, 0), nullptr);
    ASSERT_EQ(rays, 2);
    EXPECT_EQ(first.start, Vec2(-50, 0));
    EXPECT_EQ(first.end, Vec2(50, 0));
    // The ray covers 100 units from x = -50, so the fraction is (x + 50) / 100. The first box has
    // its left side at x = -10, which gives 0.4; the second has it at -5, which gives 0.45.
    EXPECT_NEAR(first.fraction, first.contact.x / 100.0f + 0.5f, 1e-4f);
    EXPECT_EQ(first.data, nullptr);

    int outer = 0, inner = 0;
    world->queryPoint(
        [&](PhysicsWorld& w, PhysicsShape&, void*) {
            ++outer;
            // The inner query stops at its first shape, so it adds 1 for each of the two outer
            // calls. Its stop must not end the outer query.
            w.queryPoint([&](PhysicsWorld&, PhysicsShape&, void*) { return ++inner, false; }, Vec2(2, 0), nullptr);
            return true;
        },
        Vec2(2, 0), nullptr);
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(inner, 2);
}

// A new body still waits in the queue. getShapes() looks at the space as it is and misses it,
// while queryPoint() first brings waiting bodies in; after that getShapes() finds it too.
TEST_F(PhysicsTest, SameFrameBodyIsFoundByQueryPointOnly)
{
    nodeWith(PhysicsBody::createCircle(10));
    EXPECT_TRUE(world->getShapes(Vec2::ZERO).empty());
    int found = 0;
    world->queryPoint([&](PhysicsWorld&, PhysicsShape&, void*) { return ++found, true; }, Vec2::ZERO, nullptr);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(world->getShapes(Vec2::ZERO).size(), 1);
}

// ---- life ----

TEST_F(PhysicsTest, DestroyingARunningSceneWithEverythingInIt)
{
    // Entering makes the scene a running one, so its nodes are torn down in the running state.
    scene->onEnter();
    PhysicsBody* kept = PhysicsBody::createCircle(10);
    // Lets this body outlive the scene, to see that it no longer points to the world.
    kept->retain();
    PhysicsBody* b = PhysicsBody::createCircle(10);
    PhysicsBody* c = PhysicsBody::createBox(Size(5, 5));
    nodeWith(kept);
    nodeWith(b, Vec2(15, 0));
    Node* parent = Node::create();
    scene->addChild(parent);
    nodeWith(c, Vec2(3, 3), parent);
    for (PhysicsBody* body : {kept, b, c})
        body->setContactTestBitmask(-1);
    int separates = 0;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactSeparate = [&](PhysicsContact&) { ++separates; };
    scene->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    world->addJoint(PhysicsJointPin::construct(kept, b, Vec2(5, 0)));
    world->addJoint(PhysicsJointSpring::construct(b, c, Vec2::ZERO, Vec2::ZERO, 1, 1));
    // Built now but added after the frame, so this joint is still waiting to enter the space when
    // the scene goes.
    PhysicsJoint* pending = PhysicsJointMotor::construct(kept, c, 1);
    frame(0.01f);
    world->addJoint(pending);
    EXPECT_FALSE(world->getShapes(Vec2(3, 0)).empty());
    // Drops the fixture's hold; clearing the pool then drops the remaining one, along with those
    // on the nodes, bodies and joints made above.
    scene->release();
    scene = nullptr;
    pool.clear();
    // Tearing down the world ends the contacts without telling the listener.
    EXPECT_EQ(separates, 0);
    EXPECT_EQ(kept->getWorld(), nullptr);
    // Either the joints are gone from the surviving body or the one looked at has lost its world.
    EXPECT_TRUE(kept->getJoints().empty() || kept->getJoints().front()->getWorld() == nullptr);
    kept->release();
    // Gives the fixture a new scene with the retain that TearDown releases.
    scene = Scene::createWithPhysics();
    scene->retain();
}

TEST_F(PhysicsTest, RefusalsLogAndChangeNothing)
{
    PhysicsBody* body = PhysicsBody::createCircle(5);
    nodeWith(body);
    // A proper triangle, so the shapes below are refused for the count passed along and not for
    // the points.
    const Vec2 points[3] = {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1)};
    struct Case {
        const char* name;
        // Each call tries the bad value first and, after the comma operator, reports whether the
        // old state or a null result is there.
        std::function<bool()> call; // true when nothing was made or changed
    };
    // The setters must keep the old value and the factories must return null. The collinear points
    // all lie on y = x, so four of them still span no area.
    const Case cases[] = {
        {"velocity NaN", [&] { return body->setVelocity(Vec2(NAN, 0)), body->getVelocity() == Vec2::ZERO; }},
        {"force inf", [&] { return body->applyForce(Vec2(INFINITY, 0)), cpBodyGetForce(body->getCPBody()).x == 0; }},
        {"impulse NaN", [&] { return body->applyImpulse(Vec2(0, NAN)), body->getVelocity() == Vec2::ZERO; }},
        {"torque NaN", [&] { return body->applyTorque(NAN), cpBodyGetTorque(body->getCPBody()) == 0; }},
        {"rotation inf", [&] { return body->setRotation(INFINITY), body->getRotation() == 0; }},
        {"position NaN", [&] { return body->setPosition(NAN, 1), body->getPosition() == Vec2::ZERO; }},
        {"moment 0", [&] { return body->setMoment(0), body->getMoment() > 0; }},
        {"mass -1", [&] { return body->setMass(-1), body->getMass() > 0; }},
        {"polygon of 2 points", [&] { return PhysicsShapePolygon::create(points, 2) == nullptr; }},
        {"polygon of 3 equal points", [&] { return PhysicsShapePolygon::create(std::vector<Vec2>(3, Vec2(4, 4)).data(), 3) == nullptr; }},
        {"polygon of collinear points", [&] { return PhysicsBody::createPolygon(std::vector<Vec2>{{0, 0}, {1, 1}, {3, 3}, {2, 2}}.data(), 4) == nullptr; }},
        {"polygon of no array", [&] { return PhysicsBody::createPolygon(nullptr, 3) == nullptr; }},
        {"chain of 1 point", [&] { return PhysicsShapeEdgeChain::create(points, 1) == nullptr; }},
        {"edge polygon of 1 point", [&] { return PhysicsBody::createEdgePolygon(points, 1) == nullptr; }},
        {"negative radius", [&] { return PhysicsBody::createCircle(-1) == nullptr; }},
        {"NaN box", [&] { return PhysicsShapeBox::create(Size(NAN, 1)) == nullptr; }},
        {"negative border", [&] { return PhysicsShapeEdgeSegment::create(Vec2(0, 0), Vec2(1, 1), {}, -1) == nullptr; }},
        {"infinite edge box", [&] { return PhysicsBody::createEdgeBox(Size(INFINITY, 1)) == nullptr; }},
        {"gear ratio 0", [&] { return PhysicsJointGear::construct(body, PhysicsBody::createCircle(5), 0, 0) == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool unchanged = false;
        const std::string text = testsupport::logOf([&] { unchanged = c.call(); });
        EXPECT_TRUE(unchanged);
        // At least one line, since one bad value may be reported at more than one level.
        EXPECT_GE(testsupport::lineCount(text), 1);
    }
    // A body in no space cannot rest; one in the scene's space can.
    EXPECT_EQ(testsupport::lineCount(testsupport::logOf([] { PhysicsBody::create()->setResting(true); })), 1);
    // Moves the body into the space, which resting requires.
    frame(0);
    body->setResting(true);
    EXPECT_TRUE(body->isResting());
}

// A scene kept only by a retain, let go by a contact listener during a step
// or by a query's callback, which may first take the crate's body out of
// the world: the world holds its scene until the call ends, and the body,
// whose removal waited for the space to unlock, leaves it before it goes.
TEST_F(PhysicsTest, ASceneReleasedInsideAStepOrAQueryOutlivesTheCall)
{
    // The four calls that can run a callback while the space is locked: a step and three kinds of
    // query.
    enum Way { Step, Point, Box, Ray };
    std::vector<std::pair<Way, bool>> cases;
    // Each way runs twice, with and without the removal of the crate's body, which makes eight
    // cases.
    for (const bool dropCrate : {false, true}) {
        for (const Way way : {Step, Point, Box, Ray})
            cases.emplace_back(way, dropCrate);
    }
    for (const auto& wayAndDrop : cases) {
        const Way way = wayAndDrop.first;
        const bool dropCrate = wayAndDrop.second;
        SCOPED_TRACE(testing::Message() << "way " << way << (dropCrate ? ", crate's body removed" : ""));
        Scene* off = Scene::createWithPhysics();
        off->retain();
        // Drops the pool's hold, so the retain above is the last one and the release in the
        // callback really lets the scene go.
        pool.clear();
        PhysicsWorld* offWorld = off->getPhysicsWorld();
        // step() does nothing while auto step is on.
        offWorld->setAutoStep(false);
        Node* ground = Node::create();
        off->addChild(ground);
        ground->setPhysicsBody(PhysicsBody::createEdgeBox(Size(400, 400)));
        ground->getPhysicsBody()->setContactTestBitmask(-1);
        Node* crate = Node::create();
        // The edge box puts the floor at y = -200 and the crate's lower side is at -195. It has to
        // fall 5 units, so the first step below cannot begin the contact yet.
        crate->setPosition(0, -185);
        off->addChild(crate);
        crate->setPhysicsBody(PhysicsBody::createBox(Size(20, 20)));
        crate->getPhysicsBody()->setContactTestBitmask(-1);
        offWorld->step(1.0f / 60);
        // Kept past the world, to see that it left the freed space.
        PhysicsBody* crateBody = crate->getPhysicsBody();
        crateBody->retain();
        bool released = false;
        const auto letGo = [&] {
            // A callback may come again for the ground or another contact; a second release would
            // have no retain to match.
            if (released)
                return;
            released = true;
            // Done before the release, so the body's removal is still waiting when the scene loses
            // its last outside hold.
            if (dropCrate)
                crateBody->removeFromWorld();
            off->release();
        };
        auto* listener = EventListenerPhysicsContact::create();
        listener->onContactBegin = [&](PhysicsContact&) { return letGo(), true; };
        off->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        const auto shapeFound = [&](PhysicsWorld&, PhysicsShape&, void*) { return letGo(), true; };
        switch (way) {
        case Step:
            // Up to two seconds of falling. The flag is checked before each step because the world
            // may be gone once it is set.
            for (int i = 0; i < 120 && !released; ++i)
                offWorld->step(1.0f / 60);
            break;
        case Point: offWorld->queryPoint(shapeFound, Vec2(0, -185), nullptr); break;
        // Spans y from -199 to -169 and thus covers the crate, which reaches from -195 to -175.
        case Box: offWorld->queryRect(shapeFound, Rect(-50, -199, 100, 30), nullptr); break;
        case Ray:
            offWorld->rayCast([&](PhysicsWorld&, const PhysicsRayCastInfo&, void*) { return letGo(), true; },
                              Vec2(0, 0), Vec2(0, -300), nullptr);
            break;
        }
        // The scene is gone by now, so the dispatcher is reached through the director.
        director->getEventDispatcher()->removeEventListener(listener);
        EXPECT_TRUE(released);
        // Asked of the library body, as the world that could answer no longer exists.
        EXPECT_EQ(cpBodyGetSpace(crateBody->getCPBody()), nullptr);
        crateBody->release();
    }
}

// A body that a query's callback takes out of the world leaves the space
// when the query ends, not at the next step.
TEST_F(PhysicsTest, ABodyRemovedInAQueryLeavesTheSpaceWhenItEnds)
{
    enum Way { Point, Box, Ray };
    for (const Way way : {Point, Box, Ray}) {
        SCOPED_TRACE(way);
        PhysicsBody* body = PhysicsBody::createBox(Size(20, 20));
        nodeWith(body);
        frame(0);
        ASSERT_TRUE(inSpace(body));
        int calls = 0;
        const auto removeIt = [&] {
            if (calls++ == 0)
                body->removeFromWorld();
            // Asks for more shapes, so the query would go on to anything else at this place.
            return true;
        };
        const auto shapeFound = [&](PhysicsWorld&, PhysicsShape&, void*) { return removeIt(); };
        switch (way) {
        case Point: world->queryPoint(shapeFound, Vec2::ZERO, nullptr); break;
        case Box: world->queryRect(shapeFound, Rect(-5, -5, 10, 10), nullptr); break;
        case Ray:
            world->rayCast([&](PhysicsWorld&, const PhysicsRayCastInfo&, void*) { return removeIt(); },
                           Vec2(-100, 0), Vec2(100, 0), nullptr);
            break;
        }
        // The bodies of earlier turns sat at the same spot; one left in the space would be found
        // as well and raise this count.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(body->getWorld(), nullptr);
        EXPECT_FALSE(inSpace(body));
    }
}

// ---- resting and the node-to-body pass ----

TEST_F(PhysicsTest, ARestingBodyStaysAtRestUntilItsNodeMoves)
{
    world->setGravity(Vec2(0, -98));
    PhysicsBody* body = PhysicsBody::createBox(Size(20, 20));
    Node* node = nodeWith(body, Vec2(0, 100));
    PhysicsBody* kinematic = PhysicsBody::createBox(Size(20, 20));
    nodeWith(kinematic, Vec2(100, 100));
    kinematic->setDynamic(false);
    // A few frames of falling give the body some speed, so rest has to stop a moving body.
    for (int i = 0; i < 5; ++i)
        frame(1.0f / 60);
    // from a frame
    body->setResting(true);
    EXPECT_TRUE(body->isResting());
    const Vec2 rested = node->getPosition();
    for (int i = 0; i < 60; ++i)
        frame(1.0f / 60);
    EXPECT_TRUE(body->isResting());
    // Compared exactly: a resting body must not drift at all in a full second under gravity.
    EXPECT_EQ(node->getPosition(), rested);
    // a node the script moves still moves its body
    node->setPosition(50, 50);
    frame(1.0f / 60);
    EXPECT_NEAR(body->getPosition().x, 50, 0.01f);
    EXPECT_LT(body->getPosition().y, 50);
    EXPECT_FALSE(body->isResting());
    // from a callback inside the library, once the query is over
    world->queryPoint(
        [&](PhysicsWorld&, PhysicsShape&, void*) {
            // The space is locked during the query, so the request is put off: the body is not at
            // rest inside the callback but is right after the query returns.
            body->setResting(true);
            EXPECT_FALSE(body->isResting());
            return false;
        },
        body->getPosition(), nullptr);
    EXPECT_TRUE(body->isResting());
    for (int i = 0; i < 60; ++i)
        frame(1.0f / 60);
    EXPECT_TRUE(body->isResting());
    body->setResting(false);
    EXPECT_FALSE(body->isResting());
    // a body that does not move cannot rest
    EXPECT_EQ(testsupport::lineCount(testsupport::logOf([&] { kinematic->setResting(true); })), 1);
    EXPECT_FALSE(kinematic->isResting());
    // nor one touching a body that is not static (the library would abort
    // or hang): boxes on an edge box's floor, side by side and touching
    nodeWith(PhysicsBody::createEdgeBox(Size(400, 400)));
    PhysicsBody* left = PhysicsBody::createBox(Size(20, 20));
    // The floor is at y = -200 and half a box is 10, so both boxes start right on it.
    nodeWith(left, Vec2(0, -190));
    PhysicsBody* right = PhysicsBody::createBox(Size(20, 20));
    // The boxes are 20 wide and 19.5 apart, so they overlap by 0.5 and count as touching.
    nodeWith(right, Vec2(19.5f, -190));
    // Gives the contact between the boxes time to form, as the refusal depends on it.
    for (int i = 0; i < 30; ++i)
        frame(1.0f / 60);
    for (PhysicsBody* touching : {left, right}) {
        EXPECT_EQ(testsupport::lineCount(testsupport::logOf([&] { touching->setResting(true); })), 1);
        EXPECT_FALSE(touching->isResting());
    }
    // Stepping on shows that the refused requests left the space in working order.
    for (int i = 0; i < 30; ++i)
        frame(1.0f / 60);
}

// A scale, position or rotation that is not finite is refused with a line
// when it arrives, not on every update; the body keeps its last one and the others stay put.
TEST_F(PhysicsTest, ANodeValueThatIsNotFiniteIsRefusedOnce)
{
    world->setGravity(Vec2(0, -98));
    PhysicsBody* ground = PhysicsBody::createEdgeBox(Size(400, 400));
    nodeWith(ground);
    struct Case {
        const char* name;
        std::function<void(Node*)> spoil;
    };
    // In the product case each scale is finite by itself, but 1e30 times 1e30 is 1e60, far past
    // the largest float, so the bad value first appears when the scales of parent and child are
    // combined.
    const Case cases[] = {
        {"scale inf", [](Node* n) { n->setScale(INFINITY); }},
        {"scale product past float", [](Node* n) { n->setScale(1e30f); n->getChildren().at(0)->setScale(1e30f); }},
        {"position NaN", [](Node* n) { n->setPosition(NAN, 0); }},
        {"rotation inf", [](Node* n) { n->setRotation(INFINITY); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* holder = Node::create();
        scene->addChild(holder);
        PhysicsBody* box = PhysicsBody::createBox(Size(20, 20));
        // The box hangs below the holder, so the spoilt value reaches its body through the parent.
        nodeWith(box, Vec2(0, -150), holder);
        PhysicsBody* neighbour = PhysicsBody::createBox(Size(20, 20));
        // Starts 25 to the side of the box, which leaves a gap of 5, and has no part in the spoilt
        // branch of the tree.
        nodeWith(neighbour, Vec2(25, -150));
        frame(1.0f / 60);
        // The area follows the scale, so it shows whether a bad scale got through to the shapes.
        const float area = box->getArea();
        // a spoilt scale or rotation spoils the node's position too
        const std::string first = testsupport::logOf([&] {
            c.spoil(holder);
            frame(1.0f / 60);
        });
        EXPECT_GE(testsupport::lineCount(first), 1);
        EXPECT_LE(testsupport::lineCount(first), 2);
        // The bad value stays on the node for all these frames, yet it must not be reported again.
        const std::string later = testsupport::logOf([&] {
            for (int i = 0; i < 60; ++i)
                frame(1.0f / 60);
        });
        EXPECT_EQ(later, "");
        EXPECT_EQ(box->getArea(), area);
        EXPECT_TRUE(std::isfinite(box->getPosition().y));
        // The neighbour must have fallen from -150 without dropping through the floor at -200,
        // which shows that the bad value did not spread to it.
        EXPECT_GT(neighbour->getPosition().y, -201);
        EXPECT_LT(neighbour->getPosition().y, -150);
        // Clears the place, since the next case puts its boxes at the same positions.
        world->removeBody(box);
        world->removeBody(neighbour);
        holder->removeFromParent();
    }
}

} // namespace physics_test
} // namespace veved2d
