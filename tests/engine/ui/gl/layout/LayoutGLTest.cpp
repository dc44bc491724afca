// The layout's background renderers, its stencil, its clone, and its
// stencil and scissor clipping read back from the window.

#include "engine/platform/view/GL.h"
#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/widget/Scale9Sprite.h"
#include "engine/ui/scroll/ScrollView.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/scene2d/gl/StencilWindowFixture.h"
#include "engine/ui/gl/WidgetGLSupport.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"

#include <functional>
#include <string>
#include <vector>

namespace layoutgltest {

using veved2d::Color3B;
using veved2d::Color4B;
using veved2d::LayerColor;
using veved2d::LayerGradient;
using veved2d::Node;
using veved2d::Rect;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::Layout;
using veved2d::ui::ListView;
using veved2d::ui::PageView;
using veved2d::ui::Scale9Sprite;
using veved2d::ui::ScrollView;
using veved2d::ui::Widget;

// Shows the stencil.
class ProbeLayout : public Layout {
public:
    static ProbeLayout* create() { return veved2d::initAutoreleased(new ProbeLayout()); }
    // Null while the layout has no stencil. The pointer is not retained, so a test that outlives
    // the stencil must retain it.
    veved2d::DrawNode* stencil() const { return _clippingStencil.get(); }
};

// A window with an 8-bit stencil buffer.
class LayoutGL : public widgetgl::WidgetGLFixture {
protected:
    // A member, so it is constructed before SetUp runs and lasts until after TearDown.
    stenciltest::StencilContextAttrs stencilAttrs;

    // A layout of w x h with its lower-left corner at (x, y) of its parent.
    template <class L = Layout>
    L* layoutAt(Node* parent, float x, float y, float w, float h)
    {
        // Made through L's own create(), so that a ProbeLayout is built as one and not as a plain
        // Layout.
        L* layout = L::create();
        layout->setPosition(Vec2(x, y));
        layout->setContentSize(Size(w, h));
        parent->addChild(layout);
        return layout;
    }

    // A red layer larger than the window, under the layout's origin.
    static LayerColor* flood(Node* parent, const Color4B& colour = Color4B(255, 0, 0, 255))
    {
        // Reaches 300 points from the parent's origin in each direction, so whatever edge shows in
        // the window comes from the clipping and not from the layer.
        LayerColor* layer = LayerColor::create(colour, 600, 600);
        layer->setPosition(Vec2(-300, -300));
        parent->addChild(layer);
        return layer;
    }

    // The renderers are protected children, apart from the layout's ordinary ones. The result is a
    // snapshot of unretained pointers: take it again after a call that may replace a renderer.
    static std::vector<Node*> renderersOf(Layout* layout)
    {
        std::vector<Node*> out;
        for (Node* child : layout->getProtectedChildren())
            out.push_back(child);
        return out;
    }

