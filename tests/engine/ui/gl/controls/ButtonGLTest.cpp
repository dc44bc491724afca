/*
 * Checks the button widget in a live GL scene: its looks while pressed, released and disabled, the
 * font and size of its title, its own size with and without scale-9, and what loading, resetting,
 * cloning and creation by name leave behind. Except for the factory test, a button is created and
 * handed to place(), driven through setters or the fixture's finger, and then read back through
 * its renderers, its title label or the drawn pixels. Actions advance when frames() steps the test
 * clock, so a check straight after begin() sees the state before the zoom has run. Loops that
 * place buttons build a new one per round and remove it at the end, so no state carries over.
 */
#include "engine/base/ObjectFactory.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/controls/RadioButton.h"
#include "engine/ui/widget/Scale9Sprite.h"

#include "engine/ui/gl/WidgetGLSupport.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace buttontest {

using veved2d::Color3B;
using veved2d::Color4B;
using veved2d::Label;
using veved2d::Rect;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::Button;
using veved2d::ui::Scale9Sprite;

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
// Serves both as the world point that is touched and as the pixel that is read: the tests look at
// pixel(80, 60) for what is drawn here.
const Vec2 kCentre(80, 60);

// Adds one helper to the widget fixture. Rounds of a loop reuse the same spot, so a button must
// leave the scene before the next is placed, or two would overlap under the finger and in the
// pixel reads.
class ButtonGL : public widgetgl::WidgetGLFixture {
protected:
    // A button at the window's centre, in the scene.
    Button* place(Button* button)
    {
        // The position is the button's middle: a 40 x 20 button here spans x 60 to 100 and y 50 to
        // 70.
        button->setPosition(kCentre);
        scene->addChild(button);
        return button;
    }
};

