// The builder's classes in the "cc" table, from the builder catalogue.

#include "scripting/lua-bindings/modules/ccs/StudioModules.h"

#include "scripting/lua-bindings/modules/cc/builder/Catalogue.h"
#include "scripting/lua-bindings/modules/ccs/ModuleLists.h"

namespace veved2d {

#define VEVED_BUILDER_ENTRY(Class) &kBuilder_##Class,
VEVED_MODULE_DEFINE(Builder, builder, "cc", "lua_veved2er_vevedbuilder_", VEVED_BUILDER_CLASSES, VEVED_BUILDER_ENTRY)
#undef VEVED_BUILDER_ENTRY

} // namespace veved2d
