/*
 * Packs glyph bitmaps into fixed-size page textures and remembers where each letter lies.
 * prepareLetterDefinitions picks the letters that have no definition yet, maps them to the font's
 * character codes, and copies their bitmaps into a memory copy of the current page, row by row.
 * The changed rows are then sent to the texture, and a full page is followed by a new one in the
 * next slot. Cursor, row height and page buffer last from call to call, so new text continues
 * where the last stopped. For fonts other than FontFreeType it does nothing.
 */
#include "engine/scene2d/text/FontAtlas.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/text/TextUtils.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/text/FontFreeType.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>

namespace veved2d {

const char* const FontAtlas::CMD_PURGE_FONTATLAS = "__cc_PURGE_FONTATLAS";
const char* const FontAtlas::CMD_RESET_FONTATLAS = "__cc_RESET_FONTATLAS";

namespace {

// One byte per pixel; outlined fonts need two, which createFirstPage allows for by doubling the
// size.
const int kPageBytesA8 = FontAtlas::CacheTextureWidth * FontAtlas::CacheTextureHeight;

// The caller owns the creation reference and has to release it once addTexture has taken its own.
Texture2D* makeAtlasPage(const unsigned char* data, int dataSize, bool outlined)
{
    auto* texture = new Texture2D();
    texture->initWithData(data, dataSize, outlined ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8,
                          FontAtlas::CacheTextureWidth, FontAtlas::CacheTextureHeight,
                          Size(FontAtlas::CacheTextureWidth, FontAtlas::CacheTextureHeight));
    return texture;
}

} // namespace

FontAtlas::FontAtlas(Font& theFont) : _font(&theFont)
{
    // Null for the other font kinds; the methods that need FreeType test this pointer first.
    _fontFreeType = dynamic_cast<FontFreeType*>(_font.get());
    if (_fontFreeType) {
        _lineHeight = static_cast<float>(_font->getFontMaxHeight());
        _fontAscender = _fontFreeType->getFontAscender();
        // One spare pixel on each side of a glyph, as half of this value is used for the offset
        // into the box.
        _letterEdgeExtend = 2;
        // The distance field is larger than the glyph by the spread on each side, and the letter's
        // box has to hold all of it.
        if (_fontFreeType->isDistanceFieldEnabled())
            _letterPadding = 2 * FontFreeType::DistanceFieldSpread;
    }
}

FontAtlas::~FontAtlas()
{
    // Has to come before _font.reset(), which may drop the last reference to the font that
    // _fontFreeType also points to.
    if (_fontFreeType)
        _fontFreeType->forgetAtlas(this);
    _font.reset();
    releaseTextures();
    delete[] _currentPageData;
}

void FontAtlas::releaseTextures()
{
    for (auto& page : _atlasTextures)
        page.second->release();
    _atlasTextures.clear();
}

// Pages, cursor and definitions have to go together: a definition left behind would point at a
// place on a page that no longer exists.
void FontAtlas::reset()
{
    releaseTextures();
    _currLineHeight = 0;
    _currentPage = 0;
    _currentPageOrigX = 0.f;
    _currentPageOrigY = 0.f;
    _letterDefinitions.clear();
    createFirstPage();
}

void FontAtlas::createFirstPage()
{
    delete[] _currentPageData;
    _currentPageData = nullptr;

    const bool outlined = _fontFreeType && _fontFreeType->getOutlineSize() > 0.f;
    _currentPageDataSize = kPageBytesA8;
    if (outlined) {
        _currentPageDataSize *= 2;
        // Done only for the first page ever made, as reset comes through here again: a line height
        // of 20 with an outline of 2 becomes 24 and stays 24.
        if (!_pagesCreated)
            _lineHeight += 2.f * _fontFreeType->getOutlineSize();
    }
    _pagesCreated = true;

    // The empty brackets zero the buffer, so the parts of the page without glyphs are transparent.
    _currentPageData = new unsigned char[_currentPageDataSize]();
    Texture2D* texture = makeAtlasPage(_currentPageData, _currentPageDataSize, outlined);
    addTexture(texture, 0);
    texture->release();
}

void FontAtlas::addLetterDefinition(char32_t utf32Char, const LetterDefinition& letterDefinition)
{
    _letterDefinitions[utf32Char] = letterDefinition;
}

bool FontAtlas::getLetterDefinition(char32_t utf32Char, LetterDefinition& letterDefinition) const
{
    auto it = _letterDefinitions.find(utf32Char);
    if (it == _letterDefinitions.end())
        return false;
    letterDefinition = it->second;
    // A letter can be known and still give false: it was looked up in the font and had neither
    // pixels nor an advance. The output is filled in that case too.
    return letterDefinition.validDefinition;
}

// Needs a FreeType font, which prepareLetterDefinitions checks before calling. The map is keyed by
// letter, so a letter that occurs several times in the text is rendered once.
void FontAtlas::collectNewCharacters(const std::u32string& utf32Text,
                                     std::unordered_map<unsigned int, unsigned int>& charCodeMap) const
{
    std::u32string newChars;
    if (_letterDefinitions.empty()) {
        newChars = utf32Text;
    } else {
        for (char32_t ch : utf32Text)
            if (_letterDefinitions.find(ch) == _letterDefinitions.end())
                newChars.push_back(ch);
    }
    if (newChars.empty())
        return;

    switch (_fontFreeType->getEncoding()) {
    case FT_ENCODING_UNICODE:
        for (char32_t ch : newChars)
            charCodeMap[ch] = ch;
        break;
    case FT_ENCODING_GB2312:
        mapToGB2312(newChars, charCodeMap);
        break;
    // Other encodings leave the map empty, and prepareLetterDefinitions then has nothing to do.
    default:
        break;
    }
}

void FontAtlas::mapToGB2312(const std::u32string& letters,
                            std::unordered_map<unsigned int, unsigned int>& charCodeMap) const
{
    const size_t count = letters.size();
    // Room for two bytes per letter. A first pass fills the buffer, a second one reads the codes
    // from it.
    std::vector<unsigned char> buffer(2 * count, 0);
    std::vector<bool> failed(count, false);

    std::u16string utf16;
    TextUtils::UTF32ToUTF16(letters, utf16);

    // Letter by letter, so that one that cannot be converted keeps the byte
    // positions of the ones after it.
    iconv_t cd = iconv_open("CP936", "UTF-16LE");
    size_t out = 0;
    size_t unit = 0;
    for (size_t i = 0; i < count; ++i) {
        // Letters above U+FFFF take a surrogate pair in UTF-16, so unit has to move by two to stay
        // in step with the text.
        const size_t units = (letters[i] > 0xFFFF) ? 2 : 1;
        const size_t width = letters[i] < 256 ? 1 : 2;
        bool ok = false;
        if (cd != reinterpret_cast<iconv_t>(-1) && unit + units <= utf16.size() && out < buffer.size()) {
            unsigned char in[4];
            for (size_t k = 0; k < units; ++k) {
                // Low byte first, to match the "UTF-16LE" given to iconv_open whatever the host's
                // byte order.
                in[2 * k] = static_cast<unsigned char>(utf16[unit + k] & 0xFF);
                in[2 * k + 1] = static_cast<unsigned char>(utf16[unit + k] >> 8);
            }
            char* inPtr = reinterpret_cast<char*>(in);
            size_t inLeft = 2 * units;
            char* outPtr = reinterpret_cast<char*>(buffer.data() + out);
            size_t outLeft = buffer.size() - out;
            // Puts the converter back into its initial state, so a letter that failed leaves
            // nothing behind for the next.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
            if (ok)
                out = buffer.size() - outLeft;
        }
        if (!ok) {
            failed[i] = true;
            // Leaves a gap of the same width as the second pass skips for a failed letter.
            out += width;
        }
        unit += units;
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);

    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        const unsigned int code = letters[i];
        if (failed[i]) {
            // A letter that cannot be converted is drawn as a question mark but stays stored under
            // its own code.
            charCodeMap[code] = '?';
            pos += code < 256 ? 1 : 2;
        } else if (code < 256) {
            charCodeMap[code] = code;
            pos += 1;
        } else {
            const unsigned int hi = pos < buffer.size() ? buffer[pos] : 0;
            const unsigned int lo = pos + 1 < buffer.size() ? buffer[pos + 1] : 0;
            // The first byte is the high one: B0 A1 (hex) becomes 0xB0A1, which is 45217.
            charCodeMap[code] = hi * 256 + lo;
            pos += 2;
        }
    }
}

