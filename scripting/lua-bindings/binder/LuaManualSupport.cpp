/*
 * Gives hand-written Lua bindings their argument reads, object pushes and handler registration,
 * and keeps the record of which source file wrote which class's functions. Receivers and object
 * arguments are read and then added to the running call's hold, so a script that drops them
 * mid-call cannot free them. The file record works in two steps over two static containers:
 * LuaManualFunctionsFile objects enter each table with its path, and luaManualNoteStored later
 * matches a stored table by its address. A table must therefore be entered before it is stored, or
 * its file is not noted.
 */
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/scene2d/actions/SplineActions.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaCallHold.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <algorithm>
#include <climits>
#include <map>
#include <utility>

namespace veved2d {

Ref* luaManualObjectOf(lua_State* L, int slot, const char* luaClass)
{
    Ref* object = static_cast<Ref*>(luaclass_to_object(L, slot, luaClass));
    luahold_add(object);
    return object;
}

Ref* luaManualReceiver(lua_State* L, const char* luaClass)
{
    return luaManualObjectOf(L, 1, luaClass);
}

Ref* luaManualObject(lua_State* L, int slot)
{
    // The cast from an untyped pointer adjusts nothing, so the userdata must hold the address of
    // the object's Ref part.
    Ref* object = static_cast<Ref*>(tolua_tousertype(L, slot, nullptr));
    luahold_add(object);
    return object;
}

bool luaManualToPointArray(lua_State* L, int slot, PointArray** array)
{
    *array = nullptr;
    Vec2* points = nullptr;
    int count = 0;
    if (!luaconv_to_vec2_array(L, slot, &points, &count))
        return false;
    if (count > 0)
        *array = PointArray::createWithCapacity(count);
    // A null from createWithCapacity skips the loop and still ends in true, just as an empty list
    // does; callers must test the array as well as the result.
    for (int i = 0; *array && i < count; ++i)
        (*array)->addPoint(points[i]);
    delete[] points;
    return true;
}

void luaManualPushBytes(lua_State* L, const char* bytes, size_t length)
{
    lua_createtable(L, static_cast<int>(length), 0);
    for (size_t i = 0; i < length; ++i) {
        // Without the unsigned cast, a byte of 0xFF would reach Lua as -1 where char is signed;
        // with it the value is 255.
        lua_pushinteger(L, static_cast<unsigned char>(bytes[i]));
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

std::string luaManualToString(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER)
        return std::string();
    size_t length = 0;
    // For a number, lua_tolstring turns the stack slot itself into a string, which would confuse
    // lua_next if the slot were a key being traversed. Passing the length keeps embedded zero
    // bytes.
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
}

void luaManualPushObject(lua_State* L, Ref* object, const char* typeName)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    toluafixPushRefObject(L, static_cast<int>(object->_ID), &object->_luaID, object, typeName);
}

int luaManualRegisterHandler(lua_State* L, int slot, void* object, ScriptHandlerMgr::HandlerType type)
{
    const int handler = toluafixRegisterFunction(L, slot);
    ScriptHandlerMgr::getInstance()->registerScriptHandler(object, handler, type);
    return handler;
}

int luaManualCopyHandler(void* source, void* clone, ScriptHandlerMgr::HandlerType type)
{
    ScriptHandlerMgr* manager = ScriptHandlerMgr::getInstance();
    const int handler = manager->getScriptHandler(source, type);
    if (!handler)
        return 0;
    // The clone gets an id of its own: if the source has 7 and the renewal gives 12, the source
    // keeps 7 and 12 is recorded for the clone.
    const int renewed = LuaEngine::getInstance()->renewScriptHandler(handler);
    if (renewed == -1)
        return 0;
    manager->registerScriptHandler(clone, renewed, type);
    return renewed;
}

namespace {

std::vector<std::pair<const luaL_Reg*, const char*>>& tableFiles()
{
    // Built on first use, because the objects that fill it are constructed during static
    // initialisation, whose order across source files is not fixed.
    static std::vector<std::pair<const luaL_Reg*, const char*>> files;
    return files;
}

std::map<std::string, std::vector<const char*>>& storedFiles()
{
    static std::map<std::string, std::vector<const char*>> files;
    return files;
}

} // namespace

LuaManualFunctionsFile::LuaManualFunctionsFile(const luaL_Reg* functions, const char* file)
{
    tableFiles().emplace_back(functions, file);
}

void luaManualNoteFile(const char* luaClass, const char* file)
{
    std::vector<const char*>& files = storedFiles()[luaClass];
    // Compares pointers, not text; storing the same table twice gives the same pointer and adds
    // nothing.
    if (std::find(files.begin(), files.end(), file) == files.end())
        files.push_back(file);
}

void luaManualNoteStored(const char* luaClass, const luaL_Reg* functions)
{
    for (const auto& [table, file] : tableFiles())
        if (table == functions)
            luaManualNoteFile(luaClass, file);
}

std::vector<const char*> luaManualFiles(const char* luaClass)
{
    // Uses find because operator[] would add an empty entry for each unknown class asked about.
    const auto found = storedFiles().find(luaClass);
    return found == storedFiles().end() ? std::vector<const char*>() : found->second;
}

} // namespace veved2d
