// The physics module from Lua: its classes and names, the binding texts,
// defaults, point tables and objects kept past their life.

#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "scripting/lua-bindings/modules/cc/physics/PhysicsModule.h"
#include "scripting/lua-bindings/modules/cc/physics/PhysicsManual.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "support/LogCapture.h"
#include "support/LuaSceneFixture.h"

#include "tests/scripting/lua-bindings/tables/ModuleCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace physicsbindings_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::LuaCase;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

using PhysicsBindings = testsupport::LuaSceneFixture<>;

// Checks the physics module as Lua scripts see it. A table of expected classes is compared with
// kPhysicsModule and with what the registrars left in the Lua state, then registration is run a
// second time to see that nothing changes. The other tests evaluate small Lua expressions and
// compare each result, or the error text in its place, as a string. Native objects and Lua globals
// are mixed on purpose: some scripts keep a global after its native object has gone and expect the
// next call on it to be refused.
struct ClassNames {
    // Stands without the "cc." prefix. expectNames adds the prefix to get the Lua type and uses
    // the bare form as the key into luaconv_class_to_lua_type, so writing the prefix here would
    // break both comparisons.
    const char* name;
    // Carries the "cc." prefix, unlike name, because it is compared directly with luaBase. An
    // empty string means the class has no base, and the derivation check is then left out.
    const char* base;
    const char* names; // generated and hand-written, blank-separated
};

