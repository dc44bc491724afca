/*
 * Binds by hand the 3D calls that need special argument or ownership handling: boxes and rays as
 * Lua value classes, and extra methods for sprites, terrains and bundles. A guarded function reads
 * its arguments from slot 2 on, since slot 1 holds the object or class, converts them, calls the
 * engine and returns the number of results pushed. On failure it fills the error record and
 * returns 0, leaving the reporting to its luaerr_guarded wrapper. Registration runs the generated
 * bindings first, because the extensions look up class tables that must already exist.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DManual.h"

#include "engine/base/math/AABB.h"
#include "engine/base/math/OBB.h"
#include "engine/base/math/Ray.h"
#include "engine/scene3d/bundle/Bundle3D.h"
#include "engine/scene3d/nodes/Sprite3D.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DModule.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Classes.h"
#include "scripting/lua-bindings/modules/cc/CcManual.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaPlainObjects.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <tolua++.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace veved2d {

namespace lua3d_manual {

// Expects L and err in the calling function, declares self there and returns from that function
// when slot 1 holds no T. It cannot be wrapped in a block, because self would then go out of
// scope.
#define VEVED_3D_SELF(T, cName)                                                                                    \
    T* self = luaManualObjectAt<T>(L, 1);                                                                            \
    if (!self) {                                                                                                   \
        err.set(LuaErrorText::InvalidSelf, cName);                                                                 \
        return 0;                                                                                                  \
    }
// Slot 1 is not counted: box:set(lo, hi) has three stack slots, so argc is 2. The macro declares
// argc in the caller, so a function that declares its own argc cannot use it.
#define VEVED_3D_COUNT(n, context)                                                                                 \
    const int argc = lua_gettop(L) - 1;                                                                            \
    if (argc != (n)) {                                                                                             \
        err.count(LuaErrorText::CountMethod, context, argc, n);                                                    \
        return 0;                                                                                                  \
    }

// ---- fields: a copy out, a table in (only as object and value) ----

template <class T, Vec3 T::*Member>
int getField(lua_State* L)
{
    // The script gets a separate table, so box._min.x = 5 changes only that table. To change the
    // object, a script has to assign a whole vector to the field. A wrong object reads as nil and
    // raises no error here.
    if (T* object = luaManualObjectAt<T>(L, 1))
        luaconv_push_vec3(L, object->*Member);
    else
        lua_pushnil(L);
    return 1;
}

template <class T, Vec3 T::*Member>
int setField(lua_State* L)
{
    // The value is converted into a local first, so a wrong object or an unreadable vector leaves
    // the field as it was.
    if (lua_gettop(L) != 2)
        return 0;
    T* object = luaManualObjectAt<T>(L, 1);
    Vec3 value;
    if (object && luaconv_to_vec3(L, 2, &value))
        object->*Member = value;
    return 0;
}

// Hands a newly allocated object to Lua. The userdata carries the same class name under which
// registerValueClass declares the collector, so pass only objects that nothing else will delete.
template <class T>
int pushOwned(lua_State* L, T* object)
{
    binder::pushNewUserdata(L, object, binder::LuaClass<T>::name);
    return 1;
}

// ---- cc.AABB ----

int aabbNew(lua_State* L, LuaErrorRecord& err)
{
    // For cc.AABB:new(lo, hi) slot 1 is the class table and argc is 2. Any other count, and two
    // values that do not both convert, end in the count error below.
    const int argc = lua_gettop(L) - 1;
    Vec3 lo, hi;
    if (argc == 0)
        return pushOwned(L, new AABB());
    if (argc == 2 && luaconv_to_vec3(L, 2, &lo) && luaconv_to_vec3(L, 3, &hi))
        return pushOwned(L, new AABB(lo, hi));
    err.count(LuaErrorText::CountMethod, "cc.AABB:AABB", argc, 0);
    return 0;
}

int aabbReset(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(AABB, "reset")
    VEVED_3D_COUNT(0, "cc.AABB:reset")
    self->reset();
    // Cuts the stack back to the object itself and returns it, so that calls can be chained.
    lua_settop(L, 1);
    return 1;
}

int aabbSet(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(AABB, "set")
    VEVED_3D_COUNT(2, "cc.AABB:set")
    Vec3 lo, hi;
    // Both corners must convert before the box is touched. If either fails, the box keeps its old
    // range and the script gets no result.
    if (luaconv_to_vec3(L, 2, &lo) && luaconv_to_vec3(L, 3, &hi))
        self->set(lo, hi);
    return 0;
}

int aabbTransform(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(AABB, "transform")
    VEVED_3D_COUNT(1, "cc.AABB:transform")
    Mat4 m;
    // An argument that is not a matrix leaves the box unchanged and sets no error here.
    if (luaconv_to_mat4(L, 2, &m))
        self->transform(m);
    return 0;
}

int aabbGetCenter(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(AABB, "getCenter")
    VEVED_3D_COUNT(0, "cc.AABB:getCenter")
    luaconv_push_vec3(L, self->getCenter());
    return 1;
}

int aabbIsEmpty(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(AABB, "isEmpty")
    VEVED_3D_COUNT(0, "cc.AABB:isEmpty")
    lua_pushboolean(L, self->isEmpty());
    return 1;
}

// "cc.Vec3" is no class: only nil passes, and a null destination is never
// handed to the box. Nothing is called, nothing returned.
int aabbGetCorners(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(AABB, "getCorners")
    VEVED_3D_COUNT(1, "cc.AABB:getCorners")
    (void)self;
    // The two macros still report a wrong object or argument count, so the call is checked even
    // though it does no work.
    return 0;
}

int aabbUpdateMinMax(lua_State* L, LuaErrorRecord& err)
{
    // Follows aabbGetCorners: object and count are checked, then the box is left as it is. Scripts
    // cannot grow a box through this call.
    VEVED_3D_SELF(AABB, "updateMinMax")
    VEVED_3D_COUNT(2, "cc.AABB:updateMinMax")
    (void)self;
    return 0;
}

int aabbContainPoint(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(AABB, "containPoint")
    VEVED_3D_COUNT(1, "cc.AABB:containPoint")
    Vec3 p;
    // A value that is no vector gives no result at all, which a script can tell from the false
    // given for a point outside.
    if (!luaconv_to_vec3(L, 2, &p))
        return 0;
    lua_pushboolean(L, self->containPoint(p));
    return 1;
}

// ---- cc.OBB ----

int obbNew(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc == 0)
        return pushOwned(L, new OBB());
    if (argc == 1) {
        AABB* box = nullptr;
        // A nil argument also succeeds here and leaves box null, which yields a default box. Any
        // other value that is not an AABB falls through to the count error.
        if (luaManualOptionalObjectAt(L, 2, &box))
            return pushOwned(L, box ? new OBB(*box) : new OBB());
    }
    int count = 0;
    if (argc == 2 && lua_isnil(L, 2) && luaconv_to_int32(L, 3, &count))
        return pushOwned(L, new OBB(nullptr, count));
    err.count(LuaErrorText::CountMethod, "cc.OBB:OBB", argc, 2);
    return 0;
}

int obbReset(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(OBB, "reset")
    VEVED_3D_COUNT(0, "cc.OBB:reset")
    self->reset();
    lua_settop(L, 1);
    return 1;
}

int obbSet(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(OBB, "set")
    VEVED_3D_COUNT(5, "cc.OBB:set")
    Vec3 v[5];
    // Reads slots 2 to 6 and calls set only when all five vectors have converted, so a bad fourth
    // argument does not leave a half-changed box.
    for (int i = 0; i < 5; ++i)
        if (!luaconv_to_vec3(L, 2 + i, &v[i]))
            return 0;
    self->set(v[0], v[1], v[2], v[3], v[4]);
    return 0;
}

int obbTransform(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(OBB, "transform")
    VEVED_3D_COUNT(1, "cc.OBB:transform")
    Mat4 m;
    if (luaconv_to_mat4(L, 2, &m))
        self->transform(m);
    return 0;
}

int obbContainPoint(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(OBB, "containPoint")
    VEVED_3D_COUNT(1, "cc.OBB:containPoint")
    Vec3 p;
    if (!luaconv_to_vec3(L, 2, &p))
        return 0;
    lua_pushboolean(L, self->containPoint(p));
    return 1;
}

int obbIntersects(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(OBB, "intersects")
    VEVED_3D_COUNT(1, "cc.OBB:intersects")
    OBB* other = nullptr;
    // nil is accepted and leaves other null; the test below then gives false without dereferencing
    // it. A value of another type returns nothing instead.
    if (!luaManualOptionalObjectAt(L, 2, &other))
        return 0;
    lua_pushboolean(L, other && self->intersects(*other));
    return 1;
}

// The engine always writes eight corners: the array holds at least eight
// (a userdata, so nothing is left to free when a read raises); the result
// has as many entries as the argument.
int obbGetCorners(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(OBB, "getCorners")
    VEVED_3D_COUNT(1, "cc.OBB:getCorners")
    if (!lua_istable(L, 2))
        return 0;
    // This is the raw length, so in Lua 5.1 a __len metamethod on the table has no effect.
    const size_t n = lua_objlen(L, 2);
    if (n == 0) {
        err.set(LuaErrorText::Fixed, luaerr_text::kTableLenZero);
        return 0;
    }
    // With 3 entries there are 8 slots and the script gets the first 3 corners. With 10 entries
    // there are 10 slots, and the last two come back as they were read in.
    const size_t slots = std::max<size_t>(n, 8);
    // The bound is tested by division before the multiplication below, which could otherwise wrap
    // around and allocate too small a block.
    if (slots > SIZE_MAX / sizeof(Vec3) || slots > static_cast<size_t>(INT32_MAX)) {
        err.set(LuaErrorText::Fixed, luaerr_text::kAllocOBBCorners);
        return 0;
    }
    auto* corners = static_cast<Vec3*>(lua_newuserdata(L, slots * sizeof(Vec3)));
    // The block stays at this stack index while corners is in use; that reference keeps the
    // collector from freeing it.
    const int array = lua_gettop(L);
    // lua_newuserdata returns raw memory, so each vector is constructed in place. No destructor
    // runs for them when Lua frees the block.
    for (size_t i = 0; i < slots; ++i)
        new (&corners[i]) Vec3(0, 0, 0);
    for (size_t i = 0; i < n; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i + 1));
        lua_gettable(L, 2);
        // An entry that is no table keeps its zero vector. The pop after it runs in both cases, so
        // the stack does not grow with the length of the input.
        if (lua_istable(L, -1))
            luaconv_to_vec3(L, lua_gettop(L), &corners[i]);
        lua_pop(L, 1);
    }
    self->getCorners(corners);
    lua_newtable(L);
    for (size_t i = 0; i < n; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i + 1));
        luaconv_push_vec3(L, corners[i]);
        lua_rawset(L, -3);
    }
    // From here on nothing holds the block on the stack, so corners must not be read after this.
    lua_remove(L, array);
    return 1;
}

// ---- cc.Ray ----

int rayNew(lua_State* L, LuaErrorRecord& err)
{
    // Takes no arguments, or an origin and a direction. Two values that do not both convert are
    // reported through the same count error as a wrong number of them.
    const int argc = lua_gettop(L) - 1;
    Vec3 origin, direction;
    if (argc == 0)
        return pushOwned(L, new Ray());
    if (argc == 2 && luaconv_to_vec3(L, 2, &origin) && luaconv_to_vec3(L, 3, &direction))
        return pushOwned(L, new Ray(origin, direction));
    err.count(LuaErrorText::CountMethod, "cc.Ray:Ray", argc, 0);
    return 0;
}

int raySet(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(Ray, "set")
    VEVED_3D_COUNT(2, "cc.Ray:set")
    Vec3 origin, direction;
    // Origin and direction are replaced together or not at all.
    if (luaconv_to_vec3(L, 2, &origin) && luaconv_to_vec3(L, 3, &direction))
        self->set(origin, direction);
    return 0;
}

int rayTransform(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(Ray, "transform")
    VEVED_3D_COUNT(1, "cc.Ray:transform")
    Mat4 m;
    if (luaconv_to_mat4(L, 2, &m))
        self->transform(m);
    return 0;
}

int rayIntersects(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(Ray, "intersects")
    VEVED_3D_COUNT(1, "cc.Ray:intersects")
    OBB* box = nullptr;
    if (!luaManualOptionalObjectAt(L, 2, &box))
        return 0;
    float distance = 0;
    // The test has to run before distance is pushed, because it fills that variable. With nil as
    // the box the call is skipped and the script gets false and 0.
    lua_pushboolean(L, box && self->intersects(*box, &distance));
    lua_pushnumber(L, distance);
    return 2;
}

// ---- Sprite3D ----

// Two integers: set them; any other call goes to the generated binding it
// replaced (its upvalue).
int spriteSetBlendFunc(lua_State* L)
{
    // Registered without luaerr_guarded, so it has no error record to fill. Upvalue 1 is the
    // function that replaceKeeping found under this name.
    tolua_Error terr;
    const int argc = lua_gettop(L) - 1;
    if (argc == 2 && tolua_isusertype(L, 1, "cc.Sprite3D", 0, &terr)) {
        int src = 0, dst = 0;
        auto* sprite = luaManualObjectAt<Sprite3D>(L, 1);
        // Once the two-argument form is chosen there is no way back to the replaced binding: a
        // value that is no integer ends the call without a result.
        if (!sprite || !luaconv_to_int32(L, 2, &src) || !luaconv_to_int32(L, 3, &dst))
            return 0;
        sprite->setBlendFunc(BlendFunc{static_cast<uint32_t>(src), static_cast<uint32_t>(dst)});
        lua_settop(L, 1);
        return 1;
    }
    return luaManualCallReplaced(L, 1);
}

// The sprite's own box, borrowed: cut loose when the sprite goes.
int spriteGetAABB(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(Sprite3D, "getAABB")
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountMethod, "cc.Sprite3D:getAABB", argc, 0);
        return 0;
    }
    // Keep this a reference: the pointer goes into a Lua value that outlives this call, so the
    // address of a local copy would dangle. The cast only removes const, and no ownership passes
    // to Lua.
    const AABB& box = self->getAABB();
    luaconv_push_plain<AABB>(L, "cc.AABB", const_cast<AABB*>(&box));
    return 1;
}

// The Lua function of one createAsync, called at most once; its id is
// released after the call, or when the engine drops the callback uncalled.
class AsyncHandler {
public:
    AsyncHandler(lua_State* mainState, int handler)
        : _mainState(mainState)
        , _handler(handler)
    {
    }
    // A copy would hold the same id and release it a second time, so the callback shares one
    // handler through a shared_ptr instead.
    AsyncHandler(const AsyncHandler&) = delete;
    AsyncHandler& operator=(const AsyncHandler&) = delete;
    ~AsyncHandler() { release(); }

    void call(Sprite3D* sprite)
    {
        // Zero means the id is already spent, so a second completion does nothing.
        if (_handler == 0)
            return;
        if (LuaEngine* engine = liveEngine()) {
            LuaStack* stack = engine->getLuaStack();
            lua_State* L = stack->getLuaState();
            if (sprite)
                toluafixPushRefObject(L, static_cast<int>(sprite->_ID), &sprite->_luaID, sprite, "cc.Sprite3D");
            else
                lua_pushnil(L);
            // The 1 is the number of arguments and must match the single value pushed above, the
            // sprite or nil.
            stack->callHandler(_handler, 1);
        }
        // Runs even when no matching engine was found and the function was not called, so the
        // handler is spent in either case.
        release();
    }

private:
    LuaEngine* liveEngine() const
    {
        // A handler id means something only in the Lua state that registered it. If the engine has
        // gone or now runs another state, it counts as absent, so the id is neither called nor
        // released there.
        LuaEngine* engine = LuaEngine::peekInstance();
        if (!engine || !engine->getLuaStack() || engine->getLuaStack()->getLuaState() != _mainState)
            return nullptr;
        return engine;
    }
    void release()
    {
        if (_handler == 0)
            return;
        if (LuaEngine* engine = liveEngine())
            engine->releaseScriptHandler(_handler);
        // Cleared whether or not an engine was there to release it. After a finished call this
        // makes the release in the destructor do nothing.
        _handler = 0;
    }

    // Only compared with the current state and not dereferenced, so it may outlive the state it
    // points to.
    lua_State* _mainState;
    int _handler;
};

int spriteCreateAsync(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    std::string model, texture;
    // Two arguments are model and callback; three are model, texture and callback. The texture is
    // converted only in the longer form, since slot 3 is otherwise the callback.
    const bool ok = (argc == 2 || argc == 3) && luaconv_to_std_string(L, 2, &model) &&
                    (argc == 2 || luaconv_to_std_string(L, 3, &texture));
    if (!ok) {
        err.count(LuaErrorText::CountOverloaded, "cc.Sprite3D:createAsync", argc, 3);
        return 0;
    }
    LuaEngine* engine = LuaEngine::peekInstance();
    // The call may come from a coroutine, whose L differs from the stack's main state. Storing
    // that L would make the later comparison in liveEngine fail and the callback would not run.
    lua_State* mainState = engine && engine->getLuaStack() ? engine->getLuaStack()->getLuaState() : L;
    // The callback is the last argument: slot 3 when argc is 2, slot 4 when it is 3.
    auto handler = std::make_shared<AsyncHandler>(mainState, toluafixRegisterFunction(L, argc + 1));
    // Each copy of this lambda shares the one handler. When the last copy is destroyed uncalled,
    // the handler's destructor releases the id.
    auto done = [handler](Sprite3D* sprite, void*) { handler->call(sprite); };
    if (argc == 2)
        Sprite3D::createAsync(model, done, nullptr);
    else
        Sprite3D::createAsync(model, texture, done, nullptr);
    lua_settop(L, 1);
    return 1;
}

// ---- Terrain ----

// Reads the description inside a protected call: its keys may run Lua.
struct TerrainRead {
    // Belongs to the caller of luaconv_to_terrain_data and reaches the protected function as light
    // userdata, so it is valid only during that call.
    Terrain::TerrainData* data;
};

// A string or number value's text; "" for anything else.
void readText(lua_State* L, int slot, std::string* out)
{
    size_t length = 0;
    const int type = lua_type(L, slot);
    // lua_tolstring turns a number into a string in its stack slot. That is harmless here because
    // the slot holds a copy of the field, which the caller pops. The length is kept so that text
    // with embedded zero bytes is not cut short.
    const char* text = type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tolstring(L, slot, &length) : nullptr;
    out->assign(text ? text : "", text ? length : 0);
}

// nil: the default; a number or numeric string: its value; else 0.
double readNumber(lua_State* L, int slot, double byDefault)
{
    // With a default of 2.0, nil gives 2.0, the string "3.5" gives 3.5, and true or a table gives
    // 0. Only a missing field gets the default.
    if (lua_isnil(L, slot))
        return byDefault;
    return lua_isnumber(L, slot) ? lua_tonumber(L, slot) : 0.0;
}

// Leaves one value on the stack for the caller to pop. The table index must be absolute, because
// the key is pushed before the lookup and would shift a relative one.
void readField(lua_State* L, int table, const char* key)
{
    lua_pushstring(L, key);
    lua_gettable(L, table);
}

int readTerrainData(lua_State* L)
{
    // Runs as the protected function of luaconv_to_terrain_data: slot 1 is the description table,
    // slot 2 the pointer to the target. An error raised here unwinds past this frame, so keep
    // locals that need a destructor out of it.
    auto* read = static_cast<TerrainRead*>(lua_touserdata(L, 2));
    Terrain::TerrainData& d = *read->data;
    const int t = 1;
    readField(L, t, "_chunkSize");
    // A missing size becomes 32 by 32. A value that is neither nil nor a table leaves the size
    // that the target already had.
    if (lua_isnil(L, -1))
        d._chunkSize = Size(32, 32);
    else if (lua_istable(L, -1))
        luaconv_to_size(L, lua_gettop(L), &d._chunkSize);
    lua_pop(L, 1);
    readField(L, t, "_heightMapSrc");
    readText(L, -1, &d._heightMapSrc);
    lua_pop(L, 1);
    readField(L, t, "_alphaMapSrc");
    readText(L, -1, &d._alphaMapSrc);
    lua_pop(L, 1);
    readField(L, t, "_detailMaps");
    if (lua_istable(L, -1)) {
        // Kept as an absolute index, because the pushes inside the loop move the top of the stack.
        const int maps = lua_gettop(L);
        // The description holds four: later entries are ignored.
        for (int i = 0; i < 4; ++i) {
            // Lua arrays start at 1, so entry 1 fills _detailMaps[0] and entry 4 fills
            // _detailMaps[3]. An entry that is missing or no table leaves its element untouched.
            lua_pushnumber(L, i + 1);
            lua_gettable(L, maps);
            if (lua_istable(L, -1)) {
                const int entry = lua_gettop(L);
                readField(L, entry, "_detailMapSrc");
                readText(L, -1, &d._detailMaps[i]._detailMapSrc);
                lua_pop(L, 1);
                readField(L, entry, "_detailMapSize");
                d._detailMaps[i]._detailMapSize = static_cast<float>(readNumber(L, -1, 0.0));
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    readField(L, t, "_mapHeight");
    d._mapHeight = static_cast<float>(readNumber(L, -1, 2.0));
    lua_pop(L, 1);
    readField(L, t, "_mapScale");
    d._mapScale = static_cast<float>(readNumber(L, -1, 0.1));
    lua_pop(L, 1);
    readField(L, t, "_detailMapAmount");
    const double amount = readNumber(L, -1, 0.0);
    // Converting a double outside the int range is undefined in C++, so the range is tested first.
    // 3.7 becomes 3, 3e9 becomes 0, and NaN fails both comparisons and also becomes 0.
    d._detailMapAmount = amount >= INT32_MIN && amount <= INT32_MAX ? static_cast<int>(amount) : 0;
    lua_pop(L, 1);
    readField(L, t, "_skirtHeightRatio");
    d._skirtHeightRatio = static_cast<float>(readNumber(L, -1, 1.0));
    lua_pop(L, 1);
    return 0;
}

int terrainCreate(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2) {
        err.count(LuaErrorText::CountStatic, "cc.Terrain:create", argc, 1);
        return 0;
    }
    if (!lua_istable(L, 2)) {
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_3d_Terrain_create");
        return 0;
    }
    // Used when the script gives only the description. A second argument must convert to an
    // integer, and an explicit nil counts as given.
    int mode = 1;
    if (argc == 2 && !luaconv_to_int32(L, 3, &mode)) {
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_3d_Terrain_create");
        return 0;
    }
    Terrain::TerrainData data;
    if (!luaconv_to_terrain_data(L, 2, &data)) {
        // The error value raised while reading is still on top of the stack, so only the kind is
        // set here. Push nothing between the failed read and this return.
        err.text = LuaErrorText::LuaValue;
        return 0;
    }
    Terrain* terrain = Terrain::create(data, static_cast<Terrain::CrackFixMode>(mode));
    if (terrain)
        toluafixPushRefObject(L, static_cast<int>(terrain->_ID), &terrain->_luaID, terrain, "cc.Terrain");
    else
        lua_pushnil(L);
    return 1;
}

// Also true for a string that Lua can read as a number, such as "12".
bool isNumber(lua_State* L, int slot)
{
    return lua_type(L, slot) == LUA_TNUMBER || lua_isnumber(L, slot);
}

int terrainGetHeight(lua_State* L, LuaErrorRecord& err)
{
    VEVED_3D_SELF(Terrain, "getHeight")
    const int argc = lua_gettop(L) - 1;
    Vec2 pos;
    Vec3 normal;
    double x = 0, z = 0;
    // The forms are tried from here down: a position; a position table with nil; x and z; x, z and
    // a normal table. A form whose values do not convert falls through to the next, and the last
    // failure becomes the count error.
    if (argc == 1 && luaconv_to_vec2(L, 2, &pos)) {
        lua_pushnumber(L, self->getHeight(pos));
        return 1;
    }
    if (argc == 2 && lua_istable(L, 2) && lua_isnil(L, 3) && luaconv_to_vec2(L, 2, &pos)) {
        // The normal goes into the binding's own vector, then out as a table.
        lua_pushnumber(L, self->getHeight(pos, &normal));
        luaconv_push_vec3(L, normal);
        return 2;
    }
    if (argc == 2 && isNumber(L, 2) && isNumber(L, 3) && luaconv_to_number(L, 2, &x) &&
        luaconv_to_number(L, 3, &z)) {
        lua_pushnumber(L, self->getHeight(static_cast<float>(x), static_cast<float>(z)));
        return 1;
    }
    // The table in slot 4 only selects this form and supplies the starting value. The normal comes
    // back as a second result in a new table, so the script's own table is not changed.
    if (argc == 3 && luaconv_to_number(L, 2, &x) && luaconv_to_number(L, 3, &z) && luaconv_to_vec3(L, 4, &normal)) {
        lua_pushnumber(L, self->getHeight(static_cast<float>(x), static_cast<float>(z), &normal));
        luaconv_push_vec3(L, normal);
        return 2;
    }
    err.count(LuaErrorText::CountMethod, "cc.Terrain:getHeight", argc, 2);
    return 0;
}

// ---- Bundle3D ----

int bundleGetTrianglesList(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        err.count(LuaErrorText::CountStatic, "cc.Bundle3D:getTrianglesList", argc, 1);
        return 0;
    }
    std::string path;
    // A path that is no string is an error, so a script does not mistake it for a file without
    // triangles.
    if (!luaconv_to_std_string(L, 2, &path)) {
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_3d_Bundle3D_getTrianglesList");
        return 0;
    }
    luaconv_push_vec3_vector(L, Bundle3D::getTrianglesList(path));
    return 1;
}

#undef VEVED_3D_SELF
#undef VEVED_3D_COUNT

// ---- registration ----

struct Field {
    const char* name;
    lua_CFunction get;
    lua_CFunction set;
};

// Declares the Lua type with its collector, fills the class table between begin and close, then
// maps the C++ type to the Lua name. It expects the target module to be open already, as
// lua_register_3d_value_classes arranges. The collector is what frees the objects handed out by
// pushOwned.
template <class T>
int registerValueClass(lua_State* L, const char* shortName, std::initializer_list<Field> fields,
                       std::initializer_list<luaL_Reg> functions)
{
    const char* luaType = binder::LuaClass<T>::name;
    luaclass_declare(L, shortName, luaType, "", &binder::detail::collect<T>);
    luaclass_begin(L, shortName);
    for (const Field& f : fields)
        luahold_variable(L, f.name, f.get, f.set);
    for (const luaL_Reg& r : functions)
        luahold_set_function(L, r.name, r.func);
    luaclass_close(L);
    luaclass_map<T>(shortName, luaType);
    return 1;
}

// Finds the class table in the registry under its Lua type name and stores the functions in it,
// replacing any of the same name. If the class has not been registered the lookup gives no table
// and nothing is added, without an error. The final pop covers both cases.
void extend(lua_State* L, const char* luaType, std::initializer_list<luaL_Reg> functions)
{
    lua_pushstring(L, luaType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        for (const luaL_Reg& r : functions)
            luahold_set_function(L, r.name, r.func);
        luaManualNoteFile(luaType, __FILE__);
    }
    lua_pop(L, 1);
}

// Stores fn under name in the class table of luaType behind a held entry,
// keeping the function it replaces as its upvalue.
void replaceKeeping(lua_State* L, const char* luaType, const char* name, lua_CFunction fn)
{
    lua_pushstring(L, luaType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        const int classTable = lua_gettop(L);
        // The name waits on the stack as the key. The replaced function is pushed above it and
        // taken up by the closure as its one upvalue, so the raw set finds key and closure on top.
        lua_pushstring(L, name);
        luaManualPushReplaced(L, classTable, name, fn, 1);
        luahold_push_closure(L, fn, 1);
        lua_rawset(L, classTable);
    }
    lua_pop(L, 1);
}

} // namespace lua3d_manual

using namespace lua3d_manual;

int lua_register_class_3d_AABB(lua_State* L)
{
    // Both corners are plain fields that a script can assign one at a time. Such an assignment
    // goes straight to the member and does not pass through set.
    return registerValueClass<AABB>(
        L, "AABB", {{"_min", getField<AABB, &AABB::_min>, setField<AABB, &AABB::_min>},
                    {"_max", getField<AABB, &AABB::_max>, setField<AABB, &AABB::_max>}},
        {{"new", luaerr_guarded<aabbNew>},
         {"reset", luaerr_guarded<aabbReset>},
         {"set", luaerr_guarded<aabbSet>},
         {"transform", luaerr_guarded<aabbTransform>},
         {"getCenter", luaerr_guarded<aabbGetCenter>},
         {"isEmpty", luaerr_guarded<aabbIsEmpty>},
         {"getCorners", luaerr_guarded<aabbGetCorners>},
         {"updateMinMax", luaerr_guarded<aabbUpdateMinMax>},
         {"containPoint", luaerr_guarded<aabbContainPoint>}});
}

int lua_register_class_3d_OBB(lua_State* L)
{
    // As with the other value classes, every method is wrapped by luaerr_guarded, which supplies
    // the error record, while the field accessors are registered directly because they do not use
    // one.
    return registerValueClass<OBB>(
        L, "OBB",
        {{"_center", getField<OBB, &OBB::_center>, setField<OBB, &OBB::_center>},
         {"_xAxis", getField<OBB, &OBB::_xAxis>, setField<OBB, &OBB::_xAxis>},
         {"_yAxis", getField<OBB, &OBB::_yAxis>, setField<OBB, &OBB::_yAxis>},
         {"_zAxis", getField<OBB, &OBB::_zAxis>, setField<OBB, &OBB::_zAxis>},
         {"_extents", getField<OBB, &OBB::_extents>, setField<OBB, &OBB::_extents>}},
        {{"new", luaerr_guarded<obbNew>},
         {"reset", luaerr_guarded<obbReset>},
         {"set", luaerr_guarded<obbSet>},
         {"transform", luaerr_guarded<obbTransform>},
         {"containPoint", luaerr_guarded<obbContainPoint>},
         {"intersects", luaerr_guarded<obbIntersects>},
         {"getCorners", luaerr_guarded<obbGetCorners>}});
}

int lua_register_class_3d_Ray(lua_State* L)
{
    return registerValueClass<Ray>(
        L, "Ray",
        {{"_origin", getField<Ray, &Ray::_origin>, setField<Ray, &Ray::_origin>},
         {"_direction", getField<Ray, &Ray::_direction>, setField<Ray, &Ray::_direction>}},
        {{"new", luaerr_guarded<rayNew>},
         {"set", luaerr_guarded<raySet>},
         {"transform", luaerr_guarded<rayTransform>},
         {"intersects", luaerr_guarded<rayIntersects>}});
}

int lua_register_3d_value_classes(lua_State* L)
{
    // The three classes are created inside the open module, which is what places them under cc.
    // The close must stay after the last of them.
    luaclass_open_module(L, "cc");
    lua_register_class_3d_AABB(L);
    lua_register_class_3d_OBB(L);
    lua_register_class_3d_Ray(L);
    luaclass_close(L);
    return 1;
}

int lua_extend_3d_Sprite3D(lua_State* L)
{
    // setBlendFunc goes through replaceKeeping because its fallback needs the generated function
    // as an upvalue. Adding it through extend would overwrite that function without keeping it.
    replaceKeeping(L, "cc.Sprite3D", "setBlendFunc", spriteSetBlendFunc);
    extend(L, "cc.Sprite3D",
           {{"getAABB", luaerr_guarded<spriteGetAABB>},
            {"createAsync", luaerr_guarded<spriteCreateAsync>}});
    return 1;
}

int lua_extend_3d_Terrain(lua_State* L)
{
    extend(L, "cc.Terrain", {{"create", luaerr_guarded<terrainCreate>}, {"getHeight", luaerr_guarded<terrainGetHeight>}});
    return 1;
}

int lua_extend_3d_Bundle3D(lua_State* L)
{
    extend(L, "cc.Bundle3D", {{"getTrianglesList", luaerr_guarded<bundleGetTrianglesList>}});
    return 1;
}

int lua_register_3d_module(lua_State* L)
{
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // Must come before the extend calls: they add to class tables made here and would quietly
        // do nothing if those tables were absent. replaceKeeping also needs the generated
        // setBlendFunc in place.
        lua_register_all_3d(L);
        lua_extend_3d_Sprite3D(L);
        lua_extend_3d_Terrain(L);
        lua_extend_3d_Bundle3D(L);
        lua_register_3d_value_classes(L);
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d

// Fills outValue from the table at lo. On success the stack is as before; on failure one error
// value is left on top, and outValue may already hold the fields read before the error. A value
// that cannot be indexed also ends as a failure.
bool luaconv_to_terrain_data(lua_State* L, int lo, veved2d::Terrain::TerrainData* outValue)
{
    if (!L || !outValue)
        return false;
    // The pushes below would shift a relative index, so it is made absolute: with five values on
    // the stack, -1 becomes 5. The registry index and the pseudo-indices below it are passed
    // through unchanged.
    const int slot = lo < 0 && lo > LUA_REGISTRYINDEX ? lua_gettop(L) + lo + 1 : lo;
    veved2d::lua3d_manual::TerrainRead read{outValue};
    lua_pushcfunction(L, veved2d::lua3d_manual::readTerrainData);
    lua_pushvalue(L, slot);
    lua_pushlightuserdata(L, &read);
    // A Lua error inside the read comes back as a status here and does not jump over the caller's
    // frames, where the strings in the terrain data still need their destructors.
    if (lua_pcall(L, 2, 0, 0) != 0)
        return false; // the error value stays on top
    return true;
}

// Writes the table form that luaconv_to_terrain_data reads, with the same keys, so a key renamed
// in one must be renamed in the other. Leaves the new table on top of the stack; with a null state
// nothing is pushed.
void luaconv_push_terrain_data(lua_State* L, const veved2d::Terrain::TerrainData& data)
{
    if (!L)
        return;
    lua_newtable(L);
    lua_pushstring(L, "_chunkSize");
    lua_newtable(L);
    lua_pushstring(L, "width");
    lua_pushnumber(L, data._chunkSize.width);
    lua_rawset(L, -3);
    lua_pushstring(L, "height");
    lua_pushnumber(L, data._chunkSize.height);
    lua_rawset(L, -3);
    // The filled size table and its key are on top of the result table, so -3 now means the result
    // and no longer the size table.
    lua_rawset(L, -3);
    // An empty path is left out. Reading the table back gives the same empty string, because
    // readText turns a missing field into one.
    if (!data._heightMapSrc.empty()) {
        lua_pushstring(L, "_heightMapSrc");
        lua_pushlstring(L, data._heightMapSrc.data(), data._heightMapSrc.size());
        lua_rawset(L, -3);
    }
    if (!data._alphaMapSrc.empty()) {
        lua_pushstring(L, "_alphaMapSrc");
        lua_pushlstring(L, data._alphaMapSrc.data(), data._alphaMapSrc.size());
        lua_rawset(L, -3);
    }
    lua_pushstring(L, "_detailMaps");
    lua_newtable(L);
    // All four entries are written, even those with an empty path, at Lua positions 1 to 4. In
    // each pass the last raw set stores the finished entry under its number.
    for (int i = 0; i < 4; ++i) {
        lua_pushnumber(L, i + 1);
        lua_newtable(L);
        lua_pushstring(L, "_detailMapSrc");
        lua_pushlstring(L, data._detailMaps[i]._detailMapSrc.data(), data._detailMaps[i]._detailMapSrc.size());
        lua_rawset(L, -3);
        lua_pushstring(L, "_detailMapSize");
        lua_pushnumber(L, data._detailMaps[i]._detailMapSize);
        lua_rawset(L, -3);
        lua_rawset(L, -3);
    }
    lua_rawset(L, -3);
    // Every value is held as a double, Lua's number type here; the int amount fits in one without
    // loss. A further numeric field needs a row here and a matching read in readTerrainData.
    const struct {
        const char* key;
        double value;
    } numbers[] = {{"_mapHeight", data._mapHeight},
                   {"_mapScale", data._mapScale},
                   {"_detailMapAmount", static_cast<double>(data._detailMapAmount)},
                   {"_skirtHeightRatio", data._skirtHeightRatio}};
    for (const auto& n : numbers) {
        lua_pushstring(L, n.key);
        lua_pushnumber(L, n.value);
        lua_rawset(L, -3);
    }
}
