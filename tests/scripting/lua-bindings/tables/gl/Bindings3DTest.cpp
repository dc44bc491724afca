// The 3d module from Lua: its classes and names, the binding texts, the
// value classes, the terrain description, borrowed objects cut loose,
// models built from written files, and links that outlive their targets.

#include "engine/base/math/AABB.h"
#include "engine/scene3d/bundle/Bundle3D.h"
#include "engine/scene3d/nodes/Mesh.h"
#include "engine/scene3d/nodes/Sprite3D.h"
#include "engine/scene3d/nodes/Sprite3DCache.h"
#include "engine/scene3d/nodes/Sprite3DMaterial.h"
#include "engine/scene3d/environment/Terrain.h"
#include "engine/scene3d/skeleton/Animate3D.h"
#include "engine/scene3d/skeleton/Skeleton3D.h"
#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUTranslateManager.h"
#include "engine/scene3d/particles/system/PUMaterialCache.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DModule.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DManual.h"
#include "scripting/lua-bindings/modules/ccs/StudioModuleManual.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaRegistrars.h"
#include "support/C3bWriter.h"
#include "support/LargeModels.h"
#include "engine/scene3d/environment/CubeFaceFiles.h"
#include "support/GreyImageDir.h"
#include "support/LogCapture.h"
#include "support/LuaSceneFixture.h"

