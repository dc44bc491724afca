// The physics3d module from Lua: classes and names, the binding texts and
// defaults, the table forms, and physics scenes run from scripts.

#include "engine/physics/physics3d/Physics3DConstraint.h"
#include "engine/physics/physics3d/Physics3DObject.h"
#include "engine/physics/physics3d/Physics3DWorld.h"
#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DModule.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DManual.h"
#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DManual.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaRegistrars.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/LuaSceneFixture.h"
#include "support/TempDir.h"

#include "tests/scripting/lua-bindings/tables/ModuleCatalogue.h"
#include "support/LuaFunctionIds.h"

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace physics3dbindings_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// Registers the two modules on top of the base scene fixture. The 3D module comes before physics
// because cc.PhysicsSprite3D derives from cc.Sprite3D, and neither call can come before the base
// SetUp has made the Lua state.
class Physics3DBindings : public testsupport::LuaSceneFixture<> {
protected:
    void SetUp() override
    {
        testsupport::LuaSceneFixture<>::SetUp();
        lua_register_3d_module(L);
        lua_register_physics3d_module(L);
    }
    // Counts the Lua functions that C++ currently holds by id. Compare it with a count taken
    // earlier in the same test rather than with a fixed number, since the fixture may hold some of
    // its own.
    int storedFunctions()
    {
        return testsupport::storedLuaFunctions(L);
    }
};

// What is expected of one bound class: its name without the "cc." prefix, its Lua base, the number
// of rows in its table, and the functions registered besides those rows.
struct ClassNames {
    const char* name;
    const char* base;
    int rows;
    // Names separated by spaces, or "" when the class has none.
    const char* manual;
};
// The order has to match kPhysics3DModule.classes, because expectNames pairs the two arrays by
// index. Adding a binding row to a class means raising its number here.
const ClassNames kClasses[] = {
    {"Physics3DConstraint", "cc.Ref", 12, ""},
    {"Physics3D6DofConstraint", "cc.Physics3DConstraint", 13, ""},
    {"Physics3DObject", "cc.Ref", 10, "setCollisionCallback"},
    {"Physics3DRigidBody", "cc.Physics3DObject", 50, "create"},
    {"Physics3DWorld", "cc.Ref", 16, "rayCast"},
    {"Physics3DSliderConstraint", "cc.Physics3DConstraint", 66, ""},
    {"Physics3DComponent", "cc.Component", 8, "create"},
    {"Physics3DConeTwistConstraint", "cc.Physics3DConstraint", 19, ""},
    {"Physics3DPointToPointConstraint", "cc.Physics3DConstraint", 7, ""},
    {"PhysicsSprite3D", "cc.Sprite3D", 5, "create"},
    {"Physics3DHingeConstraint", "cc.Physics3DConstraint", 22, ""},
    {"Physics3DShape", "cc.Ref", 12, "createMesh createHeightfield createCompoundShape"},
};

// Checks each class of the module against kClasses: type names, base, row count, both lookup maps,
// and the exact set of functions found in Lua. It is called again after a second registration, so
// it must hold in both states.
void expectNames(lua_State* L)
{
    // Guards the loop, which indexes both arrays up to 12. A failure here returns from this
    // helper, not from the test that called it.
    ASSERT_EQ(12u, kPhysics3DModule.count);
    for (size_t i = 0; i < 12; ++i) {
        const ClassNames& c = kClasses[i];
        const std::string luaType = std::string("cc.") + c.name;
        const binder::ClassTable& cls = *kPhysics3DModule.classes[i];
        EXPECT_EQ(luaType, cls.luaType);
        EXPECT_STREQ(c.base, cls.luaBase) << c.name;
        EXPECT_EQ(c.rows, static_cast<int>(cls.rowCount)) << c.name;
        EXPECT_TRUE(luaclass_derives(L, luaType.c_str(), c.base)) << c.name;
        EXPECT_EQ(luaType, luaconv_typeid_to_lua_type[cls.typeName()]);
        EXPECT_EQ(luaType, luaconv_class_to_lua_type[c.name]);
        std::set<std::string> expected;
        for (size_t r = 0; r < cls.rowCount; ++r)
            expected.insert(cls.rows[r].name);
        EXPECT_EQ(static_cast<size_t>(c.rows), expected.size()) << c.name; // no name twice
        // The stream splits the names at spaces. An insert that reports false means a function is
        // both in the rows and in the manual list. For Physics3DShape the 12 rows and 3 manual
        // names have to give 15 different names.
        std::istringstream manual(c.manual);
        for (std::string w; manual >> w;)
            EXPECT_TRUE(expected.insert(w).second) << c.name << " " << w;
        // Whole sets are compared, so a function too many in Lua fails just as a missing one does.
        EXPECT_EQ(expected, modulecatalogue::ownFunctionNames(L, luaType)) << c.name;
    }
}

TEST_F(Physics3DBindings, ClassesAndNames)
{
    // The registrar must be listed under its name and point to the very function the fixture
    // calls.
    bool entered = false;
    for (size_t i = 0; i < kLuaModuleRegistrarCount; ++i)
        if (std::strcmp(kLuaModuleRegistrars[i].name, "lua_register_physics3d_module") == 0)
            entered = kLuaModuleRegistrars[i].registrar == &lua_register_physics3d_module;
    EXPECT_TRUE(entered);
    expectNames(L);
    // Registering the module a second time must change nothing: no new type entries, nothing left
    // on the Lua stack, and the same names as before.
    const size_t types = luaconv_typeid_to_lua_type.size();
    lua_register_physics3d_module(L);
    EXPECT_EQ(0, lua_gettop(L));
    EXPECT_EQ(types, luaconv_typeid_to_lua_type.size());
    expectNames(L);
    check({{"cc.PhysicsSprite3D:new().getMeshCount ~= nil", "true"},
           {"cc.PhysicsSprite3D:new().setPosition3D ~= nil", "true"},
           {"cc.Physics3DSliderConstraint.getMaxAngMotorForce ~= nil", "true"}});
}

