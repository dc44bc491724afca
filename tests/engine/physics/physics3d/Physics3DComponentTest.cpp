/*
 * Checks how a Physics3DComponent ties a scene node to a body of the 3D world, and how constraints
 * attach to bodies and to that world. The component tests work in a started scene: a node gets its
 * component first and is then added, which registers body and component, and a simulated step
 * copies transforms between the two as the sync flags allow. WorldPeek reaches the world's own
 * lists and the Bullet world beneath, so both sides can be compared. The constraint tests need no
 * nodes and use the plain fixture.
 */
#include "Physics3DTestFixture.h"

#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsWorld.h"

#include <cmath>

namespace veved2d {
namespace physics3d_test {

namespace {

// Mat4 is column-major, so elements 4c to 4c+2 hold axis c and their length is the scale along it:
// 1 for a pure rotation, 2 for a node scaled by 2.
float columnLength(const Mat4& m, int c)
{
    return std::sqrt(m.m[4 * c] * m.m[4 * c] + m.m[4 * c + 1] * m.m[4 * c + 1] + m.m[4 * c + 2] * m.m[4 * c + 2]);
}

} // namespace

class Physics3DComponentTest : public Physics3DTest {
protected:
    void SetUp() override
    {
        Physics3DTest::SetUp();
        director->runWithScene(scene);
        // A frame of zero length lets the scene start running without advancing time, so that
        // nodes added later enter it at once.
        director->mainLoop(0);
    }

    // A node of the scene (or the parent) at the position with a dynamic
    // box body of mass 1 tied by a component.
    Node* bodyNode(const Vec3& at, Node* parent = nullptr, const Quaternion& offset = Quaternion())
    {
        Node* node = Node::create();
        node->setPosition3D(at);
        // The same vector places the node within its parent and the body in the world. For a child
        // at (1, 0, 0) under a parent at (0, 5, 0) the two start apart.
        Physics3DComponent* component = Physics3DComponent::create(box(1, at), Vec3(), offset);
        // The component goes on before addChild below, so that entering the scene is what
        // registers it with the world.
        node->addComponent(component);
        (parent ? parent : scene)->addChild(node);
        return node;
    }

