#pragma once

#include "engine/base/InitAutoreleased.h"
#include "engine/ui/layout/Layout.h"

#include <new>

namespace veved2d {
namespace ui {

// A layout whose type init sets; the clone stays a plain Layout.
template <class Box, Layout::Type kType>
class FixedTypeBox : public Layout {
public:
    static Box* create() { return initAutoreleased(new (std::nothrow) Box()); }
    static Box* create(const Size& size)
    {
        return initAutoreleased(new (std::nothrow) Box(), [&size](Box* box) { return box->initWithSize(size); });
    }

    virtual bool initWithSize(const Size& size)
    {
        if (!init())
            return false;
        setContentSize(size);
        return true;
    }

    bool init() override
    {
        if (!Layout::init())
            return false;
        setLayoutType(kType);
        return true;
    }
};

// Children in a row.
class HBox : public FixedTypeBox<HBox, Layout::Type::HORIZONTAL> {};
// Children in a column.
class VBox : public FixedTypeBox<VBox, Layout::Type::VERTICAL> {};
// Children placed relative to the box and to each other.
class RelativeBox : public FixedTypeBox<RelativeBox, Layout::Type::RELATIVE> {};

} // namespace ui
} // namespace veved2d
