/*
 * Makes plain widgets by construction, then init; the caller receives an initialised, autoreleased
 * widget or null.
 */
#include "engine/ui/Widget.h"

namespace veved2d {
namespace ui {

Widget* Widget::create()
{
    auto* widget = new Widget();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Widget::Widget() = default;

Widget::~Widget() = default;

} // namespace ui
} // namespace veved2d
