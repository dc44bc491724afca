/*
 * Covers studio UI actions at three levels: key frames that turn into engine actions, action
 * objects that run their nodes on the scheduler, and the manager that loads actions from JSON or a
 * binary tree and finds them by file and name. The frame tests run an action by hand with
 * startWithTarget and update(1). The fixture tests load an animation whose action tags match
 * widgets under a root layout, play it, and advance the Director's scheduler with tick, without
 * real time. Manager and scheduler are shared singletons, so anything left in them would reach the
 * next test.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/editor-support/studio/actions/ActionFrame.h"
#include "engine/editor-support/studio/actions/ActionManagerEx.h"
#include "engine/editor-support/studio/actions/ActionNode.h"
#include "engine/editor-support/studio/actions/ActionObject.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/scene2d/actions/ActionEase.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/widget/Widget.h"
#include "support/BinaryTreeWriter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <typeinfo>

using namespace vevedstudio;

namespace {

// EXPECT and not ASSERT, because a fatal assertion returns without a value and so needs a void
// function. Bad text is recorded as a failure and the document is still returned.
rapidjson::Document parse(const std::string& text)
{
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

// Clears the current pool, so that autoreleased nodes and actions of a test die at a known point.
// Pointers from create() that were not retained must not be used afterwards.
void drainPool()
{
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

TEST(UiActionFrameTest, RotationFadeTintAndBaseActions)
{
    ActionRotationFrame from, to;
    from.setRotation(30);
    to.setRotation(90);
    // With the previous frame given, the action is relative: 90 - 30 = 60. The target starts
    // unrotated, so it ends at 60 and not at 90.
    auto* by = dynamic_cast<veved2d::RotateBy*>(to.getAction(1, &from));
    ASSERT_NE(nullptr, by);
    auto* target = veved2d::Node::create();
    by->startWithTarget(target);
    by->update(1);
    EXPECT_FLOAT_EQ(60, target->getRotation());
    // Without a source frame, or with a null one, there is no difference to take, so the action
    // turns to the frame's absolute rotation.
    EXPECT_NE(nullptr, dynamic_cast<veved2d::RotateTo*>(to.getAction(1)));
    EXPECT_NE(nullptr, dynamic_cast<veved2d::RotateTo*>(to.getAction(1, nullptr)));

    ActionFadeFrame fade;
    EXPECT_EQ(255, fade.getOpacity());
    fade.setOpacity(128);
    veved2d::ActionInterval* fadeTo = fade.getAction(1);
    ASSERT_NE(nullptr, dynamic_cast<veved2d::FadeTo*>(fadeTo));
    fadeTo->startWithTarget(target);
    fadeTo->update(1);
    EXPECT_EQ(128, target->getOpacity());

    ActionTintFrame tint;
    // The tint frame keeps its default white. The target gets another colour first, or the check
    // below could pass with nothing done.
    target->setColor(veved2d::Color3B(1, 2, 3));
    veved2d::ActionInterval* tintTo = tint.getAction(1);
    tintTo->startWithTarget(target);
    tintTo->update(1);
    EXPECT_EQ(veved2d::Color3B(255, 255, 255), target->getColor());

    ActionFrame base;
    base.setFrameTime(2.5f);
    EXPECT_FLOAT_EQ(2.5f, base.getFrameTime());
    // Starts as a non-null pointer that is never dereferenced, so the null check below proves that
    // getAction returned null.
    veved2d::ActionInterval* none = reinterpret_cast<veved2d::ActionInterval*>(1);
    const std::string log = testsupport::logOf([&] { none = base.getAction(1, &from); });
    EXPECT_EQ(nullptr, none);
    EXPECT_NE(std::string::npos, log.find("Need a definition of <getAction> for ActionFrame")) << log;
    drainPool();
}

TEST(UiActionFrameTest, EasingWrapperPerType)
{
    // Samples of the types 1 to 30, which wrap the frame's action in an easing class. typeid on
    // the dereferenced pointer compares the exact class, where a dynamic_cast would also accept a
    // subclass.
    const std::vector<std::pair<int, const std::type_info*>> table = {
        {1, &typeid(veved2d::EaseSineIn)},
        {3, &typeid(veved2d::EaseSineInOut)},
        {4, &typeid(veved2d::EaseQuadraticActionIn)},
        {8, &typeid(veved2d::EaseCubicActionOut)},
        {12, &typeid(veved2d::EaseQuarticActionInOut)},
        {13, &typeid(veved2d::EaseQuinticActionIn)},
        {17, &typeid(veved2d::EaseExponentialOut)},
        {21, &typeid(veved2d::EaseCircleActionInOut)},
        {22, &typeid(veved2d::EaseElasticIn)},
        {23, &typeid(veved2d::EaseElasticOut)},
        {24, &typeid(veved2d::EaseElasticInOut)},
        {26, &typeid(veved2d::EaseBackOut)},
        {28, &typeid(veved2d::EaseBounceIn)},
        {30, &typeid(veved2d::EaseBounceInOut)},
    };
    for (const auto& row : table) {
        ActionMoveFrame frame;
        frame.setEasingType(row.first);
        // Values far from the usual ones show that the elastic types do not take their period from
        // here: it stays 0.3 and does not become 9.
        frame.setEasingParameter({9, 9, 9, 9});
        veved2d::ActionInterval* action = frame.getAction(1);
        ASSERT_NE(nullptr, action) << row.first;
        EXPECT_EQ(*row.second, typeid(*action)) << row.first;
        if (auto* elastic = dynamic_cast<veved2d::EaseElastic*>(action)) {
            EXPECT_FLOAT_EQ(0.3f, elastic->getPeriod()) << row.first;
        }
    }
    // Types outside the range get no wrapper, so the bare ScaleTo comes back. -1 is not in this
    // list because it selects the bezier easing, tested below.
    for (int type : {0, 31, -2}) {
        ActionScaleFrame frame;
        frame.setEasingType(type);
        EXPECT_NE(nullptr, dynamic_cast<veved2d::ScaleTo*>(frame.getAction(1))) << type;
    }
    ActionMoveFrame bezier;
    bezier.setEasingType(-1);
    bezier.setEasingParameter({0.1f, 0.2f});
    // Too few parameters: no wrapper.
    EXPECT_NE(nullptr, dynamic_cast<veved2d::MoveTo*>(bezier.getAction(1)));
    bezier.setEasingParameter({0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_NE(nullptr, dynamic_cast<veved2d::EaseBezierAction*>(bezier.getAction(1)));
    // With no action to wrap the result is null, even though type -1 and its four parameters are
    // in place.
    EXPECT_EQ(nullptr, bezier.getEasingAction(nullptr));
    drainPool();
}

// A root layout with widgets of action tags 1 and 2, and the scheduler
// driven by hand.
class UiActionObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // create() gives an autoreleased layout, so the fixture takes its own reference. The
        // widgets are kept alive by the root as its children; the vector holds plain pointers,
        // good until the root is released.
        root = veved2d::ui::Layout::create();
        root->retain();
        for (int tag : {1, 2}) {
            auto* widget = veved2d::ui::Widget::create();
            widget->setActionTag(tag);
            root->addChild(widget);
            widgets.push_back(widget);
        }
        root->onEnter();
    }
    void TearDown() override
    {
        // The manager goes first, while the widgets its actions work on still exist. onExit
        // balances the onEnter of SetUp, and the pool is emptied last to free what the earlier
        // steps left in it.
        ActionManagerEx::destroyInstance();
        root->onExit();
        root->release();
        drainPool();
    }
    // At the default 0.1 s one tick equals one animation frame of the first "walk", whose unit
    // time is 0.1.
    void tick(int frames, float delta = 0.1f)
    {
        for (int i = 0; i < frames; ++i)
            veved2d::Director::getInstance()->getScheduler()->update(delta);
    }
    veved2d::ui::Layout* root = nullptr;
    std::vector<veved2d::ui::Widget*> widgets;
};

// Two nodes: tag 1 moves from frame 0 to 30, tag 2 fades from 5 to 45.
const char* kAnimation = R"({"actionlist":[
    {"name":"walk","loop":%s,"unittime":0.1,"actionnodelist":[
        {"ActionTag":1,"actionframelist":[{"frameid":0,"positionx":0,"positiony":0},
                                          {"frameid":30,"positionx":30,"positiony":0}]},
        {"ActionTag":2,"actionframelist":[{"frameid":5,"opacity":255},{"frameid":45,"opacity":0}]}]},
    {"name":"walk","unittime":0.2},
    {"name":"idle"}]})";

// Fills the placeholder with a JSON boolean. It must stay in kAnimation: without it find gives
// npos and replace throws std::out_of_range.
std::string animation(bool loop)
{
    std::string text(kAnimation);
    text.replace(text.find("%s"), 2, loop ? "true" : "false");
    return text;
}

TEST_F(UiActionObjectTest, JsonActionsTotalTimeAndLookup)
{
    rapidjson::Document doc = parse(animation(false));
    auto* manager = ActionManagerEx::getInstance();
    EXPECT_EQ(0, manager->getStudioVersionNumber());
    // Actions are kept under the file name without its folder, so "main.json" and "ui/a/main.json"
    // lead to the same list below.
    manager->initWithDictionary("ui/a/main.json", doc, root, 1600);
    EXPECT_EQ(1600, manager->getStudioVersionNumber());

    ActionObject* walk = manager->getActionByName("main.json", "walk");
    ASSERT_NE(nullptr, walk);
    EXPECT_EQ(2u, walk->getActionNodes().size());
    // The total is the longest span of a single node times the unit time: 30 - 0 = 30 frames
    // against 45 - 5 = 40, so 40 * 0.1 = 4.0. The wait before frame 5 does not count.
    EXPECT_FLOAT_EQ(4.0f, walk->getTotalTime());
    ActionObject* idle = manager->getActionByName("ui/a/main.json", "idle");
    ASSERT_NE(nullptr, idle);
    // A unit time absent from the file reads as 0, unlike the 0.1 of an ActionObject that was
    // never initialised.
    EXPECT_FLOAT_EQ(0, idle->getUnitTime());
    EXPECT_FLOAT_EQ(0, idle->getTotalTime());
    EXPECT_EQ(nullptr, manager->getActionByName("main.json", "run"));
    EXPECT_EQ(nullptr, manager->playActionByName("other.json", "walk"));
    EXPECT_EQ(nullptr, manager->stopActionByName("main.json", "run"));

    // The first of two actions of the same name is played.
    EXPECT_EQ(walk, manager->playActionByName("main.json", "walk"));
    EXPECT_TRUE(walk->isPlaying());
    EXPECT_EQ(walk, manager->stopActionByName("main.json", "walk"));
    EXPECT_FALSE(walk->isPlaying());

    // Another folder's file of the same name replaces the actions, also a
    // playing one (its update goes with it).
    manager->playActionByName("main.json", "walk");
    // Puts the action in the middle of its run, so that the replacement has a scheduled update to
    // remove. The two ticks after it would reach the old action if that update had stayed.
    tick(2);
    rapidjson::Document other = parse(R"({"actionlist":[{"name":"jump"}]})");
    manager->initWithDictionary("ui/b/main.json", other, root, 1600);
    tick(2);
    EXPECT_EQ(nullptr, manager->getActionByName("ui/a/main.json", "walk"));
    EXPECT_NE(nullptr, manager->getActionByName("main.json", "jump"));
    manager->releaseActions();
    EXPECT_EQ(nullptr, manager->getActionByName("main.json", "jump"));
}

TEST_F(UiActionObjectTest, RunsToCompletionAndPauseKeepsNodesMoving)
{
    rapidjson::Document doc = parse(animation(false));
    auto* manager = ActionManagerEx::getInstance();
    manager->initWithDictionary("main.json", doc, root);
    int calls = 0;
    auto* done = veved2d::CallFunc::create([&] { ++calls; });
    ActionObject* walk = manager->playActionByName("main.json", "walk", done);
    ASSERT_NE(nullptr, walk);
    tick(5);
    // pause ends the playing state but does not hold the nodes back: the widget moves on and the
    // completion callback still arrives. The 5 + 5 + 40 ticks make 5.0 s, beyond the total time of
    // 4.0 s.
    walk->pause();
    EXPECT_FALSE(walk->isPlaying());
    const float x = widgets[0]->getPositionX();
    tick(5);
    EXPECT_GT(widgets[0]->getPositionX(), x);
    tick(40);
    EXPECT_EQ(1, calls);
    EXPECT_NEAR(30, widgets[0]->getPositionX(), 1e-3);
    EXPECT_EQ(0, widgets[1]->getOpacity());
    // Not looping: the update is gone, and a new play still calls back.
    tick(10);
    EXPECT_EQ(1, calls);
    // play() without an argument keeps the callback given earlier, so the count goes to 2. 50
    // ticks cover another full run.
    walk->play();
    tick(50);
    EXPECT_EQ(2, calls);
}

TEST_F(UiActionObjectTest, LoopingCallbackEveryRoundAndReleasingFromIt)
{
    rapidjson::Document doc = parse(animation(true));
    auto* manager = ActionManagerEx::getInstance();
    manager->initWithDictionary("main.json", doc, root);
    int calls = 0;
    ActionObject* walk =
        manager->playActionByName("main.json", "walk", veved2d::CallFunc::create([&] { ++calls; }));
    ASSERT_NE(nullptr, walk);
    // 130 ticks are 13 s, room for three rounds of 4 s at best. Asking for two leaves slack for
    // rounds that end between ticks.
    tick(130);
    EXPECT_GE(calls, 2);
    EXPECT_TRUE(walk->isPlaying());
    manager->stopActionByName("main.json", "walk");
    const int stopped = calls;
    tick(100);
    EXPECT_EQ(stopped, calls);

    // A callback that releases every action, this one too.
    calls = 0;
    // The callback makes the manager drop the action that is just calling it, so the update has to
    // survive that and start no further round: 100 ticks would fit two, yet the count stays 1. Do
    // not use walk after this; the lookup below goes through the manager.
    walk->play(veved2d::CallFunc::create([&] {
        ++calls;
        ActionManagerEx::getInstance()->releaseActions();
    }));
    tick(100);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(nullptr, manager->getActionByName("main.json", "walk"));
}

TEST_F(UiActionObjectTest, BinaryActionsLoopOnlyForOne)
{
    const std::string file = binarytree::writeJson(R"({"animation":{"actionlist":[
        {"name":"a","loop":"2","unittime":"0.5","actionnodelist":[
            {"ActionTag":1,"actionframelist":[{"frameid":"2","opacity":"1"},{"frameid":"6","opacity":"9"}]}]},
        {"name":"b","loop":"1"}]}})");
    ASSERT_FALSE(file.empty());
    BinaryFileLoader tree;
    ASSERT_TRUE(tree.loadBuffer(file.data(), file.size()));
    BinaryNode* top = tree.rootNode();
    ASSERT_GT(top->getChildCount(), 0);
    auto* manager = ActionManagerEx::getInstance();
    // Child 0 of the top node is the "animation" entry, which holds "actionlist"; the init expects
    // that node and not the root. No version is passed, so the number stays 0.
    manager->initWithBinary("ui/x.csb", root, &tree, top->getChild(&tree, 0));
    EXPECT_EQ(0, manager->getStudioVersionNumber());
    ActionObject* a = manager->getActionByName("x.csb", "a");
    ASSERT_NE(nullptr, a);
    // Values in the tree are strings. A loop of "2" counts as false and "1" as true, so a non-zero
    // number is not enough.
    EXPECT_FALSE(a->getLoop());
    EXPECT_FLOAT_EQ(0.5f, a->getUnitTime());
    // Frames "2" to "6" span 4 frames, and 4 * 0.5 = 2.0.
    EXPECT_FLOAT_EQ(2.0f, a->getTotalTime());
    ActionObject* b = manager->getActionByName("x.csb", "b");
    ASSERT_NE(nullptr, b);
    EXPECT_TRUE(b->getLoop());
    EXPECT_FLOAT_EQ(0, b->getTotalTime());

    // Without "actionlist" the key holds an empty list.
    manager->initWithBinary("ui/x.csb", root, &tree, top);
    EXPECT_EQ(nullptr, manager->getActionByName("x.csb", "a"));
}

TEST(UiActionObjectFreshTest, UsableBeforeAnyInit)
{
    auto* action = new ActionObject();
    EXPECT_FLOAT_EQ(0.1f, action->getUnitTime());
    EXPECT_STREQ("", action->getName());
    // Null nodes are ignored by both calls, so the action still has no nodes when it plays.
    action->addActionNode(nullptr);
    action->removeActionNode(nullptr);
    action->play();
    EXPECT_TRUE(action->isPlaying());
    // Without nodes there is nothing to wait for, so the run ends by itself within two updates.
    for (int i = 0; i < 2; ++i)
        veved2d::Director::getInstance()->getScheduler()->update(0.1f);
    EXPECT_FALSE(action->isPlaying());
    // Scheduled again, so that the release, which drops the test's reference from new, happens
    // with an update pending.
    action->play();
    action->release();
    // Destroyed while scheduled: the update went with it.
    veved2d::Director::getInstance()->getScheduler()->update(0.1f);
    drainPool();
}

} // namespace
