#pragma once

// The call-function action that runs a Lua function: created by
// cc.CallFunc:create, its handler id kept by the handler manager under the
// call-func type.

#include "engine/scene2d/effects/InstantActions.h"

#include <functional>

namespace veved2d {

class Node;

class LuaCallFunc : public CallFuncN {
public:
    // Receives this action and its target node.
    using LuaCallback = std::function<void(void* action, Node* target)>;

    LuaCallFunc() = default;

    // Stores the callback; true.
    bool initWithLuaCallback(const LuaCallback& callback);

    // The Lua callback when one is set, otherwise the plain call-func's call.
    void execute() override;

private:
    LuaCallback _functionLua;
};

} // namespace veved2d
