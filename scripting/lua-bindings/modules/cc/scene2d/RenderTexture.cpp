/*
 * Describes RenderTexture to the Lua binder as a table of rows, each giving a script method its
 * C++ overloads and the conversions for their arguments. Overload casts pick single members out of
 * overloaded sets, and optional arguments carry their defaults in the row. newImage goes through a
 * helper that settles the image's reference before the script receives it. The finished table is
 * exported as kCc_RenderTexture.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/platform/image/Image.h"
#include "engine/scene2d/sprites/PolygonInfo.h"
#include "engine/scene2d/drawing/RenderTexture.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

namespace veved2d {

namespace lua_cc_rendertexture {

using namespace binder;
using RT = RenderTexture;
using PixelFormatArg = EnumArg<Texture2D::PixelFormat>;
using ImageFormatArg = EnumArg<Image::Format>;
using SaveCallbackArg = LuaFunction<RT::SaveCallback>;

// saveToFile: the count picks the group, then the form with an image
// format is tried before the one without.
constexpr auto kSaveWithFormat =
    overload<bool(const std::string&, Image::Format, bool, RT::SaveCallback)>(&RT::saveToFile);
// The image comes with a reference that the script holds and gives back
// with release.
Image* newImageForScript(RT* texture, bool flipImage)
{
    // flipImage comes from the newImage row, where it defaults to true: newImage() flips,
    // newImage(false) does not.
    Image* image = texture->newImage(flipImage);
    // The grant has to happen before the pointer is returned, because after that the binder hands
    // the image to the script.
    toluafixGrantReference(image);
    return image;
}

// The form without a format. One argument, saveToFile(name), fits this form alone, since the other
// also requires a format; four arguments fit the other alone.
constexpr auto kSaveByName = overload<bool(const std::string&, bool, RT::SaveCallback)>(&RT::saveToFile);

// "end" is a reserved word in Lua, so texture:end() does not parse; endToLua gives the same method
// a callable name. beginWithClear takes four, five or six arguments and create takes two, three or
// four, so each count fits one form. initWithWidthAndHeight, unlike create, has no form without a
// pixel format.
const Row kRenderTextureRows[] = {
    constructor<RT, New<>>(),
    method<RT, Member<&RT::begin>>("begin"),
    method<RT, Member<overload<void(float, float, float, float, float)>(&RT::beginWithClear), Float, Float, Float,
                      Float, Float>,
           Member<overload<void(float, float, float, float)>(&RT::beginWithClear), Float, Float, Float, Float>,
           Member<overload<void(float, float, float, float, float, int)>(&RT::beginWithClear), Float, Float, Float,
                  Float, Float, Int>>("beginWithClear"),
    method<RT, Member<&RT::clear, Float, Float, Float, Float>>("clear"),
    method<RT, Member<&RT::clearDepth, Float>>("clearDepth"),
    method<RT, Member<&RT::clearStencil, Int>>("clearStencil"),
    function<RT, Static<overload<RT*(int, int, Texture2D::PixelFormat)>(&RT::create), Int, Int, PixelFormatArg>,
             Static<overload<RT*(int, int, Texture2D::PixelFormat, uint32_t)>(&RT::create), Int, Int,
                    PixelFormatArg, UInt>,
             Static<overload<RT*(int, int)>(&RT::create), Int, Int>>("create"),
    method<RT, Member<&RT::end>>("endToLua", "end"),
    method<RT, Member<&RT::getClearColor>>("getClearColor"),
    method<RT, Member<&RT::getClearDepth>>("getClearDepth"),
    method<RT, Member<&RT::getClearFlags>>("getClearFlags"),
    method<RT, Member<&RT::getClearStencil>>("getClearStencil"),
    method<RT, Member<&RT::getSprite>>("getSprite"),
    method<RT, Member<overload<bool(int, int, Texture2D::PixelFormat, uint32_t)>(&RT::initWithWidthAndHeight), Int,
                      Int, PixelFormatArg, UInt>,
           Member<overload<bool(int, int, Texture2D::PixelFormat)>(&RT::initWithWidthAndHeight), Int, Int,
                  PixelFormatArg>>("initWithWidthAndHeight"),
    method<RT, Member<&RT::isAutoDraw>>("isAutoDraw"),
    method<RT, Func<&newImageForScript, Opt<Bool, true>>>("newImage"),
    method<RT, Member<kSaveWithFormat, Str, ImageFormatArg, Opt<Bool, true>, Opt<SaveCallbackArg, nullptr>>,
           Member<kSaveByName, Str, Opt<Bool, true>, Opt<SaveCallbackArg, nullptr>>>("saveToFile"),
    method<RT, Member<&RT::setAutoDraw, Bool>>("setAutoDraw"),
    method<RT, Member<&RT::setClearColor, Color4FT>>("setClearColor"),
    method<RT, Member<&RT::setClearDepth, Float>>("setClearDepth"),
    method<RT, Member<&RT::setClearFlags, UInt>>("setClearFlags"),
    method<RT, Member<&RT::setClearStencil, Int>>("setClearStencil"),
    method<RT, Member<&RT::setKeepMatrix, Bool>>("setKeepMatrix"),
    method<RT, Member<&RT::setSprite, Obj<Sprite>>>("setSprite"),
    method<RT, Member<&RT::setVirtualViewport, Vec2T, RectT, RectT>>("setVirtualViewport"),
};

} // namespace lua_cc_rendertexture

// Exported from the outer namespace, while the rows and helpers stay in their own.
const binder::ClassTable kCc_RenderTexture =
    binder::classTable<RenderTexture>("cc.Node", lua_cc_rendertexture::kRenderTextureRows);

} // namespace veved2d
