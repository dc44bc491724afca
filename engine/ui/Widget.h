#pragma once

#include "engine/scene2d/ProtectedNode.h"

namespace veved2d {
namespace ui {

// Base of every widget: a node that keeps its renderers as protected
// children, apart from the user's.
class Widget : public ProtectedNode {
public:
    static Widget* create();

    ~Widget() override;

protected:
    Widget();
};

} // namespace ui
} // namespace veved2d
