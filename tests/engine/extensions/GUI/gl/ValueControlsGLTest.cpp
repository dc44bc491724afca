/*
 * Drives the slider, potentiometer, stepper and switch with simulated touches and checks the
 * values, colours and pixels that follow. Images are generated into a temporary resource root,
 * with sizes chosen so that touch positions convert to values by simple arithmetic. A shared frame
 * counter advances with each step, and a listener notes its value at every change event, which
 * turns the stepper's repeat schedule into a list of frame numbers. The last case calls the same
 * controls with parts missing or without initialisation.
 */
#include "GuiGLSupport.h"

#include "engine/extensions/GUI/ControlPotentiometer.h"
#include "engine/extensions/GUI/ControlSlider.h"
#include "engine/extensions/GUI/ControlStepper.h"
#include "engine/extensions/GUI/ControlSwitch.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/scene2d/drawing/ProgressTimer.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/text/Label.h"
#include "support/TempResourceRoot.h"

#include <string>
#include <vector>

namespace valuecontrols_test {

using veved2d::Sprite;
using veved2d::Vec2;
using veved2d::extension::Control;
using veved2d::extension::ControlPotentiometer;
using veved2d::extension::ControlSlider;
using veved2d::extension::ControlStepper;
using veved2d::extension::ControlSwitch;
using Ev = Control::EventType;

// Counts VALUE_CHANGED and remembers the frame of each.
class Changes : public veved2d::Ref {
public:
    // Reads the counter through a pointer, so frameNow must be set before the first event; the
    // fixture does that in SetUp.
    void record(veved2d::Ref*, Ev) { frames.push_back(*frameNow); }
    void watch(Control* control)
    {
        control->addTargetForEvents(this, static_cast<Control::Handler>(&Changes::record), Ev::VALUE_CHANGED);
    }
    std::vector<int> frames;
    const int* frameNow = nullptr;
};

class ValueControls : public guigltest::GuiGL {
protected:
    void SetUp() override
    {
        GuiGL::SetUp();
        changes.frameNow = &frames;
    }
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // The counter goes up after the frame, so an event sent during a frame carries the
            // number of frames completed before it.
            frame();
            ++frames;
        }
    }
    // A w x h image of one colour in the resource root.
    std::string png(const std::string& name, int w, int h, unsigned char r, unsigned char g, unsigned char b)
    {
        imagetest::Bytes rgba;
        for (int i = 0; i < w * h; ++i)
            rgba.insert(rgba.end(), {r, g, b, 255});
        const imagetest::Bytes bytes = imagetest::encodeRGBAPNG(w, h, rgba);
        root.tmp.write(name, std::string(bytes.begin(), bytes.end()));
        return name;
    }
    Sprite* sprite(int w, int h, unsigned char r = 200, unsigned char g = 200, unsigned char b = 200)
    {
        // Each sprite gets a file name of its own, so sprites of different sizes or colours don't
        // share an image.
        return Sprite::create(png("s" + std::to_string(++images) + ".png", w, h, r, g, b));
    }

    testsupport::TempResourceRoot root;
    Changes changes;
    int frames = 0;
    int images = 0;
};

// Bare controls, as the bindings' new makes them.
template <class T>
struct Bare : T {
    static T* make()
    {
        // Deriving from T makes a default construction possible without create or init, so the
        // control has none of its sprites or labels.
        auto* control = new Bare<T>();
        control->autorelease();
        return control;
    }
};

