/*
 * Shares one atlas among requests that describe the same font, through a process-wide map from a
 * text key to an atlas. A getter builds the key from its arguments, looks it up and, on a miss,
 * creates the font, has it make an atlas and stores that. A failure stores nothing, so the next
 * request tries again. The map holds plain pointers but owns one reference per entry, so the
 * functions that drop an entry also release its atlas.
 */
#include "engine/scene2d/text/FontAtlasCache.h"

#include "engine/base/Log.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/text/FontAtlas.h"
#include "engine/scene2d/text/FontCharMap.h"
#include "engine/scene2d/text/FontFNT.h"
#include "engine/scene2d/text/FontFreeType.h"
#include "engine/scene2d/text/Label.h"

#include <cstdio>

namespace veved2d {

namespace {

std::unordered_map<std::string, FontAtlas*>& atlasMap()
{
    // Built on the first call, so the map is ready even when another file's static initialiser
    // asks for an atlas.
    static std::unordered_map<std::string, FontAtlas*> atlases;
    return atlases;
}

// The key prefix, formatted into a 255-byte buffer as the cache always did.
template <typename... Args>
std::string atlasKeyPrefix(const char* format, Args... args)
{
    // Only the short numeric prefix passes through this buffer. Callers append the path to the
    // returned string, so a long path is not cut.
    char buffer[255];
    std::snprintf(buffer, sizeof(buffer), format, args...);
    return buffer;
}

std::string fntAtlasKey(const std::string& file, const Vec2& imageOffset)
{
    return atlasKeyPrefix("%.2f %.2f ", imageOffset.x, imageOffset.y) + file;
}

FontAtlas* findAtlas(const std::string& key)
{
    auto it = atlasMap().find(key);
    return it == atlasMap().end() ? nullptr : it->second;
}

// Asks the font for its atlas and stores it under the key.
FontAtlas* storeAtlasOf(Font* font, const std::string& key)
{
    if (!font)
        return nullptr;
    // The new atlas arrives with one reference, which the map takes over without a retain. Callers
    // look the key up or erase it first, so the assignment does not overwrite a live entry.
    FontAtlas* atlas = font->createFontAtlas();
    if (atlas)
        atlasMap()[key] = atlas;
    return atlas;
}

// One line for a font file that gave no atlas.
FontAtlas* logFontFailure(const char* kind, const std::string& path)
{
    // Returns null so that a getter can log and return in one expression.
    log("FontAtlasCache: can not load the %s font %s: %s", kind, path.c_str(),
        FileUtils::getInstance()->isFileExist(path) ? "no font could be made from it" : "no such file");
    return nullptr;
}

} // namespace

const std::unordered_map<std::string, FontAtlas*>& FontAtlasCache::getAtlasMap()
{
    return atlasMap();
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig* config)
{
    if (!config)
        return nullptr;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(config->fontFilePath);
    // An outline rules out the distance field. Size 24 with the field on and outline 0 gives the
    // prefix "df 24.00 0 ", while outline 2 gives "24.00 2 " and an ordinary atlas.
    const bool useDistanceField = config->distanceFieldEnabled && config->outlineSize <= 0;
    const std::string key =
        (useDistanceField ? atlasKeyPrefix("df %.2f %d ", config->fontSize, config->outlineSize)
                          : atlasKeyPrefix("%.2f %d ", config->fontSize, config->outlineSize)) +
        fullPath;
    if (FontAtlas* atlas = findAtlas(key))
        return atlas;
    FontAtlas* atlas = storeAtlasOf(FontFreeType::create(fullPath, config->fontSize, config->glyphs,
                                                         config->customGlyphs, useDistanceField, config->outlineSize),
                                    key);
    return atlas ? atlas : logFontFailure("TTF", config->fontFilePath);
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fontFileName);
    const std::string key = fntAtlasKey(fullPath, imageOffset);
    if (FontAtlas* atlas = findAtlas(key))
        return atlas;
    FontAtlas* atlas = storeAtlasOf(FontFNT::create(fullPath, imageOffset), key);
    return atlas ? atlas : logFontFailure("BMFont", fontFileName);
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile)
{
    if (FontAtlas* atlas = findAtlas(plistFile))
        return atlas;
    return storeAtlasOf(FontCharMap::create(plistFile), plistFile);
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap)
{
    const std::string key = atlasKeyPrefix("%d %d %d ", itemWidth, itemHeight, startCharMap) + charMapFile;
    if (FontAtlas* atlas = findAtlas(key))
        return atlas;
    return storeAtlasOf(FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap), key);
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                               int startCharMap)
{
    if (!texture)
        return nullptr;
    // The texture's name stands in for a path: texture 7 with 16 x 32 cells from code 48 gives
    // "name:7_16_32_48".
    const std::string key =
        atlasKeyPrefix("name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap);
    if (FontAtlas* atlas = findAtlas(key))
        return atlas;
    return storeAtlasOf(FontCharMap::create(texture, itemWidth, itemHeight, startCharMap), key);
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas)
{
    if (!atlas)
        return false;
    // The caller has only the pointer, not the key, so this is a linear search by value.
    for (auto it = atlasMap().begin(); it != atlasMap().end(); ++it) {
        if (it->second != atlas)
            continue;
        // A count of 1 means only the map's own reference is left, and the release below destroys
        // the atlas. The entry must go first, or the map would keep a dangling pointer. With a
        // count of 2 the entry stays, ready for the next label.
        if (atlas->getReferenceCount() == 1)
            atlasMap().erase(it);
        atlas->release();
        return true;
    }
    return false;
}

void FontAtlasCache::purgeCachedData()
{
    // Works on a copy with the map already empty, because purgeTextures sends events and a
    // listener may call back into the cache while this loop runs.
    const auto atlases = atlasMap();
    atlasMap().clear();
    for (const auto& entry : atlases) {
        FontAtlas* atlas = entry.second;
        // Read before the release: with a count of 1 the atlas is gone afterwards and must not be
        // touched. Otherwise someone else still holds it, and it only drops its pages.
        const unsigned int references = atlas->getReferenceCount();
        atlas->release();
        if (references != 1)
            atlas->purgeTextures();
    }
}

void FontAtlasCache::reloadFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset)
{
    const std::string key = fntAtlasKey(fontFileName, imageOffset);
    auto it = atlasMap().find(key);
    if (it != atlasMap().end()) {
        FontAtlas* atlas = it->second;
        atlasMap().erase(it);
        atlas->release();
    }
    // Must come before the font is made, because FontFNT::create takes the cached configuration
    // and would otherwise build the atlas from the old description.
    FontFNT::reloadConfiguration(fontFileName);
    storeAtlasOf(FontFNT::create(fontFileName, imageOffset), key);
}

void FontAtlasCache::unloadFontAtlasTTF(const std::string& fontFileName)
{
    for (auto it = atlasMap().begin(); it != atlasMap().end();) {
        if (it->first.find(fontFileName) != std::string::npos) {
            FontAtlas* atlas = it->second;
            // erase returns the next valid iterator, so the loop advances itself only in the other
            // branch. The pointer is copied out first because the entry is gone by the time of the
            // release.
            it = atlasMap().erase(it);
            atlas->release();
        } else {
            ++it;
        }
    }
}

} // namespace veved2d
