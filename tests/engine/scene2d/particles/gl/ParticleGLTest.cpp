/*
 * Tests particle systems that draw as quads, alone and inside a batch node, along with plist
 * loading and the built-in effects. Most tests set up a system by hand, run an update or a frame,
 * and then read back quads, atlas contents, pixels or the number of draw calls. A system outside a
 * batch owns its quads and vertex buffer. Inside one it owns neither and writes to a slice of the
 * shared atlas, so the batch tests stamp slices with marker values and follow where they go. The
 * plist tests add a temporary resource root, and the effect tests compare getters with a table of
 * expected values.
 */
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/particles/ParticleBatchNode.h"
#include "engine/scene2d/particles/ParticleDefaultTexture.h"
#include "engine/scene2d/particles/ParticleExamples.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"
#include "engine/scene2d/particles/ParticleTestSupport.h"

#include "engine/renderer/TexturePNGFiles.h"
#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/TempResourceRoot.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace veved2d;
namespace GLCallCounter = testsupport::GLCallCounter;

// Gives each test a fresh scene on a black background, so an undrawn pixel reads 0, 0, 0. The
// helpers build systems whose particles hold still long enough to be measured.
class ParticleGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        // The base must be set up first, because the lines below use its renderer and director.
        GLTestFixture::SetUp();
        renderer()->setClearColor(Color4F(0, 0, 0, 1));
        scene = Scene::create();
        director->runWithScene(scene);
        // Runs one frame while the scene is still empty, before the test body adds anything.
        frame();
    }

    void TearDown() override
    {
        // One test raises the scale to 2. Resetting it here works even when a failed ASSERT ends a
        // test early, since TearDown still runs.
        director->setContentScaleFactor(1.0f);
        // What the test made goes with this director.
        frame();
        // Comes last because the frame above still needs the director.
        GLTestFixture::TearDown();
    }

    // A system of n particles that never die, none emitted by itself.
    ParticleSystemQuad* quadSystem(int n)
    {
        // Tests that want particles call addParticles, or set an emission rate themselves as the
        // two-system batch test does.
        ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(n);
        system->setLife(1000);
        system->setDuration(ParticleSystem::DURATION_INFINITY);
        // Keeps the size constant over a particle's life, so expected corners follow from the
        // start size alone.
        system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        return system;
    }

    // The atlas quads' bottom-left red channel, as slice markers.
    static std::vector<int> atlasMarkers(TextureAtlas* atlas, int count)
    {
        // Reads from quad 0 whatever the atlas's total is. Some tests pass a count above
        // getTotalQuads() to see that freed quads were zeroed, so the count has to stay within the
        // atlas's capacity.
        std::vector<int> marks;
        for (int i = 0; i < count; ++i)
            marks.push_back(atlas->getQuads()[i].bl.colors.r);
        return marks;
    }
    static void markSlice(TextureAtlas* atlas, ParticleSystem* system, uint8_t mark)
    {
        // The slice runs from getAtlasIndex() for getTotalParticles() quads, so the system must
        // already be in the batch node that owns this atlas. A later update of live particles
        // overwrites the marks with their colours.
        for (int i = 0; i < system->getTotalParticles(); ++i)
            atlas->getQuads()[system->getAtlasIndex() + i].bl.colors.r = mark;
    }

    static Texture2D* whiteTexture()
    {
        // Repeated calls use the same name and are expected to give the same texture object, which
        // one test relies on when it compares pointers.
        return spritetest::twoColourTexture("particle-white", 4, 4, Color4B(255, 255, 255, 255),
                                            Color4B(255, 255, 255, 255));
    }

    // Set by SetUp for each test; the fixture does not release it.
    Scene* scene = nullptr;
};

