/*
 * Lays out a list of styled texts, images, custom nodes and line breaks as rows of labels and
 * sprites, and opens links when they are touched. Changing the elements marks the layout dirty,
 * and adaptRenderers then has formatText rebuild it from nothing. Nodes are first collected into
 * rows, wrapped to the custom width unless the content size is ignored, and placeRows afterwards
 * positions them and adds them as protected children. Settings live in one map of defaults, read
 * through typed getters. Links are components on the created nodes, which report back to the
 * widget's openUrl.
 */
#include "engine/ui/text/RichText.h"

#include "engine/base/Director.h"
#include "engine/base/InitAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/base/text/TextUtils.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/platform/Application.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace veved2d {
namespace ui {

bool RichElement::init(int tag, const Color3B& color, uint8_t opacity)
{
    _tag = tag;
    _color = color;
    _opacity = opacity;
    return true;
}

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize, uint32_t flags,
                                         const std::string& url, const Color3B& outlineColor, int outlineSize,
                                         const Color3B& shadowColor, const Size& shadowOffset, int shadowBlurRadius,
                                         const Color3B& glowColor)
{
    // The lambda takes the arguments by reference, so it has to run before create returns.
    return initAutoreleased(new RichElementText(), [&](RichElementText* e) {
        return e->init(tag, color, opacity, text, fontName, fontSize, flags, url, outlineColor, outlineSize,
                       shadowColor, shadowOffset, shadowBlurRadius, glowColor);
    });
}

bool RichElementText::init(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                           const std::string& fontName, float fontSize, uint32_t flags, const std::string& url,
                           const Color3B& outlineColor, int outlineSize, const Color3B& shadowColor,
                           const Size& shadowOffset, int shadowBlurRadius, const Color3B& glowColor)
{
    if (!RichElement::init(tag, color, opacity))
        return false;
    _text = text;
    _fontName = fontName;
    _fontSize = fontSize;
    _flags = flags;
    _url = url;
    _outlineColor = outlineColor;
    _outlineSize = outlineSize;
    _shadowColor = shadowColor;
    _shadowOffset = shadowOffset;
    _shadowBlurRadius = shadowBlurRadius;
    _glowColor = glowColor;
    return true;
}

RichElementImage* RichElementImage::create(int tag, const Color3B& color, uint8_t opacity,
                                           const std::string& filePath, const std::string& url,
                                           Widget::TextureResType texType)
{
    return initAutoreleased(new RichElementImage(), [&](RichElementImage* e) {
        return e->init(tag, color, opacity, filePath, url, texType);
    });
}

bool RichElementImage::init(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath,
                            const std::string& url, Widget::TextureResType texType)
{
    if (!RichElement::init(tag, color, opacity))
        return false;
    _filePath = filePath;
    _url = url;
    _textureType = texType;
    // A side of -1 means the sprite's own measure, which is how scaleToGivenSize and formatText
    // read it.
    _width = -1;
    _height = -1;
    return true;
}

RichElementCustomNode::~RichElementCustomNode()
{
}

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, uint8_t opacity,
                                                     Node* customNode)
{
    return initAutoreleased(new RichElementCustomNode(), [&](RichElementCustomNode* e) {
        return e->init(tag, color, opacity, customNode);
    });
}

bool RichElementCustomNode::init(int tag, const Color3B& color, uint8_t opacity, Node* customNode)
{
    if (!RichElement::init(tag, color, opacity))
        return false;
    _customNode = customNode;
    return true;
}

RichElementNewLine* RichElementNewLine::create(int tag, const Color3B& color, uint8_t opacity)
{
    // A line break has no data beyond the common fields, so the base init is called by its
    // qualified name.
    return initAutoreleased(new RichElementNewLine(),
                            [&](RichElementNewLine* e) { return e->RichElement::init(tag, color, opacity); });
}

