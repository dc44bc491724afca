// Physics scenes built and stepped from Lua alone: falling bodies, joints,
// contact handlers, queries, and handlers that change the world.

#include "support/LuaSceneFixture.h"
#include "support/LuaFunctionIds.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace physicsscenes_test {

using namespace veved2d;

// The script's world: a physics scene run by the director, stepped by hand
// (auto step off) with 1/60 s per step; an edge box 400 x 400 around the
// origin, so its floor is at y = -200. drop(x, y) adds a 20 x 20 box.
const char* const kWorld =
    "ps = cc.Scene:createWithPhysics()\n"
    "world = ps:getPhysicsWorld()\n"
    "world:setAutoStep(false)\n"
    "edge = cc.Node:create()\n"
    "edge:setPhysicsBody(cc.PhysicsBody:createEdgeBox({width = 400, height = 400}))\n"
    "ps:addChild(edge)\n"
    "function drop(x, y, body)\n"
    "  local n = cc.Node:create()\n"
    "  n:setPhysicsBody(body or cc.PhysicsBody:createBox({width = 20, height = 20}))\n"
    "  n:getPhysicsBody():setContactTestBitmask(-1)\n"
    "  n:setPosition(x, y)\n"
    "  ps:addChild(n)\n"
    "  return n\n"
    "end\n"
    "edge:getPhysicsBody():setContactTestBitmask(-1)\n"
    "function steps(n) for i = 1, n do world:step(1 / 60) end end\n"
    "cc.Director:getInstance():replaceScene(ps)\n";

// Puts each test into a running physics scene built by kWorld, so tests can use the Lua globals
// ps, world and edge and the helpers drop and steps directly. Time only moves in the world when a
// script calls a step, which keeps the number of steps in each test exact.
class PhysicsScenes : public testsupport::LuaSceneFixture<> {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, since run, frame and eval all depend on it.
        LuaSceneFixture::SetUp();
        // A fatal failure inside run only leaves run itself. The wrapper turns it into a stop
        // here, so that no test starts on a half-built world.
        ASSERT_NO_FATAL_FAILURE(run(kWorld));
        // replaceScene only asks for the change; the director carries it out while frames run.
        // With auto step off, these frames do not advance the physics.
        frame();
        frame();
        // If the scene did not take over, the fatal failure in SetUp keeps the test body from
        // running at all.
        ASSERT_EQ("true", eval("cc.Director:getInstance():getRunningScene() == ps"));
    }
    // Counts the Lua functions held for native code. Tests compare two readings and not fixed
    // numbers, so functions stored by the fixture or by other parts do not matter.
    int storedFunctions()
    {
        return testsupport::storedLuaFunctions(L);
    }
};

// Runs 240 steps of 1/60 s, four seconds of world time, which is enough for both bodies to land
// and settle.
TEST_F(PhysicsScenes, BodiesFallOntoTheEdgeBoxAndNodesFollow)
{
    // The box is 20 high and the floor is at y = -200, so its centre should rest at -190; the
    // check allows 2 either way. The triangle reaches 10 below its origin and rests near the same
    // height, but gets a wider margin of 5.
    run("box = drop(-100, 0)\n"
        "poly = drop(100, 0, cc.PhysicsBody:createPolygon({{x = -10, y = -10}, {x = 10, y = -10}, {x = 0, y = 10}}))\n"
        "steps(240)");
    // The third row compares body and node, so it proves that the node follows the simulation and
    // not just that the body fell. The three bodies are the edge box, the box and the triangle.
    check({{"box:getPositionY() > -192 and box:getPositionY() < -188", "true"},
           {"poly:getPositionY() > -195 and poly:getPositionY() < -185", "true"},
           {"math.abs(box:getPhysicsBody():getPosition().y - box:getPositionY()) < 0.01", "true"},
           {"#world:getAllBodies()", "3"},
           {"world:getBody(0) ~= nil", "true"}});
    // both removeBody forms
    run("poly:getPhysicsBody():setTag(7) world:removeBody(7) world:removeBody(box:getPhysicsBody())");
    // One body was removed by its tag and the other by the object, and only the edge box is left.
    // A form that did nothing would leave 2.
    check({{"#world:getAllBodies()", "1"}});
}

