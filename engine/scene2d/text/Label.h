/*
 * Declares a text node that can show its string either as one quad per letter from a font atlas or
 * as a single texture from the system font renderer. The text is held in two encodings; the layout
 * data kept for it is one LetterInfo record per letter plus widths and offsets for the lines, and
 * the drawing side has batch nodes, sprites and render commands. Small inline setters pass through
 * a few central ones, such as setAlignment and setDimensions. Ownership is mixed: some members are
 * Retained handles, while others are plain pointers whose references or parent links must be kept
 * right by hand.
 */
#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Mat4.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/commands/QuadCommand.h"
#include "engine/renderer/textures/FontDefinition.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/text/Font.h"
#include "engine/scene2d/text/FontFreeType.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace veved2d {

// Pointers and template arguments are all this header needs of these types, so their definitions
// stay out of it. Code that calls into one of them, or converts a DrawNode pointer to a Node
// pointer, has to include the real header itself.
class DrawNode;
class EventListenerCustom;
class FontAtlas;
class GLProgram;
class SpriteBatchNode;
class Texture2D;

// A TrueType font description: the font atlas cache's key and the font it
// creates.
struct TTFConfig {
    std::string fontFilePath;
    float fontSize;
    GlyphSet glyphs;
    // Copying the configuration copies this pointer and not the characters. The buffer must
    // therefore outlive each copy of the configuration, unless customGlyphsStorage holds it.
    const char* customGlyphs; // UTF-8, not owned
    bool distanceFieldEnabled;
    int outlineSize;
    bool italics;
    bool bold;
    bool underline;
    bool strikethrough;
    // Set when customGlyphs points at a copy the configuration keeps (copies
    // of the configuration share it).
    std::shared_ptr<const std::string> customGlyphsStorage;

    // Stores customGlyphText as given and leaves customGlyphsStorage empty, so a caller with a
    // temporary buffer must fill the storage and point customGlyphs at it. Not being explicit, it
    // also lets a lone std::string path convert to a configuration of size 12 with the DYNAMIC
    // glyph set.
    TTFConfig(const std::string& filePath = "", float size = 12.f, GlyphSet glyphSet = GlyphSet::DYNAMIC,
              const char* customGlyphText = nullptr, bool useDistanceField = false, int outline = 0,
              bool useItalics = false, bool useBold = false, bool useUnderline = false,
              bool useStrikethrough = false)
        : fontFilePath(filePath), fontSize(size), glyphs(glyphSet), customGlyphs(customGlyphText),
          distanceFieldEnabled(useDistanceField), outlineSize(outline), italics(useItalics), bold(useBold),
          underline(useUnderline), strikethrough(useStrikethrough)
    {
    }
};

// These are consecutive values and not bit flags, so they can't be combined with a bitwise or:
// OUTLINE | SHADOW is 1 | 2 = 3, which is GLOW. ALL is likewise a value of its own, and code that
// handles it has to test for it by name.
enum class LabelEffect : int32_t {
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
    ITALICS = 4,
    BOLD = 5,
    UNDERLINE = 6,
    STRIKETHROUGH = 7,
    ALL = 8
};

// A letter sprite handed out by Label::getLetter. It shares its quad with
// the label's page atlas: it never draws itself and a hidden letter keeps
// its quad, only transparent.
class LabelLetter : public Sprite {
public:
    static LabelLetter* create();
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    void draw(Renderer*, const Mat4&, std::uint32_t) override {}
    // Since draw is empty, a change of position, colour or visibility shows only if it is written
    // into the shared quad. These overrides are the places for that, and a new property that
    // affects the look of a letter needs the same treatment.
    void updateTransform() override;
    void updateColor() override;
    void setVisible(bool visible) override;
    // Answers from the letter's own flag and not from a base class's state, so the two may differ.
    // A hidden letter still has a transparent quad in the atlas, and code that wants to know
    // whether it shows should ask here.
    bool isVisible() const override { return _letterVisible; }

protected:
    // Protected, so outside code obtains letters from the static create functions and can't place
    // one on the stack or in another object.
    LabelLetter() = default;

    bool _letterVisible = true;
};

