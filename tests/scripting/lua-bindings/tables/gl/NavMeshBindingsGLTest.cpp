// The navmesh module from Lua: classes and names, the binding texts, the
// agent and off-mesh tables, and agents walking a written mesh in a running
// scene.

#include "engine/physics/navmesh/NavMesh.h"
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshModule.h"
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshConversions.h"
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshManual.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaRegistrars.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/LogCapture.h"
#include "support/LuaSceneFixture.h"
#include "support/NavMeshFiles.h"
#include "support/TempDir.h"

#include "tests/scripting/lua-bindings/tables/ModuleCatalogue.h"
#include "support/LuaFunctionIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace navmeshbindings_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::staticCount;

// Gives each test a running scene with the navmesh module registered in its Lua state, plus
// helpers that write mesh files and read parameter tables through the C++ converters.
class NavMeshBindings : public testsupport::LuaSceneFixture<> {
protected:
    void SetUp() override
    {
        testsupport::LuaSceneFixture<>::SetUp();
        // Registration needs the Lua state L, so it follows the base set-up. Without it the
        // cc.NavMesh classes used by the scripts would not be there.
        lua_register_navmesh_module(L);
    }
    // The tests compare this count before and after a step, to see whether a Lua function handed
    // to an agent is still held or has been released.
    int storedFunctions()
    {
        return testsupport::storedLuaFunctions(L);
    }
    // The writer's files, their paths as the globals navPath and geomPath.
    void writeMesh()
    {
        // Being static, the mesh bytes are built once and reused by every test that calls this;
        // the files themselves are written anew into each test's own directory.
        static const std::string file = testsupport::navmesh::buildTileCacheFile().bytes;
        const std::string nav = dir.write("scene.bin", file);
        const std::string geom = dir.write("scene.gset", testsupport::navmesh::offMeshText());
        // The paths go into single-quoted Lua strings and are not escaped.
        run("navPath = '" + nav + "' geomPath = '" + geom + "'");
    }
    // The table the Lua expression gives, read as agent parameters.
    NavMeshAgentParameters agentTable(const std::string& expression)
    {
        run("t = " + expression);
        // The value is pushed on top of the stack, which is why the reader gets index -1. The pop
        // after it keeps the stack level, as later checks compare lua_gettop with fixed numbers.
        lua_getglobal(L, "t");
        NavMeshAgentParameters p;
        p.radius = -1; // every field is set by the reader
        EXPECT_TRUE(luaconv_to_navmesh_agent_parameters(L, -1, &p)) << expression;
        lua_pop(L, 1);
        return p;
    }
    // A member rather than a local, so that it lasts as long as the fixture and the paths stored
    // in the Lua globals stay usable through the test.
    testsupport::TempDir dir;
};

// One expected class: its name without the "cc." prefix, its Lua base class, and the function
// names it must own, separated by spaces.
struct ClassNames {
    const char* name;
    const char* base;
    const char* names;
};
// The order matters: expectNames pairs entry i with class i of the module table and with its own
// list of row counts.
const ClassNames kClasses[] = {
    {"NavMeshObstacle", "cc.Component",
     "new create initWith getNavMeshObstacleComponentName getRadius getHeight setSyncFlag getSyncFlag syncToNode "
     "syncToObstacle"},
    {"NavMeshAgent", "cc.Component",
     "new create getNavMeshAgentComponentName setRadius setHeight setMaxAcceleration setMaxSpeed "
     "setSeparationWeight getRadius getHeight getMaxAcceleration getMaxSpeed getSeparationWeight "
     "setObstacleAvoidanceType getObstacleAvoidanceType setSyncFlag getSyncFlag setAutoOrientation "
     "setAutoTraverseOffMeshLink setOrientationRefAxes getVelocity getCurrentVelocity isOnOffMeshLink "
     "getCurrentOffMeshLinkData completeOffMeshLink pause resume stop syncToAgent syncToNode getUserData "
     "setUserData move"},
    {"NavMesh", "cc.Ref",
     "new create addNavMeshAgent removeNavMeshAgent addNavMeshObstacle removeNavMeshObstacle update "
     "setDebugDrawEnable isDebugDrawEnabled debugDraw"},
};