bool FontAtlas::prepareLetterDefinitions(const std::u32string& utf32Text)
{
    if (!_fontFreeType)
        return false;
    if (!_currentPageData)
        createFirstPage();

    std::unordered_map<unsigned int, unsigned int> codeMap;
    collectNewCharacters(utf32Text, codeMap);
    // False also means that all the letters were known already, so it is no sign of an error.
    if (codeMap.empty())
        return false;

    const int pageW = CacheTextureWidth;
    const int pageH = CacheTextureHeight;
    const int halfPadding = _letterPadding / 2;
    const int halfExtend = _letterEdgeExtend / 2;
    const int padExtend = _letterPadding + _letterEdgeExtend;
    const float scaleFactor = Director::getInstance()->getContentScaleFactor();
    const bool outlined = _fontFreeType->getOutlineSize() > 0.f;
    const int rowBytes = outlined ? 2 * pageW : pageW;
    // The page cursor and line height stay within the page plus one glyph
    // (at most 4096 pixels, the font's largest size): their int casts below
    // are bounded.
    float startY = _currentPageOrigY;

    for (const auto& entry : codeMap) {
        long bitmapWidth = 0;
        long bitmapHeight = 0;
        Rect rect;
        LetterDefinition def;
        unsigned char* bitmap =
            _fontFreeType->getGlyphBitmap(entry.second, bitmapWidth, bitmapHeight, rect, def.xAdvance);

        if (bitmap && bitmapWidth > 0 && bitmapHeight > 0) {
            def.validDefinition = true;
            // The box grows by padding and extension, and the offsets move back by half of each,
            // so the glyph keeps its place. With a width of 10, no padding and an extension of 2,
            // the box is 12 wide and starts one pixel further left.
            def.width = rect.size.width + padExtend;
            def.height = rect.size.height + padExtend;
            def.offsetX = rect.origin.x - halfPadding - halfExtend;
            def.offsetY = _fontAscender + rect.origin.y - halfPadding - halfExtend;

            if (_currentPageOrigX + def.width > pageW) {
                _currentPageOrigY += _currLineHeight;
                _currLineHeight = 0;
                _currentPageOrigX = 0.f;
                // Tested with the font's line height, not this glyph's own, so a row is begun only
                // if a usual line still fits.
                if (_currentPageOrigY + _lineHeight + padExtend >= pageH) {
                    const int start = static_cast<int>(startY);
                    // The finished page has to be sent before the buffer is cleared for the next
                    // one. Rows above startY were sent by earlier calls.
                    if (start < pageH)
                        getTexture(_currentPage)->updateSubImage(_currentPageData + rowBytes * start, 0, start,
                                                                 pageW, pageH - start);
                    startY = 0.f;
                    _currentPageOrigY = 0.f;
                    std::memset(_currentPageData, 0, _currentPageDataSize);
                    _currentPage++;
                    Texture2D* texture = makeAtlasPage(_currentPageData, _currentPageDataSize, outlined);
                    // A new page takes over the current filter setting; the set methods reach only
                    // the pages that exist when they are called.
                    if (_antialiasEnabled)
                        texture->setAntiAliasTexParameters();
                    else
                        texture->setAliasTexParameters();
                    addTexture(texture, _currentPage);
                    texture->release();
                }
            }

            // The tallest glyph decides how far the cursor moves down at the next row break.
            _currLineHeight = std::max(_currLineHeight, static_cast<int>(bitmapHeight) + padExtend);

            // A box that does not fit the page is cut at its edges.
            const float roomX = pageW - _currentPageOrigX;
            const float roomY = pageH - _currentPageOrigY;
            if (def.width > roomX || def.height > roomY) {
                log("FontAtlas: the glyph of U+%04X (%.0f x %.0f) is clipped to the page", entry.first,
                    def.width, def.height);
                def.width = std::min(def.width, roomX);
                def.height = std::min(def.height, roomY);
            }

            _fontFreeType->copyGlyphToPage(_currentPageData, static_cast<int>(halfExtend + _currentPageOrigX),
                                           static_cast<int>(halfExtend + _currentPageOrigY), bitmap, bitmapWidth,
                                           bitmapHeight);

            def.U = _currentPageOrigX;
            def.V = _currentPageOrigY;
            def.textureID = _currentPage;
            // Leaves a pixel between neighbours. This has to come before the division below, as
            // the cursor counts page pixels and not points.
            _currentPageOrigX += def.width + 1;

            // From pixels to points: with a scale factor of 2, a U of 100 is stored as 50.
            def.width /= scaleFactor;
            def.height /= scaleFactor;
            def.U /= scaleFactor;
            def.V /= scaleFactor;
        } else {
            // A bitmap without area is not copied to the page, so it is freed here, but only when
            // the font has handed over its ownership.
            if (bitmap && _fontFreeType->isGlyphBitmapOwned())
                delete[] bitmap;
            // A space has no pixels but an advance, so it counts as valid and takes part in the
            // layout.
            def.validDefinition = def.xAdvance != 0;
            def.U = def.V = def.width = def.height = def.offsetX = def.offsetY = 0.f;
            def.textureID = 0;
            _currentPageOrigX += 1;
        }
        // Stored even when invalid, so that collectNewCharacters does not ask the font for the
        // same letter again.
        _letterDefinitions[entry.first] = def;
    }

    const int start = static_cast<int>(startY);
    // Counts from the row where this call began to the bottom of the current one: from 30, with
    // the cursor at 60 and a row height of 20, that is 50 rows. The limit keeps the upload on the
    // page.
    const int rows = std::min(static_cast<int>(_currLineHeight + (_currentPageOrigY - startY)), pageH - start);
    if (rows > 0)
        getTexture(_currentPage)->updateSubImage(_currentPageData + rowBytes * start, 0, start, pageW, rows);
    return true;
}

