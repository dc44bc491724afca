/*
 * Checks the Lua bindings of the engine's action classes by running small Lua chunks and comparing
 * their results, or their error messages, as text. The fixture puts the action manager and a few
 * helpers into Lua globals. Simple rows go through valueOf, which evaluates one chunk at once,
 * while rows about motion go through afterRunning, which runs a setup chunk, steps frames and then
 * evaluates a result chunk. Rows of one test share the Lua globals and the director's action
 * manager, so the order of rows matters and tests clear leftover actions where counts depend on
 * it.
 */
#include "support/ManualBindingsHost.h"

#include "engine/scene2d/actions/SplineActions.h"
#include "support/LuaChunks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ccactions_test {

// The comparison is on text alone, so nil is "nil" and the number 4 and the string '4' look the
// same. Both members are bare pointers that suit string literals; a table whose texts are built at
// run time needs std::string members instead, as the temporaries would be gone before the loop
// reads them.
struct Case {
    const char* code;     // a chunk that returns the value
    const char* expected; // its tostring, or "<error: text>"
};

// Lua sees the director's action manager as "am"; start(action [, node])
// runs an action unpaused on a fresh node (or the given one).
class CcActions : public manualtest::ManualBindingsHost {
protected:
    // The base fixture goes first because run needs the host it prepares. A failed ASSERT here
    // makes gtest skip the test body, so no test runs without these helpers, though TearDown is
    // still called.
    void SetUp() override
    {
        ManualBindingsHost::SetUp();
        // The names are global on purpose, because each chunk is compiled separately and could not
        // see another chunk's locals. In v, %g drops trailing zeros, so 10.0 gives "10" and v(1,
        // 2.5) gives "1,2.5"; ipairs stops at the first nil, so a nil argument cuts the list
        // short. The size table serves as the grid size of the grid actions.
        ASSERT_EQ(0, run("am = cc.Director:getInstance():getActionManager()\n"
                         "function start(a, n) n = n or cc.Node:create() am:addAction(a, n, false) return n end\n"
                         "function v(...) local t = {} for i, x in ipairs({...}) do t[i] = string.format('%g', x) end "
                         "return table.concat(t, ',') end\n"
                         "size = {width = 2, height = 2}"));
    }
    void TearDown() override
    {
        // The actions are dropped before the base teardown, since run still needs the Lua state.
        // The manager comes from the shared director, so what is left on it is not tied to this
        // fixture object.
        run("am:removeAllActions()");
        ManualBindingsHost::TearDown();
    }

    // Wrapping the body in a function lets a row declare locals and run several statements before
    // its return. For example "return n:isVisible()" becomes "return tostring((function() return
    // n:isVisible() end)())". Only the first returned value counts, and a body that returns
    // nothing at all ends as an error from tostring, not as "nil".
    std::string valueOf(const std::string& body)
    {
        std::string result;
        const std::string chunk = "return tostring((function() " + body + " end)())";
        // Loading and calling both leave their message on top of the stack when they fail, so one
        // branch serves syntax errors and runtime errors. The call is only reached when loading
        // gave 0.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            result = std::string("<error: ") + lua_tostring(L, -1) + ">";
        else
            result = lua_tostring(L, -1);
        // Clearing the stack has to wait until the text is copied into result, because the pointer
        // from lua_tostring is only good while its value is on the stack. It empties the whole
        // stack, so a caller must not keep values there across this call.
        lua_settop(L, 0);
        return result;
    }

    // Taking the array by reference lets the compiler deduce N, so a table can grow without a
    // count to update. EXPECT is used rather than ASSERT, so one failing row does not hide the
    // rest, and the printed chunk tells which row it was.
    template <size_t N>
    void expectCases(const Case (&cases)[N])
    {
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, valueOf(c.code)) << c.code;
    }

    // Starts what the chunk set up, then lets the seconds pass in quarters.
    std::string afterRunning(const std::string& setup, float seconds, const std::string& result)
    {
        // An empty string means that the chunk ran. A failing setup is returned in the same
        // "<error: ...>" shape as valueOf uses, so it shows up as a mismatch in the row's
        // comparison, and no frame is run for it.
        const std::string error = testsupport::runLua(L, setup);
        if (!error.empty())
            return "<error: " + error + ">";
        // This frame adds no time but lets the action manager take up the new actions before the
        // clock counts. Rows with 0 seconds get this frame only, which is enough for instant
        // actions such as Place, Show and Hide.
        frame(0.0f);
        // A quarter is exact in binary, so t gathers no rounding error and 1 second is exactly
        // four frames. Other lengths round up to the next quarter: 0.3 would run two frames, or
        // 0.5 seconds.
        for (float t = 0.0f; t < seconds; t += 0.25f)
            frame(0.25f);
        // The result is read while the actions are still registered, and only then is the manager
        // emptied so that the next row starts without them. Globals such as n, a and s stay until
        // a later row assigns them again.
        const std::string value = valueOf(result);
        run("am:removeAllActions()");
        return value;
    }
};

