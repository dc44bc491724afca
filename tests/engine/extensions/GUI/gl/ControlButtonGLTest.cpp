/*
 * Exercises a push button's per-state titles and backgrounds, its layout, its highlight zoom and
 * the events it sends for touches. Where sizes matter the title is a node of fixed size, so the
 * expected rectangles follow from arithmetic and not from font metrics. State changes come from
 * setters or simulated touches, and the cases then read back the parts, the sizes or the recorded
 * event values. The zoom and touch cases put the button in the scene first and run frames before
 * they look at the result.
 */
#include "GuiGLSupport.h"

#include "engine/extensions/GUI/ControlButton.h"
#include "engine/scene2d/nodes/Protocols.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/widget/Scale9Sprite.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

namespace controlbutton_test {

using veved2d::Color3B;
using veved2d::Node;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::extension::Control;
using veved2d::extension::ControlButton;
using veved2d::ui::Scale9Sprite;
using State = Control::State;
using Ev = Control::EventType;

// A title node of a fixed size with the label protocol.
class TitleNode : public Node, public veved2d::LabelProtocol {
public:
    // The content size is set once and setString leaves it alone, so a change of text can't move
    // the layout numbers the cases expect.
    static TitleNode* make(const std::string& text, Size size)
    {
        auto* node = new TitleNode();
        node->init();
        node->setContentSize(size);
        node->_text = text;
        node->autorelease();
        return node;
    }
    void setString(const std::string& text) override { _text = text; }
    const std::string& getString() const override { return _text; }

private:
    std::string _text;
};

// Constructs the button without create or any init call, which leaves it with no title and no
// background; the last case relies on that.
class ProbeButton : public ControlButton {
public:
    static ProbeButton* bare()
    {
        auto* button = new ProbeButton();
        button->autorelease();
        return button;
    }
};

class Events : public veved2d::Ref {
public:
    // Events are kept as their integer flag values, in order of arrival, so a whole gesture can be
    // compared with one list.
    void record(veved2d::Ref*, Ev e) { seen.push_back(static_cast<int>(e)); }
    std::vector<int> seen;
};

class ButtonTest : public guigltest::GuiGL {
protected:
    // Longer than the 0.05 s zoom.
    void settle()
    {
        // At 60 frames a second six frames last 0.1 s, twice the length of the zoom.
        for (int i = 0; i < 6; ++i)
            frame();
    }
};

TEST_F(ButtonTest, OnlyNormalEntriesServeEveryState)
{
    auto* title = TitleNode::make("go", Size(40, 10));
    title->setColor(Color3B(10, 20, 30));
    auto* background = Scale9Sprite::create();
    ControlButton* button = ControlButton::create(title, background);
    ASSERT_NE(button, nullptr);
    // Only NORMAL was filled by create, so the other two states must answer with its title,
    // colour, label and background.
    for (State state : {State::NORMAL, State::HIGHLIGHTED, State::DISABLED}) {
        SCOPED_TRACE(static_cast<int>(state));
        EXPECT_EQ(button->getTitleForState(state), "go");
        EXPECT_EQ(button->getTitleColorForState(state), Color3B(10, 20, 30));
        EXPECT_EQ(button->getTitleLabelForState(state), title);
        EXPECT_EQ(button->getBackgroundSpriteForState(state), background);
    }
    // Disabling moves the button to the DISABLED state, which has no entries yet; the current
    // title and label therefore still come from NORMAL.
    button->setEnabled(false);
    EXPECT_EQ(button->getState(), State::DISABLED);
    EXPECT_EQ(button->getTitleLabel(), title);
    EXPECT_EQ(button->getCurrentTitle(), "go");

    // A title of its own, then the empty one falls back again.
    button->setTitleForState("off", State::DISABLED);
    EXPECT_EQ(button->getCurrentTitle(), "off");
    // DISABLED has a text of its own here but no label of its own, so the text is written into the
    // label shared with NORMAL.
    EXPECT_EQ(title->getString(), "off");
    button->setTitleForState("", State::DISABLED);
    EXPECT_EQ(button->getTitleForState(State::DISABLED), "go");

    auto* other = TitleNode::make("x", Size(5, 5));
    // The button is still disabled, so a label set for that state takes effect at once: the new
    // one is shown and the shared one hidden, without a further state change.
    button->setTitleLabelForState(other, State::DISABLED);
    EXPECT_EQ(button->getTitleLabel(), other);
    EXPECT_TRUE(other->isVisible());
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(other->getLocalZOrder(), 1);
}

TEST_F(ButtonTest, TheSameNodeSetAgainForAStateStays)
{
    ControlButton* button = ControlButton::create(TitleNode::make("t", Size(20, 10)), Scale9Sprite::create());
    scene()->addChild(button);
    auto* title = TitleNode::make("h", Size(20, 10));
    auto* background = Scale9Sprite::create();
    button->setTitleLabelForState(title, State::HIGHLIGHTED);
    button->setBackgroundSpriteForState(background, State::HIGHLIGHTED);
    frame(); // the table and the children hold the only references
    // Replacing an entry drops the old node. When old and new are the same node with no other
    // owner, dropping it before keeping the new one would destroy it, and the pointers checked
    // below would dangle.
    button->setTitleLabelForState(title, State::HIGHLIGHTED);
    button->setBackgroundSpriteForState(background, State::HIGHLIGHTED);
    EXPECT_EQ(button->getTitleLabelForState(State::HIGHLIGHTED), title);
    EXPECT_EQ(title->getParent(), button);
    EXPECT_EQ(background->getParent(), button);
    button->setHighlighted(true);
    EXPECT_EQ(button->getTitleLabel(), title);
}

TEST_F(ButtonTest, BackgroundFitsTheTitlePlusMarginsOrThePreferredSize)
{
    auto* title = TitleNode::make("t", Size(100, 20));
    auto* background = Scale9Sprite::create();
    ControlButton* button = ControlButton::create(title, background, true);
    EXPECT_EQ(button->getHorizontalOrigin(), 8);
    EXPECT_EQ(button->getVerticalMargin(), 2);
    // The margins count on both sides: 100 + 2 * 8 = 116 wide and 20 + 2 * 2 = 24 high. The title
    // then starts at (8, 2), centred in the background.
    EXPECT_TRUE(background->getContentSize().equals(Size(116, 24)));
    EXPECT_TRUE(button->getContentSize().equals(Size(116, 24)));
    const veved2d::Rect box(0, 0, 116, 24);
    EXPECT_TRUE(title->getBoundingBox().equals(veved2d::Rect(8, 2, 100, 20)));
    EXPECT_TRUE(background->getBoundingBox().equals(box));

    button->setMargins(4, 6);
    // New margins lay the button out again at once: 100 + 2 * 4 = 108 and 20 + 2 * 6 = 32.
    EXPECT_TRUE(background->getContentSize().equals(Size(108, 32)));

    // A preferred size replaces the fit to the title and switches adjusting off. Setting it to
    // zero switches adjusting on again, and the margins of 4 and 6 set earlier still apply.
    button->setPreferredSize(Size(150, 40));
    EXPECT_FALSE(button->doesAdjustBackgroundImage());
    EXPECT_TRUE(background->getContentSize().equals(Size(150, 40)));
    EXPECT_TRUE(button->getContentSize().equals(Size(150, 40)));
    button->setPreferredSize(Size::ZERO);
    EXPECT_TRUE(button->doesAdjustBackgroundImage());
    EXPECT_TRUE(background->getContentSize().equals(Size(108, 32)));

    // No preferred size and no adjusting: the title's size.
    auto* bare = Scale9Sprite::create();
    ControlButton* plain = ControlButton::create(TitleNode::make("t", Size(30, 12)), bare, false);
    bare->setPreferredSize(Size::ZERO);
    // The size was changed on the sprite and not through the button, so the layout is asked for by
    // hand.
    plain->needsLayout();
    EXPECT_TRUE(bare->getContentSize().equals(Size(30, 12)));
}

TEST_F(ButtonTest, HighlightZoomsToTheRatioAndBackButNotWhileSelected)
{
    ControlButton* button = ControlButton::create(TitleNode::make("t", Size(20, 10)), Scale9Sprite::create());
    scene()->addChild(button);
    button->setHighlighted(true);
    EXPECT_EQ(button->getState(), State::HIGHLIGHTED);
    settle();
    EXPECT_NEAR(button->getScale(), 1.1f, 1e-5);
    button->setHighlighted(false);
    settle();
    EXPECT_NEAR(button->getScale(), 1.0f, 1e-5);

    // A selected button still accepts the highlight, but its scale has to stay at 1.
    button->setSelected(true);
    button->setHighlighted(true);
    settle();
    EXPECT_NEAR(button->getScale(), 1.0f, 1e-5);
    // Highlight changes share one action tag, so that a new zoom replaces the running one; two at
    // once would fight over the scale.
    EXPECT_LE(button->getNumberOfRunningActionsByTag(ControlButton::kZoomActionTag), 1);
}

TEST_F(ButtonTest, ATouchThatLeavesSendsDragExitOnceThenDragOutsideThenUpOutside)
{
    ControlButton* button = ControlButton::create(TitleNode::make("t", Size(100, 20)), Scale9Sprite::create());
    button->setZoomOnTouchDown(false);
    button->setPosition(80, 60); // 116 x 24 about it: x 22 to 138, y 48 to 72
    scene()->addChild(button);
    Events events;
    // The mask 0x1ff has the nine lowest bits set, so one registration catches the event values 1
    // to 256.
    button->addTargetForEvents(&events, static_cast<Control::Handler>(&Events::record),
                               static_cast<Ev>(0x1ff));
    frame();

    touch(0, Phase::Begin, Vec2(10, 10)); // outside: not claimed
    touch(0, Phase::Move, Vec2(12, 10));
    touch(0, Phase::End, Vec2(12, 10));
    EXPECT_TRUE(events.seen.empty());

    // From here the recorded values can be followed move by move: the press gives 1, x 85 is
    // inside and gives 2, x 145 is past the edge at 138 and gives 16. The moves to 150 and 155
    // give 4 each, and the release outside gives 64.
    touch(0, Phase::Begin, Vec2(80, 60));
    EXPECT_TRUE(button->isPushed());
    EXPECT_TRUE(button->isHighlighted());
    touch(0, Phase::Move, Vec2(85, 60));
    touch(0, Phase::Move, Vec2(145, 60));
    touch(0, Phase::Move, Vec2(150, 60));
    touch(0, Phase::Move, Vec2(155, 60));
    touch(0, Phase::End, Vec2(155, 60));
    EXPECT_EQ(events.seen, (std::vector<int>{1, 2, 16, 4, 4, 64}));
    EXPECT_FALSE(button->isPushed());

    events.seen.clear();
    // This gesture comes back: press 1, leaving 16, returning at (80, 65) 8, release inside 32.
    // The second press gives 1 again and its cancel 128, with no release event.
    touch(0, Phase::Begin, Vec2(80, 60));
    touch(0, Phase::Move, Vec2(150, 60));
    touch(0, Phase::Move, Vec2(80, 65));
    touch(0, Phase::End, Vec2(80, 65));
    touch(0, Phase::Begin, Vec2(80, 60));
    touch(0, Phase::Cancel, Vec2(80, 60));
    EXPECT_EQ(events.seen, (std::vector<int>{1, 16, 8, 32, 1, 128}));

    events.seen.clear();
    // A disabled button doesn't take the touch, so neither the press nor the release is recorded.
    button->setEnabled(false);
    touch(0, Phase::Begin, Vec2(80, 60));
    touch(0, Phase::End, Vec2(80, 60));
    EXPECT_TRUE(events.seen.empty());
}

TEST_F(ButtonTest, ColourAndOpacityReachEveryStatesParts)
{
    ControlButton* button = ControlButton::create(TitleNode::make("t", Size(20, 10)), Scale9Sprite::create());
    auto* highlighted = TitleNode::make("h", Size(20, 10));
    auto* pressed = Scale9Sprite::create();
    button->setTitleLabelForState(highlighted, State::HIGHLIGHTED);
    button->setBackgroundSpriteForState(pressed, State::HIGHLIGHTED);
    // The button is in its NORMAL state, so the highlighted title and background are not the
    // current ones. They must take the colour and opacity now, or the look would jump at the next
    // highlight.
    button->setColor(Color3B(1, 2, 3));
    button->setOpacity(100);
    EXPECT_EQ(highlighted->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(pressed->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(highlighted->getOpacity(), 100);
    EXPECT_EQ(pressed->getOpacity(), 100);
    EXPECT_TRUE(button->isOpacityModifyRGB());
}

TEST_F(ButtonTest, SystemFontTitlesAndSizes)
{
    ControlButton* button = ControlButton::create("Play", "Arial", 20);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleTTFForState(State::NORMAL), "Arial");
    EXPECT_EQ(button->getTitleTTFSizeForState(State::HIGHLIGHTED), 20);
    button->setTitleTTFForState("Helvetica", State::HIGHLIGHTED);
    EXPECT_EQ(button->getTitleTTFForState(State::HIGHLIGHTED), "Helvetica");
    // Before the call above, HIGHLIGHTED borrowed size 20 from NORMAL. A font set for the state
    // gives it a label of its own, which starts at size 12 and not at the borrowed 20.
    EXPECT_EQ(button->getTitleTTFSizeForState(State::HIGHLIGHTED), 12);
    button->setTitleTTFSizeForState(18, State::HIGHLIGHTED);
    EXPECT_EQ(button->getTitleTTFSizeForState(State::HIGHLIGHTED), 18);
    EXPECT_EQ(button->getTitleBMFontForState(State::NORMAL), "");
    // The state's own label took over the text Play, although only a font and a size were set for
    // it.
    auto* label = dynamic_cast<veved2d::Label*>(button->getTitleLabelForState(State::HIGHLIGHTED));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Play");

    ASSERT_NE(ControlButton::create(), nullptr);
    ASSERT_NE(ControlButton::create(Scale9Sprite::create()), nullptr);
}

TEST_F(ButtonTest, ANullBackgroundOrATitleWithoutTheLabelProtocolIsRefused)
{
    const std::string logs = testsupport::logOf([] {
        EXPECT_EQ(ControlButton::create(TitleNode::make("t", Size(1, 1)), nullptr), nullptr);
        EXPECT_EQ(ControlButton::create(Node::create(), Scale9Sprite::create()), nullptr);
        EXPECT_EQ(ControlButton::create(static_cast<Scale9Sprite*>(nullptr)), nullptr);
    });
    // Each of the three refused calls logs exactly one line, so a silent refusal or a doubled
    // message fails here.
    EXPECT_EQ(testsupport::lineCount(logs), 3) << logs;

    // Never initialised: lays out nothing and answers defaults.
    ProbeButton* bare = ProbeButton::bare();
    bare->setTitleForState("a", State::NORMAL);
    bare->setPreferredSize(Size(10, 10));
    bare->setColor(Color3B(1, 1, 1));
    bare->setHighlighted(true);
    bare->needsLayout();
    EXPECT_EQ(bare->getTitleLabelForState(State::NORMAL), nullptr);
    EXPECT_EQ(bare->getBackgroundSpriteForState(State::HIGHLIGHTED), nullptr);
    EXPECT_EQ(bare->getTitleColorForState(State::DISABLED), Color3B(255, 255, 255));
    // The typed pointer makes the call take a Touch; a null touch counts as outside.
    veved2d::Touch* none = nullptr;
    EXPECT_FALSE(bare->isTouchInside(none));
}

} // namespace controlbutton_test
