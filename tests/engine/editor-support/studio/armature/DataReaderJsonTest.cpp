/*
 * Loads small JSON texts through the fixture and checks the armatures, animations and textures
 * that the manager then holds. The version stored in an armature selects the rules for its frames:
 * the tests set old data, data between old and new, and new data against nearly the same input.
 * Further tests cover defaults for absent, null or mistyped keys, documents that are rejected, and
 * names that occur twice. Each test loads first and looks up by name afterwards, since the lookups
 * see just what the load has entered.
 */
#include "ArmatureFixture.h"

#include <string>

using namespace vevedstudio;
using armaturetest::ArmatureFixture;

// Adds a default file name to the fixture's loader. A path already loaded is not decoded again, so
// a test that loads several texts must give each its own name.
class ArmatureJson : public ArmatureFixture {
protected:
    std::string load(const std::string& text, const std::string& name = "file.ExportJson")
    {
        return loadText(text, name);
    }
};

namespace {

// One movement of one bone with the given frames under the version.
std::string movementFile(const std::string& version, const std::string& frames,
                         const std::string& movementKeys = "\"dr\":30")
{
    // The version is pasted in as raw JSON, so 1.6 arrives as a number; an empty string leaves the
    // key out altogether, which is not the same as a version of zero.
    std::string armature = R"({"name":"a")" + (version.empty() ? "" : ",\"version\":" + version) +
                           R"(,"bone_data":[{"name":"b"}]})";
    // The frames are pasted between the brackets as they are, separated by commas, and an empty
    // string gives an empty list. The names a, m and b are the ones the tests pass to the lookups.
    return R"({"armature_data":[)" + armature + R"(],"animation_data":[{"name":"a","mov_data":[{"name":"m",)" +
           movementKeys + R"(,"mov_bone_data":[{"name":"b","frame_data":[)" + frames + "]}]}]}]}";
}

} // namespace

TEST_F(ArmatureJson, AByteOrderMarkDecodesLikeTheFileWithout)
{
    exportjson::Shape shape;
    // The three leading bytes are the UTF-8 byte order mark, which is not part of the JSON grammar
    // and has to be skipped before parsing.
    load("\xEF\xBB\xBF" + exportjson::write(shape), "bom.ExportJson");
    ArmatureData* armature = manager->getArmatureData("hero");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->bones.size(), 3);
    EXPECT_FLOAT_EQ(armature->version, 1.6f);
    EXPECT_EQ(manager->getAnimationData("hero")->movementNames,
              (std::vector<std::string>{"move0", "move1"}));
}

TEST_F(ArmatureJson, NewDataReadStartFramesAndTheColourMember)
{
    load(movementFile("1.6", R"({"fi":4,"dr":9,"kX":3,"color":{"r":10}},{"fi":8,"kX":-3,"color":null},)"
                             R"([{"r":1}])"));
    MovementBoneData* bone = movementBone("a", "m", "b");
    ASSERT_NE(bone, nullptr);
    // Three frames in and three out: new data get no closing frame.
    ASSERT_EQ(bone->frames.size(), 3);
    // The start comes from fi. The dr of 9 is ignored, so the duration stays at 1, and the bone's
    // length is not summed up either and stays 0.
    EXPECT_EQ(bone->getFrameData(0)->frameIndex, 4);
    EXPECT_EQ(bone->getFrameData(0)->duration, 1);
    EXPECT_EQ(bone->getFrameData(1)->frameIndex, 8);
    EXPECT_FLOAT_EQ(bone->duration, 0.0f);
    // No rotation unwrapping.
    EXPECT_FLOAT_EQ(bone->getFrameData(0)->skewX, 3.0f);
    EXPECT_TRUE(bone->getFrameData(0)->hasColor);
    EXPECT_EQ(bone->getFrameData(0)->r, 10);
    // Colour channels that the object leaves out read as 255.
    EXPECT_EQ(bone->getFrameData(0)->g, 255);
    EXPECT_FALSE(bone->getFrameData(1)->hasColor);
    // The old array form carries no colour in new data.
    EXPECT_FALSE(bone->getFrameData(2)->hasColor);
}

