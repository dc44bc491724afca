/*
 * Renders the glyphs of a TrueType face and writes them onto atlas pages. A font loads its face
 * from file bytes in a shared, counted cache. getGlyphBitmap then turns one character into an
 * image, blending a stroked border with the fill when an outline is set, and copyGlyphToPage clips
 * that image onto a page. The fonts share one FreeType library, which starts on first use. Faces
 * read the cached bytes in place, so a face has to be released before its bytes are. The glyph set
 * has to be chosen before the atlas is created, because the atlas is filled at that moment.
 */
#include "engine/scene2d/text/FontFreeType.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/text/TextUtils.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/text/FontAtlas.h"

#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <set>

namespace veved2d {

namespace {

FT_Library s_ftLibrary = nullptr;
bool s_ftStarted = false;
// File bytes by font name, with a count of the fonts that hold them. FreeType does not copy the
// memory of a face opened from it, so an entry may go only after the faces reading it are done.
std::unordered_map<std::string, FontFreeType::FontData> s_fontDataCache;
// Fonts enter in the constructor and leave in the destructor, which lets the shutdown reach the
// ones that are still alive.
std::set<FontFreeType*> s_liveFreeTypeFonts;

// Larger outline images are refused as invalid glyphs.
const long kMaxOutlinePixels = 1L << 26;

// The largest character size, in pixels: glyphs past the 512-pixel atlas
// page are clipped anyway, and FreeType renders a glyph at size squared
// bytes (600 MB for one letter at 30000). 4096 keeps a glyph near 16 MB.
const FT_F26Dot6 kMostCharSize = FT_F26Dot6(4096) << 6;

// Builds the text as code points first, because the second range takes two bytes a character in
// UTF-8. The basic set has 95 characters, and the extended one adds 94 for a total of 189.
std::string makeGlyphSetText(bool extended)
{
    std::u32string chars;
    for (char32_t c = 0x20; c <= 0x7E; ++c)
        chars.push_back(c);
    if (extended)
        for (char32_t c = 0xA1; c <= 0xFE; ++c)
            chars.push_back(c);
    std::string utf8;
    TextUtils::UTF32ToUTF8(chars, utf8);
    return utf8;
}

// Built on first use and kept until the program ends, so the pointers that getGlyphSetText takes
// from it stay valid.
const std::string& basicGlyphText()
{
    static const std::string text = makeGlyphSetText(false);
    return text;
}

const std::string& extendedGlyphText()
{
    static const std::string text = makeGlyphSetText(true);
    return text;
}

} // namespace

// A failed start leaves the flag false, so the next call tries again. After a shutdown the library
// can be started anew in the same way.
bool FontFreeType::initFreeType()
{
    if (s_ftStarted)
        return true;
    if (FT_Init_FreeType(&s_ftLibrary) != 0)
        return false;
    s_ftStarted = true;
    return true;
}

// The order matters: faces and strokers belong to the library and go first, then the library, and
// last the file bytes that the faces were reading.
void FontFreeType::shutdownFreeType()
{
    if (!s_ftStarted)
        return;
    // Fonts kept alive elsewhere lose their face before the library goes.
    for (FontFreeType* font : s_liveFreeTypeFonts) {
        font->dropFace();
        // The cache is emptied below, so the font must not count down later in its destructor. By
        // then the name might belong to a new entry that other fonts hold.
        font->_holdsFontData = false;
    }
    FT_Done_FreeType(s_ftLibrary);
    s_ftLibrary = nullptr;
    s_fontDataCache.clear();
    s_ftStarted = false;
}

// Starts FreeType on demand, and gives null when it cannot start.
FT_Library FontFreeType::getFTLibrary()
{
    initFreeType();
    return s_ftLibrary;
}

// Matches any part of the name, so "Sans" also covers "fonts/Sans-Bold.ttf". Entries with a count
// above 0 stay, since a face may still read their bytes.
void FontFreeType::releaseFont(const std::string& fontName)
{
    for (auto it = s_fontDataCache.begin(); it != s_fontDataCache.end();) {
        if (it->first.find(fontName) != std::string::npos && it->second.referenceCount <= 0)
            it = s_fontDataCache.erase(it);
        else
            ++it;
    }
}

const std::unordered_map<std::string, FontFreeType::FontData>& FontFreeType::getFontDataCache()
{
    return s_fontDataCache;
}

FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize, GlyphSet glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline)
{
    auto* font = new FontFreeType(distanceFieldEnabled, static_cast<float>(outline));
    font->setGlyphSet(glyphs, customGlyphs);
    // loadFace may fail after it has counted this font in the cache. Deleting the font gives that
    // count back through the destructor, so an unreadable file leaves no entry behind unless
    // another font holds it.
    if (!font->loadFace(fontName, fontSize)) {
        delete font;
        return nullptr;
    }
    font->autorelease();
    return font;
}

