/*
 * Drives the transition classes from Lua and compares the results as text: types, durations, error
 * messages and identities. The fixture installs the Lua engine as the script engine and borrows
 * its state; run prepares Lua globals, which the expressions given to check then use. The first
 * test walks one table of classes, the next two look at argument forms and at the ease interface,
 * and the last one lets a transition play through the director.
 */
#include "engine/base/ScriptSupport.h"
#include "engine/base/Director.h"
#include "engine/scene2d/Scene.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "support/GLTestFixture.h"
#include "support/LuaBindingTexts.h"
#include "support/LuaChunks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <string>
#include <vector>

namespace transitiontilemapbindings_test {

using namespace veved2d;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// Takes class and function joined by an underscore, as in TransitionScene_create, while the count
// helpers take the Lua form with a colon.
std::string invalid(const std::string& cName)
{
    return testsupport::invalidArgs(cName);
}

// Holds strings and not pointers, since many expressions are put together at run time.
struct Case {
    std::string expression;
    std::string expected;
};

// The state belongs to the engine, so the fixture does not close it. Globals set through run stay
// visible to the eval calls that follow in the same test.
class TransitionTileMapBindings : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        // The base goes first, so the engine is fetched and installed in a ready environment;
        // TearDown undoes the two in reverse order.
        GLTestFixture::SetUp();
        engine = LuaEngine::getInstance();
        ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
    }
    void TearDown() override
    {
        ScriptEngineRegistry::getInstance()->removeScriptEngine();
        GLTestFixture::TearDown();
    }
    void global(const char* name, Ref* object)
    {
        luaconv_push_object(L, "cc.Ref", object);
        lua_setglobal(L, name);
    }
    // An empty text means the chunk ran. ASSERT leaves only this function, so the test goes on
    // after a failed chunk and later checks may fail as a result.
    void run(const std::string& code) { ASSERT_EQ("", testsupport::runLua(L, code)) << code; }
    // A Lua error comes back as text too, so a failing call can be an expected value like any
    // other.
    std::string eval(const std::string& expression) { return testsupport::evalLua(L, expression); }
    void check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, eval(c.expression)) << c.expression;
    }

    testsupport::TempDir dir;
    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

// The 36 transition classes with a constructor: name, Lua base.
const char* const kTransitions[][2] = {
    {"TransitionScene", "cc.Scene"},
    {"TransitionSceneOriented", "cc.TransitionScene"},
    {"TransitionFade", "cc.TransitionScene"},
    {"TransitionPageTurn", "cc.TransitionScene"},
    {"TransitionFadeTR", "cc.TransitionScene"},
    {"TransitionMoveInL", "cc.TransitionScene"},
    {"TransitionSlideInL", "cc.TransitionScene"},
    {"TransitionSplitCols", "cc.TransitionScene"},
    {"TransitionShrinkGrow", "cc.TransitionScene"},
    {"TransitionTurnOffTiles", "cc.TransitionScene"},
    {"TransitionRotoZoom", "cc.TransitionScene"},
    {"TransitionJumpZoom", "cc.TransitionScene"},
    {"TransitionCrossFade", "cc.TransitionScene"},
    {"TransitionProgress", "cc.TransitionScene"},
    {"TransitionMoveInB", "cc.TransitionMoveInL"},
    {"TransitionMoveInT", "cc.TransitionMoveInL"},
    {"TransitionMoveInR", "cc.TransitionMoveInL"},
    {"TransitionSlideInT", "cc.TransitionSlideInL"},
    {"TransitionSlideInR", "cc.TransitionSlideInL"},
    {"TransitionSlideInB", "cc.TransitionSlideInL"},
    {"TransitionSplitRows", "cc.TransitionSplitCols"},
    {"TransitionFadeBL", "cc.TransitionFadeTR"},
    {"TransitionFadeUp", "cc.TransitionFadeTR"},
    {"TransitionFadeDown", "cc.TransitionFadeTR"},
    {"TransitionProgressVertical", "cc.TransitionProgress"},
    {"TransitionProgressHorizontal", "cc.TransitionProgress"},
    {"TransitionProgressRadialCCW", "cc.TransitionProgress"},
    {"TransitionProgressRadialCW", "cc.TransitionProgress"},
    {"TransitionProgressInOut", "cc.TransitionProgress"},
    {"TransitionProgressOutIn", "cc.TransitionProgress"},
    {"TransitionFlipX", "cc.TransitionSceneOriented"},
    {"TransitionFlipY", "cc.TransitionSceneOriented"},
    {"TransitionFlipAngular", "cc.TransitionSceneOriented"},
    {"TransitionZoomFlipX", "cc.TransitionSceneOriented"},
    {"TransitionZoomFlipY", "cc.TransitionSceneOriented"},
    {"TransitionZoomFlipAngular", "cc.TransitionSceneOriented"},
};