// The three count helpers differ only in how the text ends, and the tests compare that whitespace
// exactly. Here the binding's message ends in a space and a newline; the closing bracket is added
// by valueOf.
std::string methodCount(const std::string& context, int argc, int expected)
{
    return "<error: " + context + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting "
           + std::to_string(expected) + " \n>";
}
// In this form the newline comes before the space, the reverse of methodCount. Swapping the two
// helpers in a row therefore fails even when context and counts are right.
std::string staticCount(const std::string& context, int argc, int expected)
{
    return "<error: " + context + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting "
           + std::to_string(expected) + "\n >";
}
// This form has no whitespace at the end of the message. It is used for create functions that
// accept several argument forms.
std::string overloadCount(const std::string& context, int argc, int expected)
{
    return "<error: " + context + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting "
           + std::to_string(expected) + ">";
}
// The name joins class and method with an underscore, as in "Follow_create", unlike the
// "cc.Follow:create" contexts of the count helpers.
std::string invalid(const std::string& cName)
{
    return "<error: invalid arguments in function 'lua_veved2er_" + cName + "'>";
}

TEST_F(CcActions, WrongCallsNameTheirContextAndExpectedCount)
{
    // Two points give the spline valid data, so the row that calls initWithDuration on it tests
    // the rejected table argument and not an empty object.
    auto* points = veved2d::PointArray::createWithCapacity(2);
    points->addPoint(veved2d::Vec2(0, 0));
    points->addPoint(veved2d::Vec2(1, 1));
    // The object is made in C++ and published under its Lua class name, which lets the rows call
    // methods on it as on one created from Lua.
    setGlobal("catmull", veved2d::CatmullRomTo::create(1.0f, points), "cc.CatmullRomTo");
    // The rows below use both globals: n as a valid node where another argument is the wrong one,
    // and move as a valid action.
    ASSERT_EQ(0, run("n = cc.Node:create() move = cc.MoveBy:create(1, {x = 1, y = 0})"));
    // The members own their text because the helpers return temporary strings. The counts leave
    // out the class or object before the colon: cc.Hide.create() is called with a dot, passes
    // nothing at all, and is reported as 0 - 1 = -1.
    const struct {
        std::string code;
        // The expected count in a message need not differ from the count given.
        // cc.MoveTo:create(1, 5) has two arguments, but 5 fits no form, so the text says 2 was
        // given and 2 expected. Likewise RemoveSelf:create names 0 although it also takes one
        // boolean. These numbers are fixed parts of the messages, not a list of the accepted
        // forms.
        std::string expected;
    } cases[] = {
        {"return cc.Hide:create(1)", staticCount("cc.Hide:create", 1, 0)},
        {"return cc.Hide.create()", staticCount("cc.Hide:create", -1, 0)},
        {"return cc.ActionFloat:create(1, 0, 1)", staticCount("cc.ActionFloat:create", 3, 4)},
        {"return cc.ActionFloat:new():initWithDuration(1, 'x', 1, nil)", invalid("ActionFloat_initWithDuration")},
        {"return cc.ActionCamera:new():setEye(1, 2)", methodCount("cc.ActionCamera:setEye", 2, 1)},
        {"return cc.ActionCamera:new():setEye(1, 2, 'x')", methodCount("cc.ActionCamera:setEye", 3, 1)},
        {"return cc.ActionCamera:new():setEye('x')", methodCount("cc.ActionCamera:setEye", 1, 1)},
        {"return cc.MoveTo:create(1, 5)", overloadCount("cc.MoveTo:create", 2, 2)},
        {"return cc.MoveBy:create(1)", overloadCount("cc.MoveBy:create", 1, 2)},
        {"return cc.MoveBy:new():initWithDuration(1)", methodCount("cc.MoveBy:initWithDuration", 1, 2)},
        {"return cc.MoveTo:new():initWithDuration(1, 'x')", methodCount("cc.MoveTo:initWithDuration", 2, 2)},
        {"return cc.BezierTo:new():initWithDuration(1, {})", invalid("BezierTo_initWithDuration")},
        {"return cc.BezierBy:new():initWithDuration(1, nil)", invalid("BezierBy_initWithDuration")},
        {"return cc.BezierTo:new():initWithDuration(1)", methodCount("cc.BezierTo:initWithDuration", 1, 2)},
        {"return catmull:initWithDuration(1, {{x = 0, y = 0}})", invalid("CatmullRomTo_initWithDuration")},
        {"return cc.CardinalSplineTo:new():initWithDuration(1, {}, 0.5)", invalid("CardinalSplineTo_initWithDuration")},
        {"return cc.RotateTo:new():initWithDuration(1, 2)", methodCount("cc.RotateTo:initWithDuration", 2, 3)},
        {"return cc.RotateBy:create(1, 'x')", overloadCount("cc.RotateBy:create", 2, 2)},
        {"return cc.ScaleBy:create(1, 2, 3, 4, 5)", overloadCount("cc.ScaleBy:create", 5, 4)},
        {"return cc.ScaleTo:new():initWithDuration(1)", methodCount("cc.ScaleTo:initWithDuration", 1, 4)},
        {"return cc.TintTo:create(1, 2)", overloadCount("cc.TintTo:create", 2, 4)},
        {"return cc.TintBy:create(1, 2, 3)", staticCount("cc.TintBy:create", 3, 4)},
        {"return cc.TurnOffTiles:create(1, size, 'x')", overloadCount("cc.TurnOffTiles:create", 3, 2)},
        {"return cc.TiledGrid3D:create()", overloadCount("cc.TiledGrid3D:create", 0, 4)},
        {"return cc.RemoveSelf:create(1)", invalid("RemoveSelf_create")},
        {"return cc.RemoveSelf:create(true, 1)", staticCount("cc.RemoveSelf:create", 2, 0)},
        {"return cc.Follow:create()", staticCount("cc.Follow:create", 0, 1)},
        {"return cc.Follow:create(n, 'x')", invalid("Follow_create")},
        {"return cc.Follow:createWithOffset(n, 1)", staticCount("cc.Follow:createWithOffset", 2, 3)},
        {"return cc.Follow:new():initWithTarget()", methodCount("cc.Follow:initWithTarget", 0, 1)},
        {"return cc.Follow:new():initWithTargetAndOffset(n, 1, 2, 3, 4)",
         methodCount("cc.Follow:initWithTargetAndOffset", 5, 3)},
        {"return cc.Sequence:new():init('x')", invalid("Sequence_init")},
        {"return cc.Spawn:new():init(move)", invalid("Spawn_init")},
        {"return cc.Repeat:create(move)", staticCount("cc.Repeat:create", 1, 2)},
        {"return cc.Waves:create(1)", staticCount("cc.Waves:create", 1, 6)},
        {"return cc.Waves:create(1, size, 'x', 1, true, true)", invalid("Waves_create")},
        {"return cc.Ripple3D:new():setPosition(1)", invalid("Ripple3D_setPosition")},
        {"return move:setTag('x')", invalid("Action_setTag")},
        {"return move:getTag(1)", methodCount("cc.Action:getTag", 1, 0)},
        {"return cc.Action.getTag({})", "<error: invalid 'self' in function 'lua_veved2er_Action_getTag'>"},
        {"return am:getActionByTag(1)", methodCount("cc.ActionManager:getActionByTag", 1, 2)},
        {"return cc.DelayTime:new(1)", methodCount("cc.DelayTime:DelayTime", 1, 0)},
        {"return cc.ShuffleTiles:new():getDelta(1)", invalid("ShuffleTiles_getDelta")},
    };
    // The loop is written out because expectCases takes only arrays of Case, and these rows have
    // their own type.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, valueOf(c.code)) << c.code;
}

