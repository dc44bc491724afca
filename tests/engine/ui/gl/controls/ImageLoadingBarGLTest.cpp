// The image view and the loading bar over real textures: small PNGs and a
// 200-point gradient bar written by the tests, the bar's drawing read back.

#include "engine/base/ObjectFactory.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/ui/controls/ImageView.h"
#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/widget/Scale9Sprite.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/text/TextAtlas.h"
#include "engine/ui/text/TextBMFont.h"
#include "engine/ui/text/TextField.h"

#include "engine/ui/gl/WidgetGLSupport.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <algorithm>
#include <functional>
#include <string>

namespace imagebartest {

using veved2d::Color4B;
using veved2d::Rect;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::ImageView;
using veved2d::ui::LoadingBar;
using veved2d::ui::Scale9Sprite;
using veved2d::ui::Widget;

class ImageLoadingBarGL : public widgetgl::WidgetGLFixture {
protected:
    std::string solid(const std::string& name, int width, int height, const Color4B& c)
    {
        return png(name, width, height, [c](int, int) { return c; });
    }

    // 200 x 8: the red channel is the column, green and blue fixed.
    std::string gradientBar() { return png("bar.png", 200, 8, [](int x, int) { return Color4B(x, 60, 120, 255); }); }

    static Scale9Sprite* rendererOf(Widget* widget) { return static_cast<Scale9Sprite*>(widget->getVirtualRenderer()); }
};

TEST_F(ImageLoadingBarGL, FactoryNamesCreateTheirWidgets)
{
    struct Case {
        const char* name;
        std::function<bool(veved2d::Ref*)> isIt;
        const char* description;
    };
    const Case cases[] = {
        {"ImageView", [](veved2d::Ref* r) { return dynamic_cast<ImageView*>(r) != nullptr; }, "ImageView"},
        {"LoadingBar", [](veved2d::Ref* r) { return dynamic_cast<LoadingBar*>(r) != nullptr; }, "LoadingBar"},
        {"Text", [](veved2d::Ref* r) { return dynamic_cast<veved2d::ui::Text*>(r) != nullptr; }, "Label"},
        {"TextAtlas", [](veved2d::Ref* r) { return dynamic_cast<veved2d::ui::TextAtlas*>(r) != nullptr; },
         "TextAtlas"},
        {"TextBMFont", [](veved2d::Ref* r) { return dynamic_cast<veved2d::ui::TextBMFont*>(r) != nullptr; },
         "TextBMFont"},
        {"TextField", [](veved2d::Ref* r) { return dynamic_cast<veved2d::ui::TextField*>(r) != nullptr; },
         "TextField"},
    };
    for (const Case& c : cases) {
        veved2d::Ref* made = veved2d::ObjectFactory::getInstance()->createObject(c.name);
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_TRUE(c.isIt(made)) << c.name;
        EXPECT_EQ(static_cast<Widget*>(made)->getDescription(), c.description);
        // Autoreleased: the pool of the next frame takes it.
        EXPECT_EQ(made->getReferenceCount(), 1u);
    }
}

TEST_F(ImageLoadingBarGL, ImageViewLoadsKeepsAndRefuses)
{
    const std::string red = solid("red.png", 20, 10, Color4B(255, 0, 0, 255));
    const std::string blue = solid("blue.png", 6, 4, Color4B(0, 0, 255, 255));

    ImageView* image = keep(ImageView::create(red));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDescription(), "ImageView");
    EXPECT_EQ(image->getContentSize(), Size(20, 10));
    EXPECT_EQ(image->getVirtualRendererSize(), Size(20, 10));

    // An empty name keeps the image and the record.
    image->loadTexture("");
    EXPECT_EQ(image->getRenderFile(), veved2d::ResourceRecord(0, red));
    EXPECT_EQ(image->getVirtualRendererSize(), Size(20, 10));

