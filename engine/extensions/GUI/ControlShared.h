#pragma once

#include "engine/base/math/Color.h"

namespace veved2d {
namespace extension {

// Thumb and button colours of the value controls.
inline const Color3B kControlGrey(166, 166, 166);
inline const Color3B kControlWhite(255, 255, 255);

// Stores a retained pointer, releasing the previous one; null releases.
template <class T>
void assignRetained(T*& field, T* value)
{
    if (field == value)
        return;
    if (value)
        value->retain();
    if (field)
        field->release();
    field = value;
}

} // namespace extension
} // namespace veved2d
