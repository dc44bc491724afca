#pragma once

// A Lua function's handler id kept by an engine callback (a std::function
// the engine copies freely): every copy shares one holder, and the id is
// released with the last copy, through the script engine installed then.
// Calls go to the Lua engine installed at the time of the call; while none
// is installed nothing runs.
//
//   auto holder = binder::shareHandler(toluafixRegisterFunction(L, 2));
//   timeline->setLastFrameCallFunc([holder] { holder->call(); });

#include <lua.hpp>

#include <memory>

namespace veved2d {

class LuaStack;

namespace binder {

class SharedHandler {
public:
    explicit SharedHandler(int handler) : _handler(handler) {}
    ~SharedHandler();
    SharedHandler(const SharedHandler&) = delete;
    SharedHandler& operator=(const SharedHandler&) = delete;

    int handler() const { return _handler; }

    // The stack of the Lua engine installed as the script engine now, or
    // null: push the call's arguments there, then call(stack, n).
    static LuaStack* installedStack();

    // Calls the function with the numArgs values pushed on the stack (which
    // is emptied afterwards); the call's result, 0 when nothing ran.
    int call(LuaStack* stack, int numArgs) const;
    // Calls it without arguments on the installed engine.
    int call() const;

private:
    int _handler;
};

using HandlerRef = std::shared_ptr<const SharedHandler>;

// The holder of a registered id; null for 0 (no function).
HandlerRef shareHandler(int handler);

} // namespace binder
} // namespace veved2d
