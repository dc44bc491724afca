// The studio module's registration in a fresh state: its classes in order
// with their bases and map entries, nothing else, and the extras after the
// whole studio step.

#include "scripting/lua-bindings/modules/ccs/StudioModules.h"
#include "tests/scripting/lua-bindings/tables/ModuleCatalogue.h"
#include "scripting/lua-bindings/modules/ccs/StudioModuleManual.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace studiotest {

// The module's classes in registration order with their Lua bases.
const char* const kStudioOrder[][2] = {
    {"Frame", "cc.Ref"},
    {"PlayableFrame", "ccs.Frame"},
    {"ActionTimelineNode", "cc.Node"},
    {"ActionFrame", "cc.Ref"},
    {"ActionRotationFrame", "ccs.ActionFrame"},
    {"BlendFuncFrame", "ccs.Frame"},
    {"BoneNode", "cc.Node"},
    {"SkeletonNode", "ccs.BoneNode"},
    {"ScaleFrame", "ccs.Frame"},
    {"Tween", "ccs.ProcessBase"},
    {"ContourData", "cc.Ref"},
    {"ActionTimeline", "cc.Action"},
    {"InnerActionFrame", "ccs.Frame"},
    {"ActionTimelineData", "cc.Ref"},
    {"DisplayData", "cc.Ref"},
    {"ArmatureDisplayData", "ccs.DisplayData"},
    {"MovementData", "cc.Ref"},
    {"ArmatureDataManager", "cc.Ref"},
    {"ColorFrame", "ccs.Frame"},
    {"BatchNode", "cc.Node"},
    {"BaseData", "cc.Ref"},
    {"FrameData", "ccs.BaseData"},
    {"Timeline", "cc.Ref"},
    {"ComController", "cc.Component"},
    {"BoneData", "ccs.BaseData"},
    {"ComRender", "cc.Component"},
    {"SkewFrame", "ccs.Frame"},
    {"RotationSkewFrame", "ccs.SkewFrame"},
    {"ParticleDisplayData", "ccs.DisplayData"},
    {"ActionFadeFrame", "ccs.ActionFrame"},
    {"VisibleFrame", "ccs.Frame"},
    {"PositionFrame", "ccs.Frame"},
    {"RotationFrame", "ccs.Frame"},
    {"ArmatureData", "cc.Ref"},
    {"ActionObject", "cc.Ref"},
    {"Skin", "cc.Sprite"},
    {"MovementBoneData", "cc.Ref"},
    {"EventFrame", "ccs.Frame"},
    {"DisplayManager", "cc.Ref"},
    {"GUIReader", "cc.Ref"},
    {"ArmatureAnimation", "ccs.ProcessBase"},
    {"Armature", "cc.Node"},
    {"SpriteDisplayData", "ccs.DisplayData"},
    {"ActionManagerEx", "cc.Ref"},
    {"Bone", "cc.Node"},
    {"ZOrderFrame", "ccs.Frame"},
    {"ActionTintFrame", "ccs.ActionFrame"},
    {"TextureData", "cc.Ref"},
    {"ActionMoveFrame", "ccs.ActionFrame"},
    {"SceneReader", ""},
    {"ActionTimelineCache", ""},
    {"AlphaFrame", "ccs.Frame"},
    {"ComAudio", "cc.Component"},
    {"ComExtensionData", "cc.Component"},
    {"AnimationData", "cc.Ref"},
    {"AnchorPointFrame", "ccs.Frame"},
    {"ActionScaleFrame", "ccs.ActionFrame"},
    {"TextureFrame", "ccs.Frame"},
    {"ComAttribute", "cc.Component"},
};

// A Lua engine with its core modules only.
using StudioRegistration = testsupport::LuaSceneFixture<testsupport::ResourceRootGLFixture>;