#include "tests/scripting/lua-bindings/tables/ModuleCatalogue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace bindings3d_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// The host registers the module at start-up, as the client does.
class Bindings3D : public testsupport::LuaSceneFixture<>, public testsupport::GreyImageDir {
protected:
    void SetUp() override
    {
        // The base set-up comes first because registration needs the Lua state L. The module is
        // therefore registered once before a test body starts, and ClassesAndNames relies on this
        // when it calls lua_register_3d_module again as a second registration.
        testsupport::LuaSceneFixture<>::SetUp();
        lua_register_3d_module(L);
    }
    // The material and model caches outlive a director: they go with it.
    void TearDown() override
    {
        // The three calls are static and act on state shared by the whole process, so a model or
        // material left there would still be found by the next test. They run before the base
        // tear-down, in the reverse order of SetUp.
        Sprite3DCache::destroyInstance();
        Sprite3DMaterial::releaseBuiltInMaterial();
        Sprite3DMaterial::releaseCachedMaterial();
        testsupport::LuaSceneFixture<>::TearDown();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
};

// One expected class. name has no "cc." prefix, which expectNames adds, while base carries it
// because it is compared as it stands with luaBase. An empty base means the class derives from
// nothing in Lua, and the derivation check is skipped.
struct ClassNames {
    const char* name;
    const char* base;
    const char* names; // generated and hand-written, blank-separated
};

// The order matters: expectNames walks this table, kRowCounts and k3DModule.classes with one
// index. A class added to the module needs a row here and a count there at the same position, and
// the 13 in expectNames has to grow with them.
const ClassNames kClasses[] = {
    {"Sprite3D", "cc.Node",
     "setCullFaceEnabled setTexture getLightMask getMaterial setCullFace getMeshes removeAllAttachNode setMaterial "
     "getMesh getMeshCount getMeshByIndex isForceDepthWrite getBlendFunc setLightMask getAttachNode setBlendFunc "
     "setForce2DQueue genMaterial removeAttachNode getSkeleton setForceDepthWrite getMeshByName create "
     "getAABB createAsync"},
    {"TextureCube", "cc.Texture2D", "new reloadTexture setTexParameters create"},
    {"BillBoard", "cc.Sprite", "new getMode setMode create createWithTexture"},
    {"Mesh", "cc.Ref",
     "new getMaterial getVertexSizeInBytes setMaterial getName getMeshVertexAttribute calculateAABB draw "
     "getBlendFunc setName setMeshIndexData getMeshVertexAttribCount setBlendFunc setForce2DQueue setSkin isVisible "
     "setGLProgramState setVisible"},
    {"Animate3D", "cc.ActionInterval",
     "new setKeyFrameUserInfo getSpeed setQuality setWeight removeFromMap initWithFrames getOriginInterval setSpeed "
     "init setOriginInterval getWeight getQuality create getTransitionTime createWithFrames setTransitionTime"},
    {"AttachNode", "cc.Node", "new create"},
    {"Animation3D", "cc.Ref", "new initWithFile init getDuration create"},
    {"Skeleton3D", "cc.Ref",
     "new removeAllBones addBone getBoneByName getRootBone updateBoneMatrix getBoneByIndex getRootCount "
     "getBoneIndex getBoneCount"},
    {"Sprite3DMaterial", "cc.Material",
     "getMaterialType createWithFilename releaseCachedMaterial createBuiltInMaterial createWithGLStateProgram "
     "releaseBuiltInMaterial"},
    {"Sprite3DCache", "", "new removeSprite3DData removeAllSprite3DData destroyInstance getInstance"},
    {"Terrain", "cc.Node",
     "new initHeightMap setMaxDetailMapAmount setDrawWire getHeightData setDetailMap resetHeightMap setLightDir "
     "setAlphaMap setSkirtHeightRatio convertToTerrainSpace initTextures initProperties initWithTerrainData "
     "setLODDistance getTerrainSize getNormal reload getImageHeight setLightMap setIsEnableFrustumCull getMinHeight "
     "getMaxHeight create getHeight"},
    {"Bundle3D", "",
     "new load loadSkinData clear loadMaterials loadNodes loadAnimationData createBundle destroyBundle "
     "getTrianglesList"},
    {"Skybox", "cc.Node", "new reload init setTexture create"},
};
// These classes are not among the 13 of k3DModule, so they have no row count to compare. They are
// looked for through their Lua tables and the type maps; expectNames does not read their base.
const ClassNames kValueClasses[] = {
    {"AABB", "", "new reset set transform getCenter isEmpty getCorners updateMinMax containPoint"},
    {"OBB", "", "new reset set transform containPoint intersects getCorners"},
    {"Ray", "", "new set transform intersects"},
};
// Rows in the module's own table, parallel to kClasses. A count can be lower than the number of
// names because hand-written functions need no row: Sprite3D lists 25 names for 23 rows, Terrain
// 25 for 23 and Bundle3D 10 for 9. The other ten classes have as many rows as names.
const int kRowCounts[] = {23, 4, 5, 18, 17, 2, 5, 10, 6, 5, 23, 9, 5};

// Compares the registered module with the tables above. It is called after the first and again
// after the second registration, so it must hold for both. A failed ASSERT in here returns from
// this helper alone; the calling test goes on.
void expectNames(lua_State* L)
{
    // An ASSERT and not an EXPECT, because the loop reads classes[0] to classes[12] and a shorter
    // module would be read past its end.
    ASSERT_EQ(13u, k3DModule.count);
    for (size_t i = 0; i < 13; ++i) {
        const ClassNames& c = kClasses[i];
        const std::string luaType = std::string("cc.") + c.name;
        EXPECT_EQ(luaType, k3DModule.classes[i]->luaType);
        EXPECT_STREQ(c.base, k3DModule.classes[i]->luaBase) << c.name;
        EXPECT_EQ(kRowCounts[i], static_cast<int>(k3DModule.classes[i]->rowCount)) << c.name;
        // Sprite3DCache and Bundle3D are the two classes without a base; asking whether they
        // derive from "" would mean nothing.
        if (*c.base) {
            EXPECT_TRUE(luaclass_derives(L, luaType.c_str(), c.base)) << c.name;
        }
        // Two maps have to lead to the same Lua name: one is keyed by the C++ typeid name, the
        // other by the plain class name such as "Sprite3D".
        EXPECT_EQ(luaType, luaconv_typeid_to_lua_type[k3DModule.classes[i]->typeName()]);
        EXPECT_EQ(luaType, luaconv_class_to_lua_type[c.name]);
        // The two lists are compared for equality, so a function that was added fails here just as
        // one that went missing does. A new binding has to be entered in kClasses.
        EXPECT_EQ(modulecatalogue::words(c.names), modulecatalogue::ownFunctionNames(L, luaType)) << c.name;
    }
    for (const ClassNames& c : kValueClasses) {
        const std::string luaType = std::string("cc.") + c.name;
        EXPECT_EQ(modulecatalogue::words(c.names), modulecatalogue::ownFunctionNames(L, luaType)) << c.name;
        EXPECT_EQ(luaType, luaconv_class_to_lua_type[c.name]);
        // The class table itself carries the ".isclass" mark. These classes have no entry in
        // k3DModule, so this is how the test sees that they were set up as classes.
        EXPECT_EQ("true", testsupport::evalLua(L, luaType + "['.isclass']")) << c.name;
    }
    EXPECT_EQ("cc.AABB", luaconv_typeid_to_lua_type[typeid(AABB).name()]);
}

TEST_F(Bindings3D, ClassesAndNames)
{
    bool entered = false;
    // Looks the module up by name in the registrar list and then compares the function pointer, so
    // an entry with the right name but another function leaves entered false, as does a missing
    // entry.
    for (size_t i = 0; i < kLuaModuleRegistrarCount; ++i)
        if (std::strcmp(kLuaModuleRegistrars[i].name, "lua_register_3d_module") == 0)
            entered = kLuaModuleRegistrars[i].registrar == &lua_register_3d_module;
    EXPECT_TRUE(entered);
    expectNames(L);
    // The sizes are taken after the first full check and compared after registering again: a
    // second registration may overwrite entries but must not add new ones. The Lua stack also has
    // to be empty afterwards, or values would pile up with each registration.
    const size_t types = luaconv_typeid_to_lua_type.size();
    const size_t classes = luaconv_class_to_lua_type.size();
    lua_register_3d_module(L);
    EXPECT_EQ(0, lua_gettop(L));
    EXPECT_EQ(types, luaconv_typeid_to_lua_type.size());
    EXPECT_EQ(classes, luaconv_class_to_lua_type.size());
    expectNames(L);
    // the hand-written setBlendFunc replaced the generated one, which still
    // takes the table form after a second registration; one row of the name
    check({{"(function() local s = cc.Sprite3D:create() s:setBlendFunc(1, 0) local a = s:getBlendFunc().src "
            "return a .. ' ' .. tostring(s:setBlendFunc({src = 770, dst = 1}) == s) .. ' ' .. s:getBlendFunc().src end)()",
            "1 true 770"},
           {"cc.Sprite3D:create():setBlendFunc(1, 2, 3)", methodCount("cc.Sprite3D:setBlendFunc", 3, 1)},
           {"cc.Sprite3D['.generated.setBlendFunc']", "nil"}});
}

TEST_F(Bindings3D, GeneratedTextsAndDefaults)
{
    // The four objects stay in globals because many rows below call methods on them. b, t and a
    // come from new, without any init, so the rows also show how such bare objects answer.
    run("s = cc.Sprite3D:create() b = cc.Bundle3D:new() t = cc.Terrain:new() a = cc.Animate3D:new()");
    // The helpers build the expected error text from the number of arguments given and the number
    // wanted. A wrong type can be reported through the same text with equal numbers:
    // setTexture({}) gives 1 and wants 1. Rows with select('#') count the returned values, so "0"
    // means the call returned nothing at all, which differs from returning nil. The row that sets
    // a transition time of -1 depends on the row before it: the negative value is refused and 0.25
    // stays.
    check({
        {"tolua.type(s) .. ' ' .. s:getMeshCount() .. ' ' .. #s:getMeshes()", "cc.Sprite3D 0 0"},
        {"cc.Sprite3D:create('a', 'b', 'c')", overloadedCount("cc.Sprite3D:create", 3, 2)},
        {"cc.Sprite3D:create({})", overloadedCount("cc.Sprite3D:create", 1, 2)},
        {"cc.Sprite3D:create('missing.c3b')", "nil"},
        {"s:setTexture({})", methodCount("cc.Sprite3D:setTexture", 1, 1)},
        {"s:setTexture(nil) == s", "true"},
        {"s:setMaterial()", methodCount("cc.Sprite3D:setMaterial", 0, 1)},
        {"s:genMaterial() == s and s:genMaterial(true) == s", "true"},
        {"s:genMaterial(1)", invalidArgs("3d_Sprite3D_genMaterial")},
        {"select('#', s:setBlendFunc(1, 'x'))", "0"},
        {"s:setBlendFunc(1, 771) == s and s:getBlendFunc().dst", "771"},
        {"s:setBlendFunc({src = 770, dst = 1}) == s and s:getBlendFunc().src", "770"},
        {"s:getAABB(1)", methodCount("cc.Sprite3D:getAABB", 1, 0)},
        {"s:createAsync('a')", overloadedCount("cc.Sprite3D:createAsync", 1, 3)},
        {"cc.BillBoard:create(1, 2, 3, 4)", overloadedCount("cc.BillBoard:create", 4, 2)},
        {"cc.BillBoard:create(1)", "nil"},
        {"cc.BillBoard:create():getMode()", "0"},
        {"cc.BillBoard:createWithTexture(nil)", "nil"},
        {"cc.Animate3D:create({})", overloadedCount("cc.Animate3D:create", 1, 1)},
        {"cc.Animate3D:create(nil)", "nil"},
        {"a:init(1, 2)", methodCount("cc.Animate3D:init", 2, 1)},
        {"cc.Animate3D:createWithFrames(nil, 0, 1)", "nil"},
        {"cc.Animate3D:setTransitionTime(0.25) and cc.Animate3D:getTransitionTime()", "0.25"},
        {"cc.Animate3D:setTransitionTime(-1) and cc.Animate3D:getTransitionTime()", "0.25"},
        {"cc.Animation3D:create('missing.c3b')", "nil"},
        {"cc.Animation3D:new():init(1)", invalidArgs("3d_Animation3D_init")},
        {"cc.Animation3D:new():init()", methodCount("cc.Animation3D:init", 0, 1)},
        {"b:loadNodes(1)", invalidArgs("3d_Bundle3D_loadNodes")},
        {"b:loadNodes(1, 2)", methodCount("cc.Bundle3D:loadNodes", 2, 1)},
        {"b:loadMaterials(1)", invalidArgs("3d_Bundle3D_loadMaterials")},
        {"b:loadSkinData('x', 1)", invalidArgs("3d_Bundle3D_loadSkinData")},
        {"b:loadAnimationData('x', 1)", invalidArgs("3d_Bundle3D_loadAnimationData")},
        {"b:load('missing.c3b')", "false"},
        {"t:initWithTerrainData({}, 1)", invalidArgs("3d_Terrain_initWithTerrainData")},
        {"t:setDetailMap(0, {})", invalidArgs("3d_Terrain_setDetailMap")},
        {"t:setDetailMap(0)", methodCount("cc.Terrain:setDetailMap", 1, 2)},
        {"t:setAlphaMap(nil) == t", "true"},
        {"cc.Skybox:create('a')", overloadedCount("cc.Skybox:create", 1, 0)},
        {"cc.Skybox:create(1)", overloadedCount("cc.Skybox:create", 1, 0)},
        {"tolua.type(cc.Skybox:create())", "cc.Skybox"},
        {"cc.Skybox:create():setTexture(nil) ~= nil", "true"},
        {"cc.Sprite3DMaterial:createBuiltInMaterial() == cc.Sprite3DMaterial", "true"},
        {"cc.Sprite3DMaterial:createBuiltInMaterial(1)", overloadedCount("cc.Sprite3DMaterial:createBuiltInMaterial", 1, 2)},
        {"cc.Sprite3DMaterial:createWithGLStateProgram(nil)", "nil"},
        {"cc.Skeleton3D:new():addBone(nil):getBoneCount()", "0"},
        {"cc.Skeleton3D:new():getBoneIndex(nil)", "nil"},
        {"cc.Skeleton3D:new():getBoneByIndex(0)", "nil"},
        {"cc.Mesh:new():draw(nil, 0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0, 0, {}, false) ~= nil", "true"},
        {"cc.Mesh:new():draw(nil, 0, {}, 0, 0, {}, false)", invalidArgs("3d_Mesh_draw")},
        {"cc.Bundle3D:destroyBundle(nil) == cc.Bundle3D", "true"},
        {"tolua.type(cc.Sprite3DCache:getInstance())", "cc.Sprite3DCache"},
    });
}

TEST_F(Bindings3D, ValueClasses)
{
    // e is built without corners and starts inverted, its minimum at 99999 and its maximum at
    // -99999, which counts as empty. box is the cube from -1 to 1 that the ray and OBB rows below
    // measure against.
    run("e = cc.AABB:new() box = cc.AABB:new({x = -1, y = -1, z = -1}, {x = 1, y = 1, z = 1})");
    // Reading _min gives a copy, so changing c.x leaves the box at -1. Writing a table replaces
    // the vector with missing fields as 0, hence "100" for {x = 1}, and writing a number is
    // ignored. The ray direction is normalised, 5 becoming 1. A ray from z = -5 along +z meets the
    // face at z = -1, so the distance is 4. getCorners returns a new table as long as the one
    // passed in and leaves that argument as it was, so arg[1] is still 1.
    check({
        {"e._min.x .. ' ' .. e._max.z .. ' ' .. tostring(e:isEmpty())", "99999 -99999 true"},
        {"cc.AABB:new({}, 1)", methodCount("cc.AABB:AABB", 2, 0)},
        {"cc.AABB:new({})", methodCount("cc.AABB:AABB", 1, 0)},
        {"select('#', box:containPoint(1))", "0"},
        {"box:containPoint({x = 0.5})", "true"},
        {"box:containPoint()", methodCount("cc.AABB:containPoint", 0, 1)},
        {"(function() box._min = 5 return box._min.x end)()", "-1"},
        {"(function() local c = box._min c.x = 7 return box._min.x end)()", "-1"},
        {"(function() local b = cc.AABB:new() b._min = {x = 1} return b._min.x .. b._min.y .. b._min.z end)()",
         "100"},
        {"e:reset() == e", "true"},
        {"box:getCenter().x", "0"},
        {"select('#', box:getCorners(nil))", "0"},
        {"select('#', box:updateMinMax(nil, 4))", "0"},
        {"box:getCorners()", methodCount("cc.AABB:getCorners", 0, 1)},
        {"(function() local r = cc.Ray:new() return r._direction.z .. ' ' .. r._origin.x end)()", "1 0"},
        {"cc.Ray:new({x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 5})._direction.z", "1"},
        {"cc.Ray:new(1)", methodCount("cc.Ray:Ray", 1, 0)},
        {"select('#', cc.Ray:new():intersects(nil))", "2"},
        {"cc.Ray:new():intersects(nil)", "false"},
        {"(function() local r = cc.Ray:new({x = 0, y = 0, z = -5}, {x = 0, y = 0, z = 1})"
         " local hit, d = r:intersects(cc.OBB:new(box)) return tostring(hit) .. ' ' .. d end)()",
         "true 4"},
        {"cc.OBB:new(nil)._extents.x", "0"},
        {"cc.OBB:new(nil, 3)._center.x", "0"},
        {"cc.OBB:new(1)", methodCount("cc.OBB:OBB", 1, 2)},
        {"cc.OBB:new(1, 2, 3)", methodCount("cc.OBB:OBB", 3, 2)},
        {"cc.OBB:new(box):intersects(nil)", "false"},
        {"cc.OBB:new(box):getCorners({})", "<error: Table's len equal 0>"},
        // fewer than eight: the engine's eight go into a larger array
        {"#cc.OBB:new(box):getCorners({{}, {}, {}})", "3"},
        {"(function() local arg = {1, 2, 3, 4, 5, 6, 7, 8} local c = cc.OBB:new(box):getCorners(arg)"
         " return #c .. ' ' .. arg[1] .. ' ' .. math.abs(c[1].x) end)()",
         "8 1 1"},
        {"cc.OBB:new(box):containPoint({x = 2})", "false"},
        {"cc.OBB:new(box):reset() ~= nil", "true"},
        {"cc.OBB.reset(box)", "<error: invalid 'self' in function 'reset'>"},
    });
}

TEST_F(Bindings3D, TerrainDescription)
{
    // The reader alone, defaults and partial entries.
    struct Case {
        // Lua source of the description, assigned to the global desc. The expected text lists, in
        // order, the chunk size, height map, alpha map, four detail maps, map height, map scale,
        // detail map amount and skirt ratio.
        const char* table;
        const char* expected;
    };
    // In the third row a number where a size table belongs gives 0x0, the number 7 is taken as the
    // text '7', the text 'x' as a height gives 0, and 2.9 detail maps are cut to 2. In the fourth,
    // the numbers 1 to 4 are no tables and leave their slots at 35, the fifth entry lies beyond
    // the four slots and is ignored, and the text '3' is read as the number 3.
    const Case cases[] = {
        {"{}", "32x32 '' '' [35 35 35 35] 2 0.1 0 1"},
        {"{_detailMaps = {{_detailMapSrc = 'a.png'}}}", "32x32 '' '' [a.png:0 35 35 35] 2 0.1 0 1"},
        {"{_chunkSize = 5, _heightMapSrc = 7, _mapHeight = 'x', _detailMapAmount = 2.9}",
         "0x0 '7' '' [35 35 35 35] 0 0.1 2 1"},
        {"{_detailMaps = {1, 2, 3, 4, {_detailMapSize = 9}}, _skirtHeightRatio = '3'}",
         "32x32 '' '' [35 35 35 35] 2 0.1 0 3"},
    };
    for (const Case& c : cases) {
        // Stops the test if the chunk fails, since desc would otherwise still hold the table of
        // the case before and be read as this one.
        ASSERT_EQ("", testsupport::runLua(L, std::string("desc = ") + c.table));
        lua_getglobal(L, "desc");
        Terrain::TerrainData d;
        ASSERT_TRUE(luaconv_to_terrain_data(L, -1, &d));
        // The reader may push values while it walks the table but has to remove them again: the
        // description alone is left, and popping it gives the next case an empty stack.
        EXPECT_EQ(1, lua_gettop(L));
        lua_pop(L, 1);
        std::ostringstream out;
        out << d._chunkSize.width << "x" << d._chunkSize.height << " '" << d._heightMapSrc << "' '" << d._alphaMapSrc
            << "' [";
        // A detail map without a file prints its size alone, one with a file prints both. In the
        // second case this shows that an entry giving a file but no size gets size 0, as
        // "a.png:0", and does not keep the default 35.
        for (int i = 0; i < 4; ++i)
            out << (i ? " " : "") << (d._detailMaps[i]._detailMapSrc.empty() ? "" : d._detailMaps[i]._detailMapSrc + ":")
                << d._detailMaps[i]._detailMapSize;
        out << "] " << d._mapHeight << " " << d._mapScale << " " << d._detailMapAmount << " " << d._skirtHeightRatio;
        EXPECT_EQ(c.expected, out.str()) << c.table;
    }
    // Wrong argument counts, wrong types and a description that cannot be used are told apart: the
    // first two raise errors, while create({}) is read without complaint and returns nil. In the
    // pcall row error is called with level 0, which adds no source position, so the message has to
    // be exactly "boom".
    check({
        {"cc.Terrain:create()", staticCount("cc.Terrain:create", 0, 1)},
        {"cc.Terrain:create(1)", "<error: invalid arguments in function 'lua_veved2er_3d_Terrain_create'>"},
        {"cc.Terrain:create({}, 'x')", "<error: invalid arguments in function 'lua_veved2er_3d_Terrain_create'>"},
        // a key that raises: the error comes back as it stands
        {"select(2, pcall(cc.Terrain.create, cc.Terrain, setmetatable({}, {__index = function() error('boom', 0) end})))",
         "boom"},
        {"cc.Terrain:create({})", "nil"},
        {"cc.Terrain:new():getHeight(1, 2, 3, 4)", methodCount("cc.Terrain:getHeight", 4, 2)},
        {"cc.Bundle3D:getTrianglesList()", staticCount("cc.Bundle3D:getTrianglesList", 0, 1)},
        {"cc.Bundle3D:getTrianglesList({})",
         "<error: invalid arguments in function 'lua_veved2er_3d_Bundle3D_getTrianglesList'>"},
        {"#cc.Bundle3D:getTrianglesList('missing.c3b')", "0"},
    });
}

TEST_F(Bindings3D, TerrainFromADescriptionAnswersAsInCpp)
{
    // The height map is 33 by 33 pixels for chunks of 16 by 16: 33 samples span 32 steps, two
    // chunks along a side. getTerrainSize below reports the 33.
    const std::string height = png("height.png", 33, 33);
    const std::string detail = png("detail.png", 4, 4);
    run("t = cc.Terrain:create({_heightMapSrc = '" + height + "', _alphaMapSrc = '', _chunkSize = {width = 16, height = 16},"
        " _detailMaps = {{_detailMapSrc = '" + detail + "', _detailMapSize = 10}}, _detailMapAmount = 1,"
        " _mapHeight = 4, _mapScale = 1}) scene:addChild(t)");
    // The C++ object behind the Lua global; its answers serve as the reference for the Lua calls,
    // so the test has to stop if there is none.
    auto* terrain = peek<Terrain>("t");
    ASSERT_NE(nullptr, terrain);
    frame();
    Vec3 normal;
    const float h = terrain->getHeight(1.5f, 2.5f, &normal);
    // Heights are compared within 1e-4 because std::to_string writes six decimals and the text
    // loses the rest of the float. The Lua forms with a point table and with two numbers must
    // agree exactly. A second or third argument for the normal makes the call return two values,
    // even when that argument is nil.
    check({
        {"tolua.type(t)", "cc.Terrain"},
        {"math.abs(t:getHeight({x = 1.5, y = 2.5}) - (" + std::to_string(terrain->getHeight(Vec2(1.5f, 2.5f))) + ")) < 1e-4",
         "true"},
        {"t:getHeight(1.5, 2.5)", eval("t:getHeight({x = 1.5, y = 2.5})")},
        {"select('#', t:getHeight({x = 1.5, y = 2.5}, nil))", "2"},
        {"(function() local h, n = t:getHeight(1.5, 2.5, {x = 0, y = 0, z = 0}) return math.abs(h - (" +
             std::to_string(h) + ")) < 1e-4 and math.abs(n.y - (" + std::to_string(normal.y) + ")) < 1e-4 end)()",
         "true"},
        {"t:getTerrainSize().width", "33"},
    });
}

TEST_F(Bindings3D, ModelsAsyncLoadsAndBorrowedObjects)
{
    const std::string model = dir.write("m.c3b", c3bwriter::sampleModel(0, 9));
    png("tex.png", 4, 4);
    // box is borrowed from the sprite and does not keep it alive. That is the link tested further
    // down, so s and box are kept in separate globals.
    run("s = cc.Sprite3D:create('" + model + "') scene:addChild(s) box = s:getAABB()");
    frame();
    // The triangle count from Lua is compared with the C++ one, and then separately with 0, since
    // two empty lists would agree as well.
    check({
        {"tolua.type(s)", "cc.Sprite3D"},
        {"tolua.type(box)", "cc.AABB"},
        {"box:isEmpty()", "false"},
        {"scene:getDefaultCamera():isVisibleInFrustum(box)", "true"},
        {"#s:getMeshes() == s:getMeshCount()", "true"},
        {"#cc.Bundle3D:getTrianglesList('" + model + "')", std::to_string(Bundle3D::getTrianglesList(model).size())},
        {"#cc.Bundle3D:getTrianglesList('" + model + "') > 0", "true"},
    });
    // the box is cut loose with its sprite
    run("scene:removeChild(s) s = nil collectgarbage() collectgarbage()");
    // The box can be refused only once the sprite has really been destroyed, hence two collections
    // and a few frames. Using it then has to raise an error and not read the memory of the dead
    // sprite.
    for (int i = 0; i < 3; ++i)
        frame();
    check({{"box:isEmpty()", "<error: invalid 'self' in function 'isEmpty'>"}});

    // a cached model calls back before createAsync returns; its id is released
    run("function handlers() local n = 0 for _ in pairs(debug.getregistry()['toluafix_refid_function_mapping'])"
        " do n = n + 1 end return n end");
    // handlers() counts the entries in the registry table that maps callback ids to Lua functions.
    // The count is taken before the load and compared after it, so an id that was not released
    // shows up as one entry too many.
    const std::string before = eval("handlers()");
    // order records who came first. The model is still cached from the create above, so the
    // callback's entry stands before 'returned'; a load that had to go through the worker would
    // put them the other way round.
    run("order = {} cc.Sprite3D:createAsync('" + model + "', function(sp) order[#order + 1] = tolua.type(sp) end)"
        " order[#order + 1] = 'returned'");
    check({{"table.concat(order, ' ')", "cc.Sprite3D returned"}, {"handlers()", before}});
    run("cc.Sprite3D:createAsync('" + model + "', 5)");

    // a bundle deleted through destroyBundle is refused afterwards
    run("b = cc.Bundle3D:new() cc.Bundle3D:destroyBundle(b)");
    // The Lua value b still exists although its bundle is gone. Methods on it raise an error, but
    // passing it to destroyBundle a second time is accepted and does nothing harmful: the call
    // returns the class as usual.
    check({{"b:load('x')", "<error: invalid 'self' in function 'lua_veved2er_3d_Bundle3D_load'>"},
           {"cc.Bundle3D:destroyBundle(b) == cc.Bundle3D", "true"}});
    // b is collected after its bundle was destroyed by hand, so the collector must not delete it a
    // second time. The cache singleton then follows the same rule as the bundle: c refers to a
    // destroyed instance and is refused.
    run("b = nil collectgarbage() c = cc.Sprite3DCache:getInstance() cc.Sprite3DCache:destroyInstance()");
    check({{"c:removeAllSprite3DData()",
            "<error: invalid 'self' in function 'lua_veved2er_3d_Sprite3DCache_removeAllSprite3DData'>"}});
}

TEST_F(Bindings3D, AnimationsCubeTexturesAndAsyncLoadsFromLua)
{
    const std::string model = dir.write("m.c3b", c3bwriter::sampleModel(0, 9));
    png("tex.png", 4, 4);
    std::string faces;
    // Builds a Lua argument list of six quoted paths, 'face0.png' to 'face5.png' with their
    // directory, separated by commas. The same text is pasted into the cube texture and the brush
    // calls.
    for (int i = 0; i < 6; ++i)
        faces += (i ? ", '" : "'") + png("face" + std::to_string(i) + ".png", 8, 8) + "'";
    // before has to be read ahead of the action: it is the attach node's position in the rest
    // pose. Twenty frames later the animation must have moved the bone that the node follows, so
    // the two positions differ.
    run("s = cc.Sprite3D:create('" + model + "') scene:addChild(s)\n"
        "an = s:getAttachNode('arm')\n"
        "anim = cc.Animation3D:create('" + model + "')\n"
        "act = cc.Animate3D:create(anim)\n"
        "before = an:convertToWorldSpace({x = 0, y = 0})\n"
        "s:runAction(act)\n"
        "tc = cc.TextureCube:create(" + faces + ")\n"
        "sky = cc.Skybox:create() sky:setTexture(tc) scene:addChild(sky)\n"
        "bb = cc.BillBoard:create('" + dir.path() + "tex.png') scene:addChild(bb)");
    for (int i = 0; i < 20; ++i)
        frame();
    // getBoneByName('arm') gives nil although the skeleton has bones. Six names that lead to no
    // file give nil instead of a cube texture, while reloading tc succeeds because its six files
    // are still on disk.
    check({
        {"tolua.type(an) .. ' ' .. tolua.type(anim) .. ' ' .. tolua.type(act)", "cc.AttachNode cc.Animation3D cc.Animate3D"},
        {"anim:getDuration() > 0", "true"},
        {"s:getSkeleton():getBoneCount() > 0", "true"},
        {"tolua.type(s:getSkeleton():getBoneByName('arm'))", "nil"},
        {"(function() local p = an:convertToWorldSpace({x = 0, y = 0}) return p.x ~= before.x or p.y ~= before.y end)()",
         "true"},
        {"tolua.type(tc) .. ' ' .. tolua.type(sky) .. ' ' .. tolua.type(bb)", "cc.TextureCube cc.Skybox cc.BillBoard"},
        {"cc.TextureCube:create('a', 'b', 'c', 'd', 'e', 'f')", "nil"},
        {"tc:reloadTexture()", "true"},
    });
    // The brush is built from files and then given the texture the sky box already uses, so both
    // share one cube texture when the next frame is drawn.
    run("brush = cc.CameraBackgroundBrush:createSkyboxBrush(" + faces + ")");
    check({{"brush:setTexture(tc) == brush and brush:isValid()", "true"}});
    run("scene:getDefaultCamera():setBackgroundBrush(brush)");
    frame();

    // not cached: read on the worker, completed in a later frame
    run("cc.Sprite3DCache:getInstance():removeAllSprite3DData() done = nil\n"
        "cc.Sprite3D:createAsync('" + model + "', function(sp) done = tolua.type(sp) end)");
    // Right after the call nothing may have arrived yet: the cache was emptied, so the callback
    // has to wait for a later frame. This is the opposite of the cached case in
    // ModelsAsyncLoadsAndBorrowedObjects.
    EXPECT_EQ("nil", eval("done"));
    // frame() delivers the finished load and the sleep gives the worker time to read. The wait is
    // bounded, 400 turns of 2 ms or about 0.8 s of sleep, so a load that never finishes fails the
    // next check and does not hang the run.
    for (int i = 0; i < 400 && eval("done") == "nil"; ++i) {
        frame();
        usleep(2000);
    }
    EXPECT_EQ("cc.Sprite3D", eval("done"));
    check({{"select('#', cc.Sprite3D:createAsync('" + model + "', 'x', print))", "1"}});
    // Lets a load that may still be pending from the row above finish before TearDown destroys the
    // model cache.
    for (int i = 0; i < 50; ++i)
        frame();
}

// Bones emptied from a script are gone from the look-ups by name too: an
// animate started afterwards finds none of them, and a bone added back is
// found. Scripts see no bone objects, so addBone takes none.
TEST_F(Bindings3D, BonesRemovedFromLuaAreNotFoundByName)
{
    const std::string model = dir.write("bones.c3b", largemodels::bones(4));
    run("s = cc.Sprite3D:create('" + model + "') scene:addChild(s) sk = s:getSkeleton()");
    check({{"sk:getBoneCount() .. ' ' .. tostring(sk:getBoneByName('b1'))", "4 nil"},
           {"sk:addBone(nil):getBoneCount()", "4"}});
    // The mesh drops its skin before the bones are removed, so that it no longer needs them when
    // the sprite is drawn. The animate is created after the removal, since the test is about an
    // action that starts when the names are already gone.
    run("s:getMesh():setSkin(nil) sk:removeAllBones() collectgarbage() collectgarbage()\n"
        "act = cc.Animate3D:create(cc.Animation3D:create('" + model + "')) s:runAction(act)");
    frames(3);
    Sprite3D* sprite = peek<Sprite3D>("s");
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(nullptr, sprite->getSkeleton()->getBoneByName("b1"));
    auto* animate = peek<Animate3D>("act");
    ASSERT_NE(nullptr, animate);
    // Only the C++ side can tell that no bone was matched: from Lua the action looks the same
    // whether or not it found something to move.
    EXPECT_TRUE(animate->getBoneCurves().empty());
    // The bone is made in C++ and reuses the name of a removed one. Comparing pointers shows that
    // the look-up gives the new bone and not a leftover entry for the old "b1".
    Bone3D* bone = Bone3D::create("b1");
    sprite->getSkeleton()->addBone(bone);
    EXPECT_EQ(bone, sprite->getSkeleton()->getBoneByName("b1"));
    // sprite, animate and bone are plain pointers that do not keep their objects alive, so nothing
    // may use them after this chunk.
    run("s:stopAllActions() scene:removeChild(s) s = nil sk = nil act = nil collectgarbage() collectgarbage()");
}

// A sky of faces in mixed formats draws their colour, as a node and as a
// camera's background.
TEST_F(Bindings3D, SkiesOfFacesInMixedFormatsDrawTheirColour)
{
    // The six faces share one opaque green, so differences in the result come from the file
    // formats and not from the source colours.
    const cube_face_files::Rgba green{0, 200, 0, 255};
    const std::array<cube_face_files::Rgba, 6> colors{green, green, green, green, green, green};
    for (const cube_face_files::FaceSet& set : cube_face_files::faceSets()) {
        // A directory of its own for each set, alive until the end of the turn: the files are
        // needed twice, by the sky box and then by the brush. New paths also keep one set's images
        // apart from those of the next.
        testsupport::TempDir faceDir;
        const auto paths = cube_face_files::writeFaceSet(faceDir, set, colors);
        std::string faces;
        for (int i = 0; i < 6; ++i)
            faces += (i ? ", '" : "'") + paths[i] + "'";
        // The colour expected at the centre of the window is that of face 5, the last of the six,
        // as the format of its file leaves it. It can therefore differ a little from pure green,
        // and the pixel may be off by up to 8 in each channel.
        const cube_face_files::Rgba want = cube_face_files::faceSetColor(set, 5, green);
        run("sky = cc.Skybox:create(" + faces + ") scene:addChild(sky)");
        frame();
        EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), want.r, want.g, want.b, 8)) << set.what << ", sky box";
        // The sky box has to go before the brush is drawn. If it stayed, it would paint the same
        // colour and hide a brush that draws nothing.
        run("sky:removeFromParent() sky = nil\n"
            "brush = cc.CameraBackgroundBrush:createSkyboxBrush(" + faces + ")\n"
            "scene:getDefaultCamera():setBackgroundBrush(brush)");
        frame();
        EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), want.r, want.g, want.b, 8)) << set.what << ", brush";
        // Puts a depth brush back so that the next set's sky box is not drawn over this set's
        // background, which would let a failing sky box pass.
        run("scene:getDefaultCamera():setBackgroundBrush(cc.CameraBackgroundBrush:createDepthBrush(1)) brush = nil");
        // Checked inside the loop so that an OpenGL error is reported with the set that raised it;
        // glGetError clears the flag it returns.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << set.what;
    }
}