TEST_F(Physics3DBindings, TextsAndDefaults)
{
    // w, h, ct and b come from new and have nothing behind them yet, whereas box and rb come from
    // factories and are complete. The rows below need both kinds.
    run("w = cc.Physics3DWorld:new() h = cc.Physics3DHingeConstraint:new() ct = cc.Physics3DConeTwistConstraint:new()\n"
        "b = cc.Physics3DRigidBody:new() box = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1})\n"
        "m = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1} rb = cc.Physics3DRigidBody:create({shape = box, mass = 1})");
    // "2345" joins the type numbers of hinge, slider, cone twist and six-degree constraints. When
    // an overloaded method gets the right number of arguments but no form takes them, the count
    // message still appears, as in removeConstraint('x') with 1 given and 1 expected; methods with
    // a single form report invalid arguments instead. A number given to setAngularFactor reaches
    // the y axis as 2, then the table form sets y to 3 and x to 1, which reads as "31". b has no
    // constraints, so both removals find nothing and return b.
    check({
        {"cc.Physics3DWorld:new(1)", methodCount("cc.Physics3DWorld:Physics3DWorld", 1, 0)},
        {"tolua.type(w) .. ' ' .. tostring(w:isDebugDrawEnabled())", "cc.Physics3DWorld false"},
        {"h:getConstraintType() .. cc.Physics3DSliderConstraint:new():getConstraintType() .. "
         "ct:getConstraintType() .. cc.Physics3D6DofConstraint:new():getConstraintType()",
         "2345"},
        {"cc.Physics3D6DofConstraint:create(1)", overloadedCount("cc.Physics3D6DofConstraint:create", 1, 5)},
        {"cc.Physics3DConeTwistConstraint:create(1)", overloadedCount("cc.Physics3DConeTwistConstraint:create", 1, 2)},
        {"cc.Physics3DPointToPointConstraint:create(1)",
         overloadedCount("cc.Physics3DPointToPointConstraint:create", 1, 2)},
        {"cc.Physics3DPointToPointConstraint:new():init(1)",
         methodCount("cc.Physics3DPointToPointConstraint:init", 1, 2)},
        {"cc.Physics3DHingeConstraint:create(1)", overloadedCount("cc.Physics3DHingeConstraint:create", 1, 4)},
        {"h:getHingeAngle(1)", methodCount("cc.Physics3DHingeConstraint:getHingeAngle", 1, 0)},
        {"b:removeConstraint('x')", methodCount("cc.Physics3DRigidBody:removeConstraint", 1, 1)},
        {"b:setAngularFactor(true)", methodCount("cc.Physics3DRigidBody:setAngularFactor", 1, 1)},
        {"cc.Physics3DShape:createSphere()", staticCount("cc.Physics3DShape:createSphere", 0, 1)},
        {"w:stepSimulate('x')", invalidArgs("physics3d_Physics3DWorld_stepSimulate")},
        {"b:setUserData(1)", invalidArgs("physics3d_Physics3DObject_setUserData")},
        {"h:setUserData(nil)", invalidArgs("physics3d_Physics3DConstraint_setUserData")},
        {"b:init({})", invalidArgs("physics3d_Physics3DRigidBody_init")},
        {"b:getUserData() == b and b:getCollisionCallback() == b", "true"},
        {"h:getbtContraint() == nil and b:getRigidBody() == nil and box:getbtShape() == nil", "true"},
        {"cc.Physics3DComponent:getPhysics3DComponentName()", "___Physics3DComponent___"},
        {"cc.Physics3DShape:createConvexHull({}, 3)", invalidArgs("physics3d_Physics3DShape_createConvexHull")},
        {"cc.Physics3DShape:createConvexHull(nil, 3)", "nil"},
        {"box:getShapeType()", "1"},
        // the overloads' trial order
        {"b:setAngularFactor(2) == b", "true"},
        {"rb:setAngularFactor(2) and rb:getAngularFactor().y", "2"},
        {"rb:setAngularFactor({x = 1, y = 3, z = 1}) and rb:getAngularFactor().y .. rb:getAngularFactor().x", "31"},
        {"b:removeConstraint(0) == b and b:removeConstraint(h) == b", "true"},
    });
}

