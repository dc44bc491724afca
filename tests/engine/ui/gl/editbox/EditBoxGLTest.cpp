/*
 * Checks what an edit box shows and stores outside of typing: its three state images, the two idle
 * labels, fonts, cap insets and the shift for an on-screen keyboard. Each test places a box at one
 * fixed point, draws a frame, then reads the widget's getters, the labels of its Linux editor or a
 * pixel of the window. The settings go in through the box, which passes them to the editor behind
 * it. Tests that loop over cases with several boxes mostly take each box out again, as they all
 * lie on the same spot.
 */
#include "engine/base/events/IMEDelegate.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/editbox/EditBox.h"
#include "engine/ui/widget/Scale9Sprite.h"
#include "engine/ui/platform/EditBoxImplLinux.h"

#include "engine/ui/gl/WidgetGLSupport.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace editboxtest {

using veved2d::Color4B;
using veved2d::IMEKeyboardNotificationInfo;
using veved2d::Label;
using veved2d::Rect;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::EditBox;
using veved2d::ui::EditBoxImplLinux;
using veved2d::ui::Scale9Sprite;

// One pure colour per state image, so a single pixel tells which image is on screen.
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);

class EditBoxGL : public widgetgl::WidgetGLFixture {
protected:
    // Centres the box at (80, 60), the point the pixel checks read, and draws once so that the
    // first checks see a laid-out box.
    EditBox* place(EditBox* box)
    {
        box->setPosition(Vec2(80, 60));
        scene->addChild(box);
        frames(1);
        return box;
    }

    // Gives null when the box has another kind of editor, so tests that use the result at length
    // assert it first.
    static EditBoxImplLinux* editor(EditBox* box) { return dynamic_cast<EditBoxImplLinux*>(box->getImpl()); }
};

TEST_F(EditBoxGL, CreationStretchesTheNormalImageAndPressingWithoutAPressedImageKeepsIt)
{
    EditBox* box = place(EditBox::create(Size(200, 40), png("n.png", 20, 10, kRed)));
    EXPECT_EQ(box->getContentSize(), Size(200, 40));
    Scale9Sprite* normal = box->getRendererNormal();
    EXPECT_EQ(normal->getContentSize(), Size(200, 40));
    // The middle of the 200 x 40 box: the 20 x 10 image is stretched over all of it and not set in
    // a corner.
    EXPECT_EQ(normal->getPosition(), Vec2(100, 20));
    EXPECT_EQ(normal->getRenderingType(), Scale9Sprite::RenderingType::SLICE);
    EXPECT_TRUE(box->isTouchEnabled());
    EXPECT_EQ(box->getInputMode(), 0);

    box->setHighlighted(true);
    // The pressed renderer is switched on but has no image to draw, so the normal one has to stay
    // visible or the box would vanish while pressed.
    EXPECT_TRUE(normal->isVisible());
    EXPECT_TRUE(box->getRendererPressed()->isVisible());
    EXPECT_FALSE(box->getRendererDisabled()->isVisible());
    EXPECT_TRUE(near(pixel(80, 60), 255, 0, 0));
}

TEST_F(EditBoxGL, DisablingGreysTheNormalImageOnlyWithoutADisabledImage)
{
    const std::string normal = png("n.png", 20, 10, kRed);
    const std::string disabled = png("d.png", 20, 10, kBlue);
    for (bool withDisabled : {false, true}) {
        SCOPED_TRACE(withDisabled ? "with a disabled image" : "normal image only");
        // The empty second name leaves the pressed state without an image in both passes.
        EditBox* box = place(EditBox::create(Size(60, 20), normal, "", withDisabled ? disabled : ""));
        box->setEnabled(false);
        frames(1);
        EXPECT_EQ(box->getRendererNormal()->isVisible(), !withDisabled);
        EXPECT_EQ(box->getRendererDisabled()->isVisible(), withDisabled);
        EXPECT_FALSE(box->getRendererPressed()->isVisible());
        // Grey replaces a missing disabled image. With one loaded, the normal renderer is hidden
        // and keeps its normal state.
        EXPECT_EQ(box->getRendererNormal()->getState(),
                  withDisabled ? Scale9Sprite::State::NORMAL : Scale9Sprite::State::GRAY);
        if (withDisabled) {
            EXPECT_TRUE(near(pixel(80, 60), 0, 0, 255));
        }
        // The next box is placed at the same point, and this one would otherwise still be drawn
        // there.
        box->removeFromParent();
    }
}

