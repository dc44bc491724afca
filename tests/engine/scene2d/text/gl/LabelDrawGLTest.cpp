// Labels drawn in a window: which region lights up for each alignment and
// font kind (never glyph shapes), the draw calls, colour, letter sprites and
// the atlas purge.

#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"

#include "LabelSupport.h"

#include <functional>
#include <string>

namespace {

namespace GLCallCounter = testsupport::GLCallCounter;
using veved2d::Label;
using veved2d::TextHAlignment;
using veved2d::TextVAlignment;

// The tests put labels in the scene, render with frame() and then read pixels through lit() and
// pixel(), or GL calls through draws(). The literal coordinates below take 80, 60 as the centre,
// so they hold only for a window 160 wide and 120 high.
class LabelDrawGL : public labeltest::LabelGLFixture {
protected:
    // The label fills the window, its box anchored at the centre.
    Label* place(Label* label)
    {
        label->setPosition(kWidth / 2.f, kHeight / 2.f);
        scene->addChild(label);
        return label;
    }

    // Sums both GL draw entry points, so a test need not know which one a label kind uses. The
    // count runs on over frames: call reset() before the frame to be measured.
    int draws() const { return GLCallCounter::count("glDrawElements") + GLCallCounter::count("glDrawArrays"); }

    // Lit pixels in each third across and down.
    int left() const { return lit(0, 0, kWidth / 3, kHeight); }
    int right() const { return lit(2 * kWidth / 3, 0, kWidth, kHeight); }
    int top() const { return lit(0, 2 * kHeight / 3, kWidth, kHeight); }
    int bottom() const { return lit(0, 0, kWidth, kHeight / 3); }
};

TEST_F(LabelDrawGL, EveryKindLandsWhereItIsAligned)
{
    const std::string fnt = bmfont();
    const std::string digits = charmapImage();
    // The factory is stored rather than the label, so each label is created only when its turn
    // comes. The lambdas capture fnt and digits by reference, so both strings have to outlive this
    // table.
    struct Kind {
        const char* name;
        std::function<Label*()> make;
    };
    const Kind kinds[] = {
        {"ttf", [&] { return ttf("HH", 20); }},
        {"bmfont", [&] { return keep(Label::createWithBMFont(fnt, "aa")); }},
        {"charmap", [&] {
             Label* l = keep(Label::createWithCharMap(digits, 10, 16, '0'));
             l->setString("00");
             return l;
         }},
        {"system", [&] { return keep(Label::createWithSystemFont("HH", "Sans", 20)); }},
    };
    const struct {
        TextHAlignment h;
        TextVAlignment v;
        bool left, right, top, bottom;
    } cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, true, false, true, false},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, false, true, false, true},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, false, false, false, false},
    };
    for (const Kind& kind : kinds) {
        Label* label = kind.make();
        ASSERT_NE(label, nullptr) << kind.name;
        place(label);
        label->setDimensions(kWidth, kHeight);
        for (const auto& c : cases) {
            label->setAlignment(c.h, c.v);
            frame();
            const std::string what = std::string(kind.name) + " " + std::to_string(static_cast<int>(c.h));
            // Without this count an empty frame would pass the centred case, where all four outer
            // thirds are expected dark.
            EXPECT_GT(lit(0, 0, kWidth, kHeight), 20) << what;
            EXPECT_EQ(left() > 0, c.left) << what;
            EXPECT_EQ(right() > 0, c.right) << what;
            EXPECT_EQ(top() > 0, c.top) << what;
            EXPECT_EQ(bottom() > 0, c.bottom) << what;
        }
        label->removeFromParent();
    }
}

TEST_F(LabelDrawGL, OnePassPerPageAndMorePassesForEffects)
{
    Label* label = place(ttf("Passes", 20));
    frame();
    // The first frame takes up the new text and the second one is measured, so the count covers a
    // single settled frame.
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(draws(), 1);
    EXPECT_EQ(renderer()->getDrawnBatches(), 1);

    label->enableShadow();
    frame();
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(draws(), 2);

    // The shadow goes off first, so the two draws counted next are the outline and the text alone.
    label->disableEffect(veved2d::LabelEffect::SHADOW);
    label->enableOutline(veved2d::Color4B(255, 0, 0, 255), 2);
    frame();
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(draws(), 2);
    EXPECT_GT(lit(0, 0, kWidth, kHeight), 20);
}