// The outline is scaled to real pixels, and the stroker takes its radius in 1/64 pixel: an outline
// of 2 at a content scale of 2 gives 4 pixels, or 256. If no stroker can be made, _outlineSize
// still stays set, and getGlyphBitmap then reports glyphs with pixels as invalid.
FontFreeType::FontFreeType(bool distanceFieldEnabled, float outline) : _distanceFieldEnabled(distanceFieldEnabled)
{
    s_liveFreeTypeFonts.insert(this);
    if (outline > 0.f) {
        _outlineSize = outline * Director::getInstance()->getContentScaleFactor();
        if (initFreeType() && FT_Stroker_New(getFTLibrary(), &_stroker) == 0) {
            // Bounded: an int outline times a content scale of at most 16,
            // times 64, is far inside the 64-bit FT_Fixed.
            FT_Stroker_Set(_stroker, static_cast<FT_Fixed>(_outlineSize * 64), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
        } else {
            _stroker = nullptr;
        }
    }
}

FontFreeType::~FontFreeType()
{
    // The face goes first, because the cache entry erased below may hold the bytes it reads.
    dropFace();
    s_liveFreeTypeFonts.erase(this);
    if (_holdsFontData) {
        auto it = s_fontDataCache.find(_fontName);
        if (it != s_fontDataCache.end() && --it->second.referenceCount <= 0)
            s_fontDataCache.erase(it);
    }
}

// Does nothing while FreeType is stopped, as the shutdown has already dropped the faces. The
// pointers are cleared because FreeType may be started again before this font dies, and the
// destructor calls here once more.
void FontFreeType::dropFace()
{
    if (!s_ftStarted)
        return;
    if (_stroker) {
        FT_Stroker_Done(_stroker);
        _stroker = nullptr;
    }
    if (_fontRef) {
        FT_Done_Face(_fontRef);
        _fontRef = nullptr;
    }
}

// Expects a font that has no face yet. _fontRef is set only at the very end, so a non-null face
// always has a size and a charmap selected; each earlier failure releases the local face itself.
bool FontFreeType::loadFace(const std::string& fontName, float fontSize)
{
    _fontName = fontName;

    auto it = s_fontDataCache.find(fontName);
    if (it == s_fontDataCache.end()) {
        it = s_fontDataCache.emplace(fontName, FontData()).first;
        // Counted before the file is read, so that a failed read is also given back by the
        // destructor.
        it->second.referenceCount = 1;
        _holdsFontData = true;
        it->second.data = FileUtils::getInstance()->getDataFromFile(fontName);
    } else {
        it->second.referenceCount += 1;
        _holdsFontData = true;
    }
    // Elements of an unordered_map keep their address when the table grows, so the bytes stay in
    // place under the face while other fonts are cached.
    const Data& bytes = it->second.data;
    if (bytes.isNull())
        return false;

    FT_Face face = nullptr;
    if (FT_New_Memory_Face(getFTLibrary(), bytes.getBytes(), static_cast<FT_Long>(bytes.getSize()), 0, &face) != 0)
        return false;

    // A font without a Unicode charmap, such as a symbol font, falls back to its first charmap
    // with a known encoding. Character codes are then looked up in that encoding, which
    // getEncoding reports.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Encoding found = FT_ENCODING_NONE;
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                found = face->charmaps[i]->encoding;
                break;
            }
        }
        if (found == FT_ENCODING_NONE || FT_Select_Charmap(face, found) != 0) {
            FT_Done_Face(face);
            return false;
        }
        _encoding = found;
    }

    // 26.6 points, truncated; a size below 0 or past the largest one is
    // refused.
    const double points = static_cast<double>(fontSize) * 64.0 * Director::getInstance()->getContentScaleFactor();
    // A size of 24 at a content scale of 2 gives 24 * 64 * 2 = 3072, which is 48 pixels.
    const std::optional<FT_F26Dot6> charSize = checked::inRange<FT_F26Dot6>(points, 0, kMostCharSize);
    // The separate test for negative values catches those that truncation would turn into 0: a
    // size of -0.01 gives -0.64.
    if (!charSize || points < 0.0) {
        log("FontFreeType: the font size %g of \"%s\" cannot be set", static_cast<double>(fontSize),
            fontName.c_str());
        FT_Done_Face(face);
        return false;
    }
    // At 72 dots per inch one point is one pixel, so the size needs no further conversion.
    if (FT_Set_Char_Size(face, *charSize, *charSize, 72, 72) != 0) {
        FT_Done_Face(face);
        return false;
    }

    _fontRef = face;
    // The descender is negative below the baseline, so subtracting it adds the two parts: 1216 and
    // -320 give 1536, or 24 pixels.
    _lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    return true;
}

