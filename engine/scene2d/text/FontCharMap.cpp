/*
 * Turns an image of equal cells into a font whose atlas is complete from the start. The create
 * overloads that take a file load the image through the texture cache and pass it to the texture
 * overload. Nothing is measured until createFontAtlas, which checks the cell size, walks the grid
 * and defines one letter per cell. The texture serves directly as the atlas's single page.
 */
#include "engine/scene2d/text/FontCharMap.h"

#include "engine/base/Director.h"
#include "engine/base/Value.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/text/FontAtlas.h"

#include <new>

namespace veved2d {

namespace fontcharmap_detail {

// Returns a reference into the dictionary, so the dictionary must outlive its use. A missing key
// gives a shared empty Value, which is static so that the reference stays valid.
const Value& charMapValue(const ValueMap& dict, const char* key)
{
    static const Value none;
    auto it = dict.find(key);
    return it == dict.end() ? none : it->second;
}

Texture2D* loadCharMapImage(const std::string& file)
{
    TextureCache* textures = Director::getInstance()->getTextureCache();
    return textures ? textures->addImage(file) : nullptr;
}

} // namespace fontcharmap_detail

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plistFile);
    // The image name is relative to the list: "/res/digits.plist" with "digits.png" gives
    // "/res/digits.png".
    const size_t slash = fullPath.find_last_of('/');
    const std::string directory = slash == std::string::npos ? std::string("/") : fullPath.substr(0, slash) + "/";
    const ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(plistFile);

    const std::string image = directory + fontcharmap_detail::charMapValue(dict, "textureFilename").asString();
    const int itemWidth = fontcharmap_detail::charMapValue(dict, "itemWidth").asInt();
    const int itemHeight = fontcharmap_detail::charMapValue(dict, "itemHeight").asInt();
    const int startChar = fontcharmap_detail::charMapValue(dict, "firstChar").asInt();
    Texture2D* texture = fontcharmap_detail::loadCharMapImage(image);
    return texture ? create(texture, itemWidth, itemHeight, startChar) : nullptr;
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    Texture2D* texture = fontcharmap_detail::loadCharMapImage(charMapFile);
    return texture ? create(texture, itemWidth, itemHeight, startCharMap) : nullptr;
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    // The caller gets no reference of its own and must retain the font, or hand it to an atlas, to
    // keep it beyond the autorelease pool.
    font->autorelease();
    return font;
}

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
    : _texture(texture)
    , _mapStartChar(startCharMap)
    , _itemWidth(itemWidth)
    , _itemHeight(itemHeight)
{
}

FontCharMap::~FontCharMap() = default;

int* FontCharMap::getKerningForText(const std::u32string&, int&) const
{
    return nullptr;
}

FontAtlas* FontCharMap::createFontAtlas()
{
    // Rejects cell sizes that would divide by zero or give a negative grid below.
    if (!_texture || _itemWidth <= 0 || _itemHeight <= 0)
        return nullptr;
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas)
        return nullptr;

    // Bounded: a texture's pixels over an item of at least one pixel.
    const Size& size = _texture->getContentSizeInPixels();
    // The casts round down, so a partial cell at the right or bottom edge is ignored: 100 pixels
    // with 16-pixel cells give 6 columns.
    const int columns = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    const int rows = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    atlas->setLineHeight(static_cast<float>(_itemHeight));

    // Cell positions and sizes are divided by the content scale, while the line height and advance
    // stay in pixels. A 32-pixel cell at scale 2 has width 16 but advance 32.
    const float scale = Director::getInstance()->getContentScaleFactor();
    LetterDefinition letter;
    letter.textureID = 0;
    letter.offsetX = 0;
    letter.offsetY = 0;
    letter.validDefinition = true;
    letter.width = static_cast<float>(_itemWidth) / scale;
    letter.height = static_cast<float>(_itemHeight) / scale;
    letter.xAdvance = _itemWidth;

    // The code runs on across rows. From 48 with 10 columns, the first row covers 48 to 57 and the
    // second starts at 58.
    char32_t code = static_cast<char32_t>(_mapStartChar);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            letter.U = static_cast<float>(_itemWidth * column) / scale;
            letter.V = static_cast<float>(_itemHeight * row) / scale;
            atlas->addLetterDefinition(code, letter);
            ++code;
        }
    }
    // Index 0 must match the textureID set in the letters. The atlas retains the texture itself,
    // and the caller receives the atlas with the reference from new.
    atlas->addTexture(_texture.get(), 0);
    return atlas;
}

} // namespace veved2d