// Compares the module's static tables and the live Lua classes with kClasses. It is called again
// after a second registration, so it must hold for both states.
void expectNames(lua_State* L)
{
    // Fatal, because the loop below indexes three classes and a shorter table would be read past
    // its end.
    ASSERT_EQ(3u, kNavMeshModule.count);
    EXPECT_STREQ("lua_veved2er_navmesh_", kNavMeshModule.cPrefix);
    // Row counts of the binding tables, in the order of kClasses. They are kept apart from the
    // name lists because the two need not agree: the agent has 32 rows but 33 names.
    const size_t rows[] = {10, 32, 10};
    for (size_t i = 0; i < 3; ++i) {
        const ClassNames& c = kClasses[i];
        const std::string luaType = std::string("cc.") + c.name;
        const binder::ClassTable& cls = *kNavMeshModule.classes[i];
        EXPECT_EQ(luaType, cls.luaType);
        EXPECT_STREQ(c.base, cls.luaBase);
        EXPECT_EQ(rows[i], cls.rowCount) << c.name;
        EXPECT_TRUE(luaclass_derives(L, luaType.c_str(), c.base)) << c.name;
        // Both lookup maps have to lead to the same Lua type: one is keyed by the C++ type name,
        // the other by the class name without a prefix.
        EXPECT_EQ(luaType, luaconv_typeid_to_lua_type[cls.typeName()]);
        EXPECT_EQ(luaType, luaconv_class_to_lua_type[c.name]);
        // The whole set of own functions is compared, so a function added to or dropped from a
        // class needs its name changed in kClasses too.
        EXPECT_EQ(modulecatalogue::words(c.names), modulecatalogue::ownFunctionNames(L, luaType)) << c.name;
    }
}

TEST_F(NavMeshBindings, ClassesAndNames)
{
    // Stays false unless the engine's registrar list has an entry of this name that also points to
    // the function the fixture calls. This ties the fixture's direct call to what the engine's own
    // list holds.
    bool entered = false;
    for (size_t i = 0; i < kLuaModuleRegistrarCount; ++i)
        if (std::strcmp(kLuaModuleRegistrars[i].name, "lua_register_navmesh_module") == 0)
            entered = kLuaModuleRegistrars[i].registrar == &lua_register_navmesh_module;
    EXPECT_TRUE(entered);
    expectNames(L);
    // Registering a second time must change nothing: the number of known types stays the same, the
    // Lua stack is left empty, and the classes still carry their names.
    const size_t types = luaconv_typeid_to_lua_type.size();
    lua_register_navmesh_module(L);
    EXPECT_EQ(0, lua_gettop(L));
    EXPECT_EQ(types, luaconv_typeid_to_lua_type.size());
    expectNames(L);
}

