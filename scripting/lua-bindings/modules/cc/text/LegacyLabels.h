#pragma once

// The legacy label classes cc.LabelBMFont and cc.LabelTTF, registered by
// the compatibility layer rather than by the cc module.

#include <lua.hpp>

namespace veved2d {

// With the open module table "cc" on top: registers both classes and their
// name-map entries. Stack unchanged. Returns 1.
int lua_register_legacy_labels(lua_State* L);

} // namespace veved2d
