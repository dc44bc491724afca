/*
 * Drives the director and the mouse event through their Lua methods and compares the results,
 * error texts included, with expected strings. The fixture keeps the director in the Lua global d,
 * and several tests set a value from Lua and read it back through the C++ director pointer. Rows
 * of one check share the Lua state and the director, so a later row may depend on what an earlier
 * one set, and reordering them can change results. The scene tests go on to run whole frames and
 * look at what Lua callbacks did inside them.
 */
#include "engine/base/events/EventMouse.h"
#include "engine/scene2d/nodes/Scene.h"
#include "support/LogCapture.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace directorbindings_test {

using namespace veved2d;

using testsupport::invalidArgs;
using testsupport::methodCount;

// Lua text of a 16-number array: first, first + 1, ...
std::string matrix(int first, int length = 16)
{
    // The length can differ from 16 so that tests can build arrays of a refused size: matrix(1, 3)
    // gives "{1,2,3}".
    std::string t = "{";
    // The elements are whole numbers, so the text has no decimals, and the last one gets no comma.
    for (int i = 0; i < length; ++i)
        t += std::to_string(first + i) + (i + 1 < length ? "," : "");
    return t + "}";
}

// A window, its director as the global d, and the Lua engine.
class DirectorBindings : public testsupport::LuaEngineFixture<> {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the chunk below needs a live Lua state and
        // director. The joined function turns a returned matrix table into one comparable string.
        LuaEngineFixture::SetUp();
        run("d = cc.Director:getInstance()\n"
            "function joined(t) return table.concat(t, ',') end");
    }
};

// Covers the renamed end method and the accepted and refused forms of mainLoop.
TEST_F(DirectorBindings, EndToLuaAndMainLoopForms)
{
    // Taken before the rows, since two of them run a frame.
    const unsigned frames = director->getTotalFrames();
    // The word end is reserved in Lua, so the method is reached as endToLua and neither the object
    // nor the class table has an 'end' entry, yet its error text still names cc.Director:end. One
    // number is a valid argument for mainLoop, but a string in its place falls through to the
    // wrong-count text, which names 0 as the expected count.
    check({
        {"tolua.type(d) .. ' ' .. tostring(d == cc.Director:getInstance())", "cc.Director true"},
        {"d['end']", "nil"},
        {"rawget(debug.getregistry()['cc.Director'], 'end')", "nil"},
        {"d:endToLua(1)", methodCount("cc.Director:end", 1, 0)},
        {"d:mainLoop(0.25) == d and d:getDeltaTime()", "0.25"},
        {"d:mainLoop() == d", "true"},
        {"d:mainLoop('x')", methodCount("cc.Director:mainLoop", 1, 0)},
        {"d:mainLoop(1, 2)", methodCount("cc.Director:mainLoop", 2, 0)},
        {"cc.Director:getInstance(1)",
         "<error: cc.Director:getInstance has wrong number of arguments: 1, was expecting 0\n >"},
        {"d.new", "nil"},
    });
    // Only mainLoop(0.25) and mainLoop() ran a frame; the calls with 'x' and with two arguments
    // were refused before stepping anything.
    EXPECT_EQ(frames + 2, director->getTotalFrames());
}

