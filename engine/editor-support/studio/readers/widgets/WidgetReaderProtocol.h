#pragma once

// A widget reader of the older interface files: a widget's JSON dictionary
// or its options node of the older binary form.

#include <rapidjson/document.h>

namespace veved2d {
namespace ui {
class Widget;
}
}

namespace vevedstudio {

class BinaryFileLoader;
class BinaryNode;

class WidgetReaderProtocol {
public:
    virtual ~WidgetReaderProtocol() = default;
    virtual void setPropsFromJson(veved2d::ui::Widget* widget, const rapidjson::Value& options) = 0;
    virtual void setPropsFromBinaryTree(veved2d::ui::Widget* widget, const BinaryFileLoader* tree,
                                        const BinaryNode* options) = 0;
};

} // namespace vevedstudio