TEST_F(ArmatureJson, OldDataFollowEveryOldRule)
{
    // No version: 0.1.
    load(movementFile("", R"({"dr":5,"kX":3,"fi":99},{"dr":7,"kX":-3},[{"r":1,"g":2}])"));
    EXPECT_FLOAT_EQ(manager->getArmatureData("a")->version, 0.1f);
    MovementBoneData* bone = movementBone("a", "m", "b");
    ASSERT_NE(bone, nullptr);
    // Three frames from the file plus the closing frame.
    ASSERT_EQ(bone->frames.size(), 4);
    // In old data fi is ignored, so the 99 has no effect. Starts are summed from dr: 0, 5, 5+7 =
    // 12. The array frame has no dr and counts as 1, which makes the length 13 and puts the
    // closing frame there.
    EXPECT_EQ(bone->getFrameData(0)->frameIndex, 0);
    EXPECT_EQ(bone->getFrameData(1)->frameIndex, 5);
    EXPECT_EQ(bone->getFrameData(2)->frameIndex, 12);
    EXPECT_EQ(bone->getFrameData(2)->duration, 1);
    EXPECT_FLOAT_EQ(bone->duration, 13.0f);
    EXPECT_EQ(bone->getFrameData(3)->frameIndex, 13);
    // Unwrapped: frame 0 moves a full turn towards frame 1.
    EXPECT_NEAR(bone->getFrameData(0)->skewX, 3.0f - 6.2831853f, 1e-5);
    // The next frame has no rotation, and a gap of 3 is less than half a turn (3.14), so this one
    // stays.
    EXPECT_FLOAT_EQ(bone->getFrameData(1)->skewX, -3.0f);
    // Here a frame written as an array takes its colour from the first element, with 255 for the
    // absent b. The closing frame copies that colour along with the rest.
    EXPECT_TRUE(bone->getFrameData(2)->hasColor);
    EXPECT_EQ(bone->getFrameData(2)->g, 2);
    EXPECT_EQ(bone->getFrameData(2)->b, 255);
    EXPECT_TRUE(bone->getFrameData(3)->hasColor);
    EXPECT_FALSE(bone->getFrameData(0)->hasColor);
}

TEST_F(ArmatureJson, BetweenOldAndNewOnlyUnwrapping)
{
    // At 0.5 the starts are read from fi and no closing frame is added, as in new data, but
    // rotations are still unwrapped as in old data: 3 and -3 lie 6 apart, so the first becomes
    // about -3.28.
    load(movementFile("0.5", R"({"fi":0,"kX":3},{"fi":10,"kX":-3})"));
    MovementBoneData* bone = movementBone("a", "m", "b");
    ASSERT_NE(bone, nullptr);
    ASSERT_EQ(bone->frames.size(), 2);
    EXPECT_EQ(bone->getFrameData(1)->frameIndex, 10);
    EXPECT_NEAR(bone->getFrameData(0)->skewX, 3.0f - 6.2831853f, 1e-5);
}

