#pragma once

// The reader of the older interface editor's files (JSON and the older
// binary form) into widget trees, with the registry of custom widget
// classes and the design size of each file read. The widget readers
// prefix the relative resource names of those files with its file path.

#include "engine/base/ObjectFactory.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Geometry.h"

#include <rapidjson/document.h>

#include <map>
#include <string>

namespace veved2d {
namespace ui {
class Widget;
}
}

namespace vevedstudio {

class BinaryFileLoader;
class BinaryNode;
class WidgetReaderProtocol;

// A custom widget class's handler of its "customProperty" document:
// (class type, widget, custom options).
using SEL_ParseEvent = void (veved2d::Ref::*)(const std::string&, veved2d::Ref*, const rapidjson::Value&);
#define parseselector(_SELECTOR) (vevedstudio::SEL_ParseEvent)(&_SELECTOR)

class GUIReader : public veved2d::Ref {
public:
    static GUIReader* getInstance();
    static void destroyInstance();

    // The folder of the file being read, ending in "/" (or "").
    const std::string& getFilePath() const { return _filePath; }
    void setFilePath(const std::string& path) { _filePath = path; }

    // "a.b.c.d" as a*1000 + b*100 + c*10 + d; 0 for text under 7 characters.
    int getVersionInteger(const char* str);

    void storeFileDesignSize(const char* fileName, const veved2d::Size& size);
    // (0, 0) for a file never stored.
    veved2d::Size getFileDesignSize(const char* fileName) const;

    // Registers the creator with the object factory and, when given, the
    // object and the callback that receive the class's custom properties
    // (the first object and callback of a class type stay).
    void registerTypeAndCallBack(const std::string& classType, veved2d::ObjectFactory::Instance ins,
                                 veved2d::Ref* object, SEL_ParseEvent callBack);
    void registerTypeAndCallBack(const std::string& classType, const veved2d::ObjectFactory::InstanceFunc& ins,
                                 veved2d::Ref* object, SEL_ParseEvent callBack);

    // The registered object and callback of a class type; null when none
    // (a lookup inserts nothing).
    veved2d::Ref* getParseObject(const std::string& classType) const;
    SEL_ParseEvent getParseCallBack(const std::string& classType) const;
    const std::map<std::string, veved2d::WeakRef<veved2d::Ref>>& getParseObjectMap() const { return _mapObject; }
    const std::map<std::string, SEL_ParseEvent>& getParseCallBackMap() const { return _mapParseSelector; }
    // For registrations that replace an earlier entry of a class type.
    std::map<std::string, veved2d::WeakRef<veved2d::Ref>>& getParseObjectMap() { return _mapObject; }
    std::map<std::string, SEL_ParseEvent>& getParseCallBackMap() { return _mapParseSelector; }

    // The root widget (autoreleased) or null.
    veved2d::ui::Widget* widgetFromJsonFile(const char* fileName);
    veved2d::ui::Widget* widgetFromBinaryFile(const char* fileName);

private:
    GUIReader();
    ~GUIReader() override = default;
    // The object and callback of a type the factory record has registered.
    void registerParse(const veved2d::ObjectFactory::TInfo& type, veved2d::Ref* object, SEL_ParseEvent callBack);

    std::string _filePath;
    veved2d::ValueMap _fileDesignSizes;
    std::map<std::string, SEL_ParseEvent> _mapParseSelector;
    // Not retained: an object that goes away reads null.
    std::map<std::string, veved2d::WeakRef<veved2d::Ref>> _mapObject;
};

// A property reader of one GUI file version.
class WidgetPropertiesReader : public veved2d::Ref {
public:
    ~WidgetPropertiesReader() override = default;

    virtual veved2d::ui::Widget* createWidget(const rapidjson::Value& dic, const char* fullPath,
                                              const char* fileName) = 0;
    virtual veved2d::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& dic) = 0;
    virtual void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol* reader, veved2d::ui::Widget* widget,
                                                        const rapidjson::Value& options) = 0;
    virtual void setPropsForAllCustomWidgetFromJsonDictionary(const std::string& classType,
                                                              veved2d::ui::Widget* widget,
                                                              const rapidjson::Value& customOptions) = 0;
    virtual veved2d::ui::Widget* createWidgetFromBinary(BinaryFileLoader* loader, BinaryNode* node,
                                                        const char* fileName) = 0;
    virtual veved2d::ui::Widget* widgetFromBinary(BinaryFileLoader* loader, BinaryNode* node) = 0;
    virtual void setPropsForAllWidgetFromBinary(WidgetReaderProtocol* reader, veved2d::ui::Widget* widget,
                                                BinaryFileLoader* loader, BinaryNode* options) = 0;

    // The widget class of a name written by the editor ("Panel" a layout, ...).
    static std::string getGUIClassName(const std::string& name);
    // The reader name of a class name, or of a widget's run-time class
    // ("" without a widget).
    static std::string getWidgetReaderClassName(const std::string& className);
    static std::string getWidgetReaderClassName(veved2d::ui::Widget* widget);
    // A widget or a widget reader from the object factory; null when the
    // name makes nothing, or something of another kind.
    static veved2d::ui::Widget* createGUI(const std::string& className);
    static WidgetReaderProtocol* createWidgetReaderProtocol(const std::string& className);

