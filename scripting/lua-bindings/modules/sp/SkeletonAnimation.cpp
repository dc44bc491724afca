/*
 * Describes the Lua face of the skeleton animation node as a table of rows, each pairing a Lua
 * name with a C++ member and the converters for its arguments. Two functions that the row
 * templates don't cover are written out by hand and entered with custom. The finished table names
 * sp.SkeletonRenderer as its parent, and SpineModule.cpp lists that class first. Playing
 * animations by name and the event handlers are not here; SpineManual.cpp adds them to the same
 * class once it is registered.
 */
#include "scripting/lua-bindings/modules/sp/SpineRows.h"

namespace veved2d {

namespace luaspine {

// getBonePosition never raises: anything but one string gives no result.
int animationGetBonePosition(lua_State* L)
{
    auto* self = static_cast<A*>(detail::castObject<A>(detail::readSelf<A>(L)));
    // The top counts self too, so 2 means exactly one argument.
    if (!self || lua_gettop(L) != 2)
        return 0;
    veved2d::Vec2 position;
    {
        // The string lives in an inner block so that it is destroyed before the push below: a Lua
        // error raised there may jump out without running C++ destructors.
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
        // Two arguments pass the count check but can't reach the success branch, which needs argc
        // == 1; they end in InvalidArguments. No argument, or three and more, is a count error
        // instead.
        if (argc == 1 || argc == 2) {
            bool owns = false;
            if (argc == 2)
                luaconv_to_boolean(L, 3, &owns, "");
            void* data = lua_isnil(L, 2) ? nullptr : luaclass_to_object(L, 2, "sp.SkeletonData");
            // Tells an explicit nil from a value of the wrong type: both leave data null, but only
            // nil goes on, giving a null node and so a nil result. A wrong type falls through to
            // the error.
            if (argc == 1 && (data || lua_isnil(L, 2))) {
                A* node = data ? A::createWithData(detail::castObject<spine::SkeletonData>(data)) : nullptr;
                luaconv_push_object<A>(L, "sp.SkeletonAnimation", node);
                return 1;
            }
            err.text = LuaErrorText::InvalidArguments;
        } else {
            err.count(LuaErrorText::CountOverloaded, "sp.SkeletonAnimation:createWithData", argc, 2);
            return luaerr_raise(L, err);
        }
    }
    return detail::raiseRow(L, err);
}

// The macros take the Lua name from the member name with #Name, so the two can't drift apart. In
// the track form NoEntry fills the place of the track entry parameter, a type that has no Lua
// form.
#define VEVED_SPINE_LISTENER(Name, K) method<A, Member<&A::Name, K>>(#Name)
#define VEVED_SPINE_TRACK_LISTENER(Name, K) method<A, Member<&A::Name, NoEntry, K>>(#Name)
// Both file loaders are overloaded in C++, so overload<> picks one signature for each form: an
// atlas object, or the name of an atlas file. Both end with a float scale.
#define VEVED_SPINE_FILE_FORMS(Name)                                                                               \
    function<A, Static<overload<A*(const std::string&, Atlas*, float)>(&A::Name), Str, NoAtlas, Scale>,            \
             Static<overload<A*(const std::string&, const std::string&, float)>(&A::Name), Str, Str, Scale>>(#Name)

// Opt gives the value used when a trailing argument is left out: clearTrack() clears track 0, and
// addEmptyAnimation(1, 0.2) passes 0 as its last float. The thenNil rows wrap members whose result
// has no Lua form, so the script gets nil from them.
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

// The parent name is how renderer methods such as setSkin and setTimeScale become usable on an
// animation node without rows of their own.
const ClassTable kSp_SkeletonAnimation = classTable<A>("sp.SkeletonRenderer", kAnimationRows);

} // namespace luaspine

} // namespace veved2d
