#include "GuiGLSupport.h"

#include "engine/extensions/GUI/ScrollView.h"
#include "engine/platform/view/GL.h"
#include "engine/scene2d/nodes/Layer.h"

namespace scrollview_clip_gl_test {

using veved2d::Color4B;
using veved2d::Size;
using veved2d::extension::ScrollView;

class ScrollViewClipGL : public guigltest::GuiGL {
protected:
    // A colour block at (x, y) of the container (or any parent).
    static veved2d::LayerColor* block(Color4B colour, float x, float y, float w, float h)
    {
        auto* layer = veved2d::LayerColor::create(colour, w, h);
        layer->setPosition(x, y);
        return layer;
    }
    // A view at (x, y) whose content is one colour far past its edges.
    static ScrollView* filledView(float x, float y, Size size, Color4B colour)
    {
        ScrollView* view = ScrollView::create(size, nullptr);
        view->setPosition(x, y);
        view->setContentSize(Size(400, 400));
        view->addChild(block(colour, -200, -200, 600, 600));
        return view;
    }
};

const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kGreen(0, 255, 0, 255);

TEST_F(ScrollViewClipGL, NothingIsDrawnOutsideTheViewAndTheScissorGoesOffAfter)
{
    scene()->addChild(filledView(20, 30, Size(60, 40), kRed));
    scene()->addChild(block(kGreen, 100, 80, 20, 20));
    frame();
    EXPECT_TRUE(near(pixel(21, 31), 255, 0, 0));
    EXPECT_TRUE(near(pixel(78, 68), 255, 0, 0));
    EXPECT_TRUE(near(pixel(18, 50), 0, 0, 0));
    EXPECT_TRUE(near(pixel(82, 50), 0, 0, 0));
    EXPECT_TRUE(near(pixel(50, 28), 0, 0, 0));
    EXPECT_TRUE(near(pixel(50, 72), 0, 0, 0));
    // Drawn after the view, outside it.
    EXPECT_TRUE(near(pixel(110, 90), 0, 255, 0));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(ScrollViewClipGL, WithoutClippingTheContentSpills)
{
    ScrollView* view = filledView(20, 30, Size(60, 40), kRed);
    view->setClippingToBounds(false);
    scene()->addChild(view);
    frame();
    EXPECT_TRUE(near(pixel(10, 10), 255, 0, 0));
}

// Outer: x 10 to 110, y 10 to 70. Inner at (60, 30) of the outer container,
// 80 x 50: x 70 to 150, y 40 to 90; drawn in the intersection.
TEST_F(ScrollViewClipGL, NestedViewsDrawInTheIntersectionAndTheOuterRectangleIsRestored)
{
    ScrollView* outer = filledView(10, 10, Size(100, 60), kRed);
    ScrollView* inner = filledView(60, 30, Size(80, 50), kBlue);
    outer->addChild(inner, 1);
    // After the inner view, still inside the outer one.
    outer->addChild(block(kGreen, -20, -20, 50, 200), 2);
    scene()->addChild(outer);
    frame();

    EXPECT_TRUE(near(pixel(75, 45), 0, 0, 255));
    EXPECT_TRUE(near(pixel(105, 65), 0, 0, 255));
    EXPECT_TRUE(near(pixel(115, 45), 0, 0, 0));
    EXPECT_TRUE(near(pixel(75, 75), 0, 0, 0));
    EXPECT_TRUE(near(pixel(60, 45), 255, 0, 0));
    EXPECT_TRUE(near(pixel(20, 30), 0, 255, 0));
    EXPECT_TRUE(near(pixel(5, 30), 0, 0, 0));
    EXPECT_TRUE(near(pixel(20, 80), 0, 0, 0));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // No overlap: nothing of the inner view shows, not even inside the
    // outer one, and the outer rectangle is back for what follows.
    inner->setPosition(120, 30);
    frame();
    EXPECT_TRUE(near(pixel(105, 45), 255, 0, 0));
    EXPECT_TRUE(near(pixel(135, 45), 0, 0, 0));
    EXPECT_TRUE(near(pixel(20, 30), 0, 255, 0));
    EXPECT_TRUE(near(pixel(20, 80), 0, 0, 0));
}

TEST_F(ScrollViewClipGL, ScaledAndMirroredAncestorsGiveTheScreenRectangle)
{
    // Scaled by 2: (10, 10, 20, 15) becomes x 20 to 60, y 20 to 50.
    auto* scaled = veved2d::Node::create();
    scaled->setScale(2);
    scaled->addChild(filledView(10, 10, Size(20, 15), kRed));
    scene()->addChild(scaled);
    // Mirrored at x 150: (10, 10, 30, 20) becomes x 110 to 140, y 10 to 30.
    auto* mirrored = veved2d::Node::create();
    mirrored->setPosition(150, 0);
    mirrored->setScaleX(-1);
    mirrored->addChild(filledView(10, 10, Size(30, 20), kBlue));
    scene()->addChild(mirrored);
    frame();

    EXPECT_TRUE(near(pixel(22, 22), 255, 0, 0));
    EXPECT_TRUE(near(pixel(58, 48), 255, 0, 0));
    EXPECT_TRUE(near(pixel(18, 30), 0, 0, 0));
    EXPECT_TRUE(near(pixel(62, 30), 0, 0, 0));
    EXPECT_TRUE(near(pixel(30, 52), 0, 0, 0));

    EXPECT_TRUE(near(pixel(112, 12), 0, 0, 255));
    EXPECT_TRUE(near(pixel(138, 28), 0, 0, 255));
    EXPECT_TRUE(near(pixel(108, 20), 0, 0, 0));
    EXPECT_TRUE(near(pixel(142, 20), 0, 0, 0));
    EXPECT_TRUE(near(pixel(125, 32), 0, 0, 0));
}

} // namespace scrollview_clip_gl_test
