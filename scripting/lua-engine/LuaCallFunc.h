#pragma once

// The call-function action that runs a Lua function: created by
// cc.CallFunc:create, its handler id kept by the handler manager under the
// call-func type.

#include "engine/scene2d/actions/InstantActions.h"

#include <functional>

namespace veved2d {

class Node;

class LuaCallFunc : public CallFuncN {
public:
    // Receives this action and its target node.
    using LuaCallback = std::function<void(void* action, Node* target)>;

    LuaCallFunc() = default;
    // Releases every handler stored for it (a clone never pushed to Lua
    // has no Lua id that would do it).
    ~LuaCallFunc() override;

    // Stores the callback; true.
    bool initWithLuaCallback(const LuaCallback& callback);

    // The Lua callback when one is set, otherwise the plain call-func's call.
    void execute() override;

    // A new autoreleased action with the same callback and a renewed
    // handler id under the call-func type; null when this one has none.
    LuaCallFunc* clone() const override;

private:
    LuaCallback _functionLua;
};

} // namespace veved2d
