// Row by row: one call, its exact result or error text.

#include "StudioFixture.h"

#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <gtest/gtest.h>

#include <string>

namespace studiotest {

using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

using StudioRows = StudioFixture;

// Evaluates Lua expressions against the bound studio classes and compares each result, or the
// error it raises, with an exact text. A test first runs a chunk that sets up Lua globals, and its
// rows are then evaluated from top to bottom on that same Lua state. Rows may therefore build on
// one another: what one row adds, removes or destroys is what the next one sees, and reordering
// them can change the expected texts. Objects that are read after a frame has run, or that the
// script drops on purpose, are retained first and released at the end of their test.
TEST_F(StudioRows, CountAndConversionTexts)
{
    // The globals give the rows one object of each kind, and `tl` also serves as the wrong `self`
    // when a method is called with a dot.
    run("f = ccs.AlphaFrame:create(); t = ccs.ActionTimeline:create(); tl = ccs.Timeline:create()");
    // The two numbers in a count text are the arguments given, without `self`, and the number
    // wanted. `ccs.AlphaFrame.new()` with a dot passes not even the class, so it reports -1, while
    // `ccs.Timeline:new(1)` reports 1. A right count with a wrong type can end in the same text:
    // `createNode({})` reports 1 given and 1 wanted, and `gotoFrameAndPlay(0, 'x')` reports 2
    // against 4 although a two-argument form exists. `createTimeline({})` differs again by
    // returning no value at all, which `select('#', ...)` shows as 0.
    check({
        {"ccs.AlphaFrame.new()", methodCount("ccs.AlphaFrame:AlphaFrame", -1, 0)},
        {"ccs.ActionTimeline.new()", methodCount("ccs.ActionTimeline:ActionTimeline", -1, 0)},
        {"ccs.Timeline:new(1)", methodCount("ccs.Timeline:Timeline", 1, 0)},
        {"cc.CSLoader:new(1)", methodCount("cc.CSLoader:CSLoader", 1, 0)},
        {"ccs.AlphaFrame:create(1)", staticCount("ccs.AlphaFrame:create", 1, 0)},
        {"ccs.EventFrame:create():init(1)", methodCount("ccs.EventFrame:init", 1, 0)},
        {"f:setAlpha()", methodCount("ccs.AlphaFrame:setAlpha", 0, 1)},
        {"f:setAlpha('x')", invalidArgs("studio_AlphaFrame_setAlpha")},
        {"f:setEasingParams(1)", invalidArgs("studio_Frame_setEasingParams")},
        {"f:setFrameIndex('ten')", invalidArgs("studio_Frame_setFrameIndex")},
        {"t:addAnimationInfo('run')", invalidArgs("studio_ActionTimeline_addAnimationInfo")},
        {"t:gotoFrameAndPlay()", methodCount("ccs.ActionTimeline:gotoFrameAndPlay", 0, 4)},
        {"t:gotoFrameAndPlay(0, 'x')", methodCount("ccs.ActionTimeline:gotoFrameAndPlay", 2, 4)},
        {"t:setLastFrameCallFunc()", methodCount("ccs.ActionTimeline:setLastFrameCallFunc", 0, 1)},
        {"ccs.ActionTimeline.setLastFrameCallFunc(tl, print)", "<error: invalid 'self' in function 'setLastFrameCallFunc'>"},
        {"ccs.AlphaFrame.getAlpha(tl)", "<error: invalid 'self' in function 'lua_veved2er_studio_AlphaFrame_getAlpha'>"},
        {"ccs.ActionTimelineCache:createAction()", staticCount("ccs.ActionTimelineCache:createAction", 0, 1)},
        {"ccs.ActionTimelineCache:createAction('a.png')", "nil"},
        {"ccs.ActionTimelineNode:create(cc.Node:create())", staticCount("ccs.ActionTimelineNode:create", 1, 2)},
        {"ccs.ActionTimelineNode:create(nil, nil):getRoot()", "nil"},
        // the cache's own methods refuse anything but the cache
        {"ccs.ActionTimelineCache:createActionFromContent(1)",
         "<error: invalid 'self' in function 'lua_veved2er_studio_ActionTimelineCache_createActionFromContent'>"},
        // JSON timelines and scenes reach the loaders
        {"ccs.ActionTimelineCache:getInstance():createActionFromContent('r.json', "
         "'{\"action\":{\"duration\":5}}'):getDuration()",
         "5"},
        {"cc.CSLoader:getInstance():loadNodeWithContent("
         "'{\"nodeTree\":{\"classname\":\"Node\",\"options\":{\"tag\":4}}}'):getTag()",
         "4"},
        {"cc.CSLoader:createNode()", overloadedCount("cc.CSLoader:createNode", 0, 1)},
        {"cc.CSLoader:createNode({})", overloadedCount("cc.CSLoader:createNode", 1, 1)},
        {"cc.CSLoader:createNode('a.csb', print, 3)", overloadedCount("cc.CSLoader:createNode", 3, 1)},
        {"cc.CSLoader:createTimeline()", staticCount("cc.CSLoader:createTimeline", 0, 1)},
        {"select('#', cc.CSLoader:createTimeline({}))", "0"},
        {"cc.CSLoader:createNodeWithVisibleSize()", overloadedCount("cc.CSLoader:createNodeWithVisibleSize", 0, 1)},
        {"cc.CSLoader:createNodeWithVisibleSize('x.csb', 1, 2)",
         overloadedCount("cc.CSLoader:createNodeWithVisibleSize", 3, 1)},
        {"cc.CSLoader:createNodeWithVisibleSize('none.csb', print)", "nil"},
        {"cc.CSLoader:getInstance():bindCallback('a', 'b', 1, nil)", invalidArgs("csloader_CSLoader_bindCallback")},
        {"cc.CSLoader:getInstance(1)", staticCount("cc.CSLoader:getInstance", 1, 0)},
    });
}

// Setters return their object, so a row can set a value and read it back in one expression. The
// rows cover both plain values and what happens to input that does not fit the field.
TEST_F(StudioRows, ValuesChainingAndKinds)
{
    // Several rows share this frame. Those that read a value set it first, while the `getTimeline`
    // and `getNode` rows rely on nothing having attached the frame.
    run("a = ccs.AlphaFrame:create()");
    // Numbers wrap to the width of their field: alpha 300 becomes 300 - 256 = 44, and frame index
    // -1 becomes 2^32 - 1 = 4294967295. A non-number among easing parameters is left out and the
    // rest close up, so four entries give three. The event text holds a zero byte before the x, so
    // a copy that stopped at the zero would compare unequal. An inner action frame set to enter by
    // name ignores a start index and keeps 0. `init()` returns the event frame itself, but plain
    // true for the timeline data.
    check({
        {"a:setAlpha(300):getAlpha()", "44"},
        {"a:setAlpha(128):getAlpha()", "128"},
        {"ccs.ScaleFrame:create():setScale(2):getScaleX()", "2"},
        {"ccs.ScaleFrame:create():setScale(2):getScaleY()", "2"},
        {"ccs.RotationSkewFrame:create():setSkewX(3):getSkewX()", "3"},
        {"a:setFrameIndex(-1):getFrameIndex()", "4294967295"},
        {"#a:setEasingParams({}):getEasingParams()", "0"},
        {"table.concat(a:setEasingParams({0.5, 1, 'x', 2}):getEasingParams(), ',')", "0.5,1,2"},
        {"ccs.EventFrame:create():setEvent('hit\\0x'):getEvent() == 'hit\\0x'", "true"},
        {"ccs.EventFrame:new():isEnterWhenPassed()", "false"},
        {"ccs.EventFrame:new():init() and 'self'", "self"},
        {"ccs.EventFrame:new():init():isEnterWhenPassed()", "true"},
        {"ccs.PositionFrame:create():setPosition({x = 3, y = 4}):getY()", "4"},
        {"ccs.ColorFrame:create():setColor({r = 1, g = 2, b = 3}):getColor().b", "3"},
        {"ccs.BlendFuncFrame:create():setBlendFunc({src = 1, dst = 0}):getBlendFunc().dst", "0"},
        {"ccs.AnchorPointFrame:create():getAnchorPoint().x", "0.5"},
        {"ccs.VisibleFrame:create():setVisible(false):isVisible()", "false"},
        {"ccs.ZOrderFrame:create():setZOrder(7):getZOrder()", "7"},
        {"ccs.TextureFrame:create():setTextureName('a.png'):getTextureName()", "a.png"},
        {"ccs.PlayableFrame:create():setPlayableAct('start'):getPlayableAct()", "start"},
        {"ccs.InnerActionFrame:create():setEnterWithName(true):setStartFrameIndex(5):getStartFrameIndex()", "0"},
        {"ccs.InnerActionFrame:create():setEnterWithName(false):setStartFrameIndex(5):getStartFrameIndex()", "5"},
        {"a:getTimeline()", "nil"},
        {"a:getNode()", "nil"},
        {"ccs.ActionTimelineData:create(4):setActionTag(9):getActionTag()", "9"},
        {"ccs.ActionTimelineData:new():init(3)", "true"},
    });

    // clone: the same kind and values in a different object
    run("c = ccs.ColorFrame:create():setColor({r = 10, g = 20, b = 30}):setFrameIndex(6); d = c:clone()");
    // The last row reads the colour and the frame index together, so a clone that lost either one
    // would not print 20,6.
    check({{"tolua.type(d)", "ccs.ColorFrame"},
           {"d == c", "false"},
           {"d:getColor().g .. ',' .. d:getFrameIndex()", "20,6"}});

    // frames of every kind come back as their own class
    run("tl = ccs.Timeline:create(); kinds = {'AlphaFrame', 'AnchorPointFrame', 'BlendFuncFrame', 'ColorFrame', "
        "'EventFrame', 'InnerActionFrame', 'PlayableFrame', 'PositionFrame', 'RotationFrame', 'RotationSkewFrame', "
        "'ScaleFrame', 'SkewFrame', 'TextureFrame', 'VisibleFrame', 'ZOrderFrame'} "
        "for i, k in ipairs(kinds) do tl:addFrame(ccs[k]:create():setFrameIndex(i)) end");
    // A timeline without frames gives an empty table; with nil, the length operator would raise an
    // error instead of giving 0.
    EXPECT_EQ("0", eval("#ccs.Timeline:create():getFrames()"));
    // The loop variable was used as the frame index too, so list position and `kinds` position
    // agree. On a mismatch the function returns the class name it found, which puts the wrong kind
    // into the failure message; otherwise it compares the counts.
    EXPECT_EQ("true", eval("(function() for i, f in ipairs(tl:getFrames()) do if tolua.type(f) ~= 'ccs.' .. kinds[i] "
                           "then return tolua.type(f) end end return #tl:getFrames() == #kinds end)()"));
    // The clone keeps the order, so its third frame is still the third kind. The removal is
    // lasting: 15 frames become 14, and inserting at position 99, past the end, adds nothing, so
    // the count stays at 14.
    check({{"tolua.type(tl:clone():getFrames()[3])", "ccs.BlendFuncFrame"},
           {"tl:clone() == tl", "false"},
           {"tolua.type(tl:getFrames()[1]:getTimeline())", "ccs.Timeline"},
           {"#tl:removeFrame(tl:getFrames()[1]):getFrames()", "14"},
           {"#tl:insertFrame(ccs.AlphaFrame:create(), 99):getFrames()", "14"}});
}

// These rows act as one script on a single action: an animation info is added, read and removed,
// and then a timeline likewise. The info table has exactly three keys, so name, start, end and key
// count join to run, 0, 30 and 3, or `run0303`. An info made from an empty table is stored under
// the empty name with end index 0. The functions that raise 'called' show that registering a
// callback does not run it.
TEST_F(StudioRows, TimelineActionRows)
{
    // The duration matters to the forms without an end index: `gotoFrameAndPlay(5, true)` takes 60
    // as its end. With four arguments the third is the current frame, hence 10,20.
    run("t = ccs.ActionTimeline:create(); t:setDuration(60); t:retain()");
    // each form of gotoFrameAndPlay reaches its own engine overload
    check({
        {"t:gotoFrameAndPlay(5, 20, true):getStartFrame() .. ',' .. t:getEndFrame() .. ',' .. t:getCurrentFrame()",
         "5,20,5"},
        {"t:gotoFrameAndPlay(5, 20, 10, false):getCurrentFrame() .. ',' .. t:getEndFrame()", "10,20"},
        {"t:gotoFrameAndPlay(5, true):getEndFrame() .. ',' .. t:getCurrentFrame()", "60,5"},
        {"t:gotoFrameAndPlay(7):getStartFrame() .. ',' .. tostring(t:isPlaying())", "7,true"},
        {"t:gotoFrameAndPause(3):getCurrentFrame() .. ',' .. tostring(t:isPlaying())", "3,false"},
        {"t:start():isPlaying()", "true"},
        {"t:pause():resume():setTimeSpeed(2):getTimeSpeed()", "2"},
        {"t:init()", "true"},
        {"t:addAnimationInfo({name = 'run', startIndex = 0, endIndex = 30}):IsAnimationInfoExists('run')", "true"},
        {"(function() local c = t:getAnimationInfo('run') local n = 0 for _ in pairs(c) do n = n + 1 end "
         "return c.name .. c.startIndex .. c.endIndex .. n end)()",
         "run0303"},
        {"t:addAnimationInfo({}):getAnimationInfo('').endIndex", "0"},
        {"t:getAnimationInfo('absent')", "nil"},
        {"t:removeAnimationInfo('run'):IsAnimationInfoExists('run')", "false"},
        {"tolua.type(t:addFrameEndCallFunc(10, 'k', function() error('called') end))", "ccs.ActionTimeline"},
        {"tolua.type(t:setAnimationEndCallFunc('', function() error('called') end))", "ccs.ActionTimeline"},
        {"select('#', t:setLastFrameCallFunc(42))", "0"},
        {"tolua.type(t:removeFrameEndCallFunc(10, 'k'):removeFrameEndCallFuncs(10):clearFrameEndCallFuncs())",
         "ccs.ActionTimeline"},
        {"#t:addTimeline(ccs.Timeline:create()):getTimelines()", "1"},
        {"tolua.type(t:getTimelines()[1])", "ccs.Timeline"},
        {"t:getTimelines()[1]:getActionTimeline() == t", "true"},
        {"ccs.Timeline:create():getActionTimeline()", "nil"},
        {"#t:removeTimeline(t:getTimelines()[1]):getTimelines()", "0"},
        {"tolua.type(t:clearLastFrameCallFunc():clearFrameEventCallFunc())", "ccs.ActionTimeline"},
    });
    // Balances the `retain()` made when the action was created.
    run("t:release()");
}

// Compares the shared loader with one made by `new()`, which has its own settings and is not
// affected when the shared one is destroyed.
TEST_F(StudioRows, SingletonsAndLoaderObjects)
{
    // `a` has to be fetched before the destroy row, because the later rows need a handle from
    // before it.
    run("a = cc.CSLoader:getInstance(); own = cc.CSLoader:new()");
    // Both destroy calls return the class table, so they are compared with the class itself. Rows
    // using `a` as a working loader must stay above the loader's destroy row.
    check({
        {"tolua.type(a)", "cc.CSLoader"},
        {"a == cc.CSLoader:getInstance()", "true"},
        {"own == a", "false"},
        {"own:setJsonPath('p/'):getJsonPath()", "p/"},
        {"own:setRecordJsonPath(false):isRecordJsonPath()", "false"},
        {"a:isRecordJsonPath()", "true"},
        {"own:createNodeFromJson('a.json')", "nil"},
        {"own:createNodeWithFlatBuffersFile('missing.csb')", "nil"},
        {"cc.CSLoader:destroyInstance() == cc.CSLoader", "true"},
        // the destroyed loader's userdata is refused, a new one comes next
        {"a:getJsonPath()", "<error: invalid 'self' in function 'lua_veved2er_csloader_CSLoader_getJsonPath'>"},
        {"cc.CSLoader:getInstance() == a", "false"},
        // the JSON load above, not recording, cleared the path
        {"own:getJsonPath()", ""},
        {"ccs.ActionTimelineCache:destroyInstance() == ccs.ActionTimelineCache", "true"},
    });
    // Drops the script's reference to the loader made with `new()` and collects its userdata
    // inside the test.
    run("own = nil; collectgarbage()");
}

// A frame a script keeps outlives what it was given: its node stays alive
// while it holds it, and an event frame never reaches its timeline action
// once that action is gone.
TEST_F(StudioRows, FramesOutliveWhatTheyWereGiven)
{
    // `f` and `tl` are retained because they are used after the frame below. The named node and
    // the action `t` get no `retain()`, so the node can only last through `f`, and the action
    // should end.
    run("f = ccs.PositionFrame:create() f:retain() f:setNode(cc.Node:create():setName('held')) "
        "ev = ccs.EventFrame:create():setFrameIndex(0) tl = ccs.Timeline:create() tl:retain() tl:addFrame(ev) "
        "t = ccs.ActionTimeline:create() t:setDuration(10) t:addTimeline(tl) tl:setNode(cc.Node:create()) "
        "t = nil collectgarbage()");
    // Collecting garbage drops the script's references, but objects from `create()` can still sit
    // in the autorelease pool until the frame ends.
    frame();
    // The event frame is at index 0, so `gotoFrame(0)` lands on it with no action left to report
    // to, and getting the timeline back shows that the step completed. Passing nil to `setNode`
    // ends the frame's hold.
    check({{"f:getNode():getName()", "held"},
           {"tl:getActionTimeline()", "nil"},
           {"tolua.type(tl:gotoFrame(0):stepToFrame(1))", "ccs.Timeline"},
           {"f:setNode(nil):getNode()", "nil"}});
    // One release for each of the two retains above.
    run("f:release() tl:release()");
}

} // namespace studiotest
