/*
 * Builds the studio module's ordered table by expanding the class catalogue, putting in one class
 * table address per listed class.
 */
#include "scripting/lua-bindings/modules/ccs/StudioModules.h"

#include "scripting/lua-bindings/modules/ccs/Catalogue.h"
#include "scripting/lua-bindings/modules/ccs/ModuleLists.h"

namespace veved2d {

#define VEVED_STUDIO_ENTRY(Class) &kStudio_##Class,
VEVED_MODULE_DEFINE(Studio, studio, "ccs", "lua_veved2er_studio_", VEVED_STUDIO_CLASSES, VEVED_STUDIO_ENTRY)
#undef VEVED_STUDIO_ENTRY

} // namespace veved2d