TEST_F(ValueControls, SliderMapsTheTrackAndCutsTheProgressAtTheThumb)
{
    ControlSlider* slider = ControlSlider::create(sprite(100, 10, 0, 0, 200), sprite(100, 10, 200, 0, 0),
                                                  sprite(10, 10, 0, 200, 0));
    ASSERT_NE(slider, nullptr);
    slider->setPosition(Vec2(80, 60)); // track from x 30 to 130
    scene()->addChild(slider);
    changes.watch(slider);
    EXPECT_EQ(slider->getMinimumValue(), 0.0f);
    EXPECT_EQ(slider->getMaximumValue(), 1.0f);

    touch(0, Phase::Begin, Vec2(80, 60));
    // The finger is 50 points into a track of 100: (80 - 30) / 100 = 0.5 of the range 0 to 1.
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    EXPECT_TRUE(slider->isSelected());
    EXPECT_FALSE(slider->getThumbSprite()->isVisible());
    EXPECT_TRUE(slider->getSelectedThumbSprite()->isVisible());
    EXPECT_EQ(slider->getSelectedThumbSprite()->getColor(), veved2d::Color3B(166, 166, 166));
    touch(0, Phase::End, Vec2(80, 60));
    EXPECT_FALSE(slider->isSelected());
    EXPECT_TRUE(slider->getThumbSprite()->isVisible());
    step();
    // With the value at 0.5 the progress is cut at x 80. The thumb is 10 wide and covers x 75 to
    // 85, so 60 shows the red progress and 100 the blue track.
    EXPECT_TRUE(near(pixel(60, 60), 200, 0, 0)) << "progress left of the thumb";
    EXPECT_TRUE(near(pixel(80, 60), 0, 200, 0)) << "thumb";
    EXPECT_TRUE(near(pixel(100, 60), 0, 0, 200)) << "track right of the thumb";

    slider->setMaximumAllowedValue(0.3f);
    // The same touch that gave 0.5 before is now held at the allowed maximum of 0.3.
    touch(0, Phase::Begin, Vec2(80, 60));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.3f);
    // The thumb's half width beyond the track still counts.
    touch(0, Phase::End, Vec2(80, 60));
    // The track starts at x 30 and half the thumb is 5, so touches count from x 25. At 27 the raw
    // value would be -0.03, which is held at the minimum.
    touch(0, Phase::Begin, Vec2(27, 60));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    const size_t before = changes.frames.size();
    slider->setValue(0.0f);
    EXPECT_EQ(changes.frames.size(), before + 1) << "VALUE_CHANGED also without a change";

    // A cancelled drag deselects and shows the normal thumb.
    touch(0, Phase::Cancel, Vec2(27, 60));
    EXPECT_FALSE(slider->isSelected());
    EXPECT_TRUE(slider->getThumbSprite()->isVisible());
    EXPECT_FALSE(slider->getSelectedThumbSprite()->isVisible());
}

TEST_F(ValueControls, PotentiometerTurnsWithTheFingerAndCorrectsTheWrap)
{
    ControlPotentiometer* knob = ControlPotentiometer::create(png("t.png", 60, 60, 50, 50, 50).c_str(),
                                                              png("p.png", 60, 60, 200, 0, 0).c_str(),
                                                              png("k.png", 10, 10, 0, 200, 0).c_str());
    ASSERT_NE(knob, nullptr);
    knob->setPosition(Vec2(80, 60)); // the timer's centre
    scene()->addChild(knob);
    // The touch begins 20 points straight above the centre; turning is measured from finger
    // position to finger position, and not from the thumb.
    touch(0, Phase::Begin, Vec2(80, 80));
    EXPECT_TRUE(knob->isSelected());
    EXPECT_EQ(knob->getThumbSprite()->getColor(), veved2d::Color3B(166, 166, 166));
    touch(0, Phase::Move, Vec2(100, 60)); // top to right: a quarter turn clockwise
    EXPECT_NEAR(knob->getValue(), 0.25f, 1e-4);
    // The timer works in percent of the range: a value of 0.25 between 0 and 1 gives 25.
    EXPECT_NEAR(knob->getProgressTimer()->getPercentage(), 25.0f, 1e-2);
    touch(0, Phase::Move, Vec2(81, 40));
    const float low = knob->getValue();
    touch(0, Phase::Move, Vec2(79, 40)); // across the bottom: a few degrees, no whole range
    // One point to each side of the vertical at a distance of 20 is atan(1 / 20) = 2.86 degrees,
    // so the move spans 5.72 of 360 degrees, or about 0.016. An uncorrected wrap of the angle
    // would add or take away nearly a whole turn.
    EXPECT_NEAR(knob->getValue() - low, 5.72f / 360.0f, 1e-3);
    touch(0, Phase::Cancel, Vec2(79, 40));
    EXPECT_FALSE(knob->isSelected());
    EXPECT_EQ(knob->getThumbSprite()->getColor(), veved2d::Color3B(255, 255, 255));

    // A minimum at or above the maximum pushes the maximum to one above it, here 2 + 1 = 3. In the
    // other direction a maximum of 1 below the minimum of 2 pulls the minimum to 1 - 1 = 0.
    knob->setMinimumValue(2.0f);
    EXPECT_EQ(knob->getMaximumValue(), 3.0f);
    EXPECT_EQ(knob->getValue(), 3.0f);
    knob->setMaximumValue(1.0f);
    EXPECT_EQ(knob->getMinimumValue(), 0.0f);
    EXPECT_EQ(knob->getValue(), 0.0f);
    // The track and thumb images exist from the start of this case, so the missing progress image
    // alone makes create return null.
    EXPECT_EQ(ControlPotentiometer::create("t.png", "missing.png", "k.png"), nullptr);
}

