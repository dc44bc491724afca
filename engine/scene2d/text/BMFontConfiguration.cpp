/*
 * Reads a bitmap-font description into glyph boxes, kerning amounts, line height, font size,
 * padding and the path of the page image. create makes the object and initWithFile has parseFile
 * load the text, which is then read line by line or, when it begins with "BMF", handed to
 * parseBinaryFile and walked block by block. Both ways fill the same members and return a new set
 * of glyph ids, which initWithFile stores and the destructor frees. The text parsers move one
 * cursor along the line, so keys are found only in the order they are asked for.
 */
#include "engine/scene2d/text/BMFontConfiguration.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/platform/files/FileUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace veved2d {

namespace bmfontconfig_detail {

// The text right after key, searched from `from` on; null when absent.
const char* afterKey(const char* from, const char* key)
{
    // Null is passed on, so a chain of lookups needs no test after each step: the reader that gets
    // the null cursor reports the failure.
    if (!from)
        return nullptr;
    const char* found = std::strstr(from, key);
    return found ? found + std::strlen(key) : nullptr;
}

// A decimal integer at *cursor ("%d" with glibc's truncation to int);
// moves the cursor past it.
bool readInt(const char*& cursor, int& out)
{
    if (!cursor)
        return false;
    char* end = nullptr;
    const long value = std::strtol(cursor, &end, 10);
    // A number past the field's range is refused, never cut to its low bits.
    const std::optional<int> fitted = checked::refuse<int>(value);
    // strtol leaves end at cursor when there are no digits. In both failing cases out and cursor
    // keep their old values.
    if (end == cursor || !fitted)
        return false;
    out = *fitted;
    cursor = end;
    return true;
}

bool readUnsigned(const char*& cursor, unsigned int& out)
{
    if (!cursor)
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(cursor, &end, 10);
    // strtoul negates a "-": a negative number is past the range too.
    const std::optional<unsigned int> fitted = checked::refuse<unsigned int>(value);
    if (end == cursor || !fitted)
        return false;
    out = *fitted;
    cursor = end;
    return true;
}

bool readFloat(const char*& cursor, float& out)
{
    if (!cursor)
        return false;
    char* end = nullptr;
    const float value = std::strtof(cursor, &end);
    if (end == cursor)
        return false;
    out = value;
    cursor = end;
    return true;
}

bool readShort(const char*& cursor, int16_t& out)
{
    int value = 0;
    if (!readInt(cursor, value))
        return false;
    // A value such as 40000 fits an int but not 16 bits and is refused here. By then readInt has
    // already moved the cursor past the number.
    const std::optional<int16_t> fitted = checked::refuse<int16_t>(value);
    if (!fitted)
        return false;
    out = *fitted;
    return true;
}

// Moves the cursor past key and reads the number behind it.
template <class T, class Reader>
bool keyed(const char*& cursor, const char* key, T& out, Reader read)
{
    // The cursor is replaced even when the key is absent; it then becomes null and read returns
    // false. As the search starts at the cursor, a key that stands before the previous value is
    // not found.
    cursor = afterKey(cursor, key);
    return read(cursor, out);
}

// Built from single bytes, so neither the host's byte order nor the alignment of p matters: the
// bytes 34 12 (hex) give 0x1234.
uint16_t le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened before the shift, because a plain int shifted by 24 would reach the sign
// bit for a top byte of 0x80 or more.
uint32_t le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}

bool startsWith(const char* line, const char* prefix)
{
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

} // namespace bmfontconfig_detail

namespace bmfd = bmfontconfig_detail;

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile)
{
    // On success the creation reference goes to the autorelease pool, so a caller who wants to
    // keep the object has to retain it. On failure the reference is dropped here and the caller
    // gets null.
    auto* config = new BMFontConfiguration();
    if (config->initWithFile(fntFile)) {
        config->autorelease();
        return config;
    }
    config->release();
    return nullptr;
}

