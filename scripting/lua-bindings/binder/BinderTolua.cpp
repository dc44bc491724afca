/*
 * Tests a call's Lua arguments against a list of kinds and reads single slots as C++ values. check
 * and checkOrRaise share matches: the first stores the failure in the caller's record and returns,
 * the second raises on the spot. self and the number readers test no types themselves, so a body
 * runs check before them.
 */
#include "scripting/lua-bindings/binder/BinderTolua.h"

#include "engine/base/CheckedNumbers.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <cmath>

namespace veved2d {
namespace tolua {

namespace {

bool toluaCheckOne(lua_State* L, int slot, const Arg& a, tolua_Error* e)
{
    // The 1 given to the predicates of the Opt kinds lets an absent slot pass; the other kinds
    // give 0.
    switch (a.kind) {
    case Kind::Number:
        return tolua_isnumber(L, slot, 0, e) != 0;
    case Kind::String:
        return tolua_isstring(L, slot, 0, e) != 0;
    case Kind::Table:
        return tolua_istable(L, slot, 0, e) != 0;
    case Kind::Boolean:
        return tolua_isboolean(L, slot, 0, e) != 0;
    case Kind::Object:
        return tolua_isusertype(L, slot, a.type, 0, e) != 0;
    case Kind::ClassTable:
        return tolua_isusertable(L, slot, a.type, 0, e) != 0;
    case Kind::Function:
        return toluafixCheckFunction(L, slot, "LUA_FUNCTION", 0, e) != 0;
    case Kind::OptNumber:
        return tolua_isnumber(L, slot, 1, e) != 0;
    case Kind::OptBoolean:
        return tolua_isboolean(L, slot, 1, e) != 0;
    case Kind::OptTable:
        return tolua_istable(L, slot, 1, e) != 0;
    }
    return false;
}

} // namespace

bool matches(lua_State* L, const Arg* args, size_t count, tolua_Error* e)
{
    for (size_t i = 0; i < count; ++i)
        if (!toluaCheckOne(L, static_cast<int>(i) + 1, args[i], e))
            return false;
    // With two args, slots 1 and 2 are tested above and slot 3 must be empty, so a surplus
    // argument fails too.
    return tolua_isnoobj(L, static_cast<int>(count) + 1, e) != 0;
}

bool check(lua_State* L, LuaErrorRecord& err, const char* function, const Arg* args, size_t count)
{
    // Unset until a test fails, so it is read only after matches returns false.
    tolua_Error e;
    if (matches(L, args, count, &e))
        return true;
    err.set(LuaErrorText::ArgumentError, function);
    err.argument = e;
    return false;
}

void checkOrRaise(lua_State* L, const char* function, std::initializer_list<Arg> args)
{
    tolua_Error e;
    if (!matches(L, args, &e))
        luaerr_argument(L, function, &e);
}

void* self(lua_State* L, LuaErrorRecord& err, const char* function)
{
    void* p = tolua_tousertype(L, 1, nullptr);
    // An Object test lets nil pass, so a nil receiver is caught here.
    if (!p)
        err.set(LuaErrorText::InvalidSelf, function);
    return p;
}

int32_t toInt(lua_State* L, int slot)
{
    // 4294967295 reads as -1, and -3.7 as -3.
    return checked::lowBits<int32_t>(lua_tonumber(L, slot));
}

uint32_t toUInt(lua_State* L, int slot)
{
    return checked::lowBits<uint32_t>(lua_tonumber(L, slot));
}

float toFloat(lua_State* L, int slot)
{
    return checked::toFloat(lua_tonumber(L, slot));
}

bool toBoolean(lua_State* L, int slot, bool absent)
{
    // An explicit nil counts as absent; the number 0 reads as true, as in Lua.
    if (lua_isnoneornil(L, slot))
        return absent;
    return lua_toboolean(L, slot) != 0;
}

} // namespace tolua
} // namespace veved2d
