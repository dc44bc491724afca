/*
 * Builds a tree of UI widgets from a parsed JSON layout. widgetFromJsonDictionary picks a widget
 * class by "classname", creates it, passes the "options" object to the matching setPropsFor method
 * and then recurses into "children". Those methods share one shape: common placement properties
 * first, then the values of the class, then colour, anchor and flip. Texture and bitmap font files
 * are looked up under _filePath, so it has to hold the layout's folder before the build starts. A
 * missing key gives a fixed default, or leaves the widget's value alone where has() guards it.
 */
#include "engine/base/Director.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/older/StudioJson.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/controls/ImageView.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/controls/Slider.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/text/TextAtlas.h"
#include "engine/ui/text/TextBMFont.h"
#include "engine/ui/text/TextField.h"

#include <cstdint>
#include <cstring>

namespace vevedstudio {

using veved2d::Color3B;
using veved2d::Rect;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::Widget;

namespace early {

// Guards the properties whose absence must leave the widget untouched. The getters alone cannot
// show this, since they return the same default for a missing key as for a key that holds that
// value.
bool has(const rapidjson::Value& v, const char* key)
{
    return studioJson()->hasMember(v, key);
}

// Turns a null result into an empty string, because constructing std::string from a null pointer
// is undefined. A missing key and an empty text therefore look the same to the caller; use has()
// where the difference matters.
std::string text(const rapidjson::Value& v, const char* key)
{
    const char* s = studioJson()->getStringValue(v, key);
    return s ? s : "";
}

// Keeps the low eight bits instead of clamping, so 300 becomes 44 and -1 becomes 255. Colours and
// opacities have to be written as 0 to 255 to arrive unchanged.
uint8_t byteOf(const rapidjson::Value& v, const char* key, int def)
{
    return static_cast<uint8_t>(studioJson()->getIntValue(v, key, def) & 0xff);
}

// Each missing member counts as 0, so options without any inset keys give a zero rectangle. The
// callers apply the result only when scale9 is switched on.
Rect capInsets(const rapidjson::Value& v)
{
    return Rect(studioJson()->getFloatValue(v, "capInsetsX", 0), studioJson()->getFloatValue(v, "capInsetsY", 0),
                studioJson()->getFloatValue(v, "capInsetsWidth", 0), studioJson()->getFloatValue(v, "capInsetsHeight", 0));
}

// A texture member: a sprite frame as written with merged textures, else a
// file under the reader's path.
struct Texture {
    // For PLIST this is the bare frame name; for LOCAL it already includes the folder, or is empty
    // when the option is missing or blank.
    std::string name;
    Widget::TextureResType type;
};

// The merged flag belongs to the whole options object, not to one texture. All textures read from
// the same options thus get the same type, and callers depend on that when they load several names
// but pass on the type of the first alone.
Texture earlyTexture(const rapidjson::Value& options, const std::string& path, const char* key)
{
    const std::string name = text(options, key);
    if (studioJson()->getBoolValue(options, "useMergedTexture", false))
        return {name, Widget::TextureResType::PLIST};
    // An empty name stays empty rather than turning into the bare folder path. No separator is
    // inserted: path "ui/" and name "ok.png" give "ui/ok.png", so the path must end with its
    // slash.
    return {name.empty() ? std::string() : path + name, Widget::TextureResType::LOCAL};
}

} // namespace early

using early::byteOf;
using early::capInsets;
using early::has;
using early::text;
using early::Texture;

Widget* WidgetPropertiesReader0250::createWidget(const rapidjson::Value& dic, const char* fullPath,
                                                 const char* fileName)
{
    return buildJsonFile(dic, fullPath, fileName);
}

// Recursive: a widget's own properties are set before its children are built, and each child is
// complete with its subtree before it is attached. Some class names are aliases, for example
// "TextButton" for Button and "DragPanel" for ScrollView. The setter called in a branch must match
// the class created there, because the setters downcast with static_cast and do not check.
Widget* WidgetPropertiesReader0250::widgetFromJsonDictionary(const rapidjson::Value& dic)
{
    using namespace veved2d::ui;
    const std::string className = text(dic, "classname");
    const rapidjson::Value& options = studioJson()->getSubDictionary(dic, "options");
    Widget* widget = nullptr;
    if (className == "Button" || className == "TextButton") {
        widget = Button::create();
        setPropsForButtonFromJsonDictionary(widget, options);
    } else if (className == "CheckBox") {
        widget = CheckBox::create();
        setPropsForCheckBoxFromJsonDictionary(widget, options);
    } else if (className == "Label" || className == "TextArea") {
        widget = Text::create();
        setPropsForLabelFromJsonDictionary(widget, options);
    } else if (className == "LabelAtlas") {
        widget = TextAtlas::create();
        setPropsForLabelAtlasFromJsonDictionary(widget, options);
    } else if (className == "LoadingBar") {
        widget = LoadingBar::create();
        setPropsForLoadingBarFromJsonDictionary(widget, options);
    } else if (className == "ScrollView" || className == "DragPanel") {
        widget = ScrollView::create();
        setPropsForScrollViewFromJsonDictionary(widget, options);
    } else if (className == "TextField") {
        widget = TextField::create();
        setPropsForTextFieldFromJsonDictionary(widget, options);
    } else if (className == "ImageView") {
        widget = ImageView::create();
        setPropsForImageViewFromJsonDictionary(widget, options);
    } else if (className == "Panel") {
        widget = Layout::create();
        setPropsForLayoutFromJsonDictionary(widget, options);
    } else if (className == "Slider") {
        widget = Slider::create();
        setPropsForSliderFromJsonDictionary(widget, options);
    } else if (className == "LabelBMFont") {
        widget = TextBMFont::create();
        setPropsForLabelBMFontFromJsonDictionary(widget, options);
    }
    // An unknown class name ends here, before "children" is read, so the whole subtree below it is
    // dropped. The parent's loop skips the null and carries on with the next sibling; at the root
    // the caller receives null.
    if (!widget)
        return nullptr;
    const int count = studioJson()->getArrayCount(dic, "children");
    // Children are added in array order. Their ZOrder has been set by then, as part of their own
    // properties.
    for (int i = 0; i < count; ++i)
        if (Widget* child = widgetFromJsonDictionary(studioJson()->getSubDictionary(dic, "children", i)))
            widget->addChild(child);
    return widget;
}

// First step of each class setter, directly or, for the scroll view, by way of the layout setter.
// Size, tags, touch, name, position and ZOrder are written whether or not their keys exist, so a
// missing "width" means 0. Scale, rotation, visibility and ignoreSize are written only when
// present and otherwise keep what the widget was created with.
void WidgetPropertiesReader0250::setPropsForWidgetFromJsonDictionary(Widget* widget, const rapidjson::Value& o)
{
    if (has(o, "ignoreSize"))
        widget->ignoreContentAdaptWithSize(studioJson()->getBoolValue(o, "ignoreSize", false));
    // Only a first value: the button, image and slider setters may replace this size later with
    // their scale9 dimensions, which is why the common properties have to run before them.
    widget->setContentSize(Size(studioJson()->getFloatValue(o, "width", 0), studioJson()->getFloatValue(o, "height", 0)));
    widget->setTag(studioJson()->getIntValue(o, "tag", 0));
    widget->setActionTag(studioJson()->getIntValue(o, "actiontag", 0));
    widget->setTouchEnabled(studioJson()->getBoolValue(o, "touchAble", false));
    // Checked for null here instead of going through text(), because the fallback is "default" and
    // not an empty name. A name that is present but empty is kept as empty.
    const char* name = studioJson()->getStringValue(o, "name");
    widget->setName(name ? name : "default");
    widget->setPosition(Vec2(studioJson()->getFloatValue(o, "x", 0), studioJson()->getFloatValue(o, "y", 0)));
    if (has(o, "scaleX"))
        widget->setScaleX(studioJson()->getFloatValue(o, "scaleX", 1));
    if (has(o, "scaleY"))
        widget->setScaleY(studioJson()->getFloatValue(o, "scaleY", 1));
    if (has(o, "rotation"))
        widget->setRotation(studioJson()->getFloatValue(o, "rotation", 0));
    if (has(o, "visible"))
        widget->setVisible(studioJson()->getBoolValue(o, "visible", true));
    widget->setLocalZOrder(studioJson()->getIntValue(o, "ZOrder", 0));
}

// Run at the end of each class setter, after textures and sizes are in place. Opacity is left
// alone when missing, but colour is always written and a missing channel counts as 255: options
// with just "colorR" 128 tint the widget (128, 255, 255).
void WidgetPropertiesReader0250::setColorPropsForWidgetFromJsonDictionary(Widget* widget,
                                                                          const rapidjson::Value& o)
{
    if (has(o, "opacity"))
        widget->setOpacity(byteOf(o, "opacity", 255));
    widget->setColor(Color3B(byteOf(o, "colorR", 255), byteOf(o, "colorG", 255), byteOf(o, "colorB", 255)));
    setAnchorPointForWidget(widget, o);
    widget->setFlippedX(studioJson()->getBoolValue(o, "flipX", false));
    widget->setFlippedY(studioJson()->getBoolValue(o, "flipY", false));
}

// Changes the anchor only if at least one axis is given, and then keeps the current value of the
// other. With a current anchor of (0.5, 0.5) and only "anchorPointX" 0, the result is (0, 0.5).
void WidgetPropertiesReader0250::setAnchorPointForWidget(Widget* widget, const rapidjson::Value& o)
{
    const bool hasX = has(o, "anchorPointX");
    const bool hasY = has(o, "anchorPointY");
    if (!hasX && !hasY)
        return;
    // The new Vec2 is complete before setAnchorPoint is entered, so both axes are read from the
    // old anchor even though this is a reference.
    const Vec2& current = widget->getAnchorPoint();
    widget->setAnchorPoint(Vec2(hasX ? studioJson()->getFloatValue(o, "anchorPointX", current.x) : current.x,
                                hasY ? studioJson()->getFloatValue(o, "anchorPointY", current.y) : current.y));
}

// Expects a widget made by Button::create. Scale9 mode is chosen before the textures are loaded,
// and the cap insets follow once they are in place.
void WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary(Widget* widget, const rapidjson::Value& o)
{
    setPropsForWidgetFromJsonDictionary(widget, o);
    auto* button = static_cast<veved2d::ui::Button*>(widget);
    const bool scale9 = studioJson()->getBoolValue(o, "scale9Enable", false);
    button->setScale9Enabled(scale9);
    const Texture normal = early::earlyTexture(o, _filePath, "normal");
    const Texture pressed = early::earlyTexture(o, _filePath, "pressed");
    const Texture disabled = early::earlyTexture(o, _filePath, "disabled");
    // One type serves all three names, which works because earlyTexture derives it from the shared
    // merged flag.
    button->loadTextures(normal.name, pressed.name, disabled.name, normal.type);
    if (scale9) {
        button->setCapInsets(capInsets(o));
        // Both dimensions are needed; with only one of them the width and height from the common
        // properties stay in force.
        if (has(o, "scale9Width") && has(o, "scale9Height"))
            button->setContentSize(
                Size(studioJson()->getFloatValue(o, "scale9Width", 0), studioJson()->getFloatValue(o, "scale9Height", 0)));
    }
    // The key can exist without yielding a string, so the pointer is tested as well before it is
    // used as the title.
    if (has(o, "text") && studioJson()->getStringValue(o, "text"))
        button->setTitleText(studioJson()->getStringValue(o, "text"));
    // Written even without the keys, which makes the title white by default, unlike font size and
    // font name, which keep the button's own values.
    button->setTitleColor(
        Color3B(byteOf(o, "textColorR", 255), byteOf(o, "textColorG", 255), byteOf(o, "textColorB", 255)));
    if (has(o, "fontSize"))
        button->setTitleFontSize(static_cast<float>(studioJson()->getIntValue(o, "fontSize", 0)));
    if (has(o, "fontName"))
        button->setTitleFontName(text(o, "fontName"));
    setColorPropsForWidgetFromJsonDictionary(widget, o);
}

// Five textures are loaded in one call: box, selected box, cross, disabled box, disabled cross.
// The order of the arguments decides which is which, and the type of the first applies to them
// all.
void WidgetPropertiesReader0250::setPropsForCheckBoxFromJsonDictionary(Widget* widget, const rapidjson::Value& o)
{
    setPropsForWidgetFromJsonDictionary(widget, o);
    auto* box = static_cast<veved2d::ui::CheckBox*>(widget);
    const Texture back = early::earlyTexture(o, _filePath, "backGroundBox");
    box->loadTextures(back.name, early::earlyTexture(o, _filePath, "backGroundBoxSelected").name, early::earlyTexture(o, _filePath, "frontCross").name,
                      early::earlyTexture(o, _filePath, "backGroundBoxDisabled").name, early::earlyTexture(o, _filePath, "frontCrossDisabled").name,
                      back.type);
    box->setSelected(studioJson()->getBoolValue(o, "selectedState", false));
    setColorPropsForWidgetFromJsonDictionary(widget, o);
}

// As for the button, "scale9Width" and "scale9Height" replace the common size only when both are
// present and scale9 is on. Without scale9 the two keys and the insets are ignored.
void WidgetPropertiesReader0250::setPropsForImageViewFromJsonDictionary(Widget* widget,
                                                                        const rapidjson::Value& o)
{
    setPropsForWidgetFromJsonDictionary(widget, o);
    auto* image = static_cast<veved2d::ui::ImageView*>(widget);
    const Texture file = early::earlyTexture(o, _filePath, "fileName");
    const bool scale9 = studioJson()->getBoolValue(o, "scale9Enable", false);
    image->setScale9Enabled(scale9);
    image->loadTexture(file.name, file.type);
    if (scale9) {
        if (has(o, "scale9Width") && has(o, "scale9Height"))
            image->setContentSize(
                Size(studioJson()->getFloatValue(o, "scale9Width", 0), studioJson()->getFloatValue(o, "scale9Height", 0)));
        image->setCapInsets(capInsets(o));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, o);
}

// The string is always replaced, with an empty one if "text" is missing. Font, area and alignment
// are touched only if their keys exist, and the area needs both width and height.
void WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary(Widget* widget, const rapidjson::Value& o)
{
    setPropsForWidgetFromJsonDictionary(widget, o);
    auto* label = static_cast<veved2d::ui::Text*>(widget);
    label->setTouchScaleChangeEnabled(studioJson()->getBoolValue(o, "touchScaleEnable", false));
    label->setString(text(o, "text"));
    if (has(o, "fontSize"))
        label->setFontSize(static_cast<float>(studioJson()->getIntValue(o, "fontSize", 0)));
    if (has(o, "fontName"))
        label->setFontName(text(o, "fontName"));
    if (has(o, "areaWidth") && has(o, "areaHeight"))
        label->setTextAreaSize(
            Size(studioJson()->getFloatValue(o, "areaWidth", 0), studioJson()->getFloatValue(o, "areaHeight", 0)));
    // The number from the JSON becomes an enum through checkedAlignment rather than a bare cast,
    // since a file may hold an integer that names no alignment.
    if (has(o, "hAlignment"))
        label->setTextHorizontalAlignment(
            readers::checkedAlignment<veved2d::TextHAlignment>(studioJson()->getIntValue(o, "hAlignment", 0), "hAlignment"));
    if (has(o, "vAlignment"))
        label->setTextVerticalAlignment(
            readers::checkedAlignment<veved2d::TextVAlignment>(studioJson()->getIntValue(o, "vAlignment", 0), "vAlignment"));
    setColorPropsForWidgetFromJsonDictionary(widget, o);
}

void WidgetPropertiesReader0250::setPropsForLabelAtlasFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& o)
{
    setPropsForWidgetFromJsonDictionary(widget, o);
    auto* atlas = static_cast<veved2d::ui::TextAtlas*>(widget);
    // All five keys and a non-empty map file are required, because setProperty takes them
    // together. If one is missing the atlas gets no text or character map at all, only its common
    // and colour properties.
    if (has(o, "stringValue") && has(o, "charMapFile") && has(o, "itemWidth") && has(o, "itemHeight") &&
        has(o, "startCharMap") && !text(o, "charMapFile").empty()) {
        // Item sizes in the file are divided by the content scale factor: an itemWidth of 32 at
        // factor 2 is passed on as 16. The division is done in float, hence the checked conversion
        // back to int with 0 as its fallback.
        const float scale = veved2d::Director::getInstance()->getContentScaleFactor();
        atlas->setProperty(text(o, "stringValue"), _filePath + text(o, "charMapFile"),
                           veved2d::checked::orDefault<int>(studioJson()->getIntValue(o, "itemWidth", 0) / scale, 0),
                           veved2d::checked::orDefault<int>(studioJson()->getIntValue(o, "itemHeight", 0) / scale, 0),
                           text(o, "startCharMap"));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, o);
}

