/*
 * Renders text into a bitmap of one coverage byte per pixel, with fontconfig finding the font
 * files and FreeType loading the glyphs. drawText() leads the way: it decodes the text, has
 * sizeWithText() break it into lines, places the block by its alignment, prepares the bitmap and
 * draws the lines. Layout and drawing share the stored text and line list, whose entries are
 * offsets into that text. They also share the current face, its pixel size and a cache of advances
 * that holds for that pair alone. Except in the shrinking overflow mode, the font is the one
 * chosen by an earlier setFont().
 */
#include "engine/platform/BitmapDC.h"

#include "engine/base/Log.h"
#include "engine/base/text/TextUtils.h"
#include "engine/platform/files/FileUtils.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace veved2d {

namespace bitmapdc_detail {

// Text bitmaps become textures: past these, no texture could hold them, and a
// font size or box from a scene file could ask for gigabytes.
constexpr int kMaxBitmapSide = 16384;
// At one byte per pixel this is 64 MiB. A bitmap of the full 16384 width can therefore be at most
// 4096 high.
constexpr long long kMaxBitmapPixels = 8192LL * 8192LL;
constexpr int kMaxPixelSize = 4096;
// Missing faces remembered by one drawing context.
constexpr std::size_t kMaxMissingFaces = 256;

// The file and face index fontconfig chooses for the family. With
// exactFamily the chosen font must carry that family or full name, so that
// an unknown name is not silently replaced by another face.
bool findFontFile(const std::string& family, bool bold, bool exactFamily, std::string& file, int& index)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // fontconfig expects both substitutions before a match: the first applies the configuration's
    // rules, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;

    // FcFontMatch returns the nearest font, even for an unknown family. Without exactFamily that
    // is accepted, and the name loops below do nothing.
    bool found = !exactFamily;
    const FcChar8* name = nullptr;
    const auto* wanted = reinterpret_cast<const FcChar8*>(family.c_str());
    for (const char* object : {FC_FAMILY, FC_FULLNAME}) {
        // A font can carry several names, for instance one per language, so each index is tried
        // until the pattern has no more.
        for (int i = 0; !found && FcPatternGetString(match, object, i, const_cast<FcChar8**>(&name)) == FcResultMatch;
             ++i)
            found = FcStrCmpIgnoreCase(name, wanted) == 0;
    }

    const FcChar8* path = nullptr;
    if (found && FcPatternGetString(match, FC_FILE, 0, const_cast<FcChar8**>(&path)) == FcResultMatch && path) {
        file = reinterpret_cast<const char*>(path);
        // The index tells the faces of a collection file apart; a match without one means the
        // first face.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
    } else {
        found = false;
    }
    // The path and name pointers belong to the match, so it is destroyed only after the path was
    // copied into file.
    FcPatternDestroy(match);
    return found;
}

// The face name a font name selects: a ".ttf" file's name without folder
// and extension, else the part after the last "/".
std::string faceNameOf(const std::string& fontName, bool isFontFile)
{
    const size_t slash = fontName.find_last_of('/');
    std::string face = slash == std::string::npos ? fontName : fontName.substr(slash + 1);
    if (isFontFile) {
        // Only the last extension goes: "fonts/my.bold.ttf" gives "my.bold".
        const size_t dot = face.find_last_of('.');
        if (dot != std::string::npos)
            face.erase(dot);
    }
    return face;
}

bool isWrapSpace(char32_t ch)
{
    return ch == U' ' || ch == U'\t';
}

bool isLineBreak(char32_t ch)
{
    return ch == U'\n' || ch == U'\r';
}

// Coverage c drawn over the coverage already there, as white over black.
void blendCoverage(uint8_t& dst, unsigned c)
{
    // The result cannot pass 255 as long as c is at most 255. For dst 128 and c 128 it adds 128 *
    // 127 / 255 = 63, giving 191.
    dst = static_cast<uint8_t>(dst + c * (255u - dst) / 255u);
}

} // namespace bitmapdc_detail

BitmapDC::BitmapDC()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        log("BitmapDC::BitmapDC: FreeType could not be started");
        // Without a library openFace() returns null, so there is no face: widths and line heights
        // are 0 and nothing is drawn.
        return;
    }
    _library = library;
    _font = defaultFace();
    applyPixelSize();
}

