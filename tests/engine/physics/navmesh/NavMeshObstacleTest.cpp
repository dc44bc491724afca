/*
 * Checks obstacles, agents, path queries and mesh ownership by stepping a scene by hand and
 * reading the Detour tile cache and crowd directly. A test places components on nodes, changes
 * something, runs frames and then compares ids, positions or reference counts. An obstacle's id
 * stands for one entry of the tile cache, so a new id means the entry was removed and added again,
 * and an unchanged id that it was left alone. Changes made between steps reach the tile cache
 * through later steps, which is why the number of frames before a check matters.
 */
#include "NavMeshTestFixture.h"

#include <DetourTileCache.h>

#include <algorithm>
#include <cmath>

namespace veved2d {
namespace navmesh_test {
namespace {

// Looks the entry up through the component's current id, so call it afresh after each step instead
// of keeping the pointer. An entry in the empty state counts as absent, just like an id the cache
// no longer resolves.
const dtTileCacheObstacle* live(NavMesh* mesh, NavMeshObstacle* obstacle)
{
    if (obstacle->getObstacleID() == NavMeshObstacle::kNoObstacle)
        return nullptr;
    const dtTileCacheObstacle* ob = mesh->getTileCache()->getObstacleByRef(obstacle->getObstacleID());
    return ob && ob->state != DT_OBSTACLE_EMPTY ? ob : nullptr;
}

TEST_F(NavMeshTest, ObstacleFollowsItsNodeAlongX)
{
    NavMeshObstacle* obstacle = obstacleAt(Vec3(6, 0, 6), 1.0f);
    EXPECT_EQ(obstacle->getName(), "___NavMeshObstacleComponent___");
    frames(1);
    const dtObstacleRef first = obstacle->getObstacleID();
    ASSERT_NE(live(mesh, obstacle), nullptr);
    // Processed means the tiles the obstacle touches have been rebuilt, so a single step was
    // enough here for both the request and the rebuild.
    EXPECT_EQ(live(mesh, obstacle)->state, DT_OBSTACLE_PROCESSED);
    obstacle->getOwner()->setPosition3D(Vec3(7.5f, 0, 6));
    frames(1);
    EXPECT_NE(obstacle->getObstacleID(), first) << "removed and added again";
    ASSERT_NE(live(mesh, obstacle), nullptr);
    EXPECT_FLOAT_EQ(live(mesh, obstacle)->cylinder.pos[0], 7.5f);
    EXPECT_FLOAT_EQ(live(mesh, obstacle)->cylinder.pos[2], 6.0f);
    // The id to compare with is taken one step after the move, and two more steps with the node at
    // rest must keep it. Adding the obstacle again on each frame would show up here as a changed
    // id.
    frames(1);
    const dtObstacleRef settled = obstacle->getObstacleID();
    frames(2);
    EXPECT_EQ(obstacle->getObstacleID(), settled) << "a still node leaves its obstacle alone";
}

TEST_F(NavMeshTest, NewRadiusRecreatesTheObstacle)
{
    NavMeshObstacle* obstacle = obstacleAt(Vec3(6, 0, 6), 1.0f);
    frames(1);
    const dtObstacleRef first = obstacle->getObstacleID();
    obstacle->setRadius(1.5f);
    // Until the next step the tile cache still holds the cylinder of radius 1, so code reading the
    // id right after the setter gets the old entry.
    EXPECT_EQ(obstacle->getObstacleID(), first) << "stored only";
    frames(1);
    EXPECT_NE(obstacle->getObstacleID(), first);
    ASSERT_NE(live(mesh, obstacle), nullptr);
    EXPECT_FLOAT_EQ(live(mesh, obstacle)->cylinder.radius, 1.5f);
}

// With this flag the copy runs the other way: the obstacle's place in the tile cache wins, and
// moving the node to (9, 0, 9) is undone without a new entry.
TEST_F(NavMeshTest, WithFlagTwoTheNodeFollowsTheObstacle)
{
    NavMeshObstacle* obstacle = obstacleAt(Vec3(6, 0, 6), 1.0f);
    obstacle->setSyncFlag(2);
    frames(1);
    const dtObstacleRef first = obstacle->getObstacleID();
    obstacle->getOwner()->setPosition3D(Vec3(9, 0, 9));
    frames(2);
    EXPECT_EQ(obstacle->getObstacleID(), first);
    EXPECT_FLOAT_EQ(live(mesh, obstacle)->cylinder.pos[0], 6.0f);
    EXPECT_EQ(obstacle->getOwner()->getPosition3D(), Vec3(6, 0, 6)) << "put back where the obstacle is";
}

// Sends an agent along the same line, x 2 to 10 at z 4, once with the way free and once with an
// obstacle in the middle, and compares how far it strays sideways.
TEST_F(NavMeshTest, AnAgentDetoursRoundAnObstacle)
{
    auto widestDetour = [&](bool withObstacle) {
        NavMeshObstacle* obstacle = withObstacle ? obstacleAt(Vec3(6, 0, 4), 1.0f) : nullptr;
        // Gives the tile cache time to cut the obstacle out of the mesh before the agent asks for
        // its way.
        frames(2);
        NavMeshAgent* agent = agentAt(Vec3(2, 0, 4));
        agent->move(Vec3(10, 0, 4));
        float widest = 0;
        for (int i = 0; i < 60; ++i) {
            frames(1);
            // The line runs along x at z 4, so the distance of z from 4 is the whole sideways
            // detour.
            widest = std::max(widest, std::fabs(agent->getOwner()->getPosition3D().z - 4.0f));
        }
        const Vec3 end = agent->getOwner()->getPosition3D();
        // Without this check an agent that never moved would pass the free run with a detour of 0.
        EXPECT_NEAR(end.x, 10.0f, 0.3f) << "arrives, obstacle " << withObstacle;
        agent->getOwner()->removeFromParent();
        if (obstacle)
            obstacle->getOwner()->removeFromParent();
        // Steps after the removal let the obstacle leave the tiles, so the next run starts on a
        // clear mesh.
        frames(2);
        return widest;
    };
    // The bound of 1.2 lies beyond the obstacle's radius of 1, so an agent whose centre merely
    // skirts the cylinder fails.
    EXPECT_LT(widestDetour(false), 0.2f);
    EXPECT_GT(widestDetour(true), 1.2f) << "round the obstacle's radius and its own";
}

TEST_F(NavMeshTest, AHundredObstaclesAddedInOneFrameAllReachTheCache)
{
    std::vector<NavMeshObstacle*> obstacles;
    // A grid of ten by ten, 2.2 apart: i = 37 lands in column 7, row 3, at x 16.4 and z 7.6. With
    // radius 0.3 the cylinders stay 1.6 apart and never overlap.
    for (int i = 0; i < 100; ++i)
        obstacles.push_back(obstacleAt(Vec3(1.0f + (i % 10) * 2.2f, 0, 1.0f + (i / 10) * 2.2f), 0.3f));
    int refused = 0;
    // The helper enters each obstacle at once with no step in between, so the first 64 fill the
    // request queue and the other 36 are left without an id.
    for (NavMeshObstacle* o : obstacles)
        refused += o->getObstacleID() == NavMeshObstacle::kNoObstacle;
    EXPECT_EQ(refused, 100 - 64) << "the tile cache takes 64 requests per update";
    // These steps must also bring in the 36 refused obstacles, which have to ask again by
    // themselves.
    frames(4);
    for (NavMeshObstacle* o : obstacles)
        ASSERT_NE(live(mesh, o), nullptr);
    // And all move at once.
    for (NavMeshObstacle* o : obstacles)
        o->getOwner()->setPosition3D(o->getOwner()->getPosition3D() + Vec3(0.5f, 0, 0));
    // A move takes a removal and an add, so 100 moves make 200 requests. At 64 per update that
    // needs at least four updates, and six steps leave some room.
    frames(6);
    for (NavMeshObstacle* o : obstacles) {
        ASSERT_NE(live(mesh, o), nullptr);
        EXPECT_FLOAT_EQ(live(mesh, o)->cylinder.pos[0], o->getOwner()->getPosition3D().x);
    }
    // The list can hold null slots, so its size proves nothing. Counting the filled ones shows
    // that no obstacle was lost or entered twice while requests were being refused.
    int inSlots = 0;
    for (NavMeshObstacle* o : mesh->getObstacles())
        inSlots += o != nullptr;
    EXPECT_EQ(inSlots, 100);
}

TEST_F(NavMeshTest, LeavingTheSceneTakesTheObstacleOut)
{
    NavMeshObstacle* obstacle = obstacleAt(Vec3(6, 0, 6), 1.0f);
    // Keeps the component readable after its node has been taken out of the scene.
    obstacle->retain();
    frames(1);
    const dtObstacleRef id = obstacle->getObstacleID();
    obstacle->getOwner()->removeFromParent();
    // The component forgets its id and cache at once, while the tile cache itself is checked after
    // the next step, when the removal has been carried out.
    EXPECT_EQ(obstacle->getObstacleID(), NavMeshObstacle::kNoObstacle);
    EXPECT_EQ(obstacle->getTileCache(), nullptr);
    frames(1);
    EXPECT_EQ(mesh->getTileCache()->getObstacleByRef(id), nullptr);
    for (NavMeshObstacle* slot : mesh->getObstacles())
        EXPECT_EQ(slot, nullptr);
    obstacle->release();
}

TEST_F(NavMeshTest, FindPath)
{
    struct Case {
        const char* name;
        Vec3 start;
        Vec3 end;
    };
    // Straight along the floor.
    std::vector<Vec3> path;
    mesh->findPath(Vec3(2, 0, 2), Vec3(8, 0, 2), path);
    ASSERT_GE(path.size(), 2u);
    EXPECT_NEAR(path.front().x, 2.0f, 0.1f);
    EXPECT_NEAR(path.front().z, 2.0f, 0.1f);
    EXPECT_NEAR(path.back().x, 8.0f, 0.1f);
    EXPECT_NEAR(path.back().z, 2.0f, 0.1f);
    for (const Vec3& p : path)
        EXPECT_NEAR(p.z, 2.0f, 0.05f) << "a straight path";
    // A way of 6 units in steps of 0.5 gives 6 / 0.5 + 1 = 13 points, and the tolerance accepts 11
    // to 15.
    EXPECT_NEAR(path.size(), 6.0f / 0.5f + 1, 2) << "steps of 0.5";

    // Round the box, which stands from x 10 to 14 and z 10 to 14.
    path.clear();
    // The straight line at x 12 would cut the box in half. Its sides are 2 units away, so a way
    // round it must stray more than 2 from that line.
    mesh->findPath(Vec3(12, 0, 8), Vec3(12, 0, 16), path);
    ASSERT_GE(path.size(), 2u);
    EXPECT_NEAR(path.back().z, 16.0f, 0.1f);
    float widest = 0;
    for (const Vec3& p : path) {
        widest = std::max(widest, std::fabs(p.x - 12.0f));
        EXPECT_FALSE(p.x > 10 && p.x < 14 && p.z > 10 && p.z < 14 && p.y < 1.0f) << "through the box";
    }
    EXPECT_GT(widest, 2.0f);

    // Over the link to the platform: a jump from its start to its end.
    path.clear();
    mesh->findPath(Vec3(20, 0, 12), Vec3(28, 1, 12), path);
    ASSERT_GE(path.size(), 2u);
    EXPECT_NEAR(path.back().x, 28.0f, 0.1f);
    EXPECT_NEAR(path.back().y, 1.0f, 0.3f);
    bool jumped = false;
    // Walked points lie about 0.5 apart, so a gap of more than 3 along x can come from the link
    // alone.
    for (size_t i = 1; i < path.size(); ++i)
        jumped |= path[i].x - path[i - 1].x > 3.0f;
    EXPECT_TRUE(jumped);

    // Off the mesh: nothing.
    for (const Case& c : std::vector<Case>{{"end far off", Vec3(2, 0, 2), Vec3(100, 0, 100)},
                                           {"start far off", Vec3(-50, 0, 2), Vec3(8, 0, 2)}}) {
        // The vector still holds the route to the platform, which would hide whether the failed
        // query gave any points.
        path.clear();
        mesh->findPath(c.start, c.end, path);
        EXPECT_TRUE(path.empty()) << c.name;
    }
}

TEST_F(NavMeshTest, SceneRetainsAndReleasesItsMeshAndDebugCamera)
{
    NavMesh* other = NavMesh::create(navPath, geomPath);
    other->retain();
    // Counts are compared with this one and not with fixed numbers, as the autorelease pool may
    // hold a reference of its own.
    const unsigned int before = other->getReferenceCount();
    // Made by hand, so that its last release deletes it.
    auto* own = new Scene();
    own->init();
    own->setNavMesh(other);
    EXPECT_EQ(own->getNavMesh(), other);
    EXPECT_EQ(other->getReferenceCount(), before + 1);
    own->setNavMesh(other);
    EXPECT_EQ(other->getReferenceCount(), before + 1) << "the same mesh again changes nothing";
    Camera* camera = Camera::create();
    camera->retain();
    const unsigned int cameraBefore = camera->getReferenceCount();
    own->setNavMeshDebugCamera(camera);
    EXPECT_EQ(camera->getReferenceCount(), cameraBefore + 1);
    own->release();
    EXPECT_EQ(other->getReferenceCount(), before);
    EXPECT_EQ(camera->getReferenceCount(), cameraBefore);

    // Here the count is read before the scene goes, so setting null, and not the destructor, has
    // to give the reference back.
    own = new Scene();
    own->init();
    own->setNavMesh(other);
    own->setNavMesh(nullptr);
    EXPECT_EQ(other->getReferenceCount(), before);
    own->release();
    camera->release();
    other->release();
}

// Pins down the order of a step: the agent's pre-update with its move callback, then the crowd,
// then the post-update that copies the result to the node.
TEST_F(NavMeshTest, TheSceneStepRunsTheMeshUpdateInItsOrder)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    Node* node = agent->getOwner();
    std::vector<float> seenByHook;
    std::vector<float> afterStep;
    agent->move(Vec3(8, 0, 2), [&](NavMeshAgent* a, float) {
        // Before the crowd: the node is where the last post-update put it,
        // and the crowd agent where the node was.
        seenByHook.push_back(a->getOwner()->getPosition3D().x);
        EXPECT_FLOAT_EQ(crowdAgent(a)->npos[0], a->getOwner()->getPosition3D().x);
    });
    for (int i = 0; i < 5; ++i) {
        scene->stepPhysicsAndNavigation(0.1f);
        afterStep.push_back(node->getPosition3D().x);
        EXPECT_FLOAT_EQ(crowdAgent(agent)->npos[0], node->getPosition3D().x) << "post-update synced the node";
    }
    ASSERT_EQ(seenByHook.size(), 5u);
    // Starts at 1 because the first callback saw the starting position. From then on callback i
    // must see exactly what step i - 1 left behind.
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_FLOAT_EQ(seenByHook[i], afterStep[i - 1]);
        EXPECT_GT(afterStep[i], afterStep[i - 1]);
    }
}

} // namespace
} // namespace navmesh_test
} // namespace veved2d