// The text node: a UTF-8 string drawn from a font atlas (TrueType, bitmap
// font, character map) one quad per letter, or by the system font renderer
// as one texture.
class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    enum class LabelType : int32_t { TTF = 0, BMFONT = 1, CHARMAP = 2, SYSTEM_FONT = 3 };
    enum class Overflow : int32_t { NONE = 0, CLAMP = 1, SHRINK = 2, RESIZE_HEIGHT = 3 };

    static constexpr int MAX_STRING_LENGTH = 16384;

    static Label* create();
    static Label* create(const std::string& text, const std::string& font, float fontSize,
                         const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                         TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // The text comes first and the font path second, while createWithBMFont takes the path first.
    // Both are plain strings, so swapped arguments still compile.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    static Label* createWithCharMap(const std::string& plistFile);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startCharMap);

    explicit Label(TextHAlignment hAlignment = TextHAlignment::LEFT,
                   TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

    // False when the font file is missing or is no usable font (the label
    // is then reset); otherwise the alignments and the text are applied.
    bool initWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                     TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    bool initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                     const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                     TextVAlignment vAlignment = TextVAlignment::TOP);

    // Virtual operations added by the label, in slot order.
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    // Returns a reference to the stored configuration, which changes when the label is given
    // another one. Copy it before changing some fields and passing it back to setTTFConfig.
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO,
                                   float fontSize = 0);
    virtual bool setCharMap(const std::string& plistFile);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual void setSystemFontName(const std::string& font);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    // Only raises the flag; nothing is rebuilt during the call, and calling it again while the
    // flag is up changes nothing.
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }
    virtual void setTextColor(const Color4B& color);
    // Default arguments of a virtual function are taken from the static type at the call. An
    // override that declares other defaults would give different shadows depending on whether it
    // is called through a Label pointer or through the derived type.
    virtual void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    virtual void disableEffect(LabelEffect effect);
    virtual void disableEffect();
    virtual void updateContent();
    // The sprite is a child of the label and is also held in _letters without a reference of its
    // own. A caller that keeps it beyond its removal from the label must retain it.
    virtual Sprite* getLetter(int letterIndex);
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    virtual bool alignText();
    virtual void updateShaderProgram();

    // Node overrides.
    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    const Size& getContentSize() const override;
    // Overridden along with removeAllChildrenWithCleanup because the label holds plain pointers to
    // some of its children. A removal that bypassed these would leave _letters or _underlineNode
    // pointing at a sprite or node that may be gone.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    Rect getBoundingBox() const override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    void updateColor() override;

    // LabelProtocol and BlendProtocol.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Neither this nor getStringNumLines is const, unlike the plain getters, so they can't be
    // called through a const Label and may alter cached state.
    int getStringLength();
    int getStringNumLines();

    void setBMFontSize(float fontSize);
    float getBMFontSize() const { return _bmFontSize; }
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    float getRenderingFontSize() const;

    LabelType getLabelType() const { return _currentLabelType; }
    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    const Color4B& getTextColor() const { return _textColor; }

    // Effects.
    void enableBold();
    void enableItalics();
    void enableUnderline();
    void enableStrikethrough();
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }
    Color4F getEffectColor() const { return _effectColorF; }
    float getOutlineSize() const { return _outlineSize; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    Size getShadowOffset() const { return _shadowOffset; }
    float getShadowBlurRadius() const { return _shadowBlurRadius; }
    Color4F getShadowColor() const { return _shadowColor4F; }
    bool isBoldEnabled() const { return _boldEnabled; }
    DrawNode* getUnderlineNode() const { return _underlineNode; }
    bool isStrikethroughEnabled() const { return _strikethroughEnabled; }

    // Layout properties.
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    // The one-axis setters pass the other axis's current value to the two-argument setAlignment,
    // which is thus the one place where an alignment change has to be handled.
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    TextHAlignment getTextAlignment() const { return _hAlignment; }
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    // Width and height both go through setDimensions, with the other side left as it is: on a
    // label of 200 by 80, setWidth(150) calls setDimensions(150, 80).
    void setWidth(float width) { setDimensions(width, _labelHeight); }
    float getWidth() const { return _labelWidth; }
    void setHeight(float height) { setDimensions(_labelWidth, height); }
    float getHeight() const { return _labelHeight; }
    void setDimensions(float width, float height);
    // Reads _labelDimensions, while getWidth and getHeight read _labelWidth and _labelHeight. The
    // same size is stored twice, so code that changes one form must change the other or the
    // getters will disagree.
    const Size& getDimensions() const { return _labelDimensions; }
    void setLineHeight(float height);
    float getLineHeight() const;
    void setLineSpacing(float height);
    float getLineSpacing() const { return _lineSpacing; }
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }
    void enableWrap(bool enable);
    bool isWrapEnabled() const { return _enableWrap; }
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return _overflow; }
    // Stores the flag without touching _contentDirty, so by itself it asks for no new layout; the
    // setting counts from the next time _clipEnabled is read.
    void setClipMarginEnabled(bool clipEnabled) { _clipEnabled = clipEnabled; }
    bool isClipMarginEnabled() const { return _clipEnabled; }

    // Layout results.
    struct LetterInfo {
        char32_t utf32Char = 0;
        bool valid = false;
        float positionX = 0.f;
        float positionY = 0.f;
        // Index 0 is a usable position, so -1 marks a letter that has no place in an atlas yet.
        // Together with valid being false, a default record can't be mistaken for the first
        // letter.
        int atlasIndex = -1;
        int lineIndex = 0;
    };
    // A reference to the live vector, as with the line getters below. A new layout may overwrite
    // or reallocate it, so iterators and element pointers should not be kept across a change of
    // text or style.
    const std::vector<LetterInfo>& getLettersInfo() const { return _lettersInfo; }
    const std::vector<float>& getLinesWidth() const { return _linesWidth; }
    const std::vector<float>& getLinesOffsetX() const { return _linesOffsetX; }
    float getLetterOffsetY() const { return _letterOffsetY; }
    float getTextDesiredHeight() const { return _textDesiredHeight; }
    float getTailoredTopY() const { return _tailoredTopY; }
    float getTailoredBottomY() const { return _tailoredBottomY; }
    const std::vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    // Hands out the pointer without a reference, and null while the label holds no such sprite;
    // the same goes for getShadowSprite.
    Sprite* getTextSprite() const { return _textSprite.get(); }
    Sprite* getShadowSprite() const { return _shadowNode.get(); }
    bool isContentDirty() const { return _contentDirty; }
    const Mat4& getShadowTransform() const { return _shadowTransform; }

