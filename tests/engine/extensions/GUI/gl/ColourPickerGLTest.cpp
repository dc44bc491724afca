/*
 * Checks a colour picker made of a hue ring and a saturation and brightness disc: where the
 * draggers land for a colour, which touches each part claims, and how events and colours travel
 * between the parts. The artwork comes from a sprite sheet that each test writes into a temporary
 * resource root before creating the picker, so leaving a frame out makes creation fail. The sprite
 * frame cache is shared by the whole process and has to be emptied around each test. Positions are
 * worked out from the sheet's frame sizes and change with them.
 */
#include "ColourPickerSheet.h"
#include "GuiGLSupport.h"

#include "engine/extensions/GUI/ControlColourPicker.h"
#include "engine/extensions/GUI/ControlHuePicker.h"
#include "engine/extensions/GUI/ControlSaturationBrightnessPicker.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "support/TempResourceRoot.h"

#include <cmath>
#include <string>
#include <vector>

namespace colourpicker_test {

using veved2d::Color3B;
using veved2d::Vec2;
using veved2d::extension::Control;
using veved2d::extension::ControlColourPicker;
using veved2d::extension::ControlHuePicker;
using veved2d::extension::ControlSaturationBrightnessPicker;
using veved2d::extension::HsvColor;
using Ev = Control::EventType;

// Derives from Ref because Control::Handler points to a member of a Ref. Each handler adds its
// name, so seen gives the order in which the targets were called.
class Order : public veved2d::Ref {
public:
    void picker(veved2d::Ref*, Ev) { seen.push_back("picker"); }
    void hue(veved2d::Ref*, Ev) { seen.push_back("hue"); }
    void disc(veved2d::Ref*, Ev) { seen.push_back("disc"); }
    std::vector<std::string> seen;
};

// The sheet's six frames: panel 100 x 100, ring 80 x 80, dragger 8 x 8 and
// the disc's three layers 60 x 60.
class ColourPicker : public guigltest::GuiGL {
protected:
    void SetUp() override
    {
        GuiGL::SetUp();
        // Frames left over from an earlier sheet would let create succeed in the test that expects
        // it to fail.
        veved2d::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }
    void TearDown() override
    {
        veved2d::SpriteFrameCache::getInstance()->removeSpriteFrames();
        GuiGL::TearDown();
    }
    // Leaves out the frame named in skip; by default the sheet is complete. Must run before
    // create, which returns null when a frame is not there.
    void writeSheet(const std::string& skip = "") { guigltest::writeColourPickerSheet(root.tmp, skip); }