// Each form with what it hands the engine, seen on the node it ran on.
TEST_F(CcActions, FormsReachTheEngineOnRunningNodes)
{
    // Most expected values follow from the time run. Repeat turns 3.9 into 3 moves of 10, giving
    // 30 after 1.5 of its 2 seconds. RepeatForever fits four half-second moves of 1 into 2
    // seconds. Speed 2 covers a one-second move in 0.5 seconds, and speed 4 does so in 0.25. A
    // sequence lasts 0.5 + 0.5 = 1 second, while a spawn lasts as long as its longest member.
    const struct {
        // What the result chunk reads must be left in globals here, since it is compiled as a
        // separate chunk and cannot see locals of this one.
        const char* setup;
        // Keep this a multiple of 0.25, the step of afterRunning, and at least as long as the
        // action if its end state is expected.
        float seconds;
        // Runs after the last frame, with the actions still on the manager.
        const char* result;
        // For opacity, 300 - 256 leaves 44 and -1 becomes 255. The TintBy row starts from a white
        // node: -10.9 is cut to -10 and gives 255 - 10 = 245, the string '-20' is taken as a
        // number and gives 235, and 0 leaves 255.
        const char* expected;
    } cases[] = {
        // the Vec3 form takes every table: a missing z is 0
        {"n = cc.Node:create() n:setPositionZ(5) start(cc.MoveTo:create(1, {x = 10, y = 20}), n)", 1,
         "return v(n:getPositionX(), n:getPositionY(), n:getPositionZ())", "10,20,0"},
        {"n = start(cc.MoveBy:create(1, {x = 1, y = 2, z = 3}))", 1,
         "return v(n:getPositionX(), n:getPositionY(), n:getPositionZ())", "1,2,3"},
        {"n = cc.Node:create() a = cc.MoveTo:new() a:initWithDuration(1, {x = 4, y = 5}) start(a, n)", 1,
         "return v(n:getPositionX(), n:getPositionY())", "4,5"},
        // opacities and colour bytes keep their low 8 bits
        {"n = start(cc.FadeTo:create(1, 300))", 1, "return n:getOpacity()", "44"},
        {"n = cc.Node:create() n:setOpacity(0) a = cc.FadeTo:new() a:initWithDuration(1, -1) start(a, n)", 1,
         "return n:getOpacity()", "255"},
        {"n = start(cc.TintTo:create(1, 256, 7, 511))", 1, "local c = n:getColor() return v(c.r, c.g, c.b)",
         "0,7,255"},
        {"n = start(cc.TintTo:create(1, {r = 1, g = 2, b = 3}))", 1, "local c = n:getColor() return v(c.r, c.g, c.b)",
         "1,2,3"},
        {"n = start(cc.TintBy:create(1, -10.9, '-20', 0))", 1, "local c = n:getColor() return v(c.r, c.g, c.b)",
         "245,235,255"},
        // rotations: one angle for both axes, x and y, or 3D
        {"n = start(cc.RotateBy:create(1, 90))", 1, "return v(n:getRotationSkewX(), n:getRotationSkewY())", "90,90"},
        {"n = start(cc.RotateBy:create(1, 30, 60))", 1, "return v(n:getRotationSkewX(), n:getRotationSkewY())",
         "30,60"},
        {"n = start(cc.RotateBy:create(1, {x = 10, y = 20, z = 30}))", 1,
         "local r = n:getRotation3D() return v(r.x, r.y, r.z)", "10,20,30"},
        {"a = cc.RotateBy:new() a:initWithDuration(1, 45) n = start(a)", 1,
         "return v(n:getRotationSkewX(), n:getRotationSkewY())", "45,45"},
        {"n = start(cc.RotateTo:create(1, 40))", 1, "return v(n:getRotationSkewX(), n:getRotationSkewY())", "40,40"},
        // scales: all axes, z 1, or all three
        {"n = start(cc.ScaleBy:create(1, 2))", 1, "return v(n:getScaleX(), n:getScaleY(), n:getScaleZ())", "2,2,2"},
        {"n = start(cc.ScaleBy:create(1, 2, 3))", 1, "return v(n:getScaleX(), n:getScaleY(), n:getScaleZ())",
         "2,3,1"},
        {"n = start(cc.ScaleTo:create(1, 2, 3, 4))", 1, "return v(n:getScaleX(), n:getScaleY(), n:getScaleZ())",
         "2,3,4"},
        {"a = cc.ScaleTo:new() a:initWithDuration(1, 3) n = start(a)", 1,
         "return v(n:getScaleX(), n:getScaleY(), n:getScaleZ())", "3,3,3"},
        {"a = cc.ScaleTo:new() a:initWithDuration(1, 3, 2) n = start(a)", 1,
         "return v(n:getScaleX(), n:getScaleY(), n:getScaleZ())", "3,2,1"},
        {"n = start(cc.SkewBy:create(1, 10, 20))", 1, "return v(n:getSkewX(), n:getSkewY())", "10,20"},
        {"n = start(cc.JumpBy:create(1, {x = 10, y = 0}, 5, 2.7))", 1, "return v(n:getPositionX(), n:getPositionY())",
         "10,0"},
        {"n = start(cc.Place:create({x = 3, y = 4}))", 0, "return v(n:getPositionX(), n:getPositionY())", "3,4"},
        {"n = cc.Node:create() n:setVisible(false) start(cc.Show:create(), n)", 0, "return n:isVisible()", "true"},
        {"n = start(cc.ToggleVisibility:create())", 0, "return n:isVisible()", "false"},
        {"n = start(cc.Hide:create())", 0, "return n:isVisible()", "false"},
        // the count is an unsigned integer: 3.9 repeats three times
        {"n = start(cc.Repeat:create(cc.MoveBy:create(0.5, {x = 10, y = 0}), 3.9))", 2, "return n:getPositionX()",
         "30"},
        {"n = start(cc.Speed:create(cc.MoveBy:create(1, {x = 10, y = 0}), 2))", 0.5, "return n:getPositionX()", "10"},
        {"s = cc.Speed:new() s:initWithAction(cc.MoveBy:create(1, {x = 10, y = 0}), 1) s:setSpeed(4) n = start(s)",
         0.25, "return v(n:getPositionX(), s:getSpeed())", "10,4"},
        {"n = start(cc.RepeatForever:create(cc.MoveBy:create(0.5, {x = 1, y = 0})))", 2,
         "return string.format('%.2f', n:getPositionX())", "4.00"},
        {"other = cc.Node:create() start(cc.TargetedAction:create(other, cc.MoveBy:create(1, {x = 5, y = 0})))", 1,
         "return other:getPositionX()", "5"},
        // the array skips what is no action
        {"s = cc.Sequence:new() ok = s:init({cc.MoveBy:create(0.5, {x = 10, y = 0}), 'x', cc.Node:create(), "
         "cc.MoveBy:create(0.5, {x = 0, y = 10})}) n = start(s)",
         1, "return v(n:getPositionX(), n:getPositionY(), s:getDuration()) .. tostring(ok)", "10,10,1true"},
        {"s = cc.Spawn:new() s:init({cc.MoveBy:create(0.5, {x = 10, y = 0}), 7, cc.MoveBy:create(1, {x = 0, y = 10})}) "
         "n = start(s)",
         1, "return v(n:getPositionX(), n:getPositionY(), s:getDuration())", "10,10,1"},
        {"s = cc.Sequence:new() s:initWithTwoActions(cc.DelayTime:create(0.5), cc.MoveBy:create(0.5, {x = 2, y = 0})) "
         "n = start(s)",
         1, "return n:getPositionX()", "2"},
        // the fourth argument of ActionFloat is never read
        {"called = false a = cc.ActionFloat:create(1, 0, 10, function() called = true end) start(a)", 1,
         "return tostring(called) .. ' ' .. tostring(a:isDone()) .. ' ' .. v(a:getElapsed())", "false true 1"},
        {"a = cc.ActionFloat:new() ok = a:initWithDuration(2, 0, 1, 42) start(a)", 0,
         "return tostring(ok) .. ' ' .. a:getDuration()", "true 2"},
        // without a point array the spline refuses its init and moves nothing when run
        {"s = cc.CardinalSplineTo:new() ok = s:initWithDuration(1, nil, 0.5) s:setDuration(1) "
         "n = cc.Node:create() n:setPosition(3, 4) start(s, n)",
         1, "return tostring(ok) .. ' ' .. v(n:getPositionX(), n:getPositionY()) .. ' ' .. tostring(s:clone())",
         "false 3,4 nil"},
    };
    // The setup chunk is printed on failure, as it is what tells the rows apart; several share the
    // same result chunk.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, afterRunning(c.setup, c.seconds, c.result)) << c.setup;
}

