#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Vec2.h"
#include "engine/scene2d/text/Font.h"

#include <string>

namespace veved2d {

class BMFontConfiguration;
class FontAtlas;

// A bitmap font: a page image and its ".fnt" description. Descriptions are
// parsed once per file name and kept in a process-wide cache until
// purgeCachedData.
class FontFNT : public Font {
public:
    // Null when the description cannot be parsed or its page image not
    // loaded. The offset is in pixels and kept in points.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);

    // The cached configuration of the file name (as given), parsed and
    // cached on first use; null when parsing fails.
    static BMFontConfiguration* loadConfiguration(const std::string& fntFile);
    // Parses the file again and replaces its cached configuration; on
    // success also reloads the page image.
    static void reloadConfiguration(const std::string& fntFile);
    // Drops every cached configuration.
    static void purgeCachedData();

    // The size a label asks for; only the atlas's line height follows it.
    void setFontSize(float fontSize) { _fontSize = fontSize; }
    int getConfiguredFontSize() const;

    int getKerningForPair(char32_t first, char32_t second) const;

    // A new, fully filled atlas; null without glyphs, characters or line
    // height, or when the page image cannot be loaded.
    FontAtlas* createFontAtlas() override;
    // Entry i holds the kerning of letters i-1 and i; entry 0 is 0.
    int* getKerningForText(const std::u32string& text, int& outNumLetters) const override;

    BMFontConfiguration* getConfiguration() const { return _configuration.get(); }
    const Vec2& getImageOffset() const { return _imageOffset; }

protected:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);
    ~FontFNT() override;

private:
    Retained<BMFontConfiguration> _configuration;
    Vec2 _imageOffset;
    float _fontSize;
};

} // namespace veved2d
