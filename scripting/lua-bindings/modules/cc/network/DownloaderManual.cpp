/*
 * Gives scripts a downloader as a Lua userdata with the C++ object built inside its memory. The
 * setters keep the script's functions in the userdata's environment table and point the
 * downloader's callbacks at lambdas that hold just the main Lua thread and the userdata's address.
 * When an event arrives, a forwarder finds the userdata by that address in a weak registry table,
 * takes the function from its environment and calls it protected. Registration has to run before
 * the first object is made, because it creates the metatable and the weak table that creation
 * uses.
 */
#include "scripting/lua-bindings/modules/cc/network/DownloaderManual.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/network/Downloader.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <cstdint>
#include <new>
#include <string>

namespace veved2d {

namespace {

using network::Downloader;
using network::DownloaderHints;
using network::DownloadTask;

constexpr const char kDownloaderType[] = "cc.Downloader";
// Registry key of the main Lua thread, stored at registration: the
// forwarders call into it whatever coroutine set them.
constexpr const char kDownloaderMainState[] = "cc.Downloader.mainState";
// Registry key of a weak-valued table: box address -> its userdata, for
// the forwarders, which hold only the address.
constexpr const char kDownloaderBoxes[] = "cc.Downloader.boxes";
constexpr const char kOnFileTaskSuccess[] = "setOnFileTaskSuccess";
constexpr const char kOnTaskProgress[] = "setOnTaskProgress";
constexpr const char kOnTaskError[] = "setOnTaskError";

// The userdata's memory: the downloader, and whether it is still alive (a
// script may call __gc itself).
struct DownloaderBox {
    // Raw bytes, so that Lua can allocate the box without a constructor call. The downloader is
    // built here by placement new and has to be destroyed by hand, which downloaderCollect does.
    alignas(Downloader) unsigned char storage[sizeof(Downloader)];
    // Set after the constructor has finished and cleared before the destructor starts, so
    // downloader() does not hand out a half-built or half-destroyed object.
    bool alive;