namespace veved2d {
namespace navmesh_test {
namespace {

TEST_F(NavMeshTest, AMeshGoneBeforeItsComponentsLeavesThemOutsideIt)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    NavMeshObstacle* obstacle = obstacleAt(Vec3(6, 0, 6), 1.0f);
    agent->move(Vec3(8, 0, 2));
    frames(2);
    // The scene gives up its reference and the pool the last one, so the fixture's mesh pointer
    // must not be used after these two lines. The components live on, held by their nodes.
    scene->setNavMesh(nullptr);
    pool.clear();  // the mesh's last owner
    EXPECT_EQ(agent->getAgentID(), -1);
    EXPECT_EQ(agent->getCrowd(), nullptr);
    EXPECT_EQ(obstacle->getObstacleID(), NavMeshObstacle::kNoObstacle);
    EXPECT_EQ(obstacle->getTileCache(), nullptr);
    EXPECT_EQ(agent->getCurrentVelocity(), Vec3());
    // Called directly, as there is no mesh left to call them. Each has to cope with having no
    // crowd or tile cache, and so does the removal of the nodes below.
    agent->preUpdate(0.1f);
    agent->postUpdate(0.1f);
    obstacle->preUpdate(0.1f);
    obstacle->postUpdate(0.1f);
    agent->getOwner()->removeFromParent();
    obstacle->getOwner()->removeFromParent();
}

} // namespace
// Taken off a node that stays in the scene, an agent leaves the crowd and an
// obstacle the tile cache, as when the node exits.
TEST_F(NavMeshTest, ComponentsTakenOffANodeLeaveTheMesh)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    NavMeshObstacle* obstacle = obstacleAt(Vec3(6, 0, 6), 1.0f);
    frames(2);
    // The node's reference goes with the removal, so the test holds its own to read both
    // components afterwards.
    agent->retain();
    obstacle->retain();
    const dtObstacleRef id = obstacle->getObstacleID();
    ASSERT_NE(NavMeshObstacle::kNoObstacle, id);
    agent->getOwner()->removeComponent(agent);
    obstacle->getOwner()->removeComponent(obstacle);
    frames(2);
    EXPECT_EQ(-1, agent->getAgentID());
    EXPECT_EQ(nullptr, agent->getCrowd());
    EXPECT_EQ(nullptr, obstacle->getTileCache());
    // Either answer proves the removal: the old id no longer resolves, or it leads to an entry
    // marked empty.
    const dtTileCacheObstacle* left = mesh->getTileCache()->getObstacleByRef(id);
    EXPECT_TRUE(!left || left->state == DT_OBSTACLE_EMPTY);
    EXPECT_EQ(0, std::count(mesh->getAgents().begin(), mesh->getAgents().end(), agent)) << "nor its reference";
    EXPECT_EQ(0, std::count(mesh->getObstacles().begin(), mesh->getObstacles().end(), obstacle));
    agent->release();
    obstacle->release();
}

} // namespace navmesh_test
} // namespace veved2d
