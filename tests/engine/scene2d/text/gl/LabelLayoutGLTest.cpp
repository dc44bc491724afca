// Label layout over real atlases: widths come from the atlas's own letter
// definitions, never from glyph shapes.

#include "engine/base/Log.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"

#include "LabelSupport.h"
#include "support/LogCapture.h"

#include <limits>
#include <string>
#include <utility>

namespace {

using veved2d::Label;
using veved2d::TextHAlignment;
using veved2d::TextVAlignment;

// The tests compare the layout with advance() and def(), which read the label's atlas, so the
// expected widths follow whatever glyphs it holds. Layout is lazy: a change marks it stale and
// getContentSize() runs it, so that call comes before lines, letters or quads are read.
class LabelLayoutGL : public labeltest::LabelGLFixture {};

// A label has one batch node per atlas page, so the number of letters drawn is the sum over all of
// them.
int quadsOf(Label* label)
{
    int n = 0;
    for (auto* batch : label->getBatchNodes())
        n += static_cast<int>(batch->getTextureAtlas()->getTotalQuads());
    return n;
}

TEST_F(LabelLayoutGL, OneLineTakesTheAtlasAdvancesAndOneQuadPerLetter)
{
    Label* label = ttf("Hello world");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::TTF);
    EXPECT_TRUE(label->isContentDirty());
    const veved2d::Size size = label->getContentSize();
    EXPECT_FALSE(label->isContentDirty());
    EXPECT_FLOAT_EQ(size.width, advance(label, U"Hello world"));
    EXPECT_FLOAT_EQ(size.height, label->getFontAtlas()->getLineHeight());
    EXPECT_EQ(label->getStringNumLines(), 1);
    ASSERT_EQ(label->getBatchNodes().size(), 1u);
    // Ten letters and a space without a box.
    EXPECT_EQ(quadsOf(label), 10);
    const auto& info = label->getLettersInfo();
    ASSERT_EQ(info.size(), 11u);
    EXPECT_FALSE(info[5].valid && info[5].atlasIndex >= 0);
    // The advance of "He" less that of e is the pen where e begins; the glyph's own offset is
    // added to it.
    EXPECT_FLOAT_EQ(info[1].positionX, advance(label, U"He") - static_cast<float>(def(label, U'e').xAdvance)
                                           + def(label, U'e').offsetX);
}

TEST_F(LabelLayoutGL, SettingTheSameTextChangesNothing)
{
    Label* label = ttf("same");
    // Runs the layout first, so the flag is clear before the same text is set again.
    label->getContentSize();
    label->setString("same");
    EXPECT_FALSE(label->isContentDirty());
    label->setString("other");
    EXPECT_TRUE(label->isContentDirty());
}

TEST_F(LabelLayoutGL, WordWrapBreaksAfterTheSpaceAndDropsItFromTheWidth)
{
    Label* label = ttf("ab cd");
    const float firstWord = advance(label, U"ab");
    label->setMaxLineWidth(advance(label, U"ab ") + 1);
    label->getContentSize();
    ASSERT_EQ(label->getStringNumLines(), 2);
    ASSERT_EQ(label->getLinesWidth().size(), 2u);
    EXPECT_FLOAT_EQ(label->getLinesWidth()[0], firstWord);
    EXPECT_FLOAT_EQ(label->getLinesWidth()[1], advance(label, U"cd"));
    const auto& info = label->getLettersInfo();
    EXPECT_EQ(info[3].lineIndex, 1);
    EXPECT_FLOAT_EQ(info[3].positionX, def(label, U'c').offsetX);
    // The second line lies one line height lower.
    const float pen0 = info[0].positionY + def(label, U'a').offsetY;
    // positionY lies offsetY below the top of its line, so adding the offset back gives the line's
    // top and takes out the difference between the two glyphs.
    const float pen1 = info[3].positionY + def(label, U'c').offsetY;
    EXPECT_FLOAT_EQ(pen0 - pen1, label->getFontAtlas()->getLineHeight());
}

