/*
 * Builds the elements of a rich text and the parts of the widget that connect it to the Widget
 * base. An element's create makes the object and runs its init, which first stores the shared tag,
 * colour and opacity through RichElement and then its own fields. The widget passes renderer
 * adaptation on to formatText and marks its format as out of date when the size policy changes.
 * The listener component is set up by its constructor alone, without an init step.
 */
#include "engine/ui/RichText.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/scene2d/Node.h"

namespace veved2d {
namespace ui {

// Stores what the element kinds have in common. The kinds below call it first and give up when it
// returns false, so a check added here reaches them all.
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
    // The lambda captures create's parameters by reference, so it must run before create returns;
    // keeping it for later would leave dangling references.
    return initAutoreleased(new RichElementText(), [&](RichElementText* e) {
        return e->init(tag, color, opacity, text, fontName, fontSize, flags, url, outlineColor, outlineSize,
                       shadowColor, shadowOffset, shadowBlurRadius, glowColor);
    });
}

// Calling it again overwrites each field listed here, so nothing from an earlier init of the
// element remains in them.
bool RichElementText::init(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                           const std::string& fontName, float fontSize, uint32_t flags, const std::string& url,
                           const Color3B& outlineColor, int outlineSize, const Color3B& shadowColor,
                           const Size& shadowOffset, int shadowBlurRadius, const Color3B& glowColor)
{
    // The qualified call is needed: this class's own init has a different parameter list and hides
    // the base one. A false result returns before a text field is touched.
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
    // The lambda fits the six arguments to init while the helper keeps charge of the object's
    // lifetime; the captured references are good only during this call.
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
    // -1 lies outside the range of real sizes. The parameter list has no size, so a width or
    // height given to the element must be set after init, which would otherwise overwrite it.
    _width = -1;
    _height = -1;
    return true;
}

// Gives back the reference taken in init. The test covers an element created with a null node.
RichElementCustomNode::~RichElementCustomNode()
{
    if (_customNode)
        _customNode->release();
}

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, uint8_t opacity,
                                                     Node* customNode)
{
    // The element takes its own reference to the node inside init, so the caller keeps whatever
    // reference it already had and must still balance that one itself.
    return initAutoreleased(new RichElementCustomNode(), [&](RichElementCustomNode* e) {
        return e->init(tag, color, opacity, customNode);
    });
}

// Swaps the held node for the new one, keeping one reference for as long as the element points to
// it. Null is accepted and leaves the element without a node.
bool RichElementCustomNode::init(int tag, const Color3B& color, uint8_t opacity, Node* customNode)
{
    if (!RichElement::init(tag, color, opacity))
        return false;
    // The new node is retained before the old one is released. If both are the same node and this
    // element holds its last reference, the opposite order would destroy it before it is stored:
    // the count would go 1, 0 instead of 1, 2, 1.
    if (customNode)
        customNode->retain();
    if (_customNode)
        _customNode->release();
    // Stored only after the release above, which still needs the old pointer.
    _customNode = customNode;
    return true;
}

RichElementNewLine* RichElementNewLine::create(int tag, const Color3B& color, uint8_t opacity)
{
    // A line break stores nothing beyond the shared fields, so the base init is called directly by
    // its qualified name.
    return initAutoreleased(new RichElementNewLine(),
                            [&](RichElementNewLine* e) { return e->RichElement::init(tag, color, opacity); });
}

RichText::RichText() = default;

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

void RichText::createRenderers() {}

// Hands the whole job to formatText on each call. There is no check of the dirty flag here, so any
// skipping of needless work belongs in formatText.
void RichText::adaptRenderers()
{
    formatText();
}

void RichText::ignoreContentAdaptWithSize(bool ignore)
{
    // Asking for the current policy again changes nothing and does not force a new format. On a
    // real change the flag is raised before the base call, so code run by that call already sees
    // the format as out of date.
    if (_ignoreSize != ignore) {
        _formatTextDirty = true;
        Widget::ignoreContentAdaptWithSize(ignore);
    }
}