// Takes the font file straight from _filePath and does not look at "useMergedTexture". The font is
// set before the string.
void WidgetPropertiesReader0250::setPropsForLabelBMFontFromJsonDictionary(Widget* widget,
                                                                          const rapidjson::Value& o)
{
    setPropsForWidgetFromJsonDictionary(widget, o);
    auto* font = static_cast<veved2d::ui::TextBMFont*>(widget);
    font->setFntFile(_filePath + text(o, "fileName"));
    font->setString(text(o, "text"));
    setColorPropsForWidgetFromJsonDictionary(widget, o);
}

void WidgetPropertiesReader0250::setPropsForLoadingBarFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& o)
{
    setPropsForWidgetFromJsonDictionary(widget, o);
    auto* bar = static_cast<veved2d::ui::LoadingBar*>(widget);
    const Texture texture = early::earlyTexture(o, _filePath, "texture");
    bar->loadTexture(texture.name, texture.type);
    using Direction = veved2d::ui::LoadingBar::Direction;
    // Bounds for the check are LEFT to RIGHT, with LEFT as the fallback and also as the starting
    // point for a missing key if it is the enum's zero value.
    bar->setDirection(readers::checkedEnum(studioJson()->getIntValue(o, "direction", 0),
                                           readers::EnumRange<Direction>{Direction::LEFT, Direction::RIGHT},
                                           Direction::LEFT, "direction"));
    bar->setPercent(static_cast<float>(studioJson()->getIntValue(o, "percent", 0)));
    setColorPropsForWidgetFromJsonDictionary(widget, o);
}

