#pragma once

#include "engine/ui/Widget.h"

namespace veved2d {
namespace ui {

// The widget container. So far: creation and the clipping switch that
// touch hit tests and the focus search read.
class Layout : public Widget {
public:
    static Layout* create();

    ~Layout() override;

    virtual void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    virtual bool isClippingEnabled() const { return _clippingEnabled; }

    bool init() override;

protected:
    Layout();

    bool _clippingEnabled = false;
};

} // namespace ui
} // namespace veved2d