TEST_F(Physics3DBindings, HandWrittenTables)
{
    run("w = cc.Physics3DWorld:new() box = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1})");
    // Mass '2' is taken as a number, giving inverse mass 1 / 2 = 0.5. A transform of three numbers
    // is accepted and element 13, the x translation, reads 0. One triangle needs 3 points, so 3
    // points with a count of 2 are refused. createHeightfield takes 8 or 9 arguments. With true as
    // the seventh, a 2 x 2 field needs 4 numbers; with false, 2 numbers are enough for 4 x 2 = 8
    // samples but not for 4 x 3 = 12, which fits four samples to a number. Compound entries that
    // are not usable still leave a compound shape, type 8.
    check({
        {"cc.Physics3DRigidBody:create()", staticCount("cc.Physics3DRigidBody:create", 0, 1)},
        {"cc.Physics3DRigidBody:create(1)", invalidArgs("physics3d_Physics3DRigidBody_create")},
        {"cc.Physics3DRigidBody:create({})", "nil"},
        {"cc.Physics3DRigidBody:create({shape = 5})", "nil"},
        {"cc.Physics3DRigidBody:create({shape = box, mass = '2'}):getInvMass()", "0.5"},
        {"tolua.type(cc.Physics3DRigidBody:create({shape = box, mass = 1, disableSleep = 0}))",
         "cc.Physics3DRigidBody"},
        {"cc.Physics3DRigidBody:create({shape = box, originalTransform = {1, 2, 3}}):getWorldTransform()[13]", "0"},
        {"cc.Physics3DComponent:create(1)", overloadedCount("cc.Physics3DComponent:create", 1, 0)},
        {"cc.Physics3DComponent:create(nil, 5)", overloadedCount("cc.Physics3DComponent:create", 2, 0)},
        {"tolua.type(cc.Physics3DComponent:create(nil))", "cc.Physics3DComponent"},
        {"w:rayCast({}, {})", methodCount("cc.Physics3DWorld:rayCast", 2, 3)},
        {"w:rayCast(1, {}, {})", invalidArgs("physics3d_Physics3DWorld_rayCast")},
        {"cc.Physics3DShape:createMesh({}, -1)", invalidArgs("physics3d_Physics3DShape_createMesh")},
        {"cc.Physics3DShape:createMesh({{x = 0}, {x = 1}, {y = 1}}, 2)",
         invalidArgs("physics3d_Physics3DShape_createMesh")},
        {"cc.Physics3DShape:createMesh({{x = 0}, {x = 1}, {y = 1}}, 1):getShapeType()", "6"},
        {"cc.Physics3DShape:createMesh(1)", staticCount("cc.Physics3DShape:createMesh", 1, 2)},
        {"cc.Physics3DShape:createHeightfield(2, 2, {0, 0, 0, 0}, 1, 0, 1, true)",
         staticCount("cc.Physics3DShape:createHeightfield", 7, 8)},
        {"cc.Physics3DShape:createHeightfield(2, 2, {0, 0, 0, 0}, 1, 0, 1, true, false, false, 1)",
         staticCount("cc.Physics3DShape:createHeightfield", 10, 8)},
        {"cc.Physics3DShape:createHeightfield(2, 2, {0, 0, 0, 0}, 1, 0, 1, true, false):getShapeType()", "7"},
        {"cc.Physics3DShape:createHeightfield(2, 2, {0, 0, 0, 0}, 1, 0, 1, true, false, true):getShapeType()", "7"},
        {"cc.Physics3DShape:createHeightfield(2, 2, {0, 0, 0}, 1, 0, 1, true, false)",
         invalidArgs("physics3d_Physics3DShape_createHeightfield")},
        {"cc.Physics3DShape:createHeightfield(0, 2, {0, 0}, 1, 0, 1, true, false)",
         invalidArgs("physics3d_Physics3DShape_createHeightfield")},
        {"cc.Physics3DShape:createHeightfield(4, 2, {0, 0}, 1, 0, 1, false, false):getShapeType()", "7"},
        {"cc.Physics3DShape:createHeightfield(4, 3, {0, 0}, 1, 0, 1, false, false)",
         invalidArgs("physics3d_Physics3DShape_createHeightfield")},
        {"cc.Physics3DShape:createCompoundShape(5):getShapeType()", "8"},
        {"cc.Physics3DShape:createCompoundShape({1, 2}):getShapeType()", "8"},
        {"cc.Physics3DShape:createCompoundShape({{box, {}}}):getShapeType()", "8"},
        {"cc.Physics3DObject.setCollisionCallback(cc.Physics3DRigidBody:new())",
         methodCount("cc.Physics3DObject:setCollisionCallback", 0, 1)},
    });
}

// A physics scene (3D world with gravity (0, -9.8, 0)) stepped by hand: a
// unit box dropped from 5 comes to rest on a ground slab whose top is 0.5.
TEST_F(Physics3DBindings, ScenesFromLua)
{
    // ps is not made the running scene, so the world moves only by the 180 hand-made steps, 3
    // seconds in all. The fall of 4 units takes about 0.9 seconds, which leaves ample time to
    // settle. Two callbacks are set on a so that the checks can tell replacing from adding. The
    // ray in miss() passes at x = 50, far outside the slab, whose half width is 10.
    run("ps = cc.Scene:createWithPhysics()\n"
        "world = ps:getPhysics3DWorld()\n"
        "ground = cc.Physics3DRigidBody:create({mass = 0, shape = cc.Physics3DShape:createBox({x = 20, y = 1, z = 20})})\n"
        "world:addPhysics3DObject(ground)\n"
        "function body(y)\n"
        "  local rb = cc.Physics3DRigidBody:create({mass = 1, shape = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1}),\n"
        "      originalTransform = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,y,0,1}})\n"
        "  local n = cc.Node:create()\n"
        "  local c = cc.Physics3DComponent:create(rb)\n"
        "  n:addComponent(c)\n"
        "  ps:addChild(n)\n"
        "  c:addToPhysicsWorld(world)\n"
        "  c:syncPhysicsToNode()\n"
        "  return rb, n\n"
        "end\n"
        "a, na = body(5)\n"
        "hits, first, second = 0, 0, 0\n"
        "a:setCollisionCallback(function(t) first = first + 1 end)\n"
        "a:setCollisionCallback(function(t) second = second + 1\n"
        "  if t.objA and t.objB then hits = hits + 1 end\n"
        "  last = t end)\n"
        "for i = 1, 180 do world:stepSimulate(1 / 60) end\n"
        "function miss() local p = {hitPosition = {x = 7, y = 8, z = 9}}\n"
        "  local ok, r = world:rayCast({x = 50, y = 10, z = 0}, {x = 50, y = 9, z = 0}, p)\n"
        "  return tostring(ok) .. r.hitPosition.y .. tostring(r.hitObj) .. tostring(r == p) end\n"
        );
    // The box should rest with its centre at 0.5 + 0.5 = 1, and element 14 of the transform is y
    // because Lua counts from 1. first stays 0 because the second handler replaced it, and hits ==
    // second says that every call named both objects.
    check({
        {"tolua.type(world)", "cc.Physics3DWorld"},
        {"a:getWorldTransform()[14] < 1.05 and a:getWorldTransform()[14] > 0.95", "true"},
        {"first == 0 and second > 0 and hits == second", "true"},
        {"last.collisionPointList == nil or type(last.collisionPointList[1].worldNormalOnB.y)", "number"},
    });
    // A third argument that is not a table is tolerated. After a miss the result is a new table,
    // not p, which has kept the values passed in: "false8nilfalse" is no hit, y still 8, no hit
    // object, and a different table.
    check({
        {"select(1, world:rayCast({x = 0, y = 10, z = 0}, {x = 0, y = -10, z = 0}, 5))", "true"},
        {"select(2, world:rayCast({x = 0, y = 10, z = 0}, {x = 0, y = -10, z = 0}, {})).hitObj ~= nil", "true"},
        {"miss()", "false8nilfalse"},
    });
}

