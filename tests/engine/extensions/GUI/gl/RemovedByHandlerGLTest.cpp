/*
 * Checks that a control survives its own touch handling when an event target removes it from the
 * scene in the middle of a gesture. For each kind of control, event bit and gesture, a fresh
 * control is placed in the scene with one remover listening to that single event, and the whole
 * gesture is sent even after the removal. A control that used its own members after the last
 * reference had gone would then touch freed memory. Each kind must also send at least one event,
 * so that a gesture that misses can't pass unnoticed.
 */
#include "ColourPickerSheet.h"
#include "GuiGLSupport.h"

#include "engine/extensions/GUI/ControlButton.h"
#include "engine/extensions/GUI/ControlColourPicker.h"
#include "engine/extensions/GUI/ControlPotentiometer.h"
#include "engine/extensions/GUI/ControlSlider.h"
#include "engine/extensions/GUI/ControlStepper.h"
#include "engine/extensions/GUI/ControlSwitch.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/widget/Scale9Sprite.h"
#include "support/TempResourceRoot.h"

#include <functional>
#include <string>
#include <vector>

namespace removedbyhandler_test {

using veved2d::Sprite;
using veved2d::Vec2;
using veved2d::extension::Control;
using Ev = Control::EventType;

// Removes the sender from its parent, so the scene's reference was its last.
class Remover : public veved2d::Ref {
public:
    void remove(veved2d::Ref* sender, Ev)
    {
        // Counted before the removal, so the test can tell whether the control is still in the
        // scene. The sender isn't used after removeFromParent, as that may have destroyed it.
        ++calls;
        if (auto* node = dynamic_cast<veved2d::Node*>(sender))
            node->removeFromParent();
    }
    int calls = 0;
};

class RemovedByHandler : public guigltest::GuiGL {
protected:
    void TearDown() override
    {
        // The frame cache is a singleton and would carry the picker's frames into later tests, so
        // it is emptied while the GL fixture is still up.
        veved2d::SpriteFrameCache::getInstance()->removeSpriteFrames();
        GuiGL::TearDown();
    }
    // A w x h grey image in the resource root; its name.
    std::string png(int w, int h)
    {
        imagetest::Bytes rgba(static_cast<size_t>(w * h * 4), 200);
        const imagetest::Bytes bytes = imagetest::encodeRGBAPNG(w, h, rgba);
        // The counter gives each image a new name, so images of different sizes never overwrite
        // each other within a test.
        const std::string name = "s" + std::to_string(++images) + ".png";
        root.tmp.write(name, std::string(bytes.begin(), bytes.end()));
        return name;
    }
    Sprite* sprite(int w, int h) { return Sprite::create(png(w, h)); }
    testsupport::TempResourceRoot root;
    int images = 0;
};

// Every control and every event it sends from a touch: a target that
// removes the sender leaves the control's own touch code a live object.
TEST_F(RemovedByHandler, EveryControlOutlivesATargetThatRemovesIt)
{
    // The sheet has to be in the resource root before the first picker is created, as the picker
    // takes its parts from there.
    guigltest::writeColourPickerSheet(root.tmp);
    struct Kind {
        const char* name;
        std::function<Control*()> make;
        Vec2 at; // where a touch lands on it, placed at (80, 60)
    };
    const std::vector<Kind> kinds = {
        {"button",
         [&] {
             auto* title = veved2d::Label::createWithSystemFont("title", "", 12);
             auto* button = veved2d::extension::ControlButton::create(title, veved2d::ui::Scale9Sprite::create());
             return static_cast<Control*>(button);
         },
         Vec2(80, 60)},
        {"slider",
         [&] {
             return static_cast<Control*>(
                 veved2d::extension::ControlSlider::create(sprite(100, 10), sprite(100, 10), sprite(10, 10)));
         },
         Vec2(80, 60)},
        {"potentiometer",
         [&] {
             // The temporary strings live until the end of the full expression, so the pointers
             // from c_str stay valid for the whole create call.
             return static_cast<Control*>(veved2d::extension::ControlPotentiometer::create(
                 png(60, 60).c_str(), png(60, 60).c_str(), png(10, 10).c_str()));
         },
         Vec2(90, 70)},
        {"stepper",
         [&] { return static_cast<Control*>(veved2d::extension::ControlStepper::create(sprite(40, 30), sprite(40, 30))); },
         Vec2(100, 60)},
        {"switch",
         [&] {
             return static_cast<Control*>(veved2d::extension::ControlSwitch::create(sprite(60, 20), sprite(40, 20),
                                                                                    sprite(40, 20), sprite(20, 20)));
         },
         Vec2(80, 60)},
        {"colour picker, ring", [&] { return static_cast<Control*>(veved2d::extension::ControlColourPicker::create()); },
         Vec2(130, 60)},
        {"colour picker, disc", [&] { return static_cast<Control*>(veved2d::extension::ControlColourPicker::create()); },
         Vec2(88, 68)},
    };
    // Inside and up, out and up outside, cancelled.
    const std::vector<std::vector<std::pair<Phase, Vec2>>> gestures = {
        {{Phase::Begin, Vec2()}, {Phase::Move, Vec2(3, 2)}, {Phase::Move, Vec2(6, 4)}, {Phase::End, Vec2(6, 4)}},
        {{Phase::Begin, Vec2()}, {Phase::Move, Vec2(60, 45)}, {Phase::Move, Vec2(65, 48)}, {Phase::End, Vec2(65, 48)}},
        {{Phase::Begin, Vec2()}, {Phase::Cancel, Vec2()}},
    };
    for (const Kind& kind : kinds) {
        int sent = 0;
        // Bits 0 to 8 give the event values 1 to 256, one to a run. With 7 kinds and 3 gestures
        // that makes 7 * 9 * 3 = 189 runs.
        for (int bit = 0; bit < 9; ++bit) {
            for (size_t g = 0; g < gestures.size(); ++g) {
                SCOPED_TRACE(std::string(kind.name) + ", bit " + std::to_string(bit) + ", gesture " +
                             std::to_string(g));
                Control* control = kind.make();
                ASSERT_NE(control, nullptr);
                control->setPosition(Vec2(80, 60));
                scene()->addChild(control);
                Remover remover;
                control->addTargetForEvents(&remover, static_cast<Control::Handler>(&Remover::remove),
                                            static_cast<Ev>(1 << bit));
                // The frame drains the autorelease pool, which leaves the scene with the last
                // reference. Without it the pool would keep the control alive and the removal
                // would prove nothing.
                frame();
                for (const auto& [phase, offset] : gestures[g])
                    touch(0, phase, kind.at + offset);
                // The event didn't occur in this gesture, so the control is still in the scene. It
                // has to go before the next one is put in the same place and before its remover
                // goes out of scope.
                if (remover.calls == 0)
                    control->removeFromParent();
                sent += remover.calls > 0;
                frame();
            }
        }
        // Not every control sends every event, so only the total over all bits and gestures is
        // checked.
        EXPECT_GE(sent, 1) << kind.name << " sent nothing from a touch";
    }
}

} // namespace removedbyhandler_test