BMFontConfiguration::~BMFontConfiguration()
{
    _glyphs.clear();
    _kernings.clear();
    _atlasName.clear();
    // The set is held by a plain pointer and belongs to this object. It is still null if nothing
    // was parsed, which delete accepts.
    delete _characterSet;
}

bool BMFontConfiguration::initWithFile(const std::string& fntFile)
{
    delete _characterSet;
    _characterSet = parseFile(fntFile);
    return _characterSet != nullptr;
}

std::string BMFontConfiguration::getDescription() const
{
    // An address takes at most 16 hex digits on a 64-bit platform, well within the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
    return std::string("<BMFontConfiguration = ") + text + " | Glphys:" + std::to_string(_glyphs.size())
        + " Kernings:" + std::to_string(_kernings.size()) + " | Image = " + _atlasName + ">";
}

std::set<unsigned int>* BMFontConfiguration::parseFile(const std::string& fntFile)
{
    const std::string text = FileUtils::getInstance()->getStringFromFile(fntFile);
    if (text.empty())
        return nullptr;
    // Only three bytes are compared. A file of exactly these three still goes to the binary
    // parser, whose loop starts at byte 4 and so returns an empty set.
    if (text.size() >= 3 && text.compare(0, 3, "BMF") == 0)
        return parseBinaryFile(reinterpret_cast<const unsigned char*>(text.data()), text.size(), fntFile);
    if (text[0] == '\0')
        return nullptr;

    auto* characterSet = new std::set<unsigned int>();
    char line[kLineBuffer];
    size_t start = 0;
    int lineNumber = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        ++lineNumber;
        const size_t length = end - start;
        // One byte is kept for the closing NUL: 511 bytes still fit, 512 do not. The loop header
        // moves start on, so the skipped line is not met again.
        if (length >= kLineBuffer) {
            log("BMFont: %s line %d is %zu bytes long; skipped", fntFile.c_str(), lineNumber, length);
            continue;
        }
        std::memcpy(line, text.data() + start, length);
        // The NUL keeps the searches and number readers of the line parsers from running on into
        // the next line.
        line[length] = '\0';

        // Stays true for a line that matches no prefix, so unknown kinds of line are passed over
        // without a log entry.
        bool read = true;
        // The order of the tests matters: "chars count=95" also begins with "char", so the "chars
        // c" branch has to catch it before it is taken for a glyph.
        if (bmfd::startsWith(line, "info face")) {
            read = parseInfoLine(line);
        } else if (bmfd::startsWith(line, "common lineHeight")) {
            read = parseCommonLine(line);
        } else if (bmfd::startsWith(line, "page id")) {
            read = parsePageLine(line, fntFile);
        } else if (bmfd::startsWith(line, "chars c")) {
            // the glyph count
        } else if (bmfd::startsWith(line, "char")) {
            unsigned int id = 0;
            read = parseCharLine(line, &id);
            // The id goes into the set only when the whole line was read, so the set names no
            // glyph that failed to reach _glyphs.
            if (read)
                characterSet->insert(id);
        } else if (bmfd::startsWith(line, "kerning first")) {
            read = parseKerningLine(line);
        }
        if (!read)
            log("BMFont: %s line %d lacks a key or a value; skipped", fntFile.c_str(), lineNumber);
    }
    return characterSet;
}

bool BMFontConfiguration::parseInfoLine(const char* line)
{
    const char* cursor = line;
    int size = 0;
    // Values are gathered in locals and copied to the members only at the end, so a line that
    // breaks off at the third padding number changes nothing.
    int padding[4] = {0, 0, 0, 0};
    if (!bmfd::keyed(cursor, "size=", size, bmfd::readInt))
        return false;
    cursor = bmfd::afterKey(cursor, "padding=");
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            // readInt stops right at the comma, which has to be stepped over before the next
            // number. For "padding=1,2,3,4" the result is top 1, right 2, bottom 3, left 4.
            if (!cursor || *cursor != ',')
                return false;
            ++cursor;
        }
        if (!bmfd::readInt(cursor, padding[i]))
            return false;
    }
    _fontSize = size;
    _padding.top = padding[0];
    _padding.right = padding[1];
    _padding.bottom = padding[2];
    _padding.left = padding[3];
    return true;
}