TEST_F(ArmatureJson, MovementKeys)
{
    struct Case {
        const char* keys;
        float scale;
        bool loop;
        int duration;
    };
    // Without dr the movement keeps its defaults and even sc is ignored. A null dr counts as
    // present and reads as 0, so the other keys apply. An absent lp means looping, but a value
    // other than a JSON true, such as 1 or a string, turns it off. A fractional dr is cut, 2.9 to
    // 2.
    const Case cases[] = {
        {R"("sc":2)", 1.0f, true, 0},
        {R"("dr":10,"sc":2)", 2.0f, true, 10},
        {R"("dr":null,"sc":2,"lp":false)", 2.0f, false, 0},
        {R"("lp":1,"dr":3)", 1.0f, false, 3},
        {R"("lp":"true","dr":2.9)", 1.0f, false, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "m" + std::to_string(n++) + ".ExportJson";
        const std::string path = load(movementFile("1.6", "", c.keys), name);
        MovementData* movement = manager->getAnimationData("a")->getMovement("m");
        ASSERT_NE(movement, nullptr) << c.keys;
        EXPECT_FLOAT_EQ(movement->scale, c.scale) << c.keys;
        EXPECT_EQ(movement->loop, c.loop) << c.keys;
        EXPECT_EQ(movement->duration, c.duration) << c.keys;
        // Each round uses the same animation name, so the old one has to go before the next
        // lookup.
        manager->removeArmatureFileInfo(path);
    }
}

TEST_F(ArmatureJson, DisplaysSkinsContoursTexturesAndContentScale)
{
    load(R"({"content_scale":0.5,"armature_data":[{"name":"a","version":1.6,"bone_data":[{"name":"b","x":100,"y":-8,)"
         R"("display_data":[{"displayType":0,"name":"arm.png","skin_data":[{"x":10,"cX":2}]},)"
         R"({"displayType":1,"name":"sword"},{"displayType":2,"plist":"fx/fire.plist"},)"
         R"({"displayType":7,"name":"ignored"},null,{"displayType":0,"skin_data":[null]}]}]}],)"
         R"("texture_data":[{"name":"arm","width":4,"height":2,"contour_data":[{"vertex":)"
         R"([{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1}]}]},{"name":"leg","pX":0.25}]})",
         "dir/disp.ExportJson");
    BoneData* bone = manager->getArmatureData("a")->getBoneData("b");
    ASSERT_NE(bone, nullptr);
    // Positions are multiplied by the content scale, 100 * 0.5 = 50, and so is the skin's x, 10 to
    // 5. The skin's scale factor and the texture's width keep their file values.
    EXPECT_FLOAT_EQ(bone->x, 50.0f);
    EXPECT_FLOAT_EQ(bone->y, -4.0f);
    // Null elements and unknown types keep their places, so the indexes of the displays after them
    // do not shift.
    ASSERT_EQ(bone->displays.size(), 6);

    auto* sprite = dynamic_cast<SpriteDisplayData*>(bone->getDisplayData(0));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->displayName, "arm.png");
    EXPECT_FLOAT_EQ(sprite->skinData.x, 5.0f);
    EXPECT_FLOAT_EQ(sprite->skinData.scaleX, 2.0f);
    // A skin object without skew keys gets 1 for both, unlike a null skin element, whose skews
    // stay 0 as checked further down.
    EXPECT_FLOAT_EQ(sprite->skinData.skewX, 1.0f);
    EXPECT_FLOAT_EQ(sprite->skinData.skewY, 1.0f);

    ASSERT_NE(dynamic_cast<ArmatureDisplayData*>(bone->getDisplayData(1)), nullptr);
    EXPECT_EQ(bone->getDisplayData(1)->displayName, "sword");
    ASSERT_NE(dynamic_cast<ParticleDisplayData*>(bone->getDisplayData(2)), nullptr);
    // The plist path is taken relative to the folder of the loaded file, so dir/disp.ExportJson
    // and fx/fire.plist give dir/fx/fire.plist.
    EXPECT_EQ(bone->getDisplayData(2)->displayName, dir / "dir/fx/fire.plist");

    DisplayData* odd = bone->getDisplayData(3);
    ASSERT_NE(dynamic_cast<SpriteDisplayData*>(odd), nullptr);
    // An unknown type becomes a sprite object that keeps the raw number, and its name is not read.
    EXPECT_EQ(static_cast<int>(odd->displayType), 7);
    EXPECT_TRUE(odd->displayName.empty());
    // A null element reads as an object without keys: a sprite display.
    EXPECT_EQ(bone->getDisplayData(4)->displayType, DisplaySprite);
    // A null skin element leaves the skin at its defaults.
    EXPECT_FLOAT_EQ(static_cast<SpriteDisplayData*>(bone->getDisplayData(5))->skinData.skewX, 0.0f);

    TextureData* arm = manager->getTextureData("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_FLOAT_EQ(arm->pivotX, 0.0f);
    EXPECT_FLOAT_EQ(arm->width, 4.0f);
    ASSERT_EQ(arm->contours.size(), 1);
    // Contour vertices are stored in the reverse of the file's order.
    const std::vector<veved2d::Vec2> reversed = {{1, 1}, {1, 0}, {0, 0}};
    EXPECT_EQ(arm->getContourData(0)->vertices, reversed);
    EXPECT_FLOAT_EQ(manager->getTextureData("leg")->pivotX, 0.25f);
    EXPECT_FLOAT_EQ(manager->getTextureData("leg")->pivotY, 0.0f);
}

TEST_F(ArmatureJson, EasingParametersAndBlendFactors)
{
    load(movementFile("1.6", R"({"twE":-1,"twEP":[0.1,null,"x",2],"bd_src":770,"bd_dst":1,"tweenFrame":false,)"
                             R"("evt":"hit","dI":2},{"twEP":[]})"));
    MovementBoneData* bone = movementBone("a", "m", "b");
    ASSERT_NE(bone, nullptr);
    FrameData* frame = bone->getFrameData(0);
    // Elements that are not numbers keep their slots as 0, so the 2 is still the fourth parameter.
    ASSERT_EQ(frame->easingParamCount, 4);
    EXPECT_FLOAT_EQ(frame->easingParams[0], 0.1f);
    EXPECT_FLOAT_EQ(frame->easingParams[1], 0.0f);
    EXPECT_FLOAT_EQ(frame->easingParams[2], 0.0f);
    EXPECT_FLOAT_EQ(frame->easingParams[3], 2.0f);
    EXPECT_EQ(frame->easing, -1);
    EXPECT_EQ(frame->blendFunc.src, 770u);
    EXPECT_EQ(frame->blendFunc.dst, 1u);
    EXPECT_FALSE(frame->tweenFrame);
    EXPECT_EQ(frame->eventName, "hit");
    EXPECT_EQ(frame->displayIndex, 2);
    // An empty list allocates nothing, so the pointer has to be checked before reading parameters.
    EXPECT_EQ(bone->getFrameData(1)->easingParams, nullptr);
}

TEST_F(ArmatureJson, DocumentsThatDoNotParseOrAreNoObjectAddNothing)
{
    // Nesting this deep could exhaust the stack of a decoder that recurses without a limit; the
    // document has to be refused instead.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Trailing commas and comments are refused, and so is a root that is no object. An object in
    // the place of the armature list is skipped. The last text alone is well formed with lists
    // where they belong.
    const std::string bad[] = {"", "{", "[1,2]", "null", "{\"armature_data\":[{\"name\":\"a\",}]}",
                               "// note\n{\"armature_data\":[{\"name\":\"a\"}]}", deep,
                               "{\"armature_data\":" + deep + "}", "{\"armature_data\":{\"name\":\"a\"}}",
                               "{\"armature_data\":[5,\"x\"],\"texture_data\":[[]]}"};
    int n = 0;
    for (const std::string& text : bad) {
        load(text, "bad" + std::to_string(n++) + ".json");
        EXPECT_TRUE(manager->getAnimationDatas().empty());
    }
    // Elements that are no objects decode as objects without keys.
    EXPECT_EQ(manager->getArmatureDatas().size(), 1);
    EXPECT_NE(manager->getArmatureData(""), nullptr);
    EXPECT_EQ(manager->getTextureDatas().size(), 1);
    // A parse failure leaves the content scale at 1.
    LoadContext context;
    DataReaderHelper::parseJson("{", &context);
    EXPECT_FLOAT_EQ(context.contentScale, 1.0f);
}

TEST_F(ArmatureJson, TwoArmaturesOfOneNameInOneFileAndTheLoadContextLookup)
{
    load(R"({"armature_data":[{"name":"a","bone_data":[{"name":"x"}]},)"
         R"({"name":"a","bone_data":[{"name":"y","parent":"x"},{"name":"x"}]}]})");
    // The bone y exists in the second armature alone, so the later one of the same name has
    // replaced the earlier.
    EXPECT_NE(manager->getArmatureData("a")->getBoneData("y"), nullptr);
    std::unordered_map<std::string, std::string> parents;
    LoadContext context;
    // This context is new and has loaded nothing, so the answer comes from the data the manager
    // already holds.
    EXPECT_TRUE(context.copyBoneParents("a", &parents));
    // Bones without a parent are listed as well: x has an entry beside y.
    EXPECT_EQ(parents.size(), 2u);
    EXPECT_EQ(parents["y"], "x");
    EXPECT_FALSE(context.copyBoneParents("none", &parents));
}