namespace {

// The defaults the widget keeps, with the type each value is stored as.
enum class DefaultKind { FLOAT, INT, BOOL, STRING };

// Doubles as the list of keys setDefaults accepts: a new default has to be added here or it is
// ignored there. The table holds pointers to the key strings, not copies, and is built once on the
// first call.
const std::vector<std::pair<const std::string*, DefaultKind>>& richDefaultKinds()
{
    static const std::vector<std::pair<const std::string*, DefaultKind>> kinds = {
        {&RichText::KEY_VERTICAL_SPACE, DefaultKind::FLOAT},
        {&RichText::KEY_WRAP_MODE, DefaultKind::INT},
        {&RichText::KEY_HORIZONTAL_ALIGNMENT, DefaultKind::INT},
        {&RichText::KEY_FONT_COLOR_STRING, DefaultKind::STRING},
        {&RichText::KEY_FONT_SIZE, DefaultKind::FLOAT},
        {&RichText::KEY_FONT_FACE, DefaultKind::STRING},
        {&RichText::KEY_ANCHOR_FONT_COLOR_STRING, DefaultKind::STRING},
        {&RichText::KEY_ANCHOR_TEXT_BOLD, DefaultKind::BOOL},
        {&RichText::KEY_ANCHOR_TEXT_ITALIC, DefaultKind::BOOL},
        {&RichText::KEY_ANCHOR_TEXT_LINE, DefaultKind::STRING},
        {&RichText::KEY_ANCHOR_TEXT_STYLE, DefaultKind::STRING},
        {&RichText::KEY_ANCHOR_TEXT_OUTLINE_COLOR, DefaultKind::STRING},
        {&RichText::KEY_ANCHOR_TEXT_OUTLINE_SIZE, DefaultKind::INT},
        {&RichText::KEY_ANCHOR_TEXT_SHADOW_COLOR, DefaultKind::STRING},
        {&RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH, DefaultKind::FLOAT},
        {&RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT, DefaultKind::FLOAT},
        {&RichText::KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS, DefaultKind::INT},
        {&RichText::KEY_ANCHOR_TEXT_GLOW_COLOR, DefaultKind::STRING},
    };
    return kinds;
}

Value convertedDefault(const Value& value, DefaultKind kind)
{
    switch (kind) {
    case DefaultKind::FLOAT: return Value(value.asFloat());
    case DefaultKind::INT: return Value(value.asInt());
    case DefaultKind::BOOL: return Value(value.asBool());
    // Strings leave the switch and share the final return, so a kind outside the enum would also
    // be stored as text.
    case DefaultKind::STRING: break;
    }
    return Value(value.asString());
}

// A character the word wrap may break at: anything but a one-byte letter
// or digit.
bool isRichBreakCharacter(const std::string& bytes)
{
    // A character of several UTF-8 bytes counts as a break, so text in scripts without spaces can
    // wrap between any two characters. The cast matters because isalnum is undefined for negative
    // char values.
    return bytes.size() != 1 || !std::isalnum(static_cast<unsigned char>(bytes[0]));
}

bool hasRichBreakCharacter(const std::vector<std::string>& chars)
{
    return std::any_of(chars.begin(), chars.end(), isRichBreakCharacter);
}

// Gives the smallest prefix length above i that ends just before a break character, or the full
// count when there is none. For "ab cd", 0 gives 2 (the space itself is left out) and 2 gives 5.
int nextRichBreakPosition(const std::vector<std::string>& chars, int i)
{
    const int count = static_cast<int>(chars.size());
    if (i + 1 >= count)
        return count;
    // An estimate of -1 starts the search at the first character.
    for (int k = std::max(i + 1, 0); k < count; ++k) {
        if (isRichBreakCharacter(chars[k]))
            return k;
    }
    return count;
}

// Searches the other way and gives a prefix length that includes its break character: for "ab cd",
// 5 gives 3, which is "ab " with the space. The result is below i, so repeated calls come to an
// end, and -1 says that no break is left.
int previousRichBreakPosition(const std::vector<std::string>& chars, int i)
{
    if (i <= 0)
        return -1;
    for (int k = std::min(i - 1, static_cast<int>(chars.size())); k >= 1; --k) {
        if (isRichBreakCharacter(chars[k - 1]))
            return k;
    }
    return -1;
}

// Joins the first n characters. A negative n gives an empty string and one past the end gives
// everything.
std::string richPrefix(const std::vector<std::string>& chars, int n)
{
    std::string out;
    for (int k = 0; k < n && k < static_cast<int>(chars.size()); ++k)
        out += chars[k];
    return out;
}

// Measuring replaces the label's text, so the caller has to set the final string afterwards, as
// layoutText does.
float measuredWidth(Label* label, const std::string& text)
{
    label->setString(text);
    return label->getContentSize().width;
}

// Returns how many characters stay on the current row, with 0 sending all of them to the next one.
// The estimate only picks the starting break; real measurements then move it back or forward. For
// "ab cd ef" at 10 per character with 60 left, the estimate 6 first gives all 8 characters, 80
// wide, and one step back gives 6, "ab cd ".
int findWordSplit(Label* label, const std::vector<std::string>& chars, int estimate, float remaining, float lineWidth)
{
    // Exact comparison of floats works here because addNewLine copies the row width into the
    // remaining space without arithmetic.
    const bool fresh = lineWidth == remaining;
    const int count = static_cast<int>(chars.size());
    // One unbroken word is not cut: it moves to the next row, or overflows when it already has a
    // row to itself.
    if (!hasRichBreakCharacter(chars))
        return fresh ? count : 0;
    int idx = nextRichBreakPosition(chars, estimate);
    const float w = measuredWidth(label, richPrefix(chars, idx));
    if (w > remaining) {
        for (;;) {
            const int p = previousRichBreakPosition(chars, idx);
            // No earlier break is left. A fresh row accepts the overflow up to the first break
            // found, since moving on would gain no space.
            if (p < 0)
                return fresh ? idx : 0;
            if (remaining >= measuredWidth(label, richPrefix(chars, p)))
                return p;
            idx = p;
        }
    }
    // There is room to spare, so whole words are added until the next one would overflow or the
    // text ends.
    if (w < remaining) {
        for (;;) {
            const int n = nextRichBreakPosition(chars, idx);
            const float grown = measuredWidth(label, richPrefix(chars, n));
            if (remaining > grown) {
                if (n == count)
                    return n;
                idx = n;
                continue;
            }
            // An exact fit takes the longer prefix; an overflow goes back to the last one that
            // fitted.
            return grown > remaining ? idx : n;
        }
    }
    return idx;
}

// Works like findWordSplit but moves one character at a time and may cut words. At 10 per
// character with 35 left, the estimate 3 measures 30, a fourth character measures 40, and the
// result is 3.
int findCharSplit(Label* label, const std::vector<std::string>& chars, int estimate, float remaining, float lineWidth)
{
    const bool fresh = lineWidth == remaining;
    const int count = static_cast<int>(chars.size());
    int n = estimate;
    std::string s = richPrefix(chars, n);
    const float w = measuredWidth(label, s);
    if (w > remaining) {
        bool fits = false;
        while (n > 0) {
            --n;
            // Dropping exactly the bytes of the last character keeps multi-byte characters whole
            // and avoids joining the prefix again. It relies on the estimate being no larger than
            // the count.
            s.resize(s.size() - chars[n].size());
            if (remaining >= measuredWidth(label, s)) {
                fits = true;
                break;
            }
        }
        if (!fits)
            n -= 1;
    } else if (w < remaining) {
        // A negative estimate has produced an empty prefix, so counting has to begin at 0 before n
        // is used as an index.
        n = std::max(n, 0);
        while (n < count) {
            s += chars[n];
            ++n;
            const float grown = measuredWidth(label, s);
            if (grown > remaining) {
                --n;
                break;
            }
            if (grown == remaining)
                break;
        }
    }
    if (n > 0)
        return n;
    // At least one character goes on a fresh row even if it is too wide; otherwise the same text
    // would be pushed on from row to row.
    return fresh ? 1 : 0;
}

// Scales the sprite to a given width and height (-1: its own) and sizes its
// content the same; a side measuring 0 keeps scale 1.
void scaleToGivenSize(Sprite* sprite, int width, int height)
{
    const Size size = sprite->getContentSize();
    if (width != -1 && size.width > 0)
        sprite->setScaleX(static_cast<float>(width) / size.width);
    if (height != -1 && size.height > 0)
        sprite->setScaleY(static_cast<float>(height) / size.height);
    // A 40 by 20 sprite with a given width of 80 and a height of -1 gets an x scale of 2 and a
    // content size of 80 by 20.
    sprite->setContentSize(Size(size.width * sprite->getScaleX(), size.height * sprite->getScaleY()));
}

// Splits the text into one string per character, so that the wrap code can count and cut in
// characters rather than bytes.
std::vector<std::string> richCharacters(const std::string& text)
{
    TextUtils::Utf8String u(text);
    std::vector<std::string> chars;
    chars.reserve(u.length());
    for (std::size_t k = 0; k < u.length(); ++k)
        chars.push_back(u.getAsCharSequence(k, 1));
    return chars;
}

} // namespace

