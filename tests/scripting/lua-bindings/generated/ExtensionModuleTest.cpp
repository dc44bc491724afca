/*
 * Registers the extension classes in a Lua state that already holds the core cc module and
 * compares the outcome with hand-written tables. Each test starts from a fresh state, runs the
 * registration steps it needs, and then reads class tables, bases and the two type maps back. The
 * class rows and the hand-written extras are separate steps: one test looks between them, one runs
 * both, and one runs the extras alone. The type maps outlive a state, so the first test clears
 * this module's entries before counting them.
 */
#include "ModuleCatalogue.h"
#include "scripting/lua-bindings/extension/ExtensionHost.h"
#include "scripting/lua-bindings/generated/LuaCcModule.h"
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
// by the class rows (-1: rows still to come).
const modulecatalogue::CatalogueEntry kExtensionClasses[] = {
    {"AssetsManagerEx", "cc.Ref", 13},
    {"ParticleSystem3D", "cc.Node", -1},
    {"Control", "cc.Layer", -1},
    {"ControlHuePicker", "cc.Control", -1},
    {"TableViewCell", "cc.Node", 5},
    {"ControlStepper", "cc.Control", -1},
    {"AssetsManager", "cc.Node", 14},
    {"ControlColourPicker", "cc.Control", -1},
    {"PUParticleSystem3D", "cc.ParticleSystem3D", -1},
    {"ControlButton", "cc.Control", -1},
    {"ControlSlider", "cc.Control", -1},
    {"ControlSaturationBrightnessPicker", "cc.Control", -1},
    {"ScrollView", "cc.Layer", 35},
    {"Manifest", "cc.Ref", 7},
    {"ControlPotentiometer", "cc.Control", -1},
    {"EventAssetsManagerEx", "cc.EventCustom", 9},
    {"TableView", "cc.ScrollView", 13},
    {"EventListenerAssetsManagerEx", "cc.EventListenerCustom", 2},
    {"ControlSwitch", "cc.Control", -1},
};

// The controls and particle systems: registered, their rows still to come.
const std::set<std::string> kRowsToCome = {
    "ParticleSystem3D", "Control", "ControlHuePicker", "ControlStepper", "ControlColourPicker", "PUParticleSystem3D",
    "ControlButton", "ControlSlider", "ControlSaturationBrightnessPicker", "ControlPotentiometer", "ControlSwitch"};

// Every name a class table holds after the extras (order carries no meaning).
const struct {
    // Full Lua name with the cc. prefix, unlike the bare names in kExtensionClasses.
    const char* luaType;
    // Names separated by blanks. Where a list is longer than the row count above, the rest come
    // from the extras: cc.TableView has 13 rows and 18 names here, cc.ScrollView 35 rows and 38
    // names.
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
    // extras only, until their rows land
    {"cc.Control", "registerControlEventHandler unregisterControlEventHandler"},
    {"cc.ParticleSystem3D", "getParticlePool"},
};

// Gives each test its own state with the core module only; no extension class exists there until
// the test registers it.
class ExtensionModule : public ::testing::Test {
protected:
    void SetUp() override { L = modulecatalogue::newStateWithCcModule(); }
    void TearDown() override { lua_close(L); }

    std::string eval(const std::string& expression) { return testsupport::evalLua(L, expression); }
    // The table stores bare names, so the prefix is added before comparing: cc.Manifest matches
    // the entry Manifest, and cc.Node matches none.
    static bool inModule(const std::string& luaType)
    {
        for (const auto& entry : kExtensionClasses)
            if (luaType == std::string("cc.") + entry.name)
                return true;
        return false;
    }
    // Counts by the mapped Lua type and not by the key, so it serves the map keyed by type id and
    // the one keyed by class name alike.
    static size_t moduleEntries(const std::unordered_map<std::string, std::string>& map)
    {
        return std::count_if(map.begin(), map.end(), [](const auto& e) { return inModule(e.second); });
    }
    lua_State* L = nullptr;
};