// The expected text says whether the node was cleaned up, not what the chunk returns. An explicit
// nil counts as an argument and is read as false, so create(nil) differs from create().
TEST_F(CcActions, RemoveSelfCleansUpByDefault)
{
    // a second running action shows whether the removal cleaned the node up
    const Case cases[] = {
        {"return cc.RemoveSelf:create()", "true"},
        {"return cc.RemoveSelf:create(true)", "true"},
        {"return cc.RemoveSelf:create(false)", "false"},
        {"return cc.RemoveSelf:create(nil)", "false"},
        {"local r = cc.RemoveSelf:new() r:init(false) return r", "false"},
    };
    for (const Case& c : cases) {
        // The ten-second delay is started on the child first and cannot finish by itself within
        // this test, so only a cleanup can take it away. The row's code is wrapped in a function
        // because the last row needs a local.
        ASSERT_EQ(0, run("p = cc.Node:create() c = cc.Node:create() p:addChild(c)\n"
                         "remove = (function() "
                         + std::string(c.code) + " end)() start(cc.DelayTime:create(10), c) start(remove, c)"));
        // One frame without elapsed time is enough, as the removal is an instant action.
        frame(0.0f);
        // The child must lose its parent in every row; the flag decides only about the cleanup.
        EXPECT_EQ("nil", valueOf("return c:getParent()")) << c.code;
        // With cleanup no action is left on the child. Without it the count is 1, the delay alone,
        // because the finished removal no longer counts. The std::string makes this a comparison
        // of text and not of pointers.
        EXPECT_EQ(std::string(c.expected) == "true" ? "0" : "1",
                  valueOf("return am:getNumberOfRunningActionsInTarget(c)"))
            << c.code;
        // Without cleanup the delay is still registered here, so the manager is emptied before the
        // next row replaces p and c.
        ASSERT_EQ(0, run("am:removeAllActions()"));
    }
}