TEST_F(NavMeshBindings, TextsAndResults)
{
    // All three objects are made by new and never initialised. The rows below share them and run
    // in order, so a value set in one row is still there in the next.
    run("m = cc.NavMesh:new() a = cc.NavMeshAgent:new() o = cc.NavMeshObstacle:new() f = function() end");
    // A row whose call fails expects the error text itself. Among the others,
    // setObstacleAvoidanceType(258) keeps the low 8 bits, 258 - 256 = 2, and the following -1
    // becomes 255, which the agent refuses, so the getter still says 2. The string '5' is accepted
    // as a number for the speed. In move, a second argument that isn't a function is accepted,
    // while a destination that isn't a table is an error.
    check({
        {"tolua.type(m) .. ' ' .. tolua.type(a) .. ' ' .. tolua.type(o)", "cc.NavMesh cc.NavMeshAgent cc.NavMeshObstacle"},
        {"cc.NavMesh:new(1)", methodCount("cc.NavMesh:NavMesh", 1, 0)},
        {"cc.NavMeshAgent:new(1)", methodCount("cc.NavMeshAgent:NavMeshAgent", 1, 0)},
        {"cc.NavMeshObstacle:new(1, 2)", methodCount("cc.NavMeshObstacle:NavMeshObstacle", 2, 0)},
        {"cc.NavMesh:create('a')", staticCount("cc.NavMesh:create", 1, 2)},
        {"cc.NavMeshAgent:create()", staticCount("cc.NavMeshAgent:create", 0, 1)},
        {"cc.NavMeshObstacle:create(1)", staticCount("cc.NavMeshObstacle:create", 1, 2)},
        {"cc.NavMeshAgent:getNavMeshAgentComponentName(1)",
         staticCount("cc.NavMeshAgent:getNavMeshAgentComponentName", 1, 0)},
        {"cc.NavMeshAgent:getNavMeshAgentComponentName()", "___NavMeshAgentComponent___"},
        {"cc.NavMeshObstacle:getNavMeshObstacleComponentName()", "___NavMeshObstacleComponent___"},
        {"cc.NavMeshAgent:create(1)", invalidArgs("navmesh_NavMeshAgent_create")},
        {"cc.NavMesh:create('missing.bin', 'missing.gset')", "nil"},
        {"cc.NavMeshObstacle:create(1.5, 2):getRadius()", "1.5"},
        {"a:move()", methodCount("cc.NavMeshAgent:move", 0, 1)},
        {"a:move({x = 1}, f, 3)", methodCount("cc.NavMeshAgent:move", 3, 1)},
        {"a:move(1)", invalidArgs("navmesh_NavMeshAgent_move")},
        {"a:move('x', f)", invalidArgs("navmesh_NavMeshAgent_move")},
        {"a:move({x = 1}) == a and a:move({x = 1}, 5) == a", "true"},
        {"a:setUserData(1)", invalidArgs("navmesh_NavMeshAgent_setUserData")},
        {"a:setUserData()", methodCount("cc.NavMeshAgent:setUserData", 0, 1)},
        {"a:getUserData() == a", "true"},
        {"a:setObstacleAvoidanceType(258):getObstacleAvoidanceType()", "2"},
        {"a:setObstacleAvoidanceType(-1):getObstacleAvoidanceType()", "2"},
        {"a:setMaxSpeed('5'):getMaxSpeed()", "5"},
        {"a:getCurrentOffMeshLinkData().startPosition.x .. ' ' .. a:getCurrentOffMeshLinkData().endPosition.z", "0 0"},
        {"a:isOnOffMeshLink()", "false"},
        {"m:isDebugDrawEnabled()", "false"},
        {"m:setDebugDrawEnable(true):isDebugDrawEnabled()", "true"},
        {"m:addNavMeshAgent(o)", invalidArgs("navmesh_NavMesh_addNavMeshAgent")},
        {"o:initWith(2, 3) and o:getHeight()", "3"},
    });
    // A failed destination gives no function an id.
    const int stored = storedFunctions();
    // The pcall keeps the expected error from ending the script. The destination 'x' must be
    // rejected before the function is stored, or its id would remain with nobody to release it.
    run("pcall(a.move, a, 'x', function() end)");
    EXPECT_EQ(stored, storedFunctions());
}

