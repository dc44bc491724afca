#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"
#include "engine/platform/xml/SAXParser.h"
#include "engine/scene2d/nodes/Component.h"
#include "engine/ui/widget/Widget.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace veved2d {

class EventDispatcher;
class EventListenerTouchAllAtOnce;
class Label;
class Node;
class Sprite;

namespace ui {

// One piece of rich-text content.
class RichElement : public Ref {
public:
    enum class Type { TEXT = 0, IMAGE = 1, CUSTOM = 2, NEWLINE = 3 };

    RichElement() = default;
    ~RichElement() override = default;

    bool init(int tag, const Color3B& color, uint8_t opacity);
    bool equalType(Type type) const { return _type == type; }
    bool equalType(int type) const { return static_cast<int>(_type) == type; }
    void setColor(const Color3B& color) { _color = color; }

    Type _type = Type::TEXT;
    int _tag = 0;
    Color3B _color;
    uint8_t _opacity = 255;
};

// A run of text in one font, size, colour and style.
class RichElementText : public RichElement {
public:
    enum : uint32_t {
        FLAG_ITALICS = 0x01,
        FLAG_BOLD = 0x02,
        FLAG_UNDERLINE = 0x04,
        FLAG_STRIKETHROUGH = 0x08,
        FLAG_URL = 0x10,
        FLAG_OUTLINE = 0x20,
        FLAG_SHADOW = 0x40,
        FLAG_GLOW = 0x80,
    };

    RichElementText() { _type = Type::TEXT; }
    ~RichElementText() override = default;

    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize, uint32_t flags = 0,
                                   const std::string& url = "", const Color3B& outlineColor = Color3B(255, 255, 255),
                                   int outlineSize = -1, const Color3B& shadowColor = Color3B(0, 0, 0),
                                   const Size& shadowOffset = Size(2.0f, -2.0f), int shadowBlurRadius = 0,
                                   const Color3B& glowColor = Color3B(255, 255, 255));
    bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& text, const std::string& fontName,
              float fontSize, uint32_t flags = 0, const std::string& url = "",
              const Color3B& outlineColor = Color3B(255, 255, 255), int outlineSize = -1,
              const Color3B& shadowColor = Color3B(0, 0, 0), const Size& shadowOffset = Size(2.0f, -2.0f),
              int shadowBlurRadius = 0, const Color3B& glowColor = Color3B(255, 255, 255));

    std::string _text;
    std::string _fontName;
    float _fontSize = 0.0f;
    uint32_t _flags = 0;
    std::string _url;
    Color3B _outlineColor;
    int _outlineSize = -1;
    Color3B _shadowColor;
    Size _shadowOffset;
    int _shadowBlurRadius = 0;
    Color3B _glowColor;
};

// An image file or sprite frame, optionally sized and linked.
class RichElementImage : public RichElement {
public:
    RichElementImage() { _type = Type::IMAGE; }
    ~RichElementImage() override = default;

    static RichElementImage* create(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath,
                                    const std::string& url = "",
                                    Widget::TextureResType texType = Widget::TextureResType::LOCAL);
    bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath,
              const std::string& url = "", Widget::TextureResType texType = Widget::TextureResType::LOCAL);

    void setWidth(int width) { _width = width; }
    void setHeight(int height) { _height = height; }
    void setUrl(const std::string& url) { _url = url; }

    std::string _filePath;
    Rect _textureRect;
    Widget::TextureResType _textureType = Widget::TextureResType::LOCAL;
    // -1: the image's own size.
    int _width = -1;
    int _height = -1;
    std::string _url;
};

// A node of the caller's, placed like any other element.
class RichElementCustomNode : public RichElement {
public:
    RichElementCustomNode() { _type = Type::CUSTOM; }
    ~RichElementCustomNode() override;

    static RichElementCustomNode* create(int tag, const Color3B& color, uint8_t opacity, Node* customNode);
    bool init(int tag, const Color3B& color, uint8_t opacity, Node* customNode);

    // Retained.
    Retained<Node> _customNode;
};

