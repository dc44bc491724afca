/*
 * Checks how particle beams and ribbon trails build and draw their point chains, from the ring
 * buffer underneath up to whole particle systems. The chain tests add points directly and compare
 * slots, vertices and indices with values worked out by hand. The beam and trail tests then go
 * through a render: prepare() creates the chain, a particle receives visual data that ties it to
 * one chain, updates move the points, and expiry gives the chain back. The remaining tests cover
 * limits and lifetimes: refused sizes, growth with the live particles, a replaced render, and a
 * render with no system or one that outlives it.
 */
#include "engine/scene3d/particles/renders/PUBeamRender.h"
#include "engine/scene3d/particles/renders/PUBillboardChain.h"
#include "engine/scene3d/particles/renders/PURibbonTrail.h"
#include "engine/scene3d/particles/renders/PURibbonTrailRender.h"

#include "PURenderGLSupport.h"
#include "support/LogCapture.h"
#include "support/Watchdog.h"

#include "engine/scene3d/particles/system/PUEmitterFactory.h"

#include <chrono>
#include <functional>
#include <memory>

namespace {

using namespace pu_render_test;
using veved2d::PUBeamRender;
using veved2d::PUBillboardChain;
using veved2d::PURibbonTrail;
using veved2d::PURibbonTrailRender;
using Element = PUBillboardChain::Element;

Element point(const Vec3& at, float width = 2.0f)
{
    return Element(at, width, 0.0f, Vec4(1, 1, 1, 1), veved2d::Quaternion());
}

TEST_F(PURenderGL, ChainRingBufferKeepsTheNewestPoints)
{
    // Three points for each of two chains. The loop fills chain 0 past its limit, while chain 1
    // stays untouched for the checks at the end.
    PUBillboardChain chain("c", "", 3, 2);
    // The count alone cannot tell an empty chain from one holding a single point; a segment head
    // of -1 can, as checked below for chain 1.
    EXPECT_EQ(chain.getNumChainElements(0), 1u) << "an empty chain reports 1";
    struct Step {
        int add; // points added before the check (-1: remove the oldest)
        size_t count;
        // Index 0 is the newest point and index count - 1 the oldest. The points get x 1, 2, 3, 4:
        // the fourth add overwrites x 1 and leaves 4 to 2, then the removal drops x 2 and leaves 4
        // to 3.
        float newest, oldest;
    } steps[] = {{1, 1, 1, 1}, {1, 2, 2, 1}, {1, 3, 3, 1}, {1, 3, 4, 2}, {-1, 2, 4, 3}};
    float next = 1;
    for (const Step& step : steps) {
        if (step.add > 0)
            chain.addChainElement(0, point(Vec3(next++, 0, 0)));
        else
            chain.removeChainElement(0);
        // Must stop the test on a mismatch, because the count is used as an index two lines below.
        ASSERT_EQ(chain.getNumChainElements(0), step.count) << next;
        EXPECT_EQ(chain.getChainElement(0, 0).position.x, step.newest);
        EXPECT_EQ(chain.getChainElement(0, step.count - 1).position.x, step.oldest);
    }
    // All chains share one array of slots, so chain 1 starts after the three slots of chain 0.
    EXPECT_EQ(chain.getSegments()[1].start, 3u);
    EXPECT_EQ(chain.getSegments()[1].head, -1);
    // Valid indices are 0 and 1. No check follows: the call passes by returning without a crash.
    chain.addChainElement(5, point(Vec3())); // no such chain
}

TEST_F(PURenderGL, ChainVerticesFaceTheEyeAndIndicesJoinNeighbours)
{
    // The ring fills from its last slot downwards: x 20 lands in slot 2, x 10 in slot 1 and x 0,
    // the newest, in slot 0. That is why vertex 0 below belongs to the point added last.
    PUBillboardChain chain("c", "", 3, 1);
    for (float x : {20.0f, 10.0f, 0.0f})
        chain.addChainElement(0, point(Vec3(x, 0, 0)));
    ASSERT_TRUE(chain.setupBuffers());
    Mat4 eye = Mat4::IDENTITY;
    // Element 14 is the z translation, so the eye sits at (0, 0, 100) and looks at the strip side
    // on.
    eye.m[14] = 100;
    chain.updateVertexBuffer(eye);
    chain.updateIndexBuffer();
    const auto& v = chain.getVertices();
    // Two vertices for each of three points, half the width of 2 to either side, hence y 1 and -1.
    ASSERT_EQ(v.size(), 6u);
    // Head in slot 0 at x 0: the strip runs along x, its sides along y.
    EXPECT_TRUE(near3(v[0].position, Vec3(0, 1, 0)));
    EXPECT_TRUE(near3(v[1].position, Vec3(0, -1, 0)));
    EXPECT_TRUE(near3(v[5].position, Vec3(20, -1, 0)));
    // Three points have two joints of two triangles each, which makes 12 indices. The buffer has
    // room for 6 per point, 18 in all, and the unused tail is zeros: triangles with three equal
    // corners, which cover nothing.
    EXPECT_EQ(chain.getIndices(), (std::vector<uint32_t>{0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PURenderGL, ChainsOfNoOrTooManyPointsAreRefused)
{
    // With no points per chain the constructor sets up no segments, so adding a point has to be
    // ignored and the buffers refused.
    PUBillboardChain empty("c", "", 0, 1);
    empty.addChainElement(0, point(Vec3()));
    EXPECT_TRUE(empty.getSegments().empty());
    EXPECT_FALSE(empty.setupBuffers());

    std::unique_ptr<PUBillboardChain> huge;
    // 2000 points in 1000 chains ask for two million points. The refusal happens in the
    // constructor and logs one line.
    const std::string hugeLog = testsupport::logOf([&] { huge.reset(new PUBillboardChain("c", "", 2000, 1000)); });
    EXPECT_EQ(testsupport::lineCount(hugeLog), 1) << hugeLog;
    EXPECT_TRUE(huge->getSegments().empty());
    EXPECT_FALSE(huge->setupBuffers());

    // Past 65,536 vertices the indices are 32-bit, so every point draws.
    PUBillboardChain narrow("c", "", 100, 300), wide("c", "", 100, 400);
    // 100 points in 300 chains give 60,000 vertices, which 16-bit indices still reach; 400 chains
    // give 80,000, which they don't.
    ASSERT_TRUE(narrow.setupBuffers());
    ASSERT_TRUE(wide.setupBuffers());
    EXPECT_FALSE(narrow.getMesh().wideIndices());
    EXPECT_TRUE(wide.getMesh().wideIndices());

    // Both ends of the range go through the renders: no points at all, and a count far too large
    // to allocate. Each must log a single line in prepare() and leave the render without a chain
    // or trail.
    for (size_t elements : {size_t(0), size_t(4000000000u)}) {
        auto* beam = PUBeamRender::create();
        beam->setMaxChainElements(elements);
        auto* s = system(beam, 1);
        const std::string log = testsupport::logOf([&] { s->prepare(); });
        EXPECT_EQ(testsupport::lineCount(log), 1) << log;
        // The wording about 0 points must appear for the zero case and must not appear for the
        // huge one.
        EXPECT_EQ(elements == 0, log.find("of 0 points; nothing is drawn") != std::string::npos) << log;
        EXPECT_EQ(beam->getBillboardChain(), nullptr);
        // A live particle and a drawn frame must also get by without the chain.
        particle(s, Vec3());
        frame();

        auto* trail = PURibbonTrailRender::create();
        trail->setMaxChainElements(elements);
        auto* t = system(trail, 1);
        const std::string trailLog = testsupport::logOf([&] { t->prepare(); });
        EXPECT_EQ(testsupport::lineCount(trailLog), 1) << trailLog;
        EXPECT_EQ(trail->getTrail(), nullptr);
        particle(t, Vec3());
        frame();
        // Taken out of the scene so that the frames of the next round don't draw these systems
        // again.
        s->removeFromParent();
        t->removeFromParent();
    }
}

// Tests share the beam, its system and its particle through these members. make() overwrites all
// three, so a test that calls it twice first removes the earlier system from its parent.
class PUBeamGL : public PURenderGL {
protected:
    // A prepared beam system of quota 1 with one particle holding its beam.
    void make(bool jump)
    {
        beam = PUBeamRender::create();
        // Without deviation the midpoints lie on the straight line to the particle, which lets
        // tests compare exact positions.
        beam->setDeviation(0);
        beam->setJump(jump);
        s = system(beam, 1);
        // The chain exists only once the system is prepared, so this has to come before the
        // particle asks for its beam.
        s->prepare();
        ASSERT_NE(beam->getBillboardChain(), nullptr);
        p = particle(s, Vec3(30, 0, 0));
        beam->particleEmitted(s, p);
        ASSERT_NE(p->visualData, nullptr);
    }

    PUBeamRender* beam = nullptr;
    veved2d::PUParticleSystem3D* s = nullptr;
    veved2d::PUParticle3D* p = nullptr;
};

TEST_F(PUBeamGL, SamplesStopShortOfTheParticle)
{
    make(true);
    // With jump set, a single short update is enough to bring the midpoints to their targets.
    beam->updateRender(p, 0.05f, true);
    beam->render(renderer(), Mat4::IDENTITY, s);
    PUBillboardChain* chain = beam->getBillboardChain();
    ASSERT_EQ(chain->getNumChainElements(0), 10u);
    EXPECT_TRUE(near3(chain->getChainElement(0, 0).position, Vec3()));
    // Starts below zero so that the first sample, at x 0, passes the strictly increasing check.
    float last = -1;
    for (size_t e = 0; e < 10; ++e) {
        const Vec3 at = chain->getChainElement(0, e).position;
        EXPECT_GT(at.x, last) << e;
        last = at.x;
    }
    EXPECT_LT(last, 30.0f);
    // The beam's midpoints are at x 10 and 20, so a last sample between 20 and 30 lies in the
    // final third, short of the particle.
    EXPECT_GT(last, 20.0f);
}

// Midpoints deviate at right angles to the beam, whichever axis it runs
// along (they used to move only along the beam's own axis).
TEST_F(PUBeamGL, DeviationsAreAtRightAnglesToTheBeam)
{
    for (const Vec3& end : {Vec3(30, 0, 0), Vec3(0, 30, 0), Vec3(0, 0, 30)}) {
        beam = PUBeamRender::create();
        // Built here rather than with make(), which sets the deviation to 0.
        beam->setDeviation(5);
        beam->setJump(true);
        s = system(beam, 1);
        s->prepare();
        ASSERT_NE(beam->getBillboardChain(), nullptr);
        p = particle(s, end);
        beam->particleEmitted(s, p);
        auto* data = static_cast<veved2d::PUParticle3DBeamVisualData*>(p->visualData);
        ASSERT_NE(data, nullptr);
        beam->updateRender(p, 0.5f, true);
        for (size_t i = 0; i < 2; ++i) {
            // Undisturbed midpoints divide the beam evenly. With two of them t is 1/3 and 2/3, so
            // for an end at x 30 they would be at 10 and 20, and what remains is the deviation.
            const float t = float(i + 1) / float(beam->getNumberOfSegments() + 1);
            const Vec3 offset = data->destinationHalf[i] - end * t;
            EXPECT_NEAR(5.0f, offset.length(), 1e-3f) << end.x << end.y << end.z << " " << i;
            // The dot product grows with the beam's length of 30, hence a looser tolerance than
            // for the length.
            EXPECT_NEAR(0.0f, offset.dot(end), 1e-2f) << end.x << end.y << end.z << " " << i;
        }
        s->removeFromParent();
    }
}

TEST_F(PUBeamGL, JumpSnapsWhileGlidingFollowsTheDeltaTime)
{
    make(true);
    auto* data = static_cast<veved2d::PUParticle3DBeamVisualData*>(p->visualData);
    beam->updateRender(p, 0.5f, true);
    // The targets for a particle at x 30 are 10 and 20, and a jumping beam reaches them in one
    // update whatever the time step.
    EXPECT_TRUE(near3(data->half[0], Vec3(10, 0, 0)));
    EXPECT_TRUE(near3(data->half[1], Vec3(20, 0, 0)));
    s->removeFromParent();

    make(false);
    data = static_cast<veved2d::PUParticle3DBeamVisualData*>(p->visualData);
    beam->updateRender(p, 0.5f, true);
    // Gliding midpoints start at the origin and cover the fraction of the way given by the time
    // step: 0.5 of 10 and 20 is 5 and 10.
    EXPECT_TRUE(near3(data->half[0], Vec3(5, 0, 0)));
    EXPECT_TRUE(near3(data->half[1], Vec3(10, 0, 0)));
}

TEST_F(PUBeamGL, ExpiredBeamsHideAndTheirPoolRunsOut)
{
    make(true);
    auto* second = particle(s, Vec3(0, 10, 0));
    // The quota of 1 is already used up by the first particle, so this one goes without a beam and
    // must be left with null visual data.
    beam->particleEmitted(s, second);
    EXPECT_EQ(second->visualData, nullptr) << "one beam per particle of the quota";
    PUBillboardChain* chain = beam->getBillboardChain();
    EXPECT_EQ(chain->getChainElement(0, 3).width, s->getDefaultWidth());
    // Expiry hides the beam by setting its points to width 0 rather than removing them, and
    // returns it to the pool.
    beam->particleExpired(s, p);
    EXPECT_EQ(p->visualData, nullptr);
    for (size_t e = 0; e < 10; ++e)
        EXPECT_EQ(chain->getChainElement(0, e).width, 0.0f) << e;
    // The same particle asks again and now gets the beam that the expired one gave back.
    beam->particleEmitted(s, second);
    EXPECT_NE(second->visualData, nullptr);
}

// Adds a helper that makes plain nodes for a trail to follow, so tests can move them by hand and
// see the points that the next update() lays.
class PUTrailGL : public PURenderGL {
protected:
    veved2d::Node* node(const Vec3& at)
    {
        veved2d::Node* n = keep(veved2d::Node::create());
        n->setPosition3D(at);
        return n;
    }
};

TEST_F(PUTrailGL, MovingNodeLaysPointsAtTheElementLength)
{
    PURibbonTrail trail("t", "", 10, 1);
    // A length of 100 over 10 points makes each element 10 long.
    trail.setTrailLength(100);
    veved2d::Node* n = node(Vec3());
    trail.addNode(n);
    trail.update(0.016f);
    ASSERT_EQ(trail.getNumChainElements(0), 2u) << "a still node: two coincident points";
    EXPECT_TRUE(near3(trail.getChainElement(0, 1).position, Vec3()));

    n->setPosition3D(Vec3(35, 0, 0));
    trail.update(0.016f);
    ASSERT_EQ(trail.getNumChainElements(0), 5u);
    // Moving 35 in one update fills in points at 10, 20 and 30, while the head stays on the node
    // at 35.
    const float expected[5] = {35, 30, 20, 10, 0};
    for (size_t e = 0; e < 5; ++e)
        EXPECT_TRUE(near3(trail.getChainElement(0, e).position, Vec3(expected[e], 0, 0))) << e;

    // At 10 per element this move would need about 1e29 points. The update must still finish, with
    // the chain full at 10 points and the head on the node.
    n->setPosition3D(Vec3(1e30f, 0, 0));
    trail.update(0.016f);
    EXPECT_EQ(trail.getNumChainElements(0), 10u);
    // Neighbouring floats near 1e30 are about 7.6e22 apart, so the tolerance has to be of that
    // scale.
    EXPECT_TRUE(near3(trail.getChainElement(0, 0).position, Vec3(1e30f, 0, 0), 1e24f));
}

TEST_F(PUTrailGL, RemovedNodeFreesItsChainForTheNext)
{
    PURibbonTrail trail("t", "", 5, 3);
    veved2d::Node* a = node(Vec3());
    veved2d::Node* b = node(Vec3());
    veved2d::Node* c = node(Vec3());
    trail.addNode(a);
    trail.addNode(b);
    EXPECT_EQ(trail.getChainIndexForNode(a), 0);
    EXPECT_EQ(trail.getChainIndexForNode(b), 1);
    trail.removeNode(a);
    EXPECT_EQ(trail.getChainIndexForNode(a), -1);
    EXPECT_EQ(trail.getSegments()[0].head, -1);
    // Chain 2 has never been used, so getting index 0 shows that the released chain is handed out
    // again first.
    trail.addNode(c);
    EXPECT_EQ(trail.getChainIndexForNode(c), 0);
}

TEST_F(PUTrailGL, PointsFadeInStepsOfHalfASecond)
{
    PURibbonTrail trail("t", "", 5, 1);
    trail.setColourChange(0, Vec4(0.5f, 0.5f, 0.5f, 0.5f));
    trail.addNode(node(Vec3()));
    // Expected colour after each update of 0.3 s. The first two leave it at 1, the third takes off
    // 0.5 * 0.3 = 0.15, and the fourth comes too soon for another step.
    const float after[4] = {1.0f, 1.0f, 0.85f, 0.85f};
    for (float colour : after) {
        trail.update(0.3f);
        EXPECT_FLOAT_EQ(trail.getChainElement(0, 1).colour.x, colour);
        EXPECT_FLOAT_EQ(trail.getChainElement(0, 0).colour.x, 1.0f) << "the head keeps its colour";
    }
}

TEST_F(PUTrailGL, RenderKeepsHiddenNodesUnderTheSystemParent)
{
    auto* render = PURibbonTrailRender::create();
    EXPECT_TRUE(render->isRandomInitialColour());
    EXPECT_EQ(render->getInitialColour(), Vec4(1, 1, 1, 1));
    EXPECT_EQ(render->getColourChange(), Vec4(0.5f, 0.5f, 0.5f, 0.5f));
    // The defaults checked above include a random colour, which has to be off for the chosen one
    // to reach the trail.
    render->setRandomInitialColour(false);
    render->setInitialColour(Vec4(0, 1, 0, 1));
    render->setTrailWidth(3);
    keep(render);
    auto* s = system(render, 2);
    auto* p = particle(s, Vec3(4, 0, 0));
    s->prepare();
    ASSERT_NE(render->getTrail(), nullptr);
    veved2d::Node* child = render->getChildNode();
    ASSERT_NE(child, nullptr);
    // The node that holds the trail's hidden nodes goes beside the system, under the same parent,
    // not below the system itself.
    EXPECT_EQ(child->getParent(), scene);
    EXPECT_EQ(child->getChildrenCount(), 0u) << "nodes come with the particles";
    frame();
    ASSERT_NE(p->visualData, nullptr);
    // One node for the one live particle, although the quota is 2.
    EXPECT_EQ(child->getChildrenCount(), 1u);
    EXPECT_EQ(render->getTrail()->getInitialColour(0), Vec4(0, 1, 0, 1));
    EXPECT_EQ(render->getTrail()->getInitialWidth(0), 3.0f);
    EXPECT_EQ(render->getTrail()->getNodeList().size(), 1u);
    render->particleExpired(s, p);
    EXPECT_TRUE(render->getTrail()->getNodeList().empty());

    // The scene goes first; the render keeps its child node alive.
    s->retain();
    s->removeFromParent();
    director->getRunningScene()->removeAllChildren();
    s->unprepare();
    EXPECT_EQ(render->getChildNode(), nullptr);
    EXPECT_EQ(p->visualData, nullptr);
    s->release();
}

// Beams and trails are made as live particles need them and reused after
// expiry, up to the quota: a quota of a million cost gigabytes and a quota
// of 100,000 seconds a frame.
TEST_F(PURenderGL, BeamsAndTrailsGrowWithTheLiveParticles)
{
    // Lets one loop measure both kinds of render. The casts in made and chains hold because each
    // is applied to a render from the make of the same case.
    struct Case {
        const char* name;
        std::function<veved2d::PURender*()> make;
        std::function<size_t(veved2d::PURender*)> made;
        std::function<size_t(veved2d::PURender*)> chains;
    };
    const Case cases[] = {
        {"beam", [] { return veved2d::PUBeamRender::create(); },
         [](veved2d::PURender* r) { return static_cast<PUBeamRender*>(r)->getVisualData().size(); },
         [](veved2d::PURender* r) {
             return static_cast<PUBeamRender*>(r)->getBillboardChain()->getNumberOfChains();
         }},
        {"trail", [] { return veved2d::PURibbonTrailRender::create(); },
         [](veved2d::PURender* r) { return static_cast<PURibbonTrailRender*>(r)->getVisualData().size(); },
         [](veved2d::PURender* r) { return static_cast<PURibbonTrailRender*>(r)->getTrail()->getNumberOfChains(); }},
    };
    testsupport::Watchdog watchdog("beams and trails of quota 100,000", std::chrono::seconds(120));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frame times of three live particles at a small and a large quota.
        double seconds[2] = {0, 0};
        const unsigned int quotas[2] = {100, 100000};
        for (int q = 0; q < 2; ++q) {
            veved2d::PURender* render = c.make();
            auto* s = system(render, quotas[q]);
            auto* emitter = veved2d::PUEmitterFactory::Instance()->createEmitter("Point");
            emitter->setEmitterType("Point");
            auto* rate = new veved2d::PUDynamicAttributeFixed();
            // Ten particles a second living 0.25 s, stepped by 0.1 s, keep no more than three
            // alive at once, whatever the quota.
            rate->setValue(10.0f);
            emitter->setDynEmissionRate(rate);
            auto* life = new veved2d::PUDynamicAttributeFixed();
            life->setValue(0.25f);
            emitter->setDynTotalTimeToLive(life);
            s->addEmitter(emitter);
            s->startParticleSystem();
            // The first update builds the pool of the quota: frames after it.
            for (int f = 0; f < 5; ++f) {
                s->update(0.1f);
                frame();
            }
            const auto start = std::chrono::steady_clock::now();
            // Three seconds of emission bring about 30 particles, so at most 4 beams or trails
            // made means that expired ones are reused.
            for (int f = 0; f < 30; ++f) {
                s->update(0.1f);
                frame();
            }
            seconds[q] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_LE(s->getAliveParticleCount(), 3);
            EXPECT_GE(c.made(render), 2u);
            EXPECT_LE(c.made(render), 4u) << "expired particles give theirs back";
            // Chains may be grown ahead of need, up to twice the number of beams or trails made.
            EXPECT_LE(c.chains(render), 2 * c.made(render));
            s->stopParticleSystem();
            s->removeFromParent();
        }
        // The larger quota is 1000 times the smaller, yet may take at most twice as long. The
        // extra 0.05 s absorbs timer noise when both times are tiny.
        EXPECT_LT(seconds[1], 2 * seconds[0] + 0.05) << seconds[0] << " s against " << seconds[1] << " s";
    }

    // Growing keeps the chains in use: the first beam keeps its points.
    auto* beam = PUBeamRender::create();
    beam->setJump(true);
    beam->setDeviation(0);
    auto* s = system(beam, 10);
    s->prepare();
    auto* first = particle(s, Vec3(30, 0, 0));
    beam->particleEmitted(s, first);
    beam->updateRender(first, 0.5f, true);
    beam->render(renderer(), Mat4::IDENTITY, s);
    const auto* data = static_cast<veved2d::PUParticle3DBeamVisualData*>(first->visualData);
    ASSERT_NE(data, nullptr);
    // Copied by value, since the chain's storage may change as the beams below make it grow.
    const Vec3 before = beam->getBillboardChain()->getChainElement(data->chainIndex, 5).position;
    for (int i = 0; i < 5; ++i)
        beam->particleEmitted(s, particle(s, Vec3(0, 10, 0)));
    // The first beam and the five new ones each need a chain of their own.
    EXPECT_GE(beam->getBillboardChain()->getNumberOfChains(), 6u);
    EXPECT_TRUE(near3(beam->getBillboardChain()->getChainElement(data->chainIndex, 5).position, before));
    // Shows that the compared point really lies out along the beam; two points left at the origin
    // would match as well.
    EXPECT_GT(before.x, 1.0f);
}

} // namespace

namespace {

TEST_F(PURenderGL, ReplacedBeamStopsListening)
{
    auto* beam = PUBeamRender::create();
    // Holds the beam past setRender(), so that the release below decides when it goes.
    beam->retain();
    auto* s = system(beam, 2);
    s->prepare();
    auto* p = particle(s, Vec3(1, 0, 0));
    beam->particleEmitted(s, p);
    s->setRender(veved2d::PUParticle3DQuadRender::create());
    beam->release(); // gone while the system lives on
    EXPECT_EQ(p->visualData, nullptr);
    // Shorter than the coming update of 0.1 s, so the particle expires within it. A listener left
    // behind by the beam would then be called on a destroyed object.
    p->timeToLive = 0.01f;
    s->startParticleSystem();
    s->update(0.1f); // the particle expires and the listeners hear of it
    EXPECT_EQ(s->getParticlePool().getActiveCount(), 0u);
}

} // namespace

namespace {

TEST_F(PURenderGL, RendersWithoutASystemDoNothing)
{
    auto* beam = PUBeamRender::create();
    auto* trail = PURibbonTrailRender::create();
    veved2d::PUParticle3D particle;
    // The list type is spelled out because the two pointers have different types, from which a
    // plain braced list can't deduce a common one.
    for (veved2d::PURender* render : std::initializer_list<veved2d::PURender*>{beam, trail}) {
        render->prepare();
        render->updateRender(&particle, 0.1f, true);
        render->render(renderer(), Mat4::IDENTITY, nullptr);
        render->unprepare();
    }
    EXPECT_EQ(beam->getBillboardChain(), nullptr);
    EXPECT_EQ(trail->getTrail(), nullptr);

    // A system outside any parent gets no trail: the hidden nodes have
    // nowhere to go.
    auto* lone = keep(veved2d::PUParticleSystem3D::create());
    auto* orphanTrail = PURibbonTrailRender::create();
    lone->setRender(orphanTrail);
    lone->prepare();
    EXPECT_EQ(orphanTrail->getTrail(), nullptr);
    EXPECT_EQ(orphanTrail->getChildNode(), nullptr);
}

} // namespace

namespace {

TEST_F(PURenderGL, RenderOutlivingItsSystemForgetsIt)
{
    auto* beam = PUBeamRender::create();
    // The test's own reference carries the beam through the system's destruction and the clearing
    // of the pool.
    beam->retain();
    {
        auto* s = veved2d::PUParticleSystem3D::create();
        s->retain();
        s->setRender(beam);
        s->prepare();
        EXPECT_EQ(beam->getParticleSystem(), s);
        s->release();
        // create() leaves a reference in the autorelease pool, so the release above doesn't
        // destroy the system yet; clearing the pool does.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    EXPECT_EQ(beam->getParticleSystem(), nullptr);
    // Preparing again with no system must return without reaching for the one that is gone.
    beam->prepare();
    beam->release();
}

} // namespace