    Downloader* downloader() { return alive ? reinterpret_cast<Downloader*>(storage) : nullptr; }
};

// Argument 1 must be a downloader userdata (Lua's type error otherwise);
// null once it has been destroyed. Call before any C++ object exists.
Downloader* checkDownloader(lua_State* L)
{
    auto* box = static_cast<DownloaderBox*>(luaL_checkudata(L, 1, kDownloaderType));
    return box->downloader();
}

// The text of a string or number, cut at its first zero byte; "" otherwise.
std::string textArgument(lua_State* L, int slot)
{
    // lua_tostring converts a number in its stack slot, so the slot holds a string afterwards. A
    // missing argument counts as no string and gives "".
    const char* text = lua_isstring(L, slot) ? lua_tostring(L, slot) : nullptr;
    return text ? std::string(text) : std::string();
}

// Leaves one new table on the stack. The texts are copied with their full length, so the script
// may keep the table after the task is gone.
void pushTask(lua_State* L, const DownloadTask& task)
{
    lua_newtable(L);
    lua_pushlstring(L, task.identifier.data(), task.identifier.size());
    lua_setfield(L, -2, "identifier");
    lua_pushlstring(L, task.requestURL.data(), task.requestURL.size());
    lua_setfield(L, -2, "requestURL");
    lua_pushlstring(L, task.storagePath.data(), task.storagePath.size());
    lua_setfield(L, -2, "storagePath");
}

void pushTaskOrNil(lua_State* L, const std::shared_ptr<const DownloadTask>& task)
{
    if (task)
        pushTask(L, *task);
    else
        lua_pushnil(L);
}

// Pushes the script's function stored under the name for the userdata;
// false (nothing pushed) when there is none or the userdata is gone.
bool pushCallback(lua_State* L, void* key, const char* name)
{
    // From here on each step swaps the value on top for the next one: boxes table, userdata,
    // environment, function. There is thus one extra value at each check, and one pop restores the
    // stack on failure.
    lua_getfield(L, LUA_REGISTRYINDEX, kDownloaderBoxes);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    // A collected userdata has dropped out of the weak table, so the lookup gives nil and a late
    // event ends here without touching freed memory.
    lua_pushlightuserdata(L, key);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (!lua_isuserdata(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    // The callbacks live in the userdata's environment table.
    lua_getfenv(L, -1);
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
    if (lua_isfunction(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

// Calls the function below the arguments; its errors are dropped.
void callCallback(lua_State* L, int top, int numArgs)
{
    // A failed call leaves an error message on the stack and a successful one leaves nothing;
    // lua_settop brings both cases back to the height the forwarder recorded.
    lua_pcall(L, numArgs, 0, 0);
    lua_settop(L, top);
}

// The height is read before anything is pushed, since callCallback resets the stack to it. Without
// a script function the event is dropped and the stack is already as it was.
void forwardFileTaskSuccess(lua_State* L, void* key, const DownloadTask& task)
{
    const int top = lua_gettop(L);
    if (!pushCallback(L, key, kOnFileTaskSuccess))
        return;
    pushTask(L, task);
    callCallback(L, top, 1);
}

// The script's function gets the task table and then the three byte counts. They become Lua
// numbers, by default doubles, which are exact up to 2^53.
void forwardTaskProgress(lua_State* L, void* key, const DownloadTask& task, int64_t received,
                         int64_t totalReceived, int64_t expected)
{
    const int top = lua_gettop(L);
    if (!pushCallback(L, key, kOnTaskProgress))
        return;
    pushTask(L, task);
    lua_pushnumber(L, static_cast<lua_Number>(received));
    lua_pushnumber(L, static_cast<lua_Number>(totalReceived));
    lua_pushnumber(L, static_cast<lua_Number>(expected));
    callCallback(L, top, 4);
}

// The function receives four values in this order: task table, error code, internal error code,
// error text.
void forwardTaskError(lua_State* L, void* key, const DownloadTask& task, int errorCode, int errorCodeInternal,
                      const std::string& errorText)
{
    const int top = lua_gettop(L);
    if (!pushCallback(L, key, kOnTaskError))
        return;
    pushTask(L, task);
    lua_pushnumber(L, errorCode);
    lua_pushnumber(L, errorCodeInternal);
    lua_pushlstring(L, errorText.data(), errorText.size());
    callCallback(L, top, 4);
}

// Falls back to the calling thread when registration stored no main thread. The pointer stays
// usable after the pop because the registry still refers to the thread.
lua_State* mainStateOf(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kDownloaderMainState);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    return main ? main : L;
}

// Stores the function (slot 2) under the name and points the downloader's
// callback at its forwarder.
void installCallback(lua_State* L, Downloader* downloader, const char* name)
{
    // The same address downloaderNew used as the key in the boxes table; pushCallback finds the
    // userdata again through it.
    void* key = lua_touserdata(L, 1);
    lua_getfenv(L, 1);
    lua_pushvalue(L, 2);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
    if (!downloader)
        return;
    lua_State* main = mainStateOf(L);
    // The names are compared by address, not by text. That works because the setters are
    // instantiated with these very arrays; an equal string from elsewhere would end up in the last
    // branch.
    if (name == kOnFileTaskSuccess) {
        // Only the address is captured. A registry reference to the userdata would keep it
        // reachable, and the downloader could then not be collected while its callback was set.
        downloader->onFileTaskSuccess = [main, key](const DownloadTask& task) {
            forwardFileTaskSuccess(main, key, task);
        };
    } else if (name == kOnTaskProgress) {
        downloader->onTaskProgress = [main, key](const DownloadTask& task, int64_t received, int64_t totalReceived,
                                                 int64_t expected) {
            forwardTaskProgress(main, key, task, received, totalReceived, expected);
        };
    } else {
        downloader->onTaskError = [main, key](const DownloadTask& task, int errorCode, int errorCodeInternal,
                                              const std::string& errorText) {
            forwardTaskError(main, key, task, errorCode, errorCodeInternal, errorText);
        };
    }
}

// One instance per setter name makes each a plain C function for Lua. A call with other than two
// arguments, the receiver included, changes nothing and raises no error, while a second argument
// that is no function raises one.
template <const char* Name>
int downloaderSetCallback(lua_State* L)
{
    Downloader* downloader = checkDownloader(L);
    if (lua_gettop(L) != 2)
        return 0;
    if (!lua_isfunction(L, 2))
        return luaL_argerror(L, 2, "should be a function");
    installCallback(L, downloader, Name);
    return 0;
}

// The hint's integer, or the default when the value is nil.
int64_t integerHint(lua_State* L, int slot, int64_t fallback)
{
    // A key absent from the hints table reads as nil, so the default that DownloaderHints starts
    // with is kept.
    return lua_isnil(L, slot) ? fallback : checked::orDefault<int64_t>(lua_tonumber(L, slot), fallback);
}

// The hints object lives in this function alone, so it is destroyed before downloaderNew goes on
// to Lua calls that could raise an error and jump past its destructor.
void constructDownloader(DownloaderBox* box, lua_State* L, bool withHints)
{
    DownloaderHints hints;
    if (withHints) {
        // Below the new userdata: the three hint values.
        hints.countOfMaxProcessingTasks =
            static_cast<uint32_t>(integerHint(L, -4, hints.countOfMaxProcessingTasks));
        hints.timeoutInSeconds = static_cast<int32_t>(integerHint(L, -3, hints.timeoutInSeconds));
        // A suffix that is neither text nor number keeps the default.
        if (lua_isstring(L, -2))
            hints.tempFileNameSuffix = lua_tostring(L, -2);
    }
    new (box->storage) Downloader(hints);
    box->alive = true;
}

// Counts the receiver as an argument: with two or more, the last one has to be the hints table, or
// nothing is returned. A single argument means default hints, whatever it is.
int downloaderNew(lua_State* L)
{
    const bool withHints = lua_gettop(L) >= 2;
    if (withHints) {
        if (!lua_istable(L, -1))
            return 0;
        const int hints = lua_gettop(L);
        // The push order fixes the indices in constructDownloader: with the userdata on top at -1,
        // the count is at -4, the timeout at -3 and the suffix at -2.
        lua_getfield(L, hints, "countOfMaxProcessingTasks");
        lua_getfield(L, hints, "timeoutInSeconds");
        lua_getfield(L, hints, "tempFileNameSuffix");
    }
    auto* box = static_cast<DownloaderBox*>(lua_newuserdata(L, sizeof(DownloaderBox)));
    // The memory from lua_newuserdata is uninitialised, so the flag needs a value before anything
    // can read it.
    box->alive = false;
    constructDownloader(box, L, withHints);
    // The metatable comes after construction, so __gc can first run when the box holds a finished
    // downloader.
    luaL_getmetatable(L, kDownloaderType);
    lua_setmetatable(L, -2);
    // The callbacks' table: collected with the userdata, even when a
    // callback captures it.
    lua_newtable(L);
    // A new userdata starts with the environment of the C function that made it. Without a table
    // of its own, two downloaders would overwrite each other's callbacks.
    lua_setfenv(L, -2);
    lua_getfield(L, LUA_REGISTRYINDEX, kDownloaderBoxes);
    lua_pushlightuserdata(L, box);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 1;
}

// The strings are kept out of the caller, whose luaL_checkudata may leave through a Lua error and
// skip C++ destructors. A missing identifier becomes "".
int downloaderCreateDataTaskBody(lua_State* L, Downloader* downloader)
{
    const std::string url = textArgument(L, 2);
    const std::string identifier = textArgument(L, 3);
    pushTaskOrNil(L, downloader->createDownloadDataTask(url, identifier));
    return 1;
}

// Returns nothing when the URL is missing or the downloader has been destroyed; a task that could
// not be created gives nil instead.
int downloaderCreateDataTask(lua_State* L)
{
    Downloader* downloader = checkDownloader(L);
    if (lua_gettop(L) < 2 || !downloader)
        return 0;
    return downloaderCreateDataTaskBody(L, downloader);
}

int downloaderCreateFileTaskBody(lua_State* L, Downloader* downloader)
{
    const std::string url = textArgument(L, 2);
    const std::string storagePath = textArgument(L, 3);
    const std::string identifier = textArgument(L, 4);
    pushTaskOrNil(L, downloader->createDownloadFileTask(url, storagePath, identifier));
    return 1;
}

// The URL and the storage path are required, the identifier in slot 4 is optional.
int downloaderCreateFileTask(lua_State* L)
{
    Downloader* downloader = checkDownloader(L);
    if (lua_gettop(L) < 3 || !downloader)
        return 0;
    return downloaderCreateFileTaskBody(L, downloader);
}

// Runs for the garbage collector and for a script that calls __gc itself. The flag makes a second
// run skip the destructor.
int downloaderCollect(lua_State* L)
{
    auto* box = static_cast<DownloaderBox*>(luaL_checkudata(L, 1, kDownloaderType));
    if (box->alive) {
        box->alive = false;
        reinterpret_cast<Downloader*>(box->storage)->~Downloader();
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kDownloaderBoxes);
    if (lua_istable(L, -1)) {
        // After an explicit __gc the userdata can still be reachable, and its weak entry would
        // stay; removing it makes pushCallback fail for this address.
        lua_pushlightuserdata(L, box);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return 0;
}

int downloaderToString(lua_State* L)
{
    lua_pushliteral(L, "[cc.Downloader]");
    return 1;
}

// Methods and metamethods share one table because the metatable is its own __index, which is also
// why a script can reach __gc as a method.
const luaL_Reg kDownloaderMethods[] = {
    {"createDownloadDataTask", downloaderCreateDataTask},
    {"createDownloadFileTask", downloaderCreateFileTask},
    {kOnFileTaskSuccess, downloaderSetCallback<kOnFileTaskSuccess>},
    {kOnTaskProgress, downloaderSetCallback<kOnTaskProgress>},
    {kOnTaskError, downloaderSetCallback<kOnTaskError>},
    {"__gc", downloaderCollect},
    {"__tostring", downloaderToString},
    {nullptr, nullptr},
};

const luaL_Reg kDownloaderModule[] = {
    {"new", downloaderNew},
    {nullptr, nullptr},
};

} // namespace

int lua_register_downloader(lua_State* L)
{
    // lua_pushthread returns 1 for the main thread only. From a coroutine nothing is stored, and
    // mainStateOf then uses the thread that sets the callback.
    if (lua_pushthread(L)) {
        lua_setfield(L, LUA_REGISTRYINDEX, kDownloaderMainState);
    } else {
        lua_pop(L, 1);
    }
    // The first table maps addresses to userdata, the second is its metatable. Mode "v" keeps the
    // entries from holding the userdata alive.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kDownloaderBoxes);
    luaL_newmetatable(L, kDownloaderType);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    luahold_register(L, nullptr, kDownloaderMethods);
    lua_pop(L, 1);
    luahold_register(L, kDownloaderType, kDownloaderModule);
    lua_pop(L, 1);
    return 0;
}

} // namespace veved2d
