#pragma once

#include "engine/base/Ref.h"

#include <string>

namespace veved2d {

class FontAtlas;

// Where one letter lies on its atlas page and how it is laid out. U, V,
// width and height are in points; the offsets and the advance as the font
// kind delivers them.
struct LetterDefinition {
    float U = 0.f;
    float V = 0.f;
    float width = 0.f;
    float height = 0.f;
    float offsetX = 0.f;
    float offsetY = 0.f;
    int32_t textureID = 0;
    bool validDefinition = false;
    int32_t xAdvance = 0;
};

// The font kinds behind a font atlas: TrueType, bitmap and character map.
class Font : public Ref {
public:
    ~Font() override = default;

    // The caller owns the creation reference of the returned atlas (a
    // TrueType font returns the same atlas on every call).
    virtual FontAtlas* createFontAtlas() = 0;

    // A heap array of kerning values in pixels, one per letter, owned by the
    // caller (delete[]); letterCount receives the text's length.
    virtual int* getKerningForText(const std::u32string& text, int& letterCount) const = 0;

    virtual int getFontMaxHeight() const { return 0; }
};

} // namespace veved2d