    // Compares window pixels with a tolerance. A miss does not stop the test, so one run reports
    // each wrong point with its coordinates.
    void expectDrawn(const std::vector<Vec2>& points, int r, int g, int b)
    {
        for (const Vec2& p : points)
            EXPECT_TRUE(near(pixel(static_cast<int>(p.x), static_cast<int>(p.y)), r, g, b))
                << "at " << p.x << "," << p.y;
    }
};

// Takes one layout through SOLID, GRADIENT and NONE, checking after each change both the renderer
// node and the pixels it leaves.
TEST_F(LayoutGL, BackgroundColourRenderersFollowTheColourType)
{
    Layout* layout = layoutAt(scene, 20, 20, 40, 30);
    layout->setBackGroundColor(Color3B(0, 0, 255));
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    std::vector<Node*> renderers = renderersOf(layout);
    ASSERT_EQ(renderers.size(), 1u);
    auto* solid = dynamic_cast<LayerColor*>(renderers[0]);
    ASSERT_NE(solid, nullptr);
    // The cast above would accept a subclass too, so this one rules out a gradient.
    EXPECT_EQ(dynamic_cast<LayerGradient*>(solid), nullptr);
    // Below the background image, which sits at -1.
    EXPECT_EQ(solid->getLocalZOrder(), -2);
    EXPECT_EQ(solid->getTag(), -1);
    EXPECT_EQ(solid->getContentSize(), Size(40, 30));
    frame();
    // The layout covers x 20 to 60 and y 20 to 50: these points lie two pixels inside its corners,
    // the next ones two pixels outside.
    expectDrawn({{22, 22}, {58, 48}}, 0, 0, 255);
    expectDrawn({{18, 22}, {62, 48}, {40, 52}}, 0, 0, 0);
    layout->setBackGroundColor(Color3B(0, 255, 0));
    layout->setContentSize(Size(50, 30));
    EXPECT_EQ(solid->getContentSize(), Size(50, 30));
    frame();
    // The right edge moved from 60 to 70, so x = 68 is green only if the existing renderer took
    // both the new size and the new colour.
    expectDrawn({{68, 40}}, 0, 255, 0);

    // Set while the solid renderer is still in place: the gradient made by the type change below
    // has to pick up the stored colours and opacity.
    layout->setBackGroundColor(Color3B(255, 0, 0), Color3B(0, 0, 255));
    layout->setBackGroundColorOpacity(200);
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    // Read again, since the type change puts another node in place of the solid one, and `solid`
    // must not be used from here on.
    renderers = renderersOf(layout);
    ASSERT_EQ(renderers.size(), 1u);
    auto* gradient = dynamic_cast<LayerGradient*>(renderers[0]);
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->getLocalZOrder(), -2);
    EXPECT_EQ(gradient->getOpacity(), 200);
    EXPECT_EQ(gradient->getStartColor(), Color3B(255, 0, 0));
    EXPECT_EQ(gradient->getEndColor(), Color3B(0, 0, 255));
    // The vector (0, -1): the start colour at the top.
    frame();
    // y grows upwards, so 48 is near the top edge at 50 and 22 near the bottom edge at 20.
    EXPECT_GT(pixel(40, 48).r, pixel(40, 22).r);
    EXPECT_LT(pixel(40, 48).b, pixel(40, 22).b);

    layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    EXPECT_TRUE(renderersOf(layout).empty());
    frame();
    expectDrawn({{40, 35}}, 0, 0, 0);
}

