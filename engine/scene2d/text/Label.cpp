/*
 * Keeps a label's text, font and layout settings, and draws on one of four sources: a TrueType,
 * bitmap or character-map atlas, or a system font. Setters mostly record a change and mark the
 * content dirty, which leaves the layout to updateContent. Atlas fonts all pass through
 * setFontAtlas, which swaps the held atlas along with its pages. A font that cannot be loaded
 * resets the whole label, so the font has to be set before the text and the alignment.
 * _originalFontSize remembers the size asked for, while shrinking may render a smaller one.
 */
#include "engine/scene2d/text/Label.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/text/TextUtils.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/text/FontAtlas.h"
#include "engine/scene2d/text/FontAtlasCache.h"
#include "engine/scene2d/text/FontFNT.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"

#include <cfloat>
#include <cmath>
#include <optional>

namespace veved2d {

namespace label_detail {

// Ends the creation methods: a good object goes to the autorelease pool, and a failed one is
// deleted and reported as null.
template <class T>
T* finishCreate(T* object, bool ok)
{
    if (ok) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace label_detail

// ---- creation ----

Label* Label::create()
{
    auto* label = new Label();
    label->autorelease();
    return label;
}

Label* Label::create(const std::string& text, const std::string& font, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // The font argument can be a file or a name. If no such file exists, it is taken as the name
    // of a system font.
    if (FileUtils::getInstance()->isFileExist(font))
        return createWithTTF(text, font, fontSize, dimensions, hAlignment, vAlignment);
    return createWithSystemFont(text, font, fontSize, dimensions, hAlignment, vAlignment);
}

// Has no failure path: a size that setSystemFontSize refuses leaves the default of 12 in place.
// The setters only store values and mark them dirty, so creating the label lays out nothing yet.
Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new Label(hAlignment, vAlignment);
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new Label(hAlignment, vAlignment);
    return label_detail::finishCreate(
        label, label->initWithTTF(text, fontFilePath, fontSize, dimensions, hAlignment, vAlignment));
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth)
{
    auto* label = new Label(hAlignment);
    return label_detail::finishCreate(label, label->initWithTTF(ttfConfig, text, hAlignment, maxLineWidth));
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset)
{
    auto* label = new Label(hAlignment);
    // A size of 0 asks for the size configured in the font itself.
    if (!label->setBMFontFilePath(bmfontPath, imageOffset, 0))
        return label_detail::finishCreate(label, false);
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
    return label_detail::finishCreate(label, true);
}

Label* Label::createWithCharMap(const std::string& plistFile)
{
    auto* label = new Label();
    return label_detail::finishCreate(label, label->setCharMap(plistFile));
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    auto* label = new Label();
    return label_detail::finishCreate(label, label->setCharMap(texture, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    auto* label = new Label();
    return label_detail::finishCreate(label, label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // reset also sets the alignment to left and top, so the arguments are stored after it.
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    // The transform is read from the members when the command runs, so it is the latest one stored
    // and not the one from construction.
    _customCommand.func = [this]() { onDraw(_drawTransform, _drawTransformUpdated); };

    // Both listeners capture a bare pointer to this label, which is why the destructor has to
    // remove them.
    _purgeTextureListener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) {
        onPurgeAtlas(static_cast<FontAtlas*>(event->getUserData()));
    });
    _eventDispatcher->addEventListenerWithFixedPriority(_purgeTextureListener.get(), 1);
    _resetTextureListener = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) {
        onResetAtlas(static_cast<FontAtlas*>(event->getUserData()));
    });
    _eventDispatcher->addEventListenerWithFixedPriority(_resetTextureListener.get(), 2);
}

// Letters and batch nodes go before the atlas whose pages they draw, and the atlas reference is
// given back last of these. The listeners are removed as well, since they would otherwise call
// into a dead label.
Label::~Label()
{
    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    if (_fontAtlas) {
        Node::removeAllChildrenWithCleanup(true);
        _letters.clear();
        _reusedLetter = nullptr;
        releaseAtlasPages();
        releaseAtlasReference(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _eventDispatcher->removeEventListener(_purgeTextureListener.get());
    _eventDispatcher->removeEventListener(_resetTextureListener.get());
    _textSprite.reset();
    _shadowNode.reset();
}

// Gives back one reference and accepts null. The caller's pointer is not changed, so each caller
// clears or replaces it right afterwards.
void Label::releaseAtlasReference(FontAtlas* atlas)
{
    // An atlas that the cache already forgot (a purge) is the label's own.
    if (atlas && !FontAtlasCache::releaseFontAtlas(atlas))
        atlas->release();
}

// The list holds plain pointers with one reference each, so every node is released before the list
// is emptied.
void Label::releaseAtlasPages()
{
    for (auto* batchNode : _batchNodes)
        batchNode->release();
    _batchNodes.clear();
}

void Label::releaseSystemFontSprites()
{
    _textSprite = nullptr;
    _shadowNode = nullptr;
}

// Returns the label to an empty system font label with default settings. The constructor uses it,
// and so do the font setters when no atlas can be found, which means that a failed font change
// also loses the text, the dimensions and the effects. Children and batch nodes are dropped before
// the atlas they depend on.
void Label::reset()
{
    releaseSystemFontSprites();
    Node::removeAllChildrenWithCleanup(true);
    _underlineNode = nullptr;
    _reusedLetter = nullptr;
    _letters.clear();
    releaseAtlasPages();
    _lettersInfo.clear();
    if (_fontAtlas) {
        releaseAtlasReference(_fontAtlas);
        _fontAtlas = nullptr;
    }

    _currentLabelType = LabelType::SYSTEM_FONT;
    // With the text emptied there is nothing left to lay out.
    _contentDirty = false;
    _utf32Text.clear();
    _utf8Text.clear();
    _numberOfLines = 0;
    _bmFontPath.clear();
    _fontConfig = TTFConfig();
    _outlineSize = 0.f;
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12.f;
    _reusedRect = Rect::ZERO;
    _lengthOfString = 0;
    _lineHeight = 0.f;
    _lineSpacing = 0.f;
    _additionalKerning = 0.f;
    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    _lineBreakWithoutSpaces = false;
    _maxLineWidth = 0.f;
    _labelDimensions = Size::ZERO;
    _labelWidth = 0.f;
    _labelHeight = 0.f;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;
    _textDesiredHeight = 0.f;
    _linesWidth.clear();
    _linesOffsetX.clear();
    _letterOffsetY = 0.f;
    _tailoredTopY = 0.f;
    _tailoredBottomY = 0.f;
    _currLabelEffect = LabelEffect::NORMAL;
    _effectColorF = Color4F(0.f, 0.f, 0.f, 1.f);
    _textColor = Color4B(255, 255, 255, 255);
    _textColorF = Color4F(1.f, 1.f, 1.f, 1.f);
    _uniformEffectColor = -1;
    _uniformEffectType = -1;
    _uniformTextColor = -1;
    _useDistanceField = false;
    _useA8Shader = false;
    _shadowDirty = false;
    _shadowEnabled = false;
    _shadowBlurRadius = 0.f;
    _clipEnabled = false;
    _blendFuncDirty = false;
    _blendFunc = BlendFunc{1, 771};
    _insideBounds = true;
    _isOpacityModifyRGB = false;
    _enableWrap = true;
    _bmFontSize = -1.f;
    _bmfontScale = 1.f;
    _overflow = Overflow::NONE;
    // Zero means that no size has been asked for: setDimensions then restores nothing, and
    // rescaleWithOriginalFontSize finds no larger size to go back to.
    _originalFontSize = 0.f;
    _boldEnabled = false;
    _strikethroughEnabled = false;

    setColor(Color3B(255, 255, 255));
    setRotationSkewX(0.f);
}

namespace {

// The font file of a TTF label, logged when it is missing.
bool fontFileExists(const std::string& path)
{
    if (FileUtils::getInstance()->isFileExist(path))
        return true;
    log("Label::initWithTTF() - can not load the TTF font %s: no such file", path.c_str());
    return false;
}

} // namespace

bool Label::initWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                        int maxLineWidth)
{
    // The file is looked up first, so a missing one leaves the label as it was. A failure inside
    // setTTFConfig resets the label, which is why the text and the alignment follow only after it.
    if (!fontFileExists(ttfConfig.fontFilePath) || !setTTFConfig(ttfConfig))
        return false;
    setHorizontalAlignment(hAlignment);
    setMaxLineWidth(static_cast<float>(maxLineWidth));
    setString(text);
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (!fontFileExists(fontFilePath))
        return false;
    // The dynamic set renders no glyphs in advance, so creating the label does not pay for
    // characters it may not use.
    TTFConfig ttfConfig(fontFilePath, fontSize, GlyphSet::DYNAMIC);
    if (!setTTFConfig(ttfConfig))
        return false;
    setAlignment(hAlignment, vAlignment);
    setDimensions(dimensions.width, dimensions.height);
    setString(text);
    return true;
}

// ---- font selection ----

bool Label::setTTFConfig(const TTFConfig& ttfConfig)
{
    // Only this public entry records the size asked for. Shrinking and restoring go through
    // applyTTFConfig, so they can change the rendered size without losing this one.
    _originalFontSize = ttfConfig.fontSize;
    return applyTTFConfig(ttfConfig);
}

bool Label::applyTTFConfig(const TTFConfig& ttfConfig)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&ttfConfig);
    if (!atlas) {
        reset();
        return false;
    }
    // The type is set before the atlas, because setFontAtlas clears the effect and picks the
    // shader itself for other types. For TTF both are done here, once the outline is known.
    _currentLabelType = LabelType::TTF;
    setFontAtlas(atlas, ttfConfig.distanceFieldEnabled, true);
    _fontConfig = ttfConfig;
    // An outline rules out the distance field. The stored copy is changed too, so later size
    // changes, which start from that copy, ask for no distance field either.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    // Runs after the flags and the effect are settled, as both can still change in the lines
    // above.
    updateShaderProgram();
    // These flags only switch styles on; a false one makes no call.
    if (ttfConfig.italics)
        enableItalics();
    if (ttfConfig.bold)
        enableBold();
    if (ttfConfig.underline)
        enableUnderline();
    if (ttfConfig.strikethrough)
        enableStrikethrough();
    return true;
}