void RichText::insertElement(RichElement*, int) {}
void RichText::pushBackElement(RichElement*) {}
void RichText::removeElement(int) {}
void RichText::removeElement(RichElement*) {}
void RichText::setWrapMode(WrapMode) {}
RichText::WrapMode RichText::getWrapMode() const { return WRAP_PER_WORD; }
void RichText::setHorizontalAlignment(HorizontalAlignment) {}
RichText::HorizontalAlignment RichText::getHorizontalAlignment() const { return LEFT; }
void RichText::setVerticalSpace(float) {}
void RichText::setFontColor(const std::string&) {}
std::string RichText::getFontColor() { return {}; }
Color3B RichText::getFontColor3B() { return {}; }
void RichText::setFontSize(float) {}
float RichText::getFontSize() { return 0; }
void RichText::setFontFace(const std::string&) {}
std::string RichText::getFontFace() { return {}; }
void RichText::setAnchorFontColor(const std::string&) {}
std::string RichText::getAnchorFontColor() { return {}; }
Color3B RichText::getAnchorFontColor3B() { return {}; }
void RichText::setAnchorTextBold(bool) {}
bool RichText::isAnchorTextBoldEnabled() { return false; }
void RichText::setAnchorTextItalic(bool) {}
bool RichText::isAnchorTextItalicEnabled() { return false; }
void RichText::setAnchorTextDel(bool) {}
bool RichText::isAnchorTextDelEnabled() { return false; }
void RichText::setAnchorTextUnderline(bool) {}
bool RichText::isAnchorTextUnderlineEnabled() { return false; }
void RichText::setAnchorTextOutline(bool, const Color3B&, int) {}
bool RichText::isAnchorTextOutlineEnabled() { return false; }
Color3B RichText::getAnchorTextOutlineColor3B() { return {}; }
int RichText::getAnchorTextOutlineSize() { return -1; }
void RichText::setAnchorTextShadow(bool, const Color3B&, const Size&, int) {}
bool RichText::isAnchorTextShadowEnabled() { return false; }
Color3B RichText::getAnchorTextShadowColor3B() { return {}; }
Size RichText::getAnchorTextShadowOffset() { return Size(2.0f, -2.0f); }
int RichText::getAnchorTextShadowBlurRadius() { return 0; }
void RichText::setAnchorTextGlow(bool, const Color3B&) {}
bool RichText::isAnchorTextGlowEnabled() { return false; }
Color3B RichText::getAnchorTextGlowColor3B() { return {}; }
void RichText::setDefaults(const ValueMap&) {}
ValueMap RichText::getDefaults() const { return _defaults; }
void RichText::openUrl(const std::string&) {}
void RichText::formatText() {}
void RichText::addNewLine() {}
void RichText::appendToRow(Node*) {}
void RichText::layoutNode(Node*) {}
void RichText::layoutImage(const std::string&, Widget::TextureResType, int, int, const std::string&) {}
void RichText::layoutText(const RichElementText&) {}
Label* RichText::makeLabel(const RichElementText&, const std::string&) { return nullptr; }
Sprite* RichText::makeSprite(const std::string&, Widget::TextureResType) { return nullptr; }
void RichText::placeRows() {}
void RichText::alignRow(const Vector<Node*>&, float) {}
float RichText::trimRowEnd(const Vector<Node*>&) { return 0; }

} // namespace ui
} // namespace veved2d

// Shared by all listener components as their name. It is built during static initialisation, so a
// component must not be created from another file's static initialiser, where this string may not
// exist yet.
const std::string ListenerComponent::COMPONENT_NAME = "veved2d_ui_UIRichText_ListenerComponent";

// The result is autoreleased: a caller that wants to keep it must retain it, or hand it to an
// owner that does, before the pool is drained.
ListenerComponent* ListenerComponent::create(veved2d::Node* parent, const std::string& url,
                                             const UrlHandler& handleOpenUrl)
{
    // There is no init to fail here, so unlike the widget factories this one has no delete branch
    // and no null result.
    auto* component = new ListenerComponent(parent, url, handleOpenUrl);
    component->autorelease();
    return component;
}

ListenerComponent::ListenerComponent(veved2d::Node* parent, const std::string& url, const UrlHandler& handleOpenUrl)
    : _parent(parent)
    , _url(url)
    , _handleOpenUrl(handleOpenUrl)
{
    // Each instance gets the same name, so the name identifies the kind of component and cannot
    // tell two of them on one node apart.
    setName(COMPONENT_NAME);
}

ListenerComponent::~ListenerComponent() = default;

void ListenerComponent::onTouchesEnded(const std::vector<veved2d::Touch*>&, veved2d::Event*) {}
