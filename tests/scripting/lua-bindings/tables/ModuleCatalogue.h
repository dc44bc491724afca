#pragma once

// Checks a registered binding module against its catalogue: the classes in
// order, their Lua bases, functions stored, class tables and map entries.

#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-bindings/modules/cc/CcModule.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/LuaChunks.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace modulecatalogue {

// The blank-separated words of a text.
inline std::set<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::set<std::string> out;
    for (std::string w; in >> w;)
        out.insert(w);
    return out;
}

// The functions stored in the class's own table (no "__" or "." names).
inline std::set<std::string> ownFunctionNames(lua_State* L, const std::string& luaType)
{
    std::set<std::string> out;
    lua_pushstring(L, luaType.c_str());
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) {
                const std::string k = lua_tostring(L, -2);
                if (k.compare(0, 2, "__") != 0 && k[0] != '.')
                    out.insert(k);
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return out;
}

// A new state with the base libraries, tolua++ and the core "cc" module.
inline lua_State* newStateWithCcModule()
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    tolua_open(L);
    toluafixOpen(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    veved2d::lua_register_cc_module(L);
    lua_pop(L, 1);
    return L;
}

struct CatalogueEntry {
    const char* name;
    const char* base;
    int functions;
};

// classesToCome: not registered yet (no engine class); rowsToCome:
// registered with fewer functions than the catalogue says.
template <size_t N>
void expectCatalogue(lua_State* L, const veved2d::binder::ModuleTable& module, const CatalogueEntry (&catalogue)[N],
                     const std::set<std::string>& classesToCome, const std::set<std::string>& rowsToCome)
{
    const std::string prefix = std::string(module.luaName) + ".";
    size_t next = 0;
    std::set<std::string> shortNames;
    for (const CatalogueEntry& entry : catalogue) {
        const std::string name = entry.name;
        const std::string luaType = prefix + name;
        if (classesToCome.count(name)) {
            EXPECT_EQ("nil", testsupport::evalLua(L, luaType)) << name << " is registered: take it off the classes to come";
            continue;
        }
        ASSERT_LT(next, module.count);
        const veved2d::binder::ClassTable& cls = *module.classes[next++];
        EXPECT_EQ(luaType, cls.luaType);
        EXPECT_STREQ(entry.base, cls.luaBase) << name;
        EXPECT_TRUE(shortNames.insert(cls.shortName).second);
        if (rowsToCome.count(name))
            EXPECT_NE(entry.functions, static_cast<int>(cls.rowCount)) << name << ": take it off the rows to come";
        else
            EXPECT_EQ(entry.functions, static_cast<int>(cls.rowCount)) << name;

        // class table: its own table, ".isclass", the function table as metatable
        EXPECT_EQ("true", testsupport::evalLua(L, luaType + "['.isclass']")) << name;
        EXPECT_EQ("true", testsupport::evalLua(L, "getmetatable(" + luaType + ") == debug.getregistry()['" + luaType
                                                      + "']"))
            << name;
        EXPECT_EQ(luaType, luaconv_typeid_to_lua_type[cls.typeName()]);
        EXPECT_EQ(luaType, luaconv_class_to_lua_type[name]);
        if (*entry.base) {
            EXPECT_TRUE(luaclass_derives(L, luaType.c_str(), entry.base)) << name;
        }
    }
    EXPECT_EQ(next, module.count);
}

} // namespace modulecatalogue
