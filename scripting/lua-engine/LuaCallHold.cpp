#include "scripting/lua-engine/LuaCallHold.h"

#include "engine/base/Ref.h"

#include <tolua++.h>

#include <array>
#include <cstdarg>
#include <unordered_map>
#include <utility>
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

// Entries made at compile time, each given one function when it is first
// stored: the target is read from a fixed slot, not from an upvalue (which
// costs a call into Lua on every call), and the function keeps its own
// upvalues as they are. The entries above take the functions past these.
constexpr int kSlots = 1024;
lua_CFunction s_slotTargets[kSlots];

template <int I>
int slotEntry(lua_State* L)
{
    return runInFrame(L, s_slotTargets[I], __builtin_frame_address(0));
}

template <int... I>
constexpr std::array<lua_CFunction, sizeof...(I)> slotEntries(std::integer_sequence<int, I...>)
{
    return {{slotEntry<I>...}};
}
constexpr std::array<lua_CFunction, kSlots> kSlotEntries = slotEntries(std::make_integer_sequence<int, kSlots>{});

// The slot of each function given one, and of each slot's entry.
std::unordered_map<lua_CFunction, int>& slotOfTarget()
{
    static std::unordered_map<lua_CFunction, int> slots;
    return slots;
}
const std::unordered_map<lua_CFunction, int>& slotOfEntry()
{
    static const std::unordered_map<lua_CFunction, int> slots = [] {
        std::unordered_map<lua_CFunction, int> m;
        for (int i = 0; i < kSlots; ++i)
            m.emplace(kSlotEntries[static_cast<size_t>(i)], i);
        return m;
    }();
    return slots;
}

// The entry of fn's slot, given one when it has none; null when all are taken.
lua_CFunction slotEntryFor(lua_CFunction fn)
{
    auto& slots = slotOfTarget();
    auto found = slots.find(fn);
    if (found != slots.end())
        return kSlotEntries[static_cast<size_t>(found->second)];
    const int slot = static_cast<int>(slots.size());
    if (slot == kSlots)
        return nullptr;
    s_slotTargets[slot] = fn;
    slots.emplace(fn, slot);
    return kSlotEntries[static_cast<size_t>(slot)];
}

} // namespace

__attribute__((noinline)) int luahold_run(lua_State* L, lua_CFunction fn)
{
    return runInFrame(L, fn, __builtin_frame_address(0));
}

void luahold_push_closure(lua_State* L, lua_CFunction fn, int upvalues)
{
    if (const lua_CFunction entry = slotEntryFor(fn)) {
        lua_pushcclosure(L, entry, upvalues);
        return;
    }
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
    if (!entry)
        return nullptr;
    const auto& slots = slotOfEntry();
    const auto slot = slots.find(entry);
    if (slot != slots.end())
        return s_slotTargets[slot->second];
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

__attribute__((noinline)) int luahold_error(lua_State* L, const char* format, ...)
{
    luahold_release_for_raise();
    va_list arguments;
    va_start(arguments, format);
    luaL_where(L, 1);
    lua_pushvfstring(L, format, arguments);
    va_end(arguments);
    lua_concat(L, 2);
    return lua_error(L);
}

__attribute__((noinline)) void luahold_check_type(lua_State* L, int index, int type)
{
    if (lua_type(L, index) == type)
        return;
    luahold_release_for_raise();
    luaL_typerror(L, index, lua_typename(L, type));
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
