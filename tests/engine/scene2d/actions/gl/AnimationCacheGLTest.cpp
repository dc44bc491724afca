/*
 * Checks how Animation and AnimationFrame keep their delays and share their frames, and how
 * AnimationCache builds animations from definition files. Most cache tests write a definition into
 * a temporary directory, load it with addAnimationsWithFile and look up the results by name.
 * Sprite frames come from the separate SpriteFrameCache, which is filled either by loadSheet or by
 * the sheet list inside the definition. Both caches are shared singletons, so the fixture destroys
 * them before and after each test.
 */
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/actions/Animation.h"
#include "engine/scene2d/actions/AnimationCache.h"

#include "AnimationPlists.h"
#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <string>

namespace {

using veved2d::Animation;
using veved2d::AnimationCache;
using veved2d::AnimationFrame;
using veved2d::SpriteFrame;
using veved2d::SpriteFrameCache;
using veved2d::Value;
using veved2d::ValueMap;

using testsupport::lineCount;
using testsupport::logOf;

// Definition files in anims/ of a temporary directory, the sprite sheet in
// anims/sheets/.
class AnimationCacheGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // The old instances go before new ones are fetched, so frames and cache point at empty
        // caches and nothing loaded by an earlier test can satisfy a lookup.
        AnimationCache::destroyInstance();
        SpriteFrameCache::destroyInstance();
        sheet = tmp.write("anims/sheets/sheet.plist", testsupport::readAll(spritetest::sheetFixture("sheet.plist")));
        tmp.write("anims/sheets/sheet.png", testsupport::readAll(spritetest::sheetFixture("sheet.png")));
        frames = SpriteFrameCache::getInstance();
        cache = AnimationCache::getInstance();
    }

    void TearDown() override
    {
        // Both caches are dropped before the base class tears down, since they hold on to sprite
        // frames and, through them, textures.
        AnimationCache::destroyInstance();
        SpriteFrameCache::destroyInstance();
        GLTestFixture::TearDown();
    }

    // Writes the text stored under this name and returns the path of the file. A name that
    // animtest::definition does not know gives an empty file, not an error.
    std::string writeDefinition(const std::string& name)
    {
        return tmp.write("anims/" + name, animtest::definition(name));
    }

    // Needed before loading a definition that lists no sheets, because its frame names are looked
    // up among the sprite frames already loaded.
    void loadSheet() { frames->addSpriteFramesWithFile(sheet); }

    testsupport::TempDir tmp;
    // Path of the sheet as written, also used to ask the frame cache whether that very file was
    // loaded.
    std::string sheet;
    SpriteFrameCache* frames = nullptr;
    AnimationCache* cache = nullptr;
};

TEST_F(AnimationCacheGL, AnimationsKeepTheirUnitTotalAsFramesAreAdded)
{
    loadSheet();
    SpriteFrame* red = frames->getSpriteFrameByName("red.png");
    SpriteFrame* green = frames->getSpriteFrameByName("green.png");
    veved2d::Vector<SpriteFrame*> three;
    three.pushBack(red);
    three.pushBack(green);
    three.pushBack(red);
    // Each sprite frame counts as one unit, so three of them at 0.1 seconds last 0.3 seconds.
    Animation* animation = Animation::createWithSpriteFrames(three, 0.1f);
    EXPECT_EQ(animation->getFrames().size(), 3);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 3.0f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    EXPECT_EQ(animation->getLoops(), 1u);

    Animation* empty = Animation::create();
    EXPECT_EQ(empty->getLoops(), 1u);
    EXPECT_EQ(empty->getDelayPerUnit(), 0.0f);
    EXPECT_TRUE(empty->getFrames().empty());
    EXPECT_EQ(empty->getDuration(), 0.0f);

    // initWithSpriteFrames on a filled animation appends and adds.
    animation->initWithSpriteFrames(three, 0.1f, 2);
    EXPECT_EQ(animation->getFrames().size(), 6);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 6.0f);

    // setFrames leaves the total as it was.
    veved2d::Vector<AnimationFrame*> list;
    list.pushBack(AnimationFrame::create(red, 5.0f, ValueMap()));
    // The new list holds a single frame of 5 units, yet the duration is still 6 units x 0.1 = 0.6
    // seconds. The loop count of 2 passed above does not enter into it either.
    animation->setFrames(list);
    EXPECT_EQ(animation->getFrames().size(), 1);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.6f);

    // A whole image, a part of a texture; a missing image adds nothing.
    Animation* files = Animation::create();
    files->addSpriteFrameWithFile(spritetest::sheetFixture("sheet.png"));
    ASSERT_EQ(files->getFrames().size(), 1);
    EXPECT_TRUE(files->getFrames().at(0)->getSpriteFrame()->getRect().equals(veved2d::Rect(0, 0, 32, 32)));
    files->addSpriteFrameWithTexture(red->getTexture(), veved2d::Rect(16, 16, 8, 8));
    EXPECT_TRUE(files->getFrames().at(1)->getSpriteFrame()->getRect().equals(veved2d::Rect(16, 16, 8, 8)));
    // The log text is captured only to keep it out of the test output; the checks below look at
    // the frames and the unit total.
    logOf([&] { files->addSpriteFrameWithFile("no-such-image.png"); });
    EXPECT_EQ(files->getFrames().size(), 2);
    EXPECT_FLOAT_EQ(files->getTotalDelayUnits(), 2.0f);
}