RichText::RichText()
{
    // Outline, shadow and glow details are deliberately absent from this list of starting values;
    // their getters supply a fallback when the key is not found.
    _defaults[KEY_VERTICAL_SPACE] = Value(0.0f);
    _defaults[KEY_WRAP_MODE] = Value(static_cast<int>(WRAP_PER_WORD));
    _defaults[KEY_HORIZONTAL_ALIGNMENT] = Value(static_cast<int>(LEFT));
    _defaults[KEY_FONT_COLOR_STRING] = Value("#ffffff");
    _defaults[KEY_FONT_SIZE] = Value(12.0f);
    _defaults[KEY_FONT_FACE] = Value("Verdana");
    _defaults[KEY_ANCHOR_FONT_COLOR_STRING] = Value("#0000FF");
    _defaults[KEY_ANCHOR_TEXT_BOLD] = Value(false);
    _defaults[KEY_ANCHOR_TEXT_ITALIC] = Value(false);
    _defaults[KEY_ANCHOR_TEXT_LINE] = Value(VALUE_TEXT_LINE_NONE);
    _defaults[KEY_ANCHOR_TEXT_STYLE] = Value(VALUE_TEXT_STYLE_NONE);
}

RichText::~RichText() = default;

RichText* RichText::create()
{
    return initAutoreleased(new RichText());
}

bool RichText::init()
{
    return Widget::init();
}

std::string RichText::getDescription() const
{
    return "RichText";
}

// Nothing can be built up front, as formatText creates the labels and sprites from the elements.
void RichText::createRenderers() {}

void RichText::adaptRenderers()
{
    // Costs next to nothing when no change was made, because formatText returns at once unless the
    // layout is dirty.
    formatText();
}

void RichText::ignoreContentAdaptWithSize(bool ignore)
{
    // This flag chooses between the wrapped and the unwrapped layout, so a real change calls for a
    // rebuild. The dirty mark is set before the base call, so whatever that call sets off already
    // sees it.
    if (_ignoreSize != ignore) {
        _formatTextDirty = true;
        Widget::ignoreContentAdaptWithSize(ignore);
    }
}

// ---- elements

void RichText::insertElement(RichElement* element, int index)
{
    // An index equal to the size is accepted and appends. Null elements and other indexes outside
    // the list are ignored without a new layout.
    if (!element || index < 0 || index > _richElements.size())
        return;
    _richElements.insert(index, element);
    _formatTextDirty = true;
}

void RichText::pushBackElement(RichElement* element)
{
    if (!element)
        return;
    _richElements.pushBack(element);
    _formatTextDirty = true;
}

void RichText::removeElement(int index)
{
    // Unlike insertion, removal has no use for an index equal to the size, so that one is refused
    // too.
    if (index < 0 || index >= _richElements.size())
        return;
    _richElements.erase(index);
    _formatTextDirty = true;
}

void RichText::removeElement(RichElement* element)
{
    // An element that is not in the list leaves the layout as it is instead of causing a needless
    // rebuild.
    if (!element || !_richElements.contains(element))
        return;
    _richElements.eraseObject(element);
    _formatTextDirty = true;
}

// ---- defaults

namespace {

// Looks a key up without adding it, which operator[] on the map would do. A missing key yields a
// shared empty value, so the returned reference is valid either way.
const Value& richDefault(const ValueMap& defaults, const std::string& key)
{
    static const Value absent;
    auto it = defaults.find(key);
    return it == defaults.end() ? absent : it->second;
}

// Stores a layout setting; true when it changed.
bool storeChangedInt(ValueMap& defaults, const std::string& key, int value)
{
    // Setting the same value again must not trigger a rebuild, so the comparison comes first.
    if (richDefault(defaults, key).asInt() == value)
        return false;
    defaults[key] = Value(value);
    return true;
}

} // namespace

void RichText::setWrapMode(WrapMode wrapMode)
{
    if (storeChangedInt(_defaults, KEY_WRAP_MODE, wrapMode))
        _formatTextDirty = true;
}

RichText::WrapMode RichText::getWrapMode() const
{
    return static_cast<WrapMode>(richDefault(_defaults, KEY_WRAP_MODE).asInt());
}

void RichText::setHorizontalAlignment(HorizontalAlignment a)
{
    if (storeChangedInt(_defaults, KEY_HORIZONTAL_ALIGNMENT, a))
        _formatTextDirty = true;
}

RichText::HorizontalAlignment RichText::getHorizontalAlignment() const
{
    return static_cast<HorizontalAlignment>(richDefault(_defaults, KEY_HORIZONTAL_ALIGNMENT).asInt());
}

