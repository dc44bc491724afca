/*
 * Checks how a program state finds who supplies its automatic uniforms. Bindings given before a
 * node is bound are only stored; binding the node offers them to the living resolvers, in the
 * order they were created, until one accepts. The resolvers here write each offer to a shared log,
 * from which the test reads who was asked and when.
 */
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/scene2d/nodes/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using veved2d::GLProgramState;
using veved2d::Node;

// Records what it is offered; handles the bindings named in `handles`.
class RecordingResolver : public GLProgramState::AutoBindingResolver {
public:
    RecordingResolver(std::vector<std::string>* log, std::string tag, std::string handles)
        : _log(log)
        , _tag(std::move(tag))
        , _handles(std::move(handles))
    {
    }

    // Logs the offer before deciding, so refusals show up too.
    bool resolveAutoBinding(GLProgramState*, Node* node, const std::string& uniformName,
                            const std::string& autoBinding) override
    {
        _log->push_back(_tag + ":" + uniformName + "=" + autoBinding + (node ? "@node" : ""));
        return autoBinding == _handles;
    }

private:
    // Borrowed: the log must outlive the resolver.
    std::vector<std::string>* _log;
    std::string _tag;
    std::string _handles;
};

TEST(GLProgramStateAutoBinding, ResolversAreAskedInOrderOnceANodeIsBound)
{
    std::vector<std::string> log;
    auto* state = new GLProgramState();
    // The state keeps the node weak: a real one, kept here.
    Node* node = Node::create();
    node->retain();
    {
        // No call registers the resolvers: constructing them is enough. The enclosing block ends
        // their lives before the last check.
        RecordingResolver first(&log, "first", "WORLD");
        RecordingResolver second(&log, "second", "TIME");

        state->setParameterAutoBinding("u_time", "TIME");
        EXPECT_TRUE(log.empty()) << "stored only while no node is bound";

        state->setNodeBinding(node);
        EXPECT_EQ(log, (std::vector<std::string>{"first:u_time=TIME@node", "second:u_time=TIME@node"}));

        log.clear();
        state->setParameterAutoBinding("u_world", "WORLD");
        EXPECT_EQ(log, (std::vector<std::string>{"first:u_world=WORLD@node"})) << "the first taker ends the search";

        GLProgramState* copy = state->clone();
        // A clone carries the bindings over but starts without a node.
        EXPECT_EQ(copy->getNodeBinding(), nullptr);
        EXPECT_EQ(copy->getAutoBindings(), state->getAutoBindings());
    }
    // Resolvers leave the registry when they go.
    log.clear();
    state->setNodeBinding(node);
    EXPECT_TRUE(log.empty());
    state->release();
    node->release();
}

} // namespace
