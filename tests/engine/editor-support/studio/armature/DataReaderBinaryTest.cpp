/*
 * Loads binary armature files and compares the result with what the JSON reader makes of the same
 * content, or with values worked out by hand. One writer turns a whole ExportJson text into a
 * binary, stored or compressed; the other writes a small JSON tree as it stands, so key order and
 * repeated or missing keys reach the reader intact. The string helpers build such trees around an
 * armature "a" and a movement "m", and the expectSame helpers walk two sets of data field by
 * field. Loads go through the manager, except where a test needs the LoadContext itself and calls
 * the parser directly.
 */
#include "ArmatureFixture.h"

#include "support/ArmatureBinaryWriter.h"
#include "support/BinaryTreeWriter.h"

#include <climits>
#include <string>

using namespace vevedstudio;
using armaturetest::ArmatureFixture;
using armaturetest::ProgressTarget;

class ArmatureBinary : public ArmatureFixture {
protected:
    // A test that loads several binaries gives each its own name, so that no binary path is loaded
    // twice.
    std::string load(const std::string& bytes, const std::string& name = "file.csb")
    {
        return loadText(bytes, name);
    }
    // The JSON tree written as it stands.
    std::string loadTree(const std::string& json, const std::string& name = "file.csb")
    {
        const std::string bytes = binarytree::writeJson(json);
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and so cannot
        // stand in a function that returns a string.
        EXPECT_FALSE(bytes.empty()) << json;
        return load(bytes, name);
    }
    FrameData* frameOf(const std::string& bone, int index)
    {
        // Fixed to the names treeJson() writes. Null means the movement bone is missing; the index
        // is handed on unchecked.
        MovementBoneData* data = movementBone("a", "m", bone);
        return data ? data->getFrameData(index) : nullptr;
    }
};