BitmapDC::~BitmapDC()
{
    _hasBitmap = false;
    _bitmap = Bitmap();
    // The order matters: this frees a custom face, then the default face goes, and the library
    // last, because FT_Done_FreeType also destroys the faces still open in it.
    removeCustomFont();
    if (_defaultFace)
        FT_Done_Face(_defaultFace);
    if (_library)
        FT_Done_FreeType(_library);
}

// Tries the font file first, then asks fontconfig for the name. A description without a name
// accepts whatever sans-serif resolves to, while a named one must match exactly. The weight counts
// only in the fontconfig search. The caller owns the returned face; null means that neither way
// worked.
FT_FaceRec_* BitmapDC::openFace(const FontDescription& description)
{
    if (!_library)
        return nullptr;
    FT_Face face = nullptr;
    if (!description.filePath.empty()
        && FT_New_Face(_library, description.filePath.c_str(), 0, &face) == 0)
        return face;

    std::string file;
    int index = 0;
    const bool exact = !description.faceName.empty();
    const std::string family = exact ? description.faceName : std::string("sans-serif");
    if (!bitmapdc_detail::findFontFile(family, description.weight >= 700, exact, file, index))
        return nullptr;
    if (FT_New_Face(_library, file.c_str(), index, &face) != 0)
        return nullptr;
    return face;
}

FT_FaceRec_* BitmapDC::defaultFace()
{
    // A failure is remembered as well, so the search and its log line happen once per object.
    if (!_defaultFaceTried) {
        _defaultFaceTried = true;
        _defaultFace = openFace(FontDescription());
        if (!_defaultFace)
            log("BitmapDC: no default font face found");
    }
    return _defaultFace;
}

// Takes over the face and frees the one before, unless that is the shared default face or the same
// face again. The cached advances are in pixels of the old face and size, so they go too. Callers
// follow with applyPixelSize(), since the description alone does not change the face's size.
void BitmapDC::useFace(FT_FaceRec_* face, const FontDescription& description)
{
    if (_font && _font != _defaultFace && _font != face)
        FT_Done_Face(_font);
    _font = face;
    _description = description;
    _advances.clear();
}

bool BitmapDC::applyPixelSize()
{
    // A width of 0 tells FreeType to use the height for both. The call can fail for a face with
    // fixed bitmap sizes that lacks the wanted one.
    return _font && FT_Set_Pixel_Sizes(_font, 0, static_cast<FT_UInt>(_description.pixelSize)) == 0;
}

// Returns true when the wanted font is in use and false when the default face stands in for it.
// The outcome of the last request and the set of missing fonts spare repeated searches.
bool BitmapDC::setFont(const std::string& fontName, int fontSize, bool bold)
{
    FontDescription description;
    if (!fontName.empty()) {
        const bool isFontFile = FileUtils::getInstance()->getFileExtension(fontName) == ".ttf";
        if (isFontFile)
            description.filePath = FileUtils::getInstance()->fullPathForFilename(fontName);
        description.faceName = bitmapdc_detail::faceNameOf(fontName, isFontFile);
    }
    if (fontSize != 0) {
        // The sign is dropped, so -24 and 24 ask for the same size, and 0 keeps the description's
        // default. Widening first keeps the smallest int from overflowing when negated.
        const long long size = std::llabs(static_cast<long long>(fontSize));
        if (size > bitmapdc_detail::kMaxPixelSize)
            log("BitmapDC::setFont: font size %d is over the limit of %d", fontSize, bitmapdc_detail::kMaxPixelSize);
        description.pixelSize = static_cast<int>(std::min<long long>(size, bitmapdc_detail::kMaxPixelSize));
    }
    description.weight = bold ? 700 : 400;

    // True after this call only if this call is the one that recorded the font as missing.
    _newlyMissing = false;
    // Compared with the request and not with _description, which after a fallback describes the
    // default face. A repeated request for a missing font thus returns false at once.
    if (_font && _hasRequest && description == _requested)
        return _requestFound;

    // Size and weight are part of the key, so a font missing at one size is looked for again at
    // another. The line breaks keep the fields apart.
    const std::string key = description.faceName + '\n' + description.filePath + '\n'
        + std::to_string(description.pixelSize) + '\n' + std::to_string(description.weight);
    const bool knownMissing = _missing.count(key) != 0;
    // Has to come before the request is stored, because it clears _hasRequest.
    removeCustomFont();
    _requested = description;
    _hasRequest = true;
    _requestFound = false;
    if (!knownMissing) {
        if (!description.filePath.empty())
            _fontFilePath = description.filePath;
        // The plain default uses the shared face instead of opening it a second time. Bold without
        // a name still goes through openFace() to find a bold sans-serif.
        const bool isDefault = description.faceName.empty() && !bold;
        FT_Face face = isDefault ? defaultFace() : openFace(description);
        if (face) {
            useFace(face, description);
            if (applyPixelSize()) {
                _requestFound = true;
                return true;
            }
        }
        // Names come from the game: the record is bounded, and starts
        // again when full.
        if (_missing.size() >= bitmapdc_detail::kMaxMissingFaces)
            _missing.clear();
        _missing.insert(key);
        _newlyMissing = true;
    }

    // The default face at the wanted size stands in.
    _fontFilePath.clear();
    FontDescription fallback;
    fallback.pixelSize = description.pixelSize;
    useFace(defaultFace(), fallback);
    // If the default face refuses the wanted size too, it goes back to the default description's
    // size.
    if (!applyPixelSize()) {
        _description = FontDescription();
        applyPixelSize();
    }
    return false;
}