// The size argument has three cases. Zero takes the size configured in the font, converted from
// pixels to points, so 32 at a content scale of 2 becomes 16. A positive value is used as it is,
// and a negative one keeps the current size.
bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!atlas) {
        reset();
        return false;
    }
    if (std::fabs(fontSize) < FLT_EPSILON) {
        if (auto* font = dynamic_cast<FontFNT*>(atlas->getFont()))
            _bmFontSize = static_cast<float>(font->getConfiguredFontSize()) / _director->getContentScaleFactor();
    }
    if (fontSize > 0.f)
        _bmFontSize = fontSize;
    _bmFontPath = bmfontFilePath;
    // Set before setFontAtlas, which reads the type to decide whether it must reset the effect and
    // update the shader.
    _currentLabelType = LabelType::BMFONT;
    setFontAtlas(atlas, false, false);
    return true;
}

// Also records the size as the one asked for, which applyBMFontSize alone does not do. It is
// stored after the call because a failed load resets it to 0.
void Label::setBMFontSize(float fontSize)
{
    applyBMFontSize(fontSize);
    _originalFontSize = fontSize;
}

void Label::applyBMFontSize(float fontSize)
{
    if (_currentLabelType != LabelType::BMFONT)
        return;
    setBMFontFilePath(_bmFontPath, Vec2::ZERO, fontSize);
    // The same file can give the same atlas, and setFontAtlas then returns early without marking
    // anything, so the new size has to be marked here.
    _contentDirty = true;
}

