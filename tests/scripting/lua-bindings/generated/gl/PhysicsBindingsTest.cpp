// The physics module from Lua: its classes and names, the binding texts,
// defaults, point tables and objects kept past their life.

#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "scripting/lua-bindings/generated/LuaPhysics.h"
#include "scripting/lua-bindings/manual/LuaPhysicsManual.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "support/LogCapture.h"
#include "support/LuaSceneFixture.h"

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

// One expected class, compared with the entry of kPhysicsModule at the same index.
struct ClassNames {
    const char* name;
    // Full Lua name of the direct base, or an empty string for a class without one. It must not be
    // null, since expectNames dereferences it.
    const char* base;
    const char* names; // generated and hand-written, blank-separated
};

// The order is part of the check: entry i must describe classes[i] of the module. A new class goes
// in where the module lists it, and both 29s in expectNames change with it. The order of the names
// inside an entry is free.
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

// Splits at whitespace, so several blanks count as one; repeated words collapse, and an empty text
// gives an empty set.
std::set<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::set<std::string> out;
    for (std::string w; in >> w;)
        out.insert(w);
    return out;
}

// The functions stored in the class's own table (no "__" or "." names).
std::set<std::string> registeredNames(lua_State* L, const std::string& luaType)
{
    std::set<std::string> out;
    lua_pushstring(L, luaType.c_str());
    lua_rawget(L, LUA_REGISTRYINDEX);
    // An unregistered class reads as nil. The result is then empty, and the caller's comparison
    // fails instead of crashing.
    if (lua_istable(L, -1)) {
        // The nil is the start key. lua_next walks the table's own fields and ignores __index, so
        // inherited functions stay out of the set.
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            // The key type is tested first because lua_tostring turns a number key into a string
            // in place, which would confuse the next lua_next call.
            if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) {
                const std::string k = lua_tostring(L, -2);
                if (k.compare(0, 2, "__") != 0 && k[0] != '.')
                    out.insert(k);
            }
            // Drops the value and leaves the key, which lua_next needs to go on.
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return out;
}

// Compares the whole module with kClasses: order, bases, both type maps and stored names. It
// registers nothing itself, so it can be run again after a second registration.
void expectNames(lua_State* L)
{
    // Stops on a different count, as the loop could otherwise index past an array. ASSERT leaves
    // only this function; the calling test goes on.
    ASSERT_EQ(29u, kPhysicsModule.count);
    for (size_t i = 0; i < 29; ++i) {
        const ClassNames& c = kClasses[i];
        const std::string luaType = std::string("cc.") + c.name;
        EXPECT_EQ(luaType, kPhysicsModule.classes[i]->luaType);
        EXPECT_STREQ(c.base, kPhysicsModule.classes[i]->luaBase) << c.name;
        if (*c.base) {
            EXPECT_TRUE(luaclass_derives(L, luaType.c_str(), c.base)) << c.name;
        }
        // operator[] adds an empty string for an unknown key, so a missing mapping shows up as a
        // failed comparison here. It also makes the map grow.
        EXPECT_EQ(luaType, luaconv_typeid_to_lua_type[kPhysicsModule.classes[i]->typeName()]);
        EXPECT_EQ(luaType, luaconv_class_to_lua_type[c.name]);
        EXPECT_EQ(words(c.names), registeredNames(L, luaType)) << c.name;
    }
}

TEST_F(PhysicsBindings, ClassesNamesAndNumbers)
{
    expectNames(L);
    // Row counts cover less than the name lists: PhysicsBody has 69 names for 65 rows,
    // PhysicsWorld 30 for 26, and PhysicsShape, at index 7, 34 for 31. The difference has to come
    // from outside the rows.
    EXPECT_EQ(65u, kPhysicsModule.classes[0]->rowCount);
    EXPECT_EQ(26u, kPhysicsModule.classes[1]->rowCount);
    EXPECT_EQ(31u, kPhysicsModule.classes[7]->rowCount);
    // The three masks are single bits and ALL is their sum: 1 + 2 + 4 = 7. PHYSICS_INFINITY is the
    // largest float widened to a double, and 17 digits are enough to pin a double down.
    check({{"cc.PhysicsWorld.DEBUGDRAW_NONE", "0"},
           {"cc.PhysicsWorld.DEBUGDRAW_SHAPE", "1"},
           {"cc.PhysicsWorld.DEBUGDRAW_JOINT", "2"},
           {"cc.PhysicsWorld.DEBUGDRAW_CONTACT", "4"},
           {"cc.PhysicsWorld.DEBUGDRAW_ALL", "7"},
           {"string.format('%.17g', PHYSICS_INFINITY)", "3.4028234663852886e+38"}});

    // Again: the same classes, one entry each, nothing changed.
    const size_t types = luaconv_typeid_to_lua_type.size();
    // Sizes are taken after the first expectNames, whose lookups could have added keys.
    const size_t classes = luaconv_class_to_lua_type.size();
    // Both registration calls run with the globals table on top of the stack. One pop then brings
    // the stack to zero, which shows that neither call left a value behind.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_register_all_physics(L);
    lua_register_physics_manual(L);
    lua_pop(L, 1);
    EXPECT_EQ(0, lua_gettop(L));
    EXPECT_EQ(types, luaconv_typeid_to_lua_type.size());
    EXPECT_EQ(classes, luaconv_class_to_lua_type.size());
    // Repeats the full comparison, since equal map sizes alone would not reveal a changed base or
    // a lost function.
    expectNames(L);
}

} // namespace physicsbindings_test