void BitmapDC::removeCustomFont()
{
    _hasRequest = false;
    // The default face at another size or weight counts as custom too, and is reset. Clearing
    // _hasRequest makes the next setFont() choose again, while the record of missing fonts is
    // kept.
    if (_font != _defaultFace || !(_description == FontDescription())) {
        useFace(defaultFace(), FontDescription());
        applyPixelSize();
    }
    _fontFilePath.clear();
}

bool BitmapDC::prepareBitmap(int width, int height)
{
    _hasBitmap = false;
    _bitmap = Bitmap();
    // An empty size is not a failure: the result is true but there is no bitmap, so callers also
    // have to look at _hasBitmap.
    if (width <= 0 || height <= 0)
        return true;
    if (width > bitmapdc_detail::kMaxBitmapSide || height > bitmapdc_detail::kMaxBitmapSide ||
        static_cast<long long>(width) * height > bitmapdc_detail::kMaxBitmapPixels) {
        log("BitmapDC::prepareBitmap: a %d x %d bitmap is over the limit", width, height);
        return false;
    }
    try {
        // Zero is no coverage, the state that blendCoverage() builds on.
        _bitmap.coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        log("BitmapDC::prepareBitmap: no memory for a %d x %d bitmap", width, height);
        return false;
    }
    // The size and the flag are set only once the memory is there, so a failed call leaves an
    // empty bitmap.
    _bitmap.width = width;
    _bitmap.height = height;
    _hasBitmap = true;
    return true;
}

int BitmapDC::advanceOf(char32_t ch)
{
    // Control characters take no room, so a line break inside single-line text adds no width.
    if (!_font || ch < 0x20 || ch == 0x7F)
        return 0;
    const auto cached = _advances.find(ch);
    if (cached != _advances.end())
        return cached->second;
    int advance = 0;
    const FT_UInt glyph = FT_Get_Char_Index(_font, ch);
    // Advances are in 1/64 pixel; adding 32 rounds to the nearest pixel, so 544 (8.5) gives 9 and
    // 543 gives 8. A glyph that fails to load is cached with width 0.
    if (FT_Load_Glyph(_font, glyph, FT_LOAD_DEFAULT) == 0)
        advance = static_cast<int>((_font->glyph->advance.x + 32) >> 6);
    _advances.emplace(ch, advance);
    return advance;
}

// Sums the advances of _text from begin up to but not including end. drawLines() moves its pen by
// the same rounded advances, so measured and drawn widths agree.
int BitmapDC::widthOf(size_t begin, size_t end)
{
    int width = 0;
    for (size_t i = begin; i < end; ++i)
        width += advanceOf(_text[i]);
    return width;
}

int BitmapDC::lineHeight() const
{
    if (!_font)
        return 0;
    const FT_Size_Metrics& metrics = _font->size->metrics;
    // Both parts are rounded up to whole pixels, and the descender is negative below the baseline.
    // An ascender of 1190 gives 19 and a descender of -300 gives 5, so the line is 24 high.
    const long ascent = (metrics.ascender + 63) >> 6;
    const long descent = (-metrics.descender + 63) >> 6;
    return static_cast<int>(ascent + descent);
}

