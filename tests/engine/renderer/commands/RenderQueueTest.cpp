/*
 * Checks the order in which the renderer runs queued commands. A command is pushed into one of
 * several buckets by its global order, 3D flag and transparency; rendering sorts the queue, runs
 * the buckets in turn and leaves them empty. A group command owns the id of a further queue, which
 * takes added commands between pushGroup and popGroup and runs at the group's own place. The
 * fixture's commands log their names, so a test compares one list. Queues hold plain pointers, so
 * commands must live until they have been rendered.
 */
#include "engine/base/Director.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/renderer/commands/RenderQueue.h"
#include "engine/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using veved2d::CustomCommand;
using veved2d::Director;
using veved2d::GroupCommand;
using veved2d::Mat4;
using veved2d::RenderCommand;
using veved2d::RenderQueue;
using veved2d::Renderer;

constexpr uint32_t k3D = RenderCommand::FLAGS_RENDER_AS_3D;

// Custom commands that write their names into one log when executed. The
// director's renderer has its GL view assigned (no GL objects headless).
class RendererQueueing : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer = Director::getInstance()->getRenderer();
        // Without this step render discards the queued commands unrun, as the RendererWithoutView
        // test shows.
        renderer->initGLView();
    }
    void TearDown() override
    {
        commands.clear();
        // Groups go before the director, because a group hands its queue id back to the renderer
        // when it is destroyed.
        groups.clear();
        Director::getInstance()->release();
    }

    CustomCommand* add(const std::string& name, float order, uint32_t flags = 0, bool transparent = true)
    {
        // A deque keeps its elements in place when it grows at the end, so the pointers already
        // queued stay valid. A vector would move them.
        commands.emplace_back();
        CustomCommand* cmd = &commands.back();
        // Order, flags and transparency are set before addCommand, since they choose the bucket
        // the command goes into.
        cmd->init(order, Mat4::IDENTITY, flags);
        cmd->setTransparent(transparent);
        // The name is captured by copy, because the argument may be a temporary that is gone when
        // the command runs.
        cmd->func = [this, name] { log.push_back(name); };
        renderer->addCommand(cmd);
        return cmd;
    }

    Renderer* renderer = nullptr;
    std::deque<CustomCommand> commands;
    std::vector<std::unique_ptr<GroupCommand>> groups;
    std::vector<std::string> log;
};

TEST(RenderCommandFields, FreshCommandDefaultsAndInitResetsThe3DState)
{
    CustomCommand cmd;
    EXPECT_EQ(cmd.getType(), RenderCommand::Type::CUSTOM_COMMAND);
    EXPECT_EQ(cmd.getGlobalOrder(), 0.0f);
    EXPECT_TRUE(cmd.isTransparent());
    EXPECT_FALSE(cmd.isSkipBatching());
    EXPECT_FALSE(cmd.is3D());
    EXPECT_EQ(cmd.getDepth(), 0.0f);

    cmd.init(2.0f, Mat4::IDENTITY, k3D);
    EXPECT_TRUE(cmd.is3D()) << "the 3D bit sets the flag even without a visiting camera";
    // The order-only init touches neither flag nor depth, so a command used again for 2D needs the
    // full form, as below.
    cmd.init(3.0f);
    EXPECT_TRUE(cmd.is3D()) << "the order-only form keeps the 3D flag";
    EXPECT_EQ(cmd.getGlobalOrder(), 3.0f);
    cmd.init(4.0f, Mat4::IDENTITY, 0);
    EXPECT_FALSE(cmd.is3D());
    EXPECT_EQ(cmd.getDepth(), 0.0f);

    CustomCommand empty;
    empty.execute(); // no callback: nothing happens
}

TEST_F(RendererQueueing, BucketsRunInOrderAndSortedBucketsAreStable)
{
    add("+2", 2.0f);
    add("-1a", -1.0f);
    add("zero2D", 0.0f);
    add("opaque3D", 0.0f, k3D, false);
    add("transparent3D", 0.0f, k3D, true);
    add("+1", 1.0f);
    add("-1b", -1.0f);
    add("-5", -5.0f);
    // NaN is neither below nor above zero, so it lands in the bucket for order 0, behind zero2D,
    // and upsets no sort.
    add("nan", std::nanf(""));

    renderer->render();

    // Negative orders come first, sorted, with -1a before -1b as they were added. At order 0 the
    // opaque 3D command runs before the transparent one and both before the 2D ones, although
    // zero2D was added first. Positive orders come last.
    const std::vector<std::string> expected = {"-5",     "-1a",  "-1b", "opaque3D", "transparent3D",
                                               "zero2D", "nan", "+1",  "+2"};
    EXPECT_EQ(log, expected);
    for (int g = 0; g < RenderQueue::QUEUE_COUNT; ++g)
        EXPECT_EQ(renderer->getRenderQueue(0).getSubQueueSize(static_cast<RenderQueue::QUEUE_GROUP>(g)), 0);
}

TEST_F(RendererQueueing, GroupCommandsRunTheirQueueInPlace)
{
    add("before", -1.0f);
    groups.push_back(std::make_unique<GroupCommand>());
    GroupCommand* group = groups.back().get();
    group->init(0.0f);
    renderer->addCommand(group);
    // From here to popGroup, addCommand fills the group's queue instead of the renderer's own.
    renderer->pushGroup(group->getRenderQueueID());
    add("child+1", 1.0f);
    add("child-1", -1.0f);
    renderer->popGroup();
    add("after", 0.0f);

    renderer->render();

    // The orders of the children count only within the group. In one common queue child+1 would
    // run after "after", whose order is 0.
    const std::vector<std::string> expected = {"before", "child-1", "child+1", "after"};
    EXPECT_EQ(log, expected);
}

