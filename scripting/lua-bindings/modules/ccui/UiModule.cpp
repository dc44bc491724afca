/*
 * Expands the VEVED_UI_CLASSES list twice, once into the array of class tables behind the module
 * and once into a registrar function for each class, so both always cover the same classes in the
 * same order.
 */
#include "scripting/lua-bindings/modules/ccui/UiModule.h"

#include "scripting/lua-bindings/modules/ccui/Catalogue.h"

namespace veved2d {

namespace {
#define VEVED_UI_ENTRY(Class) &kUi_##Class,
const binder::ClassTable* const kUiClassList[] = {VEVED_UI_CLASSES(VEVED_UI_ENTRY)};
#undef VEVED_UI_ENTRY
} // namespace

const binder::ModuleTable kUiModule = {"ccui", "lua_veved2er_ui_", kUiClassList,
                                       sizeof(kUiClassList) / sizeof(kUiClassList[0])};

#define VEVED_UI_REGISTRAR(Class)                                                                                  \
    int lua_register_ccui_##Class(lua_State* L) { return binder::registerClass(L, kUiModule, kUi_##Class); }
VEVED_UI_CLASSES(VEVED_UI_REGISTRAR)
#undef VEVED_UI_REGISTRAR

int lua_register_ccui(lua_State* L)
{
    return binder::registerModule(L, kUiModule);
}

} // namespace veved2d