protected:
    // createWidget of both versions: the file's sheets and design size, the
    // tree from "widgetTree", a 0 x 0 root layout sized, the animations.
    veved2d::ui::Widget* buildJsonFile(const rapidjson::Value& dic, const char* fullPath, const char* fileName);

    std::string _filePath;
};

// Files of version 250 and later, through the widget readers.
class WidgetPropertiesReader0300 : public WidgetPropertiesReader {
public:
    veved2d::ui::Widget* createWidget(const rapidjson::Value& dic, const char* fullPath,
                                      const char* fileName) override;
    veved2d::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& dic) override;
    void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol* reader, veved2d::ui::Widget* widget,
                                                const rapidjson::Value& options) override;
    void setPropsForAllCustomWidgetFromJsonDictionary(const std::string& classType, veved2d::ui::Widget* widget,
                                                      const rapidjson::Value& customOptions) override;
    veved2d::ui::Widget* createWidgetFromBinary(BinaryFileLoader* loader, BinaryNode* node,
                                                const char* fileName) override;
    veved2d::ui::Widget* widgetFromBinary(BinaryFileLoader* loader, BinaryNode* node) override;
    void setPropsForAllWidgetFromBinary(WidgetReaderProtocol* reader, veved2d::ui::Widget* widget,
                                        BinaryFileLoader* loader, BinaryNode* options) override;
    virtual void setPropsForAllCustomWidgetFromBinary(const std::string& classType, veved2d::ui::Widget* widget,
                                                      BinaryFileLoader* loader, BinaryNode* options);

    // Attaches a child by the parent's kind: page view pages (layouts
    // only), list view items, a non-layout parent's anchor shift.
    static void attachChild(veved2d::ui::Widget* parent, veved2d::ui::Widget* child);
};

// Files before version 250: every property of the early classes, read here.
class WidgetPropertiesReader0250 : public WidgetPropertiesReader {
public:
    veved2d::ui::Widget* createWidget(const rapidjson::Value& dic, const char* fullPath,
                                      const char* fileName) override;
    veved2d::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& dic) override;
    void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol*, veved2d::ui::Widget*,
                                                const rapidjson::Value&) override
    {
    }
    void setPropsForAllCustomWidgetFromJsonDictionary(const std::string&, veved2d::ui::Widget*,
                                                      const rapidjson::Value&) override
    {
    }
    veved2d::ui::Widget* createWidgetFromBinary(BinaryFileLoader*, BinaryNode*, const char*) override
    {
        return nullptr;
    }
    veved2d::ui::Widget* widgetFromBinary(BinaryFileLoader*, BinaryNode*) override { return nullptr; }
    void setPropsForAllWidgetFromBinary(WidgetReaderProtocol*, veved2d::ui::Widget*, BinaryFileLoader*,
                                        BinaryNode*) override
    {
    }

    virtual void setPropsForWidgetFromJsonDictionary(veved2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setColorPropsForWidgetFromJsonDictionary(veved2d::ui::Widget* widget,
                                                          const rapidjson::Value& options);
    virtual void setPropsForButtonFromJsonDictionary(veved2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForCheckBoxFromJsonDictionary(veved2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForImageViewFromJsonDictionary(veved2d::ui::Widget* widget,
                                                        const rapidjson::Value& options);
    virtual void setPropsForLabelFromJsonDictionary(veved2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLabelAtlasFromJsonDictionary(veved2d::ui::Widget* widget,
                                                         const rapidjson::Value& options);
    virtual void setPropsForLabelBMFontFromJsonDictionary(veved2d::ui::Widget* widget,
                                                          const rapidjson::Value& options);
    virtual void setPropsForLoadingBarFromJsonDictionary(veved2d::ui::Widget* widget,
                                                         const rapidjson::Value& options);
    virtual void setPropsForSliderFromJsonDictionary(veved2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForTextFieldFromJsonDictionary(veved2d::ui::Widget* widget,
                                                        const rapidjson::Value& options);
    virtual void setPropsForLayoutFromJsonDictionary(veved2d::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForScrollViewFromJsonDictionary(veved2d::ui::Widget* widget,
                                                         const rapidjson::Value& options);

    // The anchor point from "anchorPointX"/"anchorPointY", only when one is
    // present (the other keeps the widget's value).
    void setAnchorPointForWidget(veved2d::ui::Widget* widget, const rapidjson::Value& options);
};

} // namespace vevedstudio
