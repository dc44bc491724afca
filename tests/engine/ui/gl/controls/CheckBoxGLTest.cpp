/*
 * Sends synthetic touches to check boxes and grouped radio buttons built from small one-colour
 * PNGs, then compares what the controls report and which of their renderers are visible. The
 * listeners append short strings to one shared log, so a single comparison fixes both which
 * callbacks ran and in what order. CheckGL supplies the images and puts widgets into the scene;
 * RadioGL builds on it with named buttons and a group whose listeners write to the same log. The
 * tests run a frame between placing a widget and touching it, and clear the log between stages
 * whose entries would otherwise mix.
 */
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/controls/RadioButton.h"

#include "engine/ui/gl/WidgetGLSupport.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace checkboxtest {

using veved2d::Color4B;
using veved2d::Ref;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::CheckBox;
using veved2d::ui::RadioButton;
using veved2d::ui::RadioButtonGroup;

using Log = std::vector<std::string>;

// Receiver for the selector style of listener, which calls a member function on an object instead
// of a stored function. It derives from Ref so that onSelect can be cast to the selector type. The
// log pointer must be set before the first event, because onSelect dereferences it
// unconditionally.
class LegacyTarget : public Ref {
public:
    void onSelect(Ref*, CheckBox::EventType event)
    {
        log->push_back(event == CheckBox::EventType::SELECTED ? "legacy:selected" : "legacy:unselected");
    }
    Log* log = nullptr;
};

class CheckGL : public widgetgl::WidgetGLFixture {
protected:
    void SetUp() override
    {
        WidgetGLFixture::SetUp();
        background = png("bg.png", 20, 20, Color4B(255, 0, 0, 255));
        cross = png("cross.png", 10, 10, Color4B(0, 255, 0, 255));
        selectedBg = png("bg-selected.png", 20, 20, Color4B(0, 0, 255, 255));
        disabledBg = png("bg-disabled.png", 20, 20, Color4B(40, 40, 40, 255));
        disabledCross = png("cross-disabled.png", 10, 10, Color4B(90, 90, 90, 255));
    }

    // Returns the concrete widget type, so a create call can be wrapped in place. The position is
    // the widget's centre: a 20 by 20 box at (80, 60) covers 70 to 90 across and 50 to 70 up, and
    // a touch at the position itself lands on it.
    template <class W>
    W* place(W* widget, const Vec2& at)
    {
        widget->setPosition(at);
        scene->addChild(widget);
        return widget;
    }

    std::string background, cross, selectedBg, disabledBg, disabledCross;
    Log log;
};

// Four kinds of listener are attached to one box, so the log shows their relative order: click
// first, then the callback, the integer code and the selector. The code is 0 for selected and 1
// for unselected.
TEST_F(CheckGL, ToggleOnlyOnATouchEndingInsideWithTheCallbacksInOrder)
{
    CheckBox* box = place(CheckBox::create(background, cross), Vec2(80, 60));
    EXPECT_FALSE(box->isSelected());
    EXPECT_FALSE(box->getRendererFrontCross()->isVisible());
    EXPECT_TRUE(box->getContentSize().equals(Size(20, 20)));

    LegacyTarget target;
    target.log = &log;
    box->addEventListener([this](Ref*, CheckBox::EventType e) {
        log.push_back(e == CheckBox::EventType::SELECTED ? "callback:selected" : "callback:unselected");
    });
    box->addEventCodeListener([this](Ref*, int code) { log.push_back("code:" + std::to_string(code)); });
    box->addEventListenerCheckBox(&target, static_cast<CheckBox::SEL_SelectedStateEvent>(&LegacyTarget::onSelect));
    box->addClickEventListener([this](Ref*) { log.push_back("click"); });
    frames(1);

    tap(Vec2(80, 60));
    EXPECT_EQ(log, (Log{"click", "callback:selected", "code:0", "legacy:selected"}));
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(box->getRendererFrontCross()->isVisible());

    log.clear();
    // The press lands on the box but the release at (10, 10) is well outside its 70 to 90 range.
    // Not even the click listener runs, and the selection from the first tap stays.
    begin(Vec2(80, 60));
    touch(Phase::Move, Vec2(10, 10));
    end(Vec2(10, 10));
    EXPECT_EQ(log, Log{}) << "ended outside";
    EXPECT_TRUE(box->isSelected());

    tap(Vec2(80, 60));
    EXPECT_EQ(log, (Log{"click", "callback:unselected", "code:1", "legacy:unselected"}));
    EXPECT_FALSE(box->isSelected());
}