// Objects from "new" have no library object: every use is a no-op or a
// clear error, in a fresh world and in a real one.
TEST_F(Physics3DBindings, NewObjectsBeforeInit)
{
    // The loop gives the same empty objects to a world without a library world and to one that has
    // it, since the two take different paths. Nothing is compared here: the calls pass if the
    // script ends without an error.
    run("ps = cc.Scene:createWithPhysics() real = ps:getPhysics3DWorld()\n"
        "w = cc.Physics3DWorld:new() b = cc.Physics3DRigidBody:new() h = cc.Physics3DHingeConstraint:new()\n"
        "s = cc.Physics3DShape:new() c = cc.Physics3DComponent:new() sp = cc.PhysicsSprite3D:new()\n"
        "for _, world in ipairs({w, real}) do\n"
        "  world:addPhysics3DObject(b) world:addPhysics3DConstraint(h) world:stepSimulate(1 / 60)\n"
        "  world:rayCast({x = 0, y = 1, z = 0}, {x = 0, y = -1, z = 0}, {})\n"
        "  world:removePhysics3DConstraint(h) world:removePhysics3DObject(b)\n"
        "  world:removeAllPhysics3DObjects() world:removeAllPhysics3DConstraints() world:collisionChecking()\n"
        "end\n"
        "b:applyForce({x = 1}, {}) b:setMassProps(1, {}) h:setLimit(0, 1) h:getHingeAngle()\n"
        "c:setPhysics3DObject(b) c:addToPhysicsWorld(w) c:syncNodeToPhysics() c:syncPhysicsToNode()\n"
        "sp:syncNodeToPhysics() sp:setSyncFlag(1)\n");
    // The first row also initialises s as a sphere, and the second row relies on it: the type
    // reads 2 before initBox is tried, and that call answers false.
    check({
        {"tolua.type(w:getGravity()) .. ' ' .. b:getInvMass() .. ' ' .. tostring(s:initSphere(1))", "table 0 true"},
        {"s:getShapeType() .. tostring(s:initBox({x = 1}))", "2false"},
        {"select(1, w:rayCast({x = 0, y = 1, z = 0}, {x = 0, y = -1, z = 0}, {}))", "false"},
        {"sp:getPhysicsObj()", "nil"},
    });
}

// A replaced collision handler's id goes at once; the last one goes with
// its object.
TEST_F(Physics3DBindings, CollisionHandlerIds)
{
    // The retain keeps the body alive across the frame boundary and is paired with the release
    // near the end of the test.
    run("box = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1})\n"
        "rb = cc.Physics3DRigidBody:create({shape = box, mass = 1})\n"
        "rb:retain()");
    // Taken before any handler is set; each later count is relative to it.
    const int base = storedFunctions();
    run("rb:setCollisionCallback(function() end)");
    EXPECT_EQ(base + 1, storedFunctions());
    run("rb:setCollisionCallback(function() end)");
    // Still one more than at the start: the second handler's id came in and the first one's went
    // out.
    EXPECT_EQ(base + 1, storedFunctions());
    // A value that is not a function clears the handler and gives its id back.
    run("rb:setCollisionCallback(5)");
    EXPECT_EQ(base, storedFunctions());
    run("rb:setCollisionCallback(function(t) last = t end)");
    EXPECT_EQ("true", eval("rb:needCollisionCallback()"));
    // the tables a handler receives
    lua_getglobal(L, "rb");
    // The pointer stays valid after the pop because the script's retain keeps the body alive.
    auto* body = static_cast<Physics3DObject*>(luaclass_to_object(L, -1, "cc.Physics3DObject"));
    lua_pop(L, 1);
    ASSERT_NE(body, nullptr);
    // The handler is called directly, without a simulation, so the test decides exactly what the
    // info holds. With just objA set, the missing object and the empty point list both have to
    // arrive as nil, not as an empty table.
    Physics3DCollisionInfo info;
    info.objA = body;
    body->getCollisionCallback()(info);
    EXPECT_EQ("true true true", eval("tostring(last.objA == rb) .. ' ' .. tostring(last.objB == nil) .. ' ' .. "
                                     "tostring(last.collisionPointList == nil)"));
    info.collisionPointList.resize(2);
    // Index 1 in C++ is index 2 in Lua. The expected "2 0 1" is therefore the list length, the
    // untouched normal of the first point, and the y set here on the second.
    info.collisionPointList[1].worldNormalOnB = Vec3(0, 1, 0);
    body->getCollisionCallback()(info);
    EXPECT_EQ("2 0 1", eval("#last.collisionPointList .. ' ' .. last.collisionPointList[1].worldNormalOnB.y .. ' ' .. "
                            "last.collisionPointList[2].worldNormalOnB.y"));
    // Calling the handler must not store further functions.
    EXPECT_EQ(base + 1, storedFunctions());
    // Three steps let the body go: release undoes the retain, the frame gives pending references a
    // chance to drain, and the collection clears the Lua side. The global "last" still holds a
    // table that names the body, and this must not keep the handler's id alive.
    run("rb:release() rb = nil");
    frame();
    run("collectgarbage()");
    EXPECT_EQ(base, storedFunctions());
}

