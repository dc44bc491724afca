/*
 * Checks the Lua classes for Spine skeletons, sp.SkeletonRenderer, sp.SkeletonAnimation and
 * sp.SkeletonData, from their function names up to playback in a running scene. The fixture writes
 * small skeleton and atlas files into a temporary resource root and registers the hand-written
 * functions, after which scripts create nodes by file name. Event handlers are Lua functions kept
 * per node and kind; frame() advances the animations, which call them, and the scripts collect
 * what they receive in globals for eval() to compare. Several tests let a handler change or remove
 * the very node that is calling it, so they fix the order of events and the lifetime of the node
 * and its handlers.
 */
#include "engine/editor-support/spine/SkeletonAnimation.h"
#include "scripting/lua-bindings/modules/sp/SpineManual.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaSkeletonAnimation.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"

#include "support/LuaBindingTexts.h"
#include "support/LuaSceneFixture.h"
#include "support/SpineFiles.h"
#include "tests/scripting/lua-bindings/tables/ModuleCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace spinebindings_test {

using namespace veved2d;
using testsupport::LuaCase;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// Gives each test a scene, a Lua state and a resource root on disk, plus two probes into where the
// handlers are kept.
class SpineLua : public testsupport::LuaSceneFixture<testsupport::ResourceRootGLFixture> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        // Runs after the base SetUp, because the functions are added to a Lua state that must
        // already exist.
        lua_register_sp_manual(L);
        root->tmp.write("hero.json", spinetest::skeletonJson());
        root->tmp.write("hero.atlas", spinetest::atlasText());
        // A lone brace is cut-off JSON. Loading this file has to give nil or an empty node, not a
        // failure of the script.
        root->tmp.write("bad.json", "{");
    }

    // The names of the functions a class table holds itself.
    std::set<std::string> names(const char* luaType)
    {
        return modulecatalogue::ownFunctionNames(L, luaType);
    }
    // Tells whether a handler id still refers to a function. Ids are integer keys in a table that
    // the registry holds under TOLUA_REFID_FUNCTION_MAPPING. Unlike handler(), this needs no node,
    // so it also works after the node is destroyed.
    bool handlerAlive(int handler)
    {
        lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_rawgeti(L, -1, handler);
        const bool alive = lua_isfunction(L, -1);
        // Two slots: the mapping table, which took the place of its key, and the value fetched
        // from it.
        lua_pop(L, 2);
        return alive;
    }
    // Gives the id stored for a node and an event type, or 0 if there is none. The types used here
    // run from 64 to 69, one for each of the kinds 0 to 5 that scripts pass.
    static int handler(void* node, int type)
    {
        return ScriptHandlerMgr::getInstance()->getScriptHandler(node,
                                                                 static_cast<ScriptHandlerMgr::HandlerType>(type));
    }
};

// Compared as a whole set with what the class table holds itself, so a missing function and an
// unexpected one both fail, while the order written here does not matter.
const std::set<std::string> kRendererNames = {
    "new", "setTimeScale", "getDebugSlotsEnabled", "setBonesToSetupPose", "initWithData", "setDebugSlotsEnabled",
    "initWithJsonFile", "setSlotsToSetupPose", "initWithBinaryFile", "setToSetupPose", "setDebugMeshesEnabled",
    "isTwoColorTint", "getBlendFunc", "initialize", "setDebugBonesEnabled", "getDebugBonesEnabled", "getTimeScale",
    "setTwoColorTint", "getDebugMeshesEnabled", "setBlendFunc", "setVertexEffect", "setSkin", "getSkeleton",
    "createWithFile", "create"};
// Lists only what the class holds itself; inherited functions such as setSkin are absent.
// setBlendFunc stands in both sets because the animation class puts its own version in front of
// the renderer's.
const std::set<std::string> kAnimationNames = {
    "setTrackCompleteListener", "findAnimation", "setCompleteListener", "setMix", "setTrackStartListener",
    "addEmptyAnimation", "setDisposeListener", "setTrackInterruptListener", "setEndListener",
    "setTrackDisposeListener", "setEventListener", "setEmptyAnimation", "setTrackEventListener", "clearTrack",
    "setInterruptListener", "setEmptyAnimations", "clearTracks", "setTrackEndListener", "setStartListener",
    "createWithBinaryFile", "create", "createWithJsonFile", "createWithAtlasData", "getBonePosition",
    "getSkeletonData",
    // hand-written
    "registerSpineEventHandler", "unregisterSpineEventHandler", "setBlendFunc", "addAnimation", "setAnimation"};