TEST_F(ParticleGL, QuadArraysTextureCoordinatesAndDescription)
{
    ParticleSystemQuad* system = quadSystem(3);
    ASSERT_NE(system->getQuads(), nullptr);
    // Twelve indices cover two quads, at six indices and four vertices each.
    const std::vector<unsigned short> pattern(system->getIndices(), system->getIndices() + 12);
    // The second six are the first six plus 4. In each quad the two triangles share an edge: 0, 1,
    // 2 and 3, 2, 1 meet along 1-2.
    EXPECT_EQ(pattern, (std::vector<unsigned short>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    EXPECT_NE(system->getVertexBufferName(), 0u);
    EXPECT_EQ(system->getDescription(), "<ParticleSystemQuad | Tag = -1, Total Particles = 3>");

    // No texture at scale 1: the rectangle's own size.
    system->setTextureWithRect(nullptr, Rect(0, 0, 10, 10));
    // Looks at the last of the three quads with no particle alive, so coordinates must be written
    // for the whole array and not just for quads in use.
    const PosColorTexQuad& q = system->getQuads()[2];
    EXPECT_EQ(q.bl.texCoords.u, 0.0f);
    EXPECT_EQ(q.tr.texCoords.u, 1.0f);
    // The v coordinate grows downwards: the top edge is 0 and the bottom edge is 1.
    EXPECT_EQ(q.tl.texCoords.v, 0.0f);
    EXPECT_EQ(q.bl.texCoords.v, 1.0f);

    // 32 x 32 points of a 64 x 64 pixel texture at scale 2: the whole of it.
    director->setContentScaleFactor(2.0f);
    Texture2D* texture = spritetest::twoColourTexture("particle-64", 64, 64, Color4B(255, 0, 0, 255),
                                                      Color4B(0, 0, 255, 255));
    // The rectangle is in points and the texture in pixels: 32 points * 2 / 64 pixels = 1.0.
    // Leaving out the scale would give 0.5 at the right and bottom edges.
    system->setTextureWithRect(texture, Rect(0, 0, 32, 32));
    for (int i = 0; i < 3; ++i) {
        const PosColorTexQuad& quad = system->getQuads()[i];
        EXPECT_EQ(quad.bl.texCoords.u, 0.0f);
        EXPECT_EQ(quad.br.texCoords.u, 1.0f);
        EXPECT_EQ(quad.bl.texCoords.v, 1.0f);
        EXPECT_EQ(quad.br.texCoords.v, 1.0f);
        EXPECT_EQ(quad.tl.texCoords.v, 0.0f);
        EXPECT_EQ(quad.tr.texCoords.v, 0.0f);
    }
    EXPECT_EQ(system->getTexture(), texture);
}

TEST_F(ParticleGL, QuadCornersRotationAndColour)
{
    ParticleSystemQuad* system = quadSystem(1);
    system->setPositionType(ParticleSystem::PositionType::GROUPED);
    system->setStartSize(4);
    system->setStartSpin(90);
    system->setStartColor(Color4F(1, 0.5f, 0, 0.5f));
    // Equal start and end colours keep the colour fixed, so the expected bytes do not depend on
    // the particle's age.
    system->setEndColor(Color4F(1, 0.5f, 0, 0.5f));
    system->setSourcePosition(Vec2(10, 20));
    system->addParticles(1);
    // Writes the quads without advancing time, so the particle is still exactly at its start
    // values.
    system->updateWithNoTime();
    const PosColorTexQuad& q = system->getQuads()[0];
    // Rotated by 90 degrees clockwise, the bottom-left corner goes to the top left.
    EXPECT_NEAR(q.bl.vertices.x, 8, 1e-4);
    // Size 4 puts corners 2 away from the centre (10, 20). Bottom left is offset (-2, -2), which
    // the clockwise turn makes (-2, 2), giving (8, 22). Top right goes from (2, 2) to (2, -2),
    // giving (12, 18). The tolerance covers rounding in the rotation.
    EXPECT_NEAR(q.bl.vertices.y, 22, 1e-4);
    EXPECT_NEAR(q.tr.vertices.x, 12, 1e-4);
    EXPECT_NEAR(q.tr.vertices.y, 18, 1e-4);
    EXPECT_EQ(q.tl.colors.r, 255);
    // 0.5 * 255 is 127.5, and the conversion to a byte cuts it to 127.
    EXPECT_EQ(q.tl.colors.g, 127);
    EXPECT_EQ(q.tl.colors.a, 127);

    // Colour is now multiplied by the alpha of 0.5: red 1 * 0.5 * 255 = 127.5 gives 127, green 0.5
    // * 0.5 * 255 = 63.75 gives 63.
    system->setOpacityModifyRGB(true);
    // The quads hold the colours of the last update, so they must be written again before the flag
    // shows in them.
    system->updateWithNoTime();
    EXPECT_EQ(system->getQuads()[0].br.colors.r, 127);
    EXPECT_EQ(system->getQuads()[0].br.colors.g, 63);
}

TEST_F(ParticleGL, NoCommandWithoutLiveParticles)
{
    Texture2D* texture = spritetest::twoColourTexture("particle-white", 4, 4, Color4B(255, 255, 255, 255),
                                                      Color4B(255, 255, 255, 255));
    ParticleSystemQuad* system = quadSystem(4);
    system->setTexture(texture);
    system->setStartSize(10);
    system->setStartColor(Color4F(1, 1, 1, 1));
    system->setEndColor(Color4F(1, 1, 1, 1));
    system->setPosition(80, 60);
    scene->addChild(system);
    frame();
    // Reset after a first frame, so the count covers just the frame that follows.
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 0);
    EXPECT_TRUE(near(pixel(80, 60), 0, 0, 0));

    // The new particle has size 10 and sits at the system's position, so it covers roughly 75 to
    // 85 across and (80, 60) is well inside it.
    system->addParticles(1);
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 1);
    EXPECT_TRUE(near(pixel(80, 60), 255, 255, 255));
}

TEST_F(ParticleGL, MoreThanOneCommandOfQuadsAllDraw)
{
    // Ten quads more than one command may hold, so the draw has to be split.
    const int n = QuadCommand::MAX_QUADS + 10;
    Texture2D* texture = spritetest::twoColourTexture("particle-white", 4, 4, Color4B(255, 255, 255, 255),
                                                      Color4B(255, 255, 255, 255));
    ParticleSystemQuad* system = quadSystem(n);
    system->setTexture(texture);
    system->setStartSize(2);
    system->setStartColor(Color4F(1, 1, 1, 1));
    system->setEndColor(Color4F(1, 1, 1, 1));
    system->setPositionType(ParticleSystem::PositionType::GROUPED);
    scene->addChild(system);
    system->addParticles(n);
    // The last particle alone sits at the top right.
    auto& data = const_cast<ParticleData&>(system->getParticleData());
    // Positions are written straight into the particle store, which the getter exposes as const.
    // Piling the other particles up at (20, 20) leaves the far corner of the view to the last one.
    for (int i = 0; i < n; ++i) {
        data.posx[i] = 20;
        data.posy[i] = 20;
    }
    // Index n - 1 lies past MAX_QUADS, so this spot lights up only if the quads beyond the first
    // command are drawn too.
    data.posx[n - 1] = 140;
    data.posy[n - 1] = 100;
    frame();
    EXPECT_TRUE(near(pixel(20, 20), 255, 255, 255));
    EXPECT_TRUE(near(pixel(140, 100), 255, 255, 255));
}

