#pragma once

// The host side of the Lua API sweep (tests/scripting/lua-bindings/sweep/
// sweep.lua), shared by its test and its fuzz target: the functions the
// script calls, the last call printed when the process dies, and a process
// of its own network so that no row reaches past the loopback interface.

#include "client-kernel/ClientSocket.h"
#include "client-kernel/LuaKernelClasses.h"
#include "engine/platform/Application.h"
#include "engine/platform/image/Image.h"
#include "scripting/lua-engine/LuaCallHold.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "support/Finger.h"

#include <lua.hpp>

#include <dlfcn.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {
namespace sweep {

// The modules swept, each split into that many parts (test cases).
struct Module {
    const char* name;
    int parts;
};
constexpr Module kModules[] = {{"cc", 6}, {"ccui", 1}, {"sp", 1}, {"ccs", 1}, {"ccexp", 1}};

inline char* lastCall()
{
    static char text[640];
    return text;
}

inline void printLastCall()
{
    std::fprintf(stderr, "\nLua API sweep: the process ended during %s\n", lastCall());
}

// A network namespace with only the loopback interface, up. Must run while
// the process has one thread (threads made later share it). False when the
// system does not allow it.
inline bool isolateNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

inline bool& offline()
{
    static bool isolated = false;
    return isolated;
}

// sweep_note(text, ...): the call about to run, its arguments joined (so
// that a label in parts makes no string in the script's heap).
inline int note(lua_State* L)
{
    const int parts = lua_gettop(L);
    luaL_checkstring(L, 1);
    size_t kept = 0;
    for (int i = 1; i <= parts && kept < 639; ++i) {
        size_t length = 0;
        const char* text = luaL_checklstring(L, i, &length);
        const size_t n = length < 639 - kept ? length : 639 - kept;
        std::memcpy(lastCall() + kept, text, n);
        kept += n;
    }
    lastCall()[kept] = '\0';
    return 0;
}

inline int frames(lua_State* L)
{
    auto* draw = static_cast<std::function<void(int)>*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int n = static_cast<int>(luaL_optinteger(L, 1, 1));
    (*draw)(n < 1 ? 1 : (n > 10 ? 10 : n));
    return 0;
}

// sweep_touch(phase, x, y): one finger at a world point, through the view
// ("began", "moved", "ended"; a finger a handler left down is cancelled at
// the next "began").
inline int touch(lua_State* L)
{
    static const char* const kPhases[] = {"began", "moved", "ended", nullptr};
    const int phase = luaL_checkoption(L, 1, nullptr, kPhases);
    const float x = static_cast<float>(luaL_checknumber(L, 2));
    const float y = static_cast<float>(luaL_checknumber(L, 3));
    veved2d::Director* director = veved2d::Director::getInstance();
    veved2d::GLView* view = director->getOpenGLView();
    static testsupport::Finger finger;
    if (!view)
        return 0;
    if (phase == 0)
        finger.lift(view, director);
    using Phase = testsupport::Finger::Phase;
    finger.send(view, director, phase == 0 ? Phase::Begin : phase == 1 ? Phase::Move : Phase::End,
                veved2d::Vec2(x, y));
    return 0;
}

// The client's application object, as the player has one for scripts to
// reach; launching and the background are the player's, not the sweep's.
struct HostApplication : veved2d::Application {
    bool didFinishLaunching() override { return true; }
    void didEnterBackground() override {}
    void willEnterForeground() override {}
};

// sweep_is_written(f): true when f is a function written by hand (stored
// behind the hand-written functions' call hold).
inline int isWritten(lua_State* L)
{
    lua_pushboolean(L, veved2d::luahold_is_held(L, 1));
    return 1;
}

// The sweep script's module table, as the global "sweep", with the host
// functions beside it; scenePush pushes the sweep scene. "" or the error.
inline std::string install(lua_State* L, std::function<void(int)>* draw, const std::function<void()>& scenePush)
{
    static HostApplication application;
    (void)application;
    // The modules the client registers for a game's scripts.
    veved2d::lua_register_all_modules(L);
    veved2d::lua_register_CCmd_Data(L);
    veved2d::lua_register_Integer64(L);
    veved2d::lua_register_CClientSocket(L);
    // Each sanitizer runtime of the process keeps its own callback: one
    // linked into the executable, and the shared ones. A build without a
    // sanitizer finds none of them.
    using SetCallback = void (*)(void (*)());
    if (auto set = reinterpret_cast<SetCallback>(::dlsym(RTLD_DEFAULT, "__sanitizer_set_death_callback")))
        set(&printLastCall);
    for (const char* runtime : {"libubsan.so.1", "libasan.so.8"}) {
        if (void* handle = ::dlopen(runtime, RTLD_NOW | RTLD_NOLOAD)) {
            if (auto set = reinterpret_cast<SetCallback>(::dlsym(handle, "__sanitizer_set_death_callback")))
                set(&printLastCall);
            ::dlclose(handle);
        }
    }
    // The globals of a bare state with the standard libraries: what the
    // registration adds is the rest.
    lua_State* bare = luaL_newstate();
    luaL_openlibs(bare);
    lua_newtable(L);
    for (lua_pushnil(bare); lua_next(bare, LUA_GLOBALSINDEX); lua_pop(bare, 1)) {
        if (lua_type(bare, -2) == LUA_TSTRING) {
            lua_pushboolean(L, 1);
            lua_setfield(L, -2, lua_tostring(bare, -2));
        }
    }
    lua_close(bare);
    lua_setglobal(L, "sweep_standard_globals");
    lua_pushcfunction(L, &note);
    lua_setglobal(L, "sweep_note");
    lua_pushcfunction(L, &touch);
    lua_setglobal(L, "sweep_touch");
    lua_pushcfunction(L, &isWritten);
    lua_setglobal(L, "sweep_is_written");
    lua_pushlightuserdata(L, draw);
    lua_pushcclosure(L, &frames, 1);
    lua_setglobal(L, "sweep_frames");
    scenePush();
    lua_setglobal(L, "sweep_scene");
    lua_pushboolean(L, offline());
    lua_setglobal(L, "sweep_offline");
    lua_newtable(L);
    for (size_t i = 0; i < sizeof kModules / sizeof kModules[0]; ++i) {
        lua_pushstring(L, kModules[i].name);
        lua_rawseti(L, -2, static_cast<int>(i) + 1);
    }
    lua_setglobal(L, "sweep_modules");
    if (luaL_loadfile(L, VEVED_SWEEP_SCRIPT) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return error;
    }
    lua_setglobal(L, "sweep");
    return "";
}

// The grey 16 x 16 image the scripts load as "sweep.png", at path.
inline void writeImage(const std::string& path)
{
    std::vector<unsigned char> pixels(16 * 16 * 4, 180);
    veved2d::Image image;
    image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 16, 8, false);
    image.saveToFile(path, false);
}

} // namespace sweep
} // namespace testsupport
