// Text, TextAtlas and TextBMFont over real labels: DejaVu for TrueType, a
// bitmap font with its page and a char-map image written by the tests.

#include "engine/scene2d/text/FontAtlasCache.h"
#include "engine/scene2d/text/FontFNT.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/controls/TabControl.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/text/TextAtlas.h"
#include "engine/ui/text/TextBMFont.h"
#include "engine/ui/text/TextField.h"

#include "engine/scene2d/text/FntTestSupport.h"
#include "engine/ui/gl/WidgetGLSupport.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <limits>
#include <string>

namespace textwidgetstest {

using veved2d::Color4B;
using veved2d::Label;
using veved2d::LabelEffect;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::Text;
using veved2d::ui::TextAtlas;
using veved2d::ui::TextBMFont;

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextWidgetsGL : public widgetgl::WidgetGLFixture {
protected:
    static Label* labelOf(veved2d::ui::Widget* widget) { return static_cast<Label*>(widget->getVirtualRenderer()); }

    // "A" and "B", 10 x 12 each, on a 32 x 16 page.
    std::string bitmapFont()
    {
        png("page.png", 32, 16, Color4B(255, 255, 255, 255));
        return dir.write("font.fnt", fnttest::textFnt(12, 14, "page.png",
                                                      {{65, 0, 0, 10, 12, 0, 0, 11}, {66, 12, 0, 10, 12, 0, 0, 11}}));
    }

    // Four 8 x 10 cells in a row.
    std::string charMap()
    {
        return png("digits.png", 32, 10, Color4B(0, 255, 0, 255));
    }
};

TEST_F(TextWidgetsGL, TextFontKindsAndEffects)
{
    Text* text = keep(Text::create());
    EXPECT_EQ(text->getDescription(), "Label");
    EXPECT_EQ(text->getFontName(), "Thonburi");
    EXPECT_EQ(text->getFontSize(), 10.0f);
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);

    // Not a file: a system font of that name, sized as a system font.
    text->setFontName("No Such Face");
    text->setFontSize(21.5f);
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(labelOf(text)->getSystemFontName(), "No Such Face");
    EXPECT_EQ(labelOf(text)->getSystemFontSize(), 21.5f);
    EXPECT_EQ(text->getFontSize(), 21.5f);
    text->enableGlow(Color4B(255, 0, 0, 255));
    EXPECT_EQ(text->getLabelEffectType(), LabelEffect::NORMAL);

    // An existing file: TrueType at the stored size.
    text->setFontName(kSans);
    EXPECT_EQ(text->getType(), Text::Type::TTF);
    EXPECT_EQ(labelOf(text)->getTTFConfig().fontFilePath, kSans);
    EXPECT_EQ(labelOf(text)->getTTFConfig().fontSize, 21.5f);
    text->setFontSize(18);
    EXPECT_EQ(labelOf(text)->getTTFConfig().fontSize, 18.0f);
    text->setString("Hi");
    EXPECT_EQ(text->getStringLength(), 2);
    const Size plain = text->getContentSize();
    EXPECT_GT(plain.width, 0);
    EXPECT_EQ(plain, labelOf(text)->getContentSize());