bool BMFontConfiguration::parseCommonLine(const char* line)
{
    const char* cursor = line;
    int height = 0;
    if (!bmfd::keyed(cursor, "lineHeight=", height, bmfd::readInt))
        return false;
    _commonHeight = height;
    return true;
}

bool BMFontConfiguration::parsePageLine(const char* line, const std::string& fntFile)
{
    const char* cursor = line;
    // The page id only has to be readable; its value is not kept.
    int pageId = 0;
    if (!bmfd::keyed(cursor, "page id=", pageId, bmfd::readInt))
        return false;
    const char* open = std::strchr(line, '"');
    const char* close = open ? std::strchr(open + 1, '"') : nullptr;
    // Refuses a missing quote as well as an empty name, where the closing quote directly follows
    // the opening one.
    if (!close || close == open + 1)
        return false;
    const size_t length = static_cast<size_t>(close - open - 1);
    if (length >= kMaxPageName) {
        log("BMFont: %s names a page of %zu bytes; page skipped", fntFile.c_str(), length);
        // Counts as read because the skip has just been logged; false would make parseFile log the
        // same line again.
        return true;
    }
    // The name is resolved relative to the description file, so the page image is looked for
    // beside it.
    _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(std::string(open + 1, length), fntFile);
    return true;
}

bool BMFontConfiguration::parseCharLine(const char* line, unsigned int* id)
{
    const char* cursor = line;
    BMFontGlyph glyph;
    float x = 0, y = 0, width = 0, height = 0;
    // The chain stops at the first key that fails, with only the local glyph touched. "char id=65
    // x=10 y=20 width=8 height=12 xoffset=1 yoffset=2 xadvance=9" gives the box (10, 20, 8, 12),
    // offsets 1 and 2, and advance 9.
    if (!bmfd::keyed(cursor, "id=", glyph.id, bmfd::readUnsigned) || !bmfd::keyed(cursor, "x=", x, bmfd::readFloat)
        || !bmfd::keyed(cursor, "y=", y, bmfd::readFloat)
        || !bmfd::keyed(cursor, "width=", width, bmfd::readFloat)
        || !bmfd::keyed(cursor, "height=", height, bmfd::readFloat)
        || !bmfd::keyed(cursor, "xoffset=", glyph.xOffset, bmfd::readShort)
        || !bmfd::keyed(cursor, "yoffset=", glyph.yOffset, bmfd::readShort)
        || !bmfd::keyed(cursor, "xadvance=", glyph.xAdvance, bmfd::readShort))
        return false;
    glyph.rect = Rect(x, y, width, height);
    // A repeated id replaces the earlier glyph.
    _glyphs[static_cast<int>(glyph.id)] = glyph;
    if (id)
        *id = glyph.id;
    return true;
}

bool BMFontConfiguration::parseKerningLine(const char* line)
{
    const char* cursor = line;
    int first = 0, second = 0, amount = 0;
    if (!bmfd::keyed(cursor, "first=", first, bmfd::readInt)
        || !bmfd::keyed(cursor, "second=", second, bmfd::readInt)
        || !bmfd::keyed(cursor, "amount=", amount, bmfd::readInt))
        return false;
    // The first id fills the upper 32 bits of the key and the second the lower, so the pair 65, 86
    // stays apart from 86, 65. A repeated pair keeps the last amount.
    _kernings[kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] = amount;
    return true;
}