TEST_F(NavMeshBindings, AgentTables)
{
    // An empty table shows the reader's defaults. The two ranges are derived from the radius: 12
    // times 0.6 is 7.2 and 30 times 0.6 is 18.
    NavMeshAgentParameters p = agentTable("{}");
    EXPECT_FLOAT_EQ(0.6f, p.radius);
    EXPECT_FLOAT_EQ(2.0f, p.height);
    EXPECT_FLOAT_EQ(8.0f, p.maxAcceleration);
    EXPECT_FLOAT_EQ(3.5f, p.maxSpeed);
    EXPECT_FLOAT_EQ(7.2f, p.collisionQueryRange);
    EXPECT_FLOAT_EQ(18.0f, p.pathOptimizationRange);
    EXPECT_FLOAT_EQ(2.0f, p.separationWeight);
    EXPECT_EQ(27, p.updateFlags);
    EXPECT_EQ(3, p.obstacleAvoidanceType);
    EXPECT_EQ(0, p.queryFilterType);

    p = agentTable("{radius = 1}");
    EXPECT_FLOAT_EQ(12.0f, p.collisionQueryRange) << "the ranges follow the radius read";
    EXPECT_FLOAT_EQ(30.0f, p.pathOptimizationRange);
    // A range given in the table wins over the derived one, while the other is still worked out
    // from the radius: 30 times 2 is 60.
    p = agentTable("{radius = 2, collisionQueryRange = 5}");
    EXPECT_FLOAT_EQ(5.0f, p.collisionQueryRange);
    EXPECT_FLOAT_EQ(60.0f, p.pathOptimizationRange);

    // Mixes convertible and unusable values. 283 keeps its low 8 bits, 283 - 256 = 27, 2.9 is cut
    // to 2, '5' is read as a number and -1 becomes 255. A boolean radius and the text 'tall' are
    // no numbers, so those fields take their defaults, 0.6 and 2.
    p = agentTable("{updateFlags = 283, obstacleAvoidanceType = 2.9, maxSpeed = '5', radius = true, "
                   "queryFilterType = -1, height = 'tall'}");
    EXPECT_EQ(27, p.updateFlags);
    EXPECT_EQ(2, p.obstacleAvoidanceType);
    EXPECT_FLOAT_EQ(5.0f, p.maxSpeed);
    EXPECT_FLOAT_EQ(0.6f, p.radius);
    EXPECT_EQ(255, p.queryFilterType);
    EXPECT_FLOAT_EQ(2.0f, p.height);

    // no table (or no state or target): false, the target untouched
    for (const char* v : {"'x'", "nil", "3"}) {
        run(std::string("t = ") + v);
        lua_getglobal(L, "t");
        NavMeshAgentParameters q;
        // 9 is a marker that differs from the default radius, so a reader that filled in defaults
        // before noticing the wrong type would be caught.
        q.radius = 9;
        EXPECT_FALSE(luaconv_to_navmesh_agent_parameters(L, -1, &q)) << v;
        EXPECT_EQ(9.0f, q.radius);
        lua_pop(L, 1);
    }
    EXPECT_FALSE(luaconv_to_navmesh_agent_parameters(nullptr, 1, &p));

    // pushed and read back
    NavMeshAgentParameters out;
    // pathOptimizationRange is left as constructed. It is pushed as 18, not as 30 times 1.25,
    // which shows that pushing copies the fields and derives nothing.
    out.radius = 1.25f;
    out.collisionQueryRange = 3;
    out.updateFlags = 200;
    out.queryFilterType = 7;
    luaconv_push_navmesh_agent_parameters(L, out);
    lua_setglobal(L, "pushed");
    EXPECT_EQ("1.25 3 200 7 18", eval("pushed.radius .. ' ' .. pushed.collisionQueryRange .. ' ' .. "
                                      "pushed.updateFlags .. ' ' .. pushed.queryFilterType .. ' ' .. "
                                      "pushed.pathOptimizationRange"));
    // The reader derives a range only when the table lacks it, so the round trip holds only if
    // push writes both ranges; otherwise the path range would come back as 37.5. Comparing the
    // bytes covers the whole struct at once.
    const NavMeshAgentParameters back = agentTable("pushed");
    EXPECT_EQ(0, std::memcmp(&back, &out, sizeof(out)));
    // There is nothing to compare here: with a null state the call just has to return.
    luaconv_push_navmesh_agent_parameters(nullptr, out);

    // through create, into the agent
    check({{"cc.NavMeshAgent:create({radius = 1, maxSpeed = '5'}):getMaxSpeed()", "5"},
           {"cc.NavMeshAgent:create({radius = 1}):getRadius()", "1"},
           {"cc.NavMeshAgent:create({}):getObstacleAvoidanceType()", "3"}});
}

