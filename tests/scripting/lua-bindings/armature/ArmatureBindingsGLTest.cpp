/*
 * Checks the Lua bindings of the ccs armature classes from both sides: the functions registered on
 * each class table, and what calls return or report when made from Lua. The ArmatureLua fixture
 * gives the tests a Lua state; run executes a chunk that leaves objects in Lua globals, and check
 * then evaluates expressions on them and compares each result, or error, with an expected text. So
 * setup has to come before its rows, and some rows rely on what earlier rows changed. The last
 * test repeats calls on objects whose init has not run.
 */
#include "tests/scripting/lua-bindings/armature/ArmatureLuaFixture.h"

#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureDatas.h"
#include "scripting/lua-engine/LuaBasicConversions.h"

#include <gtest/gtest.h>

#include <map>
#include <typeinfo>

namespace armaturelua_test {

using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

using Names = std::set<std::string>;

// Expected own functions of each class, keyed by its Lua name. Inherited functions must stay out:
// changeDisplayToTexture stands under ccs.DisplayData and not under ccs.SpriteDisplayData, though
// it can be reached from both. Order inside a set is irrelevant, and a name entered twice counts
// once. ccs.ArmatureDataManager has no "new" here, since it is reached through getInstance; a row
// further down expects its "new" to be nil.
const std::map<std::string, Names> kClassNames = {
    {"ccs.ArmatureDataManager",
     {"getAnimationDatas", "removeAnimationData", "addArmatureData", "addArmatureFileInfo", "removeArmatureFileInfo",
      "getTextureDatas", "getTextureData", "getArmatureData", "getAnimationData", "addAnimationData", "init",
      "removeArmatureData", "getArmatureDatas", "removeTextureData", "addTextureData", "isAutoLoadSpriteFile",
      "addSpriteFrameFromFile", "destroyInstance", "getInstance",
      // hand-written
      "addArmatureFileInfoAsync"}},
    {"ccs.BaseData", {"new", "getColor", "setColor", "create"}},
    {"ccs.BoneData", {"new", "getDisplayData", "init", "addDisplayData", "create"}},
    {"ccs.FrameData", {"new", "copy", "create"}},
    {"ccs.DisplayData", {"new", "copy", "changeDisplayToTexture", "create"}},
    {"ccs.SpriteDisplayData", {"new", "copy", "create"}},
    {"ccs.ArmatureDisplayData", {"new", "create"}},
    {"ccs.ParticleDisplayData", {"new", "create"}},
    {"ccs.ArmatureData", {"new", "addBoneData", "init", "getBoneData", "create"}},
    {"ccs.AnimationData", {"new", "getMovement", "getMovementCount", "addMovement", "create"}},
    {"ccs.MovementData", {"new", "getMovementBoneData", "addMovementBoneData", "create"}},
    {"ccs.MovementBoneData", {"new", "init", "getFrameData", "addFrameData", "create"}},
    {"ccs.TextureData", {"new", "getContourData", "init", "addContourData", "create"}},
    {"ccs.ContourData", {"new", "init", "addVertex", "create"}},
    {"ccs.Armature",
     {"new", "getBone", "changeBoneParent", "setAnimation", "getBoneAtPoint", "getArmatureTransformDirty",
      "setVersion", "updateOffsetPoint", "getParentBone", "removeBone", "getBatchNode", "init", "setParentBone",
      "setBatchNode", "getBlendFunc", "setArmatureData", "addBone", "getArmatureData", "getVersion", "getAnimation",
      "getOffsetPoints", "setBlendFunc", "getBoneDic", "create"}},
    {"ccs.ArmatureAnimation",
     {"new", "getSpeedScale", "play", "gotoAndPause", "playWithIndexes", "setAnimationData", "setSpeedScale",
      "getAnimationData", "gotoAndPlay", "init", "playWithNames", "getMovementCount", "playWithIndex",
      "getCurrentMovementID", "create",
      // hand-written
      "setMovementEventCallFunc", "setFrameEventCallFunc"}},
    {"ccs.Bone",
     {"new", "isTransformDirty", "setBlendFunc", "isIgnoreMovementBoneData", "updateZOrder", "getDisplayRenderNode",
      "isBlendDirty", "addChildBone", "getWorldInfo", "getTween", "getParentBone", "updateColor",
      "setTransformDirty", "getDisplayRenderNodeType", "removeDisplay", "setBoneData", "init", "setParentBone",
      "addDisplay", "getBlendFunc", "removeFromParent", "getColliderDetector", "getChildArmature", "getTweenData",
      "changeDisplayWithIndex", "changeDisplayWithName", "setArmature", "setBlendDirty", "removeChildBone",
      "setChildArmature", "getNodeToArmatureTransform", "getDisplayManager", "getArmature", "getBoneData", "create",
      // hand-written
      "setIgnoreMovementBoneData", "getIgnoreMovementBoneData"}},
    {"ccs.BatchNode", {"create"}},
    {"ccs.Skin",
     {"new", "getBone", "getNodeToWorldTransformAR", "getDisplayName", "updateArmatureTransform", "setBone", "create",
      "createWithSpriteFrameName"}},
    {"ccs.Tween", {"new", "getAnimation", "gotoAndPause", "play", "gotoAndPlay", "init", "setAnimation", "create"}},
    {"ccs.DisplayManager",
     {"new", "getDisplayRenderNode", "getAnchorPointInPoints", "getDisplayRenderNodeType", "removeDisplay",
      "setForceChangeDisplay", "init", "getContentSize", "getBoundingBox", "addDisplay", "containPoint",
      "changeDisplayWithIndex", "changeDisplayWithName", "isForceChangeDisplay", "getCurrentDisplayIndex",
      "getAnchorPoint", "getDecorativeDisplayList", "isVisible", "setVisible", "create"}},
};

// Covers registration only, without creating an object: own names first, then what base classes
// contribute, then the list of classes still to come, then the two lookup maps. A class belongs
// either to kClassNames or to the null-terminated kStudioClassesToCome, which holds names without
// the "ccs." prefix; one found in both fails, so binding a class means moving it from one to the
// other.
TEST_F(ArmatureLua, ClassesHoldTheirNamesBasesAndMapEntries)
{
    // The loop below can only check rows that exist, so a class dropped from the table would go
    // unnoticed without this count. A key written twice also shows up here, because the map keeps
    // one entry per key. Adding a class means raising the number.
    ASSERT_EQ(kClassNames.size(), 21u);
    // Sets are compared for equality, so an extra function on a class fails just as a missing one
    // does. EXPECT lets the loop go on after a mismatch, and the class name is printed with each
    // failure.
    for (const auto& entry : kClassNames)
        EXPECT_EQ(modulecatalogue::ownFunctionNames(L, entry.first), entry.second) << entry.first;
    // These names are absent from the classes' own sets above, so finding them proves that the
    // base class link works: getColor reaches ccs.BoneData from ccs.BaseData, for example. The two
    // nil rows prove the opposite for classes whose base has no Lua table.
    check({
        {"ccs.SpriteDisplayData.changeDisplayToTexture ~= nil", "true"},
        {"ccs.Skin.setPosition ~= nil", "true"},
        {"ccs.Armature.addChild ~= nil", "true"},
        {"ccs.BoneData.getColor ~= nil", "true"},
        {"ccs.DisplayManager.retain ~= nil", "true"},
        // "ccs.ProcessBase" is registered by nobody: nothing inherited
        {"ccs.Tween.retain == nil", "true"},
        {"ccs.ArmatureAnimation.getReferenceCount == nil", "true"},
    });
    // none of them is still to come in the studio catalogue
    for (const char* const* name = veved2d::kStudioClassesToCome; *name; ++name)
        EXPECT_EQ(kClassNames.count(std::string("ccs.") + *name), 0u) << *name;
    // The key is computed with typeid because the spelling of name() differs between compilers.
    EXPECT_EQ(luaconv_typeid_to_lua_type[typeid(vevedstudio::Armature).name()], "ccs.Armature");
    // This second map is keyed by the bare C++ class name, without its namespace, and yields the
    // same kind of "ccs." name.
    EXPECT_EQ(luaconv_class_to_lua_type["MovementBoneData"], "ccs.MovementBoneData");
}

// Pins the exact error texts and the order in which argument forms are tried. Counts leave out the
// receiver: m:addArmatureFileInfo('a', 'b') reports 2, and a nil in the middle still counts, so
// create('x', nil, 3) reports 3.
TEST_F(ArmatureLua, TextsAndTrialOrders)
{
    // The rows below share these globals. Everything here comes from create or getInstance, unlike
    // the objects of the last test, so a:getAnimation() yields a usable animation; dm is created
    // for the bone b.
    run("m = ccs.ArmatureDataManager:getInstance() a = ccs.Armature:create() b = ccs.Bone:create('b') "
        "dm = ccs.DisplayManager:create(b) anim = a:getAnimation()");
    // Row order matters: 'id' is added before it is fetched, and the ignore flag is set before
    // both getters read it. With several forms, a wrong type fails each trial and ends in the
    // count text even when the count fits: addArmatureFileInfo({}) reports 1 against 1. With a
    // single form, as in a:getBone({}), it gives the invalid arguments text. Bound methods without
    // a result return their object for chaining, whereas the hand-written setters return nothing,
    // hence select('#', ...) is 0. changeDisplayToTexture cuts at the last dot: 'a.b.png' becomes
    // 'a.b'.
    check({
        {"m:addArmatureFileInfo('a', 'b')", methodCount("ccs.ArmatureDataManager:addArmatureFileInfo", 2, 1)},
        {"m:addArmatureFileInfo() ", methodCount("ccs.ArmatureDataManager:addArmatureFileInfo", 0, 1)},
        {"m:addArmatureFileInfo({}) ", methodCount("ccs.ArmatureDataManager:addArmatureFileInfo", 1, 1)},
        {"m:addArmatureFileInfo('none.ExportJson') == m", "true"},
        {"m:addArmatureFileInfo('n.png', 'n.plist', 'none.ExportJson') == m", "true"},
        {"m:addAnimationData('id', 'text')", invalidArgs("studio_ArmatureDataManager_addAnimationData")},
        {"m:addAnimationData('id')", methodCount("ccs.ArmatureDataManager:addAnimationData", 1, 2)},
        {"m:addAnimationData('id', ccs.AnimationData:create()) == m", "true"},
        {"tolua.type(m:getAnimationData('id'))", "ccs.AnimationData"},
        {"m:getAnimationData('other')", "nil"},
        {"tolua.type(m:getAnimationDatas().id)", "ccs.AnimationData"},
        {"ccs.ArmatureDataManager.new", "nil"},
        {"ccs.ArmatureDataManager:getInstance() == m", "true"},
        {"ccs.ArmatureDataManager:getInstance(1)", staticCount("ccs.ArmatureDataManager:getInstance", 1, 0)},
        {"ccs.Armature:create('x', nil, 3)", overloadedCount("ccs.Armature:create", 3, 2)},
        {"tolua.type(ccs.Armature.create('hero'))", "ccs.Armature"},
        {"next(ccs.Armature.create('hero'):getBoneDic())", "nil"},
        {"a:init()", methodCount("ccs.Armature:init", 0, 1)},
        {"anim:play()", methodCount("ccs.ArmatureAnimation:play", 0, 1)},
        {"anim:play('a', 1, 2, 3)", methodCount("ccs.ArmatureAnimation:play", 4, 1)},
        {"anim:play('none') == anim", "true"},
        {"anim:playWithIndex(7) == anim", "true"},
        {"anim:playWithIndexes({0, 9}) == anim", "true"},
        {"anim:gotoAndPlay(99) == anim", "true"},
        {"b:removeFromParent()", methodCount("ccs.Bone:removeFromParent", 0, 1)},
        {"b:addDisplay('s', 0)", methodCount("ccs.Bone:addDisplay", 2, 2)},
        {"b:addDisplay(ccs.SpriteDisplayData:create(), 0) == b", "true"},
        {"b:addDisplay(nil, 1) == b", "true"},
        {"b:getColliderDetector()", "nil"},
        {"ccs.Bone:create(1, 2)", overloadedCount("ccs.Bone:create", 2, 0)},
        {"ccs.Skin:create(1, 2)", overloadedCount("ccs.Skin:create", 2, 0)},
        {"ccs.Armature:getBone('x')", "<error: invalid 'self' in function 'lua_veved2er_studio_Armature_getBone'>"},
        {"a:getBone({})", invalidArgs("studio_Armature_getBone")},
        {"dm:containPoint(1, 2)", "false"},
        {"dm:containPoint({x = 1, y = 2})", "false"},
        {"dm:containPoint()", methodCount("ccs.DisplayManager:containPoint", 0, 1)},
        {"next(dm:getDecorativeDisplayList())", "nil"},
        {"ccs.DisplayData:changeDisplayToTexture('a.b.png')", "a.b"},
        {"ccs.DisplayData:changeDisplayToTexture('nodot')", "nodot"},
        {"ccs.DisplayData:changeDisplayToTexture()", staticCount("ccs.DisplayData:changeDisplayToTexture", 0, 1)},
        {"tolua.type(ccs.BoneData:create())", "ccs.BoneData"},
        {"tolua.type(ccs.BoneData:new())", "ccs.BoneData"},
        {"ccs.BoneData:create(1)", staticCount("ccs.BoneData:create", 1, 0)},
        {"ccs.BoneData:new(1)", methodCount("ccs.BoneData:BoneData", 1, 0)},
        {"ccs.BoneData:create():getDisplayData(3)", "nil"},
        {"ccs.BaseData:create():getColor().g", "255"},
        {"ccs.ContourData:new():addVertex({x = 1, y = 2}) ~= nil", "true"},
        // the hand-written ones
        {"anim:setMovementEventCallFunc()",
         "<error: 'setMovementEventCallFunc' function of ArmatureAnimation has wrong number of arguments: 0, was "
         "expecting 1\n>"},
        {"anim:setFrameEventCallFunc(1, 2)",
         "<error: 'setFrameEventCallFunc' function of ArmatureAnimation has wrong number of arguments: 2, was "
         "expecting 1\n>"},
        {"ccs.ArmatureAnimation.setMovementEventCallFunc(b, print)",
         "<error: invalid 'self' in function 'setMovementEventCallFunc'>"},
        {"m:addArmatureFileInfoAsync('a', 'b', print)",
         "<error: 'addArmatureFileInfoAsync' function of ArmatureDataManager has wrong number of arguments: 3, was "
         "expecting 1\n>"},
        {"b:setIgnoreMovementBoneData()",
         "<error: 'setIgnoreMovementBoneData' function of Bone  has wrong number of arguments: 0, was expecting 1\n>"},
        {"b:getIgnoreMovementBoneData(1)",
         "<error: 'getIgnoreMovementBoneData' function of Bone  has wrong number of arguments: 1, was expecting 0\n>"},
        {"select('#', b:setIgnoreMovementBoneData(true))", "0"},
        {"b:getIgnoreMovementBoneData()", "true"},
        {"b:isIgnoreMovementBoneData()", "true"},
        {"select('#', anim:setMovementEventCallFunc(print))", "0"},
    });
}

// Objects made by "new" skip their init: their rows must not reach what
// init would have made.
TEST_F(ArmatureLua, RowsOfObjectsBeforeInit)
{
    // Each object comes from "new" instead of create, so nothing links them: dm gets no bone, and
    // arm has no animation, where the create path of the previous test supplied one.
    run("anim = ccs.ArmatureAnimation:new() bone = ccs.Bone:new() dm = ccs.DisplayManager:new() "
        "tween = ccs.Tween:new() arm = ccs.Armature:new() skin = ccs.Skin:new()");
    // Actions still return their object, while getters answer nil, zero or an empty result. The
    // bone takes a node and then display data for slot 0, which exercises both forms of
    // addDisplay, yet getDisplayRenderNode stays nil because there is no display manager behind
    // the bone to keep them. tween:gotoAndPlay follows tween:play, so it is tried after movement
    // data has been passed in. A crash in one of these rows would end the whole test program, not
    // just fail the row.
    check({
        {"anim:play('move0') == anim", "true"},
        {"anim:playWithIndex(0) == anim", "true"},
        {"anim:playWithNames({'a'}) == anim", "true"},
        {"anim:gotoAndPlay(0) == anim", "true"},
        {"anim:getMovementCount()", "0"},
        {"anim:getCurrentMovementID()", ""},
        {"bone:addDisplay(cc.Node:create(), 0) == bone", "true"},
        {"bone:addDisplay(ccs.SpriteDisplayData:create(), 0) == bone", "true"},
        {"bone:changeDisplayWithIndex(0, true) == bone", "true"},
        {"bone:getDisplayRenderNode()", "nil"},
        {"bone:getDisplayManager()", "nil"},
        {"bone:removeFromParent(true) == bone", "true"},
        {"dm:containPoint(1, 2)", "false"},
        {"dm:addDisplay(cc.Node:create(), 0) == dm", "true"},
        {"dm:getBoundingBox().width", "0"},
        {"tween:play(ccs.MovementBoneData:create(), 1, 1, 1, 0) == tween", "true"},
        {"tween:gotoAndPlay(1) == tween", "true"},
        {"next(arm:getBoneDic())", "nil"},
        {"arm:getAnimation()", "nil"},
        {"arm:getBoneAtPoint(0, 0)", "nil"},
        {"skin:getDisplayName()", ""},
        {"skin:updateArmatureTransform() == skin", "true"},
    });
}

} // namespace armaturelua_test
