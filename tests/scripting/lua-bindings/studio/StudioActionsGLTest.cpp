// The first-generation UI actions from Lua: row texts and trial orders,
// and the actions of a GUI file played by name over test-clock frames.

#include "StudioFixture.h"

#include "support/LuaBindingTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace studiotest {

using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::staticCount;

using StudioActions = StudioFixture;

// The Lua globals made by the first run() are shared by the rows below it, and the rows are read
// in order: setters leave their values behind, so mv:getPosition().y is 4 only because the row
// above it set {x = 3, y = 4}. Setters return the object itself, which is what lets one row write
// a value and read it back.
TEST_F(StudioActions, RowsTrialOrdersAndTexts)
{
    // The manager is destroyed before it is fetched, so m is a new one with no actions from any
    // file; the nil lookups and the version number 0 below depend on that. The objects are kept in
    // globals so that later rows can reach the same ones.
    run("ccs.ActionManagerEx:destroyInstance() m = ccs.ActionManagerEx:getInstance() o = ccs.ActionObject:new() "
        "f = ccs.ActionFrame:new() mv = ccs.ActionMoveFrame:new() rot = ccs.ActionRotationFrame:new()");
    // Each pair is a Lua expression and the text its result must give. A static function called
    // with a dot lacks the class table as its first argument, and the count leaves that slot out:
    // 0 values on the stack minus 1 gives the -1 in the expected message. Called with a colon, the
    // count is of the real arguments. The third argument of playActionByName may be nil but not a
    // number, and that mismatch is reported as a count, 3 given for 2. In the same way
    // mv:getAction refuses the plain frame f as its source.
    check({
        {"m == ccs.ActionManagerEx:getInstance()", "true"},
        {"ccs.ActionManagerEx.getInstance()", staticCount("ccs.ActionManagerEx:getInstance", -1, 0)},
        {"ccs.ActionManagerEx.destroyInstance()", staticCount("ccs.ActionManagerEx:destroyInstance", -1, 0)},
        {"ccs.ActionManagerEx.new", "nil"},
        {"m:getActionByName('a.json', 'x')", "nil"},
        {"m:getActionByName('a.json', {})", invalidArgs("studio_ActionManagerEx_getActionByName")},
        {"m:playActionByName('a.json', 'x', 1)", methodCount("ccs.ActionManagerEx:playActionByName", 3, 2)},
        {"m:playActionByName('a.json', 'x', nil)", "nil"},
        {"m:playActionByName('a.json')", methodCount("ccs.ActionManagerEx:playActionByName", 1, 2)},
        {"m:stopActionByName('a.json', 'x')", "nil"},
        {"m:getStudioVersionNumber()", "0"},
        {"m:releaseActions() == m", "true"},
        {"o:play(1)", methodCount("ccs.ActionObject:play", 1, 0)},
        {"o:getName() == ''", "true"},
        {"o:setName('walk'):getName()", "walk"},
        {"o:setLoop(true):getLoop()", "true"},
        {"o:setUnitTime(0.5):getUnitTime()", "0.5"},
        {"o:addActionNode(nil) == o", "true"},
        {"o:removeActionNode(nil) == o", "true"},
        {"o:addActionNode(cc.Node:create())", invalidArgs("studio_ActionObject_addActionNode")},
        {"o:removeActionNode(o)", invalidArgs("studio_ActionObject_removeActionNode")},
        {"ccs.ActionObject:new(1)", methodCount("ccs.ActionObject:ActionObject", 1, 0)},
        // frames: the base builds nothing, the kinds their own actions
        {"f:getAction(1, nil)", "nil"},
        {"f:getAction(1)", "nil"},
        {"f:getAction()", methodCount("ccs.ActionFrame:getAction", 0, 1)},
        {"mv:getAction(1, f)", methodCount("ccs.ActionMoveFrame:getAction", 2, 1)},
        {"tolua.type(mv:setPosition({x = 3, y = 4}):getAction(1))", "cc.MoveTo"},
        {"mv:getPosition().y", "4"},
        {"tolua.type(rot:setRotation(90):getAction(1, ccs.ActionRotationFrame:new()))", "cc.RotateBy"},
        {"tolua.type(rot:getAction(1))", "cc.RotateTo"},
        {"tolua.type(ccs.ActionFadeFrame:new():setOpacity(7):getAction(1))", "cc.FadeTo"},
        {"ccs.ActionFadeFrame:new():setOpacity(7):getOpacity()", "7"},
        {"tolua.type(ccs.ActionTintFrame:new():getAction(1))", "cc.TintTo"},
        {"ccs.ActionTintFrame:new():setColor({r = 1, g = 2, b = 3}):getColor().g", "2"},
        {"ccs.ActionScaleFrame:new():setScaleX(2):getScaleX()", "2"},
        {"f:setFrameTime(2.5):getFrameTime()", "2.5"},
        {"f:setFrameIndex(4):getFrameIndex()", "4"},
        {"f:setEasingType(2):getEasingType()", "2"},
        {"f:setEasingParameter({1, 2}) == f", "true"},
        {"f:setEasingParameter(1)", invalidArgs("studio_ActionFrame_setEasingParameter")},
        {"ccs.ActionMoveFrame:new():getFrameType()", "0"},
        // the base's getAction reaches a kind through its own rows only
        {"ccs.ActionFrame.getAction(mv, 1) ~= nil", "true"},
    });
    // a manager kept across destroyInstance is refused; the next is new
    run("ccs.ActionManagerEx:destroyInstance() m2 = ccs.ActionManagerEx:getInstance()");
    // The Lua value m outlives the C++ manager it stood for, so the method must stop at its self
    // check instead of reaching the destroyed object. A Lua error shows up in the expected text as
    // <error: ...>, which is how a row can demand a failure.
    check({{"m2 == m", "false"},
           {"m:getStudioVersionNumber()",
            "<error: invalid 'self' in function 'lua_veved2er_studio_ActionManagerEx_getStudioVersionNumber'>"}});
}