// Does not mark the layout dirty: the new space is used the next time something else causes a
// rebuild.
void RichText::setVerticalSpace(float space) { _defaults[KEY_VERTICAL_SPACE] = Value(space); }

void RichText::setFontColor(const std::string& color) { _defaults[KEY_FONT_COLOR_STRING] = Value(color); }

std::string RichText::getFontColor() { return richDefault(_defaults, KEY_FONT_COLOR_STRING).asString(); }

Color3B RichText::getFontColor3B() { return color3BWithString(getFontColor()); }

// Text elements carry their own font size. The layout reads this one only for the height of an
// empty row that has no height recorded.
void RichText::setFontSize(float size) { _defaults[KEY_FONT_SIZE] = Value(size); }

float RichText::getFontSize() { return richDefault(_defaults, KEY_FONT_SIZE).asFloat(); }

void RichText::setFontFace(const std::string& face) { _defaults[KEY_FONT_FACE] = Value(face); }

std::string RichText::getFontFace() { return richDefault(_defaults, KEY_FONT_FACE).asString(); }

void RichText::setAnchorFontColor(const std::string& color)
{
    _defaults[KEY_ANCHOR_FONT_COLOR_STRING] = Value(color);
}

std::string RichText::getAnchorFontColor() { return richDefault(_defaults, KEY_ANCHOR_FONT_COLOR_STRING).asString(); }

Color3B RichText::getAnchorFontColor3B() { return color3BWithString(getAnchorFontColor()); }

void RichText::setAnchorTextBold(bool enable) { _defaults[KEY_ANCHOR_TEXT_BOLD] = Value(enable); }

bool RichText::isAnchorTextBoldEnabled() { return richDefault(_defaults, KEY_ANCHOR_TEXT_BOLD).asBool(); }

void RichText::setAnchorTextItalic(bool enable) { _defaults[KEY_ANCHOR_TEXT_ITALIC] = Value(enable); }

bool RichText::isAnchorTextItalicEnabled() { return richDefault(_defaults, KEY_ANCHOR_TEXT_ITALIC).asBool(); }

namespace {

// Keys shared by several switches: enabling stores the switch's value,
// disabling resets only a value that is the switch's own.
void setSharedSwitch(ValueMap& defaults, const std::string& key, const std::string& value, const std::string& none,
                     bool enable)
{
    // Turning underline off while strikethrough is stored therefore changes nothing, whereas
    // turning underline on replaces strikethrough.
    if (enable)
        defaults[key] = Value(value);
    else if (richDefault(defaults, key).asString() == value)
        defaults[key] = Value(none);
}

bool isSharedSwitch(const ValueMap& defaults, const std::string& key, const std::string& value)
{
    return richDefault(defaults, key).asString() == value;
}

Color3B storedColor(const ValueMap& defaults, const std::string& key)
{
    auto it = defaults.find(key);
    // A colour that was not set reads as black.
    return it == defaults.end() ? Color3B(0, 0, 0) : RichText::color3BWithString(it->second.asString());
}

} // namespace

// Strikethrough and underline are two values of one key, so at most one of them is on at a time.
void RichText::setAnchorTextDel(bool enable)
{
    setSharedSwitch(_defaults, KEY_ANCHOR_TEXT_LINE, VALUE_TEXT_LINE_DEL, VALUE_TEXT_LINE_NONE, enable);
}

bool RichText::isAnchorTextDelEnabled() { return isSharedSwitch(_defaults, KEY_ANCHOR_TEXT_LINE, VALUE_TEXT_LINE_DEL); }

void RichText::setAnchorTextUnderline(bool enable)
{
    setSharedSwitch(_defaults, KEY_ANCHOR_TEXT_LINE, VALUE_TEXT_LINE_UNDER, VALUE_TEXT_LINE_NONE, enable);
}

bool RichText::isAnchorTextUnderlineEnabled()
{
    return isSharedSwitch(_defaults, KEY_ANCHOR_TEXT_LINE, VALUE_TEXT_LINE_UNDER);
}

// Outline, shadow and glow likewise share one style key, and enabling one switches the others off.
// The colour and size are stored even when the call disables the outline.
void RichText::setAnchorTextOutline(bool enable, const Color3B& outlineColor, int outlineSize)
{
    setSharedSwitch(_defaults, KEY_ANCHOR_TEXT_STYLE, VALUE_TEXT_STYLE_OUTLINE, VALUE_TEXT_STYLE_NONE, enable);
    _defaults[KEY_ANCHOR_TEXT_OUTLINE_COLOR] = Value(stringWithColor3B(outlineColor));
    _defaults[KEY_ANCHOR_TEXT_OUTLINE_SIZE] = Value(outlineSize);
}

bool RichText::isAnchorTextOutlineEnabled()
{
    return isSharedSwitch(_defaults, KEY_ANCHOR_TEXT_STYLE, VALUE_TEXT_STYLE_OUTLINE);
}

Color3B RichText::getAnchorTextOutlineColor3B() { return storedColor(_defaults, KEY_ANCHOR_TEXT_OUTLINE_COLOR); }

int RichText::getAnchorTextOutlineSize()
{
    auto it = _defaults.find(KEY_ANCHOR_TEXT_OUTLINE_SIZE);
    // A size of -1 tells the caller that none was set.
    return it == _defaults.end() ? -1 : it->second.asInt();
}

// The offset is split into two entries because the map stores plain numbers, not a Size;
// getAnchorTextShadowOffset joins them again.
void RichText::setAnchorTextShadow(bool enable, const Color3B& shadowColor, const Size& offset, int blurRadius)
{
    setSharedSwitch(_defaults, KEY_ANCHOR_TEXT_STYLE, VALUE_TEXT_STYLE_SHADOW, VALUE_TEXT_STYLE_NONE, enable);
    _defaults[KEY_ANCHOR_TEXT_SHADOW_COLOR] = Value(stringWithColor3B(shadowColor));
    _defaults[KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH] = Value(offset.width);
    _defaults[KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT] = Value(offset.height);
    _defaults[KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS] = Value(blurRadius);
}

