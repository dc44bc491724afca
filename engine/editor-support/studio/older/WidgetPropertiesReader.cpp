/*
 * Builds a widget tree from an older GUI file, in JSON or binary form. Both paths load the listed
 * sprite frames, store a design size under the file name, build the widgets recursively and hand
 * animations to the action manager once the root exists. A class name selects both the widget and
 * the reader that fills in its properties, each made by ObjectFactory. A class without a reader of
 * its own uses the one for its built-in type, then passes its custom properties to a registered
 * callback.
 */
#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/Utils.h"
#include "engine/editor-support/studio/actions/ActionManagerEx.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/older/StudioJson.h"
#include "engine/editor-support/studio/readers/widgets/WidgetReaderProtocol.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/controls/ImageView.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/controls/Slider.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/text/TextAtlas.h"
#include "engine/ui/text/TextBMFont.h"
#include "engine/ui/text/TextField.h"

#include <cstring>

namespace vevedstudio {

using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::Widget;

namespace {

// The widget a fresh factory object is, or null (the object is freed).
template <class T>
T* keepAs(veved2d::Ref* object)
{
    if (!object)
        return nullptr;
    if (auto* kept = dynamic_cast<T*>(object))
        return kept;
    // Factory creators hand out autoreleased objects; one that is not of
    // the asked kind goes with the pool.
    return nullptr;
}

} // namespace

// Translates the editor's older control names to engine class names. Any other name comes back
// unchanged, which lets current names and custom classes through.
std::string WidgetPropertiesReader::getGUIClassName(const std::string& name)
{
    if (name == "Panel")
        return "Layout";
    if (name == "TextArea" || name == "Label")
        return "Text";
    if (name == "TextButton")
        return "Button";
    if (name == "LabelAtlas")
        return "TextAtlas";
    if (name == "LabelBMFont")
        return "TextBMFont";
    return name;
}

// The name is translated before the suffix is added: "Label" becomes "Text" and then "TextReader".
std::string WidgetPropertiesReader::getWidgetReaderClassName(const std::string& className)
{
    return getGUIClassName(className) + "Reader";
}

std::string WidgetPropertiesReader::getWidgetReaderClassName(Widget* widget)
{
    using namespace veved2d::ui;
    if (!widget)
        return "";
    // The first cast that succeeds decides, so a class must be tested before any class it derives
    // from; otherwise the reader of the base would be chosen and the properties of the derived
    // kind would not be read.
    if (dynamic_cast<Button*>(widget))
        return "ButtonReader";
    if (dynamic_cast<CheckBox*>(widget))
        return "CheckBoxReader";
    if (dynamic_cast<ImageView*>(widget))
        return "ImageViewReader";
    if (dynamic_cast<TextAtlas*>(widget))
        return "TextAtlasReader";
    if (dynamic_cast<TextBMFont*>(widget))
        return "TextBMFontReader";
    if (dynamic_cast<Text*>(widget))
        return "TextReader";
    if (dynamic_cast<LoadingBar*>(widget))
        return "LoadingBarReader";
    if (dynamic_cast<Slider*>(widget))
        return "SliderReader";
    if (dynamic_cast<TextField*>(widget))
        return "TextFieldReader";
    if (dynamic_cast<PageView*>(widget))
        return "PageViewReader";
    if (dynamic_cast<ListView*>(widget))
        return "ListViewReader";
    if (dynamic_cast<ScrollView*>(widget))
        return "ScrollViewReader";
    if (dynamic_cast<Layout*>(widget))
        return "LayoutReader";
    // Reached by a widget of none of the kinds above, which then gets the general reader.
    return "WidgetReader";
}

Widget* WidgetPropertiesReader::createGUI(const std::string& className)
{
    // Null when the factory makes nothing for the translated name or makes something that is not a
    // widget; the tree builders then leave that widget out.
    return keepAs<Widget>(veved2d::ObjectFactory::getInstance()->createObject(getGUIClassName(className)));
}

WidgetReaderProtocol* WidgetPropertiesReader::createWidgetReaderProtocol(const std::string& className)
{
    return keepAs<WidgetReaderProtocol>(veved2d::ObjectFactory::getInstance()->createObject(className));
}

namespace {

// A root layout without a size takes the file's design size.
void sizeRootLayout(Widget* widget, const Size& design)
{
    // The cast also gives null for a null widget, so callers may pass the result of a failed
    // build.
    auto* layout = dynamic_cast<veved2d::ui::Layout*>(widget);
    if (layout && layout->getContentSize().equals(Size::ZERO))
        layout->setContentSize(design);
}

} // namespace

Widget* WidgetPropertiesReader::buildJsonFile(const rapidjson::Value& dic, const char* fullPath, const char* fileName)
{
    // Set before the textures are loaded because it is put in front of each name. The two are
    // simply joined, so the path has to end with its separator: "ui/" and "a.plist" give
    // "ui/a.plist".
    _filePath = fullPath ? fullPath : "";
    const int textures = studioJson()->getArrayCount(dic, "textures");
    for (int i = 0; i < textures; ++i) {
        const char* name = studioJson()->getStringValueFromArray(dic, "textures", i, nullptr);
        if (name)
            veved2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_filePath + name);
    }
    const float width = studioJson()->getFloatValue(dic, "designWidth", 0);
    const float height = studioJson()->getFloatValue(dic, "designHeight", 0);
    // One bad dimension is enough to drop both: a file with 480 by 0 is stored with the window
    // size.
    if (width <= 0 || height <= 0)
        GUIReader::getInstance()->storeFileDesignSize(fileName, veved2d::Director::getInstance()->getWinSize());
    else
        GUIReader::getInstance()->storeFileDesignSize(fileName, Size(width, height));
    Widget* widget = widgetFromJsonDictionary(studioJson()->getSubDictionary(dic, "widgetTree"));
    sizeRootLayout(widget, Size(width, height));
    // Runs after the tree is built because the actions are given its root, which is null when the
    // root widget could not be made.
    ActionManagerEx::getInstance()->initWithDictionary(fileName, studioJson()->getSubDictionary(dic, "animation"),
                                                       widget, 1600);
    return widget;
}

