#pragma once

// Table-field helpers shared by LuaBasicConversions.cpp and
// LuaRecordConversions.cpp. Tables are at absolute stack indices.

#include <lua.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace luaconv_detail {

// Pushes t[key] for the table at lo.
void pushField(lua_State* L, int lo, const char* key);
double numberField(lua_State* L, int lo, const char* key);
float floatField(lua_State* L, int lo, const char* key);
// The truncation's low byte; missing when t[key] is nil.
uint8_t byteField(lua_State* L, int lo, const char* key, uint8_t missing);
// Raw-sets t[key] = value for the table on top.
void setNumberField(lua_State* L, const char* key, double value);

struct FloatSlot {
    const char* key;
    float* out;
};

// Any arithmetic field (bytes, enums, floats) becomes a Lua number.
struct NumberEntry {
    template <class T>
    NumberEntry(const char* k, T v)
        : key(k)
        , value(static_cast<double>(v))
    {
    }
    const char* key;
    double value;
};

// Reads each named field of the table at lo as a float (missing: 0).
bool readFloats(lua_State* L, int lo, std::initializer_list<FloatSlot> slots);
// Pushes a new table with the numbers set raw.
void pushNumbers(lua_State* L, std::initializer_list<NumberEntry> entries);

bool isNumber(lua_State* L, int lo);
bool isKeyOrText(lua_State* L, int lo);
// Text of a string or number slot, read from a copy so that the slot itself
// (a key during a table walk) is not turned into a string.
std::string textOf(lua_State* L, int lo);

} // namespace luaconv_detail
