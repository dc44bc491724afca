// The skeleton nodes. The runtime's types without a Lua form (atlas,
// track entry, animation, skeleton, vertex effect, listeners) never
// convert from Lua; results of them give nil. The skeleton data is
// its own class with no functions, accepted back only by
// createWithAtlasData.

#include "scripting/lua-bindings/modules/sp/SpineModule.h"

#include "scripting/lua-bindings/modules/sp/SpineRows.h"

namespace veved2d {

namespace luaspine {

const ClassTable* const kClassList[] = {&kSp_SkeletonRenderer, &kSp_SkeletonAnimation, &kSp_SkeletonData};

} // namespace luaspine

const binder::ModuleTable kSpineModule = {"sp", "lua_veved2er_spine_", luaspine::kClassList, 3};

int lua_register_class_spine_SkeletonRenderer(lua_State* L)
{
    return binder::registerClass(L, kSpineModule, luaspine::kSp_SkeletonRenderer);
}

int lua_register_class_spine_SkeletonAnimation(lua_State* L)
{
    return binder::registerClass(L, kSpineModule, luaspine::kSp_SkeletonAnimation);
}

int lua_register_all_spine(lua_State* L)
{
    return binder::registerModule(L, kSpineModule);
}

} // namespace veved2d
