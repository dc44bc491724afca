// The armature data manager.

#include "scripting/lua-bindings/modules/ccs/ArmatureClasses.h"
#include "scripting/lua-bindings/modules/ccs/Catalogue.h"

#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/armature/ArmatureDatas.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

namespace veved2d {

namespace {

using namespace binder;
using namespace vevedstudio;
using M = ArmatureDataManager;

using FileInfo3 = void (M::*)(const std::string&, const std::string&, const std::string&);
using FileInfo1 = void (M::*)(const std::string&);

// A function and not a constant, because a std::string cannot serve as a template argument here;
// Opt takes the function's address instead and can obtain the default from it when the argument is
// left out.
std::string noPath()
{
    return std::string();
}
using OptPath = Opt<Str, &noPath>;

// addArmatureFileInfo accepts one string or three; two strings match neither form. The rows that
// add armature, animation or texture data take a name, the object and an optional path, so
// addTextureData(name, data) passes the result of noPath as third argument. No row constructs a
// manager: scripts use getInstance.
constexpr Row kArmatureDataManagerRows[] = {
    method<M, Member<&M::getAnimationDatas>>("getAnimationDatas"),
    method<M, Member<&M::removeAnimationData, Str>>("removeAnimationData"),
    method<M, Member<&M::addArmatureData, Str, Obj<ArmatureData>, OptPath>>("addArmatureData"),
    method<M, Member<static_cast<FileInfo3>(&M::addArmatureFileInfo), Str, Str, Str>,
           Member<static_cast<FileInfo1>(&M::addArmatureFileInfo), Str>>("addArmatureFileInfo"),
    method<M, Member<&M::removeArmatureFileInfo, Str>>("removeArmatureFileInfo"),
    method<M, Member<&M::getTextureDatas>>("getTextureDatas"),
    method<M, Member<&M::getTextureData, Str>>("getTextureData"),
    method<M, Member<&M::getArmatureData, Str>>("getArmatureData"),
    method<M, Member<&M::getAnimationData, Str>>("getAnimationData"),
    method<M, Member<&M::addAnimationData, Str, Obj<AnimationData>, OptPath>>("addAnimationData"),
    method<M, Member<&M::init>>("init"),
    method<M, Member<&M::removeArmatureData, Str>>("removeArmatureData"),
    method<M, Member<&M::getArmatureDatas>>("getArmatureDatas"),
    method<M, Member<&M::removeTextureData, Str>>("removeTextureData"),
    method<M, Member<&M::addTextureData, Str, Obj<TextureData>, OptPath>>("addTextureData"),
    method<M, Member<&M::isAutoLoadSpriteFile>>("isAutoLoadSpriteFile"),
    method<M, Member<&M::addSpriteFrameFromFile, Str, Str, OptPath>>("addSpriteFrameFromFile"),
    function<M, Static<&M::destroyInstance>>("destroyInstance"),
    function<M, Static<&M::getInstance>>("getInstance"),
};

} // namespace

// Outside the unnamed namespace so that the catalogue can reach it, while noPath and the rows stay
// local.
const ClassTable kStudio_ArmatureDataManager = classTable<M>("cc.Ref", kArmatureDataManagerRows);

} // namespace veved2d
