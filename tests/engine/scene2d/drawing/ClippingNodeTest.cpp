/*
 * Checks the order in which a clipping node passes lifecycle events to its child and its stencil,
 * without a window or a GL context. Each test installs a recording script engine, builds the three
 * nodes, calls the hooks by hand and compares the recorded events.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/scene2d/drawing/ClippingNode.h"
#include "tests/engine/scene2d/nodes/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veved2d {
namespace {

using scene2d_test::NodeEventScriptEngine;

class ClippingNodeLifecycleTest : public ::testing::Test {
protected:
    void TearDown() override { ScriptEngineRegistry::getInstance()->removeScriptEngine(); }

    // Made after the engine is installed, so they take its script kind.
    void makeNodes()
    {
        stencil = Node::create();
        stencil->setName("s");
        child = Node::create();
        child->setName("c");
        clip = ClippingNode::create(stencil);
        clip->setName("p");
        clip->addChild(child);
    }

    NodeEventScriptEngine* installEngine(int kind)
    {
        auto* engine = new NodeEventScriptEngine(kind);
        ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        return engine;
    }

    // As a member it is destroyed after TearDown has removed the script engine.
    AutoreleasePool pool;
    Node* stencil = nullptr;
    Node* child = nullptr;
    ClippingNode* clip = nullptr;
};

TEST_F(ClippingNodeLifecycleTest, TheStencilEntersAfterTheNodeAndExitsBeforeIt)
{
    NodeEventScriptEngine* engine = installEngine(kScriptKindLua);
    makeNodes();
    clip->onEnter();
    clip->onEnterTransitionDidFinish();
    clip->onExitTransitionDidStart();
    clip->onExit();
    // Each entry is a node's name and the event's number: 0 for onEnter, 2 for its transition
    // finishing, 3 for the exit transition starting, 1 for onExit. The child precedes its parent,
    // and the stencil is last going in and first going out.
    EXPECT_EQ(engine->events, (std::vector<std::string>{"c:0", "p:0", "s:0", "c:2", "p:2", "s:2", "s:3", "c:3",
                                  "p:3", "s:1", "c:1", "p:1"}));
    EXPECT_FALSE(stencil->isRunning());
}

TEST_F(ClippingNodeLifecycleTest, AHandledScriptObjectEventStopsTheHookBeforeTheStencil)
{
    NodeEventScriptEngine* engine = installEngine(kScriptKindProxy);
    makeNodes();
    engine->handled = true;
    clip->onEnter();
    // Neither the child nor the stencil reports anything, as the node's hook ends once its own
    // event is handled.
    EXPECT_EQ(engine->events, (std::vector<std::string>{"p:0"}));
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_FALSE(child->isRunning());
}

} // namespace
} // namespace veved2d