// tolua.type names the class under which a result was pushed. The inner action of a Repeat must
// come back as cc.DelayTime and a target as cc.Layer, not as the base class that the getter could
// declare.
TEST_F(CcActions, ResultsUnderTheirDynamicClasses)
{
    // The target is a Layer and not a plain Node, so a result pushed merely as cc.Node would be
    // noticed.
    ASSERT_EQ(0, run("layer = cc.Layer:create() move = cc.MoveBy:create(1, {x = 1, y = 0})"));
    // The rows share move and layer, and the actions they start stay on the manager until
    // TearDown. In the ActionTween row the class name is joined to the duration 1, which gives
    // "cc.ActionTween1".
    const Case cases[] = {
        {"return tolua.type(move:clone())", "cc.MoveBy"},
        {"return tolua.type(move:reverse())", "cc.MoveBy"},
        {"return tolua.type(cc.Sequence:new())", "cc.Sequence"},
        {"return tolua.type(cc.Repeat:create(cc.DelayTime:create(1), 2):getInnerAction())", "cc.DelayTime"},
        {"return tolua.type(cc.RepeatForever:create(move):getInnerAction())", "cc.MoveBy"},
        {"return tolua.type(cc.Speed:create(move, 1):getInnerAction())", "cc.MoveBy"},
        {"return cc.Speed:new():getInnerAction()", "nil"},
        {"return cc.TargetedAction:new():getForcedTarget()", "nil"},
        {"return tolua.type(cc.TargetedAction:create(layer, move):getForcedTarget())", "cc.Layer"},
        {"start(move, layer) return tolua.type(move:getTarget()) .. ' ' .. tolua.type(move:getOriginalTarget())",
         "cc.Layer cc.Layer"},
        {"local a = cc.DelayTime:create(1) a:setTag(7) start(a, layer) return am:getActionByTag(7, layer) == a",
         "true"},
        {"return tolua.type(cc.OrbitCamera:create(1, 1, 0, 0, 90, 0, 0))", "cc.OrbitCamera"},
        {"return tolua.type(cc.PageTurn3D:create(1, size))", "cc.PageTurn3D"},
        {"return tolua.type(cc.WavesTiles3D:create(1, size, 2, 3))", "cc.WavesTiles3D"},
        {"return tolua.type(cc.ShatteredTiles3D:create(1, size, 2, true))", "cc.ShatteredTiles3D"},
        {"return tolua.type(cc.SplitRows:create(1, 3))", "cc.SplitRows"},
        {"return cc.CardinalSplineTo:new():getPoints()", "nil"},
        {"return cc.ReuseGrid:create(2) ~= nil and cc.StopGrid:create() ~= nil", "true"},
        {"local c = cc.CallFunc:new() return c:execute() == c and c:getTargetCallback() == nil", "true"},
        {"local c = cc.CallFunc:new() return c:setTargetCallback(layer) == c and c:getTargetCallback() == layer",
         "true"},
        {"return tolua.type(cc.CallFunc:new():setTargetCallback(move):getTargetCallback())", "cc.MoveBy"},
        {"local a = cc.ActionTween:create(1, 'width', 0, 10) return tolua.type(a) .. a:getDuration()",
         "cc.ActionTween1"},
        {"local a = cc.Animate:new() return a:getAnimation() == nil and a:getCurrentFrameIndex() == 0", "true"},
        {"return tolua.type(cc.ActionManager:new())", "cc.ActionManager"},
    };
    expectCases(cases);
}

