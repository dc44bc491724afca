#pragma once

// A fresh Lua state per input with the kernel's classes and modules, as
// the Lua host gives them to scripts, and a command made the way the kernel
// makes one from a received packet.

#include "FuzzSupport.h"

#include "client-kernel/CCmd_Data.h"
#include "client-kernel/KernelModules.h"
#include "client-kernel/LuaKernelClasses.h"
#include "engine/base/AutoreleasePool.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace fuzzsupport {

class LuaFuzzState {
public:
    explicit LuaFuzzState(const char* prelude)
        : L((pool(), luaL_newstate()))
    {
        luaL_openlibs(L);
        tolua_open(L);
        toluafixOpen(L);
        veved2d::lua_register_CCmd_Data(L);
        veved2d::lua_register_Integer64(L);
        veved2d::lua_register_kernel_modules(L);
        lua_settop(L, 0);
        if (luaL_dostring(L, prelude) != 0) {
            std::fprintf(stderr, "fuzz prelude: %s\n", lua_tostring(L, -1));
            std::abort();
        }
    }
    ~LuaFuzzState()
    {
        lua_close(L);
        pool().clear();
    }
    LuaFuzzState(const LuaFuzzState&) = delete;
    LuaFuzzState& operator=(const LuaFuzzState&) = delete;

    // A received packet's command, pushed on the stack.
    void pushReceived(uint16_t mainCmd, uint16_t subCmd, const uint8_t* data, uint16_t length)
    {
        veved2d::CCmd_Data* command = veved2d::CCmd_Data::create(length);
        command->setcmdinfo(mainCmd, subCmd, 0);
        if (length) {
            command->PushData(data, length);
            command->resetRead();
        }
        toluafixPushRefObject(L, static_cast<int>(command->_ID), &command->_luaID, command, "cc.CCmd_Data");
    }

    // Calls the global function with the arguments on the stack. A Lua
    // error whose text starts with "invariant" is a finding; other errors
    // are the script's answer to bad input.
    void call(const char* function, int nargs)
    {
        lua_getglobal(L, function);
        lua_insert(L, -nargs - 1);
        if (lua_pcall(L, nargs, 0, 0) != 0) {
            const char* text = lua_tostring(L, -1);
            if (text && std::strstr(text, "invariant")) {
                std::fprintf(stderr, "fuzz invariant failed: %s\n", text);
                std::abort();
            }
            lua_pop(L, 1);
        }
    }

    lua_State* const L;

private:
    static veved2d::AutoreleasePool& pool()
    {
        static veved2d::AutoreleasePool p;
        return p;
    }
};

} // namespace fuzzsupport
