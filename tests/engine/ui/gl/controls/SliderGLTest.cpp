// The slider over real textures: touches through the director's dispatcher
// set the percent, the ball's press looks, the events and their codes, the
// scale-9 switch, and the cut progress image read back.

#include "engine/base/ObjectFactory.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/ui/widget/Scale9Sprite.h"
#include "engine/ui/controls/Slider.h"

#include "engine/ui/gl/WidgetGLSupport.h"
#include "support/GLTestFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace slidertest {

using veved2d::Color4B;
using veved2d::Rect;
using veved2d::Ref;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::Scale9Sprite;
using veved2d::ui::Slider;
using Event = Slider::EventType;

// Collects the codes delivered through the selector style of listener. Deriving from Ref is what
// allows onSlide to be cast to the slider's selector type.
struct LegacyTarget : public Ref {
    void onSlide(Ref*, int code) { codes.push_back(code); }
    std::vector<int> codes;
};

// Records what a placed slider reports in two parallel lists, one of event types and one of
// integer codes, so a test can compare order and codes separately. The bar is 200 points wide,
// which makes one percent equal two points.
class SliderGL : public widgetgl::WidgetGLFixture {
protected:
    void SetUp() override
    {
        WidgetGLFixture::SetUp();
        bar = png("bar.png", 200, 8, Color4B(0, 0, 200, 255));
        ball = png("ball.png", 10, 10, Color4B(255, 255, 255, 255));
        pressedBall = png("ball-pressed.png", 10, 10, Color4B(255, 0, 0, 255));
        // The red channel is the column.
        progress = png("progress.png", 200, 8, [](int x, int) { return Color4B(x, 60, 120, 255); });
    }

    // A 200 x 8 slider with its bottom left at (40, 100), recorded.
    Slider* place(Slider* slider)
    {
        // With the anchor at the bottom left, local x plus 40 is the world x, the sum at() relies
        // on. Its height of 104 is the middle of a bar that spans 100 to 108.
        slider->setAnchorPoint(Vec2(0, 0));
        slider->setPosition(Vec2(40, 100));
        slider->addEventListener([this](Ref*, Event e) { events.push_back(e); });
        slider->addEventCodeListener([this](Ref*, int code) { codes.push_back(code); });
        scene->addChild(slider);
        return slider;
    }

    // The world point at the slider's local x, on the bar.
    static Vec2 at(float localX) { return Vec2(40 + localX, 104); }

    std::string bar, ball, pressedBall, progress;
    std::vector<Event> events;
    std::vector<int> codes;
};

// Percent is the local x over the width, times 100, cut down to a whole number: 199 gives 99.5 and
// so 99, 1.9 gives 0.95 and so 0, and 3 gives 1.5 and so 1.
TEST_F(SliderGL, TouchPointsToPercents)
{
    Slider* slider = place(Slider::create(bar, ball));
    slider->loadProgressBarTexture(progress);
    EXPECT_EQ(slider->getContentSize(), Size(200, 8));
    frames(1);

    begin(at(100));
    EXPECT_EQ(slider->getPercent(), 50);
    struct Case {
        float x;
        int percent;
    };
    // Moves are not hit-tested: the value is clamped at both ends.
    const Case cases[] = {{150, 75}, {199, 99}, {199.9f, 99}, {-5, 0}, {250, 100}, {1.9f, 0}, {3, 1}, {200, 100}};
    for (const Case& c : cases) {
        touch(Phase::Move, at(c.x));
        EXPECT_EQ(slider->getPercent(), c.percent) << "x " << c.x;
        // The ball sits at the whole percent and not under the finger: a touch at 199 leaves it at
        // 198.
        EXPECT_EQ(slider->getSlidBallRenderer()->getPositionX(), 2.0f * c.percent) << "x " << c.x;
    }
    // The release is at the last case's point, so a percent worked out from it is 100 again and
    // adds no report.
    end(at(200));
    // 50, then one change per case but the repeated 99.
    const int changes = 8;
    int reported = 0;
    for (Event e : events)
        reported += e == Event::ON_PERCENT_CHANGED;
    EXPECT_EQ(reported, changes);
    // The press sets the percent before it announces the ball, so the change comes ahead of the
    // ball-down event.
    EXPECT_EQ(events.front(), Event::ON_PERCENT_CHANGED);
    EXPECT_EQ(events[1], Event::ON_BALL_DOWN);
    EXPECT_EQ(events.back(), Event::ON_BALL_UP);

    // A touch off the bar and ball does not reach the slider.
    events.clear();
    // The ball is 10 high and centred on the bar, reaching from 99 to 109, so a height of 130
    // misses both.
    tap(Vec2(40 + 100, 130));
    EXPECT_TRUE(events.empty());
}

