#pragma once

// The classes of the "ccs" module and of the scene loader
// (cc.CSLoader, in "cc") in registration
// order (each after its Lua base). X(Class) is a registered class, whose
// class table kStudio_<Class> is defined with its rows in its class group's
// file under generated/; LATER(Class) is one still to come (no Lua class yet).
//
// A class issue enters its classes by turning their LATER(...) into X(...) at
// their place here and defining, in its own file,
//   const binder::ClassTable kStudio_<Class> = binder::classTable<T>("<Lua base>", kRows);
// (with VEVED_LUA_CLASS(T, "<Lua name>") visible to every user of T).

#include "scripting/lua-bindings/binder/Binder.h"

#define VEVED_STUDIO_CLASSES(X, LATER) \
    X(Frame) \
    X(PlayableFrame) \
    X(ActionTimelineNode) \
    X(ActionFrame) \
    X(ActionRotationFrame) \
    X(BlendFuncFrame) \
    X(BoneNode) \
    X(SkeletonNode) \
    X(ScaleFrame) \
    X(Tween) \
    X(ContourData) \
    X(ActionTimeline) \
    X(InnerActionFrame) \
    X(ActionTimelineData) \
    X(DisplayData) \
    X(ArmatureDisplayData) \
    X(MovementData) \
    X(ArmatureDataManager) \
    X(ColorFrame) \
    X(BatchNode) \
    X(BaseData) \
    X(FrameData) \
    X(Timeline) \
    X(ComController) \
    X(BoneData) \
    X(ComRender) \
    X(SkewFrame) \
    X(RotationSkewFrame) \
    X(ParticleDisplayData) \
    X(ActionFadeFrame) \
    X(VisibleFrame) \
    X(PositionFrame) \
    X(RotationFrame) \
    X(ArmatureData) \
    X(ActionObject) \
    X(Skin) \
    X(MovementBoneData) \
    X(EventFrame) \
    X(DisplayManager) \
    X(GUIReader) \
    X(ArmatureAnimation) \
    X(Armature) \
    X(SpriteDisplayData) \
    X(ActionManagerEx) \
    X(Bone) \
    X(ZOrderFrame) \
    X(ActionTintFrame) \
    X(TextureData) \
    X(ActionMoveFrame) \
    X(SceneReader) \
    X(ActionTimelineCache) \
    X(AlphaFrame) \
    X(ComAudio) \
    X(ComExtensionData) \
    X(AnimationData) \
    X(AnchorPointFrame) \
    X(ActionScaleFrame) \
    X(TextureFrame) \
    X(ComAttribute)
#define VEVED_CSLOADER_CLASSES(X, LATER) \
    X(CSLoader)

namespace veved2d {

#define VEVED_STUDIO_DECLARE(Class) extern const binder::ClassTable kStudio_##Class;
#define VEVED_STUDIO_NOTHING(Class)
VEVED_STUDIO_CLASSES(VEVED_STUDIO_DECLARE, VEVED_STUDIO_NOTHING)
VEVED_CSLOADER_CLASSES(VEVED_STUDIO_DECLARE, VEVED_STUDIO_NOTHING)
#undef VEVED_STUDIO_DECLARE
#undef VEVED_STUDIO_NOTHING

} // namespace veved2d
