// cc.Console: commands whose handler is a Lua function, sends to clients
// and waits.

#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/cc/CcManual.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include "engine/base/console/Console.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Value.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace veved2d {

namespace {

// A missing key gives an empty string, so a command table without "help" still makes a command.
// The lookup uses find because operator[] would insert the key and cannot be used on a const map.
std::string consoleMapText(const ValueMap& map, const char* key)
{
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second.asString();
}

// Runs on the console's listener thread: the Lua handler is called on the
// main thread, from the scheduler that was current when the command was
// added (kept alive by the command). The listener's copy of the command may
// be the last one: its release is then handed to the main thread.
Console::Command::Callback consoleCommandCallback(int handler)
{
    // This part runs at once, inside addCommand, so the thread id taken below is that of the
    // thread running Lua. Only the returned lambda runs on the listener thread.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->retain();
    const std::thread::id mainThread = std::this_thread::get_id();
    // The deleter gives back the single retain made above. All copies of the returned lambda share
    // this one pointer, so however often the command is copied, release happens once, after the
    // last copy is gone.
    std::shared_ptr<Scheduler> keep(scheduler, [mainThread](Scheduler* s) {
        if (std::this_thread::get_id() == mainThread)
            s->release();
        else
            s->performFunctionInVevedThread([s] { s->release(); });
    });
    // The text is captured by value in the inner lambda, because the listener's string may be gone
    // by the time the main thread runs it.
    return [handler, keep](int fd, const std::string& args) {
        keep->performFunctionInVevedThread([handler, fd, args] {
            LuaEngine* engine = LuaEngine::peekInstance();
            if (!engine)
                return;
            // The Lua function receives the client's descriptor first and the argument text
            // second; the 2 passed to callHandler is that argument count.
            LuaStack* stack = engine->getLuaStack();
            stack->pushInteger(fd);
            stack->pushStringWithLength(args.data(), args.size());
            stack->callHandler(handler, 2);
        });
    };
}

// Expects a table with "name" and "help" and then a function, and returns the console itself, so
// calls can be chained.
int lua_veved2er_Console_addCommand(lua_State* L)
{
    auto* console = luaManualSelf<Console>(L, "cc.Console");
    if (!console)
        return luaerr_invalid_self(L, "addCommand");
    // The receiver sits at index 1 and is not counted, so the real arguments start at index 2.
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaerr_count(L, LuaErrorText::CountOverloaded, "cc.Console:addCommand", argc, 2);
    {
        ValueMap map;
        if (luaconv_to_value_map(L, 2, &map, "cc.Console:addCommand")) {
            // Reached only after the table has converted, so a bad table leaves no handler
            // registered. The same handler number goes to the handler manager, tied to this
            // console, and into the command's callback.
            const int handler = toluafixRegisterFunction(L, 3);
            ScriptHandlerMgr::getInstance()->registerCustomScriptHandler(console, handler);
            console->addCommand(Console::Command(consoleMapText(map, "name"), consoleMapText(map, "help"),
                                                 consoleCommandCallback(handler)));
        }
    }
    // Drops the arguments so that the console at index 1 is on top and becomes the one result,
    // also when the table did not convert.
    lua_settop(L, 1);
    return 1;
}

// Takes a client descriptor and a string, and gives Lua no result: a failed send shows up only in
// the log.
int lua_veved2er_Console_send(lua_State* L)
{
    auto* console = luaManualSelf<Console>(L, "cc.Console");
    if (!console)
        return luaerr_invalid_self(L, "send");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaerr_count(L, LuaErrorText::CountOverloaded, "cc.Console:send", argc, 2);
    int fd = 0;
    std::string bytes;
    // The conditions run left to right, so nothing is sent unless both arguments convert, and the
    // message below is logged only for a send that returned a negative value. The size travels
    // with the bytes, so the text need not end at a zero byte.
    if (luaconv_to_int32(L, 2, &fd, "cc.Console:send") && luaconv_to_std_string(L, 3, &bytes, "cc.Console:send")
        && console->sendToClient(fd, bytes.data(), bytes.size()) < 0)
        log("cc.Console:send: %d is not a connected client", fd);
    return 0;
}

// In seconds. The check refuses only larger values: 60 is still waited, as 60000 ms, and 61 is
// refused.
constexpr int kLongestConsoleWait = 60;

int lua_veved2er_Console_wait(lua_State* L)
{
    auto* console = luaManualSelf<Console>(L, "cc.Console");
    if (!console)
        return luaerr_invalid_self(L, "wait");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountOverloaded, "cc.Console:wait", argc, 1);
    // If the argument does not convert, the function returns without waiting and without a result.
    int seconds = 0;
    if (!luaconv_to_int32(L, 2, &seconds, "cc.Console:wait"))
        return 0;
    // The frame stops while it waits: longer than a minute is refused.
    if (seconds > kLongestConsoleWait) {
        log("cc.Console:wait: %d s is longer than %d s, not waited", seconds, kLongestConsoleWait);
        return 0;
    }
    // Negative returns at once.
    const int32_t millis = static_cast<int32_t>(static_cast<uint32_t>(seconds) * 1000u);
    if (millis > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(millis));
    return 0;
}

} // namespace

// The table maps Lua method names to the functions above and ends with a null pair, which marks
// its end in place of a count. New entries go before that pair.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualConsoleFunctions) = {
    {"addCommand", lua_veved2er_Console_addCommand},
    {"send", lua_veved2er_Console_send},
    {"wait", lua_veved2er_Console_wait},
    {nullptr, nullptr},
};

} // namespace veved2d
