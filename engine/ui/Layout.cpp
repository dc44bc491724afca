/*
 * Creates layouts through the init-then-autorelease helper; the initialisation itself is left
 * wholly to Widget.
 */
#include "engine/ui/Layout.h"

#include "engine/base/InitAutoreleased.h"

#include <new>

namespace veved2d {
namespace ui {

Layout* Layout::create()
{
    return initAutoreleased(new (std::nothrow) Layout());
}

Layout::Layout() = default;

Layout::~Layout() = default;

bool Layout::init() { return Widget::init(); }

} // namespace ui
} // namespace veved2d