// Row i is compared with kPhysicsModule.classes[i], so the order is part of the expectation: a
// class added or moved in the module needs the same change here. The names are the exact keys
// scripts call, so spellings such as removeFormWorld, getAnchr1 and getPolyonCenter have to stay
// as they are. Functions a class inherits are not repeated: cc.PhysicsShapeBox lists getPoints of
// its own but not getArea, which belongs to cc.PhysicsShape.
const ClassNames kClasses[] = {
    {"PhysicsBody", "cc.Component",
     "getAngularDamping getAngularVelocity getAngularVelocityLimit getCategoryBitmask getCollisionBitmask "
     "getContactTestBitmask getGroup getLinearDamping getMass getMoment getRotation getRotationOffset getTag "
     "getVelocityLimit isDynamic isGravityEnabled isResting isRotationEnabled getPosition getPositionOffset "
     "getVelocity getFirstShape getNode getWorld getShapes removeFromWorld resetForces getCPBody addMass addMoment "
     "applyTorque setAngularDamping setAngularVelocity setAngularVelocityLimit setLinearDamping setMass setMoment "
     "setRotationOffset setVelocityLimit setCategoryBitmask setCollisionBitmask setContactTestBitmask setGroup setTag "
     "setDynamic setGravityEnable setResting setRotationEnable setPositionOffset setVelocity getVelocityAtLocalPoint "
     "getVelocityAtWorldPoint local2World world2Local getShape addShape applyForce applyImpulse removeAllShapes "
     "removeShape create createBox createCircle createEdgeBox createEdgeSegment "
     "getJoints createPolygon createEdgeChain createEdgePolygon"},
    {"PhysicsWorld", "",
     "getDebugDrawMask getFixedUpdateRate getSpeed getSubsteps getUpdateRate isAutoStep getGravity getAllBodies "
     "getBody getShape getShapes addJoint removeAllBodies removeAllJoints removeJoint step removeBody setAutoStep "
     "setDebugDrawMask setGravity setSubsteps setSpeed setUpdateRate setFixedUpdateRate setPreUpdateCallback "
     "setPostUpdateCallback getScene queryPoint queryRect rayCast"},
    {"PhysicsJoint", "",
     "getBodyA getBodyB getWorld getMaxForce getTag isCollisionEnabled isEnabled removeFormWorld setCollisionEnable "
     "setEnable setMaxForce setTag"},
    {"PhysicsJointLimit", "cc.PhysicsJoint",
     "construct createConstraints getAnchr1 getAnchr2 getMin getMax setAnchr1 setAnchr2 setMin setMax"},
    {"PhysicsJointFixed", "cc.PhysicsJoint", "construct createConstraints"},
    {"EventListenerPhysicsContact", "cc.EventListenerCustom", "create registerScriptHandler"},
    {"EventListenerPhysicsContactWithGroup", "cc.EventListenerPhysicsContact", "create hitTest"},
    {"PhysicsShape", "cc.Ref",
     "calculateDefaultMoment getArea getCategoryBitmask getCollisionBitmask getContactTestBitmask getDensity "
     "getFriction getGroup getMass getMoment getRestitution getTag getType getBody getCenter getOffset getMaterial "
     "isSensor containsPoint setCategoryBitmask setCollisionBitmask setContactTestBitmask setGroup setTag setDensity "
     "setFriction setMass setMoment setRestitution setMaterial setSensor recenterPoints getPolygonCenter "
     "getPolyonCenter"},
    {"PhysicsShapePolygon", "cc.PhysicsShape", "getPoint getPointsCount getPoints create calculateArea calculateMoment"},
    {"PhysicsShapeBox", "cc.PhysicsShapePolygon", "create getSize getPoints"},
    {"PhysicsJointMotor", "cc.PhysicsJoint", "construct createConstraints getRate setRate"},
    {"PhysicsJointRatchet", "cc.PhysicsJoint",
     "construct createConstraints getAngle getPhase getRatchet setAngle setPhase setRatchet"},
    {"PhysicsJointDistance", "cc.PhysicsJoint", "construct createConstraints getDistance setDistance"},
    {"PhysicsShapeCircle", "cc.PhysicsShape", "create calculateArea calculateMoment getRadius"},
    {"PhysicsShapeEdgePolygon", "cc.PhysicsShape", "getPointsCount getPoints create"},
    {"PhysicsJointPin", "cc.PhysicsJoint", "construct createConstraints"},
    {"PhysicsContactPreSolve", "",
     "getFriction getRestitution getSurfaceVelocity ignore setFriction setRestitution setSurfaceVelocity"},
    {"PhysicsShapeEdgeChain", "cc.PhysicsShape", "getPointsCount getPoints create"},
    {"PhysicsShapeEdgeSegment", "cc.PhysicsShape", "create getPointA getPointB"},
    {"PhysicsJointGear", "cc.PhysicsJoint", "construct createConstraints getPhase getRatio setPhase setRatio"},
    {"PhysicsContact", "cc.EventCustom", "getShapeA getShapeB getEventCode getContactData getPreContactData"},
    {"EventListenerPhysicsContactWithBodies", "cc.EventListenerPhysicsContact", "create hitTest"},
    {"PhysicsJointRotarySpring", "cc.PhysicsJoint",
     "construct createConstraints getDamping getRestAngle getStiffness setDamping setRestAngle setStiffness"},
    {"PhysicsContactPostSolve", "", "getFriction getRestitution getSurfaceVelocity"},
    {"PhysicsJointGroove", "cc.PhysicsJoint",
     "construct createConstraints getGrooveA getGrooveB getAnchr2 setGrooveA setGrooveB setAnchr2"},
    {"PhysicsShapeEdgeBox", "cc.PhysicsShapeEdgePolygon", "create getPoints"},
    {"PhysicsJointRotaryLimit", "cc.PhysicsJoint", "construct createConstraints getMin getMax setMin setMax"},
    {"PhysicsJointSpring", "cc.PhysicsJoint",
     "construct createConstraints getAnchr1 getAnchr2 getDamping getRestLength getStiffness setAnchr1 setAnchr2 "
     "setDamping setRestLength setStiffness"},
    {"EventListenerPhysicsContactWithShapes", "cc.EventListenerPhysicsContact", "create hitTest"},
};