TEST_F(AnimationCacheGL, AnimationClonesShareFramesAndFrameClonesCopyTheirSpriteFrame)
{
    loadSheet();
    SpriteFrame* red = frames->getSpriteFrameByName("red.png");
    ValueMap info{{"step", Value("left")}};
    veved2d::Vector<AnimationFrame*> list;
    list.pushBack(AnimationFrame::create(red, 2.0f, info));
    // The total comes from the units of the frames, here 2 for one frame, and not from their
    // number.
    Animation* original = Animation::create(list, 0.25f, 3);
    original->setRestoreOriginalFrame(true);
    EXPECT_FLOAT_EQ(original->getTotalDelayUnits(), 2.0f);

    Animation* copy = original->clone();
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->getFrames().at(0), original->getFrames().at(0));
    EXPECT_FLOAT_EQ(copy->getDelayPerUnit(), 0.25f);
    EXPECT_EQ(copy->getLoops(), 3u);
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(copy->getTotalDelayUnits(), 2.0f);
    // Both lists point at the same frame object, so the 7 units set through the copy have to
    // appear in the original.
    copy->getFrames().at(0)->setDelayUnits(7.0f);
    EXPECT_FLOAT_EQ(original->getFrames().at(0)->getDelayUnits(), 7.0f);

    AnimationFrame* frame = original->getFrames().at(0);
    // Unlike an animation's clone, a frame's clone gets a sprite frame of its own with the same
    // rectangle. The 7 units are the value set just above.
    AnimationFrame* frameCopy = frame->clone();
    ASSERT_NE(frameCopy->getSpriteFrame(), nullptr);
    EXPECT_NE(frameCopy->getSpriteFrame(), red);
    EXPECT_TRUE(frameCopy->getSpriteFrame()->getRect().equals(red->getRect()));
    EXPECT_FLOAT_EQ(frameCopy->getDelayUnits(), 7.0f);
    EXPECT_EQ(frameCopy->getUserInfo(), info);
    // A frame without a sprite frame can be cloned too, and the clone has none either.
    EXPECT_EQ(AnimationFrame::create(nullptr, 1.0f, ValueMap())->clone()->getSpriteFrame(), nullptr);

    // Setting the held sprite frame again keeps it alive.
    const unsigned held = red->getReferenceCount();
    // Retaining and releasing the same object has to balance out. Releasing first could destroy a
    // sprite frame whose last reference is the one held here.
    frame->setSpriteFrame(red);
    EXPECT_EQ(red->getReferenceCount(), held);
    EXPECT_EQ(frame->getSpriteFrame(), red);
}