// Builds a pendulum: a fixed circle and a second one 50 to its right at the same height. Gravity
// pulls the second down, and only the joint keeps the distance.
TEST_F(PhysicsScenes, JointsMadeInLuaHoldTwoBodies)
{
    // Both joint anchors are (0, 0), the bodies' own centres, and no distance is passed, so the
    // joint has to keep the 50 between the bodies at construction. dist() measures it again from
    // the body positions.
    run("anchor = drop(0, 100, cc.PhysicsBody:createCircle(5)) anchor:getPhysicsBody():setDynamic(false)\n"
        "bob = drop(50, 100, cc.PhysicsBody:createCircle(5))\n"
        "joint = cc.PhysicsJointDistance:construct(anchor:getPhysicsBody(), bob:getPhysicsBody(),"
        " {x = 0, y = 0}, {x = 0, y = 0})\n"
        "world:addJoint(joint)\n"
        "steps(120)\n"
        "function dist() local a, b = anchor:getPhysicsBody():getPosition(), bob:getPhysicsBody():getPosition()"
        " return math.sqrt((a.x - b.x) ^ 2 + (a.y - b.y) ^ 2) end");
    // The two first rows belong together. A bob that never moved would also be 50 away, and one
    // without a joint would fall below 90 too; only a working joint satisfies both.
    check({{"math.abs(dist() - 50) < 1", "true"},
           {"bob:getPositionY() < 90", "true"},
           {"joint:getWorld() == world", "true"},
           {"#bob:getPhysicsBody():getJoints()", "1"},
           {"tolua.type(bob:getPhysicsBody():getJoints()[1])", "cc.PhysicsJointDistance"}});
    // Removing the joints through the world also ends the joint object, though the Lua global
    // joint still exists. The next call on it is therefore refused with an error.
    run("world:removeAllJoints() steps(1)");
    check({{"joint:getTag()", "<error: invalid 'self' in function 'lua_veved2er_physics_PhysicsJoint_getTag'>"}});
}

// Follows one listener through its whole life: handlers that decide nothing, a handler replaced
// from outside, one replaced from inside its own call, a type that is refused, and finally
// removal. The number of stored functions is read along the way to show that replaced handlers are
// let go.
TEST_F(PhysicsScenes, ContactHandlersReceiveContactsAndDecide)
{
    // The handlers are told apart by number: 53 runs when a contact begins, 54 before it is
    // solved, 55 after, and 56 when the shapes part. The first handler returns nothing, which
    // counts as a refusal of the contact. keptSolve saves the solve object beyond its callback, so
    // that it can be tried later when it is no longer valid.
    run("seen = {} log = {}\n"
        "listener = cc.EventListenerPhysicsContact:create()\n"
        "listener:registerScriptHandler(function(c)\n"
        "  seen.begin = (seen.begin or 0) + 1\n"
        "  local d = c:getContactData()\n"
        "  seen.points, seen.normal, seen.max = #d.points, d.normal.y ~= nil, d.POINT_MAX\n"
        "  seen.shape = tolua.type(c:getShapeA()) seen.code = c:getEventCode()\n"
        "  seen.pre = c:getPreContactData() == c\n"
        "end, 53)\n"
        "listener:registerScriptHandler(function(c, s)\n"
        "  seen.presolve = tolua.type(s) keptSolve = s s:setFriction(0.25) seen.friction = s:getFriction()\n"
        "  return true\n"
        "end, 54)\n"
        "listener:registerScriptHandler(function(c, s) seen.post = tolua.type(s) end, 55)\n"
        "listener:registerScriptHandler(function(c) seen.separate = true end, 56)\n"
        "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)\n"
        "box = drop(0, 0) steps(300)");
    // begin answered nothing: the box fell through the floor
    check({{"seen.begin ~= nil", "true"},
           {"seen.points >= 1 and seen.normal and seen.max", "4"},
           {"seen.code", "1"},
           {"seen.pre", "true"},
           {"box:getPositionY() < -230", "true"},
           {"seen.presolve", "nil"}});

    // a begin handler answering true stops it; the replaced one stays silent
    const int stored = storedFunctions();
    // Registering type 53 again replaces the earlier handler instead of adding one. seen.begin
    // goes back to 0 so that any later call of the old handler would show.
    run("listener:registerScriptHandler(function(c) seen.second = (seen.second or 0) + 1 return true end, 53)\n"
        "seen.begin = 0\n"
        "box2 = drop(100, 0) steps(300)");
    // One function went and one came, so the number stays the same. A higher number would mean
    // that the replaced handler is still held.
    EXPECT_EQ(stored, storedFunctions());
    // This time the begin handler answers true, so the box stops at -190, halfway between the two
    // bounds, and the later handlers get to run. The last row shows that a solve object is good
    // only during its callback: kept in a global, it refuses calls afterwards.
    check({{"seen.begin", "0"},
           {"seen.second >= 1", "true"},
           {"box2:getPositionY() > -192 and box2:getPositionY() < -188", "true"},
           {"seen.presolve", "cc.PhysicsContactPreSolve"},
           {"string.format('%.2f', seen.friction)", "0.25"},
           {"seen.post", "cc.PhysicsContactPostSolve"},
           {"keptSolve:getFriction()",
            "<error: invalid 'self' in function 'lua_veved2er_physics_PhysicsContactPreSolve_getFriction'>"}});
    // separate: lift the box off the floor
    run("box2:getPhysicsBody():setVelocity({x = 0, y = 400}) steps(30)");
    // The upward speed of 400 takes the box off the floor within the 30 steps, and that parting is
    // what calls handler 56.
    check({{"seen.separate", "true"}});
    // a handler replacing itself from inside its call
    run("listener:registerScriptHandler(function(c)\n"
        "  seen.third = (seen.third or 0) + 1\n"
        "  listener:registerScriptHandler(function() seen.fourth = (seen.fourth or 0) + 1 return true end, 53)\n"
        "  return true\n"
        "end, 53)\n"
        "drop(-100, 0) drop(-150, 0) steps(300)");
    // Two boxes land, but the first handler runs once only, since it replaces itself during that
    // call; the contacts after it go to the new one. The running function has to survive its own
    // replacement to reach its return true.
    check({{"seen.third", "1"}, {"seen.fourth >= 1", "true"}});
    EXPECT_EQ(stored, storedFunctions());
    // a type outside 53-56 keeps nothing
    run("listener:registerScriptHandler(function() end, 57)");
    // The number 57 is no contact type, so the function passed with it must not be stored; nothing
    // would ever call or release it.
    EXPECT_EQ(stored, storedFunctions());
    // the listener's four handlers go with it
    run("cc.Director:getInstance():getEventDispatcher():removeEventListener(listener) listener = nil");
    // The script dropped its global, but the Lua side may still hold the listener until garbage is
    // collected. The frame after it gives pending native releases their turn as well.
    engine->collectGarbage();
    frame();
    // The four are the current handlers for 53, 54, 55 and 56. Handlers replaced earlier were
    // already gone, as the equal counts above showed, so they do not add to the difference.
    EXPECT_EQ(stored - 4, storedFunctions());
}

