/*
 * Runs the steps that turn an interface file's dictionary into a widget: read the head, build the
 * tree, finish the widget. The tree step gives null whatever its dictionary holds, and the
 * property setters have empty bodies, so they leave a widget as it was.
 */
#include "engine/editor-support/studio/GUIReader.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/ui/Widget.h"

namespace vevedstudio {

using veved2d::ui::Widget;

Widget* WidgetPropertiesReader0250::createWidget(const rapidjson::Value& dic, const char* fullPath,
                                                 const char* fileName)
{
    // Comes first because the design size it returns is needed by finishWidget at the end.
    const veved2d::Size design = readFileHead(dic, fullPath, fileName);
    Widget* widget = widgetFromJsonDictionary(JsonValueReader::getInstance()->getSubDictionary(dic, "widgetTree"));
    // The widget can be null here, since the tree step returns null, so finishWidget has to accept
    // that; createWidget then passes the null on to its caller.
    finishWidget(widget, dic, design, fileName);
    return widget;
}

Widget* WidgetPropertiesReader0250::widgetFromJsonDictionary(const rapidjson::Value&)
{
    return nullptr;
}

// This setter and those below use neither argument, so a null widget or a dictionary of the wrong
// kind does no harm.
void WidgetPropertiesReader0250::setPropsForWidgetFromJsonDictionary(Widget*, const rapidjson::Value&) {}
void WidgetPropertiesReader0250::setColorPropsForWidgetFromJsonDictionary(Widget*, const rapidjson::Value&) {}
void WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary(Widget*, const rapidjson::Value&) {}
void WidgetPropertiesReader0250::setPropsForCheckBoxFromJsonDictionary(Widget*, const rapidjson::Value&) {}
void WidgetPropertiesReader0250::setPropsForImageViewFromJsonDictionary(Widget*, const rapidjson::Value&) {}
void WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary(Widget*, const rapidjson::Value&) {}
void WidgetPropertiesReader0250::setPropsForLabelAtlasFromJsonDictionary(Widget*, const rapidjson::Value&) {}
void WidgetPropertiesReader0250::setPropsForLabelBMFontFromJsonDictionary(Widget*, const rapidjson::Value&) {}
void WidgetPropertiesReader0250::setPropsForLoadingBarFromJsonDictionary(Widget*, const rapidjson::Value&) {}
void WidgetPropertiesReader0250::setPropsForSliderFromJsonDictionary(Widget*, const rapidjson::Value&) {}
void WidgetPropertiesReader0250::setPropsForTextFieldFromJsonDictionary(Widget*, const rapidjson::Value&) {}
void WidgetPropertiesReader0250::setPropsForLayoutFromJsonDictionary(Widget*, const rapidjson::Value&) {}
void WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary(Widget*, const rapidjson::Value&) {}
void WidgetPropertiesReader0250::setAnchorPointForWidget(Widget*, const rapidjson::Value&) {}

} // namespace vevedstudio