// ---- version 0300 ----

Widget* WidgetPropertiesReader0300::createWidget(const rapidjson::Value& dic, const char* fullPath,
                                                 const char* fileName)
{
    return buildJsonFile(dic, fullPath, fileName);
}

void WidgetPropertiesReader0300::attachChild(Widget* parent, Widget* child)
{
    using namespace veved2d::ui;
    // The tests go from special to general. Page and list views take children through their own
    // calls, so they must be caught before the plain addChild branches below.
    if (auto* pages = dynamic_cast<PageView*>(parent)) {
        // A page must be a layout; anything else is left out.
        if (dynamic_cast<Layout*>(child))
            pages->addPage(child);
    } else if (auto* list = dynamic_cast<ListView*>(parent)) {
        list->pushBackCustomItem(child);
    } else if (!dynamic_cast<Layout*>(parent)) {
        // Under a parent that is not a layout, the percent position is shifted by the parent's
        // anchor: a child at (0.1, 0.2) under an anchor of (0.5, 0.5) moves to (0.6, 0.7).
        if (child->getPositionType() == Widget::PositionType::PERCENT) {
            const Vec2 percent = child->getPositionPercent();
            const Vec2& anchor = parent->getAnchorPoint();
            child->setPositionPercent(Vec2(percent.x + anchor.x, percent.y + anchor.y));
        }
        // The same shift in points: with the parent's anchor at (50, 20), a child at (10, -5) ends
        // at (60, 15). It is done once, when the child is attached, so attaching the same child
        // again this way would shift it twice.
        const Vec2& anchor = parent->getAnchorPointInPoints();
        child->setPosition(Vec2(child->getPositionX() + anchor.x, child->getPositionY() + anchor.y));
        parent->addChild(child);
    } else {
        // Inside a layout the child keeps the position its reader gave it.
        parent->addChild(child);
    }
}