TEST_F(NavMeshBindings, OffMeshTables)
{
    // sx and ez are the values expected after the conversion. 9 is the marker put in beforehand,
    // so a 9 in the table means that this side was not written.
    struct Case {
        const char* table;
        bool converts;
        float sx, ez;
    } cases[] = {
        {"{startPosition = {x = 1, y = 2, z = 3}, endPosition = {x = 4, y = 5, z = 6}}", true, 1, 6},
        {"{startPosition = {x = 1}, endPosition = {}}", true, 1, 0},
        {"{startPosition = {x = 1}}", false, 1, 9},
        {"{endPosition = {z = 2}}", false, 9, 2},
        {"'x'", false, 9, 9},
    };
    // The rows show that the two positions are read independently. With only startPosition given
    // the result is false, yet its x is written as 1 and the end keeps 9. An empty endPosition
    // table does count as a position, with its missing coordinates read as 0.
    for (const Case& c : cases) {
        run(std::string("t = ") + c.table);
        lua_getglobal(L, "t");
        OffMeshLinkData d;
        d.startPosition.x = 9;
        d.endPosition.z = 9;
        EXPECT_EQ(c.converts, luaconv_to_off_mesh_link_data(L, -1, &d)) << c.table;
        // Only the value pushed above may remain, so the converter has to pop the nested position
        // tables on its failing paths as well.
        EXPECT_EQ(1, lua_gettop(L));
        lua_pop(L, 1);
        EXPECT_EQ(c.sx, d.startPosition.x) << c.table;
        EXPECT_EQ(c.ez, d.endPosition.z) << c.table;
    }
    OffMeshLinkData d;
    d.startPosition.set(1, 2, 3);
    d.endPosition.set(4, 5, 6);
    luaconv_push_off_mesh_link_data(L, d);
    lua_setglobal(L, "link");
    // Six different numbers, so that swapped axes or swapped ends can't go unnoticed.
    EXPECT_EQ("1 2 3 4 5 6", eval("link.startPosition.x .. ' ' .. link.startPosition.y .. ' ' .. link.startPosition.z "
                                  ".. ' ' .. link.endPosition.x .. ' ' .. link.endPosition.y .. ' ' .. "
                                  "link.endPosition.z"));
}

// Every row of objects made by new, before any init: a mesh not loaded
// given agents, updates and a debug draw; agents and obstacles never added.
TEST_F(NavMeshBindings, NewObjectsBeforeInit)
{
    // The setters run on objects that have no mesh or crowd behind them. The mesh goes onto the
    // scene last, so that the frames further down update and draw it while it is still not loaded.
    run("m = cc.NavMesh:new() a = cc.NavMeshAgent:new() o = cc.NavMeshObstacle:new()\n"
        "m:addNavMeshAgent(a) m:addNavMeshObstacle(o) m:update(0.1) m:setDebugDrawEnable(true)\n"
        "m:debugDraw(nil) m:addNavMeshAgent(nil) m:removeNavMeshAgent(a) m:removeNavMeshObstacle(o)\n"
        "a:move({x = 1, y = 0, z = 1}, function() end) a:stop() a:pause() a:resume() a:completeOffMeshLink()\n"
        "a:setAutoTraverseOffMeshLink(true) a:syncToAgent() a:syncToNode() a:setRadius(2) a:setOrientationRefAxes({})\n"
        "v = a:getVelocity() cv = a:getCurrentVelocity() link = a:getCurrentOffMeshLinkData()\n"
        "o:syncToNode() o:syncToObstacle() o:setSyncFlag(0)\n"
        "scene:setNavMesh(m)\n");
    // Fetched on the C++ side because Lua passed nil to debugDraw above, and this call needs a
    // real renderer. The check is fatal since the pointer is used on the next line.
    NavMesh* mesh = scene->getNavMesh();
    ASSERT_NE(nullptr, mesh);
    mesh->debugDraw(renderer());
    // The three zeros are joined without separators, hence "000". The agent's radius of 2 shows
    // that a setter keeps its value even when the agent was never added to a mesh.
    check({{"v.x .. cv.y .. link.endPosition.x", "000"},
           {"a:getRadius() .. ' ' .. o:getRadius() .. ' ' .. o:getSyncFlag()", "2 0 0"},
           {"scene:getNavMesh() == m", "true"},
           {"scene:setNavMesh(a)", invalidArgs("Scene_setNavMesh")}});
    for (int i = 0; i < 3; ++i)
        frame();
    // The setter returns the scene, so the expression goes on to the getter, which must give nil
    // once the mesh has been taken off.
    check({{"scene:getNavMesh():isDebugDrawEnabled()", "true"},
           {"scene:setNavMesh(nil) == scene and scene:getNavMesh()", "nil"}});
}