// The sample model has no texture coordinates: its meshes take the
// untextured material and draw in white.
TEST_F(Bindings3D, AModelDrawnFromLua)
{
    const std::string model = dir.write("m.c3b", c3bwriter::sampleModel(0, 9));
    const std::string texture = png("grey.png", 4, 4);
    frame();
    // A copy is needed, because lastFrame is replaced with each frame drawn. It shows the scene
    // without the model and is the background the later frames are compared with.
    const std::vector<unsigned char> empty = lastFrame;
    run("s = cc.Sprite3D:create('" + model + "', '" + texture + "') s:setScale(10)"
        " s:setPosition({x = 30, y = 50}) scene:addChild(s)");
    frame();
    // The loop below uses one offset for both buffers, so different sizes would read outside the
    // smaller one.
    ASSERT_EQ(empty.size(), lastFrame.size());
    int white = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Four bytes per pixel, rows of kWidth pixels: x = 2, y = 1 lies at (kWidth + 2) * 4.
            // The first byte must differ from the empty scene and the pixel must be white within
            // 2, so white that was there before the model is not counted.
            const size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
            if (lastFrame[at] != empty[at] && near(pixel(x, y), 255, 255, 255, 2))
                ++white;
        }
    EXPECT_GT(white, 20);
    // The second row also moves the sprite far to the left of the view. Its box has to follow the
    // new position, and the frame drawn next must no longer show the model.
    check({{"scene:getDefaultCamera():isVisibleInFrustum(s:getAABB())", "true"},
           {"s:setPosition({x = -5000, y = 0}) and scene:getDefaultCamera():isVisibleInFrustum(s:getAABB())", "false"}});
    frame();
    // The byte offset of the pixel at x = 85, y = 55, computed as in the loop above; the pixel has
    // to be back to what the empty scene showed.
    const size_t centre = (static_cast<size_t>(55) * kWidth + 85) * 4;
    EXPECT_EQ(empty[centre], lastFrame[centre]);
}