TEST_F(EditBoxGL, ThreeSpritesGiveTheThreeStatesTheirImages)
{
    const std::string files[] = {png("n.png", 20, 10, kRed), png("p.png", 20, 10, kGreen),
                                 png("d.png", 20, 10, kBlue)};
    // The sprites are given in the order normal, pressed, disabled.
    EditBox* box = place(EditBox::create(Size(60, 20), Scale9Sprite::create(files[0]),
                                         Scale9Sprite::create(files[1]), Scale9Sprite::create(files[2])));
    EXPECT_EQ(box->getRendererNormal()->getResourceName(), files[0]);
    EXPECT_EQ(box->getRendererPressed()->getResourceName(), files[1]);
    EXPECT_EQ(box->getRendererDisabled()->getResourceName(), files[2]);
    box->setHighlighted(true);
    // Now that a pressed image exists, the normal one gives way, unlike in the first test.
    EXPECT_FALSE(box->getRendererNormal()->isVisible());
    frames(1);
    EXPECT_TRUE(near(pixel(80, 60), 0, 255, 0));
    box->setHighlighted(false);
    box->setEnabled(false);
    frames(1);
    EXPECT_TRUE(near(pixel(80, 60), 0, 0, 255));

    // Only a normal sprite: the other two states stay unloaded.
    EditBox* single = place(EditBox::create(Size(60, 20), Scale9Sprite::create(files[0])));
    // With no disabled sprite the fallback is the same as for file names: the normal image in
    // grey.
    single->setEnabled(false);
    EXPECT_EQ(single->getRendererNormal()->getState(), Scale9Sprite::State::GRAY);
}

TEST_F(EditBoxGL, ForwardedSettersKeepTheOtherHalfAndCapInsetsAreRestricted)
{
    EditBox* box = place(EditBox::create(Size(100, 30), png("n.png", 20, 10, kRed)));
    EXPECT_STREQ(box->getFontName(), "Arial");
    // The starting size comes from the height of the box: 30 x 2 / 3 = 20.
    EXPECT_EQ(box->getFontSize(), 20);
    box->setFont("DejaVu Sans", 18);
    // Changing the size must keep the name, and changing the name below must keep the size.
    box->setFontSize(30);
    EXPECT_STREQ(box->getFontName(), "DejaVu Sans");
    EXPECT_EQ(box->getFontSize(), 30);
    box->setFontName("Arial");
    EXPECT_EQ(box->getFontSize(), 30);
    box->setPlaceholderFontSize(12);
    box->setPlaceholderFontName("Mono");
    EXPECT_STREQ(box->getPlaceholderFontName(), "Mono");
    EXPECT_EQ(box->getPlaceholderFontSize(), 12);

    box->setFontColor(veved2d::Color3B(10, 20, 30));
    // A colour without alpha becomes opaque; one with alpha keeps it, as the placeholder's 4
    // shows.
    EXPECT_EQ(box->getFontColor(), Color4B(10, 20, 30, 255));
    box->setPlaceholderFontColor(Color4B(1, 2, 3, 4));
    EXPECT_EQ(box->getPlaceholderFontColor(), Color4B(1, 2, 3, 4));

    box->setText(nullptr);
    box->setPlaceHolder(nullptr);
    // A null name refuses the whole call, so the 5 is not taken either and the size stays 30.
    box->setFont(nullptr, 5);
    EXPECT_STREQ(box->getText(), "");
    EXPECT_EQ(box->getFontSize(), 30);

    box->setCapInsets(Rect(2, 2, 4, 4));
    EXPECT_EQ(box->getCapInsetsNormalRenderer(), Rect(2, 2, 4, 4));
    // Insets are cut down to the size of the renderer's image.
    box->setCapInsetsPressedRenderer(Rect(0, 0, 50, 50));
    EXPECT_EQ(box->getCapInsetsPressedRenderer(), Rect(0, 0, 0, 0)); // no pressed image: zero size
    EXPECT_EQ(box->getCapInsetsDisabledRenderer(), Rect(0, 0, 0, 0));
}

