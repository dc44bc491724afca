// Label effects: the program per effect and font kind, the atlas changes of
// outline and glow, the extra drawing passes and the lines of underline and
// strikethrough.

#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/scene2d/drawing/DrawNode.h"

#include "LabelSupport.h"

namespace {

namespace GLCallCounter = testsupport::GLCallCounter;
using veved2d::Color4B;
using veved2d::Label;
using veved2d::LabelEffect;

// The tests switch effects on and off and check after each change which program the label has
// selected and how many draw calls it takes.
class LabelEffectsGL : public labeltest::LabelGLFixture {
protected:
    static bool uses(Label* label, const char* program)
    {
        return label->getGLProgram() == veved2d::GLProgramCache::getInstance()->getGLProgram(program);
    }

    // Adds the label on the first call only, so a test can call this again after each change. The
    // count covers the whole scene, so only the label under test may be in it. The first frame
    // settles the change, the second is measured.
    int drawsOf(Label* label)
    {
        if (!label->getParent())
            scene->addChild(label);
        frame();
        GLCallCounter::reset();
        frame();
        return GLCallCounter::count("glDrawElements") + GLCallCounter::count("glDrawArrays");
    }
};

TEST_F(LabelEffectsGL, OutlineReconfiguresTheAtlasAndSelectsTheOutlineProgram)
{
    Label* label = ttf("Out", 20);
    EXPECT_TRUE(uses(label, "ShaderLabelNormal"));
    veved2d::FontAtlas* plain = label->getFontAtlas();

    // Nothing without a size while no outline is on.
    label->enableOutline(Color4B(255, 0, 0, 255));
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);

    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::OUTLINE);
    EXPECT_FLOAT_EQ(label->getOutlineSize(), 2);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 2);
    // The outline size is part of the font configuration, so changing it moves the label to
    // another atlas. The outline then takes a drawing pass of its own beside the text.
    EXPECT_NE(label->getFontAtlas(), plain);
    EXPECT_TRUE(uses(label, "ShaderLabelOutline"));
    EXPECT_EQ(drawsOf(label), 2);

    // Only the colour changes; the size reported follows the argument.
    veved2d::FontAtlas* outlined = label->getFontAtlas();
    // A size of -1 leaves the outline on and the configuration alone, so the atlas pointer must
    // not change. A blue of 255 reads back as 1 in the effect colour.
    label->enableOutline(Color4B(0, 0, 255, 255), -1);
    EXPECT_EQ(label->getFontAtlas(), outlined);
    EXPECT_FLOAT_EQ(label->getEffectColor().b, 1);
    EXPECT_FLOAT_EQ(label->getOutlineSize(), -1);

    label->disableEffect(LabelEffect::OUTLINE);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);
    EXPECT_TRUE(uses(label, "ShaderLabelNormal"));
    EXPECT_EQ(drawsOf(label), 1);
}

TEST_F(LabelEffectsGL, GlowMovesToADistanceFieldAtlas)
{
    Label* label = ttf("Glow", 20);
    label->enableGlow(Color4B(255, 255, 0, 255));
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::GLOW);
    EXPECT_TRUE(uses(label, "ShaderLabelDFGlow"));
    // Glow is drawn in the same pass as the text, unlike shadow and outline.
    EXPECT_EQ(drawsOf(label), 1);
    label->disableEffect(LabelEffect::GLOW);
    // Switching glow off does not go back to the plain atlas: the configuration stays on distance
    // fields, so the program is the distance field one and not ShaderLabelNormal.
    EXPECT_TRUE(uses(label, "ShaderLabelDFNormal"));
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);

    // Not for other kinds.
    Label* bm = keep(Label::createWithBMFont(bmfont(), "a"));
    bm->enableGlow(Color4B(255, 255, 0, 255));
    EXPECT_EQ(bm->getLabelEffectType(), LabelEffect::NORMAL);
}

