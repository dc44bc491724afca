/*
 * Tests how a node holds its components, passes them its enter, exit and update calls, and treats
 * a physics body as one of them. CountingComponent tallies each hook in the fixture's map, which
 * the tests compare with expected counts. No scene is run: the tests call onEnter and onExit
 * themselves and tick the director's scheduler by hand.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/scene2d/nodes/Component.h"
#include "engine/scene2d/nodes/Node.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace veved2d {
namespace {

// Counts its hooks in a shared log keyed by "<name>:<hook>".
class CountingComponent : public Component {
public:
    // Returns an autoreleased component, so one that a node refuses is still freed by the pool.
    // The name is set before the component is handed out because nodes look components up by it.
    // Both log and destroyed must outlive the component; destroyed may be null.
    static CountingComponent* create(const std::string& name, std::map<std::string, int>* log, bool* destroyed = nullptr)
    {
        auto* component = new CountingComponent();
        component->init();
        component->setName(name);
        component->_log = log;
        component->_destroyed = destroyed;
        component->autorelease();
        return component;
    }
    ~CountingComponent() override
    {
        if (_destroyed)
            *_destroyed = true;
    }
    // Indexing the map creates a missing entry at 0, so a hook that never ran has no key at all.
    // Comparing whole maps therefore also proves which hooks did not run.
    void update(float) override { ++(*_log)[getName() + ":update"]; }
    void onEnter() override { ++(*_log)[getName() + ":enter"]; }
    void onExit() override { ++(*_log)[getName() + ":exit"]; }
    void onAdd() override { ++(*_log)[getName() + ":add"]; }
    void onRemove() override { ++(*_log)[getName() + ":remove"]; }

private:
    std::map<std::string, int>* _log = nullptr;
    bool* _destroyed = nullptr;
};

class ComponentTest : public ::testing::Test {
protected:
    // The log outlives the pool: components still write to it when the
    // pool releases their node.
    std::map<std::string, int> log;
    AutoreleasePool pool;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
};

TEST_F(ComponentTest, ComponentsFollowTheNode)
{
    Node* node = Node::create();
    EXPECT_EQ(node->getComponent("a"), nullptr);
    auto* a = CountingComponent::create("a", &log);
    auto* b = CountingComponent::create("b", &log);
    EXPECT_TRUE(node->addComponent(a));
    EXPECT_TRUE(node->addComponent(b));
    EXPECT_EQ(a->getOwner(), node);
    EXPECT_EQ(node->getComponent("b"), b);

    // A second component of the same name is refused.
    EXPECT_FALSE(node->addComponent(CountingComponent::create("a", &log)));
    EXPECT_EQ(node->getComponent("a"), a);

    // The test never calls scheduleUpdate; adding components is enough for the scheduler's ticks
    // to reach them.
    node->onEnter();
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    node->onExit();
    // "a:add" stays at 1 although a second "a" was offered, and there is no remove entry because
    // both components are still attached.
    EXPECT_EQ(log, (std::map<std::string, int>{{"a:add", 1}, {"b:add", 1}, {"a:enter", 1}, {"b:enter", 1},
                       {"a:update", 2}, {"b:update", 2}, {"a:exit", 1}, {"b:exit", 1}}));
}

TEST_F(ComponentTest, RemovedComponentIsReleased)
{
    Node* node = Node::create();
    bool destroyed = false;
    {
        // The inner pool drops its reference at the end of this block, which leaves the node as
        // the only owner. That is why the component survives here and is destroyed as soon as it
        // is removed.
        AutoreleasePool inner;
        node->addComponent(CountingComponent::create("gone", &log, &destroyed));
    }
    EXPECT_FALSE(destroyed);
    EXPECT_FALSE(node->removeComponent("other"));
    EXPECT_TRUE(node->removeComponent("gone"));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log["gone:remove"], 1);
    EXPECT_FALSE(Node::create()->removeComponent("gone"));
}

TEST_F(ComponentTest, RemoveAllStopsTheNodeUpdate)
{
    // Counts the node's own updates and still runs the base update.
    struct UpdateCounter : Node {
        void update(float delta) override
        {
            ++updates;
            Node::update(delta);
        }
        int updates = 0;
    };
    // Built by hand because Node::create would give a plain Node; init and autorelease follow.
    auto* node = new UpdateCounter();
    node->init();
    node->autorelease();
    auto* component = CountingComponent::create("c", &log);
    node->addComponent(component);
    node->scheduleUpdate();
    node->onEnter();
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates, 1);

    // The node asked for updates itself, yet removing all components stops them too: the counter
    // stays at 1 after the next tick. The component can still be read because the fixture's pool
    // holds a reference.
    node->removeAllComponents();
    EXPECT_EQ(component->getOwner(), nullptr);
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates, 1);
    node->onExit();
}

TEST_F(ComponentTest, PhysicsBodyIsTheNodesOneBodyComponent)
{
    Node* node = Node::create();
    EXPECT_EQ(node->getPhysicsBody(), nullptr);
    // The fixture's pool keeps both bodies alive, so they can be inspected and attached again
    // after a node lets go of them.
    PhysicsBody* first = PhysicsBody::create();
    PhysicsBody* second = PhysicsBody::create();
    node->setPhysicsBody(first);
    EXPECT_EQ(node->getPhysicsBody(), first);
    EXPECT_EQ(first->getOwner(), node);
    EXPECT_EQ(node->getComponent(PhysicsBody::COMPONENT_NAME), first);

    // the same body again stays on (removing it first would free it)
    first->retain();
    // Taken after the extra retain, so an equal count afterwards shows that setting the same body
    // neither adds nor drops a reference.
    const unsigned int count = first->getReferenceCount();
    node->setPhysicsBody(first);
    EXPECT_EQ(node->getPhysicsBody(), first);
    EXPECT_EQ(first->getReferenceCount(), count);
    first->release();

    // a new body replaces the old one
    node->setPhysicsBody(second);
    EXPECT_EQ(node->getPhysicsBody(), second);
    EXPECT_EQ(first->getOwner(), nullptr);

    // a body held by another node is refused
    Node* other = Node::create();
    // The body still belongs to the first node, and the refused call leaves this one without any.
    other->setPhysicsBody(second);
    EXPECT_EQ(other->getPhysicsBody(), nullptr);

    // a plain component under the body's name is no body
    node->setPhysicsBody(nullptr);
    EXPECT_EQ(node->getPhysicsBody(), nullptr);
    EXPECT_EQ(second->getOwner(), nullptr);
    // The lookup has to check the component's type as well as its name, or this one would be
    // returned as a body.
    auto* impostor = CountingComponent::create(PhysicsBody::COMPONENT_NAME, &log);
    node->addComponent(impostor);
    EXPECT_EQ(node->getPhysicsBody(), nullptr);
    // Names are unique within a node, so the body cannot be attached and the component already
    // there stays.
    node->setPhysicsBody(first);
    EXPECT_EQ(node->getPhysicsBody(), nullptr) << "the name is taken";
    EXPECT_EQ(node->getComponent(PhysicsBody::COMPONENT_NAME), impostor);
}

} // namespace
} // namespace veved2d