// A forced line break.
class RichElementNewLine : public RichElement {
public:
    RichElementNewLine() { _type = Type::NEWLINE; }
    ~RichElementNewLine() override = default;

    static RichElementNewLine* create(int tag, const Color3B& color, uint8_t opacity);
};

// Mixed content laid out in rows: text runs, images, nodes and line
// breaks, optionally wrapped at the widget's width, some of them links.
class RichText : public Widget {
public:
    // Fixed to int: a script may hand any 32-bit value.
    enum WrapMode : int { WRAP_PER_WORD = 0, WRAP_PER_CHAR = 1 };
    // The nodes one layout makes at most, after adjacent text runs of one
    // style are merged: well above a screen of text; a long line from a chat
    // or a file past it would make thousands of labels and hold the frame.
    static constexpr std::size_t MAX_LAYOUT_NODES = 2000;
    enum HorizontalAlignment : int { LEFT = 0, CENTER = 1, RIGHT = 2 };

    using OpenUrlHandler = std::function<void(const std::string& url)>;

    static const std::string KEY_VERTICAL_SPACE;
    static const std::string KEY_WRAP_MODE;
    static const std::string KEY_HORIZONTAL_ALIGNMENT;
    static const std::string KEY_FONT_COLOR_STRING;
    static const std::string KEY_FONT_SIZE;
    static const std::string KEY_FONT_SMALL;
    static const std::string KEY_FONT_BIG;
    static const std::string KEY_FONT_FACE;
    static const std::string KEY_TEXT_BOLD;
    static const std::string KEY_TEXT_ITALIC;
    static const std::string KEY_TEXT_LINE;
    static const std::string VALUE_TEXT_LINE_NONE;
    static const std::string VALUE_TEXT_LINE_DEL;
    static const std::string VALUE_TEXT_LINE_UNDER;
    static const std::string KEY_TEXT_STYLE;
    static const std::string VALUE_TEXT_STYLE_NONE;
    static const std::string VALUE_TEXT_STYLE_OUTLINE;
    static const std::string VALUE_TEXT_STYLE_SHADOW;
    static const std::string VALUE_TEXT_STYLE_GLOW;
    static const std::string KEY_TEXT_OUTLINE_COLOR;
    static const std::string KEY_TEXT_OUTLINE_SIZE;
    static const std::string KEY_TEXT_SHADOW_COLOR;
    static const std::string KEY_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_TEXT_GLOW_COLOR;
    static const std::string KEY_URL;
    static const std::string KEY_ANCHOR_FONT_COLOR_STRING;
    static const std::string KEY_ANCHOR_TEXT_BOLD;
    static const std::string KEY_ANCHOR_TEXT_ITALIC;
    static const std::string KEY_ANCHOR_TEXT_LINE;
    static const std::string KEY_ANCHOR_TEXT_STYLE;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_COLOR;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_SIZE;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_COLOR;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_ANCHOR_TEXT_GLOW_COLOR;

    // Maps a tag's attributes to attribute changes and, optionally, an
    // element to add.
    using TagEnterHandler = std::function<std::pair<ValueMap, RichElement*>(const ValueMap& tagAttrValueMap)>;

    RichText();
    ~RichText() override;

    static RichText* create();
    static RichText* createWithXML(const std::string& xml, const ValueMap& defaults = ValueMap(),
                                   const OpenUrlHandler& handleOpenUrl = nullptr);
    bool initWithXML(const std::string& xml, const ValueMap& defaults = ValueMap(),
                     const OpenUrlHandler& handleOpenUrl = nullptr);

    // Null elements are ignored; an index out of range does nothing.
    void insertElement(RichElement* element, int index);
    void pushBackElement(RichElement* element);
    void removeElement(int index);
    void removeElement(RichElement* element);

