// Scenes from converted studio files through the Lua bindings, played by
// the director under the test clock.

#include "StudioFixture.h"

#include "engine/editor-support/studio/format/CsbConverter.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/InnerBounceCsd.h"
#include "support/LogCapture.h"
#include "support/LuaFunctionIds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

namespace studiotest {

// Converts small scene descriptions into binary files in a temporary folder, loads them through
// the Lua loader and reads back positions, opacity, callbacks and log output while frames are
// stepped. The scene below is converted before each test and its path is given to Lua as the
// global `path`; tests needing other content write and convert their own. Callbacks count their
// calls in Lua globals, and the function registry is inspected to see when a callback's id is let
// go. Ids tied to a node or action go only once script references, the scene's hold and the
// autorelease pool have all released it.
const char* const kScene =
    "<GameFile><PropertyGroup Name=\"s\" Type=\"Node\" Version=\"3.10.0.0\"/><Content "
    "ctype=\"GameProjectContent\"><Content>"
    "<Animation Duration=\"10\" Speed=\"1.0\">"
    "<Timeline ActionTag=\"5\" Property=\"Position\">"
    "<PointFrame FrameIndex=\"0\" X=\"0\" Y=\"0\"/><PointFrame FrameIndex=\"10\" X=\"100\" Y=\"0\"/></Timeline>"
    "<Timeline ActionTag=\"6\" Property=\"Alpha\">"
    "<IntFrame FrameIndex=\"0\" Value=\"255\"/><IntFrame FrameIndex=\"10\" Value=\"55\"/></Timeline>"
    "<Timeline ActionTag=\"5\" Property=\"FrameEvent\"><EventFrame FrameIndex=\"5\" Value=\"hit\"/></Timeline>"
    "</Animation>"
    "<AnimationList><AnimationInfo Name=\"walk\" StartIndex=\"2\" EndIndex=\"6\"/></AnimationList>"
    "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>"
    "<AbstractNodeData Name=\"a\" ActionTag=\"5\" ctype=\"SingleNodeObjectData\"/>"
    "<AbstractNodeData Name=\"b\" ActionTag=\"6\" ctype=\"SingleNodeObjectData\"/>"
    "</Children></ObjectData></Content></Content></GameFile>";

// Gives each test the converted scene. In it node `a` (tag 5) moves from x 0 to 100 over frames 0
// to 10, node `b` (tag 6) fades from 255 to 55 over the same frames, an event `hit` sits at frame
// 5, and the clip `walk` covers frames 2 to 6.
class StudioScene : public StudioFixture {
protected:
    void SetUp() override
    {
        // Must come first, since `root` and the Lua state `L` used below belong to the base
        // fixture.
        StudioFixture::SetUp();
        const std::string source = root->tmp.write("scene.csd", kScene);
        path = root->tmp.path() + "/scene.csb";
        // The converter returns an error text, empty on success. A failure here is fatal, so the
        // test body does not run with a missing file.
        ASSERT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(source, path));
        lua_pushstring(L, path.c_str());
        lua_setglobal(L, "path");
    }

    // How many ids of the function registry hold the global's function.
    int idsOf(const char* global)
    {
        return testsupport::idsOfGlobalFunction(L, global);
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }

    // The same path as the Lua global, for tests that read the bytes of the file in C++.
    std::string path;
};