// The common end of the three setCharMap variants, which differ only in how the atlas is found.
// Character maps use neither a distance field nor the A8 shader.
bool Label::useCharMapAtlas(FontAtlas* atlas)
{
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMap(const std::string& plistFile)
{
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(plistFile));
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap));
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

void Label::setSystemFontName(const std::string& font)
{
    if (font == _systemFont)
        return;
    _systemFont = font;
    _currentLabelType = LabelType::SYSTEM_FONT;
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize)
{
    // The text renderer takes the size as an int.
    if (!(std::fabs(fontSize) < 2147483648.f)) {
        // The test is written as a negated "less than", so NaN ends up here too, along with
        // infinity and sizes from 2^31 up. The old size stays in force.
        log("Label: a system font size of %g is refused", static_cast<double>(fontSize));
        return;
    }
    if (_systemFontSize == fontSize)
        return;
    // Both sizes move together, so after this call rescaleWithOriginalFontSize sees a difference
    // of 0 for a system font label.
    _systemFontSize = _originalFontSize = fontSize;
    _currentLabelType = LabelType::SYSTEM_FONT;
    _systemFontDirty = true;
}

// Swaps the atlas and marks the content for a new layout. An atlas that is already in use returns
// early, and its shader flags then stay as they are. Null is allowed and just lets go of the old
// atlas.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    if (atlas)
        _systemFontDirty = false;
    if (atlas == _fontAtlas)
        return;
    // The new atlas is retained before the old one is released, so that dropping the old reference
    // cannot affect the new atlas.
    if (atlas)
        atlas->retain();
    if (_fontAtlas) {
        // The batch nodes were built for the old atlas, so they go before it does.
        releaseAtlasPages();
        releaseAtlasReference(_fontAtlas);
    }
    _fontAtlas = atlas;
    if (!_reusedLetter) {
        _reusedLetter = Sprite::create();
        _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
        // An anchor at the top left lets a letter be placed by its upper left corner.
        _reusedLetter->setAnchorPoint(Vec2(0.f, 1.f));
    }
    if (_fontAtlas) {
        // Overwrites a height given earlier with setLineHeight, so a custom height must be set
        // again after a font change.
        _lineHeight = _fontAtlas->getLineHeight();
        _contentDirty = true;
        _systemFontDirty = false;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    // Outlines belong to TTF labels. Those update their shader in applyTTFConfig, after the effect
    // is known.
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

void Label::setFontDefinition(const FontDefinition& textDefinition)
{
    // The shadow's numbers are checked before anything is set.
    std::optional<std::uint8_t> shadowAlpha;
    std::optional<int> shadowBlur;
    if (textDefinition.shadow.shadowEnabled) {
        const float opacity = textDefinition.shadow.shadowOpacity;
        // The opacity is a fraction that has to fit a byte once scaled: 1 gives 255, while 2 gives
        // 510 and the whole definition is refused with the label unchanged.
        shadowAlpha = checked::refuse<std::uint8_t>(static_cast<double>(opacity) * 255.0);
        shadowBlur = checked::refuse<int>(textDefinition.shadow.shadowBlur);
        if (!shadowAlpha || !shadowBlur) {
            log("Label::setFontDefinition: a shadow opacity of %g with a blur of %g is refused",
                static_cast<double>(opacity), static_cast<double>(textDefinition.shadow.shadowBlur));
            return;
        }
    }
    _systemFont = textDefinition.fontName;
    _systemFontSize = static_cast<float>(textDefinition.fontSize);
    _hAlignment = textDefinition.alignment;
    _vAlignment = textDefinition.vertAlignment;
    setDimensions(textDefinition.dimensions.width, textDefinition.dimensions.height);
    const Color3B& fill = textDefinition.fontFillColor;
    setTextColor(Color4B(fill.r, fill.g, fill.b, textDefinition.fontAlpha));
    _outlineSize = 0.f;
    if (textDefinition.shadow.shadowEnabled) {
        // Both optionals hold a value here, because the same shadowEnabled test above returned
        // when either was empty.
        enableShadow(Color4B(0, 0, 0, *shadowAlpha), textDefinition.shadow.shadowOffset, *shadowBlur);
    }
}

// ---- text ----

void Label::setString(const std::string& text)
{
    if (text == _utf8Text)
        return;
    _utf8Text = text;
    _contentDirty = true;
    std::u32string utf32;
    // Converted into a local first, so text that is not valid UTF-8 keeps the previous code points
    // instead of a half-written result.
    if (TextUtils::UTF8ToUTF32(_utf8Text, utf32))
        _utf32Text = std::move(utf32);
    // The limit counts code points, not bytes. Only the UTF-32 copy is cut; the UTF-8 copy keeps
    // the full text, so setting the same long text again still returns early.
    if (_utf32Text.length() > static_cast<size_t>(MAX_STRING_LENGTH)) {
        log("Error: Label text is too long %d > %d and it will be truncated!", static_cast<int>(_utf32Text.length()),
            MAX_STRING_LENGTH);
        _utf32Text = _utf32Text.substr(0, MAX_STRING_LENGTH);
    }
}

// Counts code points after any truncation, so a letter that takes two bytes in UTF-8 counts once.
int Label::getStringLength()
{
    _lengthOfString = static_cast<int>(_utf32Text.length());
    return _lengthOfString;
}

// Counts the line breaks in the text itself, not those made by wrapping. The last character is
// left out, so "a\nb" has 2 lines and "a\n" has 1. An empty text has none.
void Label::computeStringNumLines()
{
    if (_utf32Text.empty()) {
        _numberOfLines = 0;
        return;
    }
    int lines = 1;
    for (size_t i = 0; i + 1 < _utf32Text.length(); ++i)
        if (_utf32Text[i] == U'\n')
            ++lines;
    _numberOfLines = lines;
}

int Label::getStringNumLines()
{
    // Pending changes are laid out first, because the line count of atlas fonts is a result of the
    // layout. For a system font it is counted from the text.
    if (_contentDirty)
        updateContent();
    if (_currentLabelType == LabelType::SYSTEM_FONT)
        computeStringNumLines();
    return _numberOfLines;
}

// ---- layout properties ----

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment != _hAlignment || vAlignment != _vAlignment) {
        _hAlignment = hAlignment;
        _vAlignment = vAlignment;
        _contentDirty = true;
    }
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    if (breakWithoutSpace != _lineBreakWithoutSpaces) {
        _lineBreakWithoutSpaces = breakWithoutSpace;
        _contentDirty = true;
    }
}

