/*
 * Binds the Terrain node to Lua: height map, detail, light and alpha map settings, level of detail
 * distances and height queries. These rows cover what converts through ordinary argument kinds.
 * The terrain description table has its own conversion, luaconv_to_terrain_data, and further
 * methods are added by hand through lua_extend_3d_Terrain.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

namespace veved2d {

namespace lua3d {

// ---- Terrain ----

using Te = Terrain;
// setDetailMap and initWithTerrainData go through never, whose VoidPtr argument stands for a
// record with no Lua form, so calling these rows raises an error and leaves the terrain untouched.
// They use Func, not Member, since never is a free function that takes the object as its first
// parameter.
const Row kTerrainRows[] = {
    constructor<Te, New<>>(),
    method<Te, Member<&Te::initHeightMap, Str>>("initHeightMap"),
    method<Te, Member<&Te::setMaxDetailMapAmount, Int>>("setMaxDetailMapAmount"),
    method<Te, Member<&Te::setDrawWire, Bool>>("setDrawWire"),
    method<Te, Member<&Te::getHeightData>>("getHeightData"),
    method<Te, Func<&never<Te, unsigned int, void*>, UInt, VoidPtr>>("setDetailMap"),
    method<Te, Member<&Te::resetHeightMap, Str>>("resetHeightMap"),
    method<Te, Member<&Te::setLightDir, Vec3T>>("setLightDir"),
    method<Te, Member<&Te::setAlphaMap, NeedObj<Texture2D>>>("setAlphaMap"),
    method<Te, Member<&Te::setSkirtHeightRatio, Float>>("setSkirtHeightRatio"),
    method<Te, Member<&Te::convertToTerrainSpace, Vec2T>>("convertToTerrainSpace"),
    method<Te, Member<&Te::initTextures>>("initTextures"),
    method<Te, Member<&Te::initProperties>>("initProperties"),
    method<Te, Func<&never<Te, void*, int>, VoidPtr, Int>>("initWithTerrainData"),
    method<Te, Member<&Te::setLODDistance, Float, Float, Float>>("setLODDistance"),
    method<Te, Member<&Te::getTerrainSize>>("getTerrainSize"),
    method<Te, Member<&Te::getNormal, Int, Int>>("getNormal"),
    method<Te, Member<&Te::reload>>("reload"),
    method<Te, Member<&Te::getImageHeight, Int, Int>>("getImageHeight"),
    method<Te, Member<&Te::setLightMap, Str>>("setLightMap"),
    method<Te, Member<&Te::setIsEnableFrustumCull, Bool>>("setIsEnableFrustumCull"),
    method<Te, Member<&Te::getMinHeight>>("getMinHeight"),
    method<Te, Member<&Te::getMaxHeight>>("getMaxHeight"),
};

const ClassTable kCc_Terrain = classTable<Te>("cc.Node", kTerrainRows);

} // namespace lua3d

} // namespace veved2d
