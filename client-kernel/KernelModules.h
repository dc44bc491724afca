#pragma once

#include <lua.hpp>

namespace veved2d {

// Places the openers of "devinfo", "md5", "oo" and "protocal" (in this
// order) in package.preload; scripts get them with require. Stack
// unchanged. Returns 1, or 0 when there is no package.preload table.
int lua_register_kernel_modules(lua_State* L);

// What the launch adds to the engine's state after the binding modules: the
// kernel modules above, then the classes cc.CCmd_Data, cc.Integer64 and
// cc.CClientSocket, in this order. Stack unchanged.
void lua_register_client_kernel(lua_State* L);

} // namespace veved2d
