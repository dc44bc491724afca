/*
 * Lists, in a fixed order, the functions that add the host's bindings to a Lua state. The first
 * table is walked by LuaStack::init, which skips entries without a function and clears the Lua
 * stack after each one; the second belongs to lua_register_all_modules. Both tables are plain
 * constant data, so a binding joins the host by getting an entry here, and its position decides
 * what is already registered when it runs.
 */
#include "scripting/lua-engine/LuaRegistrars.h"

#include "scripting/lua-bindings/modules/ccexp/AudioEngine.h"
#include "scripting/lua-bindings/modules/cc/CcModule.h"
#include "scripting/lua-bindings/modules/ccexp/ExperimentalModule.h"
#include "scripting/lua-bindings/modules/cc/physics/PhysicsModule.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DManual.h"
#include "scripting/lua-bindings/modules/ccexp/AudioEngineManual.h"
#include "scripting/lua-bindings/modules/cc/CcManual.h"
#include "scripting/lua-bindings/modules/deprecated/DeprecatedManual.h"
#include "scripting/lua-bindings/modules/ccexp/ExperimentalManual.h"
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshManual.h"
#include "scripting/lua-bindings/modules/cc/network/NetworkModuleManual.h"
#include "scripting/lua-bindings/modules/gl/OpenGLManual.h"
#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DManual.h"
#include "scripting/lua-bindings/modules/cc/physics/PhysicsManual.h"
#include "scripting/lua-bindings/modules/cc/base/UtilsManual.h"
#include "scripting/lua-bindings/modules/sp/SpineManual.h"
#include "scripting/lua-bindings/modules/ccs/StudioModuleManual.h"
#include "scripting/lua-bindings/modules/ccui/UiManual.h"
#include "scripting/lua-engine/LuaOsExit.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

namespace veved2d {

// Each generated registrar stands before its manual counterpart: cc, ccexp, physics and deprecated
// all follow this pattern. Keep it when adding an entry, so that the manual code runs on a state
// that already has the generated classes.
const LuaRegistrar kLuaStackRegistrars[] = {
    {"lua_register_cc_generated", lua_register_cc_generated},
    {"lua_register_gl_module", lua_register_opengl_modules},
    {"lua_register_cc_manual", lua_register_core_manual_bindings},
    {"lua_register_cc_utils", lua_register_core_utils},
    {"lua_register_math_helpers", lua_register_math_functions},
    {"lua_register_ccexp_generated", lua_register_ccexp_generated},
    {"lua_register_ccexp_manual", lua_register_experimental_manual},
    {"lua_register_glnode_draw_handlers", lua_register_glnode_draw_handler_methods},
    {"lua_register_physics_generated", lua_register_physics_generated},
    {"lua_register_physics_manual", lua_register_physics_manual_globals},
    {"lua_register_deprecated", lua_register_deprecated},
    {"lua_register_deprecated_manual", lua_register_deprecated_extensions},
    {"lua_register_script_handler_mgr", lua_register_script_handler_mgr},
    {"lua_register_os_exit", lua_register_os_exit},
};
// Computed here because sizeof needs the complete array; the header declares it without a bound,
// so users must take the length from this constant. It follows the table by itself when entries
// are added.
const size_t kLuaStackRegistrarCount = sizeof(kLuaStackRegistrars) / sizeof(kLuaStackRegistrars[0]);

// The text names the entry and need not match the function: lua_register_ui_module runs
// lua_register_ccui_manual.
const LuaRegistrar kLuaModuleRegistrars[] = {
    {"lua_register_vevedaudio_module", lua_register_vevedaudio_module},
    {"lua_register_network_module", lua_register_network_module},
    {"lua_register_vevedbuilder_module", lua_register_vevedbuilder_module},
    {"lua_register_vevedstudio_module", lua_register_vevedstudio_module},
    {"lua_register_ui_module", lua_register_ccui_manual},
    {"lua_register_extension_module", lua_register_extension_module},
    {"lua_register_spine_module", lua_register_sp_manual},
    {"lua_register_3d_module", lua_register_3d_module},
    {"lua_register_audioengine_module", lua_register_audioengine_module},
    {"lua_register_physics3d_module", lua_register_physics3d_module},
    {"lua_register_navmesh_module", lua_register_navmesh_module},
};
const size_t kLuaModuleRegistrarCount = sizeof(kLuaModuleRegistrars) / sizeof(kLuaModuleRegistrars[0]);

} // namespace veved2d