bool RichText::isAnchorTextShadowEnabled()
{
    return isSharedSwitch(_defaults, KEY_ANCHOR_TEXT_STYLE, VALUE_TEXT_STYLE_SHADOW);
}

Color3B RichText::getAnchorTextShadowColor3B() { return storedColor(_defaults, KEY_ANCHOR_TEXT_SHADOW_COLOR); }

Size RichText::getAnchorTextShadowOffset()
{
    // Each half falls back separately, so defaults holding only a width of 5 give an offset of (5,
    // -2).
    Size offset(2.0f, -2.0f);
    auto w = _defaults.find(KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH);
    if (w != _defaults.end())
        offset.width = w->second.asFloat();
    auto h = _defaults.find(KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT);
    if (h != _defaults.end())
        offset.height = h->second.asFloat();
    return offset;
}

int RichText::getAnchorTextShadowBlurRadius()
{
    auto it = _defaults.find(KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS);
    return it == _defaults.end() ? 0 : it->second.asInt();
}

void RichText::setAnchorTextGlow(bool enable, const Color3B& glowColor)
{
    setSharedSwitch(_defaults, KEY_ANCHOR_TEXT_STYLE, VALUE_TEXT_STYLE_GLOW, VALUE_TEXT_STYLE_NONE, enable);
    _defaults[KEY_ANCHOR_TEXT_GLOW_COLOR] = Value(stringWithColor3B(glowColor));
}

bool RichText::isAnchorTextGlowEnabled() { return isSharedSwitch(_defaults, KEY_ANCHOR_TEXT_STYLE, VALUE_TEXT_STYLE_GLOW); }

Color3B RichText::getAnchorTextGlowColor3B() { return storedColor(_defaults, KEY_ANCHOR_TEXT_GLOW_COLOR); }

// Merges rather than replaces: known keys found in the argument are converted and stored, the rest
// keep their values, and unknown keys are ignored. The layout is not marked dirty here.
void RichText::setDefaults(const ValueMap& defaults)
{
    for (const auto& kind : richDefaultKinds()) {
        auto it = defaults.find(*kind.first);
        if (it != defaults.end())
            _defaults[*kind.first] = convertedDefault(it->second, kind.second);
    }
}

// Hands out a copy, so changing it has no effect on the widget until it is passed to setDefaults.
ValueMap RichText::getDefaults() const { return _defaults; }

void RichText::openUrl(const std::string& url)
{
    // A handler that is set takes over completely; the platform is asked to open the address only
    // without one.
    if (_handleOpenUrl) {
        _handleOpenUrl(url);
        return;
    }
    if (Application* application = Application::getInstance())
        application->openURL(url);
    else
        log("RichText::openUrl: no application to open \"%s\"", url.c_str());
}

// ---- layout

Label* RichText::makeLabel(const RichElementText& element, const std::string& text, bool fontIsFile)
{
    // No box size is passed, because the line breaks are decided by layoutText and not by the
    // label.
    Label* label = fontIsFile ? Label::createWithTTF(text, element._fontName, element._fontSize, Size::ZERO,
                                                     TextHAlignment::LEFT, TextVAlignment::TOP)
                              : Label::createWithSystemFont(text, element._fontName, element._fontSize, Size::ZERO,
                                                            TextHAlignment::LEFT, TextVAlignment::TOP);
    // Both callers test for null, and a text whose label cannot be made is left out of the row.
    if (!label)
        return nullptr;
    const uint32_t flags = element._flags;
    if (flags & RichElementText::FLAG_ITALICS)
        label->enableItalics();
    if (flags & RichElementText::FLAG_BOLD)
        label->enableBold();
    if (flags & RichElementText::FLAG_UNDERLINE)
        label->enableUnderline();
    if (flags & RichElementText::FLAG_STRIKETHROUGH)
        label->enableStrikethrough();
    // The link is a component of the label itself, so a rebuild that drops the label drops its
    // link with it.
    if (flags & RichElementText::FLAG_URL)
        label->addComponent(ListenerComponent::create(label, element._url, linkOpener()));
    if (flags & RichElementText::FLAG_OUTLINE)
        label->enableOutline(Color4B(element._outlineColor, 255), element._outlineSize);
    if (flags & RichElementText::FLAG_SHADOW)
        label->enableShadow(Color4B(element._shadowColor, 255), element._shadowOffset, element._shadowBlurRadius);
    if (flags & RichElementText::FLAG_GLOW)
        label->enableGlow(Color4B(element._glowColor, 255));
    // Text colour is set fully opaque; the element's opacity is applied to the whole node by the
    // callers.
    label->setTextColor(Color4B(element._color, 255));
    return label;
}

RichText::OpenUrlHandler RichText::linkOpener()
{
    // Going through openUrl means the handler is looked up at the time of the touch, so one set
    // after the layout still works. The widget is captured without being retained, so the function
    // must not be called once it is gone.
    return [this](const std::string& url) { openUrl(url); };
}

Sprite* RichText::makeSprite(const std::string& filePath, Widget::TextureResType textureType)
{
    // The resource type decides whether the string is a file path or the name of a sprite frame.
    if (textureType == Widget::TextureResType::LOCAL)
        return Sprite::create(filePath);
    return Sprite::createWithSpriteFrameName(filePath);
}

namespace {

// Text runs that one label can show: every field the label takes is equal,
// and neither run breaks the line.
bool mergeableRuns(const RichElementText& a, const RichElementText& b)
{
    // The tag is not compared, since a label does not carry it. Runs with line breaks stay
    // separate because only layoutText splits lines.
    return a._fontName == b._fontName && a._fontSize == b._fontSize && a._color == b._color
        && a._opacity == b._opacity && a._flags == b._flags && a._url == b._url && a._outlineColor == b._outlineColor
        && a._outlineSize == b._outlineSize && a._shadowColor == b._shadowColor
        && a._shadowOffset.width == b._shadowOffset.width
        && a._shadowOffset.height == b._shadowOffset.height && a._shadowBlurRadius == b._shadowBlurRadius
        && a._glowColor == b._glowColor && a._text.find('\n') == std::string::npos
        && b._text.find('\n') == std::string::npos;
}

} // namespace