// A mesh from the writer's files set on the running scene from Lua; an
// agent on a node walks to a target, its function receiving the agent and
// a rising time; a second move releases the first function; the agent's
// end releases the last.
TEST_F(NavMeshBindings, AnAgentWalksFromLua)
{
    writeMesh();
    // Taken before any function is handed over, so that every later count can be read as this
    // number plus the functions now held.
    const int before = storedFunctions();
    // The agent has 6 units to walk, from x = 2 to x = 8. At the default top speed of 3.5 that
    // takes about 1.7 seconds at best, and the frames below have to cover it. The function records
    // its agent in seen and its time in times.
    run("mesh = cc.NavMesh:create(navPath, geomPath)\n"
        "scene:setNavMesh(mesh)\n"
        "node = cc.Node:create() node:setPosition3D({x = 2, y = 0, z = 2})\n"
        "agent = cc.NavMeshAgent:create({}) node:addComponent(agent) scene:addChild(node)\n"
        "times, seen = {}, nil\n"
        "agent:move({x = 8, y = 0, z = 2}, function(a, t) seen = a times[#times + 1] = t end)\n");
    EXPECT_EQ(before + 1, storedFunctions());
    for (int i = 0; i < 150; ++i)
        frame();
    // More than 100 entries from 150 frames show the function being called repeatedly during the
    // walk and not just at its end. The arrival check allows 0.3 units around the target.
    check({{"scene:getNavMesh() == mesh", "true"},
           {"seen == agent", "true"},
           {"#times > 100", "true"},
           {"(function() for i = 2, #times do if times[i] < times[i - 1] then return false end end return true end)()",
            "true"},
           {"times[#times] > times[1] + 1", "true"},
           {"math.abs(node:getPosition3D().x - 8) < 0.3", "true"}});
    // a second move replaces the function and releases the first
    run("second = 0 agent:move({x = 2, y = 0, z = 2}, function() second = second + 1 end)");
    frame();
    EXPECT_EQ(before + 1, storedFunctions());
    // The first function is the one that appends to times, so an unchanged length after another
    // frame proves that it is no longer called, while second shows that its replacement is.
    run("n = #times");
    frame();
    check({{"#times == n and second > 0", "true"}});
    // a move from inside the function replaces it while it runs
    run("agent:move({x = 3, y = 0, z = 2}, function(a) third = (third or 0) + 1 "
        "a:move({x = 3, y = 0, z = 3}, function() fourth = true end) end)");
    // The first frame lets the outer function run and hand over the inner one, and the second lets
    // the inner one run. third must stay at 1, since the outer function was replaced during its
    // first call, and the count of one held function shows that it was released too.
    frame();
    frame();
    check({{"third == 1 and fourth", "true"}});
    EXPECT_EQ(before + 1, storedFunctions());
    // the agent's end releases the last
    run("agent = nil node:removeFromParent() node = nil");
    // The script has dropped its own references and detached the node; the frames let the agent's
    // destruction take place before the count is compared with the starting value.
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(before, storedFunctions());
}

TEST_F(NavMeshBindings, AnObstacleMakesAnAgentGoRound)
{
    writeMesh();
    // walker sends an agent along a line of constant z from x = 2 to x = 10 and returns its node.
    // The stone, with radius 1 and height 2, stands at x = 6, z = 4, halfway along the path of the
    // walker at z = 4.
    run("mesh = cc.NavMesh:create(navPath, geomPath) scene:setNavMesh(mesh)\n"
        "function walker(z)\n"
        "  local n = cc.Node:create() n:setPosition3D({x = 2, y = 0, z = z})\n"
        "  local a = cc.NavMeshAgent:create({}) n:addComponent(a) scene:addChild(n)\n"
        "  a:move({x = 10, y = 0, z = z}) return n\n"
        "end\n"
        "stone = cc.Node:create() stone:setPosition3D({x = 6, y = 0, z = 4})\n"
        "stone:addComponent(cc.NavMeshObstacle:create(1, 2)) scene:addChild(stone)\n");
    // These frames pass before any walker exists, so the obstacle is already in the scene when the
    // agents get their targets.
    for (int i = 0; i < 3; ++i)
        frame();
    // The walker at z = 20 is the control, 16 units away from the stone. It shows that an agent
    // with nothing in its way keeps to its line.
    run("free = walker(20) blocked = walker(4) widest = {0, 0}");
    // The sideways distance has to be sampled on every frame, because an agent that has gone round
    // the stone returns to its line and its final position would not show the detour.
    for (int i = 0; i < 200; ++i) {
        frame();
        run("widest[1] = math.max(widest[1], math.abs(free:getPosition3D().z - 20))\n"
            "widest[2] = math.max(widest[2], math.abs(blocked:getPosition3D().z - 4))");
    }
    // 1.2 lies beyond the stone's radius of 1 and below 1.6, the distance at which an agent of
    // radius 0.6 just clears it. The last row makes sure that the detour still ends near the
    // target.
    check({{"widest[1] < 0.2", "true"}, {"widest[2] > 1.2", "true"},
           {"math.abs(blocked:getPosition3D().x - 10) < 0.5", "true"}});
}