// Compares every row with four sources: the module description, the class chain in the Lua state,
// the two native lookup tables and the functions found in the class itself. It keeps no state and
// takes L as an argument, so the same check can run before and after a second registration.
void expectNames(lua_State* L)
{
    // An assertion and not an expectation, because the loop below reads classes[0] to classes[28]
    // and a shorter module would be read past its end. It returns from this function only; the
    // calling test carries on with its own checks.
    ASSERT_EQ(29u, kPhysicsModule.count);
    for (size_t i = 0; i < 29; ++i) {
        const ClassNames& c = kClasses[i];
        const std::string luaType = std::string("cc.") + c.name;
        EXPECT_EQ(luaType, kPhysicsModule.classes[i]->luaType);
        // Compares the characters and not the pointers. A null luaBase would not match the empty
        // string used here for a class without a base.
        EXPECT_STREQ(c.base, kPhysicsModule.classes[i]->luaBase) << c.name;
        // The description above only says which base was declared. This asks the Lua state whether
        // the derivation was really set up, which has no meaning for the classes whose base is
        // empty.
        if (*c.base) {
            EXPECT_TRUE(luaclass_derives(L, luaType.c_str(), c.base)) << c.name;
        }
        // Two separate lookups have to end at the same Lua type: one goes by the native
        // typeName(), the other by the bare class name. For the first row both must give
        // cc.PhysicsBody.
        EXPECT_EQ(luaType, luaconv_typeid_to_lua_type[kPhysicsModule.classes[i]->typeName()]);
        EXPECT_EQ(luaType, luaconv_class_to_lua_type[c.name]);
        // Equality works both ways: a function missing from the class fails, and so does an extra
        // one that nobody listed. A new binding therefore needs its name added to the table above.
        EXPECT_EQ(modulecatalogue::words(c.names), modulecatalogue::ownFunctionNames(L, luaType)) << c.name;
    }
}

// Checks the class table first, then row counts and constants, and then registers everything again
// on the same state. The second half relies on the first having passed, since it only compares
// against what the first registration left behind.
TEST_F(PhysicsBindings, ClassesNamesAndNumbers)
{
    expectNames(L);
    // Rows cover fewer functions than the table names, because the table also holds the
    // hand-written ones. PhysicsBody has 65 rows against 69 names, PhysicsWorld 26 against 30 and
    // PhysicsShape 31 against 34. A function moved between the two kinds changes these numbers
    // while expectNames still passes.
    EXPECT_EQ(65u, kPhysicsModule.classes[0]->rowCount);
    EXPECT_EQ(26u, kPhysicsModule.classes[1]->rowCount);
    // Index 7 is PhysicsShape in the order of kClasses.
    EXPECT_EQ(31u, kPhysicsModule.classes[7]->rowCount);
    // The debug draw values are bits, so DEBUGDRAW_ALL is 1 + 2 + 4 = 7. PHYSICS_INFINITY is the
    // largest finite float, not a true infinity; 17 significant digits are enough to identify a
    // double exactly, so a rounded constant would show up.
    check({{"cc.PhysicsWorld.DEBUGDRAW_NONE", "0"},
           {"cc.PhysicsWorld.DEBUGDRAW_SHAPE", "1"},
           {"cc.PhysicsWorld.DEBUGDRAW_JOINT", "2"},
           {"cc.PhysicsWorld.DEBUGDRAW_CONTACT", "4"},
           {"cc.PhysicsWorld.DEBUGDRAW_ALL", "7"},
           {"string.format('%.17g', PHYSICS_INFINITY)", "3.4028234663852886e+38"}});

    // Again: the same classes, one entry each, nothing changed.
    const size_t types = luaconv_typeid_to_lua_type.size();
    // Both sizes are taken before the second registration, so an entry added under another key
    // would be noticed even though the lookups in expectNames still succeed.
    const size_t classes = luaconv_class_to_lua_type.size();
    // The registrars run with the globals table on top of the stack. They must leave the stack as
    // they found it, so that the single pop below takes this table off again.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_register_all_physics(L);
    lua_register_physics_manual(L);
    lua_pop(L, 1);
    // A zero here shows that the two registrars and the pop balance. A value left behind by either
    // registrar would remain under later calls on this state.
    EXPECT_EQ(0, lua_gettop(L));
    EXPECT_EQ(types, luaconv_typeid_to_lua_type.size());
    EXPECT_EQ(classes, luaconv_class_to_lua_type.size());
    // Equal sizes alone would not notice an entry overwritten with a wrong value or a class that
    // lost functions, so the full comparison is repeated.
    expectNames(L);
}


std::string body(const std::string& c)
{
    return "cc.PhysicsBody:" + c;
}

