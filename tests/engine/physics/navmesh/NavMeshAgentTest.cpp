/*
 * Tests agents that walk a navigation mesh as members of a Detour crowd while their scene nodes
 * follow. A typical test places an agent with agentAt, asks for a move, runs frames, then compares
 * views of it: the agent's getters, the node's transform and the crowd's own record from
 * crowdAgent. Parameters flow from agent to crowd and positions flow back to the node, so many
 * checks need a frame in between. Some later tests change the scene from inside a move callback,
 * which runs while the mesh is updating.
 */
#include "NavMeshTestFixture.h"

#include "engine/base/math/Quaternion.h"
#include "support/LogCapture.h"

#include <cmath>
#include <vector>

namespace veved2d {
namespace navmesh_test {
namespace {

float distanceXZ(const Vec3& a, const Vec3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Goes through a rotation matrix, so the tests can ask where the node's local +z points instead of
// comparing quaternions, where q and -q mean the same turn.
Vec3 rotated(const Quaternion& q, const Vec3& v)
{
    Mat4 m;
    Mat4::createRotation(q, &m);
    Vec3 out;
    m.transformVector(v, &out);
    return out;
}

// The agent has no node and no crowd here, so the getters must answer from its own parameters: the
// ID is -1, and velocity and link data come back as zero vectors.
TEST_F(NavMeshTest, NewAgentDefaults)
{
    NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParameters());
    EXPECT_FLOAT_EQ(agent->getRadius(), 0.6f);
    EXPECT_FLOAT_EQ(agent->getHeight(), 2.0f);
    EXPECT_FLOAT_EQ(agent->getMaxAcceleration(), 8.0f);
    EXPECT_FLOAT_EQ(agent->getMaxSpeed(), 3.5f);
    EXPECT_FLOAT_EQ(agent->getSeparationWeight(), 2.0f);
    EXPECT_EQ(agent->getParameters().updateFlags, 27);
    EXPECT_EQ(agent->getObstacleAvoidanceType(), 3);
    EXPECT_EQ(agent->getSyncFlag(), 3);
    EXPECT_EQ(agent->getAgentID(), -1);
    EXPECT_EQ(agent->getName(), "___NavMeshAgentComponent___");
    EXPECT_EQ(agent->getCurrentVelocity(), Vec3());
    const OffMeshLinkData link = agent->getCurrentOffMeshLinkData();
    EXPECT_EQ(link.startPosition, Vec3());
    EXPECT_EQ(link.endPosition, Vec3());
}

TEST_F(NavMeshTest, AgentWalksAndItsNodeFollows)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    ASSERT_GE(agent->getAgentID(), 0);
    Node* node = agent->getOwner();
    int calls = 0;
    float lastTime = -1;
    agent->move(Vec3(8, 0, 2), [&](NavMeshAgent* a, float time) {
        EXPECT_EQ(a, agent);
        ++calls;
        lastTime = time;
    });
    frames(1);
    const float firstX = node->getPosition3D().x;
    EXPECT_GT(firstX, 2.0f) << "the node follows the crowd after the first update";
    frames(40);
    EXPECT_LT(distanceXZ(node->getPosition3D(), Vec3(8, 0, 2)), 0.3f);
    EXPECT_NEAR(node->getPosition3D().y, 0.0f, 0.3f);
    // One call per frame, 1 + 40, and they go on after arrival: the 6 units take about 2 seconds
    // at the default 3.5 per second, while the last reported time is about 4.
    EXPECT_EQ(calls, 41);
    EXPECT_NEAR(lastTime, 4.0f, 0.05f) << "time since the move, the first frame's included at the request";
    EXPECT_EQ(agent->getState(), 1);
    // The node turned towards its walk, along +x from its forward +z.
    const Vec3 forward = rotated(node->getRotationQuat(), Vec3(0, 0, 1));
    EXPECT_GT(forward.x, 0.9f);
}

TEST_F(NavMeshTest, ParametersReachTheCrowdOnlyThroughNodeToAgentSync)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    frames(1);
    agent->setSyncFlag(2);
    agent->setMaxSpeed(5);
    frames(1);
    EXPECT_FLOAT_EQ(crowdAgent(agent)->params.maxSpeed, 3.5f);
    agent->setSyncFlag(1);
    frames(1);
    // The change made under flag 2 was not lost: the first frame with flag 1 delivers it without a
    // second call to the setter.
    EXPECT_FLOAT_EQ(crowdAgent(agent)->params.maxSpeed, 5.0f);
    agent->setRadius(0.4f);
    agent->setObstacleAvoidanceType(1);
    frames(1);
    EXPECT_FLOAT_EQ(crowdAgent(agent)->params.radius, 0.4f);
    EXPECT_EQ(crowdAgent(agent)->params.obstacleAvoidanceType, 1);
}

TEST_F(NavMeshTest, StopPauseResumeAndAMoveWhilePaused)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    Node* node = agent->getOwner();
    agent->move(Vec3(8, 0, 2));
    frames(3);
    agent->stop();
    EXPECT_EQ(agent->getState(), 0);
    frames(1);
    EXPECT_EQ(crowdAgent(agent)->state, 0);
    const float stopped = node->getPosition3D().x;
    frames(5);
    EXPECT_FLOAT_EQ(node->getPosition3D().x, stopped);
    // No new move is asked for: resume must continue to the target given before the stop.
    agent->resume();
    EXPECT_EQ(agent->getState(), 1);
    frames(5);
    EXPECT_GT(node->getPosition3D().x, stopped + 0.5f) << "walks again after resume";

