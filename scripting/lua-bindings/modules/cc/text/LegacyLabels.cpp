/*
 * Adds the two legacy label classes to the open cc module table, BMFont first, and leaves
 * reporting success to its fixed return value.
 */
#include "scripting/lua-bindings/modules/cc/text/LegacyLabels.h"

#include "scripting/lua-bindings/modules/cc/CcModule.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

namespace veved2d {

int lua_register_legacy_labels(lua_State* L)
{
    binder::registerClass(L, kCcModule, lua_cc_legacy_labels::kLabelBMFontClass);
    binder::registerClass(L, kCcModule, lua_cc_legacy_labels::kLabelTTFClass);
    return 1;
}

} // namespace veved2d