// Loads bar, ball and progress textures separately, each with its own type argument. Only the bar
// is guarded by has(); the others are loaded even when their names come out empty.
void WidgetPropertiesReader0250::setPropsForSliderFromJsonDictionary(Widget* widget, const rapidjson::Value& o)
{
    setPropsForWidgetFromJsonDictionary(widget, o);
    auto* slider = static_cast<veved2d::ui::Slider*>(widget);
    const bool scale9 = studioJson()->getBoolValue(o, "barTextureScale9Enable", false);
    slider->setScale9Enabled(scale9);
    if (has(o, "barFileName")) {
        const Texture bar = early::earlyTexture(o, _filePath, "barFileName");
        slider->loadBarTexture(bar.name, bar.type);
        // "length" replaces just the width. The height is read back after the bar texture has been
        // loaded: length 200 on a slider then 20 high gives 200 by 20. Without "barFileName" the
        // length is not used.
        if (scale9)
            slider->setContentSize(Size(studioJson()->getFloatValue(o, "length", 0), slider->getContentSize().height));
    }
    const Texture normal = early::earlyTexture(o, _filePath, "ballNormal");
    slider->loadSlidBallTextures(normal.name, early::earlyTexture(o, _filePath, "ballPressed").name,
                                 early::earlyTexture(o, _filePath, "ballDisabled").name, normal.type);
    slider->setPercent(studioJson()->getIntValue(o, "percent", 0));
    const Texture progress = early::earlyTexture(o, _filePath, "progressBarFileName");
    slider->loadProgressBarTexture(progress.name, progress.type);
    setColorPropsForWidgetFromJsonDictionary(widget, o);
}