// Places two boxes above each other so that the expected hits can be counted, then tries queries
// from inside a contact handler that also changes the world.
TEST_F(PhysicsScenes, QueriesDeliverShapesAndRays)
{
    // The boxes cover about y = -10 to 10 and 40 to 60. The point query at the centre of a finds
    // one shape, the rectangle from y = -30 to 90 finds both, and the ray from 150 down to -300
    // meets both boxes and the floor. The last two calls try to end early, one by returning false,
    // the other by returning nothing.
    run("a = drop(0, 0) b = drop(0, 50) steps(1)\n"
        "hits = {} rays = {}\n"
        "r1 = world:queryPoint(function(w, s) hits[#hits + 1] = tolua.type(s) return w == world end,"
        " a:getPhysicsBody():getPosition())\n"
        "r2 = world:queryRect(function(w, s) hits[#hits + 1] = 'rect' return true end,"
        " {x = -30, y = -30, width = 60, height = 120})\n"
        "r3 = world:rayCast(function(w, info) rays[#rays + 1] = info return true end, {x = 0, y = 150},"
        " {x = 0, y = -300})\n"
        "stopped, rectStopped = 0, 0\n"
        "world:rayCast(function() stopped = stopped + 1 return false end, {x = 0, y = 150}, {x = 0, y = -300})\n"
        "world:queryRect(function() rectStopped = rectStopped + 1 end, {x = -30, y = -30, width = 60, height = 120})");
    // Three hits are one from the point and two from the rectangle. rays[1].ended is the end of
    // the ray as asked for, -300, not the place of the hit. Both early stops count 1, so a
    // callback without a return value ends the query just like false. A point given as the number
    // 5 makes the call return nothing.
    check({{"hits[1]", "cc.PhysicsShapeBox"},
           {"#hits", "3"},
           {"r1 == world and r2 == world and r3 == world", "true"},
           {"#rays >= 3", "true"},
           {"rays[1].ended.y", "-300"},
           {"rays[1].shape ~= nil and rays[1].fraction > 0", "true"},
           {"stopped", "1"},
           {"rectStopped", "1"},
           {"select('#', world:queryPoint(print, 5))", "0"}});
    // a query inside a contact handler, and a handler that changes the world
    run("found = 0 added = nil\n"
        "l = cc.EventListenerPhysicsContact:create()\n"
        "l:registerScriptHandler(function(c)\n"
        "  world:queryPoint(function() found = found + 1 return true end, {x = 0, y = -195})\n"
        "  if not added then added = drop(-100, 0) b:removeFromParent() end\n"
        "  return true\n"
        "end, 53)\n"
        "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(l, 1)\n"
        "r4 = world:step(1 / 60) steps(120)");
    // The handler ran inside a step and still the changes took hold: the new box has its world and
    // b has none. The three bodies are the edge box, a and the added one, as b left when added
    // came. The guard on added keeps later contacts from dropping more boxes.
    check({{"found > 0", "true"},
           {"r4 == world", "true"},
           {"added:getPhysicsBody():getWorld() == world", "true"},
           {"b:getPhysicsBody():getWorld()", "nil"},
           {"#world:getAllBodies()", "3"}});
}