// Appends the lines of one paragraph to _lines, at least one even for an empty range, which is how
// blank lines get their height. With 10-pixel characters and a limit of 50, "aaa bbb ccc" becomes
// three lines of width 30.
void BitmapDC::layoutParagraph(size_t begin, size_t end, unsigned flags, int widthLimit)
{
    if (!(flags & FORMAT_WORD_BREAK) || (flags & FORMAT_SINGLE_LINE) || widthLimit <= 0) {
        _lines.push_back({begin, end, widthOf(begin, end)});
        return;
    }

    // Greedy wrap over units that do not break: a word, a run of spaces or
    // one CJK character. A line never ends in the spaces it wrapped at.
    size_t lineBegin = begin;
    // contentEnd and contentWidth stop after the last word, while lineWidth also counts the spaces
    // after it. A wrap uses the first two, which drops those spaces.
    size_t contentEnd = begin;
    int lineWidth = 0;
    int contentWidth = 0;
    size_t i = begin;
    while (i < end) {
        size_t j = i + 1;
        const bool space = bitmapdc_detail::isWrapSpace(_text[i]);
        if (space) {
            while (j < end && bitmapdc_detail::isWrapSpace(_text[j]))
                ++j;
        } else if (!TextUtils::isCjkCharacter(_text[i])) {
            while (j < end && !bitmapdc_detail::isWrapSpace(_text[j]) && !TextUtils::isCjkCharacter(_text[j]))
                ++j;
        }
        const int unitWidth = widthOf(i, j);
        if (!space) {
            // The first test keeps a line from being closed before it has content. A single word
            // wider than the limit is therefore not split, but gets an overlong line.
            if (contentEnd > lineBegin && lineWidth + unitWidth > widthLimit) {
                _lines.push_back({lineBegin, contentEnd, contentWidth});
                lineBegin = i;
                lineWidth = 0;
            }
            lineWidth += unitWidth;
            contentEnd = j;
            contentWidth = lineWidth;
        } else {
            lineWidth += unitWidth;
        }
        i = j;
    }
    // The last line runs to the paragraph's end, so its trailing spaces stay and count in its
    // width.
    _lines.push_back({lineBegin, end, lineWidth});
}

void BitmapDC::layout(const std::u32string& text, unsigned flags, int widthLimit, int& outWidth, int& outHeight)
{
    // Kept as a copy because the lines hold offsets into it, which drawLines() reads later.
    _text = text;
    _lines.clear();
    if (flags & FORMAT_SINGLE_LINE) {
        layoutParagraph(0, _text.size(), flags, widthLimit);
    } else {
        size_t begin = 0;
        // The test includes the end so that empty text still yields one empty line. "a\n\nb" gives
        // three lines, the middle one empty.
        while (begin <= _text.size()) {
            size_t end = begin;
            while (end < _text.size() && !bitmapdc_detail::isLineBreak(_text[end]))
                ++end;
            layoutParagraph(begin, end, flags, widthLimit);
            if (end == _text.size())
                break;
            // "\r\n" is one break.
            size_t next = end + 1;
            if (_text[end] == U'\r' && next < _text.size() && _text[next] == U'\n')
                ++next;
            // A break at the very end starts no further line.
            if (next == _text.size())
                break;
            begin = next;
        }
    }
    outWidth = 0;
    for (const Line& line : _lines)
        outWidth = std::max(outWidth, line.width);
    outHeight = static_cast<int>(_lines.size()) * lineHeight();
}

void BitmapDC::sizeWithText(const std::u32string& text, unsigned flags, const std::string& fontName, int fontSize,
                            int widthLimit, int heightLimit, bool /*enableWrap*/, int overflow, int& outWidth,
                            int& outHeight)
{
    outWidth = 0;
    outHeight = 0;
    _text.clear();
    _lines.clear();
    if (text.empty())
        return;
    const int limit = widthLimit > 0 ? widthLimit : 0;
    // In this mode the font is chosen again one size smaller until the text fits or size 1 is
    // reached, and the last choice stays set for the drawing. In the other modes fontName and
    // fontSize are not used.
    if (overflow == 2) {
        // Limits of 0 or less do not bound the size.
        for (int size = fontSize;; --size) {
            setFont(fontName, size, false);
            layout(text, flags, limit, outWidth, outHeight);
            // Wrapping alone may not keep the limit, because a long word is not split; this makes
            // the font shrink for it.
            const bool tooWide = widthLimit > 0 && outWidth > widthLimit;
            const bool tooHigh = heightLimit > 0 && outHeight > heightLimit;
            if (!(tooWide || tooHigh) || size <= 1)
                break;
        }
        return;
    }
    layout(text, flags, limit, outWidth, outHeight);
}

