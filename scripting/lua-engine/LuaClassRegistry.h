#pragma once

// Class tables over tolua++. Every registration of an engine class in Lua
// goes through these helpers, so the tables that scripts see have one
// shape: a class `<module>.<X>` is a table of its own holding ".isclass" =
// true whose metatable is the class's function table; the function table is
// the metatable tolua++ keeps in the registry under the Lua type name, and a
// name missing there is looked up along the class's Lua bases.
//
// Each class also enters its run-time type name and its short name in the
// two name maps (luaconv_typeid_to_lua_type, luaconv_class_to_lua_type),
// both mapping to its Lua type name.

#include <lua.hpp>

#include <cstddef>
#include <typeinfo>

// Makes sure the table on top of the stack holds the module table `name`
// (an existing one is reused with its entries) and opens it (pushes it).
// Runs tolua_open first (a no-op on a prepared state).
void luaclass_open_module(lua_State* L, const char* name);
// Pops what luaclass_open_module or luaclass_begin pushed.
void luaclass_close(lua_State* L);

// In the open module: declares the Lua type and creates the class table
// `shortName` linked to the Lua base (the empty string or null: no base).
// The collector, when given, collects the userdata handed to Lua's garbage
// collection (tolua_register_gc). Stack unchanged.
void luaclass_declare(lua_State* L, const char* shortName, const char* luaType, const char* luaBase,
                      lua_CFunction collector = nullptr);
// In the open module: opens the function table of the class `shortName`
// (pushes it). Pair with luaclass_close.
void luaclass_begin(lua_State* L, const char* shortName);
// Stores the function under the name in the open function table (raw).
void luaclass_function(lua_State* L, const char* name, lua_CFunction fn);
void luaclass_functions(lua_State* L, const luaL_Reg* functions, size_t count);

// Enters typeidName -> luaType and shortName -> luaType (replacing).
void luaclass_map_names(const char* typeidName, const char* shortName, const char* luaType);
template <class T>
void luaclass_map(const char* shortName, const char* luaType)
{
    luaclass_map_names(typeid(T).name(), shortName, luaType);
}

// The whole registration of one class in the open module: declare, store
// the functions, map the names (typeidName may be null: no map entries).
// Stack unchanged. Returns 1.
int luaclass_register(lua_State* L, const char* typeidName, const char* shortName, const char* luaType,
                      const char* luaBase, const luaL_Reg* functions, size_t count,
                      lua_CFunction collector = nullptr);

// Pushes the function table of the Lua type and returns true; pushes nil
// and returns false when no class of that name exists.
bool luaclass_push_function_table(lua_State* L, const char* luaType);
// Stores the function under the name in the function table of the Lua
// type, adding or replacing (the later entry wins). False when the class
// does not exist. Stack unchanged.
bool luaclass_extend(lua_State* L, const char* luaType, const char* name, lua_CFunction fn);

// A userdata's lookup of a name found along the function tables is
// remembered per function table; this forgets all of it. The helpers here
// call it whenever they change a function table, as does a store from Lua
// through a class table (or of a new name through a function table); code
// that changes one otherwise (tolua_function after scripts ran) calls it.
// A raw store from Lua into a function table is not seen. Stack unchanged.
void luaclass_forget_lookups(lua_State* L);

// True when the class luaType is ancestorType or has it among its Lua
// ancestors; false when either is not a class.
bool luaclass_derives(lua_State* L, const char* luaType, const char* ancestorType);
// With a class's metatable on top: true when ancestorType is among the
// class's Lua ancestors (tolua++'s table of each class's bases; the class
// itself is not its own ancestor). Stack unchanged.
bool luaclass_metatable_has_ancestor(lua_State* L, const char* ancestorType);
// True when the value at the index is a userdata (or a table whose
// ".c_instance" field, read raw, holds one) of the Lua type or a type
// derived from it, holding a live object. Nil is not an object here.
bool luaclass_is_object(lua_State* L, int index, const char* luaType);
// The object pointer of such a value, or null.
void* luaclass_to_object(lua_State* L, int index, const char* luaType);