// The library cannot step from inside its own step: a step asked for from a
// begin handler, by hand or through the scene, is dropped with a log line.
TEST_F(PhysicsScenes, AStepInsideABeginHandlerIsDropped)
{
    // Each entry is a set of Lua fragments pasted into one script: the auto step setting, the step
    // tried inside the handler, and the loop that drives the world from outside. Both entries
    // expect the same log line and the same resting place, so either way of stepping meets the
    // same lock.
    const struct {
        const char* autoStep;
        const char* inner;
        const char* outer;
    } cases[] = {
        {"false", "world:step(1 / 60)", "steps(60)"},
        {"true", "ps:stepPhysicsAndNavigation(1 / 60)", "for i = 1, 60 do ps:stepPhysicsAndNavigation(1 / 60) end"},
    };
    // The cases share one world and one set of Lua globals, so each has to clear away its listener
    // and box before the next begins.
    for (const auto& c : cases) {
        // The script runs inside the capture because the log line is written while the handler is
        // being called, not afterwards.
        const std::string log = testsupport::logOf([&] {
            // The box starts at y = -185, with its lower side 5 above the floor, so contact begins
            // well within the 60 outer steps. inner is raised before the nested step is tried,
            // which proves that the handler ran even if that step failed.
            run(std::string("world:setAutoStep(") + c.autoStep + ") inner = 0\n"
                "l = cc.EventListenerPhysicsContact:create()\n"
                "l:registerScriptHandler(function() inner = inner + 1 " + c.inner + " return true end, 53)\n"
                "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(l, 1)\n"
                "box = drop(0, -185) " + c.outer);
        });
        EXPECT_NE(log.find("PhysicsWorld::update: a step asked for while the space is locked"), std::string::npos)
            << c.inner;
        // Resting at about -190 shows that the handler went on after the dropped step and reached
        // its return true; without that answer the box would fall through the floor.
        check({{"inner >= 1", "true"}, {"box:getPositionY() > -192 and box:getPositionY() < -188", "true"}});
        // Without this the old handler would still answer in the next case and raise the same
        // counter, and the old box would occupy the spot where the new one is dropped.
        run("cc.Director:getInstance():getEventDispatcher():removeEventListener(l) box:removeFromParent()");
    }
    // The library locks the space inside a query too.
    const std::string log = testsupport::logOf([&] {
        // Auto step is switched off again because the last case left it on. queried is set after
        // the nested step, so it becomes true only if that call returned normally and did not
        // raise an error.
        run("world:setAutoStep(false) box = drop(0, 0) steps(1) queried = false\n"
            "world:queryPoint(function() world:step(1 / 60) queried = true return true end,"
            " box:getPhysicsBody():getPosition())");
    });
    EXPECT_NE(log.find("while the space is locked"), std::string::npos);
    check({{"queried", "true"}});
}