TEST_F(StudioScene, CreateNodeCallsTheFunctionForEveryNode)
{
    // `kept` takes the number of calls right after the load, before the rows below run more loads.
    run("seen = {} f = function(n) seen[#seen + 1] = tolua.type(n) .. ':' .. n:getName() end "
        "node = cc.CSLoader:createNode(path, f) kept = #seen");
    // The function is called for `a` and `b` but not for the root, which gives two calls for three
    // nodes.
    check({{"tolua.type(node)", "cc.Node"},
           {"node:getName()", "root"},
           {"kept", "2"},
           {"table.concat(seen, ' ')", "cc.Node:a cc.Node:b"},
           {"#cc.CSLoader:createNode(path):getChildren()", "2"},
           // the second argument is counted, never called
           {"cc.CSLoader:createNodeWithVisibleSize(path, function() error('called') end):getContentSize().width == "
            "cc.Director:getInstance():getVisibleSize().width",
            "true"}});
    // One id is held for the function while the node lives, however many nodes it was called for.
    EXPECT_EQ(1, idsOf("f"));

    // no node: no call, and the id goes at once
    run("seen = {} g = function() seen[#seen + 1] = 1 end "
        "j = cc.CSLoader:createNode('scene.json', g) m = cc.CSLoader:createNode('missing.csb', g)");
    // Neither name leads to a node, and the empty `seen` shows that the function was not run for
    // them.
    check({{"j", "nil"}, {"m", "nil"}, {"#seen", "0"}});
    EXPECT_EQ(0, idsOf("g"));

    // the node's id goes with the node
    run("node = nil collectgarbage()");
    // The pool may still own a reference to the node after the Lua collection, so it is cleared
    // here instead of waiting for a frame. The check covers the case of no current pool.
    if (veved2d::AutoreleasePool* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
        pool->clear();
    EXPECT_EQ(0, idsOf("f"));
}

TEST_F(StudioScene, AWidgetClassGetsItsTableVerified)
{
    // A sprite renamed "Widget" (6 bytes): its table is not a widget's.
    const std::string source = root->tmp.write(
        "sprite.csd",
        "<GameFile><PropertyGroup Name=\"s\" Type=\"Node\" Version=\"3.10.0.0\"/><Content "
        "ctype=\"GameProjectContent\"><Content><Animation Duration=\"0\" Speed=\"1.0\"/>"
        "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>"
        "<AbstractNodeData Name=\"s\" ctype=\"SpriteObjectData\"><FileData Type=\"Normal\" Path=\"no.png\"/>"
        "</AbstractNodeData></Children></ObjectData></Content></Content></GameFile>");
    const std::string sprite = root->tmp.path() + "/sprite.csb";
    ASSERT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(source, sprite));
    std::string bytes;
    {
        // Binary mode keeps the bytes exact, and the inner scope closes the file before the
        // changed copy is written.
        std::ifstream in(sprite, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Without this name in the file there would be nothing to rename, and `replace` at `npos`
    // would throw, so the search result is asserted first.
    const size_t at = bytes.find("Sprite");
    ASSERT_NE(at, std::string::npos);
    // Both names are six bytes long, so the file keeps its size and the offsets and string lengths
    // stored in it remain valid. The class name is then the one thing that disagrees with the
    // table.
    bytes.replace(at, 6, "Widget");
    lua_pushstring(L, root->tmp.write("widget.csb", bytes).c_str());
    lua_setglobal(L, "renamed");
    // The whole load gives nil, not a root with the bad child left out.
    check({{"cc.CSLoader:createNode(renamed)", "nil"}});
}

// Destroying the loader also ends the timeline cache, so a cache handle taken earlier must be
// refused after either call.
TEST_F(StudioScene, KeptCacheHandlesAreRefusedAfterEitherDestroyRow)
{
    // Each entry is the tail of a method call on the old handle `c`.
    const char* const rows[] = {
        "createActionFromJson('a.json')", "createActionWithFlatBuffersFile(path)",
        "loadAnimationActionWithFlatBuffersFile(path)", "createActionFromContent('a.json', '{}')",
        "purge()", "init()", "loadAnimationActionWithContent('a.json', '{}')",
        "loadAnimationActionWithFile('a.json')", "removeAction('a.json')",
        "createActionWithFlatBuffersForSimulator('a.csd')"};
    for (const char* destroy : {"ccs.ActionTimelineCache:destroyInstance()", "cc.CSLoader:destroyInstance()"}) {
        // Both handles are fetched anew in each pass, because the previous pass has left them
        // refused.
        run(std::string("c = ccs.ActionTimelineCache:getInstance() l = cc.CSLoader:getInstance() ") + destroy);
        // A refused handle raises an error, which `pcall` turns into false.
        for (const char* row : rows)
            check({{std::string("pcall(function() return c:") + row + " end)", "false"}});
        // The loader's own handle is tested only where the loader was the one destroyed.
        if (std::string(destroy).find("CSLoader") != std::string::npos)
            check({{"pcall(function() return l:getJsonPath() end)", "false"}});
        // A new handle works.
        check({{"pcall(function() ccs.ActionTimelineCache:getInstance():purge() end)", "true"}});
    }
}

TEST_F(StudioScene, DestroyingTheLoaderFromANodeCallbackEndsItAfterTheLoad)
{
    // The first call comes while the load is still running, and the second call destroys the
    // loader again.
    run("l = cc.CSLoader:getInstance() calls = 0 "
        "node = cc.CSLoader:createNode(path, function() calls = calls + 1 cc.CSLoader:destroyInstance() end)");
    // Two calls and two children show that the load ran to its end, yet the handle taken before it
    // is refused afterwards. The last row loads through a new loader.
    check({{"calls", "2"},
           {"#node:getChildren()", "2"},
           {"pcall(function() return l:getJsonPath() end)", "false"},
           {"#cc.CSLoader:createNode(path):getChildren()", "2"}});
}

TEST_F(StudioScene, BrokenSceneBytesGiveNil)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Makes sure that half of the file is still a sizeable piece of a scene, not a few bytes.
    ASSERT_GT(bytes.size(), 40u);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(bytes.size(), '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    // The two broken inputs differ in kind: one starts with real scene bytes and breaks off
    // halfway, the other has the full length but no structure.
    const std::string cut = root->tmp.write("cut.csb", bytes.substr(0, bytes.size() / 2));
    const std::string junk = root->tmp.write("junk.csb", noise);
    for (const std::string& file : {cut, junk}) {
        lua_pushstring(L, file.c_str());
        lua_setglobal(L, "broken");
        // The callback raises an error if it runs, since no node may be reported from a file that
        // is turned down.
        check({{"cc.CSLoader:createNode(broken, function() error('called') end)", "nil"},
               {"cc.CSLoader:createNode(broken)", "nil"},
               {"cc.CSLoader:createTimeline(broken)", "nil"}});
    }
}

TEST_F(StudioScene, TimelinesMoveFadeAndEnd)
{
    run("root = cc.CSLoader:createNode(path) scene:addChild(root) "
        "a = root:getChildByName('a') b = root:getChildByName('b') "
        "t = cc.CSLoader:createTimeline(path) root:runAction(t)");
    // The three timelines are the position, alpha and event ones; the event track counts like the
    // others.
    check({{"tolua.type(t)", "ccs.ActionTimeline"},
           {"t:getDuration()", "10"},
           {"#t:getTimelines()", "3"},
           {"t:IsAnimationInfoExists('walk')", "true"},
           {"t:getAnimationInfo('walk').endIndex", "6"}});
    // Returns on the first event frame found. If there were none the function would return
    // nothing, which also differs from `true`.
    EXPECT_EQ("true", eval("(function() for _, tl in ipairs(t:getTimelines()) do for _, f in ipairs(tl:getFrames()) "
                           "do if tolua.type(f) == 'ccs.EventFrame' then return f:getEvent() == 'hit' end end end "
                           "end)()"));
    run("t:gotoFrameAndPause(5)");
    // Values are interpolated linearly. Frame 5 of 10 is halfway: x is 0 + 100 * 0.5 = 50, and
    // opacity is 255 - 200 * 0.5 = 155.
    check({{"a:getPositionX()", "50"}, {"b:getOpacity()", "155"}});
    run("t:gotoFrameAndPause(10)");
    check({{"a:getPositionX()", "100"}, {"b:getOpacity()", "55"}});

    // a played clip stops at its end
    run("t:play('walk', false)");
    // The clip spans four frames, so twelve ticks run well past its end and would show it looping
    // or overrunning.
    frames(12);
    // At frame 6 of 10 x is 60. Adding 0.5 and flooring rounds away small floating-point
    // differences.
    check({{"t:isPlaying()", "false"}, {"t:getCurrentFrame()", "6"}, {"math.floor(a:getPositionX() + 0.5)", "60"}});
}

TEST_F(StudioScene, LastFrameFunctionRunsOnceThroughItsHolder)
{
    // `args` starts at -1 so that a call without arguments, which sets 0, can be told from no call
    // at all.
    run("calls1, calls2, args = 0, 0, -1 "
        "f1 = function() calls1 = calls1 + 1 end "
        "f2 = function(...) calls2 = calls2 + 1 args = select('#', ...) end "
        "root = cc.CSLoader:createNode(path) scene:addChild(root) "
        "t = cc.CSLoader:createTimeline(path) root:runAction(t) "
        "t:setLastFrameCallFunc(f1) t:setLastFrameCallFunc(f2) t:gotoFrameAndPlay(0, 10, false)");
    // Setting `f2` replaces `f1`, whose id is released at once, before anything has played.
    EXPECT_EQ(0, idsOf("f1"));
    EXPECT_EQ(1, idsOf("f2"));
    // Twice the clip's length, so a function called again after the last frame would raise the
    // count above one.
    frames(20);
    check({{"calls1", "0"}, {"calls2", "1"}, {"args", "0"}});
    // The action holds the function, so its id goes only when the action does: the node is
    // removed, the globals are dropped, and the pool is cleared.
    run("root:removeFromParent() root = nil t = nil collectgarbage()");
    if (veved2d::AutoreleasePool* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
        pool->clear();
    frame();
    EXPECT_EQ(0, idsOf("f2"));
}

TEST_F(StudioScene, TimelineBuiltInLuaDrivesANode)
{
    // The timeline is tied to its node directly with `setNode`, with no scene file to match them
    // by tag.
    run("n = cc.Node:create() scene:addChild(n) "
        "tl = ccs.Timeline:create() "
        "tl:addFrame(ccs.PositionFrame:create():setFrameIndex(0):setPosition({x = 0, y = 0})) "
        "tl:addFrame(ccs.PositionFrame:create():setFrameIndex(10):setPosition({x = 40, y = 20})) "
        "tl:setNode(n) "
        "t = ccs.ActionTimeline:create() t:setDuration(10) t:addTimeline(tl) n:runAction(t) "
        "t:gotoFrameAndPause(5)");
    // Halfway between (0, 0) and (40, 20) is (20, 10).
    check({{"n:getPositionX() .. ',' .. n:getPositionY()", "20,10"}, {"tl:getNode() == n", "true"}});
    // No end is given, so play runs to the duration of 10, which the twelve ticks below cover.
    run("t:gotoFrameAndPlay(0, false)");
    frames(12);
    check({{"math.floor(n:getPositionX() + 0.5)", "40"}});
}

// An event frame alone at 15 of 20: a handler pausing on its own frame is
// not called again from inside; each pause or play from outside delivers it.
TEST_F(StudioScene, AHandlerJumpingOntoItsOwnEventFrameRunsOncePerJump)
{
    const std::string source = root->tmp.write(
        "event.csd", "<GameFile><PropertyGroup Name=\"e\" Type=\"Node\" Version=\"3.10.0.0\"/><Content "
                     "ctype=\"GameProjectContent\"><Content><Animation Duration=\"20\" Speed=\"1.0\">"
                     "<Timeline ActionTag=\"5\" Property=\"FrameEvent\"><EventFrame FrameIndex=\"15\" Value=\"hit\"/>"
                     "</Timeline></Animation><ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>"
                     "<AbstractNodeData Name=\"a\" ActionTag=\"5\" ctype=\"SingleNodeObjectData\"/>"
                     "</Children></ObjectData></Content></Content></GameFile>");
    const std::string file = root->tmp.path() + "/event.csb";
    ASSERT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(source, file));
    lua_pushstring(L, file.c_str());
    lua_setglobal(L, "eventFile");
    // The handler pauses on the index of the frame it was given, so it jumps to 15 while the event
    // at 15 is being delivered.
    run("got = 0 root = cc.CSLoader:createNode(eventFile) scene:addChild(root) "
        "t = cc.CSLoader:createTimeline(eventFile) root:runAction(t) "
        "t:setFrameEventCallFunc(function(fr) got = got + 1 t:gotoFrameAndPause(fr:getFrameIndex()) end) "
        "t:gotoFrameAndPlay(0, 20, false)");
    frames(20);
    // Twenty ticks would have reached the end, but the handler's pause holds the action at 15. A
    // nested delivery would have made the count higher than one.
    check({{"got", "1"}, {"t:getCurrentFrame()", "15"}, {"t:isPlaying()", "false"}});
    // Two pauses from outside the handler add one call each: 1 + 2 = 3.
    run("t:gotoFrameAndPause(15) t:gotoFrameAndPause(15)");
    check({{"got", "3"}});
    // Playing from 15 delivers the event once more, and the handler's pause stops the play again.
    run("t:gotoFrameAndPlay(15, 20, false)");
    check({{"got", "4"}, {"t:isPlaying()", "false"}});
}

// Event frames at 2, 3 and 4 passed in one step; each handler removes its
// own frame, which only the timeline holds.
TEST_F(StudioScene, AFrameEventHandlerMayRemoveItsFrameDuringAStep)
{
    // At speed 4 one tick covers four frames, so a step from 0 to 4 passes the events at 2, 3 and
    // 4 together. The loop keeps no reference to the frames, so `removeFrame` drops the timeline's
    // hold on a frame whose handler is still running.
    run("got = {} n = cc.Node:create() scene:addChild(n) tl = ccs.Timeline:create() "
        "for i = 2, 4 do local f = ccs.EventFrame:create() f:setFrameIndex(i) f:setEvent('e' .. i) tl:addFrame(f) end "
        "t = ccs.ActionTimeline:create() t:setDuration(10) t:addTimeline(tl) n:runAction(t) "
        "t:setFrameEventCallFunc(function(fr) got[#got + 1] = fr:getEvent() tl:removeFrame(fr) end) "
        "t:gotoFrameAndPlay(0, 10, false) t:setTimeSpeed(4)");
    frames(3);
    check({{"table.concat(got, ',')", "e2,e3,e4"}, {"#tl:getFrames()", "0"}});
}

// Event frames at 2, 3 and 4 stepped one frame a tick under runAction; the
// handler removes its own frame, or the first one removes the next.
TEST_F(StudioScene, FrameEventHandlersMayEditTheListOneFrameATick)
{
    // Here `expression` holds the statement placed inside the handler. In the second row the
    // handler for 2 removes the frame at 3, so `e3` is not delivered, while `e4` must still arrive
    // at its own index.
    const testsupport::LuaCase rows[] = {
        {"tl:removeFrame(fr)", "e2@2,e3@3,e4@4"},
        {"if fr == fs[1] then tl:removeFrame(fs[2]) end", "e2@2,e4@4"},
    };
    for (const testsupport::LuaCase& row : rows) {
        SCOPED_TRACE(row.expression);
        // Each entry records the action's current frame after the @, so an event delivered a tick
        // early or late shows up. Unlike in the previous test, `fs` keeps the frames alive, and
        // the second row needs it to reach its neighbour.
        run("got = {} fs = {} n = cc.Node:create() scene:addChild(n) tl = ccs.Timeline:create() "
            "for i = 2, 4 do local f = ccs.EventFrame:create() f:setFrameIndex(i) f:setEvent('e' .. i) "
            "tl:addFrame(f) fs[#fs + 1] = f end "
            "t = ccs.ActionTimeline:create() t:setDuration(10) t:addTimeline(tl) n:runAction(t) "
            "t:setFrameEventCallFunc(function(fr) got[#got + 1] = fr:getEvent() .. '@' .. t:getCurrentFrame() " +
            row.expression + " end) t:gotoFrameAndPlay(0, 10, false)");
        frames(12);
        check({{"table.concat(got, ',')", row.expected}});
        // The handler writes to globals that the next row reuses, so an action left running would
        // add its events to that row's list.
        run("n:removeFromParent() n, t, tl, fs = nil, nil, nil, nil collectgarbage()");
    }
}

// Inner-action frames at 0 and 10 jumping the root's own action to each
// other: from the converter's file and built in Lua in the three kinds, the
// play call returns with one log line, and ten seconds of play add none.
TEST_F(StudioScene, InnerActionFramesJumpingToEachOtherEndWithOneLine)
{
    const std::string source = root->tmp.write("bounce.csd", testsupport::innerBounceCsd());
    const std::string file = root->tmp.path() + "/bounce.csb";
    ASSERT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(source, file));
    lua_pushstring(L, file.c_str());
    lua_setglobal(L, "bounce");
    // The log is captured around the play call alone; the frames stepped later are captured
    // separately.
    std::string out = testsupport::logOf([&] {
        run("b = cc.CSLoader:createNode(bounce) scene:addChild(b) t = cc.CSLoader:createTimeline(bounce) "
            "b:runAction(t) t:gotoFrameAndPlay(0, false)");
    });
    EXPECT_EQ(testsupport::lineCount(out), 1) << out;
    // The exchange of jumps ends with the action stopped on frame 0, where play began.
    check({{"#t:getTimelines()", "1"}, {"t:getCurrentFrame()", "0"}, {"t:isPlaying()", "false"}});
    // Removed before the next part, which expects an empty log over many frames and must not have
    // this action still running.
    run("b:removeFromParent() b, t = nil, nil");

    // `type` is the number passed to `setInnerActionType`, kept as text because it is pasted into
    // the Lua chunk; `playing` is the expected state after the play call.
    struct Kind {
        const char* type;
        const char* playing;
    };
    for (const Kind& kind : {Kind{"2", "false"}, Kind{"1", "true"}, Kind{"0", "true"}}) {
        SCOPED_TRACE(kind.type);
        // The helper fills start, end and single index alike, so one chunk serves all three kinds.
        // `frame(0, 10)` targets 10 with end 20, and `frame(10, 0)` targets 0 with end 10, both
        // within the duration of 20.
        run(std::string("n = cc.Node:create() scene:addChild(n) tl = ccs.Timeline:create() "
                        "local function frame(at, to) local f = ccs.InnerActionFrame:create() "
                        "f:setFrameIndex(at) f:setInnerActionType(") +
            kind.type +
            ") f:setStartFrameIndex(to) f:setEndFrameIndex(to + 10) f:setSingleFrameIndex(to) "
            "tl:addFrame(f) end frame(0, 10) frame(10, 0) "
            "t = ccs.ActionTimeline:create() t:setDuration(20) t:addTimeline(tl) tl:setNode(n) n:runAction(t)");
        out = testsupport::logOf([&] { run("t:gotoFrameAndPlay(0, false)"); });
        EXPECT_EQ(testsupport::lineCount(out), 1) << out;
        check({{"t:getCurrentFrame()", "0"}, {"t:isPlaying()", kind.playing}});
        // The 600 ticks are the ten seconds at 60 a second. An empty log means that later passes
        // over the two frames do not report the same loop again.
        EXPECT_EQ(testsupport::logOf([&] { frames(600); }), "");
        run("n:removeFromParent() n, t, tl = nil, nil, nil");
    }
}

} // namespace studiotest

