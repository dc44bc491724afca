/*
 * Describes the Lua face of the skeleton renderer node: its constructor forms, loaders, debug
 * switches, pose resets and blend settings. Nearly everything is a row that binds a member to
 * argument converters; setSkin alone is a hand-written function, because its error reporting
 * differs. Where a C++ member is overloaded, a cast to one of the two pointer types below, or
 * overload<>, selects the signature. The class derives from cc.Node and is itself the parent of
 * sp.SkeletonAnimation, so a change to a row here also reaches animation nodes that don't override
 * it.
 */
#include "scripting/lua-bindings/modules/sp/SpineRows.h"

namespace veved2d {

namespace luaspine {

using AtlasFile = void (R::*)(const std::string&, Atlas*, float);
using NamedFile = void (R::*)(const std::string&, const std::string&, float);

// setSkin: a value that does not convert is counted as a wrong call.
int rendererSetSkin(lua_State* L)
{
    // The error record stays outside the inner block because raiseRow reads it after the block has
    // ended. The name string is inside, so it is already destroyed if raising the error jumps out
    // of the function.
    LuaErrorRecord err;
    {
        auto* self = static_cast<R*>(detail::castObject<R>(detail::readSelf<R>(L)));
        // Leaves self out: skeleton:setSkin("a") has a top of 2 and so an argc of 1.
        const int argc = lua_gettop(L) - 1;
        std::string name;
        if (!self) {
            err.text = LuaErrorText::InvalidSelf;
        } else if (argc != 1 || !luaconv_to_std_string(L, 2, &name, "")) {
            // Also reached with one argument that fails to convert, so the reported count can be 1
            // even though 1 is the right number.
            err.text = LuaErrorText::CountMethod;
            err.argc = argc;
        } else {
            // The script gets the boolean outcome of setSkin and can tell from it whether the skin
            // was applied.
            lua_pushboolean(L, self->setSkin(name));
            return 1;
        }
    }
    return detail::raiseRow(L, err);
}

// The constructor lists five forms, from no arguments up to two names and a scale. Rows with two
// Member entries accept either an atlas object or an atlas file name in second place; atlas
// objects have no Lua form, so a script's call has to match the name form. The same holds for
// NoLuaObject parameters, as in initWithData and setVertexEffect.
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

// cc.Node has to be a registered class for its methods to be inherited here.
const ClassTable kSp_SkeletonRenderer = classTable<R>("cc.Node", kRendererRows);

} // namespace luaspine

} // namespace veved2d
