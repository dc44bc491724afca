#pragma once

#include "engine/platform/view/GL.h"

namespace veved2d {

// A window or viewport coordinate for GL from any float a script may set:
// NaN as 0, the rest clamped to the int range.
inline GLint clampedGLint(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483520.0f)
        return 2147483520;
    if (value <= -2147483520.0f)
        return -2147483520;
    return static_cast<GLint>(value);
}

} // namespace veved2d
