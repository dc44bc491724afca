#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/text/FontAtlas.h"
#include "engine/scene2d/text/FontFreeType.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace veved2d {
namespace {

// Opens the atlas's code mapping to the test.
class MappingAtlas : public FontAtlas {
public:
    using FontAtlas::FontAtlas;
    using FontAtlas::mapToGB2312;
};

TEST(FontAtlasTest, GB2312CodesComeFromIconvAndFailuresBecomeAQuestionMark)
{
    FontFreeType* font = new FontFreeType();
    MappingAtlas atlas(*font);
    font->release();

    std::unordered_map<unsigned int, unsigned int> codes;
    // U+1F600 has no GB code: it becomes '?' and the letters after it keep
    // their own codes.
    atlas.mapToGB2312(U"A\u4E2D\U0001F600\u6587z", codes);
    EXPECT_EQ(codes.at(U'A'), 0x41u);
    EXPECT_EQ(codes.at(0x4E2D), 0xD6D0u);
    EXPECT_EQ(codes.at(0x1F600), static_cast<unsigned int>('?'));
    EXPECT_EQ(codes.at(0x6587), 0xCEC4u);
    EXPECT_EQ(codes.at(U'z'), 0x7Au);
}

TEST(FontAtlasTest, PagesAreRetainedAndReplacedPagesReleased)
{
    FontFreeType* font = new FontFreeType();
    auto* atlas = new FontAtlas(*font);
    font->release();
    EXPECT_EQ(font->getReferenceCount(), 1u); // the atlas's
    EXPECT_EQ(atlas->getFontName(), "");

    auto* first = new Texture2D();
    auto* second = new Texture2D();
    first->retain();
    atlas->addTexture(first, 3);
    EXPECT_EQ(first->getReferenceCount(), 3u);
    atlas->addTexture(second, 3);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(atlas->getTexture(3), second);
    EXPECT_EQ(atlas->getTexture(4), nullptr);
    EXPECT_EQ(atlas->getTextures().size(), 1u);

    // Without a TrueType face nothing is prepared and a purge does nothing.
    LetterDefinition def;
    def.width = 4;
    def.height = 6;
    def.offsetX = 1;
    def.offsetY = -2;
    def.xAdvance = 5;
    def.U = 10;
    def.validDefinition = true;
    atlas->addLetterDefinition(U'x', def);
    atlas->scaleLetterDefinitions(1.5f);
    LetterDefinition scaled;
    ASSERT_TRUE(atlas->getLetterDefinition(U'x', scaled));
    EXPECT_EQ(scaled.width, 6.f);
    EXPECT_EQ(scaled.height, 9.f);
    EXPECT_EQ(scaled.offsetX, 1.5f);
    EXPECT_EQ(scaled.offsetY, -3.f);
    EXPECT_EQ(scaled.xAdvance, 7);
    EXPECT_EQ(scaled.U, 10.f);

    // The atlas gives its page back when it goes.
    atlas->release();
    EXPECT_EQ(second->getReferenceCount(), 1u);
    second->release();
    first->release();
    first->release();
}

} // namespace
} // namespace veved2d
