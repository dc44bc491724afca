#pragma once

// The legacy label classes cc.LabelBMFont and cc.LabelTTF, registered by
// the compatibility layer rather than by the cc module.

#include "scripting/lua-bindings/binder/Binder.h"

#include <lua.hpp>

namespace veved2d {

namespace lua_cc_legacy_labels {
// The class tables (LabelBMFont.cpp, LabelTTF.cpp).
extern const binder::ClassTable kLabelBMFontClass;
extern const binder::ClassTable kLabelTTFClass;
} // namespace lua_cc_legacy_labels

// With the open module table "cc" on top: registers both classes and their
// name-map entries. Stack unchanged. Returns 1.
int lua_register_legacy_labels(lua_State* L);

} // namespace veved2d
