#pragma once

// Lua names of the armature classes of the "ccs" module: the data manager
// and data classes, the armature, its animation, bones, tweens, display
// managers, skins and the batch node. Their class tables (kStudio_<Class>)
// are entered in the studio catalogue.

#include "scripting/lua-bindings/binder/Binder.h"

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