// All rows share the globals made first, and some rows change them, so their order matters. For
// example, one row takes box out of b and expects 0 shapes; the next adds a shape with tag 3,
// removes it by that tag and again expects 0, which would be 1 if box were still attached. box
// itself is still used after that, where its getPoints gives 4 corners.
TEST_F(PhysicsBindings, TextsOverloadsAndConversions)
{
    // a2 and b2 have no shapes and serve as plain bodies for the joint constructors and the
    // contact listeners. w comes from a scene made with physics, while a later row shows that a
    // scene from cc.Scene:create() has no world at all.
    run("b = cc.PhysicsBody:createBox({width = 10, height = 10})\n"
        "box = b:getFirstShape()\n"
        "w = cc.Scene:createWithPhysics():getPhysicsWorld()\n"
        "a2 = cc.PhysicsBody:create() b2 = cc.PhysicsBody:create()");
    // The count helpers take the number of arguments given, then the number the message names:
    // b:addMass() gives 0 and 1. Hand-written functions report a short name such as queryPoint,
    // the others the full one. Worked values: addMass('2') on mass 1 gives 3; the triangle with
    // legs of 4 has area 4 * 4 / 2 = 8; the square from 0 to 2 has its centre at (1, 1), so
    // recentering moves its first point to (-1, -1). In create(5) with a dot, 5 takes the place of
    // the class, no mass is passed and the mass reads 1.
    check({
        // the count texts and the argument text
        {"b:addMass()", methodCount("cc.PhysicsBody:addMass", 0, 1)},
        {"cc.PhysicsBody:createBox()", staticCount("cc.PhysicsBody:createBox", 0, 1)},
        {"cc.PhysicsBody:create(1, 2, 3)", overloadedCount("cc.PhysicsBody:create", 3, 2)},
        {"cc.PhysicsBody:create('a')", overloadedCount("cc.PhysicsBody:create", 1, 2)},
        {"b:removeShape('x')", methodCount("cc.PhysicsBody:removeShape", 1, 1)},
        {"w:removeBody()", methodCount("cc.PhysicsWorld:removeBody", 0, 1)},
        {"cc.PhysicsJointRotaryLimit:construct(a2, b2, 1)", overloadedCount("cc.PhysicsJointRotaryLimit:construct", 3, 4)},
        {"cc.PhysicsJointLimit:construct(a2, b2)", overloadedCount("cc.PhysicsJointLimit:construct", 2, 4)},
        {"cc.PhysicsJointPin:construct(a2, b2)", overloadedCount("cc.PhysicsJointPin:construct", 2, 3)},
        {"cc.PhysicsJointMotor:construct(a2)", staticCount("cc.PhysicsJointMotor:construct", 1, 3)},
        {"b:addMass('x')", invalidArgs("physics_PhysicsBody_addMass")},
        {"box:setMaterial(5)", invalidArgs("physics_PhysicsShape_setMaterial")},
        {"w:queryPoint(print)", methodCount("queryPoint", 1, 2)},
        {"box:getPoints(1)", methodCount("getPoints", 1, 0)},
        {"b:getJoints(1)", methodCount("getJoints", 1, 0)},
        {"cc.PhysicsBody:createPolygon()", staticCount("createPolygon", 0, 2)},
        {"cc.PhysicsShapePolygon:calculateMoment(1)", staticCount("calculateMoment", 1, 2)},
        {"cc.EventListenerPhysicsContact:create():registerScriptHandler(print)",
         "<error: 'registerScriptHandler' has wrong number of arguments: 1, was expecting 2\n>"},
        {"cc.PhysicsJoint.getTag(b)", "<error: invalid 'self' in function 'lua_veved2er_physics_PhysicsJoint_getTag'>"},
        {"cc.PhysicsWorld.getScene(b)", "<error: invalid 'self' in function 'getScene'>"},
        // numeric strings, nil as false, chaining, the receiver back
        {"(function() local x = cc.PhysicsBody:create() return x:setMass(1):addMass('2') == x and x:getMass() end)()", "3"},
        {"b:setMass(2):setMoment(3):getMoment() + b:getMass()", "5"},
        {"b:setDynamic(nil):isDynamic()", "false"},
        {"b:addShape(nil)", "nil"},
        {"b:getCPBody() == b", "true"},
        {"b:addMass('')", invalidArgs("physics_PhysicsBody_addMass")},
        // listeners' own tests of a pair with a shape missing
        {"cc.EventListenerPhysicsContactWithGroup:create(1):hitTest(nil, nil)", "false"},
        {"cc.EventListenerPhysicsContactWithBodies:create(a2, b2):hitTest(box, nil)", "false"},
        {"cc.EventListenerPhysicsContactWithShapes:create(box, nil):hitTest(box, nil)", "true"},
        {"w:setSpeed(-1) == w and w:getSpeed()", "1"},
        {"w:setUpdateRate(0):getUpdateRate()", "1"},
        // past int's range: refused, the mask kept
        {"b:setCategoryBitmask(7):setCategoryBitmask(4294967295):getCategoryBitmask()", "7"},
        {"b:setCategoryBitmask(-1):getCategoryBitmask()", "-1"},
        // dot calls: the first argument lands in the class slot
        {"cc.PhysicsBody.create(5):getMass()", "1"},
        {"cc.PhysicsBody:create(5):getMass()", "5"},
        // defaults read back
        {"(function() local m = cc.PhysicsBody:createCircle(3):getFirstShape():getMaterial()"
         " return string.format('%g %g %g', m.density, m.restitution, m.friction) end)()",
         "0.1 0.5 0.5"},
        {"(function() local m = cc.PhysicsShapeCircle:create(3):getMaterial()"
         " return string.format('%g %g %g', m.density, m.restitution, m.friction) end)()",
         "0 0 0"},
        {"tolua.type(box)", "cc.PhysicsShapeBox"},
        {"#cc.PhysicsBody:createEdgeBox({width = 10, height = 10}):getShapes()", "1"},
        {"b:removeShape(box, false) == b and #b:getShapes()", "0"},
        {"(function() local s = cc.PhysicsShapeBox:create({width = 2, height = 2}) s:setTag(3) b:addShape(s)"
         " b:removeShape(3) return #b:getShapes() end)()",
         "0"},
        // update callbacks: cleared, never installed
        {"w:setPreUpdateCallback(function() error('called') end) == w", "true"},
        // the polygon centre and its alias, recentered points
        {"(function() local p = {{x = 0, y = 0}, {x = 4, y = 0}, {x = 4, y = 4}, {x = 0, y = 4}}"
         " local a, c = cc.PhysicsShape:getPolygonCenter(p), cc.PhysicsShape:getPolyonCenter(p)"
         " return a.x .. ',' .. a.y .. ' ' .. c.x .. ',' .. c.y end)()",
         "2,2 2,2"},
        {"(function() local r = cc.PhysicsShape:recenterPoints({{x = 0, y = 0}, {x = 2, y = 0}, {x = 2, y = 2},"
         " {x = 0, y = 2}}) return #r .. ' ' .. r[1].x .. ',' .. r[1].y end)()",
         "4 -1,-1"},
        {"cc.PhysicsShapePolygon:calculateArea({{x = 0, y = 0}, {x = 4, y = 0}, {x = 0, y = 4}})", "8"},
        // a point element {x = 5} reads as (5, 0)
        {"(function() local s = cc.PhysicsShapePolygon:create({{x = 5}, {x = 0, y = 5}, {x = 0, y = 0}})"
         " local p, x, y = s:getPoints(), 0, 0 for i = 1, #p do x, y = x + p[i].x, y + p[i].y end"
         " return #p .. ' ' .. x .. ' ' .. y end)()",
         "3 5 5"},
        {"(function() local m = cc.PhysicsShapePolygon:create({{x = 5}, {x = 0, y = 5}, {x = 0, y = 0}}):getMaterial()"
         " return m.density + m.friction end)()",
         "0"},
        {"(function() local m = cc.PhysicsBody:createPolygon({{x = 5}, {x = 0, y = 5}, {x = 0, y = 0}})"
         ":getFirstShape():getMaterial() return string.format('%g', m.density) end)()",
         "0.1"},
        // getPoints per kind
        {"#box:getPoints()", "4"},
        {"#cc.PhysicsShapeEdgeBox:create({width = 2, height = 2}):getPoints()", "4"},
        {"#cc.PhysicsShapeEdgeChain:create({{x = 0, y = 0}, {x = 1, y = 0}, {x = 2, y = 1}}):getPoints()", "3"},
        {"#cc.PhysicsShapeEdgePolygon:create({{x = 0, y = 0}, {x = 1, y = 0}, {x = 2, y = 1}}):getPoints()", "3"},
        {"cc.PhysicsShapeEdgeBox:create({width = 2, height = 2}):getPointsCount()", "4"},
        {"cc.PhysicsShapeEdgeSegment:create({x = 0, y = 0}, {x = 3, y = 0}):getPointB().x", "3"},
        // a plain scene has no world
        {"cc.Scene:create():getPhysicsWorld()", "nil"},
        {"tolua.type(w)", "cc.PhysicsWorld"},
        {"cc.PhysicsJointGear:construct(a2, b2, 0, 0)", "nil"},
        {"cc.PhysicsBody:createPolygon({{x = 0, y = 0}, {x = 1, y = 1}})", "nil"},
    });
}

