#pragma once

#include "engine/platform/view/GL.h"

namespace veved2d {

// glEnable or glDisable of the capability.
inline void setGLCapability(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace veved2d