// Turned edge-on to the camera, a sprite vanishes; a billboard turns back.
TEST_F(Bindings3D, ABillboardFacesTheCamera)
{
    const std::string texture = png("grey.png", 8, 8);
    frame();
    const std::vector<unsigned char> empty = lastFrame;
    // Counts the pixels whose first byte differs from the empty scene, stepping four bytes at a
    // time. It captures by reference, so each call looks at the frame drawn last and must follow a
    // frame().
    auto changed = [&] {
        int n = 0;
        for (size_t i = 0; i < empty.size(); i += 4)
            n += lastFrame[i] != empty[i] ? 1 : 0;
        return n;
    };
    // Turned by 90 degrees about the y axis, the flat sprite shows the camera its edge and covers
    // no pixel, so the expected count is exactly 0.
    run("sp = cc.Sprite:create('" + texture + "') sp:setScale(4) sp:setPosition({x = 80, y = 60})"
        " sp:setRotation3D({x = 0, y = 90, z = 0}) scene:addChild(sp)");
    frame();
    EXPECT_EQ(0, changed());
    // Texture, scale, place and rotation are the same as for the sprite, so the class alone makes
    // the difference. The image is 8 by 8 at scale 4, 32 by 32 or 1024 units, which leaves a wide
    // margin above the 100 pixels asked for.
    run("sp:removeFromParent() bb = cc.BillBoard:create('" + texture + "') bb:setScale(4)"
        " bb:setPosition({x = 80, y = 60}) bb:setRotation3D({x = 0, y = 90, z = 0}) scene:addChild(bb)");
    frame();
    EXPECT_GT(changed(), 100);
}