// Covers both directions: a smaller total lowers the limit and keeps the allocation, a larger one
// reallocates. Either way the emission rate follows as total / life.
TEST_F(ParticleGL, SetTotalParticlesGrowsOrOnlyLimits)
{
    ParticleSystemQuad* system = quadSystem(4);
    system->setLife(2);
    system->addParticles(3);
    // The store keeps room for 4 while the limit drops to 2, and the rate becomes 2 / 2 seconds =
    // 1 per second.
    system->setTotalParticles(2);
    EXPECT_EQ(system->getAllocatedParticles(), 4);
    EXPECT_EQ(system->getTotalParticles(), 2);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 1.0f);
    EXPECT_EQ(system->getParticleData().timeToLive[0], 0.0f); // restarted

    system->setTotalParticles(20000);
    EXPECT_EQ(system->getAllocatedParticles(), 20000);
    EXPECT_EQ(system->getParticleData().getMaxCount(), 20000);
    // Entry 6 * 16384 is the first index of quad 16384, whose first vertex is 4 * 16384 = 65536.
    // That is one more than an unsigned short can hold, so it reads 0.
    EXPECT_EQ(system->getIndices()[6 * 16384], 0); // 16-bit indices wrap
    // A negative total is ignored and the previous one stays.
    system->setTotalParticles(-1);
    EXPECT_EQ(system->getTotalParticles(), 20000);
    // The rate is now 20000 / 2 = 10000 per second, so 0.01 seconds emit 100 particles.
    system->update(0.01f);
    EXPECT_EQ(system->getParticleCount(), 100);
}

TEST_F(ParticleGL, BatchNodeKeepsChildrenAndSlicesInOrder)
{
    Texture2D* texture = spritetest::twoColourTexture("particle-white", 4, 4, Color4B(255, 255, 255, 255),
                                                      Color4B(255, 255, 255, 255));
    // Room for 2 quads while the children need 6 in all, so the atlas has to grow as they are
    // added.
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(texture, 2);
    ParticleSystemQuad* first = quadSystem(2);
    ParticleSystemQuad* second = quadSystem(3);
    ParticleSystemQuad* third = quadSystem(1);
    batch->addChild(first, 1);
    batch->addChild(second, 0);
    batch->addChild(third, 1);
    batch->addChild(Node::create(), 0); // refused
    TextureAtlas* atlas = batch->getTextureAtlas();

    // Children are ordered by z, and equal z keeps the order of adding: second (z 0), then first
    // and third (both z 1). An ASSERT, because the lines below index three children.
    ASSERT_EQ(batch->getChildrenCount(), 3);
    EXPECT_EQ(batch->getChildren().at(0), second);
    EXPECT_EQ(batch->getChildren().at(1), first);
    EXPECT_EQ(batch->getChildren().at(2), third);
    // Slices follow the child order without gaps: second takes quads 0 to 2, first 3 and 4, third
    // 5.
    EXPECT_EQ(second->getAtlasIndex(), 0);
    EXPECT_EQ(first->getAtlasIndex(), 3);
    EXPECT_EQ(third->getAtlasIndex(), 5);
    EXPECT_EQ(atlas->getTotalQuads(), 6);
    EXPECT_EQ(first->getBatchNode(), batch);
    // A batched system gives up its own quads and vertex buffer, since its particles go into the
    // atlas.
    EXPECT_EQ(first->getQuads(), nullptr);
    EXPECT_EQ(first->getVertexBufferName(), 0u);

    // Gives each system's quads their own number, so that a moved slice can be told from one that
    // merely got a new index.
    markSlice(atlas, second, 2);
    markSlice(atlas, first, 1);
    markSlice(atlas, third, 3);
    EXPECT_EQ(atlasMarkers(atlas, 6), (std::vector<int>{2, 2, 2, 1, 1, 3}));

    // Reordering to the same z does nothing; a new z moves child and slice.
    batch->reorderChild(first, 1);
    EXPECT_EQ(batch->getChildren().at(1), first);
    // At z -1 first goes ahead of second. Its two quads move to the front, second's three shift
    // from 0 to 2, and third stays at 5.
    batch->reorderChild(first, -1);
    EXPECT_EQ(batch->getChildren().at(0), first);
    EXPECT_EQ(first->getLocalZOrder(), -1);
    EXPECT_EQ(first->getAtlasIndex(), 0);
    EXPECT_EQ(second->getAtlasIndex(), 2);
    EXPECT_EQ(atlasMarkers(atlas, 6), (std::vector<int>{1, 1, 2, 2, 2, 3}));

    // Removing the middle child moves the later slices down and zeroes the tail.
    second->retain();
    // The extra retain above keeps second alive after the batch lets go of it, so its state can
    // still be checked; the release at the end balances it.
    batch->removeChild(second, true);
    EXPECT_EQ(atlas->getTotalQuads(), 3);
    EXPECT_EQ(third->getAtlasIndex(), 2);
    // Six quads are read though three are in use, so the last three show that the freed tail was
    // cleared.
    EXPECT_EQ(atlasMarkers(atlas, 6), (std::vector<int>{1, 1, 3, 0, 0, 0}));
    // It draws itself again.
    EXPECT_EQ(second->getBatchNode(), nullptr);
    EXPECT_NE(second->getQuads(), nullptr);
    // The test never gave second a texture, so the one it holds comes from the batch node.
    EXPECT_EQ(second->getTexture(), texture);
    second->release();
}

