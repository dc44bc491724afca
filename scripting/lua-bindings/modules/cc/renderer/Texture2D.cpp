/*
 * Exposes Texture2D to Lua as a table of rows, each joining a Lua name to one or more C++ call
 * forms. Most rows call the engine member directly once their arguments are converted. Two small
 * helpers cover what a direct binding can't express: a static function offered as a method on a
 * texture, and a default value of class type. The finished rows are handed to the class table at
 * the end.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/platform/image/Image.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

namespace veved2d {

namespace lua_cc_texture2d {

using namespace binder;
using T2D = Texture2D;
using PixelFormatArg = EnumArg<T2D::PixelFormat>;

// The C++ getStringForFormat is static and needs a format, while the Lua method takes no argument.
// This bridges the two by reading the receiver's own pixel format, so a script can't ask for the
// name of some other format.
const char* texture2DOwnFormatName(T2D* texture)
{
    return T2D::getStringForFormat(texture->getPixelFormat());
}

// Supplies the dimensions when initWithString is called without them. Opt takes its default as a
// template argument; plain values such as 1 or true fit there directly, while a Size is given as
// the address of a function that builds it.
Size texture2DNoDimensions()
{
    return Size(0, 0);
}

// overload<> picks one C++ signature where the bare member name would be ambiguous.
// getBitsPerPixelForFormat with a format calls the static function, which never sees the receiver;
// without one it calls the member. initWithString takes either a text and a font definition, or a
// text, font name and size followed by five optional values: ("Hi", "Arial", 24) is completed with
// Size(0, 0), 1, 0, true and 0.
const Row kTexture2DRows[] = {
    constructor<T2D, New<>>(),
    method<T2D, Member<&T2D::drawAtPoint, Vec2T>>("drawAtPoint"),
    method<T2D, Member<&T2D::drawInRect, RectT>>("drawInRect"),
    method<T2D, Member<&T2D::generateMipmap>>("generateMipmap"),
    method<T2D, Member<&T2D::getAlphaTexture>>("getAlphaTexture"),
    method<T2D, Member<&T2D::getAlphaTextureName>>("getAlphaTextureName"),
    method<T2D, Static<overload<unsigned int(T2D::PixelFormat)>(&T2D::getBitsPerPixelForFormat), PixelFormatArg>,
           Member<overload<unsigned int() const>(&T2D::getBitsPerPixelForFormat)>>("getBitsPerPixelForFormat"),
    method<T2D, Member<&T2D::getContentSize>>("getContentSize"),
    method<T2D, Member<&T2D::getContentSizeInPixels>>("getContentSizeInPixels"),
    function<T2D, Static<&T2D::getDefaultAlphaPixelFormat>>("getDefaultAlphaPixelFormat"),
    method<T2D, Member<&T2D::getDescription>>("getDescription"),
    method<T2D, Member<&T2D::getGLProgram>>("getGLProgram"),
    method<T2D, Member<&T2D::getMaxS>>("getMaxS"),
    method<T2D, Member<&T2D::getMaxT>>("getMaxT"),
    method<T2D, Member<&T2D::getName>>("getName"),
    method<T2D, Member<&T2D::getPath>>("getPath"),
    method<T2D, Member<&T2D::getPixelFormat>>("getPixelFormat"),
    method<T2D, Member<&T2D::getPixelsHigh>>("getPixelsHigh"),
    method<T2D, Member<&T2D::getPixelsWide>>("getPixelsWide"),
    method<T2D, Func<&texture2DOwnFormatName>>("getStringForFormat"),
    method<T2D, Member<&T2D::hasMipmaps>>("hasMipmaps"),
    method<T2D, Member<&T2D::hasPremultipliedAlpha>>("hasPremultipliedAlpha"),
    method<T2D, Member<overload<bool(Image*, T2D::PixelFormat)>(&T2D::initWithImage), Obj<Image>, PixelFormatArg>,
           Member<overload<bool(Image*)>(&T2D::initWithImage), Obj<Image>>>("initWithImage"),
    method<T2D,
           Member<overload<bool(const char*, const FontDefinition&)>(&T2D::initWithString), CStr, FontDefinitionT>,
           Member<overload<bool(const char*, const std::string&, float, const Size&, TextHAlignment, TextVAlignment,
                                bool, int)>(&T2D::initWithString),
                  CStr, Str, Float, Opt<SizeT, &texture2DNoDimensions>, Opt<EnumArg<TextHAlignment>, 1>,
                  Opt<EnumArg<TextVAlignment>, 0>, Opt<Bool, true>, Opt<Int, 0>>>("initWithString"),
    method<T2D, Member<&T2D::releaseGLTexture>>("releaseGLTexture"),
    method<T2D, Member<&T2D::setAliasTexParameters>>("setAliasTexParameters"),
    method<T2D, Member<&T2D::setAlphaTexture, Obj<T2D>>>("setAlphaTexture"),
    method<T2D, Member<&T2D::setAntiAliasTexParameters>>("setAntiAliasTexParameters"),
    function<T2D, Static<&T2D::setDefaultAlphaPixelFormat, PixelFormatArg>>("setDefaultAlphaPixelFormat"),
    method<T2D, Member<&T2D::setGLProgram, Obj<GLProgram>>>("setGLProgram"),
    method<T2D, Member<&T2D::setMaxS, Float>>("setMaxS"),
    method<T2D, Member<&T2D::setMaxT, Float>>("setMaxT"),
};

} // namespace lua_cc_texture2d

// The rows are set up before this table because both are namespace-scope objects of one source,
// initialized in order of definition.
const binder::ClassTable kCc_Texture2D = binder::classTable<Texture2D>("cc.Ref", lua_cc_texture2d::kTexture2DRows);

} // namespace veved2d
