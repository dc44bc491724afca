/*
 * Binds Skeleton3D to Lua by pairing each script name with a member pointer and the kinds its
 * arguments are read as. The module picks up the finished class table by address through kClasses.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

namespace veved2d {

namespace lua3d {

// ---- Skeleton3D ----

using Sk = Skeleton3D;
// The two index lookups read different kinds: getRootBone a signed int, getBoneByIndex an unsigned
// one. addBone and getBoneIndex take a Bone3D object, not a name.
const Row kSkeleton3DRows[] = {
    constructor<Sk, New<>>(),
    method<Sk, Member<&Sk::removeAllBones>>("removeAllBones"),
    method<Sk, Member<&Sk::addBone, NeedObj<Bone3D>>>("addBone"),
    method<Sk, Member<&Sk::getBoneByName, Str>>("getBoneByName"),
    method<Sk, Member<&Sk::getRootBone, Int>>("getRootBone"),
    method<Sk, Member<&Sk::updateBoneMatrix>>("updateBoneMatrix"),
    method<Sk, Member<&Sk::getBoneByIndex, UInt>>("getBoneByIndex"),
    method<Sk, Member<&Sk::getRootCount>>("getRootCount"),
    method<Sk, Member<&Sk::getBoneIndex, NeedObj<Bone3D>>>("getBoneIndex"),
    method<Sk, Member<&Sk::getBoneCount>>("getBoneCount"),
};

const ClassTable kCc_Skeleton3D = classTable<Sk>("cc.Ref", kSkeleton3DRows);

} // namespace lua3d

} // namespace veved2d