// A batch node made by its constructor alone has no atlas: it draws nothing
// and takes no children.
TEST_F(ParticleGL, BatchNodeWithoutAtlasIsInert)
{
    // A local subclass makes the node through its constructor alone, with no create or init call
    // after it.
    struct BareBatchNode : ParticleBatchNode {};
    auto* batch = new BareBatchNode();
    // The autorelease pool takes over the reference from new, and the scene holds its own once the
    // node is added.
    batch->autorelease();
    scene->addChild(batch);
    ParticleSystemQuad* system = quadSystem(2);
    batch->addChild(system, 0);
    EXPECT_EQ(batch->getChildrenCount(), 0);
    EXPECT_EQ(system->getBatchNode(), nullptr);
    // Must cope with there being neither children nor an atlas to clear.
    batch->removeAllChildrenWithCleanup(true);
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 0);
}

// A capacity the atlas refuses reserves nothing for the children either
// (2^31 - 1 of them would take 16 GB).
TEST_F(ParticleGL, BatchNodeReservesOnlyWhatItsAtlasTook)
{
    ParticleBatchNode* huge = ParticleBatchNode::createWithTexture(whiteTexture(), 2147483647);
    ASSERT_NE(huge, nullptr);
    // The refused capacity leaves an atlas of capacity 0, yet the node itself is still made.
    EXPECT_EQ(huge->getTextureAtlas()->getCapacity(), 0);
    EXPECT_EQ(huge->getChildren().capacity(), 0);
    // The atlas starts empty with the texture, and grows for a system.
    EXPECT_EQ(huge->getTexture(), whiteTexture());
    // Adding a system of 8 must make the atlas grow from nothing.
    ParticleSystemQuad* system = quadSystem(8);
    huge->addChild(system);
    EXPECT_EQ(huge->getTextureAtlas()->getTotalQuads(), 8);
    // The ordinary case for comparison: an accepted capacity of 4 is reserved for the children as
    // well.
    EXPECT_EQ(ParticleBatchNode::createWithTexture(whiteTexture(), 4)->getChildren().capacity(), 4);
}

TEST_F(ParticleGL, LeavingTheBatchNodeGivesQuadsForTheWholeStore)
{
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(whiteTexture(), 4);
    ParticleSystemQuad* system = quadSystem(8);
    // Lowers the limit to 2 while the store keeps its 8 places, so the two sizes differ when the
    // system leaves the batch.
    system->setTotalParticles(2);
    batch->addChild(system);
    system->retain();
    batch->removeChild(system, true);
    // The store still holds 8; every one of them needs a quad.
    system->addParticles(8);
    // Writes one quad for each live particle. With quads sized by the limit of 2, the other six
    // would be written past the end of the array.
    system->updateWithNoTime();
    EXPECT_EQ(system->getParticleCount(), 8);
    system->release();
}

// Resizes a system while another one sits behind it in the atlas. Its slice must grow and shrink
// without damaging the neighbour's quads, whose marks of 2 are followed throughout.
TEST_F(ParticleGL, BatchedSystemResizesItsOwnSlice)
{
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(whiteTexture(), 4);
    ParticleSystemQuad* first = quadSystem(2);
    ParticleSystemQuad* second = quadSystem(2);
    // White makes a quad written by a live particle read 255, distinct from the marks 1 and 2 and
    // from an empty 0.
    first->setStartColor(Color4F(1, 1, 1, 1));
    first->setEndColor(Color4F(1, 1, 1, 1));
    batch->addChild(first, 0);
    batch->addChild(second, 1);
    TextureAtlas* atlas = batch->getTextureAtlas();
    markSlice(atlas, first, 1);
    markSlice(atlas, second, 2);

    // Growing: the later slice moves up, the new quads are empty, and the
    // system draws nothing of its own.
    first->setTotalParticles(5);
    EXPECT_EQ(first->getAllocatedParticles(), 5);
    EXPECT_EQ(first->getQuads(), nullptr);
    EXPECT_EQ(first->getVertexBufferName(), 0u);
    EXPECT_EQ(atlas->getTotalQuads(), 7);
    EXPECT_EQ(second->getAtlasIndex(), 5);
    // Second's two quads moved from index 2 to 5, first's marks stayed, and the three quads gained
    // between them are zero.
    EXPECT_EQ(atlasMarkers(atlas, 7), (std::vector<int>{1, 1, 0, 0, 0, 2, 2}));
    first->addParticles(5);
    first->updateWithNoTime();
    // Five live particles fill quads 0 to 4, and the neighbour's first quad at 5 keeps its mark.
    EXPECT_EQ(atlasMarkers(atlas, 7)[5], 2);

    // Shrinking gives the room back; the live particles beyond the slice
    // are not written over the next one.
    first->setTotalParticles(1);
    // Lowering the total restarts the system, so this update retires the old particles and makes
    // room for the five added next.
    first->updateWithNoTime();
    first->addParticles(5);
    // The store still has 5 places, so five particles live while the slice holds a single quad.
    EXPECT_EQ(first->getParticleCount(), 5);
    first->updateWithNoTime();
    EXPECT_EQ(atlas->getTotalQuads(), 3);
    EXPECT_EQ(second->getAtlasIndex(), 1);
    // Quad 0 is the one white particle that fits the slice. Second's quads follow directly, and
    // the four quads given back are zero.
    EXPECT_EQ(atlasMarkers(atlas, 7), (std::vector<int>{255, 2, 2, 0, 0, 0, 0}));

    // Re-initialising a batched system sizes its slice the same way.
    ASSERT_TRUE(first->initWithTotalParticles(3));
    EXPECT_EQ(first->getQuads(), nullptr);
    EXPECT_EQ(atlas->getTotalQuads(), 5);
    EXPECT_EQ(second->getAtlasIndex(), 3);
    // The slice grows from 1 to 3: quad 0 keeps its old content, the two new ones are empty, and
    // second moves from 1 to 3.
    EXPECT_EQ(atlasMarkers(atlas, 5), (std::vector<int>{255, 0, 0, 2, 2}));
}