    // A missing file is no error: the renderer is left without an image.
    ImageView* missing = keep(ImageView::create(dir / "missing.png"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getVirtualRendererSize(), Size(0, 0));
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));

    // The first load into a widget that fits its image and has no custom
    // size makes the image size its custom size.
    ImageView* fitted = keep(ImageView::create());
    fitted->ignoreContentAdaptWithSize(false);
    EXPECT_EQ(fitted->getCustomSize(), Size(0, 0));
    fitted->loadTexture(blue);
    EXPECT_EQ(fitted->getCustomSize(), Size(6, 4));
    EXPECT_EQ(fitted->getContentSize(), Size(6, 4));
    // A later image leaves the custom size alone.
    fitted->loadTexture(red);
    EXPECT_EQ(fitted->getContentSize(), Size(6, 4));
    scene->addChild(fitted);
    frame();
    EXPECT_EQ(rendererOf(fitted)->getContentSize(), Size(6, 4));
    EXPECT_EQ(rendererOf(fitted)->getPosition(), Vec2(3, 2));

    // Texture rect: taken without scale-9, refused with it.
    image->setTextureRect(Rect(0, 0, 8, 5));
    EXPECT_EQ(rendererOf(image)->getContentSize(), Size(8, 5));
    image->loadTexture(red);
    image->setScale9Enabled(true);
    const Rect before = rendererOf(image)->getTextureRect();
    image->setTextureRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(rendererOf(image)->getTextureRect(), before);
}

