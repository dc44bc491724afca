// Every class registered here carries exactly the names of its list, and
// the catalogue holds every studio class.

#include "StudioFixture.h"

#include "tests/scripting/lua-bindings/tables/ModuleCatalogue.h"
#include "scripting/lua-bindings/modules/ccs/StudioModules.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace studiotest {

// One expected class. The names are only those the class itself holds, so a method inherited from
// the base must not be listed again.
struct ClassNames {
    // Full Lua name with its module prefix, which is also the key under which the class table is
    // looked up.
    const char* luaType;
    // Lua name of the parent class; an empty string, not null, stands for a class without one.
    const char* base;
    // Names separated by spaces. They are compared as a set, so their order is free.
    const char* names;
};

// A derived class shows only what it adds: ccs.RotationSkewFrame lists just new and create,
// because its skew accessors belong to ccs.SkewFrame. Functions that are added by hand after the
// class tables count too, such as setFrameEventCallFunc of ccs.ActionTimeline or getInstance of
// ccs.ActionTimelineCache. A class without new, such as ccs.ComAttribute, can't be built that way
// from Lua. When a binding gains or loses a function, its row here has to change with it.
const ClassNames kClasses[] = {
    {"ccs.Frame", "cc.Ref",
     "clone setTweenType setNode setTimeline isEnterWhenPassed getTweenType getEasingParams setEasingParams "
     "getFrameIndex apply isTween setFrameIndex setTween getTimeline getNode"},
    {"ccs.PlayableFrame", "ccs.Frame", "new setPlayableAct getPlayableAct create"},
    {"ccs.ActionTimelineNode", "cc.Node", "new getRoot getActionTimeline setActionTimeline init setRoot create"},
    {"ccs.BlendFuncFrame", "ccs.Frame", "new getBlendFunc setBlendFunc create"},
    {"ccs.BoneNode", "cc.Node",
     "new getDebugDrawWidth getChildBones getBlendFunc getAllSubBones setBlendFunc setDebugDrawEnabled "
     "getVisibleSkinsRect getAllSubSkins displaySkin isDebugDrawEnabled addSkin getRootSkeletonNode "
     "setDebugDrawLength getSkins getVisibleSkins setDebugDrawWidth getDebugDrawLength setDebugDrawColor "
     "getDebugDrawColor create"},
    {"ccs.SkeletonNode", "ccs.BoneNode", "new getBoneNode changeSkins addSkinGroup getAllSubBonesMap create"},
    {"ccs.ScaleFrame", "ccs.Frame", "new setScaleY setScaleX getScaleY getScaleX setScale create"},
    {"ccs.ActionTimeline", "cc.Action",
     "new clearFrameEndCallFuncs setAnimationEndCallFunc addTimeline getCurrentFrame getStartFrame pause start "
     "init removeTimeline clearFrameEventCallFunc setLastFrameCallFunc getTimelines play getAnimationInfo resume "
     "addFrameEndCallFunc removeAnimationInfo getTimeSpeed addAnimationInfo getDuration gotoFrameAndPause "
     "isPlaying removeFrameEndCallFuncs gotoFrameAndPlay IsAnimationInfoExists getEndFrame setTimeSpeed "
     "clearLastFrameCallFunc setDuration setCurrentFrame removeFrameEndCallFunc create setFrameEventCallFunc"},
    {"ccs.InnerActionFrame", "ccs.Frame",
     "new getEndFrameIndex getStartFrameIndex getInnerActionType setEndFrameIndex setEnterWithName "
     "setSingleFrameIndex setStartFrameIndex getSingleFrameIndex setInnerActionType setAnimationName create"},
    {"ccs.ActionTimelineData", "cc.Ref", "new setActionTag init getActionTag create"},
    {"ccs.ColorFrame", "ccs.Frame", "new getColor setColor create"},
    {"ccs.Timeline", "cc.Ref",
     "new clone gotoFrame setNode getActionTimeline insertFrame setActionTag addFrame getFrames getActionTag "
     "getNode removeFrame setActionTimeline stepToFrame create"},
    {"ccs.SkewFrame", "ccs.Frame", "new getSkewY setSkewX setSkewY getSkewX create"},
    {"ccs.RotationSkewFrame", "ccs.SkewFrame", "new create"},
    {"ccs.VisibleFrame", "ccs.Frame", "new isVisible setVisible create"},
    {"ccs.PositionFrame", "ccs.Frame", "new getX getY setPosition setX setY getPosition create"},
    {"ccs.RotationFrame", "ccs.Frame", "new setRotation getRotation create"},
    {"ccs.EventFrame", "ccs.Frame", "new setEvent init getEvent create"},
    {"ccs.ZOrderFrame", "ccs.Frame", "new getZOrder setZOrder create"},
    {"ccs.ActionTimelineCache", "",
     "createActionFromJson createActionWithFlatBuffersFile loadAnimationActionWithFlatBuffersFile "
     "createActionFromContent purge init loadAnimationActionWithContent loadAnimationActionWithFile removeAction "
     "createActionWithFlatBuffersForSimulator destroyInstance createAction getInstance"},
    {"ccs.ComAttribute", "cc.Component",
     "getFloat getString setFloat setString getBool setInt parse getInt setBool create createInstance"},
    {"ccs.ComAudio", "cc.Component",
     "stopAllEffects getEffectsVolume stopEffect getBackgroundMusicVolume willPlayBackgroundMusic "
     "setBackgroundMusicVolume start stopBackgroundMusic pauseBackgroundMusic isBackgroundMusicPlaying isLoop "
     "resumeAllEffects pauseAllEffects preloadBackgroundMusic playBackgroundMusic stop endToLua playEffect "
     "preloadEffect setLoop unloadEffect rewindBackgroundMusic pauseEffect resumeBackgroundMusic setFile "
     "setEffectsVolume getFile resumeEffect create createInstance"},
    {"ccs.ComController", "cc.Component", "new create createInstance"},
    {"ccs.ComRender", "cc.Component", "setNode getNode create createInstance"},
    {"ccs.SceneReader", "",
     "setTarget createNodeWithSceneFile getAttachComponentType getNodeByTag destroyInstance sceneReaderVersion "
     "getInstance"},
    {"ccs.ActionManagerEx", "cc.Ref",
     "stopActionByName getActionByName getStudioVersionNumber playActionByName releaseActions destroyInstance "
     "getInstance"},
    {"ccs.ActionObject", "cc.Ref",
     "new setCurrentTime pause setName setUnitTime getTotalTime getName stop play getCurrentTime "
     "removeActionNode getLoop addActionNode getUnitTime isPlaying updateToFrameByTime setLoop "
     "simulationActionUpdate"},
    {"ccs.ActionFrame", "cc.Ref",
     "new getAction getFrameType setFrameTime setEasingType getFrameTime getFrameIndex setFrameType "
     "setFrameIndex setEasingParameter getEasingType"},
    {"ccs.ActionMoveFrame", "ccs.ActionFrame", "new setPosition getAction getPosition"},
    {"ccs.ActionScaleFrame", "ccs.ActionFrame", "new setScaleY setScaleX getScaleY getScaleX getAction"},
    {"ccs.ActionRotationFrame", "ccs.ActionFrame", "new setRotation getAction getRotation"},
    {"ccs.ActionFadeFrame", "ccs.ActionFrame", "new getOpacity getAction setOpacity"},
    {"ccs.ActionTintFrame", "ccs.ActionFrame", "new getColor getAction setColor"},
    {"ccs.ComExtensionData", "cc.Component",
     "new setActionTag getCustomProperty getActionTag setCustomProperty create createInstance"},
    {"ccs.GUIReader", "cc.Ref",
     "setFilePath widgetFromJsonFile getFilePath widgetFromBinaryFile getVersionInteger destroyInstance getInstance"},
    {"ccs.AlphaFrame", "ccs.Frame", "new getAlpha setAlpha create"},
    {"ccs.AnchorPointFrame", "ccs.Frame", "new setAnchorPoint getAnchorPoint create"},
    {"ccs.TextureFrame", "ccs.Frame", "new getTextureName setTextureName create"},
    {"cc.CSLoader", "",
     "new createNodeFromJson createNodeWithFlatBuffersFile loadNodeWithFile bindCallback setJsonPath init "
     "loadNodeWithContent isRecordJsonPath getJsonPath setRecordJsonPath createNodeWithFlatBuffersForSimulator "
     "destroyInstance createNodeWithVisibleSize getInstance createTimeline createNode"},
};

