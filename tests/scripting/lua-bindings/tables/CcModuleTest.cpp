/*
 * Checks what the cc module puts into a Lua state against expectations kept by hand: kCatalogue
 * for the order, base and function count of the classes, ccnames::kRegisteredNames for the
 * function names of a part of them. The later tests turn to behaviour: inheritance between class
 * tables, remembered lookups on objects, type tests on stack values and registration into a global
 * that already exists. The fixture opens a new Lua state for a test and closes it afterwards, and
 * a test has to register the module itself before it touches cc. The luaconv_ maps are reached
 * without a state, so their contents are shared between tests in one process.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/scene2d/nodes/Node.h"
#include "CcRegisteredNames.h"
#include "ModuleCatalogue.h"
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/CcModule.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace cccatalogue_test {

using modulecatalogue::CatalogueEntry;

// The module's classes in registration order: Lua base, functions stored.
const CatalogueEntry kCatalogue[] = {
    {"Ref", "", 3},
    {"RenderState", "cc.Ref", 8},
    {"Material", "cc.RenderState", 13},
    {"Console", "cc.Ref", 10},
    {"Node", "cc.Ref", 141},
    {"Scene", "cc.Node", 12},
    {"TransitionScene", "cc.Scene", 7},
    {"TransitionEaseScene", "", 1},
    {"TransitionMoveInL", "cc.TransitionScene", 4},
    {"TransitionMoveInB", "cc.TransitionMoveInL", 2},
    {"AtlasNode", "cc.Node", 13},
    {"TileMapAtlas", "cc.AtlasNode", 6},
    {"TransitionMoveInT", "cc.TransitionMoveInL", 2},
    {"TMXTilesetInfo", "cc.Ref", 2},
    {"TransitionMoveInR", "cc.TransitionMoveInL", 2},
    {"Action", "cc.Ref", 15},
    {"FiniteTimeAction", "cc.Action", 2},
    {"ActionInstant", "cc.FiniteTimeAction", 0},
    {"Hide", "cc.ActionInstant", 2},
    {"ParticleSystem", "cc.Node", 110},
    {"ParticleSystemQuad", "cc.ParticleSystem", 6},
    {"ParticleSpiral", "cc.ParticleSystemQuad", 5},
    {"GridBase", "cc.Ref", 22},
    {"AnimationCache", "cc.Ref", 9},
    {"ActionInterval", "cc.FiniteTimeAction", 4},
    {"ActionCamera", "cc.ActionInterval", 7},
    {"ProgressFromTo", "cc.ActionInterval", 3},
    {"MoveBy", "cc.ActionInterval", 3},
    {"MoveTo", "cc.MoveBy", 3},
    {"JumpBy", "cc.ActionInterval", 3},
    {"EventListener", "cc.Ref", 4},
    {"EventListenerKeyboard", "cc.EventListener", 2},
    {"EventListenerMouse", "cc.EventListener", 2},
    {"TransitionRotoZoom", "cc.TransitionScene", 2},
    {"Event", "cc.Ref", 5},
    {"EventController", "cc.Event", 7},
    {"Director", "", 74},
    {"Scheduler", "cc.Ref", 4},
    {"ActionEase", "cc.ActionInterval", 2},
    {"EaseElastic", "cc.ActionEase", 3},
    {"EaseElasticOut", "cc.EaseElastic", 2},
    {"EaseQuadraticActionInOut", "cc.ActionEase", 2},
    {"EaseBackOut", "cc.ActionEase", 2},
    {"Texture2D", "cc.Ref", 32},
    {"TransitionSceneOriented", "cc.TransitionScene", 3},
    {"TransitionFlipX", "cc.TransitionSceneOriented", 2},
    {"CameraBackgroundBrush", "cc.Ref", 9},
    {"CameraBackgroundDepthBrush", "cc.CameraBackgroundBrush", 3},
    {"CameraBackgroundColorBrush", "cc.CameraBackgroundDepthBrush", 3},
    {"GridAction", "cc.ActionInterval", 2},
    {"TiledGrid3DAction", "cc.GridAction", 0},
    {"FadeOutTRTiles", "cc.TiledGrid3DAction", 6},
    {"FadeOutUpTiles", "cc.FadeOutTRTiles", 2},
    {"FadeOutDownTiles", "cc.FadeOutUpTiles", 2},
    {"StopGrid", "cc.ActionInstant", 2},
    {"Technique", "cc.RenderState", 8},
    {"SkewTo", "cc.ActionInterval", 3},
    {"SkewBy", "cc.SkewTo", 3},
    {"EaseQuadraticActionOut", "cc.ActionEase", 2},
    {"TransitionProgress", "cc.TransitionScene", 2},
    {"TransitionProgressVertical", "cc.TransitionProgress", 2},
    {"Layer", "cc.Node", 2},
    {"TMXTiledMap", "cc.Node", 20},
    {"Grid3DAction", "cc.GridAction", 1},
    {"BaseLight", "cc.Node", 7},
    {"SpotLight", "cc.BaseLight", 13},
    {"FadeTo", "cc.ActionInterval", 3},
    {"FadeIn", "cc.FadeTo", 3},
    {"DirectionLight", "cc.BaseLight", 5},
    {"ShakyTiles3D", "cc.TiledGrid3DAction", 3},
    {"EventListenerCustom", "cc.EventListener", 1},
    {"FlipX3D", "cc.Grid3DAction", 4},
    {"FlipY3D", "cc.FlipX3D", 2},
    {"EaseSineInOut", "cc.ActionEase", 2},
    {"TransitionFlipAngular", "cc.TransitionSceneOriented", 2},
    {"EaseElasticInOut", "cc.EaseElastic", 2},
    {"EaseBounce", "cc.ActionEase", 0},
    {"Show", "cc.ActionInstant", 2},
    {"FadeOut", "cc.FadeTo", 3},
    {"CallFunc", "cc.ActionInstant", 4},
    {"EventMouse", "cc.Event", 16},
    {"GLView", "cc.Ref", 40},
    {"EaseBezierAction", "cc.ActionEase", 3},
    {"ParticleFireworks", "cc.ParticleSystemQuad", 5},
    {"MenuItem", "cc.Node", 8},
    {"MenuItemSprite", "cc.MenuItem", 11},
    {"MenuItemImage", "cc.MenuItemSprite", 6},
    {"AutoPolygon", "", 1},
    {"ParticleSmoke", "cc.ParticleSystemQuad", 5},
    {"TransitionZoomFlipAngular", "cc.TransitionSceneOriented", 2},
    {"EaseRateAction", "cc.ActionEase", 4},
    {"EaseIn", "cc.EaseRateAction", 2},
    {"EaseExponentialInOut", "cc.ActionEase", 2},
    {"CardinalSplineTo", "cc.ActionInterval", 4},
    {"CatmullRomTo", "cc.CardinalSplineTo", 1},
    {"Waves3D", "cc.Grid3DAction", 7},
    {"EaseExponentialOut", "cc.ActionEase", 2},
    {"Label", "cc.Node", 73},
    {"Application", "", 7},
    {"DelayTime", "cc.ActionInterval", 2},
    {"LabelAtlas", "cc.AtlasNode", 5},
    {"EaseCircleActionOut", "cc.ActionEase", 2},
    {"SpriteBatchNode", "cc.Node", 24},
    {"TMXLayer", "cc.SpriteBatchNode", 22},
    {"AsyncTaskPool", "", 5},
    {"ParticleSnow", "cc.ParticleSystemQuad", 5},
    {"EaseElasticIn", "cc.EaseElastic", 2},
    {"EaseCircleActionInOut", "cc.ActionEase", 2},
    {"TransitionFadeTR", "cc.TransitionScene", 4},
    {"EaseQuarticActionOut", "cc.ActionEase", 2},
    {"EventAcceleration", "cc.Event", 0},
    {"EaseCubicActionIn", "cc.ActionEase", 2},
    {"TextureCache", "cc.Ref", 17},
    {"ActionTween", "cc.ActionInterval", 2},
    {"TransitionFadeDown", "cc.TransitionFadeTR", 2},
    {"ParticleSun", "cc.ParticleSystemQuad", 5},
    {"TransitionProgressHorizontal", "cc.TransitionProgress", 2},
    {"TMXObjectGroup", "cc.Ref", 11},
    {"ParticleFire", "cc.ParticleSystemQuad", 3},
    {"FlipX", "cc.ActionInstant", 3},
    {"FlipY", "cc.ActionInstant", 3},
    {"EventKeyboard", "cc.Event", 1},
    {"TransitionSplitCols", "cc.TransitionScene", 4},
    {"Timer", "cc.Ref", 7},
    {"RepeatForever", "cc.ActionInterval", 5},
    {"Place", "cc.ActionInstant", 3},
    {"EventListenerAcceleration", "cc.EventListener", 2},
    {"TiledGrid3D", "cc.GridBase", 2},
    {"EaseBounceOut", "cc.ActionEase", 2},
    {"RenderTexture", "cc.Node", 25},
    {"TintBy", "cc.ActionInterval", 3},
    {"TransitionShrinkGrow", "cc.TransitionScene", 3},
    {"ClippingNode", "cc.Node", 9},
    {"ActionFloat", "cc.ActionInterval", 3},
    {"ParticleFlower", "cc.ParticleSystemQuad", 5},
    {"EaseCircleActionIn", "cc.ActionEase", 2},
    {"Image", "cc.Ref", 15},
    {"LayerMultiplex", "cc.Layer", 5},
    {"Blink", "cc.ActionInterval", 3},
    {"JumpTo", "cc.JumpBy", 3},
    {"ParticleExplosion", "cc.ParticleSystemQuad", 5},
    {"TransitionJumpZoom", "cc.TransitionScene", 2},
    {"Pass", "cc.RenderState", 9},
    {"Touch", "cc.Ref", 12},
    {"CardinalSplineBy", "cc.CardinalSplineTo", 1},
    {"CatmullRomBy", "cc.CardinalSplineBy", 1},
    {"NodeGrid", "cc.Node", 7},
    {"TMXLayerInfo", "cc.Ref", 3},
    {"EaseSineIn", "cc.ActionEase", 2},
    {"EaseBounceIn", "cc.ActionEase", 2},
    {"Camera", "cc.Node", 42},
    {"GLProgram", "cc.Ref", 15},
    {"ParticleGalaxy", "cc.ParticleSystemQuad", 5},
    {"Twirl", "cc.Grid3DAction", 9},
    {"MenuItemLabel", "cc.MenuItem", 8},
    {"EaseQuinticActionIn", "cc.ActionEase", 2},
    {"LayerColor", "cc.Layer", 8},
    {"FadeOutBLTiles", "cc.FadeOutTRTiles", 2},
    {"LayerGradient", "cc.LayerColor", 15},
    {"EventListenerTouchAllAtOnce", "cc.EventListener", 2},
    {"GLViewImpl", "cc.GLView", 3},
    {"ToggleVisibility", "cc.ActionInstant", 2},
    {"Repeat", "cc.ActionInterval", 5},
    {"TransitionFlipY", "cc.TransitionSceneOriented", 2},
    {"TurnOffTiles", "cc.TiledGrid3DAction", 5},
    {"TintTo", "cc.ActionInterval", 3},
    {"EaseBackInOut", "cc.ActionEase", 2},
    {"TransitionFadeBL", "cc.TransitionFadeTR", 2},
    {"TargetedAction", "cc.ActionInterval", 5},
    {"DrawNode", "cc.Node", 23},
    {"TransitionTurnOffTiles", "cc.TransitionScene", 3},
    {"RotateTo", "cc.ActionInterval", 3},
    {"TransitionSplitRows", "cc.TransitionSplitCols", 2},
    {"Device", "", 5},
    {"TransitionProgressRadialCCW", "cc.TransitionProgress", 2},
    {"ScaleTo", "cc.ActionInterval", 3},
    {"TransitionPageTurn", "cc.TransitionScene", 4},
    {"Properties", "", 27},
    {"BezierBy", "cc.ActionInterval", 2},
    {"BezierTo", "cc.BezierBy", 2},
    {"ParticleMeteor", "cc.ParticleSystemQuad", 5},
    {"SpriteFrame", "cc.Ref", 28},
    {"Liquid", "cc.Grid3DAction", 7},
    {"UserDefault", "", 15},
    {"TransitionZoomFlipX", "cc.TransitionSceneOriented", 2},
    {"EventFocus", "cc.Event", 1},
    {"TransitionFade", "cc.TransitionScene", 3},
    {"EaseQuinticActionInOut", "cc.ActionEase", 2},
    {"SpriteFrameCache", "cc.Ref", 15},
    {"PointLight", "cc.BaseLight", 4},
    {"TransitionCrossFade", "cc.TransitionScene", 2},
    {"Ripple3D", "cc.Grid3DAction", 9},
    {"Lens3D", "cc.Grid3DAction", 8},
    {"EventListenerFocus", "cc.EventListener", 2},
    {"Spawn", "cc.ActionInterval", 3},
    {"EaseQuarticActionInOut", "cc.ActionEase", 2},
    {"GLProgramState", "cc.Ref", 29},
    {"PageTurn3D", "cc.Grid3DAction", 1},
    {"PolygonInfo", "", 11},
    {"TransitionSlideInL", "cc.TransitionScene", 4},
    {"TransitionSlideInT", "cc.TransitionSlideInL", 2},
    {"Grid3D", "cc.GridBase", 4},
    {"EventListenerController", "cc.EventListener", 0},
    {"TransitionProgressInOut", "cc.TransitionProgress", 2},
    {"EaseCubicActionInOut", "cc.ActionEase", 2},
    {"ParticleData", "", 5},
    {"EaseBackIn", "cc.ActionEase", 2},
    {"SplitRows", "cc.TiledGrid3DAction", 3},
    {"Follow", "cc.Action", 7},
    {"Animate", "cc.ActionInterval", 6},
    {"ShuffleTiles", "cc.TiledGrid3DAction", 4},
    {"CameraBackgroundSkyBoxBrush", "cc.CameraBackgroundBrush", 6},
    {"ProgressTimer", "cc.Node", 15},
    {"EaseQuarticActionIn", "cc.ActionEase", 2},
    {"Menu", "cc.Layer", 8},
    {"EaseInOut", "cc.EaseRateAction", 2},
    {"TransitionZoomFlipY", "cc.TransitionSceneOriented", 2},
    {"ScaleBy", "cc.ScaleTo", 2},
    {"EventTouch", "cc.Event", 3},
    {"Animation", "cc.Ref", 20},
    {"TMXMapInfo", "", 42},
    {"EaseExponentialIn", "cc.ActionEase", 2},
    {"ReuseGrid", "cc.ActionInstant", 3},
    {"EaseQuinticActionOut", "cc.ActionEase", 2},
    {"EventDispatcher", "cc.Ref", 16},
    {"MenuItemAtlasFont", "cc.MenuItemLabel", 2},
    {"ActionManager", "cc.Ref", 17},
    {"OrbitCamera", "cc.ActionCamera", 3},
    {"ParallaxNode", "cc.Node", 4},
    {"ClippingRectangleNode", "cc.Node", 5},
    {"EventCustom", "cc.Event", 2},
    {"ParticleBatchNode", "cc.Node", 15},
    {"Component", "cc.Ref", 11},
    {"EaseCubicActionOut", "cc.ActionEase", 2},
    {"EventListenerTouchOneByOne", "cc.EventListener", 4},
    {"ParticleRain", "cc.ParticleSystemQuad", 5},
    {"Waves", "cc.Grid3DAction", 7},
    {"ComponentLua", "cc.Component", 4},
    {"MotionStreak3D", "cc.Node", 15},
    {"EaseOut", "cc.EaseRateAction", 2},
    {"MenuItemFont", "cc.MenuItemLabel", 10},
    {"TransitionFadeUp", "cc.TransitionFadeTR", 2},
    {"LayerRadialGradient", "cc.Layer", 21},
    {"EaseSineOut", "cc.ActionEase", 2},
    {"JumpTiles3D", "cc.TiledGrid3DAction", 7},
    {"MenuItemToggle", "cc.MenuItem", 7},
    {"RemoveSelf", "cc.ActionInstant", 3},
    {"SplitCols", "cc.TiledGrid3DAction", 3},
    {"ProtectedNode", "cc.Node", 12},
    {"MotionStreak", "cc.Node", 15},
    {"RotateBy", "cc.ActionInterval", 3},
    {"FileUtils", "", 42},
    {"Sprite", "cc.Node", 42},
    {"ProgressTo", "cc.ActionInterval", 3},
    {"TransitionProgressOutIn", "cc.TransitionProgress", 2},
    {"AnimationFrame", "cc.Ref", 10},
    {"Sequence", "cc.ActionInterval", 3},
    {"Shaky3D", "cc.Grid3DAction", 3},
    {"TransitionProgressRadialCW", "cc.TransitionProgress", 2},
    {"EaseBounceInOut", "cc.ActionEase", 2},
    {"TransitionSlideInR", "cc.TransitionSlideInL", 2},
    {"AmbientLight", "cc.BaseLight", 2},
    {"GLProgramCache", "cc.Ref", 8},
    {"EaseQuadraticActionIn", "cc.ActionEase", 2},
    {"WavesTiles3D", "cc.TiledGrid3DAction", 7},
    {"TransitionSlideInB", "cc.TransitionSlideInL", 2},
    {"Speed", "cc.Action", 7},
    {"ShatteredTiles3D", "cc.TiledGrid3DAction", 3},
};

// Engine classes that do not exist yet, so are not registered yet (none now).
const std::set<std::string> kClassesToCome = {};

// Classes whose rows are still to come (their issues shrink this list; none now).
const std::set<std::string> kRowsToCome = {};

// Holds the Lua state of one test together with two helpers. Whatever a test changes in cc's
// tables ends with its state, so the tests may replace class functions freely.
class CcModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The standard libraries are opened because the tests' own expressions need them: eval
        // calls tostring, and others use type, rawget and debug.getregistry. The tolua setup
        // follows on the same state and has to be there before a test registers the module or
        // pushes an object.
        L = luaL_newstate();
        luaL_openlibs(L);
        tolua_open(L);
        toluafixOpen(L);
    }
    void TearDown() override { lua_close(L); }

    // Passes the globals table as the argument of the register function and then pops one value,
    // so the stack is back at its earlier height. The first test compares the height before and
    // after to hold this.
    void registerModule()
    {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        EXPECT_EQ(1, veved2d::lua_register_cc_module(L));
        lua_pop(L, 1);
    }
    // Turns a Lua expression into text so that a test can compare it with a literal. The tostring
    // in the chunk makes nil and booleans readable, for example eval("cc.Ref.scripted") gives
    // "nil". A failure comes back as "<error: ...>" instead of ending the test, so a broken
    // expression shows up as a mismatch with its message.
    std::string eval(const std::string& expression)
    {
        luaL_loadstring(L, ("return tostring(" + expression + ")").c_str());
        // The text is copied into a std::string before the pop, because Lua may collect the string
        // once it has left the stack.
        std::string r = lua_pcall(L, 0, 1, 0) == 0 ? lua_tostring(L, -1) : std::string("<error: ") + lua_tostring(L, -1) + ">";
        lua_pop(L, 1);
        return r;
    }
    lua_State* L = nullptr;
};

TEST_F(CcModule, EveryClassOfTheCatalogueInOrder)
{
    // Other tests in the same process may have registered types already. Without the clear, the
    // size comparison at the end would count their entries too.
    luaconv_typeid_to_lua_type.clear();
    const int top = lua_gettop(L);
    registerModule();
    EXPECT_EQ(top, lua_gettop(L));

    const veved2d::binder::ModuleTable& module = veved2d::kCcModule;
    // The names and counts are compared on the state that was just registered, so the call has to
    // come after registerModule.
    modulecatalogue::expectCatalogue(L, module, kCatalogue, kClassesToCome, kRowsToCome);
    // one map entry per class, nothing else
    EXPECT_EQ(module.count, luaconv_typeid_to_lua_type.size());
}

// The names each class registers, in order, for the classes of the fixture:
// all of them once its table has landed, an ordered part of them while its
// rows are still to come.
TEST_F(CcModule, RegisteredNamesInOrder)
{
    // The comparison below reads kCcModule directly, but the rawget checks look into the Lua
    // registry, which has the classes only after this call.
    registerModule();
    const veved2d::binder::ModuleTable& module = veved2d::kCcModule;
    int functions = 0;
    // For an entry three things are compared: its own count, the rows in the C++ class table, and
    // the functions that really arrived in Lua. The running total is compared once the loop is
    // done.
    for (const ccnames::RegisteredNames& entry : ccnames::kRegisteredNames) {
        // An entry keeps its names as one string with white space between them. Splitting it with
        // >> drops repeated blanks and line breaks, so the string may be wrapped in any way.
        std::vector<std::string> expected;
        std::istringstream words(entry.names);
        for (std::string word; words >> word;)
            expected.push_back(word);
        // Guards the expectation itself: a name lost or added in the string without a change of
        // the count is caught here. It is an ASSERT because comparing rows with a damaged list
        // would only produce misleading failures.
        ASSERT_EQ(entry.count, static_cast<int>(expected.size())) << entry.luaType;
        functions += entry.count;

        // Linear search by text, since the two luaType pointers come from separate tables and need
        // not be equal for equal names. The !cls in the condition ends the loop at the first
        // match.
        const veved2d::binder::ClassTable* cls = nullptr;
        for (size_t i = 0; i < module.count && !cls; ++i)
            if (std::strcmp(module.classes[i]->luaType, entry.luaType) == 0)
                cls = module.classes[i];
        // Must stop the test, as cls is dereferenced right below.
        ASSERT_NE(nullptr, cls) << entry.luaType;
        // Row names in table order, duplicates included, so that the comparison with the expected
        // list also notices a repeated row.
        std::vector<std::string> registered;
        for (size_t i = 0; i < cls->rowCount; ++i)
            registered.push_back(cls->rows[i].name);

        // The strict case, taken when the class is not listed in kRowsToCome. With that set empty,
        // all entries go through here.
        if (!kRowsToCome.count(cls->shortName)) {
            // Comparing whole vectors covers length, order and spelling in one step.
            EXPECT_EQ(expected, registered) << entry.luaType;
            // Looks the function up in the registry table stored under the class's Lua name. The
            // rawget matters: an ordinary index could find a function of the same name in a base
            // class and hide that the class's own is missing.
            for (const std::string& name : expected)
                EXPECT_EQ("function", eval("type(rawget(debug.getregistry()['" + std::string(entry.luaType) + "'], '"
                                           + name + "'))"))
                    << entry.luaType << " " << name;
            // Skips the looser comparison, which is meant for classes with part of their rows
            // only.
            continue;
        }
        // still to come: what has landed keeps the order
        size_t at = 0;
        // Tests that the registered names are a subsequence of the expected ones. With expected a
        // b c d and registered a c, at goes from 0 to 1, skips b, matches c at 2 and ends at 3.
        // With registered c a, the c leaves at on 3, the search for a runs to 4, which is the
        // size, and the check fails.
        for (const std::string& name : registered) {
            while (at < expected.size() && expected[at] != name)
                ++at;
            // Reaching the end means that the name is unknown or that its place was already
            // passed.
            EXPECT_LT(at, expected.size()) << entry.luaType << ": " << name << " out of order or unknown";
            // Steps over the match, so a name registered twice needs two places in the expected
            // list. After a failure at may lie beyond the size, which the bound test in the while
            // loop catches before it indexes.
            ++at;
        }
    }
    // The loop can only judge entries that exist. Pinning the number of entries and the sum of
    // their functions makes a whole entry that disappears from the table visible, and both numbers
    // have to follow when the table changes.
    EXPECT_EQ(147u, sizeof(ccnames::kRegisteredNames) / sizeof(ccnames::kRegisteredNames[0]));
    EXPECT_EQ(1003, functions);
}

// Uses classes from the catalogue whose place in the hierarchy is known, first through the C++
// query and then through the class tables in Lua.
TEST_F(CcModule, BasesAncestorsAndEmptyClasses)
{
    registerModule();
    // ancestors beyond the direct base; none across a class without base
    EXPECT_TRUE(luaclass_derives(L, "cc.Sprite", "cc.Node"));
    // Two steps up: Sprite has Node as its base, and Node has Ref.
    EXPECT_TRUE(luaclass_derives(L, "cc.Sprite", "cc.Ref"));
    // Four steps up by the catalogue: EaseBounceIn, ActionEase, ActionInterval, FiniteTimeAction,
    // Action.
    EXPECT_TRUE(luaclass_derives(L, "cc.EaseBounceIn", "cc.Action"));
    // Director and TMXMapInfo have an empty base in the catalogue, so they must not end up below
    // Ref just because so many other classes do.
    EXPECT_FALSE(luaclass_derives(L, "cc.Director", "cc.Ref"));
    EXPECT_FALSE(luaclass_derives(L, "cc.TMXMapInfo", "cc.Ref"));
    // The relation has one direction: a base does not derive from its own subclass.
    EXPECT_FALSE(luaclass_derives(L, "cc.Node", "cc.Sprite"));

    // a function added to a base is reached from the class table and from
    // objects of derived classes; a class without base does not reach it
    ASSERT_TRUE(luaclass_extend(L, "cc.Ref", "probe", [](lua_State* S) {
        // The probe ignores its arguments, which is why the expressions below can call it with a
        // dot and no object. The 1 it returns is the number of results on the stack.
        lua_pushstring(S, "probe");
        return 1;
    }));
    // An unknown class name is reported by the return value, not by a Lua error, so a caller has
    // to look at the result.
    EXPECT_FALSE(luaclass_extend(L, "cc.NoSuchClass", "probe", nullptr));
    // The probe was added to Ref only and is found here over Node, so a class table takes part in
    // inheritance the same way objects do.
    EXPECT_EQ("probe", eval("cc.Sprite.probe()"));
    // a script's entry on a class table goes into its function table
    luaL_dostring(L, "cc.Node.scripted = function() return 'scripted' end");
    // Stored on Node, found from Sprite: an entry made by a script is inherited like one that was
    // registered from C.
    EXPECT_EQ("scripted", eval("cc.Sprite.scripted()"));
    // The raw read shows that the assignment did not leave the value in the class table itself. If
    // it did, objects and subclasses could miss it.
    EXPECT_EQ("nil", eval("rawget(cc.Node, 'scripted')"));
    // Lookups run from a class to its bases and not back, so an addition to Node stays invisible
    // in Ref.
    EXPECT_EQ("nil", eval("cc.Ref.scripted"));
    // ActionInstant has no functions of its own, so this shows that an empty class still passes a
    // lookup on to its bases.
    EXPECT_EQ("probe", eval("cc.ActionInstant.probe()"));
    // Only reads the field. Calling it would turn the missing function into an error text instead
    // of "nil".
    EXPECT_EQ("nil", eval("cc.Director.probe"));
    // These are the classes with 0 functions in the catalogue. They still need their class table
    // and type name, because other classes name them as bases or the engine may hand out objects
    // of them.
    for (const char* empty : {"ActionInstant", "EaseBounce", "EventAcceleration", "EventListenerController",
                              "TiledGrid3DAction"}) {
        // The key starts with a dot, so it can be reached only with brackets and quotes, not with
        // the usual field syntax.
        EXPECT_EQ("true", eval(std::string("cc.") + empty + "['.isclass']")) << empty;
        EXPECT_EQ(std::string("cc.") + empty, luaconv_class_to_lua_type[empty]);
    }
    // A class without a base gets its entry in the name map just the same.
    EXPECT_EQ("cc.Director", luaconv_class_to_lua_type["Director"]);
}

// An object's lookups are remembered per class; every change to a function
// table made through the class tables or the registry shows at once, and
// fields set on one object stay its own.
TEST_F(CcModule, ObjectLookupsFollowChangesOfTheirClasses)
{
    registerModule();
    // Two objects of the same class: n is the one that gets a field of its own, m shows what the
    // class alone provides.
    veved2d::Node* nodes[2] = {veved2d::Node::create(), veved2d::Node::create()};
    for (int i = 0; i < 2; ++i) {
        // The test's own reference, given back by the release loop at the end.
        nodes[i]->retain();
        luaconv_push_object(L, "cc.Node", nodes[i]);
        lua_setglobal(L, i == 0 ? "n" : "m");
    }
    // The cases run in this order on one state and build on each other, so moving one can break a
    // later one. The expected "5tag" needs both the field 5 set on n just before and the getTag
    // replacement that returns 'tag' from an earlier case, which m still sees. The rawget case
    // likewise reads back the assignment of the case before it.
    const struct {
        // May be empty: an empty chunk compiles and runs without effect, so such a case only
        // checks the state left by the ones before.
        const char* script; // run first
        const char* expression;
        const char* expected;
    } cases[] = {
        // rows of the class and of its base, looked up twice
        {"", "type(n.getReferenceCount) .. type(n.getReferenceCount) .. m:getTag() .. m:getTag()", "functionfunction-1-1"},
        {"", "n.retain == cc.Ref.retain", "true"},
        // a class entry replacing a row, and one shadowing its base's row
        {"cc.Node.getTag = function() return 'tag' end", "n:getTag()", "tag"},
        {"cc.Node.getReferenceCount = function() return 'count' end", "n:getReferenceCount()", "count"},
        {"", "rawget(cc.Node, 'getReferenceCount')", "nil"},
        // a name added to the base after a miss
        {"local _ = n.later cc.Ref.later = function() return 'later' end", "n:later()", "later"},
        // a new name stored through a function table goes into its base's
        {"getmetatable(n).viaTable = function() return 'via' end", "m:viaTable() .. tostring(rawget(getmetatable(n), 'viaTable'))", "vianil"},
        // a field set on one object: its own, before its class's row
        {"n.getTag = 5", "n.getTag .. m:getTag()", "5tag"},
        {"", "tolua.type(n) .. tolua.type(m)", "cc.Nodecc.Node"},
    };
    for (const auto& c : cases) {
        // Stops at the first script that fails, since later cases rely on its changes. On failure
        // the error message is on top of the stack, where the output reads it.
        ASSERT_EQ(0, luaL_dostring(L, c.script)) << c.script << ": " << lua_tostring(L, -1);
        EXPECT_EQ(c.expected, eval(c.expression)) << c.script << " / " << c.expression;
    }
    // an entry stored from C replaces what lookups remembered
    ASSERT_TRUE(luaclass_extend(L, "cc.Node", "viaTable", [](lua_State* S) {
        // Differs from the 'via' that m found through the same name a moment ago, so an outdated
        // remembered value cannot pass as the new one.
        lua_pushstring(S, "extended");
        return 1;
    }));
    // The lookup goes through m, which has used viaTable before. A lookup that kept its remembered
    // function would still answer "via".
    EXPECT_EQ("extended", eval("m:viaTable()"));
    lua_settop(L, 0);
    for (veved2d::Node* node : nodes)
        node->release();
    // Clears the pool while the Lua state is still open. TearDown closes the state only after
    // this.
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

// Calls the C++ type tests with an object, a table that wraps one, a number and nil, all placed on
// the stack by a single chunk.
TEST_F(CcModule, ObjectTestsFollowLuaBases)
{
    registerModule();
    veved2d::Node* node = veved2d::Node::create();
    node->retain();
    luaconv_push_object(L, "cc.Node", node);
    lua_setglobal(L, "n");
    // The four results stay on the stack: the object at 1, a table holding it under '.c_instance'
    // at 2, the number at 3 and nil at 4. The checks below address them by these positions.
    luaL_dostring(L, "return n, {['.c_instance'] = n}, 5, nil");
    const int top = lua_gettop(L);
    // A Node passes for its own class and for its base Ref, but neither for the derived Sprite nor
    // for the unrelated Director.
    EXPECT_TRUE(luaclass_is_object(L, 1, "cc.Node"));
    EXPECT_TRUE(luaclass_is_object(L, 1, "cc.Ref"));
    EXPECT_FALSE(luaclass_is_object(L, 1, "cc.Sprite"));
    EXPECT_FALSE(luaclass_is_object(L, 1, "cc.Director"));
    // The value at 2 is a plain table, so the object has to be taken from its '.c_instance' field.
    EXPECT_EQ(node, luaconv_cast_object<veved2d::Node>(luaclass_to_object(L, 2, "cc.Node")));
    EXPECT_FALSE(luaclass_is_object(L, 3, "cc.Node"));
    EXPECT_FALSE(luaclass_is_object(L, 4, "cc.Node"));
    // The same nil as at 4, this time by a negative index, so both ways of addressing are covered.
    EXPECT_FALSE(luaclass_is_object(L, -1, "cc.Node"));
    // The checks may be called in the middle of argument handling and must leave the stack at its
    // height.
    EXPECT_EQ(top, lua_gettop(L));
    // Cuts the link between the Lua value and the object by its id. The node itself still lives
    // through the test's reference, and the value is still at 1, yet it no longer counts as an
    // object.
    toluafixRemoveObjectByRefid(L, node->_luaID);
    EXPECT_FALSE(luaclass_is_object(L, 1, "cc.Node")); // its object is gone
    lua_settop(L, 0);
    node->release();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

TEST_F(CcModule, ExistingGlobalIsReusedAndHostSlotKeepsTheStack)
{
    // The field keep tells the two outcomes apart: a registration that replaced cc with a new
    // table would lose it.
    luaL_dostring(L, "cc = {keep = 1}");
    // Stands for a value the host already has on the stack. The register function is called
    // without an argument here, and the height of 1 afterwards shows that it neither eats this
    // value nor leaves one of its own.
    lua_pushinteger(L, 7);
    veved2d::lua_register_cc_generated(L);
    EXPECT_EQ(1, lua_gettop(L));
    EXPECT_EQ("1", eval("cc.keep"));
    EXPECT_EQ("table", eval("type(cc.Node)"));
}

} // namespace cccatalogue_test
