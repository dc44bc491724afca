/*
 * Checks how armature XML text turns into bones, animations and textures held by the fixture's
 * manager. Documents are mostly assembled by small string helpers, loaded, and then looked up
 * under the fixed names "a", "m" and "b"; one test calls parseXml directly because it inspects the
 * load context. Since those names recur, loops over cases remove what one case added before the
 * next is read. Expected numbers follow the reader's conversions: y and kY change sign, degrees
 * become radians, and frames of a bone with a parent are re-expressed relative to that parent.
 */
#include "ArmatureFixture.h"

#include "engine/editor-support/studio/armature/TransformHelper.h"
#include "support/ArmatureXmlWriter.h"

#include <cmath>
#include <string>

using namespace vevedstudio;
using armaturetest::ArmatureFixture;
using armaturetest::ProgressTarget;

// Adds shortcuts to the shared fixture for documents that use the names of animationFile below:
// animation "a", movement "m" and, by default, bone "b".
class ArmatureXml : public ArmatureFixture {
protected:
    // The returned string is the key that removeArmatureFileInfo takes, so a test that loads
    // several documents keeps it to undo each load. Tests with more than one document pass
    // distinct names.
    std::string load(const std::string& text, const std::string& name = "file.xml")
    {
        return loadText(text, name);
    }
    // Gives null when the movement bone was not read, so that a test can assert on the result
    // instead of crashing. The frame is looked up again on each call, which matters after a new
    // load has replaced the data.
    FrameData* firstFrame(const std::string& bone = "b")
    {
        MovementBoneData* data = movementBone("a", "m", bone);
        return data ? data->getFrameData(0) : nullptr;
    }
};

namespace {

const char* const kHead = "<?xml version=\"1.0\"?>";

// An armature "a" of the bones given as XML, and its animation of one
// movement "m" of the given movement bones.
std::string animationFile(const std::string& rootAttributes, const std::string& bones,
                          const std::string& movementBones, const std::string& movementAttributes = "")
{
    // Both attribute strings are pasted directly behind the element name, so a non-empty one must
    // begin with a space, as in " version=\"2.0\"". The armature and the animation share the name
    // "a" because the reader pairs them by name when it looks for a bone's parent.
    return std::string(kHead) + "<skeleton" + rootAttributes + "><armatures><armature name=\"a\">" + bones +
           "</armature></armatures><animations><animation name=\"a\"><mov name=\"m\"" + movementAttributes + ">" +
           movementBones + "</mov></animation></animations></skeleton>";
}

// One bone "b" with the given frames.
std::string framesFile(const std::string& frames, const std::string& rootAttributes = "",
                       const std::string& boneAttributes = "")
{
    // The bone has no parent here, so its frames keep the values read from the text, apart from
    // the sign and unit conversions.
    return animationFile(rootAttributes, "<b name=\"b\"/>", "<b name=\"b\"" + boneAttributes + ">" + frames + "</b>");
}

// Builds by hand the pose the reader should hold for a parent frame with these attributes. For
// (10, 5, 30, 30) that is x 10, y -5, skewX about 0.5236 and skewY about -0.5236. The factor is
// one degree in radians.
BaseData parentOf(float x, float y, float kX, float kY)
{
    BaseData parent;
    parent.x = x;
    parent.y = -y;
    parent.skewX = kX * 0.017453292f;
    parent.skewY = -kY * 0.017453292f;
    return parent;
}

// Skews are compared as plain numbers, so two angles that look the same but lie a full turn apart
// count as different. That is intended, because the unwrapping of key frames makes such turns
// significant.
void expectSamePose(const BaseData& actual, const BaseData& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.skewX, expected.skewX, 1e-5) << what;
    EXPECT_NEAR(actual.skewY, expected.skewY, 1e-5) << what;
    EXPECT_NEAR(actual.scaleX, expected.scaleX, 1e-5) << what;
    EXPECT_NEAR(actual.scaleY, expected.scaleY, 1e-5) << what;
}

} // namespace

