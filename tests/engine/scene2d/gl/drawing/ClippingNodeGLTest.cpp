/*
 * Draws clipping nodes in a window with an 8-bit stencil buffer and checks them by reading back
 * pixels, stencil bits, GL state and render queue sizes. Most tests hang a clipping node in the
 * running scene, draw a frame and probe points just inside and outside the expected region; the
 * queue tests visit a node by hand instead and count the commands added. They cover plain,
 * inverted, alpha-tested and nested stencils, the limit of eight levels, a stencil replaced while
 * running, and the scissor-based rectangle node.
 */
#include "engine/platform/view/GL.h"
#include "engine/renderer/commands/RenderQueue.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/StencilStateManager.h"
#include "engine/scene2d/drawing/ClippingNode.h"
#include "engine/scene2d/drawing/ClippingRectangleNode.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"

#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "engine/scene2d/gl/StencilWindowFixture.h"
#include "support/LogCapture.h"

#include <string>

namespace clipping_gl_test {

using veved2d::Color4B;

const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kWhite(255, 255, 255, 255);
// The same colour as kWhite but with alpha 0, so the two halves of a stencil made from both differ
// in alpha alone.
const Color4B kClear(255, 255, 255, 0);

// A running scene on black; clipped content is a red sprite over the whole
// 160 x 120 window unless a test says otherwise.
class ClippingGL : public stenciltest::StencilWindowFixture {
protected:
    void SetUp() override
    {
        StencilWindowFixture::SetUp();
        GLint stencilBits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        // Nesting takes one stencil bit per level, so the tests with eight levels need all eight
        // bits.
        ASSERT_EQ(stencilBits, 8);
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        // The scene has to be running before a test adds nodes, as some expect a node to enter as
        // soon as it is added.
        frame();
    }

    // A solid sprite whose bottom-left corner is at (x, y).
    static veved2d::Sprite* block(const std::string& key, float x, float y, int w, int h, Color4B left,
                                  Color4B right)
    {
        auto* s = veved2d::Sprite::createWithTexture(spritetest::twoColourTexture(key, w, h, left, right));
        s->setAnchorPoint(veved2d::Vec2(0, 0));
        s->setPosition(x, y);
        return s;
    }
    static veved2d::Sprite* block(const std::string& key, float x, float y, int w, int h, Color4B colour)
    {
        return block(key, x, y, w, h, colour, colour);
    }
    static veved2d::Sprite* redWindow() { return block("clip-red-window", 0, 0, kWidth, kHeight, kRed); }

    // The stencil test's state, as glGet reports it.
    struct StencilState {
        GLboolean enabled;
        GLint func, ref, valueMask, writeMask, fail, depthFail, depthPass;
        GLboolean depthWrite;
        GLboolean alphaTest;
        GLint alphaFunc;
        GLfloat alphaRef;

        // Compared field by field, since the struct may hold padding between its GLboolean and
        // GLint fields, whose bytes mean nothing.
        bool operator==(const StencilState& o) const
        {
            return enabled == o.enabled && func == o.func && ref == o.ref && valueMask == o.valueMask
                && writeMask == o.writeMask && fail == o.fail && depthFail == o.depthFail
                && depthPass == o.depthPass && depthWrite == o.depthWrite && alphaTest == o.alphaTest
                && alphaFunc == o.alphaFunc && alphaRef == o.alphaRef;
        }
    };
    static StencilState stencilState()
    {
        // Zeroed first, because a query that GL rejects leaves its output untouched.
        StencilState s{};
        s.enabled = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_STENCIL_FUNC, &s.func);
        glGetIntegerv(GL_STENCIL_REF, &s.ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
        glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.depthPass);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrite);
        s.alphaTest = glIsEnabled(GL_ALPHA_TEST);
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &s.alphaFunc);
        glGetFloatv(GL_ALPHA_TEST_REF, &s.alphaRef);
        return s;
    }

    veved2d::Scene* scene = nullptr;
};

