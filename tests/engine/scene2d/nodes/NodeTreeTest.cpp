/*
 * Builds small node trees and checks how they are drawn, reordered, searched and taken apart. The
 * drawing tests run one visit from the root and compare the names that the nodes wrote to a shared
 * log, so order and omissions show in a single list. The search tests start from a fixed tree and
 * collect the matches of a pattern. Where destruction matters, a test gives up its own reference
 * once the parent holds the node, so that removal from the tree would end the node's life unless
 * something else keeps it.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"
#include "tests/engine/scene2d/nodes/NodeTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veved2d {
namespace {

using scene2d_test::DrawLogNode;

class NodeTreeTest : public ::testing::Test {
protected:
    // The child gets a pointer to the fixture's log and is handed back, so a test can reorder it,
    // hide it or hang more nodes below it.
    DrawLogNode* add(Node* parent, const std::string& name, int z)
    {
        DrawLogNode* child = DrawLogNode::create(name, &drawLog);
        parent->addChild(child, z);
        return child;
    }

    // Clearing first makes the result cover one visit, and returning a copy keeps it unchanged by
    // later visits. The renderer passed down is null, so nodes in these trees must not use it when
    // they draw.
    std::vector<std::string> visitOrder(Node* root)
    {
        drawLog.clear();
        root->visit(nullptr, Mat4::IDENTITY, 0);
        return drawLog;
    }

    // Declared before drawLog and therefore destroyed after it: a node that the pool still holds
    // must not write to the log from its destructor.
    AutoreleasePool pool;
    std::vector<std::string> drawLog;
};

// Children below z 0 draw before their parent, the others after it, and equal z falls back to the
// order of adding.
TEST_F(NodeTreeTest, DrawOrderFollowsZThenArrival)
{
    DrawLogNode* root = DrawLogNode::create("root", &drawLog);
    add(root, "a0", 0);
    add(root, "m1", -1);
    add(root, "b0", 0);
    add(root, "p2", 2);
    add(root, "n1", -1);
    // The list keeps insertion order until the next sort.
    EXPECT_EQ(root->getChildren().at(1)->getName(), "m1");
    // m1 and n1 share z -1 and keep their order although a0, b0 and p2 were added around them; a0
    // and b0 at z 0 come after root, then p2 at z 2.
    EXPECT_EQ(visitOrder(root), (std::vector<std::string>{"m1", "n1", "root", "a0", "b0", "p2"}));
}

TEST_F(NodeTreeTest, ReorderAlwaysRenewsArrivalButSetLocalZOrderOnlyOnChange)
{
    DrawLogNode* root = DrawLogNode::create("root", &drawLog);
    DrawLogNode* a = add(root, "a", 0);
    add(root, "b", 0);
    // Sorts the list once, so the checks below start from a settled order.
    visitOrder(root);

    a->setLocalZOrder(0); // unchanged: keeps its arrival
    EXPECT_EQ(visitOrder(root), (std::vector<std::string>{"root", "a", "b"}));

    root->reorderChild(a, 0); // same z, but behind every sibling now
    EXPECT_EQ(visitOrder(root), (std::vector<std::string>{"root", "b", "a"}));

    // A real change of z: below 0, a moves in front of the parent itself and not just ahead of b.
    a->setLocalZOrder(-5);
    EXPECT_EQ(a->getZOrder(), -5);
    EXPECT_EQ(visitOrder(root), (std::vector<std::string>{"a", "root", "b"}));
}

TEST_F(NodeTreeTest, InvisibleNodeHidesSubtree)
{
    DrawLogNode* root = DrawLogNode::create("root", &drawLog);
    DrawLogNode* a = add(root, "a", 0);
    add(a, "a1", 0);
    add(root, "b", 0);
    // a1 stays visible in its own right; it is missing from the log because the visit of a stops
    // before reaching its children.
    a->setVisible(false);
    EXPECT_EQ(visitOrder(root), (std::vector<std::string>{"root", "b"}));
}

// Removes a sibling while it draws.
class RemovingNode : public Node {
public:
    // The pool takes over the reference from new, so a test that uses the node need not release
    // it.
    static RemovingNode* create()
    {
        auto* node = new RemovingNode();
        node->init();
        node->autorelease();
        return node;
    }
    void draw(Renderer*, const Mat4&, std::uint32_t) override
    {
        if (victim)
            victim->removeFromParent();
        // Makes the removal happen once. Without it a second visit would follow a pointer to a
        // node that may be destroyed by then.
        victim = nullptr;
    }
    // Borrowed without a reference: the node must still be alive when this one draws. Null means
    // that drawing does nothing.
    Node* victim = nullptr;
};

// The z values 0, 1 and 2 put the remover between its siblings, so the victim is taken out after
// the walk has started and before its own turn.
TEST_F(NodeTreeTest, ChildRemovedDuringVisitIsNotRead)
{
    DrawLogNode* root = DrawLogNode::create("root", &drawLog);
    add(root, "first", 0);
    RemovingNode* remover = RemovingNode::create();
    root->addChild(remover, 1);
    add(root, "last", 2);
    remover->victim = root->getChildByName("last");
    // The remover writes nothing to the log, which is why it is missing here although it was
    // visited; the count below still includes it next to first.
    EXPECT_EQ(visitOrder(root), (std::vector<std::string>{"root", "first"}));
    EXPECT_EQ(root->getChildrenCount(), 2);
}

// A node that removes itself or its parent while it is visited stays alive
// until its visit has returned.
TEST_F(NodeTreeTest, NodesRemovedFromTheirOwnVisitLiveUntilItEnds)
{
    using LifeLog = scene2d_test::LifeLogNode<Node>;
    const auto removeSelf = [](LifeLog* self) { self->removeFromParent(); };
    const auto removeParent = [](LifeLog* self) { self->getParent()->removeFromParent(); };
    // inDraw chooses the hook that runs the action, and onLeaf chooses who runs it: a leaf below
    // mid, or mid itself.
    struct Case {
        const char* name;
        bool inDraw;
        LifeLog::Action action;
        bool onLeaf;
        std::vector<std::string> log;
    };
    // In the logs "name{" and "name}" enclose a visit and "~name" marks destruction. In each case
    // mid is removed inside its braces, yet "~mid" follows "mid}". In the last one mid goes before
    // its leaf, as the leaf is let go by the destruction of its parent.
    const Case cases[] = {
        {"itself in its draw", true, removeSelf, false, {"root{", "mid{", "mid}", "~mid", "root}"}},
        {"itself in its visit", false, removeSelf, false, {"root{", "mid{", "mid}", "~mid", "root}"}},
        {"its parent in its draw", true, removeParent, true,
         {"root{", "mid{", "leaf{", "leaf}", "mid}", "~mid", "~leaf", "root}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        LifeLog* root = LifeLog::make("root", &log);
        LifeLog* mid = LifeLog::make("mid", &log);
        root->addChild(mid);
        // Leaves root as the one owner. If the test kept its reference, "~mid" would not appear
        // during the visit and the case would prove nothing.
        mid->release();
        LifeLog* actor = mid;
        if (c.onLeaf) {
            actor = LifeLog::make("leaf", &log);
            mid->addChild(actor);
            actor->release();
        }
        (c.inDraw ? actor->onDraw : actor->onVisit) = c.action;
        root->visit(nullptr, Mat4::IDENTITY, 0);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(root->getChildrenCount(), 0);
        // Has to happen while log still exists, since the destructor writes to it. The comparison
        // is already done, so this entry is not part of the expected lists.
        root->release();
    }
}

TEST_F(NodeTreeTest, LookupAndIdentity)
{
    Node* root = Node::create();
    Node* a = Node::create();
    a->setName("keep");
    root->addChild(a, 0, 7);
    EXPECT_EQ(a->getName(), "keep"); // the tag form keeps the name
    EXPECT_EQ(a->getTag(), 7);

    Node* b = Node::create();
    b->setTag(3);
    root->addChild(b, 0, std::string("bee"));
    EXPECT_EQ(b->getTag(), 3); // the name form keeps the tag

    // A second child with tag 7: the lookup has to return the one that was added first.
    Node* dup = Node::create();
    dup->setTag(7);
    root->addChild(dup);
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByName("bee"), b);
    // A name must match as a whole; the beginning of "bee" is not enough.
    EXPECT_EQ(root->getChildByName("be"), nullptr);
    EXPECT_EQ(root->getChildByTag(99), nullptr);

    // Removing what is not there changes nothing, so the count stays at three.
    root->removeChildByTag(99);
    root->removeChildByName("nobody");
    EXPECT_EQ(root->getChildrenCount(), 3);
    root->removeChildByName("bee");
    EXPECT_EQ(root->getChildByName("bee"), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);

    // The tag of a node that was never given one is -1.
    EXPECT_EQ(root->getDescription(), "<Node | Tag = -1");
}

TEST_F(NodeTreeTest, UserObjectIsRetainedAndSafeToSetAgain)
{
    Node* node = Node::create();
    Node* object = Node::create();
    // Read instead of assumed, so the test does not depend on the count that create leaves behind.
    const unsigned int before = object->getReferenceCount();
    node->setUserObject(object);
    // Setting the same object again must neither add a second reference nor drop the one that is
    // held.
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), before + 1);
    node->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), before);
}

// The lookup climbs to the topmost ancestor and answers with it if that is a scene. A scene asked
// for its own scene gives null, and so does a node below a plain root.
TEST_F(NodeTreeTest, GetSceneIsTheRootSceneOnly)
{
    Scene* scene = Scene::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    scene->addChild(mid);
    mid->addChild(leaf);
    EXPECT_EQ(leaf->getScene(), scene);
    EXPECT_EQ(scene->getScene(), nullptr);

    Node* plainRoot = Node::create();
    Node* child = Node::create();
    plainRoot->addChild(child);
    EXPECT_EQ(child->getScene(), nullptr);
}

TEST_F(NodeTreeTest, InvalidTreeOperationsAreRefused)
{
    Node* root = Node::create();
    Node* child = Node::create();
    root->addChild(child);
    child->addChild(root); // would make a cycle
    EXPECT_EQ(child->getChildrenCount(), 0);
    Node* other = Node::create();
    other->addChild(child); // already has a parent
    EXPECT_EQ(child->getParent(), root);
    root->addChild(nullptr);
    EXPECT_EQ(root->getChildrenCount(), 1);

    // A parent pointer to the node itself or into its subtree would make
    // every walk up endless.
    Node* grandchild = Node::create();
    child->addChild(grandchild);
    // Tries the node itself, its child and its grandchild. Each attempt must leave the parent null
    // and log exactly one line.
    for (Node* parent : {root, child, grandchild}) {
        const std::string log = testsupport::logOf([&] { root->setParent(parent); });
        // Stops the test at once on failure, because with a loop in the parent chain the getScene
        // call below would never return.
        ASSERT_EQ(root->getParent(), nullptr);
        EXPECT_EQ(testsupport::lineCount(log), 1) << log;
    }
    EXPECT_EQ(grandchild->getScene(), nullptr);
    Node* outside = Node::create();
    // This node lies outside the subtree of root, so the same call is accepted.
    root->setParent(outside);
    EXPECT_EQ(root->getParent(), outside);
    root->setParent(nullptr);
    EXPECT_EQ(root->getParent(), nullptr);
}

// Works on a fixed tree: root holds a (x, y), b1 (x and deep, which has its own x), a direct x,
// and bad-name (x). The same name at several depths shows which levels a pattern reaches.
class EnumerateTest : public NodeTreeTest {
protected:
    void SetUp() override
    {
        root = Node::create();
        Node* a = named(root, "a");
        named(a, "x");
        named(a, "y");
        Node* b = named(root, "b1");
        named(b, "x");
        Node* deep = named(b, "deep");
        named(deep, "x");
        named(root, "x");
        // The new node is returned by named, so it can take its child in the same statement.
        named(root, "bad-name")->addChild(makeNamed("x"));
    }

    static Node* makeNamed(const std::string& name)
    {
        Node* node = Node::create();
        node->setName(name);
        return node;
    }

    static Node* named(Node* parent, const std::string& name)
    {
        Node* node = makeNamed(name);
        parent->addChild(node);
        return node;
    }

    // Parent name and node name of every match.
    std::vector<std::string> find(const std::string& pattern, size_t stopAfter = 100)
    {
        std::vector<std::string> found;
        // Returning true ends the search. The match is stored before the size is tested, so
        // stopAfter 2 yields exactly two entries; the default of 100 is more than the ten nodes
        // below root can reach.
        root->enumerateChildren(pattern, [&](Node* node) {
            found.push_back(node->getParent()->getName() + "/" + node->getName());
            return found.size() >= stopAfter;
        });
        return found;
    }

    Node* root = nullptr;
};

TEST_F(EnumerateTest, Patterns)
{
    // SetUp leaves the root unnamed; with a name, its direct children show up as "root/...".
    root->setName("root");
    struct Case {
        const char* pattern;
        std::vector<std::string> expected;
    };
    // A plain name looks at direct children, a slash goes down one level, and a leading "//"
    // searches the whole subtree, with the direct x of root reported ahead of the deeper ones.
    // "x/.." finds the x below a and b1, but neither the one under deep, a level further down, nor
    // the one under bad-name.
    const Case cases[] = {
        {"x", {"root/x"}},
        {"a/x", {"a/x"}},
        {"a/[xy]", {"a/x", "a/y"}},
        {"//x", {"root/x", "a/x", "b1/x", "deep/x", "bad-name/x"}},
        {"x/..", {"a/x", "b1/x"}},
        {"nothing", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(c.pattern), c.expected) << c.pattern;
    EXPECT_EQ(find("//x", 2), (std::vector<std::string>{"root/x", "a/x"}));
}

// The callback may change the children it walks: every child still there
// is visited once, removed ones are not, and nothing freed is read.
TEST_F(EnumerateTest, TheCallbackMayRemoveChildren)
{
    std::vector<std::string> seen;
    // The character set includes the hyphen so that bad-name matches as well. Every match removes
    // itself, and the walk must still reach the next sibling without skipping one.
    root->enumerateChildren("[a-z0-9-]+", [&](Node* node) {
        seen.push_back(node->getName());
        node->removeFromParent();
        return false;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b1", "x", "bad-name"}));

    // Children owned by their parent only, all removed by the first match.
    std::vector<std::string> destroyed;
    for (const char* name : {"p", "q", "r"}) {
        auto* child = scene2d_test::LifeLogNode<Node>::make(name, &destroyed);
        child->addChild(makeNamed("x"));
        root->addChild(child);
        child->release();
    }
    seen.clear();
    // The first match is the x below p. Its callback empties root, so q and r are gone before the
    // search gets to them and seen holds one entry.
    root->enumerateChildren("//x", [&](Node* node) {
        // The parent's name is read before the removal, which lets go of the parent.
        seen.push_back(node->getParent()->getName());
        root->removeAllChildren();
        return false;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"p"}));
    EXPECT_EQ(root->getChildrenCount(), 0);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"~p", "~q", "~r"}));
}

// An unclosed bracket and an unclosed group: the search ends without a match and without an
// exception reaching the caller.
TEST_F(EnumerateTest, InvalidPatternCallsNothing)
{
    EXPECT_TRUE(find("a/[x").empty());
    EXPECT_TRUE(find("//(").empty());
}

} // namespace
} // namespace veved2d