void FontAtlas::addTexture(Texture2D* texture, int slot)
{
    // Retained before the old texture is released, so putting the same texture into its slot again
    // cannot destroy it.
    texture->retain();
    auto it = _atlasTextures.find(slot);
    if (it != _atlasTextures.end()) {
        it->second->release();
        it->second = texture;
    } else {
        _atlasTextures.emplace(slot, texture);
    }
}

Texture2D* FontAtlas::getTexture(int slot) const
{
    auto it = _atlasTextures.find(slot);
    return it == _atlasTextures.end() ? nullptr : it->second;
}

std::string FontAtlas::getFontName() const
{
    if (!_fontFreeType)
        return std::string();
    const std::string& name = _fontFreeType->getFontName();
    size_t cut = name.rfind('/');
    // Backslashes are looked for only when there is no slash. "fonts/a.ttf" gives "a.ttf", and a
    // name without either is returned whole.
    if (cut == std::string::npos)
        cut = name.rfind('\\');
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

void FontAtlas::scaleLetterDefinitions(float scaleFactor)
{
    for (auto& entry : _letterDefinitions) {
        LetterDefinition& def = entry.second;
        def.width *= scaleFactor;
        def.height *= scaleFactor;
        def.offsetX *= scaleFactor;
        def.offsetY *= scaleFactor;
        // Bounded: the shrinking layout scales by less than 1.
        def.xAdvance = static_cast<int32_t>(def.xAdvance * scaleFactor);
    }
}

void FontAtlas::setAliasTexParameters()
{
    // Nothing to do when the mode is already set, which spares the calls on all pages.
    if (!_antialiasEnabled)
        return;
    _antialiasEnabled = false;
    for (auto& page : _atlasTextures)
        page.second->setAliasTexParameters();
}

void FontAtlas::setAntiAliasTexParameters()
{
    if (_antialiasEnabled)
        return;
    _antialiasEnabled = true;
    for (auto& page : _atlasTextures)
        page.second->setAntiAliasTexParameters();
}

void FontAtlas::purgeTextures()
{
    if (!_fontFreeType)
        return;
    // The reset comes before the events, so listeners already find the atlas with one empty page
    // and no definitions, and may ask for their letters again.
    reset();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchCustomEvent(CMD_PURGE_FONTATLAS, this);
    dispatcher->dispatchCustomEvent(CMD_RESET_FONTATLAS, this);
}

void FontAtlas::onRendererRecreated(EventCustom* /*event*/)
{
    purgeTextures();
}

} // namespace veved2d