TEST_F(ParticleGL, BatchedRetirementCollapsesTheTailQuad)
{
    Texture2D* texture = spritetest::twoColourTexture("particle-white", 4, 4, Color4B(255, 255, 255, 255),
                                                      Color4B(255, 255, 255, 255));
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(texture, 4);
    ParticleSystemQuad* system = quadSystem(3);
    system->setStartSize(4);
    // The third argument is the child's tag.
    batch->addChild(system, 0, 7);
    EXPECT_EQ(system->getTag(), 7);
    // Away from the origin, so a live quad cannot have the zero corners that mark a collapsed one.
    system->setSourcePosition(Vec2(10, 10));
    system->addParticles(3);
    system->updateWithNoTime();
    auto& data = const_cast<ParticleData&>(system->getParticleData());
    // Ends the first particle by hand; the next update retires it, though no time passes.
    data.timeToLive[0] = 0.0f;
    system->updateWithNoTime();
    EXPECT_EQ(system->getParticleCount(), 2);
    // Two particles remain for a slice of three quads. The spare quad still belongs to the atlas,
    // so it is collapsed to zero size to stop it showing a dead particle.
    const PosColorTexQuad& tail = batch->getTextureAtlas()->getQuads()[2];
    EXPECT_EQ(tail.tl.vertices.x, 0.0f);
    EXPECT_EQ(tail.br.vertices.y, 0.0f);
    // A live quad for contrast: centre 10 plus half the size of 4 puts its right edge near 12.
    EXPECT_NE(batch->getTextureAtlas()->getQuads()[0].br.vertices.x, 0.0f);
}

TEST_F(ParticleGL, BatchNodeDrawsTwoSystemsInOneCall)
{
    Texture2D* texture = spritetest::twoColourTexture("particle-white", 4, 4, Color4B(255, 255, 255, 255),
                                                      Color4B(255, 255, 255, 255));
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(texture, 10);
    scene->addChild(batch);
    const Vec2 places[2] = {Vec2(40, 60), Vec2(120, 60)};
    for (const Vec2& place : places) {
        ParticleSystemQuad* system = quadSystem(5);
        // Quads drawn by one call share one texture, so each system uses the batch node's.
        system->setTexture(texture);
        system->setStartSize(12);
        system->setStartColor(Color4F(1, 1, 1, 1));
        system->setEndColor(Color4F(1, 1, 1, 1));
        // A high rate fills the five places almost at once, so these systems need no addParticles
        // call.
        system->setEmissionRate(1000);
        system->setPosition(place);
        batch->addChild(system);
    }
    frame();
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(GLCallCounter::count("glDrawElements"), 1);
    EXPECT_TRUE(near(pixel(40, 60), 255, 255, 255));
    EXPECT_TRUE(near(pixel(120, 60), 255, 255, 255));
    // With size 12 the two systems reach about 46 from the left and 114 from the right, leaving
    // the middle black.
    EXPECT_TRUE(near(pixel(80, 60), 0, 0, 0));
}

TEST_F(ParticleGL, FireDrawsAboveTheBottomCentre)
{
    ParticleFire* fire = ParticleFire::create();
    ASSERT_NE(fire, nullptr);
    scene->addChild(fire);
    // The fire emits 250 / 3, or about 83, particles a second, so it passes 20 after roughly a
    // quarter of a second.
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_GT(fire->getParticleCount(), 20);
    // The emitter sits at height 60, so this point is a little above it, inside the flame.
    const Color4B centre = pixel(80, 75);
    EXPECT_GT(centre.r, 40);
    // The start colour has red 0.76 against blue 0.12, so red must lead after blending too.
    EXPECT_GT(centre.r, centre.b);
    EXPECT_TRUE(near(pixel(2, 117), 0, 0, 0));
    EXPECT_TRUE(near(pixel(2, 2), 0, 0, 0));
}