using StudioNames = StudioFixture;

// The check works in both directions. Each row must match a registered class, and the number of
// rows must equal the number of registered classes, so a class added to a module without a row
// here fails as well. The function names are read from the live Lua state, while the bases come
// from the C++ class tables.
TEST_F(StudioNames, EachClassHasExactlyItsNames)
{
    // Both modules go into one map keyed by Lua name, because cc.CSLoader has a module of its own
    // but is checked by the same rows. The pointers refer to the tables of the modules, which the
    // map does not own.
    std::map<std::string, const veved2d::binder::ClassTable*> registered;
    for (const veved2d::binder::ModuleTable* module : {&veved2d::kStudioModule, &veved2d::kCsLoaderModule})
        for (size_t i = 0; i < module->count; ++i)
            registered[module->classes[i]->luaType] = module->classes[i];
    // the armature classes are checked by their own names test
    const std::set<std::string> armature = modulecatalogue::words(
        "ccs.Tween ccs.ContourData ccs.DisplayData ccs.ArmatureDisplayData ccs.MovementData "
        "ccs.ArmatureDataManager ccs.BatchNode ccs.BaseData ccs.FrameData ccs.BoneData ccs.ParticleDisplayData "
        "ccs.ArmatureData ccs.Skin ccs.MovementBoneData ccs.DisplayManager ccs.ArmatureAnimation ccs.Armature "
        "ccs.SpriteDisplayData ccs.Bone ccs.TextureData ccs.AnimationData");
    // Erasing a name that isn't in the map does nothing, so a misspelt name in this list shows up
    // only through the count below.
    for (const std::string& name : armature)
        registered.erase(name);
    // With 59 studio classes, 21 armature classes taken out and the one loader class added, 59 -
    // 21 + 1 = 39 must remain, one for each row.
    EXPECT_EQ(sizeof(kClasses) / sizeof(kClasses[0]), registered.size());
    for (const ClassNames& c : kClasses) {
        // Comparing whole sets catches a missing function as well as one too many. The class name
        // is added to the message because all rows fail on the same line.
        EXPECT_EQ(modulecatalogue::words(c.names), modulecatalogue::ownFunctionNames(L, c.luaType)) << c.luaType;
        // This has to stop the test, not just record a failure: for an unknown name, the lookup on
        // the next line would insert a null pointer into the map and then read through it.
        ASSERT_EQ(1u, registered.count(c.luaType)) << c.luaType;
        // The base is compared by its text, so the empty string of a class without a parent must
        // match as well.
        EXPECT_STREQ(c.base, registered[c.luaType]->luaBase) << c.luaType;
    }
    // ccs.Frame comes first since many later classes name it as their base, and a base has to be
    // registered before what derives from it.
    EXPECT_STREQ("ccs.Frame", veved2d::kStudioModule.classes[0]->luaType);
}

// Guards the bookkeeping of the two modules: no class may be left waiting, and the size of the
// studio module is pinned.
TEST_F(StudioNames, CatalogueHoldsAllItsClasses)
{
    // The list of classes still to come ends with a null pointer, so a null in the first place
    // means that it is empty.
    EXPECT_EQ(nullptr, veved2d::kStudioClassesToCome[0]);
    // The same number as the rows of the registration order in the registration test; adding a
    // class means changing both.
    EXPECT_EQ(59u, veved2d::kStudioModule.count);
    // The loader module keeps a list of its own, ended in the same way.
    EXPECT_EQ(nullptr, veved2d::kCsLoaderClassesToCome[0]);
}

} // namespace studiotest
