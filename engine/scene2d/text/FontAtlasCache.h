#pragma once

#include "engine/base/math/Vec2.h"

#include <string>
#include <unordered_map>

namespace veved2d {

class FontAtlas;
class Texture2D;
struct TTFConfig;

// The atlases shared by every label with the same font description. The
// getters return the stored atlas without a reference of their own; a caller
// that keeps it retains it and hands it back with releaseFontAtlas.
class FontAtlasCache {
public:
    static FontAtlas* getFontAtlasTTF(const TTFConfig* config);
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    // Gives back one reference; the entry goes when the cache held the last.
    static bool releaseFontAtlas(FontAtlas* atlas);
    // Forgets every atlas; those still used elsewhere drop their pages.
    static void purgeCachedData();
    static void reloadFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    // Forgets the atlases whose key contains the file name.
    static void unloadFontAtlasTTF(const std::string& fontFileName);

    // The atlases by key.
    static const std::unordered_map<std::string, FontAtlas*>& getAtlasMap();
};

} // namespace veved2d