// A 40 x 40 stencil at (60, 40) over a red colour layer.
TEST_F(ClippingGL, ASpriteStencilClipsAColourLayerOrItsOutsideWhenInverted)
{
    auto* clip = veved2d::ClippingNode::create(block("clip-stencil", 60, 40, 40, 40, kWhite));
    clip->addChild(veved2d::LayerColor::create(kRed));
    scene->addChild(clip);

    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "plain");
        // The same node is switched between frames, so the setting has to take effect without
        // rebuilding anything.
        clip->setInverted(inverted);
        frame();
        const int in = inverted ? 0 : 255;
        const int out = inverted ? 255 : 0;
        // The stencil covers x 60 to 100 and y 40 to 80. The first three probes are inside, two of
        // them close to opposite corners; the other four are outside, two of them just 3 pixels
        // past an edge.
        EXPECT_TRUE(near(pixel(80, 60), in, 0, 0));
        EXPECT_TRUE(near(pixel(62, 42), in, 0, 0));
        EXPECT_TRUE(near(pixel(97, 77), in, 0, 0));
        EXPECT_TRUE(near(pixel(57, 60), out, 0, 0));
        EXPECT_TRUE(near(pixel(80, 83), out, 0, 0));
        EXPECT_TRUE(near(pixel(5, 5), out, 0, 0));
        EXPECT_TRUE(near(pixel(150, 110), out, 0, 0));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ClippingGL, BelowThresholdOneOnlyStencilPixelsAboveItMark)
{
    // Left half of the stencil transparent, right half opaque.
    auto* clip = veved2d::ClippingNode::create(block("clip-half-alpha", 60, 40, 40, 40, kClear, kWhite));
    clip->addChild(redWindow());
    scene->addChild(clip);

    frame(); // threshold 1: every drawn stencil pixel marks
    EXPECT_TRUE(near(pixel(65, 60), 255, 0, 0));
    EXPECT_TRUE(near(pixel(95, 60), 255, 0, 0));

    // The transparent half, x 60 to 80, has alpha 0 and no longer marks; the opaque half, x 80 to
    // 100, still does.
    clip->setAlphaThreshold(0.5f);
    frame();
    EXPECT_TRUE(near(pixel(65, 60), 0, 0, 0));
    EXPECT_TRUE(near(pixel(95, 60), 255, 0, 0));
    EXPECT_TRUE(near(pixel(50, 60), 0, 0, 0));
}

TEST_F(ClippingGL, NestedClippingShowsOnlyTheIntersection)
{
    // Outer: x 40 to 120; inner: y 30 to 70 across the window.
    auto* outer = veved2d::ClippingNode::create(block("clip-outer", 40, 0, 80, kHeight, kWhite));
    auto* inner = veved2d::ClippingNode::create(block("clip-inner", 0, 30, kWidth, 40, kWhite));
    inner->addChild(redWindow());
    outer->addChild(inner);
    // Added after the nested node and above its band, so it shows only if the outer level's test
    // is back in force once the inner one ends.
    outer->addChild(block("clip-blue-strip", 0, 100, kWidth, 20, kBlue));
    scene->addChild(outer);
    // The outer level owns bit 0, the nested one bit 1.
    GLubyte stencil[3] = {};
    // The stencil buffer is sampled while the frame is still in progress, from the event sent
    // after drawing.
    auto* reader = director->getEventDispatcher()->addCustomEventListener(
        veved2d::Director::EVENT_AFTER_DRAW, [&](veved2d::EventCustom*) {
            glReadPixels(80, 50, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil[0]);
            glReadPixels(80, 80, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil[1]);
            glReadPixels(20, 50, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil[2]);
        });
    frame();
    // The listener refers to the local array, so it must be gone before this test returns.
    director->getEventDispatcher()->removeEventListener(reader);
    // Inside both stencils the bits add up to 1 + 2 = 3. The last value is 2, not 0: the inner
    // stencil marks its bit even outside the outer one, and the content is held to the
    // intersection by testing both bits.
    EXPECT_EQ(stencil[0], 3);
    EXPECT_EQ(stencil[1], 1);
    EXPECT_EQ(stencil[2], 2);

    EXPECT_TRUE(near(pixel(80, 50), 255, 0, 0));
    EXPECT_TRUE(near(pixel(42, 32), 255, 0, 0));
    EXPECT_TRUE(near(pixel(20, 50), 0, 0, 0));  // inside inner only
    EXPECT_TRUE(near(pixel(80, 80), 0, 0, 0));  // inside outer only
    EXPECT_TRUE(near(pixel(80, 110), 0, 0, 255)); // outer's own content
    EXPECT_TRUE(near(pixel(20, 110), 0, 0, 0));
}

