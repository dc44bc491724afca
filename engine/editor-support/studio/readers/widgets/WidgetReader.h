#pragma once

// The reader of a plain widget and the base of the widget class readers:
// the common widget properties in the four forms (.csd XML, .csb table,
// older JSON dictionary, older binary options node), the binary form's
// remembered values, and the resource rules the class readers share.

#include "engine/base/Ref.h"
#include "engine/base/math/Color.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/readers/NodeReaderProtocol.h"
#include "engine/editor-support/studio/readers/widgets/WidgetReaderProtocol.h"
#include "engine/base/math/Vec2.h"
#include "engine/ui/widget/Widget.h"

#include <cstring>

#include <functional>
#include <string>

namespace vevedstudio {

class WidgetReader : public veved2d::Ref, public WidgetReaderProtocol, public NodeReaderProtocol {
public:
    WidgetReader();
    ~WidgetReader() override = default;

    static WidgetReader* getInstance();
    static void destroyInstance();
    static veved2d::Ref* createInstance();

    virtual void setColorPropsFromJson(veved2d::ui::Widget* widget, const rapidjson::Value& options);

    void setPropsFromJson(veved2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinaryTree(veved2d::ui::Widget* widget, const BinaryFileLoader* tree,
                                const BinaryNode* options) override;

    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,
                                                               flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* nodeOptions) override;
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* nodeOptions) override;

    // The steps around a binary key loop.
    void beginBinaryProperties(veved2d::ui::Widget* widget);
    void endBinaryProperties(veved2d::ui::Widget* widget);
    // One common key of the binary form (the colour keys included); false
    // for a key that is none of them.
    bool setBinaryProperty(veved2d::ui::Widget* widget, const BinaryFileLoader* tree, const BinaryNode* child);

    // A resource's path: JSON sub-dictionary and key, or the binary
    // resource node (name in child 0).
    std::string getResourcePath(const rapidjson::Value& dict, const std::string& key, int type) const;
    std::string getResourcePath(const BinaryFileLoader* tree, const BinaryNode* node, int type) const;
    // The type (child 2) of a binary resource node; 0 without one.
    int binaryResourceType(const BinaryFileLoader* tree, const BinaryNode* node) const;

    // A .csd resource child element: its table, with the sheet of a
    // frame reference added to the converter's texture list.
    virtual int getResourceType(const std::string& type) const;
    flatbuffers::Offset<csb::ResourceData> xmlResourceData(const tinyxml2::XMLElement* objectData,
                                                            const char* elementName,
                                                            flatbuffers::FlatBufferBuilder* builder) const;
    // An attribute's text, or the fallback when the element lacks it.
    static const char* xmlText(const tinyxml2::XMLElement* element, const char* name, const char* fallback = "");
    // An element's "A", "R", "G", "B" attributes over a start colour.
    static csb::CsbColor xmlColor(const tinyxml2::XMLElement* element, csb::CsbColor start);
    // A resource table as the widgets' load operations take it: a file
    // that exists (or, with the frame fallback, a frame) for type 0, a
    // frame for type 1.
    // How a resource resolves to a load (path, type); false for none.
    static bool resolveResource(const csb::ResourceData* res, bool frameFallback, std::string& path, int& type);

    // One image of a widget in each form: a table reference (with or
    // without the frame fallback), a JSON resource sub-dictionary, a
    // binary resource node.
    template <class W>
    using LoadOp = void (W::*)(const std::string&, veved2d::ui::Widget::TextureResType);
    template <class W>
    static void loadFromTable(W* widget, const csb::ResourceData* res, bool frameFallback, LoadOp<W> op)
    {
        std::string path;
        int type = 0;
        if (resolveResource(res, frameFallback, path, type))
            (widget->*op)(path, texType(type));
    }
    template <class W>
    void loadFromJson(W* widget, const rapidjson::Value& options, const char* key, LoadOp<W> op) const
    {
        int type = 0;
        const std::string path = jsonResourcePath(options, key, type);
        (widget->*op)(path, texType(type));
    }
    template <class W>
    void loadFromBinary(W* widget, const BinaryFileLoader* tree, const BinaryNode* node, LoadOp<W> op) const
    {
        const int type = binaryResourceType(tree, node);
        (widget->*op)(getResourcePath(tree, node, type), texType(type));
    }
    // The path and type of the resource sub-dictionary under a key.
    std::string jsonResourcePath(const rapidjson::Value& options, const char* key, int& type) const;

    // A new widget with a table applied through this reader.
    template <class W>
    veved2d::Node* createWith(W* widget, const flatbuffers::Table* options)
    {
        setPropsFromTable(widget, options);
        return widget;
    }

    static bool isKey(const char* key, const char* name) { return std::strcmp(key, name) == 0; }
    static veved2d::ui::Widget::TextureResType texType(int type)
    {
        return static_cast<veved2d::ui::Widget::TextureResType>(type);
    }

    const std::function<int(const std::string&)> stringToInt;
    const std::function<bool(const std::string&)> stringToBool;
    const std::function<float(const std::string&)> stringToFloat;

protected:
    float _sizePercentX = 0, _sizePercentY = 0;
    float _positionPercentX = 0, _positionPercentY = 0;
    float _width = 0, _height = 0;
    veved2d::Color3B _color;
    int _opacity = 255;
    veved2d::Vec2 _position;
    bool _isAdaptScreen = false;
    veved2d::Vec2 _originalAnchorPoint;
};

} // namespace vevedstudio

// What each widget class reader declares: its shared instance and the five
// operations it overrides.
#define VEVED_WIDGET_CLASS_READER(R)                                                                        \
public:                                                                                                     \
    static R* getInstance();                                                                                \
    static void destroyInstance();                                                                          \
    static veved2d::Ref* createInstance();                                                                  \
    void setPropsFromJson(veved2d::ui::Widget* widget, const rapidjson::Value& options) override;           \
    void setPropsFromBinaryTree(veved2d::ui::Widget* widget, const vevedstudio::BinaryFileLoader* tree,     \
                                const vevedstudio::BinaryNode* options) override;                           \
    flatbuffers::Offset<flatbuffers::Table> createPropsFromXML(const tinyxml2::XMLElement* objectData,      \
                                                               flatbuffers::FlatBufferBuilder* builder)     \
        override;                                                                                           \
    void setPropsFromTable(veved2d::Node* node, const flatbuffers::Table* options) override;                \
    veved2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
