#pragma once

// The "devinfo" Lua module: device, locale and version answers of the
// desktop build, a device identifier, the clipboard and the network SDK.

#include <lua.hpp>

#include <string>

namespace veved2d {

// Opener of the "devinfo" module; returns the table of its functions.
int luaopen_devinfo(lua_State* L);

// The device identifier: the hardware address of the last listed network
// adapter as twelve upper-case hex digits and a space; empty when none.
std::string devinfoDeviceId();

} // namespace veved2d