    text->enableGlow(Color4B(255, 0, 0, 255));
    EXPECT_EQ(text->getLabelEffectType(), LabelEffect::GLOW);
    text->enableOutline(Color4B(0, 0, 255, 255), 3);
    EXPECT_EQ(text->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_EQ(text->getOutlineSize(), 3);
    EXPECT_EQ(text->getEffectColor(), Color4B(0, 0, 255, 255));
    EXPECT_EQ(text->getContentSize(), labelOf(text)->getContentSize());
    text->enableShadow(Color4B(0, 255, 0, 255), Size(3, -3), 1);
    EXPECT_TRUE(text->isShadowEnabled());
    EXPECT_EQ(text->getShadowColor(), Color4B(0, 255, 0, 255));

    // The clone: font, string, outline and shadow.
    auto* copy = static_cast<Text*>(keep(text->clone()));
    EXPECT_EQ(copy->getType(), Text::Type::TTF);
    EXPECT_EQ(copy->getString(), "Hi");
    EXPECT_EQ(copy->getFontSize(), 18.0f);
    EXPECT_EQ(copy->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_EQ(copy->getOutlineSize(), 3);
    EXPECT_TRUE(copy->isShadowEnabled());
    EXPECT_EQ(copy->getShadowOffset(), Size(3, -3));

    // Only an outline changes the size when it goes.
    text->disableEffect(LabelEffect::SHADOW);
    EXPECT_FALSE(text->isShadowEnabled());
    text->disableEffect();
    EXPECT_EQ(text->getContentSize(), plain);

    // Back to a system font.
    text->setFontName("Other Face");
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(labelOf(text)->getSystemFontName(), "Other Face");

    // A bitmap font file is no case of its own: it is handed on as TrueType,
    // which the label refuses without harm.
    const std::string fnt = bitmapFont();
    text->setFontName(fnt);
    EXPECT_EQ(text->getType(), Text::Type::TTF);
    text->setString("AB");
    frame();
    EXPECT_EQ(text->getString(), "AB");
}

TEST_F(TextWidgetsGL, TextFitsItsLabelToItsSize)
{
    Text* text = keep(Text::create("Hello world", kSans, 16));
    ASSERT_NE(text, nullptr);
    scene->addChild(text);
    frame();
    const Size natural = text->getContentSize();
    EXPECT_EQ(labelOf(text)->getScaleX(), 1.0f);
    EXPECT_EQ(text->getAutoRenderSize(), natural);

    // Fitted: dimensions are the content size, then per-axis scales.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(40, 60));
    frame();
    EXPECT_EQ(labelOf(text)->getDimensions(), Size(40, 60));
    const Size wrapped = labelOf(text)->getContentSize();
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 40 / wrapped.width);
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleY(), 60 / wrapped.height);
    EXPECT_EQ(labelOf(text)->getPosition(), Vec2(20, 30));
    // The natural size, read with the dimensions off and put back after.
    EXPECT_EQ(text->getAutoRenderSize(), natural);
    EXPECT_EQ(labelOf(text)->getDimensions(), Size(40, 60));

    // The text area becomes the custom size of a fitted text.
    text->setTextAreaSize(Size(100, 30));
    EXPECT_EQ(text->getTextAreaSize(), Size(100, 30));
    EXPECT_EQ(text->getCustomSize(), Size(100, 30));

    text->setTextHorizontalAlignment(veved2d::TextHAlignment::RIGHT);
    text->setTextVerticalAlignment(veved2d::TextVAlignment::CENTER);
    EXPECT_EQ(text->getTextHorizontalAlignment(), veved2d::TextHAlignment::RIGHT);
    EXPECT_EQ(text->getTextVerticalAlignment(), veved2d::TextVAlignment::CENTER);

    // An empty label is left at scale 1 where it was.
    Text* empty = keep(Text::create());
    empty->ignoreContentAdaptWithSize(false);
    empty->setContentSize(Size(30, 30));
    empty->setScale(1);
    scene->addChild(empty);
    frame();
    EXPECT_EQ(labelOf(empty)->getScaleX(), 1.0f);
    EXPECT_EQ(labelOf(empty)->getPosition(), Vec2(0, 0));
}

// A text of 200 KB on one line: the label shows its first 16,384
// characters (cut at the bitmap limit for the system font) and keeps the
// whole string.
TEST_F(TextWidgetsGL, AVeryLongTextShowsItsTruncatedStart)
{
    std::string line;
    for (int i = 0; i < 200000; ++i)
        line += static_cast<char>('a' + i % 26);
    for (const std::string& font : {std::string(), kSans}) {
        SCOPED_TRACE(font.empty() ? "system font" : "TTF font");
        Text* text = Text::create(line, font.empty() ? "Arial" : font, 12);
        const std::string logged = testsupport::logOf([&] {
            scene->addChild(text);
            frames(1);
        });
        EXPECT_GT(text->getContentSize().width, 1000.0f) << logged;
        EXPECT_GT(text->getContentSize().height, 5.0f);
        EXPECT_EQ(text->getString().size(), line.size());
        text->removeFromParent();
    }
}

TEST_F(TextWidgetsGL, TouchScaleChangeWhilePressed)
{
    Text* text = Text::create("Press", kSans, 20);
    text->setTouchEnabled(true);
    text->setTouchScaleChangeEnabled(true);
    text->setPosition(Vec2(80, 60));
    scene->addChild(text);
    frame();
    begin(Vec2(80, 60));
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleY(), 1.5f);
    end(Vec2(80, 60));
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 1.0f);

    // Off: pressing leaves the label alone.
    text->setTouchScaleChangeEnabled(false);
    begin(Vec2(80, 60));
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 1.0f);
    end(Vec2(80, 60));
}