// Checks the class tables, their inheritance and the maps from C++ types to Lua names.
TEST_F(SpineLua, ClassesNamesAndMapEntries)
{
    // The first round ends by registering the hand-written functions once more, so the second
    // round shows that doing it twice changes nothing.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(names("sp.SkeletonRenderer"), kRendererNames);
        EXPECT_EQ(names("sp.SkeletonAnimation"), kAnimationNames);
        // The data class offers no functions of its own; it exists so that its objects have a type
        // that other calls can check.
        EXPECT_TRUE(names("sp.SkeletonData").empty());
        EXPECT_TRUE(luaclass_derives(L, "sp.SkeletonRenderer", "cc.Node"));
        EXPECT_TRUE(luaclass_derives(L, "sp.SkeletonAnimation", "sp.SkeletonRenderer"));
        EXPECT_TRUE(luaclass_derives(L, "sp.SkeletonData", "cc.Ref"));
        EXPECT_FALSE(luaclass_derives(L, "sp.SkeletonData", "sp.SkeletonAnimation"));
        // LuaSkeletonAnimation shares the Lua name of its base, so nodes of either C++ class
        // appear to scripts as sp.SkeletonAnimation.
        const std::pair<std::string, const char*> typeNames[] = {
            {typeid(spine::SkeletonRenderer).name(), "sp.SkeletonRenderer"},
            {typeid(spine::SkeletonAnimation).name(), "sp.SkeletonAnimation"},
            {typeid(spine::SkeletonData).name(), "sp.SkeletonData"},
            {typeid(LuaSkeletonAnimation).name(), "sp.SkeletonAnimation"}};
        for (const auto& entry : typeNames)
            EXPECT_EQ(luaconv_typeid_to_lua_type[entry.first], entry.second) << entry.second;
        EXPECT_EQ(luaconv_class_to_lua_type["SkeletonAnimation"], "sp.SkeletonAnimation");
        EXPECT_EQ(luaconv_class_to_lua_type["SkeletonRenderer"], "sp.SkeletonRenderer");
        EXPECT_EQ(luaconv_class_to_lua_type["SkeletonData"], "sp.SkeletonData");
        // create is the extension's, setBlendFunc falls back to the renderer's
        EXPECT_EQ(eval("sp.SkeletonAnimation:create()"),
                  "<error: 'createWithFile' function of SkeletonAnimation has wrong number of arguments: 0, was "
                  "expecting 2\n>");
        // Called with a dot, the renderer takes the place of self and is not counted, so the
        // message reports one argument.
        EXPECT_EQ(eval("sp.SkeletonAnimation.create(sp.SkeletonRenderer:create(), 1)"),
                  "<error: 'createWithFile' function of SkeletonAnimation has wrong number of arguments: 1, was "
                  "expecting 2\n>");
        run("blendNode = sp.SkeletonAnimation:create('hero.json', 'hero.atlas')");
        // One table argument goes to the renderer's setBlendFunc, which returns the node. The
        // animation's own form takes two numbers and returns nothing, as a later test shows.
        EXPECT_EQ(eval("blendNode:setBlendFunc({src = 1, dst = 0}) == blendNode"), "true");
        EXPECT_EQ(eval("blendNode:getBlendFunc().dst"), "0");
        EXPECT_EQ(eval("blendNode:setBlendFunc()"),
                  methodCount("sp.SkeletonRenderer:setBlendFunc", 0, 1));
        // Registers again on the same state, for the benefit of the next round.
        lua_register_sp_manual(L);
    }
}