TEST_F(LabelLayoutGL, AWordWiderThanTheLineBreaksInsideAndKeepsItsFirstLetter)
{
    Label* label = ttf("WWWWWW");
    // Two letters and a half: the third W would pass the limit, so six letters break into three
    // lines of two.
    label->setMaxLineWidth(2.5f * advance(label, U"W"));
    label->getContentSize();
    EXPECT_EQ(label->getStringNumLines(), 3);
    for (float width : label->getLinesWidth())
        EXPECT_FLOAT_EQ(width, advance(label, U"WW"));

    // Narrower than one letter: every letter on a line of its own.
    Label* narrow = ttf("WWW");
    // A line takes at least one letter even when it does not fit; otherwise the break would never
    // get past the first letter.
    narrow->setMaxLineWidth(2);
    narrow->getContentSize();
    EXPECT_EQ(narrow->getStringNumLines(), 3);
}

TEST_F(LabelLayoutGL, BreakingWithoutSpacesMayBreakAnywhere)
{
    Label* label = ttf("ab cd");
    label->setLineBreakWithoutSpace(true);
    label->setMaxLineWidth(advance(label, U"ab c") + 0.5f);
    label->getContentSize();
    ASSERT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getLettersInfo()[3].lineIndex, 0);
    EXPECT_EQ(label->getLettersInfo()[4].lineIndex, 1);
}

TEST_F(LabelLayoutGL, BlankLinesTrailingSpaceAndBackspace)
{
    Label* blank = ttf("a\n\nb");
    blank->getContentSize();
    ASSERT_EQ(blank->getStringNumLines(), 3);
    EXPECT_FLOAT_EQ(blank->getLinesWidth()[1], 0);
    EXPECT_FALSE(blank->getLettersInfo()[1].valid);

    // One line keeps its trailing white space, a last line of several not.
    Label* single = ttf("ab  ");
    EXPECT_FLOAT_EQ(single->getContentSize().width, advance(single, U"ab  "));
    Label* multi = ttf("x\nab  ");
    multi->getContentSize();
    EXPECT_FLOAT_EQ(multi->getLinesWidth()[1], advance(multi, U"ab"));

    // After '\b' the next letter does not move the pen.
    Label* back = ttf("o\boo");
    back->getContentSize();
    const auto& info = back->getLettersInfo();
    // The text has four entries, the backspace being entry 1. The letters at 2 and 3 both start
    // one advance in, as letter 2 leaves the pen where it was.
    const float o = def(back, U'o').offsetX;
    EXPECT_FLOAT_EQ(info[2].positionX - o, advance(back, U"o"));
    EXPECT_FLOAT_EQ(info[3].positionX - o, advance(back, U"o"));
    EXPECT_FALSE(info[1].valid);
}

TEST_F(LabelLayoutGL, BitmapFontKernsEachPairOnceAndWrapsCjkInWordMode)
{
    Label* label = keep(Label::createWithBMFont(bmfont(), "ab"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
    EXPECT_FLOAT_EQ(label->getBMFontSize(), 20);
    label->getContentSize();
    // 'b' sits at a's advance minus the pair's kerning, plus its offset.
    EXPECT_FLOAT_EQ(label->getLettersInfo()[1].positionX, 10 - 3 + 1);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 10 - 3 + 7);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 24);

    // Two CJK letters break between them even in word mode.
    label->setString(u8"\u4E00\u4E8C");
    label->setMaxLineWidth(20);
    label->getContentSize();
    EXPECT_EQ(label->getStringNumLines(), 2);

    // A no-break space joins the words around it and advances like a space.
    label->setString(u8"a\u00A0a a");
    label->setMaxLineWidth(27);
    label->getContentSize();
    ASSERT_EQ(label->getStringNumLines(), 2);
    EXPECT_FLOAT_EQ(label->getLinesWidth()[0], 25);
    EXPECT_EQ(label->getLettersInfo()[2].lineIndex, 0);
    EXPECT_EQ(label->getLettersInfo()[4].lineIndex, 1);
}

TEST_F(LabelLayoutGL, BitmapFontSizeScalesAdvancesAndLineHeight)
{
    Label* label = keep(Label::createWithBMFont(bmfont(), "ab"));
    ASSERT_NE(label, nullptr);
    // Size 40 over the font's own 20 is a scale of 2, which gives a width of 20 - 3 + 14 = 31 and
    // a height of 2 * 24 = 48.
    label->setBMFontSize(40);
    EXPECT_FLOAT_EQ(label->getRenderingFontSize(), 40);
    // Advances scale, the pair's kerning does not.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 10 * 2 - 3 + 7 * 2);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 48);
    EXPECT_FLOAT_EQ(label->getLineHeight(), 48);
    ASSERT_NE(label->getLetter(0), nullptr);
    EXPECT_FLOAT_EQ(label->getLetter(0)->getScale(), 2);

    // A system-font text counts its lines without laying them out.
    Label* system = keep(Label::createWithSystemFont("a\nb\n", "Sans", 12));
    EXPECT_EQ(system->getStringNumLines(), 2);
}