    void setWrapMode(WrapMode wrapMode);
    WrapMode getWrapMode() const;
    void setHorizontalAlignment(HorizontalAlignment a);
    HorizontalAlignment getHorizontalAlignment() const;
    void setVerticalSpace(float space);
    void setFontColor(const std::string& color);
    std::string getFontColor();
    Color3B getFontColor3B();
    void setFontSize(float size);
    float getFontSize();
    void setFontFace(const std::string& face);
    std::string getFontFace();
    void setAnchorFontColor(const std::string& color);
    std::string getAnchorFontColor();
    Color3B getAnchorFontColor3B();
    void setAnchorTextBold(bool enable);
    bool isAnchorTextBoldEnabled();
    void setAnchorTextItalic(bool enable);
    bool isAnchorTextItalicEnabled();
    void setAnchorTextDel(bool enable);
    bool isAnchorTextDelEnabled();
    void setAnchorTextUnderline(bool enable);
    bool isAnchorTextUnderlineEnabled();
    void setAnchorTextOutline(bool enable, const Color3B& outlineColor = Color3B(255, 255, 255), int outlineSize = -1);
    bool isAnchorTextOutlineEnabled();
    Color3B getAnchorTextOutlineColor3B();
    int getAnchorTextOutlineSize();
    void setAnchorTextShadow(bool enable, const Color3B& shadowColor = Color3B(0, 0, 0),
                             const Size& offset = Size(2.0f, -2.0f), int blurRadius = 0);
    bool isAnchorTextShadowEnabled();
    Color3B getAnchorTextShadowColor3B();
    Size getAnchorTextShadowOffset();
    int getAnchorTextShadowBlurRadius();
    void setAnchorTextGlow(bool enable, const Color3B& glowColor = Color3B(255, 255, 255));
    bool isAnchorTextGlowEnabled();
    Color3B getAnchorTextGlowColor3B();

    // Keys of the defaults table only, each converted to its key's type.
    void setDefaults(const ValueMap& defaults);
    ValueMap getDefaults() const;

    // "#rgb", "#rrggbb" or "#rrggbbaa" (alpha dropped); white otherwise.
    static Color3B color3BWithString(const std::string& color);
    static std::string stringWithColor3B(const Color3B& color3b);
    static std::string stringWithColor4B(const Color4B& color4b);

    // The process-wide markup tag table.
    static void setTagHandler(const std::string& tag, bool isFontElement, const TagEnterHandler& handleTagEnter);
    static void removeTagHandler(const std::string& tag);

    void setOpenUrlHandler(const OpenUrlHandler& handleOpenUrl) { _handleOpenUrl = handleOpenUrl; }
    // The owner's handler when set, else the application's opener.
    void openUrl(const std::string& url);

    // Lays the content out when it changed since the last layout.
    void formatText();

    bool init() override;
    std::string getDescription() const override;
    void ignoreContentAdaptWithSize(bool ignore) override;

    const Vector<RichElement*>& getElements() const { return _richElements; }

protected:
    void createRenderers() override;
    void adaptRenderers() override;

    void addNewLine();
    void appendToRow(Node* node);
    void layoutNode(Node* node);
    void layoutImage(const std::string& filePath, Widget::TextureResType textureType, int width, int height,
                     const std::string& url);
    void layoutText(const RichElementText& element, const std::string& text, bool fontIsFile);
    Label* makeLabel(const RichElementText& element, const std::string& text, bool fontIsFile);
    Sprite* makeSprite(const std::string& filePath, Widget::TextureResType textureType);
    // What a link's touch calls: this widget's openUrl.
    OpenUrlHandler linkOpener();
    void placeRows();
    void alignRow(const Vector<Node*>& row, float rowWidth);
    float trimRowEnd(const Vector<Node*>& row);

    bool _formatTextDirty = true;
    Vector<RichElement*> _richElements;
    std::vector<Vector<Node*>> _elementRenders;
    std::vector<float> _lineHeights;
    float _leftSpaceWidth = 0.0f;
    // Nodes the layout under way has made.
    std::size_t _layoutNodes = 0;
    ValueMap _defaults;
    OpenUrlHandler _handleOpenUrl;
};

} // namespace ui
} // namespace veved2d

// Watches its parent node for touches that end inside it and hands the url
// to its handler.
class ListenerComponent : public veved2d::Component {
public:
    using UrlHandler = std::function<void(const std::string& url)>;

    static const std::string COMPONENT_NAME;