TEST_F(CheckGL, PressScaleIsAddedToTheFittedScale)
{
    CheckBox* box = place(CheckBox::create(background, cross), Vec2(80, 60));
    // The box must stop following its image size first, so that the 40 by 30 set next decides the
    // scale: 40 / 20 = 2 across and 30 / 20 = 1.5 up.
    box->ignoreContentAdaptWithSize(false);
    box->setContentSize(Size(40, 30));
    frames(1);
    veved2d::Sprite* bg = box->getRendererBackground();
    EXPECT_FLOAT_EQ(bg->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(bg->getScaleY(), 1.5f);
    EXPECT_EQ(bg->getPosition(), Vec2(20, 15));

    // The zoom adds 0.1 to both axes. Multiplying by 1.1 would give 2.2 and 1.65 instead, so the
    // uneven fitted scales tell the two apart.
    begin(Vec2(80, 60));
    EXPECT_FLOAT_EQ(bg->getScaleX(), 2.1f);
    EXPECT_FLOAT_EQ(bg->getScaleY(), 1.6f);
    // The cross follows the background's factor of 2 plus the same 0.1. Fitting its own 10-point
    // image to the width would have given 40 / 10 = 4.
    EXPECT_FLOAT_EQ(box->getRendererFrontCross()->getScaleX(), 2.1f);
    end(Vec2(80, 60));
    EXPECT_FLOAT_EQ(bg->getScaleX(), 2.0f);

    // With a pressed background the images swap instead.
    CheckBox* swapping = place(CheckBox::create(background, selectedBg, cross, "", ""), Vec2(30, 30));
    frames(1);
    begin(Vec2(30, 30));
    EXPECT_FALSE(swapping->getRendererBackground()->isVisible());
    EXPECT_TRUE(swapping->getRendererBackgroundSelected()->isVisible());
    // The swap replaces the zoom, so the hidden normal background keeps its scale of 1.
    EXPECT_FLOAT_EQ(swapping->getRendererBackground()->getScaleX(), 1.0f);
    end(Vec2(30, 30));
    EXPECT_TRUE(swapping->getRendererBackground()->isVisible());
    EXPECT_FALSE(swapping->getRendererBackgroundSelected()->isVisible());
}

TEST_F(CheckGL, DisabledLooks)
{
    // The swapped field is the expected result, not an input. In these cases the disabled
    // background appears only when a disabled cross image comes with it; with the background image
    // alone the box falls back to its normal background under the grey shader.
    struct Case {
        const char* name;
        bool disabledBackground;
        bool disabledCrossImage;
        bool swapped;
    };
    for (const Case& c : {Case{"both disabled images", true, true, true},
                          Case{"background-disabled only", true, false, false},
                          Case{"no disabled image", false, false, false}}) {
        SCOPED_TRACE(c.name);
        CheckBox* box = place(CheckBox::create(background, "", cross, c.disabledBackground ? disabledBg : "",
                                  c.disabledCrossImage ? disabledCross : ""),
            Vec2(80, 60));
        // A selected box is needed here, since the checks below expect a cross to be showing while
        // the box is disabled.
        box->setSelected(true);
        frames(1);
        box->setEnabled(false);
        frames(1);
        EXPECT_EQ(box->getRendererBackground()->isVisible(), !c.swapped);
        EXPECT_EQ(box->getRendererBackgroundDisabled()->isVisible(), c.swapped);
        EXPECT_FALSE(box->getRendererFrontCross()->isVisible());
        EXPECT_TRUE(box->getRendererFrontCrossDisabled()->isVisible());
        EXPECT_EQ(drawsWith(box->getRendererBackground(), "ShaderUIGrayScale"), !c.swapped);
        // The shader is expected on the normal cross too, although that renderer is hidden at this
        // point.
        EXPECT_EQ(drawsWith(box->getRendererFrontCross(), "ShaderUIGrayScale"), !c.swapped);
        if (!c.swapped) {
            // The point lies inside the box, near its lower left. The source images are pure red
            // and pure green, so equal channels cannot come from either of them drawn in its own
            // colours.
            const Color4B p = pixel(75, 55);
            EXPECT_EQ(p.r, p.g);
            EXPECT_EQ(p.g, p.b);
        }
        box->setEnabled(true);
        // Enabling takes effect at once: the shader and the cross are checked without another
        // frame.
        EXPECT_FALSE(drawsWith(box->getRendererBackground(), "ShaderUIGrayScale"));
        EXPECT_TRUE(box->getRendererFrontCross()->isVisible());
        // The next case puts its box at the same spot, so this one has to leave or the two would
        // overlap.
        box->removeFromParent();
    }
}

TEST_F(CheckGL, CloneTakesTheFramesSelectionAndCallbacks)
{
    CheckBox* box = place(CheckBox::create(background, cross), Vec2(80, 60));
    box->setSelected(true);
    // A zoom unlike the 0.1 seen in the press test, so that an equal value in the copy shows it
    // was carried over.
    box->setZoomScale(0.4f);
    box->addEventListener([this](Ref*, CheckBox::EventType) { log.push_back("callback"); });
    auto* copy = dynamic_cast<CheckBox*>(box->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSelected());
    EXPECT_FLOAT_EQ(copy->getZoomScale(), 0.4f);
    EXPECT_EQ(copy->getRendererBackground()->getTexture(), box->getRendererBackground()->getTexture());
    EXPECT_EQ(copy->getBackNormalFile().file, "") << "names are not copied";
    place(copy, Vec2(30, 30));
    frames(1);
    // Only the copy lies here, as the model covers 70 to 90 across. The copy starts selected, so
    // one tap unselects it and logs the copied callback once.
    tap(Vec2(30, 30));
    EXPECT_EQ(log, Log{"callback"});
    EXPECT_FALSE(copy->isSelected());
}

// ---- radio groups

class RadioGL : public CheckGL {
protected:
    RadioButton* radio(const std::string& name, float x)
    {
        RadioButton* button = place(RadioButton::create(background, cross), Vec2(x, 60));
        // The name is captured by value because the parameter may refer to a temporary that is
        // gone when a touch arrives. A clone that takes over this callback therefore logs the
        // model's name.
        button->addEventListener([this, name](RadioButton*, RadioButton::EventType e) {
            log.push_back(name + (e == RadioButton::EventType::SELECTED ? ":selected" : ":unselected"));
        });
        names[button] = name;
        return button;
    }

    RadioButtonGroup* makeGroup()
    {
        RadioButtonGroup* g = RadioButtonGroup::create();
        // The scene holds the group, which keeps it alive after the frame's pool lets go of it.
        scene->addChild(g);
        g->addEventListener([this](RadioButton* b, int index, RadioButtonGroup::EventType) {
            log.push_back("group:" + (b ? names[b] : std::string("none")) + "," + std::to_string(index));
        });
        g->addEventCodeListener([this](Ref*, int code) { log.push_back("group-code:" + std::to_string(code)); });
        return g;
    }

    std::map<RadioButton*, std::string> names;
};

// The steps form one running story: each starts from the selection and members the previous one
// left, so they cannot be reordered or run alone. A touch logs the new button's own selected entry
// before the old one's unselected entry, while a selection made through the group logs no selected
// entry for the new button.
TEST_F(RadioGL, GroupOperationsInTheirCallbackOrder)
{
    RadioButtonGroup* group = makeGroup();
    RadioButton* b1 = radio("b1", 20);
    RadioButton* b2 = radio("b2", 60);
    RadioButton* b3 = radio("b3", 100);
    frames(1);
    struct Step {
        const char* name;
        std::function<void()> act;
        Log expected;
        int selected;
    };
    const std::vector<Step> steps = {
        {"empty group", [] {}, {}, -1},
        {"adding selects the first silently",
         [&] {
             group->addRadioButton(b1);
             group->addRadioButton(b2);
             group->addRadioButton(b3);
             group->addRadioButton(nullptr);
         },
         {}, 0},
        {"touching the second", [&] { tap(Vec2(60, 60)); }, {"b2:selected", "b1:unselected", "group:b2,1", "group-code:0"},
         1},
        {"touching the selected one", [&] { tap(Vec2(60, 60)); }, {}, 1},
        {"without event still unselects", [&] { group->setSelectedButtonWithoutEvent(b3); }, {"b2:unselected"}, 2},
        {"index outside the list", [&] {
             // Three buttons give indices 0 to 2, so 7 and -1 are both ignored and b3 stays
             // selected.
             group->setSelectedButton(7);
             group->setSelectedButtonWithoutEvent(-1);
         },
         {}, 2},
        {"by index", [&] { group->setSelectedButton(0); }, {"b3:unselected", "group:b1,0", "group-code:0"}, 0},
        {"null refused while a selection is required", [&] { group->setSelectedButtonWithoutEvent(nullptr); }, {},
         0},
        {"removing the selected one selects the first remaining silently",
         [&] { group->removeRadioButton(b1); }, {"b1:unselected"}, 0},
        {"no selection allowed", [&] {
             // With b1 gone, b2 is at index 0 and b3 at index 1. Clearing the selection reports a
             // null button with index -1, which the group's listener writes as none.
             group->setAllowedNoSelection(true);
             group->setSelectedButton(nullptr);
         },
         {"b2:unselected", "group:none,-1", "group-code:0"}, -1},
        {"selection required again selects the first with the group's callbacks",
         [&] { group->setAllowedNoSelection(false); }, {"group:b2,0", "group-code:0"}, 0},
        {"removing what the group does not hold", [&] { group->removeRadioButton(b1); }, {}, 0},
        {"removing all", [&] { group->removeAllRadioButtons(); }, {"b2:unselected", "b3:unselected"}, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Clearing before the action limits the comparison to what this step logs.
        log.clear();
        s.act();
        EXPECT_EQ(log, s.expected);
        EXPECT_EQ(group->getSelectedButtonIndex(), s.selected);
    }
    EXPECT_EQ(group->getNumberOfRadioButtons(), 0);
    EXPECT_EQ(b2->getGroup(), nullptr);
    EXPECT_EQ(group->getRadioButtonByIndex(0), nullptr);
}

TEST_F(RadioGL, AClonedButtonReportsOnlyToItselfAndOutlivesItsGroup)
{
    RadioButtonGroup* group = makeGroup();
    RadioButton* b1 = radio("b1", 20);
    RadioButton* b2 = radio("b2", 60);
    group->addRadioButton(b1);
    group->addRadioButton(b2);
    // The link runs one way: the clone knows the group, but the group's count stays at 2 and the
    // clone is not among its buttons.
    auto* copy = dynamic_cast<RadioButton*>(b2->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getGroup(), group);
    EXPECT_EQ(group->getNumberOfRadioButtons(), 2);
    place(copy, Vec2(100, 60));
    frames(1);

    log.clear();
    tap(Vec2(100, 60));
    EXPECT_EQ(log, Log{"b2:selected"}) << "the clone's callback is the model's; the group ignores it";
    EXPECT_TRUE(copy->isSelected());
    EXPECT_EQ(group->getSelectedButtonIndex(), 0);
    EXPECT_TRUE(b1->isSelected());

    // The group goes first; the clone's link must not dangle.
    group->removeFromParent();
    frames(1);
    EXPECT_EQ(copy->getGroup(), nullptr);
    EXPECT_EQ(b1->getGroup(), nullptr);
    // A tap on a selected radio button logs nothing, so the clone is unselected first to make the
    // next tap count.
    copy->setSelected(false);
    log.clear();
    tap(Vec2(100, 60));
    EXPECT_EQ(log, Log{"b2:selected"});
}

TEST_F(RadioGL, ACloneOfAGroupHoldsTheSameButtons)
{
    RadioButtonGroup* group = makeGroup();
    RadioButton* b1 = radio("b1", 20);
    RadioButton* b2 = radio("b2", 60);
    group->addRadioButton(b1);
    group->addRadioButton(b2);
    // Moves the selection off index 0, where adding the first button put it, so that index 1 in
    // the clone can only come from copying.
    group->setSelectedButtonWithoutEvent(b2);
    auto* copy = dynamic_cast<RadioButtonGroup*>(group->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getNumberOfRadioButtons(), 2);
    EXPECT_EQ(copy->getRadioButtonByIndex(1), b2);
    EXPECT_EQ(copy->getSelectedButtonIndex(), 1);
    EXPECT_EQ(copy->getDescription(), "RadioButtonGroup");

    // Leaving the clone keeps a button in the model's group.
    copy->removeRadioButton(b1);
    EXPECT_EQ(copy->getNumberOfRadioButtons(), 1);
    EXPECT_EQ(b1->getGroup(), group);
    EXPECT_EQ(group->getNumberOfRadioButtons(), 2);
    // The link clears only now, when the group it points to lets the button go.
    group->removeRadioButton(b1);
    EXPECT_EQ(b1->getGroup(), nullptr);
}

} // namespace checkboxtest
