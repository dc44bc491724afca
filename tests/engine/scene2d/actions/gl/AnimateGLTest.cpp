/*
 * Checks how an Animate action turns a progress value from 0 to 1 into the sprite frame shown, the
 * events sent and the state left after stopping. The tests build an Animation with animationOf,
 * wrap it in an Animate, call startWithTarget and then usually drive update by hand; one also lets
 * the director's frame loop run the action. Results are read back through shownIndex, which looks
 * at the shared sprite, and through events, which the fixture's listener fills. startWithTarget
 * has to come before update, and events has to be cleared before a second run in the same test is
 * counted.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/actions/Animate.h"
#include "engine/scene2d/actions/Animation.h"

#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/GLTestFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using veved2d::Animate;
using veved2d::Animation;
using veved2d::AnimationFrame;
using veved2d::Color4B;
using veved2d::Rect;
using veved2d::SpriteFrame;
using veved2d::Value;
using veved2d::ValueMap;

// Four 8 x 8 frames of one texture (frame k at x = 8k), a sprite showing
// a frame of another texture, and a recorder of the frame-displayed events.
class AnimateGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // Premultiplied: showing a frame would pick another blend function.
        texture = spritetest::twoColourTexture("animate-frames", 32, 8, Color4B(255, 0, 0, 255),
                                               Color4B(0, 0, 255, 255), true);
        for (int k = 0; k < 4; ++k)
            spriteFrames.push_back(SpriteFrame::createWithTexture(texture, Rect(8.0f * k, 0, 8, 8)));
        // The start frame is not in spriteFrames, so shownIndex gives -1 until an animation frame
        // has been shown, and a test can tell a restored frame from frame 0.
        start = SpriteFrame::createWithTexture(
            spritetest::twoColourTexture("animate-start", 8, 8, Color4B(0, 255, 0, 255), Color4B(0, 255, 0, 255)),
            Rect(0, 0, 8, 8));
        sprite = veved2d::Sprite::createWithSpriteFrame(start);
        // Holds the sprite for the whole test, even when the autorelease pool is cleared; TearDown
        // gives this reference back.
        sprite->retain();
        // The handler captures this and writes to events, so it must not stay registered after the
        // fixture is gone.
        listener = director->getEventDispatcher()->addCustomEventListener(
            Animate::FRAME_DISPLAYED_EVENT, [this](veved2d::EventCustom* event) {
                auto* info = static_cast<veved2d::AnimationFrameDisplayedInfo*>(event->getUserData());
                // Copies the user information, so the record stays readable after the event has
                // ended; a null pointer is recorded as an empty map.
                events.push_back({info->target, info->userInfo ? *info->userInfo : ValueMap()});
            });
    }

    void TearDown() override
    {
        // Takes the listener off while the director can still be used, then drops the sprite, and
        // leaves the base class for last.
        director->getEventDispatcher()->removeEventListener(listener);
        sprite->release();
        GLTestFixture::TearDown();
    }

    // Frames with the given delay units; frame k carries {"k": k} when
    // withInfo.
    Animation* animationOf(const std::vector<float>& units, float delayPerUnit, unsigned loops, bool withInfo)
    {
        veved2d::Vector<AnimationFrame*> list;
        for (size_t k = 0; k < units.size(); ++k) {
            ValueMap info;
            if (withInfo)
                info["k"] = Value(static_cast<int>(k));
            // The index wraps round at the four sprite frames, so a fifth unit would show frame 0
            // again. Without withInfo the map stays empty, which is what makes a frame silent.
            list.pushBack(AnimationFrame::create(spriteFrames[k % spriteFrames.size()], units[k], info));
        }
        return Animation::create(list, delayPerUnit, loops);
    }

    // Compares pointers, not rectangles: a cloned sprite frame with the same area would give -1,
    // just as the start frame does.
    int shownIndex() const
    {
        for (size_t k = 0; k < spriteFrames.size(); ++k)
            if (sprite->getSpriteFrame() == spriteFrames[k])
                return static_cast<int>(k);
        return -1;
    }

    struct Shown {
        veved2d::Node* target;
        ValueMap info;
    };

    veved2d::Texture2D* texture = nullptr;
    // Held as plain pointers without a retain, so a test that clears the autorelease pool has to
    // retain them first.
    std::vector<SpriteFrame*> spriteFrames;
    SpriteFrame* start = nullptr;
    veved2d::Sprite* sprite = nullptr;
    veved2d::EventListenerCustom* listener = nullptr;
    std::vector<Shown> events;
};

TEST_F(AnimateGL, SplitTimesAreTheFractionsOfALoopAtWhichFramesStart)
{
    struct Case {
        const char* what;
        std::vector<float> units;
        float delayPerUnit;
        std::vector<float> splits;
    };
    // A split is the sum of the units before a frame divided by the sum of all units. Units 1, 2,
    // 1 add up to 4 and the frames start after 0, 1 and 3 units, which gives 0, 0.25 and 0.75. The
    // delay per unit cancels out, so 0 changes nothing, and a unit sum of 0 has to give 0 for each
    // frame instead of a division by zero.
    const Case cases[] = {
        {"even", {1, 1, 1, 1}, 0.25f, {0.0f, 0.25f, 0.5f, 0.75f}},
        {"uneven", {1, 2, 1}, 0.1f, {0.0f, 0.25f, 0.75f}},
        {"no delay per unit", {1, 2, 1}, 0.0f, {0.0f, 0.25f, 0.75f}},
        {"no units", {0, 0}, 0.5f, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Animate* animate = Animate::create(animationOf(c.units, c.delayPerUnit, 1, false));
        ASSERT_NE(animate, nullptr) << c.what;
        // Stops here on a size mismatch, because the loop below indexes both lists.
        ASSERT_EQ(animate->getSplitTimes().size(), c.splits.size()) << c.what;
        for (size_t i = 0; i < c.splits.size(); ++i)
            EXPECT_FLOAT_EQ(animate->getSplitTimes()[i], c.splits[i]) << c.what << " frame " << i;
    }

    // A loop of no time still shows its frames.
    Animate* instant = Animate::create(animationOf({1, 1, 1}, 0.0f, 1, false));
    instant->startWithTarget(sprite);
    // With no time to pass, a single update at 1 has to walk through all three frames and end on
    // the last, index 2.
    instant->update(1.0f);
    EXPECT_EQ(shownIndex(), 2);

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Animate::initWithAnimation: argument Animation must be non-nullptr\n");
}

TEST_F(AnimateGL, LoopsRestartAtFrameZeroAndTheLastLoopFinishes)
{
    // Four units of 0.25 seconds make a loop of 1 second, and two loops make the 2 seconds
    // expected below.
    Animate* animate = Animate::create(animationOf({1, 1, 1, 1}, 0.25f, 2, false));
    EXPECT_FLOAT_EQ(animate->getDuration(), 2.0f);
    animate->startWithTarget(sprite);
    struct Step {
        float t;
        int frame;
    };
    // t is the fraction of both loops together, so t times 2 gives the loop and the place in it.
    // At 0.45 that is 0.9 of the first loop, past the split at 0.75, hence frame 3; at 0.7 it is
    // 1.4, or 0.4 into the second loop, hence frame 1. At exactly 0.5 the second loop begins,
    // while 1.0 stays on frame 3 and does not wrap to 0.
    const Step steps[] = {{0.0f, 0}, {0.2f, 1}, {0.45f, 3}, {0.5f, 0}, {0.7f, 1}, {0.99f, 3}, {1.0f, 3}};
    for (const Step& s : steps) {
        animate->update(s.t);
        EXPECT_EQ(shownIndex(), s.frame) << "t = " << s.t;
        EXPECT_EQ(animate->getCurrentFrameIndex(), s.frame) << "t = " << s.t;
    }
}

TEST_F(AnimateGL, EveryFrameReachedInOneUpdateIsShownAndAnnounced)
{
    Animate* animate = Animate::create(animationOf({1, 1, 1, 1}, 0.1f, 1, true));
    animate->startWithTarget(sprite);
    // 0.6 lies past the splits 0, 0.25 and 0.5 but before 0.75, so this one call has to go through
    // frames 0, 1 and 2 in order.
    animate->update(0.6f);
    EXPECT_EQ(shownIndex(), 2);
    ASSERT_EQ(events.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(events[static_cast<size_t>(k)].target, sprite);
        EXPECT_EQ(events[static_cast<size_t>(k)].info, (ValueMap{{"k", Value(k)}}));
    }

    // Frames without user information are shown without an event.
    events.clear();
    Animate* quiet = Animate::create(animationOf({1, 1}, 0.1f, 1, false));
    quiet->startWithTarget(sprite);
    quiet->update(1.0f);
    EXPECT_EQ(shownIndex(), 1);
    EXPECT_TRUE(events.empty());
}

// A handler of a shown frame may change what the animation holds; the
// update goes on with what is there then.
TEST_F(AnimateGL, AFrameHandlerMayReplaceTheFramesOrTheAnimation)
{
    enum class Change { emptyFrames, otherFrames, otherAnimation };
    struct Case {
        const char* what;
        Change change;
        int shown;
    };
    // The handler runs while frame 0 is shown, and the update then wants index 1. An emptied list
    // and the one-frame animation have nothing there, so frame 0 stays. The replacement list holds
    // sprite frames 3 and 2, so index 1 shows sprite frame 2 and index 2 no longer exists.
    const Case cases[] = {
        {"frames emptied", Change::emptyFrames, 0},
        {"frames replaced", Change::otherFrames, 2},
        {"animation replaced", Change::otherAnimation, 0},
    };
    // The pool is cleared in each round, so these references keep the pointers in spriteFrames
    // valid through all three cases.
    for (SpriteFrame* frame : spriteFrames)
        frame->retain();
    for (const Case& c : cases) {
        Animation* animation = animationOf({1, 1, 1, 1}, 0.1f, 1, true);
        Animate* animate = Animate::create(animation);
        animate->retain();
        veved2d::Vector<AnimationFrame*> replacement;
        replacement.pushBack(AnimationFrame::create(spriteFrames[3], 1, ValueMap()));
        replacement.pushBack(AnimationFrame::create(spriteFrames[2], 1, ValueMap()));
        Animation* other = animationOf({1}, 0.1f, 1, false);
        other->retain();
        std::vector<ValueMap> seen;
        auto* changer = director->getEventDispatcher()->addCustomEventListener(
            Animate::FRAME_DISPLAYED_EVENT, [&](veved2d::EventCustom* event) {
                auto* info = static_cast<veved2d::AnimationFrameDisplayedInfo*>(event->getUserData());
                if (c.change == Change::emptyFrames)
                    animation->setFrames(veved2d::Vector<AnimationFrame*>());
                else if (c.change == Change::otherFrames)
                    animation->setFrames(replacement);
                else
                    animate->setAnimation(other);
                // Reading the user information after the change checks that it stays readable once
                // the frame it came from has left the animation.
                seen.push_back(*info->userInfo);
            });
        // Only the action holds the animation and its frames.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        events.clear();
        animate->startWithTarget(sprite);
        animate->update(0.6f);
        EXPECT_EQ(sprite->getSpriteFrame(), spriteFrames[static_cast<size_t>(c.shown)]) << c.what;
        // Only frame 0 is announced: the frames that can follow it carry no user information.
        EXPECT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(seen, (std::vector<ValueMap>{{{"k", Value(0)}}})) << c.what;
        // The handler refers to locals of this round, so it has to go before the next round
        // begins.
        director->getEventDispatcher()->removeEventListener(changer);
        animate->release();
        other->release();
    }
    for (SpriteFrame* frame : spriteFrames)
        frame->release();
}

TEST_F(AnimateGL, TheSpriteKeepsItsBlendFunctionAndGetsItsFrameBackWhenAsked)
{
    const veved2d::BlendFunc additive{GL_SRC_ALPHA, GL_ONE};
    sprite->setBlendFunc(additive);
    Animation* animation = animationOf({1, 1}, 0.5f, 1, false);
    animation->setRestoreOriginalFrame(true);
    animation->retain(); // outlives the frame loop's pool

    // Stopped half way.
    Animate* animate = Animate::create(animation);
    animate->startWithTarget(sprite);
    animate->update(0.6f);
    EXPECT_EQ(shownIndex(), 1);
    EXPECT_EQ(sprite->getBlendFunc(), additive);
    animate->stop();
    EXPECT_EQ(sprite->getSpriteFrame(), start);
    EXPECT_EQ(sprite->getBlendFunc(), additive);

    // Run to its end by the frame loop.
    auto* scene = veved2d::Scene::create();
    director->runWithScene(scene);
    scene->addChild(sprite);
    sprite->runAction(Animate::create(animation));
    // The animation lasts 2 units of 0.5 seconds, so these frames have to add up to more than 1
    // second for the action to finish and be removed.
    for (int i = 0; i < 80; ++i)
        frame();
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
    EXPECT_EQ(sprite->getSpriteFrame(), start);

    // The sprite shows the start frame again at this point, so the index 1 found below can only
    // come from the run that follows.
    animation->setRestoreOriginalFrame(false);
    Animate* keep = Animate::create(animation);
    keep->startWithTarget(sprite);
    keep->update(1.0f);
    keep->stop();
    EXPECT_EQ(shownIndex(), 1);
    animation->release();
}

TEST_F(AnimateGL, ReversePlaysClonedFramesBackwardsAndCloneSharesThem)
{
    Animation* animation = animationOf({1, 2, 3}, 0.2f, 2, true);
    animation->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(animation);

    Animate* reversed = animate->reverse();
    ASSERT_NE(reversed, nullptr);
    Animation* back = reversed->getAnimation();
    ASSERT_EQ(back->getFrames().size(), 3);
    EXPECT_FLOAT_EQ(back->getDelayPerUnit(), 0.2f);
    EXPECT_EQ(back->getLoops(), 2u);
    EXPECT_TRUE(back->getRestoreOriginalFrame());
    for (ssize_t i = 0; i < 3; ++i) {
        // Frame i of the reversed list matches frame 2 - i of the source. The objects must differ,
        // so delay units and rectangles are compared instead of pointers.
        AnimationFrame* mine = animation->getFrames().at(2 - i);
        AnimationFrame* theirs = back->getFrames().at(i);
        EXPECT_NE(theirs, mine);
        EXPECT_FLOAT_EQ(theirs->getDelayUnits(), mine->getDelayUnits());
        EXPECT_TRUE(theirs->getSpriteFrame()->getRect().equals(mine->getSpriteFrame()->getRect()));
    }
    // Reversed units are 3, 2, 1 with a sum of 6, so the second frame starts at 3 / 6 = 0.5;
    // played forwards it would start at 1 / 6.
    EXPECT_FLOAT_EQ(reversed->getSplitTimes()[1], 0.5f);

    Animate* copy = animate->clone();
    // The clone has its own Animation, but that one lists the same AnimationFrame objects, so a
    // change to a frame shows in both.
    EXPECT_NE(copy->getAnimation(), animation);
    EXPECT_EQ(copy->getAnimation()->getFrames().at(0), animation->getFrames().at(0));
    EXPECT_FLOAT_EQ(copy->getDuration(), animate->getDuration());
}

TEST_F(AnimateGL, ATargetThatIsNoSpriteIsLoggedOnceAndLeftAlone)
{
    veved2d::Node* node = veved2d::Node::create();
    // The frames carry user information, so an event would be recorded if a frame were announced
    // for this node.
    Animate* animate = Animate::create(animationOf({1, 1}, 0.1f, 1, true));
    ::testing::internal::CaptureStdout();
    animate->startWithTarget(node);
    animate->update(0.5f);
    animate->update(1.0f);
    animate->stop();
    const std::string out = ::testing::internal::GetCapturedStdout();
    // One line in total for the start, two updates and the stop, so a wrong target does not fill
    // the log on each update.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_TRUE(events.empty());
}

} // namespace