// Constraints made in Lua hold bodies against gravity.
TEST_F(Physics3DBindings, ConstraintsHoldBodies)
{
    // Three equal bodies start at y = 5, 4 apart so that they do not touch. The point and the
    // hinge frame both lie 0.5 above their body's centre, so each body already hangs straight
    // below its pivot and has no reason to swing. ps is not running, so the 60 steps are exactly
    // one second.
    run("ps = cc.Scene:createWithPhysics()\n"
        "world = ps:getPhysics3DWorld()\n"
        "function body(x)\n"
        "  local rb = cc.Physics3DRigidBody:create({mass = 1, shape = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1}),\n"
        "      originalTransform = {1,0,0,0, 0,1,0,0, 0,0,1,0, x,5,0,1}})\n"
        "  world:addPhysics3DObject(rb)\n"
        "  return rb\n"
        "end\n"
        "free, pinned, hinged = body(-4), body(0), body(4)\n"
        "p2p = cc.Physics3DPointToPointConstraint:create(pinned, {x = 0, y = 0.5, z = 0})\n"
        "world:addPhysics3DConstraint(p2p)\n"
        "m = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0.5,0,1}\n"
        "hinge = cc.Physics3DHingeConstraint:create(hinged, m, true)\n"
        "world:addPhysics3DConstraint(hinge, false)\n"
        "hinge:setLimit(-0.5, 0.5)\n"
        "for i = 1, 60 do world:stepSimulate(1 / 60) end\n"
        "function y(rb) return rb:getWorldTransform()[14] end\n");
    // In one second the free body falls about 0.5 * 9.8 = 4.9, from 5 to roughly 0.1, well under
    // the limit of 1, while the other two stay within 0.1 of their start. The last row takes the
    // hinge out of the world, after which it must still know its body.
    check({
        {"y(free) < 1", "true"},
        {"math.abs(y(pinned) - 5) < 0.1 and math.abs(y(hinged) - 5) < 0.1", "true"},
        {"p2p:getBodyA() == pinned and hinge:getConstraintType()", "2"},
        {"string.format('%.1f %.1f', hinge:getLowerLimit(), hinge:getUpperLimit())", "-0.5 0.5"},
        {"world:removePhysics3DConstraint(hinge) == world and hinge:getBodyA() == hinged", "true"},
    });
}

// A unit cube model.
const char* const kCube = "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
                          "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
                          "f 1 2 3\nf 1 3 4\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
                          "f 4 3 7\nf 4 7 8\nf 1 4 8\nf 1 8 5\nf 2 3 7\nf 2 7 6\n";

// A physics sprite from a written model falls with its node in a running
// physics scene; the scene hands its world and debug camera to Lua.
TEST_F(Physics3DBindings, APhysicsSpriteFallsInARunningScene)
{
    // Declared first so that the model file is there for the rest of the test.
    testsupport::TempDir dir;
    const std::string path = dir.write("cube.obj", kCube);
    // The position is set before the sprite joins the scene, so body and node have to agree on y =
    // 5 when the fall begins. Unlike the hand-stepped tests, this scene is made the running one
    // and the frames drive its world.
    run("path = '" + path + "'\n"
        "ps = cc.Scene:createWithPhysics()\n"
        "box = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1})\n"
        "sprite = cc.PhysicsSprite3D:create(path, {mass = 1, shape = box}, {x = 0, y = 0, z = 0})\n"
        "sprite:setPosition3D({x = 0, y = 5, z = 0})\n"
        "ps:addChild(sprite)\n"
        "cam = cc.Camera:createPerspective(60, 1, 1, 100)\n"
        "ps:addChild(cam)\n"
        "ps:setPhysics3DDebugCamera(cam)\n"
        "cc.Director:getInstance():replaceScene(ps)\n");
    for (int i = 0; i < 10; ++i)
        frame();
    // Node and body are compared within 1e-3 because the position passes between them as floats.
    // The select('#') row counts returned values: setting the debug camera returns none at all,
    // which is different from returning nil.
    check({
        {"tolua.type(sprite) .. ' ' .. tolua.type(sprite:getPhysicsObj())", "cc.PhysicsSprite3D cc.Physics3DRigidBody"},
        {"sprite:getPosition3D().y < 4.9", "true"},
        {"math.abs(sprite:getPosition3D().y - sprite:getPhysicsObj():getWorldTransform()[14]) < 1e-3", "true"},
        {"sprite:getPhysicsObj():getPhysicsWorld() == ps:getPhysics3DWorld()", "true"},
        {"cc.PhysicsSprite3D:create(path)", staticCount("cc.PhysicsSprite3D:create", 1, 2)},
        {"cc.PhysicsSprite3D:create(path, 1)", invalidArgs("physics3d_PhysicsSprite3D_create")},
        {"cc.PhysicsSprite3D:create('missing.obj', {})", "nil"},
        {"select('#', ps:setPhysics3DDebugCamera(nil))", "0"},
    });
}

