#pragma once

#include "engine/base/KeepAlive.h"
#include "engine/base/Ref.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/math/Color.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/extensions/GUI/ControlUtils.h"

#include <cmath>

namespace veved2d {
namespace extension {

// Thumb and button colours of the value controls.
inline const Color3B kControlGrey(166, 166, 166);
inline const Color3B kControlWhite(255, 255, 255);

// The listener's four callbacks call the layer's touch handlers. A handler
// run from a touch may remove the layer; it stays until the touch code is
// done with it.
inline void routeTouches(EventListenerTouchOneByOne* listener, Layer* layer)
{
    listener->onTouchBegan = [layer](Touch* t, Event* e) {
        KeepAlive keep(layer);
        return layer->handleTouchBegan(t, e);
    };
    listener->onTouchMoved = [layer](Touch* t, Event* e) {
        KeepAlive keep(layer);
        layer->handleTouchMoved(t, e);
    };
    listener->onTouchEnded = [layer](Touch* t, Event* e) {
        KeepAlive keep(layer);
        layer->handleTouchEnded(t, e);
    };
    listener->onTouchCancelled = [layer](Touch* t, Event* e) {
        KeepAlive keep(layer);
        layer->handleTouchCancelled(t, e);
    };
}

// Components in 0..1 as bytes, truncated; not-a-number gives 0.
inline Color3B colourBytes(const RgbaColor& rgb)
{
    auto byte = [](double c) {
        return static_cast<std::uint8_t>(std::isfinite(c) ? std::fmax(0.0, std::fmin(255.0, c * 255.0)) : 0.0);
    };
    return Color3B(byte(rgb.r), byte(rgb.g), byte(rgb.b));
}

} // namespace extension
} // namespace veved2d