void Label::setMaxLineWidth(float maxLineWidth)
{
    // A width set with setDimensions wins: it writes _maxLineWidth itself, and this call then has
    // no effect until that width is 0 again.
    if (_labelWidth == 0.f && _maxLineWidth != maxLineWidth) {
        _maxLineWidth = maxLineWidth;
        _contentDirty = true;
    }
}

void Label::setDimensions(float width, float height)
{
    // The height follows the text in this mode, so a given one is dropped before the comparison
    // and cannot cause a needless layout.
    if (_overflow == Overflow::RESIZE_HEIGHT)
        height = 0.f;
    if (height != _labelHeight || width != _labelWidth) {
        _labelWidth = width;
        _labelHeight = height;
        _labelDimensions = Size(width, height);
        _maxLineWidth = width;
        _contentDirty = true;
        // A new box is fitted from the size asked for, not from the last shrunk one. A TTF label
        // of 40 that was shrunk to 25 returns to 40 here, and can then use the extra room of a
        // larger box.
        if (_overflow == Overflow::SHRINK && _originalFontSize > 0.f)
            restoreFontSize();
    }
}

void Label::setLineHeight(float height)
{
    if (_lineHeight != height) {
        _lineHeight = height;
        _contentDirty = true;
    }
}

// A label drawn as one system font sprite has no line height of its own and gives 0. Otherwise the
// stored height is scaled, so 40 at a bitmap font scale of 0.5 gives 20.
float Label::getLineHeight() const
{
    return _textSprite ? 0.f : _lineHeight * _bmfontScale;
}

