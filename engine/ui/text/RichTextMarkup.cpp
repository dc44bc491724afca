/*
 * Turns a markup string into rich text elements. The string is wrapped in an outer font tag built
 * from the defaults, then parsed in place. For a start tag the visitor looks up a handler in a
 * process-wide table, and the handler returns style changes, an element to add, or neither.
 * Changes are merged with the current style and pushed, text and inserted elements read the top of
 * that stack, and end tags of font elements pop it. The visitor must be constructed before
 * parsing, since its constructor registers the built-in tags.
 */
#include "engine/ui/text/RichText.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/platform/xml/SAXParser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <unordered_map>

namespace veved2d {
namespace ui {

// The text of a constant is its own name, so KEY_URL holds "KEY_URL". They are built during static
// initialisation, so static initialisers in other source files may run before they are set.
#define VEVED_RICH_KEY(name) const std::string RichText::name = #name;
VEVED_RICH_KEY(KEY_VERTICAL_SPACE)
VEVED_RICH_KEY(KEY_WRAP_MODE)
VEVED_RICH_KEY(KEY_HORIZONTAL_ALIGNMENT)
VEVED_RICH_KEY(KEY_FONT_COLOR_STRING)
VEVED_RICH_KEY(KEY_FONT_SIZE)
VEVED_RICH_KEY(KEY_FONT_SMALL)
VEVED_RICH_KEY(KEY_FONT_BIG)
VEVED_RICH_KEY(KEY_FONT_FACE)
VEVED_RICH_KEY(KEY_TEXT_BOLD)
VEVED_RICH_KEY(KEY_TEXT_ITALIC)
VEVED_RICH_KEY(KEY_TEXT_LINE)
VEVED_RICH_KEY(VALUE_TEXT_LINE_NONE)
VEVED_RICH_KEY(VALUE_TEXT_LINE_DEL)
VEVED_RICH_KEY(VALUE_TEXT_LINE_UNDER)
VEVED_RICH_KEY(KEY_TEXT_STYLE)
VEVED_RICH_KEY(VALUE_TEXT_STYLE_NONE)
VEVED_RICH_KEY(VALUE_TEXT_STYLE_OUTLINE)
VEVED_RICH_KEY(VALUE_TEXT_STYLE_SHADOW)
VEVED_RICH_KEY(VALUE_TEXT_STYLE_GLOW)
VEVED_RICH_KEY(KEY_TEXT_OUTLINE_COLOR)
VEVED_RICH_KEY(KEY_TEXT_OUTLINE_SIZE)
VEVED_RICH_KEY(KEY_TEXT_SHADOW_COLOR)
VEVED_RICH_KEY(KEY_TEXT_SHADOW_OFFSET_WIDTH)
VEVED_RICH_KEY(KEY_TEXT_SHADOW_OFFSET_HEIGHT)
VEVED_RICH_KEY(KEY_TEXT_SHADOW_BLUR_RADIUS)
VEVED_RICH_KEY(KEY_TEXT_GLOW_COLOR)
VEVED_RICH_KEY(KEY_URL)
VEVED_RICH_KEY(KEY_ANCHOR_FONT_COLOR_STRING)
VEVED_RICH_KEY(KEY_ANCHOR_TEXT_BOLD)
VEVED_RICH_KEY(KEY_ANCHOR_TEXT_ITALIC)
VEVED_RICH_KEY(KEY_ANCHOR_TEXT_LINE)
VEVED_RICH_KEY(KEY_ANCHOR_TEXT_STYLE)
VEVED_RICH_KEY(KEY_ANCHOR_TEXT_OUTLINE_COLOR)
VEVED_RICH_KEY(KEY_ANCHOR_TEXT_OUTLINE_SIZE)
VEVED_RICH_KEY(KEY_ANCHOR_TEXT_SHADOW_COLOR)
VEVED_RICH_KEY(KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH)
VEVED_RICH_KEY(KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT)
VEVED_RICH_KEY(KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS)
VEVED_RICH_KEY(KEY_ANCHOR_TEXT_GLOW_COLOR)
#undef VEVED_RICH_KEY

RichText* RichText::createWithXML(const std::string& xml, const ValueMap& defaults, const OpenUrlHandler& handleOpenUrl)
{
    return initAutoreleased(new RichText(),
                            [&](RichText* richText) { return richText->initWithXML(xml, defaults, handleOpenUrl); });
}

namespace {

// The default values go into attributes: the characters that would end
// or open markup there are written as references.
std::string escapedAttribute(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // The result is placed between double quotes, so apostrophes can stay. The ampersand has to be
    // escaped too, or a name such as R&B would start a reference.
    for (char c : text) {
        if (c == '"')
            out += "&quot;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

// -1 for a character that is not a hex digit.
int hexDigitValue(char c)
{
    // The cast matters: isxdigit has undefined behaviour for a negative char, which bytes above
    // 127 can be.
    if (!std::isxdigit(static_cast<unsigned char>(c)))
        return -1;
    const char digit[2] = {c, '\0'};
    return static_cast<int>(std::strtol(digit, nullptr, 16));
}

// Two hex digits; 0 when either is not one.
uint8_t hexPairValue(const std::string& s, std::size_t at)
{
    // Reads s[at] and s[at + 1], so the caller checks the length first; color3BWithString asks for
    // 1, 3 and 5 in strings of 7 or 9 characters.
    const int high = hexDigitValue(s[at]);
    const int low = hexDigitValue(s[at + 1]);
    if (high < 0 || low < 0)
        return 0;
    // Two digits reach 15 * 16 + 15 = 255 at most, so the byte cannot overflow. For "7f" this is 7
    // * 16 + 15 = 127.
    return static_cast<uint8_t>(high * 16 + low);
}

} // namespace

// Defaults are stored before the markup is wrapped, because the wrapping reads the font face, size
// and colour from this object. Elements are added to it while the parser runs, and the parser's
// result is the return value.
bool RichText::initWithXML(const std::string& xml, const ValueMap& defaults, const OpenUrlHandler& handleOpenUrl)
{
    if (!Widget::init())
        return false;
    setDefaults(defaults);
    setOpenUrlHandler(handleOpenUrl);

    // The lambda captures nothing and gets the object as a parameter, so one static copy serves
    // all calls. The outer tag gives the markup a single root and a starting style. The markup
    // itself is left unescaped, since it is meant to be parsed.
    static const auto wrap = [](RichText* richText, const std::string& markup) {
        std::ostringstream out;
        out << "<font face=\"" << escapedAttribute(richText->getFontFace()) << "\" size=\"";
        std::ostringstream size;
        size << richText->getFontSize();
        out << escapedAttribute(size.str()) << "\" color=\"" << escapedAttribute(richText->getFontColor()) << "\">"
            << markup << "</font>";
        return out.str();
    };
    std::string document = wrap(this, xml);

    MyXMLVisitor visitor(this);
    SAXParser parser;
    parser.setDelegator(&visitor);
    // The wrapper makes the buffer non-empty, so &document[0] points at real text. Parsing works
    // on this local string, which leaves the caller's xml untouched.
    return parser.parseInPlace(&document[0], document.size());
}

// Picks the format by length alone: 4 characters for one digit per channel, 7 for two, and 9 for
// two with a last pair that is not read. Other lengths give white. The first character is not
// checked, and a bad digit makes its channel 0.
Color3B RichText::color3BWithString(const std::string& color)
{
    Color3B out(255, 255, 255);
    switch (color.size()) {
    case 4: {
        const int r = hexDigitValue(color[1]);
        const int g = hexDigitValue(color[2]);
        const int b = hexDigitValue(color[3]);
        // Times 17 repeats the digit: 8 becomes 136, which is 0x88. So "#f80" gives 255, 136, 0,
        // the same as "#ff8800".
        out.r = static_cast<uint8_t>(r < 0 ? 0 : r * 17);
        out.g = static_cast<uint8_t>(g < 0 ? 0 : g * 17);
        out.b = static_cast<uint8_t>(b < 0 ? 0 : b * 17);
        break;
    }
    case 7:
    case 9:
        out.r = hexPairValue(color, 1);
        out.g = hexPairValue(color, 3);
        out.b = hexPairValue(color, 5);
        break;
    default: break;
    }
    return out;
}

std::string RichText::stringWithColor3B(const Color3B& color3b)
{
    // A hash sign, six digits and the null fill the eight bytes exactly, and color3BWithString can
    // read the text back.
    char text[8];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", color3b.r, color3b.g, color3b.b);
    return text;
}

std::string RichText::stringWithColor4B(const Color4B& color4b)
{
    // Nine characters and the null need ten bytes; color3BWithString would drop the alpha pair.
    char text[10];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x%02x", color4b.r, color4b.g, color4b.b, color4b.a);
    return text;
}

void RichText::setTagHandler(const std::string& tag, bool isFontElement, const TagEnterHandler& handleTagEnter)
{
    MyXMLVisitor::setTagHandler(tag, isFontElement, handleTagEnter);
}

void RichText::removeTagHandler(const std::string& tag)
{
    MyXMLVisitor::removeTagHandler(tag);
}

} // namespace ui
} // namespace veved2d

using veved2d::Color3B;
using veved2d::Size;
using veved2d::Value;
using veved2d::ValueMap;
using veved2d::ui::RichElement;
using veved2d::ui::RichElementImage;
using veved2d::ui::RichElementNewLine;
using veved2d::ui::RichElementText;
using veved2d::ui::RichText;

namespace {

// The process-wide tag table.
std::unordered_map<std::string, MyXMLVisitor::TagEntry>& markupTagTable()
{
    // Being a function-local static, the table is built on first use, so handlers can be
    // registered from static initialisers in other source files.
    static std::unordered_map<std::string, MyXMLVisitor::TagEntry> table;
    return table;
}

// Copies the named attributes that are present under their change keys.
ValueMap copiedAttributes(const ValueMap& attrs, std::initializer_list<std::pair<const char*, const std::string*>> names)
{
    // An absent attribute leaves no key, and pushBackFontElement then leaves that field alone. A
    // font tag with just a size of 20 gives one entry, KEY_FONT_SIZE with the text "20".
    ValueMap changes;
    for (const auto& name : names) {
        auto it = attrs.find(name.first);
        if (it != attrs.end())
            changes[*name.second] = Value(it->second.asString());
    }
    return changes;
}

using MarkupTagResult = std::pair<ValueMap, RichElement*>;

MarkupTagResult flagTag(const std::string& key, const Value& value)
{
    ValueMap changes;
    changes[key] = value;
    return {changes, nullptr};
}

// The second argument says whether the end tag pops a style entry. It is false for img and br,
// which yield an element instead of a style change.
void writeBuiltInTags()
{
    MyXMLVisitor::setTagHandler("font", true, [](const ValueMap& attrs) {
        return MarkupTagResult(copiedAttributes(attrs, {{"size", &RichText::KEY_FONT_SIZE},
                                                        {"color", &RichText::KEY_FONT_COLOR_STRING},
                                                        {"face", &RichText::KEY_FONT_FACE}}),
                               nullptr);
    });
    MyXMLVisitor::setTagHandler("b", true, [](const ValueMap&) { return flagTag(RichText::KEY_TEXT_BOLD, Value(true)); });
    MyXMLVisitor::setTagHandler("i", true,
                                [](const ValueMap&) { return flagTag(RichText::KEY_TEXT_ITALIC, Value(true)); });
    MyXMLVisitor::setTagHandler("del", true, [](const ValueMap&) {
        return flagTag(RichText::KEY_TEXT_LINE, Value(RichText::VALUE_TEXT_LINE_DEL));
    });
    MyXMLVisitor::setTagHandler("u", true, [](const ValueMap&) {
        return flagTag(RichText::KEY_TEXT_LINE, Value(RichText::VALUE_TEXT_LINE_UNDER));
    });
    MyXMLVisitor::setTagHandler("small", true,
                                [](const ValueMap&) { return flagTag(RichText::KEY_FONT_SMALL, Value(true)); });
    MyXMLVisitor::setTagHandler("big", true, [](const ValueMap&) { return flagTag(RichText::KEY_FONT_BIG, Value(true)); });
    MyXMLVisitor::setTagHandler("img", false, [](const ValueMap& attrs) {
        RichElementImage* image = nullptr;
        auto src = attrs.find("src");
        if (src != attrs.end() && !src->second.asString().empty()) {
            auto type = attrs.find("type");
            const auto texType = type != attrs.end() && type->second.asInt() != 0
                                     ? veved2d::ui::Widget::TextureResType::PLIST
                                     : veved2d::ui::Widget::TextureResType::LOCAL;
            // White is a starting colour: startElement sets the current colour and URL on the
            // image before adding it.
            image = RichElementImage::create(0, Color3B(255, 255, 255), 255, src->second.asString(), "", texType);
            auto height = attrs.find("height");
            if (image && height != attrs.end() && height->second.asInt() >= 0)
                image->setHeight(height->second.asInt());
            auto width = attrs.find("width");
            if (image && width != attrs.end() && width->second.asInt() >= 0)
                image->setWidth(width->second.asInt());
        }
        return MarkupTagResult(ValueMap(), image);
    });
    MyXMLVisitor::setTagHandler("a", true, [](const ValueMap& attrs) {
        // Without href the change map is empty, so no style is pushed and the anchor look set up
        // in pushBackFontElement does not appear.
        return MarkupTagResult(copiedAttributes(attrs, {{"href", &RichText::KEY_URL}}), nullptr);
    });
    MyXMLVisitor::setTagHandler("br", false, [](const ValueMap&) {
        return MarkupTagResult(ValueMap(), RichElementNewLine::create(0, Color3B(255, 255, 255), 255));
    });
    MyXMLVisitor::setTagHandler("outline", true, [](const ValueMap& attrs) {
        ValueMap changes = copiedAttributes(attrs, {{"color", &RichText::KEY_TEXT_OUTLINE_COLOR},
                                                    {"size", &RichText::KEY_TEXT_OUTLINE_SIZE}});
        // The style entry decides which effect pushBackFontElement reads; colour and size without
        // it would be ignored. It also keeps the map non-empty, so an outline tag with no
        // attributes still takes effect.
        changes[RichText::KEY_TEXT_STYLE] = Value(RichText::VALUE_TEXT_STYLE_OUTLINE);
        return MarkupTagResult(changes, nullptr);
    });
    MyXMLVisitor::setTagHandler("shadow", true, [](const ValueMap& attrs) {
        ValueMap changes = copiedAttributes(attrs, {{"color", &RichText::KEY_TEXT_SHADOW_COLOR},
                                                    {"offsetWidth", &RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH},
                                                    {"offsetHeight", &RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT},
                                                    {"blurRadius", &RichText::KEY_TEXT_SHADOW_BLUR_RADIUS}});
        changes[RichText::KEY_TEXT_STYLE] = Value(RichText::VALUE_TEXT_STYLE_SHADOW);
        return MarkupTagResult(changes, nullptr);
    });
    MyXMLVisitor::setTagHandler("glow", true, [](const ValueMap& attrs) {
        ValueMap changes = copiedAttributes(attrs, {{"color", &RichText::KEY_TEXT_GLOW_COLOR}});
        changes[RichText::KEY_TEXT_STYLE] = Value(RichText::VALUE_TEXT_STYLE_GLOW);
        return MarkupTagResult(changes, nullptr);
    });
}

const Value* changedValue(const ValueMap& changes, const std::string& key)
{
    auto it = changes.find(key);
    return it == changes.end() ? nullptr : &it->second;
}

} // namespace

// Both stacks begin with 20 default entries, and _baseDepth holds the same number so that the
// depth bound counts the entries added later. The three values have to change together.
MyXMLVisitor::MyXMLVisitor(RichText* richText)
    : _fontElements(20)
    , _resolved(20)
    , _baseDepth(20)
    , _richText(richText)
{
    // Each new visitor writes the built-in entries again, so names such as font and b have the
    // built-in handlers when its parse starts. Entries under other names stay as they were.
    writeBuiltInTags();
}

MyXMLVisitor::~MyXMLVisitor() = default;

// A name already in the table gets its entry replaced. An empty handler is accepted; startElement
// then skips the attributes and pushes no style.
void MyXMLVisitor::setTagHandler(const std::string& tag, bool isFontElement, const RichText::TagEnterHandler& handleTagEnter)
{
    markupTagTable()[tag] = TagEntry{isFontElement, handleTagEnter};
}

void MyXMLVisitor::removeTagHandler(const std::string& tag)
{
    markupTagTable().erase(tag);
}

// Runs the tag's handler and applies its result in two steps: first the style change, then the
// element. An element returned together with changes therefore already shows them. Tags missing
// from the table are ignored.
void MyXMLVisitor::startElement(void*, const char* name, const char** atts)
{
    if (!name)
        return;
    auto& table = markupTagTable();
    auto it = table.find(name);
    if (it == table.end())
        return;
    if (!it->second.handleVisitEnter) {
        // Its end tag pops all the same.
        if (it->second.isFontElement)
            _openFontElements.push_back(Opened::NOTHING);
        return;
    }
    // Copies: the handler may replace its own entry.
    const RichText::TagEnterHandler handler = it->second.handleVisitEnter;
    const bool isFontElement = it->second.isFontElement;

    ValueMap attrs;
    // The list is flat, name then value, and ends with a null name; hence the step of 2. When a
    // name repeats, the later value wins.
    for (int i = 0; atts && atts[i]; i += 2) {
        if (atts[i + 1])
            attrs[atts[i]] = Value(atts[i + 1]);
    }
    const auto result = handler(attrs);
    if (isFontElement || !result.first.empty()) {
        Opened opened = Opened::NOTHING;
        if (!result.first.empty()) {
            // The bound keeps deeply nested markup from growing the stacks without end: a push is
            // refused once 20 + kMaxOpenFontElements entries are there. The refusal is recorded,
            // so the end tag does not pop an outer element's style.
            if (_fontElements.size() >= _baseDepth + kMaxOpenFontElements) {
                opened = Opened::REFUSED;
                if (!_depthLogged) {
                    _depthLogged = true;
                    veved2d::log("RichText: more than %zu font elements open at once; the deeper ones are ignored",
                                 kMaxOpenFontElements);
                }
            } else {
                opened = Opened::PUSHED;
                pushBackFontElement(result.first);
            }
        }
        if (isFontElement)
            _openFontElements.push_back(opened);
    }

    RichElement* element = result.second;
    if (!element)
        return;
    // The handler is given the attributes but not the surrounding style, so the current colour is
    // set here. An image also gets the URL, which makes it part of an enclosing link.
    if (auto* image = dynamic_cast<RichElementImage*>(element)) {
        image->setColor(getColor());
        image->setUrl(getURL());
    } else if (dynamic_cast<RichElementNewLine*>(element)) {
        element->setColor(getColor());
    }
    _richText->pushBackElement(element);
}

void MyXMLVisitor::endElement(void*, const char* name)
{
    if (!name)
        return;
    auto& table = markupTagTable();
    auto it = table.find(name);
    if (it == table.end() || !it->second.isFontElement)
        return;
    Opened opened = Opened::PUSHED;
    if (!_openFontElements.empty()) {
        opened = _openFontElements.back();
        _openFontElements.pop_back();
    }
    // An element refused at the depth bound pops nothing; any other pops
    // the top entry.
    if (opened != Opened::REFUSED)
        popFontElement();
}

void MyXMLVisitor::popFontElement()
{
    // Both stacks shrink together: current() reads _resolved and the depth bound reads
    // _fontElements, so they have to stay the same length.
    if (_fontElements.empty())
        return;
    _fontElements.pop_back();
    _resolved.pop_back();
}

void MyXMLVisitor::textHandler(void*, const char* s, int len)
{
    // A negative length would turn into a huge size_t in the string built below. Zero is let
    // through and gives an element with empty text.
    if (!s || len < 0)
        return;
    uint32_t flags = 0;
    if (getItalics())
        flags |= RichElementText::FLAG_ITALICS;
    if (getBold())
        flags |= RichElementText::FLAG_BOLD;
    if (getUnderline())
        flags |= RichElementText::FLAG_UNDERLINE;
    if (getStrikethrough())
        flags |= RichElementText::FLAG_STRIKETHROUGH;
    const std::string url = getURL();
    if (!url.empty())
        flags |= RichElementText::FLAG_URL;
    const auto outline = getOutline();
    if (std::get<0>(outline))
        flags |= RichElementText::FLAG_OUTLINE;
    const auto shadow = getShadow();
    if (std::get<0>(shadow))
        flags |= RichElementText::FLAG_SHADOW;
    const auto glow = getGlow();
    if (std::get<0>(glow))
        flags |= RichElementText::FLAG_GLOW;
    // The text is built from pointer and length, so s needs no terminator. The tuples are not in
    // argument order: getShadow returns flag, offset, blur, colour, while this call takes colour,
    // offset, blur, hence the indexes 3, 1, 2.
    auto* element = RichElementText::create(0, getColor(), 255, std::string(s, static_cast<std::size_t>(len)),
                                            getFace(), getFontSize(), flags, url, std::get<1>(outline),
                                            std::get<2>(outline), std::get<3>(shadow), std::get<1>(shadow),
                                            std::get<2>(shadow), std::get<1>(glow));
    _richText->pushBackElement(element);
}

// Translates the keyed changes into a record of what this tag alone asks for; pushFontAttributes
// merges it with the enclosing style. The order of the blocks counts, as later ones overwrite
// earlier ones: small and big override size, an anchor's colour overrides a given colour, and an
// explicit text style overrides the anchor's effect.
void MyXMLVisitor::pushBackFontElement(const ValueMap& changes)
{
    FontAttributes attrs;
    if (const Value* v = changedValue(changes, RichText::KEY_FONT_SIZE))
        attrs.fontSize = v->asFloat();
    // The factor applies to the size in force outside this tag. Inside size 20, small gives 16 and
    // a nested small 12.8; big gives 25, and small inside that returns to 20.
    if (changedValue(changes, RichText::KEY_FONT_SMALL))
        attrs.fontSize = getFontSize() * 0.8f;
    if (changedValue(changes, RichText::KEY_FONT_BIG))
        attrs.fontSize = getFontSize() * 1.25f;
    if (const Value* v = changedValue(changes, RichText::KEY_FONT_COLOR_STRING)) {
        attrs.color = RichText::color3BWithString(v->asString());
        attrs.hasColor = true;
    }
    if (const Value* v = changedValue(changes, RichText::KEY_FONT_FACE))
        attrs.face = v->asString();
    if (changedValue(changes, RichText::KEY_TEXT_BOLD))
        attrs.bold = true;
    if (changedValue(changes, RichText::KEY_TEXT_ITALIC))
        attrs.italics = true;
    if (const Value* v = changedValue(changes, RichText::KEY_TEXT_LINE)) {
        const std::string line = v->asString();
        if (line == RichText::VALUE_TEXT_LINE_DEL)
            attrs.line = 2;
        else if (line == RichText::VALUE_TEXT_LINE_UNDER)
            attrs.line = 1;
    }
    // The presence of the key brings the anchor look, even if its value is empty. An anchor
    // setting that is off does not cancel an enclosing bold or italic tag.
    if (const Value* v = changedValue(changes, RichText::KEY_URL)) {
        attrs.url = v->asString();
        attrs.color = _richText->getAnchorFontColor3B();
        attrs.hasColor = true;
        if (_richText->isAnchorTextBoldEnabled())
            attrs.bold = true;
        if (_richText->isAnchorTextItalicEnabled())
            attrs.italics = true;
        // The fields line and effect hold one value each, so the last enabled setting wins:
        // strikethrough over underline, and glow over shadow over outline. With outline and glow
        // both enabled, effect ends as 3 and the outline values go unused.
        if (_richText->isAnchorTextUnderlineEnabled())
            attrs.line = 1;
        if (_richText->isAnchorTextDelEnabled())
            attrs.line = 2;
        if (_richText->isAnchorTextOutlineEnabled()) {
            attrs.effect = 1;
            attrs.outlineColor = _richText->getAnchorTextOutlineColor3B();
            attrs.outlineSize = _richText->getAnchorTextOutlineSize();
        }
        if (_richText->isAnchorTextShadowEnabled()) {
            attrs.effect = 2;
            attrs.shadowColor = _richText->getAnchorTextShadowColor3B();
            attrs.shadowOffset = _richText->getAnchorTextShadowOffset();
            attrs.shadowBlurRadius = _richText->getAnchorTextShadowBlurRadius();
        }
        if (_richText->isAnchorTextGlowEnabled()) {
            attrs.effect = 3;
            attrs.glowColor = _richText->getAnchorTextGlowColor3B();
        }
    }
    if (const Value* v = changedValue(changes, RichText::KEY_TEXT_STYLE)) {
        const std::string style = v->asString();
        if (style == RichText::VALUE_TEXT_STYLE_OUTLINE) {
            attrs.effect = 1;
            if (const Value* c = changedValue(changes, RichText::KEY_TEXT_OUTLINE_COLOR))
                attrs.outlineColor = RichText::color3BWithString(c->asString());
            if (const Value* n = changedValue(changes, RichText::KEY_TEXT_OUTLINE_SIZE))
                attrs.outlineSize = n->asInt();
        } else if (style == RichText::VALUE_TEXT_STYLE_SHADOW) {
            attrs.effect = 2;
            if (const Value* c = changedValue(changes, RichText::KEY_TEXT_SHADOW_COLOR))
                attrs.shadowColor = RichText::color3BWithString(c->asString());
            const Value* w = changedValue(changes, RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH);
            const Value* h = changedValue(changes, RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT);
            // An offset needs both parts; with just one of them the record keeps the offset it
            // had.
            if (w && h)
                attrs.shadowOffset = Size(w->asFloat(), h->asFloat());
            if (const Value* r = changedValue(changes, RichText::KEY_TEXT_SHADOW_BLUR_RADIUS))
                attrs.shadowBlurRadius = r->asInt();
        } else if (style == RichText::VALUE_TEXT_STYLE_GLOW) {
            attrs.effect = 3;
            if (const Value* c = changedValue(changes, RichText::KEY_TEXT_GLOW_COLOR))
                attrs.glowColor = RichText::color3BWithString(c->asString());
        }
    }
    pushFontAttributes(attrs);
}

void MyXMLVisitor::pushFontAttributes(const FontAttributes& attrs)
{
    // Starts from a copy of the enclosing style, so the new entry is complete by itself: getters
    // look at the top alone, and popping restores the outer style without recomputing it.
    Resolved next = current();
    if (attrs.hasColor)
        next.color = attrs.color;
    if (!attrs.face.empty())
        next.face = attrs.face;
    // -1 marks a size that was not given, so the inherited one stays.
    if (attrs.fontSize != -1.0f)
        next.fontSize = attrs.fontSize;
    // Joined with or, so an inner tag can add these but not turn them off. Underline inside
    // strikethrough shows both, although one record carries a single line value.
    next.bold = next.bold || attrs.bold;
    next.italics = next.italics || attrs.italics;
    next.underline = next.underline || attrs.line == 1;
    next.strikethrough = next.strikethrough || attrs.line == 2;
    if (!attrs.url.empty())
        next.url = attrs.url;
    // A record adds one effect, and the flags of outer effects stay: glow inside an outline keeps
    // both. An inner effect of the same kind replaces the outer values.
    if (attrs.effect == 1) {
        next.outline = true;
        next.outlineColor = attrs.outlineColor;
        next.outlineSize = attrs.outlineSize;
    } else if (attrs.effect == 2) {
        next.shadow = true;
        next.shadowOffset = attrs.shadowOffset;
        next.shadowBlurRadius = attrs.shadowBlurRadius;
        next.shadowColor = attrs.shadowColor;
    } else if (attrs.effect == 3) {
        next.glow = true;
        next.glowColor = attrs.glowColor;
    }
    _fontElements.push_back(attrs);
    _resolved.push_back(std::move(next));
}

const MyXMLVisitor::Resolved& MyXMLVisitor::current() const
{
    // The fallback is static so that the returned reference stays valid. A reference to a stack
    // entry may dangle after the next push or pop.
    static const Resolved kNone;
    return _resolved.empty() ? kNone : _resolved.back();
}

// ---- current values: the top entry's resolved record

Color3B MyXMLVisitor::getColor() const { return current().color; }

std::string MyXMLVisitor::getFace() const { return current().face; }

float MyXMLVisitor::getFontSize() const { return current().fontSize; }

bool MyXMLVisitor::getBold() const { return current().bold; }

bool MyXMLVisitor::getItalics() const { return current().italics; }

bool MyXMLVisitor::getUnderline() const { return current().underline; }

bool MyXMLVisitor::getStrikethrough() const { return current().strikethrough; }

std::string MyXMLVisitor::getURL() const { return current().url; }

std::tuple<bool, Color3B, int> MyXMLVisitor::getOutline() const
{
    const Resolved& r = current();
    if (r.outline)
        return std::make_tuple(true, r.outlineColor, r.outlineSize);
    return std::make_tuple(false, Color3B(255, 255, 255), -1);
}

// The order is flag, offset, blur radius, colour; textHandler unpacks it by index, so a change
// here has to be made there as well.
std::tuple<bool, Size, int, Color3B> MyXMLVisitor::getShadow() const
{
    const Resolved& r = current();
    if (r.shadow)
        return std::make_tuple(true, r.shadowOffset, r.shadowBlurRadius, r.shadowColor);
    return std::make_tuple(false, Size(2.0f, -2.0f), 0, Color3B(0, 0, 0));
}

std::tuple<bool, Color3B> MyXMLVisitor::getGlow() const
{
    const Resolved& r = current();
    if (r.glow)
        return std::make_tuple(true, r.glowColor);
    return std::make_tuple(false, Color3B(255, 255, 255));
}
