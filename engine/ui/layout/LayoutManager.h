#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/ui/widget/Widget.h"

#include <string>
#include <unordered_map>

namespace veved2d {
namespace ui {

class LayoutProtocol;

// Places a container's children once per layout pass; positions only.
class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

// A row, left to right.
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// A column, top to bottom.
class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Each child against the container or against a named sibling, over as
// many passes as there are widget children.
class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    void collectWidgets(LayoutProtocol* layout);
    Widget* findTarget(RelativeLayoutParameter* parameter);
    // False when the target is not placed yet.
    bool computePosition(LayoutProtocol* layout, Widget* child);
    void addMargins(Widget* child);

    int _unplacedWidgetCount = 0;
    Vector<Widget*> _widgetChildren;
    // Relative name to the first collected widget with it, for this pass.
    // Plain: the layout's children, for one layout pass.
    std::unordered_map<std::string, Widget*> _widgetsByName;
    // Plain: the widget being placed, for one layout pass of the layout that lists it.
    Widget* _widget = nullptr;
    float _finalPositionX = 0.0f;
    float _finalPositionY = 0.0f;
    // Plain: the placed widget's parameter, for the same pass.
    RelativeLayoutParameter* _relativeWidgetLP = nullptr;
};

} // namespace ui
} // namespace veved2d