// Call it before createFontAtlas, which reads the set only when it makes the atlas. A null custom
// text counts as empty.
void FontFreeType::setGlyphSet(GlyphSet glyphs, const char* customGlyphs)
{
    _usedGlyphs = glyphs;
    if (glyphs == GlyphSet::CUSTOM)
        _customGlyphs = customGlyphs ? customGlyphs : "";
}

// Null stands for the dynamic set, which has no text. The custom pointer belongs to _customGlyphs
// and holds only until that text is set again.
const char* FontFreeType::getGlyphSetText() const
{
    switch (_usedGlyphs) {
    case GlyphSet::BASIC:
        return basicGlyphText().c_str();
    case GlyphSet::EXTENDED:
        return extendedGlyphText().c_str();
    case GlyphSet::CUSTOM:
        return _customGlyphs.c_str();
    default:
        return nullptr;
    }
}

// Makes the atlas once and returns the same one until the atlas calls forgetAtlas. With the
// dynamic set, or with text that does not convert, the atlas starts without prepared letters.
FontAtlas* FontFreeType::createFontAtlas()
{
    if (!_fontAtlas) {
        _fontAtlas = new (std::nothrow) FontAtlas(*this);
        if (_fontAtlas && _usedGlyphs != GlyphSet::DYNAMIC) {
            std::u32string utf32;
            const char* text = getGlyphSetText();
            if (text && TextUtils::UTF8ToUTF32(text, utf32))
                _fontAtlas->prepareLetterDefinitions(utf32);
        }
    }
    return _fontAtlas;
}

// Entry i is the shift between characters i - 1 and i, so the first is 0: "AVA" gives 0, then the
// pairs AV and VA. The caller frees the array with delete[]. Without a face letterCount is left
// untouched.
int* FontFreeType::getKerningForText(const std::u32string& text, int& letterCount) const
{
    if (!_fontRef)
        return nullptr;
    letterCount = static_cast<int>(text.size());
    if (letterCount == 0)
        return nullptr;
    int* sizes = new (std::nothrow) int[letterCount]();
    if (!sizes)
        return nullptr;
    if (FT_HAS_KERNING(_fontRef))
        for (int i = 1; i < letterCount; ++i)
            sizes[i] = getKerningForPair(text[i - 1], text[i]);
    return sizes;
}

int FontFreeType::getKerningForPair(char32_t firstChar, char32_t secondChar) const
{
    if (!_fontRef)
        return 0;
    const FT_UInt glyph1 = FT_Get_Char_Index(_fontRef, firstChar);
    // Index 0 is the font's missing glyph, which has no kerning of its own.
    if (!glyph1)
        return 0;
    const FT_UInt glyph2 = FT_Get_Char_Index(_fontRef, secondChar);
    if (!glyph2)
        return 0;
    FT_Vector kerning;
    if (FT_Get_Kerning(_fontRef, glyph1, glyph2, FT_KERNING_DEFAULT, &kerning) != 0)
        return 0;
    return static_cast<int>(kerning.x >> 6);
}

int FontFreeType::getFontAscender() const
{
    return _fontRef ? static_cast<int>(_fontRef->size->metrics.ascender >> 6) : 0;
}

// The string belongs to the face and dies with it, including at a shutdown of FreeType.
const char* FontFreeType::getFontFamily() const
{
    return _fontRef ? _fontRef->family_name : nullptr;
}