namespace {

// An armature "a" of data version 1.6 with the given bones, then its
// animation of one movement "m" with the given movement bones.
std::string treeJson(const std::string& bones, const std::string& movementBones = "",
                     const std::string& version = "1.6", const std::string& rootKeys = "")
{
    // The order of the keys matters. The armature's children are read by position: class name,
    // version, name, bones. The armature also stands before the animations, which take their
    // version from it. rootKeys goes in front of all this and must end in a comma when it is not
    // empty.
    return "{" + rootKeys + R"("armature_data":[{"classname":"A","version":)" + version +
           R"(,"name":"a","bone_data":[)" + bones + R"(]}],"animation_data":[{"name":"a","mov_data":[{"name":"m",)"
           R"("mov_bone_data":[)" + movementBones + "]}]}]}";
}

std::string framesJson(const std::string& frames)
{
    return R"({"name":"b","frame_data":[)" + frames + "]}";
}

// Serves bones, frames and skins alike; the last argument names the item in a failure message.
void expectSameBase(const BaseData& a, const BaseData& b, const std::string& what)
{
    EXPECT_FLOAT_EQ(a.x, b.x) << what;
    EXPECT_FLOAT_EQ(a.y, b.y) << what;
    EXPECT_EQ(a.zOrder, b.zOrder) << what;
    EXPECT_FLOAT_EQ(a.skewX, b.skewX) << what;
    EXPECT_FLOAT_EQ(a.skewY, b.skewY) << what;
    EXPECT_FLOAT_EQ(a.scaleX, b.scaleX) << what;
    EXPECT_FLOAT_EQ(a.scaleY, b.scaleY) << what;
    EXPECT_FLOAT_EQ(a.tweenTurns, b.tweenTurns) << what;
    EXPECT_EQ(a.hasColor, b.hasColor) << what;
    EXPECT_EQ(a.a, b.a) << what;
    EXPECT_EQ(a.r, b.r) << what;
    EXPECT_EQ(a.g, b.g) << what;
    EXPECT_EQ(a.b, b.b) << what;
}

void expectSameArmature(ArmatureData* a, ArmatureData* b)
{
    // A failed ASSERT leaves this helper only, and the calling test carries on.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->name, b->name);
    EXPECT_FLOAT_EQ(a->version, b->version);
    // With equal sizes, finding each of a's bones in b is enough: b cannot hold an extra one.
    ASSERT_EQ(a->bones.size(), b->bones.size());
    for (const auto& entry : a->bones) {
        BoneData* x = entry.second;
        BoneData* y = b->getBoneData(entry.first);
        ASSERT_NE(y, nullptr) << entry.first;
        expectSameBase(*x, *y, "bone " + entry.first);
        EXPECT_EQ(x->name, y->name);
        EXPECT_EQ(x->parentName, y->parentName);
        ASSERT_EQ(x->displays.size(), y->displays.size()) << entry.first;
        for (int i = 0; i < static_cast<int>(x->displays.size()); ++i) {
            DisplayData* dx = x->getDisplayData(i);
            DisplayData* dy = y->getDisplayData(i);
            EXPECT_EQ(dx->displayType, dy->displayType);
            EXPECT_EQ(dx->displayName, dy->displayName);
            auto* sx = dynamic_cast<SpriteDisplayData*>(dx);
            auto* sy = dynamic_cast<SpriteDisplayData*>(dy);
            // Both or neither must be sprites, so the check of sx below also covers sy.
            ASSERT_EQ(sx != nullptr, sy != nullptr);
            if (sx)
                expectSameBase(sx->skinData, sy->skinData, "skin of " + entry.first);
        }
    }
}

void expectSameFrame(FrameData* a, FrameData* b, const std::string& what)
{
    expectSameBase(*a, *b, what);
    EXPECT_EQ(a->frameIndex, b->frameIndex) << what;
    EXPECT_EQ(a->duration, b->duration) << what;
    EXPECT_EQ(a->easing, b->easing) << what;
    // The count must agree before the loop reads both arrays. At count 0 the loop does not run,
    // which matters because the arrays may then be null.
    ASSERT_EQ(a->easingParamCount, b->easingParamCount) << what;
    for (int i = 0; i < a->easingParamCount; ++i)
        EXPECT_FLOAT_EQ(a->easingParams[i], b->easingParams[i]) << what;
    EXPECT_EQ(a->tweenFrame, b->tweenFrame) << what;
    EXPECT_EQ(a->displayIndex, b->displayIndex) << what;
    EXPECT_EQ(a->blendFunc.src, b->blendFunc.src) << what;
    EXPECT_EQ(a->blendFunc.dst, b->blendFunc.dst) << what;
    EXPECT_EQ(a->eventName, b->eventName) << what;
}

void expectSameAnimation(AnimationData* a, AnimationData* b)
{
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->name, b->name);
    EXPECT_EQ(a->movementNames, b->movementNames);
    for (const auto& entry : a->movements) {
        MovementData* x = entry.second;
        MovementData* y = b->getMovement(entry.first);
        ASSERT_NE(y, nullptr) << entry.first;
        EXPECT_EQ(x->duration, y->duration);
        EXPECT_FLOAT_EQ(x->scale, y->scale);
        EXPECT_EQ(x->transitionDuration, y->transitionDuration);
        EXPECT_EQ(x->tweenDuration, y->tweenDuration);
        EXPECT_EQ(x->loop, y->loop);
        EXPECT_EQ(x->easing, y->easing);
        ASSERT_EQ(x->boneMovements.size(), y->boneMovements.size());
        for (const auto& bone : x->boneMovements) {
            MovementBoneData* bx = bone.second;
            MovementBoneData* by = y->getMovementBoneData(bone.first);
            ASSERT_NE(by, nullptr) << bone.first;
            EXPECT_FLOAT_EQ(bx->delay, by->delay);
            EXPECT_FLOAT_EQ(bx->scale, by->scale);
            EXPECT_FLOAT_EQ(bx->duration, by->duration);
            // Keeps the index loop below within both lists.
            ASSERT_EQ(bx->frames.size(), by->frames.size()) << bone.first;
            for (int i = 0; i < static_cast<int>(bx->frames.size()); ++i)
                expectSameFrame(bx->getFrameData(i), by->getFrameData(i),
                                entry.first + "/" + bone.first + "/" + std::to_string(i));
        }
    }
}