// A TrueType size no character size holds makes no label: the size's line,
// then the font cache's line naming the file.
TEST_F(LabelLayoutGL, TrueTypeSizesThatCannotBeSetMakeNoLabel)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Negative, infinite, NaN and huge sizes make no label. Zero is accepted like 20 and logs
    // nothing.
    const struct {
        float size;
        bool made;
    } cases[] = {{1e30f, false}, {std::numeric_limits<float>::quiet_NaN(), false}, {inf, false}, {-1.0f, false},
                 {0.0f, true}, {20.0f, true}};
    for (const auto& c : cases) {
        Label* label = nullptr;
        const std::string text =
            testsupport::logOf([&] { label = Label::createWithTTF("W", labeltest::kSans, c.size); });
        EXPECT_EQ(label != nullptr, c.made) << c.size;
        EXPECT_EQ(testsupport::lineCount(text), c.made ? 0 : 2) << c.size << ": " << text;
        if (label) {
            scene->addChild(label);
            frame();
        }
    }
}

// A script's kerning or bitmap font size can take the pen past int's
// range: the word ends there instead of at an undefined pen.
TEST_F(LabelLayoutGL, APenPastIntsRangeEndsTheWord)
{
    for (const auto& step : {std::pair<float, float>{1e30f, 0.0f}, {0.0f, 1e30f}}) {
        Label* label = keep(Label::createWithBMFont(bmfont(), "aaa aaa"));
        ASSERT_NE(label, nullptr);
        // The limit is far larger than either step, so wrapping cannot cut the word before the pen
        // leaves int's range.
        label->setMaxLineWidth(1e38f);
        label->setAdditionalKerning(step.first);
        if (step.second > 0.0f)
            label->setBMFontSize(step.second);
        scene->addChild(label);
        frame();
        // Any line count from one up is accepted. Converting a float past int's range is undefined
        // in C++, so the test asks only that layout and drawing finish with a line.
        EXPECT_GE(label->getStringNumLines(), 1);
    }
}

