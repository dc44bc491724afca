/*
 * Checks that an action calls its Lua callback with itself and its current target, which is null
 * until one is set.
 */
#include "scripting/lua-engine/LuaCallFunc.h"

#include "engine/scene2d/nodes/Node.h"

#include <gtest/gtest.h>

namespace luacallfunc_test {

TEST(LuaCallFunc, ExecuteCallsTheLuaCallbackWithActionAndTarget)
{
    auto* action = new veved2d::LuaCallFunc();
    action->execute(); // no callback yet: the plain call does nothing
    void* seenAction = nullptr;
    // The non-null start value proves that the first run with a callback really writes null.
    veved2d::Node* seenTarget = reinterpret_cast<veved2d::Node*>(1);
    EXPECT_TRUE(action->initWithLuaCallback([&](void* a, veved2d::Node* t) {
        seenAction = a;
        seenTarget = t;
    }));
    action->execute();
    EXPECT_EQ(action, seenAction);
    EXPECT_EQ(nullptr, seenTarget);

    veved2d::Node* node = veved2d::Node::create();
    node->retain();
    action->setTarget(node);
    action->execute();
    EXPECT_EQ(node, seenTarget);
    action->release();
    node->release();
}

} // namespace luacallfunc_test