// Rebuilds all rows from the element list. Adjacent texts of one style are joined first, then each
// run goes either through the wrapping layout functions or straight onto the current row, and
// placeRows finishes the job. Once MAX_LAYOUT_NODES is reached, the remaining runs are only
// counted, for the log.
void RichText::formatText()
{
    if (!_formatTextDirty)
        return;
    removeAllProtectedChildren();
    _elementRenders.clear();
    _lineHeights.clear();
    _layoutNodes = 0;
    // Opens the first row; without it appendToRow would have nowhere to put a node and would drop
    // it.
    addNewLine();
    // Runs (adjacent texts of one style merged), images and nodes: shown,
    // and all of them.
    std::size_t shownRuns = 0;
    std::size_t runs = 0;
    // Whether a font name is a file, for the last name asked.
    const std::string* lastFontName = nullptr;
    bool lastFontIsFile = false;
    const std::size_t count = _richElements.size();
    for (std::size_t i = 0; i < count; ++i) {
        RichElement* element = _richElements.at(i);
        auto* text = dynamic_cast<RichElementText*>(element);
        // Index of the last element in this run. For three texts "ab", "cd" and "ef" in one style
        // it ends two further on, and they are laid out as "abcdef", so a word spread over
        // elements is measured and wrapped as a whole.
        std::size_t last = i;
        if (text) {
            while (last + 1 < count) {
                auto* next = dynamic_cast<RichElementText*>(_richElements.at(last + 1));
                if (!next || !mergeableRuns(*text, *next))
                    break;
                ++last;
            }
        }
        // Line breaks are not counted as runs, because they show nothing themselves.
        const bool isRun =
            text || dynamic_cast<RichElementImage*>(element) || dynamic_cast<RichElementCustomNode*>(element);
        runs += isRun ? 1 : 0;
        if (_layoutNodes >= MAX_LAYOUT_NODES) {
            // Jumping to the end of the run counts merged texts once, just as in the shown part.
            i = last;
            continue;
        }
        shownRuns += isRun ? 1 : 0;
        if (text) {
            std::string merged;
            // A single text is used in place through the reference below; only a real merge pays
            // for building a string.
            if (last > i) {
                for (std::size_t k = i; k <= last; ++k)
                    merged += static_cast<RichElementText*>(_richElements.at(k))->_text;
            }
            const std::string& runText = last > i ? merged : text->_text;
            i = last;
            // The file lookup is repeated only when the font name differs from the previous
            // text's. The pointer refers to a string inside an element, which the list keeps
            // during the loop.
            if (!lastFontName || *lastFontName != text->_fontName) {
                lastFontName = &text->_fontName;
                lastFontIsFile = FileUtils::getInstance()->isFileExist(text->_fontName);
            }
            // With a fixed width the text may need several rows; otherwise one label takes the
            // whole run.
            if (!_ignoreSize) {
                layoutText(*text, runText, lastFontIsFile);
                continue;
            }
            Label* label = makeLabel(*text, runText, lastFontIsFile);
            if (label) {
                label->setOpacity(element->_opacity);
                appendToRow(label);
            }
        } else if (auto* image = dynamic_cast<RichElementImage*>(element)) {
            if (!_ignoreSize) {
                layoutImage(image->_filePath, image->_textureType, image->_width, image->_height, image->_url);
                continue;
            }
            Sprite* sprite = makeSprite(image->_filePath, image->_textureType);
            if (!sprite)
                continue;
            if (image->_width != -1 || image->_height != -1) {
                scaleToGivenSize(sprite, image->_width, image->_height);
                sprite->addComponent(ListenerComponent::create(sprite, image->_url, linkOpener()));
                sprite->setColor(element->_color);
            }
            sprite->setOpacity(element->_opacity);
            appendToRow(sprite);
        } else if (auto* custom = dynamic_cast<RichElementCustomNode*>(element)) {
            // An element may hold no node, in which case it leaves no gap in the row.
            Node* node = custom->_customNode.get();
            if (!node)
                continue;
            if (!_ignoreSize) {
                layoutNode(node);
                continue;
            }
            node->setColor(element->_color);
            node->setOpacity(element->_opacity);
            appendToRow(node);
        } else if (dynamic_cast<RichElementNewLine*>(element)) {
            addNewLine();
        }
    }
    if (shownRuns < runs)
        log("RichText: %zu of %zu runs shown, a layout makes at most %zu nodes", shownRuns, runs, MAX_LAYOUT_NODES);
    placeRows();
    _formatTextDirty = false;
}

void RichText::addNewLine()
{
    // Each row starts with the full width available, and findWordSplit, findCharSplit and
    // layoutText recognise a fresh row by this exact value.
    _leftSpaceWidth = _customSize.width;
    _elementRenders.emplace_back();
    // Rows and heights grow together, so one index serves both. A height of 0 means none recorded,
    // and placeRows then uses the default font size if the row is empty.
    _lineHeights.push_back(0.0f);
}

void RichText::appendToRow(Node* node)
{
    if (!_elementRenders.empty()) {
        _elementRenders.back().pushBack(node);
        // Every node of a layout is counted here, which is what the MAX_LAYOUT_NODES checks rely
        // on.
        ++_layoutNodes;
    }
}

// Places a node that cannot be split. With rows 300 wide, 50 left and a node of 80, the space
// falls to -30, so a new row is opened and 220 remain on it. A node wider than a row is placed all
// the same and leaves negative space, which pushes the next one down.
void RichText::layoutNode(Node* node)
{
    const float w = node->getContentSize().width;
    _leftSpaceWidth -= w;
    if (_leftSpaceWidth < 0.0f) {
        addNewLine();
        appendToRow(node);
        _leftSpaceWidth -= w;
    } else {
        appendToRow(node);
    }
}