// Runs the same six checks on each table entry, so a class added to kTransitions needs no further
// code unless its create demands a third argument.
TEST_F(TransitionTileMapBindings, EveryTransitionCreatesAndNews)
{
    run("s = cc.Scene:create()");
    for (const auto& t : kTransitions) {
        const std::string cls = std::string("cc.") + t[0];
        // For TransitionFade this gives cc.TransitionFade:create(0.5, s), the form that all but
        // two of the classes accept.
        std::string create = cls + ":create(0.5, s)";
        // These two answer a two-argument call with a count error, so they get a third argument: a
        // number here, a boolean for the page turn.
        if (std::string(t[0]) == "TransitionSceneOriented")
            create = cls + ":create(0.5, s, 1)";
        else if (std::string(t[0]) == "TransitionPageTurn")
            create = cls + ":create(0.5, s, false)";
        // Each expression builds its own transition. 0.5 is exact in binary, so the duration
        // survives storage as a float and prints unchanged. An object from new has not been given
        // a scene, hence the nil.
        check({
            {"tolua.type(" + create + ")", cls},
            {"(" + create + "):getDuration()", "0.5"},
            {"(" + create + "):getInScene() == s", "true"},
            {"tolua.type(" + cls + ":new())", cls},
            {"" + cls + ":new():getInScene()", "nil"},
            {"getmetatable(debug.getregistry()['" + cls + "']).__index ~= nil", "true"},
        });
        EXPECT_TRUE(luaclass_derives(L, cls.c_str(), t[1])) << cls;
    }
}

TEST_F(TransitionTileMapBindings, TransitionForms)
{
    // s is the valid scene; a is an action, an object of the wrong class for a scene parameter.
    run("s = cc.Scene:create()\n"
        "a = cc.MoveBy:create(1, {x = 1, y = 0})");
    // Counts in the messages leave out the receiver: create(1) reports 1. An overloaded create
    // reports a count error even when only a type is wrong, so create(1, s, 'x') yields 3 against
    // an expected 3. A function with a single form reports invalid arguments instead.
    check({
        // oriented: two forms, then the overloaded count error
        {"tolua.type(cc.TransitionFlipX:create(1, s))", "cc.TransitionFlipX"},
        {"tolua.type(cc.TransitionFlipX:create(1, s, 1))", "cc.TransitionFlipX"},
        {"cc.TransitionFlipX:create(1, s, 'x')", overloadedCount("cc.TransitionFlipX:create", 3, 3)},
        {"cc.TransitionFlipX:create(1)", overloadedCount("cc.TransitionFlipX:create", 1, 3)},
        {"cc.TransitionSceneOriented:create(1, s)", staticCount("cc.TransitionSceneOriented:create", 2, 3)},
        {"cc.TransitionSceneOriented:new():initWithDuration(1, s, 0)", "true"},
        // fade with and without a colour
        {"tolua.type(cc.TransitionFade:create(1, s, {r = 255, g = 0, b = 0}))", "cc.TransitionFade"},
        {"tolua.type(cc.TransitionFade:create(1, s))", "cc.TransitionFade"},
        {"cc.TransitionFade:create(1, s, 5)", overloadedCount("cc.TransitionFade:create", 3, 3)},
        {"cc.TransitionFade:new():initWithDuration(1, s, {r = 0, g = 0, b = 0})", "true"},
        {"cc.TransitionFade:new():initWithDuration(1)", methodCount("cc.TransitionFade:initWithDuration", 1, 3)},
        // page turn
        {"cc.TransitionPageTurn:create(1, s)", staticCount("cc.TransitionPageTurn:create", 2, 3)},
        {"cc.TransitionPageTurn:new():initWithDuration(1, s, {})", invalid("TransitionPageTurn_initWithDuration")},
        {"tolua.type(cc.TransitionPageTurn:create(1, s, true):actionWithSize({width = 4, height = 4}))",
         "cc.ActionInterval"},
        {"tolua.type(cc.TransitionFadeTR:create(1, s):actionWithSize({width = 4, height = 4}))", "cc.FadeOutTRTiles"},
        // a nil scene is no error: the engine refuses it, the factory gives nil
        {"cc.TransitionCrossFade:create(1, nil)", "nil"},
        {"cc.TransitionScene:create(1, a)", invalid("TransitionScene_create")},
        {"cc.TransitionScene:new():initWithDuration(2, s)", "true"},
        {"tolua.type(cc.TransitionMoveInL:create(1, s):action())", "cc.MoveTo"},
        {"tolua.type(cc.TransitionSplitCols:create(1, s):action())", "cc.SplitCols"},
    });
}

