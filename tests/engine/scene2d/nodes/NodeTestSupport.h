#pragma once

#include "engine/base/script/ScriptSupport.h"
#include "engine/scene2d/nodes/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace veved2d {
namespace scene2d_test {

// Appends its name to a shared log whenever it draws; keeps the flags it
// was drawn with.
class DrawLogNode : public Node {
public:
    static DrawLogNode* create(const std::string& name, std::vector<std::string>* drawLog)
    {
        auto* node = new DrawLogNode();
        node->init();
        node->setName(name);
        node->_drawLog = drawLog;
        node->autorelease();
        return node;
    }

    void draw(Renderer*, const Mat4&, std::uint32_t flags) override
    {
        lastFlags = flags;
        if (_drawLog)
            _drawLog->push_back(getName());
    }

    std::uint32_t lastFlags = 0;

private:
    std::vector<std::string>* _drawLog = nullptr;
};

// Logs "name{" and "name}" around its visit and "~name" when destroyed,
// and runs its actions at the start of its visit and in its draw (which
// may free it). Made with a reference count of 1 and not autoreleased.
template <class Base>
class LifeLogNode : public Base {
public:
    using Action = std::function<void(LifeLogNode*)>;

    static LifeLogNode* make(const std::string& name, std::vector<std::string>* log)
    {
        auto* node = new LifeLogNode();
        node->init();
        node->setName(name);
        node->_log = log;
        return node;
    }

    ~LifeLogNode() override { _log->push_back("~" + this->getName()); }

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override
    {
        // Nothing of this node is read after the visit.
        std::vector<std::string>* log = _log;
        const std::string name = this->getName();
        log->push_back(name + "{");
        run(onVisit);
        Base::visit(renderer, parentTransform, parentFlags);
        log->push_back(name + "}");
    }

    void draw(Renderer*, const Mat4&, std::uint32_t) override { run(onDraw); }

    Action onVisit;
    Action onDraw;

private:
    // Runs a copy: the action may destroy this node and its own copy.
    void run(const Action& action)
    {
        if (Action copy = action)
            copy(this);
    }

    std::vector<std::string>* _log = nullptr;
};

// One child list of a running parent, for removal tests.
struct ChildList {
    std::function<void(Node*)> add;
    std::function<void(Node*)> remove;
    std::function<void()> removeAll;
    std::function<ssize_t()> size;
    std::function<Node*(ssize_t)> at;
};

// Exit hooks that remove a sibling while a child is removed (b's hook
// removes a) and while all are (c's hook removes d, e's hook removes c,
// which has gone already): the right children go and every child exits
// once. The children come from Node::create.
inline void expectRemovalSurvivesSiblingRemovingHooks(const ChildList& list)
{
    std::vector<std::string> exits;
    const auto addLogged = [&](const std::string& name) {
        Node* child = Node::create();
        child->setOnExitCallback([&exits, name] { exits.push_back(name); });
        list.add(child);
        return child;
    };
    const auto removingOnExit = [&](Node* child, const std::string& name, Node* sibling) {
        child->setOnExitCallback([&exits, &list, name, sibling] {
            exits.push_back(name);
            list.remove(sibling);
        });
    };
    Node* a = addLogged("a");
    Node* b = addLogged("b");
    Node* c = addLogged("c");
    removingOnExit(b, "b", a);
    list.remove(b);
    EXPECT_EQ(exits, (std::vector<std::string>{"b", "a"}));
    ASSERT_EQ(list.size(), 1) << "b is gone, not the child after it";
    EXPECT_EQ(list.at(0), c);

    exits.clear();
    Node* d = addLogged("d");
    Node* e = addLogged("e");
    removingOnExit(c, "c", d);
    removingOnExit(e, "e", c);
    list.removeAll();
    EXPECT_EQ(exits, (std::vector<std::string>{"c", "d", "e"})) << "every child exits once";
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(e->getParent(), nullptr);
}

// Records the node events it is sent as "<node name>:<action>".
class NodeEventScriptEngine : public ScriptEngineProtocol {
public:
    explicit NodeEventScriptEngine(int kind)
        : _kind(kind)
    {
    }

    int getScriptKind() override { return _kind; }
    int runString(const char*) override { return 0; }
    int runScriptFile(const char*) override { return 0; }
    int callGlobalFunction(const char*) override { return 0; }
    bool raiseAssert(const char*) override { return false; }
    bool parseConfig(ConfigType, const std::string&) override { return false; }
    void releaseScriptHandler(int handler) override { releasedHandlers.push_back(handler); }

    int sendScriptEvent(ScriptEvent* event) override
    {
        if (event->type == kScriptNodeEvent) {
            auto* data = static_cast<NodeEventScriptData*>(event->data);
            events.push_back(data->node->getName() + ":" + std::to_string(*data->action));
        } else {
            events.push_back("kind" + std::to_string(static_cast<int>(event->type)));
        }
        return handled ? 1 : 0;
    }

    std::vector<std::string> events;
    std::vector<int> releasedHandlers;
    bool handled = false;

private:
    int _kind;
};

} // namespace scene2d_test
} // namespace veved2d