TEST_F(EditBoxGL, KeyboardCoveringTheBoxSetsTheAdjustHeight)
{
    // The box covers x 30..130, y 45..75 in the world; lowered by 4 its
    // bottom is 41.
    EditBox* box = place(EditBox::create(Size(100, 30), png("n.png", 20, 10, kRed)));
    struct Case {
        const char* name;
        // The keyboard's final rectangle in world coordinates; its top edge is what counts against
        // the box.
        Rect end;
        // Expected adjust height after this case. An unchanged value is the one left by the case
        // before.
        float adjust;
    };
    // Overlapping gives the keyboard's top less the lowered bottom: 50 - 41 = 9. A top at 40 does
    // not reach the box, so the 9 from the first case stays, which makes the order matter. A top
    // at 41 just touches and counts as overlapping, giving 0.
    const std::vector<Case> cases = {
        {"overlapping", Rect(0, 0, 160, 50), 9.0f},
        {"below, apart: unchanged", Rect(0, 0, 160, 40), 9.0f},
        {"touching the lowered bottom", Rect(0, 0, 160, 41), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMEKeyboardNotificationInfo info;
        info.end = c.end;
        info.duration = 0.25f;
        box->keyboardWillShow(info);
        EXPECT_FLOAT_EQ(box->getAdjustHeight(), c.adjust);
        // Hiding does not reset the adjust height; the second case depends on that.
        box->keyboardWillHide(info);
    }
}

TEST_F(EditBoxGL, IdleLabelsArePlacedForOneOrSeveralLines)
{
    struct Case {
        int mode;
        Vec2 label;
        veved2d::TextVAlignment vertical;
        bool wrap;
    };
    // Labels hang from their top left corner. A single line has its top at the box's full height
    // of 40 and centres the text inside; several lines start 5 lower, at 35, and wrap.
    const std::vector<Case> cases = {
        {6, Vec2(5, 40), veved2d::TextVAlignment::CENTER, false},
        {0, Vec2(5, 35), veved2d::TextVAlignment::TOP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EditBox* box = place(EditBox::create(Size(200, 40), png("n.png", 20, 10, kRed)));
        box->setPlaceHolder("name");
        box->setInputMode(c.mode);
        EditBoxImplLinux* impl = editor(box);
        ASSERT_NE(impl, nullptr);
        Label* label = impl->getIdleLabel();
        Label* placeholder = impl->getPlaceholderLabel();
        // 200 less a margin of 5 on each side.
        EXPECT_EQ(label->getDimensions(), Size(190, 40));
        EXPECT_EQ(label->getPosition(), c.label);
        EXPECT_EQ(label->getVerticalAlignment(), c.vertical);
        EXPECT_EQ(label->isWrapEnabled(), c.wrap);
        EXPECT_EQ(placeholder->getVerticalAlignment(), c.vertical);
        // A single-line placeholder is centred by its own height, as its position is that of its
        // top edge: a height of 20 would give (20 + 40) / 2 = 30, so it would span 10 to 30.
        const float placeholderY = c.mode == 0 ? 35.0f : (placeholder->getContentSize().height + 40.0f) / 2.0f;
        EXPECT_EQ(placeholder->getPosition(), Vec2(5, placeholderY));
        EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 1));
        EXPECT_EQ(placeholder->getTextColor(), Color4B(166, 166, 166, 255));

        // Idle: the placeholder while empty, else the text.
        EXPECT_TRUE(placeholder->isVisible());
        EXPECT_FALSE(label->isVisible());
        box->setText("abc");
        EXPECT_TRUE(label->isVisible());
        EXPECT_FALSE(placeholder->isVisible());
        EXPECT_EQ(label->getString(), "abc");
        // Sets the horizontal part alone; the vertical alignment belongs to the input mode and
        // must survive.
        box->setTextHorizontalAlignment(2);
        EXPECT_EQ(label->getHorizontalAlignment(), veved2d::TextHAlignment::RIGHT);
        EXPECT_EQ(label->getVerticalAlignment(), c.vertical);
        box->removeFromParent();
    }
}

