#include "scripting/lua-bindings/binder/Binder.h"

#include "scripting/lua-engine/LuaCallHold.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaStack.h"

#include <tolua++.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <vector>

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
    const int size = checked::orDefault<int>(lua_tonumber(L, -1), 0);
    lua_pop(L, 1);
    if (size >= detail::kAcceptedDerivedClasses)
        return;
    lua_pushvalue(L, -1);
    lua_pushboolean(L, 1);
    lua_rawset(L, set);
    lua_pushinteger(L, size + 1);
    lua_rawseti(L, set, 1);
}

// With a metatable on top: whether the set of derived metatables kept in
// the upvalue holds it. Stack unchanged.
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

// ---- receiver caches ----

// The last epoch handed out; receiverEpoch is it, or 0 while off.
std::uint32_t s_lastReceiverEpoch = 0;
enum class HeaderLayout { Unknown, Readable, Unreadable };
HeaderLayout s_headerLayout = HeaderLayout::Unknown;

// Whether userdataMetatable reads this Lua's userdata headers: a userdata
// with a metatable and one without, each of a size of its own.
bool headerReadable(lua_State* L)
{
    void* withTable = lua_newuserdata(L, 24);
    lua_newtable(L);
    const void* table = lua_topointer(L, -1);
    lua_setmetatable(L, -2);
    void* without = lua_newuserdata(L, 40);
    const auto length = [](void* block) { return static_cast<const size_t*>(block)[-1]; };
    const bool readable = detail::userdataMetatable(withTable) == table && length(withTable) == 24
        && detail::userdataMetatable(without) == nullptr && length(without) == 40;
    lua_pop(L, 2);
    return readable;
}

// Per state, a registry table keeps the metatables entered in caches alive
// as long as the state; [1] holds a userdata whose collection, when the
// state closes, ends the epoch and sets [2]: the state is closing (its
// collectors may still call rows) and enters nothing more.
const char kReceiverAnchorsKey = 0;

void pushReceiverAnchors(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kReceiverAnchorsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

int endReceiverCaches(lua_State* L)
{
    detail::receiverEpoch = 0;
    pushReceiverAnchors(L);
    if (lua_istable(L, -1)) {
        lua_pushboolean(L, 1);
        lua_rawseti(L, -2, 2);
    }
    return 0;
}

// With the metatable of an accepted receiver (a userdata) on top: enters
// it in the cache of the row's C++ class, starting an epoch when none
// runs. Stack unchanged.
void rememberReceiver(lua_State* L, detail::ReceiverCache& cache, const char* luaType)
{
    if (s_headerLayout != HeaderLayout::Readable)
        return;
    pushReceiverAnchors(L);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_newuserdata(L, 1);
        lua_newtable(L);
        lua_pushcfunction(L, endReceiverCaches);
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        lua_rawseti(L, -2, 1);
        lua_pushlightuserdata(L, const_cast<char*>(&kReceiverAnchorsKey));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, -1, 2);
    const bool closing = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (closing) {
        lua_pop(L, 1);
        return;
    }
    if (detail::receiverEpoch == 0) {
        if (++s_lastReceiverEpoch == 0)
            ++s_lastReceiverEpoch;
        detail::receiverEpoch = s_lastReceiverEpoch;
    }
    if (cache.epoch != detail::receiverEpoch) {
        cache.epoch = detail::receiverEpoch;
        cache.count = 0;
        cache.luaType = luaType;
    }
    // One C++ class bound under two Lua classes keeps the first one's.
    const void* metatable = lua_topointer(L, -2);
    bool enter = std::strcmp(cache.luaType, luaType) == 0
        && cache.count < static_cast<int>(sizeof(cache.metatables) / sizeof(cache.metatables[0]));
    for (int i = 0; enter && i < cache.count; ++i)
        enter = cache.metatables[i] != metatable;
    if (enter) {
        lua_pushvalue(L, -2);
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
        cache.metatables[cache.count++] = metatable;
    }
    lua_pop(L, 1);
}