void Label::setLineSpacing(float height)
{
    if (_lineSpacing != height) {
        _lineSpacing = height;
        _contentDirty = true;
    }
}

void Label::setAdditionalKerning(float space)
{
    if (_currentLabelType == LabelType::SYSTEM_FONT)
        return;
    if (_additionalKerning != space) {
        _additionalKerning = space;
        _contentDirty = true;
    }
}

void Label::enableWrap(bool enable)
{
    // Wrapping stays locked while the height follows the text; setOverflow relies on this when it
    // turns wrapping on.
    if (enable == _enableWrap || _overflow == Overflow::RESIZE_HEIGHT)
        return;
    _enableWrap = enable;
    // Wrapping changes how much text fits, so a shrunk label starts again from the size asked for.
    rescaleWithOriginalFontSize();
    _contentDirty = true;
}

void Label::setOverflow(Overflow overflow)
{
    if (_overflow == overflow)
        return;
    // A character map has no font size to change, and scaleFontSizeDown skips that type, so it
    // cannot shrink.
    if (_currentLabelType == LabelType::CHARMAP && overflow == Overflow::SHRINK)
        return;
    // Must run before _overflow is set: once the mode is RESIZE_HEIGHT, enableWrap returns at once
    // and wrapping could stay off.
    if (overflow == Overflow::RESIZE_HEIGHT) {
        setDimensions(_labelDimensions.width, 0.f);
        enableWrap(true);
    }
    _overflow = overflow;
    rescaleWithOriginalFontSize();
    _contentDirty = true;
}

