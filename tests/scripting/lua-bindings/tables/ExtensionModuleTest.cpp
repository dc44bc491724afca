/*
 * Checks that registering the extension classes gives a Lua state the expected classes, bases and
 * function names. The fixture opens a fresh state that holds the core cc module alone, and each
 * test then chooses its step: the classes first and the extras after them, the whole module, or
 * the extras without any classes. Results are read back from the C++ binding table, the Lua
 * registry and two type maps that live outside the state and so carry over between tests.
 * kExtensionClasses counts the functions of the class rows, while kNames lists what a class holds
 * once the extras are in.
 */
#include "ModuleCatalogue.h"
#include "scripting/lua-bindings/extension/ExtensionHost.h"
#include "scripting/lua-bindings/modules/cc/CcModule.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <algorithm>
#include <set>
#include <string>

namespace extensionmodule_test {

using modulecatalogue::ownFunctionNames;
using modulecatalogue::words;

// The module's classes in registration order: Lua base, functions stored
// by the class rows.
const modulecatalogue::CatalogueEntry kExtensionClasses[] = {
    {"AssetsManagerEx", "cc.Ref", 13},
    {"ParticleSystem3D", "cc.Node", 21},
    {"Control", "cc.Layer", 14},
    {"ControlHuePicker", "cc.Control", 12},
    {"TableViewCell", "cc.Node", 5},
    {"ControlStepper", "cc.Control", 22},
    {"AssetsManager", "cc.Node", 14},
    {"ControlColourPicker", "cc.Control", 10},
    {"PUParticleSystem3D", "cc.ParticleSystem3D", 44},
    {"ControlButton", "cc.Control", 40},
    {"ControlSlider", "cc.Control", 22},
    {"ControlSaturationBrightnessPicker", "cc.Control", 10},
    {"ScrollView", "cc.Layer", 35},
    {"Manifest", "cc.Ref", 7},
    {"ControlPotentiometer", "cc.Control", 20},
    {"EventAssetsManagerEx", "cc.EventCustom", 9},
    {"TableView", "cc.ScrollView", 13},
    {"EventListenerAssetsManagerEx", "cc.EventListenerCustom", 2},
    {"ControlSwitch", "cc.Control", 7},
};

// Every name a class table holds after the extras (order carries no meaning).
const struct {
    const char* luaType;
    // Names split at blanks. Adjacent literals are joined directly, so each piece but the last
    // must end in a blank, or two names would fuse into one. Extras make a list longer than the
    // class's row count: cc.Control has 14 rows and 16 names here, the two more being
    // registerControlEventHandler and unregisterControlEventHandler.
    const char* functions;
} kNames[] = {
    {"cc.AssetsManagerEx",
     "new getState getMaxConcurrentTask checkUpdate setVerifyCallback getStoragePath update "
     "setVersionCompareHandle setMaxConcurrentTask getLocalManifest getRemoteManifest downloadFailedAssets create"},
    {"cc.AssetsManager",
     "new setStoragePath setPackageUrl checkUpdate getStoragePath update setConnectionTimeout setVersionFileUrl "
     "getPackageUrl getConnectionTimeout getVersion getVersionFileUrl deleteVersion create setDelegate"},
    {"cc.EventAssetsManagerEx",
     "new getAssetsManagerEx getAssetId getCURLECode getMessage getCURLMCode getPercentByFile getEventCode "
     "getPercent"},
    {"cc.EventListenerAssetsManagerEx", "new init create"},
    {"cc.Manifest",
     "getManifestFileUrl isVersionLoaded isLoaded getPackageUrl getVersion getVersionFileUrl getSearchPaths"},
    {"cc.ScrollView",
     "new isClippingToBounds setContainer setContentOffsetInDuration setZoomScaleInDuration updateTweenAction "
     "setMaxScale hasVisibleParents setSwallowTouches getContainer setMinScale getZoomScale updateInset "
     "initWithViewSize pause setDirection stopAnimatedContentOffset setContentOffset isDragging isTouchEnabled "
     "isBounceable setTouchEnabled getContentOffset resume setClippingToBounds setViewSize getViewSize "
     "maxContainerOffset setBounceable isTouchMoved isNodeVisible minContainerOffset getDirection setZoomScale "
     "create setDelegate registerScriptHandler unregisterScriptHandler"},
    {"cc.TableViewCell", "new reset getIdx setIdx create"},
    {"cc.TableView",
     "new updateCellAtIndex setVerticalFillOrder scrollViewDidZoom _updateContentSize getVerticalFillOrder "
     "removeCellAtIndex initWithViewSize scrollViewDidScroll reloadData insertCellAtIndex cellAtIndex dequeueCell "
     "setDelegate setDataSource create registerScriptHandler unregisterScriptHandler"},
    {"cc.Control",
     "new setEnabled getState sendActionsForControlEvents setSelected isEnabled needsLayout hasVisibleParents "
     "isSelected isTouchInside setHighlighted getTouchLocation isHighlighted create registerControlEventHandler "
     "unregisterControlEventHandler"},
    {"cc.ControlButton",
     "new isPushed setTitleLabelForState setAdjustBackgroundImage setTitleForState setLabelAnchorPoint "
     "getLabelAnchorPoint initWithBackgroundSprite getTitleTTFSizeForState setTitleTTFForState "
     "setTitleTTFSizeForState setTitleLabel setPreferredSize getCurrentTitleColor setZoomOnTouchDown "
     "setBackgroundSprite getBackgroundSpriteForState getHorizontalOrigin initWithTitleAndFontNameAndFontSize "
     "setTitleBMFontForState getScaleRatio getTitleTTFForState getBackgroundSprite getTitleColorForState "
     "setTitleColorForState doesAdjustBackgroundImage setBackgroundSpriteFrameForState setBackgroundSpriteForState "
     "setScaleRatio getTitleBMFontForState getTitleLabel getPreferredSize getVerticalMargin getTitleLabelForState "
     "setMargins getCurrentTitle initWithLabelAndBackgroundSprite getZoomOnTouchDown getTitleForState create"},
    {"cc.ControlColourPicker",
     "new hueSliderValueChanged getHuePicker getcolourPicker setBackground setcolourPicker "
     "colourSliderValueChanged setHuePicker getBackground create"},
    {"cc.ControlHuePicker",
     "new initWithTargetAndPos setHue getStartPos getHue getSlider setBackground setHuePercentage getBackground "
     "getHuePercentage setSlider create"},
    {"cc.ControlPotentiometer",
     "new setPreviousLocation setValue getProgressTimer getMaximumValue "
     "angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint potentiometerBegan setMaximumValue "
     "getMinimumValue setThumbSprite getValue getPreviousLocation distanceBetweenPointAndPoint potentiometerEnded "
     "setProgressTimer setMinimumValue getThumbSprite initWithTrackSprite_ProgressTimer_ThumbSprite "
     "potentiometerMoved create"},
    {"cc.ControlSaturationBrightnessPicker",
     "new getShadow initWithTargetAndPos getStartPos getOverlay getSlider getBackground getSaturation "
     "getBrightness create"},
    {"cc.ControlSlider",
     "new setBackgroundSprite getMaximumAllowedValue initWithSprites getMinimumAllowedValue getMaximumValue "
     "getSelectedThumbSprite setProgressSprite setMaximumValue getMinimumValue setThumbSprite getValue "
     "getBackgroundSprite getThumbSprite setValue locationFromTouch setMinimumValue setMinimumAllowedValue "
     "getProgressSprite setSelectedThumbSprite setMaximumAllowedValue create"},
    {"cc.ControlStepper",
     "new getMinusSprite setValue setStepValue initWithMinusSpriteAndPlusSprite setValueWithSendingEvent "
     "setMaximumValue getMinusLabel getPlusLabel setWraps setMinusLabel startAutorepeat "
     "updateLayoutUsingTouchLocation isContinuous stopAutorepeat setMinimumValue setPlusLabel getValue "
     "getPlusSprite setPlusSprite setMinusSprite create"},
    {"cc.ControlSwitch", "new setOn locationFromTouch isOn initWithMaskSprite hasMoved create"},
    {"cc.ParticleSystem3D",
     "new removeAffector resumeParticleSystem removeAllAffector addAffector startParticleSystem isEnabled "
     "getRender setEmitter isKeepLocal setEnabled getParticleQuota getBlendFunc pauseParticleSystem getState "
     "getAliveParticleCount setParticleQuota setBlendFunc setRender stopParticleSystem setKeepLocal "
     "getParticlePool"},
    {"cc.PUParticleSystem3D",
     "new initWithFilePath getParticleSystemScaleVelocity setEmittedSystemQuota getDefaultDepth "
     "getEmittedSystemQuota initWithFilePathAndMaterialPath clearAllParticles getMaterialName "
     "calulateRotationOffset getMaxVelocity forceUpdate getTimeElapsedSinceStart removeAllBehaviourTemplate "
     "getEmittedEmitterQuota forceEmission addListener isMarkedForEmission getDefaultWidth setEmittedEmitterQuota "
     "setMarkedForEmission clone addEmitter addBehaviourTemplate setDefaultWidth copyAttributesTo setMaterialName "
     "getParentParticleSystem removeListener setMaxVelocity getDefaultHeight getDerivedPosition rotationOffset "
     "removeAllEmitter setParticleSystemScaleVelocity getDerivedScale setDefaultHeight removeAllListener "
     "initSystem makeParticleLocal removerAllObserver setDefaultDepth addObserver create"},
};

// The state has the core module but not the extension one, because a test has to see what is there
// before its own registration step. Bases such as cc.Node and cc.Ref come from the core module, so
// it must be in place first.
class ExtensionModule : public ::testing::Test {
protected:
    void SetUp() override { L = modulecatalogue::newStateWithCcModule(); }
    void TearDown() override { lua_close(L); }