TEST_F(CcActions, ActionManagerTargetsAsArrays)
{
    // The counts below cover the whole manager, so it has to be empty at this point. The two
    // targets have different classes to make them distinguishable by type.
    ASSERT_EQ(0, run("am:removeAllActions() a, b = cc.Layer:create(), cc.Node:create()"));
    // With nothing running the result is an empty table and not nil, or the length operator would
    // raise an error.
    EXPECT_EQ("0", valueOf("return #am:pauseAllRunningActions()"));
    ASSERT_EQ(0, run("start(cc.MoveBy:create(1, {x = 10, y = 0}), a) start(cc.MoveBy:create(1, {x = 10, y = 0}), b)"));
    // The names are sorted before joining, so the test does not depend on the order in which the
    // manager lists its targets.
    EXPECT_EQ("cc.Layer cc.Node",
              valueOf("local t = {} for i, n in ipairs(am:pauseAllRunningActions()) do t[i] = tolua.type(n) end "
                      "table.sort(t) return table.concat(t, ' ')"));
    // Time passes while both targets are paused, and neither may move.
    frame(0.0f);
    frame(0.5f);
    EXPECT_EQ("0,0", valueOf("return v(a:getPositionX(), b:getPositionX())"));
    // the string between the nodes is skipped
    EXPECT_EQ("true", valueOf("return am:resumeTargets({a, 'x', b}) == am"));
    // The same two frames as before the resume, so the only difference is that the targets are
    // running again.
    frame(0.0f);
    frame(0.5f);
    // Only movement is asserted, not a distance. If the chunk failed, std::stod would throw on the
    // error text, which gtest reports as a failure.
    EXPECT_GT(std::stod(valueOf("return a:getPositionX()")), 0.0);
    EXPECT_GT(std::stod(valueOf("return b:getPositionX()")), 0.0);
    // Both one-second moves are still unfinished, so each target has one. No tag was set on them,
    // and -1 is the tag such actions are found under.
    EXPECT_EQ("2 1 1", valueOf("return am:getNumberOfRunningActions() .. ' ' .. "
                               "am:getNumberOfRunningActionsInTarget(a) .. ' ' .. "
                               "am:getNumberOfRunningActionsInTargetByTag(b, -1)"));
    // Both calls return the manager itself, which is what allows chaining, and the pair leaves the
    // target running as before.
    EXPECT_EQ("true", valueOf("return am:pauseTarget(a) == am and am:resumeTarget(a) == am"));
    EXPECT_EQ("1", valueOf("am:removeAllActionsFromTarget(a) return am:getNumberOfRunningActions()"));
    // The remaining move on b is untagged, so removal by -1 takes it and leaves the manager empty
    // for the flag check.
    EXPECT_EQ("0", valueOf("am:removeAllActionsByTag(-1, b) return am:getNumberOfRunningActions()"));
    // The number is 2^32 + 6. Its low 32 bits are 6, binary 110, which shares the bit of value 2
    // with the given mask, so the action is removed.
    EXPECT_EQ("0", valueOf("local d = cc.DelayTime:create(1) d:setFlags(4294967296 + 6) start(d, a) "
                           "am:removeActionsByFlags(2, a) return am:getNumberOfRunningActions()"));
}

// A manager of its own, driven from Lua; a paused action does not move.
TEST_F(CcActions, OwnActionManagerDrivenFromLua)
{
    // These managers are stepped by the explicit update calls: first 0 to start the action, then 1
    // to complete it. The finished move leaves its manager, giving "10,0", while the paused one
    // stays registered, giving "0,1". Chunks of the form "x == m and count" yield the count only
    // if the call returned the manager, and "false" otherwise.
    const Case cases[] = {
        {"local m, n = cc.ActionManager:new(), cc.Node:create() m:addAction(cc.MoveBy:create(1, {x = 10, y = 0}), n, "
         "false) m:update(0) m:update(1) return v(n:getPositionX(), m:getNumberOfRunningActions())",
         "10,0"},
        {"local m, n = cc.ActionManager:new(), cc.Node:create() m:addAction(cc.MoveBy:create(1, {x = 10, y = 0}), n, "
         "true) m:update(0) m:update(1) return v(n:getPositionX(), m:getNumberOfRunningActions())",
         "0,1"},
        {"local m, n, a = cc.ActionManager:new(), cc.Node:create(), cc.DelayTime:create(1) m:addAction(a, n, false) "
         "return m:removeAction(a) == m and m:getNumberOfRunningActions()",
         "0"},
        {"local m, n, a = cc.ActionManager:new(), cc.Node:create(), cc.DelayTime:create(1) a:setTag(3) "
         "m:addAction(a, n, false) m:removeActionByTag(3, n) return m:getNumberOfRunningActionsInTarget(n)",
         "0"},
        {"return am:addAction(nil, nil, false) == am", "true"},
    };
    expectCases(cases);
}