void BitmapDC::drawLines(int rectX, int rectY, int rectW, int rectH, unsigned flags)
{
    if (!_font || !_hasBitmap)
        return;
    int clipLeft = 0;
    int clipTop = 0;
    int clipRight = _bitmap.width;
    int clipBottom = _bitmap.height;
    // FORMAT_NO_CLIP lifts only the rectangle's limits. The bitmap's own edges still apply, which
    // keeps the writes below inside the coverage buffer.
    if (!(flags & FORMAT_NO_CLIP)) {
        clipLeft = std::max(clipLeft, rectX);
        clipTop = std::max(clipTop, rectY);
        clipRight = std::min(clipRight, rectX + rectW);
        clipBottom = std::min(clipBottom, rectY + rectH);
    }

    const int height = lineHeight();
    const int ascent = static_cast<int>((_font->size->metrics.ascender + 63) >> 6);
    // A large glyph is mostly empty or fully covered: runs of either are
    // skipped or filled a block at a time.
    constexpr long long kRun = 256;
    unsigned char none[kRun];
    unsigned char full[kRun];
    std::memset(none, 0, sizeof none);
    std::memset(full, 255, sizeof full);
    for (size_t n = 0; n < _lines.size(); ++n) {
        const Line& line = _lines[n];
        // Each line is aligned on its own within the rectangle: a 60-pixel line in a width of 100
        // starts at 40 when right-aligned and at 20 when centred.
        int penX = rectX;
        if (flags & FORMAT_RIGHT)
            penX = rectX + rectW - line.width;
        else if (flags & FORMAT_CENTER)
            penX = rectX + (rectW - line.width) / 2;
        const int baseline = rectY + static_cast<int>(n) * height + ascent;

        for (size_t i = line.begin; i < line.end; ++i) {
            // Past the right edge nothing more of the line shows.
            if (penX >= clipRight)
                break;
            const char32_t ch = _text[i];
            // Looked up before the glyph is rendered: on a cache miss advanceOf() loads a glyph
            // into the same slot and would replace the rendered one.
            const int advance = advanceOf(ch);
            // Control characters are skipped, but others with no advance, such as combining marks,
            // are still drawn.
            if (advance == 0 && ch < 0x20)
                continue;
            if (FT_Load_Char(_font, ch, FT_LOAD_RENDER) == 0) {
                const FT_GlyphSlot slot = _font->glyph;
                const FT_Bitmap& glyph = slot->bitmap;
                const int left = penX + slot->bitmap_left;
                // bitmap_top counts upward from the baseline while y grows downward. A baseline of
                // 19 and a bitmap_top of 14 put the first row at 5.
                const int top = baseline - slot->bitmap_top;
                const bool mono = glyph.pixel_mode == FT_PIXEL_MODE_MONO;
                const bool gray = glyph.pixel_mode == FT_PIXEL_MODE_GRAY;
                // The glyph's columns inside the clip, walked a row at a time.
                const long long firstCol = std::max(0LL, static_cast<long long>(clipLeft) - left);
                const long long endCol = std::min(static_cast<long long>(glyph.width),
                                                  static_cast<long long>(clipRight) - left);
                // Glyphs in other pixel formats, or wholly outside the clip sideways, get no rows
                // but still move the pen.
                const unsigned rows = (mono || gray) && firstCol < endCol ? glyph.rows : 0u;
                for (unsigned row = 0; row < rows; ++row) {
                    const int y = top + static_cast<int>(row);
                    if (y < clipTop || y >= clipBottom)
                        continue;
                    // pitch is the distance in bytes between rows and can differ from the width.
                    const unsigned char* src = glyph.buffer + static_cast<ptrdiff_t>(row) * glyph.pitch;
                    uint8_t* out = _bitmap.coverage.data() + static_cast<size_t>(y) * _bitmap.width
                        + static_cast<size_t>(left + firstCol);
                    for (long long col = firstCol; col < endCol;) {
                        const long long run = std::min(kRun, endCol - col);
                        const auto bytes = static_cast<size_t>(run);
                        // The block tests need one byte per pixel, so they are for gray glyphs
                        // only; a mono row packs eight pixels into a byte.
                        if (gray && std::memcmp(src + col, none, bytes) == 0) {
                            // nothing to draw
                        } else if (gray && std::memcmp(src + col, full, bytes) == 0) {
                            // Equal to blending each pixel, since full coverage over any value
                            // gives 255.
                            std::memset(out, 255, bytes);
                        } else {
                            for (long long k = 0; k < run; ++k) {
                                const auto at = static_cast<unsigned>(col + k);
                                // Mono pixels start at the highest bit: column 10 is in byte 1
                                // under the mask 0x20.
                                const unsigned c = mono ? ((src[at >> 3] & (0x80 >> (at & 7))) ? 255u : 0u) : src[at];
                                if (c)
                                    bitmapdc_detail::blendCoverage(out[k], c);
                            }
                        }
                        col += run;
                        out += run;
                    }
                }
            }
            penX += advance;
        }
    }
}