void RichText::layoutImage(const std::string& filePath, Widget::TextureResType textureType, int width, int height,
                           const std::string& url)
{
    Sprite* sprite = makeSprite(filePath, textureType);
    if (!sprite)
        return;
    scaleToGivenSize(sprite, width, height);
    // The content size already holds the wanted measure, so the scale returns to 1 and does not
    // enlarge the sprite a second time.
    sprite->setScale(1.0f, 1.0f);
    layoutNode(sprite);
    // Images get the component even with an empty address; onTouchesEnded ignores those touches.
    sprite->addComponent(ListenerComponent::create(sprite, url, linkOpener()));
}

// Splits the text at its line breaks, then wraps each line: a label is made for the rest of the
// line, and if it does not fit, it is cut at the split found and the remainder goes to a new row.
// It continues on the current row, so text can follow an image or another text.
void RichText::layoutText(const RichElementText& element, const std::string& text, bool fontIsFile)
{
    const int wrapMode = richDefault(_defaults, KEY_WRAP_MODE).asInt();
    const float fontSize = element._fontSize;
    const float lineWidth = _customSize.width;

    // With getline, "a\n\nb" gives three lines, the middle one empty, while a single break at the
    // very end adds no line. Empty text gives no lines and so no nodes.
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            addNewLine();
            // An empty line has no node to measure, so the font size is noted as its height.
            _lineHeights.back() = fontSize;
        }
        if (lines[i].empty())
            continue;
        std::vector<std::string> chars = richCharacters(lines[i]);
        std::string current = lines[i];
        // The first pass uses what is left of the current row; each later pass opens a row of its
        // own.
        for (int pass = 0;; ++pass) {
            // Checked on each pass, because one long text can wrap into any number of labels.
            if (_layoutNodes >= MAX_LAYOUT_NODES)
                return;
            if (pass > 0) {
                addNewLine();
                _lineHeights.back() = fontSize;
            }
            Label* label = makeLabel(element, current, fontIsFile);
            if (!label)
                break;
            label->setOpacity(element._opacity);
            const float w = label->getContentSize().width;
            // A label that measures 0 is not taken as fitting; it goes through the split below,
            // which uses the font size for its estimate.
            if (w > 0.0f && _leftSpaceWidth >= w) {
                _leftSpaceWidth -= w;
                appendToRow(label);
                break;
            }
            const int count = static_cast<int>(chars.size());
            // Kept within -1 and the count: a negative estimate searches
            // from the first character, a larger one takes the whole rest.
            float estimate = w > 0.0f ? (_leftSpaceWidth / w) * static_cast<float>(count) : _leftSpaceWidth / fontSize;
            // Written as a negation so that NaN, which fails every comparison, also ends up as -1.
            // Converting NaN or a value out of range to int would be undefined.
            if (!(estimate > -1.0f))
                estimate = -1.0f;
            if (estimate > static_cast<float>(count))
                estimate = static_cast<float>(count);
            // Any wrap mode other than 0 cuts between characters.
            int split = wrapMode != 0
                            ? findCharSplit(label, chars, static_cast<int>(estimate), _leftSpaceWidth, lineWidth)
                            : findWordSplit(label, chars, static_cast<int>(estimate), _leftSpaceWidth, lineWidth);
            // The erase below needs a position within the characters, so the result is bounded at
            // both ends.
            split = std::min(std::max(split, 0), count);
            // A fresh row always takes something, so the wrap ends.
            if (split == 0 && _leftSpaceWidth == lineWidth)
                split = std::min(1, count);
            // With a split of 0 the label is discarded and the whole rest is tried again on a
            // fresh row.
            if (split > 0) {
                // The search left some other trial text in the label, so the chosen prefix must be
                // set before the width is read.
                label->setString(richPrefix(chars, split));
                // An overflowing rest leaves the row full for what follows.
                _leftSpaceWidth -= label->getContentSize().width;
                appendToRow(label);
            }
            chars.erase(chars.begin(), chars.begin() + split);
            current = richPrefix(chars, static_cast<int>(chars.size()));
            if (current.empty())
                break;
        }
    }
}

// Turns the collected rows into positioned children. The wrapped case needs two passes, since the
// first row's y depends on the total height; the unwrapped case works downwards from 0 and sets
// the size at the end.
void RichText::placeRows()
{
    if (!_ignoreSize) {
        const float vs = richDefault(_defaults, KEY_VERTICAL_SPACE).asFloat();
        const float fs = richDefault(_defaults, KEY_FONT_SIZE).asFloat();
        std::vector<float> heights;
        heights.reserve(_elementRenders.size());
        float total = 0.0f;
        for (std::size_t i = 0; i < _elementRenders.size(); ++i) {
            float h = 0.0f;
            if (_elementRenders[i].empty()) {
                // An empty row still takes up space: the height noted for it, or else the default
                // font size.
                h = _lineHeights[i] != 0.0f ? _lineHeights[i] : fs;
            } else {
                for (Node* node : _elementRenders[i])
                    h = std::max(h, node->getContentSize().height);
            }
            heights.push_back(h);
            total += h + (i > 0 ? vs : 0.0f);
        }
        // Only the height is a result. The width remains the one given, as the wrap was made for
        // it.
        _customSize.height = total;
        float y = total;
        for (std::size_t i = 0; i < _elementRenders.size(); ++i) {
            // Rows of 20 and 30 with a space of 5 total 55, so the first row lies at 35 and the
            // second at 0. No space is counted before the first row.
            y -= heights[i] + (i > 0 ? vs : 0.0f);
            float x = 0.0f;
            for (Node* node : _elementRenders[i]) {
                // With the anchor in the lower left corner, x can simply advance by each node's
                // width.
                node->setAnchorPoint(Vec2::ZERO);
                node->setPosition(Vec2(x, y));
                addProtectedChild(node, 1);
                x += node->getContentSize().width;
            }
            alignRow(_elementRenders[i], x);
        }
    } else {
        float y = 0.0f;
        float totalWidth = 0.0f;
        std::vector<float> rowWidths;
        rowWidths.reserve(_elementRenders.size());
        for (const auto& row : _elementRenders) {
            float x = 0.0f;
            float h = 0.0f;
            for (Node* node : row) {
                node->setAnchorPoint(Vec2::ZERO);
                node->setPosition(Vec2(x, y));
                addProtectedChild(node, 1);
                const Size size = node->getContentSize();
                x += size.width;
                totalWidth += size.width;
                h = std::max(h, size.height);
            }
            y -= h;
            // Kept for later, because the alignment has to wait until the content size is known.
            rowWidths.push_back(x);
        }
        // Must come before the loop below, as alignRow reads the content width.
        setContentSize(Size(totalWidth, -y));
        for (std::size_t i = 0; i < _elementRenders.size(); ++i)
            alignRow(_elementRenders[i], rowWidths[i]);
    }
    // The nodes are children by now, so the row lists have done their work and are emptied until
    // the next rebuild.
    _elementRenders.clear();
    _lineHeights.clear();
    if (_ignoreSize)
        setContentSize(getVirtualRendererSize());
    else
        setContentSize(_customSize);
    fitContentToRenderer(_contentSize);
}

