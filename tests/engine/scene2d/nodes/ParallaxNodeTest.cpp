/*
 * Checks where a parallax node puts its children and how it keeps its own list of entries in step
 * with the child list. A child is placed at position * ratio - position + offset, first when it is
 * added and again in a visit that finds the node moved on the screen. Movement of an ancestor
 * counts too, which is why the tests visit from the root of a three-level tree.
 */
#include "engine/base/math/Mat4.h"
#include "engine/scene2d/nodes/ParallaxNode.h"

#include <gtest/gtest.h>

namespace {

using veved2d::Node;
using veved2d::ParallaxNode;
using veved2d::Vec2;

// A root holding a parent holding the parallax node, all at (0, 0).
class ParallaxNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = Node::create();
        // The fixture's own reference, given back in TearDown. The two nodes below are held by the
        // tree.
        root->retain();
        parent = Node::create();
        root->addChild(parent);
        parallax = ParallaxNode::create();
        parent->addChild(parallax);
    }

    void TearDown() override { root->release(); }

    void visit() { root->visit(nullptr, veved2d::Mat4::IDENTITY, 0); }

    // Counts the ratio and offset records, which are kept apart from the child list; the tests
    // compare both.
    int entries() const { return parallax->getParallaxArray()->num; }

    Node* root = nullptr;
    Node* parent = nullptr;
    ParallaxNode* parallax = nullptr;
};

TEST_F(ParallaxNodeTest, ChildrenArePlacedByTheirRatioAndOffset)
{
    struct Case {
        Vec2 ratio, offset, at;
    };
    // Second case with the node at (100, 40): 100 * 0.5 - 100 = -50 and 40 * 0.5 - 40 = -20.
    // Fourth: 100 * 2 - 100 + 5 = 105 and 40 * 0.5 - 40 + 5 = -15.
    const Case cases[] = {
        {{1, 1}, {0, 0}, {0, 0}},       // moves with the node
        {{0.5f, 0.5f}, {0, 0}, {-50, -20}},
        {{0, 0}, {10, 20}, {-90, -20}}, // stays on the screen
        {{2, 0.5f}, {5, 5}, {105, -15}},
    };
    parallax->setPosition(100, 40);
    std::vector<Node*> children;
    for (const Case& c : cases) {
        Node* child = Node::create();
        parallax->addChild(child, 0, c.ratio, c.offset);
        children.push_back(child);
    }
    ASSERT_EQ(entries(), 4);
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->getPosition(), cases[i].at) << "on adding, case " << i;

    // Absolute x ratio + offset on the screen.
    parallax->setPosition(0, 0);
    // Visiting at (0, 0) first makes the return to (100, 40) a movement, so the second visit has
    // to compute the positions anew instead of leaving those from adding.
    visit();
    parallax->setPosition(100, 40);
    visit();
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(children[i]->getPosition(), cases[i].at) << "after a visit, case " << i;
        // Both ancestors are at the origin, so this sum is the place on the screen; the fourth
        // case gives (205, 25).
        const Vec2 world = parallax->getPosition() + children[i]->getPosition();
        EXPECT_EQ(world, Vec2(100 * cases[i].ratio.x + cases[i].offset.x, 40 * cases[i].ratio.y + cases[i].offset.y));
    }
}

TEST_F(ParallaxNodeTest, AMovingAncestorReachesTheChildrenAtTheNextVisit)
{
    Node* child = Node::create();
    parallax->addChild(child, 0, Vec2(0.5f, 0.5f), Vec2(0, 0));
    visit();
    parent->setPosition(40, 20);
    root->setPosition(10, 0);
    visit();
    // The ancestors add up to (50, 20), and half of that minus the whole is (-25, -10).
    EXPECT_EQ(child->getPosition(), Vec2(-25, -10));

    child->setPosition(3, 3);
    visit();
    EXPECT_EQ(child->getPosition(), Vec2(3, 3)) << "kept while nothing moves";
    parent->setPosition(0, 0);
    visit();
    // Only root's (10, 0) is left, so x is 5 - 10 = -5, and the position set by hand is
    // overwritten.
    EXPECT_EQ(child->getPosition(), Vec2(-5, 0));
}

// A visit places children when the position differs from the last one seen. At (-100, -100) the
// very first visit sees no difference, so the position set by hand survives.
TEST_F(ParallaxNodeTest, TheFirstVisitAtMinusOneHundredPlacesNothing)
{
    parallax->setPosition(-100, -100);
    Node* child = Node::create();
    parallax->addChild(child, 0, Vec2(0.5f, 0.5f), Vec2(0, 0));
    EXPECT_EQ(child->getPosition(), Vec2(50, 50));
    child->setPosition(1, 1);
    visit();
    EXPECT_EQ(child->getPosition(), Vec2(1, 1));
}

// An entry needs a ratio and an offset, so the inherited forms do nothing here, and neither does a
// null child.
TEST_F(ParallaxNodeTest, TheOtherAddChildFormsAddNothing)
{
    Node* child = Node::create();
    child->setName("layer");
    parallax->addChild(child);
    parallax->addChild(child, 1);
    parallax->addChild(child, 1, 7);
    parallax->addChild(child, 1, std::string("layer"));
    parallax->addChild(nullptr, 1, Vec2(1, 1), Vec2(0, 0));
    EXPECT_EQ(parallax->getChildrenCount(), 0);
    EXPECT_EQ(entries(), 0);

    parent->addChild(child);
    parallax->addChild(child, 1, Vec2(1, 1), Vec2(0, 0));
    EXPECT_EQ(entries(), 0) << "a child of another node gets no entry";
    EXPECT_EQ(child->getParent(), parent);
}

TEST_F(ParallaxNodeTest, RemovedChildrenLoseTheirEntries)
{
    Node* kept = Node::create();
    Node* removed = Node::create();
    Node* leaving = Node::create();
    leaving->setName("leaving");
    parallax->addChild(kept, 0, Vec2(0.5f, 0.5f), Vec2(0, 0));
    parallax->addChild(removed, 0, Vec2(0.5f, 0.5f), Vec2(0, 0));
    parallax->addChild(leaving, 0, Vec2(0.5f, 0.5f), Vec2(0, 0));
    EXPECT_EQ(parallax->getChildByName("leaving"), leaving) << "added under its own name";
    // Keeps the node alive after its removal, so that its position can be checked below.
    removed->retain();
    parallax->removeChild(removed, true);
    // Removal started by the child itself must drop the entry just as removeChild does.
    leaving->removeFromParent();
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(parallax->getChildrenCount(), 1);

    removed->setPosition(7, 7);
    parallax->setPosition(20, 0);
    visit();
    // 20 * 0.5 - 20 = -10.
    EXPECT_EQ(kept->getPosition(), Vec2(-10, 0));
    EXPECT_EQ(removed->getPosition(), Vec2(7, 7)) << "no longer placed";
    removed->release();

    parallax->removeAllChildren();
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(parallax->getChildrenCount(), 0);
}

} // namespace
