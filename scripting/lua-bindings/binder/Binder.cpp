#include "scripting/lua-bindings/binder/Binder.h"

#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaStack.h"

#include <tolua++.h>

#include <exception>

namespace veved2d {
namespace binder {

namespace {

// Upvalue 1 of every binding: where its derived names come from.
struct Binding {
    const ModuleTable* module;
    const ClassTable* cls;
    const Row* row;
};

// Pushes the userdata that the value at idx stands for (itself, or the
// raw ".c_instance" of a table) and returns its index; 0 (nothing pushed)
// when there is none. `pushed` tells whether a value was pushed.
int userdataOf(lua_State* L, int idx, bool* pushed)
{
    *pushed = false;
    const int t = lua_type(L, idx);
    if (t == LUA_TUSERDATA)
        return idx;
    if (t != LUA_TTABLE)
        return 0;
    lua_pushliteral(L, ".c_instance");
    lua_rawget(L, idx);
    if (lua_type(L, -1) != LUA_TUSERDATA) {
        lua_pop(L, 1);
        return 0;
    }
    *pushed = true;
    return lua_gettop(L);
}

struct ProtectedRead {
    bool (*fn)(lua_State*, int, void*);
    void* out;
    LuaErrorRecord* err;
    bool ok;
};

// A C++ exception must not unwind through lua_pcall: it becomes the record.
int protectedReadThunk(lua_State* L)
{
    auto* p = static_cast<ProtectedRead*>(lua_touserdata(L, 2));
    try {
        p->ok = p->fn(L, 1, p->out);
    } catch (const std::exception& e) {
        p->err->text = LuaErrorText::Message;
        p->err->setMessage(e.what());
    } catch (...) {
        p->err->set(LuaErrorText::Fixed, luaerr_text::kUnknownException);
    }
    return 0;
}

// With a metatable on top: adds it to the set kept in the upvalue (made
// here the first time), while the set has room. Its size is at [1].
void rememberAccepted(lua_State* L, int upvalue)
{
    const int set = lua_upvalueindex(upvalue);
    if (!lua_istable(L, set)) {
        lua_createtable(L, 1, 4);
        lua_replace(L, set);
    }
    lua_rawgeti(L, set, 1);
    const int size = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    if (size >= detail::kAcceptedDerivedClasses)
        return;
    lua_pushvalue(L, -1);
    lua_pushboolean(L, 1);
    lua_rawset(L, set);
    lua_pushinteger(L, size + 1);
    lua_rawseti(L, set, 1);
}

void storeRows(lua_State* L, const ModuleTable& module, const ClassTable& cls)
{
    for (size_t i = 0; i < cls.rowCount; ++i) {
        const Row& row = cls.rows[i];
        lua_pushstring(L, row.name);
        auto* b = static_cast<Binding*>(lua_newuserdata(L, sizeof(Binding)));
        *b = Binding{&module, &cls, &row};
        luaL_getmetatable(L, cls.luaType);
        lua_pushnil(L);
        for (int k = 0; k < row.objectSlots; ++k)
            lua_pushnil(L);
        lua_pushcclosure(L, row.entry, detail::kFirstObjectUpvalue - 1 + row.objectSlots);
        lua_rawset(L, -3);
    }
}

} // namespace

namespace detail {

bool acceptedBefore(lua_State* L, int upvalue)
{
    const int set = lua_upvalueindex(upvalue);
    if (!lua_istable(L, set))
        return false;
    lua_pushvalue(L, -1);
    lua_rawget(L, set);
    const bool found = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return found;
}

void* readSelfSlow(lua_State* L)
{
    bool pushed;
    const int idx = userdataOf(L, 1, &pushed);
    if (!idx)
        return nullptr;
    void* result = nullptr;
    if (lua_getmetatable(L, idx)) {
        bool ok = lua_rawequal(L, -1, lua_upvalueindex(2)) || acceptedBefore(L, 3);
        if (!ok) {
            const auto* b = static_cast<const Binding*>(lua_touserdata(L, lua_upvalueindex(1)));
            ok = luaclass_metatable_has_ancestor(L, b->cls->luaType);
            if (ok)
                rememberAccepted(L, 3);
        }
        if (ok)
            result = *static_cast<void**>(lua_touserdata(L, idx));
        lua_pop(L, 1);
    }
    if (pushed)
        lua_pop(L, 1);
    return result;
}

bool readObject(lua_State* L, int slot, int upvalue, const char* name, void** out)
{
    if (slot > lua_gettop(L))
        return false;
    if (lua_isnil(L, slot)) {
        *out = nullptr;
        return true;
    }
    bool pushed;
    const int idx = userdataOf(L, slot, &pushed);
    if (!idx)
        return false;
    bool ok = false;
    if (lua_getmetatable(L, idx)) {
        ok = lua_rawequal(L, -1, lua_upvalueindex(upvalue));
        if (!ok && lua_isnil(L, lua_upvalueindex(upvalue))) {
            // First use: keep the class's metatable (once it exists).
            luaL_getmetatable(L, name);
            if (lua_istable(L, -1)) {
                ok = lua_rawequal(L, -1, -2);
                lua_replace(L, lua_upvalueindex(upvalue));
            } else {
                lua_pop(L, 1);
            }
        }
        if (!ok)
            ok = acceptedBefore(L, upvalue + 1);
        if (!ok && luaclass_metatable_has_ancestor(L, name)) {
            ok = true;
            rememberAccepted(L, upvalue + 1);
        }
        lua_pop(L, 1);
    }
    if (ok)
        *out = *static_cast<void**>(lua_touserdata(L, idx));
    if (pushed)
        lua_pop(L, 1);
    return ok;
}

bool readTable(Call& c, int slot, void* out, bool (*fn)(lua_State*, int, void*))
{
    lua_State* L = c.L;
    if (lua_type(L, slot) != LUA_TTABLE || !lua_getmetatable(L, slot))
        return fn(L, slot, out);
    lua_pop(L, 1);
    // Its reads may run Lua code: a Lua error there must not cross the
    // binding's frames, so it is caught here and raised after the scope.
    ProtectedRead p{fn, out, &c.err, false};
    lua_pushcfunction(L, protectedReadThunk);
    lua_pushvalue(L, slot);
    lua_pushlightuserdata(L, &p);
    if (lua_pcall(L, 2, 0, 0) != 0) {
        c.err.text = LuaErrorText::LuaValue;
        return false;
    }
    return p.ok;
}

int raiseRow(lua_State* L, LuaErrorRecord& err)
{
    const auto* b = static_cast<const Binding*>(lua_touserdata(L, lua_upvalueindex(1)));
    const Row& row = *b->row;
    const ClassTable& cls = *b->cls;
    const bool isNew = row.kind == RowKind::New;
    switch (err.text) {
    case LuaErrorText::InvalidArguments:
    case LuaErrorText::InvalidSelf:
        err.set(err.text, b->module->cPrefix, cls.shortName, isNew ? "constructor" : row.engineName);
        break;
    case LuaErrorText::CountMethod:
        err.set(row.countText, cls.luaType, isNew ? cls.shortName : row.engineName);
        err.expected = row.expected;
        break;
    default:
        break;
    }
    return luaerr_raise(L, err);
}

void raisePendingAssert(lua_State* L)
{
    luaerr_raise_pending_assert(L);
}

} // namespace detail

void pushNewUserdata(lua_State* L, void* object, const char* luaType)
{
    tolua_pushusertype(L, object, luaType);
    tolua_register_gc(L, lua_gettop(L));
}

int registerClass(lua_State* L, const ModuleTable& module, const ClassTable& cls)
{
    luaclass_declare(L, cls.shortName, cls.luaType, cls.luaBase, cls.collector);
    luaclass_begin(L, cls.shortName);
    storeRows(L, module, cls);
    luaclass_close(L);
    luaclass_map_names(cls.typeName(), cls.shortName, cls.luaType);
    return 1;
}

int registerModule(lua_State* L, const ModuleTable& module)
{
    luaclass_open_module(L, module.luaName);
    for (size_t i = 0; i < module.count; ++i)
        registerClass(L, module, *module.classes[i]);
    luaclass_close(L);
    return 1;
}

bool extendClass(lua_State* L, const ModuleTable& module, const ClassTable& cls)
{
    const bool found = luaclass_push_function_table(L, cls.luaType);
    if (found)
        storeRows(L, module, cls);
    lua_pop(L, 1);
    return found;
}

} // namespace binder
} // namespace veved2d