// Leaving out the rectangle must give an action without a boundary, through create,
// createWithOffset and both init methods.
TEST_F(CcActions, FollowBoundaryDefaultsToTheZeroRectangle)
{
    // The rectangle has a real area, so passing it is clearly different from the default. In the
    // last row the flag is switched off by its setter although a rectangle was given.
    ASSERT_EQ(0, run("n = cc.Node:create() r = {x = 0, y = 0, width = 500, height = 400}"));
    const Case cases[] = {
        {"return cc.Follow:create(n):isBoundarySet()", "false"},
        {"return cc.Follow:create(n, r):isBoundarySet()", "true"},
        {"return cc.Follow:createWithOffset(n, 1, 2):isBoundarySet()", "false"},
        {"return cc.Follow:createWithOffset(n, 1, 2, r):isBoundarySet()", "true"},
        {"local f = cc.Follow:new() return tostring(f:initWithTarget(n)) .. tostring(f:isBoundarySet())", "truefalse"},
        {"local f = cc.Follow:new() return tostring(f:initWithTargetAndOffset(n, 1, 2, r)) .. "
         "tostring(f:isBoundarySet())",
         "truetrue"},
        {"local f = cc.Follow:create(n, r) return f:setBoundarySet(false) == f and f:isBoundarySet()", "false"},
    };
    expectCases(cases);
}

TEST_F(CcActions, AmplitudeRatesOwnAgainstInherited)
{
    // The third row calls the getter of cc.ActionInterval with a dot on a Waves3D and gets 0,
    // though the object's own getter would give 1: the class named in the call decides which
    // operation runs. Chained calls also show that the setter returns the action. The last row
    // accepts -1 as the fifth argument and still reports success.
    const Case cases[] = {
        // the base operation: 0, whatever was set
        {"local a = cc.MoveBy:create(1, {x = 1, y = 0}) return a:setAmplitudeRate(5):getAmplitudeRate()", "0"},
        {"return cc.Shaky3D:create(1, size, 2, false):setAmplitudeRate(5):getAmplitudeRate()", "0"},
        {"return cc.ActionInterval.getAmplitudeRate(cc.Waves3D:create(1, size, 2, 3))", "0"},
        // the wave, ripple and twirl actions keep their own, starting at 1
        {"local a = cc.Waves3D:create(1, size, 2, 3) return v(a:getAmplitudeRate(), a:getAmplitude())", "1,3"},
        {"local a = cc.WavesTiles3D:create(1, size, 2, 3) return a:setAmplitudeRate(5):getAmplitudeRate()", "5"},
        {"local a = cc.Waves:create(1, size, 2, 3, true, false) a:setAmplitude(7) return v(a:getAmplitudeRate(), "
         "a:getAmplitude())",
         "1,7"},
        {"local a = cc.Ripple3D:create(1, size, {x = 1, y = 2}, 5, 2, 3) local p = a:getPosition() "
         "return v(a:getAmplitudeRate(), a:getAmplitude(), p.x, p.y)",
         "1,3,1,2"},
        {"local a = cc.Twirl:create(1, size, {x = 1, y = 2}, 2, 3) a:setPosition({x = 4, y = 5}) "
         "local p = a:getPosition() return v(a:setAmplitudeRate(0.5):getAmplitudeRate(), p.x, p.y)",
         "0.5,4,5"},
        {"local a = cc.Ripple3D:new() return a:initWithDuration(1, size, {x = 0, y = 0}, 5, -1, 3)", "true"},
    };
    expectCases(cases);
}

TEST_F(CcActions, CameraEyeFromNumbersOrTable)
{
    // The eye can be given as three numbers or as one table, and both must read back alike.
    // Chaining setUp onto setCenter works only because the setter returns the action.
    const Case cases[] = {
        {"local c = cc.ActionCamera:new() c:setEye(1, 2, 3) local e = c:getEye() return v(e.x, e.y, e.z)", "1,2,3"},
        {"local c = cc.ActionCamera:new() c:setEye({x = 1, y = 2, z = 3}) local e = c:getEye() "
         "return v(e.x, e.y, e.z)",
         "1,2,3"},
        {"local c = cc.ActionCamera:new() c:setCenter({x = 4, y = 5, z = 6}):setUp({x = 0, y = 0, z = 1}) "
         "local m, u = c:getCenter(), c:getUp() return v(m.x, m.y, m.z, u.z)",
         "4,5,6,1"},
        {"local o = cc.OrbitCamera:new() return o:initWithDuration(1, 1, 0, 0, 90, 0, 0)", "true"},
    };
    expectCases(cases);
}

// Setters given the object they hold keep its count; a new one is
// retained and the old one released.
TEST_F(CcActions, SettersKeepReferenceCounts)
{
    // Each row compares counts before and after the setter, so it does not matter how many
    // references Lua or the engine already hold. No frame runs between the two readings. For a
    // replacement, "-1,1" means that the old object lost one reference and the new one gained one.
    const Case cases[] = {
        {"local i = cc.DelayTime:create(1) local r = cc.Repeat:create(i, 2) local before = i:getReferenceCount() "
         "r:setInnerAction(i) return i:getReferenceCount() - before",
         "0"},
        {"local i = cc.DelayTime:create(1) local r = cc.RepeatForever:create(i) local before = i:getReferenceCount() "
         "r:setInnerAction(i) return i:getReferenceCount() - before",
         "0"},
        {"local i = cc.DelayTime:create(1) local r = cc.Speed:create(i, 1) local before = i:getReferenceCount() "
         "r:setInnerAction(i) return i:getReferenceCount() - before",
         "0"},
        {"local n = cc.Node:create() local t = cc.TargetedAction:create(n, cc.DelayTime:create(1)) "
         "local before = n:getReferenceCount() t:setForcedTarget(n) return n:getReferenceCount() - before",
         "0"},
        {"local i, j = cc.DelayTime:create(1), cc.DelayTime:create(1) local r = cc.Repeat:create(i, 2) "
         "local bi, bj = i:getReferenceCount(), j:getReferenceCount() local same = r:setInnerAction(j) == r "
         "return v(i:getReferenceCount() - bi, j:getReferenceCount() - bj) .. tostring(same and r:getInnerAction() "
         "== j)",
         "-1,1true"},
        {"local i, j = cc.DelayTime:create(1), cc.DelayTime:create(1) local r = cc.RepeatForever:create(i) "
         "local bi, bj = i:getReferenceCount(), j:getReferenceCount() r:setInnerAction(j) "
         "return v(i:getReferenceCount() - bi, j:getReferenceCount() - bj)",
         "-1,1"},
        {"local n, m = cc.Node:create(), cc.Node:create() local t = cc.TargetedAction:create(n, cc.DelayTime:create(1)) "
         "local bn, bm = n:getReferenceCount(), m:getReferenceCount() t:setForcedTarget(m) "
         "return v(n:getReferenceCount() - bn, m:getReferenceCount() - bm)",
         "-1,1"},
    };
    expectCases(cases);
}

