#pragma once

// The armature classes of the "ccs" module: the data manager and data
// classes, the armature, its animation, bones, tweens, display managers,
// skins and the batch node. Each class is a table over the binder,
// entered in the studio catalogue at its place.

#include "scripting/lua-bindings/binder/Binder.h"

#include "engine/base/Map.h"

#include <string>
#include <typeinfo>

namespace vevedstudio {
class ArmatureDataManager;
class BaseData;
class BoneData;
class FrameData;
class DisplayData;
class SpriteDisplayData;
class ArmatureDisplayData;
class ParticleDisplayData;
class ArmatureData;
class AnimationData;
class MovementData;
class MovementBoneData;
class TextureData;
class ContourData;
class Armature;
class ArmatureAnimation;
class Bone;
class BatchNode;
class Skin;
class Tween;
class DisplayManager;
class ColliderDetector;
} // namespace vevedstudio

VEVED_LUA_CLASS(vevedstudio::ArmatureDataManager, "ccs.ArmatureDataManager")
VEVED_LUA_CLASS(vevedstudio::BaseData, "ccs.BaseData")
VEVED_LUA_CLASS(vevedstudio::BoneData, "ccs.BoneData")
VEVED_LUA_CLASS(vevedstudio::FrameData, "ccs.FrameData")
VEVED_LUA_CLASS(vevedstudio::DisplayData, "ccs.DisplayData")
VEVED_LUA_CLASS(vevedstudio::SpriteDisplayData, "ccs.SpriteDisplayData")
VEVED_LUA_CLASS(vevedstudio::ArmatureDisplayData, "ccs.ArmatureDisplayData")
VEVED_LUA_CLASS(vevedstudio::ParticleDisplayData, "ccs.ParticleDisplayData")
VEVED_LUA_CLASS(vevedstudio::ArmatureData, "ccs.ArmatureData")
VEVED_LUA_CLASS(vevedstudio::AnimationData, "ccs.AnimationData")
VEVED_LUA_CLASS(vevedstudio::MovementData, "ccs.MovementData")
VEVED_LUA_CLASS(vevedstudio::MovementBoneData, "ccs.MovementBoneData")
VEVED_LUA_CLASS(vevedstudio::TextureData, "ccs.TextureData")
VEVED_LUA_CLASS(vevedstudio::ContourData, "ccs.ContourData")
VEVED_LUA_CLASS(vevedstudio::Armature, "ccs.Armature")
VEVED_LUA_CLASS(vevedstudio::ArmatureAnimation, "ccs.ArmatureAnimation")
VEVED_LUA_CLASS(vevedstudio::Bone, "ccs.Bone")
VEVED_LUA_CLASS(vevedstudio::BatchNode, "ccs.BatchNode")
VEVED_LUA_CLASS(vevedstudio::Skin, "ccs.Skin")
VEVED_LUA_CLASS(vevedstudio::Tween, "ccs.Tween")
VEVED_LUA_CLASS(vevedstudio::DisplayManager, "ccs.DisplayManager")
// No registrar declares it: only nil passes, a detector pushes nil.
VEVED_LUA_CLASS(vevedstudio::ColliderDetector, "ccs.ColliderDetector")

namespace veved2d {
namespace luaarmature {

// The data classes.
extern const binder::ClassTable kArmatureDataManagerClass;
extern const binder::ClassTable kBaseDataClass;
extern const binder::ClassTable kBoneDataClass;
extern const binder::ClassTable kFrameDataClass;
extern const binder::ClassTable kDisplayDataClass;
extern const binder::ClassTable kSpriteDisplayDataClass;
extern const binder::ClassTable kArmatureDisplayDataClass;
extern const binder::ClassTable kParticleDisplayDataClass;
extern const binder::ClassTable kArmatureDataClass;
extern const binder::ClassTable kAnimationDataClass;
extern const binder::ClassTable kMovementDataClass;
extern const binder::ClassTable kMovementBoneDataClass;
extern const binder::ClassTable kTextureDataClass;
extern const binder::ClassTable kContourDataClass;

// The runtime classes.
extern const binder::ClassTable kArmatureClass;
extern const binder::ClassTable kArmatureAnimationClass;
extern const binder::ClassTable kBoneClass;
extern const binder::ClassTable kBatchNodeClass;
extern const binder::ClassTable kSkinClass;
extern const binder::ClassTable kTweenClass;
extern const binder::ClassTable kDisplayManagerClass;

// A string-keyed engine map as a result: a table of the entries whose
// object has a registered Lua class, keyed by their id.
template <class T>
struct MapResult {
    const Map<std::string, T*>* map;
};

} // namespace luaarmature

namespace binder {
template <class T>
struct Push<luaarmature::MapResult<T>> {
    static void push(lua_State* L, const luaarmature::MapResult<T>& v)
    {
        lua_newtable(L);
        for (const auto& entry : *v.map) {
            T* object = entry.second;
            if (!object)
                continue;
            const char* type = luaconv_lookup_lua_type(typeid(*object).name());
            if (!type)
                continue;
            lua_pushstring(L, entry.first.c_str());
            toluafixPushRefObject(L, static_cast<int>(object->_ID), &object->_luaID, object, type);
            lua_rawset(L, -3);
        }
    }
};
} // namespace binder

} // namespace veved2d