// Reads the writer's default shape without changes, which ties the writer's output to the reader.
// Other tests that use the writer depend on the two agreeing.
TEST_F(ArmatureXml, TheWrittenShapeDecodes)
{
    armaturexml::Shape shape;
    load(armaturexml::write(shape));
    ArmatureData* armature = manager->getArmatureData("hero");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->bones.size(), 3);
    EXPECT_FLOAT_EQ(armature->version, 0.1f);
    BoneData* bone = armature->getBoneData("bone2");
    EXPECT_EQ(bone->parentName, "bone1");
    EXPECT_EQ(bone->zOrder, 2);
    // Bones carry no transform of their own.
    EXPECT_FLOAT_EQ(bone->x, 0.0f);
    EXPECT_FLOAT_EQ(bone->scaleX, 1.0f);
    EXPECT_FALSE(bone->hasColor);
    ASSERT_EQ(bone->displays.size(), 1);
    EXPECT_EQ(bone->getDisplayData(0)->displayName, "bone2.png");

    AnimationData* animation = manager->getAnimationData("hero");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->movementNames, (std::vector<std::string>{"move0", "move1"}));
    MovementData* movement = animation->getMovement("move1");
    EXPECT_EQ(movement->duration, 30);
    EXPECT_EQ(movement->transitionDuration, 6);
    EXPECT_EQ(movement->tweenDuration, 30);
    EXPECT_TRUE(movement->loop);
    EXPECT_FLOAT_EQ(movement->scale, 1.0f);
    // The reader appends a closing frame behind the written key frames, and this count includes
    // it.
    EXPECT_EQ(movement->getMovementBoneData("bone0")->frames.size(), 4);
    FrameData* root = movement->getMovementBoneData("bone0")->getFrameData(1);
    // Frame 1 is used because its position is not zero: y comes back as -1, which shows the sign
    // change that a frame at the origin would hide.
    EXPECT_FLOAT_EQ(root->x, 1.0f);
    EXPECT_FLOAT_EQ(root->y, -1.0f);
    EXPECT_EQ(root->frameIndex, 10);
    EXPECT_EQ(manager->getTextureDatas().size(), 3);
    // The file record is looked up by the path of the loaded file. It lists what that file
    // contributed, which is what a later removal by path relies on.
    EXPECT_EQ(manager->getFileRecord(dir / "file.xml")->animations.size(), 1u);
}

// From version 2.0 on, positions and pivots come from the veved2d_ attributes, below that from the
// plain ones. A missing version and one that is not a number both count as 0 and so take the plain
// names.
TEST_F(ArmatureXml, VersionsChooseTheirAttributeNames)
{
    struct Case {
        const char* root;
        float flashVersion;
        bool studioNames;
    };
    const Case cases[] = {
        {"", 0.0f, false},
        {" version=\"1.5\"", 1.5f, false},
        {" version=\"2.0\"", 2.0f, true},
        {" version=\"2.5\"", 2.5f, true},
        {" version=\"new\"", 0.0f, false},
    };
    // Both sets of attributes are present with different values, so reading the wrong set gives a
    // wrong number instead of a default.
    const std::string frame = "<f x=\"1\" y=\"2\" veved2d_x=\"10\" veved2d_y=\"20\"/>";
    for (const Case& c : cases) {
        const std::string text = animationFile(c.root, "<b name=\"b\"/>", "<b name=\"b\">" + frame + "</b>");
        std::string withAtlas = text;
        // The atlas goes in just before the root's closing tag, as animationFile has no place for
        // one. Pivots are fractions of the size with y measured from the other edge: 4 of 40 gives
        // 0.1 and (40 - 4) / 40 = 0.9, while 20 and 30 give 0.5 and (40 - 30) / 40 = 0.25.
        withAtlas.insert(withAtlas.find("</skeleton>"),
                         "<TextureAtlas><SubTexture name=\"t\" width=\"40\" height=\"40\" pX=\"4\" pY=\"4\" "
                         "veved2d_pX=\"20\" veved2d_pY=\"30\"/></TextureAtlas>");
        // A fresh context for each case keeps the version of the previous document from leaking
        // into this one.
        LoadContext context;
        DataReaderHelper::parseXml(withAtlas, &context);
        EXPECT_FLOAT_EQ(context.flashVersion, c.flashVersion) << c.root;
        FrameData* read = firstFrame();
        ASSERT_NE(read, nullptr) << c.root;
        EXPECT_FLOAT_EQ(read->x, c.studioNames ? 10.0f : 1.0f) << c.root;
        EXPECT_FLOAT_EQ(read->y, c.studioNames ? -20.0f : -2.0f) << c.root;
        TextureData* texture = manager->getTextureData("t");
        ASSERT_NE(texture, nullptr);
        EXPECT_FLOAT_EQ(texture->pivotX, c.studioNames ? 0.5f : 0.1f) << c.root;
        EXPECT_FLOAT_EQ(texture->pivotY, c.studioNames ? 0.25f : 0.9f) << c.root;
        // The text was parsed directly and not through load, so there is no returned path to
        // remove by. The three entries are taken out by name instead, and the next case cannot
        // pass on leftovers.
        manager->removeArmatureData("a");
        manager->removeAnimationData("a");
        manager->removeTextureData("t");
    }
}

