/*
 * Exercises key-frame animation from the raw curves up to pixels on the screen. The curve tests
 * feed small arrays straight into the evaluator. The fixture tests write model and animation
 * files, load them through the shared animation cache, wrap them in an animate action and drive
 * that action by hand with chosen time steps. Results are read from the blend states the action
 * leaves on bones, from node transforms, from key-frame events or from rendered pixels. The
 * registry of running and fading animates, the cache and the transition time are shared state, so
 * tests stop what they start.
 */
#include "engine/scene3d/environment/CubeFaceFiles.h"
#include "ModelFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/settings/Configuration.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/scene2d/nodes/Light.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene3d/nodes/Mesh.h"
#include "engine/scene3d/skeleton/Animate3D.h"
#include "engine/scene3d/skeleton/MeshSkin.h"
#include "engine/scene3d/skeleton/Animation3D.h"
#include "engine/scene3d/skeleton/Skeleton3D.h"
#include "support/LargeModels.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace veved2d;
using modeltest::ModelGL;
using modeltest::QuadOptions;

// --- curves ---

struct Sample {
    // Position on the curve's own key axis, which runs from 0 to 1 in the table below, not in
    // seconds.
    float time;
    CurveInterpolation kind;
    // Holds -1 in each component where the evaluator must leave the output alone.
    float expected[3];
};

// Outside the key range the end key wins for whatever kind is asked, even USER_FUNCTION with no
// function set; inside the range an unsupported kind writes nothing.
TEST(AnimationCurve, SamplesEachKindAndClampsToTheEnds)
{
    const float times[] = {0.0f, 0.5f, 1.0f};
    const float values[] = {0, 0, 0, 10, 20, 30, 20, 40, 60};
    auto* curve = AnimationCurve<3>::create(times, values, 3);
    ASSERT_NE(curve, nullptr);
    const Sample table[] = {
        {-1.0f, CurveInterpolation::LINEAR, {0, 0, 0}},
        {0.0f, CurveInterpolation::NEAREST, {0, 0, 0}},
        {1.0f, CurveInterpolation::LINEAR, {20, 40, 60}},
        {7.0f, CurveInterpolation::USER_FUNCTION, {20, 40, 60}},
        {0.25f, CurveInterpolation::LINEAR, {5, 10, 15}},
        {0.75f, CurveInterpolation::LINEAR, {15, 30, 45}},
        {0.25f, CurveInterpolation::NEAREST, {0, 0, 0}}, // half way: the earlier key
        {0.26f, CurveInterpolation::NEAREST, {10, 20, 30}},
        {0.25f, CurveInterpolation::USER_FUNCTION, {-1, -1, -1}}, // no function: untouched
        {0.25f, static_cast<CurveInterpolation>(9), {-1, -1, -1}},
    };
    for (const Sample& s : table) {
        // Preset to a value no key holds, so that an output left untouched can be told from one
        // written as zero.
        float out[3] = {-1, -1, -1};
        curve->evaluate(s.time, out, s.kind);
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(s.expected[c], out[c]) << "time " << s.time << " kind " << static_cast<int>(s.kind);
    }
    // Intervals are numbered by their left key: 0.1 lies between keys 0 and 1, 0.9 between keys 1
    // and 2. A time past the last key has no interval and gives -1.
    EXPECT_EQ(0, curve->findKeyInterval(0.1f));
    EXPECT_EQ(1, curve->findKeyInterval(0.9f));
    EXPECT_EQ(-1, curve->findKeyInterval(2.0f));

    const float one[] = {4, 5, 6};
    // One key, at time 0.5, sampled before, on and after it. With no second key to blend towards,
    // each time must give that key's value.
    auto* single = AnimationCurve<3>::create(times + 1, one, 1);
    for (float t : {-3.0f, 0.5f, 9.0f}) {
        float out[3] = {};
        single->evaluate(t, out, CurveInterpolation::LINEAR);
        EXPECT_EQ(5.0f, out[1]);
    }
    // A curve without keys is refused at creation, so evaluation need not deal with an empty
    // array.
    EXPECT_EQ(nullptr, AnimationCurve<3>::create(times, values, 0));
}

TEST(AnimationCurve, SlerpKeepsUnitLengthWhereLinearDoesNot)
{
    const float times[] = {0.0f, 1.0f};
    const float s = std::sqrt(0.5f);
    const float values[] = {0, 0, 0, 1, 0, 0, s, s}; // identity, then 90 degrees about z
    auto* curve = AnimationCurve<4>::create(times, values, 2);
    float slerp[4], linear[4];
    curve->evaluate(0.5f, slerp, CurveInterpolation::QUAT_SLERP);
    curve->evaluate(0.5f, linear, CurveInterpolation::LINEAR);
    const float halfAngle = std::sin(static_cast<float>(M_PI) / 8.0f);
    EXPECT_NEAR(halfAngle, slerp[2], 1e-5f);
    EXPECT_NEAR(std::cos(static_cast<float>(M_PI) / 8.0f), slerp[3], 1e-5f);
    EXPECT_NEAR(s / 2.0f, linear[2], 1e-6f);
    const float linearLength = std::sqrt(linear[2] * linear[2] + linear[3] * linear[3]);
    EXPECT_LT(linearLength, 0.95f);
}