// What a model's nodes point at may go first: an attach node moved out of
// its sprite follows no bone once the sprite is gone, and an animate skips a
// node it animated once that node is gone.
TEST_F(Bindings3D, ModelLinksOutliveTheirTargets)
{
    const std::string model = dir.write("m.c3b", c3bwriter::sampleModel(0, 9));
    // The attach node changes parents within a single chunk, so no frame runs while it has none. n
    // is a plain node with a child called "arm", which the animate moves by name in place of a
    // bone. at() rounds to three decimals so that positions can be compared as text.
    run("s = cc.Sprite3D:create('" + model + "') scene:addChild(s)\n"
        "an = s:getAttachNode('arm') an:removeFromParent() an:setPosition({x = 3, y = 4}) scene:addChild(an)\n"
        "n = cc.Node:create() arm = cc.Node:create() arm:setName('arm') n:addChild(arm) scene:addChild(n)\n"
        "act = cc.Animate3D:create(cc.Animation3D:create('" + model + "')) n:runAction(act)\n"
        "function at(node) local p = node:convertToWorldSpace({x = 0, y = 0})"
        " return string.format('%.3f %.3f', p.x, p.y) end");
    frames(3);
    // While the sprite lives, its bone still moves the attach node away from its own position (3,
    // 4), even though the node now hangs in the scene. Without this check the later result would
    // prove nothing.
    EXPECT_NE("3.000 4.000", eval("at(an)"));

    // The script's own references s and arm have to be dropped as well, or the sprite and the
    // child would stay alive after leaving their parents.
    run("scene:removeChild(s) s = nil n:removeChild(arm) arm = nil collectgarbage() collectgarbage()");
    frames(3);
    // With the bone gone, the attach node is back at its plain position. The animate still counts
    // as running on n: losing the node it moved does not end the action.
    check({{"at(an)", "3.000 4.000"}, {"n:getNumberOfRunningActions()", "1"}});
}