// ---- plist files ----

class ParticlePlistGL : public ParticleGL {
protected:
    // Puts a plist with these entries under the temporary root and returns what the root's own
    // write returns.
    std::string write(const std::string& name, const particle_test::PlistEntries& entries)
    {
        return root.tmp.write(name, particle_test::plistText(entries));
    }
    void png(const std::string& name, int side)
    {
        // An empty file is put under the name first, and the PNG then replaces it at that path.
        root.tmp.write(name, "");
        // A failed ASSERT leaves just this helper. The calling test goes on and fails later at its
        // texture checks.
        ASSERT_TRUE(texturetest::writeQuadrantPNG(root.tmp / name, side, side, {0xffffffffu}));
    }
    // Being a member, it is built before SetUp and destroyed after TearDown, so the files last for
    // the whole test.
    testsupport::TempResourceRoot root;
};

TEST_F(ParticlePlistGL, TextureNamesFollowThePlistDirectory)
{
    // The three files differ in width, so the width of the loaded texture tells which file was
    // picked.
    png("effects/fire.png", 4);
    png("other/fire.png", 8);
    png("fire.png", 2);
    struct Case {
        std::string plist, texture;
        int side;
    } cases[] = {
        {"effects/fire.plist", "fire.png", 4},
        {"effects/fire.plist", "other/fire.png", 4},
        {"effects/fire.plist", "effects/fire.png", 4},
        {"fire.plist", "fire.png", 2},
        {"fire.plist", "other/fire.png", 8},
    };
    // Beside a plist in a directory, any directory in the texture name is replaced by the plist's:
    // effects/fire.plist with other/fire.png loads effects/fire.png, width 4. For a plist at the
    // root the name is used as written, so the same texture name gives width 8.
    for (const Case& c : cases) {
        write(c.plist, {{"maxParticles", particle_test::integer(5)},
                        {"particleLifespan", particle_test::real(1)},
                        {"textureFileName", particle_test::text(c.texture)}});
        // Loading must leave the file popup setting as it found it, so the value is noted before
        // and compared after.
        const bool popup = root.fs->isPopupNotify();
        ParticleSystemQuad* system = ParticleSystemQuad::create(c.plist);
        ASSERT_NE(system, nullptr) << c.plist << " " << c.texture;
        EXPECT_EQ(root.fs->isPopupNotify(), popup);
        EXPECT_EQ(system->getResourceFile(), root.tmp / c.plist);
        ASSERT_NE(system->getTexture(), nullptr) << c.plist << " " << c.texture;
        EXPECT_EQ(system->getTexture()->getPixelsWide(), c.side) << c.plist << " " << c.texture;
    }

    // A missing texture file is no error; the system has no texture.
    write("effects/lost.plist", {{"maxParticles", particle_test::integer(5)},
                                 {"textureFileName", particle_test::text("lost.png")}});
    ParticleSystemQuad* lost = ParticleSystemQuad::create("effects/lost.plist");
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->getTexture(), nullptr);
    // A missing plist: a system of no particles.
    ParticleSystemQuad* missing = ParticleSystemQuad::create("nowhere.plist");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getTotalParticles(), 0);
}

TEST_F(ParticlePlistGL, EmbeddedTextureIsCachedUnderPlistAndName)
{
    // The length is passed explicitly because PNG data contains zero bytes, which would end a
    // plain C string early.
    const std::string bytes(reinterpret_cast<const char*>(particle_texture::firePngData), particle_texture::firePngSize);
    // Runs both containers, under different plist names so that the second cannot find the first
    // one's texture in the cache.
    for (bool gzip : {false, true}) {
        const std::string name = gzip ? "gz.plist" : "z.plist";
        write(name, {{"maxParticles", particle_test::integer(5)},
                     {"textureFileName", particle_test::text("spot.png")},
                     {"textureImageData", particle_test::text(particle_test::base64(particle_test::compress(bytes, gzip)))},
                     {"yCoordFlipped", particle_test::integer(-1)}});
        // The missing file is no failure when the embedded image works.
        ParticleSystemQuad* system = nullptr;
        const std::string log = testsupport::logOf([&] { system = ParticleSystemQuad::create(name); });
        EXPECT_EQ(log, "") << name;
        ASSERT_NE(system, nullptr) << name;
        ASSERT_NE(system->getTexture(), nullptr);
        EXPECT_EQ(system->getTexture()->getPixelsWide(), 32);
        // The key is the plist's full path with the texture name appended directly, with no
        // separator: it ends in z.plistspot.png. Two plists that embed an image under the same
        // name therefore do not collide.
        EXPECT_EQ(director->getTextureCache()->getTextureForKey(root.tmp / name + "spot.png"), system->getTexture());
        EXPECT_EQ(system->getYCoordFlipped(), -1);
    }
}

