#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Geometry.h"

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

namespace veved2d {

// One letter of a bitmap-font description.
struct BMFontGlyph {
    uint32_t id = 0;
    // Area in the page image, in image pixels, y from the image's top.
    Rect rect;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A parsed ".fnt" description, text form or "BMF" binary form. Broken text
// lines (too long, a page name too long, a key missing) are skipped with one
// log line; a binary block running past the data ends the parse, keeping
// what was read before it.
class BMFontConfiguration : public Ref {
public:
    // Null when the file cannot be read or is not a description.
    static BMFontConfiguration* create(const std::string& fntFile);

    BMFontConfiguration() = default;
    ~BMFontConfiguration() override;

    bool initWithFile(const std::string& fntFile);

    // The ids of all glyphs read, or null before a successful parse.
    std::set<unsigned int>* getCharacterSet() const { return _characterSet; }
    const std::string& getAtlasName() const { return _atlasName; }
    void setAtlasName(const std::string& name) { _atlasName = name; }

    // "<BMFontConfiguration = ADDRESS | Glphys:N Kernings:N | Image = NAME>"
    std::string getDescription() const;

    void clearGlyphs() { _glyphs.clear(); }
    void clearKernings() { _kernings.clear(); }

    // A new character set (the caller owns it), or null.
    std::set<unsigned int>* parseFile(const std::string& fntFile);
    // Never null.
    std::set<unsigned int>* parseBinaryFile(const unsigned char* data, unsigned long size,
                                            const std::string& fntFile);

    // Each parses one NUL-terminated text line; false (nothing changed) when
    // a key is missing or its value cannot be read.
    bool parseInfoLine(const char* line);
    bool parseCommonLine(const char* line);
    bool parsePageLine(const char* line, const std::string& fntFile);
    // Stores the glyph and gives its id.
    bool parseCharLine(const char* line, unsigned int* id);
    bool parseKerningLine(const char* line);

    static uint64_t kerningKey(uint32_t first, uint32_t second)
    {
        return (static_cast<uint64_t>(first) << 32) | second;
    }

    std::unordered_map<int, BMFontGlyph> _glyphs;
    int _commonHeight = 0;
    BMFontPadding _padding;
    std::string _atlasName;
    std::unordered_map<uint64_t, int> _kernings;
    std::set<unsigned int>* _characterSet = nullptr;
    int _fontSize = 0;

    // Lines of this length or more are skipped, as are page names of
    // kMaxPageName bytes or more.
    static constexpr size_t kLineBuffer = 512;
    static constexpr size_t kMaxPageName = 256;

private:
    void parseBinaryBlock(unsigned char type, const unsigned char* block, uint32_t size,
                          const std::string& fntFile, std::set<unsigned int>* characterSet);
};

} // namespace veved2d