// Scripts change the parts of a sprite built from a model: a brush made by
// new, a mesh losing its skin or its index data, bones all removed while an
// animate and an attach node use them, and a curve's node removed under a
// repeating animate. Every step is drawn.
TEST_F(Bindings3D, ScriptsChangeTheObjectsOfAModelFromAFile)
{
    const std::string model = dir.write("m.c3b", c3bwriter::sampleModel(0, 9));
    png("tex.png", 4, 4);
    // The animate repeats forever, so it is still using the skeleton while the skin and then the
    // bones are taken away below.
    run("s = cc.Sprite3D:create('" + model + "') s:setPosition({x = 80, y = 60}) s:setScale(5) scene:addChild(s)\n"
        "an = s:getAttachNode('arm')\n"
        "s:runAction(cc.RepeatForever:create(cc.Animate3D:create(cc.Animation3D:create('" + model + "'))))");
    frames(2);
    // brushes that never ran init draw nothing
    for (const char* brush : {"cc.CameraBackgroundColorBrush", "cc.CameraBackgroundDepthBrush",
                              "cc.CameraBackgroundSkyBoxBrush"}) {
        // One chunk serves three brush classes, and setTexture is called only where the class has
        // it. Each brush becomes the camera's background and stays so for two drawn frames.
        run(std::string("b = ") + brush + ":new() scene:getDefaultCamera():setBackgroundBrush(b)"
            " if b.setTexture then b:setTexture(nil) end");
        frames(2);
    }
    run("scene:getDefaultCamera():setBackgroundBrush(cc.CameraBackgroundBrush:createNoneBrush())");
    // First the skin alone, then the bones, with frames drawn in between: the mesh has to draw
    // without a skin while the skeleton still exists, and the animate has to go on once its bones
    // are gone.
    run("s:getMesh():setSkin(nil)");
    frames(2);
    run("s:getSkeleton():removeAllBones() collectgarbage() collectgarbage()");
    frames(3);
    // Without bones the attach node adds no transform of its own, so a world point converts to the
    // same local point as in the sprite. The expected text is read from s with no frame in
    // between, so both see the same state.
    check({{"s:getSkeleton():getBoneCount()", "0"},
           {"(function() local p = an:convertToNodeSpace({x = 0, y = 0}) return p.x .. ' ' .. p.y end)()",
            eval("(function() local p = s:convertToNodeSpace({x = 0, y = 0}) return p.x .. ' ' .. p.y end)()")}});

    // with the bones gone, the curve "arm" animates a child of that name
    run("arm = cc.Node:create() arm:setName('arm') s:addChild(arm)\n"
        "s:stopAllActions() s:runAction(cc.RepeatForever:create(cc.Animate3D:create(cc.Animation3D:create('" +
        model + "'))))");
    frames(3);
    run("s:removeChild(arm, true) arm = nil collectgarbage() collectgarbage()");
    // The repeat has to begin anew when the node its curve moved is already gone, so stopping
    // before the end of the first round would miss that case. The action must survive and still be
    // counted below.
    frames(130); // past the two seconds of a repeat
    check({{"s:getNumberOfRunningActions()", "1"}});

    // The mesh loses its index data and the sprite then makes its materials anew, in both forms of
    // genMaterial. A light joins the scene in the same chunk, so the next two frames draw the
    // changed mesh with it present.
    run("m = s:getMesh() m:setMeshIndexData(nil) s:genMaterial(true) s:genMaterial(false)\n"
        "scene:addChild(cc.DirectionLight:create({x = 0, y = 0, z = -1}, {r = 255, g = 255, b = 255}))");
    frames(2);
    // New materials must not mean new meshes: the mesh found afterwards is the very object that m
    // already held.
    check({{"s:getMeshCount() > 0 and s:getMesh() == m", "true"}});
    run("scene:removeChild(s) s = nil m = nil collectgarbage() collectgarbage()");
    frames(2);
}

