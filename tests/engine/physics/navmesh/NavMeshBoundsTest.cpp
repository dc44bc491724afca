// Parameters a script may set without limit: huge, infinite or NaN radii,
// ranges, speeds and heights reach the crowd and the tile cache bounded,
// with a log line, and the mesh keeps updating.

#include "NavMeshTestFixture.h"
#include "support/LogCapture.h"

#include <cmath>
#include <limits>

namespace veved2d {
namespace navmesh_test {

namespace {
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST_F(NavMeshTest, HugeAgentParametersAreBoundedForTheCrowd)
{
    struct Case {
        const char* what;
        void (*set)(NavMeshAgentParameters&);
    };
    // NaN fails every ordered comparison, so a bare `> limit` test would let it pass; the negative
    // infinity tries the lower end.
    const Case cases[] = {
        {"collision range", [](NavMeshAgentParameters& p) { p.collisionQueryRange = 1e30f; }},
        // in the int range: the neighbour grid would scan some 10^10 cells per agent and update
        {"large collision range", [](NavMeshAgentParameters& p) { p.collisionQueryRange = 1e5f; }},
        {"radius", [](NavMeshAgentParameters& p) { p.radius = 1e30f; }},
        {"infinite speed", [](NavMeshAgentParameters& p) { p.maxSpeed = kInf; p.maxAcceleration = kInf; }},
        {"NaN radius and range", [](NavMeshAgentParameters& p) { p.radius = kNaN; p.collisionQueryRange = kNaN; }},
        {"path range", [](NavMeshAgentParameters& p) { p.pathOptimizationRange = -kInf; }},
    };
    // Detour's crowd sets its query half extent to twice the largest agent radius, so half of it
    // gives that radius back: an extent of 1.2 means a radius of 0.6.
    const float maxRadius = mesh->getCrowd()->getQueryHalfExtents()[0] * 0.5f;
    for (const Case& c : cases) {
        NavMeshAgentParameters p;
        c.set(p);
        Node* node = nodeAt(Vec3(2, 0, 2));
        NavMeshAgent* agent = NavMeshAgent::create(p);
        // Both the component and the enter hook run inside the capture, because the out-of-range
        // line is logged as the agent joins the crowd.
        const std::string added = testsupport::logOf([&] {
            node->addComponent(agent);
            agent->onEnter();
        });
        EXPECT_NE(added.find("NavMeshAgent: parameters out of range"), std::string::npos) << c.what;
        agent->move(Vec3(8, 0, 8));
        const std::string stepped = testsupport::logOf([&] { frames(5); });
        const dtCrowdAgent* crowd = crowdAgent(agent);
        ASSERT_NE(crowd, nullptr) << c.what;
        EXPECT_TRUE(std::isfinite(crowd->params.radius) && crowd->params.radius <= 4 * maxRadius) << c.what;
        // The cells scanned grow with the square of the range, so this ceiling is what keeps an
        // update short.
        EXPECT_LE(crowd->params.collisionQueryRange, 48 * maxRadius) << c.what;
        EXPECT_TRUE(std::isfinite(crowd->params.maxSpeed) && std::isfinite(crowd->params.pathOptimizationRange))
            << c.what;
        EXPECT_TRUE(std::isfinite(node->getPosition3D().x) && std::isfinite(node->getPosition3D().z)) << c.what;
        EXPECT_LE(testsupport::lineCount(stepped), 1) << c.what << ": logged once per change, not per frame";
        // The next case starts at the same spot, so this agent leaves first.
        node->removeFromParent();
        frames(1);
    }
}

TEST_F(NavMeshTest, ASetterAfterTheAddIsBoundedToo)
{
    NavMeshAgent* agent = agentAt(Vec3(2, 0, 2));
    // The setter takes the value as it is; the bound is applied when a frame passes it to the
    // crowd, which is why the log is captured around frames.
    agent->setRadius(1e30f);
    const std::string log = testsupport::logOf([&] { frames(2); });
    EXPECT_NE(log.find("radius 1e+30"), std::string::npos) << log;
    EXPECT_LT(crowdAgent(agent)->params.radius, 10.0f);
    EXPECT_EQ(agent->getRadius(), 1e30f) << "the agent keeps what it was given";
    agent->setRadius(0.5f);
    EXPECT_EQ("", testsupport::logOf([&] { frames(2); }));
    EXPECT_FLOAT_EQ(crowdAgent(agent)->params.radius, 0.5f);
}

TEST_F(NavMeshTest, HugeObstaclesAreBoundedForTheTileCache)
{
    // Cell size times cells per side is the width of a tile in world units, the measure for the
    // radius limit below.
    const float tile = mesh->getTileCache()->getParams()->cs * mesh->getTileCache()->getParams()->width;
    const struct {
        float radius, height;
    } cases[] = {{1e30f, 2.0f}, {1e5f, 2.0f}, {2.0f, 1e30f}, {kInf, kNaN}, {kNaN, -5.0f}};
    // NaN is not equal to itself, so EXPECT_EQ on the getters would fail for the NaN cases.
    const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    for (const auto& c : cases) {
        for (const int flag : {1, 2, 3}) {
            NavMeshObstacle* obstacle = nullptr;
            const std::string log = testsupport::logOf([&] {
                obstacle = obstacleAt(Vec3(6, 0, 6), c.radius, c.height);
                obstacle->setSyncFlag(flag);
            });
            EXPECT_NE(log.find("NavMeshObstacle: radius"), std::string::npos) << c.radius << " " << c.height;
            frames(3);
            // The getters give back what was set, in every sync mode.
            EXPECT_TRUE(same(obstacle->getRadius(), c.radius)) << obstacle->getRadius() << " flag " << flag;
            EXPECT_TRUE(same(obstacle->getHeight(), c.height)) << obstacle->getHeight() << " flag " << flag;
            const dtTileCacheObstacle* live = mesh->getTileCache()->getObstacleByRef(obstacle->getObstacleID());
            ASSERT_NE(live, nullptr);
            EXPECT_LE(live->cylinder.radius, 2 * tile);
            // The cases hold NaN and -5 as heights, so this covers both the finite and the lower
            // bound.
            EXPECT_TRUE(std::isfinite(live->cylinder.height) && live->cylinder.height >= 0);
            // A removed and re-added obstacle would get a new reference. That would happen on each
            // frame if a change were detected by comparing the set radius with the bounded one, or
            // NaN with itself.
            const dtObstacleRef id = obstacle->getObstacleID();
            EXPECT_EQ("", testsupport::logOf([&] { frames(2); })) << "a still obstacle is not added again";
            EXPECT_EQ(id, obstacle->getObstacleID());
            obstacle->getOwner()->removeFromParent();
            // Detour's tile cache queues removals and handles them in its update, so frames must
            // pass before the next obstacle takes the place.
            frames(2);
        }
    }
}

} // namespace navmesh_test
} // namespace veved2d
