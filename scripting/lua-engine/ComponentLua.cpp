/*
 * Runs a script file once per component and forwards the component's enter, exit and update calls
 * to functions in the table the script returns. The constructor loads the chunk, stores the table
 * under a fresh text key in the registry table "component", and copies the class's Lua methods
 * into it. Later calls find the table by that key, so the C++ object holds only the key. The
 * destructor removes the entry, which ends the registry's hold on the table. When loading fails,
 * the object still exists but its hooks do nothing.
 */
#include "scripting/lua-engine/ComponentLua.h"

#include "engine/platform/files/FileUtils.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaStack.h"

#include <lua.hpp>

#include <new>

namespace veved2d {

namespace componentlua_detail {
constexpr const char* kRegistryTable = "component";
// Process-wide: the next table key is its decimal text.
unsigned int g_tableCounter = 0;

lua_State* engineState()
{
    LuaEngine* engine = LuaEngine::getInstance();
    return engine ? engine->getLuaStack()->getLuaState() : nullptr;
}
// Whether the key at the index names one of the script's hooks.
bool isHookName(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return false;
    const std::string key = lua_tostring(L, index);
    return key == "update" || key == "onEnter" || key == "onExit";
}
bool endsWith(const std::string& s, const char* tail)
{
    const std::string t(tail);
    // The size test comes first: for a tail longer than s the subtraction would wrap around.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}
} // namespace componentlua_detail

void ComponentLua::initClass()
{
    lua_State* L = componentlua_detail::engineState();
    if (!L)
        return;
    lua_pushstring(L, componentlua_detail::kRegistryTable);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool missing = lua_isnil(L, -1);
    lua_pop(L, 1);
    // An existing table is kept, since a new one would drop the entries of live components.
    if (missing) {
        lua_pushstring(L, componentlua_detail::kRegistryTable);
        lua_newtable(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
}

std::string ComponentLua::swapScriptExtension(const std::string& fileName)
{
    if (FileUtils::getInstance()->isFileExist(fileName))
        return fileName;
    // Four characters go for ".lua" and five for ".luac": a missing "main.lua" becomes
    // "main.luac", and a missing "main.luac" becomes "main.lua". Whether the new name exists is
    // not checked here; if it does not, loading fails later.
    if (componentlua_detail::endsWith(fileName, ".lua"))
        return fileName.substr(0, fileName.size() - 4) + ".luac";
    // A name shorter than the ending stays as it is.
    if (fileName.size() < 5)
        return fileName;
    return fileName.substr(0, fileName.size() - 5) + ".lua";
}

ComponentLua* ComponentLua::create(const std::string& scriptFileName)
{
    initClass();
    auto* component = new (std::nothrow) ComponentLua(swapScriptExtension(scriptFileName));
    if (component)
        component->autorelease();
    return component;
}

ComponentLua::ComponentLua(const std::string& scriptFileName) : _scriptFileName(scriptFileName)
{
    _succeedLoadingScript = runScriptForTable();
}

ComponentLua::~ComponentLua()
{
    lua_State* L = componentlua_detail::engineState();
    if (!_succeedLoadingScript || !L)
        return;
    lua_pushstring(L, componentlua_detail::kRegistryTable);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, _strIndex.c_str());
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

bool ComponentLua::runScriptForTable()
{
    LuaEngine* engine = LuaEngine::getInstance();
    if (!engine)
        return false;
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(_scriptFileName);
    std::string bytes = fullPath.empty() ? std::string() : files->getStringFromFile(fullPath);
    if (bytes.empty())
        return false;
    const int top = lua_gettop(L);
    if (stack->loadChunk(L, &bytes[0], static_cast<int>(bytes.size()), fullPath.c_str()) != 0) {
        lua_settop(L, top);
        return false;
    }
    // One result is asked for, so a script that returns nothing yields nil and fails the table
    // test.
    if (lua_pcall(L, 0, 1, 0) != 0 || !lua_istable(L, -1)) {
        lua_settop(L, top);
        return false;
    }
    registerScriptTable(L);
    // The table leaves the stack here but stays alive through its registry entry.
    lua_settop(L, top);
    return true;
}

void ComponentLua::registerScriptTable(lua_State* L)
{
    // table on top
    _strIndex += std::to_string(++componentlua_detail::g_tableCounter);
    lua_pushstring(L, componentlua_detail::kRegistryTable);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // The constructor is public and can run without create, so the registry table may not exist
    // yet.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        initClass();
        lua_pushstring(L, componentlua_detail::kRegistryTable);
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    lua_pushstring(L, _strIndex.c_str());
    // The stack is script table, registry table, key, so -3 is the script table.
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    // The class's methods into the script table. The script's own entries
    // stay, and the hooks are never copied: the class's "update" in the
    // script table would call itself forever.
    luaconv_push_object<ComponentLua>(L, "cc.ComponentLua", this);
    if (lua_getmetatable(L, -1)) {
        // Inside the loop the stack is script table (-5), object, metatable, key, value (-1). With
        // a copy of the key on top, the script table is at -6.
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            lua_pushvalue(L, -2);
            lua_rawget(L, -6);
            const bool own = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (own || componentlua_detail::isHookName(L, -2)) {
                lua_pop(L, 1);
                continue;
            }
            // A second copy of the key goes under the value, so rawset consumes that pair and
            // leaves the first key for lua_next.
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -6);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void ComponentLua::getScriptObject() const
{
    if (lua_State* L = componentlua_detail::engineState())
        getScriptObject(L);
}

void ComponentLua::getScriptObject(lua_State* L) const
{
    if (!_succeedLoadingScript) {
        lua_pushnil(L);
        return;
    }
    lua_pushstring(L, componentlua_detail::kRegistryTable);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, _strIndex.c_str());
        lua_rawget(L, -2);
    } else {
        lua_pushnil(L);
    }
    // Drops the registry value under the result, so one value is left in either case.
    lua_remove(L, -2);
}

bool ComponentLua::pushScriptMember(lua_State* L, const char* name) const
{
    getScriptObject(L);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        // lua_gettable honours metatables, so a script table can inherit a hook from another
        // table.
        lua_gettable(L, -2);
        lua_remove(L, -2);
    }
    return lua_isfunction(L, -1);
}

void ComponentLua::callScript(const char* name, bool withDelta, float delta)
{
    LuaEngine* engine = LuaEngine::getInstance();
    if (!_succeedLoadingScript || !engine)
        return;
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    if (!pushScriptMember(L, name)) {
        // One value is on the stack even when no function was found.
        lua_pop(L, 1);
        return;
    }
    luaconv_push_object<ComponentLua>(L, "cc.ComponentLua", this);
    if (withDelta)
        lua_pushnumber(L, delta);
    // The component is the first argument: update gets (self, delta), the other hooks get (self).
    stack->callFunction(withDelta ? 2 : 1);
}

void ComponentLua::update(float delta)
{
    callScript("update", true, delta);
}

void ComponentLua::onEnter()
{
    callScript("onEnter", false, 0.f);
}

void ComponentLua::onExit()
{
    callScript("onExit", false, 0.f);
}

} // namespace veved2d