TEST_F(TextWidgetsGL, TextAtlasCells)
{
    const std::string map = charMap();
    TextAtlas* atlas = keep(TextAtlas::create("0123", map, 8, 10, "0"));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getDescription(), "TextAtlas");
    EXPECT_EQ(atlas->getContentSize(), Size(32, 10));
    EXPECT_EQ(atlas->getStringLength(), 4);
    EXPECT_EQ(atlas->getRenderFile(), veved2d::ResourceRecord(0, map));
    atlas->setString("01");
    EXPECT_EQ(atlas->getString(), "01");
    EXPECT_EQ(atlas->getContentSize(), Size(16, 10));

    // An empty start map starts the cells at code 0: "\1\2" are cells 1, 2
    // and the digits are past the image.
    TextAtlas* fromZero = keep(TextAtlas::create("\x01\x02", map, 8, 10, ""));
    EXPECT_EQ(fromZero->getContentSize(), Size(16, 10));

    // Fitted to a size: per-axis scale, centred.
    atlas->ignoreContentAdaptWithSize(false);
    atlas->setContentSize(Size(32, 20));
    scene->addChild(atlas);
    frame();
    EXPECT_FLOAT_EQ(labelOf(atlas)->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(labelOf(atlas)->getScaleY(), 2.0f);
    EXPECT_EQ(labelOf(atlas)->getPosition(), Vec2(16, 10));

    auto* copy = static_cast<TextAtlas*>(keep(atlas->clone()));
    EXPECT_EQ(copy->getString(), "01");
    EXPECT_EQ(copy->getRenderFile(), veved2d::ResourceRecord(0, map));

    // A missing image is no error.
    TextAtlas* missing = keep(TextAtlas::create("12", dir / "none.png", 8, 10, "0"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getString(), "12");
}

TEST_F(TextWidgetsGL, TextBMFontStringAndReset)
{
    const std::string fnt = bitmapFont();
    TextBMFont* text = keep(TextBMFont::create("AB", fnt));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getDescription(), "TextBMFont");
    EXPECT_EQ(text->getRenderFile(), veved2d::ResourceRecord(0, fnt));
    EXPECT_EQ(text->getStringLength(), 2);
    EXPECT_EQ(text->getContentSize().width, 22);
    EXPECT_EQ(labelOf(text)->getBMFontFilePath(), fnt);

    // An empty name keeps the font.
    text->setFntFile("");
    EXPECT_EQ(text->getRenderFile().file, fnt);

    auto* copy = static_cast<TextBMFont*>(keep(text->clone()));
    EXPECT_EQ(copy->getString(), "AB");
    EXPECT_EQ(copy->getContentSize(), text->getContentSize());

    // A fresh, empty label; the string given is still reported.
    Label* before = labelOf(text);
    text->resetRender();
    EXPECT_NE(labelOf(text), before);
    EXPECT_EQ(labelOf(text)->getString(), "");
    EXPECT_EQ(text->getString(), "AB");
    // The same string again reaches the new label.
    text->setFntFile(fnt);
    text->setString("AB");
    EXPECT_EQ(labelOf(text)->getString(), "AB");

    // A missing font file is no error.
    TextBMFont* missing = keep(TextBMFont::create("AB", dir / "none.fnt"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getString(), "AB");
}

// A font size no label can render is refused; the widget keeps its size.
TEST_F(TextWidgetsGL, UnrenderableFontSizesAreRefused)
{
    const float bad[] = {1e30f, -1e30f, 70000.0f, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    Text* text = Text::create("a", kSans, 12);
    veved2d::ui::Button* button = veved2d::ui::Button::create();
    button->setTitleFontSize(12);
    veved2d::ui::TabHeader* header = veved2d::ui::TabHeader::create();
    header->setTitleFontSize(12);
    veved2d::ui::TextField* field = veved2d::ui::TextField::create("p", "Arial", 12);
    for (veved2d::Node* node : {static_cast<veved2d::Node*>(text), static_cast<veved2d::Node*>(button),
                                static_cast<veved2d::Node*>(header), static_cast<veved2d::Node*>(field)})
        scene->addChild(node);
    for (float size : bad) {
        SCOPED_TRACE(size);
        text->setFontSize(size);
        button->setTitleFontSize(size);
        header->setTitleFontSize(size);
        EXPECT_FLOAT_EQ(text->getFontSize(), 12.0f);
        EXPECT_FLOAT_EQ(button->getTitleFontSize(), 12.0f);
        EXPECT_FLOAT_EQ(header->getTitleFontSize(), 12.0f);
        frame();
    }
    for (int size : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -70000}) {
        SCOPED_TRACE(size);
        field->setFontSize(size);
        EXPECT_EQ(field->getFontSize(), 12);
        frame();
    }
}

} // namespace textwidgetstest
