// The data classes of the armature files. `create` is each class's own
// (some run init and yield nil on failure).

#include "scripting/lua-bindings/modules/ccs/ArmatureClasses.h"
#include "scripting/lua-bindings/modules/ccs/Catalogue.h"

#include "engine/editor-support/studio/armature/ArmatureDatas.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

namespace veved2d {

namespace {

using namespace binder;
using namespace vevedstudio;

// The colour is read through Color4BT, so the table a script passes describes four channels,
// unlike the three of the tint frame.
constexpr Row kBaseDataRows[] = {
    constructor<BaseData, New<>>(),
    method<BaseData, Member<&BaseData::getColor>>("getColor"),
    method<BaseData, Member<&BaseData::setColor, Color4BT>>("setColor"),
    function<BaseData, Static<&BaseData::create>>("create"),
};

// Display data is added as an object and read back by number. The row passes that number on
// without shifting it from Lua's habit of counting from 1.
constexpr Row kBoneDataRows[] = {
    constructor<BoneData, New<>>(),
    method<BoneData, Member<&BoneData::getDisplayData, Int>>("getDisplayData"),
    method<BoneData, Member<&BoneData::init>>("init"),
    method<BoneData, Member<&BoneData::addDisplayData, NeedObj<DisplayData>>>("addDisplayData"),
    function<BoneData, Static<&BoneData::create>>("create"),
};

// copy is declared on BaseData, so the argument is checked against that class and not against
// FrameData.
constexpr Row kFrameDataRows[] = {
    constructor<FrameData, New<>>(),
    method<FrameData, Member<&FrameData::copy, NeedObj<BaseData>>>("copy"),
    function<FrameData, Static<&FrameData::create>>("create"),
};

// changeDisplayToTexture is a static function: a script calls it on the class with a string and
// needs no DisplayData object.
constexpr Row kDisplayDataRows[] = {
    constructor<DisplayData, New<>>(),
    method<DisplayData, Member<&DisplayData::copy, NeedObj<DisplayData>>>("copy"),
    function<DisplayData, Static<&DisplayData::changeDisplayToTexture, Str>>("changeDisplayToTexture"),
    function<DisplayData, Static<&DisplayData::create>>("create"),
};

// copy has its own row here, bound to this class's member, yet the argument type stays the general
// DisplayData.
constexpr Row kSpriteDisplayDataRows[] = {
    constructor<SpriteDisplayData, New<>>(),
    method<SpriteDisplayData, Member<&SpriteDisplayData::copy, NeedObj<DisplayData>>>("copy"),
    function<SpriteDisplayData, Static<&SpriteDisplayData::create>>("create"),
};

// Has no copy row of its own; scripts reach the one of "ccs.DisplayData", named as base below.
constexpr Row kArmatureDisplayDataRows[] = {
    constructor<ArmatureDisplayData, New<>>(),
    function<ArmatureDisplayData, Static<&ArmatureDisplayData::create>>("create"),
};

// Like the armature display, it adds only ways to make an object and leaves copy to its base.
constexpr Row kParticleDisplayDataRows[] = {
    constructor<ParticleDisplayData, New<>>(),
    function<ParticleDisplayData, Static<&ParticleDisplayData::create>>("create"),
};

// Bones are added without a separate key but fetched by name, so the name has to come from the
// bone data itself.
constexpr Row kArmatureDataRows[] = {
    constructor<ArmatureData, New<>>(),
    method<ArmatureData, Member<&ArmatureData::addBoneData, NeedObj<BoneData>>>("addBoneData"),
    method<ArmatureData, Member<&ArmatureData::init>>("init"),
    method<ArmatureData, Member<&ArmatureData::getBoneData, Str>>("getBoneData"),
    function<ArmatureData, Static<&ArmatureData::create>>("create"),
};

// getMovement takes a name, so the number from getMovementCount is a size and not a key for
// walking through the movements.
constexpr Row kAnimationDataRows[] = {
    constructor<AnimationData, New<>>(),
    method<AnimationData, Member<&AnimationData::getMovement, Str>>("getMovement"),
    method<AnimationData, Member<&AnimationData::getMovementCount>>("getMovementCount"),
    method<AnimationData, Member<&AnimationData::addMovement, NeedObj<MovementData>>>("addMovement"),
    function<AnimationData, Static<&AnimationData::create>>("create"),
};

// Same pattern one level down: each movement holds bone records that are fetched by name.
constexpr Row kMovementDataRows[] = {
    constructor<MovementData, New<>>(),
    method<MovementData, Member<&MovementData::getMovementBoneData, Str>>("getMovementBoneData"),
    method<MovementData, Member<&MovementData::addMovementBoneData, NeedObj<MovementBoneData>>>(
        "addMovementBoneData"),
    function<MovementData, Static<&MovementData::create>>("create"),
};

// Here the lookup changes from names to numbers: frames are fetched by Int, so the order in which
// they are added matters.
constexpr Row kMovementBoneDataRows[] = {
    constructor<MovementBoneData, New<>>(),
    method<MovementBoneData, Member<&MovementBoneData::init>>("init"),
    method<MovementBoneData, Member<&MovementBoneData::getFrameData, Int>>("getFrameData"),
    method<MovementBoneData, Member<&MovementBoneData::addFrameData, NeedObj<FrameData>>>("addFrameData"),
    function<MovementBoneData, Static<&MovementBoneData::create>>("create"),
};

// Contours are also fetched by number, as the frames are.
constexpr Row kTextureDataRows[] = {
    constructor<TextureData, New<>>(),
    method<TextureData, Member<&TextureData::getContourData, Int>>("getContourData"),
    method<TextureData, Member<&TextureData::init>>("init"),
    method<TextureData, Member<&TextureData::addContourData, NeedObj<ContourData>>>("addContourData"),
    function<TextureData, Static<&TextureData::create>>("create"),
};

// Vertices go in one point at a time through Vec2T, and no row reads them back.
constexpr Row kContourDataRows[] = {
    constructor<ContourData, New<>>(),
    method<ContourData, Member<&ContourData::init>>("init"),
    method<ContourData, Member<&ContourData::addVertex, Vec2T>>("addVertex"),
    function<ContourData, Static<&ContourData::create>>("create"),
};

} // namespace

// Root of the small colour-bearing family: bone and frame data name "ccs.BaseData" and so get
// getColor and setColor from these rows.
const ClassTable kStudio_BaseData = classTable<BaseData>("cc.Ref", kBaseDataRows);
const ClassTable kStudio_BoneData = classTable<BoneData>("ccs.BaseData", kBoneDataRows);
const ClassTable kStudio_FrameData = classTable<FrameData>("ccs.BaseData", kFrameDataRows);
// Second family root, used by the sprite, armature and particle displays. It rests on "cc.Ref" and
// not on "ccs.BaseData", so displays have no colour functions.
const ClassTable kStudio_DisplayData = classTable<DisplayData>("cc.Ref", kDisplayDataRows);
const ClassTable kStudio_SpriteDisplayData = classTable<SpriteDisplayData>("ccs.DisplayData", kSpriteDisplayDataRows);
const ClassTable kStudio_ArmatureDisplayData =
    classTable<ArmatureDisplayData>("ccs.DisplayData", kArmatureDisplayDataRows);
const ClassTable kStudio_ParticleDisplayData =
    classTable<ParticleDisplayData>("ccs.DisplayData", kParticleDisplayDataRows);
// This table and the five after it are containers directly on "cc.Ref". They refer to each other
// only through the objects passed to their add functions, not through inheritance.
const ClassTable kStudio_ArmatureData = classTable<ArmatureData>("cc.Ref", kArmatureDataRows);
const ClassTable kStudio_AnimationData = classTable<AnimationData>("cc.Ref", kAnimationDataRows);
const ClassTable kStudio_MovementData = classTable<MovementData>("cc.Ref", kMovementDataRows);
const ClassTable kStudio_MovementBoneData = classTable<MovementBoneData>("cc.Ref", kMovementBoneDataRows);
const ClassTable kStudio_TextureData = classTable<TextureData>("cc.Ref", kTextureDataRows);
const ClassTable kStudio_ContourData = classTable<ContourData>("cc.Ref", kContourDataRows);

} // namespace veved2d