// The two log lines of a point table that gave no points; what follows.
TEST_F(PhysicsBindings, PointTablesThatGiveNoPoints)
{
    // select('#', ...) counts results, so "0" means the call returned no value at all, where a
    // returned nil would count as 1. The list covers an empty table, a table whose elements are
    // not points, a moment argument that is not a number, and a number in place of the table.
    const LuaCase cases[] = {
        {"cc.PhysicsBody:createPolygon({})", "nil"},
        {"select('#', cc.PhysicsBody:createPolygon({1, 2}))", "0"},
        {"select('#', cc.PhysicsShapePolygon:calculateMoment('x', {{x = 1}}))", "0"},
        {"select('#', cc.PhysicsShape:getPolygonCenter(5))", "0"},
    };
    // Runs parallel to cases: entry i is the function named in the log for case i. The null entry
    // marks calculateMoment('x', ...), which returns nothing but is expected to log no such line.
    const char* names[] = {"lua_veved2er_physics_PhysicsBody_createPolygon",
                           "lua_veved2er_physics_PhysicsBody_createPolygon", nullptr,
                           "lua_veved2er_physics_PhysicsShape_getPolygonCenter"};
    // The bound is the length of both arrays, so a new case needs an entry in each of them and a
    // new number here.
    for (size_t i = 0; i < 4; ++i) {
        std::string result;
        // logOf returns the captured log, so the result of the expression leaves through the
        // captured reference. Both must come from the same evaluation; running the expression
        // twice would check two different calls.
        const std::string log = testsupport::logOf([&] { result = eval(cases[i].expression); });
        EXPECT_EQ(cases[i].expected, result) << cases[i].expression;
        // The failure in this case is still checked through the result above; here only the
        // absence of the message is asked for.
        if (!names[i]) {
            EXPECT_EQ(std::string::npos, log.find("Invalid Native Object")) << log;
            continue;
        }
        // The file named after this prefix is not compared, so the test does not depend on where
        // the source lies.
        EXPECT_NE(std::string::npos, log.find("lua: ERROR: File ")) << log;
        // Searching for the function name and the following line as one string also proves that
        // they belong together and come in this order.
        EXPECT_NE(std::string::npos, log.find(std::string(", Function: ") + names[i] + "\nInvalid Native Object\n"))
            << log;
    }
}