std::set<unsigned int>* BMFontConfiguration::parseBinaryFile(const unsigned char* data, unsigned long size,
                                                             const std::string& fntFile)
{
    auto* characterSet = new std::set<unsigned int>();
    // Signature and version, then blocks of type, size and data.
    unsigned long pos = 4;
    while (pos < size) {
        // A header takes five bytes, one for the type and four for the size. pos is below size
        // here, so the subtraction cannot wrap.
        if (size - pos < 5) {
            log("BMFont: %s ends inside a block header; the rest is not read", fntFile.c_str());
            break;
        }
        const unsigned char type = data[pos];
        const uint32_t blockSize = bmfd::le32(data + pos + 1);
        pos += 5;
        // Compared with what is left rather than by adding to pos, which could overflow. With 20
        // bytes in all and a first header at 4, pos is 9 and a block of up to 11 bytes is
        // accepted.
        if (blockSize > size - pos) {
            log("BMFont: %s has a block of %u bytes where %lu are left; the rest is not read", fntFile.c_str(),
                blockSize, size - pos);
            break;
        }
        parseBinaryBlock(type, data + pos, blockSize, fntFile, characterSet);
        // Moves by the declared size, however much of the block was used, so unknown types and
        // surplus bytes are stepped over.
        pos += blockSize;
    }
    return characterSet;
}

void BMFontConfiguration::parseBinaryBlock(unsigned char type, const unsigned char* block, uint32_t size,
                                           const std::string& fntFile, std::set<unsigned int>* characterSet)
{
    switch (type) {
    case 1: // info
        if (size >= 2)
            _fontSize = static_cast<int16_t>(bmfd::le16(block));
        // The four padding bytes lie at offsets 7 to 10, so the block needs at least 11 bytes; a
        // shorter one can still give the font size.
        if (size >= 11) {
            _padding.top = block[7];
            _padding.right = block[8];
            _padding.bottom = block[9];
            _padding.left = block[10];
        }
        break;
    case 2: // common
        if (size >= 2)
            _commonHeight = bmfd::le16(block);
        break;
    case 3: { // pages: the first name only
        // The search is limited to the block, so a name without its closing NUL is refused instead
        // of being read on into the next block.
        const void* nul = std::memchr(block, 0, size);
        const size_t length = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - block) : size;
        if (!nul || length == 0 || length >= kMaxPageName) {
            log("BMFont: %s has no usable page name; page skipped", fntFile.c_str());
            break;
        }
        _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(
            std::string(reinterpret_cast<const char*>(block), length), fntFile);
        break;
    }
    case 4: // chars
        // Counts whole 20-byte records: a block of 50 bytes gives two glyphs, and the last 10
        // bytes are ignored.
        for (uint32_t i = 0; i < size / 20; ++i) {
            const unsigned char* r = block + i * 20;
            BMFontGlyph glyph;
            glyph.id = bmfd::le32(r);
            glyph.rect = Rect(bmfd::le16(r + 4), bmfd::le16(r + 6), bmfd::le16(r + 8), bmfd::le16(r + 10));
            // Offsets and advance are signed, unlike the box: the stored value 0xFFFE becomes -2.
            glyph.xOffset = static_cast<int16_t>(bmfd::le16(r + 12));
            glyph.yOffset = static_cast<int16_t>(bmfd::le16(r + 14));
            glyph.xAdvance = static_cast<int16_t>(bmfd::le16(r + 16));
            _glyphs[static_cast<int>(glyph.id)] = glyph;
            characterSet->insert(glyph.id);
        }
        break;
    case 5: // kerning pairs
        // A record is two 4-byte ids and a signed 2-byte amount; a cut-off record at the end is
        // ignored.
        for (uint32_t i = 0; i < size / 10; ++i) {
            const unsigned char* r = block + i * 10;
            _kernings[kerningKey(bmfd::le32(r), bmfd::le32(r + 4))] = static_cast<int16_t>(bmfd::le16(r + 8));
        }
        break;
    default:
        break;
    }
}

} // namespace veved2d