// width and height go in as limits, where 0 or less means none, and come out as the bitmap's size.
// Returns the height of all lines, or 0 when nothing was drawn. For empty or invalid text it
// returns before the bitmap is touched, so an earlier one stays.
int BitmapDC::drawText(const std::string& text, int& width, int& height, int align, const std::string& fontName,
                       int fontSize, bool enableWrap, int overflow)
{
    if (text.empty())
        return 0;
    std::u32string text32;
    if (!TextUtils::UTF8ToUTF32(text, text32)) {
        log("BitmapDC::drawText: the text is not valid UTF-8");
        return 0;
    }

    // The low four bits align sideways (2 right, 3 centre) and the next four vertically (2 bottom,
    // 3 middle); other values mean left and top. 0x32 is middle right.
    const int hAlign = align & 0x0F;
    const int vAlign = (align >> 4) & 0x0F;
    unsigned flags = FORMAT_WORD_BREAK;
    // Without wrapping, line breaks in the text do not start new lines either.
    if (!enableWrap)
        flags |= FORMAT_SINGLE_LINE;
    if (hAlign == 2)
        flags |= FORMAT_RIGHT;
    else if (hAlign == 3)
        flags |= FORMAT_CENTER;

    int newWidth = 0;
    int newHeight = 0;
    sizeWithText(text32, flags, fontName, fontSize, width, height, enableWrap, overflow, newWidth, newHeight);

    int rectX = 0;
    int rectY = 0;
    int rectW = 0;
    int rectH = 0;
    // The rectangle is as wide as the text and is moved within the bitmap. Text 120 wide in a
    // width of 200 starts at 80 for right and at 40 for centre.
    if (width > 0) {
        rectW = newWidth;
        if (newWidth < width && hAlign == 2)
            rectX = width - newWidth;
        else if (newWidth < width && hAlign == 3)
            rectX = (width - newWidth) / 2;
    }
    if (height > 0) {
        // Text that is too high starts at the top whatever the vertical alignment, and the clip
        // stays on to cut its lower part. Text 60 high in a height of 100 starts at 40 for bottom
        // and at 20 for middle.
        if (height < newHeight) {
            rectH = height;
        } else {
            rectH = newHeight;
            flags |= FORMAT_NO_CLIP;
            if (vAlign == 2)
                rectY = height - newHeight;
            else if (vAlign == 3)
                rectY = (height - newHeight) / 2;
        }
    } else {
        height = newHeight;
        rectH = newHeight;
        flags |= FORMAT_NO_CLIP;
    }
    // Without a width the bitmap takes both sides from the text, so a given height is replaced as
    // well.
    if (width <= 0) {
        width = newWidth;
        height = newHeight;
        rectX = 0;
        rectY = 0;
        rectW = newWidth;
        rectH = newHeight;
    }

    // A bitmap over the limit is cut to it: the text is clipped at the
    // edge, as a text taller than its height is.
    if (width > bitmapdc_detail::kMaxBitmapSide || height > bitmapdc_detail::kMaxBitmapSide
        || static_cast<long long>(width) * height > bitmapdc_detail::kMaxBitmapPixels) {
        log("BitmapDC::drawText: a %d x %d bitmap is cut to the limit", width, height);
        width = std::min(width, bitmapdc_detail::kMaxBitmapSide);
        height = std::min(height, bitmapdc_detail::kMaxBitmapSide);
        // The width is kept and the height gives way: 16384 x 16384 becomes 16384 x 4096.
        if (static_cast<long long>(width) * height > bitmapdc_detail::kMaxBitmapPixels)
            height = static_cast<int>(bitmapdc_detail::kMaxBitmapPixels / width);
    }
    if (!prepareBitmap(width, height) || !_hasBitmap || !_font)
        return 0;
    drawLines(rectX, rectY, rectW, rectH, flags);
    // Counts every line, so the result can exceed the bitmap's height when the text was cut.
    return static_cast<int>(_lines.size()) * lineHeight();
}

} // namespace veved2d