void RichText::alignRow(const Vector<Node*>& row, float rowWidth)
{
    const int alignment = richDefault(_defaults, KEY_HORIZONTAL_ALIGNMENT).asInt();
    // Left is where placeRows put the nodes. Returning here also leaves trailing spaces in place,
    // which only matter for the other alignments.
    if (alignment == LEFT)
        return;
    const float d = trimRowEnd(row);
    // The trim result is zero or negative. With a content width of 300, a row of 200 and a trim of
    // -10, 110 are left over: centred rows move by 55, right-aligned ones by 110.
    const float leftOver = _contentSize.width - (rowWidth + d);
    float offset = 0.0f;
    if (alignment == CENTER)
        offset = leftOver * 0.5f;
    else if (alignment == RIGHT)
        offset = leftOver;
    // The whole row moves by one offset, which keeps the distances between its nodes.
    for (Node* node : row)
        node->setPositionX(node->getPositionX() + offset);
}

// Removes white space from the end of a row's last label and returns the change in width. Left in,
// the invisible spaces would pull centred and right-aligned rows to the left. A row ending in an
// image or another node is not touched.
float RichText::trimRowEnd(const Vector<Node*>& row)
{
    auto* label = dynamic_cast<Label*>(row.back());
    if (!label)
        return 0.0f;
    const float w0 = label->getContentSize().width;
    const std::string& text = label->getString();
    std::size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    // Without trailing space the label is not set again, and the row width stands.
    if (end == text.size())
        return 0.0f;
    label->setString(text.substr(0, end));
    return label->getContentSize().width - w0;
}

} // namespace ui
} // namespace veved2d

const std::string ListenerComponent::COMPONENT_NAME = "veved2d_ui_UIRichText_ListenerComponent";

ListenerComponent* ListenerComponent::create(veved2d::Node* parent, const std::string& url,
                                             const UrlHandler& handleOpenUrl)
{
    auto* component = new ListenerComponent(parent, url, handleOpenUrl);
    // The new component is autoreleased, so the caller has to add it to a node to keep it.
    component->autorelease();
    return component;
}

ListenerComponent::ListenerComponent(veved2d::Node* parent, const std::string& url, const UrlHandler& handleOpenUrl)
    : _parent(parent)
    , _url(url)
    , _handleOpenUrl(handleOpenUrl)
{
    setName(COMPONENT_NAME);
    _touchListener = veved2d::EventListenerTouchAllAtOnce::create();
    // The callback holds a plain pointer to this component, which is why the destructor has to
    // remove the listener.
    _touchListener->onTouchesEnded = [this](const std::vector<veved2d::Touch*>& touches, veved2d::Event* event) {
        onTouchesEnded(touches, event);
    };
    _eventDispatcher = veved2d::Director::getInstance()->getEventDispatcher();
    if (_eventDispatcher) {
        // Registered with the node itself, so the listener takes its priority from that node's
        // place in the scene graph.
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener.get(), parent);
    }
}

ListenerComponent::~ListenerComponent()
{
    // The dispatcher kept from construction is used, so the listener is taken off the same one it
    // was added to.
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListener(_touchListener.get());
        _eventDispatcher.reset();
    }
    _touchListener.reset();
}

void ListenerComponent::onTouchesEnded(const std::vector<veved2d::Touch*>& touches, veved2d::Event*)
{
    // An empty link goes nowhere.
    if (!_handleOpenUrl || _url.empty() || !_parent)
        return;
    // The handler may lay the text out again, which drops this component.
    veved2d::Node* parent = _parent;
    // Both objects are held until the loop is done; either could otherwise be destroyed inside the
    // handler while still in use.
    parent->retain();
    retain();
    const std::string url = _url;
    const UrlHandler handler = _handleOpenUrl;
    // Remembers whether the node was in a tree to begin with. Only then does a missing parent
    // later on mean that it was removed by the handler.
    const bool attached = parent->getParent() != nullptr;
    for (veved2d::Touch* touch : touches) {
        // A handler that laid the text out again, or let it go, ends the links of its old nodes.
        if (attached && !parent->getParent())
            break;
        // The touch is converted into the node's own space, so the test area starts at zero
        // whatever the node's position, scale or rotation.
        const veved2d::Rect bounds(veved2d::Vec2::ZERO, parent->getContentSize());
        if (bounds.containsPoint(parent->convertToNodeSpace(touch->getLocation())))
            handler(url);
    }
    release();
    // The local pointer is used because the release above may have destroyed this component and
    // its members.
    parent->release();
}
