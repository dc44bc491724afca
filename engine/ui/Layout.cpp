#include "engine/ui/Layout.h"

#include <new>

namespace veved2d {
namespace ui {

Layout* Layout::create()
{
    auto* layout = new (std::nothrow) Layout();
    if (layout && layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

Layout::Layout() = default;

Layout::~Layout() = default;

bool Layout::init() { return Widget::init(); }

} // namespace ui
} // namespace veved2d