TEST_F(ParticlePlistGL, MissingTextureWithoutEmbeddedDataIsNamed)
{
    write("bare.plist", {{"maxParticles", particle_test::integer(5)},
                         {"textureFileName", particle_test::text("nowhere.png")}});
    ParticleSystemQuad* system = nullptr;
    const std::string log = testsupport::logOf([&] { system = ParticleSystemQuad::create("bare.plist"); });
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTexture(), nullptr);
    // The failure is reported exactly once, with the name as the plist gives it, and the system is
    // still made.
    EXPECT_EQ(testsupport::lineCount(log), 1) << log;
    EXPECT_NE(log.find("can not load nowhere.png: no such file in the search paths"), std::string::npos) << log;
}

TEST_F(ParticlePlistGL, BatchedSystemIgnoresTextureKeysAndFlip)
{
    // The file exists, so a null texture below cannot be put down to a failed load.
    png("fire.png", 4);
    Texture2D* texture = spritetest::twoColourTexture("particle-white", 4, 4, Color4B(255, 255, 255, 255),
                                                      Color4B(255, 255, 255, 255));
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(texture, 10);
    ParticleSystemQuad* system = quadSystem(5);
    // The system has to be in the batch before the dictionary is read, as that is what makes it
    // skip these keys.
    batch->addChild(system);
    ValueMap d;
    d["maxParticles"] = Value(5);
    d["textureFileName"] = Value("fire.png");
    d["yCoordFlipped"] = Value(-1);
    ASSERT_TRUE(system->initWithDictionary(d));
    EXPECT_EQ(system->getTexture(), nullptr);
    // The dictionary says -1, but the value stays at 1.
    EXPECT_EQ(system->getYCoordFlipped(), 1);
}

// ---- built-in effects ----

struct EffectRow {
    // The rows below fill these fields by position, so a field added, removed or moved here needs
    // the same change in each row.
    const char* name;
    std::function<ParticleSystemQuad*()> create;
    int count;
    float duration, rate;
    bool additive;
    Vec2 position, posVar, gravity;
    float speed, speedVar, radial, radialVar, tangential, tangentialVar, angle, angleVar, life, lifeVar, size,
        sizeVar;
    Color4F startColor, startColorVar, endColor, endColorVar;
};

TEST_F(ParticleGL, EffectsCarryTheirTables)
{
    // Emitter positions are given relative to the view size, so the table holds for whatever size
    // the fixture uses.
    const float w = kWidth, h = kHeight;
    // clang-format off
    const EffectRow rows[] = {
        {"explosion", [] { return ParticleExplosion::create(); }, 700, 0.1f, 700 / 0.1f, false, {w / 2, h / 2}, {0, 0}, {0, 0}, 70, 40, 0, 0, 0, 0, 90, 360, 5, 2, 15, 10, {0.7f, 0.1f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}},
        {"fire", [] { return ParticleFire::create(); }, 250, -1, 250 / 3.0f, true, {w / 2, 60}, {40, 20}, {0, 0}, 60, 20, 0, 0, 0, 0, 90, 10, 3, 0.25f, 54, 10, {0.76f, 0.25f, 0.12f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"fireworks", [] { return ParticleFireworks::create(); }, 1500, -1, 1500 / 3.5f, false, {w / 2, h / 2}, {0, 0}, {0, -90}, 180, 50, 0, 0, 0, 0, 90, 20, 3.5f, 1, 8, 2, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f}},
        {"flower", [] { return ParticleFlower::create(); }, 250, -1, 250 * 0.25f, true, {w / 2, h / 2}, {0, 0}, {0, 0}, 80, 10, -60, 0, 15, 0, 90, 360, 4, 1, 30, 10, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"galaxy", [] { return ParticleGalaxy::create(); }, 200, -1, 200 * 0.25f, true, {w / 2, h / 2}, {0, 0}, {0, 0}, 60, 10, -80, 0, 80, 0, 90, 360, 4, 1, 37, 10, {0.12f, 0.25f, 0.76f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"meteor", [] { return ParticleMeteor::create(); }, 150, -1, 150 * 0.5f, true, {w / 2, h / 2}, {0, 0}, {-200, 200}, 15, 5, 0, 0, 0, 0, 90, 360, 2, 1, 60, 10, {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"rain", [] { return ParticleRain::create(); }, 1000, -1, 20, false, {w / 2, h}, {w / 2, 0}, {10, -10}, 130, 30, 0, 1, 0, 1, -90, 5, 4.5f, 0, 4, 2, {0.7f, 0.8f, 1, 1}, {0, 0, 0, 0}, {0.7f, 0.8f, 1, 0.5f}, {0, 0, 0, 0}},
        {"smoke", [] { return ParticleSmoke::create(); }, 200, -1, 200 * 0.25f, false, {w / 2, 0}, {20, 0}, {0, 0}, 25, 10, 0, 0, 0, 0, 90, 5, 4, 1, 60, 10, {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"snow", [] { return ParticleSnow::create(); }, 700, -1, 10, false, {w / 2, h + 10}, {w / 2, 0}, {0, -1}, 5, 1, 0, 1, 0, 1, -90, 5, 45, 15, 10, 5, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}},
        {"spiral", [] { return ParticleSpiral::create(); }, 500, -1, 500 / 12.0f, false, {w / 2, h / 2}, {0, 0}, {0, 0}, 150, 0, -380, 0, 45, 0, 90, 0, 12, 0, 20, 0, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}},
        {"sun", [] { return ParticleSun::create(); }, 350, -1, 350, true, {w / 2, h / 2}, {0, 0}, {0, 0}, 20, 5, 0, 0, 0, 0, 90, 360, 1, 0.5f, 30, 10, {0.76f, 0.25f, 0.12f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}},
    };
    // clang-format on
    Texture2D* shared = nullptr;
    for (const EffectRow& row : rows) {
        // Adds the effect's name to a failure message, since the checks are the same lines for
        // each row.
        SCOPED_TRACE(row.name);
        ParticleSystemQuad* e = row.create();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getTotalParticles(), row.count);
        EXPECT_EQ(e->getDuration(), row.duration);
        // Most rates derive from the count, such as fire's 250 / 3 = 83.3, while rain and snow
        // have fixed ones. Compared with a tolerance because the division may round differently in
        // the effect.
        EXPECT_FLOAT_EQ(e->getEmissionRate(), row.rate);
        EXPECT_EQ(e->isBlendAdditive(), row.additive);
        EXPECT_EQ(e->getPosition(), row.position);
        EXPECT_EQ(e->getSourcePosition(), Vec2(0, 0));
        EXPECT_EQ(e->getPosVar(), row.posVar);
        EXPECT_EQ(e->getGravity(), row.gravity);
        EXPECT_EQ(e->getSpeed(), row.speed);
        EXPECT_EQ(e->getSpeedVar(), row.speedVar);
        EXPECT_EQ(e->getRadialAccel(), row.radial);
        EXPECT_EQ(e->getRadialAccelVar(), row.radialVar);
        EXPECT_EQ(e->getTangentialAccel(), row.tangential);
        EXPECT_EQ(e->getTangentialAccelVar(), row.tangentialVar);
        EXPECT_EQ(e->getAngle(), row.angle);
        EXPECT_EQ(e->getAngleVar(), row.angleVar);
        EXPECT_EQ(e->getLife(), row.life);
        EXPECT_EQ(e->getLifeVar(), row.lifeVar);
        EXPECT_EQ(e->getStartSize(), row.size);
        EXPECT_EQ(e->getStartSizeVar(), row.sizeVar);
        // The marker for an end size equal to the start size, so the effects keep their particle
        // size.
        EXPECT_EQ(e->getEndSize(), -1.0f);
        EXPECT_EQ(e->getStartColor(), row.startColor);
        EXPECT_EQ(e->getStartColorVar(), row.startColorVar);
        EXPECT_EQ(e->getEndColor(), row.endColor);
        EXPECT_EQ(e->getEndColorVar(), row.endColorVar);
        EXPECT_EQ(e->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
        EXPECT_EQ(e->getStartSpin(), 0.0f);
        // The default texture is premultiplied: the sun alone took it after
        // turning additive.
        EXPECT_EQ(e->isOpacityModifyRGB(), std::string(row.name) != "sun");
        ASSERT_NE(e->getTexture(), nullptr);
        // The first effect sets the reference, and the later ones must hold that same texture
        // object, not an equal copy.
        if (!shared)
            shared = e->getTexture();
        EXPECT_EQ(e->getTexture(), shared);
    }
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("/__firePngData"), shared);
    EXPECT_EQ(shared->getPixelsWide(), 32);
    EXPECT_EQ(shared->getPixelsHigh(), 32);
}