TEST_F(LabelDrawGL, BitmapFontAndCharMapDrawTheirBoxesInTheNodeColour)
{
    Label* bm = place(keep(Label::createWithBMFont(bmfont(), "aaaa")));
    ASSERT_NE(bm, nullptr);
    bm->setColor(veved2d::Color3B(255, 0, 0));
    frame();
    GLCallCounter::reset();
    frame();
    EXPECT_EQ(draws(), 1);
    // Four 8 x 12 boxes around the centre, red.
    const veved2d::Size size = bm->getContentSize();
    EXPECT_FLOAT_EQ(size.width, 40);
    // The label is 40 x 24 around 80, 60, so its left edge is x 60 and its top y 72. The first box
    // starts 4 below the top and measures 8 x 12, which puts its middle at 60 + 4 = 64 and 72 - 4
    // - 6 = 62.
    EXPECT_TRUE(near(pixel(80 - 20 + 4, 60 + 12 - 4 - 6), 255, 0, 0));
    EXPECT_TRUE(near(pixel(5, 5), 0, 0, 0));
    bm->removeFromParent();

    Label* digits = place(keep(Label::createWithCharMap(charmapImage(), 10, 16, '0')));
    ASSERT_NE(digits, nullptr);
    digits->setString("0123");
    digits->setAnchorPoint(veved2d::Vec2(0, 0));
    digits->setPosition(0, 0);
    frame();
    EXPECT_FLOAT_EQ(digits->getContentSize().width, 40);
    EXPECT_FLOAT_EQ(digits->getContentSize().height, 16);
    // From the origin, four cells of 10 x 16 cover x 0 to 40 and y 0 to 16: 20, 8 is inside, 45, 8
    // is past the right edge and 20, 20 is above the top.
    EXPECT_TRUE(near(pixel(20, 8), 255, 255, 255));
    EXPECT_TRUE(near(pixel(45, 8), 0, 0, 0));
    EXPECT_TRUE(near(pixel(20, 20), 0, 0, 0));
}

// A label of more letters than one quad command draws is drawn in several,
// up to its last letter: placed 10 pixels apart, the last at x 50 to 60.
TEST_F(LabelDrawGL, LongCharMapAndBitmapFontLabelsDrawUpToTheirLastLetter)
{
    const std::string font = bmfont();
    const std::string cells = charmapImage();
    // At six indices to a quad, 10922 letters take 65532 indices, which still fits a 16-bit count,
    // and 10923 take 65538, which does not. The two lengths lie on either side of that step and
    // 16000 is well past it.
    for (int length : {10922, 10923, 16000}) {
        for (bool charMap : {true, false}) {
            SCOPED_TRACE(std::to_string(length) + (charMap ? " char map" : " bitmap font"));
            Label* label = keep(charMap ? Label::createWithCharMap(cells, 10, 16, '0')
                                        : Label::createWithBMFont(font, ""));
            ASSERT_NE(label, nullptr);
            label->setString(std::string(static_cast<size_t>(length), charMap ? '0' : 'a'));
            label->setAnchorPoint(veved2d::Vec2(0, 0));
            // With the anchor at the left edge, letter i starts at x + 10 * i. For 10922 letters x
            // is 50 - 109210 = -109160, so the last one starts at 50 and the five before it cover
            // x 0 to 50.
            label->setPosition(50.f - 10.f * static_cast<float>(length - 1), 0);
            scene->addChild(label);
            frame();
            EXPECT_GT(lit(50, 0, 60, kHeight), 60);
            EXPECT_GT(lit(0, 0, 50, kHeight), 200);
            EXPECT_EQ(lit(61, 0, kWidth, kHeight), 0);
            label->removeFromParent();
        }
    }
}

TEST_F(LabelDrawGL, SystemFontTextIsOneSprite)
{
    Label* label = place(keep(Label::createWithSystemFont("HHH", "Sans", 20)));
    frame();
    ASSERT_NE(label->getTextSprite(), nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::SYSTEM_FONT);
    EXPECT_GT(label->getContentSize().width, 20);
    EXPECT_FLOAT_EQ(label->getLineHeight(), 0);
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_EQ(label->getLetter(0), nullptr);
    const int w = static_cast<int>(label->getContentSize().width);
    EXPECT_GT(lit(80 - w / 2, 40, 80 + w / 2, 80), 10);
    EXPECT_EQ(lit(0, 0, 80 - w / 2 - 2, kHeight), 0);

    // A shadow sprite lies behind the text, offset.
    label->enableShadow(veved2d::Color4B(0, 0, 255, 255), veved2d::Size(3, -3));
    frame();
    ASSERT_NE(label->getShadowSprite(), nullptr);
    EXPECT_FLOAT_EQ(label->getShadowSprite()->getPositionX(), 3);
}

