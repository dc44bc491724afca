// cc.PolygonInfo.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/platform/image/Image.h"
#include "engine/scene2d/sprites/PolygonInfo.h"
#include "engine/scene2d/drawing/RenderTexture.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

namespace veved2d {

namespace lua_cc_polygon_info {

using namespace binder;

using PI = PolygonInfo;

// setQuad, setQuads and setTriangles take arrays that have no Lua form.
const Row kPolygonInfoRows[] = {
    constructor<PI, New<>>(),
    method<PI, Member<&PI::getArea>>("getArea"),
    method<PI, Member<&PI::getFilename>>("getFilename"),
    method<PI, Member<&PI::getRect>>("getRect"),
    method<PI, Member<&PI::getTrianglesCount>>("getTrianglesCount"),
    method<PI, Member<&PI::getVertCount>>("getVertCount"),
    method<PI, Member<&PI::setFilename, Str>>("setFilename"),
    method<PI, Member<&PI::setQuad, NoLuaForm<PosColorTexQuad*>>>("setQuad"),
    method<PI, Member<&PI::setQuads, NoLuaForm<PosColorTexQuad*>, Int>>("setQuads"),
    method<PI, Member<&PI::setRect, RectT>>("setRect"),
    method<PI, Member<&PI::setTriangles, NoLuaForm<const TrianglesCommand::Triangles&>>>("setTriangles"),
};

} // namespace lua_cc_polygon_info

const binder::ClassTable kCc_PolygonInfo = binder::classTable<PolygonInfo>("", lua_cc_polygon_info::kPolygonInfoRows);

} // namespace veved2d