// What a script lets go of is gone for the objects that named it: their
// getters answer nil or zero and the running world steps on. Each case
// drops something, then two frames run (the autorelease pool lets the last
// references go and the scene steps its world).
TEST_F(Physics3DBindings, LinksOutliveWhatTheyName)
{
    testsupport::TempDir dir;
    // "mass or 1" gives 1 when mass is left out but keeps a 0, since 0 counts as true in Lua;
    // body(4, 0) is therefore static. The bodies have y = 0 and differ in x.
    run("path = '" + dir.write("cube.obj", kCube) + "'\n"
        "ps = cc.Scene:createWithPhysics() world = ps:getPhysics3DWorld()\n"
        "cc.Director:getInstance():replaceScene(ps)\n"
        "function body(x, mass)\n"
        "  local rb = cc.Physics3DRigidBody:create({mass = mass or 1, shape = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1}),\n"
        "      originalTransform = {1,0,0,0, 0,1,0,0, 0,0,1,0, x,0,0,1}})\n"
        "  world:addPhysics3DObject(rb)\n"
        "  return rb\n"
        "end\n"
        "function fall(rb) for i = 1, 60 do world:stepSimulate(1 / 60) end return rb:getWorldTransform()[14] end\n");
    // Lets the director switch to ps before the first case, so that the frames below step this
    // world.
    frame();
    // One case: a script that lets something go, the expressions to check once it is gone, and a
    // script that gives back what the first one retained.
    struct Case {
        const char* drop;
        std::vector<testsupport::LuaCase> after;
        const char* end;
    };
    // The cases share one world and run in order, so each places its bodies at x positions of its
    // own. The two-body constraints use pivots that meet halfway: with bodies at 4 and 6, 4 + 1
    // and 6 - 1 are both 5. A body freed from its constraint falls nearly 5 in the second that
    // fall() steps, far past the limit of -2.
    const Case cases[] = {
        // The sprite's component, taken off by the script (the sprite is not
        // drawn: a model's program keeps the director it was made under).
        {"sprite = cc.PhysicsSprite3D:create(path, {mass = 1, shape = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1})},\n"
         "    {x = 0, y = 0, z = 0})\n"
         "sprite:retain()\n"
         "sprite:removeComponent(cc.Physics3DComponent:getPhysics3DComponentName())",
         {{"sprite:getPhysicsObj()", "nil"},
          {"sprite:syncPhysicsToNode() == sprite", "true"},
          {"sprite:syncNodeToPhysics() == sprite", "true"},
          {"sprite:setSyncFlag(3) == sprite and sprite:getPhysicsObj()", "nil"}},
         "sprite:release()"},
        // A constraint's body (a static anchor the world does not list): the
        // constraint leaves the world and the other body, and answers zero.
        {"a = cc.Physics3DRigidBody:create({mass = 0, shape = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1})})\n"
         "b = body(2)\n"
         "c = cc.Physics3DPointToPointConstraint:create(a, b, {x = 1, y = 0, z = 0}, {x = -1, y = 0, z = 0})\n"
         "c:retain() world:addPhysics3DConstraint(c) a = nil",
         {{"c:getBodyA()", "nil"},
          {"c:getBodyB() == b and b:getConstraintCount()", "0"},
          {"c:getbtContraint() == nil and c:isEnabled()", "false"},
          {"world:addPhysics3DConstraint(c) and b:getConstraintCount()", "0"}},
         "c:release()"},
        // A constraint taken off both its bodies while in the world: it
        // leaves the world, and the body it pinned to a static one falls.
        {"a, b = body(4, 0), body(6)\n"
         "c = cc.Physics3DPointToPointConstraint:create(a, b, {x = 1, y = 0, z = 0}, {x = -1, y = 0, z = 0})\n"
         "world:addPhysics3DConstraint(c) a:removeConstraint(c) b:removeConstraint(c) c = nil",
         {{"fall(b) < -2", "true"}, {"a:getConstraintCount() + b:getConstraintCount()", "0"}},
         ""},
        // A wrapper without a library constraint in a listed body's list.
        {"a = body(8) a:addConstraint(cc.Physics3DHingeConstraint:new())\n"
         "world:removeAllPhysics3DConstraints()",
         {{"a:getConstraintCount()", "0"}},
         ""},
    };
    for (const Case& c : cases) {
        // The collection belongs to the drop: a Lua value still waiting for it could keep the
        // object alive and hide what the case is about.
        run(std::string(c.drop) + "\ncollectgarbage()");
        frame();
        frame();
        check(c.after);
        // Runs after the checks because they still use the retained object.
        run(c.end);
    }
}

// The library world of a world made in Lua.
struct LibraryWorld : Physics3DWorld {
    // Naming the member through the derived class satisfies the access rule for protected members,
    // yet the result is a pointer to member of Physics3DWorld. It can therefore be applied to any
    // such world without a cast, and no LibraryWorld is ever created.
    static btDiscreteDynamicsWorld* of(Physics3DWorld* w) { return w->*(&LibraryWorld::_btPhysicsWorld); }
};