// Two switches decide the look: whether a pressed image was loaded and whether the pressed action
// is on. Without a pressed image the normal one stays visible and zooms at once, whatever the
// action flag says. With one, the normal image is hidden, and a zoom happens only when the action
// is on.
TEST_F(ButtonGL, PressLooksWithAndWithoutAPressedImageAndThePressedAction)
{
    const std::string normal = png("normal.png", 40, 20, kRed);
    const std::string pressed = png("pressed.png", 40, 20, kGreen);
    struct Case {
        const char* name;
        bool pressedImage;
        bool pressedAction;
        bool normalVisible;   // while pressed
        float normalScale;    // at once
        float pressedStart;   // pressed image's scale at once
        float pressedEnd;     // after 0.05 s
        float titleEnd;       // after 0.05 s
    };
    // The 1.1 is 1 plus a zoom scale of 0.1, which no case sets, so it is the default. In the last
    // case the hidden normal image jumps to 1.1 at once while the pressed image starts at 1.0 and
    // grows to 1.1.
    const std::vector<Case> cases = {
        {"no pressed image, action off", false, false, true, 1.1f, 1.0f, 1.0f, 1.1f},
        {"no pressed image, action on", false, true, true, 1.1f, 1.0f, 1.0f, 1.1f},
        {"pressed image, action off", true, false, false, 1.0f, 1.0f, 1.0f, 1.0f},
        {"pressed image, action on", true, true, false, 1.1f, 1.0f, 1.1f, 1.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button* button = place(Button::create(normal, c.pressedImage ? pressed : ""));
        button->setTitleText("A");
        button->setPressedActionEnabled(c.pressedAction);
        frames(1);
        Scale9Sprite* n = button->getRendererNormal();
        Scale9Sprite* p = button->getRendererClicked();
        Label* title = button->getTitleLabel();

        begin(kCentre);
        EXPECT_EQ(n->isVisible(), c.normalVisible);
        // The pressed renderer is shown even when no image was loaded for it; the normal image
        // then stays visible beside it.
        EXPECT_TRUE(p->isVisible());
        EXPECT_FALSE(button->getRendererDisabled()->isVisible());
        EXPECT_FLOAT_EQ(n->getScaleX(), c.normalScale);
        EXPECT_FLOAT_EQ(n->getScaleY(), c.normalScale);
        EXPECT_FLOAT_EQ(p->getScaleX(), c.pressedStart);
        // One frame is about 16.7 ms of the 50 ms zoom, so a growing pressed image must be
        // strictly between 1.0 and its end value. This tells an animated zoom from a jump.
        frames(1);
        if (c.pressedEnd > 1.0f) {
            EXPECT_GT(p->getScaleX(), 1.0f);
            EXPECT_LT(p->getScaleX(), c.pressedEnd);
        }
        // Together with the frame above this makes five, about 83 ms, which is past the 50 ms
        // zoom, so the end values can be compared exactly.
        frames(4);
        EXPECT_FLOAT_EQ(p->getScaleX(), c.pressedEnd);
        EXPECT_FLOAT_EQ(p->getScaleY(), c.pressedEnd);
        EXPECT_FLOAT_EQ(title->getScaleX(), c.titleEnd);
        EXPECT_FLOAT_EQ(title->getScaleY(), c.titleEnd);

        end(kCentre);
        EXPECT_TRUE(n->isVisible());
        EXPECT_FALSE(p->isVisible());
        // The case left out, a pressed image with the action off, had no zoom to undo: its normal
        // image and title stayed at 1.0 during the press.
        if (!c.pressedImage || c.pressedAction) {
            EXPECT_FLOAT_EQ(n->getScaleX(), 1.0f);
            EXPECT_FLOAT_EQ(title->getScaleX(), 1.0f);
        }
        button->removeFromParent();
    }
}

// The pressed size is 1 plus the zoom scale, so 0.5 gives 1.5. The value is read right after the
// touch, with no frame in between, because the normal image of a button without a pressed image
// jumps instead of animating.
TEST_F(ButtonGL, TheZoomScaleSetsThePressedSize)
{
    Button* button = place(Button::create(png("normal.png", 40, 20, kRed)));
    button->setZoomScale(0.5f);
    frames(1);
    begin(kCentre);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.5f);
    // A touch that leaves the button turns the look back at once.
    touch(Phase::Move, Vec2(5, 5));
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
    end(Vec2(5, 5));
}