// Values no script should give, on a loaded mesh: the frames go on and the
// agents stay where numbers are finite.
TEST_F(NavMeshBindings, HostileValuesOnALoadedMesh)
{
    writeMesh();
    // 1e300 is a finite Lua number but far past what a float can hold, and 0 / 0 is NaN. The
    // agents start at x = 3 to 6 and the three obstacles share one spot at 8, 8. The direct update
    // call comes on top of those made by the frames.
    run("mesh = cc.NavMesh:create(navPath, geomPath) scene:setNavMesh(mesh)\n"
        "walkers = {}\n"
        "for i, t in ipairs({{radius = 1e300}, {collisionQueryRange = 1e5}, {maxSpeed = 0 / 0, maxAcceleration = 1e300},\n"
        "                    {height = -1e300, separationWeight = 1e300, pathOptimizationRange = 0 / 0}}) do\n"
        "  local n = cc.Node:create() n:setPosition3D({x = 2 + i, y = 0, z = 2})\n"
        "  n:addComponent(cc.NavMeshAgent:create(t)) scene:addChild(n) walkers[i] = n\n"
        "end\n"
        "for _, r in ipairs({{1e300, 2}, {1e5, 1e300}, {0 / 0, 0 / 0}}) do\n"
        "  local n = cc.Node:create() n:setPosition3D({x = 8, y = 0, z = 8})\n"
        "  n:addComponent(cc.NavMeshObstacle:create(r[1], r[2])) scene:addChild(n)\n"
        "end\n"
        "mesh:update(1 / 60)\n");
    for (int i = 0; i < 10; ++i)
        frame();
    // The second round gives such values to an agent that is already walking in the crowd, through
    // its setters and its target this time, not through the create table.
    run("a = walkers[1]:getComponent(cc.NavMeshAgent:getNavMeshAgentComponentName())\n"
        "a:setRadius(1 / 0) a:setMaxSpeed(1e300) a:move({x = 1e30, y = 0, z = 8}) a:setSeparationWeight(0 / 0)");
    for (int i = 0; i < 10; ++i)
        frame();
    // A NaN differs from itself, which is what p.x ~= p.x tests for. The bound of 1e6 on x also
    // catches infinities, and the target at 1e30 being followed literally.
    check({{"(function() for _, n in ipairs(walkers) do local p = n:getPosition3D()\n"
            "  if p.x ~= p.x or math.abs(p.x) > 1e6 or p.z ~= p.z then return false end end return true end)()",
            "true"}});
}

