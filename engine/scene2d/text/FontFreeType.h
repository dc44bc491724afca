#pragma once

#include "engine/base/Data.h"
#include "engine/base/math/Geometry.h"
#include "engine/scene2d/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <string>
#include <unordered_map>
#include <vector>

namespace veved2d {

// Which glyphs a TrueType atlas renders when it is created.
enum class GlyphSet : int32_t {
    DYNAMIC = 0,  // nothing in advance
    BASIC = 1,    // U+0020 to U+007E
    EXTENDED = 2, // those and U+00A1 to U+00FE
    CUSTOM = 3    // the characters of the custom text
};

// A TrueType face rendered glyph by glyph for its atlas: plain coverage, a
// two-byte outline and fill image, or a distance field.
class FontFreeType : public Font {
public:
    static const int DistanceFieldSpread = 3;

    static FontFreeType* create(const std::string& fontName, float fontSize, GlyphSet glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false, int outline = 0);

    static bool initFreeType();
    static void shutdownFreeType();
    static FT_Library getFTLibrary();
    // Drops the cached file bytes whose name contains the text and that no
    // live face reads.
    static void releaseFont(const std::string& fontName);

    // A (w + 6) x (h + 6) distance field of an 8-bit glyph; delete[] it.
    static unsigned char* buildDistanceField(const unsigned char* img, int width, int height);

    FontFreeType(bool distanceFieldEnabled = false, float outline = 0.f);
    ~FontFreeType() override;

    bool loadFace(const std::string& fontName, float fontSize);

    FontAtlas* createFontAtlas() override;
    int* getKerningForText(const std::u32string& text, int& letterCount) const override;
    int getFontMaxHeight() const override { return _lineHeight; }

    int getKerningForPair(char32_t firstChar, char32_t secondChar) const;
    int getFontAscender() const;
    const char* getFontFamily() const;

    FT_Encoding getEncoding() const { return _encoding; }
    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    float getOutlineSize() const { return _outlineSize; }
    const std::string& getFontName() const { return _fontName; }

    void setGlyphSet(GlyphSet glyphs, const char* customGlyphs);
    GlyphSet getGlyphSet() const { return _usedGlyphs; }
    const char* getGlyphSetText() const;

    // The glyph's bitmap: FreeType's own buffer, or with an outline a new
    // two-byte image that copyGlyphToPage frees. Null for an invalid or
    // empty glyph (isGlyphBitmapOwned then tells whether to free it).
    unsigned char* getGlyphBitmap(uint64_t theChar, long& outWidth, long& outHeight, Rect& outRect,
                                  int& xAdvance);
    // A new outside-border coverage image of the glyph, or null.
    unsigned char* getOutlineBitmap(uint64_t theChar, FT_BBox& bbox);
    // Writes the glyph at (x, y) of a 512 x 512 page (two bytes a pixel with
    // an outline), cut at the page's edges.
    void copyGlyphToPage(unsigned char* page, int x, int y, unsigned char* bitmap, long bitmapWidth,
                         long bitmapHeight);
    // True when bitmaps from getGlyphBitmap belong to the caller.
    bool isGlyphBitmapOwned() const { return _outlineSize > 0.f; }

    FT_Face getFace() const { return _fontRef; }
    FT_Stroker getStroker() const { return _stroker; }

    // Live fonts, for the shutdown of FreeType.
    struct FontData {
        Data data;
        int32_t referenceCount = 0;
    };
    static const std::unordered_map<std::string, FontData>& getFontDataCache();

private:
    friend class FontAtlas;
    // The atlas is going away.
    void forgetAtlas(FontAtlas* atlas)
    {
        if (_fontAtlas == atlas)
            _fontAtlas = nullptr;
    }
    void dropFace();

    FT_Face _fontRef = nullptr;
    FT_Stroker _stroker = nullptr;
    FT_Encoding _encoding = FT_ENCODING_UNICODE;
    std::string _fontName;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0.f;
    int _lineHeight = 0;
    // Plain: the atlas holds this font and clears the link when it goes
    // (forgetAtlas).
    FontAtlas* _fontAtlas = nullptr;
    GlyphSet _usedGlyphs = GlyphSet::EXTENDED;
    std::string _customGlyphs;
    bool _holdsFontData = false; // counted in the font-data cache
    std::vector<unsigned char> _grayBitmap; // glyphs FreeType gives in another pixel mode
};

} // namespace veved2d