// A shadow opacity or blur past a byte or an int refuses the definition
// before any of it is set.
TEST_F(LabelLayoutGL, AFontDefinitionWithAShadowPastItsRangeChangesNothing)
{
    Label* label = keep(Label::createWithSystemFont("x", "Sans", 12));
    // Pairs of opacity and blur. The first three have an opacity that no byte can hold, NaN among
    // them; the last has a usable opacity and a blur too large for an int.
    for (const auto& shadow : {std::pair<float, float>{1e30f, 0.0f}, {-1.0f, 0.0f},
                               {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {0.5f, 1e30f}}) {
        veved2d::FontDefinition definition;
        definition.fontName = "Serif";
        definition.fontSize = 30;
        definition.shadow.shadowEnabled = true;
        definition.shadow.shadowOpacity = shadow.first;
        definition.shadow.shadowBlur = shadow.second;
        const std::string text = testsupport::logOf([&] { label->setFontDefinition(definition); });
        EXPECT_EQ(testsupport::lineCount(text), 1) << shadow.first << " " << shadow.second;
        // The definition also names another font, so the name still being Sans shows that nothing
        // was taken over before the refusal.
        EXPECT_EQ(label->getSystemFontName(), "Sans");
        EXPECT_FALSE(label->isShadowEnabled());
    }
    veved2d::FontDefinition definition;
    definition.fontSize = 30;
    definition.shadow.shadowEnabled = true;
    definition.shadow.shadowOpacity = 0.5f;
    definition.shadow.shadowBlur = 2.5f;
    label->setFontDefinition(definition);
    EXPECT_TRUE(label->isShadowEnabled());
    // 0.5 * 255 = 127.5 is cut to 127, so the alpha reads back slightly under one half.
    EXPECT_FLOAT_EQ(label->getShadowColor().a, 127.0f / 255.0f);
}

TEST_F(LabelLayoutGL, VerticalAlignmentOffsetsInATallBox)
{
    Label* label = keep(Label::createWithBMFont(bmfont(), "a\na"));
    ASSERT_NE(label, nullptr);
    label->setDimensions(60, 100);
    // The offset is the height of the text's top above the bottom of the box. Two lines of 24 are
    // 48 high in a box of 100: the top is at 100 when aligned to the top, at (100 + 48) / 2 = 74
    // when centred and at 48 when aligned to the bottom.
    const struct {
        TextVAlignment v;
        float offset;
    } cases[] = {{TextVAlignment::TOP, 100}, {TextVAlignment::CENTER, (100 + 48) / 2.f}, {TextVAlignment::BOTTOM, 48}};
    for (const auto& c : cases) {
        label->setVerticalAlignment(c.v);
        label->getContentSize();
        EXPECT_FLOAT_EQ(label->getTextDesiredHeight(), 48);
        EXPECT_FLOAT_EQ(label->getLetterOffsetY(), c.offset) << static_cast<int>(c.v);
    }
    // One a is 10 wide in a box of 60, so 50 are left over: none, half or all of it goes before
    // the line.
    const struct {
        TextHAlignment h;
        float offset;
    } hcases[] = {{TextHAlignment::LEFT, 0}, {TextHAlignment::CENTER, 25}, {TextHAlignment::RIGHT, 50}};
    for (const auto& c : hcases) {
        label->setHorizontalAlignment(c.h);
        label->getContentSize();
        EXPECT_FLOAT_EQ(label->getLinesOffsetX()[1], c.offset) << static_cast<int>(c.h);
    }
}

TEST_F(LabelLayoutGL, ClampDropsLettersBeyondTheBoxAndCutsAtItsEdges)
{
    Label* label = keep(Label::createWithBMFont(bmfont(), "aaaaa"));
    ASSERT_NE(label, nullptr);
    label->enableWrap(false);
    label->setOverflow(Label::Overflow::CLAMP);
    label->setDimensions(25, 24);
    label->getContentSize();
    // Centres at 4, 14, 24 fit; 34 and 44 do not.
    EXPECT_EQ(quadsOf(label), 3);
    EXPECT_EQ(label->getLettersInfo()[3].atlasIndex, -1);

    // A box lower than the line cuts the letters at its bottom.
    label->setDimensions(25, 10);
    label->getContentSize();
    auto* quads = label->getBatchNodes()[0]->getTextureAtlas()->getQuads();
    ASSERT_GT(label->getBatchNodes()[0]->getTextureAtlas()->getTotalQuads(), 0);
    const float height = quads[0].tl.vertices.y - quads[0].bl.vertices.y;
    // The top of the box is at 10 and the glyph begins 4 below it, so only 6 of its 12 rows remain
    // above the bottom edge at 0.
    EXPECT_FLOAT_EQ(height, 10 - 4);
}

TEST_F(LabelLayoutGL, ShrinkStepsTheSizeDownUntilTheTextFits)
{
    Label* label = ttf("Shrink me down please", 24);
    label->setOverflow(Label::Overflow::SHRINK);
    label->setDimensions(60, 40);
    label->getContentSize();
    // A pass that changes the size can leave the content stale, so a second one may be needed
    // before the results are read.
    if (label->isContentDirty())
        label->getContentSize();
    EXPECT_LT(label->getRenderingFontSize(), 24.f);
    EXPECT_GT(label->getRenderingFontSize(), 0.f);
    EXPECT_LE(label->getTextDesiredHeight(), 40.f);
    // The smaller font is a real atlas of that size.
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, label->getRenderingFontSize());

    // Character maps refuse to shrink.
    Label* digits = keep(Label::createWithCharMap(charmapImage(), 10, 16, '0'));
    ASSERT_NE(digits, nullptr);
    digits->setOverflow(Label::Overflow::SHRINK);
    EXPECT_EQ(digits->getOverflow(), Label::Overflow::NONE);
}

