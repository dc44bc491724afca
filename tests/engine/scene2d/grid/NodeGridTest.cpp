/*
 * Visits a node grid whose target and children write their names to a log, then checks drawing
 * order, the flags handed down and the commands queued. Nothing is rendered: the tests inspect the
 * renderer's queues and the log after each visit, and tear-down empties the queues again.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/renderer/commands/RenderQueue.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/grid/NodeGrid.h"
#include "tests/engine/scene2d/nodes/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veved2d {
namespace {

using scene2d_test::DrawLogNode;

class NodeGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer = Director::getInstance()->getRenderer();
        nodeGrid = NodeGrid::create();
        target = DrawLogNode::create("target", &drawLog);
        // The target is set apart from the children and is no child itself, yet the grid has to
        // visit it.
        nodeGrid->setTarget(target);
        negative = DrawLogNode::create("negative", &drawLog);
        positive = DrawLogNode::create("positive", &drawLog);
        // The child with the higher order is added first, so the expected drawing order can only
        // come from sorting.
        nodeGrid->addChild(positive, 1);
        nodeGrid->addChild(negative, -1);
    }
    // The renderer belongs to the shared director and outlives the test, so commands left in its
    // queues would reach the next one.
    void TearDown() override { renderer->clean(); }

    void visit(std::uint32_t parentFlags)
    {
        // Clearing first makes the log hold the names of the latest visit alone.
        drawLog.clear();
        nodeGrid->visit(renderer, Mat4::IDENTITY, parentFlags);
    }

    // Autoreleased nodes made during the test are held by this pool, which keeps the plain
    // pointers below valid until the fixture goes away.
    AutoreleasePool pool;
    std::vector<std::string> drawLog;
    Renderer* renderer = nullptr;
    NodeGrid* nodeGrid = nullptr;
    DrawLogNode* target = nullptr;
    DrawLogNode* negative = nullptr;
    DrawLogNode* positive = nullptr;
};

TEST_F(NodeGridTest, TargetFirstThenChildrenInsideOneGroupBetweenBeginAndEnd)
{
    visit(0);
    EXPECT_EQ(drawLog, (std::vector<std::string>{"target", "negative", "positive"}));

    // Without a grid the group still holds the begin and end commands.
    const RenderQueue& main = renderer->getRenderQueue(0);
    ASSERT_GE(main.size(), 1);
    // The group is looked up as the last command, since the main queue may hold others before it.
    RenderCommand* last = main[main.size() - 1];
    ASSERT_EQ(last->getType(), RenderCommand::Type::GROUP_COMMAND);
    const RenderQueue& group = renderer->getRenderQueue(static_cast<GroupCommand*>(last)->getRenderQueueID());
    ASSERT_EQ(group.size(), 2);
    EXPECT_EQ(group[0]->getType(), RenderCommand::Type::CUSTOM_COMMAND);
    EXPECT_EQ(group[1]->getType(), RenderCommand::Type::CUSTOM_COMMAND);
}

TEST_F(NodeGridTest, OnlyTheTransformDirtyBitIsPassedOn)
{
    visit(0);
    // The content-size bit alone: nothing dirty below.
    visit(2);
    EXPECT_EQ(target->lastFlags, 0u);
    EXPECT_EQ(positive->lastFlags, 0u);
    // 3 is the transform bit 1 plus the content-size bit 2; the nodes below must see just 1.
    visit(3);
    EXPECT_EQ(target->lastFlags, 1u);
    EXPECT_EQ(negative->lastFlags, 1u);
    // The node grid's own move dirties the subtree once.
    nodeGrid->setPosition(5, 5);
    visit(0);
    EXPECT_EQ(positive->lastFlags, 1u);
    visit(0);
    EXPECT_EQ(positive->lastFlags, 0u);
}

TEST_F(NodeGridTest, SettingTheSameTargetAgainKeepsIt)
{
    const unsigned int references = target->getReferenceCount();
    nodeGrid->setTarget(target);
    EXPECT_EQ(target->getReferenceCount(), references);
    nodeGrid->setTarget(nullptr);
    // The grid gives up its one reference. The pool still holds the target, so reading its count
    // here is allowed.
    EXPECT_EQ(target->getReferenceCount(), references - 1);
    visit(0);
    EXPECT_EQ(drawLog, (std::vector<std::string>{"negative", "positive"}));
    EXPECT_TRUE(NodeGrid::create(Rect(1, 2, 3, 4))->getGridRect().equals(Rect(1, 2, 3, 4)));
}

} // namespace
} // namespace veved2d
