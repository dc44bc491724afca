// The extension classes in the "cc" table, from the extension catalogue.

#include "scripting/lua-bindings/modules/ccs/StudioModules.h"

#include "scripting/lua-bindings/modules/cc/extensions/Catalogue.h"
#include "scripting/lua-bindings/modules/ccs/ModuleLists.h"

namespace veved2d {

#define VEVED_EXTENSION_ENTRY(Class) &kExtension_##Class,
VEVED_MODULE_DEFINE(Extension, extension, "cc", "lua_veved2er_extension_", VEVED_EXTENSION_CLASSES, VEVED_EXTENSION_ENTRY)
#undef VEVED_EXTENSION_ENTRY

} // namespace veved2d