Widget* WidgetPropertiesReader0300::widgetFromJsonDictionary(const rapidjson::Value& dic)
{
    const char* classNameText = studioJson()->getStringValue(dic, "classname");
    const std::string className = classNameText ? classNameText : "";
    const rapidjson::Value& options = studioJson()->getSubDictionary(dic, "options");
    Widget* widget = createGUI(className);
    // Children are read further down, so an unknown class drops its whole subtree and not just
    // itself.
    if (!widget)
        return nullptr;

    // Looks for a reader by the class name in the file first. Only a class without one takes the
    // second branch, so the custom callback does not run for widgets whose own reader was found.
    if (WidgetReaderProtocol* reader = createWidgetReaderProtocol(getWidgetReaderClassName(className))) {
        setPropsForAllWidgetFromJsonDictionary(reader, widget, options);
    } else if (WidgetReaderProtocol* base = createWidgetReaderProtocol(getWidgetReaderClassName(widget))) {
        // The reader is chosen by the widget's actual type here: a custom class derived from
        // Button gets its common properties from "ButtonReader".
        setPropsForAllWidgetFromJsonDictionary(base, widget, options);
        const char* custom = studioJson()->getStringValue(options, "customProperty");
        rapidjson::Document customDoc;
        // Missing or malformed text leaves an empty object, so the callback still runs and simply
        // finds no members.
        parseStudioJson(customDoc, custom ? custom : "", custom ? std::strlen(custom) : 0);
        setPropsForAllCustomWidgetFromJsonDictionary(className, widget, customDoc);
    }

    const int count = studioJson()->getArrayCount(dic, "children");
    for (int i = 0; i < count; ++i) {
        // Recurses one call per level of nesting. The child comes back complete with its own
        // children and properties, which attachChild needs, since it reads the position already
        // set.
        Widget* child = widgetFromJsonDictionary(studioJson()->getSubDictionary(dic, "children", i));
        // A child that could not be made is skipped; its siblings keep their order.
        if (child)
            attachChild(widget, child);
    }
    return widget;
}

void WidgetPropertiesReader0300::setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol* reader,
                                                                        Widget* widget,
                                                                        const rapidjson::Value& options)
{
    if (reader && widget)
        reader->setPropsFromJson(widget, options);
}

void WidgetPropertiesReader0300::setPropsForAllCustomWidgetFromJsonDictionary(const std::string& classType,
                                                                              Widget* widget,
                                                                              const rapidjson::Value& customOptions)
{
    // The callback is a member function, so it needs both the object and the method registered
    // under the class name. With either one missing, the custom properties are ignored.
    GUIReader* gui = GUIReader::getInstance();
    veved2d::Ref* object = gui->getParseObject(classType);
    SEL_ParseEvent callBack = gui->getParseCallBack(classType);
    if (object && callBack)
        (object->*callBack)(classType, widget, customOptions);
}

Widget* WidgetPropertiesReader0300::createWidgetFromBinary(BinaryFileLoader* loader, BinaryNode* root,
                                                           const char* fileName)
{
    // Elements are handled in file order in this first pass. The design size is used on reaching
    // "widgetTree", so both dimensions have to come before it; one that comes later still counts
    // as 0 there and the window size is stored.
    Widget* widget = nullptr;
    float width = 0, height = 0;
    const int count = root->getChildCount();
    for (int i = 0; i < count; ++i) {
        BinaryNode* child = root->getChild(loader, i);
        if (!child)
            break;
        const char* key = child->getName(loader);
        if (std::strcmp(key, "textures") == 0) {
            const int textures = child->getChildCount();
            for (int t = 0; t < textures; ++t) {
                BinaryNode* texture = child->getChild(loader, t);
                if (texture)
                    veved2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(texture->getValue(loader));
            }
        } else if (std::strcmp(key, "designWidth") == 0) {
            width = veved2d::checked::toFloat(veved2d::utils::atof(child->getValue(loader)));
        } else if (std::strcmp(key, "designHeight") == 0) {
            height = veved2d::checked::toFloat(veved2d::utils::atof(child->getValue(loader)));
        } else if (std::strcmp(key, "widgetTree") == 0) {
            if (width <= 0 || height <= 0)
                GUIReader::getInstance()->storeFileDesignSize(fileName,
                                                              veved2d::Director::getInstance()->getWinSize());
            else
                GUIReader::getInstance()->storeFileDesignSize(fileName, Size(width, height));
            // A tree element of another type builds nothing, and the result stays null although
            // the design size has been stored.
            if (child->getType(loader) == BinaryNode::kObject) {
                widget = widgetFromBinary(loader, child);
                sizeRootLayout(widget, Size(width, height));
            }
        }
    }
    // A second pass, so that the root exists even when "animation" stands before "widgetTree" in
    // the file. Only the first such element is used.
    for (int i = 0; i < count; ++i) {
        BinaryNode* child = root->getChild(loader, i);
        if (child && std::strcmp(child->getName(loader), "animation") == 0) {
            ActionManagerEx::getInstance()->initWithBinary(fileName, widget, loader, child);
            break;
        }
    }
    return widget;
}