    testsupport::TempResourceRoot root;
};

TEST_F(ColourPicker, PureRedPlacesBothDraggersWithoutAnEvent)
{
    writeSheet();
    ControlColourPicker* picker = ControlColourPicker::create();
    ASSERT_NE(picker, nullptr);
    Order order;
    // The target is added before setColor so that an event sent by it would be caught. Only a
    // user's change is meant to notify, not a colour set from code.
    picker->addTargetForEvents(&order, static_cast<Control::Handler>(&Order::picker), Ev::VALUE_CHANGED);
    picker->setColor(Color3B(255, 0, 0));
    EXPECT_TRUE(order.seen.empty());
    const HsvColor hsv = picker->getHSV();
    EXPECT_DOUBLE_EQ(hsv.h, 0.0);
    EXPECT_DOUBLE_EQ(hsv.s, 1.0);
    EXPECT_DOUBLE_EQ(hsv.v, 1.0);

    // The ring starts at (-42, -42): centre (-2, -2), radius 25; hue 0 is
    // its left side.
    ControlHuePicker* hue = picker->getHuePicker();
    EXPECT_NEAR(hue->getSlider()->getPositionX(), -27.0f, 1e-3);
    EXPECT_NEAR(hue->getSlider()->getPositionY(), -2.0f, 1e-3);
    // The square's top-left corner (13, 43) lies outside the disc (centre
    // (8, 8), radius 30): the dragger sits on the disc's edge towards it.
    ControlSaturationBrightnessPicker* disc = picker->getcolourPicker();
    EXPECT_EQ(disc->getBoxSize(), 30);
    const Vec2 at = disc->getSlider()->getPosition();
    EXPECT_NEAR((at - Vec2(8, 8)).length(), 30.0f, 1e-3);
    // The corner is (5, 35) from the centre, sqrt(1250) or about 35.36 away. Scaled back to 30,
    // the x part is 5 / 35.36 * 30, about 4.24, so x is about 12.24.
    EXPECT_NEAR(at.x, 8.0f + 5.0f / std::sqrt(1250.0f) * 30.0f, 1e-3);
    EXPECT_EQ(disc->getBackground()->getColor(), Color3B(255, 0, 0));
}

TEST_F(ColourPicker, TheRingClaimsOnlyItsBandAndTheDiscKeepsItsEdge)
{
    writeSheet();
    ControlColourPicker* picker = ControlColourPicker::create();
    ASSERT_NE(picker, nullptr);
    ControlHuePicker* hue = picker->getHuePicker();
    // The distance is measured from (-10, 0): 49 is 59 away and 70 is 80 away. Both limits are
    // excluded, so the band lies strictly between 59 and 80.
    const struct {
        float x;
        bool claimed;
    } ring[] = {{49, false}, {49.01f, true}, {69.99f, true}, {70, false}};
    for (const auto& c : ring)
        EXPECT_EQ(hue->checkSliderPosition(Vec2(c.x, 0)), c.claimed) << c.x;

    ControlSaturationBrightnessPicker* disc = picker->getcolourPicker();
    EXPECT_FALSE(disc->checkSliderPosition(Vec2(8 + 31, 8)));
    // Far to the right of the disc, so the dragger is pulled back to the edge at 8 + 30 = 38.
    // Saturation follows from that place and not from the touch: 1 - |13 - 38| / 30, about 0.17.
    disc->updateSliderPosition(Vec2(200, 8));
    EXPECT_NEAR(disc->getSlider()->getPositionX(), 38.0f, 1e-3);
    EXPECT_NEAR(disc->getSaturation(), 1.0f - 25.0f / 30.0f, 1e-4);
    EXPECT_NEAR(disc->getBrightness(), 0.0f, 1e-6);
}

TEST_F(ColourPicker, ASubPickersEventMakesThePickerSendItsOwnWithinIt)
{
    writeSheet();
    ControlColourPicker* picker = ControlColourPicker::create();
    ASSERT_NE(picker, nullptr);
    picker->setPosition(Vec2(80, 60));
    scene()->addChild(picker);
    // Full saturation and brightness to begin with, so the hue touch below gives a pure colour.
    picker->setColor(Color3B(255, 0, 0));
    Order order;
    picker->addTargetForEvents(&order, static_cast<Control::Handler>(&Order::picker), Ev::VALUE_CHANGED);
    picker->getHuePicker()->addTargetForEvents(&order, static_cast<Control::Handler>(&Order::hue), Ev::VALUE_CHANGED);
    picker->getcolourPicker()->addTargetForEvents(&order, static_cast<Control::Handler>(&Order::disc),
                                                  Ev::VALUE_CHANGED);

    // (50, 0) in the picker: 60 from (-10, 0), on the ring; just below the
    // ring's centre's right side, so a hue a little past 180.
    touch(0, Phase::Begin, Vec2(130, 60));
    // The picker's own target comes first: the picker already listens to the ring when this test
    // adds its hue target, and sends its event from inside that handler. Code that listens to the
    // ring therefore finds the picker's colour up to date.
    EXPECT_EQ(order.seen, (std::vector<std::string>{"picker", "hue"}));
    touch(0, Phase::End, Vec2(130, 60));
    // From the ring's centre (-2, -2) the touch is (52, 2) away, about 2.2 degrees past the right
    // side, so the hue is about 182.2: a cyan with no red and full blue.
    EXPECT_NEAR(picker->getHSV().h, 180.0 + std::atan2(2.0, 52.0) * 180.0 / 3.14159265358979323846, 1e-3);
    EXPECT_EQ(picker->getColor().r, 0);
    EXPECT_EQ(picker->getColor().b, 255);

    // The disc's centre (8, 8): saturation 1 - |13 - 8| / 30, brightness 0.
    order.seen.clear();
    // (8, 8) in the picker is about 19.7 from (-10, 0), well inside the ring's inner limit of 59,
    // so the ring leaves the touch to the disc.
    touch(1, Phase::Begin, Vec2(88, 68));
    touch(1, Phase::End, Vec2(88, 68));
    EXPECT_EQ(order.seen, (std::vector<std::string>{"picker", "disc"}));
    EXPECT_NEAR(picker->getHSV().s, 1.0, 1e-6);
    EXPECT_NEAR(picker->getHSV().v, 0.0, 1e-6);
}

TEST_F(ColourPicker, AMissingSheetOrFrameGivesNullAndBarePickersStaySafe)
{
    // SetUp emptied the cache and nothing has been written yet, so there are no frames to find.
    EXPECT_EQ(ControlColourPicker::create(), nullptr) << "no sheet at all";
    writeSheet("colourPickerShadow.png");
    EXPECT_EQ(ControlColourPicker::create(), nullptr) << "a frame missing";
    veved2d::Node* target = veved2d::Node::create();
    EXPECT_EQ(ControlSaturationBrightnessPicker::create(target, Vec2::ZERO), nullptr);
    EXPECT_TRUE(target->getChildren().empty()) << "no half-built parts left in the target";

    // Local types built by their constructors alone, so that no sprite or sub-picker exists. Each
    // is released directly, which runs the destructor of an uninitialised picker as well.
    struct BareColour : ControlColourPicker {};
    struct BareHue : ControlHuePicker {};
    struct BareDisc : ControlSaturationBrightnessPicker {};
    auto* colour = new BareColour();
    colour->setColor(Color3B(10, 200, 30));
    colour->setEnabled(false);
    colour->updateHueAndControlPicker();
    colour->release();
    auto* hue = new BareHue();
    hue->setHue(90);
    hue->setEnabled(true);
    // (60, 0) is 70 from (-10, 0) and so within the band. A bare ring may claim it or not; what is
    // ruled out is claiming it while having a slider.
    EXPECT_FALSE(hue->checkSliderPosition(Vec2(60, 0)) && hue->getSlider());
    hue->release();
    auto* disc = new BareDisc();
    disc->updateDraggerWithHSV(HsvColor{0, 1, 1});
    disc->updateWithHSV(HsvColor{0, 1, 1});
    EXPECT_FALSE(disc->checkSliderPosition(Vec2::ZERO));
    disc->setEnabled(false);
    disc->release();

    // A grey has no hue: the ring rests at its start, no not-a-number
    // position.
    veved2d::SpriteFrameCache::getInstance()->removeSpriteFrames();
    // The frames of the incomplete sheet are dropped first, so that the picker is built from the
    // complete one.
    writeSheet();
    ControlColourPicker* picker = ControlColourPicker::create();
    ASSERT_NE(picker, nullptr);
    // Red, green and blue are equal, so their spread is 0, and a hue formula dividing by it would
    // give no number. The ring's dragger must end up at -27, the same place as for hue 0.
    picker->setColor(Color3B(128, 128, 128));
    EXPECT_NEAR(picker->getHuePicker()->getSlider()->getPositionX(), -27.0f, 1e-3);
}

} // namespace colourpicker_test