TEST_F(AnimationCacheGL, FormatOneBuildsOneUnitFramesFromTheFramesFound)
{
    loadSheet();
    cache->addAnimationsWithFile(writeDefinition("format1.plist"));
    Animation* walk = cache->getAnimation("walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->getFrames().size(), 2);
    EXPECT_EQ(walk->getFrames().at(0)->getSpriteFrame(), frames->getSpriteFrameByName("red.png"));
    EXPECT_EQ(walk->getFrames().at(1)->getSpriteFrame(), frames->getSpriteFrameByName("green.png"));
    EXPECT_FLOAT_EQ(walk->getFrames().at(1)->getDelayUnits(), 1.0f);
    EXPECT_TRUE(walk->getFrames().at(1)->getUserInfo().empty());
    EXPECT_FLOAT_EQ(walk->getDelayPerUnit(), 0.2f);
    // Two frames of one unit each at 0.2 seconds give 0.4 seconds.
    EXPECT_FLOAT_EQ(walk->getDuration(), 0.4f);
    EXPECT_EQ(walk->getLoops(), 1u);
    EXPECT_FALSE(walk->getRestoreOriginalFrame());

    // This list names red.png and a frame that does not exist, so one frame is left. The "none"
    // and "empty" entries end up with no frames at all and are not stored.
    Animation* half = cache->getAnimation("half");
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->getFrames().size(), 1);
    EXPECT_EQ(cache->getAnimation("none"), nullptr);
    EXPECT_EQ(cache->getAnimation("empty"), nullptr);

    // The sprite reaches frames of a loaded animation by index.
    veved2d::Sprite* sprite = veved2d::Sprite::createWithSpriteFrameName("red.png");
    // Index 1 is the second frame of "walk", so the sprite changes from red to green.
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_EQ(sprite->getSpriteFrame(), frames->getSpriteFrameByName("green.png"));

    cache->removeAnimation("walk");
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    // Removing an empty or unknown name has to leave the other entries alone.
    cache->removeAnimation("");
    cache->removeAnimation("never-stored");
    EXPECT_NE(cache->getAnimation("half"), nullptr);
}

TEST_F(AnimationCacheGL, FormatTwoLoadsItsSheetsAndReadsEveryKeyWithDefaults)
{
    // Nothing is loaded yet, so the frames found later must have come through the definition's own
    // sheet list.
    EXPECT_EQ(frames->getSpriteFrameByName("red.png"), nullptr);
    cache->addAnimationsWithFile(writeDefinition("format2.plist"));
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(sheet)) << "sheet is read relative to the definition";

    Animation* run = cache->getAnimation("run");
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->getFrames().size(), 2) << "the missing frame is skipped";
    EXPECT_FLOAT_EQ(run->getDelayPerUnit(), 0.1f);
    EXPECT_EQ(run->getLoops(), 3u);
    EXPECT_TRUE(run->getRestoreOriginalFrame());
    // The frames found carry 2 and 1 units.
    EXPECT_FLOAT_EQ(run->getTotalDelayUnits(), 3.0f);
    AnimationFrame* first = run->getFrames().at(0);
    EXPECT_FLOAT_EQ(first->getDelayUnits(), 2.0f);
    // A notification dictionary becomes the user information of the frame, which is what a frame
    // needs to be announced when Animate shows it.
    EXPECT_EQ(first->getUserInfo(), (ValueMap{{"step", Value("left")}}));
    EXPECT_TRUE(run->getFrames().at(1)->getUserInfo().empty()) << "a number is no notification";

    // This entry has a frame list and nothing else. A missing loop count reads as 1, while missing
    // delays read as 0.
    Animation* plain = cache->getAnimation("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getLoops(), 1u);
    EXPECT_EQ(plain->getDelayPerUnit(), 0.0f);
    EXPECT_EQ(plain->getFrames().at(0)->getDelayUnits(), 0.0f);
    EXPECT_FALSE(plain->getRestoreOriginalFrame());
    ASSERT_NE(cache->getAnimation("zero"), nullptr);
    // A loop count of 0 that is written out stays 0 and is not mixed up with a missing key.
    EXPECT_EQ(cache->getAnimation("zero")->getLoops(), 0u);
    ASSERT_NE(cache->getAnimation("ghost"), nullptr) << "format 2 keeps an animation without frames";
    EXPECT_TRUE(cache->getAnimation("ghost")->getFrames().empty());
}

