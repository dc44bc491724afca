#pragma once

#include "engine/base/CheckedNumbers.h"
#include "engine/platform/view/GL.h"

namespace veved2d {

// A window or viewport coordinate for GL from any float a script may set:
// NaN as 0, the rest clamped to the largest float range inside int's.
inline GLint clampedGLint(float value)
{
    constexpr GLint kMost = 2147483520;
    return checked::clamp<GLint>(value, -kMost, kMost).value_or(0);
}

} // namespace veved2d