TEST(AnimationCurve, DisorderedAndEqualKeyTimesStayInsideTheArrays)
{
    // Out of order: some interval or key is read, none outside the arrays.
    const float times[] = {0.0f, 0.9f, 0.2f, 0.3f, 1.0f};
    // Each key's three components equal its index, so a result shows at once which keys it was
    // made from.
    const float values[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    auto* curve = AnimationCurve<3>::create(times, values, 5);
    // Four floats wide because the three-component curves and the quaternion curve below share it.
    float out[4];
    for (float t : {0.05f, 0.25f, 0.5f, 0.95f, std::numeric_limits<float>::quiet_NaN()}) {
        // No value is checked here, since the result for disordered keys is left open; the loop
        // matters when memory checks are on.
        for (auto kind : {CurveInterpolation::LINEAR, CurveInterpolation::NEAREST})
            curve->evaluate(t, out, kind);
    }
    // No interval for NaN: the nearest key, here the first.
    out[0] = -1;
    curve->evaluate(std::numeric_limits<float>::quiet_NaN(), out, CurveInterpolation::LINEAR);
    EXPECT_EQ(0.0f, out[0]);
    // The third time, 0.1, is smaller than the second, so slerp also meets an interval that runs
    // backwards.
    const float rising[] = {0.0f, 0.5f, 0.1f, 1.0f};
    const float quats[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    auto* rot = AnimationCurve<4>::create(rising, quats, 4);
    for (float t : {0.05f, 0.3f, 0.7f})
        rot->evaluate(t, out, CurveInterpolation::QUAT_SLERP);

    // Two equal key times: t = 0, the earlier key.
    const float equal[] = {0.0f, 0.5f, 0.5f, 1.0f};
    // Takes the first four keys of the values above: 0, 1, 2 and 3. Interval 1 lies between the
    // two keys at 0.5 and has length zero, so dividing by it would give no usable fraction; the
    // expected result is key 1's value.
    auto* flat = AnimationCurve<3>::create(equal, values, 4);
    EXPECT_EQ(1, flat->findKeyInterval(0.5f));
    flat->evaluate(0.5f, out, CurveInterpolation::LINEAR);
    EXPECT_EQ(1.0f, out[0]);
}

// --- animations, their cache and the animate action ---

// Bone "root" moves 0 -> 10 in x; "arm" 0 -> 4 in x and scales 1 -> 3;
// "hand" has an empty key list. Two seconds long.
const char* const kWalk = R"({"version": "0.6", "animations": [{"id": "walk", "length": 2, "bones": [
    {"boneId": "root", "keyframes": [{"keytime": 0, "translation": [0,0,0]}, {"keytime": 1, "translation": [10,0,0]}]},
    {"boneId": "arm", "keyframes": [{"keytime": 0, "translation": [0,0,0], "scale": [1,1,1]},
                                    {"keytime": 1, "translation": [4,0,0], "scale": [3,3,3]}]},
    {"boneId": "hand", "keyframes": [{"keytime": 0, "rotation": [0,0,0,1]}]}]},
  {"id": "rest", "length": 1, "bones": [{"boneId": "root", "keyframes": [{"keytime": 0, "translation": [1,1,1]}]}]}]})";

// Adds to the model fixture the walk animation, a skinned quad and a hand-driven clock. Tests
// advance the actions themselves, so a sample can be compared with a value worked out from the
// elapsed time.
class Animation3DGL : public ModelGL {
protected:
    // The transition time is static and the cache is a singleton, so both would carry over into
    // the next test. Resetting here also covers a test that an ASSERT ended early.
    void TearDown() override
    {
        Animate3D::setTransitionTime(0.1f);
        Animation3DCache::destroyInstance();
        ModelGL::TearDown();
    }

    // Writes the file anew at each call, but the cache hands back the same object for the same
    // path and name, so several animates in a test share it.
    Animation3D* walk() { return keep(Animation3D::create(write("walk.c3t", kWalk), "walk")); }

    // Places a quad with a skeleton whose bone "root" the walk animation also names. The result
    // can be null when loading fails, so callers check it or rely on an earlier test having done
    // so.
    Sprite3D* skinned()
    {
        QuadOptions o;
        o.skinned = true;
        Sprite3D* sprite = place(write("skinned.c3b", modeltest::quadModel(o)));
        frame(); // the scene enters: its actions run
        return sprite;
    }

    // A started animate sampling linearly.
    Animate3D* linear(Animation3D* animation)
    {
        // Returned without a target: the caller passes it to runAction or startWithTarget. The
        // quality is set explicitly because the default comes from the configuration and may pick
        // the nearest key.
        Animate3D* animate = Animate3D::create(animation);
        animate->setQuality(Animate3DQuality::QUALITY_HIGH);
        return animate;
    }

    // Advances the actions without drawing, by exactly dt. Tests send a tick(0) after runAction so
    // that the following step is counted from an elapsed time of zero.
    void tick(float dt) { director->getActionManager()->update(dt); }

    // Several animates can sample one bone at once, and each marks its blend state with its own
    // address as the tag. Null means this animate has left no sample. The pointer leads into the
    // bone's list, so fetch it again after each tick.
    static const Bone3D::BlendState* sampleOf(Bone3D* bone, const Animate3D* animate)
    {
        for (const auto& state : bone->getBlendStates()) {
            if (state.tag == animate)
                return &state;
        }
        return nullptr;
    }
};