    agent->pause();
    frames(1);
    agent->move(Vec3(4, 0, 8));
    frames(10);
    const Vec3 paused = node->getPosition3D();
    frames(5);
    EXPECT_EQ(node->getPosition3D(), paused) << "a move does not wake a paused agent";
    EXPECT_EQ(agent->getState(), 0);
    agent->resume();
    frames(40);
    EXPECT_LT(distanceXZ(node->getPosition3D(), Vec3(4, 0, 8)), 0.3f) << "then walks to the new destination";
}

TEST_F(NavMeshTest, AutoOrientationTurns)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    Node* node = agent->getOwner();
    frames(1);
    struct Case {
        const char* name;
        Vec3 velocity;
        Vec3 facing;  // the node's +z afterwards
    };
    // Facing is the velocity at unit length, whatever the speed: (2, 0, 2) has length 2.828 and
    // gives 0.7071 on both axes. The half turn is the delicate one, since the cross product of +z
    // and -z is zero and gives no axis to turn about.
    const std::vector<Case> cases = {
        {"a quarter turn about y", Vec3(1, 0, 0), Vec3(1, 0, 0)},
        {"opposite: half a turn about y", Vec3(0, 0, -2), Vec3(0, 0, -1)},
        {"straight ahead", Vec3(0, 0, 3), Vec3(0, 0, 1)},
        {"diagonal", Vec3(2, 0, 2), Vec3(0.7071f, 0, 0.7071f)},
    };
    // No frame runs from here on, so the crowd cannot overwrite the velocities written below;
    // syncToNode is called by hand and turns the node even with flag 0.
    agent->setSyncFlag(0);
    for (const Case& c : cases) {
        node->setRotationQuat(Quaternion());
        dtCrowdAgent* ag = mesh->getCrowd()->getEditableAgent(agent->getAgentID());
        ag->vel[0] = c.velocity.x;
        ag->vel[1] = c.velocity.y;
        ag->vel[2] = c.velocity.z;
        agent->syncToNode();
        const Quaternion q = node->getRotationQuat();
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w)) << c.name;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f) << c.name;
        const Vec3 facing = rotated(q, Vec3(0, 0, 1));
        EXPECT_NEAR(facing.x, c.facing.x, 1e-3f) << c.name;
        EXPECT_NEAR(facing.y, c.facing.y, 1e-3f) << c.name;
        EXPECT_NEAR(facing.z, c.facing.z, 1e-3f) << c.name;
    }
    const Quaternion quarter = [&] {
        node->setRotationQuat(Quaternion());
        dtCrowdAgent* ag = mesh->getCrowd()->getEditableAgent(agent->getAgentID());
        ag->vel[0] = 1;
        ag->vel[2] = 0;
        agent->syncToNode();
        return node->getRotationQuat();
    }();
    // Half of 90 degrees: y = sin 45 and w = cos 45, both 0.7071. The positive y fixes the
    // direction, from +z to +x.
    EXPECT_NEAR(quarter.y, std::sqrt(0.5f), 1e-4f) << "90 degrees about +y";
    EXPECT_NEAR(quarter.w, std::sqrt(0.5f), 1e-4f);

    // Below 0.3 in every component: no turn.
    node->setRotationQuat(Quaternion());
    dtCrowdAgent* ag = mesh->getCrowd()->getEditableAgent(agent->getAgentID());
    ag->vel[0] = 0.2f;
    ag->vel[1] = 0;
    ag->vel[2] = 0.2f;
    agent->syncToNode();
    // Exact equality, because below the threshold the rotation must be left alone and not
    // rewritten with a tiny turn.
    EXPECT_EQ(node->getRotationQuat(), Quaternion());
    // Off: no turn either.
    agent->setAutoOrientation(false);
    ag->vel[0] = 2;
    agent->syncToNode();
    EXPECT_EQ(node->getRotationQuat(), Quaternion());
}

