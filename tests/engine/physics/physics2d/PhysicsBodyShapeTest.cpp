/*
 * Compares physics bodies and shapes with the Chipmunk objects beneath them and with the nodes
 * that carry them. A test creates a body, hangs it on a node, steps the world by frames and then
 * reads positions, velocities, masses or membership of the space. A frame of 0 seconds serves to
 * carry node changes over to the bodies without any movement. Expected numbers follow from density
 * times area, from velocity times time, and from the position, scale and rotation of the parent
 * nodes.
 */
#include "PhysicsTestFixture.h"

#include <cmath>
#include <functional>

namespace veved2d {
namespace physics_test {

// ---- body ----

TEST_F(PhysicsTest, MassAndMoment)
{
    // Density 0.1 times the area of radius 5: 0.1 * pi * 25, about 7.85. The moment of a full
    // circle is half the mass times the squared radius, about 98.2.
    const float circleMass = 0.1f * static_cast<float>(M_PI) * 25.0f;
    const float circleMoment = static_cast<float>(cpMomentForCircle(circleMass, 0, 5, cpvzero));
    struct Case {
        const char* name;
        // A factory and not a finished body, so that each body is made inside the loop, under the
        // trace with its case's name.
        std::function<PhysicsBody*()> make;
        float mass, moment;
    };
    const Case cases[] = {
        {"defaults", [] { return PhysicsBody::create(); }, 1.0f, 200.0f},
        {"given", [] { return PhysicsBody::create(2, 50); }, 2.0f, 50.0f},
        {"first shape replaces the defaults", [] { return PhysicsBody::createCircle(5); }, circleMass, circleMoment},
        {"last shape removed",
         [] {
             PhysicsBody* body = PhysicsBody::createCircle(5);
             // Taking away the last shape has to bring back the defaults of 1 and 200, not leave
             // the circle's values or 0.
             body->removeAllShapes();
             return body;
         },
         1.0f, 200.0f},
        {"infinite mass",
         [] {
             PhysicsBody* body = PhysicsBody::create();
             // Mass and moment are set apart from each other, so the moment stays at its default.
             body->setMass(PHYSICS_INFINITY);
             return body;
         },
         PHYSICS_INFINITY, 200.0f},
        {"refused values",
         [] {
             PhysicsBody* body = PhysicsBody::create(3, 30);
             // Zero and negative values are ignored, so the 3 and 30 from the creation remain.
             body->setMass(0);
             body->setMass(-1);
             body->setMoment(0);
             body->setMoment(-5);
             return body;
         },
         3.0f, 30.0f},
        {"edge bodies are infinitely heavy", [] { return PhysicsBody::createEdgeBox(Size(10, 10)); },
         PHYSICS_INFINITY, PHYSICS_INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsBody* body = c.make();
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->getMass(), c.mass);
        EXPECT_FLOAT_EQ(body->getMoment(), c.moment);
        // The body keeps its own mass and moment besides the library's, so for a dynamic body both
        // have to agree.
        if (body->isDynamic()) {
            EXPECT_FLOAT_EQ(static_cast<float>(body->getCPBody()->m), c.mass);
            EXPECT_FLOAT_EQ(static_cast<float>(cpBodyGetMoment(body->getCPBody())), c.moment);
        }
    }
    PhysicsBody* infinite = PhysicsBody::create();
    infinite->setMass(PHYSICS_INFINITY);
    EXPECT_EQ(infinite->getDensity(), PHYSICS_INFINITY);
    // The solver works with the inverse mass, and a value this close to 0 means impulses no longer
    // move the body. The bound holds for a true infinity and for a very large finite number alike.
    EXPECT_LT(infinite->getCPBody()->m_inv, 1e-30);
}

TEST_F(PhysicsTest, RotationOffsetTorqueAndLimits)
{
    PhysicsBody* body = PhysicsBody::createCircle(5);
    // A change as small as 0.4 degrees is ignored, while 30 is taken.
    body->setRotationOffset(0.4f);
    EXPECT_EQ(body->getRotationOffset(), 0.0f);
    body->setRotationOffset(30);
    EXPECT_EQ(body->getRotationOffset(), 30.0f);
    // Nodes turn clockwise in degrees and the library counter-clockwise in radians, so 30 becomes
    // about -0.524. The offset is kept out of the body's own rotation, which stays 0.
    EXPECT_NEAR(cpBodyGetAngle(body->getCPBody()), -30 * M_PI / 180, 1e-6);
    EXPECT_NEAR(body->getRotation(), 0.0f, 1e-4f);

    // The second call replaces the torque instead of adding to it: the result is 5, not 10.
    body->applyTorque(5);
    body->applyTorque(5);
    EXPECT_EQ(cpBodyGetTorque(body->getCPBody()), 5.0);

    world->setGravity(Vec2(0, -1000));
    PhysicsBody* falling = PhysicsBody::createCircle(5);
    falling->setVelocityLimit(100);
    nodeWith(falling);
    float fastest = 0;
    // One second at 1000 per second squared would reach 1000 without the limit. The fastest speed
    // seen must be the limit itself, so the test fails if it is passed or never reached.
    for (int i = 0; i < 20; ++i) {
        frame(0.05f);
        fastest = std::max(fastest, falling->getVelocity().length());
    }
    EXPECT_NEAR(fastest, 100.0f, 1e-2f);
}

TEST_F(PhysicsTest, DampingOncePerSubstepAndTheLibraryFactorTwice)
{
    PhysicsBody* damped = PhysicsBody::createCircle(5);
    damped->setLinearDamping(1);
    nodeWith(damped);
    // Carries the node's state over first, so the velocity set next starts from a settled body.
    frame(0);
    damped->setVelocity(Vec2(100, 0));
    frame(0.1f);
    // One application of damping 1 over 0.1 seconds: 100 * (1 - 1 * 0.1) = 90.
    EXPECT_NEAR(damped->getVelocity().x, 90.0f, 1e-3f);
    // The node's own component update adds no damping.
    damped->update(0.1f);
    EXPECT_NEAR(damped->getVelocity().x, 90.0f, 1e-3f);

    cpSpaceSetDamping(world->getSpace(), 0.9);
    // Switched off so that the library's factor acts alone. Over one second it is 0.9, and applied
    // twice it gives 100 * 0.9 * 0.9 = 81.
    damped->setLinearDamping(0);
    damped->setVelocity(Vec2(100, 0));
    frame(1.0f);
    EXPECT_NEAR(damped->getVelocity().x, 81.0f, 1e-3f);
}

TEST_F(PhysicsTest, NodeAndBodyStayInStep)
{
    // Anchor (0, 0): the body sits at the node's centre.
    PhysicsBody* body = PhysicsBody::createBox(Size(20, 10));
    Node* node = Node::create();
    node->setContentSize(Size(20, 10));
    node->setPosition(100, 100);
    scene->addChild(node);
    node->setPhysicsBody(body);
    frame(0);
    // Half the content size is added to the node's corner: 100 + 20 / 2 and 100 + 10 / 2.
    EXPECT_EQ(body->getPosition(), Vec2(110, 105));
    body->setVelocity(Vec2(10, 0));
    frame(0.1f);
    EXPECT_NEAR(node->getPositionX(), 101.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 100.0f, 1e-3f);

    // Nested: a parent moved, scaled and turned.
    Node* parent = turnedNode(Vec2(50, 50), 2, 90);
    PhysicsBody* inner = PhysicsBody::createCircle(5);
    // Local (10, 0) is doubled to 20 and turned to point down, so the body starts at (50, 50 -
    // 20). The rotations add up to 90 + 10, and radius 5 becomes 10 with area 100 * pi.
    Node* child = nodeWith(inner, Vec2(10, 0), parent);
    child->setRotation(10);
    frame(0);
    // Clockwise 90 degrees takes the parent's x axis to -y.
    EXPECT_NEAR(inner->getPosition().x, 50.0f, 1e-3f);
    EXPECT_NEAR(inner->getPosition().y, 30.0f, 1e-3f);
    EXPECT_NEAR(inner->getRotation(), 100.0f, 1e-3f);
    EXPECT_NEAR(inner->getFirstShape()->getArea(), static_cast<float>(M_PI) * 100.0f, 1e-2f);
    // In 0.1 seconds the body falls 2 units, which is 2 along the parent's turned x axis and,
    // after its scale of 2, 1 unit for the child.
    inner->setVelocity(Vec2(0, -20));
    frame(0.1f);
    EXPECT_NEAR(child->getPositionX(), 11.0f, 1e-3f);
    EXPECT_NEAR(child->getPositionY(), 0.0f, 1e-3f);
    EXPECT_NEAR(child->getRotation(), 10.0f, 1e-3f);
}

TEST_F(PhysicsTest, BodiesJoiningSubtreesWithoutBodiesAndSiblingsFollowTheirNodes)
{
    // A leaf without a body, turned and moved over frames, then given a
    // node below it and, after another move, a body below that.
    Node* holder = turnedNode(Vec2(100, 100), 1, 90);
    // These frames and moves happen while nothing below the holder has a body. A transform
    // remembered from that time would put the later body in the wrong place.
    frame(0.1f);
    holder->setPosition(110, 100);
    frame(0.1f);
    Node* mid = Node::create();
    holder->addChild(mid);
    frame(0.1f);
    holder->setPosition(120, 100);
    frame(0.1f);
    PhysicsBody* deep = PhysicsBody::createCircle(5);
    nodeWith(deep, Vec2(10, 0), mid);
    frame(0);
    // The holder stands at (120, 100) and its turn takes local (10, 0) to (0, -10), hence (120,
    // 90).
    EXPECT_NEAR(deep->getPosition().x, 120.0f, 1e-3f);
    EXPECT_NEAR(deep->getPosition().y, 90.0f, 1e-3f);
    holder->setPosition(130, 100);
    frame(0);
    EXPECT_NEAR(deep->getPosition().x, 130.0f, 1e-3f);

    // Siblings under one moved, scaled and turned parent each come back to
    // their own node.
    Node* parent = turnedNode(Vec2(50, 50), 2, 90);
    PhysicsBody* a = PhysicsBody::createCircle(5);
    PhysicsBody* b = PhysicsBody::createCircle(5);
    Node* nodeA = nodeWith(a, Vec2(10, 0), parent);
    Node* nodeB = nodeWith(b, Vec2(0, 10), parent);
    frame(0);
    EXPECT_NEAR(a->getPosition().distance(Vec2(50, 30)), 0.0f, 1e-3f);
    // The same turn takes the parent's y axis to +x, so local (0, 10) becomes 20 to the right of
    // (50, 50).
    EXPECT_NEAR(b->getPosition().distance(Vec2(70, 50)), 0.0f, 1e-3f);
    // Each body moves 2 units along its own axis of the parent, so each node must advance by 1 on
    // that axis and by nothing on the other.
    a->setVelocity(Vec2(0, -20));
    b->setVelocity(Vec2(20, 0));
    frame(0.1f);
    EXPECT_NEAR(nodeA->getPosition().distance(Vec2(11, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(nodeB->getPosition().distance(Vec2(0, 11)), 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, DisabledBodyLeavesTheSpaceButNotTheWorld)
{
    PhysicsBody* body = PhysicsBody::createCircle(5);
    nodeWith(body);
    frame(0);
    ASSERT_TRUE(inSpace(body));
    body->setEnabled(false);
    EXPECT_FALSE(inSpace(body));
    // Disabling takes the body out of the simulation only. The world goes on listing it, which
    // lets it come back later.
    EXPECT_EQ(world->getAllBodies().size(), 1);
    body->setEnabled(true);
    frame(0);
    EXPECT_TRUE(inSpace(body));
    EXPECT_TRUE(inSpace(body->getFirstShape()));
}

TEST_F(PhysicsTest, ShapeKeptPastItsBody)
{
    scene->onEnter();
    PhysicsShape* shape = PhysicsShapeCircle::create(3);
    shape->retain();
    {
        PhysicsBody* body = PhysicsBody::create();
        body->addShape(shape);
        nodeWith(body);
        frame(0);
        EXPECT_TRUE(inSpace(shape));
        // Removing the nodes and clearing the pool drops the body's last references, while the
        // test's own reference keeps the shape.
        scene->removeAllChildren();
        pool.clear();
    }
    EXPECT_EQ(shape->getBody(), nullptr);
    // The library shape is moved to a shared static body, as it would otherwise point to the body
    // just destroyed.
    EXPECT_EQ(cpShapeGetBody(shape->getLibraryShapes().front()), PhysicsShape::sharedStaticBody());
    PhysicsBody* next = PhysicsBody::create();
    next->addShape(shape);
    EXPECT_EQ(shape->getBody(), next);
    shape->release();
}

// ---- shapes ----

TEST_F(PhysicsTest, ShapeKinds)
{
    // Density 0.1 makes each solid shape's mass a tenth of its area: 200 gives 20 and 4 gives 0.4.
    // The edge kinds, types 4 to 7, have no area and infinite mass and moment.
    const PhysicsMaterial material(0.1f, 0, 0);
    const Vec2 square[4] = {Vec2(0, 0), Vec2(2, 0), Vec2(2, 2), Vec2(0, 2)};
    struct Case {
        const char* name;
        PhysicsShape* shape;
        int type;
        float area, mass;
    };
    const Case cases[] = {
        {"circle", PhysicsShapeCircle::create(2, material), 1, static_cast<float>(M_PI) * 4, 0.4f * static_cast<float>(M_PI)},
        {"box", PhysicsShapeBox::create(Size(10, 20), material), 2, 200, 20},
        {"polygon", PhysicsShapePolygon::create(square, 4, material), 3, 4, 0.4f},
        {"segment", PhysicsShapeEdgeSegment::create(Vec2(0, 0), Vec2(1, 0), material), 4, 0, PHYSICS_INFINITY},
        {"edge box", PhysicsShapeEdgeBox::create(Size(4, 4), material), 5, 0, PHYSICS_INFINITY},
        {"edge polygon", PhysicsShapeEdgePolygon::create(square, 4, material), 6, 0, PHYSICS_INFINITY},
        {"edge chain", PhysicsShapeEdgeChain::create(square, 4, material), 7, 0, PHYSICS_INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.shape, nullptr);
        EXPECT_EQ(c.shape->getType(), c.type);
        EXPECT_NEAR(c.shape->getArea(), c.area, 1e-4f);
        EXPECT_FLOAT_EQ(c.shape->getMass(), c.mass);
        if (c.type >= 4)
            EXPECT_EQ(c.shape->getMoment(), PHYSICS_INFINITY);
        else
            EXPECT_GT(c.shape->getMoment(), 0.0f);
    }
    // The checks from here on pick shapes by their index in the table, so new cases belong at its
    // end.
    auto* box = static_cast<PhysicsShapeBox*>(cases[1].shape);
    EXPECT_EQ(box->getSize(), Size(10, 20));
    EXPECT_EQ(box->getPointsCount(), 4);
    EXPECT_EQ(static_cast<PhysicsShapeEdgeChain*>(cases[6].shape)->getPointsCount(), 4);
    // Four points make three segments in an open chain and four in a closed polygon.
    EXPECT_EQ(cases[6].shape->getLibraryShapes().size(), 3u);
    EXPECT_EQ(static_cast<PhysicsShapeEdgePolygon*>(cases[5].shape)->getPointsCount(), 4);
    EXPECT_EQ(cases[5].shape->getLibraryShapes().size(), 4u);
    EXPECT_EQ(cases[2].shape->getCenter(), Vec2(1, 1));
    EXPECT_TRUE(cases[2].shape->containsPoint(Vec2(1, 1)));

    Vec2 points[4] = {square[0], square[1], square[2], square[3]};
    // The square's centre (1, 1) is moved to (5, 5), which adds 4 to each coordinate: (0, 0)
    // becomes (4, 4).
    PhysicsShape::recenterPoints(points, 4, Vec2(5, 5));
    EXPECT_EQ(points[0], Vec2(4, 4));
    EXPECT_EQ(points[2], Vec2(6, 6));

    PhysicsShape* grouped = cases[0].shape;
    grouped->setGroup(-3);
    // The positive group is remembered by the shape but leaves the library's filter at -3.
    // Chipmunk lets no two shapes of the same non-zero group collide, so a positive one must not
    // reach it.
    grouped->setGroup(3);
    EXPECT_EQ(grouped->getGroup(), 3);
    EXPECT_EQ(cpShapeGetFilter(grouped->getLibraryShapes().front()).group, static_cast<cpGroup>(-3));
}

TEST_F(PhysicsTest, ShapeScaling)
{
    auto* circle = PhysicsShapeCircle::create(2, PhysicsMaterial(1, 0, 0), Vec2(1, 0));
    struct Step {
        float sx, sy, radius, offsetX;
    };
    const Step circleSteps[] = {
        {2, 1, 2, 1},    // unequal axes: not scaled
        {2, 2, 4, 2},    //
        {-3, -3, 6, 3},  // a negative axis scales by its size
        {0, 0, 0, 0},    //
        {1, 1, 2, 1},    // through 0 and back
    };
    for (const Step& s : circleSteps) {
        SCOPED_TRACE(s.sx);
        // Each scale counts from the original size and not from the last step: after -3 and 0, a
        // scale of 1 gives radius 2 again. Working from the current radius would fail once it had
        // been 0.
        circle->setScale(s.sx, s.sy);
        EXPECT_FLOAT_EQ(circle->getRadius(), s.radius);
        EXPECT_FLOAT_EQ(circle->getOffset().x, s.offsetX);
        EXPECT_FALSE(std::isnan(circle->getMass()));
    }
    const Vec2 square[4] = {Vec2(-1, -1), Vec2(-1, 1), Vec2(1, 1), Vec2(1, -1)};
    auto* polygon = PhysicsShapePolygon::create(square, 4, PhysicsMaterial(1, 0, 0));
    // Mirroring one axis reverses the order of the corners, which must not turn the area or the
    // moment negative.
    polygon->setScale(-1, 1);
    EXPECT_NEAR(polygon->getArea(), 4.0f, 1e-4f);
    EXPECT_GT(polygon->getMoment(), 0.0f);
    polygon->setScale(0, 0);
    // Coming from 0, the corners have to be rebuilt from the original ones: 4 * 2 * 3 = 24.
    polygon->setScale(2, 3);
    EXPECT_NEAR(polygon->getArea(), 24.0f, 1e-4f);

    // A body's mass follows the scale of its node.
    PhysicsBody* body = PhysicsBody::createCircle(5);
    const float mass = body->getMass();
    Node* node = nodeWith(body);
    // Doubling the radius makes the area, and with it the mass, four times as large once a frame
    // has carried the scale over.
    node->setScale(2);
    frame(0);
    EXPECT_NEAR(body->getMass(), mass * 4, 1e-3f);
}

} // namespace physics_test
} // namespace veved2d
