/*
 * Hand-written Lua functions for scene classes whose calls choose between argument forms, accept
 * nil, return several values or expose plain fields. Each reads its arguments straight from the
 * Lua stack, with the object or class in slot 1 and the first argument in slot 2, checks them,
 * calls the engine and returns the number of results it pushed. The arrays at the end pair script
 * names with these functions. The cc.Node functions and the two collectors have external linkage
 * instead, and PolygonInfo's fields are installed by a separate registration call.
 */
#include "scripting/lua-bindings/modules/cc/CcManual.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/scene2d/sprites/AutoPolygon.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/text/Label.h"
#include "engine/physics/navmesh/NavMesh.h"
#include "engine/physics/physics3d/Physics3DWorld.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/sprites/PolygonInfo.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"
#include "engine/scene2d/actions/CameraActions.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaRecordConversions.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-engine/LuaCallHold.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

#include <string>

namespace veved2d {

namespace {

// The userdata test comes first because tolua_isusertype also lets nil pass. Callers dereference
// the pointer right after this check, so nil has to be refused here.
bool extrasIsPolygonInfo(lua_State* L, int slot)
{
    tolua_Error err;
    return lua_isuserdata(L, slot) && tolua_isusertype(L, slot, "cc.PolygonInfo", 0, &err);
}

// ---- cc.Scene: the 3D physics world, the navigation mesh and their debug cameras ----

bool extrasIsCameraOrNil(lua_State* L, int slot)
{
    tolua_Error err;
    // nil counts as a valid camera, and the two callers turn it into a null pointer. An absent
    // argument is not nil to lua_isnil, but the callers have already insisted on exactly one
    // argument.
    return lua_isnil(L, slot) || (lua_isuserdata(L, slot) && tolua_isusertype(L, slot, "cc.Camera", 0, &err));
}

int sceneGetPhysics3DWorld(lua_State* L)
{
    // The object itself takes slot 1, so scene:getPhysics3DWorld() has a stack top of 1 and an
    // argument count of 0.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.Scene:getPhysics3DWorld", argc, 0);
    Scene* scene = static_cast<Scene*>(luaManualObjectOf(L, 1, "cc.Scene"));
    if (!scene)
        return luaerr_invalid_self(L, "getPhysics3DWorld");
    Physics3DWorld* world = scene->getPhysics3DWorld();
    // A scene without a 3D world answers nil, which still counts as the one result.
    if (world)
        toluafixPushRefObject(L, static_cast<int>(world->_ID), &world->_luaID, world, "cc.Physics3DWorld");
    else
        lua_pushnil(L);
    return 1;
}

// Returns nothing to the script, unlike the two navigation mesh setters below, which return the
// scene.
int sceneSetPhysics3DDebugCamera(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.Scene:setPhysics3DDebugCamera", argc, 1);
    if (!extrasIsCameraOrNil(L, 2))
        return luaerr_invalid_arguments(L, "lua_veved2er_Scene_setPhysics3DDebugCamera");
    Scene* scene = static_cast<Scene*>(luaManualObjectOf(L, 1, "cc.Scene"));
    if (!scene)
        return luaerr_invalid_self(L, "setPhysics3DDebugCamera");
    scene->setPhysics3DDebugCamera(
        lua_isnil(L, 2) ? nullptr : static_cast<Camera*>(luaManualObjectOf(L, 2, "cc.Camera")));
    return 0;
}

// Follows the same steps as sceneGetPhysics3DWorld: nil when the scene has no mesh.
int sceneGetNavMesh(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.Scene:getNavMesh", argc, 0);
    Scene* scene = static_cast<Scene*>(luaManualObjectOf(L, 1, "cc.Scene"));
    if (!scene)
        return luaerr_invalid_self(L, "getNavMesh");
    NavMesh* mesh = scene->getNavMesh();
    if (mesh)
        toluafixPushRefObject(L, static_cast<int>(mesh->_ID), &mesh->_luaID, mesh, "cc.NavMesh");
    else
        lua_pushnil(L);
    return 1;
}

int sceneSetNavMesh(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.Scene:setNavMesh", argc, 1);
    tolua_Error err;
    // nil is let through to clear the mesh; anything else must be a cc.NavMesh userdata before it
    // is cast below.
    if (!lua_isnil(L, 2) && !(lua_isuserdata(L, 2) && tolua_isusertype(L, 2, "cc.NavMesh", 0, &err)))
        return luaerr_invalid_arguments(L, "lua_veved2er_Scene_setNavMesh");
    Scene* scene = static_cast<Scene*>(luaManualObjectOf(L, 1, "cc.Scene"));
    if (!scene)
        return luaerr_invalid_self(L, "setNavMesh");
    scene->setNavMesh(lua_isnil(L, 2) ? nullptr : static_cast<NavMesh*>(luaManualObjectOf(L, 2, "cc.NavMesh")));
    // Cutting the stack down to slot 1 leaves the scene on top, so it becomes the single result
    // and calls can be chained.
    lua_settop(L, 1);
    return 1;
}

int sceneSetNavMeshDebugCamera(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.Scene:setNavMeshDebugCamera", argc, 1);
    if (!extrasIsCameraOrNil(L, 2))
        return luaerr_invalid_arguments(L, "lua_veved2er_Scene_setNavMeshDebugCamera");
    Scene* scene = static_cast<Scene*>(luaManualObjectOf(L, 1, "cc.Scene"));
    if (!scene)
        return luaerr_invalid_self(L, "setNavMeshDebugCamera");
    scene->setNavMeshDebugCamera(
        lua_isnil(L, 2) ? nullptr : static_cast<Camera*>(luaManualObjectOf(L, 2, "cc.Camera")));
    lua_settop(L, 1);
    return 1;
}

// ---- cc.Sprite ----

int spriteCreate(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    Sprite* sprite = nullptr;
    bool formed = true;
    {
        // The string and the rect end with this inner block, before the count error below. An
        // error that leaves by a long jump would otherwise skip the string's destructor.
        std::string file;
        Rect rect;
        // The count narrows the choice, then conversion decides: one argument is tried as a file
        // name first and as a cc.PolygonInfo second, two must be a file name and a rect.
        if (argc == 0) {
            sprite = Sprite::create();
        } else if (argc == 1 && luaconv_to_std_string(L, 2, &file, "")) {
            sprite = Sprite::create(file);
        } else if (argc == 1 && extrasIsPolygonInfo(L, 2)) {
            sprite = Sprite::create(*static_cast<PolygonInfo*>(tolua_tousertype(L, 2, nullptr)));
        } else if (argc == 2 && luaconv_to_std_string(L, 2, &file, "") && luaconv_to_rect(L, 3, &rect, "")) {
            sprite = Sprite::create(file, rect);
        } else {
            // Also reached when the count fits but a value does not convert, as with a file name
            // followed by something that is no rect; that case is reported as a count error too.
            formed = false;
        }
    }
    if (!formed)
        return luaerr_count(L, LuaErrorText::CountOverloaded, "cc.Sprite:create", argc, 2);
    luaManualPushObject(L, sprite, "cc.Sprite");
    return 1;
}

// ---- cc.Label:createWithTTF: text, file and size first, else a configuration ----

bool extrasOptional(lua_State* L, int slot, bool (*accept)(lua_State*, int))
{
    // Both a missing argument and an explicit nil pass, so a script can skip an argument in the
    // middle by writing nil.
    return lua_isnoneornil(L, slot) || accept(L, slot);
}

bool extrasIsNumber(lua_State* L, int slot)
{
    // lua_isnumber also accepts strings that read as numbers, such as "12".
    return lua_isnumber(L, slot) != 0;
}

bool extrasIsTable(lua_State* L, int slot)
{
    return lua_istable(L, slot);
}

// Truncated number in `slot` (outside 32 bits and NaN: the smallest int),
// `fallback` for anything else (never raises).
int extrasIntOr(lua_State* L, int slot, int fallback)
{
    // A slot beyond the stack top is no number either, so omitted arguments get the fallback. With
    // fallback 1, the value 2.9 gives 2 and a missing slot gives 1.
    return lua_isnumber(L, slot) ? veved2d::checked::orDefault<int32_t>(lua_tonumber(L, slot), INT32_MIN) : fallback;
}

// Chooses between two forms whose counts overlap at three and four arguments, so the types in the
// slots decide and the count alone cannot. Slot 1 holds the class table, not an instance, as this
// is a static call.
int labelCreateWithTTF(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    tolua_Error err;
    Label* label = nullptr;
    bool counted = true;
    {
        // Needs text, file and size in slots 2 to 4; size box and both alignments may be missing
        // or nil. A configuration table in slot 2 fails lua_isstring, which sends the call to the
        // second form. Calls with five or six arguments can succeed in this form alone.
        const bool fileForm = tolua_isusertable(L, 1, "cc.Label", 0, &err) && argc >= 3 && argc <= 6
                              && lua_isstring(L, 2) && lua_isstring(L, 3) && lua_isnumber(L, 4)
                              && extrasOptional(L, 5, extrasIsTable) && extrasOptional(L, 6, extrasIsNumber)
                              && extrasOptional(L, 7, extrasIsNumber);
        if (fileForm) {
            // Stays zero when slot 5 is missing or nil.
            Size dimensions = Size::ZERO;
            if (lua_istable(L, 5))
                luaconv_to_size(L, 5, &dimensions, "");
            const auto h = static_cast<TextHAlignment>(extrasIntOr(L, 6, 0));
            const auto v = static_cast<TextVAlignment>(extrasIntOr(L, 7, 0));
            label = Label::createWithTTF(lua_tostring(L, 2), lua_tostring(L, 3),
                                         veved2d::checked::toFloat(lua_tonumber(L, 4)), dimensions, h, v);
        } else if (argc >= 2 && argc <= 4) {
            TTFConfig config;
            std::string text;
            // A failed conversion ends the call with no results and without the count error, so
            // the script sees nil in place of a label.
            if (!luaconv_to_ttf_config(L, 2, &config, "") || !luaconv_to_std_string(L, 3, &text, ""))
                return 0;
            // The horizontal alignment falls back to 1 here but to 0 in the file form above, so
            // the two forms differ when it is left out.
            const auto h = static_cast<TextHAlignment>(extrasIntOr(L, 4, 1));
            const int width = extrasIntOr(L, 5, 0);
            label = Label::createWithTTF(config, text, h, width);
        } else {
            counted = false;
        }
    }
    if (!counted)
        return luaerr_count(L, LuaErrorText::CountStatic, "cc.Label:createWithTTF", argc, 2);
    luaManualPushObject(L, label, "cc.Label");
    return 1;
}

// Checks the object first, then the count, then the type; the cc.Scene functions above test the
// count before the object.
int spriteInitWithPolygon(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    auto* sprite = luaManualSelf<Sprite>(L, "cc.Sprite");
    if (!sprite)
        return luaerr_invalid_self(L, "initWithPolygon");
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.Sprite:initWithPolygon", argc, 1);
    if (!extrasIsPolygonInfo(L, 2))
        return luaerr_invalid_arguments(L, "lua_veved2er_Sprite_initWithPolygon");
    // The engine's own success flag becomes the script's result. The dereference relies on
    // extrasIsPolygonInfo having refused nil.
    lua_pushboolean(L, sprite->initWithPolygon(*static_cast<PolygonInfo*>(tolua_tousertype(L, 2, nullptr))));
    return 1;
}

int spriteSetPolygonInfo(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    auto* sprite = luaManualSelf<Sprite>(L, "cc.Sprite");
    if (!sprite)
        return luaerr_invalid_self(L, "setPolygonInfo");
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.Sprite:setPolygonInfo", argc, 1);
    if (!extrasIsPolygonInfo(L, 2))
        return luaerr_invalid_arguments(L, "lua_veved2er_Sprite_setPolygonInfo");
    sprite->setPolygonInfo(*static_cast<PolygonInfo*>(tolua_tousertype(L, 2, nullptr)));
    lua_settop(L, 1);
    return 1;
}

// ---- cc.SpriteBatchNode, cc.OrbitCamera ----

int batchGetDescendants(lua_State* L)
{
    // Builds a Lua array from the batch's descendants, in the order the engine lists them.
    const int argc = lua_gettop(L) - 1;
    auto* batch = luaManualSelf<SpriteBatchNode>(L, "cc.SpriteBatchNode");
    if (!batch)
        return luaerr_invalid_self(L, "getDescendants");
    if (argc != 0)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.SpriteBatchNode:getDescendants", argc, 0);
    lua_newtable(L);
    // Lua arrays start at 1. The index moves on only when a sprite is stored, so null entries
    // leave no gap: A, null, B becomes A at 1 and B at 2.
    int index = 1;
    for (Sprite* sprite : batch->getDescendants()) {
        if (!sprite)
            continue;
        sprite->retain(); // kept as the scripts have it: one more reference each
        luaManualPushObject(L, sprite, "cc.Sprite");
        // The sprite is on top and the table just below it at -2. lua_rawseti pops the sprite, so
        // the table is on top again for the next round and for the return.
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

int orbitSphericalRadius(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    auto* camera = luaManualSelf<OrbitCamera>(L, "cc.OrbitCamera");
    if (!camera)
        return luaerr_invalid_self(L, "sphericalRadius");
    if (argc != 3)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.OrbitCamera:sphericalRadius", argc, 3);
    // The engine takes all three values by address, so they serve as input and output: the locals
    // start with the script's numbers and are pushed back afterwards, changed or not. lua_tonumber
    // gives 0 for a value that is not a number.
    float r = veved2d::checked::toFloat(lua_tonumber(L, 2)), zenith = veved2d::checked::toFloat(lua_tonumber(L, 3)),
          azimuth = veved2d::checked::toFloat(lua_tonumber(L, 4));
    camera->sphericalRadius(&r, &zenith, &azimuth);
    lua_pushnumber(L, r);
    lua_pushnumber(L, zenith);
    lua_pushnumber(L, azimuth);
    return 3;
}

// ---- cc.AutoPolygon, cc.PolygonInfo ----

int autoPolygonGeneratePolygon(lua_State* L)
{
    // Takes a file name and up to three optional values: rect, epsilon and threshold.
    const int argc = lua_gettop(L) - 1;
    if (argc < 1 || argc > 4)
        return luaerr_count(L, LuaErrorText::CountStatic, "cc.AutoPolygon:generatePolygon", argc, 1);
    bool converted = false;
    {
        std::string file;
        Rect rect = Rect::ZERO;
        double epsilon = 2.0, threshold = 0.05;
        // Each optional slot is converted only if the count reaches it. With two arguments the
        // file and rect are read, while epsilon stays 2.0 and threshold 0.05. The first failure
        // stops the chain, and no polygon is generated.
        converted = luaconv_to_std_string(L, 2, &file, "") && (argc < 2 || luaconv_to_rect(L, 3, &rect, ""))
                    && (argc < 3 || luaconv_to_number(L, 4, &epsilon, ""))
                    && (argc < 4 || luaconv_to_number(L, 5, &threshold, ""));
        if (converted) {
            // The result is copied to the heap because the script's userdata has to outlive this
            // call.
            auto* info = new PolygonInfo(AutoPolygon::generatePolygon(file, rect, static_cast<float>(epsilon),
                                                                      static_cast<float>(threshold)));
            binder::pushNewUserdata(L, info, binder::LuaClass<PolygonInfo>::name);
        }
    }
    if (!converted)
        return luaerr_invalid_arguments(L, "lua_veved2er_AutoPolygon_generatePolygon");
    return 1;
}

// Gives null when slot 1 is absent. The four field accessors below test for that before they touch
// the object.
PolygonInfo* polygonSelf(lua_State* L)
{
    return static_cast<PolygonInfo*>(tolua_tousertype(L, 1, nullptr));
}

int polygonGetRect(lua_State* L)
{
    PolygonInfo* info = polygonSelf(L);
    if (!info)
        return luaerr_invalid_self(L, "rect");
    // The script gets the rect's present values; to change the polygon it has to assign the rect
    // variable, which runs polygonSetRect.
    luaconv_push_rect(L, info->rect);
    return 1;
}

int polygonSetRect(lua_State* L)
{
    PolygonInfo* info = polygonSelf(L);
    if (!info)
        return luaerr_invalid_self(L, "rect");
    Rect rect;
    // Converts into a local first, so a value that is no rect leaves the polygon's rect as it was.
    if (luaconv_to_rect(L, 2, &rect))
        info->rect = rect;
    return 0;
}

int polygonGetFilename(lua_State* L)
{
    PolygonInfo* info = polygonSelf(L);
    if (!info)
        return luaerr_invalid_self(L, "filename");
    // Passing the length keeps the whole string even if it contains zero bytes.
    lua_pushlstring(L, info->filename.data(), info->filename.size());
    return 1;
}

int polygonSetFilename(lua_State* L)
{
    PolygonInfo* info = polygonSelf(L);
    if (!info)
        return luaerr_invalid_self(L, "filename");
    // lua_isstring is true for numbers too, so assigning 12 stores "12". Other types, nil
    // included, leave the name unchanged.
    if (lua_isstring(L, 2))
        info->filename = lua_tostring(L, 2);
    return 0;
}

} // namespace

// ---- cc.Node ----

int lua_veved2er_Node_getPosition(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    auto* node = luaManualSelf<Node>(L, "cc.Node");
    if (!node)
        return luaerr_invalid_self(L, "getPosition");
    // Up to two arguments are tolerated and ignored; x and y come back as two results, not as a
    // table.
    if (argc > 2)
        return luaerr_count_format(L, luaerr_text::kCountNodeFunction, "cc.Node:getPosition", argc, 0);
    float x = 0, y = 0;
    node->getPosition(&x, &y);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

// Accepts a point table or two numbers, so (0.5, 0.5) and a table with the same x and y have the
// same effect.
int lua_veved2er_Node_setAnchorPoint(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    auto* node = luaManualSelf<Node>(L, "cc.Node");
    if (!node)
        return luaerr_invalid_self(L, "setAnchorPoint");
    Vec2 point;
    if (argc == 1) {
        // A value of the wrong type leaves the node untouched and returns nothing, so a chained
        // call would find nil. Just a wrong count reaches luaerr_count.
        if (!luaconv_to_vec2(L, 2, &point))
            return 0;
    } else if (argc == 2) {
        if (!lua_isnumber(L, 2) || !lua_isnumber(L, 3))
            return 0;
        point = Vec2(veved2d::checked::toFloat(lua_tonumber(L, 2)), veved2d::checked::toFloat(lua_tonumber(L, 3)));
    } else {
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.Node:setAnchorPoint", argc, 1);
    }
    node->setAnchorPoint(point);
    lua_settop(L, 1);
    return 1;
}

// Works like setAnchorPoint, with a size table or width and height as two numbers. In both forms
// the size is complete before the node is changed.
int lua_veved2er_Node_setContentSize(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    auto* node = luaManualSelf<Node>(L, "cc.Node");
    if (!node)
        return luaerr_invalid_self(L, "setContentSize");
    Size size;
    if (argc == 1) {
        if (!luaconv_to_size(L, 2, &size))
            return 0;
    } else if (argc == 2) {
        if (!lua_isnumber(L, 2) || !lua_isnumber(L, 3))
            return 0;
        size = Size(veved2d::checked::toFloat(lua_tonumber(L, 2)), veved2d::checked::toFloat(lua_tonumber(L, 3)));
    } else {
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.Node:setContentSize", argc, 1);
    }
    node->setContentSize(size);
    lua_settop(L, 1);
    return 1;
}

int lua_veved2er_Node_setAdditionalTransform(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    auto* node = luaManualSelf<Node>(L, "cc.Node");
    if (!node)
        return luaerr_invalid_self(L, "setAdditionalTransform");
    if (argc == 1) {
        AffineTransform affine;
        Mat4 matrix;
        // The affine form is tried before the 4x4 matrix, so a table that converts to both is
        // taken as affine. Keep this order, as it decides which engine overload runs.
        if (lua_istable(L, 2) && luaconv_to_affine_transform(L, 2, &affine)) {
            node->setAdditionalTransform(affine);
            lua_settop(L, 1);
            return 1;
        }
        if (lua_istable(L, 2) && luaconv_to_mat4(L, 2, &matrix)) {
            node->setAdditionalTransform(matrix);
            lua_settop(L, 1);
            return 1;
        }
    }
    // Reached for a wrong count and also for a single argument that converts to neither form.
    return luaerr_count(L, LuaErrorText::CountMethod, "cc.Node:setAdditionalTransform", argc, 1);
}

int lua_veved2er_Node_setRotationQuat(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    auto* node = luaManualSelf<Node>(L, "cc.Node");
    if (!node)
        return luaerr_invalid_self(L, "setRotationQuat");
    Quaternion quat;
    // The count is tested first, so slot 2 is converted only if it is the one argument. A failed
    // conversion is reported as a count error too.
    if (argc != 1 || !luaconv_to_quaternion(L, 2, &quat))
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.Node:setRotationQuat", argc, 1);
    node->setRotationQuat(quat);
    lua_settop(L, 1);
    return 1;
}

// Lends the binder's collect template a plain Lua function signature for AutoPolygon; the next
// function does so for PolygonInfo.
int lua_veved2er_AutoPolygon_collect(lua_State* L)
{
    return binder::detail::collect<AutoPolygon>(L);
}

int lua_veved2er_PolygonInfo_collect(lua_State* L)
{
    return binder::detail::collect<PolygonInfo>(L);
}

// Adds rect and filename as variables to the class table kept in the Lua registry under the class
// name. The class must be registered before this runs; otherwise the lookup gives nil and nothing
// is added.
void lua_register_polygon_info_variables(lua_State* L)
{
    lua_pushstring(L, "cc.PolygonInfo");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        luahold_variable(L, "rect", polygonGetRect, polygonSetRect);
        luahold_variable(L, "filename", polygonGetFilename, polygonSetFilename);
    }
    // Removes the table or the nil that lua_rawget left in place of the name, so the stack is
    // balanced on both paths.
    lua_pop(L, 1);
}

// The null pair marks the end of the list, so new entries go above it. The same holds for the
// arrays below.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualSceneFunctions) = {
    {"getPhysics3DWorld", sceneGetPhysics3DWorld},
    {"setPhysics3DDebugCamera", sceneSetPhysics3DDebugCamera},
    {"getNavMesh", sceneGetNavMesh},
    {"setNavMesh", sceneSetNavMesh},
    {"setNavMeshDebugCamera", sceneSetNavMeshDebugCamera},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualLabelFunctions) = {
    {"createWithTTF", labelCreateWithTTF},
    {nullptr, nullptr},
};
// setBlendFunc is not a function of this group's own making here: this array and the batch node's
// each refer to a separate function for it.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualSpriteFunctions) = {
    {"setBlendFunc", lua_veved2er_Sprite_setBlendFunc},
    {"create", spriteCreate},
    {"initWithPolygon", spriteInitWithPolygon},
    {"setPolygonInfo", spriteSetPolygonInfo},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualSpriteBatchNodeFunctions) = {
    {"setBlendFunc", lua_veved2er_SpriteBatchNode_setBlendFunc},
    {"getDescendants", batchGetDescendants},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualOrbitCameraFunctions) = {
    {"sphericalRadius", orbitSphericalRadius},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualAutoPolygonFunctions) = {
    {"generatePolygon", autoPolygonGeneratePolygon},
    {nullptr, nullptr},
};

} // namespace veved2d