// Colour, opacity and cap insets are given before there is a renderer to hold them. Turning
// scale-9 on makes an empty sprite, and the image loaded later must go into that same sprite with
// the earlier settings intact.
TEST_F(LayoutGL, BackgroundImageLoadsIntoTheRendererMadeForScaleNine)
{
    const std::string green = png("green.png", 8, 6, Color4B(0, 255, 0, 255));
    Layout* layout = layoutAt(scene, 10, 10, 60, 40);
    layout->setBackGroundImageColor(Color3B(255, 0, 255));
    layout->setBackGroundImageOpacity(128);
    layout->setBackGroundImageCapInsets(Rect(2, 2, 4, 2));
    layout->setBackGroundImageScale9Enabled(true);
    std::vector<Node*> renderers = renderersOf(layout);
    ASSERT_EQ(renderers.size(), 1u);
    auto* image = dynamic_cast<Scale9Sprite*>(renderers[0]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getLocalZOrder(), -1);
    EXPECT_EQ(image->getTag(), -1);
    // The renderer exists but has no image yet.
    EXPECT_EQ(layout->getBackGroundImageTextureSize(), Size(0, 0));

    layout->setBackGroundImage(green);
    ASSERT_EQ(renderersOf(layout).size(), 1u);
    // The same node as before the load, not a second one beside it.
    EXPECT_EQ(renderersOf(layout)[0], image);
    EXPECT_EQ(layout->getBackGroundImageTextureSize(), Size(8, 6));
    EXPECT_EQ(image->getRenderingType(), Scale9Sprite::RenderingType::SLICE);
    EXPECT_EQ(image->getContentSize(), Size(60, 40));
    // The middle of the 60 x 40 layout.
    EXPECT_EQ(image->getPosition(), Vec2(30, 20));
    EXPECT_EQ(image->getColor(), Color3B(255, 0, 255));
    EXPECT_EQ(image->getOpacity(), 128);
    EXPECT_EQ(layout->getRenderFile(), veved2d::ResourceRecord(0, green));

    // Without scale-9 the image keeps its own size, centred.
    layout->setBackGroundImageScale9Enabled(false);
    EXPECT_EQ(image->getRenderingType(), Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_EQ(image->getContentSize(), Size(8, 6));
    layout->setContentSize(Size(80, 40));
    // The resize to 80 x 40 moves the centre to (40, 20), while the image stays 8 x 6.
    EXPECT_EQ(image->getPosition(), Vec2(40, 20));
    layout->setBackGroundImageOpacity(255);
    // The tint multiplies the texture: green (0, 255, 0) by (255, 128, 255) gives (0, 128, 0).
    // Opacity is back at 255 so that the black behind does not mix in.
    layout->setBackGroundImageColor(Color3B(255, 128, 255));
    frame();
    expectDrawn({{50, 30}}, 0, 128, 0);
    // Inside the layout but outside the image, which covers x 46 to 54 and y 27 to 33 of the
    // window.
    expectDrawn({{20, 15}}, 0, 0, 0);

    // An empty name changes nothing; removal forgets the image.
    layout->setBackGroundImage("");
    EXPECT_EQ(layout->getRenderFile(), veved2d::ResourceRecord(0, green));
    layout->removeBackGroundImage();
    EXPECT_TRUE(renderersOf(layout).empty());
    EXPECT_EQ(layout->getBackGroundImageTextureSize(), Size(0, 0));
    EXPECT_EQ(layout->getRenderFile(), veved2d::ResourceRecord(0, ""));
}

// Follows the stencil node through the switches that create and drop it, and checks that it enters
// and leaves the scene together with its layout.
TEST_F(LayoutGL, TheStencilExistsExactlyWhileStencilClippingIsOn)
{
    ProbeLayout* layout = layoutAt<ProbeLayout>(scene, 0, 0, 40, 40);
    // Set before the stencil exists, so the stencil must take the order over when it is made; the
    // later change to 5 must reach it while it is live.
    layout->setGlobalZOrder(3);
    EXPECT_EQ(layout->stencil(), nullptr);
    layout->setClippingEnabled(true);
    ASSERT_NE(layout->stencil(), nullptr);
    EXPECT_TRUE(layout->stencil()->isRunning());
    EXPECT_FLOAT_EQ(layout->stencil()->getGlobalZOrder(), 3);
    layout->setGlobalZOrder(5);
    EXPECT_FLOAT_EQ(layout->stencil()->getGlobalZOrder(), 5);

    layout->setClippingType(Layout::ClippingType::SCISSOR);
    // Changing the type drops the stencil but leaves the clipping switch on, which is why going
    // back to STENCIL makes one at once.
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_EQ(layout->stencil(), nullptr);
    layout->setClippingType(Layout::ClippingType::STENCIL);
    ASSERT_NE(layout->stencil(), nullptr);
    EXPECT_TRUE(layout->stencil()->isRunning());

    veved2d::DrawNode* stencil = layout->stencil();
    // Held by the test so that its state can still be read after the layout lets go of it below.
    stencil->retain();
    layout->removeFromParent();
    // Leaving the scene stops the stencil without dropping it; adding the layout again starts the
    // same node.
    EXPECT_FALSE(stencil->isRunning());
    scene->addChild(layout);
    EXPECT_TRUE(stencil->isRunning());
    layout->setClippingEnabled(false);
    EXPECT_EQ(layout->stencil(), nullptr);
    // Dropping the stencil must also take it out of the running state, not just release it.
    EXPECT_FALSE(stencil->isRunning());
    stencil->release();

    // Off while the type changes: no stencil appears.
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    layout->setClippingType(Layout::ClippingType::STENCIL);
    EXPECT_EQ(layout->stencil(), nullptr);
}

// Gives the model values that differ from what a new layout would show, so that a setting the
// clone misses is noticed.
TEST_F(LayoutGL, CloneCarriesTheSettingsButNotTheImageColour)
{
    const std::string green = png("green.png", 8, 6, Color4B(0, 255, 0, 255));
    Layout* model = layoutAt(scene, 5, 6, 50, 40);
    model->setBackGroundImageScale9Enabled(true);
    model->setBackGroundImage(green);
    model->setBackGroundImageCapInsets(Rect(1, 1, 2, 2));
    model->setBackGroundImageColor(Color3B(10, 20, 30));
    model->setBackGroundImageOpacity(40);
    model->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    model->setBackGroundColor(Color3B(1, 2, 3));
    // The two-colour overload sets the start and end colours and leaves the single colour from the
    // line above alone; the copy is checked for all three.
    model->setBackGroundColor(Color3B(4, 5, 6), Color3B(7, 8, 9));
    model->setBackGroundColorOpacity(90);
    model->setBackGroundColorVector(Vec2(1, 0));
    model->setLayoutType(Layout::Type::VERTICAL);
    model->setClippingType(Layout::ClippingType::SCISSOR);
    model->setClippingEnabled(true);
    model->setLoopFocus(true);
    model->setPassFocusToChild(false);
    Widget* child = Widget::create();
    model->addChild(child);

    auto* copy = dynamic_cast<Layout*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), Size(50, 40));
    EXPECT_EQ(copy->getPosition(), Vec2(5, 6));
    EXPECT_TRUE(copy->isBackGroundImageScale9Enabled());
    EXPECT_EQ(copy->getRenderFile(), veved2d::ResourceRecord(0, green));
    // Shows that the copy loaded the image and did not merely record its name.
    EXPECT_EQ(copy->getBackGroundImageTextureSize(), Size(8, 6));
    EXPECT_EQ(copy->getBackGroundImageCapInsets(), Rect(1, 1, 2, 2));
    EXPECT_EQ(copy->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(copy->getBackGroundColor(), Color3B(1, 2, 3));
    EXPECT_EQ(copy->getBackGroundStartColor(), Color3B(4, 5, 6));
    EXPECT_EQ(copy->getBackGroundEndColor(), Color3B(7, 8, 9));
    EXPECT_EQ(copy->getBackGroundColorOpacity(), 90);
    EXPECT_EQ(copy->getBackGroundColorVector(), Vec2(1, 0));
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), Layout::ClippingType::SCISSOR);
    EXPECT_TRUE(copy->isLoopFocus());
    EXPECT_FALSE(copy->isPassFocusToChild());
    // The model's child is carried over as well.
    EXPECT_EQ(copy->getChildrenCount(), 1);
    // Not copied.
    EXPECT_EQ(copy->getBackGroundImageColor(), Color3B(255, 255, 255));
    EXPECT_EQ(copy->getBackGroundImageOpacity(), 255);
}