protected:
    // The older system-font wrapper reads the font definition it builds.
    friend class LabelTTF;

    void reset();
    bool applyTTFConfig(const TTFConfig& ttfConfig);
    void applyBMFontSize(float fontSize);
    void restoreFontSize();
    void scaleFontSizeDown(float fontSize);
    void rescaleWithOriginalFontSize();
    void computeStringNumLines();
    void releaseAtlasPages();
    // Being static, it works on the atlas it is given and can't clear _fontAtlas. A caller that
    // passes the label's own atlas has to replace or null that member itself, or the same
    // reference could be given back twice.
    static void releaseAtlasReference(FontAtlas* atlas);
    void releaseSystemFontSprites();
    bool useCharMapAtlas(FontAtlas* atlas);

    // Layout.
    bool findLetterDefinition(char32_t code, LetterDefinition& letterDef) const;
    // Has the same parameters and result as getFirstWordLength, and both match the function type
    // that wrapText takes. One line-breaking routine can thus measure its tokens by character or
    // by word, once the member function is bound to the label.
    int getFirstCharLength(const std::u32string& utf32Text, int startIndex, int textLen) const;
    int getFirstWordLength(const std::u32string& utf32Text, int startIndex, int textLen) const;
    bool wrapText(const std::function<int(const std::u32string&, int, int)>& tokenLength);
    bool wrapTextByWord();
    bool wrapTextByChar();
    bool wrapByMode();
    void recordLetterInfo(const Vec2& point, char32_t utf32Char, int letterIndex, int lineIndex);
    void recordPlaceholderInfo(int letterIndex, char32_t utf32Char);
    void computeAlignmentOffset();
    bool updateQuads();
    void refreshLetterSprites();
    void applyLetterScale(Sprite* sprite) const;
    void updateBitmapFontScale();
    bool isVerticallyClamped() const;
    bool isHorizontallyClamped() const;
    bool isLetterClamped(float letterPositionX, int lineIndex) const;
    // The test takes no arguments and returns a bool, which is the shape of wrapTextByWord and
    // wrapTextByChar, so a layout can be handed in and run again at another font size.
    void shrinkToContentSize(const std::function<bool()>& test);
    void computeHorizontalKernings(const std::u32string& text);

    // Content and drawing.
    FontDefinition buildFontDefinition() const;
    void createSpriteForSystemFont(const FontDefinition& fontDef);
    void createShadowSpriteForSystemFont(const FontDefinition& fontDef);
    void drawSelf(bool visibleByCamera, Renderer* renderer, std::uint32_t flags);
    void onDraw(const Mat4& transform, bool transformUpdated);
    void onDrawShadow(GLProgram* glProgram, const Color4F& shadowColor);
    void drawTextLines();
    void updateShadowTransform(const Mat4& parentTransform, std::uint32_t flags);
    void removeUnderlineNode();
    // Defined out of line because DrawNode is only declared here: the compiler can't convert its
    // pointer to the base class until it sees the full type.
    Node* underlineAsNode() const;
    void updateLetterTransforms();
    void drawAllPages();
    // The event handlers receive the atlas concerned, which lets a label tell an event about its
    // own atlas from one about an atlas that other labels use.
    void onPurgeAtlas(FontAtlas* atlas);
    void onResetAtlas(FontAtlas* atlas);

    // Agrees with the defaults below: a label that was given no font is a system font label using
    // Helvetica at size 12.
    LabelType _currentLabelType = LabelType::SYSTEM_FONT;
    bool _contentDirty = false;
    // One element for each code point, so the layout can index it by letter, while getString
    // returns the UTF-8 form. Their lengths differ: "é" as a single code point is one element here
    // and two bytes in _utf8Text. Both must change together, and an index into one is no index
    // into the other.
    std::u32string _utf32Text;
    std::string _utf8Text;
    int _numberOfLines = 0;
    std::string _bmFontPath;
    TTFConfig _fontConfig;
    float _outlineSize = 0.f;
    bool _systemFontDirty = false;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12.f;
    Retained<Sprite> _textSprite;
    Retained<Sprite> _shadowNode;
    // Plain: setFontAtlas takes a reference, releaseAtlasReference gives it
    // back through the atlas cache.
    FontAtlas* _fontAtlas = nullptr;
    // Plain: retained when the pages are made, released by releaseAtlasPages.
    std::vector<SpriteBatchNode*> _batchNodes;
    std::vector<LetterInfo> _lettersInfo;
    Retained<Sprite> _reusedLetter;
    Rect _reusedRect;
    int _lengthOfString = 0;
    float _lineHeight = 0.f;
    float _lineSpacing = 0.f;
    float _additionalKerning = 0.f;
    // Null until kernings are computed, so test it before indexing. It is a raw pointer that the
    // label's destruction doesn't free by itself; code that replaces or drops an owned array has
    // to release it.
    int* _horizontalKernings = nullptr;
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0.f;
    Size _labelDimensions;
    float _labelWidth = 0.f;
    float _labelHeight = 0.f;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    float _textDesiredHeight = 0.f;
    std::vector<float> _linesWidth;
    std::vector<float> _linesOffsetX;
    float _letterOffsetY = 0.f;
    float _tailoredTopY = 0.f;
    float _tailoredBottomY = 0.f;
    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4F _effectColorF{0.f, 0.f, 0.f, 1.f};
    // The colour is kept as bytes and as floats, and the two defaults are the same white: 255
    // corresponds to 1.f. getTextColor returns the byte form, so an update that misses either
    // member leaves the label with two different colours.
    Color4B _textColor{255, 255, 255, 255};
    Color4F _textColorF{1.f, 1.f, 1.f, 1.f};
    // Commands of at most QuadCommand::MAX_QUADS quads each.
    QuadCommandSeries _quadCommands;
    CustomCommand _customCommand;
    Mat4 _shadowTransform;
    // In OpenGL -1 is the location of a uniform that doesn't exist, and setting it is silently
    // ignored. Locations belong to one linked program, so these three must be looked up again
    // after the shader program changes.
    int _uniformEffectColor = -1;
    int _uniformEffectType = -1;
    int _uniformTextColor = -1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    // The shadow colour is stored whole as floats and again as byte RGB with a separate opacity.
    // The defaults agree on opaque black, and changes have to keep them in agreement.
    Color4F _shadowColor4F{0.f, 0.f, 0.f, 1.f};
    Color3B _shadowColor3B{0, 0, 0};
    std::uint8_t _shadowOpacity = 255;
    float _shadowBlurRadius = 0.f;
    bool _clipEnabled = false;
    bool _blendFuncDirty = false;
    BlendFunc _blendFunc{1, 771};
    bool _insideBounds = true;
    bool _isOpacityModifyRGB = false;
    // Plain: children of the label; removeChild and removeAllChildrenWithCleanup
    // drop their entries.
    std::unordered_map<int, Sprite*> _letters;
    // Holding the listeners lets the label unregister them. One left registered with a callback
    // bound to this label could be invoked after the label is destroyed.
    Retained<EventListenerCustom> _purgeTextureListener;
    Retained<EventListenerCustom> _resetTextureListener;
    bool _enableWrap = true;
    // No real font has a negative size, so -1 shows that none was set, and getBMFontSize returns
    // it as it is. The scale of 1 below is neutral and leaves sizes unchanged when multiplied in.
    float _bmFontSize = -1.f;
    float _bmfontScale = 1.f;
    Overflow _overflow = Overflow::NONE;
    float _originalFontSize = 0.f;
    bool _boldEnabled = false;
    // Plain: a child of the label, cleared as _letters are.
    DrawNode* _underlineNode = nullptr;
    bool _strikethroughEnabled = false;

    // The transform and flags captured for the custom command's callback.
    Mat4 _drawTransform;
    // Stored beside the matrix so that the callback sees the pair from the same draw call. The
    // matrix is a copy because the reference passed to draw need not stay valid until the command
    // is executed.
    bool _drawTransformUpdated = false;
};

} // namespace veved2d
