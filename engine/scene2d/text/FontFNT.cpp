/*
 * Builds bitmap fonts from a parsed description and its page image. Descriptions come from a
 * shared map of configurations by file name, and each font retains the one it was made with, so
 * reloading or purging the map leaves existing fonts on their old data. createFontAtlas turns the
 * configuration's glyphs into letter definitions and adds the page image, which it takes from the
 * texture cache. Kerning is read from the configuration on request and is not stored in the atlas.
 */
#include "engine/scene2d/text/FontFNT.h"

#include "engine/base/Director.h"
#include "engine/base/Map.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/text/BMFontConfiguration.h"
#include "engine/scene2d/text/FontAtlas.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace veved2d {

namespace fontfnt_detail {

// Configurations by file name; made on first use.
Map<std::string, BMFontConfiguration*>* s_configurations = nullptr;

Map<std::string, BMFontConfiguration*>& configurations()
{
    // Checked on each call because purgeCachedData deletes the map; the next use then starts with
    // an empty one.
    if (!s_configurations)
        s_configurations = new Map<std::string, BMFontConfiguration*>();
    return *s_configurations;
}

} // namespace fontfnt_detail

BMFontConfiguration* FontFNT::loadConfiguration(const std::string& fntFile)
{
    auto& cache = fontfnt_detail::configurations();
    if (BMFontConfiguration* cached = cache.at(fntFile))
        return cached;
    // A failed parse is not cached, so a later call reads the file again.
    BMFontConfiguration* config = BMFontConfiguration::create(fntFile);
    if (config)
        cache.insert(fntFile, config);
    return config;
}

void FontFNT::reloadConfiguration(const std::string& fntFile)
{
    auto& cache = fontfnt_detail::configurations();
    // Erased before parsing, so a failed parse leaves no entry rather than the old one.
    cache.erase(fntFile);
    BMFontConfiguration* config = BMFontConfiguration::create(fntFile);
    if (!config)
        return;
    cache.insert(fntFile, config);
    // The page image is reloaded with the description, since the new glyph rectangles refer to it.
    if (TextureCache* textures = Director::getInstance()->getTextureCache())
        textures->reloadTexture(config->getAtlasName());
}

void FontFNT::purgeCachedData()
{
    delete fontfnt_detail::s_configurations;
    fontfnt_detail::s_configurations = nullptr;
}

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset)
{
    BMFontConfiguration* config = loadConfiguration(fntFilePath);
    if (!config)
        return nullptr;
    TextureCache* textures = Director::getInstance()->getTextureCache();
    // Checks that the page image loads before a font exists. createFontAtlas asks the texture
    // cache for it again by the same name.
    if (!textures || !textures->addImage(config->getAtlasName()))
        return nullptr;
    auto* font = new FontFNT(config, imageOffset);
    font->autorelease();
    return font;
}

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration)
    , _fontSize(static_cast<float>(configuration->_fontSize))
{
    // The configuration must not be null, as the initialisers above read it. The offset is turned
    // from pixels into points: 64 at content scale 2 becomes 32.
    const float scale = Director::getInstance()->getContentScaleFactor();
    _imageOffset = Vec2(imageOffset.x / scale, imageOffset.y / scale);
}

FontFNT::~FontFNT() = default;

int FontFNT::getConfiguredFontSize() const
{
    return _configuration->_fontSize;
}

int FontFNT::getKerningForPair(char32_t first, char32_t second) const
{
    const auto& kernings = _configuration->_kernings;
    // The key depends on the order of the two letters, and a pair without an entry has no kerning,
    // hence 0.
    auto it = kernings.find(BMFontConfiguration::kerningKey(first, second));
    return it == kernings.end() ? 0 : it->second;
}

int* FontFNT::getKerningForText(const std::u32string& text, int& outNumLetters) const
{
    outNumLetters = static_cast<int>(text.size());
    if (outNumLetters == 0)
        return nullptr;
    // The caller owns the array and frees it with delete[]. If the allocation fails the count is
    // already set, so callers must test the pointer and not the count.
    int* kernings = new (std::nothrow) int[text.size()];
    if (!kernings)
        return nullptr;
    kernings[0] = 0;
    // For "AVA" the result is 0, the kerning of A and V, then that of V and A.
    for (size_t i = 1; i < text.size(); ++i)
        kernings[i] = getKerningForPair(text[i - 1], text[i]);
    return kernings;
}

FontAtlas* FontFNT::createFontAtlas()
{
    const BMFontConfiguration& config = *_configuration.get();
    if (config._glyphs.empty() || !config.getCharacterSet() || config.getCharacterSet()->empty()
        || config._commonHeight == 0)
        return nullptr;
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas)
        return nullptr;

    // Only the line height follows the requested size; glyph rectangles and advances keep the
    // configured one. With configured size 32, requested 48 and common height 40, the line height
    // is 40 * 1.5 = 60. The zero test also avoids a division by zero.
    const float configured = static_cast<float>(config._fontSize);
    // A description without a size keeps its line height.
    const float scale
        = std::fabs(_fontSize - configured) < FLT_EPSILON || configured == 0.0f ? 1.0f : _fontSize / configured;
    atlas->setLineHeight(static_cast<float>(config._commonHeight) * scale);

    const float contentScale = Director::getInstance()->getContentScaleFactor();
    for (const auto& entry : config._glyphs) {
        const BMFontGlyph& glyph = entry.second;
        // Glyphs with codes above 65535 get no definition, so the atlas covers only the Basic
        // Multilingual Plane.
        if (glyph.id > 65535)
            continue;
        LetterDefinition letter;
        letter.offsetX = glyph.xOffset;
        letter.offsetY = glyph.yOffset;
        // Both terms are in points, because the constructor already scaled the offset. A glyph at
        // pixel 100 with content scale 2 and a stored offset of 32 gives 50 + 32 = 82.
        letter.U = glyph.rect.origin.x / contentScale + _imageOffset.x;
        letter.V = glyph.rect.origin.y / contentScale + _imageOffset.y;
        letter.width = glyph.rect.size.width / contentScale;
        letter.height = glyph.rect.size.height / contentScale;
        letter.textureID = 0;
        letter.validDefinition = true;
        letter.xAdvance = glyph.xAdvance;
        atlas->addLetterDefinition(glyph.id, letter);
    }

    TextureCache* textures = Director::getInstance()->getTextureCache();
    Texture2D* texture = textures ? textures->addImage(config.getAtlasName()) : nullptr;
    if (!texture) {
        // The atlas still has only the reference from new, so this destroys it together with the
        // letters added above.
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(texture, 0);
    return atlas;
}

} // namespace veved2d