// Runs the same scene under both clipping types. The sprite added after the layout shows whether
// the clip is undone before later nodes are drawn.
TEST_F(LayoutGL, ClippingShowsOnlyTheRectangleAndLeavesLaterDrawingAlone)
{
    const std::string green = png("green.png", 20, 20, Color4B(0, 255, 0, 255));
    for (Layout::ClippingType type : {Layout::ClippingType::STENCIL, Layout::ClippingType::SCISSOR}) {
        SCOPED_TRACE(type == Layout::ClippingType::STENCIL ? "stencil" : "scissor");
        // Otherwise the stencil pass's nodes would still be drawn under the scissor pass.
        scene->removeAllChildren();
        Layout* layout = layoutAt(scene, 40, 30, 50, 40);
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        flood(layout);
        // Drawn after the layout, partly over its rectangle's row.
        veved2d::Sprite* after = veved2d::Sprite::create(green);
        ASSERT_NE(after, nullptr);
        // Covers x 110 to 130, wholly right of the clip's edge at 90, so a clip left on would hide
        // it.
        after->setPosition(Vec2(120, 50));
        scene->addChild(after);
        frame();
        // The rectangle is x 40 to 90 and y 30 to 70; the points below lie just past each side,
        // then far away.
        expectDrawn({{41, 31}, {88, 68}, {65, 50}}, 255, 0, 0);
        expectDrawn({{38, 50}, {65, 28}, {92, 50}, {65, 72}, {5, 5}, {150, 110}}, 0, 0, 0);
        expectDrawn({{112, 42}, {128, 58}}, 0, 255, 0);
        // Asks GL itself, as a leaked test could go unseen in the pixels of this frame.
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    }
}