TEST_F(ValueControls, StepperRepeatsOnTheScheduleAndStopsAtTheLimits)
{
    ControlStepper* stepper = ControlStepper::create(sprite(40, 30), sprite(40, 30));
    ASSERT_NE(stepper, nullptr);
    stepper->setPosition(Vec2(80, 60)); // minus from x 40 to 80, plus from 80 to 120
    scene()->addChild(stepper);
    // The value starts at the minimum of 0, so the minus label has the colour of a direction that
    // can't be taken, while plus has the normal one.
    EXPECT_EQ(stepper->getMinusLabel()->getColor(), veved2d::Color3B(147, 147, 147));
    EXPECT_EQ(stepper->getPlusLabel()->getColor(), veved2d::Color3B(55, 55, 55));
    changes.watch(stepper);

    touch(0, Phase::Begin, Vec2(100, 60));
    EXPECT_EQ(stepper->getTouchedPart(), ControlStepper::Part::PLUS);
    step(27 + 12 * 9 + 30); // past the third tick after 2.25 s
    // A tick lasts 0.15 s, or 9 frames. The first five steps come on every third tick, 27 frames
    // apart up to frame 135, which is 2.25 s; after that each tick steps, so 144, 153 and 162
    // follow. The run of 165 frames ends before the next one at 171.
    const std::vector<int> expected = {27, 54, 81, 108, 135, 144, 153, 162};
    ASSERT_EQ(changes.frames.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(changes.frames[i], expected[i], 1) << i;
    // Eight events and a value of 8 show that the press itself adds no step of its own.
    EXPECT_EQ(stepper->getValue(), 8.0);
    EXPECT_EQ(stepper->getMinusLabel()->getColor(), veved2d::Color3B(55, 55, 55));

    // A cancel stops the repeat and takes no step.
    touch(0, Phase::Cancel, Vec2(100, 60));
    // 30 frames exceed both the 9 of the fast repeat and the 27 of the slow one, so a repeat still
    // running would show.
    step(30);
    EXPECT_EQ(stepper->getValue(), 8.0);

    // At the maximum a press sets NONE; the release stays there or wraps.
    for (bool wraps : {false, true}) {
        SCOPED_TRACE(wraps);
        stepper->setWraps(wraps);
        stepper->setValue(100);
        touch(0, Phase::Begin, Vec2(100, 60));
        EXPECT_EQ(stepper->getTouchedPart(), ControlStepper::Part::NONE);
        // 40 frames are longer than the 27 before a first repeat, so this proves that nothing
        // repeats at the limit, even with wrapping on.
        step(40);
        EXPECT_EQ(stepper->getValue(), 100.0);
        touch(0, Phase::End, Vec2(100, 60));
        // The step of a short press is taken at the release. With wrapping 100 goes to the minimum
        // of 0, and without it the value is held at 100.
        EXPECT_EQ(stepper->getValue(), wraps ? 0.0 : 100.0);
    }
    stepper->setWraps(false);
    stepper->setValue(0);
    EXPECT_EQ(stepper->getMinusLabel()->getColor(), veved2d::Color3B(147, 147, 147));
}

TEST_F(ValueControls, SwitchTogglesAndSettlesOnTheSideOfTheRelease)
{
    ControlSwitch* control = ControlSwitch::create(sprite(60, 20), sprite(40, 20, 0, 200, 0),
                                                   sprite(40, 20, 200, 0, 0), sprite(20, 20));
    ASSERT_NE(control, nullptr);
    control->setPosition(Vec2(80, 60)); // from x 50 to 110
    scene()->addChild(control);
    changes.watch(control);
    auto* face = control->getSwitchSprite();
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(face->getOffPosition(), -30.0f);

    // A press and release at the same point is a tap: it toggles whatever side it lands on, and
    // sends one change event.
    touch(0, Phase::Begin, Vec2(80, 60));
    touch(0, Phase::End, Vec2(80, 60));
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(changes.frames.size(), 1u);
    step(6);
    // The value flips at the release, but the face slides afterwards. It is still on its way after
    // 6 frames and has arrived after 14.
    EXPECT_GT(face->getSliderXPosition(), -30.0f) << "still sliding after 0.1 s";
    step(8);
    EXPECT_EQ(face->getSliderXPosition(), -30.0f);

    // Dragged far right: the face stops at on; released right of the middle.
    touch(0, Phase::Begin, Vec2(60, 60));
    touch(0, Phase::Move, Vec2(400, 60));
    EXPECT_EQ(face->getSliderXPosition(), 0.0f);
    touch(0, Phase::Move, Vec2(-400, 60));
    EXPECT_EQ(face->getSliderXPosition(), -30.0f);
    // The finger is released at x 95, right of the middle at 80, so the switch goes on. The next
    // drag ends at 70, left of it, and goes off; after a move the side decides and not the
    // previous value.
    touch(0, Phase::Move, Vec2(95, 60));
    touch(0, Phase::End, Vec2(95, 60));
    EXPECT_TRUE(control->isOn());
    touch(0, Phase::Begin, Vec2(100, 60));
    touch(0, Phase::Move, Vec2(70, 60));
    touch(0, Phase::End, Vec2(70, 60));
    EXPECT_FALSE(control->isOn());

    const size_t before = changes.frames.size();
    control->setOn(false);
    // As with the slider, setting the value it already has still sends the event.
    EXPECT_EQ(changes.frames.size(), before + 1);
    control->setEnabled(false);
    // Unlike the button, the disabled switch keeps the NORMAL state; here the disabling shows in
    // the halved opacity of the face.
    EXPECT_EQ(control->getState(), Control::State::NORMAL);
    EXPECT_EQ(face->getOpacity(), 128);
}

TEST_F(ValueControls, MissingPartsGiveNullAndBareControlsStaySafe)
{
    // Each create needs all its parts: a file that can't be found and a null sprite both give null
    // instead of a half-built control.
    EXPECT_EQ(ControlSlider::create("none.png", "none.png", "none.png"), nullptr);
    EXPECT_EQ(ControlSlider::create(sprite(10, 10), nullptr, sprite(4, 4)), nullptr);
    EXPECT_EQ(ControlStepper::create(sprite(10, 10), nullptr), nullptr);
    EXPECT_EQ(ControlSwitch::create(sprite(10, 10), nullptr, sprite(10, 10), sprite(4, 4)), nullptr);

    // From here on the controls have no parts at all, so each setter and touch method must cope
    // with null sprites, labels and timers. Getting through the calls without a crash is most of
    // the test.
    ControlSlider* slider = Bare<ControlSlider>::make();
    slider->setValue(0.5f);
    slider->setMinimumValue(-1);
    slider->setEnabled(false);
    ControlPotentiometer* knob = Bare<ControlPotentiometer>::make();
    knob->setValue(0.5f);
    knob->setMaximumValue(3);
    knob->setEnabled(false);
    knob->potentiometerBegan(Vec2(1, 1));
    knob->potentiometerMoved(Vec2(2, 1));
    knob->potentiometerEnded(Vec2(2, 1));
    ControlStepper* stepper = Bare<ControlStepper>::make();
    stepper->setWraps(true);
    stepper->setValue(4);
    stepper->setEnabled(false);
    stepper->updateLayoutUsingTouchLocation(Vec2(3, 3));
    // One tick's worth of time with no repeat started by a touch.
    stepper->update(0.15f);
    ControlSwitch* control = Bare<ControlSwitch>::make();
    // The animated change is asked for with no face to slide.
    control->setOn(false, true);
    control->setEnabled(true);
    EXPECT_EQ(control->getSwitchSprite(), nullptr);
    EXPECT_EQ(slider->getThumbSprite(), nullptr);
}

} // namespace valuecontrols_test