TEST_F(CcActions, FadeReverseActionsAndFlips)
{
    // The FlipY message is spelled out although invalid would build the same text, because Case
    // keeps only a pointer and the helper's temporary string would not outlive the table. FadeOut
    // accepts nil as its reverse action.
    const Case cases[] = {
        {"local f = cc.FadeIn:create(1) return f:setReverseAction(cc.FadeTo:create(1, 3)) == f", "true"},
        {"local f = cc.FadeOut:new() return f:setReverseAction(nil) == f", "true"},
        {"return cc.FadeOut:create(2):getDuration()", "2"},
        {"return cc.FlipX:new():initWithFlipX(true)", "true"},
        {"return tolua.type(cc.FlipY:create(false))", "cc.FlipY"},
        {"return cc.FlipY:new():initWithFlipY('x')", "<error: invalid arguments in function 'lua_veved2er_FlipY_initWithFlipY'>"},
        {"return cc.Blink:new():initWithDuration(1, 3)", "true"},
        {"return tolua.type(cc.JumpTo:create(1, {x = 1, y = 1}, 2, 3))", "cc.JumpTo"},
        {"return cc.DelayTime:create(2):getDuration()", "2"},
        {"local d = cc.DelayTime:new() return d:initWithDuration(3) and d:getDuration() == 3", "true"},
        {"local d = cc.DelayTime:create(1) return d:setDuration(4) == d and d:getDuration()", "4"},
    };
    expectCases(cases);
}

// Made by "new" and never initialised: running, cloning and reversing
// crash nothing; copies of what has nothing to copy are nil.
TEST_F(CcActions, UninitialisedActionsRunAndCopyHarmlessly)
{
    // Adding a class here takes only its name without "cc.", as long as it can be made with new()
    // and has clone and reverse.
    const char* names[] = {"Sequence", "Spawn", "Repeat", "RepeatForever", "TargetedAction", "Speed", "Follow",
                           "Animate", "CardinalSplineTo", "CardinalSplineBy", "MoveTo", "JumpBy", "BezierTo", "TintTo",
                           "FadeIn", "RotateBy", "ScaleBy", "SkewTo", "Blink", "Place", "RemoveSelf", "CallFunc",
                           "ActionFloat", "ProgressTo", "OrbitCamera", "ReuseGrid", "StopGrid", "Waves3D", "Ripple3D",
                           "ShuffleTiles", "TurnOffTiles", "SplitCols"};
    for (const char* name : names) {
        // The expression is pasted into two chunks, so the instance that is run and the one that
        // is copied are different objects.
        const std::string make = std::string("cc.") + name + ":new()";
        // Neither this test nor SetUp assigns the global n; while it is nil, start makes a fresh
        // node for each action. EXPECT lets the loop go on to the other classes after a failure.
        EXPECT_EQ(0, run("start(" + make + ", n)")) << name;
        frame(0.0f);
        frame(0.5f);
        // Only the absence of a Lua error is checked and the copies are thrown away; the table
        // below checks which of them are nil.
        EXPECT_EQ(0, run("local a = " + make + " a:clone() a:reverse()")) << name;
        // Some of these actions may never finish, so they are removed before the next class gets
        // its frames. A failure here ends the test, since leftovers would blur the later results.
        ASSERT_EQ(0, run("am:removeAllActions()"));
    }
    // The 'ok' rows show merely that execution got past updatePosition on a spline without points.
    // The clone of an uninitialised CardinalSplineTo is checked in the table of running forms
    // above.
    const Case cases[] = {
        {"local a = cc.CardinalSplineTo:new() a:updatePosition({x = 1, y = 2}) return 'ok'", "ok"},
        {"local a = cc.CardinalSplineBy:new() a:updatePosition({x = 1, y = 2}) return 'ok'", "ok"},
        {"return cc.Animate:new():clone()", "nil"},
        {"return cc.Animate:new():reverse()", "nil"},
        {"return cc.CardinalSplineTo:new():reverse()", "nil"},
        {"return cc.CardinalSplineBy:new():reverse()", "nil"},
        {"return cc.CardinalSplineBy:new():clone()", "nil"},
    };
    expectCases(cases);
}

} // namespace ccactions_test
