/*
 * Checks how an ActionNode loads key frames, edits them and turns them into motion on a widget.
 * Frames come from JSON, from a binary tree or from addFrame, and are kept in one list per kind:
 * move, scale, rotate, tint and fade. The action tag in the data picks the target widget under the
 * root. From there rebuildAction makes a spawn with durations taken from frame index gaps times
 * the unit time, while updateToTime sets the target's state for a given time directly. Both need a
 * target, so tests that skip loading set one by hand.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/editor-support/studio/actions/ActionFrame.h"
#include "engine/editor-support/studio/actions/ActionManagerEx.h"
#include "engine/editor-support/studio/actions/ActionNode.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/widget/Widget.h"
#include "support/BinaryTreeWriter.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

using namespace vevedstudio;

namespace {

rapidjson::Document parse(const std::string& text)
{
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    // A non-fatal check: after a parse error the test is marked failed but still runs on with the
    // returned document.
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

// A root layout with a widget of action tag 7 inside a parent anchored at
// (10, 20) in points.
class ActionNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = veved2d::ui::Layout::create();
        // create() hands out an autoreleased object, so the fixture takes its own reference.
        // parent and target need none, as they are held through addChild.
        root->retain();
        parent = veved2d::ui::Widget::create();
        parent->setContentSize(veved2d::Size(20, 40));
        // Half of 20 by 40 puts the anchor at (10, 20), the shift expected of positions read from
        // JSON.
        parent->setAnchorPoint(veved2d::Vec2(0.5f, 0.5f));
        target = veved2d::ui::Widget::create();
        target->setActionTag(7);
        parent->addChild(target);
        root->addChild(parent);
        node = new ActionNode();
    }
    void TearDown() override
    {
        // Gives back the reference from new in SetUp, while the widget tree the node points into
        // still exists. The pool is emptied last, which also drops actions the tests had built.
        node->release();
        root->release();
        ActionManagerEx::destroyInstance();
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    // Returns the node's own list, not a copy, so later edits show through it. The result of
    // getFrames is dereferenced unchecked, so kind must be one of the five list indices.
    const std::vector<ActionFrame*>& frames(int kind) { return *node->getFrames(kind); }

    veved2d::ui::Layout* root = nullptr;
    veved2d::ui::Widget* parent = nullptr;
    veved2d::ui::Widget* target = nullptr;
    ActionNode* node = nullptr;
};

TEST_F(ActionNodeTest, JsonFramesFiveKindsFromOneElement)
{
    // The first element has keys for all five kinds and so yields five frames sharing index, tween
    // type and parameters. The second has opacity alone and adds just a fade frame.
    rapidjson::Document doc = parse(R"({"ActionTag":7,"actionframelist":[
        {"frameid":3,"tweenType":2,"tweenParameter":[0.5,1],"positionx":1,"positiony":2,"scalex":2,"scaley":3,
         "rotation":45,"opacity":128,"colorr":300,"colorg":-1},
        {"frameid":9,"opacity":10}]})");
    node->initFromJson(doc, root);
    EXPECT_EQ(7, node->getActionTag());
    EXPECT_EQ(target, node->getTargetNode());
    for (int kind = 0; kind < 5; ++kind) {
        ASSERT_FALSE(frames(kind).empty()) << kind;
        EXPECT_EQ(3, frames(kind)[0]->getFrameIndex()) << kind;
        EXPECT_EQ(2, frames(kind)[0]->getEasingType()) << kind;
        EXPECT_EQ((std::vector<float>{0.5f, 1.0f}), frames(kind)[0]->getEasingParameter()) << kind;
    }
    // Studio version 0: positions are shifted by the parent's anchor.
    EXPECT_EQ(veved2d::Vec2(11, 22), static_cast<ActionMoveFrame*>(frames(kKeyframeMove)[0])->getPosition());
    EXPECT_FLOAT_EQ(3, static_cast<ActionScaleFrame*>(frames(kKeyframeScale)[0])->getScaleY());
    EXPECT_FLOAT_EQ(45, static_cast<ActionRotationFrame*>(frames(kKeyframeRotate)[0])->getRotation());
    // Colours modulo 256; a channel the element lacks is 0.
    const veved2d::Color3B tint = static_cast<ActionTintFrame*>(frames(kKeyframeTint)[0])->getColor();
    // 300 - 256 = 44, and -1 wraps to 255.
    EXPECT_EQ(44, tint.r);
    EXPECT_EQ(255, tint.g);
    EXPECT_EQ(0, tint.b);
    ASSERT_EQ(2u, frames(kKeyframeFade).size());
    EXPECT_EQ(10, static_cast<ActionFadeFrame*>(frames(kKeyframeFade)[1])->getOpacity());
    EXPECT_EQ(3, node->getFirstFrameIndex());
    // The last index is taken across the lists: 9 comes from the fade list, although the other
    // four end at 3.
    EXPECT_EQ(9, node->getLastFrameIndex());
}

TEST_F(ActionNodeTest, BinaryFramesCarryValuesOverAndStartWhite)
{
    // An element yields a frame only for kinds whose keys it holds, so three elements give two
    // move frames, one fade and one rotation. The second leaves out frameid, tweenType and
    // positionx to show what is carried over from the first.
    const std::string file = binarytree::writeJson(R"({"ActionTag":7,"actionframelist":[
        {"frameid":2,"tweenType":3,"tweenParameter":[0.5],"positionx":4,"positiony":5,"scalex":2,"scaley":3,
         "colorr":10},
        {"positiony":7,"scaley":9,"opacity":50,"colorg":1,"colorr":300},
        {"rotation":"x"}]})");
    ASSERT_FALSE(file.empty());
    BinaryFileLoader tree;
    // Fatal on purpose: rootNode() is of use only once the buffer has loaded.
    ASSERT_TRUE(tree.loadBuffer(file.data(), file.size()));
    node->initFromBinaryTree(&tree, tree.rootNode(), root);
    EXPECT_EQ(7, node->getActionTag());
    EXPECT_EQ(target, node->getTargetNode());

    ASSERT_EQ(2u, frames(kKeyframeMove).size());
    auto* second = static_cast<ActionMoveFrame*>(frames(kKeyframeMove)[1]);
    // Index, tween type and x carry over; the tween parameters do not.
    EXPECT_EQ(veved2d::Vec2(4, 7), second->getPosition());
    EXPECT_EQ(2, second->getFrameIndex());
    EXPECT_EQ(3, second->getEasingType());
    EXPECT_TRUE(second->getEasingParameter().empty());
    EXPECT_EQ((std::vector<float>{0.5f}), frames(kKeyframeMove)[0]->getEasingParameter());
    EXPECT_FLOAT_EQ(2, static_cast<ActionScaleFrame*>(frames(kKeyframeScale)[1])->getScaleX());
    EXPECT_FLOAT_EQ(9, static_cast<ActionScaleFrame*>(frames(kKeyframeScale)[1])->getScaleY());
    ASSERT_EQ(2u, frames(kKeyframeTint).size());
    // Channels not yet seen start at 255, unlike the JSON path, where they are 0. In the next
    // frame red is 300 - 256 = 44, green is 1 and blue keeps its 255.
    EXPECT_EQ(veved2d::Color3B(10, 255, 255), static_cast<ActionTintFrame*>(frames(kKeyframeTint)[0])->getColor());
    EXPECT_EQ(veved2d::Color3B(44, 1, 255), static_cast<ActionTintFrame*>(frames(kKeyframeTint)[1])->getColor());
    EXPECT_EQ(50, static_cast<ActionFadeFrame*>(frames(kKeyframeFade)[0])->getOpacity());
    // A text that is no number reads as 0.
    ASSERT_EQ(1u, frames(kKeyframeRotate).size());
    EXPECT_FLOAT_EQ(0, static_cast<ActionRotationFrame*>(frames(kKeyframeRotate)[0])->getRotation());
}

TEST_F(ActionNodeTest, RootThatIsNotAWidgetReadsNothing)
{
    rapidjson::Document doc = parse(R"({"ActionTag":7,"actionframelist":[{"frameid":1,"opacity":1}]})");
    auto* plain = veved2d::Node::create();
    node->initFromJson(doc, plain);
    // The data does hold tag 7, so a 0 here shows that loading stops before the tag is read. With
    // no target found, rebuildAction answers null rather than an empty spawn.
    EXPECT_EQ(0, node->getActionTag());
    EXPECT_TRUE(frames(kKeyframeFade).empty());
    EXPECT_EQ(nullptr, node->getTargetNode());
    EXPECT_EQ(nullptr, node->rebuildAction());
}

TEST_F(ActionNodeTest, RebuildGivesOneSequencePerListWithFrameSpans)
{
    node->setTargetNode(target);
    // All lists empty: an empty spawn.
    veved2d::Spawn* empty = node->rebuildAction();
    ASSERT_NE(nullptr, empty);
    EXPECT_NEAR(0, empty->getDuration(), 1e-5);
    EXPECT_EQ(0, node->getFirstFrameIndex());
    EXPECT_EQ(0, node->getLastFrameIndex());

    auto* single = new ActionRotationFrame();
    single->setFrameIndex(4);
    node->addFrame(single);
    // The list holds its own reference after addFrame, so the test can drop the one from new and
    // the frame lives on with the node.
    single->release();
    // A duration spans two neighbouring frames, so a lone frame adds no time, whatever its index.
    EXPECT_NEAR(0, node->rebuildAction()->getDuration(), 1e-5);

    for (int index : {0, 10}) {
        auto* fade = new ActionFadeFrame();
        fade->setFrameIndex(index);
        fade->setOpacity(index * 10);
        node->addFrame(fade);
        fade->release();
    }
    node->setUnitTime(0.1f);
    veved2d::Spawn* spawn = node->rebuildAction();
    // The fade list spans (10 - 0) * 0.1 = 1 second. The spawn lasts as long as its longest list,
    // and the single rotation frame adds nothing.
    EXPECT_NEAR(1.0f, spawn->getDuration(), 1e-5);

    node->play();
    // No time passes between play() and this check, so the one-second action cannot have finished.
    EXPECT_FALSE(node->isDone());
    node->stop();
}

TEST_F(ActionNodeTest, UpdateToTimeBeforeAtAndBetweenFrames)
{
    node->setTargetNode(target);
    for (int index : {10, 20}) {
        auto* fade = new ActionFadeFrame();
        fade->setFrameIndex(index);
        fade->setOpacity(index * 10);
        node->addFrame(fade);
        fade->release();
    }
    // The rows run in order on one target, and the last depends on the one before: 5.0 is past
    // frame 20, so opacity stays at the 150 left by 1.5. Frame 10 falls at 1.0 and frame 20 at
    // 2.0, hence 1.5 lies halfway between 100 and 200.
    struct Case {
        float time;
        int opacity;
    };
    // Before the first frame it applies fully; past the last nothing changes.
    const Case cases[] = {{0.0f, 100}, {1.0f, 100}, {2.0f, 200}, {1.5f, 150}, {5.0f, 150}};
    for (const Case& c : cases) {
        node->updateToTime(c.time);
        EXPECT_NEAR(c.opacity, target->getOpacity(), 1) << c.time;
    }
}

TEST_F(ActionNodeTest, FrameListEditing)
{
    auto make = [](int index) {
        auto* frame = new ActionMoveFrame();
        frame->setFrameIndex(index);
        return frame;
    };
    ActionMoveFrame* a = make(1);
    ActionMoveFrame* b = make(2);
    ActionMoveFrame* c = make(3);
    node->addFrame(a);
    // Inserting b at 0 gives b, a; c then goes to the end, giving b, a, c.
    node->insertFrame(0, b);
    // Past the end: appended.
    node->insertFrame(99, c);
    ASSERT_EQ(3u, frames(kKeyframeMove).size());
    EXPECT_EQ(b, frames(kKeyframeMove)[0]);
    EXPECT_EQ(c, frames(kKeyframeMove)[2]);
    // One reference is the test's from new, the other the list's.
    EXPECT_EQ(2, a->getReferenceCount());

    auto* odd = new ActionFrame();
    // Type 9 has no list, so the frame is not taken and its count stays at 1. A null frame is
    // likewise ignored.
    odd->setFrameType(9);
    node->addFrame(odd);
    node->addFrame(nullptr);
    EXPECT_EQ(1, odd->getReferenceCount());

    node->removeFrame(a);
    EXPECT_EQ(1, a->getReferenceCount());
    EXPECT_EQ(2u, frames(kKeyframeMove).size());
    node->clearFrames();
    EXPECT_TRUE(frames(kKeyframeMove).empty());
    // The lists have let go of their references by now, so these releases give up the test's own,
    // including that of the frame that was never taken.
    for (ActionFrame* f : {static_cast<ActionFrame*>(a), static_cast<ActionFrame*>(b),
                           static_cast<ActionFrame*>(c), odd})
        f->release();
}

} // namespace
