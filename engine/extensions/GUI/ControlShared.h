#pragma once

#include "engine/base/math/Color.h"
#include "engine/extensions/GUI/ControlUtils.h"

#include <cmath>

namespace veved2d {
namespace extension {

// Thumb and button colours of the value controls.
inline const Color3B kControlGrey(166, 166, 166);
inline const Color3B kControlWhite(255, 255, 255);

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