TEST_F(LabelDrawGL, LettersAreSharedQuadsThatCanBeHidden)
{
    Label* label = place(keep(Label::createWithBMFont(bmfont(), "a a\nb")));
    ASSERT_NE(label, nullptr);
    // Null beyond the text, for the space (no box) and the newline.
    EXPECT_EQ(label->getLetter(9), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);
    EXPECT_EQ(label->getLetter(1), nullptr);
    EXPECT_EQ(label->getLetter(3), nullptr);
    veved2d::Sprite* first = label->getLetter(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(label->getLetter(0), first);
    EXPECT_EQ(first->getTextureAtlas(), label->getBatchNodes()[0]->getTextureAtlas());

    frame();
    const int before = lit(0, 0, kWidth, kHeight);
    first->setVisible(false);
    frame();
    EXPECT_FALSE(first->isVisible());
    // Hiding keeps the quad in the atlas and only clears its alpha, so the indices of the letters
    // behind it stay valid.
    EXPECT_EQ(label->getBatchNodes()[0]->getTextureAtlas()->getTotalQuads(), 3);
    EXPECT_LT(lit(0, 0, kWidth, kHeight), before);
    EXPECT_EQ(label->getBatchNodes()[0]->getTextureAtlas()->getQuads()[0].tl.colors.a, 0);

    // Moving a letter moves its quad.
    veved2d::Sprite* b = label->getLetter(4);
    ASSERT_NE(b, nullptr);
    b->setPositionX(b->getPositionX() + 20);
    frame();
    // Quad indices skip characters without a box: text index 4 is quad 2, after the letters at 0
    // and 2. The layout record keeps the old position, so the quad is 20 ahead of it.
    EXPECT_FLOAT_EQ(label->getBatchNodes()[0]->getTextureAtlas()->getQuads()[2].bl.vertices.x,
                    label->getLettersInfo()[4].positionX + 20);

    // A shorter text drops the letters past its end.
    label->setString("a");
    label->getContentSize();
    EXPECT_EQ(label->getLetter(4), nullptr);
    EXPECT_EQ(label->getChildrenCount(), 1);

    // Removing a letter forgets it; the next call makes a new one.
    label->removeChild(first, true);
    veved2d::Sprite* again = label->getLetter(0);
    ASSERT_NE(again, nullptr);
    // A count of one shows that the new sprite took the place of the old one. Comparing pointers
    // would prove nothing, as the address of a freed sprite can be reused.
    EXPECT_EQ(label->getChildrenCount(), 1);
}

TEST_F(LabelDrawGL, APurgedAtlasIsRebuiltAndTheLabelDrawsAgain)
{
    Label* label = place(ttf("Purge", 20));
    label->setLineHeight(30);
    ASSERT_NE(label->getLetter(0), nullptr);
    frame();
    const int before = lit(0, 0, kWidth, kHeight);
    ASSERT_GT(before, 20);
    veved2d::FontAtlas* old = label->getFontAtlas();
    // The extra reference keeps the old atlas alive through the purge, so its address cannot be
    // handed to the new atlas and the comparison below stays meaningful. The release at the end
    // balances it.
    old->retain();

    veved2d::FontAtlasCache::purgeCachedData();
    EXPECT_TRUE(label->getBatchNodes().empty() || label->getFontAtlas() != old);
    frame();
    frame();
    EXPECT_EQ(label->getString(), "Purge");
    EXPECT_FLOAT_EQ(label->getLineHeight(), 30);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::TTF);
    EXPECT_NE(label->getFontAtlas(), nullptr);
    EXPECT_GT(lit(0, 0, kWidth, kHeight), 20);
    ASSERT_NE(label->getLetter(0), nullptr);
    EXPECT_EQ(label->getLetter(0)->getTexture(), label->getFontAtlas()->getTexture(0));
    old->release();
}

} // namespace
