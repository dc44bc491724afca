#pragma once

// A component whose behaviour is a Lua script. So far declared with its
// base only.

#include "engine/scene2d/Component.h"

namespace veved2d {

class ComponentLua : public Component {};

} // namespace veved2d