TEST_F(Animation3DGL, CacheSharesOneObjectPerFileAndName)
{
    const std::string file = write("walk.c3t", kWalk);
    write("sub/other.c3t", kWalk);
    Animation3D* first = Animation3D::create(file);
    ASSERT_NE(first, nullptr);
    // An empty name and a missing name are the same request.
    EXPECT_EQ(first, Animation3D::create(file, ""));
    EXPECT_EQ(2.0f, first->getDuration()); // the first animation
    // Asking by name makes a second object although "walk" is also the file's first animation: the
    // cache key includes the name as it was given.
    Animation3D* named = Animation3D::create(file, "walk");
    EXPECT_NE(named, first);
    EXPECT_EQ(named, Animation3D::create(file, "walk"));
    // The key is the full path, then "#", then the animation name.
    EXPECT_EQ(named, Animation3DCache::getInstance()->getAnimation(
                         FileUtils::getInstance()->fullPathForFilename(file) + "#walk"));

    // Two relative names of one file.
    const std::vector<std::string> saved = FileUtils::getInstance()->getSearchPaths();
    // With "sub" as a search path, "other.c3t" and "sub/other.c3t" resolve to the same full path
    // and so must share one entry.
    FileUtils::getInstance()->addSearchPath(root.tmp.path() + "sub");
    Animation3D* viaSearch = Animation3D::create("other.c3t", "rest");
    EXPECT_NE(viaSearch, nullptr);
    EXPECT_EQ(viaSearch, Animation3D::create("sub/other.c3t", "rest"));
    // FileUtils is shared by the whole process, so the added path must not stay behind for later
    // tests.
    FileUtils::getInstance()->setSearchPaths(saved);
    // The three entries are the unnamed walk, the named walk and "rest" from the second file.
    EXPECT_EQ(3u, Animation3DCache::getInstance()->getAnimationCount());

    // Curves: an empty key list still gets its record.
    const Animation3D::Curve* hand = named->getBoneCurve("hand");
    ASSERT_NE(hand, nullptr);
    // The bone has a single rotation key, so it gets a rotation curve while the translation curve
    // stays null. Code that reads a record must check each curve by itself.
    EXPECT_NE(hand->rotCurve, nullptr);
    EXPECT_EQ(hand->translateCurve, nullptr);
    EXPECT_EQ(nullptr, named->getBoneCurve("nobody"));

    // Each failed load must log one line that names what was not found, and must leave no entry in
    // the cache.
    cube_face_files::LogLines log;
    EXPECT_EQ(nullptr, Animation3D::create(file, "fly"));
    EXPECT_EQ(nullptr, Animation3D::create("missing.c3t", "walk"));
    ASSERT_EQ(2u, log.get().size());
    EXPECT_NE(std::string::npos, log.get()[0].find("fly"));
    EXPECT_NE(std::string::npos, log.get()[0].find("walk.c3t"));
    EXPECT_NE(std::string::npos, log.get()[1].find("missing.c3t"));
    EXPECT_EQ(3u, Animation3DCache::getInstance()->getAnimationCount());
}

// Covers two rules of the cache: adding under a key in use changes nothing, and clearing out
// unused entries spares those that someone besides the cache still holds.
TEST_F(Animation3DGL, CacheKeepsTheFirstAndDropsOnlyUnheldAnimations)
{
    const std::string file = write("walk.c3t", kWalk);
    Animation3D* cached = Animation3D::create(file, "walk");
    Animation3D* other = Animation3D::create(file, "rest");
    const std::string key = FileUtils::getInstance()->fullPathForFilename(file) + "#walk";
    auto* second = new Animation3D();
    Animation3DCache::getInstance()->addAnimation(key, second);
    EXPECT_EQ(cached, Animation3DCache::getInstance()->getAnimation(key));
    // The count is still the one from new: the cache took no reference to the object it turned
    // down, so this test must release it.
    EXPECT_EQ(1u, second->getReferenceCount());
    second->release();

    Animate3D* animate = keep(Animate3D::create(cached));
    // Pending autorelease references would make an animation look held. After the pool is cleared,
    // "rest" has just the cache's reference, while "walk" is also held by the animate.
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(1u, other->getReferenceCount());
    Animation3DCache::getInstance()->removeUnusedAnimation();
    EXPECT_EQ(1u, Animation3DCache::getInstance()->getAnimationCount());
    EXPECT_EQ(cached, Animation3DCache::getInstance()->getAnimation(key));
    EXPECT_EQ(cached, animate->getAnimation());
}

// Follows one run through changes of quality and weight. Since the run lasts two seconds, the
// elapsed time divided by 2 is the position on the curve.
TEST_F(Animation3DGL, BonesFollowTheKeysAtTheConfiguredOrChosenQuality)
{
    Sprite3D* sprite = skinned();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getSkeleton(), nullptr);
    Bone3D* bone = sprite->getSkeleton()->getBoneByName("root");
    Animation3D* animation = walk();
    ASSERT_NE(animation, nullptr);

    Animate3D* nearest = Animate3D::create(animation);
    EXPECT_EQ(static_cast<int>(nearest->getQuality()), Configuration::getInstance()->getAnimate3DQuality());
    EXPECT_EQ(2.0f, nearest->getDuration());

    Animate3D* animate = linear(animation);
    sprite->runAction(animate);
    EXPECT_EQ(animate, Animate3D::getRunningAnimate(sprite));
    ASSERT_EQ(1u, animate->getBoneCurves().size()); // "arm" and "hand" are no bones of the sprite
    tick(0);
    // 0.5 s of 2 s is position 0.25, so a linear sample between 0 and 10 gives 2.5.
    tick(0.5f);
    const Bone3D::BlendState* sample = sampleOf(bone, animate);
    ASSERT_NE(sample, nullptr);
    EXPECT_NEAR(2.5f, sample->localTranslate.x, 1e-4f);
    EXPECT_EQ(1.0f, sample->weight);

    // Low quality takes the nearest key.
    animate->setQuality(Animate3DQuality::QUALITY_LOW);
    // Elapsed time goes on from before: 0.5 + 0.1 = 0.6 s, or 0.3. The next step makes 1.1 s, or
    // 0.55, just past the half-way point where the nearest key changes.
    tick(0.1f); // t = 0.3: key 0
    EXPECT_EQ(0.0f, sampleOf(bone, animate)->localTranslate.x);
    tick(0.5f); // t = 0.55: key 1
    EXPECT_EQ(10.0f, sampleOf(bone, animate)->localTranslate.x);

    // None samples nothing; weight 0 neither.
    bone->clearBlendStates();
    // The old samples were cleared first, since one left from an earlier tick would look like a
    // new one.
    animate->setQuality(Animate3DQuality::QUALITY_NONE);
    tick(0.1f);
    EXPECT_EQ(nullptr, sampleOf(bone, animate));
    animate->setQuality(Animate3DQuality::QUALITY_HIGH);
    animate->setWeight(0);
    tick(0.1f);
    EXPECT_EQ(nullptr, sampleOf(bone, animate));
    // A negative weight is stored as its absolute value.
    animate->setWeight(-0.5f);
    EXPECT_EQ(0.5f, animate->getWeight());
    tick(0.1f);
    ASSERT_NE(nullptr, sampleOf(bone, animate));
    EXPECT_EQ(0.5f, sampleOf(bone, animate)->weight);

    // The end of the run unregisters it.
    tick(2.0f);
    // The elapsed time has passed the two-second duration, so the action manager has dropped the
    // action and the sprite no longer has a running animate.
    EXPECT_EQ(0, director->getActionManager()->getNumberOfRunningActionsInTarget(sprite));
    EXPECT_EQ(nullptr, Animate3D::getRunningAnimate(sprite));
}