void expectSameTexture(TextureData* a, TextureData* b)
{
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->name, b->name);
    EXPECT_FLOAT_EQ(a->width, b->width);
    EXPECT_FLOAT_EQ(a->height, b->height);
    EXPECT_FLOAT_EQ(a->pivotX, b->pivotX);
    EXPECT_FLOAT_EQ(a->pivotY, b->pivotY);
    ASSERT_EQ(a->contours.size(), b->contours.size());
    for (int i = 0; i < static_cast<int>(a->contours.size()); ++i)
        EXPECT_EQ(a->getContourData(i)->vertices, b->getContourData(i)->vertices);
}

// The ExportJson shapes of the JSON reader's tests, data and benchmarks.
std::vector<exportjson::Shape> fixtureShapes()
{
    // Shape 0 keeps its defaults. Shape 2 pairs a version below 1.1, where colours are laid out
    // differently, with a content scale other than 1.
    std::vector<exportjson::Shape> shapes(4);
    shapes[1].version = "";
    shapes[2].version = "0.5";
    shapes[2].contentScale = "0.5";
    shapes[2].bones = 1;
    shapes[3].bones = 50;
    shapes[3].movements = 20;
    shapes[3].framesPerBone = 4;
    return shapes;
}

} // namespace

TEST_F(ArmatureBinary, TwinsOfTheExportJsonShapesDecodeToEqualData)
{
    int n = 0;
    for (const exportjson::Shape& shape : fixtureShapes()) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE("shape " + std::to_string(n) + (compressed ? " compressed" : " stored"));
            const std::string text = exportjson::write(shape);
            const std::string json = writeFile("s" + std::to_string(n) + ".ExportJson", text);
            manager->addArmatureFileInfo(json);
            ArmatureData* armature = manager->getArmatureData("hero");
            AnimationData* animation = manager->getAnimationData("hero");
            ASSERT_NE(armature, nullptr);
            ASSERT_NE(animation, nullptr);
            // Both files define "hero", and the JSON one is removed before the binary is loaded.
            // Without these references the data to compare with would go with it.
            armature->retain();
            animation->retain();
            std::vector<TextureData*> textures;
            for (const auto& texture : manager->getTextureDatas()) {
                texture.second->retain();
                textures.push_back(texture.second);
            }
            manager->removeArmatureFileInfo(json);
            // Proves that the textures found later come from the binary.
            ASSERT_TRUE(manager->getTextureDatas().empty());

            const std::string bytes = armaturebinary::fromJson(text, compressed);
            ASSERT_FALSE(bytes.empty());
            // The "z" keeps the compressed twin's path apart from the stored one's.
            const std::string binary = load(bytes, "s" + std::to_string(n) + (compressed ? "z" : "") + ".csb");
            expectSameArmature(armature, manager->getArmatureData("hero"));
            expectSameAnimation(animation, manager->getAnimationData("hero"));
            // Together with the lookup by name below, equal counts rule out extra textures.
            EXPECT_EQ(manager->getTextureDatas().size(), textures.size());
            for (TextureData* texture : textures) {
                expectSameTexture(texture, manager->getTextureData(texture->name));
                texture->release();
            }
            armature->release();
            animation->release();
            manager->removeArmatureFileInfo(binary);
        }
        ++n;
    }
}

