#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/scene2d/text/Font.h"

#include <string>
#include <unordered_map>

namespace veved2d {

class EventCustom;
class EventListenerCustom;
class FontFreeType;
class Texture2D;

// The page textures and letter definitions of one font. A TrueType atlas
// starts empty and renders the letters a text needs on demand into 512 x 512
// pages (A8, or AI88 with an outline); bitmap and character-map fonts fill
// theirs when they create it.
class FontAtlas : public Ref {
public:
    static const int CacheTextureWidth = 512;
    static const int CacheTextureHeight = 512;
    static const char* const CMD_PURGE_FONTATLAS; // "__cc_PURGE_FONTATLAS"
    static const char* const CMD_RESET_FONTATLAS; // "__cc_RESET_FONTATLAS"

    explicit FontAtlas(Font& theFont);
    ~FontAtlas() override;

    void addLetterDefinition(char32_t utf32Char, const LetterDefinition& letterDefinition);
    // False, with the record untouched, for a code without a definition;
    // otherwise the definition's validDefinition.
    bool getLetterDefinition(char32_t utf32Char, LetterDefinition& letterDefinition) const;

    // Renders the letters of the text that have no definition yet; true
    // when any were rendered.
    bool prepareLetterDefinitions(const std::u32string& utf32Text);

    // Retains the texture; a page already under the index is released.
    void addTexture(Texture2D* texture, int slot);
    Texture2D* getTexture(int slot) const;
    const std::unordered_map<int, Texture2D*>& getTextures() const { return _atlasTextures; }

    float getLineHeight() const { return _lineHeight; }
    void setLineHeight(float newHeight) { _lineHeight = newHeight; }

    Font* getFont() const { return _font.get(); }
    // The TrueType font's file name without its directory; "" for others.
    std::string getFontName() const;

    void scaleLetterDefinitions(float scaleFactor);

    void setAliasTexParameters();
    void setAntiAliasTexParameters();

    // TrueType atlases only: drops every page and letter, opens a fresh page
    // 0 and sends the purge and then the reset event with the atlas.
    void purgeTextures();
    void onRendererRecreated(EventCustom* event);

    const std::unordered_map<char32_t, LetterDefinition>& getLetterDefinitions() const { return _letterDefinitions; }
    // The label's shrink pass lays out with scaled copies and puts the originals back.
    void setLetterDefinitions(const std::unordered_map<char32_t, LetterDefinition>& definitions) { _letterDefinitions = definitions; }
    int getCurrentPage() const { return _currentPage; }

protected:
    void reset();
    void createFirstPage();
    void releaseTextures();
    // Maps each letter without a definition to its glyph code in the font's
    // encoding.
    void collectNewCharacters(const std::u32string& utf32Text,
                              std::unordered_map<unsigned int, unsigned int>& charCodeMap) const;
    void mapToGB2312(const std::u32string& letters,
                     std::unordered_map<unsigned int, unsigned int>& charCodeMap) const;

    // Plain: addTexture retains each page and releaseTextures releases it.
    std::unordered_map<int, Texture2D*> _atlasTextures;
    std::unordered_map<char32_t, LetterDefinition> _letterDefinitions;
    float _lineHeight = 0.f;
    Retained<Font> _font;
    // Plain: _font itself, seen as a FreeType font; _font holds it.
    FontFreeType* _fontFreeType = nullptr;
    int _currentPage = 0;
    unsigned char* _currentPageData = nullptr;
    int _currentPageDataSize = 0;
    float _currentPageOrigX = 0.f;
    float _currentPageOrigY = 0.f;
    int _letterPadding = 0;
    int _letterEdgeExtend = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currLineHeight = 0;
    bool _pagesCreated = false; // the outline's line-height growth happened
};

} // namespace veved2d