// Covers how speed and a frame window turn elapsed time into a position on the curve.
TEST_F(Animation3DGL, SpeedsAndFrameWindows)
{
    Sprite3D* sprite = skinned();
    Bone3D* bone = sprite->getSkeleton()->getBoneByName("root");
    Animation3D* animation = walk();

    Animate3D* backwards = linear(animation);
    backwards->setSpeed(-2);
    EXPECT_EQ(-2.0f, backwards->getSpeed());
    // The duration is the original interval divided by the size of the speed, 2 / 2 = 1 s, while
    // the original interval itself stays 2. The sign affects just the direction.
    EXPECT_EQ(1.0f, backwards->getDuration());
    EXPECT_EQ(2.0f, backwards->getOriginInterval());
    sprite->runAction(backwards);
    tick(0);
    tick(0.25f); // t = 0.25, played at 0.75
    EXPECT_NEAR(7.5f, sampleOf(bone, backwards)->localTranslate.x, 1e-4f);
    sprite->stopAllActions();
    // Takes the animate off the register of running ones. Otherwise the next animate on this
    // sprite would cross-fade with it and start at weight 0.
    backwards->stop();

    Animate3D* still = linear(animation);
    still->setSpeed(0);
    // Speed 0 means the run has no end: however much time passes, the action holds its starting
    // pose and is not done.
    EXPECT_TRUE(std::isinf(still->getDuration()));
    sprite->runAction(still);
    tick(0);
    tick(5.0f);
    EXPECT_EQ(0.0f, sampleOf(bone, still)->localTranslate.x);
    EXPECT_FALSE(still->isDone());
    sprite->stopAllActions();
    still->stop();

    // Frames 30 to 60 at 30 per second: the second half, in one second.
    Animate3D* window = Animate3D::createWithFrames(animation, 30, 60, 30);
    ASSERT_NE(window, nullptr);
    window->setQuality(Animate3DQuality::QUALITY_HIGH);
    // 30 frames at 30 per second last 1 s, and the window covers positions 0.5 to 1 of the curve.
    // Hence x starts at 5 and ends at 10.
    EXPECT_EQ(1.0f, window->getDuration());
    sprite->runAction(window);
    tick(0);
    EXPECT_NEAR(5.0f, sampleOf(bone, window)->localTranslate.x, 1e-3f);
    tick(1.0f);
    EXPECT_NEAR(10.0f, sampleOf(bone, window)->localTranslate.x, 1e-4f);

    // From-time and duration clamped to the animation.
    Animate3D* clamped = Animate3D::create(animation, 5.0f, -1.0f);
    // A start of 5 s lies past the end of the two-second animation and the length is negative, so
    // nothing remains to play. In the next line a start at 0.5 s leaves 2 - 0.5 = 1.5 s of the 9
    // asked for.
    EXPECT_EQ(0.0f, clamped->getDuration());
    EXPECT_EQ(1.5f, Animate3D::create(animation, 0.5f, 9.0f)->getDuration());
    // The frame rate is a divisor, so zero, negative and non-finite rates give no animate at all.
    for (float rate : {0.0f, -30.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(nullptr, Animate3D::createWithFrames(animation, 0, 30, rate)) << rate;
}

// Numbers that are not finite are refused and the old value stays (a NaN
// speed held the end pose for ever); speed 0 pauses where the action is and
// a later speed goes on from there.
TEST_F(Animation3DGL, SpeedWeightAndIntervalTakeOnlyFiniteNumbers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Animation3D* animation = walk();
    struct Case {
        const char* name;
        std::function<void(Animate3D*, float)> set;
        std::function<float(Animate3D*)> get;
        // The valid value set first; it must still be there after each refused one.
        float kept;
    };
    const Case cases[] = {
        {"speed", [](Animate3D* a, float v) { a->setSpeed(v); }, [](Animate3D* a) { return a->getSpeed(); }, -2.0f},
        {"weight", [](Animate3D* a, float v) { a->setWeight(v); }, [](Animate3D* a) { return a->getWeight(); }, 0.5f},
        {"interval", [](Animate3D* a, float v) { a->setOriginInterval(v); },
         [](Animate3D* a) { return a->getOriginInterval(); }, 1.5f},
    };
    for (const Case& c : cases) {
        Animate3D* animate = linear(animation);
        c.set(animate, c.kept);
        // Compared again after each bad value because speed and interval feed the duration, and a
        // refusal must leave that alone too. For speed -2 it is 1 s.
        const float duration = animate->getDuration();
        for (float bad : {nan, inf, -inf}) {
            const std::string out = testsupport::logOf([&] { c.set(animate, bad); });
            // A refusal is reported, in exactly one log line.
            EXPECT_EQ(testsupport::lineCount(out), 1) << c.name << " " << bad;
            EXPECT_EQ(c.get(animate), c.kept) << c.name << " " << bad;
            EXPECT_EQ(animate->getDuration(), duration) << c.name << " " << bad;
        }
    }

    // 0, then 1: the pose and the elapsed time are held, then go on.
    Sprite3D* sprite = skinned();
    Bone3D* bone = sprite->getSkeleton()->getBoneByName("root");
    Animate3D* animate = linear(animation);
    sprite->runAction(animate);
    tick(0);
    tick(0.5f); // a quarter: 2.5
    ASSERT_NEAR(2.5f, sampleOf(bone, animate)->localTranslate.x, 1e-3f);
    // Pausing in mid-run must not lose the progress although the duration becomes infinite:
    // dividing the elapsed time by it would throw the pose back to 0.
    animate->setSpeed(0);
    for (int i = 0; i < 3; ++i) {
        // Clearing the samples makes each paused tick prove that the pose is written afresh, not
        // just left over.
        bone->clearBlendStates();
        tick(1.0f);
        ASSERT_NE(sampleOf(bone, animate), nullptr);
        EXPECT_NEAR(2.5f, sampleOf(bone, animate)->localTranslate.x, 1e-3f);
        EXPECT_FALSE(animate->isDone());
    }
    animate->setSpeed(1);
    EXPECT_EQ(2.0f, animate->getDuration());
    // The three paused seconds do not count: the run continues from 0.5 s to 1 s of 2 s, which is
    // position 0.5.
    tick(0.5f); // half: 5
    EXPECT_NEAR(5.0f, sampleOf(bone, animate)->localTranslate.x, 1e-3f);
    tick(1.0f);
    EXPECT_TRUE(animate->isDone());
    sprite->stopAllActions();

    // A sequence after a NaN speed is refused: it runs to its end.
    Animate3D* first = linear(animation);
    testsupport::logOf([&] { first->setSpeed(nan); });
    bool reached = false;
    sprite->runAction(Sequence::create(first, CallFunc::create([&reached] { reached = true; }), nullptr));
    tick(0);
    // Five steps of 0.5 s make 2.5 s, more than the two seconds of the animation, so the callback
    // after it must have run.
    for (int i = 0; i < 5; ++i)
        tick(0.5f);
    EXPECT_TRUE(reached);
    sprite->stopAllActions();
}

// The palette reaches the screen: half way through, the key moves the
// skinned quad's root bone, and the quad with it, 5 units to the right;
// textured or not, lit or not (the untextured ones stayed at their bind
// pose).
TEST_F(Animation3DGL, AKeyMovesASkinnedQuadOnTheScreen)
{
    for (const bool textured : {true, false}) {
        for (const bool lit : {false, true}) {
            SCOPED_TRACE(std::string(textured ? "textured" : "untextured") + (lit ? ", lit" : ", unlit"));
            QuadOptions o;
            o.skinned = true;
            o.normals = lit;
            o.texCoords = textured;
            if (textured)
                o.diffuse = write("white.png", modeltest::rgbaPNG(4, 4, 255, 255, 255));
            // Each of the four combinations gets a file of its own, from "quad.c3b" to
            // "quad-t-l.c3b", so no case loads the model written for another.
            const std::string name = std::string("quad") + (textured ? "-t" : "") + (lit ? "-l" : "") + ".c3b";
            Sprite3D* sprite = place(write(name, modeltest::quadModel(o)));
            ASSERT_NE(sprite, nullptr);
            AmbientLight* light = nullptr;
            if (lit) {
                // Full white ambient light keeps the lit quad bright enough for the red threshold
                // used below.
                light = AmbientLight::create(Color3B(255, 255, 255));
                sprite->getParent()->addChild(light);
            }
            frame();
            // Scans the middle row from the left for the first bright pixel and returns its
            // column, or -1 when the quad is not visible.
            auto leftEdge = [this] {
                for (int x = 0; x < kWidth; ++x)
                    if (pixel(x, kHeight / 2).r > 128)
                        return x;
                return -1;
            };
            frame();
            const int before = leftEdge();
            // Column 0 is refused as well as -1, since an edge cut off by the window border could
            // not show the movement.
            ASSERT_GT(before, 0);
            sprite->runAction(linear(walk()));
            tick(0);
            tick(1.0f);
            // Drawing a frame may advance the actions too. With the target paused, the pose stays
            // at position 0.5, where x is 5.
            director->getActionManager()->pauseTarget(sprite);
            frame();
            // One model unit is one pixel in this view, so the edge must move by exactly five
            // columns.
            EXPECT_EQ(before + 5, leftEdge());
            // Element 12 of the matrix is the x translation. Checking it as well separates a wrong
            // bone pose from a palette that did not reach the shader.
            EXPECT_NEAR(5.0f, sprite->getSkeleton()->getBoneByName("root")->getWorldMat().m[12], 1e-3f);
            sprite->stopAllActions();
            // The quad and its light must be gone before the next combination looks for its own
            // left edge.
            sprite->removeFromParent();
            if (light)
                light->removeFromParent();
        }
    }
}

// Covers the hand-over between two animates on one sprite: the registers for running, fading in
// and fading out, and the weights during the change.
TEST_F(Animation3DGL, CrossFadesHandOverWithinTheTransitionTime)
{
    Sprite3D* sprite = skinned();
    Bone3D* bone = sprite->getSkeleton()->getBoneByName("root");
    Animation3D* animation = walk();

    Animate3D* first = linear(animation);
    sprite->runAction(first);
    tick(0);
    tick(0.2f);
    Animate3D* second = linear(animation);
    // Starting an animate while another is registered as running moves both into the fade
    // registers, and the running slot stays empty until the fade ends.
    sprite->runAction(second);
    EXPECT_EQ(Animate3D::PlayState::FadeOut, first->getPlayState());
    EXPECT_EQ(Animate3D::PlayState::FadeIn, second->getPlayState());
    EXPECT_EQ(first, Animate3D::getFadeOutAnimate(sprite));
    EXPECT_EQ(second, Animate3D::getFadeInAnimate(sprite));
    EXPECT_EQ(nullptr, Animate3D::getRunningAnimate(sprite));
    EXPECT_EQ(0.0f, second->getWeight());

    tick(0); // neither advances on its first update after the hand-over
    EXPECT_EQ(1.0f, first->getWeight());
    EXPECT_EQ(0.0f, second->getWeight());
    // Half of the 0.1 s transition, so the weights meet at 0.5 and still add up to 1.
    tick(0.05f);
    EXPECT_NEAR(0.5f, first->getWeight(), 1e-3f);
    EXPECT_NEAR(0.5f, second->getWeight(), 1e-3f);
    EXPECT_NEAR(0.5f, sampleOf(bone, second)->weight, 1e-3f);
    // The total of 0.11 s passes the end of the transition.
    tick(0.06f);
    // The fade-out stopped itself; the new one runs at full weight.
    EXPECT_EQ(Animate3D::PlayState::Running, second->getPlayState());
    EXPECT_EQ(1.0f, second->getWeight());
    EXPECT_EQ(second, Animate3D::getRunningAnimate(sprite));
    EXPECT_EQ(nullptr, Animate3D::getFadeOutAnimate(sprite));
    EXPECT_EQ(nullptr, Animate3D::getFadeInAnimate(sprite));
    EXPECT_EQ(1, director->getActionManager()->getNumberOfRunningActionsInTarget(sprite));

    // A stopped running animate unregisters: the next one takes over at once.
    sprite->stopAllActions();
    // Without this the stopped animate would still count as running, and the next one would fade
    // in against it.
    second->stop();
    EXPECT_EQ(nullptr, Animate3D::getRunningAnimate(sprite));
    Animate3D* third = linear(animation);
    sprite->runAction(third);
    EXPECT_EQ(Animate3D::PlayState::Running, third->getPlayState());
    EXPECT_EQ(third, Animate3D::getRunningAnimate(sprite));

    // Without transition time both go on sampling, each at full weight.
    Animate3D::setTransitionTime(-1);
    // A negative transition time is refused and the old value kept, whereas 0 below is accepted
    // and turns fading off.
    EXPECT_EQ(0.1f, Animate3D::getTransitionTime());
    Animate3D::setTransitionTime(0);
    Animate3D* fourth = linear(animation);
    sprite->runAction(fourth);
    // The running slot names the newest animate, but the earlier one is not stopped by this: its
    // play state stays Running and the bone gets a sample from each.
    EXPECT_EQ(fourth, Animate3D::getRunningAnimate(sprite));
    EXPECT_EQ(Animate3D::PlayState::Running, third->getPlayState());
    tick(0);
    tick(0.1f);
    ASSERT_NE(nullptr, sampleOf(bone, third));
    ASSERT_NE(nullptr, sampleOf(bone, fourth));
    EXPECT_EQ(1.0f, sampleOf(bone, third)->weight);
    EXPECT_EQ(1.0f, sampleOf(bone, fourth)->weight);

    // A fade still finishes at quality none.
    Animate3D::setTransitionTime(0.1f);
    // Quality none skips the sampling but must not skip the weight change, or the animate would be
    // stuck fading in.
    Animate3D* quiet = linear(animation);
    quiet->setQuality(Animate3DQuality::QUALITY_NONE);
    sprite->runAction(quiet);
    tick(0);
    // Longer than the 0.1 s transition, so the fade must be complete.
    tick(0.12f);
    EXPECT_EQ(Animate3D::PlayState::Running, quiet->getPlayState());
    EXPECT_EQ(quiet, Animate3D::getRunningAnimate(sprite));
}

// Drives the animate directly through update, which takes a fraction of the run from 0 to 1 and
// not seconds. A fraction times 60 is the frame position.
TEST_F(Animation3DGL, KeyFrameEventsFireInOrderOnTheNextUpdate)
{
    Node* node = keep(Node::create());
    Animate3D* animate = keep(Animate3D::create(walk()));
    for (int frame : {6, 12, 30, 45}) {
        ValueMap info;
        info["n"] = Value(frame);
        animate->setKeyFrameUserInfo(frame, info);
    }
    ASSERT_NE(nullptr, animate->getKeyFrameUserInfo(12));
    EXPECT_EQ(nullptr, animate->getKeyFrameUserInfo(13));

    // Frames in the order they were announced. The listener captures this by reference, so it has
    // to be removed before the test ends.
    std::vector<int> fired;
    auto* listener = director->getEventDispatcher()->addCustomEventListener(
        Animate3D::KEY_FRAME_EVENT, [&](EventCustom* event) {
            auto* info = static_cast<Animate3D::KeyFrameEventInfo*>(event->getUserData());
            EXPECT_EQ(node, info->target);
            EXPECT_EQ(info->frame, info->userInfo->at("n").asInt());
            fired.push_back(info->frame);
        });

    // Two seconds at 30 frames per second: positions 0 to 60.
    animate->startWithTarget(node);
    animate->update(0.1f); // position 6 exactly: not yet
    EXPECT_TRUE(fired.empty());
    // Position 15: frame 6, reached exactly by the previous update, is announced now together with
    // 12.
    animate->update(0.25f);
    EXPECT_EQ((std::vector<int>{6, 12}), fired);
    fired.clear();

    // Weight 0: nothing fires.
    animate->setWeight(0);
    // Moves on to position 54, past frames 30 and 45, which would both be announced at a weight
    // above 0.
    animate->update(0.9f);
    EXPECT_TRUE(fired.empty());
    animate->stop();

    // Backwards from position 60: descending order.
    animate->setWeight(1);
    animate->setSpeed(-1);
    animate->startWithTarget(node);
    animate->update(0.0f);
    // Backwards, fraction 0 is position 60 and 0.5 is position 30. Frame 30 counts at once here,
    // unlike frame 6 on the way forward, where the position just reached waits for the next
    // update.
    animate->update(0.5f);
    EXPECT_EQ((std::vector<int>{45, 30}), fired);
    animate->stop();
    EXPECT_EQ(nullptr, Animate3D::getRunningAnimate(node));
    director->getEventDispatcher()->removeEventListener(listener);
}

// A key-frame listener may stop the action, remove and drop its sprite and
// set the user info of a frame not yet announced: alone, in a Spawn and in
// a Sequence.
TEST_F(Animation3DGL, AKeyFrameListenerMayStopTheActionAndDropItsSprite)
{
    // Each form puts a different owner around the animate, and each must survive the animate being
    // stopped in the middle of its own update.
    for (int form = 0; form < 3; ++form) {
        SCOPED_TRACE(form == 0 ? "alone" : form == 1 ? "in a spawn" : "in a sequence");
        Sprite3D* sprite = skinned();
        Animate3D* animate = linear(walk());
        for (int frame : {6, 12}) {
            ValueMap info;
            info["n"] = Value(frame);
            animate->setKeyFrameUserInfo(frame, info);
        }
        std::vector<int> fired;
        auto* listener = director->getEventDispatcher()->addCustomEventListener(
            Animate3D::KEY_FRAME_EVENT, [&](EventCustom* event) {
                auto* info = static_cast<Animate3D::KeyFrameEventInfo*>(event->getUserData());
                fired.push_back(info->userInfo->at("n").asInt());
                // The first event does the damage; later ones are just recorded, as the sprite may
                // be gone by then.
                if (fired.size() > 1)
                    return;
                sprite->stopAllActions();
                sprite->removeFromParent(); // the scene held it alone
                ValueMap later;
                later["n"] = Value(120);
                // Frame 12 is replaced and frame 13 added while the frames of the current update
                // are being announced, so the announcing code cannot rely on the user info staying
                // unchanged around the call.
                animate->setKeyFrameUserInfo(12, later);
                animate->setKeyFrameUserInfo(13, later);
            });
        Action* action = animate;
        if (form == 1)
            action = Spawn::create(animate, DelayTime::create(5), nullptr);
        else if (form == 2)
            action = Sequence::create(animate, CallFunc::create([] {}), nullptr);
        sprite->runAction(action);
        tick(0);
        // A quarter of the run is position 15, which passes both frames in one update; the
        // listener thus changes things between the two announcements.
        tick(0.5f); // frames 6 and 12 at once
        tick(0.5f);
        ASSERT_FALSE(fired.empty());
        EXPECT_EQ(fired[0], 6);
        // How many events follow the first is left open, but any that do must carry the replaced
        // info and not the value 12 read before the change.
        for (size_t i = 1; i < fired.size(); ++i)
            EXPECT_EQ(fired[i], 120) << "the new info of the frame";
        director->getEventDispatcher()->removeEventListener(listener);
    }
}

// Targets without a skeleton are animated through their nodes. Names are matched over the target
// itself and its descendants, and the pose goes on top of each node's own transform.
TEST_F(Animation3DGL, NodeCurvesSetAdditionalTransforms)
{
    Node* parent = keep(Node::create());
    parent->setName("root");
    Node* arm = Node::create();
    arm->setName("arm");
    parent->addChild(arm);
    Animate3D* animate = keep(linear(walk()));
    animate->startWithTarget(parent);
    // "root" matches the target and "arm" its child; "hand" has no node and gets no entry.
    EXPECT_EQ(2u, animate->getNodeCurves().size());
    animate->update(0.5f);
    const Mat4& armMatrix = arm->getNodeToParentTransform();
    // Half way, "arm" has moved 2 of its 4 units and grown from 1 to 2. Elements 12 and 0 of the
    // matrix hold the x translation and the x scale.
    EXPECT_NEAR(2.0f, armMatrix.m[12], 1e-4f);
    EXPECT_NEAR(2.0f, armMatrix.m[0], 1e-4f);
    EXPECT_NEAR(5.0f, parent->getNodeToParentTransform().m[12], 1e-4f);
    animate->stop();
}

// A skin of many bones with a curve per bone, and curves for the nodes of
// a wide tree: four times the bones or nodes take about four times the time
// to build and start; a search per bone or curve would take sixteen times.
TEST_F(Animation3DGL, ManyBonesAndNodeCurvesBuildAndStartInLinearTime)
{
    // Frees autoreleased objects, so those of one round do not pile up into the next.
    const auto drain = [] { AutoreleasePoolStack::getInstance()->getCurrentPool()->clear(); };
    double bones[2] = {0, 0};
    double nodes[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        // 4000 in the first round and 16000 in the second.
        const int count = 4000 << (2 * k);
        const std::string path = write("bones" + std::to_string(count) + ".c3b", largemodels::bones(count));
        // Dropping the cached model data makes each timed run build the model again instead of
        // reusing the previous one.
        bones[k] = largemodels::leastSeconds([&] {
            Sprite3DCache::getInstance()->removeAllSprite3DData();
            Sprite3D* sprite = Sprite3D::create(path);
            ASSERT_NE(sprite, nullptr);
            ASSERT_EQ(sprite->getSkeleton()->getBoneCount(), count);
            EXPECT_EQ(sprite->getMesh()->getSkin()->getBoneCount(), count);
            Animate3D* animate = Animate3D::create(Animation3D::create(path));
            ASSERT_NE(animate, nullptr);
            animate->startWithTarget(sprite);
            EXPECT_EQ(animate->getBoneCurves().size(), static_cast<size_t>(count));
            animate->stop();
            drain();
        });

        // The tree is built outside the timed part. It is held by the autorelease pool alone, so
        // the timed part must not drain the pool; that happens after the measurement.
        Node* parent = Node::create();
        for (int i = 0; i < count; ++i) {
            Node* child = Node::create();
            child->setName("b" + std::to_string(i));
            parent->addChild(child);
        }
        nodes[k] = largemodels::leastSeconds([&] {
            Animate3D* animate = Animate3D::create(Animation3D::create(path));
            animate->startWithTarget(parent);
            // Proves that each child found its curve. Without matches the start would be quick and
            // the timing would say nothing.
            EXPECT_EQ(animate->getNodeCurves().size(), static_cast<size_t>(count));
            animate->stop();
        });
        drain();
    }
    // Linear growth gives a ratio near 4 and quadratic growth one near 16; 8 lies between them and
    // leaves room for noisy timing.
    EXPECT_LT(bones[1] / bones[0], 8.0) << bones[0] << " s, then " << bones[1] << " s";
    EXPECT_LT(nodes[1] / nodes[0], 8.0) << nodes[0] << " s, then " << nodes[1] << " s";
}

// The largest skin of the set: 30,000 bones are built, enter the scene and
// draw three frames within 15 s, all under the sanitizers.
TEST_F(Animation3DGL, ThirtyThousandBonesBuildAndDrawThreeFramesWithinFifteenSeconds)
{
    const int count = 30000;
    const std::string path = write("bones30000.c3b", largemodels::bones(count));
    Sprite3DCache::getInstance()->removeAllSprite3DData();
    // Started after the file is written, so the limit covers loading, entering the scene and
    // drawing, but not generating the model.
    const auto start = std::chrono::steady_clock::now();
    Sprite3D* sprite = Sprite3D::create(path);
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    for (int i = 0; i < 3; ++i)
        frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(sprite->getMesh()->getSkin()->getBoneCount(), count);
    EXPECT_LT(seconds, 15.0) << seconds << " s";
    sprite->removeFromParent();
}

// A name twice in the target tree: the first node of the depth-first walk.
TEST_F(Animation3DGL, ANodeCurveTakesTheFirstNodeOfItsNameDepthFirst)
{
    // The deeper "arm" sits under the first child and the shallower one is the second child. A
    // walk level by level would meet the shallow node first, a depth-first walk the deep one.
    Node* parent = keep(Node::create());
    Node* branch = Node::create();
    Node* deep = Node::create();
    deep->setName("arm");
    branch->addChild(deep);
    parent->addChild(branch);
    Node* shallow = Node::create();
    shallow->setName("arm");
    parent->addChild(shallow);
    Animate3D* animate = keep(linear(walk()));
    animate->startWithTarget(parent);
    bool armFound = false;
    for (const auto& curve : animate->getNodeCurves())
        armFound = armFound || curve.first.get() == deep;
    EXPECT_TRUE(armFound);
    // The second node of the name must get no curve at all, not a copy of the first one's.
    for (const auto& curve : animate->getNodeCurves())
        EXPECT_NE(curve.first.get(), shallow);
    animate->stop();
}

// The factories refuse a null animation, but an animate can still be made by hand and then fail to
// initialise. Cloning, reversing and running such an object must work and end at the first tick.
TEST_F(Animation3DGL, AnimateWithoutAnimationEndsAtOnce)
{
    EXPECT_EQ(nullptr, Animate3D::create(nullptr));
    EXPECT_EQ(nullptr, Animate3D::create(nullptr, 0, 1));
    EXPECT_EQ(nullptr, Animate3D::createWithFrames(nullptr, 0, 1));
    Node* node = Node::create();
    scene->addChild(node);
    frame();
    auto* bare = new Animate3D();
    EXPECT_FALSE(bare->init(nullptr));
    Animate3D* copy = bare->clone();
    Animate3D* reversed = bare->reverse();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(-1.0f, reversed->getSpeed());
    for (Animate3D* animate : {bare, copy, reversed}) {
        node->runAction(animate);
        tick(0.1f);
        EXPECT_EQ(0, director->getActionManager()->getNumberOfRunningActionsInTarget(node));
    }
    // Made with new, so the test owns a reference of its own and must give it back.
    bare->release();
    EXPECT_EQ(nullptr, Animate3D::getRunningAnimate(node));
}

// Copies must keep the frame window as well as the speed and weight, not fall back to the whole
// animation.
TEST_F(Animation3DGL, CloneAndReverseCarryTheWindowAndSpeed)
{
    Animate3D* window = Animate3D::createWithFrames(walk(), 30, 60, 30);
    window->setSpeed(2);
    window->setWeight(0.25f);
    Animate3D* copy = window->clone();
    EXPECT_EQ(2.0f, copy->getSpeed());
    // The window lasts 1 s and speed 2 halves it. A copy that lost the window would give 2 / 2 = 1
    // s instead.
    EXPECT_EQ(0.5f, copy->getDuration());
    EXPECT_EQ(0.25f, copy->getWeight());
    // Reversing negates the current speed, so its size is kept.
    EXPECT_EQ(-2.0f, window->reverse()->getSpeed());
}

} // namespace