// New objects used before any init.
TEST_F(StudioActions, NewObjectsBeforeInit)
{
    // The object has no action nodes, so each call has to cope with an empty list. The last play()
    // passes a callback and is left running for the frames that follow. retain() adds a reference
    // that keeps o valid over those frames; the release() at the end of the test gives it back.
    run("o = ccs.ActionObject:new() o:play() o:updateToFrameByTime(1) o:simulationActionUpdate(0.5) o:pause() "
        "o:stop() o:play(cc.CallFunc:create(function() end)) o:retain()");
    // Two frames let anything scheduled by the last play() be updated while the object is still
    // empty.
    frame();
    frame();
    // Without nodes there is no frame to measure, so the total time is 0. A rotation frame given
    // nil as its source builds the same cc.RotateTo as one given no source; only a real source
    // frame turns it into cc.RotateBy.
    check({{"o:getTotalTime()", "0"},
           {"ccs.ActionFrame:new():getAction(1, ccs.ActionFrame:new())", "nil"},
           {"tolua.type(ccs.ActionRotationFrame:new():getAction(1, nil))", "cc.RotateTo"}});
    // stop() comes before release(), so the object is no longer playing when the extra reference
    // goes.
    run("o:stop() o:release()");
}

// A panel with two buttons moved and faded by the file's actions.
const char* const kActionGui =
    R"({"version":"1.6.0.0","designWidth":200,"designHeight":100,"textures":[],
"widgetTree":{"classname":"Panel","name":"root","options":{"name":"root","width":200,"height":100},
 "children":[
  {"classname":"Button","name":"a","options":{"name":"a","actiontag":1,"x":0,"y":0},"children":[]},
  {"classname":"Button","name":"b","options":{"name":"b","actiontag":2,"x":50,"y":50},"children":[]}]},
"animation":{"actionlist":[
  {"name":"walk","loop":false,"unittime":0.1,"actionnodelist":[
    {"ActionTag":1,"actionframelist":[{"frameid":0,"positionx":0,"positiony":0},
                                      {"frameid":10,"positionx":40,"positiony":0}]}]},
  {"name":"fade","loop":false,"unittime":0.1,"actionnodelist":[
    {"ActionTag":2,"actionframelist":[{"frameid":0,"opacity":255},{"frameid":20,"opacity":0}]}]}]}})";

