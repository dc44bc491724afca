// The skeleton node of the "ccs" module and its named skin groups.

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

// Binds the skeleton node to Lua: its constructor, bone lookups and skin changes. changeSkins
// carries two overloads under one Lua name, one taking a single string and one a map of strings to
// strings, so the cast in each alternative picks the C++ function. addSkinGroup takes a name and
// such a map.
constexpr Row kSkeletonNodeRows[] = {
    constructor<SN, New<>>(),
    method<SN, Member<&SN::getBoneNode, Str>>("getBoneNode"),
    method<SN, Member<overload<void(const std::string&)>(&SN::changeSkins), Str>,
           Member<overload<void(const std::map<std::string, std::string>&)>(&SN::changeSkins), StringMapT>>(
        "changeSkins"),
    method<SN, Member<&SN::addSkinGroup, Str, StringMapT>>("addSkinGroup"),
    method<SN, Member<&SN::getAllSubBonesMap>>("getAllSubBonesMap"),
    function<SN, Static<&SN::create>>("create"),
};

} // namespace

// With ccs.BoneNode as base, a skeleton is also a bone to scripts.
const binder::ClassTable kStudio_SkeletonNode = binder::classTable<SN>("ccs.BoneNode", kSkeletonNodeRows);

} // namespace veved2d
