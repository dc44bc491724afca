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
    LATER(Frame) \
    LATER(PlayableFrame) \
    LATER(ActionTimelineNode) \
    LATER(ActionFrame) \
    LATER(ActionRotationFrame) \
    LATER(BlendFuncFrame) \
    LATER(BoneNode) \
    LATER(SkeletonNode) \
    LATER(ScaleFrame) \
    LATER(Tween) \
    LATER(ContourData) \
    LATER(ActionTimeline) \
    LATER(InnerActionFrame) \
    LATER(ActionTimelineData) \
    LATER(DisplayData) \
    LATER(ArmatureDisplayData) \
    LATER(MovementData) \
    LATER(ArmatureDataManager) \
    LATER(ColorFrame) \
    LATER(BatchNode) \
    LATER(BaseData) \
    LATER(FrameData) \
    LATER(Timeline) \
    LATER(ComController) \
    LATER(BoneData) \
    LATER(ComRender) \
    LATER(SkewFrame) \
    LATER(RotationSkewFrame) \
    LATER(ParticleDisplayData) \
    LATER(ActionFadeFrame) \
    LATER(VisibleFrame) \
    LATER(PositionFrame) \
    LATER(RotationFrame) \
    LATER(ArmatureData) \
    LATER(ActionObject) \
    LATER(Skin) \
    LATER(MovementBoneData) \
    LATER(EventFrame) \
    LATER(DisplayManager) \
    LATER(GUIReader) \
    LATER(ArmatureAnimation) \
    LATER(Armature) \
    LATER(SpriteDisplayData) \
    LATER(ActionManagerEx) \
    LATER(Bone) \
    LATER(ZOrderFrame) \
    LATER(ActionTintFrame) \
    LATER(TextureData) \
    LATER(ActionMoveFrame) \
    LATER(SceneReader) \
    LATER(ActionTimelineCache) \
    LATER(AlphaFrame) \
    LATER(ComAudio) \
    LATER(ComExtensionData) \
    LATER(AnimationData) \
    LATER(AnchorPointFrame) \
    LATER(ActionScaleFrame) \
    LATER(TextureFrame) \
    LATER(ComAttribute)
#define VEVED_CSLOADER_CLASSES(X, LATER) \
    LATER(CSLoader)

namespace veved2d {

#define VEVED_STUDIO_DECLARE(Class) extern const binder::ClassTable kStudio_##Class;
#define VEVED_STUDIO_NOTHING(Class)
VEVED_STUDIO_CLASSES(VEVED_STUDIO_DECLARE, VEVED_STUDIO_NOTHING)
VEVED_CSLOADER_CLASSES(VEVED_STUDIO_DECLARE, VEVED_STUDIO_NOTHING)
#undef VEVED_STUDIO_DECLARE
#undef VEVED_STUDIO_NOTHING

} // namespace veved2d