TEST_F(ArmatureBinary, FlagTextsAndFrameKeys)
{
    // Five frames try the spellings of "tweenFrame": the number 1 and the text "1" turn it on, 0
    // and the text "true" turn it off, and the last frame, which has no such key, gets the default
    // of true.
    loadTree(treeJson(R"({"name":"b"})",
                      framesJson(R"({"tweenFrame":1,"fi":4,"dr":9,"twE":-1,"dI":2,"bd_src":770,"bd_dst":1,"evt":"hit"},)"
                                 R"({"tweenFrame":"true"},{"tweenFrame":0},{"tweenFrame":"1"},{"z":3})"),
                      "1.6", R"("content_scale":1,)"));
    struct Case {
        int frame;
        bool tweens;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, true}};
    for (const Case& c : cases) {
        ASSERT_NE(frameOf("b", c.frame), nullptr) << c.frame;
        EXPECT_EQ(frameOf("b", c.frame)->tweenFrame, c.tweens) << c.frame;
    }
    FrameData* frame = frameOf("b", 0);
    EXPECT_EQ(frame->frameIndex, 4);
    // "dr" says 9, yet the duration stays 1: at version 1.6 a frame is placed by its "fi" and "dr"
    // has no effect.
    EXPECT_EQ(frame->duration, 1);
    EXPECT_EQ(frame->easing, -1);
    EXPECT_EQ(frame->displayIndex, 2);
    EXPECT_EQ(frame->blendFunc.src, 770u);
    EXPECT_EQ(frame->blendFunc.dst, 1u);
    EXPECT_EQ(frame->eventName, "hit");
    EXPECT_EQ(frameOf("b", 4)->zOrder, 3);
    // New data: no closing frame.
    EXPECT_EQ(movementBone("a", "m", "b")->frames.size(), 5);

    // Movement keys: "lp" true only for the text 1; "sc" without "dr".
    const std::string movements[] = {R"({"name":"m","lp":1,"sc":2,"drTW":3,"to":4,"twE":5,"dr":6})",
                                     R"({"name":"m","lp":"true","sc":0.5})", R"({"name":"m","lp":0})"};
    const bool loops[] = {true, false, false};
    // The third movement has no "sc" and keeps the default of 1.
    const float scales[] = {2.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        const std::string path = loadTree(R"({"animation_data":[{"name":"x","mov_data":[)" + movements[i] + "]}]}",
                                          "m" + std::to_string(i) + ".csb");
        MovementData* movement = manager->getAnimationData("x")->getMovement("m");
        ASSERT_NE(movement, nullptr);
        EXPECT_EQ(movement->loop, loops[i]) << i;
        EXPECT_FLOAT_EQ(movement->scale, scales[i]) << i;
        if (i == 0) {
            EXPECT_EQ(movement->tweenDuration, 3);
            EXPECT_EQ(movement->transitionDuration, 4);
            EXPECT_EQ(movement->easing, 5);
            EXPECT_EQ(movement->duration, 6);
        }
        // All three files name their animation "x"; removing each one makes sure the next lookup
        // finds its own file's data.
        manager->removeArmatureFileInfo(path);
    }
}

TEST_F(ArmatureBinary, ContentScaleAppliesToBonesAndFramesThePositionScaleToSkinsOnly)
{
    // This setting is static and outlives the test; the base's TearDown puts it back to 1.
    DataReaderHelper::setPositionScale(2.0f);
    loadTree(treeJson(R"({"name":"b","x":100,"y":-8,"display_data":[{"name":"b.png","displayType":0,)"
                      R"("skin_data":[{"x":100,"y":4,"cX":2,"kX":0.5},{"x":1}]}]})",
                      framesJson(R"({"x":100,"fi":0})"), "1.6", R"("content_scale":0.5,)"),
             "dir/scaled.csb");
    BoneData* bone = manager->getArmatureData("a")->getBoneData("b");
    ASSERT_NE(bone, nullptr);
    // 100 * 0.5 = 50 and -8 * 0.5 = -4. Had the position scale of 2 counted as well, x would be
    // 100 again.
    EXPECT_FLOAT_EQ(bone->x, 50.0f);
    EXPECT_FLOAT_EQ(bone->y, -4.0f);
    auto* sprite = dynamic_cast<SpriteDisplayData*>(bone->getDisplayData(0));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->displayName, "b.png");
    // The display lists two skins, and the first one is used: the second has x 1. "cX" and "kX"
    // set the x scale and skew, while the missing "cY" and "kY" leave 1 and 0.
    EXPECT_FLOAT_EQ(sprite->skinData.x, 100.0f);
    EXPECT_FLOAT_EQ(sprite->skinData.y, 4.0f);
    EXPECT_FLOAT_EQ(sprite->skinData.scaleX, 2.0f);
    EXPECT_FLOAT_EQ(sprite->skinData.scaleY, 1.0f);
    EXPECT_FLOAT_EQ(sprite->skinData.skewX, 0.5f);
    EXPECT_FLOAT_EQ(sprite->skinData.skewY, 0.0f);
    EXPECT_FLOAT_EQ(frameOf("b", 0)->x, 50.0f);
}