// Both actions run on frame ids times unittime: walk lasts 10 * 0.1 = 1 second and fade 20 * 0.1 =
// 2 seconds. Fade is therefore still under way when walk is near its middle, which lets the test
// stop one by name and watch the other reach its end.
TEST_F(StudioActions, GuiFileActionsPlayAndStopByName)
{
    // The path goes to the script as a Lua global instead of being pasted into the source text, so
    // no character in it needs escaping.
    const std::string path = root->tmp.write("moving.json", kActionGui);
    lua_pushstring(L, path.c_str());
    lua_setglobal(L, "path");
    // Loading the file also hands its action list to the manager, which is why no separate load
    // call appears. The actions are found under the bare file name although the full path was
    // loaded. Each ActionTag in the list picks the widget with the same actiontag: 1 is button a,
    // 2 is button b. The count in done shows how often the callback of walk ran.
    run("tree = ccs.GUIReader:getInstance():widgetFromJsonFile(path) scene:addChild(tree) "
        "a = tree:getChildByName('a') b = tree:getChildByName('b') m = ccs.ActionManagerEx:getInstance() "
        "done = 0 walk = m:playActionByName('moving.json', 'walk', cc.CallFunc:create(function() done = done + 1 end)) "
        "fade = m:playActionByName('moving.json', 'fade')");
    // Playing returns the action object itself, and a lookup by the same two names must give that
    // same object, not a copy.
    check({{"tolua.type(walk)", "ccs.ActionObject"},
           {"walk:getName()", "walk"},
           {"walk:isPlaying()", "true"},
           {"m:getActionByName('moving.json', 'walk') == walk", "true"}});
    // These frames bring walk to somewhere near its middle without ending it.
    for (int i = 0; i < 30; ++i)
        frame();
    // The wide range around the midpoint 20 of the move from 0 to 40 leaves room for the frame in
    // which the action really starts. The callback must not have run yet.
    check({{"a:getPositionX() > 5 and a:getPositionX() < 35", "true"}, {"done", "0"}});
    // The opacity is read in the same script that stops the action, so no frame can pass between
    // the two.
    run("m:stopActionByName('moving.json', 'fade') faded = b:getOpacity()");
    // Enough frames follow for walk to finish, and for fade to change b visibly if it had not been
    // stopped.
    for (int i = 0; i < 60; ++i)
        frame();
    // Walk ends exactly on its last position and calls back once, as it does not loop. The stopped
    // fade keeps b at the value read at the stop: neither set back to 255 nor carried on to 0.
    check({{"a:getPositionX()", "40"},
           {"done", "1"},
           {"fade:isPlaying()", "false"},
           {"faded > 0 and faded < 255", "true"},
           {"b:getOpacity() == faded", "true"}});
}

// Bad input must come back as nil, with no Lua error and no half-built widget.
TEST_F(StudioActions, MalformedGuiFilesGiveNil)
{
    // The texts fail at different depths: nothing to parse, an object cut short, an array at the
    // top, a number where the widget tree should be, and a well-formed tree whose class name is
    // unknown.
    const char* const broken[] = {"", "{", "[1, 2]", "{\"version\":\"1.6.0.0\",\"widgetTree\":5}",
                                  "{\"version\":\"1.6.0.0\",\"widgetTree\":{\"classname\":\"Nothing\"}}"};
    int i = 0;
    for (const char* text : broken) {
        // The counter gives each text its own file, broken0.json to broken4.json, so no text is
        // written over another.
        const std::string path = root->tmp.write("broken" + std::to_string(i++) + ".json", text);
        lua_pushstring(L, path.c_str());
        lua_setglobal(L, "path");
        check({{"ccs.GUIReader:getInstance():widgetFromJsonFile(path)", "nil"}});
    }
}

} // namespace studiotest
