/*
 * Checks the plain data classes of an armature: their defaults, reference counts, lookups, copies
 * and the difference between two poses. Objects made with new start with one reference, which the
 * test releases itself; containers take a further one when something is added. Copying and
 * setToDifference get most of the attention, since what they take over depends on the source and
 * its flags.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/editor-support/studio/armature/ArmatureDatas.h"

#include <cmath>

using namespace vevedstudio;

TEST(ArmatureDatas, DefaultsHoldFromConstructionWithoutInit)
{
    // Made with new and no init call, so the values have to come from the constructor.
    auto* frame = new FrameData();
    EXPECT_EQ(frame->duration, 1);
    EXPECT_TRUE(frame->tweenFrame);
    EXPECT_EQ(frame->easing, 0);
    EXPECT_EQ(frame->displayIndex, 0);
    EXPECT_EQ(frame->blendFunc.src, 1u);
    EXPECT_EQ(frame->blendFunc.dst, 771u);
    EXPECT_EQ(frame->easingParams, nullptr);
    EXPECT_FLOAT_EQ(frame->scaleX, 1.0f);
    EXPECT_FALSE(frame->hasColor);
    EXPECT_EQ(frame->a, 255);
    frame->release();

    auto* display = new DisplayData();
    EXPECT_EQ(display->displayType, DisplayNone);
    display->release();
    auto* sprite = new SpriteDisplayData();
    EXPECT_EQ(sprite->displayType, DisplaySprite);
    EXPECT_FLOAT_EQ(sprite->skinData.scaleY, 1.0f);
    sprite->release();
    auto* armatureDisplay = new ArmatureDisplayData();
    EXPECT_EQ(armatureDisplay->displayType, DisplayArmature);
    armatureDisplay->release();
    auto* particle = new ParticleDisplayData();
    EXPECT_EQ(particle->displayType, DisplayParticle);
    particle->release();

    auto* texture = new TextureData();
    EXPECT_FLOAT_EQ(texture->pivotX, 0.5f);
    EXPECT_FLOAT_EQ(texture->pivotY, 0.5f);
    EXPECT_EQ(texture->getContourData(0), nullptr);
    texture->release();

    auto* armature = new ArmatureData();
    EXPECT_FLOAT_EQ(armature->version, 0.1f);
    EXPECT_EQ(armature->getBoneData("none"), nullptr);
    armature->release();

    auto* movement = new MovementData();
    EXPECT_TRUE(movement->loop);
    EXPECT_FLOAT_EQ(movement->scale, 1.0f);
    movement->release();

    auto* movementBone = new MovementBoneData();
    EXPECT_FLOAT_EQ(movementBone->scale, 1.0f);
    EXPECT_FLOAT_EQ(movementBone->duration, 0.0f);
    movementBone->release();
}

TEST(ArmatureDatas, CreateReturnsAutoreleasedObjects)
{
    // A pool on the stack becomes the current one, so create() puts its objects there. They are
    // released when the test ends and need no release here.
    veved2d::AutoreleasePool pool;
    BoneData* bone = BoneData::create();
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->getReferenceCount(), 1u);
    EXPECT_TRUE(pool.contains(bone));
    EXPECT_NE(ContourData::create(), nullptr);
    EXPECT_NE(FrameData::create(), nullptr);
}

TEST(ArmatureDatas, ContainersReplaceByNameAndListMovementsTwice)
{
    auto* armature = new ArmatureData();
    auto* first = new BoneData();
    first->name = "arm";
    auto* second = new BoneData();
    second->name = "arm";
    armature->addBoneData(first);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    // The same name replaces the first bone, whose count falls from 2 to 1 as the container lets
    // go. The test's own reference keeps it readable until its release below.
    armature->addBoneData(second);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(armature->getBoneData("arm"), second);
    EXPECT_EQ(armature->bones.size(), 1);
    first->release();
    second->release();
    armature->release();

    auto* animation = new AnimationData();
    for (int i = 0; i < 2; ++i) {
        auto* movement = new MovementData();
        movement->name = "walk";
        animation->addMovement(movement);
        // Gives up the reference from new, leaving the movement to the animation. The first "walk"
        // is therefore not to be touched once the second has replaced it.
        movement->release();
    }
    // The lookup holds one "walk", while the list of names gets an entry with each add. Its length
    // can thus exceed the movement count.
    EXPECT_EQ(animation->getMovementCount(), 1);
    EXPECT_EQ(animation->movementNames, (std::vector<std::string>{"walk", "walk"}));
    animation->release();
}

TEST(ArmatureDatas, IndexGettersOutsideTheirListGiveNull)
{
    auto* bone = new BoneData();
    auto* display = new SpriteDisplayData();
    bone->addDisplayData(display);
    EXPECT_EQ(bone->getDisplayData(0), display);
    // With one display, 1 is just past the end and -1 just before the start; both give null and do
    // not read outside the list.
    EXPECT_EQ(bone->getDisplayData(1), nullptr);
    EXPECT_EQ(bone->getDisplayData(-1), nullptr);
    display->release();
    bone->release();

    auto* movementBone = new MovementBoneData();
    EXPECT_EQ(movementBone->getFrameData(0), nullptr);
    movementBone->release();
}

TEST(ArmatureDatas, FrameCopyTakesTimingEasingAndBlendOnly)
{
    // The source gets values that differ from the defaults, so that a field that was not copied
    // shows up.
    auto* source = new FrameData();
    source->x = 3;
    source->hasColor = true;
    source->r = 7;
    source->duration = 5;
    source->displayIndex = 2;
    source->easing = -1;
    source->easingParamCount = 2;
    source->easingParams = new float[2]{0.25f, 0.75f};
    source->blendFunc = {770, 1};
    source->tweenFrame = false;
    source->frameIndex = 40;
    source->eventName = "hit";

    auto* copy = new FrameData();
    // The position in the movement and the event name belong to the copy itself. Both are set
    // first, to show that copy leaves them alone while it takes over pose, colour, timing, easing
    // and blend.
    copy->frameIndex = 9;
    copy->eventName = "own";
    copy->copy(source);
    EXPECT_FLOAT_EQ(copy->x, 3);
    EXPECT_TRUE(copy->hasColor);
    EXPECT_EQ(copy->r, 7);
    EXPECT_EQ(copy->duration, 5);
    EXPECT_EQ(copy->displayIndex, 2);
    EXPECT_EQ(copy->easing, -1);
    ASSERT_EQ(copy->easingParamCount, 2);
    ASSERT_NE(copy->easingParams, nullptr);
    // The parameters are copied into an array of their own. With a shared one, changing or freeing
    // it through one frame would affect the other.
    EXPECT_NE(copy->easingParams, source->easingParams);
    EXPECT_FLOAT_EQ(copy->easingParams[1], 0.75f);
    EXPECT_EQ(copy->blendFunc.src, 770u);
    EXPECT_FALSE(copy->tweenFrame);
    EXPECT_EQ(copy->frameIndex, 9);
    EXPECT_EQ(copy->eventName, "own");

    // A count of 0 leaves no array, whatever the source holds.
    source->easingParamCount = 0;
    copy->copy(source);
    EXPECT_EQ(copy->easingParamCount, 0);
    EXPECT_EQ(copy->easingParams, nullptr);

    // From a plain pose only the pose is taken.
    auto* pose = new BaseData();
    pose->x = 11;
    copy->duration = 4;
    // A BaseData has no timing to offer, so the duration of 4 stays as it was while x becomes 11.
    copy->copy(pose);
    EXPECT_FLOAT_EQ(copy->x, 11);
    EXPECT_EQ(copy->duration, 4);
    pose->release();
    copy->release();
    source->release();
}

TEST(ArmatureDatas, SpriteDisplayCopyTakesTheSkinOnlyFromASpriteDisplay)
{
    auto* sprite = new SpriteDisplayData();
    sprite->skinData.x = 5;
    auto* armatureDisplay = new ArmatureDisplayData();
    armatureDisplay->displayName = "sword";
    // Name and type are taken from the armature display, the skin is not, as the source has none.
    // The object is still a SpriteDisplayData but now reports DisplayArmature, so after a copy
    // displayType does not tell the class.
    sprite->copy(armatureDisplay);
    EXPECT_EQ(sprite->displayName, "sword");
    EXPECT_EQ(sprite->displayType, DisplayArmature);
    EXPECT_FLOAT_EQ(sprite->skinData.x, 5);

    auto* other = new SpriteDisplayData();
    other->skinData.x = 8;
    other->skinData.skewY = 0.5f;
    // A sprite source brings its skin along and sets the type back to DisplaySprite.
    sprite->copy(other);
    EXPECT_FLOAT_EQ(sprite->skinData.x, 8);
    EXPECT_FLOAT_EQ(sprite->skinData.skewY, 0.5f);
    EXPECT_EQ(sprite->displayType, DisplaySprite);
    other->release();
    armatureDisplay->release();
    sprite->release();
}

TEST(ArmatureDatas, SetToDifferenceRangeTurnsAndColour)
{
    // One pose pair, with the same skew on both axes, and the expected difference. limit asks for
    // the shorter way round, within half a turn either side of 0.
    struct Case {
        float fromSkew, toSkew, turns;
        bool limit;
        float skewX, skewY;
    };
    // 6.2831855 is a full turn in radians. 3.5 lies beyond half a turn, so with the limit it
    // becomes 3.5 - 6.2831855 = -2.7831855. An extra turn is added to skewX and taken from skewY:
    // in the last row skewX returns to 3.5 and skewY falls to -9.066371.
    const Case cases[] = {
        {0.0f, 3.5f, 0.0f, true, 3.5f - 6.2831855f, 3.5f - 6.2831855f},
        {0.0f, -4.0f, 0.0f, true, -4.0f + 6.2831855f, -4.0f + 6.2831855f},
        {0.0f, 3.5f, 0.0f, false, 3.5f, 3.5f},
        {1.0f, 1.0f, 1.0f, true, 6.2831855f, -6.2831855f},
        // Extra turns are added after the range step, never wrapped away.
        {0.0f, 3.5f, 1.0f, true, 3.5f, 3.5f - 2 * 6.2831855f},
    };
    for (const Case& c : cases) {
        BaseData from, to, diff;
        from.skewX = from.skewY = c.fromSkew;
        to.skewX = to.skewY = c.toSkew;
        to.tweenTurns = c.turns;
        to.x = 4;
        from.x = 1;
        to.scaleX = 3;
        // zOrder is set on the result beforehand and must survive, as it is not part of the
        // difference.
        diff.zOrder = 6;
        diff.setToDifference(&from, &to, c.limit);
        EXPECT_NEAR(diff.skewX, c.skewX, 1e-5) << c.toSkew << " turns " << c.turns;
        EXPECT_NEAR(diff.skewY, c.skewY, 1e-5) << c.toSkew << " turns " << c.turns;
        EXPECT_FLOAT_EQ(diff.x, 3);
        // Scale is a difference as well and not a ratio: 3 minus the default of 1 gives 2.
        EXPECT_FLOAT_EQ(diff.scaleX, 2);
        EXPECT_EQ(diff.zOrder, 6);
        // Neither pose has a colour, so the colour part is 0 throughout, alpha included.
        EXPECT_FALSE(diff.hasColor);
        EXPECT_EQ(diff.a + diff.r + diff.g + diff.b, 0);
    }

    BaseData from, to, diff;
    // A colour on one of the two poses is enough for a colour difference. The components are
    // signed: 100 - 255 = -155. Red is equal in both poses and gives 0.
    to.hasColor = true;
    to.a = 100;
    from.a = 255;
    diff.setToDifference(&from, &to, false);
    EXPECT_TRUE(diff.hasColor);
    EXPECT_EQ(diff.a, -155);
    EXPECT_EQ(diff.r, 0);
}

TEST(ArmatureDatas, ColourAndTextureNames)
{
    BaseData data;
    data.hasColor = false;
    // Writes the components but leaves hasColor as it was, so a caller who wants the colour to
    // count has to set the flag as well.
    data.setColor(veved2d::Color4B(1, 2, 3, 4));
    EXPECT_FALSE(data.hasColor);
    EXPECT_EQ(data.r, 1);
    EXPECT_EQ(data.a, 4);
    // Components are wider than a byte, and getColor cuts them down without clamping: 265 - 256 =
    // 9, not 255.
    data.r = 256 + 9;
    const veved2d::Color4B color = data.getColor();
    EXPECT_EQ(color.r, 9);
    EXPECT_EQ(color.b, 3);

    // The part from the last dot on is cut off, so "a.b.png" keeps its first dot and the folder in
    // "hero/arm.png" stays. Names without a dot, the empty one too, come back unchanged.
    const std::pair<const char*, const char*> names[] = {
        {"hero/arm.png", "hero/arm"}, {"a.b.png", "a.b"}, {"arm", "arm"}, {"", ""}};
    for (const auto& n : names)
        EXPECT_EQ(DisplayData::changeDisplayToTexture(n.first), n.second);
}