// Object files as common exporters write them load: several groups become
// meshes of the sprite itself, named after them, on first and cached loads;
// a material no library gives, or a library that is missing, leaves the
// faces without material; a texture named with Windows separators is found.
TEST_F(Bindings3D, ObjectFilesFromCommonExporters)
{
    const std::string tex = png("tex.png", 4, 4);
    // The doubled backslash is one backslash in the file, so the material names its texture as
    // .\tex.png.
    dir.write("g.mtl", "newmtl skin\nKd 1 1 1\nmap_Kd .\\tex.png\n");
    std::string groups = "mtllib g.mtl\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl skin\n";
    // Vertex numbers in an object file start at 1 and run on through all groups, three for each
    // group here. For g = 1, x is "2" and b is "4": the group has corners at x = 2, 2.5 and 2, and
    // the face "4/1 5/2 6/3". The last group reaches x = 4.5, the maximum the box check expects.
    for (int g = 0; g < 3; ++g) {
        const std::string x = std::to_string(g * 2);
        const std::string b = std::to_string(g * 3 + 1);
        groups += "g part" + std::to_string(g) + "\nv " + x + " 0 0\nv " + x + ".5 0 0\nv " + x + " 1 0\n" +
                  "f " + b + "/1 " + std::to_string(g * 3 + 2) + "/2 " + std::to_string(g * 3 + 3) + "/3\n";
    }
    // The same triangle serves both files below. One names the material "red" without naming a
    // library, the other names a library that is not on disk.
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const std::string three = dir.write("three.obj", groups);
    const std::string noLibrary = dir.write("nolib.obj", triangle + "usemtl red\nf 1 2 3\n");
    const std::string missing = dir.write("missing.obj", "mtllib none.mtl\n" + triangle + "usemtl red\nf 1 2 3\n");
    for (int load = 0; load < 2; ++load) { // the second from the cache
        run("s = cc.Sprite3D:create('" + three + "')");
        // "3 0" means three meshes and no child nodes. The box runs from 0 to 4.5, so it has to
        // take in the meshes of the three groups and not just the first.
        check({{"s:getMeshCount() .. ' ' .. #s:getChildren()", "3 0"},
               {"s:getMeshByName('part0') ~= nil and s:getMeshByName('part2') ~= nil", "true"},
               {"(function() local b = s:getAABB() return b._min.x .. ' ' .. b._max.x .. ' ' .. b._max.y end)()",
                "0 4.5 1"},
               {"s:getContentSize().width > 0", "true"}});
        auto* sprite = peek<Sprite3D>("s");
        ASSERT_NE(nullptr, sprite);
        // The textures are visible from C++ alone. The pointer is asserted before its path is
        // read, and the path has to contain the plain file name although the library wrote it with
        // a backslash.
        for (Mesh* mesh : sprite->getMeshes()) {
            ASSERT_NE(nullptr, mesh->getTexture());
            EXPECT_NE(std::string::npos, mesh->getTexture()->getPath().find("tex.png"));
        }
    }
    for (const std::string& file : {noLibrary, missing}) {
        run("s = cc.Sprite3D:create('" + file + "')");
        check({{"tolua.type(s) .. ' ' .. s:getMeshCount()", "cc.Sprite3D 1"}, {"s:getAABB():isEmpty()", "false"}});
    }
    // s is the sprite left by the last turn of the loop, the one whose library is missing; drawing
    // it shows that faces without a material get through a frame.
    run("scene:addChild(s)");
    frame();
    // The face asks for vertex 9 while the file has two. Such a file gives nil, just like a file
    // that does not exist, and no sprite with a broken mesh.
    dir.write("cut.obj", "v 0 0 0\nv 1 0 0\nf 1 2 9\n");
    check({{"cc.Sprite3D:create('" + dir.path() + "cut.obj')", "nil"},
           {"cc.Sprite3D:create('" + dir.path() + "absent.obj')", "nil"}});
}