// The test goes through three stages in one Lua state: the class tables alone, then the whole
// studio step, then that step once more. The order matters, since the first stage checks that
// things are absent which the second one adds.
TEST_F(StudioRegistration, AllStudioAloneGivesItsClassesInOrderAndNothingElse)
{
    // Catches a row lost from or added to the table above before the order is compared.
    ASSERT_EQ(59u, sizeof(kStudioOrder) / sizeof(kStudioOrder[0]));
    // Classes named in the list to come are skipped in the walk below; the list ends with a null
    // pointer.
    std::set<std::string> toCome;
    for (const char* const* n = veved2d::kStudioClassesToCome; *n; ++n)
        toCome.insert(*n);
    // One map is keyed by the C++ type name and the other by the short class name. Entries left by
    // an earlier Lua state would let the map checks below pass even if this registration wrote
    // nothing.
    const veved2d::binder::ModuleTable& module = veved2d::kStudioModule;
    // the maps are process-wide: take the module's entries out first
    for (size_t i = 0; i < module.count; ++i) {
        ::luaconv_typeid_to_lua_type.erase(module.classes[i]->typeName());
        ::luaconv_class_to_lua_type.erase(module.classes[i]->shortName);
    }
    // With no ccs table at the start, whatever it holds later was put there by the calls of this
    // test.
    ASSERT_EQ("nil", eval("ccs"));

    // The registration works on the table at the top of the stack, here the globals.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    // The height is taken with the globals table already pushed; registration must leave it as it
    // was, and the pop afterwards removes that one table.
    const int top = lua_gettop(L);
    EXPECT_EQ(1, veved2d::lua_register_all_studio(L));
    EXPECT_EQ(top, lua_gettop(L));
    lua_pop(L, 1);

    // Index into the module's classes. It moves on only for rows that aren't skipped, so the two
    // lists stay in step.
    size_t next = 0;
    std::set<std::string> expectedFields;
    for (const auto& entry : kStudioOrder) {
        if (toCome.count(entry[0]))
            continue;
        // Stops the test before a read past the end of the class array if the module is shorter
        // than the expected order.
        ASSERT_LT(next, module.count);
        const veved2d::binder::ClassTable& cls = *module.classes[next++];
        const std::string luaType = std::string("ccs.") + entry[0];
        // A class out of place fails here, because the row and the module entry at the same
        // position no longer agree.
        EXPECT_EQ(luaType, cls.luaType);
        EXPECT_STREQ(entry[1], cls.luaBase) << luaType;
        // Both maps must lead to the full Lua name: for the first row, the type name and the short
        // name Frame both give ccs.Frame.
        EXPECT_EQ(luaType, ::luaconv_typeid_to_lua_type[cls.typeName()]);
        EXPECT_EQ(luaType, ::luaconv_class_to_lua_type[entry[0]]);
        EXPECT_EQ("table", eval("type(" + luaType + ")"));
        expectedFields.insert(entry[0]);
    }
    // Shows that no class is left over at the end of the module, which the loop alone would not
    // notice.
    EXPECT_EQ(module.count, next);
    // The keys of ccs are gathered in Lua and joined by spaces, so they can be compared as a set;
    // pairs() gives them in no fixed order.
    run("fields = {} for k in pairs(ccs) do fields[#fields + 1] = k end");
    EXPECT_EQ(expectedFields, modulecatalogue::words(eval("table.concat(fields, ' ')")));
    // Functions and classes that the class tables do not carry must still be absent at this point.
    // They arrive with the whole studio step.
    check({{"ccs.ActionTimeline.setFrameEventCallFunc", "nil"},
           {"ccs.ActionTimelineCache.getInstance", "nil"},
           {"ccs.CustomGUIReader", "nil"},
           {"cc.CSLoader", "nil"}});

    // the whole studio step: the loader, the extras and the custom reader
    veved2d::lua_register_vevedstudio_module(L);
    check({{"type(ccs.ActionTimeline.setFrameEventCallFunc)", "function"},
           {"type(ccs.ActionTimelineCache.getInstance)", "function"},
           {"type(ccs.CustomGUIReader.create)", "function"},
           {"type(cc.CSLoader)", "table"}});
    // The custom reader is no row of the module, so its map entry has to come from the extra step.
    EXPECT_EQ("ccs.CustomGUIReader", ::luaconv_class_to_lua_type["CustomGUIReader"]);

    // bases reach derived objects
    check({{"ccs.RotationSkewFrame:create():setSkewY(4):getSkewY()", "4"},
           {"ccs.SkeletonNode:create():setDebugDrawWidth(3):getDebugDrawWidth()", "3"},
           {"ccs.SkeletonNode:create():addSkin(cc.Node:create(), true) ~= nil", "true"}});

    // a second registration changes nothing
    run("kept = {} for k, v in pairs(ccs) do kept[k] = v end keptCreate = ccs.BoneNode.create");
    // The stack height is compared again, this time around the second run of the whole step.
    const int before = lua_gettop(L);
    veved2d::lua_register_vevedstudio_module(L);
    EXPECT_EQ(before, lua_gettop(L));
    // The function returns the key of the first field that is new or has another value. Otherwise
    // it counts up for each field now present and down for each one kept before, so 0 means that
    // nothing was lost either: with 3 fields kept and 2 left it would return -1. The other rows
    // show that creating objects and calling their methods still works afterwards.
    check({{"(function() local n = 0 for k, v in pairs(ccs) do if kept[k] ~= v then return k end n = n + 1 end "
            "for k in pairs(kept) do n = n - 1 end return n end)()",
            "0"},
           {"tolua.type(ccs.BoneNode:create())", "ccs.BoneNode"},
           {"ccs.SkeletonNode:create():getBoneNode('x')", "nil"}});
}

} // namespace studiotest