// The size drawn now, which may be smaller than _originalFontSize. A character map has only its
// line height to offer.
float Label::getRenderingFontSize() const
{
    switch (_currentLabelType) {
    case LabelType::TTF:
        return _fontConfig.fontSize;
    case LabelType::BMFONT:
        return _bmFontSize;
    case LabelType::SYSTEM_FONT:
        return _systemFontSize;
    case LabelType::CHARMAP:
        return getLineHeight();
    }
    return 0.f;
}

// Uses the apply variants for TTF and bitmap fonts, so _originalFontSize is read but not
// rewritten.
void Label::restoreFontSize()
{
    switch (_currentLabelType) {
    case LabelType::TTF: {
        // A copy is changed, so _fontConfig keeps its old values until the atlas for the new size
        // has been found.
        TTFConfig ttfConfig = _fontConfig;
        ttfConfig.fontSize = _originalFontSize;
        applyTTFConfig(ttfConfig);
        break;
    }
    case LabelType::BMFONT:
        applyBMFontSize(_originalFontSize);
        break;
    case LabelType::SYSTEM_FONT:
        setSystemFontSize(_originalFontSize);
        break;
    case LabelType::CHARMAP:
        break;
    }
}

// Applies a rendering size and lays the text out at once, so the caller can measure the result.
// Despite its name it also raises the size when rescaleWithOriginalFontSize calls it.
void Label::scaleFontSizeDown(float fontSize)
{
    bool shouldUpdateContent = true;
    switch (_currentLabelType) {
    case LabelType::TTF: {
        TTFConfig ttfConfig = _fontConfig;
        ttfConfig.fontSize = fontSize;
        applyTTFConfig(ttfConfig);
        break;
    }
    case LabelType::BMFONT:
        if (std::fabs(fontSize) < FLT_EPSILON) {
            // A size of 0 would make setBMFontFilePath pick the font's configured size, so a tiny
            // one stands in for it. The immediate layout is skipped in that case and the content
            // just stays dirty.
            fontSize = 0.1f;
            shouldUpdateContent = false;
        }
        applyBMFontSize(fontSize);
        break;
    case LabelType::SYSTEM_FONT:
        setSystemFontSize(fontSize);
        break;
    case LabelType::CHARMAP:
        break;
    }
    if (shouldUpdateContent)
        updateContent();
}

void Label::rescaleWithOriginalFontSize()
{
    // Differences below one unit are left alone to avoid a reload: asked 40 and drawn 38.5 goes
    // back to 40, while 39.5 stays.
    if (_originalFontSize - getRenderingFontSize() >= 1.f)
        scaleFontSizeDown(_originalFontSize);
}

// ---- colour and blending ----

void Label::setTextColor(const Color4B& color)
{
    // For a system font the colour is part of the content and needs a new rendering. The other
    // types just take the new colour values.
    if (_currentLabelType == LabelType::SYSTEM_FONT && color != _textColor)
        _contentDirty = true;
    _textColor = color;
    _textColorF = Color4F(color);
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    if (isOpacityModifyRGB != _isOpacityModifyRGB) {
        _isOpacityModifyRGB = isOpacityModifyRGB;
        updateColor();
    }
}

void Label::setBlendFunc(const BlendFunc& blendFunc)
{
    _blendFunc = blendFunc;
    _blendFuncDirty = true;
    // The system font sprites carry their own blend function, so an existing text sprite and its
    // shadow are told directly.
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode)
            _shadowNode->setBlendFunc(blendFunc);
    }
}

std::string Label::getDescription() const
{
    // The text is appended instead of passed through the format, so a percent sign in it is not
    // read as a placeholder.
    return TextUtils::format("<Label | Tag = %d, Label = >", _tag) + _utf8Text;
}

} // namespace veved2d
