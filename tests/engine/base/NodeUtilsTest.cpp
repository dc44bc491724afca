/*
 * Checks the node helpers on small trees built by hand: the search for a child by name or tag, the
 * path query, and the box joined over a subtree. The expected results come from where each node
 * sits in its tree.
 */
#include "engine/base/Utils.h"
#include "engine/scene2d/nodes/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veved2d {
namespace {

Node* namedNode(const std::string& name, int tag = -1)
{
    Node* node = Node::create();
    node->setName(name);
    node->setTag(tag);
    return node;
}

TEST(NodeUtilsTest, FindChildLooksAtAllDirectChildrenBeforeDescending)
{
    Node* root = namedNode("root");
    Node* a = namedNode("a", 1);
    Node* b = namedNode("b", 2);
    // Shares name and tag with b but sits below a, the first child. A depth-first walk would meet
    // it before b, so getting b back proves the order of the search.
    Node* deepTwin = namedNode("b", 2);
    Node* deep = namedNode("deep", 3);
    root->addChild(a);
    root->addChild(b);
    a->addChild(deepTwin);
    deepTwin->addChild(deep);

    EXPECT_EQ(utils::findChild(root, "b"), b);
    EXPECT_EQ(utils::findChild(root, 2), b);
    EXPECT_EQ(utils::findChild(root, "deep"), deep);
    EXPECT_EQ(utils::findChild(root, 3), deep);
    EXPECT_EQ(utils::findChild(root, "none"), nullptr);
    EXPECT_EQ(utils::findChild(root, ""), nullptr);
    // -1 is the tag namedNode gives by default, and root carries it here.
    EXPECT_EQ(utils::findChild(root, -1), nullptr);
    EXPECT_EQ(utils::findChild(nullptr, "a"), nullptr);

    const std::vector<Node*> found = utils::findChildren(*root, "//b");
    ASSERT_EQ(found.size(), 2u);
    // The order of the matches is left open.
    EXPECT_TRUE((found[0] == b && found[1] == deepTwin) || (found[0] == deepTwin && found[1] == b));
    EXPECT_EQ(utils::findChildren(*root, "a").size(), 1u);
}

TEST(NodeUtilsTest, CascadeBoundingBoxJoinsVisibleContentInWorldSpace)
{
    Node* root = Node::create();
    EXPECT_TRUE(utils::getCascadeBoundingBox(root).equals(Rect::ZERO));

    root->setPosition(10, 20);
    root->setContentSize(Size(5, 5));
    Node* child = Node::create();
    child->setPosition(100, 0);
    child->setContentSize(Size(10, 30));
    child->setScale(2.0f);
    root->addChild(child);
    Node* hidden = Node::create();
    hidden->setContentSize(Size(500, 500));
    hidden->setVisible(false);
    root->addChild(hidden);
    // Content of an invisible node's subtree does not count either.
    Node* underHidden = Node::create();
    underHidden->setContentSize(Size(900, 900));
    hidden->addChild(underHidden);

    // The child spans x from 10 + 100 = 110 to 110 + 10 * 2 = 130 and y from 20 to 20 + 30 * 2 =
    // 80. Root covers 10 to 15 and 20 to 25, so it sets the minimum corner.
    const Rect box = utils::getCascadeBoundingBox(root);
    EXPECT_FLOAT_EQ(box.getMinX(), 10.0f);
    EXPECT_FLOAT_EQ(box.getMinY(), 20.0f);
    EXPECT_FLOAT_EQ(box.getMaxX(), 130.0f);
    EXPECT_FLOAT_EQ(box.getMaxY(), 80.0f);
}

} // namespace
} // namespace veved2d