TEST_F(ParticleGL, EffectRatesFromTheGivenCount)
{
    ParticleExplosion* explosion = ParticleExplosion::createWithTotalParticles(10);
    // 10 particles over the explosion's duration of 0.1 seconds make 100 per second.
    EXPECT_FLOAT_EQ(explosion->getEmissionRate(), 100.0f);
    // Four steps of 0.03 add up to 0.12 seconds, just past the duration. At 100 per second that
    // would be 12 particles, but the total caps them at 10, and with lives of at least 3 seconds
    // none has died yet.
    for (int i = 0; i < 4; ++i)
        explosion->update(0.03f);
    EXPECT_EQ(explosion->getParticleCount(), 10);
    EXPECT_FALSE(explosion->isActive());
    // The fixed rates do not change with the count: 50 particles still give 20 here and 10 for
    // snow.
    EXPECT_FLOAT_EQ(ParticleRain::createWithTotalParticles(50)->getEmissionRate(), 20.0f);
    EXPECT_FLOAT_EQ(ParticleSnow::createWithTotalParticles(50)->getEmissionRate(), 10.0f);
}

TEST_F(ParticleGL, DefaultSpotFallsOffFromTheCentre)
{
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageData(particle_texture::firePngData, particle_texture::firePngSize));
    // The lookup below uses a row length of 32, so a different width must stop the test here.
    ASSERT_EQ(image->getWidth(), 32);
    const unsigned char* px = image->getData();
    // Four bytes per pixel with alpha last: pixel (15, 15) is number 15 * 32 + 15 = 495, so its
    // alpha is at byte 495 * 4 + 3 = 1983.
    auto alphaAt = [px](int x, int y) { return px[(y * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alphaAt(15, 15), 255);
    // Samples 5 pixels out along x, then 10 pixels out along y. The tolerance of 10 pins the shape
    // of the falloff rather than exact bytes.
    EXPECT_NEAR(alphaAt(20, 15), 175, 10);
    EXPECT_NEAR(alphaAt(15, 25), 80, 10);
    EXPECT_EQ(alphaAt(0, 0), 0);
    image->release();
}

} // namespace
