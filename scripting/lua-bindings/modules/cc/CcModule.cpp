/*
 * Builds the "cc" module from one class catalogue, which is expanded once into the list that
 * registers everything and once into a separate registrar for each class.
 */
#include "scripting/lua-bindings/modules/cc/CcModule.h"

#include "scripting/lua-bindings/modules/cc/Catalogue.h"

namespace veved2d {

namespace {
#define VEVED_CC_ENTRY(Class) &kCc_##Class,
// Holds addresses only, so it does not depend on the class tables in other files being initialised
// first.
const binder::ClassTable* const kCcClassList[] = {VEVED_CC_CLASSES(VEVED_CC_ENTRY)};
#undef VEVED_CC_ENTRY
} // namespace

const binder::ModuleTable kCcModule = {"cc", "lua_veved2er_", kCcClassList,
                                       sizeof(kCcClassList) / sizeof(kCcClassList[0])};

#define VEVED_CC_REGISTRAR(Class)                                                                                  \
    int lua_register_cc_##Class(lua_State* L) { return binder::registerClass(L, kCcModule, kCc_##Class); }
VEVED_CC_CLASSES(VEVED_CC_REGISTRAR)
#undef VEVED_CC_REGISTRAR

int lua_register_cc_module(lua_State* L)
{
    return binder::registerModule(L, kCcModule);
}

int lua_register_cc_generated(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_register_cc_module(L);
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d