void storeRows(lua_State* L, const ModuleTable& module, const ClassTable& cls)
{
    if (s_headerLayout == HeaderLayout::Unknown)
        s_headerLayout = headerReadable(L) ? HeaderLayout::Readable : HeaderLayout::Unreadable;
    for (size_t i = 0; i < cls.rowCount; ++i) {
        const Row& row = cls.rows[i];
        lua_pushstring(L, row.name);
        auto* b = static_cast<Binding*>(lua_newuserdata(L, sizeof(Binding)));
        *b = Binding{&module, &cls, &row};
        luaL_getmetatable(L, cls.luaType);
        lua_pushnil(L);
        for (int k = 0; k < row.objectSlots; ++k)
            lua_pushnil(L);
        // A row written by hand runs in the hold of the hand-written calls.
        if (row.forms)
            lua_pushcclosure(L, row.entry, detail::kFirstObjectUpvalue - 1 + row.objectSlots);
        else
            luahold_push_closure(L, row.entry, detail::kFirstObjectUpvalue - 1 + row.objectSlots);
        lua_rawset(L, -3);
    }
}

} // namespace

namespace detail {

std::uint32_t receiverEpoch = 0;

void* readSelfSlow(lua_State* L, ReceiverCache& cache)
{
    bool pushed;
    const int idx = userdataOf(L, 1, &pushed);
    if (!idx)
        return nullptr;
    void* result = nullptr;
    if (lua_getmetatable(L, idx)) {
        const auto* b = static_cast<const Binding*>(lua_touserdata(L, lua_upvalueindex(1)));
        bool ok = lua_rawequal(L, -1, lua_upvalueindex(2)) || acceptedBefore(L, 3);
        if (!ok) {
            ok = luaclass_metatable_has_ancestor(L, b->cls->luaType);
            if (ok)
                rememberAccepted(L, 3);
        }
        if (ok) {
            result = *static_cast<void**>(lua_touserdata(L, idx));
            rememberReceiver(L, cache, b->cls->luaType);
        }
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

void logRefusedArgument(lua_State* L, int argument, double value)
{
    const int up = lua_upvalueindex(1);
    const bool declared = lua_type(L, up) == LUA_TUSERDATA && lua_objlen(L, up) == sizeof(Binding);
    const auto* b = declared ? static_cast<const Binding*>(lua_touserdata(L, up)) : nullptr;
    char where[160];
    std::snprintf(where, sizeof where, "%s:%s argument %d", b ? b->cls->luaType : "?", b ? b->row->name : "?",
                  argument);
    checked::logRefused(where, value);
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

int heldByCalls(const Ref* object)
{
    return static_cast<int>(object->getCallHolds());
}

bool isDeclaredRow(lua_State* L, int index)
{
    const lua_CFunction fn = lua_tocfunction(L, index);
    if (!fn || !lua_getupvalue(L, index, 1))
        return false;
    bool declared = false;
    if (lua_type(L, -1) == LUA_TUSERDATA && lua_objlen(L, -1) == sizeof(Binding)) {
        const auto* b = static_cast<const Binding*>(lua_touserdata(L, -1));
        declared = b->row && b->row->forms && b->row->entry == fn;
    }
    lua_pop(L, 1);
    return declared;
}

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

namespace {
// Lua type -> the files of the tables stored into it by extendClass.
std::map<std::string, std::vector<const char*>>& extensions()
{
    static std::map<std::string, std::vector<const char*>> files;
    return files;
}
} // namespace

std::vector<const char*> extensionFiles(const char* luaType)
{
    const auto it = extensions().find(luaType);
    return it == extensions().end() ? std::vector<const char*>() : it->second;
}

bool extendClass(lua_State* L, const ModuleTable& module, const ClassTable& cls)
{
    const bool found = luaclass_push_function_table(L, cls.luaType);
    if (found) {
        storeRows(L, module, cls);
        auto& files = extensions()[cls.luaType];
        if (cls.file && std::find_if(files.begin(), files.end(), [&](const char* f) {
                            return std::strcmp(f, cls.file) == 0;
                        }) == files.end())
            files.push_back(cls.file);
    }
    lua_pop(L, 1);
    luaclass_forget_lookups(L);
    return found;
}

} // namespace binder
} // namespace veved2d