TEST_F(NavMeshTest, OffMeshLinkCrossedAutomatically)
{
    NavMeshAgent* agent = agentAt(Vec3(21, 0, 12));
    Node* node = agent->getOwner();
    bool wasOnLink = false;
    // Being on the link lasts for just part of the walk, so the callback latches it with |=; a
    // check after the 60 frames would miss it.
    agent->move(Vec3(28, 1, 12), [&](NavMeshAgent* a, float) { wasOnLink |= a->isOnOffMeshLink(); });
    frames(60);
    EXPECT_TRUE(wasOnLink);
    EXPECT_LT(distanceXZ(node->getPosition3D(), Vec3(28, 1, 12)), 0.3f);
    EXPECT_NEAR(node->getPosition3D().y, 1.0f, 0.3f) << "on the platform";
}

TEST_F(NavMeshTest, OffMeshLinkHeldUntilCompletedAndItsDataInParentSpace)
{
    Node* parent = nodeAt(Vec3(1, 0, 0));
    NavMeshAgent* agent = agentAt(Vec3(20, 0, 12), parent);
    Node* node = agent->getOwner();
    OffMeshLinkData link;
    int onLinkFrames = 0;
    agent->move(Vec3(28, 1, 12), [&](NavMeshAgent* a, float) {
        if (!a->isOnOffMeshLink())
            return;
        // The first frame on the link switches automatic crossing off and takes the link data;
        // later frames just count. The switch thus has to work on an agent that has already
        // stepped on the link.
        if (onLinkFrames++ == 0) {
            a->setAutoTraverseOffMeshLink(false);
            link = a->getCurrentOffMeshLinkData();
        }
    });
    frames(60);
    ASSERT_GT(onLinkFrames, 30) << "held on the link";
    EXPECT_TRUE(agent->isOnOffMeshLink());
    // The link runs from (23, 0, 12) to (27, 1, 12) in the world; the
    // parent sits at x = 1.
    EXPECT_NEAR(link.startPosition.x, 22.0f, 0.35f);
    EXPECT_NEAR(link.startPosition.z, 12.0f, 0.35f);
    // 27 - 1 = 26; y stays 1 because the parent sits at height 0.
    EXPECT_NEAR(link.endPosition.x, 26.0f, 0.35f);
    EXPECT_NEAR(link.endPosition.y, 1.0f, 0.35f);

    // A move asked for on the link waits for its end.
    agent->move(Vec3(29, 1, 14));
    frames(3);
    EXPECT_TRUE(agent->isOnOffMeshLink());
    // The script carries the node over, then completes the link.
    node->setPosition3D(link.endPosition);
    // Positions set on the node are relative to its parent, as the link data is, so the end point
    // could be passed on unconverted. Completing takes effect at once, without a frame.
    agent->completeOffMeshLink();
    EXPECT_FALSE(agent->isOnOffMeshLink());
    frames(40);
    EXPECT_FALSE(agent->isOnOffMeshLink());
    Vec3 world;
    node->getNodeToWorldTransform().getTranslation(&world);
    EXPECT_LT(distanceXZ(world, Vec3(29, 1, 14)), 0.3f) << "the waiting move is served after the link";
}