TEST_F(ArmatureXml, KeyFrameAttributes)
{
    // The scale applies to positions but not to scales or angles: x 3 becomes 6 and y 10 becomes
    // -20, while cX stays 2. It is a static setting of the reader, so it has to be set before the
    // load.
    DataReaderHelper::setPositionScale(2.0f);
    load(framesFile("<f x=\"3\" y=\"10\" kX=\"45\" kY=\"90\" cX=\"2\" cY=\"0.5\" dr=\"4\" dI=\"2\" z=\"7\" "
                    "twR=\"1.5\" mov=\"walk\" evt=\"hit\" sd=\"s.wav\" sdE=\"e.wav\" tweenFrame=\"false\"/>"
                    "<f x=\"x\" kX=\"\" dr=\"two\" tweenFrame=\"0\" evt=\"a &amp; b\"/><f tweenFrame=\"true\"/>"));
    MovementBoneData* bone = movementBone("a", "m", "b");
    ASSERT_NE(bone, nullptr);
    FrameData* frame = bone->getFrameData(0);
    EXPECT_FLOAT_EQ(frame->x, 6.0f);
    EXPECT_FLOAT_EQ(frame->y, -20.0f);
    EXPECT_FLOAT_EQ(frame->skewX, 45 * 0.017453292f);
    // kY is 90 degrees and changes sign, which gives minus half of pi. kX above keeps its sign.
    EXPECT_FLOAT_EQ(frame->skewY, -1.5707964f);
    EXPECT_FLOAT_EQ(frame->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(frame->scaleY, 0.5f);
    EXPECT_EQ(frame->duration, 4);
    EXPECT_EQ(frame->displayIndex, 2);
    EXPECT_EQ(frame->zOrder, 7);
    EXPECT_FLOAT_EQ(frame->tweenTurns, 1.5f);
    EXPECT_EQ(frame->movementName, "walk");
    EXPECT_EQ(frame->eventName, "hit");
    EXPECT_EQ(frame->soundName, "s.wav");
    EXPECT_EQ(frame->soundEffectName, "e.wav");
    EXPECT_FALSE(frame->tweenFrame);
    // The colour flag comes from a colorTransform child element, and this frame has none.
    EXPECT_FALSE(frame->hasColor);
    // Values that do not parse leave the defaults; entities are decoded.
    FrameData* odd = bone->getFrameData(1);
    EXPECT_FLOAT_EQ(odd->x, 0.0f);
    EXPECT_FLOAT_EQ(odd->skewX, 0.0f);
    // The default duration is 1 and not 0, so a frame with an unreadable dr still takes up time
    // and the frame after it starts later.
    EXPECT_EQ(odd->duration, 1);
    // "0" reads as false just like "false" in the first frame.
    EXPECT_FALSE(odd->tweenFrame);
    EXPECT_EQ(odd->eventName, "a & b");
    EXPECT_TRUE(bone->getFrameData(2)->tweenFrame);
}

TEST_F(ArmatureXml, BlendTypesEasingAndDelay)
{
    struct Blend {
        const char* bd;
        uint32_t src, dst;
    };
    // The last two rows are the fallbacks: a code without a pair of its own ("4") and a text that
    // is no number ("x") both get the pair of code "0".
    const Blend blends[] = {{"0", 1, 771}, {"3", 774, 771}, {"5", 1, 769}, {"8", 770, 1}, {"4", 1, 771}, {"x", 1, 771}};
    struct Easing {
        const char* twE;
        int easing;
    };
    // "2" is translated to easing 3, while "5" and "-1" pass through unchanged. "NaN" and other
    // text that is no number give 0.
    const Easing easings[] = {{"NaN", 0}, {"2", 3}, {"5", 5}, {"-1", -1}, {"ease", 0}};
    struct Delay {
        const char* dl;
        float delay;
    };
    // A positive dl is stored less 1, so "0.5" becomes -0.5 and "3" becomes 2. Zero and negative
    // values stay as they are, and unreadable text gives 0.
    const Delay delays[] = {{"0.5", -0.5f}, {"3", 2.0f}, {"-1", -1.0f}, {"0", 0.0f}, {"z", 0.0f}};
    // One counter runs through the three loops so that no two loads share a file name.
    int n = 0;
    for (const Blend& c : blends) {
        const std::string path = load(framesFile("<f bd=\"" + std::string(c.bd) + "\"/>"), std::to_string(n++) + ".xml");
        ASSERT_NE(firstFrame(), nullptr);
        EXPECT_EQ(firstFrame()->blendFunc.src, c.src) << c.bd;
        EXPECT_EQ(firstFrame()->blendFunc.dst, c.dst) << c.bd;
        // Dropping the file takes its armature and animation with it, so the next case starts
        // without an "a" and firstFrame cannot return the frame of this one.
        manager->removeArmatureFileInfo(path);
    }
    for (const Easing& c : easings) {
        // The same attribute is put on the frame and on the movement, because both have to go
        // through the same translation.
        const std::string twE = " twE=\"" + std::string(c.twE) + "\"";
        const std::string path =
            load(animationFile("", "<b name=\"b\"/>", "<b name=\"b\"><f" + twE + "/></b>", twE),
                 std::to_string(n++) + ".xml");
        ASSERT_NE(firstFrame(), nullptr);
        EXPECT_EQ(firstFrame()->easing, c.easing) << c.twE;
        EXPECT_EQ(manager->getAnimationData("a")->getMovement("m")->easing, c.easing) << c.twE;
        manager->removeArmatureFileInfo(path);
    }
    for (const Delay& c : delays) {
        // The scale is given together with the delay to show that the adjustment of dl leaves sc
        // alone.
        const std::string path =
            load(framesFile("<f/>", "", " dl=\"" + std::string(c.dl) + "\" sc=\"1.5\""), std::to_string(n++) + ".xml");
        ASSERT_NE(movementBone("a", "m", "b"), nullptr);
        EXPECT_FLOAT_EQ(movementBone("a", "m", "b")->delay, c.delay) << c.dl;
        EXPECT_FLOAT_EQ(movementBone("a", "m", "b")->scale, 1.5f) << c.dl;
        manager->removeArmatureFileInfo(path);
    }
}

// A channel is 2.55 times its M attribute plus its plain attribute, cut to an integer. For a="50"
// aM="10" that is 25.5 + 50 = 75.5, stored as 75. A missing or unreadable plain attribute counts
// as 100 and a missing M attribute as 0, which is why untouched channels read 100.
TEST_F(ArmatureXml, ColourTransformsTruncateTowardZero)
{
    load(framesFile("<f><colorTransform a=\"50\" aM=\"10\"/></f>"
                    "<f><colorTransform r=\"50\" rM=\"-10\" g=\"0\" gM=\"100\" b=\"x\"/><colorTransform a=\"1\"/></f>"));
    MovementBoneData* bone = movementBone("a", "m", "b");
    ASSERT_NE(bone, nullptr);
    FrameData* first = bone->getFrameData(0);
    EXPECT_TRUE(first->hasColor);
    EXPECT_EQ(first->a, 75);
    EXPECT_EQ(first->r, 100);
    EXPECT_EQ(first->g, 100);
    EXPECT_EQ(first->b, 100);
    FrameData* second = bone->getFrameData(1);
    // The second colorTransform of this frame says a="1". The value stays 100 because the first
    // element is the one that counts.
    EXPECT_EQ(second->a, 100);
    // A negative M attribute lowers the channel: -25.5 + 50 = 24.5, cut to 24.
    EXPECT_EQ(second->r, 24);
    // 100 times 2.55 is just below 255 in double precision.
    EXPECT_EQ(second->g, 254);
    EXPECT_EQ(second->b, 100);
}

TEST_F(ArmatureXml, TexturePivotsFromPixelsAndFlippedContours)
{
    load(std::string(kHead) +
         "<atlas><TextureAtlas><SubTexture name=\"t\" pX=\"16\" pY=\"8\" width=\"32\" height=\"32\">"
         "<con><con_vt x=\"3\" y=\"4\"/><con_vt x=\"1\"/></con><con/></SubTexture>"
         "<SubTexture name=\"thin\" pX=\"2\" pY=\"1\" width=\"0\" height=\"4\"/>"
         "<SubTexture name=\"flat\" pX=\"2\" pY=\"1\" width=\"4\" height=\"0\"/><SubTexture/></TextureAtlas>"
         "<TextureAtlas><SubTexture name=\"second\"/></TextureAtlas></atlas>");
    TextureData* texture = manager->getTextureData("t");
    ASSERT_NE(texture, nullptr);
    // The pivot is 16 / 32 = 0.5 across and (32 - 8) / 32 = 0.75 up.
    EXPECT_FLOAT_EQ(texture->pivotX, 0.5f);
    EXPECT_FLOAT_EQ(texture->pivotY, 0.75f);
    // The width and height attributes serve to turn the pixel pivot into a fraction. They are not
    // kept in the texture data, so both fields stay 0.
    EXPECT_FLOAT_EQ(texture->width, 0.0f);
    EXPECT_FLOAT_EQ(texture->height, 0.0f);
    // The empty second contour is kept, so the index of a contour matches its position in the
    // document.
    ASSERT_EQ(texture->contours.size(), 2);
    // Contour points are flipped like frame positions, from (3, 4) to (3, -4). The second point
    // has no y and gets 0.
    const std::vector<veved2d::Vec2> flipped = {{3, -4}, {1, 0}};
    EXPECT_EQ(texture->getContourData(0)->vertices, flipped);
    EXPECT_TRUE(texture->getContourData(1)->vertices.empty());
    // A side of 0 keeps the middle on that axis.
    EXPECT_FLOAT_EQ(manager->getTextureData("thin")->pivotX, 0.5f);
    // The axis with a usable side is still computed: (4 - 1) / 4 = 0.75. Dividing by the side of 0
    // on the other axis would give no usable pivot.
    EXPECT_FLOAT_EQ(manager->getTextureData("thin")->pivotY, 0.75f);
    EXPECT_FLOAT_EQ(manager->getTextureData("flat")->pivotX, 0.5f);
    EXPECT_FLOAT_EQ(manager->getTextureData("flat")->pivotY, 0.5f);
    EXPECT_FLOAT_EQ(manager->getTextureData("")->pivotX, 0.5f);
    // Only the first atlas is read.
    EXPECT_EQ(manager->getTextureData("second"), nullptr);
}

// Start frames are running sums of dr: 0, then 2, then 2 + 3 = 5, with a total duration of 6. The
// closing frame stands at that total and repeats the last pose, so the last written frame has
// something to tween toward.
TEST_F(ArmatureXml, StartFramesDurationClosingFrameAndUnwrapping)
{
    load(framesFile("<f dr=\"2\" kX=\"170\"/><f dr=\"3\" kX=\"-170\"/><f dr=\"1\" x=\"9\" evt=\"end\"/>"));
    MovementBoneData* bone = movementBone("a", "m", "b");
    ASSERT_NE(bone, nullptr);
    // Three frames are written and the closing one is added.
    ASSERT_EQ(bone->frames.size(), 4);
    EXPECT_EQ(bone->getFrameData(0)->frameIndex, 0);
    EXPECT_EQ(bone->getFrameData(1)->frameIndex, 2);
    EXPECT_EQ(bone->getFrameData(2)->frameIndex, 5);
    EXPECT_FLOAT_EQ(bone->duration, 6.0f);
    FrameData* closing = bone->getFrameData(3);
    EXPECT_EQ(closing->frameIndex, 6);
    EXPECT_FLOAT_EQ(closing->x, 9.0f);
    EXPECT_EQ(closing->duration, 1);
    // 170 degrees then -170: the first frame turns a full turn toward the second.
    EXPECT_NEAR(bone->getFrameData(0)->skewX, 170 * 0.017453292f - 6.2831853f, 1e-5);

    // Durations past the int range saturate.
    load(framesFile("<f dr=\"2147483647\"/><f dr=\"2147483647\"/><f/>"), "long.xml");
    // The second document uses the same names and takes the place of the first, so the pointer has
    // to be fetched again. The starts are 0 and then the largest int, where the sum stays instead
    // of wrapping to a negative frame.
    bone = movementBone("a", "m", "b");
    ASSERT_EQ(bone->frames.size(), 4);
    EXPECT_EQ(bone->getFrameData(1)->frameIndex, 2147483647);
    EXPECT_EQ(bone->getFrameData(2)->frameIndex, 2147483647);
    EXPECT_EQ(bone->getFrameData(3)->frameIndex, 2147483647);
}

// The first of two movement bones with the same name wins and the second is dropped whole. Its
// frames are not appended either, or "b" would have more than its one written frame and the
// closing one.
TEST_F(ArmatureXml, ARepeatedMovementBoneIsIgnored)
{
    load(animationFile("", "<b name=\"b\"/><b name=\"c\"/>",
                       "<b name=\"b\"><f x=\"1\"/></b><b name=\"b\"><f x=\"2\"/><f/></b><b name=\"c\"><f/></b>"
                       "<b><f/></b>"));
    MovementData* movement = manager->getAnimationData("a")->getMovement("m");
    // These are "b", "c" and the one without a name. Reading goes on behind the ignored repeat.
    ASSERT_EQ(movement->boneMovements.size(), 3);
    ASSERT_EQ(movement->getMovementBoneData("b")->frames.size(), 2);
    EXPECT_FLOAT_EQ(movement->getMovementBoneData("b")->getFrameData(0)->x, 1.0f);
    EXPECT_EQ(movement->getMovementBoneData("c")->frames.size(), 2);
    EXPECT_NE(movement->getMovementBoneData(""), nullptr);
}

// The armature is loaded once with the child as a free bone and once below its parent. The first
// load supplies the frames as read, the test applies the parent transform to them itself, and the
// second load has to match.
TEST_F(ArmatureXml, ChildFramesAreReexpressedAgainstTheParentFrameAtTheirStart)
{
    // Parent spans [0,2), [2,5), [5,6); the child's frames start at 0, 1,
    // 2, 3, 5 and 7 (past the parent's last frame, which stays current).
    const std::string parentFrames = "<f x=\"10\" y=\"5\" kX=\"30\" kY=\"30\" dr=\"2\"/>"
                                     "<f x=\"-4\" y=\"8\" kX=\"10\" kY=\"20\" dr=\"3\"/>"
                                     "<f x=\"7\" y=\"-3\" kX=\"-20\" kY=\"-20\" dr=\"1\"/>";
    // The third frame has different kX and kY (15 and 12), as has the second parent frame (10 and
    // 20), so mixing up the two axes would show.
    const std::string childFrames = "<f x=\"1\" y=\"2\" kX=\"5\" kY=\"5\" cX=\"2\"/><f x=\"3\" y=\"1\" kX=\"10\" kY=\"10\"/>"
                                    "<f x=\"2\" y=\"2\" kX=\"15\" kY=\"12\"/><f x=\"0\" y=\"4\" kX=\"0\" kY=\"0\" dr=\"2\"/>"
                                    "<f x=\"5\" y=\"5\" kX=\"20\" kY=\"20\" dr=\"2\"/><f x=\"6\" y=\"6\"/>";
    // The child is listed before its parent: the parent is found by name.
    const std::string movementBones =
        "<b name=\"c\">" + childFrames + "</b><b name=\"p\">" + parentFrames + "</b>";
    // The same frames for a bone without parent: as read.
    load(animationFile("", "<b name=\"p\"/><b name=\"c\"/>", movementBones), "flat.xml");
    // Both documents have to be in the manager together, so this one's armature and animation are
    // renamed to "n". Old and new text are both 8 characters long, and the search resumes one past
    // the last match.
    std::string nested = animationFile("", "<b name=\"p\"/><b name=\"c\" parent=\"p\"/>", movementBones);
    for (size_t at = nested.find("name=\"a\""); at != std::string::npos; at = nested.find("name=\"a\"", at + 1))
        nested.replace(at, 8, "name=\"n\"");
    load(nested, "nested.xml");

    MovementBoneData* flat = movementBone("a", "m", "c");
    MovementBoneData* child = movementBone("n", "m", "c");
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->frames.size(), 7);
    const BaseData parents[] = {parentOf(10, 5, 30, 30), parentOf(-4, 8, 10, 20), parentOf(7, -3, -20, -20)};
    // Index of the parent frame that is current when the child frame starts. Child frame 1 starts
    // at 1, still inside [0,2), and uses parent frame 0; child frame 2 starts at 2, where parent
    // frame 1 begins.
    const int parentAt[] = {0, 0, 1, 1, 2, 2};
    // Stops before the closing frame, whose start is checked separately below.
    for (int i = 0; i < 6; ++i) {
        BaseData expected;
        // The transform changes its first argument, so it works on a copy and the frames of the
        // flat load stay as read.
        expected.copy(flat->getFrameData(i));
        TransformHelper::transformFromParent(expected, parents[parentAt[i]]);
        expectSamePose(*child->getFrameData(i), expected, "frame " + std::to_string(i));
        EXPECT_EQ(child->getFrameData(i)->frameIndex, flat->getFrameData(i)->frameIndex);
    }
    // The last child frame starts at 7 and lasts 1, so the closing frame stands at 8.
    EXPECT_EQ(child->getFrameData(6)->frameIndex, 8);
    // The parent's own frames are as read.
    expectSamePose(*movementBone("n", "m", "p")->getFrameData(1), *movementBone("a", "m", "p")->getFrameData(1),
                   "parent");
}

