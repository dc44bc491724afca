#pragma once

// The timeline clip record as a binding kind: the clip table
// {name, startIndex, endIndex} read as an argument and pushed as a result.

#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

namespace veved2d {
namespace binder {

using AnimationInfoT = TableKind<vevedstudio::timeline::AnimationInfo, luaconv_to_animation_info>;
VEVED_BINDER_PUSH(vevedstudio::timeline::AnimationInfo, luaconv_push_animation_info)

} // namespace binder
} // namespace veved2d
