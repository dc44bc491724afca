/*
 * Exposes signed 64-bit integers to Lua as objects that can be used with arithmetic and comparison
 * operators. Arguments are read by luaInteger64Operand, combined by an int64ops function or a
 * comparison, and a new integer result is handed out by luaPushNewInteger64. The operators leave
 * their operands alone, while setvalue, add and sub change the receiver and return nothing. A
 * wrong argument count or a refused operand ends a call with no return value; a zero divisor, a
 * negative exponent or an unsupported base raises a Lua error.
 */
#include "client-kernel/Integer64.h"
#include "client-kernel/LuaKernelClasses.h"
#include "engine/base/CheckedNumbers.h"

#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <cstring>
#include <new>
#include <string>
#include <typeinfo>

namespace veved2d {

namespace {

constexpr const char* kInteger64LuaType = "cc.Integer64";

// Receiver at index 1 with exactly count arguments, or null.
Integer64* int64Receiver(lua_State* L, int count)
{
    // The count includes the receiver, so a surplus argument makes the call do nothing instead of
    // being ignored.
    return lua_gettop(L) == count ? luaInteger64At(L, 1) : nullptr;
}

// Called with a dot, so the value is at index 1; a colon call would count the class table as an
// argument. No argument gives 0, and text that Lua can read as a number is converted.
int int64New(lua_State* L)
{
    const int argc = lua_gettop(L);
    if (argc > 1)
        return 0;
    const std::optional<int64_t> value =
        argc == 1 ? veved2d::checked::refuse<int64_t>(lua_tonumber(L, 1), "cc.Integer64.new") : 0;
    if (!value)
        return 0;
    luaPushNewInteger64(L, *value);
    return 1;
}

// Taking the operation as a template argument gives each operator its own plain lua_CFunction,
// with no upvalue to look up. A plain number may stand on either side, as Lua calls the metamethod
// when one operand has it.
template <int64_t (*Op)(int64_t, int64_t)>
int int64Binary(lua_State* L)
{
    if (lua_gettop(L) != 2)
        return 0;
    const auto a = luaInteger64Operand(L, 1);
    const auto b = luaInteger64Operand(L, 2);
    if (!a || !b)
        return 0;
    luaPushNewInteger64(L, Op(*a, *b));
    return 1;
}

template <int64_t (*Op)(int64_t, int64_t)>
int int64Checked(lua_State* L, const char* zeroMessage)
{
    if (lua_gettop(L) != 2)
        return 0;
    const auto a = luaInteger64Operand(L, 1);
    const auto b = luaInteger64Operand(L, 2);
    if (!a || !b)
        return 0;
    // The test looks at the truncated operand, so dividing by 0.4 is an error too. Raising it here
    // skips no destructor: the two optionals hold plain integers.
    if (*b == 0)
        return luahold_error(L, "%s", zeroMessage);
    luaPushNewInteger64(L, Op(*a, *b));
    return 1;
}

int int64Div(lua_State* L)
{
    return int64Checked<int64ops::div>(L, "div by zero");
}

int int64Mod(lua_State* L)
{
    return int64Checked<int64ops::mod>(L, "mod by zero");
}

int int64Unm(lua_State* L)
{
    // Lua passes the operand twice.
    const int argc = lua_gettop(L);
    // A single argument is accepted as well, for a direct call of the metamethod.
    if (argc < 1 || argc > 2)
        return 0;
    const auto a = luaInteger64Operand(L, 1);
    if (!a)
        return 0;
    luaPushNewInteger64(L, int64ops::neg(*a));
    return 1;
}

int int64Pow(lua_State* L)
{
    if (lua_gettop(L) != 2)
        return 0;
    const auto a = luaInteger64Operand(L, 1);
    const auto b = luaInteger64Operand(L, 2);
    if (!a || !b)
        return 0;
    // A negative exponent has no whole-number result in general, so it is refused before pow runs.
    // The message shows the low 32 bits of the exponent, as %d takes an int: -3 prints as -3.
    if (*b < 0)
        return luahold_error(L, "pow by nagtive number %d", static_cast<int>(static_cast<uint32_t>(*b)));
    luaPushNewInteger64(L, int64ops::pow(*a, *b));
    return 1;
}

// Serves the metamethods. Lua does not call __eq for operands of different types, so a == 5 is
// false without coming here; the method forms such as less(5) do take a plain number. Lua turns a
// > b into b < a, so __lt and __le are enough.
template <bool (*Compare)(int64_t, int64_t)>
int int64Compare(lua_State* L)
{
    if (lua_gettop(L) != 2)
        return 0;
    const auto a = luaInteger64Operand(L, 1);
    const auto b = luaInteger64Operand(L, 2);
    if (!a || !b)
        return 0;
    lua_pushboolean(L, Compare(*a, *b));
    return 1;
}

bool int64Equal(int64_t a, int64_t b) { return a == b; }
bool int64Less(int64_t a, int64_t b) { return a < b; }
bool int64LessEqual(int64_t a, int64_t b) { return a <= b; }
bool int64Greater(int64_t a, int64_t b) { return a > b; }
bool int64GreaterEqual(int64_t a, int64_t b) { return a >= b; }

// The text form into a plain buffer, so that no C++ object is alive when
// the caller raises an error; false for an unsupported base.
bool int64FormatText(int64_t value, int base, char (&text)[72])
{
    std::string formatted;
    // The string is destroyed when this function returns, before the caller can raise an error
    // that jumps past destructors.
    if (!int64ops::toText(value, base, formatted))
        return false;
    std::memset(text, 0, sizeof text);
    // At most 71 bytes are copied, so the last byte stays zero. Even 64 binary digits with a sign,
    // 65 characters, would fit.
    std::memcpy(text, formatted.data(), formatted.size() < sizeof text ? formatted.size() : sizeof text - 1);
    return true;
}

int int64ToString(lua_State* L)
{
    Integer64* self = int64Receiver(L, 1);
    if (!self)
        return 0;
    char text[72];
    int64FormatText(self->getValue(), 10, text);
    lua_pushstring(L, text);
    return 1;
}

int int64GetString(lua_State* L)
{
    const int argc = lua_gettop(L);
    Integer64* self = argc == 1 || argc == 2 ? luaInteger64At(L, 1) : nullptr;
    if (!self)
        return 0;
    // a base past int's range is unsupported as any other is
    const int base = argc == 2 ? veved2d::checked::orDefault<int32_t>(lua_tonumber(L, 2), INT32_MIN) : 10;
    char text[72];
    if (!int64FormatText(self->getValue(), base, text))
        return luahold_error(L, "Unsupport base %d", base);
    lua_pushstring(L, text);
    return 1;
}

// A refused operand leaves the old value in place, but nil or a table counts as 0 and so sets the
// value to 0.
int int64SetValue(lua_State* L)
{
    if (Integer64* self = int64Receiver(L, 2)) {
        if (const auto v = luaInteger64Operand(L, 2))
            self->setValue(*v);
    }
    return 0;
}

int int64GetValue(lua_State* L)
{
    Integer64* self = int64Receiver(L, 1);
    if (!self)
        return 0;
    // A Lua number is a double and is exact up to 2^53: 9007199254740993 arrives as
    // 9007199254740992. getstring keeps every digit.
    lua_pushnumber(L, static_cast<lua_Number>(self->getValue()));
    return 1;
}

// Changes the shared object itself, so other Lua variables that refer to it see the new value,
// unlike a + b, which makes a new object.
template <int64_t (*Op)(int64_t, int64_t)>
int int64InPlace(lua_State* L)
{
    if (Integer64* self = int64Receiver(L, 2)) {
        if (const auto v = luaInteger64Operand(L, 2))
            self->setValue(Op(self->getValue(), *v));
    }
    return 0;
}

// The receiver is the left side: a:more(b) asks whether a > b, and a:moreex(b) whether a >= b.
template <bool (*Compare)(int64_t, int64_t)>
int int64MethodCompare(lua_State* L)
{
    Integer64* self = int64Receiver(L, 2);
    if (!self)
        return 0;
    const auto v = luaInteger64Operand(L, 2);
    if (!v)
        return 0;
    lua_pushboolean(L, Compare(self->getValue(), *v));
    return 1;
}

} // namespace

Integer64* luaInteger64At(lua_State* L, int index)
{
    tolua_Error err;
    // Nil is ruled out first, so the type check that follows is left with real values.
    if (lua_isnil(L, index) || !tolua_isusertype(L, index, kInteger64LuaType, 0, &err))
        return nullptr;
    // The untyped pointer is read as a Ref before it is cast down, which stays right even if Ref
    // is not the first base of Integer64.
    auto* object = static_cast<Integer64*>(static_cast<Ref*>(tolua_tousertype(L, index, nullptr)));
    // held by the running call
    luahold_add(object);
    return object;
}

std::optional<int64_t> luaInteger64Operand(lua_State* L, int index)
{
    // Userdata has to be told apart first, since lua_tonumber would give 0 for it. A userdata that
    // is not a live Integer64 also counts as 0, so the number path below is the one that can yield
    // no value.
    if (lua_isuserdata(L, index)) {
        Integer64* value = luaInteger64At(L, index);
        return value ? value->getValue() : 0;
    }
    return veved2d::checked::refuse<int64_t>(lua_tonumber(L, index), "cc.Integer64 operand");
}

// Leaves exactly one value on the stack, the object or nil, which is why the callers return 1
// without looking at the pointer.
Integer64* luaPushNewInteger64(lua_State* L, int64_t value)
{
    Integer64* object = new (std::nothrow) Integer64(value);
    if (!object) {
        lua_pushnil(L);
        return nullptr;
    }
    // The creating reference goes to the autorelease pool. The Lua class has no collector, so the
    // userdata does not own the object.
    object->autorelease();
    toluafixPushRefObject(L, static_cast<int>(object->_ID), &object->_luaID, object, kInteger64LuaType);
    return object;
}

int lua_register_Integer64(lua_State* L)
{
    // The table has no null entry at its end: its size is passed on, and a closing entry would be
    // counted as a function.
    static const luaL_Reg kFunctions[] = {
        {"new", int64New},
        {"__add", int64Binary<int64ops::add>},
        {"__sub", int64Binary<int64ops::sub>},
        {"__mul", int64Binary<int64ops::mul>},
        {"__div", int64Div},
        {"__mod", int64Mod},
        {"__unm", int64Unm},
        {"__pow", int64Pow},
        {"__eq", int64Compare<int64Equal>},
        {"__lt", int64Compare<int64Less>},
        {"__le", int64Compare<int64LessEqual>},
        {"__tostring", int64ToString},
        {"getstring", int64GetString},
        {"setvalue", int64SetValue},
        {"getvalue", int64GetValue},
        {"add", int64InPlace<int64ops::add>},
        {"sub", int64InPlace<int64ops::sub>},
        {"more", int64MethodCompare<int64Greater>},
        {"less", int64MethodCompare<int64Less>},
        {"moreex", int64MethodCompare<int64GreaterEqual>},
        {"lessex", int64MethodCompare<int64LessEqual>},
    };
    luaRegisterKernelClass(L, "Integer64", kInteger64LuaType, "cc.Node", kFunctions,
                           sizeof kFunctions / sizeof kFunctions[0]);
    // Both maps lead to the same Lua type name, one from the C++ runtime type name and one from
    // the bare class name.
    luaconv_typeid_to_lua_type[typeid(Integer64).name()] = kInteger64LuaType;
    luaconv_class_to_lua_type["Integer64"] = kInteger64LuaType;
    return 1;
}

} // namespace veved2d