Widget* WidgetPropertiesReader0300::widgetFromBinary(BinaryFileLoader* loader, BinaryNode* node)
{
    std::string className;
    Widget* widget = nullptr;
    BinaryNode* children = nullptr;
    BinaryNode* options = nullptr;
    // This pass creates the widget but only remembers the options and children, since they may
    // stand before the class name in the file. They are applied once the widget is known.
    const int count = node->getChildCount();
    for (int i = 0; i < count; ++i) {
        BinaryNode* child = node->getChild(loader, i);
        if (!child)
            break;
        const char* key = child->getName(loader);
        if (std::strcmp(key, "classname") == 0) {
            const char* value = child->getValue(loader);
            // An empty class name is passed over, leaving the widget null unless another
            // "classname" element gives one.
            if (value && *value) {
                className = value;
                widget = createGUI(className);
            }
        } else if (std::strcmp(key, "children") == 0) {
            children = child;
        } else if (std::strcmp(key, "options") == 0) {
            options = child;
        }
    }
    if (!widget)
        return nullptr;

    if (WidgetReaderProtocol* reader = createWidgetReaderProtocol(getWidgetReaderClassName(className))) {
        // The options may be null here, in which case the widget keeps its defaults.
        setPropsForAllWidgetFromBinary(reader, widget, loader, options);
    } else if (WidgetReaderProtocol* base = createWidgetReaderProtocol(getWidgetReaderClassName(widget))) {
        setPropsForAllWidgetFromBinary(base, widget, loader, options);
        // Stays empty without options or without a "customProperty" among them. Empty text fails
        // to parse and becomes an empty object, so the callback gets the same kind of value as in
        // the JSON path.
        const char* custom = "";
        if (options)
            if (BinaryNode* text = [&]() -> BinaryNode* {
                    const int n = options->getChildCount();
                    for (int i = 0; i < n; ++i) {
                        BinaryNode* c = options->getChild(loader, i);
                        if (c && std::strcmp(c->getName(loader), "customProperty") == 0)
                            return c;
                    }
                    return nullptr;
                }())
                custom = text->getValue(loader);
        rapidjson::Document customDoc;
        parseStudioJson(customDoc, custom, std::strlen(custom));
        setPropsForAllCustomWidgetFromJsonDictionary(className, widget, customDoc);
    }

    if (children && children->getType(loader) == BinaryNode::kArray) {
        const int n = children->getChildCount();
        for (int i = 0; i < n; ++i) {
            BinaryNode* element = children->getChild(loader, i);
            // An element that is not an object is skipped and the rest are still read, unlike the
            // loops above, which stop at the first missing child.
            if (!element || element->getType(loader) != BinaryNode::kObject)
                continue;
            if (Widget* child = widgetFromBinary(loader, element))
                attachChild(widget, child);
        }
    }
    return widget;
}

void WidgetPropertiesReader0300::setPropsForAllWidgetFromBinary(WidgetReaderProtocol* reader, Widget* widget,
                                                                BinaryFileLoader* loader, BinaryNode* options)
{
    // Unlike the JSON variant this also requires the options, because a binary widget may have no
    // such element.
    if (reader && widget && options)
        reader->setPropsFromBinaryTree(widget, loader, options);
}

// Does nothing: in a binary file the custom properties are JSON text as well, so widgetFromBinary
// parses them and calls the JSON variant.
void WidgetPropertiesReader0300::setPropsForAllCustomWidgetFromBinary(const std::string&, Widget*,
                                                                      BinaryFileLoader*, BinaryNode*)
{
}

} // namespace vevedstudio
