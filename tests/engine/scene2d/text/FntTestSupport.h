/*
 * Builds descriptions of one small bitmap font in memory, as text or as binary blocks, from the
 * same plain glyph and kerning records. The text side joins lines in a fixed order. The binary
 * side is a builder that starts with the file signature and appends one block per call, so the
 * caller picks the order of the blocks and can leave one out. The sample functions pass one set of
 * records through both forms, which lets a test run the same checks on each.
 */
#pragma once

// Small bitmap-font descriptions for the tests and the fuzz seeds: the text
// form line by line and the "BMF" binary form block by block.

#include <cstdint>
#include <string>
#include <vector>

namespace fnttest {

// The id keeps its 32 bits in both forms, but the binary form cuts the other fields to 16 bits, so
// larger values wrap there and not in the text.
struct Char {
    uint32_t id;
    int x, y, width, height;
    int xoffset, yoffset, xadvance;
};

struct Kerning {
    uint32_t first, second;
    int amount;
};

inline std::string charLine(const Char& c)
{
    return "char id=" + std::to_string(c.id) + "   x=" + std::to_string(c.x) + "  y=" + std::to_string(c.y)
        + "  width=" + std::to_string(c.width) + " height=" + std::to_string(c.height)
        + " xoffset=" + std::to_string(c.xoffset) + " yoffset=" + std::to_string(c.yoffset)
        + " xadvance=" + std::to_string(c.xadvance) + " page=0  chnl=15\n";
}

inline std::string kerningLine(const Kerning& k)
{
    return "kerning first=" + std::to_string(k.first) + "  second=" + std::to_string(k.second)
        + "  amount=" + std::to_string(k.amount) + "\n";
}

// A whole text description with one page.
inline std::string textFnt(int size, int lineHeight, const std::string& page, const std::vector<Char>& chars,
                           const std::vector<Kerning>& kernings = {})
{
    // The padding, the base of 26 and the 256 by 256 page size are fixed here and repeated in
    // sampleBinary() and common(); the two forms agree only while these match.
    std::string out = "info face=\"Test\" size=" + std::to_string(size)
        + " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=1,2,3,4 spacing=1,1\n"
          "common lineHeight="
        + std::to_string(lineHeight) + " base=26 scaleW=256 scaleH=256 pages=1 packed=0\n"
        + "page id=0 file=\"" + page + "\"\n" + "chars count=" + std::to_string(chars.size()) + "\n";
    for (const Char& c : chars)
        out += charLine(c);
    // An empty list leaves out the count line too, so "kernings count=0" is never written.
    if (!kernings.empty())
        out += "kernings count=" + std::to_string(kernings.size()) + "\n";
    for (const Kerning& k : kernings)
        out += kerningLine(k);
    return out;
}

// The binary form, one block at a time.
class BinaryFnt {
public:
    BinaryFnt() : _bytes("BMF\3") {}

    BinaryFnt& info(int16_t size, uint8_t up = 0, uint8_t right = 0, uint8_t down = 0, uint8_t left = 0)
    {
        std::string d;
        put16(d, static_cast<uint16_t>(size));
        // The length is given because the literal holds zero bytes; without it the string would
        // end at the first one.
        d += std::string("\0\0\0\0\0", 5);
        d += static_cast<char>(up);
        d += static_cast<char>(right);
        d += static_cast<char>(down);
        d += static_cast<char>(left);
        d += std::string("\1\1\0", 3);
        d += std::string("Test\0", 5);
        return block(1, d);
    }

    BinaryFnt& common(uint16_t lineHeight)
    {
        std::string d;
        put16(d, lineHeight);
        put16(d, 26);
        put16(d, 256);
        put16(d, 256);
        put16(d, 1);
        d += std::string(5, '\0');
        return block(2, d);
    }

    BinaryFnt& pages(const std::vector<std::string>& names)
    {
        std::string d;
        for (const std::string& n : names)
            d += n + std::string(1, '\0');
        return block(3, d);
    }

    BinaryFnt& chars(const std::vector<Char>& chars)
    {
        std::string d;
        for (const Char& c : chars) {
            // One record is 4 + 7 * 2 + 2 = 20 bytes. Negative offsets keep their two's complement
            // bits: -2 becomes 0xFFFE, written as FE FF.
            put32(d, c.id);
            put16(d, static_cast<uint16_t>(c.x));
            put16(d, static_cast<uint16_t>(c.y));
            put16(d, static_cast<uint16_t>(c.width));
            put16(d, static_cast<uint16_t>(c.height));
            put16(d, static_cast<uint16_t>(c.xoffset));
            put16(d, static_cast<uint16_t>(c.yoffset));
            put16(d, static_cast<uint16_t>(c.xadvance));
            d += std::string("\0\x0f", 2);
        }
        return block(4, d);
    }

    BinaryFnt& kernings(const std::vector<Kerning>& pairs)
    {
        std::string d;
        for (const Kerning& k : pairs) {
            put32(d, k.first);
            put32(d, k.second);
            put16(d, static_cast<uint16_t>(k.amount));
        }
        return block(5, d);
    }

    // A block of any type with its data; the size may be given to lie.
    BinaryFnt& block(uint8_t type, const std::string& data)
    {
        return block(type, data, static_cast<uint32_t>(data.size()));
    }
    // declaredSize goes only into the block header; data is appended whole whatever it says, so a
    // reader can be handed a size that is too large or too small.
    BinaryFnt& block(uint8_t type, const std::string& data, uint32_t declaredSize)
    {
        _bytes += static_cast<char>(type);
        put32(_bytes, declaredSize);
        _bytes += data;
        return *this;
    }

    const std::string& bytes() const { return _bytes; }

private:
    static void put16(std::string& s, uint16_t v)
    {
        // Low byte first, whatever the byte order of the host: 256 is written as 00 01.
        s += static_cast<char>(v & 0xff);
        s += static_cast<char>(v >> 8);
    }
    static void put32(std::string& s, uint32_t v)
    {
        put16(s, static_cast<uint16_t>(v & 0xffff));
        put16(s, static_cast<uint16_t>(v >> 16));
    }

    std::string _bytes;
};

// A complete small font in both forms: "A", "B", a space and id 70000,
// two kerning pairs, page "page.png".
inline std::vector<Char> sampleChars()
{
    return {{65, 0, 0, 10, 12, 1, 2, 11}, {66, 12, 0, 9, 12, 0, 2, 10}, {32, 0, 0, 0, 0, 0, 20, 8},
            {70000, 22, 0, 5, 5, 0, 0, 6}};
}

inline std::vector<Kerning> sampleKernings()
{
    // The two orders of one pair have different amounts, so a lookup that swaps the letters gives
    // a wrong number.
    return {{65, 66, -2}, {66, 65, 1}};
}

inline std::string sampleText()
{
    return textFnt(32, 40, "page.png", sampleChars(), sampleKernings());
}

inline std::string sampleBinary()
{
    // bytes() refers into the temporary builder, which lives until the end of this statement;
    // returning by value copies the string in time.
    return BinaryFnt()
        .info(32, 1, 2, 3, 4)
        .common(40)
        .pages({"page.png"})
        .chars(sampleChars())
        .kernings(sampleKernings())
        .bytes();
}

} // namespace fnttest
