#pragma once

// A custom widget class of the older GUI files, made and configured by two
// Lua functions: the object factory creates the class through the create
// handler, the GUI reader hands its custom properties (as JSON text) to the
// properties handler.

#include "engine/base/Ref.h"

#include <rapidjson/document.h>

#include <string>

namespace vevedstudio {

class CustomGUIReader : public veved2d::Ref {
public:
    // A new reader after init; not autoreleased, so that the registries
    // that point to it never see it go.
    static CustomGUIReader* create(const std::string& className, int createFunc, int setPropsFunc);

    ~CustomGUIReader() override;

    // Registers the class with the object factory (its first record of the
    // name stays) and makes this reader the GUI reader's parser of the name
    // (replacing an earlier one).
    void init(const std::string& className, int createFunc, int setPropsFunc);

    // The create handler's one result when it is a widget; null otherwise.
    veved2d::Ref* createWidgetThroughLua();
    // (class name, widget as "cc.Ref", the options as compact JSON text) to
    // the properties handler; nothing without one.
    void applyCustomProperties(const std::string& classType, veved2d::Ref* widget, const rapidjson::Value& options);

    const std::string& getClassName() const { return _className; }

private:
    CustomGUIReader() = default;

    std::string _className;
    int _createFunc = 0;
    int _setPropsFunc = 0;
};

} // namespace vevedstudio