TEST_F(NavMeshTest, The129thAgentIsRefused)
{
    std::vector<NavMeshAgent*> agents;
    // Rows of 16, 1.3 apart, just over two default radii (1.2), so neighbours do not overlap. The
    // last agent, i = 128, starts row 8 at (1, 0, 11.4).
    for (int i = 0; i < 129; ++i)
        agents.push_back(agentAt(Vec3(1.0f + (i % 16) * 1.3f, 0, 1.0f + (i / 16) * 1.3f)));
    int inSlots = 0;
    for (NavMeshAgent* slot : mesh->getAgents())
        inSlots += slot != nullptr;
    EXPECT_EQ(inSlots, 128);
    EXPECT_GE(agents[127]->getAgentID(), 0);
    EXPECT_EQ(agents[128]->getAgentID(), -1);
    EXPECT_EQ(agents[128]->getCrowd(), nullptr);
    frames(2);
    // Leaving frees the slot for the next.
    agents[3]->getOwner()->removeFromParent();
    EXPECT_EQ(agents[3]->getAgentID(), -1);
    // The node is already in the scene, so the hook is called by hand to make the refused agent
    // try again.
    agents[128]->onEnter();
    EXPECT_GE(agents[128]->getAgentID(), 0);
    // Adding one already in a slot does nothing.
    mesh->addNavMeshAgent(agents[128]);
    inSlots = 0;
    for (NavMeshAgent* slot : mesh->getAgents())
        inSlots += slot == agents[128];
    EXPECT_EQ(inSlots, 1);
}

// Removing the nodes drops the last references while the agent's own callback is on the stack, so
// the agent must be kept alive until the hook returns. Taking `other` out as well empties a second
// slot during the same update.
TEST_F(NavMeshTest, AnAgentRemovedByItsOwnCallbackIsHeldToTheEndOfItsHook)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    NavMeshAgent* other = agentAt(Vec3(4, 0, 4));
    pool.clear();  // the scene owns the nodes alone
    agent->move(Vec3(8, 0, 2), [&](NavMeshAgent* a, float) {
        a->getOwner()->removeFromParent();  // the node and the agent lose their last owners
        other->getOwner()->removeFromParent();
    });
    frames(2);
    for (NavMeshAgent* slot : mesh->getAgents())
        EXPECT_EQ(slot, nullptr);
}

TEST_F(NavMeshTest, AMoveCallbackMayTakeTheMeshOutOfTheScene)
{
    // The mesh that runs the callback is held until its update ends.
    NavMesh* other = NavMesh::create(navPath, geomPath);
    ASSERT_NE(other, nullptr);
    // `other` is handed to the scene in the second pass, and this reference keeps it valid until
    // the release at the end.
    other->retain();
    // The cast gives both list elements one type; a bare nullptr would stop the deduction. The
    // passes cover leaving the scene without a mesh and swapping in another.
    for (NavMesh* next : {static_cast<NavMesh*>(nullptr), other}) {
        scene->setNavMesh(NavMesh::create(navPath, geomPath));
        NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
        agentAt(Vec3(4, 0, 4));
        pool.clear();  // the scene owns the mesh alone
        agent->move(Vec3(8, 0, 2), [&](NavMeshAgent*, float) { scene->setNavMesh(next); });
        frames(2);
        EXPECT_EQ(scene->getNavMesh(), next);
        scene->removeAllChildren();
    }
    other->release();
}