// A constraint taken off its bodies' lists by the script leaves the library
// world with its last reference: the body it pinned falls.
TEST_F(Physics3DBindings, RemoveConstraintOnTheBodiesTakesItOutOfTheLibraryWorld)
{
    // ps is retained because it never becomes the running scene and nothing else would keep it
    // across frames. Its world moves only when fall() steps it.
    run("ps = cc.Scene:createWithPhysics() ps:retain() world = ps:getPhysics3DWorld()\n"
        "function body(x, mass)\n"
        "  local rb = cc.Physics3DRigidBody:create({mass = mass or 1, shape = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1}),\n"
        "      originalTransform = {1,0,0,0, 0,1,0,0, 0,0,1,0, x,0,0,1}})\n"
        "  world:addPhysics3DObject(rb)\n"
        "  return rb\n"
        "end\n"
        "function fall(rb) for i = 1, 60 do world:stepSimulate(1 / 60) end return rb:getWorldTransform()[14] end\n");
    // Borrowed from the world, so it can be used until ps is released at the end.
    btDiscreteDynamicsWorld* library = LibraryWorld::of(peek<Physics3DWorld>("world"));
    ASSERT_NE(library, nullptr);
    // The removals cover naming the constraint by object and by index, and with two bodies both
    // orders of taking it off, since the one that lets go last may be either.
    const struct {
        const char* make;
        const char* remove;
    } cases[] = {
        {"b = body(0) c = cc.Physics3DPointToPointConstraint:create(b, {x = 0, y = 0.5, z = 0})", "b:removeConstraint(c)"},
        {"b = body(0) c = cc.Physics3DPointToPointConstraint:create(b, {x = 0, y = 0.5, z = 0})", "b:removeConstraint(0)"},
        {"a, b = body(4, 0), body(6)\n"
         "c = cc.Physics3DPointToPointConstraint:create(a, b, {x = 1, y = 0, z = 0}, {x = -1, y = 0, z = 0})",
         "a:removeConstraint(c) b:removeConstraint(0)"},
        {"a, b = body(4, 0), body(6)\n"
         "c = cc.Physics3DPointToPointConstraint:create(a, b, {x = 1, y = 0, z = 0}, {x = -1, y = 0, z = 0})",
         "b:removeConstraint(c) a:removeConstraint(c)"},
    };
    for (const auto& c : cases) {
        run(std::string(c.make) + "\nworld:addPhysics3DConstraint(c) fall(b)");
        // Without this the later count of 0 would prove nothing.
        ASSERT_EQ(library->getNumConstraints(), 1) << c.remove;
        // A single body hangs 0.5 below its pivot and stays near 0. In the two-body cases b swings
        // about a pivot 1 unit away at height 0, so its centre gets no lower than about -1. A body
        // that is not held would be near -5 by now, so -1.5 separates the two.
        EXPECT_EQ("true", eval("b:getWorldTransform()[14] > -1.5")) << "hangs from its pivot";
        // Both steps are needed to reach the last reference: the script clears its own variable
        // and collects, then the frame lets pending references go.
        run(std::string(c.remove) + " c = nil collectgarbage()");
        frame();
        EXPECT_EQ(library->getNumConstraints(), 0) << c.remove;
        check({{"fall(b) < -2", "true"}});
        // Empties the world so that bodies of this case cannot touch those of the next, which
        // start at the same places.
        run("world:removeAllPhysics3DObjects()");
    }
    run("ps:release()");
}

// The defaults of the limits and of addPhysics3DConstraint, read from the
// library constraints and the bodies' constraint references.
TEST_F(Physics3DBindings, LimitAndCollisionFlagDefaults)
{
    // Both setLimit calls leave out the optional factors, and linked leaves out the collision flag
    // while apart passes false. hinge and cone are never added to the world, so they add nothing
    // to the reference counts below. No step is run, so it does not matter that the pivots of a
    // pair lie 1 unit apart.
    run("ps = cc.Scene:createWithPhysics() world = ps:getPhysics3DWorld()\n"
        "function body(x)\n"
        "  local rb = cc.Physics3DRigidBody:create({mass = 1, shape = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1}),\n"
        "      originalTransform = {1,0,0,0, 0,1,0,0, 0,0,1,0, x,0,0,1}})\n"
        "  world:addPhysics3DObject(rb)\n"
        "  return rb\n"
        "end\n"
        "a, b, d = body(0), body(3), body(6)\n"
        "m = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0.5,0,1}\n"
        "hinge = cc.Physics3DHingeConstraint:create(a, m, true) hinge:setLimit(-0.5, 0.5)\n"
        "cone = cc.Physics3DConeTwistConstraint:create(b, m) cone:setLimit(0.4, 0.5, 0.6)\n"
        "linked = cc.Physics3DPointToPointConstraint:create(a, b, {x = 1, y = 0, z = 0}, {x = -1, y = 0, z = 0})\n"
        "apart = cc.Physics3DPointToPointConstraint:create(b, d, {x = 1, y = 0, z = 0}, {x = -1, y = 0, z = 0})\n"
        "world:addPhysics3DConstraint(linked) world:addPhysics3DConstraint(apart, false)");
    // The cast is unchecked; it holds because the script made this object with the hinge factory.
    // The same goes for the cone twist below.
    auto* hinge = static_cast<btHingeConstraint*>(peek<Physics3DConstraint>("hinge")->getbtContraint());
    ASSERT_NE(hinge, nullptr);
    EXPECT_FLOAT_EQ(hinge->getLimitSoftness(), 0.9f);
    EXPECT_FLOAT_EQ(hinge->getLimitBiasFactor(), 0.3f);
    EXPECT_FLOAT_EQ(hinge->getLimitRelaxationFactor(), 1.0f);
    auto* cone = static_cast<btConeTwistConstraint*>(peek<Physics3DConstraint>("cone")->getbtContraint());
    ASSERT_NE(cone, nullptr);
    // The cone twist softness defaults to 1.0, not to the 0.9 of the hinge, so the two sets of
    // defaults cannot be merged.
    EXPECT_FLOAT_EQ(cone->getLimitSoftness(), 1.0f);
    EXPECT_FLOAT_EQ(cone->getBiasFactor(), 0.3f);
    EXPECT_FLOAT_EQ(cone->getRelaxationFactor(), 1.0f);
    // Linked bodies stop colliding by default: the library keeps a reference
    // to the constraint on each body.
    btRigidBody* a = peek<Physics3DRigidBody>("a")->getRigidBody();
    btRigidBody* b = peek<Physics3DRigidBody>("b")->getRigidBody();
    btRigidBody* d = peek<Physics3DRigidBody>("d")->getRigidBody();
    // b is part of both constraints but has one reference, from linked; apart was added with false
    // and leaves none on b or d.
    EXPECT_EQ(a->getNumConstraintRefs(), 1);
    EXPECT_EQ(b->getNumConstraintRefs(), 1);
    EXPECT_EQ(d->getNumConstraintRefs(), 0);
    // The library consults those references when it decides whether two bodies may collide, which
    // is why a and b are excluded and b and d are not.
    EXPECT_FALSE(a->checkCollideWith(b));
    EXPECT_TRUE(b->checkCollideWith(d));
}