TEST_F(ArmatureBinary, DisplaysByPosition)
{
    // Seven entries are written and five come out, because an entry needs its "displayType" as the
    // second child. "dropped.png" has it first and "short" has a single child, so both are left
    // out and the later ones move up.
    loadTree(treeJson(R"({"name":"b","display_data":[{"name":"sword","displayType":1},)"
                      R"({"displayType":0,"name":"dropped.png"},{"plist":"fx/fire.plist","displayType":2},)"
                      R"({"name":"odd","displayType":7},{"name":"short"},{"name":"plain.png","displayType":0},)"
                      R"({"name":"noskin.png","displayType":0,"skin_data":[]}]})"),
             "dir/displays.csb");
    BoneData* bone = manager->getArmatureData("a")->getBoneData("b");
    ASSERT_NE(bone, nullptr);
    ASSERT_EQ(bone->displays.size(), 5);
    ASSERT_NE(dynamic_cast<ArmatureDisplayData*>(bone->getDisplayData(0)), nullptr);
    EXPECT_EQ(bone->getDisplayData(0)->displayName, "sword");
    ASSERT_NE(dynamic_cast<ParticleDisplayData*>(bone->getDisplayData(1)), nullptr);
    // The plist path is taken relative to the folder of the file being loaded, here "dir" inside
    // the temporary directory.
    EXPECT_EQ(bone->getDisplayData(1)->displayName, dir / "dir/fx/fire.plist");
    ASSERT_NE(dynamic_cast<SpriteDisplayData*>(bone->getDisplayData(2)), nullptr);
    // An unknown type still makes a sprite display, so that later indexes keep their place. The
    // type is kept as read, but the name "odd" is not.
    EXPECT_EQ(static_cast<int>(bone->getDisplayData(2)->displayType), 7);
    EXPECT_TRUE(bone->getDisplayData(2)->displayName.empty());
    // A missing skin list and an empty one both give the default skin: no offset, scale 1.
    for (int i : {3, 4}) {
        auto* sprite = dynamic_cast<SpriteDisplayData*>(bone->getDisplayData(i));
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->skinData.x, 0.0f);
        EXPECT_FLOAT_EQ(sprite->skinData.scaleX, 1.0f);
    }
    EXPECT_EQ(bone->getDisplayData(3)->displayName, "plain.png");
}

TEST_F(ArmatureBinary, TexturesKeepTheClassPivotAndReverseTheirContours)
{
    loadTree(R"({"texture_data":[{"name":"t","width":4,"height":2,"pY":0.25,"contour_data":[)"
             R"({"vertex":[{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1}],"vertex":[{"x":9,"y":9}]},)"
             R"({"vertex":[{"x":5},[],7]},{}]}]})");
    TextureData* texture = manager->getTextureData("t");
    ASSERT_NE(texture, nullptr);
    // There is no "pX", so the class default of 0.5 stays, while "pY" is read from the file.
    EXPECT_FLOAT_EQ(texture->pivotX, 0.5f);
    EXPECT_FLOAT_EQ(texture->pivotY, 0.25f);
    EXPECT_FLOAT_EQ(texture->width, 4.0f);
    EXPECT_FLOAT_EQ(texture->height, 2.0f);
    ASSERT_EQ(texture->contours.size(), 3);
    const std::vector<veved2d::Vec2> reversed = {{1, 1}, {1, 0}, {0, 0}};
    // The first contour has two "vertex" lists. The first is used, last vertex first, and the
    // second with its (9, 9) is ignored.
    EXPECT_EQ(texture->getContourData(0)->vertices, reversed);
    // Short vertex elements read 0 where they end.
    const std::vector<veved2d::Vec2> shortOnes = {{0, 0}, {0, 0}, {5, 0}};
    // {"x":5}, [] and 7 read as (5, 0), (0, 0) and (0, 0), then are reversed. Elements of the
    // wrong kind still count as vertices.
    EXPECT_EQ(texture->getContourData(1)->vertices, shortOnes);
    // A contour without a vertex list is kept, with no vertices.
    EXPECT_TRUE(texture->getContourData(2)->vertices.empty());
}