// The text is always written, while placeholder, font and touch size depend on their keys.
// "maxLength" and "passwordStyleText" count only if the matching enable flag is true, so a stored
// limit has no effect while its flag is off.
void WidgetPropertiesReader0250::setPropsForTextFieldFromJsonDictionary(Widget* widget,
                                                                        const rapidjson::Value& o)
{
    setPropsForWidgetFromJsonDictionary(widget, o);
    auto* field = static_cast<veved2d::ui::TextField*>(widget);
    if (has(o, "placeHolder"))
        field->setPlaceHolder(text(o, "placeHolder"));
    field->setString(text(o, "text"));
    if (has(o, "fontSize"))
        field->setFontSize(studioJson()->getIntValue(o, "fontSize", 0));
    if (has(o, "fontName"))
        field->setFontName(text(o, "fontName"));
    if (has(o, "touchSizeWidth") && has(o, "touchSizeHeight"))
        field->setTouchSize(
            Size(studioJson()->getFloatValue(o, "touchSizeWidth", 0), studioJson()->getFloatValue(o, "touchSizeHeight", 0)));
    const bool maxLength = studioJson()->getBoolValue(o, "maxLengthEnable", false);
    field->setMaxLengthEnabled(maxLength);
    if (maxLength)
        field->setMaxLength(studioJson()->getIntValue(o, "maxLength", 0));
    const bool password = studioJson()->getBoolValue(o, "passwordEnable", false);
    field->setPasswordEnabled(password);
    if (password)
        if (const char* style = studioJson()->getStringValue(o, "passwordStyleText"))
            field->setPasswordStyleText(style);
    setColorPropsForWidgetFromJsonDictionary(widget, o);
}