TEST_F(ClippingGL, TheFrameLeavesTheStencilStateAsItFoundIt)
{
    auto* outer = veved2d::ClippingNode::create(block("clip-outer", 40, 0, 80, kHeight, kWhite));
    auto* inner = veved2d::ClippingNode::create(block("clip-inner", 0, 30, kWidth, 40, kWhite, kClear));
    // Nesting, a threshold below 1 and inversion are combined here, where the other tests try them
    // one at a time.
    inner->setAlphaThreshold(0.25f);
    inner->setInverted(true);
    inner->addChild(redWindow());
    outer->addChild(inner);
    scene->addChild(outer);

    // A state that is nobody's default, for each setting of the test.
    for (bool stencilOn : {false, true}) {
        SCOPED_TRACE(stencilOn ? "stencil test on" : "stencil test off");
        if (stencilOn)
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        // These all differ from GL's initial values, so a frame that reset the state to defaults
        // instead of restoring it would fail the comparison.
        glStencilFunc(GL_LEQUAL, 3, 0x0F);
        glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
        glStencilMask(0xF0);
        glAlphaFunc(GL_LESS, 0.75f);
        const StencilState before = stencilState();
        frame();
        EXPECT_TRUE(stencilState() == before);
        // Minus one means that no level is open, so the outer and the nested level have both been
        // closed.
        EXPECT_EQ(veved2d::StencilStateManager::getCurrentStencilLayer(), -1);
    }
    // Puts back GL's initial behaviour, so the odd values do not outlast the test.
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0xFF);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ClippingGL, WithoutAStencilTheContentIsHiddenOrWholeWhenInverted)
{
    auto* clip = veved2d::ClippingNode::create();
    clip->addChild(redWindow());
    scene->addChild(clip);
    // Nothing can mark a pixel here, so plain clipping lets none through and inverted clipping
    // lets all of them through.
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 0, 0, 0));
    clip->setInverted(true);
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 255, 0, 0));
    EXPECT_TRUE(near(pixel(5, 5), 255, 0, 0));
}