TEST_F(RendererQueueing, GroupIdsAreDistinctAndFreedIdsComeBackLastInFirstOut)
{
    auto first = std::make_unique<GroupCommand>();
    auto second = std::make_unique<GroupCommand>();
    const int firstID = first->getRenderQueueID();
    const int secondID = second->getRenderQueueID();
    EXPECT_NE(firstID, secondID);
    EXPECT_GT(firstID, 0) << "queue 0 belongs to the renderer";

    first->init(5.0f);
    // Setting the order must not take a new id, or commands already sent to the old queue would be
    // missed.
    EXPECT_EQ(first->getRenderQueueID(), firstID);
    EXPECT_EQ(first->getGlobalOrder(), 5.0f);

    second.reset();
    GroupCommand third;
    // The id freed just above is handed out again at once, so an id names a group only for as long
    // as that group lives.
    EXPECT_EQ(third.getRenderQueueID(), secondID);
}

TEST(RendererWithoutView, RenderDrawsNothingAndEmptiesTheQueues)
{
    auto renderer = std::make_unique<Renderer>();
    bool ran = false;
    CustomCommand cmd;
    cmd.func = [&ran] { ran = true; };
    renderer->addCommand(&cmd);
    // Shows that the command was really queued, so the zero size below is the work of render.
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 1);

    renderer->render();

    EXPECT_FALSE(ran);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 0);
    EXPECT_FALSE(renderer->isRendering());
}

TEST(RenderQueueAccess, CountsAndIndexesAcrossBucketsInBucketOrder)
{
    RenderQueue queue;
    CustomCommand positive, negative, flat;
    positive.init(3.0f);
    negative.init(-3.0f);
    queue.push(&positive);
    // Never initialised, so it keeps the default order 0 and falls between the other two.
    queue.push(&flat);
    queue.push(&negative);

    EXPECT_EQ(queue.size(), 3);
    EXPECT_EQ(queue[0], &negative);
    EXPECT_EQ(queue[1], &flat);
    EXPECT_EQ(queue[2], &positive);
    EXPECT_EQ(queue[3], nullptr);
    // An index outside 0 to size - 1 gives null on both sides instead of reading past a bucket.
    EXPECT_EQ(queue[-1], nullptr);

    queue.realloc(16);
    // Reallocating drops the queued pointers as well as reserving room, so it suits only a queue
    // that is no longer needed.
    EXPECT_EQ(queue.size(), 0);
    EXPECT_GE(queue.getSubQueue(RenderQueue::GLOBALZ_POS).capacity(), 16u);
}

TEST(RenderQueueSort, TransparentBucketSortsFarthestFirst)
{
    struct DepthCommand : CustomCommand {
        // Sets the depth directly, so the sort is tested without a camera or a transform.
        explicit DepthCommand(float depth) { _depth = depth; }
    };
    DepthCommand near(1.0f), far(9.0f), middle(5.0f), middle2(5.0f);
    RenderQueue queue;
    for (DepthCommand* cmd : {&near, &middle, &far, &middle2}) {
        // The flag comes before push, which picks the bucket. Commands are transparent by default,
        // so these go to TRANSPARENT_3D.
        cmd->set3D(true);
        queue.push(cmd);
    }
    queue.sort();
    const auto& bucket = queue.getSubQueue(RenderQueue::TRANSPARENT_3D);
    ASSERT_EQ(bucket.size(), 4u);
    // The depths come out as 9, 5, 5, 1. The two equal ones keep the order in which they were
    // pushed, middle before middle2.
    EXPECT_EQ(bucket[0], &far);
    EXPECT_EQ(bucket[1], &middle);
    EXPECT_EQ(bucket[2], &middle2);
    EXPECT_EQ(bucket[3], &near);
}

// A group command outliving its director gives its id back to that
// director's renderer: the next director's first group gets a queue of its
// own that takes commands.
TEST_F(RendererQueueing, AGroupOutlivingItsDirectorLeavesTheNextRendererAlone)
{
    groups.push_back(std::make_unique<GroupCommand>());
    Director::getInstance()->release();
    // The group is destroyed only now, after its director, so its id is returned when the renderer
    // it came from is no longer the current one.
    groups.clear();

    // The fixture's pointer led to the released director's renderer and has to be fetched again
    // before use. TearDown then releases this new director.
    renderer = Director::getInstance()->getRenderer();
    renderer->initGLView();
    groups.push_back(std::make_unique<GroupCommand>());
    CustomCommand inner;
    inner.init(0, Mat4::IDENTITY, 0);
    inner.func = [this] { log.push_back("inner"); };
    renderer->addCommand(groups.back().get());
    renderer->pushGroup(groups.back()->getRenderQueueID());
    renderer->addCommand(&inner);
    renderer->popGroup();
    renderer->render();
    // Had the new group been given queue 0 or a queue that does not exist, the inner command would
    // not run exactly once.
    EXPECT_EQ(log, std::vector<std::string>{"inner"});
}

} // namespace