// Converting a float outside the range of int is undefined in C++, so the clamp has to happen
// before the conversion. For example, 3e10 over 200 points is 1.5e10 percent, beyond a 32-bit int.
// The not-a-number case follows a 100, so its 0 shows a real change and not a value left over.
TEST_F(SliderGL, TouchesFarOffTheBarClampWithoutOverflow)
{
    Slider* slider = place(Slider::create(bar, ball));
    frames(1);
    begin(at(100));
    struct Case {
        float x;
        int percent;
    };
    // Far enough that the unclamped value is no int; a point of no number
    // counts as the start.
    const Case cases[] = {{3e10f, 100}, {-3e10f, 0}, {1e30f, 100}, {std::nanf(""), 0}, {-1e30f, 0}};
    for (const Case& c : cases) {
        touch(Phase::Move, at(c.x));
        EXPECT_EQ(slider->getPercent(), c.percent) << "x " << c.x;
    }
    end(at(60));
}

TEST_F(SliderGL, EveryEventCodeIsZero)
{
    Slider* slider = place(Slider::create(bar, ball));
    LegacyTarget target;
    slider->addSliderEventSelector(&target, static_cast<Slider::SEL_SlidPercentChangedEvent>(&LegacyTarget::onSlide));
    frames(1);

    // The tap goes to 10 percent and the next press to 20, so each reports a change. The cancel
    // comes at the same point and adds only its own event, which makes six in total.
    tap(at(20));
    begin(at(40));
    touch(Phase::Cancel, at(40));
    EXPECT_EQ(events, (std::vector<Event>{Event::ON_PERCENT_CHANGED, Event::ON_BALL_DOWN, Event::ON_BALL_UP,
                                           Event::ON_PERCENT_CHANGED, Event::ON_BALL_DOWN, Event::ON_BALL_CANCEL}));
    EXPECT_EQ(codes, std::vector<int>(6, 0));
    EXPECT_EQ(target.codes, std::vector<int>(6, 0));

    // The same percent again reports nothing; the maximum only stores.
    events.clear();
    // The cancelled touch already left the slider at 20, so of these three calls only the first 80
    // is reported.
    slider->setPercent(20);
    slider->setPercent(80);
    slider->setPercent(80);
    EXPECT_EQ(events.size(), 1u);
    // Lowering the maximum leaves the stored 80 above it. The limit applies at the next
    // setPercent, where 70 becomes 50.
    slider->setMaxPercent(50);
    EXPECT_EQ(slider->getPercent(), 80);
    slider->setPercent(70);
    EXPECT_EQ(slider->getPercent(), 50);
}

TEST_F(SliderGL, BallLooksWhilePressed)
{
    Slider* zoomed = place(Slider::create(bar, ball));
    frames(1);
    begin(at(50));
    EXPECT_FLOAT_EQ(zoomed->getSlidBallNormalRenderer()->getScale(), 1.1f);
    EXPECT_TRUE(zoomed->getSlidBallNormalRenderer()->isVisible());
    end(at(50));
    EXPECT_FLOAT_EQ(zoomed->getSlidBallNormalRenderer()->getScale(), 1.0f);
    // The second slider takes the same place, so the first must go or the two would overlap under
    // the next press.
    zoomed->removeFromParent();

    Slider* imaged = place(Slider::create(bar, ball));
    imaged->loadSlidBallTexturePressed(pressedBall);
    frames(1);
    begin(at(50));
    // A pressed image replaces the zoom: the renderers trade visibility and the normal ball stays
    // at scale 1.
    EXPECT_FALSE(imaged->getSlidBallNormalRenderer()->isVisible());
    EXPECT_TRUE(imaged->getSlidBallPressedRenderer()->isVisible());
    EXPECT_FLOAT_EQ(imaged->getSlidBallNormalRenderer()->getScale(), 1.0f);
    end(at(50));
    EXPECT_TRUE(imaged->getSlidBallNormalRenderer()->isVisible());
    EXPECT_FALSE(imaged->getSlidBallPressedRenderer()->isVisible());

    // Disabled without an image: the normal ball drawn grey.
    imaged->setEnabled(false);
    frames(1);
    EXPECT_TRUE(drawsWith(imaged->getSlidBallNormalRenderer(), "ShaderUIGrayScale"));
}

TEST_F(SliderGL, ATouchBeforeTheFirstFrameGivesZero)
{
    Slider* slider = place(Slider::create(bar, ball));
    // No frame has run, so the slider has not been laid out and the touch cannot be turned into a
    // share of its width. After a frame, 150 would give 75 percent and 180 would give 90.
    begin(at(150));
    EXPECT_EQ(slider->getPercent(), 0);
    touch(Phase::Move, at(180));
    EXPECT_EQ(slider->getPercent(), 0);
    end(at(180));

    // A maximum of zero shows the start.
    frames(1);
    // Puts the ball at 80 points first, so the 0 read below is a real move. Setting the maximum
    // only stores it, which is why updateVisualSlider is called by hand; the position must not
    // come from dividing 40 by 0.
    slider->setPercent(40);
    slider->setMaxPercent(0);
    slider->updateVisualSlider();
    EXPECT_EQ(slider->getSlidBallRenderer()->getPositionX(), 0.0f);
}

