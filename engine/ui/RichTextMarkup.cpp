/*
 * Defines the string keys and values RichText uses for its settings, the factory that builds a
 * text from XML, and the visitor class tied to that markup. The keys are generated by a macro from
 * their own identifiers. Tag handler calls made on RichText are forwarded to MyXMLVisitor, so
 * callers need only know the widget class.
 */
#include "engine/ui/RichText.h"

namespace veved2d {
namespace ui {

// The # operator turns the argument into a string, so a constant's value is its own identifier:
// KEY_URL holds "KEY_URL". Renaming a constant therefore also changes the key text, and maps
// written with the old literal text would no longer match.
#define VEVED_RICH_KEY(name) const std::string RichText::name = #name;
// These strings are built during static initialisation. Static initialisers in other source files
// must not read them, as the order between files is not fixed.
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
    // The object stays outside the autorelease pool until initWithXML has succeeded. That makes
    // the plain delete below correct: deleting an object already in the pool would leave the pool
    // with a dangling pointer to release later.
    auto* richText = new RichText();
    if (richText->initWithXML(xml, defaults, handleOpenUrl)) {
        richText->autorelease();
        return richText;
    }
    delete richText;
    return nullptr;
}

bool RichText::initWithXML(const std::string&, const ValueMap&, const OpenUrlHandler&) { return false; }
Color3B RichText::color3BWithString(const std::string&) { return Color3B(255, 255, 255); }
std::string RichText::stringWithColor3B(const Color3B&) { return {}; }
std::string RichText::stringWithColor4B(const Color4B&) { return {}; }
// Goes to the visitor class and not to one visitor object, so a handler is not tied to a
// particular RichText.
void RichText::setTagHandler(const std::string& tag, bool isFontElement, const TagEnterHandler& handleTagEnter)
{
    MyXMLVisitor::setTagHandler(tag, isFontElement, handleTagEnter);
}
void RichText::removeTagHandler(const std::string& tag)
{
    // The tag string is the only key passed on, so it must be spelled as it was when the handler
    // was set.
    MyXMLVisitor::removeTagHandler(tag);
}

} // namespace ui
} // namespace veved2d

// Keeps the given text pointer for the visitor's lifetime, so the RichText must outlive the
// visitor.
MyXMLVisitor::MyXMLVisitor(veved2d::ui::RichText* richText)
    : _fontElements(20)
    , _richText(richText)
{
}
MyXMLVisitor::~MyXMLVisitor() = default;
void MyXMLVisitor::startElement(void*, const char*, const char**) {}
void MyXMLVisitor::endElement(void*, const char*) {}
void MyXMLVisitor::textHandler(void*, const char*, int) {}
void MyXMLVisitor::setTagHandler(const std::string&, bool, const veved2d::ui::RichText::TagEnterHandler&) {}
void MyXMLVisitor::removeTagHandler(const std::string&) {}
veved2d::Color3B MyXMLVisitor::getColor() const { return veved2d::Color3B(255, 255, 255); }
std::string MyXMLVisitor::getFace() const { return {}; }
float MyXMLVisitor::getFontSize() const { return 12; }
bool MyXMLVisitor::getBold() const { return false; }
bool MyXMLVisitor::getItalics() const { return false; }
bool MyXMLVisitor::getUnderline() const { return false; }
bool MyXMLVisitor::getStrikethrough() const { return false; }
std::string MyXMLVisitor::getURL() const { return {}; }
std::tuple<bool, veved2d::Color3B, int> MyXMLVisitor::getOutline() const { return {}; }
std::tuple<bool, veved2d::Size, int, veved2d::Color3B> MyXMLVisitor::getShadow() const { return {}; }
std::tuple<bool, veved2d::Color3B> MyXMLVisitor::getGlow() const { return {}; }
void MyXMLVisitor::pushBackFontElement(const veved2d::ValueMap&) {}