    static ListenerComponent* create(veved2d::Node* parent, const std::string& url, const UrlHandler& handleOpenUrl);

    ListenerComponent(veved2d::Node* parent, const std::string& url, const UrlHandler& handleOpenUrl);
    ~ListenerComponent() override;

    const std::string& getUrl() const { return _url; }

private:
    void onTouchesEnded(const std::vector<veved2d::Touch*>& touches, veved2d::Event* event);

    // Plain: the node whose component container holds this component.
    veved2d::Node* _parent;
    std::string _url;
    UrlHandler _handleOpenUrl;
    // Retained.
    veved2d::Retained<veved2d::EventListenerTouchAllAtOnce> _touchListener;
    veved2d::Retained<veved2d::EventDispatcher> _eventDispatcher;
};

// Turns the markup reader's events into rich elements of one widget.
class MyXMLVisitor : public veved2d::SAXDelegator {
public:
    struct FontAttributes {
        std::string face;
        std::string url;
        float fontSize = -1.0f;
        veved2d::Color3B color;
        bool hasColor = false;
        bool bold = false;
        bool italics = false;
        int line = 0;   // 0 none, 1 underline, 2 strike-through
        int effect = 0; // 0 none, 1 outline, 2 shadow, 3 glow
        veved2d::Color3B outlineColor;
        int outlineSize = -1;
        veved2d::Color3B shadowColor;
        veved2d::Size shadowOffset;
        int shadowBlurRadius = 0;
        veved2d::Color3B glowColor;
    };

    struct TagEntry {
        bool isFontElement = false;
        veved2d::ui::RichText::TagEnterHandler handleVisitEnter;
    };

    // Not retained.
    explicit MyXMLVisitor(veved2d::ui::RichText* richText);
    ~MyXMLVisitor() override;

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* s, int len) override;

    static void setTagHandler(const std::string& tag, bool isFontElement,
                              const veved2d::ui::RichText::TagEnterHandler& handleTagEnter);
    static void removeTagHandler(const std::string& tag);

    veved2d::Color3B getColor() const;
    std::string getFace() const;
    float getFontSize() const;
    bool getBold() const;
    bool getItalics() const;
    bool getUnderline() const;
    bool getStrikethrough() const;
    std::string getURL() const;
    std::tuple<bool, veved2d::Color3B, int> getOutline() const;
    std::tuple<bool, veved2d::Size, int, veved2d::Color3B> getShadow() const;
    std::tuple<bool, veved2d::Color3B> getGlow() const;

    // Font elements open at once, at most: a start tag past them pushes
    // nothing, and its end tag pops nothing.
    static constexpr size_t kMaxOpenFontElements = 256;

private:
    // What the stack up to an entry gives a text run: each entry keeps it,
    // so a run costs the same at any depth.
    struct Resolved {
        veved2d::Color3B color{255, 255, 255};
        std::string face{"fonts/Marker Felt.ttf"};
        float fontSize = 12.0f;
        bool bold = false;
        bool italics = false;
        bool underline = false;
        bool strikethrough = false;
        std::string url;
        bool outline = false;
        veved2d::Color3B outlineColor{255, 255, 255};
        int outlineSize = -1;
        bool shadow = false;
        veved2d::Size shadowOffset{2.0f, -2.0f};
        int shadowBlurRadius = 0;
        veved2d::Color3B shadowColor{0, 0, 0};
        bool glow = false;
        veved2d::Color3B glowColor{255, 255, 255};
    };
    // What an open font element did at its start tag.
    enum class Opened : char { PUSHED, REFUSED, NOTHING };

    void pushBackFontElement(const veved2d::ValueMap& changes);
    void pushFontAttributes(const FontAttributes& attrs);
    void popFontElement();
    const Resolved& current() const;

    std::vector<FontAttributes> _fontElements;
    std::vector<Resolved> _resolved;
    std::vector<Opened> _openFontElements;
    // The entries the stack starts with (blank ones).
    size_t _baseDepth = 0;
    bool _depthLogged = false;
    // Plain: the rich text whose markup this visitor reads, inside that call.
    veved2d::ui::RichText* _richText;
};
