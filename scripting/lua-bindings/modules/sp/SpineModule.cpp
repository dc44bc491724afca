// The skeleton nodes. The runtime's types without a Lua form (atlas,
// track entry, animation, skeleton, vertex effect, listeners) never
// convert from Lua; results of them give nil. The skeleton data is
// its own class with no functions, accepted back only by
// createWithAtlasData.

#include "scripting/lua-bindings/modules/sp/SpineModule.h"

#include "engine/editor-support/spine/SkeletonAnimation.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-engine/LuaClassRegistry.h"

#include <string>
#include <typeinfo>

VEVED_LUA_CLASS(spine::SkeletonRenderer, "sp.SkeletonRenderer")
VEVED_LUA_CLASS(spine::SkeletonAnimation, "sp.SkeletonAnimation")
VEVED_LUA_CLASS(spine::SkeletonData, "sp.SkeletonData")

namespace veved2d {

namespace luaspine {
// The call's result has no Lua form: nil after the call.
struct NilResult {};
} // namespace luaspine

namespace binder {
template <>
struct Push<luaspine::NilResult> {
    static void push(lua_State* L, const luaspine::NilResult&) { lua_pushnil(L); }
};
} // namespace binder

namespace luaspine {
using namespace binder;
using R = spine::SkeletonRenderer;
using A = spine::SkeletonAnimation;
using spine::Atlas;

// A runtime object that Lua cannot hold: never converts.
template <class T>
struct NoLuaObject {
    using type = T*;
    static constexpr int objects = 0;
    static std::string kindName() { return binder::detail::typeShortName(typeid(T)) + " (never converts)"; }
    static bool read(Call&, int, int, type& v)
    {
        v = nullptr;
        return false;
    }
    static type pass(type v) { return v; }
};
using NoAtlas = NoLuaObject<Atlas>;
using Scale = Opt<Float, 1>;
using Listener = Callback<std::function<void(spine::TrackEntry*)>>;
using EventListener = Callback<spine::EventListener>;
using NoEntry = NoLuaObject<spine::TrackEntry>;

template <auto Fn, class T, class... P>
NilResult thenNil(T* self, P... args)
{
    (self->*Fn)(args...);
    return {};
}

using AtlasFile = void (R::*)(const std::string&, Atlas*, float);
using NamedFile = void (R::*)(const std::string&, const std::string&, float);

// setSkin: a value that does not convert is counted as a wrong call.
int rendererSetSkin(lua_State* L)
{
    LuaErrorRecord err;
    {
        auto* self = detail::readHeldSelf<R>(L);
        const int argc = lua_gettop(L) - 1;
        std::string name;
        if (!self) {
            err.text = LuaErrorText::InvalidSelf;
        } else if (argc != 1 || !luaconv_to_std_string(L, 2, &name, "")) {
            err.text = LuaErrorText::CountMethod;
            err.argc = argc;
        } else {
            lua_pushboolean(L, self->setSkin(name));
            return 1;
        }
    }
    return detail::raiseRow(L, err);
}

// getBonePosition never raises: anything but one string gives no result.
int animationGetBonePosition(lua_State* L)
{
    auto* self = detail::readHeldSelf<A>(L);
    if (!self || lua_gettop(L) != 2)
        return 0;
    veved2d::Vec2 position;
    {
        std::string name;
        if (!luaconv_to_std_string(L, 2, &name, ""))
            return 0;
        position = self->getBonePosition(name);
    }
    luaconv_push_vec2(L, position);
    return 1;
}

// createWithAtlasData(data): the node shares (retains) the data; nil gives
// nil. With an ownership flag it never succeeds.
int animationCreateWithAtlasData(lua_State* L)
{
    LuaErrorRecord err;
    {
        const int argc = lua_gettop(L) - 1;
        if (argc == 1 || argc == 2) {
            bool owns = false;
            if (argc == 2)
                luaconv_to_boolean(L, 3, &owns, "");
            void* data = lua_isnil(L, 2) ? nullptr : luaManualObjectOf(L, 2, "sp.SkeletonData");
            if (argc == 1 && (data || lua_isnil(L, 2))) {
                A* node = data ? A::createWithData(detail::castObject<spine::SkeletonData>(data)) : nullptr;
                luaconv_push_object<A>(L, "sp.SkeletonAnimation", node);
                return 1;
            }
            err.text = LuaErrorText::InvalidArguments;
        } else {
            err.count(LuaErrorText::CountOverloaded, "sp.SkeletonAnimation:createWithData", argc, 2);
            return luaerr_raise_held(L, err);
        }
    }
    return detail::raiseRow(L, err);
}

constexpr Row custom(const char* name, RowKind kind, lua_CFunction entry, int expected, LuaErrorText text)
{
    return Row{name, name, kind, entry, static_cast<int16_t>(expected), 0, text};
}

const Row kRendererRows[] = {
    constructor<R, New<>, New<Str, NoAtlas>, New<Str, Str>, New<Str, NoAtlas, Float>, New<Str, Str, Float>>()
        .expecting(2),
    method<R, Member<&R::setTimeScale, Float>>("setTimeScale"),
    method<R, Member<&R::getDebugSlotsEnabled>>("getDebugSlotsEnabled"),
    method<R, Member<&R::setBonesToSetupPose>>("setBonesToSetupPose"),
    method<R, Member<&R::initWithData, NoLuaObject<spine::SkeletonData>, Opt<Bool, false>>>("initWithData"),
    method<R, Member<&R::setDebugSlotsEnabled, Bool>>("setDebugSlotsEnabled"),
    method<R, Member<static_cast<AtlasFile>(&R::initWithJsonFile), Str, NoAtlas, Scale>,
           Member<static_cast<NamedFile>(&R::initWithJsonFile), Str, Str, Scale>>("initWithJsonFile"),
    method<R, Member<&R::setSlotsToSetupPose>>("setSlotsToSetupPose"),
    method<R, Member<static_cast<AtlasFile>(&R::initWithBinaryFile), Str, NoAtlas, Scale>,
           Member<static_cast<NamedFile>(&R::initWithBinaryFile), Str, Str, Scale>>("initWithBinaryFile"),
    method<R, Member<&R::setToSetupPose>>("setToSetupPose"),
    method<R, Member<&R::setDebugMeshesEnabled, Bool>>("setDebugMeshesEnabled"),
    method<R, Member<&R::isTwoColorTint>>("isTwoColorTint"),
    method<R, Member<&R::getBlendFunc>>("getBlendFunc"),
    method<R, Member<&R::initialize>>("initialize"),
    method<R, Member<&R::setDebugBonesEnabled, Bool>>("setDebugBonesEnabled"),
    method<R, Member<&R::getDebugBonesEnabled>>("getDebugBonesEnabled"),
    method<R, Member<&R::getTimeScale>>("getTimeScale"),
    method<R, Member<&R::setTwoColorTint, Bool>>("setTwoColorTint"),
    method<R, Member<&R::getDebugMeshesEnabled>>("getDebugMeshesEnabled"),
    method<R, Member<&R::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<R, Member<&R::setVertexEffect, NoLuaObject<spine::VertexEffect>>>("setVertexEffect"),
    custom("setSkin", RowKind::Method, rendererSetSkin, 1, LuaErrorText::CountMethod),
    method<R, Func<&thenNil<&R::getSkeleton, R>>>("getSkeleton"),
    function<R, Static<overload<R*(const std::string&, Atlas*, float)>(&R::createWithFile), Str, NoAtlas, Scale>,
             Static<overload<R*(const std::string&, const std::string&, float)>(&R::createWithFile), Str, Str,
                    Scale>>("createWithFile"),
    function<R, Static<&R::create>>("create"),
};

#define VEVED_SPINE_LISTENER(Name, K) method<A, Member<&A::Name, K>>(#Name)
#define VEVED_SPINE_TRACK_LISTENER(Name, K) method<A, Member<&A::Name, NoEntry, K>>(#Name)
#define VEVED_SPINE_FILE_FORMS(Name)                                                                               \
    function<A, Static<overload<A*(const std::string&, Atlas*, float)>(&A::Name), Str, NoAtlas, Scale>,            \
             Static<overload<A*(const std::string&, const std::string&, float)>(&A::Name), Str, Str, Scale>>(#Name)

const Row kAnimationRows[] = {
    VEVED_SPINE_TRACK_LISTENER(setTrackCompleteListener, Listener),
    method<A, Func<&thenNil<&A::findAnimation, A, const std::string&>, Str>>("findAnimation"),
    VEVED_SPINE_LISTENER(setCompleteListener, Listener),
    method<A, Member<&A::setMix, Str, Str, Float>>("setMix"),
    VEVED_SPINE_TRACK_LISTENER(setTrackStartListener, Listener),
    method<A, Func<&thenNil<&A::addEmptyAnimation, A, int, float, float>, Int, Float, Opt<Float, 0>>>("addEmptyAnimation"),
    VEVED_SPINE_LISTENER(setDisposeListener, Listener),
    VEVED_SPINE_TRACK_LISTENER(setTrackInterruptListener, Listener),
    VEVED_SPINE_LISTENER(setEndListener, Listener),
    VEVED_SPINE_TRACK_LISTENER(setTrackDisposeListener, Listener),
    VEVED_SPINE_LISTENER(setEventListener, EventListener),
    method<A, Func<&thenNil<&A::setEmptyAnimation, A, int, float>, Int, Float>>("setEmptyAnimation"),
    VEVED_SPINE_TRACK_LISTENER(setTrackEventListener, EventListener),
    method<A, Member<&A::clearTrack, Opt<Int, 0>>>("clearTrack"),
    VEVED_SPINE_LISTENER(setInterruptListener, Listener),
    method<A, Member<&A::setEmptyAnimations, Float>>("setEmptyAnimations"),
    method<A, Member<&A::clearTracks>>("clearTracks"),
    VEVED_SPINE_TRACK_LISTENER(setTrackEndListener, Listener),
    VEVED_SPINE_LISTENER(setStartListener, Listener),
    VEVED_SPINE_FILE_FORMS(createWithBinaryFile),
    // create: written by hand in scripting/lua-bindings/modules/sp/SpineManual.cpp
    VEVED_SPINE_FILE_FORMS(createWithJsonFile),
    custom("createWithAtlasData", RowKind::Static, animationCreateWithAtlasData, 2, LuaErrorText::CountOverloaded),
    custom("getBonePosition", RowKind::Method, animationGetBonePosition, 0, LuaErrorText::CountMethod),
    method<A, Member<&A::getSkeletonData>>("getSkeletonData"),
};
#undef VEVED_SPINE_LISTENER
#undef VEVED_SPINE_TRACK_LISTENER
#undef VEVED_SPINE_FILE_FORMS

const ClassTable kClasses[] = {
    classTable<R>("cc.Node", kRendererRows),
    classTable<A>("sp.SkeletonRenderer", kAnimationRows),
    classTable<spine::SkeletonData>("cc.Ref"),
};
const ClassTable* const kClassList[] = {&kClasses[0], &kClasses[1], &kClasses[2]};

} // namespace luaspine

const binder::ModuleTable kSpineModule = {"sp", "lua_veved2er_spine_", luaspine::kClassList, 3};

int lua_register_class_spine_SkeletonRenderer(lua_State* L)
{
    return binder::registerClass(L, kSpineModule, luaspine::kClasses[0]);
}

int lua_register_class_spine_SkeletonAnimation(lua_State* L)
{
    return binder::registerClass(L, kSpineModule, luaspine::kClasses[1]);
}

int lua_register_all_spine(lua_State* L)
{
    return binder::registerModule(L, kSpineModule);
}

} // namespace veved2d