TEST_F(ArmatureBinary, EasingParametersSurviveCopy)
{
    loadTree(treeJson(R"({"name":"b"})", framesJson(R"({"fi":0,"twEP":[0.1,0.2,0.3,0.4]},{"fi":1,"twEP":[]})")));
    FrameData* frame = frameOf("b", 0);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->easingParamCount, 4);
    EXPECT_FLOAT_EQ(frame->easingParams[3], 0.4f);
    // An empty list leaves the pointer null, so code that reads the parameters has to go by the
    // count.
    EXPECT_EQ(frameOf("b", 1)->easingParams, nullptr);
    EXPECT_EQ(frameOf("b", 1)->easingParamCount, 0);
    FrameData* copy = FrameData::create();
    copy->copy(frame);
    ASSERT_EQ(copy->easingParamCount, 4);
    EXPECT_FLOAT_EQ(copy->easingParams[0], 0.1f);
    EXPECT_FLOAT_EQ(copy->easingParams[2], 0.3f);
}

TEST_F(ArmatureBinary, AnimationsBeforeTheirArmatureUseVersionZero)
{
    const std::string frames = R"({"dr":2,"fi":40,"kX":3},{"dr":3,"kX":-3})";
    // The same frames stand before and after the armature in one file, to be read under two
    // versions. "late" has no armature of its own name, so its version comes from the armature
    // read before it and not from a lookup by name.
    loadTree(R"({"animation_data":[{"name":"a","mov_data":[{"name":"m","mov_bone_data":[)" + framesJson(frames) +
             R"(]}]}],"armature_data":[{"classname":"A","version":1.6,"name":"a","bone_data":[]}],)"
             R"("animation_data":[{"name":"late","mov_data":[{"name":"m","mov_bone_data":[)" + framesJson(frames) +
             "]}]}]}");
    MovementBoneData* early = movementBone("a", "m", "b");
    ASSERT_NE(early, nullptr);
    // Durations summed, rotations unwrapped, a closing frame.
    ASSERT_EQ(early->frames.size(), 3);
    // "fi" is ignored here: the frames start at 0 and 0 + 2 = 2, and the closing one stands at 2 +
    // 3 = 5.
    EXPECT_EQ(early->getFrameData(0)->frameIndex, 0);
    EXPECT_EQ(early->getFrameData(1)->frameIndex, 2);
    EXPECT_EQ(early->getFrameData(2)->frameIndex, 5);
    EXPECT_FLOAT_EQ(early->duration, 5.0f);
    // From 3 to -3 is a change of 6, more than half a turn. The earlier frame moves down by 2 pi
    // to about -3.283, so the tween covers about 0.283 instead.
    EXPECT_NEAR(early->getFrameData(0)->skewX, 3.0f - 6.2831853f, 1e-5);
    // After the armature: version 1.6.
    MovementBoneData* late = manager->getAnimationData("late")->getMovement("m")->getMovementBoneData("b");
    ASSERT_EQ(late->frames.size(), 2);
    EXPECT_EQ(late->getFrameData(0)->frameIndex, 40);
    EXPECT_EQ(late->getFrameData(0)->duration, 1);
    EXPECT_FLOAT_EQ(late->getFrameData(0)->skewX, 3.0f);
}

