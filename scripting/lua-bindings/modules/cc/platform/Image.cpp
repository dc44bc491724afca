// cc.Image: decoded images.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/Log.h"
#include "engine/base/formats/Properties.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/shaders/GLProgramState.h"

namespace veved2d {

namespace luacc_image {

using namespace binder;
using I = Image;

// The constructor takes no arguments, so a script makes an empty image first and then fills it
// with initWithImageFile. saveToFile has an optional second argument: saveToFile(path) means
// saveToFile(path, true). The two premultiplied alpha setters are static and take no image, so
// they are settings of the class and not of one object.
const Row kImageRows[] = {
    constructor<I, New<>>(),
    method<I, Member<&I::hasPremultipliedAlpha>>("hasPremultipliedAlpha"),
    method<I, Member<&I::saveToFile, Str, Opt<Bool, true>>>("saveToFile"),
    method<I, Member<&I::hasAlpha>>("hasAlpha"),
    method<I, Member<&I::isCompressed>>("isCompressed"),
    method<I, Member<&I::getHeight>>("getHeight"),
    method<I, Member<&I::initWithImageFile, Str>>("initWithImageFile"),
    method<I, Member<&I::getWidth>>("getWidth"),
    method<I, Member<&I::getBitPerPixel>>("getBitPerPixel"),
    method<I, Member<&I::getFileType>>("getFileType"),
    method<I, Member<&I::getFilePath>>("getFilePath"),
    method<I, Member<&I::getNumberOfMipmaps>>("getNumberOfMipmaps"),
    method<I, Member<&I::getRenderFormat>>("getRenderFormat"),
    function<I, Static<&I::setPVRImagesHavePremultipliedAlpha, Bool>>("setPVRImagesHavePremultipliedAlpha"),
    function<I, Static<&I::setPNGPremultipliedAlphaEnabled, Bool>>("setPNGPremultipliedAlphaEnabled"),
};

} // namespace luacc_image

// cc.Ref is the parent class; the class itself is given by the C++ type Image.
const binder::ClassTable kCc_Image = binder::classTable<Image>("cc.Ref", luacc_image::kImageRows);

} // namespace veved2d
