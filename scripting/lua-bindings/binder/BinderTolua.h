#pragma once

// The binding library's own style, for the hand-written bindings that keep
// it (the deprecated classes, the gl module, GLNode, DrawPrimitives): each
// argument is tested in order with tolua++'s predicates, then that nothing
// follows; the first failure becomes tolua++'s argument error with the
// function's own text ("#ferror in function 'glViewport'."), a nil
// receiver the "invalid 'self' in function 'addObject'" text.
//
// A body fills a LuaErrorRecord and returns; ToluaEntry / luaerr_guarded
// raise it after the body's scope has ended, so no C++ object with a
// destructor is alive when Lua jumps:
//
//   int addObjectBody(lua_State* L, LuaErrorRecord& err)
//   {
//       if (!tolua::check(L, err, "addObject", {tolua::self("CCArray"), tolua::object("cc.Ref")}))
//           return 0;
//       __Array* a = tolua::self<__Array>(L, err, "addObject");
//       if (!a)
//           return 0;
//       ...
//   }

#include "engine/base/Ref.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace veved2d {
namespace tolua {

enum class Kind : uint8_t {
    Number,
    String,      // nil passes
    Table,
    Boolean,
    Object,      // a user type of `type` or derived; nil passes
    ClassTable,  // the class table of `type`
    Function,    // a Lua function (expected-type text "LUA_FUNCTION")
    OptNumber,   // absent passes
    OptBoolean,  // absent passes
    OptTable,    // absent passes
};

struct Arg {
    Kind kind;
    const char* type;
};

constexpr Arg number() { return {Kind::Number, nullptr}; }
constexpr Arg string() { return {Kind::String, nullptr}; }
constexpr Arg table() { return {Kind::Table, nullptr}; }
constexpr Arg boolean() { return {Kind::Boolean, nullptr}; }
constexpr Arg object(const char* type) { return {Kind::Object, type}; }
constexpr Arg classTable(const char* type) { return {Kind::ClassTable, type}; }
constexpr Arg function() { return {Kind::Function, nullptr}; }
constexpr Arg optNumber() { return {Kind::OptNumber, nullptr}; }
constexpr Arg optBoolean() { return {Kind::OptBoolean, nullptr}; }
constexpr Arg optTable() { return {Kind::OptTable, nullptr}; }

// Tests slot i + 1 against args[i], then that nothing follows. False with
// the argument error for `function` in the record at the first failure.
bool check(lua_State* L, LuaErrorRecord& err, const char* function, const Arg* args, size_t count);
inline bool check(lua_State* L, LuaErrorRecord& err, const char* function, std::initializer_list<Arg> args)
{
    return check(L, err, function, args.begin(), args.size());
}
// The test alone: true when the arguments match; e the first failure.
bool matches(lua_State* L, const Arg* args, size_t count, tolua_Error* e);
inline bool matches(lua_State* L, std::initializer_list<Arg> args, tolua_Error* e)
{
    return matches(L, args.begin(), args.size(), e);
}
// The same, raising at once: only for callers with no C++ object alive.
void checkOrRaise(lua_State* L, const char* function, std::initializer_list<Arg> args);

// The object in slot 1 (tolua++'s conversion), or null with the
// invalid-self record. The typed form holds a reference-counted receiver
// for the running call.
void* self(lua_State* L, LuaErrorRecord& err, const char* function);
template <class T>
T* self(lua_State* L, LuaErrorRecord& err, const char* function)
{
    T* object = static_cast<T*>(self(L, err, function));
    if constexpr (std::is_base_of_v<Ref, T>)
        luahold_add(object);
    return object;
}

// Numbers as the GL and the engine take them: truncated toward zero and
// wrapped to 32 bits (checked::lowBits; NaN and values past 2^63 read as 0),
// floats narrowed by checked::toFloat.
int32_t toInt(lua_State* L, int slot);
uint32_t toUInt(lua_State* L, int slot);
float toFloat(lua_State* L, int slot);
// A trailing optional boolean: absent reads `absent`.
bool toBoolean(lua_State* L, int slot, bool absent);

// Body(L, err) in its own scope; the record (or a C++ exception) raised
// after it.
template <int (*Body)(lua_State*, LuaErrorRecord&)>
int entry(lua_State* L)
{
    return luaerr_guarded<Body>(L);
}

} // namespace tolua
} // namespace veved2d