TEST_F(TransitionTileMapBindings, EaseEntries)
{
    // r belongs to a subclass of TransitionMoveInL and l is a TransitionSlideInL, so two separate
    // families with an ease entry are covered.
    run("s = cc.Scene:create()\n"
        "a = cc.MoveBy:create(1, {x = 1, y = 0})\n"
        "r = cc.TransitionMoveInR:create(1, s)\n"
        "l = cc.TransitionSlideInL:create(1, s)");
    // The dot calls pass the receiver by hand, which lets one function meet objects of different
    // classes. With l alone the count is 0, as the receiver is not counted. A wrong receiver gives
    // an invalid self error, a wrong action an invalid argument error, and a nil action just nil.
    check({
        // a subclass reaches its base's entry; the receiver's class eases
        {"tolua.type(r:easeActionWithAction(a))", "cc.EaseOut"},
        {"cc.TransitionMoveInR.easeActionWithAction == cc.TransitionMoveInL.easeActionWithAction", "true"},
        {"tolua.type(cc.TransitionEaseScene.easeActionWithAction(l, a)) == tolua.type(l:easeActionWithAction(a))",
         "true"},
        {"tolua.type(l:easeActionWithAction(a))", "cc.EaseOut"},
        {"tolua.type(cc.TransitionEaseScene.easeActionWithAction(cc.TransitionShrinkGrow:create(1, s), a))",
         "cc.EaseOut"},
        {"r:easeActionWithAction(nil)", "nil"},
        {"cc.TransitionEaseScene.easeActionWithAction(l, nil)", "nil"},
        // a transition without the interface, or no transition at all
        {"cc.TransitionEaseScene.easeActionWithAction(cc.TransitionFade:create(1, s), a)",
         "<error: invalid 'self' in function 'lua_veved2er_TransitionEaseScene_easeActionWithAction'>"},
        {"cc.TransitionEaseScene.easeActionWithAction(a, a)",
         "<error: invalid 'self' in function 'lua_veved2er_TransitionEaseScene_easeActionWithAction'>"},
        {"cc.TransitionEaseScene.easeActionWithAction(l, s)",
         invalid("TransitionEaseScene_easeActionWithAction")},
        {"cc.TransitionEaseScene.easeActionWithAction(l)",
         methodCount("cc.TransitionEaseScene:easeActionWithAction", 0, 1)},
    });
}

// A transition run from Lua to its end: the incoming scene then runs.
TEST_F(TransitionTileMapBindings, TransitionRunsToItsEnd)
{
    Scene* first = keep(Scene::create());
    director->runWithScene(first);
    frame();
    run("incoming = cc.Scene:create()\n"
        "cc.Director:getInstance():replaceScene(cc.TransitionCrossFade:create(0.1, incoming))");
    // The replacement takes effect on a frame; from then until its end the transition itself is
    // the running scene.
    frame();
    EXPECT_EQ("cc.TransitionCrossFade", eval("tolua.type(cc.Director:getInstance():getRunningScene())"));
    // The twenty frames have to outlast the 0.1 seconds of the transition, so a frame must advance
    // the clock by more than 5 ms on average.
    for (int i = 0; i < 20; ++i)
        frame();
    // Compares objects and not types: the same C++ scene must come back as the same Lua value.
    EXPECT_EQ("true", eval("cc.Director:getInstance():getRunningScene() == incoming"));
}

} // namespace transitiontilemapbindings_test