TEST_F(ArmatureBinary, ColourShapes)
{
    loadTree(treeJson(R"({"name":"four","color":{"a":1,"r":2,"g":3,"b":4}},)"
                      R"({"name":"three","color":{"a":1,"r":2,"g":3}},{"name":"number","color":5},)"
                      R"({"name":"none"})"));
    ArmatureData* armature = manager->getArmatureData("a");
    BoneData* four = armature->getBoneData("four");
    ASSERT_NE(four, nullptr);
    EXPECT_TRUE(four->hasColor);
    EXPECT_EQ(four->a, 1);
    EXPECT_EQ(four->b, 4);
    // A colour that lacks its four parts still sets hasColor, but the channels stay at 255; even
    // the "a" and "r" that "three" does give are not taken.
    for (const char* name : {"three", "number"}) {
        BoneData* bone = armature->getBoneData(name);
        EXPECT_TRUE(bone->hasColor) << name;
        EXPECT_EQ(bone->a, 255) << name;
        EXPECT_EQ(bone->r, 255) << name;
    }
    EXPECT_FALSE(armature->getBoneData("none")->hasColor);

    // Below 1.1 the colour is the first child; "color" is ignored.
    loadTree(treeJson(R"({"c":{"a":1,"r":2,"g":3,"b":4},"name":"first"},)"
                      R"({"c":{"a":1,"r":2,"g":3},"name":"short"},{"name":"plain","color":{"a":1,"r":2,"g":3,"b":4}})",
                      "", "1.0"),
             "old.csb");
    // The second file also names its armature "a", so the pointer has to be fetched again.
    armature = manager->getArmatureData("a");
    EXPECT_TRUE(armature->getBoneData("first")->hasColor);
    EXPECT_EQ(armature->getBoneData("first")->g, 3);
    EXPECT_TRUE(armature->getBoneData("short")->hasColor);
    EXPECT_EQ(armature->getBoneData("short")->g, 255);
    // Its first child is the name, so the complete colour in second place is not looked at.
    EXPECT_FALSE(armature->getBoneData("plain")->hasColor);
}

TEST_F(ArmatureBinary, NumbersKeepSevenFractionDigitsAndIntsSaturate)
{
    loadTree(treeJson(R"({"name":"b","x":0.12345678999,"z":99999999999})",
                      framesJson(R"({"fi":-99999999999,"dI":"12abc","twE":" -7"})")));
    BoneData* bone = manager->getArmatureData("a")->getBoneData("b");
    ASSERT_NE(bone, nullptr);
    // The digits past the seventh are cut off, not rounded, which would give 0.1234568. The
    // comparison is exact so that the two can be told apart.
    EXPECT_EQ(bone->x, static_cast<float>(0.1234567));
    // A value beyond the int range stops at the limit instead of wrapping, and the same goes for
    // the negative "fi" below.
    EXPECT_EQ(bone->zOrder, INT_MAX);
    FrameData* frame = frameOf("b", 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameIndex, INT_MIN);
    // Text is read as a number up to the first character that does not fit, and leading blanks are
    // skipped: "12abc" is 12 and " -7" is -7.
    EXPECT_EQ(frame->displayIndex, 12);
    EXPECT_EQ(frame->easing, -7);
}

