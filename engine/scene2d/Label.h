#pragma once

#include "engine/scene2d/FontFreeType.h"

#include <string>

namespace veved2d {

// A TrueType font description: the font atlas cache's key and the font it
// creates.
struct TTFConfig {
    std::string fontFilePath;
    float fontSize;
    GlyphSet glyphs;
    const char* customGlyphs; // UTF-8, not owned
    bool distanceFieldEnabled;
    int outlineSize;

    TTFConfig(const std::string& filePath = "", float size = 12.f, GlyphSet glyphSet = GlyphSet::DYNAMIC,
              const char* customGlyphText = nullptr, bool useDistanceField = false, int outline = 0)
        : fontFilePath(filePath), fontSize(size), glyphs(glyphSet), customGlyphs(customGlyphText),
          distanceFieldEnabled(useDistanceField), outlineSize(outline)
    {
    }
};

} // namespace veved2d