TEST_F(ExtensionModule, EveryClassInOrderWithItsBaseInTheCoreTable)
{
    // Both maps are global and may still hold this module from an earlier test. Without the purge,
    // the counts below could pass although registration added nothing. erase returns the next
    // iterator, so the loop must not advance again after it.
    for (auto* map : {&luaconv_typeid_to_lua_type, &luaconv_class_to_lua_type})
        for (auto it = map->begin(); it != map->end();)
            it = inModule(it->second) ? map->erase(it) : std::next(it);
    const int top = lua_gettop(L);
    extensionhost::registerClasses(L);
    EXPECT_EQ(top, lua_gettop(L));

    const veved2d::binder::ModuleTable& module = veved2d::kExtensionModule;
    EXPECT_STREQ("lua_veved2er_extension_", module.cPrefix);
    // A null first element means the list of classes still to come is empty: classes without rows
    // are registered all the same.
    EXPECT_EQ(nullptr, veved2d::kExtensionClassesToCome[0]);
    modulecatalogue::expectCatalogue(L, module, kExtensionClasses, {}, kRowsToCome);
    // After the purge, equal counts mean that registration filled each map with as many entries as
    // the module has classes.
    EXPECT_EQ(module.count, moduleEntries(luaconv_typeid_to_lua_type));
    EXPECT_EQ(module.count, moduleEntries(luaconv_class_to_lua_type));

    // one "cc" table, shared with the core classes
    EXPECT_EQ("table", eval("type(cc.Node)"));
    // The table reached as cc.TableView has the class table in the registry as its metatable; both
    // names must lead to the same class.
    EXPECT_EQ("true", eval("getmetatable(cc.TableView) == debug.getregistry()['cc.TableView']"));
    EXPECT_TRUE(luaclass_derives(L, "cc.TableView", "cc.ScrollView"));
    // Derivation has to hold through the whole chain: TableView to ScrollView to Layer, and on to
    // Node, which the core registration supplies.
    EXPECT_TRUE(luaclass_derives(L, "cc.TableView", "cc.Layer"));
    EXPECT_TRUE(luaclass_derives(L, "cc.TableView", "cc.Node"));
    EXPECT_TRUE(luaclass_derives(L, "cc.ControlSwitch", "cc.Layer"));
    EXPECT_TRUE(luaclass_derives(L, "cc.PUParticleSystem3D", "cc.Node"));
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

TEST_F(ExtensionModule, RegisteredNamesOfEachClass)
{
    extensionhost::registerModule(L);
    // Both sides are sets, so a missing name and a surplus one fail alike.
    for (const auto& entry : kNames)
        EXPECT_EQ(words(entry.functions), ownFunctionNames(L, entry.luaType)) << entry.luaType;
    // the row-less classes hold nothing of their own yet
    for (const char* name : {"ControlHuePicker", "ControlStepper", "ControlColourPicker", "PUParticleSystem3D",
                             "ControlButton", "ControlSlider", "ControlSaturationBrightnessPicker",
                             "ControlPotentiometer", "ControlSwitch"})
        EXPECT_EQ(std::set<std::string>(), ownFunctionNames(L, std::string("cc.") + name)) << name;
}

TEST_F(ExtensionModule, ExtrasOfMissingClassesAddNothing)
{
    const int top = lua_gettop(L);
    // The call returns 1 even when it finds none of its classes, and leaves the stack level. The
    // cc.Control registry entry stays nil, so the extras do not create a class that was not
    // registered before.
    EXPECT_EQ(1, veved2d::lua_register_extension_manual(L));
    EXPECT_EQ(top, lua_gettop(L));
    EXPECT_EQ("nil", eval("cc.ScrollView"));
    EXPECT_EQ("nil", eval("debug.getregistry()['cc.Control']"));
}

} // namespace extensionmodule_test