TEST_F(ImageLoadingBarGL, ImageViewScaleNineSwitch)
{
    const std::string red = solid("red.png", 20, 10, Color4B(255, 0, 0, 255));
    ImageView* image = keep(ImageView::create(red));
    ASSERT_TRUE(image->isIgnoreContentAdaptWithSize());

    image->setScale9Enabled(true);
    EXPECT_FALSE(image->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(rendererOf(image)->getRenderingType(), Scale9Sprite::RenderingType::SLICE);
    image->setContentSize(Size(50, 30));
    // Refused while scale-9 is on: the custom size stays.
    image->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(image->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(image->getContentSize(), Size(50, 30));

    // Insets wider than the image: a one-point column at half the width.
    image->setCapInsets(Rect(2, 2, 40, 6));
    EXPECT_EQ(image->getCapInsets(), Rect(10, 2, 1, 6));
    EXPECT_EQ(rendererOf(image)->getCapInsets(), Rect(10, 2, 1, 6));

    scene->addChild(image);
    frame();
    EXPECT_EQ(rendererOf(image)->getContentSize(), Size(50, 30));

    // Off again: the saved flag comes back, the renderer draws one quad.
    image->setScale9Enabled(false);
    EXPECT_TRUE(image->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(image->getContentSize(), Size(20, 10));
    EXPECT_EQ(rendererOf(image)->getRenderingType(), Scale9Sprite::RenderingType::SIMPLE);

    // Insets given without scale-9 are kept for it, not passed on.
    ImageView* plain = keep(ImageView::create(red));
    plain->setCapInsets(Rect(3, 3, 4, 4));
    EXPECT_EQ(plain->getCapInsets(), Rect(3, 3, 4, 4));
    plain->setScale9Enabled(true);
    EXPECT_EQ(rendererOf(plain)->getCapInsets(), Rect(3, 3, 4, 4));

    // The clone: the switch, the image and the insets.
    auto* copy = static_cast<ImageView*>(keep(image->clone()));
    EXPECT_FALSE(copy->isScale9Enabled());
    auto* slicedCopy = static_cast<ImageView*>(keep(plain->clone()));
    EXPECT_TRUE(slicedCopy->isScale9Enabled());
    EXPECT_EQ(slicedCopy->getCapInsets(), Rect(3, 3, 4, 4));
    EXPECT_EQ(slicedCopy->getVirtualRendererSize(), Size(20, 10));
    EXPECT_EQ(rendererOf(slicedCopy)->getTexture(), rendererOf(plain)->getTexture());
}

TEST_F(ImageLoadingBarGL, SpriteFrameNamesForBoth)
{
    const std::string bar = gradientBar();
    veved2d::SpriteFrameCache* frames = veved2d::SpriteFrameCache::getInstance();
    frames->addSpriteFrame(veved2d::SpriteFrame::create(bar, Rect(100, 0, 80, 8)), "part");

    ImageView* image = keep(ImageView::create("part", Widget::TextureResType::PLIST));
    EXPECT_EQ(image->getRenderFile(), veved2d::ResourceRecord(1, "part"));
    EXPECT_EQ(image->getVirtualRendererSize(), Size(80, 8));

    // The bar cuts the frame's rect from its own left edge.
    LoadingBar* loading = keep(LoadingBar::create("part", Widget::TextureResType::PLIST, 50));
    EXPECT_EQ(loading->getRenderFile(), veved2d::ResourceRecord(1, "part"));
    EXPECT_EQ(rendererOf(loading)->getTextureRect(), Rect(100, 0, 40, 8));
    loading->setScale9Enabled(true);
    EXPECT_EQ(rendererOf(loading)->getTextureRect(), Rect(100, 0, 80, 8));

    // A frame name the cache does not hold is no error.
    ImageView* unknown = keep(ImageView::create("nothing", Widget::TextureResType::PLIST));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->getVirtualRendererSize(), Size(0, 0));
    frames->removeSpriteFrames();
}

TEST_F(ImageLoadingBarGL, ImageViewForwardsBlendAndPrograms)
{
    ImageView* image = keep(ImageView::create(solid("red.png", 4, 4, Color4B(255, 0, 0, 255))));
    const veved2d::BlendFunc additive{GL_ONE, GL_ONE};
    image->setBlendFunc(additive);
    EXPECT_EQ(rendererOf(image)->getBlendFunc().dst, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(image->getBlendFunc().dst, static_cast<GLenum>(GL_ONE));

    veved2d::GLProgramState* gray
        = veved2d::GLProgramState::getOrCreateWithGLProgramName("ShaderUIGrayScale", rendererOf(image)->getTexture());
    image->setGLProgramState(gray);
    EXPECT_EQ(image->getGLProgramState(), gray);
    EXPECT_EQ(rendererOf(image)->getGLProgramState(), gray);
}

TEST_F(ImageLoadingBarGL, LoadingBarCutsMirrorsAndSlices)
{
    const std::string bar = gradientBar();

    LoadingBar* empty = keep(LoadingBar::create());
    EXPECT_NE(dynamic_cast<veved2d::ProtectedNode*>(empty), nullptr);
    EXPECT_EQ(empty->getPercent(), 100.0f);
    for (float p : {42.5f, -3.0f, 250.0f, 100.0f}) {
        empty->setPercent(p);
        EXPECT_EQ(empty->getPercent(), std::min(100.0f, std::max(0.0f, p))) << p;
    }

    // Before any image the percent is only stored; the load cuts to it.
    LoadingBar* left = keep(LoadingBar::create());
    left->setPercent(25);
    EXPECT_EQ(left->getPercent(), 25.0f);
    left->loadTexture(bar);
    EXPECT_EQ(left->getContentSize(), Size(200, 8));
    EXPECT_EQ(rendererOf(left)->getTextureRect(), Rect(0, 0, 50, 8));
    EXPECT_FALSE(rendererOf(left)->isFlippedX());
    EXPECT_EQ(rendererOf(left)->getAnchorPoint(), Vec2(0, 0.5f));

    // An empty name leaves the bar as it is.
    left->loadTexture("");
    EXPECT_EQ(left->getRenderFile(), veved2d::ResourceRecord(0, bar));
    EXPECT_EQ(rendererOf(left)->getTextureRect(), Rect(0, 0, 50, 8));

    LoadingBar* right = keep(LoadingBar::create(bar, 25));
    right->setDirection(LoadingBar::Direction::RIGHT);
    EXPECT_TRUE(rendererOf(right)->isFlippedX());
    EXPECT_EQ(rendererOf(right)->getAnchorPoint(), Vec2(1, 0.5f));
    EXPECT_EQ(rendererOf(right)->getPosition(), Vec2(200, 4));
    EXPECT_EQ(rendererOf(right)->getTextureRect(), Rect(0, 0, 50, 8));

    // Percent changes cut again, from the left of the texture.
    struct Step {
        float given, stored, width;
    };
    for (const Step& s : {Step{60, 60, 120}, Step{150, 100, 200}, Step{-5, 0, 0}, Step{25, 25, 50}}) {
        right->setPercent(s.given);
        EXPECT_EQ(right->getPercent(), s.stored) << s.given;
        const Rect cut = rendererOf(right)->getTextureRect();
        EXPECT_EQ(cut.origin, Vec2(0, 0)) << s.given;
        EXPECT_NEAR(cut.size.width, s.width, 1e-4) << s.given;
        EXPECT_EQ(cut.size.height, 8) << s.given;
    }

    // Scale-9 on: the whole image comes back, sliced to a quarter of the
    // content width.
    LoadingBar* sliced = keep(LoadingBar::create(bar, 25));
    sliced->setCapInsets(Rect(20, 0, 160, 8));
    sliced->setScale9Enabled(true);
    EXPECT_FALSE(sliced->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(rendererOf(sliced)->getTextureRect(), Rect(0, 0, 200, 8));
    EXPECT_EQ(rendererOf(sliced)->getContentSize(), Size(50, 8));
    sliced->setContentSize(Size(120, 8));
    scene->addChild(sliced);
    frame();
    EXPECT_EQ(rendererOf(sliced)->getContentSize(), Size(30, 8));
    sliced->setPercent(50);
    EXPECT_EQ(rendererOf(sliced)->getContentSize(), Size(60, 8));
    // Refused while scale-9 is on.
    sliced->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(sliced->isIgnoreContentAdaptWithSize());
    sliced->setScale9Enabled(false);
    EXPECT_TRUE(sliced->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(rendererOf(sliced)->getTextureRect(), Rect(0, 0, 100, 8));

    // A bar that fits its size scales the cut image.
    LoadingBar* stretched = keep(LoadingBar::create(bar, 50));
    stretched->ignoreContentAdaptWithSize(false);
    stretched->setContentSize(Size(100, 16));
    scene->addChild(stretched);
    frame();
    EXPECT_FLOAT_EQ(rendererOf(stretched)->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(rendererOf(stretched)->getScaleY(), 2.0f);

    auto* copy = static_cast<LoadingBar*>(keep(right->clone()));
    EXPECT_EQ(copy->getPercent(), 25.0f);
    EXPECT_EQ(copy->getDirection(), LoadingBar::Direction::RIGHT);
    EXPECT_TRUE(rendererOf(copy)->isFlippedX());
    EXPECT_EQ(rendererOf(copy)->getTextureRect(), Rect(0, 0, 50, 8));
}

TEST_F(ImageLoadingBarGL, LoadingBarDrawsTheLeftQuarter)
{
    const std::string bar = gradientBar();
    // Each bar at the window's left, its bottom at row y; its x at the
    // window column of bar point 0.
    auto place = [this](LoadingBar* b, float x, float y) {
        b->setAnchorPoint(Vec2(0, 0));
        b->setPosition(Vec2(x, y));
        scene->addChild(b);
    };
    LoadingBar* left = LoadingBar::create(bar, 25);
    place(left, 0, 10);
    LoadingBar* right = LoadingBar::create(bar, 25);
    right->setDirection(LoadingBar::Direction::RIGHT);
    place(right, -60, 30); // bar points 150..199 at columns 90..139
    LoadingBar* sliced = LoadingBar::create(bar, 25);
    sliced->setCapInsets(Rect(20, 0, 160, 8));
    sliced->setScale9Enabled(true);
    place(sliced, 0, 50);
    frame();
    frame();

    // Left: columns 0..49 are image columns 0..49, nothing after.
    for (int x : {0, 10, 25, 49})
        EXPECT_TRUE(near(pixel(x, 14), x, 60, 120, 2)) << "left column " << x;
    for (int x : {50, 60, 120})
        EXPECT_TRUE(near(pixel(x, 14), 0, 0, 0)) << "left column " << x;

    // Right: the same quarter mirrored, ending at the bar's right end.
    for (int i : {0, 10, 25, 49})
        EXPECT_TRUE(near(pixel(139 - i, 34), i, 60, 120, 2)) << "right column " << 139 - i;
    for (int x : {80, 89, 140, 150})
        EXPECT_TRUE(near(pixel(x, 34), 0, 0, 0)) << "right column " << x;

    // Sliced: 50 points wide, the caps kept (image columns 0..19 and
    // 180..199), the middle stretched from the image's middle.
    for (int x : {0, 10, 19})
        EXPECT_TRUE(near(pixel(x, 54), x, 60, 120, 2)) << "sliced column " << x;
    for (int x : {30, 40, 49})
        EXPECT_TRUE(near(pixel(x, 54), 150 + x, 60, 120, 2)) << "sliced column " << x;
    const Color4B middle = pixel(25, 54);
    EXPECT_GT(middle.r, 20);
    EXPECT_LT(middle.r, 180);
    EXPECT_TRUE(near(pixel(52, 54), 0, 0, 0));
}

} // namespace imagebartest
