// The older label wrappers: forwarding to the inner label, the mirrored
// content size, descriptions, letters by tag, the shadow alpha and flips.

#include "engine/scene2d/text/LabelBMFont.h"
#include "engine/scene2d/text/LabelTTF.h"

#include "engine/scene2d/menus/MenuItem.h"

#include "LabelSupport.h"
#include "support/LogCapture.h"

#include <cstdint>
#include <limits>

namespace {

using veved2d::Label;
using veved2d::LabelBMFont;
using veved2d::LabelEffect;
using veved2d::LabelTTF;
using veved2d::Size;
using veved2d::TextHAlignment;
using veved2d::TextVAlignment;

// Each test starts with a fresh scene and ends with the font caches purged, so no atlas carries
// over from one test to the next.
class LegacyLabelsGL : public labeltest::LabelGLFixture {
protected:
    // Compares by component with the tolerance of EXPECT_FLOAT_EQ. A failure is reported at the
    // lines in here and doesn't stop the test, so look at the printed values to find the call that
    // failed.
    static void expectSize(const Size& a, const Size& b)
    {
        EXPECT_FLOAT_EQ(a.width, b.width);
        EXPECT_FLOAT_EQ(a.height, b.height);
    }
};

// The steps build on each other: the alignment, text and width set in one step are still in force
// in the next, so moving a step can change what the later ones see.
TEST_F(LegacyLabelsGL, BitmapFontWrapperForwardsAndMirrorsTheInnerSize)
{
    const std::string fnt = bmfont();
    LabelBMFont* label = keep(LabelBMFont::create("ab", fnt, 0, TextHAlignment::RIGHT));
    ASSERT_NE(label, nullptr);
    Label* inner = label->getInnerLabel();
    ASSERT_EQ(inner->getParent(), label);
    EXPECT_EQ(inner->getAnchorPoint(), veved2d::Vec2::ZERO);
    EXPECT_EQ(label->getAnchorPoint(), veved2d::Vec2::ANCHOR_MIDDLE);
    EXPECT_TRUE(label->isCascadeOpacityEnabled());
    EXPECT_EQ(inner->getLabelType(), Label::LabelType::BMFONT);
    EXPECT_EQ(inner->getTextAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(label->getFntFile(), fnt);
    EXPECT_EQ(label->getString(), "ab");
    // A copy, because the size of "ab" is needed again after the text has changed.
    const Size two = inner->getContentSize();
    EXPECT_GT(two.width, 0.f);
    expectSize(label->getContentSize(), two);

    // By the advances in bmfont(), "ab" moves the pen 10 - 3 + 7 = 14 and "aaaa" moves it 4 * 10 =
    // 40. The wrapper has to take over the larger size at once, with no frame in between.
    label->setString("aaaa");
    EXPECT_EQ(inner->getString(), "aaaa");
    EXPECT_GT(label->getContentSize().width, two.width);
    expectSize(label->getContentSize(), inner->getContentSize());

    // Four letters of 10 make 40, which is over 25, so the line has to break although the text has
    // no space.
    label->setWidth(25);
    EXPECT_FLOAT_EQ(inner->getMaxLineWidth(), 25.f);
    EXPECT_GT(inner->getStringNumLines(), 1);
    expectSize(label->getContentSize(), inner->getContentSize());

    label->setAlignment(TextHAlignment::CENTER);
    EXPECT_EQ(inner->getTextAlignment(), TextHAlignment::CENTER);

    // The colour goes to the inner label alone. The wrapper still reports white, so its getColor()
    // can't be used to read back what was set.
    label->setColor(veved2d::Color3B(255, 0, 0));
    EXPECT_EQ(inner->getColor(), veved2d::Color3B(255, 0, 0));
    EXPECT_EQ(label->getColor(), veved2d::Color3B(255, 255, 255));

    label->setOpacityModifyRGB(true);
    EXPECT_TRUE(inner->isOpacityModifyRGB());
    EXPECT_TRUE(label->isOpacityModifyRGB());

    const veved2d::BlendFunc additive{1, 1};
    label->setBlendFunc(additive);
    EXPECT_EQ(inner->getBlendFunc().dst, 1u);
    EXPECT_EQ(label->getBlendFunc().dst, 1u);

    label->setTag(5);
    label->setString("ab");
    EXPECT_EQ(label->getDescription(), "<LabelBMFont | Tag = 5, Label = 'ab'>");
}

// The wrapper reads a tag as a letter index, so a child added under that tag can't be reached
// through getChildByTag().
TEST_F(LegacyLabelsGL, BitmapFontChildByTagIsTheLetterOfThatIndex)
{
    LabelBMFont* label = keep(LabelBMFont::create("ab", bmfont()));
    ASSERT_NE(label, nullptr);
    veved2d::Node* tagged = keep(veved2d::Node::create());
    // Tag 1 is also the index of 'b' in "ab", and the letter has to win.
    label->addChild(tagged, 0, 1);
    veved2d::Node* letter = label->getChildByTag(1);
    ASSERT_NE(letter, nullptr);
    EXPECT_NE(letter, tagged);
    EXPECT_EQ(letter, label->getInnerLabel()->getLetter(1));
    EXPECT_EQ(label->getLetter(0), label->getInnerLabel()->getLetter(0));
    // The text has two letters, so index 9 is past the end and gives null.
    EXPECT_EQ(label->getChildByTag(9), nullptr);
}

TEST_F(LegacyLabelsGL, BitmapFontFilesThatFailOrRepeat)
{
    const std::string fnt = bmfont();
    // Creation fails as a whole when the font file can't be loaded, whereas a later setFntFile()
    // with the same bad path leaves the label alive.
    EXPECT_EQ(LabelBMFont::create("ab", dir.path() + "/missing.fnt"), nullptr);

    LabelBMFont* label = keep(LabelBMFont::create("ab", fnt));
    ASSERT_NE(label, nullptr);
    Label* inner = label->getInnerLabel();
    veved2d::FontAtlas* atlas = inner->getFontAtlas();
    // Setting the file already in use must keep the atlas, which the unchanged pointer shows.
    label->setFntFile(fnt);
    EXPECT_EQ(inner->getFontAtlas(), atlas);

    // A bad file resets the inner label and still changes the stored name.
    const std::string bad = dir.path() + "/missing.fnt";
    label->setFntFile(bad);
    EXPECT_EQ(label->getFntFile(), bad);
    EXPECT_EQ(inner->getFontAtlas(), nullptr);

    // Without arguments there is no font to load, and that is no failure: the result is a label
    // with an empty name and text.
    LabelBMFont* empty = keep(LabelBMFont::create());
    EXPECT_EQ(empty->getFntFile(), "");
    EXPECT_EQ(empty->getString(), "");
}

// A script may remove a wrapper's children, the inner label among them:
// the wrapper goes on forwarding to it.
TEST_F(LegacyLabelsGL, WrappersKeepForwardingAfterTheirChildrenAreRemoved)
{
    LabelBMFont* bitmap = keep(LabelBMFont::create("ab", bmfont()));
    ASSERT_NE(bitmap, nullptr);
    LabelTTF* system = keep(LabelTTF::create("Hi", "Sans", 20));
    for (veved2d::Node* wrapper : {static_cast<veved2d::Node*>(bitmap), static_cast<veved2d::Node*>(system)}) {
        // The calls below still reach the inner label through its wrapper, so it has to outlive
        // its removal as a child.
        wrapper->removeAllChildren();
        scene->addChild(wrapper);
    }
    frame();
    // The bitmap font has no 'c'. The string is still stored and reported whole, and the letters
    // the font does have give the width.
    bitmap->setString("abc");
    system->setString("Hello");
    EXPECT_EQ(bitmap->getString(), "abc");
    EXPECT_EQ(system->getString(), "Hello");
    EXPECT_EQ(bitmap->getInnerLabel()->getString(), "abc");
    bitmap->setColor(veved2d::Color3B(1, 2, 3));
    EXPECT_GT(bitmap->getContentSize().width, 0.f);
    EXPECT_NE(bitmap->getDescription().find("abc"), std::string::npos);
    frame();
}

TEST_F(LegacyLabelsGL, SystemFontWrapperForwardsAndMirrorsAtTheNextVisit)
{
    LabelTTF* label = keep(LabelTTF::create("Hi", "Sans", 20, Size(0, 0), TextHAlignment::RIGHT,
                                            TextVAlignment::BOTTOM));
    Label* inner = label->getInnerLabel();
    EXPECT_TRUE(label->isCascadeColorEnabled());
    EXPECT_TRUE(label->isCascadeOpacityEnabled());
    EXPECT_EQ(inner->getLabelType(), Label::LabelType::SYSTEM_FONT);
    EXPECT_EQ(label->getFontName(), "Sans");
    EXPECT_FLOAT_EQ(label->getFontSize(), 20.f);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    // A system-font text is not measured at creation. It stays dirty until a visit, which needs
    // the label in the scene and a frame.
    EXPECT_TRUE(label->isContentDirty());

    label->setPosition(kWidth / 2.f, kHeight / 2.f);
    scene->addChild(label);
    frame();
    EXPECT_FALSE(label->isContentDirty());
    EXPECT_GT(inner->getContentSize().width, 0.f);
    // The qualified call reads the size stored in the node itself and bypasses the wrapper's own
    // getter, so it shows that the visit copied the size.
    expectSize(label->Node::getContentSize(), inner->getContentSize());
    // The background is cleared to black, so lit pixels can come only from the text. The low bound
    // leaves room for whichever font the system picks for "Sans".
    EXPECT_GT(lit(0, 0, kWidth, kHeight), 10);

    // Changing one alignment must leave the other alone: RIGHT is still the value passed at
    // creation.
    label->setVerticalAlignment(TextVAlignment::CENTER);
    EXPECT_EQ(inner->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(inner->getVerticalAlignment(), TextVAlignment::CENTER);
    // Fixed dimensions replace the measured size, and the getters answer with them before another
    // frame.
    label->setDimensions(Size(200, 50));
    expectSize(label->getDimensions(), Size(200, 50));
    expectSize(label->getContentSize(), Size(200, 50));
    EXPECT_FLOAT_EQ(label->getBoundingBox().size.width, 200.f);

    label->setFontFillColor(veved2d::Color3B(0, 255, 0));
    EXPECT_EQ(inner->getTextColor(), veved2d::Color4B(0, 255, 0, 255));

    label->setFontName("Serif");
    label->setFontSize(14);
    EXPECT_EQ(label->getTextDefinition().fontName, "Serif");
    EXPECT_EQ(label->getTextDefinition().fontSize, 14);
    // The size is printed as a float with six decimals, although the definition compares equal to
    // the integer 14.
    EXPECT_EQ(label->getDescription(), "<LabelTTF | FontName = Serif, FontSize = 14.000000, Label = 'Hi'>");

    veved2d::FontDefinition def;
    def.fontName = "Mono";
    def.fontSize = 30;
    LabelTTF* fromDef = keep(LabelTTF::createWithFontDefinition("x", def));
    EXPECT_EQ(fromDef->getFontName(), "Mono");
    EXPECT_FLOAT_EQ(fromDef->getFontSize(), 30.f);
    EXPECT_EQ(fromDef->getString(), "x");
}

TEST_F(LegacyLabelsGL, SystemFontShadowStrokeAndFlips)
{
    LabelTTF* label = keep(LabelTTF::create("Hi", "Sans", 20));
    Label* inner = label->getInnerLabel();

    label->enableShadow(Size(3, -3), 0.5f, 2.9f);
    ASSERT_TRUE(inner->isShadowEnabled());
    // The opacity is scaled to a byte and cut off: 0.5 * 255 = 127.5 becomes 127.
    EXPECT_FLOAT_EQ(inner->getShadowColor().a, 127.f / 255.f);
    EXPECT_FLOAT_EQ(inner->getShadowOffset().width, 3.f);

    label->enableStroke(veved2d::Color3B(255, 0, 0), 2.7f);
    EXPECT_EQ(inner->getLabelEffectType(), LabelEffect::OUTLINE);
    // The stroke size loses its fraction too, so 2.7 becomes 2 and not 3.
    EXPECT_FLOAT_EQ(inner->getOutlineSize(), 2.f);

    // Removing the stroke removes the shadow as well.
    label->disableStroke();
    EXPECT_FALSE(inner->isShadowEnabled());
    EXPECT_EQ(inner->getLabelEffectType(), LabelEffect::NORMAL);

    // A flip is a scale of -1 on the inner label, which leaves the wrapper's own scale free for
    // the caller.
    label->setFlippedX(true);
    label->setFlippedY(true);
    EXPECT_FLOAT_EQ(inner->getScaleX(), -1.f);
    EXPECT_FLOAT_EQ(inner->getScaleY(), -1.f);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 1.f);
    label->setFlippedX(false);
    EXPECT_FLOAT_EQ(inner->getScaleX(), 1.f);
}

TEST_F(LegacyLabelsGL, SystemFontSizesOutsideTheIntRangeAreRefused)
{
    const float inf = std::numeric_limits<float>::infinity();
    LabelTTF* label = keep(LabelTTF::create("Hi", "Sans", 20, Size(0, 0), TextHAlignment::LEFT,
                                            TextVAlignment::TOP));
    label->setPosition(kWidth / 2.f, kHeight / 2.f);
    scene->addChild(label);
    // NaN, both infinities and two finite values beyond 2^31 in magnitude: none can be converted
    // to an int.
    for (float size : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -3e9f}) {
        SCOPED_TRACE(size);
        const std::string log = testsupport::logOf([&] { label->setFontSize(size); });
        EXPECT_EQ(testsupport::lineCount(log), 1) << log;
        EXPECT_FLOAT_EQ(label->getFontSize(), 20.f);
        // The frame gives the label a chance to rebuild its definition, which must still hold the
        // old size.
        frame();
        EXPECT_EQ(label->getTextDefinition().fontSize, 20);
    }
    // Floats just below 2^31 are 128 apart, and 2^31 - 128 = 2147483520. No frame is drawn at this
    // size, as 16 replaces it first.
    label->setFontSize(-2147483520.f); // the largest magnitude that fits stays accepted
    EXPECT_FLOAT_EQ(label->getFontSize(), -2147483520.f);
    label->setFontSize(16);
    frame();
    EXPECT_EQ(label->getTextDefinition().fontSize, 16);

    // A size of -1 from a script arrives as the largest unsigned count.
    auto* item = veved2d::MenuItemFont::create("Go");
    scene->addChild(item);
    item->setFontSizeObj(std::numeric_limits<std::uint32_t>::max());
    frame();
    EXPECT_GT(item->getContentSize().width, 0.f);
}

} // namespace