// Whatever keeps the parent from being used, the child's frame must come out as read: x 1, y -2
// and skews of plus and minus 5 degrees. It must be neither dropped nor filled with values from a
// failed inversion.
TEST_F(ArmatureXml, FramesWithoutAParentToWorkWith)
{
    const std::string frame = "<f x=\"1\" y=\"2\" kX=\"5\" kY=\"5\"/>";
    const std::string parent = "<b name=\"p\"><f x=\"10\" y=\"5\" kX=\"30\" kY=\"30\"/></b>";
    struct Case {
        const char* what;
        std::string text;
    };
    // A parent whose skews are a quarter turn apart cannot be inverted.
    std::string singular = parent;
    // With kX 0 and kY 90 both axes of the parent's matrix point along the same line. Its
    // determinant is 0 and no inverse exists.
    singular.replace(singular.find("kY=\"30\""), 7, "kY=\"90\"");
    singular.replace(singular.find("kX=\"30\""), 7, "kX=\"0\"");
    const Case cases[] = {
        {"bone not in the armature", animationFile("", "<b name=\"p\"/>", "<b name=\"c\">" + frame + "</b>" + parent)},
        {"armature not loaded", std::string(kHead) + "<s><animations><animation name=\"a\"><mov name=\"m\">"
                                                     "<b name=\"c\">" + frame + "</b>" + parent +
                                    "</mov></animation></animations></s>"},
        {"parent not in the movement",
         animationFile("", "<b name=\"p\"/><b name=\"c\" parent=\"p\"/>", "<b name=\"c\">" + frame + "</b>")},
        {"parent frame not invertible",
         animationFile("", "<b name=\"p\"/><b name=\"c\" parent=\"p\"/>", "<b name=\"c\">" + frame + "</b>" + singular)},
        {"parent without frames",
         animationFile("", "<b name=\"p\"/><b name=\"c\" parent=\"p\"/>", "<b name=\"c\">" + frame + "</b><b name=\"p\"/>")},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = load(c.text, std::to_string(n++) + ".xml");
        FrameData* read = firstFrame("c");
        ASSERT_NE(read, nullptr) << c.what;
        EXPECT_FLOAT_EQ(read->x, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(read->y, -2.0f) << c.what;
        EXPECT_FLOAT_EQ(read->skewX, 5 * 0.017453292f) << c.what;
        EXPECT_FLOAT_EQ(read->skewY, -5 * 0.017453292f) << c.what;
        // Needed for the second case in particular, which expects no armature "a" and would
        // otherwise find the one of the case before.
        manager->removeArmatureFileInfo(path);
    }
}

// The animation file holds no armature, so the parent link has to come from what the manager
// already has. The parent sits at 10 without rotation, hence 1 - 10 = -9.
TEST_F(ArmatureXml, AnAnimationFindsItsArmatureInAnEarlierFile)
{
    const std::string armature = std::string(kHead) +
                                 "<s><armatures><armature name=\"a\"><b name=\"p\"/><b name=\"c\" parent=\"p\"/>"
                                 "</armature></armatures></s>";
    const std::string animation = std::string(kHead) +
                                  "<s><animations><animation name=\"a\"><mov name=\"m\"><b name=\"p\">"
                                  "<f x=\"10\"/></b><b name=\"c\"><f x=\"1\"/></b></mov></animation></animations></s>";
    // The order matters: the parent is looked up while the animation is read, so the armature must
    // be there first.
    load(armature, "armature.xml");
    load(animation, "animation.xml");
    FrameData* read = firstFrame("c");
    ASSERT_NE(read, nullptr);
    EXPECT_FLOAT_EQ(read->x, -9.0f);
}

TEST_F(ArmatureXml, DocumentsWithoutARootOrSectionsAddNothing)
{
    // Closed properly, so the nesting depth is the one unusual thing about this text.
    std::string deep = kHead;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    for (int i = 0; i < 5000; ++i)
        deep += "</a>";
    // An array and not a pointer, so that sizeof counts past the embedded zero byte. The string is
    // built from it with an explicit length; otherwise it would end after "<s>" and the armature
    // behind the zero would not be part of the test.
    static const char kNul[] = "<s>\0<armatures><armature name=\"a\"/></armatures></s>";
    // The entries cover text that is no XML, a mismatched end tag, a root without sections,
    // elements placed directly under the root instead of in their sections, and JSON under an .xml
    // name.
    const std::string bad[] = {"",
                               "not xml",
                               "<",
                               "<s><armatures><armature name=\"a\"></armatures></s>",
                               "<s version=\"2\"/>",
                               "<s><armature name=\"a\"/><animation name=\"a\"/><SubTexture name=\"t\"/></s>",
                               "{\"armature_data\":[{\"name\":\"a\"}]}",
                               deep,
                               std::string(kNul, sizeof kNul - 1)};
    int n = 0;
    for (const std::string& text : bad)
        load(text, "bad" + std::to_string(n++) + ".xml");
    EXPECT_TRUE(manager->getArmatureDatas().empty());
    EXPECT_TRUE(manager->getAnimationDatas().empty());
    EXPECT_TRUE(manager->getTextureDatas().empty());

    // Elements without their names, and displays of both kinds.
    load(std::string(kHead) +
         "<s><armatures><armature><b><d/><d isArmature=\"1\" name=\"sword\"/><d isArmature=\"0\"/>"
         "<d isArmature=\"yes\"/></b></armature></armatures><animations><animation><mov/></animation>"
         "</animations></s>");
    ArmatureData* unnamed = manager->getArmatureData("");
    ASSERT_NE(unnamed, nullptr);
    BoneData* bone = unnamed->getBoneData("");
    ASSERT_NE(bone, nullptr);
    EXPECT_TRUE(bone->parentName.empty());
    // The four displays stay in document order. Only isArmature="1" makes an armature display
    // here; a missing attribute, "0" and "yes" give sprites.
    ASSERT_EQ(bone->displays.size(), 4);
    EXPECT_EQ(bone->getDisplayData(0)->displayType, DisplaySprite);
    // The cast checks the class of the object, since code that uses an armature display needs that
    // type.
    ASSERT_NE(dynamic_cast<ArmatureDisplayData*>(bone->getDisplayData(1)), nullptr);
    EXPECT_EQ(bone->getDisplayData(1)->displayName, "sword");
    EXPECT_EQ(bone->getDisplayData(2)->displayType, DisplaySprite);
    EXPECT_EQ(bone->getDisplayData(3)->displayType, DisplaySprite);
    EXPECT_NE(manager->getAnimationData("")->getMovement(""), nullptr);
}

// The armature is loaded and waited for first, then four animation files are queued while other
// data changes on the main thread. A child frame that matches the synchronous load shows that the
// parent was found.
TEST_F(ArmatureXml, AsyncLoadsFindAnEarlierArmatureWhileTheMainThreadChangesOthers)
{
    armaturexml::Shape shape;
    shape.bones = 20;
    shape.movements = 6;
    const std::string full = armaturexml::write(shape);
    // The armature alone, then files of its animation alone.
    std::string armatureOnly = full;
    // Leaves the atlas in place. erase takes a length, hence the difference of the two positions.
    armatureOnly.erase(armatureOnly.find("<animations>"), armatureOnly.find("<TextureAtlas") - armatureOnly.find("<animations>"));
    std::string animationOnly = full;
    animationOnly.erase(animationOnly.find("<armatures>"), animationOnly.find("<animations>") - animationOnly.find("<armatures>"));
    // The positions are searched again here because the erase before has shifted the text.
    animationOnly.erase(animationOnly.find("<TextureAtlas"), animationOnly.find("</skeleton>") - animationOnly.find("<TextureAtlas"));

    // The expected child frames, from a file with both.
    load(full, "full.xml");
    BaseData expected;
    // Copied by value, because the file it comes from is removed next.
    expected.copy(movementBone("hero", "move5", "bone7")->getFrameData(2));
    // With the full file gone, the later animation files can get the armature only from
    // armature.xml.
    manager->removeArmatureFileInfo(dir / "full.xml");

    manager->addArmatureFileInfoAsync(writeFile("armature.xml", armatureOnly), target, ProgressTarget::selector());
    // Must finish before the animations are queued. Without a loaded armature their child frames
    // would stay as read and not match.
    ASSERT_TRUE(pumpUntilProgress(1));
    ASSERT_NE(manager->getArmatureData("hero"), nullptr);
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(writeFile("anim" + std::to_string(i) + ".xml", animationOnly));
        manager->addArmatureFileInfoAsync(paths.back(), target, ProgressTarget::selector());
    }
    // The armature's progress call plus one for each of the four animation files makes five.
    ASSERT_TRUE(pumpWhileChangingAnother(paths.size() + 1));
    EXPECT_FLOAT_EQ(target->values.back(), 1.0f);
    ASSERT_NE(manager->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager->getFileRecord(paths.back())->animations.size(), 1u);
    MovementBoneData* bone = movementBone("hero", "move5", "bone7");
    ASSERT_NE(bone, nullptr);
    expectSamePose(*bone->getFrameData(2), expected, "async child frame");
}