// An array result skips elements of classes no registrar declared.
TEST_F(PhysicsBindings, ShapesOfUnregisteredClassesAreSkipped)
{
    // A class known only inside this test, so no registrar can have given it a Lua type. It is
    // still a usable PhysicsShapeCircle for the body that holds it.
    class LocalShape : public PhysicsShapeCircle {};
    run("b = cc.PhysicsBody:create() b:addShape(cc.PhysicsShapeCircle:create(1))");
    // Fetches the native body behind the Lua global, because the hidden shape cannot be made or
    // passed from Lua and has to be added from this side.
    PhysicsBody* b = take<PhysicsBody>("b");
    auto* hidden = new LocalShape();
    // Hands the reference gained by new to the autorelease pool, so the test has nothing to
    // release itself.
    hidden->autorelease();
    b->addShape(hidden);
    // Added after the hidden shape on purpose. If the skipped element left a gap in the array,
    // this box would not be found at index 2.
    run("b:addShape(cc.PhysicsShapeBox:create({width = 1, height = 1}))");
    // The body was given three shapes: circle, hidden, box. Lua sees two, and the box moves up to
    // index 2, so scripts can walk the result with # as usual.
    check({{"#b:getShapes()", "2"}, {"tolua.type(b:getShapes()[2])", "cc.PhysicsShapeBox"}});
}