// A disabled button shows its disabled image if it has one. With just a normal image it keeps that
// one and draws it through the grey-scale program. With neither, the normal renderer stays visible
// but its program is left alone.
TEST_F(ButtonGL, DisabledLooksWithAndWithoutImages)
{
    const std::string normal = png("normal.png", 40, 20, kRed);
    const std::string disabled = png("disabled.png", 40, 20, kBlue);
    struct Case {
        const char* name;
        bool normalImage;
        bool disabledImage;
        bool normalVisible;
        bool normalGrey;
        bool programChanged;
        // An alpha of 0 marks a case whose pixel is not checked.
        Color4B centre;  // the pixel drawn at the centre
    };
    const Color4B grey(76, 76, 76, 255);  // red through the grey-scale weights
    const std::vector<Case> cases = {
        {"both images", true, true, false, false, false, kBlue},
        {"normal image only", true, false, true, true, true, grey},
        {"disabled image only", false, true, false, false, false, kBlue},
        {"no image", false, false, true, false, false, Color4B(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button* button = place(Button::create(c.normalImage ? normal : "", "", c.disabledImage ? disabled : ""));
        // The size is fixed by hand so that the cases without a normal image, or without images at
        // all, get the same 40 x 20 area as the others.
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(Size(40, 20));
        frames(1);
        Scale9Sprite* n = button->getRendererNormal();
        // Taken before disabling, so that the comparison further down shows whether the program
        // state was swapped. That must happen for the normal-image-only case and for no other.
        veved2d::GLProgramState* before = n->getGLProgramState();

        button->setEnabled(false);
        frames(1);
        EXPECT_EQ(n->isVisible(), c.normalVisible);
        EXPECT_EQ(button->getRendererDisabled()->isVisible(), c.disabledImage);
        EXPECT_FALSE(button->getRendererClicked()->isVisible());
        EXPECT_EQ(drawsWith(n, "ShaderUIGrayScale"), c.normalGrey);
        EXPECT_EQ(n->getGLProgramState() != before, c.programChanged);
        // Holds in all four cases, also where no disabled image was loaded and the normal image is
        // the one on view.
        EXPECT_EQ(button->getVirtualRenderer(), button->getRendererDisabled());
        const Color4B p = pixel(80, 60);
        // A grey result is checked by its equal channels and a floor of 40, not against the
        // table's 76, so the exact weights are not fixed by this test.
        if (c.normalGrey) {
            EXPECT_EQ(p.r, p.g);
            EXPECT_EQ(p.g, p.b);
            EXPECT_GT(p.r, 40);
        } else if (c.centre.a) {
            // What an empty renderer draws is the sprite's business.
            EXPECT_TRUE(near(p, c.centre.r, c.centre.g, c.centre.b, 2));
        }

        // Enabling must take the grey program off again. For the normal-image-only case, a pixel
        // that is still grey would fail the check for red below.
        button->setEnabled(true);
        frames(1);
        EXPECT_FALSE(drawsWith(n, "ShaderUIGrayScale"));
        if (c.normalImage) {
            EXPECT_TRUE(near(pixel(80, 60), 255, 0, 0, 2));
        }
        button->removeFromParent();
    }
}

// A name that leads to an existing file and contains ".fnt" in any letter case, even in a
// directory part, gives a bitmap font. An existing TrueType file gives TTF, and any other name
// tried here falls back to a system font.
TEST_F(ButtonGL, TitleFontKindFollowsTheName)
{
    // Must come first: bmfont() also writes page.png, which the second font refers to as
    // "../page.png" from inside its own directory.
    const std::string fnt = bmfont("title.FNT");
    const std::string inDirectory = dir.write("Fonts.Fnt/title.txt", fnttest::textFnt(20, 24, "../page.png",
                                                  {{65, 0, 0, 10, 12, 0, 4, 11}}));
    // Has the right suffix but no file behind it, so it shows that the suffix alone does not make
    // a bitmap font.
    const std::string missing = dir / "absent.fnt";
    struct Case {
        const char* name;
        std::string font;
        Button::FontType type;
        Label::LabelType labelType;
    };
    const std::vector<Case> cases = {
        {"upper-case suffix", fnt, Button::FontType::BMFONT, Label::LabelType::BMFONT},
        {"in a directory name", inDirectory, Button::FontType::BMFONT, Label::LabelType::BMFONT},
        {"TrueType file", widgetgl::kSans, Button::FontType::TTF, Label::LabelType::TTF},
        {"missing file", missing, Button::FontType::SYSTEM, Label::LabelType::SYSTEM_FONT},
        {"system font name", "DejaVu Sans", Button::FontType::SYSTEM, Label::LabelType::SYSTEM_FONT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button* button = place(Button::create());
        button->setTitleText("A");
        button->setTitleFontName(c.font);
        frames(1);
        EXPECT_EQ(button->getTitleFontType(), c.type);
        EXPECT_EQ(button->getTitleLabel()->getLabelType(), c.labelType);
        EXPECT_EQ(button->getTitleFontName(), c.font);
        button->removeFromParent();
    }
}

// The size loses its fraction instead of being rounded: 12.9 becomes 12 and 20.5 becomes 20. It
// belongs to the button and is carried over when the font kind changes, here from a system font to
// TrueType.
TEST_F(ButtonGL, TitleFontSizeIsTruncatedAndLeavesABitmapFontAlone)
{
    Button* button = place(Button::create());
    // A new button has no title label, and the getters answer with defaults. Setting the font size
    // below is enough to create the label, which is why it can be used without a text having been
    // set.
    EXPECT_EQ(button->getTitleLabel(), nullptr);
    EXPECT_EQ(button->getTitleText(), "");
    EXPECT_EQ(button->getTitleColor(), Color3B(255, 255, 255));
    button->setTitleFontSize(12.9f);
    EXPECT_EQ(button->getTitleFontSize(), 12.0f);
    EXPECT_EQ(button->getTitleLabel()->getSystemFontSize(), 12.0f);

    button->setTitleFontName(widgetgl::kSans);
    EXPECT_EQ(button->getTitleLabel()->getTTFConfig().fontSize, 12.0f);
    button->setTitleFontSize(20.5f);
    EXPECT_EQ(button->getTitleLabel()->getTTFConfig().fontSize, 20.0f);

    // For a bitmap font the button records the new size of 40, but the label's own size and the
    // button's content size must stay as they were.
    button->setTitleFontName(bmfont("title.fnt"));
    button->setTitleText("AA");
    frames(1);
    const Size before = button->getContentSize();
    const float bmSize = button->getTitleLabel()->getBMFontSize();
    button->setTitleFontSize(40.0f);
    EXPECT_EQ(button->getTitleFontSize(), 40.0f);
    EXPECT_EQ(button->getTitleLabel()->getBMFontSize(), bmSize);
    EXPECT_TRUE(button->getContentSize().equals(before));
}

// The label's size is changed behind the button's back to make a reapplied size visible. Setting
// "A" again leaves the 30 in place, while the new text "B" brings back the button's own size of
// 10.
TEST_F(ButtonGL, TheSameTitleTextDoesNotReapplyTheFontSize)
{
    Button* button = place(Button::create());
    button->setTitleText("A");
    Label* title = button->getTitleLabel();
    EXPECT_EQ(title->getSystemFontSize(), 10.0f);
    title->setSystemFontSize(30.0f);
    button->setTitleText("A");
    EXPECT_EQ(title->getSystemFontSize(), 30.0f);
    button->setTitleText("B");
    EXPECT_EQ(title->getSystemFontSize(), 10.0f);
}

// Without images the title's size is the button's size and the title sits in its middle. Once a
// normal image is loaded, that image sets the content size, and the title moves to the image's
// middle, (5, 30) for 10 x 60.
TEST_F(ButtonGL, TitleOnlySizingAndTheNormalSize)
{
    Button* button = place(Button::create());
    button->setTitleFontName(widgetgl::kSans);
    button->setTitleFontSize(24);
    button->setTitleText("Hello");
    frames(1);
    Label* title = button->getTitleLabel();
    const Size titleSize = title->getContentSize();
    // Ensures that the title is wider than the 10 pixel image loaded later; otherwise the width
    // check on the normal size could not tell which of the two it came from.
    ASSERT_GT(titleSize.width, 20.0f);
    EXPECT_TRUE(button->getVirtualRendererSize().equals(titleSize));
    EXPECT_TRUE(button->getContentSize().equals(titleSize));
    EXPECT_EQ(title->getPosition(), Vec2(titleSize.width / 2, titleSize.height / 2));
    const int w = static_cast<int>(titleSize.width / 2);
    const int h = static_cast<int>(titleSize.height / 2);
    EXPECT_GT(lit(80 - w, 60 - h, 80 + w, 60 + h), 20) << "the title is drawn";

    // A normal image narrower and taller than the title.
    button->loadTextureNormal(png("tall.png", 10, 60, kRed));
    // The larger of title and image on each axis: the width comes from the title, the height of 60
    // from the image. The virtual renderer size below is the image's alone.
    const Size normal = button->getNormalSize();
    EXPECT_FLOAT_EQ(normal.width, titleSize.width);
    EXPECT_FLOAT_EQ(normal.height, 60.0f);
    EXPECT_TRUE(button->getVirtualRendererSize().equals(Size(10, 60)));
    EXPECT_TRUE(button->getContentSize().equals(Size(10, 60)));
    EXPECT_EQ(title->getPosition(), Vec2(5, 30));
}

// Turning scale-9 on saves the ignore flag and forces it to false; turning it off puts the saved
// value back. Both starting values are run, since with just one a constant result would pass too.
TEST_F(ButtonGL, ScaleNineSwitchRestoresTheIgnoreFlagAndGatesTheCapInsets)
{
    const std::string normal = png("normal.png", 40, 20, kRed);
    for (bool ignore : {true, false}) {
        SCOPED_TRACE(ignore ? "ignoring" : "not ignoring");
        Button* button = place(Button::create(normal));
        button->ignoreContentAdaptWithSize(ignore);
        // Insets set while scale-9 is off are recorded by the button, and the renderer stays in
        // simple mode. They reach it as slicing insets once scale-9 is on.
        button->setCapInsets(Rect(4, 4, 8, 6));
        EXPECT_EQ(button->getCapInsetsNormalRenderer(), Rect(4, 4, 8, 6));
        EXPECT_EQ(button->getRendererNormal()->getRenderingType(), Scale9Sprite::RenderingType::SIMPLE);

        button->setScale9Enabled(true);
        EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
        EXPECT_EQ(button->getRendererNormal()->getRenderingType(), Scale9Sprite::RenderingType::SLICE);
        EXPECT_EQ(button->getRendererNormal()->getCapInsets(), Rect(4, 4, 8, 6));
        // This request must be dropped entirely, not kept for later: in the round that starts with
        // false, the flag has to be false again after scale-9 is switched off.
        button->ignoreContentAdaptWithSize(true);
        EXPECT_FALSE(button->isIgnoreContentAdaptWithSize()) << "ignored while scale-9 is on";
        // Insets wider than the image are cut down.
        button->setCapInsetsPressedRenderer(Rect(0, 0, 500, 500));
        EXPECT_NE(button->getCapInsetsPressedRenderer(), Rect(0, 0, 500, 500));

        button->setScale9Enabled(false);
        EXPECT_EQ(button->isIgnoreContentAdaptWithSize(), ignore);
        EXPECT_EQ(button->getRendererNormal()->getRenderingType(), Scale9Sprite::RenderingType::SIMPLE);
        button->removeFromParent();
    }
}

TEST_F(ButtonGL, ScaleNineDrawsTheImageStretchedToTheButton)
{
    Button* button = place(Button::create(png("normal.png", 20, 10, kRed)));
    button->setScale9Enabled(true);
    button->setContentSize(Size(100, 50));
    frames(1);
    EXPECT_TRUE(button->getRendererNormal()->getContentSize().equals(Size(100, 50)));
    // At 100 x 50 the button spans x 30 to 130 and y 35 to 85. The point (35, 80) is inside near a
    // corner and far outside the unstretched 20 x 10 image, so red there proves the stretching.
    // The next point, (135, 60), is 5 pixels past the right edge and must be background.
    EXPECT_TRUE(near(pixel(80 - 45, 60 + 20), 255, 0, 0, 2));
    EXPECT_TRUE(near(pixel(80 + 55, 60), 0, 0, 0, 2));
}

TEST_F(ButtonGL, LoadsResetsAndRecords)
{
    const std::string normal = png("normal.png", 30, 16, kRed);
    Button* button = place(Button::create());
    button->ignoreContentAdaptWithSize(false);
    button->loadTextureNormal(normal);
    EXPECT_TRUE(button->getCustomSize().equals(Size(30, 16))) << "a zero custom size takes the image's";
    EXPECT_TRUE(button->getNormalTextureSize().equals(Size(30, 16)));
    EXPECT_EQ(button->getNormalFile(), veved2d::ResourceRecord(0, normal));

    // The path is recorded although there is no such file.
    button->loadTexturePressed(dir / "missing.png");
    EXPECT_EQ(button->getPressedFile().file, dir / "missing.png");
    // Resetting the normal image clears its record and its texture size but leaves the pressed
    // side alone, which the press below relies on.
    button->resetNormalRender();
    EXPECT_EQ(button->getNormalFile(), veved2d::ResourceRecord(0, ""));
    EXPECT_TRUE(button->getNormalTextureSize().equals(Size::ZERO));
    // The missing pressed image still counts as loaded: no zoom of the
    // normal image on press.
    frames(1);
    begin(kCentre);
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    end(kCentre);
}

TEST_F(ButtonGL, ReplacingTheTitleLabel)
{
    Button* button = place(Button::create());
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(60, 30));
    button->setTitleText("old");
    // Kept so that the old label can still be examined after the button lets go of it. The count
    // is read after keep(), so whatever that adds is on both sides of the later comparison.
    Label* old = keep(button->getTitleLabel());
    const unsigned held = old->getReferenceCount();
    // A null label is ignored and the current title stays.
    button->setTitleLabel(nullptr);
    EXPECT_EQ(button->getTitleLabel(), old);

    Label* replacement = Label::create();
    replacement->setString("new");
    button->setTitleLabel(replacement);
    EXPECT_EQ(button->getTitleLabel(), replacement);
    EXPECT_EQ(button->getTitleText(), "new");
    EXPECT_EQ(old->getParent(), nullptr) << "the old title is no longer drawn";
    EXPECT_EQ(old->getReferenceCount(), held - 2) << "the button's and the child list's references are gone";
    EXPECT_EQ(replacement->getParent(), button);
    EXPECT_EQ(replacement->getLocalZOrder(), -1);
    // The middle of the 60 x 30 button: a replacement label is laid out like a title the button
    // made itself.
    EXPECT_EQ(replacement->getPosition(), Vec2(30, 15));
    // Setting the label that is already in use must not detach it.
    button->setTitleLabel(replacement);
    EXPECT_EQ(replacement->getParent(), button);
}

TEST_F(ButtonGL, CloneCopiesImagesTitleAndFlags)
{
    const std::string normal = png("normal.png", 40, 20, kRed);
    Button* button = place(Button::create(normal, png("pressed.png", 40, 20, kGreen)));
    // Set before scale-9 is enabled, so true becomes the saved flag while the live one turns
    // false. The copy must take over the saved flag too, which shows when its scale-9 is switched
    // off.
    button->ignoreContentAdaptWithSize(true);
    button->setScale9Enabled(true);
    button->setCapInsetsNormalRenderer(Rect(2, 2, 6, 6));
    button->setContentSize(Size(80, 30));
    button->setTitleFontName(widgetgl::kSans);
    button->setTitleText("Go");
    button->setTitleFontSize(18);
    button->setTitleColor(Color3B(10, 20, 30));
    button->setPressedActionEnabled(true);
    button->setZoomScale(0.3f);

    auto* copy = dynamic_cast<Button*>(button->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "Button");
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getNormalFile(), button->getNormalFile());
    EXPECT_EQ(copy->getPressedFile(), button->getPressedFile());
    EXPECT_TRUE(copy->getNormalTextureSize().equals(Size(40, 20)));
    EXPECT_EQ(copy->getCapInsetsNormalRenderer(), Rect(2, 2, 6, 6));
    EXPECT_EQ(copy->getTitleText(), "Go");
    EXPECT_EQ(copy->getTitleFontName(), widgetgl::kSans);
    EXPECT_EQ(copy->getTitleFontSize(), 18.0f);
    EXPECT_EQ(copy->getTitleColor(), Color3B(10, 20, 30));
    EXPECT_FLOAT_EQ(copy->getZoomScale(), 0.3f);
    EXPECT_TRUE(copy->getContentSize().equals(Size(80, 30)));
    copy->setScale9Enabled(false);
    EXPECT_TRUE(copy->isIgnoreContentAdaptWithSize()) << "the model's saved flag";

    // The original spans y 45 to 75 around the centre, so a touch at (40, 30) can only reach the
    // copy.
    copy->setPosition(Vec2(40, 30));
    scene->addChild(copy);
    frames(1);
    begin(Vec2(40, 30));
    EXPECT_FALSE(copy->getRendererNormal()->isVisible());
    // Being hidden shows that the copy has a pressed image; the scale of 1 plus 0.3 shows that
    // both the pressed action and the zoom scale were copied, as the normal image would stay at
    // 1.0 with the action off.
    EXPECT_FLOAT_EQ(copy->getRendererNormal()->getScaleX(), 1.3f);
    end(Vec2(40, 30));
}

// Frames leave no file name from which a copy could load its images again, so the looks and the
// loaded state have to come from the model's renderers. Pressing and disabling the copy brings out
// both.
TEST_F(ButtonGL, CloneOfAFrameLoadedButtonKeepsItsLoadedLooks)
{
    const std::string normal = png("normal.png", 40, 20, kRed);
    const std::string pressed = png("pressed.png", 40, 20, kGreen);
    const std::string disabled = png("disabled.png", 40, 20, kBlue);
    Button* button = place(Button::create(normal));
    // A frame replaces the file: its name is no longer recorded.
    button->loadTextureNormal(veved2d::SpriteFrame::create(normal, Rect(0, 0, 40, 20)));
    EXPECT_EQ(button->getNormalFile().file, "");
    button->loadTexturePressed(veved2d::SpriteFrame::create(pressed, Rect(0, 0, 40, 20)));
    button->loadTextureDisabled(veved2d::SpriteFrame::create(disabled, Rect(0, 0, 40, 20)));

    auto* copy = dynamic_cast<Button*>(button->clone());
    ASSERT_NE(copy, nullptr);
    copy->setPosition(Vec2(40, 30));
    scene->addChild(copy);
    frames(1);
    // The pressed image counts as loaded: it replaces the normal one.
    begin(Vec2(40, 30));
    EXPECT_FALSE(copy->getRendererNormal()->isVisible());
    EXPECT_TRUE(copy->getRendererClicked()->isVisible());
    end(Vec2(40, 30));
    // So does the disabled image: no grey normal image.
    copy->setEnabled(false);
    frames(1);
    EXPECT_FALSE(copy->getRendererNormal()->isVisible());
    EXPECT_TRUE(copy->getRendererDisabled()->isVisible());
    EXPECT_FALSE(drawsWith(copy->getRendererNormal(), "ShaderUIGrayScale"));
    EXPECT_TRUE(near(pixel(40, 30), 0, 0, 255, 2));
}

// The director's purge empties the factory, so this holds in a process of
// its own, as CTest runs each test.
TEST_F(ButtonGL, FactoryNamesCreateTheirWidgets)
{
    auto* factory = veved2d::ObjectFactory::getInstance();
    struct Case {
        const char* name;
        // The wanted type differs per row, so each row carries its own cast as a function.
        std::function<bool(veved2d::Ref*)> isIt;
        const char* description;
    };
    const std::vector<Case> cases = {
        {"Button", [](veved2d::Ref* r) { return dynamic_cast<Button*>(r) != nullptr; }, "Button"},
        {"CheckBox", [](veved2d::Ref* r) { return dynamic_cast<veved2d::ui::CheckBox*>(r) != nullptr; },
         "CheckBox"},
        {"RadioButton", [](veved2d::Ref* r) { return dynamic_cast<veved2d::ui::RadioButton*>(r) != nullptr; },
         "RadioButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        veved2d::Ref* made = factory->createObject(c.name);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(c.isIt(made));
        EXPECT_EQ(dynamic_cast<veved2d::ui::Widget*>(made)->getDescription(), c.description);
        // The one reference belongs to the autorelease pool. The object is not added to a scene,
        // so nothing has to be released here.
        EXPECT_EQ(made->getReferenceCount(), 1u) << "autoreleased";
    }
}

} // namespace buttontest