TEST_F(ClippingGL, ANinthLevelLogsOnceAndDrawsUnclippedInsideTheOuterLevels)
{
    // Level 1 keeps the left half; levels 2 to 8 keep everything; level 9's
    // blue stencil at the top left must neither clip nor show.
    veved2d::Node* parent = scene;
    for (int level = 1; level <= 8; ++level) {
        auto* clip = veved2d::ClippingNode::create(
            level == 1 ? block("clip-left-half", 0, 0, kWidth / 2, kHeight, kWhite) : redWindow());
        parent->addChild(clip);
        // Each level becomes the parent of the next, so the eight are open at once and use up the
        // stencil bits.
        parent = clip;
    }
    auto* ninth = veved2d::ClippingNode::create(block("clip-ninth-stencil", 0, 80, 40, 40, kBlue));
    ninth->addChild(block("clip-bottom", 0, 0, kWidth, 60, kRed));
    parent->addChild(ninth);

    // Two frames are drawn but one line is expected, so the message must not repeat with each
    // frame.
    const std::string log = testsupport::logOf([&] {
        frame();
        frame();
    });
    EXPECT_EQ(testsupport::lineCount(log), 1) << log;
    // This point is in the red strip and the left half but outside the ninth stencil, so red shows
    // that the ninth level did not clip. The next point is cut off by level 1, and the last lies
    // where the blue stencil would appear if it were drawn.
    EXPECT_TRUE(near(pixel(60, 30), 255, 0, 0));
    EXPECT_TRUE(near(pixel(100, 30), 0, 0, 0));
    EXPECT_TRUE(near(pixel(20, 100), 0, 0, 0));
    EXPECT_EQ(veved2d::StencilStateManager::getCurrentStencilLayer(), -1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ClippingGL, AClippingNodeWithoutChildrenQueuesNothing)
{
    auto* clip = keep(veved2d::ClippingNode::create(block("clip-stencil", 60, 40, 40, 40, kWhite)));
    const veved2d::RenderQueue& queue = renderer()->getRenderQueue(0);
    const ssize_t before = queue.size();
    // Visited by hand without drawing, so what was queued can be counted before anything consumes
    // it.
    clip->visit(renderer(), veved2d::Mat4::IDENTITY, 1);
    EXPECT_EQ(queue.size(), before);

    clip->addChild(redWindow());
    clip->visit(renderer(), veved2d::Mat4::IDENTITY, 1);
    // The commands of the stencil and the child go into the group's own queue, so this one grows
    // by a single entry.
    EXPECT_EQ(queue.size(), before + 1); // the group
    renderer()->clean();
}

TEST_F(ClippingGL, ReplacingTheStencilOfARunningNodeExitsTheOldAndEntersTheNew)
{
    auto* oldStencil = keep(veved2d::Node::create());
    auto* newStencil = keep(veved2d::Node::create());
    std::string events;
    oldStencil->setOnExitCallback([&] { events += "old-exit "; });
    oldStencil->setonExitTransitionDidStartCallback([&] { events += "old-exit-start "; });
    newStencil->setOnEnterCallback([&] { events += "new-enter "; });
    newStencil->setonEnterTransitionDidFinishCallback([&] { events += "new-finish "; });

    // Counted before the clipping node takes its own reference; the same count after the swap
    // shows that it let the old stencil go.
    const unsigned int held = oldStencil->getReferenceCount();
    auto* clip = keep(veved2d::ClippingNode::create(oldStencil));
    scene->addChild(clip);
    EXPECT_TRUE(oldStencil->isRunning());
    clip->onEnterTransitionDidFinish();

    clip->setStencil(newStencil);
    // The old stencil goes through both its exit hooks before the new one receives either of its
    // entry hooks.
    EXPECT_EQ(events, "old-exit-start old-exit new-enter new-finish ");
    EXPECT_FALSE(oldStencil->isRunning());
    EXPECT_TRUE(newStencil->isRunning());
    EXPECT_EQ(oldStencil->getReferenceCount(), held);

    clip->removeFromParent();
    // The stencil is not a child of the scene, so the clipping node has to pass its own exit on to
    // it.
    EXPECT_FALSE(newStencil->isRunning());
}

// A rectangle node at (10, 10) under a parent scaled by 2: the region
// (0, 0, 20, 15) becomes x 20 to 60, y 20 to 50 on the screen.
TEST_F(ClippingGL, TheRectangleNodeScissorsItsScaledRegion)
{
    auto* parent = veved2d::Node::create();
    parent->setScale(2);
    auto* rect = veved2d::ClippingRectangleNode::create(veved2d::Rect(0, 0, 20, 15));
    rect->setPosition(10, 10);
    // Offset by -10 to cancel the node's position and doubled by the parent's scale, 80 x 60 fills
    // the whole 160 x 120 window, so any black seen below comes from the scissor.
    rect->addChild(block("clip-red-small", -10, -10, 80, 60, kRed));
    parent->addChild(rect);
    scene->addChild(parent);
    frame();

    // The first two probes are 2 pixels inside opposite corners of the region; the next three are
    // 2 pixels beyond its left, right and top edges.
    EXPECT_TRUE(near(pixel(22, 22), 255, 0, 0));
    EXPECT_TRUE(near(pixel(58, 48), 255, 0, 0));
    EXPECT_TRUE(near(pixel(18, 30), 0, 0, 0));
    EXPECT_TRUE(near(pixel(62, 30), 0, 0, 0));
    EXPECT_TRUE(near(pixel(30, 52), 0, 0, 0));
    EXPECT_TRUE(near(pixel(100, 100), 0, 0, 0));
    // A scissor test left on would also cut whatever is drawn after this node.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    rect->setClippingEnabled(false);
    frame();
    EXPECT_TRUE(near(pixel(62, 30), 255, 0, 0));
    EXPECT_TRUE(near(pixel(100, 100), 255, 0, 0));
}

TEST_F(ClippingGL, TheRectangleNodeQueuesBothCommandsWhenDisabledOrInvisible)
{
    auto* rect = keep(veved2d::ClippingRectangleNode::create(veved2d::Rect(0, 0, 20, 15)));
    rect->addChild(redWindow());
    const veved2d::RenderQueue& queue = renderer()->getRenderQueue(0);
    struct Case {
        bool enabled;
        bool visible;
        ssize_t added; // the two scissor commands and, when visible, the sprite
    };
    // The scissor pair is queued whatever the flags say: 2 commands, plus 1 for the sprite when
    // the node is visible.
    for (const Case& c : {Case{false, true, 3}, Case{true, false, 2}, Case{false, false, 2}}) {
        SCOPED_TRACE(std::to_string(c.enabled) + " " + std::to_string(c.visible));
        rect->setClippingEnabled(c.enabled);
        rect->setVisible(c.visible);
        const ssize_t before = queue.size();
        rect->visit(renderer(), veved2d::Mat4::IDENTITY, 1);
        EXPECT_EQ(queue.size(), before + c.added);
        renderer()->clean();
    }
}

} // namespace clipping_gl_test
