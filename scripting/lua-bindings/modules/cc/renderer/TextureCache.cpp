// cc.TextureCache.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/platform/image/Image.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

namespace veved2d {

namespace lua_cc_texture_cache {

using namespace binder;
using T2D = Texture2D;

using TC = TextureCache;

// addImage has two forms: an image with a string key, or a single string. For example,
// addImage(image, "hero") takes the first and addImage("hero.png") the second. Textures can be
// removed by object or by key, through separate rows with different converters. The ETC1 suffix
// getter and setter are static, so they are called on the class and a change is not tied to one
// cache object. No row wraps its call, so nil for an Obj<T2D> argument reaches the engine as null.
const Row kTextureCacheRows[] = {
    constructor<TC, New<>>(),
    method<TC, Member<overload<T2D*(Image*, const std::string&)>(&TC::addImage), Obj<Image>, Str>,
           Member<overload<T2D*(const std::string&)>(&TC::addImage), Str>>("addImage"),
    method<TC, Member<&TC::getCachedTextureInfo>>("getCachedTextureInfo"),
    method<TC, Member<&TC::getDescription>>("getDescription"),
    function<TC, Static<&TC::getETC1AlphaFileSuffix>>("getETC1AlphaFileSuffix"),
    method<TC, Member<&TC::getTextureFilePath, Obj<T2D>>>("getTextureFilePath"),
    method<TC, Member<&TC::getTextureForKey, Str>>("getTextureForKey"),
    method<TC, Member<&TC::reloadTexture, Str>>("reloadTexture"),
    method<TC, Member<&TC::removeAllTextures>>("removeAllTextures"),
    method<TC, Member<&TC::removeTexture, Obj<T2D>>>("removeTexture"),
    method<TC, Member<&TC::removeTextureForKey, Str>>("removeTextureForKey"),
    method<TC, Member<&TC::removeUnusedTextures>>("removeUnusedTextures"),
    method<TC, Member<&TC::renameTextureWithKey, Str, Str>>("renameTextureWithKey"),
    function<TC, Static<&TC::setETC1AlphaFileSuffix, Str>>("setETC1AlphaFileSuffix"),
    method<TC, Member<&TC::unbindAllImageAsync>>("unbindAllImageAsync"),
    method<TC, Member<&TC::unbindImageAsync, Str>>("unbindImageAsync"),
    method<TC, Member<&TC::waitForQuit>>("waitForQuit"),
};

} // namespace lua_cc_texture_cache

// Its parent is cc.Ref, as it is for Texture2D.
const binder::ClassTable kCc_TextureCache = binder::classTable<TextureCache>("cc.Ref", lua_cc_texture_cache::kTextureCacheRows);

} // namespace veved2d
