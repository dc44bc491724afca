/*
 * Assembles a complete TrueType file in a string, so that tests can load a face whose glyphs,
 * kerning and character map are known exactly. The tables are filled one by one in a map keyed by
 * tag, then laid out behind a directory with their checksums, offsets and lengths. The glyph order
 * fixed at the start is shared by the metrics, the glyph offsets, the character map and the
 * kerning pair, so a change to one of them has to be carried through the others.
 */
#pragma once

// A small TrueType face written from scratch: .notdef, "A" (a triangle),
// "V" (the triangle upside down) and an empty space, with an optional
// kerning pair A-V of -80 units and a Unicode or a symbol character map.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace ttftest {

struct TinyFaceOptions {
    bool kerning = true;
    bool symbolMap = false; // a (3, 0) map over U+F020.. in place of Unicode
};

// Appends integers with the high byte first, as TrueType stores them: u16 of 1000 (0x03E8) gives
// 03 E8. It holds no state; the target string is passed to each call.
class SfntWriter {
public:
    void u8(std::string& s, uint8_t v) const { s += static_cast<char>(v); }
    void u16(std::string& s, uint16_t v) const
    {
        u8(s, static_cast<uint8_t>(v >> 8));
        u8(s, static_cast<uint8_t>(v & 0xff));
    }
    void i16(std::string& s, int16_t v) const { u16(s, static_cast<uint16_t>(v)); }
    // 16-bit fields in order; negative values are signed.
    void fields16(std::string& s, std::initializer_list<int> values) const
    {
        for (int v : values)
            u16(s, static_cast<uint16_t>(v));
    }
    void u32(std::string& s, uint32_t v) const
    {
        u16(s, static_cast<uint16_t>(v >> 16));
        u16(s, static_cast<uint16_t>(v & 0xffff));
    }
};

// One closed contour of on-curve points, as a simple glyph.
inline std::string simpleGlyph(const std::vector<std::pair<int16_t, int16_t>>& points)
{
    // Needs at least one point: the box starts inverted, and the index of the last point is size -
    // 1.
    SfntWriter w;
    std::string g;
    int16_t xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768;
    for (const auto& p : points) {
        xMin = std::min(xMin, p.first);
        xMax = std::max(xMax, p.first);
        yMin = std::min(yMin, p.second);
        yMax = std::max(yMax, p.second);
    }
    // One contour, its box, its last point, no instructions.
    w.fields16(g, {1, xMin, yMin, xMax, yMax, static_cast<int>(points.size() - 1), 0});
    // The flag has only the on-curve bit, so each coordinate that follows takes a full 16-bit
    // difference and none is shortened or left out.
    for (size_t i = 0; i < points.size(); ++i)
        w.u8(g, 0x01);
    // Coordinates are differences from the point before, first the x values and then the y values.
    // For "A" the x part is 0, 300, 300 and the y part 0, 700, -700.
    int16_t last = 0;
    for (const auto& p : points) {
        w.i16(g, static_cast<int16_t>(p.first - last));
        last = p.first;
    }
    last = 0;
    for (const auto& p : points) {
        w.i16(g, static_cast<int16_t>(p.second - last));
        last = p.second;
    }
    // An even length is required because the offset table stores half offsets. A triangle has 14 +
    // 3 + 12 = 29 bytes and is padded to 30.
    if (g.size() % 2)
        g += '\0';
    return g;
}