// Matrices cross as flat tables of exactly 16 numbers; 15, 17 or none are refused as invalid
// arguments.
TEST_F(DirectorBindings, MatrixRowsRoundTripSixteenNumbers)
{
    // The rows build on each other. Stack 2 gets 20, 21, ... so element 16 reads 20 + 15 = 35; the
    // push saves that matrix, the identity on top makes element 2 read 0, and the pop brings back
    // 20 as element 1.
    check({
        {"d:loadMatrix(0, " + matrix(1) + ") == d and joined(d:getMatrix(0))", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
        // any other type reads the model-view stack
        {"joined(d:getMatrix(5))", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
        {"d:loadMatrix(0, " + matrix(1, 15) + ")", invalidArgs("Director_loadMatrix")},
        {"d:loadMatrix(0, " + matrix(1, 17) + ")", invalidArgs("Director_loadMatrix")},
        {"d:multiplyMatrix(0, {})", invalidArgs("Director_multiplyMatrix")},
        {"d:loadMatrix(0)", methodCount("cc.Director:loadMatrix", 1, 2)},
        {"d:loadMatrix(2, " + matrix(20) + ") and d:getMatrix(2)[16]", "35"},
        {"d:pushMatrix(2):loadIdentityMatrix(2):getMatrix(2)[2]", "0"},
        {"d:popMatrix(2):getMatrix(2)[1]", "20"},
        {"d:getMatrix('x')", "<error: invalid arguments in function 'lua_veved2er_Director_getMatrix'>"},
        // a non-number element reads 0
        {"d:loadMatrix(0, {'a',2,3,4,5,6,7,8,9,10,11,12,13,14,15,16}) and d:getMatrix(0)[1]", "0"},
    });
    // the first projection stack is the projection type's
    run("d:loadProjectionMatrix(" + matrix(40) + ", 0)");
    // matrix(40) runs from 40 to 55, so the first and last elements show that the whole array
    // arrived through the other accessor.
    EXPECT_EQ("40 55", eval("d:getMatrix(1)[1] .. ' ' .. d:getMatrix(1)[16]"));
    // The C++ side reads stack 0 directly, which ties matrix type 1 in Lua to the same storage.
    EXPECT_EQ(40.0f, director->getProjectionMatrix(0).m[0]);
    EXPECT_EQ("<error: invalid arguments in function 'lua_veved2er_Director_loadProjectionMatrix'>",
              eval("d:loadProjectionMatrix(" + matrix(1, 3) + ", 0)"));
}

// Indices at or above the count of projection stacks: ignored, one log line.
TEST_F(DirectorBindings, ProjectionStackIndicesOutOfRange)
{
    // Two stacks make 0 and 1 the valid indices. Stack 1 starts with m[0] = 1 and m[1] = 2, the
    // values that the checks below rely on.
    run("d:initProjectionMatrixStack(2) d:loadProjectionMatrix(" + matrix(1) + ", 1)");
    ASSERT_EQ(2u, director->getProjectionMatrixStackSize());
    EXPECT_EQ(1.0f, director->getProjectionMatrix(1).m[0]);
    // Index 2 is the first one past the end, and 4294967295 is the largest 32-bit unsigned value,
    // where a bound check that added 1 in 32 bits would wrap to 0.
    for (const char* call :
         {"d:pushProjectionMatrix(2)", "d:popProjectionMatrix(7)", "d:loadProjectionIdentityMatrix(2)",
          "d:loadProjectionMatrix({0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0}, 2)",
          "d:multiplyProjectionMatrix({0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0}, 4294967295)"}) {
        // An ignored call still returns the director, so chained calls go on working, and it logs
        // exactly one line.
        const std::string log = testsupport::logOf([&] { EXPECT_EQ("true", eval(std::string(call) + " == d")) << call; });
        EXPECT_EQ(1, testsupport::lineCount(log)) << call << ": " << log;
    }
    // None of the ignored calls may have reached the valid stack or changed the number of stacks.
    EXPECT_EQ(1.0f, director->getProjectionMatrix(1).m[0]);
    EXPECT_EQ(2u, director->getProjectionMatrixStackSize());
    // in range: stack 1 pushed, changed, popped back
    run("d:pushProjectionMatrix(1) d:loadProjectionIdentityMatrix(1)");
    // Element 1 is the one to look at here: it was 2 and is 0 in an identity, while m[0] is 1 in
    // both.
    EXPECT_EQ(0.0f, director->getProjectionMatrix(1).m[1]);
    // Multiplying the identity by matrix(2) puts 2 in m[0], so reading 1 afterwards proves that
    // the pop restored the saved matrix.
    run("d:multiplyProjectionMatrix(" + matrix(2) + ", 1) d:popProjectionMatrix(1)");
    EXPECT_EQ(1.0f, director->getProjectionMatrix(1).m[0]);
    EXPECT_EQ("<error: invalid arguments in function 'lua_veved2er_Director_pushProjectionMatrix'>",
              eval("d:pushProjectionMatrix('one')"));
}

// Covers scene changes with nil, the shared services, size and coordinate conversion, and the
// chained setters.
TEST_F(DirectorBindings, ScenesAndServices)
{
    ASSERT_EQ(nullptr, director->getRunningScene());
    // Kept so that a later row can tell that setScheduler(nil) left the very same scheduler in
    // place.
    run("s = d:getScheduler()");
    // The window is 160x120, so convertToGL turns y = 0 into 120, and going there and back returns
    // 30. A colour table without a leaves alpha at 0. A nil scene is accepted and does nothing,
    // while a string or a plain node is refused.
    check({
        {"d:getRunningScene()", "nil"},
        {"d:runWithScene(nil) == d and d:pushScene(nil) == d and d:replaceScene(nil) == d", "true"},
        {"d:getRunningScene()", "nil"},
        {"d:pushScene('x')", invalidArgs("Director_pushScene")},
        {"d:runWithScene(cc.Node:create())", invalidArgs("Director_runWithScene")},
        {"tolua.type(d:getEventDispatcher()) .. ' ' .. tolua.type(d:getScheduler()) .. ' ' .. "
         "tolua.type(d:getActionManager()) .. ' ' .. tolua.type(d:getTextureCache())",
         "cc.EventDispatcher cc.Scheduler cc.ActionManager cc.TextureCache"},
        {"d:getOpenGLView() ~= nil and d:getNotificationNode() == nil", "true"},
        // the frame loop needs these: nil is refused
        {"d:setScheduler(nil):setActionManager(nil):setEventDispatcher(nil) == d", "true"},
        {"d:getScheduler() == s and d:getActionManager() ~= nil and d:getEventDispatcher() ~= nil", "true"},
        {"d:setScheduler(cc.Node:create())", invalidArgs("Director_setScheduler")},
        {"d:getWinSize().width .. 'x' .. d:getWinSize().height", "160x120"},
        {"d:getVisibleSize().width .. ' ' .. d:getVisibleOrigin().x .. ' ' .. d:getSafeAreaRect().width", "160 0 160"},
        {"d:setClearColor({r = 0.5, g = 0.25}) == d and d:getClearColor().g .. ' ' .. d:getClearColor().a", "0.25 0"},
        {"string.format('%.0f %.0f', d:convertToGL({x = 10, y = 0}).y, d:convertToUI(d:convertToGL({x = 10, y = 30})).y)",
         "120 30"},
        {"d:setAnimationInterval(0.5):getAnimationInterval()", "0.5"},
        {"d:setDisplayStats(true):isDisplayStats() and not d:setDisplayStats(false):isDisplayStats()", "true"},
        {"d:setNextDeltaTimeZero(true):isNextDeltaTimeZero() and d:isValid() and not d:isPaused()", "true"},
        {"d:pause():isPaused() and not d:resume():isPaused()", "true"},
        {"d:setProjection(0) == d and d:getZEye() > 0", "true"},
        {"d:setAnimationInterval('fast')", invalidArgs("Director_setAnimationInterval")},
    });
    run("scene = cc.Scene:create() d:runWithScene(scene) d:mainLoop(0)");
    EXPECT_EQ("true", eval("d:getRunningScene() == scene and tolua.type(d:getRunningScene()) == 'cc.Scene'"));
    // With a scene running, replacing it by nil must leave it running even after another frame.
    EXPECT_EQ("true", eval("d:replaceScene(nil) == d and d:mainLoop(0) and d:getRunningScene() == scene"));
    // A call-func action and a cleanup run by the frame keep the calling row's result.
    run("fired = 0 n = cc.Node:create() scene:addChild(n) "
        "n:runAction(cc.CallFunc:create(function() fired = fired + 1 end))");
    // Lua evaluates the operands from left to right, so fired is read after the frame and already
    // counts the action.
    EXPECT_EQ("true 1", eval("tostring(d:mainLoop(0.1) == d) .. ' ' .. fired"));
}

// A frame asked for inside a frame, from a call-func of a running sequence
// and from a scheduled function, is refused with a log line: it would step
// the sequence that runs it and empty the pool under what its caller made.
TEST_F(DirectorBindings, AFrameInsideAFrameIsRefused)
{
    // The scheduled function removes its own entry first, so it asks for a nested frame just once.
    // The node it makes has no parent until after that request, so only a refused frame leaves it
    // alive for setTag and addChild.
    run("scene = cc.Scene:create() d:runWithScene(scene) d:mainLoop(0)\n"
        "steps, after = 0, 0\n"
        "n = cc.Node:create() scene:addChild(n)\n"
        "n:runAction(cc.Sequence:create(cc.CallFunc:create(function() d:mainLoop() steps = steps + 1 end),\n"
        "    cc.DelayTime:create(0.05), cc.CallFunc:create(function() after = after + 1 end)))\n"
        "entry = d:getScheduler():scheduleScriptFunc(function()\n"
        "    d:getScheduler():unscheduleScriptEntry(entry)\n"
        "    local made = cc.Node:create() d:mainLoop(0.5) made:setTag(7) n:addChild(made)\n"
        "end, 0, false)");
    // Refused frames must not count, so the two outer calls add exactly 2.
    const unsigned frames = director->getTotalFrames();
    const std::string log = testsupport::logOf([&] { run("d:mainLoop(0.1) d:mainLoop(0.1)"); });
    EXPECT_EQ(frames + 2, director->getTotalFrames());
    int refusals = 0;
    // Each search starts one character past the last hit. Two refusals are expected, one from the
    // sequence and one from the scheduled function.
    for (size_t at = log.find("a frame is running"); at != std::string::npos; at = log.find("a frame is running", at + 1))
        ++refusals;
    EXPECT_EQ(2, refusals) << log;
    // One pass through each call-func shows that the sequence was not stepped twice, and the
    // single child with tag 7 shows that the new node survived.
    EXPECT_EQ("1 1 1 7", eval("steps .. ' ' .. after .. ' ' .. n:getChildrenCount() .. ' ' .. n:getChildren()[1]:getTag()"));
}

// Locations are the stored GL coordinates, after repeated moves.
TEST_F(DirectorBindings, EventMouseLocations)
{
    // The stored points are GL coordinates already: no mirroring.
    run("m = cc.EventMouse:new(2) m:setCursorPosition(10, 20) m:setCursorPosition(30, 40) "
        "m:setCursorPosition(35, 50)");
    // Reads both coordinates of any point getter as one "x,y" string.
    auto xy = [this](const std::string& getter) {
        return eval("string.format('%d,%d', m:" + getter + "().x, m:" + getter + "().y)");
    };
    // Three moves tell the getters apart: the start stays at the first point, the previous one is
    // the second, and the delta is 35 - 30 = 5 and 50 - 40 = 10.
    EXPECT_EQ("35,50", xy("getLocation"));
    EXPECT_EQ("30,40", xy("getPreviousLocation"));
    EXPECT_EQ("10,20", xy("getStartLocation"));
    EXPECT_EQ("5,10", xy("getDelta"));
    // In a window 120 high a mirrored y would read 120 - 40 = 80 here, not 40.
    EXPECT_EQ("30,40", xy("getPreviousLocationInView"));
}

} // namespace directorbindings_test