// Inside a step the world queues joint removals: a deletion asked for there
// is carried out at the step's end whatever is asked after it.
TEST_F(PhysicsScenes, JointsDeletedInsideAStepGoAtItsEnd)
{
    // The flag done lets only the first contact make changes, though two boxes land. j1 is deleted
    // and then removed again without deletion; j2 is deleted and then added back. Neither second
    // request may cancel the deletion. The listener comes after the first two steps, so both
    // joints are already at work in the world by then.
    run("a = drop(-50, -185) b = drop(50, -185)\n"
        "local A, B = a:getPhysicsBody(), b:getPhysicsBody()\n"
        "j1 = cc.PhysicsJointDistance:construct(A, B, {x = 0, y = 0}, {x = 0, y = 0})\n"
        "j2 = cc.PhysicsJointPin:construct(A, B, {x = 0, y = -185})\n"
        "world:addJoint(j1) world:addJoint(j2) steps(2)\n"
        "done = false\n"
        "local l = cc.EventListenerPhysicsContact:create()\n"
        "l:registerScriptHandler(function()\n"
        "  if not done then\n"
        "    done = true\n"
        "    world:removeJoint(j1) world:removeJoint(j1, false)\n"
        "    world:removeJoint(j2) world:addJoint(j2)\n"
        "  end\n"
        "  return true\n"
        "end, 53)\n"
        "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(l, 1)\n"
        "steps(30)");
    // Both joints are refused, so the deletions were carried out in spite of the later requests.
    // The sum of 0 shows that the bodies no longer list them either.
    check({{"done", "true"},
           {"j1:getTag()", "<error: invalid 'self' in function 'lua_veved2er_physics_PhysicsJoint_getTag'>"},
           {"j2:getTag()", "<error: invalid 'self' in function 'lua_veved2er_physics_PhysicsJoint_getTag'>"},
           {"#a:getPhysicsBody():getJoints() + #b:getPhysicsBody():getJoints()", "0"}});
    // Takes away a body that the deleted joints had held and steps on. There is no value to check:
    // the steps would touch anything left over from those joints.
    run("a:removeFromParent() steps(5)");
}

// A joint deleted inside a step waits for the world's next flush; a body
// that goes before it takes the joint's constraint out of the space with
// it, and the joint no longer names the body.
TEST_F(PhysicsScenes, ABodyGoesBeforeItsDeletedJoint)
{
    // The loop stops stepping as soon as the handler has run, so no further step comes along to
    // finish the joint's deletion. Setting a to nil and collecting garbage drops the script's hold
    // on the node, so its body can really go first.
    run("a = drop(-50, -185) b = drop(50, -185)\n"
        "j = cc.PhysicsJointDistance:construct(a:getPhysicsBody(), b:getPhysicsBody(), {x = 0, y = 0}, {x = 0, y = 0})\n"
        "world:addJoint(j) steps(2)\n"
        "done = false\n"
        "local l = cc.EventListenerPhysicsContact:create()\n"
        "l:registerScriptHandler(function()\n"
        "  if not done then done = true world:removeJoint(j) a:removeFromParent() a = nil end\n"
        "  return true\n"
        "end, 53)\n"
        "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(l, 1)\n"
        "for i = 1, 60 do if not done then world:step(1 / 60) end end\n"
        "collectgarbage()");
    // Gives pending releases their turn. Auto step is off, so this frame does not step the world,
    // and the deleted joint is still waiting afterwards.
    frame();
    // The joint still answers, which proves that its deletion is pending. The side whose body has
    // gone reads nil, while the other side still names b's body.
    check({{"done", "true"}, {"j:getBodyA()", "nil"}, {"j:getBodyB() == b:getPhysicsBody()", "true"}});
    // The next step is where the waiting deletion is carried out, now with one of the two bodies
    // already gone.
    run("steps(5)");
    check({{"j:getTag()", "<error: invalid 'self' in function 'lua_veved2er_physics_PhysicsJoint_getTag'>"},
           {"#b:getPhysicsBody():getJoints()", "0"}});
}