TEST_F(AnimationCacheGL, OtherFormatsLoadOnlyTheSheets)
{
    cache->addAnimationsWithFile(writeDefinition("format3.plist"));
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(sheet));
    // The entry is well formed and its frame is available from the sheet, so the format number
    // alone keeps it from being stored.
    EXPECT_EQ(cache->getAnimation("walk3"), nullptr);
}

TEST_F(AnimationCacheGL, ALaterDefinitionReplacesAndReleasesTheEarlierAnimation)
{
    loadSheet();
    cache->addAnimationsWithFile(writeDefinition("format1.plist"));
    Animation* first = cache->getAnimation("walk");
    ASSERT_NE(first, nullptr);
    // Keeps the first animation alive after the cache lets go of it, so its reference count can
    // still be read below.
    first->retain();
    const unsigned before = first->getReferenceCount();
    cache->addAnimationsWithFile(writeDefinition("replace.plist"));
    Animation* second = cache->getAnimation("walk");
    ASSERT_NE(second, first);
    EXPECT_FLOAT_EQ(second->getDelayPerUnit(), 0.5f);
    // Exactly one reference, the cache's own, has to be gone.
    EXPECT_EQ(first->getReferenceCount(), before - 1);
    first->release();

    // Animations from any cache object land in the shared one.
    auto* other = new AnimationCache();
    other->addAnimationsWithFile(writeDefinition("format1.plist"));
    EXPECT_EQ(other->getAnimation("half"), nullptr);
    EXPECT_NE(cache->getAnimation("half"), nullptr);
    other->release();
}

TEST_F(AnimationCacheGL, ValuesOfTheWrongKindAreSkippedWithOneLineEach)
{
    // The definition gives its sheets as text instead of an array and so loads none; without this
    // call green.png would not be found for "mixed".
    loadSheet();
    const std::string wrong = writeDefinition("wrong-kinds.plist");
    const std::string out = logOf([&] { cache->addAnimationsWithFile(wrong); });
    // spritesheets, the text animation, the flat frames, the text frame.
    EXPECT_EQ(lineCount(out), 4) << out;
    EXPECT_NE(out.find("\"spritesheets\""), std::string::npos) << out;
    EXPECT_EQ(cache->getAnimation("text"), nullptr);
    EXPECT_EQ(cache->getAnimation("flat"), nullptr);
    Animation* mixed = cache->getAnimation("mixed");
    ASSERT_NE(mixed, nullptr);
    // Format 2 expects a dictionary for each frame. The plain text red.png is skipped and the
    // frame after it is still read.
    ASSERT_EQ(mixed->getFrames().size(), 1);
    EXPECT_EQ(mixed->getFrames().at(0)->getSpriteFrame(), frames->getSpriteFrameByName("green.png"));

    const std::string notDict = writeDefinition("animations-not-dict.plist");
    // Here "animations" is an array, so there are no entries to go through and a single line names
    // the key.
    const std::string out2 = logOf([&] { cache->addAnimationsWithFile(notDict); });
    EXPECT_EQ(lineCount(out2), 1) << out2;
    EXPECT_NE(out2.find("\"animations\""), std::string::npos) << out2;
}

TEST_F(AnimationCacheGL, EmptyNamesAndMissingFilesAreLogged)
{
    const std::string empty = logOf([&] { cache->addAnimationsWithFile(""); });
    EXPECT_EQ(empty, "veved2d::AnimationCache::addAnimationsWithFile error:file name is empty!\n");
    // A path inside the temporary directory to which nothing is written.
    const std::string missing = tmp / "anims/none.plist";
    const std::string out = logOf([&] { cache->addAnimationsWithFile(missing); });
    EXPECT_NE(out.find("AnimationCache::addAnimationsWithFile error:" + missing + " not exist!"), std::string::npos)
        << out;

    // A parsed dictionary without "animations" loads nothing, silently.
    const std::string silent = logOf([&] { cache->addAnimationsWithDictionary(ValueMap(), missing); });
    EXPECT_TRUE(silent.empty()) << silent;
}

} // namespace