TEST_F(LabelEffectsGL, ShadowMovesABitmapFontLabelToTheCustomCommandAndBack)
{
    Label* label = keep(Label::createWithBMFont(bmfont(), "aa"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(uses(label, "ShaderPositionTextureColor_noMVP"));
    EXPECT_EQ(drawsOf(label), 1);

    label->enableShadow(Color4B(0, 0, 255, 255), veved2d::Size(3, -3), 5);
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_FLOAT_EQ(label->getShadowBlurRadius(), 0);
    EXPECT_TRUE(uses(label, "ShaderPositionTextureColor"));
    EXPECT_EQ(drawsOf(label), 2);
    // The shadow pass puts the label's colour back.
    EXPECT_EQ(label->getColor(), veved2d::Color3B(255, 255, 255));

    label->disableEffect(LabelEffect::SHADOW);
    EXPECT_TRUE(uses(label, "ShaderPositionTextureColor_noMVP"));
    EXPECT_EQ(drawsOf(label), 1);
}

TEST_F(LabelEffectsGL, BoldAddsKerningOnceAndItalicsSkew)
{
    Label* label = ttf("Bold", 20);
    label->enableBold();
    label->enableBold();
    // The second call adds nothing: the kerning is 1 rather than 2. Bold is drawn by way of the
    // shadow, hence the two draws, and disabling it takes both back.
    EXPECT_FLOAT_EQ(label->getAdditionalKerning(), 1);
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(drawsOf(label), 2);
    label->disableEffect(LabelEffect::BOLD);
    EXPECT_FLOAT_EQ(label->getAdditionalKerning(), 0);
    EXPECT_FALSE(label->isShadowEnabled());

    label->enableItalics();
    EXPECT_FLOAT_EQ(label->getRotationSkewX(), 12);
    // Called without an argument, disableEffect also takes the skew back to 0.
    label->disableEffect();
    EXPECT_FLOAT_EQ(label->getRotationSkewX(), 0);

    // Style flags of the configuration turn the effects on.
    veved2d::TTFConfig config(labeltest::kSans, 20);
    config.bold = true;
    config.italics = true;
    Label* styled = keep(Label::createWithTTF(config, "x"));
    ASSERT_NE(styled, nullptr);
    EXPECT_TRUE(styled->isBoldEnabled());
    EXPECT_FLOAT_EQ(styled->getRotationSkewX(), 12);
}

TEST_F(LabelEffectsGL, UnderlineAndStrikethroughLinesPerLine)
{
    Label* label = keep(Label::createWithBMFont(bmfont(), "a\naa"));
    ASSERT_NE(label, nullptr);
    label->enableUnderline();
    ASSERT_NE(label->getUnderlineNode(), nullptr);
    EXPECT_EQ(label->getUnderlineNode()->getLocalZOrder(), 100000);
    // The node exists from enableUnderline on, but its lines are written by the layout, which
    // reading the size brings up to date.
    label->getContentSize();
    veved2d::DrawNode* node = label->getUnderlineNode();
    ASSERT_EQ(node->getLineVertexCount(), 4);
    EXPECT_FLOAT_EQ(node->getLineWidth(), 4);
    const veved2d::Pos2ColorTexVertex* v = node->getLineVertices();
    // Line 0 at the height of one line, line 1 at the bottom.
    EXPECT_FLOAT_EQ(v[0].vertices.y, 24);
    EXPECT_FLOAT_EQ(v[1].vertices.x - v[0].vertices.x, 10);
    EXPECT_FLOAT_EQ(v[2].vertices.y, 0);
    EXPECT_FLOAT_EQ(v[3].vertices.x - v[2].vertices.x, 20);

    label->enableStrikethrough();
    label->setString("a\nab");
    label->getContentSize();
    // Strikethrough draws through the same node in place of the underline, so there are still four
    // vertices. Each line moves up by half a line height, 12: 24 becomes 36 and 0 becomes 12. The
    // vertices are fetched anew, as a new layout may move them.
    ASSERT_EQ(node->getLineVertexCount(), 4);
    EXPECT_FLOAT_EQ(node->getLineVertices()[0].vertices.y, 36);
    EXPECT_FLOAT_EQ(node->getLineVertices()[2].vertices.y, 12);

    label->disableEffect(LabelEffect::STRIKETHROUGH);
    // Underline and strikethrough share the node, so disabling strikethrough removes the underline
    // enabled earlier as well.
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
    EXPECT_FALSE(label->isStrikethroughEnabled());
    EXPECT_EQ(label->getChildrenCount(), 0);
}

TEST_F(LabelEffectsGL, AnEmptiedLabelDrawsNoLines)
{
    Label* bitmap = keep(Label::createWithBMFont(bmfont(), "a\naa"));
    Label* system = keep(Label::createWithSystemFont("ab", "Sans", 20));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(system, nullptr);
    bitmap->enableUnderline();
    system->enableStrikethrough();
    for (Label* label : {bitmap, system}) {
        SCOPED_TRACE(label == bitmap ? "bitmap font" : "system font");
        label->getContentSize();
        ASSERT_GT(label->getUnderlineNode()->getLineVertexCount(), 0);
        label->setString("");
        label->getContentSize();
        // An emptied text must clear the lines left by the last layout. One letter afterwards
        // gives one line of two vertices.
        EXPECT_EQ(label->getUnderlineNode()->getLineVertexCount(), 0);
        label->setString("a");
        label->getContentSize();
        EXPECT_EQ(label->getUnderlineNode()->getLineVertexCount(), 2);
    }
}

} // namespace