TEST_F(ArmatureBinary, ShortArmaturesRefusedBuffersAndOtherRootsAddNothingUnsafe)
{
    // An armature of fewer children than its positions keeps the defaults.
    loadTree(R"({"armature_data":[{"classname":"A","version":1.6},{}],"texture_data":[5]})");
    // The first entry gives version 1.6 but has two children, too few for its fields to be read,
    // so it ends with the default version and an empty name, just like {}.
    ArmatureData* armature = manager->getArmatureData("");
    ASSERT_NE(armature, nullptr);
    EXPECT_FLOAT_EQ(armature->version, 0.1f);
    EXPECT_TRUE(armature->bones.empty());
    // A texture entry that is a bare number still adds one texture.
    EXPECT_EQ(manager->getTextureDatas().size(), 1);
    // Clears what the first load added, so that the checks for emptiness below speak for the
    // refused files alone.
    manager->removeArmatureFileInfo(dir / "file.csb");

    const std::string good = armaturebinary::fromJson(exportjson::write(exportjson::Shape()));
    const std::string packed = armaturebinary::fromJson(exportjson::write(exportjson::Shape()), true);
    std::string badSize = good;
    binarytree::patchU32(badSize, 64, uint32_t(good.size()));
    std::string badInflate = packed;
    // XOR with a nonzero mask changes a byte whatever it held, so the packed data is sure to
    // differ.
    badInflate[100] = static_cast<char>(badInflate[100] ^ 0x55);
    badInflate[101] = static_cast<char>(badInflate[101] ^ 0x55);
    // An empty buffer, plain text, two truncated files, a wrong size, damaged packed data, and two
    // trees whose root is not an object. None of them may leave an entry behind.
    const std::string refused[] = {"", std::string(40, 'x'), good.substr(0, 88), good.substr(0, good.size() - 20),
                                   badSize, badInflate, binarytree::writeJson("[1,2]"),
                                   binarytree::writeJson("\"text\"")};
    int n = 0;
    for (const std::string& bytes : refused)
        load(bytes, "bad" + std::to_string(n++) + ".csb");
    EXPECT_TRUE(manager->getArmatureDatas().empty());
    EXPECT_TRUE(manager->getAnimationDatas().empty());
    EXPECT_TRUE(manager->getTextureDatas().empty());

    // A root that is no object leaves the content scale as it was.
    LoadContext context;
    // Neither the default of 1 nor a value in the files, so it shows whether the parser wrote to
    // the field.
    context.contentScale = 7.0f;
    DataReaderHelper::parseBinary(binarytree::writeJson("[1,2]"), &context);
    EXPECT_FLOAT_EQ(context.contentScale, 7.0f);
    DataReaderHelper::parseBinary(good, &context);
    EXPECT_FLOAT_EQ(context.contentScale, 1.0f);
}

TEST_F(ArmatureBinary, ListedSheetsAreQueuedCutAtTheirLastDot)
{
    LoadRequest request;
    request.autoLoadSpriteFile = true;
    LoadContext context;
    context.request = &request;
    // Calling the parser directly leaves the names in the context's queue, where they can be read.
    // Only the last dot cuts, so "x.y.plist" becomes "x.y" and a name without a dot stays whole.
    // The repeated key is read too, and its entries follow in file order.
    DataReaderHelper::parseBinary(
        binarytree::writeJson(R"({"config_file_path":["a/hero0.png","nodot","x.y.plist"],"config_file_path":["b.png"]})"),
        &context);
    context.request = nullptr;
    EXPECT_EQ(std::vector<std::string>(context.spriteSheetQueue.begin(), context.spriteSheetQueue.end()),
              (std::vector<std::string>{"a/hero0", "nodot", "x.y", "b"}));
}

TEST_F(ArmatureBinary, AsyncLoadsDeliverAsSynchronousOnes)
{
    exportjson::Shape shape;
    shape.bones = 20;
    shape.movements = 6;
    const std::string bytes = armaturebinary::fromJson(exportjson::write(shape), true);
    const std::string reference = load(bytes, "reference.csb");
    ArmatureData* armature = manager->getArmatureData("hero");
    AnimationData* animation = manager->getAnimationData("hero");
    // The references keep the synchronous result alive once its file is removed, so a "hero" found
    // later can only come from an asynchronous load.
    armature->retain();
    animation->retain();
    manager->removeArmatureFileInfo(reference);

    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        // The four files hold the same bytes, so whichever is delivered last, "hero" must equal
        // the reference.
        paths.push_back(writeFile("async" + std::to_string(i) + ".csb", bytes));
        manager->addArmatureFileInfoAsync(paths.back(), target, ProgressTarget::selector());
    }
    // One progress value is expected for each file. Meanwhile the main thread loads and removes
    // another armature between frames, which must not disturb the pending loads.
    ASSERT_TRUE(pumpWhileChangingAnother(paths.size()));
    // Progress reaches 1 with the last of the four deliveries.
    EXPECT_FLOAT_EQ(target->values.back(), 1.0f);
    expectSameArmature(armature, manager->getArmatureData("hero"));
    expectSameAnimation(animation, manager->getAnimationData("hero"));
    // The file's record must list its armature although the other three files define the same
    // name.
    EXPECT_EQ(manager->getFileRecord(paths.back())->armatures.size(), 1u);
    armature->release();
    animation->release();
}