// The 8-bit fields and the setter's argument go through the checked
// conversion (NaN, infinities refused with a line), keep the low 8 bits of
// what it accepts, and the agent then refuses a type past the crowd's
// tables: the default (filter 0, avoidance 3) or the held value stays.
TEST_F(NavMeshBindings, AgentBytesAreCheckedWhereTheyEnter)
{
    struct Case {
        const char* given;
        int byte;      // what the table reader keeps (-1: refused)
        int created;   // the avoidance type of an agent made with it
        int set;       // after setting it on an agent holding 5
    };
    // Two rows traced: 8 is kept by the table reader, but the agent refuses it, so a new agent has
    // the default 3 and one holding 5 keeps 5. 256 has low bits of 0, a valid type, and so ends as
    // 0 everywhere.
    const Case cases[] = {
        {"0", 0, 0, 0},       {"7", 7, 7, 7},         {"8", 8, 3, 5},     {"15", 15, 3, 5},      {"16", 16, 3, 5},
        {"255", 255, 3, 5},   {"256", 0, 0, 0},       {"-1", 255, 3, 5},  {"0 / 0", -1, 3, 5},   {"math.huge", -1, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::string text = testsupport::logOf([&] {
            const NavMeshAgentParameters p = agentTable(std::string("{queryFilterType = ") + c.given +
                                                        ", obstacleAvoidanceType = " + c.given + "}");
            EXPECT_EQ(p.queryFilterType, c.byte < 0 ? 0 : c.byte);
            EXPECT_EQ(p.obstacleAvoidanceType, c.byte < 0 ? 3 : c.byte);
        });
        // The same bad value is given to two fields, and each refusal logs its own line, hence 2.
        EXPECT_EQ(testsupport::lineCount(text), c.byte < 0 ? 2 : 0);
        text = testsupport::logOf([&] {
            EXPECT_EQ(std::to_string(c.created),
                      eval(std::string("cc.NavMeshAgent:create({obstacleAvoidanceType = ") + c.given +
                           "}):getObstacleAvoidanceType()"));
        });
        // One line is expected whenever the agent doesn't end up with the byte read, whichever
        // stage refused it. A NaN is stopped by the conversion, and the default 3 then passes
        // without a second line.
        EXPECT_EQ(testsupport::lineCount(text), c.created == c.byte ? 0 : 1);
        text = testsupport::logOf([&] {
            // 5 is set first because it differs from the default 3, so the result tells a kept
            // value from a reset one.
            EXPECT_EQ(std::to_string(c.set), eval(std::string("(function() local a = cc.NavMeshAgent:create({})\n"
                                                              "a:setObstacleAvoidanceType(5) a:setObstacleAvoidanceType(") +
                                                  c.given + ") return a:getObstacleAvoidanceType() end)()"));
        });
        EXPECT_EQ(testsupport::lineCount(text), c.set == c.byte ? 0 : 1);
    }
}

// The debug drawing through the debug camera set from Lua.
TEST_F(NavMeshBindings, DebugDrawingThroughTheDebugCamera)
{
    writeMesh();
    // With a black background, a lit pixel can only come from something that was drawn.
    renderer()->setClearColor(Color4F(0, 0, 0, 1));
    // The aspect ratio is passed as a Lua division of the two window sizes. The camera stands
    // above the mesh and looks steeply down at it.
    run("mesh = cc.NavMesh:create(navPath, geomPath) scene:setNavMesh(mesh)\n"
        "cam = cc.Camera:createPerspective(60, " + std::to_string(kWidth) + " / " + std::to_string(kHeight) +
        ", 0.1, 200)\n"
        "cam:setCameraFlag(2) cam:setPosition3D({x = 15, y = 30, z = 28}) cam:lookAt({x = 15, y = 0, z = 12})\n"
        "scene:addChild(cam)\n");
    // Counts the pixels whose three channels add up to more than 30, which leaves out nearly black
    // ones. The comparison adds 1 or 0 to the count.
    auto lit = [this] {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Color4B p = pixel(x, y);
                n += (p.r + p.g + p.b) > 30;
            }
        return n;
    };
    frame();
    EXPECT_EQ(0, lit()) << "disabled";
    // Drawing needs both the enabled flag and a debug camera. The last step takes away the camera
    // alone, with the flag still on, and expects a black picture again.
    run("mesh:setDebugDrawEnable(true) scene:setNavMeshDebugCamera(cam)");
    frame();
    // A loose lower bound, so the test depends on something being visible and not on the exact
    // lines drawn.
    EXPECT_GT(lit(), 100);
    run("scene:setNavMeshDebugCamera(nil)");
    frame();
    EXPECT_EQ(0, lit()) << "no debug camera";
}

} // namespace navmeshbindings_test
