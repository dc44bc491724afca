#include "scripting/lua-engine/LuaCallHold.h"

#include "engine/base/Ref.h"

#include <tolua++.h>

#include <vector>

namespace veved2d {

namespace {

struct Frame {
    const void* address; // the entry's C frame
    size_t mark;         // the objects held before it
};

// Lua 5.1 nests at most 200 C calls: a frame for each fits.
constexpr int kMostFrames = 256;
Frame s_frames[kMostFrames];
int s_frameCount = 0;
// Owned: each object retained by luahold_add, released when its frame ends.
std::vector<Ref*> s_objects;

void releaseTo(size_t mark)
{
    // One at a time: a destructor may open (and close) frames of its own.
    while (s_objects.size() > mark) {
        Ref* object = s_objects.back();
        s_objects.pop_back();
        object->releaseForCall();
    }
}

// Pops the frames below the address (deeper on the C stack), and the one
// at it when inclusive.
void dropFrames(const void* address, bool inclusive)
{
    while (s_frameCount > 0 && (s_frames[s_frameCount - 1].address < address ||
                                (inclusive && s_frames[s_frameCount - 1].address == address))) {
        const size_t mark = s_frames[--s_frameCount].mark;
        releaseTo(mark);
    }
}

// Runs fn in a frame at the address: frames at it or deeper were left by a
// Lua error and go first.
inline int runInFrame(lua_State* L, lua_CFunction fn, const void* here)
{
    if (s_frameCount > 0 && s_frames[s_frameCount - 1].address <= here)
        dropFrames(here, true);
    if (s_frameCount == kMostFrames)
        return fn(L);
    const size_t mark = s_objects.size();
    s_frames[s_frameCount++] = Frame{here, mark};
    const int results = fn(L);
    // the frame on top is this one unless an error left deeper ones
    if (s_frames[s_frameCount - 1].address == here && s_objects.size() == mark)
        --s_frameCount;
    else
        dropFrames(here, true);
    return results;
}

template <int N>
int heldEntry(lua_State* L)
{
    auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(N + 1)));
    return runInFrame(L, fn, __builtin_frame_address(0));
}

constexpr lua_CFunction kEntries[] = {heldEntry<0>, heldEntry<1>, heldEntry<2>, heldEntry<3>, heldEntry<4>,
                                      heldEntry<5>, heldEntry<6>, heldEntry<7>, heldEntry<8>};
constexpr int kMostUpvalues = static_cast<int>(sizeof kEntries / sizeof kEntries[0]) - 1;

} // namespace

__attribute__((noinline)) int luahold_run(lua_State* L, lua_CFunction fn)
{
    return runInFrame(L, fn, __builtin_frame_address(0));
}

void luahold_push_closure(lua_State* L, lua_CFunction fn, int upvalues)
{
    // More upvalues than an entry takes: stored plain, which the test of
    // the registered functions reports.
    if (upvalues < 0 || upvalues > kMostUpvalues) {
        lua_pushcclosure(L, fn, upvalues);
        return;
    }
    lua_pushlightuserdata(L, reinterpret_cast<void*>(fn));
    lua_pushcclosure(L, kEntries[upvalues], upvalues + 1);
}

void luahold_push_function(lua_State* L, lua_CFunction fn)
{
    luahold_push_closure(L, fn, 0);
}

void luahold_set_function(lua_State* L, const char* name, lua_CFunction fn)
{
    lua_pushstring(L, name);
    luahold_push_function(L, fn);
    lua_rawset(L, -3);
}

void luahold_register(lua_State* L, const char* libname, const luaL_Reg* functions)
{
    static const luaL_Reg kNone[] = {{nullptr, nullptr}};
    luaL_register(L, libname, kNone);
    for (const luaL_Reg* f = functions; f->name; ++f) {
        luahold_push_function(L, f->func);
        lua_setfield(L, -2, f->name);
    }
}

namespace {
// Stores fn under name in the table the class table on top keeps under key.
void replaceAccessor(lua_State* L, const char* key, const char* name, lua_CFunction fn)
{
    lua_pushstring(L, key);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        luahold_push_function(L, fn);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}
} // namespace

void luahold_variable(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set)
{
    tolua_variable(L, name, get, set);
    replaceAccessor(L, ".get", name, get);
    if (set)
        replaceAccessor(L, ".set", name, set);
}

lua_CFunction luahold_target(lua_State* L, int index)
{
    const lua_CFunction entry = lua_tocfunction(L, index);
    for (int n = 0; n <= kMostUpvalues; ++n) {
        if (entry != kEntries[n])
            continue;
        if (!lua_getupvalue(L, index, n + 1))
            return nullptr;
        auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return fn;
    }
    return nullptr;
}

bool luahold_is_held(lua_State* L, int index)
{
    return luahold_target(L, index) != nullptr;
}

__attribute__((noinline)) void luahold_add(Ref* object)
{
    if (!object || s_frameCount == 0 || object->getReferenceCount() == 0)
        return;
    // Frames deeper than the code running now were left by an error: the
    // object goes to the call that reads it.
    dropFrames(__builtin_frame_address(0), false);
    if (s_frameCount == 0)
        return;
    object->retainForCall();
    s_objects.push_back(object);
}

__attribute__((noinline)) void luahold_release_for_raise()
{
    dropFrames(__builtin_frame_address(0), false);
    if (s_frameCount > 0)
        releaseTo(s_frames[s_frameCount - 1].mark);
}

void luahold_drop_frames_below(const void* frameAddress)
{
    dropFrames(frameAddress, false);
}

__attribute__((noinline)) int luahold_held_count()
{
    dropFrames(__builtin_frame_address(0), false);
    return static_cast<int>(s_objects.size());
}


} // namespace veved2d
