// The scene loader's classes in the "cc" table, from the studio catalogue.

#include "scripting/lua-bindings/modules/ccs/StudioModules.h"

#include "scripting/lua-bindings/modules/ccs/Catalogue.h"
#include "scripting/lua-bindings/modules/ccs/ModuleLists.h"

namespace veved2d {

#define VEVED_CSLOADER_ENTRY(Class) &kStudio_##Class,
VEVED_MODULE_DEFINE(CsLoader, csloader, "cc", "lua_veved2er_csloader_", VEVED_CSLOADER_CLASSES, VEVED_CSLOADER_ENTRY)
#undef VEVED_CSLOADER_ENTRY

} // namespace veved2d
