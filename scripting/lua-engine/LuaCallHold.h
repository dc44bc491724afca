#pragma once

// The call hold of the functions written by hand (shared/design/
// ARCHITECTURE.md, "Handlers that change what called them"). Every such
// function is stored behind a held entry (luahold_push_function and
// friends, which the class registry's helpers use), which opens a frame
// for the call; the object readers of the hand-written bindings add what
// they read to the running frame (luahold_add), and the frame releases it
// when the function returns. The declared rows of the binder keep their
// own hold (binder::CallHold) and open no frame.
//
// A Lua error leaves the frame without running C++ code: the raise helpers
// of the hand-written functions release the frame first
// (luahold_release_for_raise, luahold_error, luahold_check_type),
// and a frame that an error jumped over is released by the next entry
// opened at its depth or above, or by the engine's protected call that
// caught the error (luahold_drop_frames_below). A function that reads no
// object pays the frame's push and pop; the entry finds its function in a
// slot of its own (the first 1024 functions stored) or, past those, in an
// extra upvalue.
//
// Main thread only, as Lua.

#include <lua.hpp>

namespace veved2d {

class Ref;

// Pushes fn behind a held entry.
void luahold_push_function(lua_State* L, lua_CFunction fn);
// Pops the n (0 to 8) upvalues on top and pushes fn behind a held entry
// with those upvalues (fn reads them as lua_upvalueindex(1..n)).
void luahold_push_closure(lua_State* L, lua_CFunction fn, int upvalues);
// Stores fn under name in the table on top, behind a held entry (raw).
void luahold_set_function(lua_State* L, const char* name, lua_CFunction fn);
// luaL_register with every function behind a held entry.
void luahold_register(lua_State* L, const char* libname, const luaL_Reg* functions);
// tolua_variable with both accessors behind held entries.
void luahold_variable(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set);
// Runs fn in a frame of its own (for boundaries that wrap another function).
int luahold_run(lua_State* L, lua_CFunction fn);

// True when the value at the index is a function behind a held entry.
bool luahold_is_held(lua_State* L, int index);
// The function behind the held entry at the index (null: none).
lua_CFunction luahold_target(lua_State* L, int index);

// Retains the object for the hand-written call running now (nothing when
// none runs, or for an object being destroyed).
void luahold_add(Ref* object);
// Releases what the running hand-written call holds (it is about to raise).
void luahold_release_for_raise();
// Releases what the running hand-written call holds, then raises as
// luaL_error (the same text).
int luahold_error(lua_State* L, const char* format, ...);
// Releases what the running hand-written call holds, then raises as
// luaL_checktype when the value at the index is not of the type.
void luahold_check_type(lua_State* L, int index, int type);
// Releases the frames opened deeper than the caller's (after a protected
// call returned: they were left by an error).
void luahold_drop_frames_below(const void* frameAddress);
// How many objects the running hand-written calls hold (tests).
int luahold_held_count();

} // namespace veved2d
