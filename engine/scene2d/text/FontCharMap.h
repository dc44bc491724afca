#pragma once

#include "engine/base/Retained.h"
#include "engine/scene2d/text/Font.h"

#include <string>

namespace veved2d {

class FontAtlas;
class Texture2D;

// A font over an image cut into equal cells, one character per cell in
// consecutive codes from the start character, left to right, top to bottom.
class FontCharMap : public Font {
public:
    // From a property list with "textureFilename" (relative to the list),
    // "itemWidth", "itemHeight" and "firstChar"; null when the image
    // cannot be loaded.
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    // A new, fully filled atlas; null for cells of no width or height.
    FontAtlas* createFontAtlas() override;
    // Character maps have no kerning: null, the count untouched.
    int* getKerningForText(const std::u32string& text, int& outNumLetters) const override;

protected:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    ~FontCharMap() override;

private:
    Retained<Texture2D> _texture;
    int _mapStartChar;
    int _itemWidth;
    int _itemHeight;
};

} // namespace veved2d