// A script may remove the box's children, the labels among them: the box
// goes on without them.
TEST_F(EditBoxGL, LabelsRemovedByAScriptAreSkipped)
{
    EditBox* box = place(EditBox::create(Size(200, 40), png("n.png", 20, 10, kRed)));
    EditBoxImplLinux* impl = editor(box);
    ASSERT_NE(impl, nullptr);
    // Shows that the label existed, so a null further down means the removal was noticed.
    ASSERT_NE(impl->getEditorLabel(), nullptr);
    box->removeAllChildren();
    frames(1);
    // The editor must forget its labels when the children go, as keeping the pointers would leave
    // them dangling.
    EXPECT_EQ(impl->getIdleLabel(), nullptr);
    EXPECT_EQ(impl->getPlaceholderLabel(), nullptr);
    EXPECT_EQ(impl->getEditorLabel(), nullptr);

    // From here each call would normally reach at least one of the labels and has to cope with its
    // absence.
    box->setText("abc");
    box->setPlaceHolder("name");
    box->setFont("Arial", 20);
    box->setPlaceholderFont("Arial", 18);
    box->setFontColor(kGreen);
    box->setPlaceholderFontColor(kBlue);
    box->setInputMode(0);
    box->setInputFlag(0);
    box->setTextHorizontalAlignment(1);
    box->setContentSize(Size(120, 30));
    // Opening, closing and finishing an editing also run without an editor label to show or hide.
    box->openKeyboard();
    impl->closeKeyboard();
    impl->finishEditing("abc");
    box->setVisible(false);
    box->setVisible(true);
    frames(1);
    // The text is held apart from the labels, so it outlives them.
    EXPECT_STREQ(box->getText(), "abc");
}

TEST_F(EditBoxGL, InputModeSetBeforeTheBoxHasASizeUsesTheEditorSize)
{
    // Built without create(), so the box has no size of its own when the editor lays out its
    // labels.
    auto* box = new EditBox;
    box->autorelease();
    EditBoxImplLinux impl(box);
    // The one size known here. The labels must be placed by it: 200 - 10 = 190 wide, and their top
    // at 40 - 5 = 35.
    impl.initWithSize(Size(200, 40));
    impl.setInputMode(0);
    EXPECT_EQ(impl.getIdleLabel()->getDimensions(), Size(190, 40));
    EXPECT_EQ(impl.getIdleLabel()->getPosition(), Vec2(5, 35));
}

TEST_F(EditBoxGL, MaskedIdleTextShowsOneStarPerByte)
{
    EditBox* box = place(EditBox::create(Size(200, 40), png("n.png", 20, 10, kRed)));
    box->setInputMode(6);
    box->setInputFlag(0);
    box->setText("p\xC3\xA9"); // "pé": three bytes
    // The open editor counts differently: it shows one star per character, which would be two for
    // this text.
    EXPECT_EQ(editor(box)->getIdleLabel()->getString(), "***");
    EXPECT_TRUE(editor(box)->isMasked());
}

TEST_F(EditBoxGL, NativeFontHeightFollowsTheViewScale)
{
    // Set before the box is made, so its first native font is already built at scale 1.5.
    view->setDesignResolutionSize(kWidth / 1.5f, kHeight / 1.5f, veved2d::ResolutionPolicy::SHOW_ALL);
    ASSERT_FLOAT_EQ(view->getScaleX(), 1.5f);
    EditBox* box = place(EditBox::create(Size(60, 30), png("n.png", 20, 10, kRed)));
    // The native height is the font size times the view scale: 20 x 1.5 = 30.
    EXPECT_EQ(editor(box)->getNativeFontHeight(), 30); // 30 x 2 / 3 = 20 points
    box->setFont("Arial", 21);
    // 21 x 1.5 = 31.5, with the fraction cut off.
    EXPECT_EQ(editor(box)->getNativeFontHeight(), 31);
}

// Heights and scales whose font size no int holds: the box keeps its font
// size, never an undefined cast.
TEST_F(EditBoxGL, FontSizesNoIntHoldsAreRefused)
{
    const std::string image = png("n.png", 4, 4, kRed);
    // The first font size is worked out from the height, so each of these would give a size that
    // does not fit an int. Creation must still return a box.
    for (float height : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        EditBox* tall = place(EditBox::create(Size(100, height), image));
        ASSERT_NE(tall, nullptr) << height;
    }
    EditBox* box = place(EditBox::create(Size(100, 30), image));
    box->setFontSize(20);
    frames(1);
    // Taken while the scale is still 1, as the value the refused scales must leave in place.
    const int height = editor(box)->getNativeFontHeight();
    box->setScale(1e30f);
    // The size itself is valid, but size times scale is not, so no new native height is computed.
    box->setFontSize(30);
    box->setScale(std::nanf(""));
    box->setFontSize(40);
    frames(1);
    // The box stores the size it was given; it is the native height alone that keeps its old
    // value.
    EXPECT_EQ(box->getFontSize(), 40);
    EXPECT_EQ(editor(box)->getNativeFontHeight(), height);
}

} // namespace editboxtest