// The sweep makes no worlds, joints or solve objects: the same kind of
// hostile arguments here, on live ones, inside a running step too.
TEST_F(PhysicsScenes, HostileArgumentsOnLiveWorldJointsAndContacts)
{
    // hammer calls each function of a class through pcall, so Lua errors are expected and
    // swallowed; only a native failure would end the test. With 14 values that makes 3 + 14 * 5 =
    // 73 calls for each function. Of the 11 joints, those at even places are added, so 5 are in
    // the world and 6 are not. removeAllBodies is skipped until near the end because it would
    // leave nothing to collide, and the limits on contacts keep the work inside the handler
    // bounded.
    run("values = {false, true, print, io.stdout, 0, -1, 1e300, 0 / 0, math.huge, -math.huge, '', {},\n"
        "  {x = 0 / 0, y = math.huge, width = -1, height = 0 / 0}, {{x = 1}, {y = 1}}}\n"
        "function hammer(obj, cls, skip)\n"
        "  for k, f in pairs(getmetatable(cls)) do\n"
        "    if type(k) == 'string' and type(f) == 'function' and k:sub(1, 1) ~= '_' and k:sub(1, 1) ~= '.'\n"
        "        and not (skip and skip[k]) then\n"
        "      pcall(f, obj) pcall(f, obj, nil) pcall(f, obj, nil, nil)\n"
        "      for i = 1, #values do local v = values[i]\n"
        "        pcall(f, obj, v) pcall(f, obj, v, v) pcall(f, obj, v, v, v) pcall(f, obj, 1, v) pcall(f, obj, v, 1, v)\n"
        "      end\n"
        "    end\n"
        "  end\n"
        "end\n"
        "a = drop(0, 0) b = drop(0, 40) c = drop(40, 0, cc.PhysicsBody:createCircle(8)) steps(2)\n"
        "local A, B, C = a:getPhysicsBody(), b:getPhysicsBody(), c:getPhysicsBody()\n"
        "local v0, v1 = {x = 0, y = 0}, {x = 5, y = 5}\n"
        "joints = {cc.PhysicsJointDistance:construct(A, B, v0, v1), cc.PhysicsJointFixed:construct(A, C, v0),\n"
        "  cc.PhysicsJointGear:construct(B, C, 0, 2), cc.PhysicsJointGroove:construct(A, B, v0, v1, v0),\n"
        "  cc.PhysicsJointLimit:construct(A, B, v0, v1), cc.PhysicsJointMotor:construct(A, C, 1),\n"
        "  cc.PhysicsJointPin:construct(B, C, v0), cc.PhysicsJointRatchet:construct(A, B, 0, 1),\n"
        "  cc.PhysicsJointRotaryLimit:construct(A, C), cc.PhysicsJointRotarySpring:construct(B, C, 1, 1),\n"
        "  cc.PhysicsJointSpring:construct(A, B, v0, v1, 1, 1)}\n"
        "for i = 1, #joints do if i % 2 == 0 then world:addJoint(joints[i]) end end\n"
        "steps(2)\n"
        "for i = 1, #joints do hammer(joints[i], cc[tolua.type(joints[i]):sub(4)]) hammer(joints[i], cc.PhysicsJoint) end\n"
        "steps(2)\n"
        "local l = cc.EventListenerPhysicsContact:create()\n"
        "contacts = 0\n"
        "local function onContact(contact, solve)\n"
        "  contacts = contacts + 1\n"
        "  if contacts < 12 then hammer(world, cc.PhysicsWorld, {removeAllBodies = true}) end\n"
        "  if contacts < 6 then\n"
        "    local shape = contact:getShapeB()\n"
        "    if shape and shape:getBody() then hammer(shape:getBody(), cc.PhysicsBody) end\n"
        "    if shape then hammer(shape, cc.PhysicsShape) end\n"
        "  end\n"
        "  hammer(contact, cc.PhysicsContact)\n"
        "  if solve then hammer(solve, cc[tolua.type(solve):sub(4)]) end\n"
        "  return true\n"
        "end\n"
        "for t = 53, 56 do l:registerScriptHandler(onContact, t) end\n"
        "-- two crates on the floor: two pairs begin at the first step, whatever the pile does\n"
        "d = drop(100, -189) e = drop(140, -189)\n"
        "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(l, 1)\n"
        "steps(60)\n"
        "hammer(world, cc.PhysicsWorld, {removeAllBodies = true})\n"
        "steps(2)\n"
        "for i = 1, #joints do hammer(joints[i], cc.PhysicsJoint) end\n"
        "hammer(A, cc.PhysicsBody) hammer(B:getFirstShape(), cc.PhysicsShape)\n"
        "world:removeAllBodies() steps(2)\n"
        "for i = 1, #joints do hammer(joints[i], cc.PhysicsJoint) end");
    // Guards against a test that passes without doing its work: had no contacts come, nothing
    // would have been tried inside a running step. One handler serves all four types, so the
    // number counts events, not pairs.
    EXPECT_EQ("true", eval("contacts > 3"));
    // Runs one more frame so that releases still pending after the script happen inside this test
    // and a failure there shows up here.
    frame();
}

} // namespace physicsscenes_test
