#include "scripting/lua-bindings/modules/sp/SpineRows.h"

namespace veved2d {

namespace luaspine {

// The skeleton data: no functions, accepted back only by createWithAtlasData.
const ClassTable kSp_SkeletonData = classTable<spine::SkeletonData>("cc.Ref");

} // namespace luaspine

} // namespace veved2d