    std::string eval(const std::string& expression) { return testsupport::evalLua(L, expression); }
    // The extension classes share the "cc." prefix with the core ones, so the prefix cannot tell
    // them apart; the full name is looked up in the catalogue instead. "cc.TableView" gives true,
    // "cc.Node" false.
    static bool inModule(const std::string& luaType)
    {
        for (const auto& entry : kExtensionClasses)
            if (luaType == std::string("cc.") + entry.name)
                return true;
        return false;
    }
    // Counts by mapped value, not by key, so one function serves both maps although one is keyed
    // by C++ type name and the other by short class name. Core entries do not count.
    static size_t moduleEntries(const std::unordered_map<std::string, std::string>& map)
    {
        return std::count_if(map.begin(), map.end(), [](const auto& e) { return inModule(e.second); });
    }
    lua_State* L = nullptr;
};

TEST_F(ExtensionModule, EveryClassInOrderWithItsBaseInTheCoreTable)
{
    // Entries left by an earlier test in the same process would let the map checks pass without
    // this registration having added anything, so the module's own are removed first. erase
    // returns the iterator after the removed element; stepping on from the erased one would be
    // invalid.
    for (auto* map : {&luaconv_typeid_to_lua_type, &luaconv_class_to_lua_type})
        for (auto it = map->begin(); it != map->end();)
            it = inModule(it->second) ? map->erase(it) : std::next(it);
    const int top = lua_gettop(L);
    extensionhost::registerClasses(L);
    EXPECT_EQ(top, lua_gettop(L));

    const veved2d::binder::ModuleTable& module = veved2d::kExtensionModule;
    EXPECT_STREQ("lua_veved2er_extension_", module.cPrefix);
    // A null first element means that the list of classes still to come is empty, which is why
    // expectCatalogue is given no class to skip.
    EXPECT_EQ(nullptr, veved2d::kExtensionClassesToCome[0]);
    // Walks the catalogue and the module table side by side, so a class inserted or moved in one
    // must be inserted or moved at the same place in the other. Row counts have to agree exactly,
    // TableView's 13 for example, without the extras.
    modulecatalogue::expectCatalogue(L, module, kExtensionClasses, {}, {});
    // Two classes under one C++ type name would overwrite each other and leave fewer entries than
    // classes. A lookup in expectCatalogue that misses inserts an empty string, which inModule
    // does not count.
    EXPECT_EQ(module.count, moduleEntries(luaconv_typeid_to_lua_type));
    EXPECT_EQ(module.count, moduleEntries(luaconv_class_to_lua_type));

    // one "cc" table, shared with the core classes
    EXPECT_EQ("table", eval("type(cc.Node)"));
    EXPECT_EQ("true", eval("getmetatable(cc.TableView) == debug.getregistry()['cc.TableView']"));
    // The chain must be followed beyond the direct base: cc.TableView names only cc.ScrollView in
    // its row, that one cc.Layer, and cc.Node is reached from there through the core classes.
    EXPECT_TRUE(luaclass_derives(L, "cc.TableView", "cc.ScrollView"));
    EXPECT_TRUE(luaclass_derives(L, "cc.TableView", "cc.Layer"));
    EXPECT_TRUE(luaclass_derives(L, "cc.TableView", "cc.Node"));
    EXPECT_TRUE(luaclass_derives(L, "cc.ControlSwitch", "cc.Layer"));
    EXPECT_TRUE(luaclass_derives(L, "cc.PUParticleSystem3D", "cc.Node"));
    // Neither function is in TableView's own list, so equality shows that the lookup went up to
    // the base and found the same function there.
    EXPECT_EQ("true", eval("cc.TableView.setPosition == cc.Node.setPosition"));
    EXPECT_EQ("true", eval("cc.TableView.setBounceable == cc.ScrollView.setBounceable"));
    EXPECT_EQ("nil", eval("cc.Manifest.new"));

    // the control extras come with the manual step only
    EXPECT_EQ("nil", eval("cc.Control.registerControlEventHandler"));
    veved2d::lua_register_extension_manual(L);
    EXPECT_EQ(top, lua_gettop(L));
    EXPECT_EQ("function", eval("type(cc.Control.registerControlEventHandler)"));
    // no pool class: its extra is not installed
    EXPECT_EQ("nil", eval("debug.getregistry()['cc.ParticlePool']"));
}

// Uses registerModule, whose result must include the extras, since the lists do. Equality of sets
// finds a missing as well as an additional name, but neither a changed order nor a name listed
// twice.
TEST_F(ExtensionModule, RegisteredNamesOfEachClass)
{
    extensionhost::registerModule(L);
    // Only the class's own table is read, so an inherited name is not expected in the list. Names
    // that begin with two underscores or a dot are left out, whereas a single underscore is not:
    // _updateContentSize of cc.TableView has to be listed.
    for (const auto& entry : kNames)
        EXPECT_EQ(words(entry.functions), ownFunctionNames(L, entry.luaType)) << entry.luaType;
    // no Lua class for the parts of a particle system
    for (const char* part : {"Particle3DEmitter", "Particle3DAffector", "Particle3DRender", "PUEmitter",
                             "PUBehaviour", "PUObserver", "PUListener"})
        EXPECT_EQ("nil", eval(std::string("debug.getregistry()['cc.") + part + "']")) << part;
}

// Runs the extras on a state without the extension classes. An extra whose class is absent must be
// skipped, rather than fail or create a table for it.
TEST_F(ExtensionModule, ExtrasOfMissingClassesAddNothing)
{
    const int top = lua_gettop(L);
    EXPECT_EQ(1, veved2d::lua_register_extension_manual(L));
    EXPECT_EQ(top, lua_gettop(L));
    EXPECT_EQ("nil", eval("cc.ScrollView"));
    EXPECT_EQ("nil", eval("debug.getregistry()['cc.Control']"));
}

} // namespace extensionmodule_test
