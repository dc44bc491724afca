#pragma once

// The studio, scene-loader, builder and extension binding modules: the
// "ccs" table and three sets of classes in the existing "cc" table, each
// from its catalogue (LuaStudioCatalogue.h, LuaBuilderCatalogue.h,
// LuaExtensionCatalogue.h). Each is defined beside its catalogue
// (ccs/StudioModules.cpp, cc/csloader/CSLoaderModule.cpp,
// cc/builder/BuilderModule.cpp, cc/extensions/ExtensionModule.cpp).

#include "scripting/lua-bindings/binder/Binder.h"

#include <lua.hpp>

namespace veved2d {

extern const binder::ModuleTable kStudioModule;    // "ccs", "lua_veved2er_studio_"
extern const binder::ModuleTable kCsLoaderModule;  // "cc", "lua_veved2er_csloader_"
extern const binder::ModuleTable kBuilderModule;   // "cc", "lua_veved2er_vevedbuilder_"
extern const binder::ModuleTable kExtensionModule; // "cc", "lua_veved2er_extension_"

// The catalogues' classes still to come, by bare name; null-ended.
extern const char* const kStudioClassesToCome[];
extern const char* const kCsLoaderClassesToCome[];
extern const char* const kBuilderClassesToCome[];
extern const char* const kExtensionClassesToCome[];

// Register-all functions: with the table that is to hold the module on
// top (the globals), open its table (reused when it exists), register its
// classes in order, close it. Stack unchanged. Return 1.
int lua_register_all_studio(lua_State* L);
int lua_register_all_csloader(lua_State* L);
int lua_register_all_builder(lua_State* L);
int lua_register_all_extension(lua_State* L);

} // namespace veved2d