// Loads and renders the character, converts its metrics, brings the pixels to one byte each and,
// with an outline, blends border and fill into a new two-byte image. An empty glyph such as a
// space gives no pixels but keeps its advance, whereas an invalid one has an advance of 0.
unsigned char* FontFreeType::getGlyphBitmap(uint64_t theChar, long& outWidth, long& outHeight, Rect& outRect,
                                            int& xAdvance)
{
    // The bitmap's width and height are not reset here, so test the returned pointer before using
    // them.
    auto invalid = [&]() -> unsigned char* {
        outRect.size.width = 0;
        outRect.size.height = 0;
        xAdvance = 0;
        return nullptr;
    };

    if (!_fontRef)
        return invalid();
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    // Hinting fits a shape to the pixel grid of one size, while a distance field can be drawn at
    // many.
    if (_distanceFieldEnabled)
        flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Char(_fontRef, static_cast<FT_ULong>(theChar), flags) != 0)
        return invalid();

    const FT_GlyphSlot slot = _fontRef->glyph;
    const FT_Glyph_Metrics& metrics = slot->metrics;
    // Metrics are in 1/64 pixel with y pointing up. The rectangle's y points down, so a top
    // bearing of 1216 becomes -19.
    outRect.origin.x = static_cast<float>(metrics.horiBearingX >> 6);
    outRect.origin.y = static_cast<float>(-(metrics.horiBearingY >> 6));
    outRect.size.width = static_cast<float>(metrics.width >> 6);
    outRect.size.height = static_cast<float>(metrics.height >> 6);
    xAdvance = static_cast<int>(metrics.horiAdvance >> 6);

    outWidth = slot->bitmap.width;
    outHeight = slot->bitmap.rows;
    // This buffer belongs to the glyph slot, and the next character loaded into the face
    // overwrites it.
    unsigned char* ret = slot->bitmap.buffer;

    // Bitmaps that are not one byte a pixel, row after row, are converted.
    if (ret && outWidth > 0 && outHeight > 0 &&
        (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || slot->bitmap.pitch != static_cast<int>(slot->bitmap.width))) {
        FT_Bitmap converted;
        FT_Bitmap_Init(&converted);
        // An alignment of 1 packs the rows without padding, which the copies below and
        // copyGlyphToPage rely on.
        if (FT_Bitmap_Convert(s_ftLibrary, &slot->bitmap, &converted, 1) != 0 ||
            converted.pitch != static_cast<int>(converted.width)) {
            FT_Bitmap_Done(s_ftLibrary, &converted);
            return invalid();
        }
        // At least 2 levels, so that the division below never has a zero divisor.
        const int grays = converted.num_grays > 1 ? converted.num_grays : 2;
        // The font keeps the converted pixels, so the caller does not free them; the next
        // converted glyph replaces them.
        _grayBitmap.assign(converted.buffer, converted.buffer + static_cast<size_t>(converted.width) * converted.rows);
        // Stretches the levels to 0..255: with 2 levels 1 becomes 255, and with 16 levels 7
        // becomes 119.
        for (unsigned char& v : _grayBitmap)
            v = static_cast<unsigned char>(std::min(255, v * 255 / (grays - 1)));
        outWidth = converted.width;
        outHeight = converted.rows;
        FT_Bitmap_Done(s_ftLibrary, &converted);
        ret = _grayBitmap.data();
    }

    if (_outlineSize <= 0.f || outWidth < 1 || outHeight < 1)
        return ret;

    const long glyphBytes = outWidth * outHeight;
    // getOutlineBitmap loads the character again and overwrites the slot, so the fill has to be
    // saved first.
    auto* copyBitmap = new unsigned char[glyphBytes];
    std::memcpy(copyBitmap, ret, glyphBytes);

    FT_BBox bbox;
    unsigned char* outlineBitmap = getOutlineBitmap(theChar, bbox);
    if (!outlineBitmap) {
        delete[] copyBitmap;
        return invalid();
    }

    // Bounded: the rectangle holds FreeType's own metrics in whole pixels.
    const long glyphMinX = static_cast<long>(outRect.origin.x);
    const long glyphMaxX = glyphMinX + outWidth;
    // Back to y pointing up, to match the outline's box: with origin.y at -19 and 20 rows the
    // glyph spans -1 to 19.
    const long glyphMinY = -outHeight - static_cast<long>(outRect.origin.y);
    const long glyphMaxY = -static_cast<long>(outRect.origin.y);

    const long outlineMinX = bbox.xMin >> 6;
    const long outlineMaxX = bbox.xMax >> 6;
    const long outlineMinY = bbox.yMin >> 6;
    const long outlineMaxY = bbox.yMax >> 6;
    const long outlineWidth = outlineMaxX - outlineMinX;
    const long outlineHeight = outlineMaxY - outlineMinY;

    // The image covers both boxes. A glyph at x 1..13, y 0..19 with an outline at x -1..15, y
    // -2..21 gives 16 x 23 pixels, starting at x -1 with its top at 21.
    const long blendMinX = std::min(outlineMinX, glyphMinX);
    const long blendMaxY = std::max(outlineMaxY, glyphMaxY);
    const long blendWidth = std::max(outlineMaxX, glyphMaxX) - blendMinX;
    const long blendHeight = blendMaxY - std::min(outlineMinY, glyphMinY);

    outRect.origin.x = static_cast<float>(blendMinX);
    // Adding the outline's size keeps the glyph's own top: 2 - 21 = -19 in that example.
    outRect.origin.y = _outlineSize - blendMaxY;

    unsigned char* blendImage = nullptr;
    if (blendWidth > 0 && blendHeight > 0 && blendWidth * blendHeight <= kMaxOutlinePixels) {
        // Zeroed, so pixels that neither image covers stay empty. Byte 0 of a pixel holds the
        // outline and byte 1 the fill.
        blendImage = new unsigned char[blendWidth * blendHeight * 2]();
        long px = outlineMinX - blendMinX;
        long py = blendMaxY - outlineMaxY;
        for (long y = 0; y < outlineHeight; ++y)
            for (long x = 0; x < outlineWidth; ++x)
                blendImage[((py + y) * blendWidth + px + x) * 2] = outlineBitmap[y * outlineWidth + x];
        // In the example the fill starts at column 1 - (-1) = 2 and row 21 - 19 = 2 of the image.
        px = glyphMinX - blendMinX;
        py = blendMaxY - glyphMaxY;
        for (long y = 0; y < outHeight; ++y)
            for (long x = 0; x < outWidth; ++x)
                blendImage[((py + y) * blendWidth + px + x) * 2 + 1] = copyBitmap[y * outWidth + x];
    }

    outRect.size.width = static_cast<float>(blendWidth);
    outRect.size.height = static_cast<float>(blendHeight);
    outWidth = blendWidth;
    outHeight = blendHeight;
    delete[] outlineBitmap;
    delete[] copyBitmap;
    return blendImage;
}