// Runs through the functions with good and bad arguments and fixes the result or the error text of
// each.
TEST_F(SpineLua, EveryRowGivesItsResultOrText)
{
    // Shared by the rows below: an animation, a renderer without data and a function to pass as
    // listener.
    run("a = sp.SkeletonAnimation:create('hero.json', 'hero.atlas') r = sp.SkeletonRenderer:create() "
        "f = function() end");
    // The rows share the node a, so their order matters: setBlendFunc(770, 771) comes before the
    // row that reads 770, and the refused call with a table after it must leave 771 in place. The
    // arm bone sits at x = 10, so a load scale of 0.5 gives 5. A number counts as a bone name and,
    // with no bone of that name, gives x = 0, while a table gives no result at all. select('#')
    // separates returning nil from returning nothing.
    check({
        // counts
        {"sp.SkeletonAnimation:create('hero.json')",
         "<error: 'createWithFile' function of SkeletonAnimation has wrong number of arguments: 1, was expecting 2\n>"},
        {"a:setAnimation(0, 'wave')", methodCount("setAnimation", 2, 3)},
        {"a:addAnimation(0, 'wave', true, 1, 2)", methodCount("addAnimation", 5, 3)},
        {"sp.SkeletonRenderer:new(1)", methodCount("sp.SkeletonRenderer:SkeletonRenderer", 1, 2)},
        {"sp.SkeletonRenderer:createWithFile('x')", overloadedCount("sp.SkeletonRenderer:createWithFile", 1, 2)},
        {"sp.SkeletonAnimation:createWithJsonFile()", overloadedCount("sp.SkeletonAnimation:createWithJsonFile", 0, 2)},
        {"sp.SkeletonRenderer:create(1)", staticCount("sp.SkeletonRenderer:create", 1, 0)},
        {"r:initWithJsonFile('a')", methodCount("sp.SkeletonRenderer:initWithJsonFile", 1, 2)},
        {"r:initWithData()", methodCount("sp.SkeletonRenderer:initWithData", 0, 1)},
        {"r:setSkin()", methodCount("sp.SkeletonRenderer:setSkin", 0, 1)},
        {"r:setSkin({})", methodCount("sp.SkeletonRenderer:setSkin", 1, 1)},
        {"a:setMix('wave')", methodCount("sp.SkeletonAnimation:setMix", 1, 3)},
        {"a:setCompleteListener()", methodCount("sp.SkeletonAnimation:setCompleteListener", 0, 1)},
        {"a:setTrackStartListener(1)", methodCount("sp.SkeletonAnimation:setTrackStartListener", 1, 2)},
        {"sp.SkeletonAnimation:createWithAtlasData()", overloadedCount("sp.SkeletonAnimation:createWithData", 0, 2)},
        // never succeeding
        {"r:initWithData(a:getSkeletonData())", invalidArgs("spine_SkeletonRenderer_initWithData")},
        {"r:setVertexEffect(1)", invalidArgs("spine_SkeletonRenderer_setVertexEffect")},
        {"a:setTrackEndListener(1, f)", invalidArgs("spine_SkeletonAnimation_setTrackEndListener")},
        {"a:setTrackEventListener(nil, f)", invalidArgs("spine_SkeletonAnimation_setTrackEventListener")},
        {"sp.SkeletonAnimation:createWithAtlasData(a:getSkeletonData(), true)",
         invalidArgs("spine_SkeletonAnimation_createWithAtlasData")},
        {"sp.SkeletonAnimation:createWithAtlasData(r)", invalidArgs("spine_SkeletonAnimation_createWithAtlasData")},
        {"sp.SkeletonAnimation:createWithAtlasData(nil)", "nil"},
        // the skeleton data refuses node rows
        {"a.getTimeScale(a:getSkeletonData())", "<error: invalid 'self' in function "
                                                "'lua_veved2er_spine_SkeletonRenderer_getTimeScale'>"},
        {"tolua.type(a:getSkeletonData())", "sp.SkeletonData"},
        {"sp.SkeletonAnimation:createWithAtlasData(a:getSkeletonData()):getBonePosition('arm').x", "10"},
        // results
        {"select('#', a:getBonePosition())", "0"},
        {"select('#', a:getBonePosition({}))", "0"},
        {"select('#', a:getBonePosition('arm', 1))", "0"},
        {"a:getBonePosition(1).x", "0"},
        {"a:setSkin('red')", "true"},
        {"a:setSkin('blue')", "false"},
        // results without a Lua form are nil, never the stack's top
        {"a:findAnimation('wave')", "nil"},
        {"select('#', a:findAnimation('wave'))", "1"},
        {"a:setEmptyAnimation(0, 0.25)", "nil"},
        {"a:addEmptyAnimation(0, 0.25)", "nil"},
        {"a:getSkeleton()", "nil"},
        {"r:getSkeleton()", "nil"},
        {"sp.SkeletonRenderer:new():getSkeleton()", "nil"},
        {"a:clearTrack() == a", "true"},
        {"sp.SkeletonAnimation:createWithJsonFile('hero.json', 'hero.atlas'):getBonePosition('arm').x", "10"},
        {"sp.SkeletonAnimation:createWithJsonFile('hero.json', 'hero.atlas', 0.5):getBonePosition('arm').x", "5"},
        {"sp.SkeletonAnimation:create('hero.json', 'hero.atlas', 0.5):getBonePosition('arm').x", "5"},
        {"sp.SkeletonAnimation:create('bad.json', 'hero.atlas')", "nil"},
        {"sp.SkeletonAnimation:create({}, 'hero.atlas')", "nil"},
        {"sp.SkeletonAnimation:createWithBinaryFile('hero.json', 'hero.atlas')", "nil"},
        {"sp.SkeletonRenderer:new('hero.json', 'hero.atlas', 2):getTimeScale()", "1"},
        {"a:setTimeScale(2):getTimeScale()", "2"},
        {"a:setTwoColorTint(true):isTwoColorTint()", "true"},
        {"a:setDebugBonesEnabled(true):getDebugBonesEnabled()", "true"},
        {"select('#', a:setBlendFunc(770, 771))", "0"},
        {"a:getBlendFunc().src", "770"},
        {"select('#', a:setBlendFunc(1, {}))", "0"},
        {"a:getBlendFunc().dst", "771"},
        {"a:setAnimation(0, {}, true) == nil", "true"},
        {"a:setAnimation(0, 'wave', true) == a", "true"},
        {"a:addAnimation(0, 'idle', false, 0.5) == a", "true"},
        {"select('#', sp.SkeletonAnimation.registerSpineEventHandler(nil, f, 1))", "0"},
        {"select('#', sp.SkeletonAnimation.unregisterSpineEventHandler(nil, 1))", "0"},
        {"select('#', a:unregisterSpineEventHandler(9))", "0"},
    });
    // The binding library's argument errors (the chunk's position first).
    const std::vector<LuaCase> argumentErrors = {
        {"a:registerSpineEventHandler(1, 2)",
         "registerSpineEventHandler'.\n     argument #2 is 'number'; '[not function]' expected.\n>"},
        {"a:registerSpineEventHandler(f, 'x')",
         "registerSpineEventHandler'.\n     argument #3 is 'string'; 'number' expected.\n>"},
        {"a:registerSpineEventHandler(f, 1, 2)",
         "registerSpineEventHandler'.\n     argument #4 is 'number'; '[no object]' expected.\n>"},
        {"sp.SkeletonAnimation.registerSpineEventHandler(r, f, 1)",
         "registerSpineEventHandler'.\n     argument #1 is 'sp.SkeletonRenderer'; 'sp.SkeletonAnimation' "
         "expected.\n>"},
        {"a:unregisterSpineEventHandler({})",
         "unregisterSpineEventHandler'.\n     argument #2 is 'table'; 'number' expected.\n>"},
        {"a:unregisterSpineEventHandler(1, 2)",
         "unregisterSpineEventHandler'.\n     argument #3 is 'number'; '[no object]' expected.\n>"},
    };
    // a name with a zero byte reaches the runtime up to that byte
    run("a:setAnimation(0, 'idle\\0x', false)");
    auto* node = peek<spine::SkeletonAnimation>("a");
    ASSERT_NE(node, nullptr);
    // A name that was not found would leave track 0 without an entry, so this has to hold before
    // the entry is read below.
    ASSERT_NE(node->getCurrent(0), nullptr);
    EXPECT_EQ(node->getCurrent(0)->getAnimation()->getName(), "idle");
    // clearTrack without argument clears track 0
    run("a:setAnimation(1, 'wave', true) a:clearTrack()");
    EXPECT_EQ(node->getCurrent(0), nullptr);
    // Track 1 was started in the same script, which shows that the call did not clear more than
    // the default track.
    EXPECT_NE(node->getCurrent(1), nullptr);
    for (const LuaCase& c : argumentErrors) {
        const std::string text = eval(c.expression);
        const std::string tail = "error in function '" + c.expected;
        // Only the end of the text is compared, because the chunk's position comes before it and
        // may vary. The size check comes first: it keeps the subtraction from wrapping around and
        // requires that some text precedes the expected part.
        EXPECT_TRUE(text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
            << c.expression << ": " << text;
    }
}

// Looks at where handlers are stored, without playing anything. The last registration uses kind 7,
// outside the six known kinds, and must not spill into neighbouring types.
TEST_F(SpineLua, HandlerKindsAreStoredAsTheirTypes)
{
    run("a = sp.SkeletonAnimation:create('hero.json', 'hero.atlas') "
        "for kind = 0, 5 do a:registerSpineEventHandler(function() end, kind) end "
        "a:registerSpineEventHandler(function() end, 7)");
    auto* node = take<spine::SkeletonAnimation>("a");
    ASSERT_NE(node, nullptr);
    // Type 64 plus the kind: the six registrations for kinds 0 to 5 fill 64 to 69, so each of
    // these must have an id.
    for (int type = 64; type <= 69; ++type)
        EXPECT_NE(handler(node, type), 0) << type;
    run("a:unregisterSpineEventHandler(3) a:unregisterSpineEventHandler(4)");
    // Kinds 3 and 4 were removed, which empties 67 and 68. Kind 2, at 66, must keep its handler.
    EXPECT_EQ(handler(node, 68), 0);
    EXPECT_EQ(handler(node, 67), 0);
    EXPECT_NE(handler(node, 66), 0);
    // kind 7 stored nothing past the six types
    EXPECT_EQ(handler(node, 70), 0);
    // Kind 7 added to 64 would land here.
    EXPECT_EQ(handler(node, 71), 0);
}

// The listener setters accept a function but do not call it, and they also displace a handler
// registered earlier for the same event.
TEST_F(SpineLua, ListenerSettersNeverCallTheirFunction)
{
    // The handler adds 1 and the listeners add 100, so a total other than 0 would show which of
    // them had been called.
    run("calls = 0 a = sp.SkeletonAnimation:create('hero.json', 'hero.atlas') scene:addChild(a) "
        "a:registerSpineEventHandler(function() calls = calls + 1 end, 3) "
        "a:setCompleteListener(function() calls = calls + 100 end) "
        "a:setStartListener(function() calls = calls + 100 end) "
        "a:setAnimation(0, 'wave', true)");
    // Long enough for the looping "wave" to finish more than once: the next test sees it complete
    // twice within 125 frames.
    for (int i = 0; i < 130; ++i)
        frame();
    // Even the handler of kind 3 stays silent, because setCompleteListener came after it and took
    // its place.
    EXPECT_EQ(eval("calls"), "0");
}

// Plays a looping animation and compares the full list of events, with their order, loop counts
// and event data.
TEST_F(SpineLua, ARunningNodeMovesItsBonesAndCallsItsHandlers)
{
    // Each event becomes one string of type, animation, track and loop count. Events that carry
    // data add its name and its int, float and string values, so "event:wave:0:0:step:3:1.5:left"
    // is the step event in the first pass on track 0.
    run("got = {} a = sp.SkeletonAnimation:create('hero.json', 'hero.atlas') scene:addChild(a) "
        "local function note(e) got[#got + 1] = e.type .. ':' .. e.animation .. ':' .. e.trackIndex .. ':' .. "
        "  e.loopCount .. (e.eventData and (':' .. e.eventData.name .. ':' .. e.eventData.intValue .. ':' .. "
        "  e.eventData.floatValue .. ':' .. e.eventData.stringValue) or '') end "
        "for kind = 0, 5 do a:registerSpineEventHandler(note, kind) end "
        "a:setBlendFunc(1, 771) "
        "a:setAnimation(0, 'wave', true)");
    EXPECT_EQ(eval("a:getBlendFunc().src .. ',' .. a:getBlendFunc().dst"), "1,771");
    for (int i = 0; i < 15; ++i)
        frame();
    // A range and not an exact value, because the position depends on how much time the frames
    // have added up to.
    const float x = std::stof(eval("a:getBonePosition('root').x"));
    EXPECT_GT(x, 20);
    EXPECT_LT(x, 30);
    for (int i = 0; i < 110; ++i)
        frame();
    // After 125 frames the animation has gone round twice. The event of each pass comes before its
    // completion, and the loop count rises with the completion. Interrupt, end and dispose do not
    // appear, since a looping track keeps its entry.
    EXPECT_EQ(eval("table.concat(got, ' ')"),
              "start:wave:0:0 event:wave:0:0:step:3:1.5:left complete:wave:0:1 event:wave:0:1:step:3:1.5:left "
              "complete:wave:0:2");
    // an unregistered kind goes silent
    run("got = {} a:unregisterSpineEventHandler(5)");
    for (int i = 0; i < 60; ++i)
        frame();
    // Another 60 frames finish the third pass. Its step event would have come first in the list if
    // kind 5 were still registered.
    EXPECT_EQ(eval("table.concat(got, ' ')"), "complete:wave:0:3");
}

// The empty animation's rows give nil, yet the call still takes effect.
TEST_F(SpineLua, EmptyAnimationRowsStillMixBackToTheSetupPose)
{
    run("a = sp.SkeletonAnimation:create('hero.json', 'hero.atlas') scene:addChild(a) "
        "a:setAnimation(0, 'wave', true)");
    for (int i = 0; i < 15; ++i)
        frame();
    // Makes sure that the animation has moved the root bone, as otherwise the check for 0 below
    // would prove nothing.
    ASSERT_GT(std::stof(eval("a:getBonePosition('root').x")), 5);
    // A mix time of 0 asks for the setup pose without a fade, so a few frames are enough to get
    // there.
    EXPECT_EQ(eval("a:setEmptyAnimation(0, 0)"), "nil");
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(eval("a:getBonePosition('root').x"), "0");
    // The arm keeps its own offset of 10 from the setup pose, so the node went back to that pose
    // and was not simply zeroed.
    EXPECT_EQ(eval("a:getBonePosition('arm').x"), "10");
}

// A node given other files while it plays ends its tracks first; the next
// frames sample only the new skeleton (one bone here).
TEST_F(SpineLua, ReinitialisingAPlayingNodeEndsItsTracks)
{
    root->tmp.write("small.json", R"({"bones":[{"name":"root","x":4}]})");
    // Leaves one entry playing and one queued, with a mix defined between them, so that both the
    // current and the waiting entry have to be cleaned up.
    run("got = {} a = sp.SkeletonAnimation:create('hero.json', 'hero.atlas') scene:addChild(a) "
        "for kind = 0, 5 do a:registerSpineEventHandler(function(e) got[#got + 1] = e.type .. ':' .. e.animation end, "
        "kind) end a:setMix('wave', 'idle', 0.5) a:setAnimation(0, 'wave', true) a:addAnimation(0, 'idle', true)");
    for (int i = 0; i < 10; ++i)
        frame();
    // The list is emptied first, so it holds only what the change of files itself reports.
    run("got = {} a:initWithJsonFile('small.json', 'hero.atlas')");
    // The queued "idle" was not started yet, so it is only disposed of. "wave" was playing and
    // therefore ends before it is disposed of.
    EXPECT_EQ(eval("table.concat(got, ' ')"), "dispose:idle end:wave dispose:wave");
    for (int i = 0; i < 5; ++i)
        frame();
    // Still three after more frames, so the old entries are not reported a second time.
    EXPECT_EQ(eval("#got"), "3");
    EXPECT_EQ(eval("a:getBonePosition('root').x"), "4");
    // The new skeleton has no arm, and a bone that is not found reads as 0 instead of the old 10.
    EXPECT_EQ(eval("a:getBonePosition('arm').x"), "0");
}

// A handler that starts another animation triggers a second handler, which removes the node, all
// while the first event is still being delivered.
TEST_F(SpineLua, HandlersMayReplayOrRemoveTheNode)
{
    const auto before = scene->getChildrenCount();
    // The chain is: "wave" completes (kind 3) and starts "idle", which interrupts "wave" (kind 1),
    // and that handler takes the node out of the scene. The handler of kind 5 does nothing and is
    // there to show that it is released with the others.
    run("ids = {} a = sp.SkeletonAnimation:create('hero.json', 'hero.atlas') scene:addChild(a) "
        "a:registerSpineEventHandler(function(e) a:setAnimation(0, 'idle', true) end, 3) "
        "a:registerSpineEventHandler(function(e) a:removeFromParent() end, 1) "
        "a:registerSpineEventHandler(function(e) end, 5) "
        "a:setAnimation(0, 'wave', false)");
    auto* node = peek<spine::SkeletonAnimation>("a");
    ASSERT_NE(node, nullptr);
    std::vector<int> ids;
    // The ids are collected while the node lives, because the node pointer must not be used after
    // the frames below. Three registrations give three ids, and the other types return 0.
    for (int type = 64; type <= 69; ++type)
        if (const int id = handler(node, type))
            ids.push_back(id);
    ASSERT_EQ(ids.size(), 3u);
    for (int i = 0; i < 70; ++i)
        frame();
    // complete replayed "idle", whose interrupt of "wave" took the node out
    // of the scene: it went once the delivery ended, with its handlers
    EXPECT_EQ(scene->getChildrenCount(), before);
    // A surviving id would mean that a Lua function, and whatever it refers to, had outlived its
    // node.
    for (int id : ids)
        EXPECT_FALSE(handlerAlive(id)) << id;
}

// The scene holds the only reference; an end handler takes the node out
// and the call goes on to its end on the living node.
TEST_F(SpineLua, AnEndHandlerRemovingTheNodeLetsTheCallEnd)
{
    root->tmp.write("small.json", R"({"bones":[{"name":"root"}]})");
    const auto before = scene->getChildrenCount();
    // tracks is how many animations play beforehand, call is the script that ends them, and ends
    // lists the animations expected to be reported in order. An empty ends marks the case where
    // the end comes only in later frames.
    const struct {
        int tracks;
        const char* call;
        const char* ends;
    } cases[] = {
        {2, "a:clearTracks()", "wave,idle"},
        {2, "a:setEmptyAnimations(0)", "wave,idle"},
        {1, "a:initWithJsonFile('small.json', 'hero.atlas')", "wave"},
        {1, "a:setAnimation(0, 'idle', false)", "wave"},
        {1, "a:setMix('wave', 'idle', 0.5) a:setAnimation(0, 'idle', false) a:addAnimation(0, 'wave', false)", ""},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh node. With two tracks the handler runs twice, so the second
        // removeFromParent reaches a node already out of the scene, and the node still has to be
        // alive for it.
        run(std::string("ends = {} a = sp.SkeletonAnimation:create('hero.json', 'hero.atlas') scene:addChild(a) "
                        "a:setAnimation(0, 'wave', true) ") +
            (c.tracks > 1 ? "a:setAnimation(1, 'idle', true) " : "") +
            "a:registerSpineEventHandler(function(e) ends[#ends + 1] = e.animation a:removeFromParent() end, 2)");
        // Lets the node play for a frame before the call ends its tracks.
        frame();
        run(c.call);
        // In the mixing case the end depends on time, so the loop waits until the scene has lost
        // the node. The limit of 150 frames turns a node that stays into a failed check instead of
        // an endless loop.
        if (!*c.ends) // a mix ends and a queued entry starts in the scheduler's update
            for (int i = 0; i < 150 && scene->getChildrenCount() > before; ++i)
                frame();
        else
            EXPECT_EQ(eval("table.concat(ends, ',')"), c.ends) << c.call;
        // One more frame, so that the scene is updated and drawn after the removal before its
        // children are counted.
        frame();
        EXPECT_EQ(scene->getChildrenCount(), before) << c.call;
    }
}

// Hostile time scales end each frame; a file looping for 1e-30 s gives nil.
TEST_F(SpineLua, LoopsStayBoundedWhateverTheTimeScale)
{
    // A duration this short would need an enormous number of loops in a single frame, so the file
    // is refused when it is loaded.
    root->tmp.write("tiny.json", R"({"bones":[{"name":"root"}],"animations":[{"name":"a","duration":1e-30}]})");
    EXPECT_EQ(eval("sp.SkeletonAnimation:create('tiny.json', 'hero.atlas')"), "nil");
    run("done = 0 a = sp.SkeletonAnimation:create('hero.json', 'hero.atlas') scene:addChild(a) "
        "a:registerSpineEventHandler(function(e) done = done + 1 end, 3) a:setAnimation(0, 'wave', true)");
    // The values are Lua expressions: 0/0 gives NaN, and 1/0 and -1/0 give the infinities. The
    // same node runs through the whole list, so what one scale leaves behind must not upset the
    // next.
    for (const char* scale : {"1e30", "0/0", "1/0", "-1/0", "-1", "256"}) {
        run(std::string("done = 0 a:setTimeScale(") + scale + ")");
        for (int i = 0; i < 3; ++i)
            frame();
        // done counts completions over three frames, so three times the limit per update is the
        // most it may reach. It was reset when the scale was set.
        EXPECT_LE(std::stoi(eval("done")), 3 * spine::SkeletonAnimation::kMaxLoopsPerUpdate) << scale;
    }
}

// Calls the functions of both classes on nodes that were created without usable files, once before
// the nodes enter the scene and once after they have been drawn.
TEST_F(SpineLua, NodesWithoutDataSurviveEveryRow)
{
    for (const char* cls : {"sp.SkeletonRenderer", "sp.SkeletonAnimation", "cc.Node"}) {
        // Fetches the class table from the registry and stores it as a global. cls + 3 skips the
        // prefix, so "sp.SkeletonRenderer" becomes SkeletonRenderer, which the script below loops
        // over.
        lua_pushstring(L, cls);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_setglobal(L, cls + 3);
    }
    // The nodes cover a bare constructor, missing files, broken JSON and create(). sweepNode
    // passes each argument list to each function, leaving out names that begin with a dot or two
    // underscores. pcall swallows ordinary Lua errors, since wrong arguments are expected here;
    // what the sweep looks for is a crash.
    run("nodes = {sp.SkeletonRenderer:new(), sp.SkeletonRenderer:new('no.json', 'no.atlas'), "
        "sp.SkeletonRenderer:new('bad.json', 'hero.atlas', 2), sp.SkeletonRenderer:create()} "
        "args = {{}, {0}, {0, 'wave'}, {0, 'wave', true}, {'wave', 'idle', 1}, {'hero.json', 'hero.atlas'}, "
        "        {'hero.json', 'hero.atlas', 0.5}, {{src = 1, dst = 1}}, {function() end, 3}} "
        "skip = {removeFromParent = true, removeFromParentAndCleanup = true, cleanup = true, release = true, "
        "        removeAllChildren = true, removeAllChildrenWithCleanup = true, onExit = true, onEnter = true} "
        "function sweepNode(n) "
        "  for _, rows in ipairs({SkeletonRenderer, SkeletonAnimation}) do "
        "    for name, fn in pairs(rows) do "
        "      if type(fn) == 'function' and name:sub(1, 1) ~= '.' and name:sub(1, 2) ~= '__' then "
        "        for _, a in ipairs(args) do pcall(fn, n, unpack(a)) end "
        "      end "
        "    end "
        "  end "
        "end "
        "for _, n in ipairs(nodes) do sweepNode(n) end "
        "for _, n in ipairs(nodes) do scene:addChild(n) end");
    // The nodes are in the scene by now, so these frames update and draw them in whatever state
    // the sweep left them.
    for (int i = 0; i < 5; ++i)
        frame();
    // Repeats the sweep on nodes that have been through frames, which is a different state from
    // the first time.
    run("for _, n in ipairs(nodes) do sweepNode(n) end");
    frame();
    EXPECT_EQ(eval("nodes[1]:setSkin('blue')"), "false");
    // One value, though there may be no skeleton: the getter returns nil rather than leaving the
    // caller without a result.
    EXPECT_EQ(eval("select('#', nodes[2]:getSkeleton())"), "1");
    EXPECT_EQ(eval("sp.SkeletonAnimation:create('no.json', 'hero.atlas')"), "nil");
}

} // namespace spinebindings_test