    // The lookup is by the component's registered name and the cast is unchecked. objectOf uses
    // the result directly, so the node must still carry its component.
    static Physics3DComponent* componentOf(Node* node)
    {
        return static_cast<Physics3DComponent*>(node->getComponent(Physics3DComponent::getPhysics3DComponentName()));
    }
    static Physics3DObject* objectOf(Node* node) { return componentOf(node)->getPhysics3DObject(); }
};

TEST_F(Physics3DComponentTest, EnteringTheSceneJoinsItsWorld)
{
    Node* node = bodyNode(Vec3(0, 5, 0));
    Physics3DObject* object = objectOf(node);
    EXPECT_EQ(object->getPhysicsWorld(), world);
    EXPECT_EQ(WorldPeek::objects(world).size(), 1u);
    EXPECT_EQ(WorldPeek::components(world).size(), 1u);
    EXPECT_EQ(componentOf(node)->getName(), "___Physics3DComponent___");
    // A second physics component is refused by the node.
    EXPECT_FALSE(node->addComponent(Physics3DComponent::create(box(1, Vec3()))));
}

TEST_F(Physics3DComponentTest, AScaledNodeKeepsItsScaleAndTakesTheBodysMotion)
{
    // The scale is set after the node entered, so the step has to deal with a scale the body was
    // not created with.
    Node* node = bodyNode(Vec3(0, 5, 0));
    node->setScale(2);
    world->stepSimulate(0.1f);
    const Mat4 body = objectOf(node)->getWorldTransform();
    // Unit columns show that the node's scale of 2 was kept out of the body's transform.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(columnLength(body, c), 1.0f, 1e-5f) << "column " << c;
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_LT(node->getPosition3D().y, 5.0f);
    // Element 13 is the y translation, so the node ends where the fallen body is.
    EXPECT_NEAR(node->getPosition3D().y, body.m[13], 1e-4f);
}

TEST_F(Physics3DComponentTest, ARotationOffsetRoundTrips)
{
    // The offset is a quarter turn about y, large enough that a missing or doubled offset would
    // show in the axes below.
    Quaternion quarter;
    Quaternion::createFromAxisAngle(Vec3(0, 1, 0), static_cast<float>(M_PI / 2), &quarter);
    Node* node = bodyNode(Vec3(0, 5, 0), nullptr, quarter);
    Physics3DComponent* component = componentOf(node);
    component->syncNodeToPhysics();
    // The body's x axis is the node's turned back by 90 degrees about y.
    const Mat4 body = objectOf(node)->getWorldTransform();
    // A turn by t about y takes the x axis to (cos t, 0, -sin t). For t = -90 degrees that is (0,
    // 0, 1), hence 0 in element 0 and 1 in element 2.
    EXPECT_NEAR(body.m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(body.m[2], 1.0f, 1e-5f);
    component->syncPhysicsToNode();
    const Quaternion back = node->getRotationQuat();
    // A quaternion and its negative are the same rotation, so the identity may come back with w as
    // 1 or -1.
    EXPECT_NEAR(std::fabs(back.w), 1.0f, 1e-5f);
    EXPECT_NEAR(node->getPosition3D().y, 5.0f, 1e-5f);
}

TEST_F(Physics3DComponentTest, AChildIsSynchronisedBeforeItsParent)
{
    Node* parent = bodyNode(Vec3(0, 5, 0));
    Node* child = bodyNode(Vec3(1, 0, 0), parent);
    Node* other = bodyNode(Vec3(9, 5, 0));
    // Components are listed in the reverse of the order they entered: parent, child, other gives
    // other, child, parent. A child enters after its parent here and so stands before it.
    const auto& list = WorldPeek::components(world);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], componentOf(other));
    EXPECT_EQ(list[1], componentOf(child));
    EXPECT_EQ(list[2], componentOf(parent));
}

TEST_F(Physics3DComponentTest, SyncFlagsChooseTheCopyDirections)
{
    // Bit 1 of the flag copies the node to the body and bit 2 the body to the node; 3 does both
    // and 0 neither.
    struct Case {
        int flag;
        bool bodyFollowsNode;
        bool nodeFollowsBody;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        Node* node = bodyNode(Vec3(0, 5, 0));
        componentOf(node)->setSyncFlag(c.flag);
        // Only the node moves, in x, while gravity moves only the body, in y. Each axis therefore
        // tells of one copy direction: body x near 3 for the first, node y below 5 for the second.
        node->setPosition3D(Vec3(3, 5, 0));
        world->stepSimulate(0.1f);
        const Vec3 body = positionOf(objectOf(node));
        EXPECT_EQ(std::fabs(body.x - 3) < 1e-4f, c.bodyFollowsNode) << "flag " << c.flag;
        EXPECT_EQ(node->getPosition3D().y < 5.0f, c.nodeFollowsBody) << "flag " << c.flag;
        // Takes this case's body out of the world, so that the next one, made at the same place,
        // does not collide with it.
        node->removeFromParent();
    }
}

TEST_F(Physics3DComponentTest, ExitThenEnterLeavesTheObjectOut)
{
    Node* node = bodyNode(Vec3(0, 5, 0));
    // Keeps the node, and with it the component and body, alive while it has no parent.
    node->retain();
    Physics3DObject* object = objectOf(node);
    node->removeFromParent();
    EXPECT_TRUE(WorldPeek::objects(world).empty());
    EXPECT_TRUE(WorldPeek::components(world).empty());
    // The object still names its world after leaving the list, so getPhysicsWorld does not tell
    // whether it is being simulated.
    EXPECT_EQ(object->getPhysicsWorld(), world);
    scene->addChild(node);
    EXPECT_TRUE(WorldPeek::objects(world).empty());
    // Enabling puts the object back but not the component: the list of components stays empty
    // below.
    componentOf(node)->setEnabled(true);
    EXPECT_EQ(WorldPeek::objects(world).size(), 1u);
    EXPECT_TRUE(WorldPeek::components(world).empty());
    node->release();
}

TEST_F(Physics3DComponentTest, AZeroScaleNodeIsNotSynchronised)
{
    Node* node = bodyNode(Vec3(0, 5, 0));
    Node* child = bodyNode(Vec3(1, 0, 0), node);
    // A zero scale has no inverse and its axes have no direction, so normalising them would divide
    // by zero. The child inherits this through its parent's transform.
    node->setScale(0);
    world->stepSimulate(0.1f);
    for (Node* n : {node, child}) {
        const Mat4 body = objectOf(n)->getWorldTransform();
        for (float v : body.m)
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_TRUE(std::isfinite(n->getPosition3D().y));
    }
}

TEST_F(Physics3DComponentTest, ADestroyedComponentLeavesTheWorldList)
{
    Node* node = bodyNode(Vec3(0, 5, 0));
    Physics3DComponent* component = componentOf(node);
    // Out of the node without an exit: only the destructor can leave.
    node->removeComponent(component);
    // The pool held the last reference, so the component is destroyed here. A pointer left in the
    // world's list would be used by the step below.
    pool.clear();
    EXPECT_TRUE(WorldPeek::components(world).empty());
    world->stepSimulate(0.1f);
}

TEST_F(Physics3DComponentTest, TheDirectorsFrameSteps2DThen3D)
{
    // The 2D world moves the node, then the 3D step copies it to the body.
    Node* node = bodyNode(Vec3(0, 5, 0));
    // With the node-to-body direction alone, the falling 3D body cannot write its position back
    // over the 2D motion.
    componentOf(node)->setSyncFlag(1);
    PhysicsBody* body2d = PhysicsBody::createCircle(1);
    body2d->setGravityEnable(false);
    // 60 units a second is one unit per frame of 1/60 s.
    body2d->setVelocity(Vec2(60, 0));
    node->setPhysicsBody(body2d);
    ASSERT_TRUE(scene->getPhysicsWorld()->isAutoStep());
    director->mainLoop(1.0f / 60.0f);
    director->mainLoop(1.0f / 60.0f);
    EXPECT_GT(node->getPositionX(), 0.5f);
    // The two agree only if the 3D step comes after the 2D one; in the other order the body would
    // trail by a frame's motion.
    EXPECT_NEAR(positionOf(objectOf(node)).x, node->getPositionX(), 1e-3f);
}

// ---- constraints ----

TEST_F(Physics3DTest, ConstraintTypesAndMissingBodies)
{
    Physics3DRigidBody* a = box(1, Vec3());
    Physics3DRigidBody* b = box(1, Vec3(2, 0, 0));
    // Built with new instead of create, so it was never set up from a description; the factories
    // below treat it like a null body.
    auto* plainBody = new Physics3DRigidBody();
    const Mat4 frame;
    struct Case {
        Physics3DConstraint* made;
        int type;
    };
    const Case made[] = {
        {Physics3DPointToPointConstraint::create(a, b, Vec3(), Vec3()), 1},
        {Physics3DPointToPointConstraint::create(a, Vec3()), 1},
        {Physics3DHingeConstraint::create(a, b, frame, frame), 2},
        {Physics3DHingeConstraint::create(a, b, Vec3(), Vec3(), Vec3(0, 1, 0), Vec3(0, 1, 0)), 2},
        {Physics3DHingeConstraint::create(a, frame), 2},
        {Physics3DHingeConstraint::create(a, Vec3(), Vec3(0, 1, 0)), 2},
        {Physics3DSliderConstraint::create(a, b, frame, frame, true), 3},
        {Physics3DConeTwistConstraint::create(a, b, frame, frame), 4},
        {Physics3DConeTwistConstraint::create(a, frame), 4},
        {Physics3D6DofConstraint::create(a, b, frame, frame, true), 5},
        {Physics3D6DofConstraint::create(b, frame, true), 5},
    };
    for (const Case& c : made) {
        ASSERT_NE(c.made, nullptr) << c.type;
        EXPECT_EQ(c.made->getConstraintType(), c.type);
        EXPECT_NE(c.made->getbtContraint(), nullptr);
    }
    // Entry 10 is the six-degree constraint made from one body. It takes that body as B and leaves
    // A null, so the order of the table matters here.
    EXPECT_EQ(made[10].made->getBodyA(), nullptr);
    EXPECT_EQ(made[10].made->getBodyB(), b);

    const Physics3DConstraint* missing[] = {
        Physics3DPointToPointConstraint::create(nullptr, Vec3()),
        Physics3DPointToPointConstraint::create(a, nullptr, Vec3(), Vec3()),
        Physics3DPointToPointConstraint::create(plainBody, Vec3()),
        Physics3DHingeConstraint::create(nullptr, frame),
        Physics3DHingeConstraint::create(a, plainBody, frame, frame),
        Physics3DSliderConstraint::create(a, nullptr, frame, frame, true),
        Physics3DConeTwistConstraint::create(nullptr, frame),
        Physics3D6DofConstraint::create(nullptr, frame, true),
    };
    for (const Physics3DConstraint* c : missing)
        EXPECT_EQ(c, nullptr);
    plainBody->release();

    auto* plain = new Physics3DHingeConstraint();
    EXPECT_EQ(plain->getConstraintType(), 2);
    EXPECT_EQ(plain->getHingeAngle(), 0.0f);
    EXPECT_FALSE(plain->isEnabled());
    world->addPhysics3DConstraint(plain);
    world->removePhysics3DConstraint(plain);
    world->addPhysics3DConstraint(nullptr);
    // Neither creating constraints on the body nor adding an uninitialised or null one to the
    // world puts anything in its list.
    EXPECT_EQ(a->getConstraintCount(), 0u);
    plain->release();
}

TEST_F(Physics3DTest, TheWorldRegistersConstraintsWithTheirBodies)
{
    Physics3DRigidBody* a = box(1, Vec3());
    Physics3DRigidBody* b = box(1, Vec3(2, 0, 0));
    world->addPhysics3DObject(a);
    world->addPhysics3DObject(b);
    // Both pivots are the world point (1, 0, 0): 0 + 1 from a, 2 - 1 from b. The joint starts out
    // satisfied.
    auto* joint = Physics3DPointToPointConstraint::create(a, b, Vec3(1, 0, 0), Vec3(-1, 0, 0));
    // Keeps the joint through its removal, so that it can be added a second time.
    joint->retain();
    world->addPhysics3DConstraint(joint);
    EXPECT_EQ(a->getConstraintCount(), 1u);
    EXPECT_EQ(b->getConstraintCount(), 1u);
    EXPECT_EQ(WorldPeek::bt(world)->getNumConstraints(), 1);
    world->removePhysics3DConstraint(joint);
    EXPECT_EQ(a->getConstraintCount(), 0u);
    EXPECT_EQ(b->getConstraintCount(), 0u);
    EXPECT_EQ(WorldPeek::bt(world)->getNumConstraints(), 0);
    // Added again, it goes with the bodies' own removal from the world.
    world->addPhysics3DConstraint(joint);
    joint->release();
    pool.clear();
    world->removeAllPhysics3DConstraints();
    EXPECT_EQ(WorldPeek::bt(world)->getNumConstraints(), 0);
}

TEST_F(Physics3DTest, ConeTwistMotorImpulseNormalisation)
{
    auto* cone = Physics3DConeTwistConstraint::create(box(1, Vec3()), Mat4());
    auto* bt = static_cast<btConeTwistConstraint*>(cone->getbtContraint());
    cone->setMaxMotorImpulseNormalized(0.5f);
    EXPECT_TRUE(bt->isMaxMotorImpulseNormalized());
    // The value is the same 0.5 as before, so only the flag shows that this setter switches
    // normalisation off again.
    cone->setMaxMotorImpulse(0.5f);
    EXPECT_FLOAT_EQ(bt->getMaxMotorImpulse(), 0.5f);
    EXPECT_FALSE(bt->isMaxMotorImpulseNormalized());
}

TEST_F(Physics3DTest, APoweredHingeTurnsItsBody)
{
    Physics3DRigidBodyDescription description;
    description.mass = 1;
    description.shape = Physics3DShape::createBox(Vec3(1, 1, 1));
    description.disableSleep = true;
    Physics3DRigidBody* body = Physics3DRigidBody::create(&description);
    // Without gravity the motor is the only thing that moves the body.
    world->setGravity(Vec3());
    world->addPhysics3DObject(body);
    auto* hinge = Physics3DHingeConstraint::create(body, Vec3(), Vec3(0, 1, 0));
    world->addPhysics3DConstraint(hinge);
    hinge->enableAngularMotor(true, 2.0f, 10.0f);
    EXPECT_TRUE(hinge->getEnableAngularMotor());
    EXPECT_FLOAT_EQ(hinge->getMotorTargetVelosity(), 2.0f);
    for (int i = 0; i < 15; ++i)
        world->stepSimulate(1.0f / 60.0f);
    EXPECT_NEAR(body->getAngularVelocity().y, 2.0f, 0.05f);
    // 15 steps of 1/60 s at 2 radians a second make 0.5 radians; 0.3 leaves room for the motor's
    // start. The sign depends on how the hinge measures its angle.
    EXPECT_GT(std::fabs(hinge->getHingeAngle()), 0.3f);
    world->removePhysics3DConstraint(hinge);
}

TEST_F(Physics3DTest, FramesAndLimitsReadBack)
{
    Physics3DRigidBody* a = box(1, Vec3());
    Physics3DRigidBody* b = box(1, Vec3(2, 0, 0));
    const Mat4 frameA = translation(1, 0, 0);
    const Mat4 frameB = translation(-1, 0.5f, 0);
    auto* hinge = Physics3DHingeConstraint::create(a, b, frameA, frameB);
    EXPECT_NEAR(hinge->getAFrame().m[12], 1.0f, 1e-6f);
    EXPECT_NEAR(hinge->getFrameOffsetB().m[13], 0.5f, 1e-6f);
    hinge->setLimit(-0.5f, 0.5f);
    EXPECT_NEAR(hinge->getLowerLimit(), -0.5f, 1e-5f);
    EXPECT_NEAR(hinge->getUpperLimit(), 0.5f, 1e-5f);

    auto* slider = Physics3DSliderConstraint::create(a, b, frameA, frameB, true);
    EXPECT_NEAR(slider->getFrameOffsetA().m[12], 1.0f, 1e-6f);
    slider->setSoftnessOrthoAng(0.25f);
    slider->setDampingLimLin(0.75f);
    EXPECT_FLOAT_EQ(slider->getSoftnessOrthoAng(), 0.25f);
    EXPECT_FLOAT_EQ(slider->getDampingLimLin(), 0.75f);
    EXPECT_TRUE(slider->getUseLinearReferenceFrameA());

    auto* cone = Physics3DConeTwistConstraint::create(a, b, frameA, frameB);
    cone->setFrames(frameB, frameA);
    // Only frameB has a y offset, so 0.5 here proves that the frames were exchanged.
    EXPECT_NEAR(cone->getAFrame().m[13], 0.5f, 1e-6f);

    auto* six = Physics3D6DofConstraint::create(a, b, frameA, frameB, true);
    six->setLinearLowerLimit(Vec3(-1, -2, -3));
    six->setLinearUpperLimit(Vec3(1, 2, 3));
    EXPECT_EQ(six->getLinearLowerLimit(), Vec3(-1, -2, -3));
    // Axes 0 to 2 are linear and 3 to 5 angular. Axis 0 is limited as its lower bound is below its
    // upper one; 6 and -1 are no axes and answer false.
    EXPECT_TRUE(six->isLimited(0));
    EXPECT_FALSE(six->isLimited(6));
    EXPECT_FALSE(six->isLimited(-1));
    auto* point = Physics3DPointToPointConstraint::create(a, Vec3(0.5f, 0, 0));
    EXPECT_EQ(point->getPivotPointInA(), Vec3(0.5f, 0, 0));
}

} // namespace physics3d_test
} // namespace veved2d