// Strokes a copy of the glyph's outline and draws its outer border, filled, into a new buffer that
// the caller frees. The box comes back in 1/64 pixel relative to the glyph's origin, so the caller
// can line it up with the fill.
unsigned char* FontFreeType::getOutlineBitmap(uint64_t theChar, FT_BBox& bbox)
{
    if (!_fontRef || !_stroker)
        return nullptr;
    // Embedded bitmaps are skipped and nothing is rendered, as the stroker needs the vector
    // outline.
    if (FT_Load_Char(_fontRef, static_cast<FT_ULong>(theChar), FT_LOAD_NO_BITMAP) != 0)
        return nullptr;
    if (_fontRef->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return nullptr;

    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(_fontRef->glyph, &glyph) != 0)
        return nullptr;
    // The flags pick the outside border and let the stroked glyph replace the copy, so one
    // FT_Done_Glyph is enough afterwards.
    FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1);
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        FT_Done_Glyph(glyph);
        return nullptr;
    }

    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    // The box is rounded outwards to whole pixels, so the shifts by 6 lose nothing.
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bbox);
    const long width = (bbox.xMax - bbox.xMin) >> 6;
    const long rows = (bbox.yMax - bbox.yMin) >> 6;
    if (width < 0 || rows < 0 || width * rows > kMaxOutlinePixels) {
        FT_Done_Glyph(glyph);
        return nullptr;
    }

    // The extra byte gives an empty outline a real buffer too, because null means failure to the
    // caller.
    auto* buffer = new unsigned char[width * rows + 1]();
    if (width > 0 && rows > 0) {
        FT_Bitmap bmp;
        FT_Bitmap_Init(&bmp);
        bmp.buffer = buffer;
        bmp.width = static_cast<unsigned int>(width);
        bmp.rows = static_cast<unsigned int>(rows);
        // A positive pitch puts the top row first, the order in which getGlyphBitmap reads the
        // rows.
        bmp.pitch = static_cast<int>(width);
        bmp.pixel_mode = FT_PIXEL_MODE_GRAY;
        bmp.num_grays = 256;

        FT_Raster_Params params;
        std::memset(&params, 0, sizeof(params));
        params.source = outline;
        params.target = &bmp;
        params.flags = FT_RASTER_FLAG_AA;
        // Moves the box's lower left corner to 0, 0, where the bitmap begins. bbox itself keeps
        // the position from before the move.
        FT_Outline_Translate(outline, -bbox.xMin, -bbox.yMin);
        FT_Outline_Render(s_ftLibrary, outline, &params);
    }
    FT_Done_Glyph(glyph);
    return buffer;
}