// Objects used in their earliest states, and kept past their life.
TEST_F(PhysicsBindings, EarlyAndStaleObjectsRefuseCalls)
{
    // a shapeless body through every row that takes no argument
    run("local b = cc.PhysicsBody:create()\n"
        "for k, f in pairs(getmetatable(cc.PhysicsBody)) do\n"
        "  if type(k) == 'string' and type(f) == 'function' and k:sub(1, 1) ~= '_' and k:sub(1, 1) ~= '.' then\n"
        "    pcall(f, b) pcall(f, b, 1) pcall(f, b, {x = 1, y = 1}) pcall(f, b, nil, nil)\n"
        "  end\n"
        "end");
    // a joint never added, a listener never added
    run("a = cc.PhysicsBody:create() c = cc.PhysicsBody:create()\n"
        "j = cc.PhysicsJointSpring:construct(a, c, {x = 0, y = 0}, {x = 1, y = 0}, 1, 1)\n"
        "j:setStiffness(3) j:setMaxForce(5) j:removeFormWorld() j:createConstraints()\n"
        "l = cc.EventListenerPhysicsContact:create() l:registerScriptHandler(function() return true end, 53)");
    // Constructing a joint is enough to list it on its bodies, before any world knows it. That is
    // why getJoints already gives 1 while getWorld gives nil. The same joint comes back equal to
    // the global j, and its setters keep their values without a world.
    check({{"j:getStiffness()", "3"},
           {"#a:getJoints()", "1"},
           {"a:getJoints()[1] == j", "true"},
           {"j:getWorld()", "nil"},
           {"tolua.type(j:getBodyA())", "cc.PhysicsBody"}});
    // a world and its joints outliving their scene
    run("s = cc.Scene:createWithPhysics() s:retain()\n"
        "wx = s:getPhysicsWorld()\n"
        "local n1, n2 = cc.Node:create(), cc.Node:create()\n"
        "n1:setPhysicsBody(cc.PhysicsBody:createCircle(1)) n2:setPhysicsBody(cc.PhysicsBody:createCircle(1))\n"
        "s:addChild(n1) s:addChild(n2)\n"
        "jx = cc.PhysicsJointPin:construct(n1:getPhysicsBody(), n2:getPhysicsBody(), {x = 0, y = 0})\n"
        "wx:addJoint(jx) wx:step(0.1)\n"
        "jy = cc.PhysicsJointDistance:construct(n1:getPhysicsBody(), n2:getPhysicsBody(), {x = 0, y = 0}, {x = 0, y = 0})\n"
        "wx:addJoint(jy) wx:removeJoint(jy)");
    // The state before the scene goes: world and scene refer to each other and jx is in the world.
    // jy was removed outside a step, so it is refused at once, with no further step needed.
    check({{"jx:getWorld() == wx", "true"},
           {"wx:getScene() == s", "true"},
           {"jy:getTag()", "<error: invalid 'self' in function 'lua_veved2er_physics_PhysicsJoint_getTag'>"}});
    // Gives back the retain made by the script. The globals s, wx and jx stay set in Lua; only the
    // native side is about to go.
    run("s:release()");
    engine->collectGarbage();
    // Objects from create() can still be held by the pool until it is cleared, which would
    // otherwise happen later. Clearing it here lets the scene, and with it the world and the
    // joint, go before the checks below.
    if (AutoreleasePool* pool = AutoreleasePoolStack::getInstance()->getCurrentPool())
        pool->clear();
    // The Lua globals still exist, but each call stops at its check of self and names the function
    // called. That holds for the hand-written queryPoint too, so a script that kept a world too
    // long gets an error it can catch.
    check({{"wx:getSpeed()", "<error: invalid 'self' in function 'lua_veved2er_physics_PhysicsWorld_getSpeed'>"},
           {"wx:queryPoint(print, {x = 0, y = 0})", "<error: invalid 'self' in function 'queryPoint'>"},
           {"jx:getTag()", "<error: invalid 'self' in function 'lua_veved2er_physics_PhysicsJoint_getTag'>"}});
}

} // namespace physicsbindings_test