// An uncached model read on the worker touches no script state there.
TEST_F(Bindings3D, AnAsynchronousLoadCallsNoScriptHookOffTheMainThread)
{
    const std::string model = dir.write("m.c3b", c3bwriter::sampleModel(0, 9));
    png("tex.png", 4, 4);
    // The whole wait happens inside the captured call, so messages from the worker's reading as
    // well as from the completion on the main thread end up in log.
    const std::string log = testsupport::logOf([&] {
        run("done = nil cc.Sprite3D:createAsync('" + model + "', function(sp) done = tolua.type(sp) end)");
        for (int i = 0; i < 400 && eval("done") == "nil"; ++i) {
            frame();
            usleep(2000);
        }
    });
    // Checked before the log is searched: a load that never finished would leave a clean log and
    // prove nothing.
    EXPECT_EQ("cc.Sprite3D", eval("done"));
    EXPECT_EQ(std::string::npos, log.find("another thread")) << log;
}

// A technique keeps its root only while the root lives, and a particle
// render its texture only while the texture cache holds it.
TEST_F(Bindings3D, ParticleLinksOutliveTheirTargets)
{
    // The particle system class is not part of the 3d module that SetUp registers, so this test
    // adds the extension module itself before it runs any script.
    lua_register_extension_module(L);
    png("a/textures/flare.png", 8, 8);
    // The material names its texture without a folder, while the image lies in a/textures, the
    // script in a/b and the material in m. The texture therefore has to be found across these
    // directories.
    dir.write("m/fx.material", "material Flare\n{\n technique\n {\n  pass\n  {\n   texture_unit { texture flare.png }\n"
                               "  }\n }\n}\n");
    // Sixty particles a second that live for one second would come to 60, more than the quota of
    // 20, so the technique still has particles alive at each of the checks below.
    const std::string script = dir.write(
        "a/b/fx.pu", "system fx\n{\n technique t\n {\n  visual_particle_quota 20\n  material Flare\n"
                     "  renderer Billboard\n  {\n  }\n  emitter Point p\n  {\n   emission_rate 60\n"
                     "   time_to_live 1\n   velocity 0\n  }\n }\n}\n");
    // t is the system's first child, the technique, and is retained so that it outlives fx. The
    // matching release stands near the end of the test.
    run("fx = cc.PUParticleSystem3D:create('" + script + "', '" + (dir / "m/fx.material") + "')\n"
        "fx:setPosition({x = 80, y = 60}) scene:addChild(fx) fx:startParticleSystem()\n"
        "t = fx:getChildren()[1] t:retain()");
    frames(10);
    check({{"t:getParentParticleSystem() == fx", "true"}, {"t:getAliveParticleCount() > 0", "true"}});

    // Takes the texture away from under a running render: the three frames have to be drawn
    // without it, and the particles themselves must go on living.
    run("cc.Director:getInstance():getTextureCache():removeAllTextures()");
    frames(3);
    check({{"t:getAliveParticleCount() > 0", "true"}});
    // The system goes while the script still holds its technique. Asking for the parent must then
    // give nil and not a pointer to the dead system.
    run("scene:removeChild(fx) fx = nil collectgarbage() collectgarbage()");
    frames(3);
    check({{"tostring(t:getParentParticleSystem())", "nil"}});
    run("t:release() t = nil");
    // TearDown does not cover these three singletons. They are destroyed here, after the technique
    // has been released, so that scripts and materials read from this test's directory do not stay
    // behind for later tests.
    PUMaterialCache::destroyInstance();
    PUScriptCompiler::destroyInstance();
    PUTranslateManager::destroyInstance();
}

} // namespace bindings3d_test
