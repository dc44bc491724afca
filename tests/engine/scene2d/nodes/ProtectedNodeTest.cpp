/*
 * Checks a node that has a second, protected list of children beside the ordinary one. The tests
 * show that protected children are drawn, entered, exited and given inherited state with their
 * node, while the ordinary lookups, counts and removals pass them by. The last two tests remove
 * protected children at awkward moments: in their own draw, and from exit hooks.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/scene2d/nodes/ProtectedNode.h"
#include "tests/engine/scene2d/nodes/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veved2d {
namespace {

using scene2d_test::DrawLogNode;

// Writes "self" when it draws, which marks the node's own place between its two lists of children.
class LoggingProtectedNode : public ProtectedNode {
public:
    static LoggingProtectedNode* create(std::vector<std::string>* drawLog)
    {
        auto* node = new LoggingProtectedNode();
        node->init();
        // Has to be set before the first visit, as draw writes through the pointer without
        // checking it.
        node->_drawLog = drawLog;
        node->autorelease();
        return node;
    }
    void draw(Renderer*, const Mat4&, std::uint32_t) override { _drawLog->push_back("self"); }

private:
    std::vector<std::string>* _drawLog = nullptr;
};

class ProtectedNodeTest : public ::testing::Test {
protected:
    AutoreleasePool pool;
    std::vector<std::string> drawLog;
};

TEST_F(ProtectedNodeTest, DrawsInterleavedByZ)
{
    auto* node = LoggingProtectedNode::create(&drawLog);
    node->addChild(DrawLogNode::create("child0", &drawLog), 0);
    node->addChild(DrawLogNode::create("child-1", &drawLog), -1);
    node->addProtectedChild(DrawLogNode::create("prot0", &drawLog), 0);
    node->addProtectedChild(DrawLogNode::create("prot-1", &drawLog), -1);
    node->addProtectedChild(DrawLogNode::create("prot-2", &drawLog), -2);
    node->visit(nullptr, Mat4::IDENTITY, 0);
    // The lists are not merged by z: child-1 comes before prot-2 although its z is higher. Below 0
    // the ordinary children go first, from 0 on the protected ones do, so protected children stay
    // nearest to the node on both sides.
    EXPECT_EQ(drawLog, (std::vector<std::string>{"child-1", "prot-2", "prot-1", "self", "prot0", "child0"}));
    EXPECT_EQ(node->getChildrenCount(), 2);
}

TEST_F(ProtectedNodeTest, HiddenFromOrdinaryChildOperations)
{
    auto* node = ProtectedNode::create();
    Node* inner = Node::create();
    inner->setName("inner");
    node->addProtectedChild(inner, 0, 5);
    EXPECT_EQ(node->getChildByTag(5), nullptr);
    EXPECT_EQ(node->getChildByName("inner"), nullptr);
    EXPECT_EQ(node->getProtectedChildByTag(5), inner);
    EXPECT_EQ(inner->getParent(), node);

    // Clears the ordinary list only. The unknown tag 6 removes nothing either, so one protected
    // child is still there.
    node->removeAllChildren();
    node->removeProtectedChildByTag(6);
    EXPECT_EQ(node->getProtectedChildren().size(), 1);
    node->removeProtectedChildByTag(5);
    EXPECT_EQ(node->getProtectedChildren().size(), 0);
    EXPECT_EQ(inner->getParent(), nullptr);
}

TEST_F(ProtectedNodeTest, LifecycleAndInheritedState)
{
    auto* node = ProtectedNode::create();
    Node* early = Node::create();
    node->addProtectedChild(early);
    // There is no scene, so the test enters the node by hand. One child is added before and one
    // after, and both must end up running.
    node->onEnter();
    EXPECT_TRUE(early->isRunning());
    Node* late = Node::create();
    node->addProtectedChild(late);
    EXPECT_TRUE(late->isRunning());

    // The values are handed on to protected children when they are set on the node.
    node->setGlobalZOrder(3);
    node->setCameraMask(8);
    EXPECT_EQ(late->getGlobalZOrder(), 3);
    EXPECT_EQ(late->getCameraMask(), 8);
    node->onExit();
    EXPECT_FALSE(early->isRunning());
}

TEST_F(ProtectedNodeTest, OpacityReachesProtectedChildrenWithoutCascade)
{
    auto* node = ProtectedNode::create();
    Node* ordinary = Node::create();
    Node* inner = Node::create();
    node->addChild(ordinary);
    node->addProtectedChild(inner);
    // Cascading was never switched on, so the ordinary child keeps 255 while the protected one
    // follows its node.
    node->setOpacity(100);
    EXPECT_EQ(inner->getDisplayedOpacity(), 100);
    EXPECT_EQ(ordinary->getDisplayedOpacity(), 255);
}

TEST_F(ProtectedNodeTest, ProtectedChildRemovingItselfInItsDrawLivesUntilItsVisitEnds)
{
    using LifeLog = scene2d_test::LifeLogNode<ProtectedNode>;
    std::vector<std::string> log;
    LifeLog* root = LifeLog::make("root", &log);
    LifeLog* inner = LifeLog::make("inner", &log);
    root->addProtectedChild(inner);
    // From here the parent holds the one reference, so the removal in the draw would destroy the
    // node in the middle of its visit if the visit did not keep it.
    inner->release();
    inner->onDraw = [](LifeLog* self) {
        // The cast holds because the parent was made as a LifeLogNode<ProtectedNode> above;
        // getParent returns a plain Node.
        static_cast<ProtectedNode*>(self->getParent())->removeProtectedChild(self, true);
    };
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"root{", "inner{", "inner}", "~inner", "root}"}));
    EXPECT_EQ(root->getProtectedChildren().size(), 0);
    root->release();
}

TEST_F(ProtectedNodeTest, RemovalSurvivesExitHooksThatRemoveSiblings)
{
    auto* node = ProtectedNode::create();
    // The node must be running, since its children get an exit call on removal only then.
    node->onEnter();
    // The shared check knows nothing of protected children. It works through these five functions:
    // add, remove one, remove all, count, and read by index.
    scene2d_test::expectRemovalSurvivesSiblingRemovingHooks(
        {[node](Node* child) { node->addProtectedChild(child); },
         [node](Node* child) { node->removeProtectedChild(child, true); },
         [node] { node->removeAllProtectedChildren(); }, [node] { return node->getProtectedChildren().size(); },
         [node](ssize_t i) { return node->getProtectedChildren().at(i); }});
    node->onExit();
}

} // namespace
} // namespace veved2d