// Three children of one clipping layout: one partly inside, one wholly outside, and a plain layer
// drawn last.
TEST_F(LayoutGL, NestedScissorLayoutsClipToTheIntersection)
{
    Layout* outer = layoutAt(scene, 20, 20, 80, 60);
    outer->setClippingType(Layout::ClippingType::SCISSOR);
    outer->setClippingEnabled(true);
    // In the window this is (70, 60) to (150, 120). The outer layout ends at (100, 80), which
    // leaves 30 x 20 in common.
    Layout* inner = layoutAt(outer, 50, 40, 80, 60);
    inner->setClippingType(Layout::ClippingType::SCISSOR);
    inner->setClippingEnabled(true);
    flood(inner);
    // Beyond the outer rectangle on the right: nothing of it shows.
    Layout* outside = layoutAt(outer, 100, 0, 30, 30);
    outside->setClippingType(Layout::ClippingType::SCISSOR);
    outside->setClippingEnabled(true);
    flood(outside, Color4B(0, 255, 0, 255));
    // Drawn inside the outer layout after the inner ones: the outer box is
    // back, so only its part inside (20, 20)-(100, 80) shows.
    LayerColor* strip = LayerColor::create(Color4B(0, 0, 255, 255), 50, 10);
    // Spans x 0 to 50 in the window: the part from 20 on shows, and the point at x = 10 must stay
    // black.
    strip->setPosition(Vec2(-20, 0));
    outer->addChild(strip);
    frame();

    EXPECT_EQ(inner->getClippingRect(), Rect(70, 60, 30, 20));
    EXPECT_EQ(outside->getClippingRect().size.width, 0);
    expectDrawn({{71, 61}, {98, 78}}, 255, 0, 0);
    expectDrawn({{68, 70}, {85, 58}, {102, 70}, {85, 82}, {110, 40}, {125, 25}}, 0, 0, 0);
    expectDrawn({{22, 25}, {48, 25}}, 0, 0, 255);
    expectDrawn({{10, 25}}, 0, 0, 0);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(LayoutGL, ARotatedStencilLayoutClipsToItsRotatedShape)
{
    Layout* layout = layoutAt(scene, 80, 60, 40, 40);
    // Makes (80, 60) both the centre of the square and the point it turns about.
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setRotation(45);
    // No type is set: a new layout clips by stencil, which can follow a turned shape.
    layout->setClippingEnabled(true);
    flood(layout);
    frame();
    // A diamond with half-diagonals of 28: its centre and tips, not the
    // corners of the unturned square.
    expectDrawn({{80, 60}, {80, 85}, {55, 60}, {104, 60}, {80, 35}}, 255, 0, 0);
    // Each point is 18 off the centre on both axes. 18 + 18 = 36 exceeds the half-diagonal of 28,
    // so it is outside the diamond, though inside the unturned square.
    expectDrawn({{62, 42}, {98, 78}, {62, 78}, {98, 42}}, 0, 0, 0);
}

// Guards against a layout that goes on using the clipping parent it found in an earlier frame.
TEST_F(LayoutGL, AScissorLayoutMovedOutOfAClippingParentClipsToItself)
{
    Layout* outer = layoutAt(scene, 20, 20, 30, 30);
    outer->setClippingType(Layout::ClippingType::SCISSOR);
    outer->setClippingEnabled(true);
    Layout* inner = layoutAt(outer, 0, 0, 60, 60);
    inner->setClippingType(Layout::ClippingType::SCISSOR);
    inner->setClippingEnabled(true);
    flood(inner);
    frame();
    // Inner is 60 x 60 but is cut to the outer 30 x 30.
    EXPECT_EQ(inner->getClippingRect(), Rect(20, 20, 30, 30));

    // Keeps inner alive between its two parents; the matching release comes once plain holds it.
    inner->retain();
    inner->removeFromParent();
    outer->removeFromParent(); // freed
    // Does not clip, so inner's rectangle must be its full 60 x 60 at the new place.
    Layout* plain = layoutAt(scene, 10, 10, 100, 100);
    plain->addChild(inner);
    inner->release();
    frame();
    EXPECT_EQ(inner->getClippingRect(), Rect(10, 10, 60, 60));
    expectDrawn({{12, 12}, {68, 68}}, 255, 0, 0);
    expectDrawn({{72, 40}, {40, 72}}, 0, 0, 0);
}

// Moves and scales the layout between frames without touching its size or clipping settings, so
// the rectangle has to be worked out afresh.
TEST_F(LayoutGL, TheScissorFollowsTheLayoutWhenItMovesOrScales)
{
    Layout* layout = layoutAt(scene, 40, 30, 50, 40);
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    layout->setClippingEnabled(true);
    flood(layout);
    frame();
    expectDrawn({{45, 35}}, 255, 0, 0);

    layout->setPosition(Vec2(100, 60));
    frame();
    EXPECT_EQ(layout->getClippingRect(), Rect(100, 60, 50, 40));
    expectDrawn({{102, 62}, {148, 98}}, 255, 0, 0);
    // The first point was red before the move; the other two lie just left and right of the new
    // rectangle.
    expectDrawn({{45, 35}, {98, 80}, {152, 80}}, 0, 0, 0);

    layout->setScale(1.2f);
    frame();
    // Scaled from its lower-left corner, 50 x 40 becomes 60 x 48 and reaches (160, 108). The point
    // is outside the unscaled rectangle, which ended at (150, 100).
    expectDrawn({{155, 105}}, 255, 0, 0);
}

// Tries each addChild form on each container with both bad children, 4 x 4 x 2 = 32 calls. The
// containers are shared by the calls, so a child wrongly accepted would also upset the counts that
// follow.
TEST_F(LayoutGL, ContainersRefuseANullChildOrOneWithAParentWithOneLogLine)
{
    // Kept under their own types because the item lists are read at the end.
    ListView* list = ListView::create();
    PageView* pages = PageView::create();
    const struct {
        const char* name;
        Layout* container;
    } containers[] = {{"layout", Layout::create()}, {"scroll view", ScrollView::create()}, {"list view", list},
                      {"page view", pages}};
    // The calls go through Layout pointers, so they also check that the derived containers'
    // overrides refuse the child.
    const struct {
        const char* name;
        std::function<void(Layout*, Node*)> add;
    } forms[] = {
        {"child", [](Layout* l, Node* c) { l->addChild(c); }},
        {"z order", [](Layout* l, Node* c) { l->addChild(c, 1); }},
        {"tag", [](Layout* l, Node* c) { l->addChild(c, 1, 2); }},
        {"name", [](Layout* l, Node* c) { l->addChild(c, 1, "n"); }},
    };
    Node* holder = Node::create();
    Widget* owned = Widget::create();
    // Gives the widget a parent, which is what makes it unacceptable to the containers.
    holder->addChild(owned);
    for (const auto& container : containers) {
        for (const auto& form : forms) {
            // The casts give both elements the type Node*, which the braced list needs for its
            // type to be deduced.
            for (Node* child : {static_cast<Node*>(nullptr), static_cast<Node*>(owned)}) {
                SCOPED_TRACE(std::string(container.name) + ", " + form.name + (child ? ", parented" : ", null"));
                const std::string log = testsupport::logOf([&] { form.add(container.container, child); });
                // Exactly one line: silence would hide the refusal, and two would mean that nested
                // calls each reported it.
                EXPECT_EQ(testsupport::lineCount(log), 1) << log;
                EXPECT_EQ(container.container->getChildrenCount(), 0);
            }
        }
    }
    // A refused widget is no item.
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_TRUE(pages->getItems().empty());
    // The refusals must not have taken the widget from its first parent.
    EXPECT_EQ(owned->getParent(), holder);
}

} // namespace layoutgltest