TEST_F(SliderGL, ScaleNineSwitchAndInsets)
{
    Slider* slider = place(Slider::create(bar, ball));
    slider->loadProgressBarTexture(progress);
    // Sets the flag that scale-9 saves when switched on, so that switching it off at the end has a
    // true value to restore.
    slider->ignoreContentAdaptWithSize(true);
    slider->setScale9Enabled(true);
    EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize());
    slider->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize()) << "refused while sliced";
    // Insets are kept inside the image.
    slider->setCapInsets(Rect(10, 2, 500, 4));
    EXPECT_LE(slider->getCapInsetsBarRenderer().getMaxX(), 200.0f);
    // One call sets the insets for both the bar and the progress image; this rect ends at 110,
    // inside the 200-point image, and so is kept unchanged.
    slider->setCapInsets(Rect(10, 2, 100, 4));
    EXPECT_EQ(slider->getCapInsetsProgressBarRenderer(), Rect(10, 2, 100, 4));
    slider->setContentSize(Size(300, 20));
    slider->setPercent(50);
    frames(1);
    auto* barRenderer = static_cast<Scale9Sprite*>(slider->getVirtualRenderer());
    EXPECT_TRUE(barRenderer->isScale9Enabled());
    EXPECT_EQ(barRenderer->getContentSize(), Size(300, 20)) << "sliced to the widget";
    // Half of the 300-point width, and half of the 20-point height.
    EXPECT_EQ(slider->getSlidBallRenderer()->getPosition(), Vec2(150, 10));
    slider->setScale9Enabled(false);
    EXPECT_TRUE(slider->isIgnoreContentAdaptWithSize()) << "the flag from before";
}

TEST_F(SliderGL, CloneAndFactory)
{
    Slider* slider = place(Slider::create(bar, ball));
    slider->loadProgressBarTexture(progress);
    // The maximum comes before the percent because setPercent clamps to the maximum of the moment.
    // The 150 further down depends on the same order, as it would be cut to 80 if set first.
    slider->setMaxPercent(80);
    slider->setPercent(60);
    frames(1);
    auto* copy = dynamic_cast<Slider*>(slider->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPercent(), 60);
    EXPECT_EQ(copy->getMaxPercent(), 80);
    EXPECT_EQ(copy->getDescription(), "Slider");
    // A percent above 100 survives when the maximum allows it.
    slider->setMaxPercent(200);
    slider->setPercent(150);
    auto* wide = dynamic_cast<Slider*>(slider->clone());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getPercent(), 150);
    EXPECT_EQ(wide->getMaxPercent(), 200);
    slider->setPercent(60);
    slider->setMaxPercent(80);
    EXPECT_EQ(copy->getVirtualRendererSize(), Size(200, 8));
    // Drops the codes logged by the model's own changes. The copy was not passed to place(), so
    // the single 0 must come from a listener it took over in cloning.
    codes.clear();
    copy->setPercent(10);
    EXPECT_EQ(codes, std::vector<int>{0}) << "callbacks copied";

    Ref* made = veved2d::ObjectFactory::getInstance()->createObject("Slider");
    EXPECT_NE(dynamic_cast<Slider*>(made), nullptr);
}

TEST_F(SliderGL, ProgressImageIsCutNotSqueezed)
{
    // 150 points wide to fit the window; the red channel is the column.
    const std::string narrowBar = png("narrow-bar.png", 150, 8, Color4B(0, 0, 200, 255));
    const std::string gradient = png("gradient.png", 150, 8, [](int x, int) { return Color4B(x, 60, 120, 255); });
    Slider* slider = Slider::create(narrowBar, "");
    slider->loadProgressBarTexture(gradient);
    slider->setAnchorPoint(Vec2(0, 0));
    slider->setPosition(Vec2(0, 10));
    // 30 percent of 150 points is 45, so the progress image should end after column 44.
    slider->setPercent(30);
    scene->addChild(slider);
    // The image columns must match the screen columns one to one. Squeezing the whole gradient
    // into 45 points would put about image column 100 at screen column 30, and the red channel
    // would show it.
    frames(2);

    // Columns 0..44 show image columns 0..44; the bar after them.
    for (int x : {0, 10, 30, 44})
        EXPECT_TRUE(near(pixel(x, 14), x, 60, 120, 2)) << "column " << x;
    // Checking resumes at 46, leaving out column 45 where the cut edge falls. From there the blue
    // of the bar must show.
    for (int x : {46, 100, 149})
        EXPECT_TRUE(near(pixel(x, 14), 0, 0, 200, 2)) << "column " << x;
}

} // namespace slidertest