// An update asked for inside a move callback, of the mesh or of the scene,
// is dropped with a line: no crowd update runs inside another.
TEST_F(NavMeshTest, AnUpdateInsideAMoveCallbackIsDropped)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    int calls = 0;
    agent->move(Vec3(8, 0, 2), [&](NavMeshAgent*, float) {
        ++calls;
        mesh->update(0.1f);
        scene->stepPhysicsAndNavigation(0.1f);
    });
    const std::string text = testsupport::logOf([&] { frames(5); });
    EXPECT_EQ(calls, 5);
    // Each call asks for two updates, and each refusal logs one line: 5 calls give 10.
    EXPECT_EQ(testsupport::lineCount(text), 2 * calls) << text;
}

// The crowd indexes 16 query filters and 8 avoidance kinds: a type past
// them is refused with a line where it enters, and the default or the held
// value stays, so the getter and the crowd agree.
TEST_F(NavMeshTest, AgentTypesPastTheCrowdsTablesAreRefused)
{
    struct Case {
        int given;
        int filter, avoidance; // what the crowd agent gets
    };
    // The same number is tried as both types. 8 is still a filter but no avoidance kind, so the
    // crowd gets 8 and the default 3; 16 is past both tables, so it gets 0 and 3. 255 is the
    // largest value an 8-bit unsigned char holds.
    const Case cases[] = {{0, 0, 0}, {7, 7, 7}, {8, 8, 3}, {15, 15, 3}, {16, 0, 3}, {255, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        NavMeshAgentParameters p;
        p.queryFilterType = static_cast<unsigned char>(c.given);
        p.obstacleAvoidanceType = static_cast<unsigned char>(c.given);
        NavMeshAgent* agent = nullptr;
        const std::string text = testsupport::logOf([&] { agent = NavMeshAgent::create(p); });
        // Each comparison adds 1 for a refused type: none for 7, one for 8, two for 16.
        EXPECT_EQ(testsupport::lineCount(text), (c.filter != c.given) + (c.avoidance != c.given));
        EXPECT_EQ(agent->getObstacleAvoidanceType(), c.avoidance);
        nodeAt(Vec3(2, 0, 2))->addComponent(agent);
        agent->onEnter();
        ASSERT_GE(agent->getAgentID(), 0);
        EXPECT_EQ(crowdAgent(agent)->params.queryFilterType, c.filter);
        EXPECT_EQ(crowdAgent(agent)->params.obstacleAvoidanceType, c.avoidance);
        agent->getOwner()->removeFromParent();
    }
    // the setter keeps the type it has; four agents refused kind 8 still
    // walk to their targets
    std::vector<NavMeshAgent*> walkers;
    for (int i = 0; i < 4; ++i) {
        NavMeshAgent* agent = agentAt(Vec3(2, 0, 2.0f + 2 * i));
        agent->setObstacleAvoidanceType(5);
        EXPECT_EQ(testsupport::lineCount(testsupport::logOf([&] { agent->setObstacleAvoidanceType(8); })), 1);
        EXPECT_EQ(agent->getObstacleAvoidanceType(), 5);
        agent->move(Vec3(20, 0, 2.0f + 2 * i));
        walkers.push_back(agent);
    }
    frames(150);
    for (NavMeshAgent* agent : walkers) {
        EXPECT_EQ(crowdAgent(agent)->params.obstacleAvoidanceType, 5);
        EXPECT_NEAR(agent->getOwner()->getPosition3D().x, 20, 0.3f);
    }
}

} // namespace
} // namespace navmesh_test
} // namespace veved2d