// Also serves scroll views, which setPropsForScrollViewFromJsonDictionary passes through here
// before adding its own values. Anything added must therefore hold for both classes.
void WidgetPropertiesReader0250::setPropsForLayoutFromJsonDictionary(Widget* widget, const rapidjson::Value& o)
{
    setPropsForWidgetFromJsonDictionary(widget, o);
    auto* layout = static_cast<veved2d::ui::Layout*>(widget);
    // "clipAble" is applied to plain layouts only. A scroll view keeps the clipping it was created
    // with, whatever the file says.
    if (!dynamic_cast<veved2d::ui::ScrollView*>(widget))
        layout->setClippingEnabled(studioJson()->getBoolValue(o, "clipAble", false));
    const bool scale9 = studioJson()->getBoolValue(o, "backGroundScale9Enable", false);
    layout->setBackGroundImageScale9Enabled(scale9);
    // Single colour and gradient ends are all read and stored regardless of "colorType", with
    // black for missing channels. A missing "bgColorOpacity" gives 0, so a background colour needs
    // that key to be visible.
    const Color3B single(byteOf(o, "bgColorR", 0), byteOf(o, "bgColorG", 0), byteOf(o, "bgColorB", 0));
    const Color3B start(byteOf(o, "bgStartColorR", 0), byteOf(o, "bgStartColorG", 0),
                        byteOf(o, "bgStartColorB", 0));
    const Color3B end(byteOf(o, "bgEndColorR", 0), byteOf(o, "bgEndColorG", 0), byteOf(o, "bgEndColorB", 0));
    layout->setBackGroundColorVector(Vec2(studioJson()->getFloatValue(o, "vectorX", 0), studioJson()->getFloatValue(o, "vectorY", 0)));
    const uint8_t opacity = byteOf(o, "bgColorOpacity", 0);
    using ColorType = veved2d::ui::Layout::BackGroundColorType;
    layout->setBackGroundColorType(readers::checkedEnum(
        studioJson()->getIntValue(o, "colorType", 0),
        readers::EnumRange<ColorType>{ColorType::NONE, ColorType::GRADIENT}, ColorType::NONE, "colorType"));
    layout->setBackGroundColor(start, end);
    layout->setBackGroundColor(single);
    layout->setBackGroundColorOpacity(opacity);
    const Texture image = early::earlyTexture(o, _filePath, "backGroundImage");
    layout->setBackGroundImage(image.name, image.type);
    if (scale9)
        layout->setBackGroundImageCapInsets(capInsets(o));
    setColorPropsForWidgetFromJsonDictionary(widget, o);
}

// Does not call the common setter itself, because the layout setter already does so. The last call
// repeats the colour pass that the layout setter has made; it reads the same options and so writes
// the same values again.
void WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary(Widget* widget,
                                                                         const rapidjson::Value& o)
{
    setPropsForLayoutFromJsonDictionary(widget, o);
    auto* scroll = static_cast<veved2d::ui::ScrollView*>(widget);
    scroll->setInnerContainerSize(
        Size(studioJson()->getFloatValue(o, "innerWidth", 0), studioJson()->getFloatValue(o, "innerHeight", 0)));
    using Direction = veved2d::ui::ScrollView::Direction;
    scroll->setDirection(readers::checkedEnum(studioJson()->getFloatValue(o, "direction", 0),
                                              readers::EnumRange<Direction>{Direction::NONE, Direction::BOTH},
                                              Direction::NONE, "direction"));
    scroll->setBounceEnabled(studioJson()->getBoolValue(o, "bounceEnable", false));
    setColorPropsForWidgetFromJsonDictionary(widget, o);
}

} // namespace vevedstudio
