// The bone node of the "ccs" module: skins, child bones and the bone debug
// drawing.

#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/ccs/Catalogue.h"
#include "scripting/lua-bindings/modules/ccs/Classes.h"

#include "engine/editor-support/studio/timeline/BoneNode.h"
#include "engine/editor-support/studio/timeline/SkeletonNode.h"

namespace veved2d {

namespace {

using namespace binder;
using BN = vevedstudio::timeline::BoneNode;
using SN = vevedstudio::timeline::SkeletonNode;

// The blend function rows name BlendProtocol's members, which apply to a BN as one of its bases.
// The signatures given for getChildBones and getSkins have no const, so they choose the overloads
// returning a mutable reference. In displaySkin the first argument decides: ("hat", true) goes to
// the string form, (node, true) to the Node form. In addSkin the count decides: (node, true) uses
// the two-argument form and (node, true, false) the three-argument one. In the same way create(50)
// passes an int and create() nothing.
constexpr Row kBoneNodeRows[] = {
    constructor<BN, New<>>(),
    method<BN, Member<&BN::getDebugDrawWidth>>("getDebugDrawWidth"),
    method<BN, Member<overload<Vector<BN*>&()>(&BN::getChildBones)>>("getChildBones"),
    method<BN, Member<&BlendProtocol::getBlendFunc>>("getBlendFunc"),
    method<BN, Member<&BN::getAllSubBones>>("getAllSubBones"),
    method<BN, Member<&BlendProtocol::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<BN, Member<&BN::setDebugDrawEnabled, Bool>>("setDebugDrawEnabled"),
    method<BN, Member<&BN::getVisibleSkinsRect>>("getVisibleSkinsRect"),
    method<BN, Member<&BN::getAllSubSkins>>("getAllSubSkins"),
    method<BN, Member<overload<void(const std::string&, bool)>(&BN::displaySkin), Str, Bool>,
           Member<overload<void(Node*, bool)>(&BN::displaySkin), Obj<Node>, Bool>>("displaySkin"),
    method<BN, Member<&BN::isDebugDrawEnabled>>("isDebugDrawEnabled"),
    method<BN, Member<overload<void(Node*, bool, bool)>(&BN::addSkin), Obj<Node>, Bool, Bool>,
           Member<overload<void(Node*, bool)>(&BN::addSkin), Obj<Node>, Bool>>("addSkin"),
    method<BN, Member<&BN::getRootSkeletonNode>>("getRootSkeletonNode"),
    method<BN, Member<&BN::setDebugDrawLength, Float>>("setDebugDrawLength"),
    method<BN, Member<overload<Vector<Node*>&()>(&BN::getSkins)>>("getSkins"),
    method<BN, Member<&BN::getVisibleSkins>>("getVisibleSkins"),
    method<BN, Member<&BN::setDebugDrawWidth, Float>>("setDebugDrawWidth"),
    method<BN, Member<&BN::getDebugDrawLength>>("getDebugDrawLength"),
    method<BN, Member<&BN::setDebugDrawColor, Color4FT>>("setDebugDrawColor"),
    method<BN, Member<&BN::getDebugDrawColor>>("getDebugDrawColor"),
    function<BN, Static<overload<BN*(int)>(&BN::create), Int>, Static<overload<BN*()>(&BN::create)>>("create"),
};

} // namespace

// SkeletonNode and other classes may name a Lua base by string, so the name ccs.BoneNode set in
// Classes.h must stay in step with such uses.
const binder::ClassTable kStudio_BoneNode = binder::classTable<BN>("cc.Node", kBoneNodeRows);

} // namespace veved2d