inline std::string tinyFace(const TinyFaceOptions& options = TinyFaceOptions())
{
    SfntWriter w;
    const std::vector<std::string> glyphs = {
        simpleGlyph({{50, 0}, {50, 700}, {450, 700}, {450, 0}}),
        simpleGlyph({{0, 0}, {300, 700}, {600, 0}}),
        simpleGlyph({{0, 700}, {600, 700}, {300, 0}}),
        std::string(),
    };
    // The position in the list is the glyph index: .notdef 0, A 1, V 2, space 3.
    const uint16_t numGlyphs = static_cast<uint16_t>(glyphs.size());
    std::map<std::string, std::string> tables;

    // References into a std::map stay valid while other tables are added.
    std::string& head = tables["head"];
    w.u32(head, 0x00010000);
    w.u32(head, 0x00010000);
    w.u32(head, 0);
    w.u32(head, 0x5F0F3CF5);
    w.fields16(head, {0x000B, 1000});
    head += std::string(16, '\0');
    // Box, style, smallest size, direction, short offsets, glyph format.
    w.fields16(head, {0, 0, 600, 700, 0, 8, 2, 0, 0});

    std::string& hhea = tables["hhea"];
    w.u32(hhea, 0x00010000);
    w.fields16(hhea, {800, -200, 0, 650, 0, 0, 600, 1, 0, 0, 0, 0, 0, 0, 0, numGlyphs});

    std::string& maxp = tables["maxp"];
    w.u32(maxp, 0x00010000);
    w.u16(maxp, numGlyphs);
    for (uint16_t v : {4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0})
        w.u16(maxp, v);

    std::string& hmtx = tables["hmtx"];
    // One advance and left bearing for each glyph, in index order; hhea announces numGlyphs such
    // entries.
    for (uint16_t advance : {500, 650, 650, 300}) {
        w.u16(hmtx, advance);
        w.i16(hmtx, 0);
    }

    std::string& glyf = tables["glyf"];
    std::string& loca = tables["loca"];
    // Each entry is the glyph's start divided by 2, and one more after the loop closes the last
    // glyph. The lengths 34, 30, 30 and 0 give 0, 17, 32, 47, 47; the equal last two make the
    // space empty.
    for (const std::string& g : glyphs) {
        w.u16(loca, static_cast<uint16_t>(glyf.size() / 2));
        glyf += g;
    }
    w.u16(loca, static_cast<uint16_t>(glyf.size() / 2));

    // Format 4: space, A, V and the closing segment.
    const uint16_t base = options.symbolMap ? 0xF000 : 0;
    // Codes must rise, as the segments are searched in order, and the list has to end with 0xFFFF.
    const std::vector<uint16_t> codes = {static_cast<uint16_t>(base + 0x20), static_cast<uint16_t>(base + 0x41),
                                         static_cast<uint16_t>(base + 0x56), 0xFFFF};
    const std::vector<uint16_t> ids = {3, 1, 2, 0};
    std::string sub;
    const uint16_t segX2 = static_cast<uint16_t>(codes.size() * 2);
    // The length is 16 + 4 * 8 = 48 bytes. The search values 8, 2 and 0 are written out for four
    // segments, so another code needs new ones.
    w.fields16(sub, {4, static_cast<int>(16 + codes.size() * 8), 0, segX2, 8, 2, 0});
    for (uint16_t c : codes)
        w.u16(sub, c);
    w.u16(sub, 0);
    // The start codes repeat the end codes, so each segment covers one character.
    for (uint16_t c : codes)
        w.u16(sub, c);
    // The glyph is code plus delta modulo 65536. For the space, 3 - 0x20 wraps to 0xFFE3, and 0x20
    // + 0xFFE3 gives 3 again; 0xFFFF + 1 gives glyph 0.
    for (size_t i = 0; i < codes.size(); ++i)
        w.u16(sub, codes[i] == 0xFFFF ? 1 : static_cast<uint16_t>(ids[i] - codes[i]));
    for (size_t i = 0; i < codes.size(); ++i)
        w.u16(sub, 0);
    std::string& cmap = tables["cmap"];
    w.fields16(cmap, {0, 1, 3, options.symbolMap ? 0 : 1});
    w.u32(cmap, 12);
    cmap += sub;

    if (options.kerning) {
        std::string& kern = tables["kern"];
        // One horizontal format-0 subtable with the pair (A, V).
        w.fields16(kern, {0, 1, 0, 14 + 6, 0x0001, 1, 6, 0, 0, 1, 2, -80});
    }

    std::string out;
    const uint16_t count = static_cast<uint16_t>(tables.size());
    w.u32(out, 0x00010000);
    w.u16(out, count);
    uint16_t power = 1, log2 = 0;
    // Finds the largest power of two not above the table count. Eight tables give 8 and 3; without
    // kerning there are seven, giving 4 and 2.
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    w.u16(out, static_cast<uint16_t>(power * 16));
    w.u16(out, log2);
    w.u16(out, static_cast<uint16_t>(count * 16 - power * 16));
    // Data starts behind the 12-byte header and 16 bytes for each table: 140 with eight tables.
    uint32_t offset = 12 + 16u * count;
    std::string body;
    // The map yields the tags in sorted order, which the directory needs.
    for (const auto& table : tables) {
        std::string data = table.second;
        while (data.size() % 4)
            data += '\0';
        uint32_t sum = 0;
        // The sum of big-endian 32-bit words, wrapping on overflow. The cast to uint8_t stops
        // bytes from 0x80 up from being sign-extended.
        for (size_t i = 0; i < data.size(); i += 4)
            sum += (static_cast<uint32_t>(static_cast<uint8_t>(data[i])) << 24) |
                   (static_cast<uint32_t>(static_cast<uint8_t>(data[i + 1])) << 16) |
                   (static_cast<uint32_t>(static_cast<uint8_t>(data[i + 2])) << 8) |
                   static_cast<uint32_t>(static_cast<uint8_t>(data[i + 3]));
        out += table.first;
        w.u32(out, sum);
        w.u32(out, offset);
        // The length is that of the unpadded table, while the offset moves on by the padded size,
        // so the next table starts on a multiple of 4.
        w.u32(out, static_cast<uint32_t>(table.second.size()));
        offset += static_cast<uint32_t>(data.size());
        body += data;
    }
    return out + body;
}

} // namespace ttftest