// Takes over an outlined bitmap and frees it, so the caller must not use it afterwards. A plain
// bitmap stays with FreeType or _grayBitmap. The page needs two bytes a pixel with an outline and
// one without.
void FontFreeType::copyGlyphToPage(unsigned char* page, int x, int y, unsigned char* bitmap, long bitmapWidth,
                                   long bitmapHeight)
{
    const long pageW = FontAtlas::CacheTextureWidth;
    const long pageH = FontAtlas::CacheTextureHeight;
    // Rows and columns of a w x h image at (x, y) that lie on the page.
    auto clip = [&](long w, long h, long& i0, long& i1, long& j0, long& j1) {
        // With y = -3 the first three rows are skipped; with y = 500 and 20 rows only 12 fit on
        // the 512-pixel page. An image wholly outside gives an empty range, so nothing is written.
        i0 = std::max(0L, -static_cast<long>(y));
        i1 = std::min(h, pageH - y);
        j0 = std::max(0L, -static_cast<long>(x));
        j1 = std::min(w, pageW - x);
    };
    long i0, i1, j0, j1;

    if (_distanceFieldEnabled) {
        // Only what can land on the page goes into the field.
        const long fieldW = std::min(bitmapWidth, pageW);
        const long fieldH = std::min(bitmapHeight, pageH);
        std::vector<unsigned char> part;
        const unsigned char* source = bitmap;
        if (fieldW != bitmapWidth || fieldH != bitmapHeight) {
            // buildDistanceField takes rows without gaps, so a cropped glyph has to be repacked:
            // one 600 pixels wide keeps its first 512 columns.
            part.resize(static_cast<size_t>(fieldW * fieldH));
            for (long i = 0; i < fieldH; ++i)
                std::memcpy(part.data() + i * fieldW, bitmap + i * bitmapWidth, fieldW);
            source = part.data();
        }
        // The field is 3 pixels larger on each side, so x and y place the field's corner and the
        // glyph begins 3 pixels further in.
        const long w = fieldW + 2 * DistanceFieldSpread;
        const long h = fieldH + 2 * DistanceFieldSpread;
        unsigned char* field = buildDistanceField(source, static_cast<int>(fieldW), static_cast<int>(fieldH));
        clip(w, h, i0, i1, j0, j1);
        for (long i = i0; i < i1; ++i)
            for (long j = j0; j < j1; ++j)
                page[(y + i) * pageW + x + j] = field[i * w + j];
        delete[] field;
        if (isGlyphBitmapOwned())
            delete[] bitmap;
        return;
    }

    clip(bitmapWidth, bitmapHeight, i0, i1, j0, j1);
    if (_outlineSize > 0.f) {
        for (long i = i0; i < i1; ++i)
            for (long j = j0; j < j1; ++j) {
                const long src = (i * bitmapWidth + j) * 2;
                const long dst = ((y + i) * pageW + x + j) * 2;
                page[dst] = bitmap[src];
                page[dst + 1] = bitmap[src + 1];
            }
        delete[] bitmap;
        return;
    }
    for (long i = i0; i < i1; ++i)
        for (long j = j0; j < j1; ++j)
            page[(y + i) * pageW + x + j] = bitmap[i * bitmapWidth + j];
}

} // namespace veved2d