TEST_F(LabelLayoutGL, ResizeHeightFollowsTheWrappedText)
{
    Label* label = keep(Label::createWithBMFont(bmfont(), "aa aa aa"));
    ASSERT_NE(label, nullptr);
    label->setDimensions(25, 5);
    label->setOverflow(Label::Overflow::RESIZE_HEIGHT);
    // In this mode the text decides the height, so the 5 set before is dropped to 0.
    EXPECT_FLOAT_EQ(label->getDimensions().height, 0);
    label->enableWrap(false);
    // The request to stop wrapping is ignored in this mode, as the height depends on the wrapped
    // lines.
    EXPECT_TRUE(label->isWrapEnabled());
    // One aa is 20 wide and fits in 25, a second word does not, so three lines of 24 make the
    // height of 72 below.
    EXPECT_EQ(label->getStringNumLines(), 3);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 25);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 72);
}

TEST_F(LabelLayoutGL, DimensionsSetTheLineWidthAndLockIt)
{
    Label* label = ttf("x");
    label->setDimensions(80, 0);
    EXPECT_FLOAT_EQ(label->getMaxLineWidth(), 80);
    label->setMaxLineWidth(10);
    // Once the dimensions have a width, that width rules and a separate limit of 10 is ignored.
    EXPECT_FLOAT_EQ(label->getMaxLineWidth(), 80);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 80);
}

TEST_F(LabelLayoutGL, TextLimitsInvalidUtf8AndDescription)
{
    Label* label = ttf("");
    label->setString(std::string(20000, 'a'));
    // The cap applies to the decoded letters, while getString still returns all 20000 bytes given.
    EXPECT_EQ(label->getStringLength(), Label::MAX_STRING_LENGTH);
    EXPECT_EQ(label->getString().size(), 20000u);

    label->setString("ok");
    label->setString("bad\xFF");
    EXPECT_EQ(label->getString(), "bad\xFF");
    // The bytes are kept but cannot be decoded, so the letters of the previous text stay: the two
    // of "ok", where "bad" would count three.
    EXPECT_EQ(label->getStringLength(), 2);

    label->setTag(5);
    label->setString("Hi");
    EXPECT_EQ(label->getDescription(), "<Label | Tag = 5, Label = >Hi");
}

TEST_F(LabelLayoutGL, InitWithTTFAppliesItsAlignments)
{
    Label* byText = keep(Label::create());
    ASSERT_TRUE(byText->initWithTTF("x", labeltest::kSans, 12, veved2d::Size(40, 20), TextHAlignment::RIGHT,
                                    TextVAlignment::BOTTOM));
    EXPECT_EQ(byText->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(byText->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_EQ(byText->getDimensions().width, 40);

    Label* byConfig = keep(Label::create());
    // This form of initWithTTF has no vertical alignment argument, so the value set before must
    // survive the call.
    byConfig->setVerticalAlignment(TextVAlignment::CENTER);
    ASSERT_TRUE(byConfig->initWithTTF(veved2d::TTFConfig(labeltest::kSans, 12), "x", TextHAlignment::CENTER, 30));
    EXPECT_EQ(byConfig->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(byConfig->getVerticalAlignment(), TextVAlignment::CENTER);
    EXPECT_EQ(byConfig->getMaxLineWidth(), 30);
}

TEST_F(LabelLayoutGL, FactoriesFailOnMissingFonts)
{
    EXPECT_EQ(Label::createWithTTF(veved2d::TTFConfig(dir / "none.ttf", 12), "x"), nullptr);
    EXPECT_EQ(Label::createWithBMFont(dir / "none.fnt", "x"), nullptr);
    EXPECT_EQ(Label::createWithCharMap(dir / "none.png", 10, 16, '0'), nullptr);
    // An existing file that is no font fails both forms; the label is reset.
    const std::string junk = dir.write("junk.ttf", "not a font");
    EXPECT_EQ(Label::createWithTTF("x", junk, 12), nullptr);
    EXPECT_EQ(Label::createWithTTF(veved2d::TTFConfig(junk, 12), "x"), nullptr);
    Label* label = keep(Label::create());
    // On failure the label keeps no trace of the attempt: its kind is the system font and its text
    // is empty, not "x".
    EXPECT_FALSE(label->initWithTTF("x", junk, 12));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::SYSTEM_FONT);
    EXPECT_EQ(label->getString(), "");
    // create picks TrueType for a file and the system font otherwise.
    EXPECT_EQ(keep(Label::create("x", labeltest::kSans, 12))->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(keep(Label::create("x", "Sans", 12))->getLabelType(), Label::LabelType::SYSTEM_FONT);
}

} // namespace