// The world's debug lines drawn through a debug camera set from Lua.
TEST_F(Physics3DBindings, DebugLinesFromLua)
{
    // On a black background, any lit pixel can be put down to drawing.
    renderer()->setClearColor(Color4F(0, 0, 0, 1));
    // Without gravity the box stays in front of the camera. Its front face is 8 units away, where
    // a 60 degree view reaches 8 * tan(30) = 4.6 above and below the centre, so the edges at 2 are
    // well inside the picture.
    run("ps = cc.Scene:createWithPhysics()\n"
        "world = ps:getPhysics3DWorld()\n"
        "world:setGravity({x = 0, y = 0, z = 0})\n"
        "world:addPhysics3DObject(cc.Physics3DRigidBody:create({shape = cc.Physics3DShape:createBox({x = 4, y = 4, z = 4})}))\n"
        "cam = cc.Camera:createPerspective(60, 160 / 120, 1, 100)\n"
        "cam:setCameraFlag(2)\n"
        "cam:setPosition3D({x = 0, y = 0, z = 10})\n"
        "cam:lookAt({x = 0, y = 0, z = 0}, {x = 0, y = 1, z = 0})\n"
        "ps:addChild(cam)\n"
        "cc.Director:getInstance():replaceScene(ps)\n");
    frame();
    frame();
    // Counts pixels whose three channels add up to more than 60. The bytes are summed as int, so
    // bright colours do not wrap round.
    auto lit = [this] {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Color4B p = pixel(x, y);
                n += (p.r + p.g + p.b) > 60;
            }
        return n;
    };
    // The camera is already in the scene at this point, so the picture must be dark before the
    // switch is turned on.
    EXPECT_EQ(0, lit()) << "debug drawing off";
    run("world:setDebugDrawEnable(true) ps:setPhysics3DDebugCamera(cam)");
    frame();
    EXPECT_GT(lit(), 40);
    // The debug camera stays set, which shows that the switch alone is enough to hide the lines.
    run("world:setDebugDrawEnable(false)");
    frame();
    EXPECT_EQ(0, lit());
}

// A collision callback that releases the off-screen scene holding the world,
// during the scene's step, the world's step or its collision check: the call
// holds what it works on until it returns.
TEST_F(Physics3DBindings, ASceneReleasedByACollisionCallbackOutlivesTheStep)
{
    // The callback clears holder.scene before it releases, so repeated contacts release the scene
    // just once. The loop tests holder.scene before each call and so stops using w once the scene
    // has been let go. The box starts at y = 1, touching the slab whose top is 0.5, so contact
    // comes early in the 120 tries. The 'check' way makes one ordinary step first and then relies
    // on collision checking.
    run("function offScene()\n"
        "  local s = cc.Scene:createWithPhysics() s:retain()\n"
        "  local w = s:getPhysics3DWorld()\n"
        "  w:addPhysics3DObject(cc.Physics3DRigidBody:create({mass = 0,\n"
        "      shape = cc.Physics3DShape:createBox({x = 20, y = 1, z = 20})}))\n"
        "  local rb = cc.Physics3DRigidBody:create({mass = 1, shape = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1}),\n"
        "      originalTransform = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1}})\n"
        "  w:addPhysics3DObject(rb)\n"
        "  local holder = {scene = s}\n"
        "  rb:setCollisionCallback(function()\n"
        "    if holder.scene then local x = holder.scene holder.scene = nil x:release() end end)\n"
        "  return s, w, holder\n"
        "end\n"
        "done = {}\n"
        "for _, way in ipairs({'scene', 'step', 'check'}) do\n"
        "  local s, w, holder = offScene()\n"
        "  for i = 1, 120 do\n"
        "    if not holder.scene then break end\n"
        "    if way == 'scene' then s:stepPhysicsAndNavigation(1 / 60)\n"
        "    elseif way == 'step' or i == 1 then w:stepSimulate(1 / 60)\n"
        "    else w:collisionChecking() end\n"
        "  end\n"
        "  if not holder.scene then done[#done + 1] = way end\n"
        "end");
    // A way is listed only if its callback ran and released the scene, so a missing word tells
    // which call never reported a contact.
    EXPECT_EQ("scene step check", eval("table.concat(done, ' ')"));
    // One more frame gives anything left over from the released scenes the chance to show up.
    frame();
}

// A long ray over a height field answers; a ray with an end that is not
// finite is a miss.
TEST_F(Physics3DBindings, LongRaysOverTerrain)
{
    // The field is flat with 65 x 65 zero samples and spans 64 units, 32 to each side of the
    // centre. The ray starts at height 10 and drops 0.5 for each unit of x, so it meets the ground
    // at x = 10 / 0.5 = 20, inside the field. d scales the direction to unit length, so the
    // argument of hitX is the true length of the ray.
    run("samples = {} for i = 1, 65 * 65 do samples[i] = 0 end\n"
        "sc = cc.Scene:createWithPhysics() sc:retain() w = sc:getPhysics3DWorld()\n"
        "ground = cc.Physics3DRigidBody:create({mass = 0,\n"
        "    shape = cc.Physics3DShape:createHeightfield(65, 65, samples, 1, -1, 1, true, false)})\n"
        "w:addPhysics3DObject(ground) w:stepSimulate(1 / 60)\n"
        "function hitX(length) local d = 1 / math.sqrt(1.25)\n"
        "  local ok, r = w:rayCast({x = 0, y = 10, z = 0}, {x = d * length, y = 10 - 0.5 * d * length, z = 0}, {})\n"
        "  return ok and r.hitObj == ground and string.format('%.2f', r.hitPosition.x) or tostring(ok) end");
    // Length moves the end of the ray but not where it crosses the ground, so the three finite
    // lengths must give the same 20.00. With math.huge the end is infinite and the answer is the
    // text of ok, "false".
    check({{"hitX(1e3)", "20.00"}, {"hitX(1e8)", "20.00"}, {"hitX(1e30)", "20.00"}, {"hitX(math.huge)", "false"}});
    run("sc:release()");
}

} // namespace physics3dbindings_test
