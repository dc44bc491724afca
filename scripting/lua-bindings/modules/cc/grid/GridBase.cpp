/*
 * Describes to Lua the grid base class and its two concrete 3D grids, plain and tiled. The base
 * rows carry the shared state and the drawing steps; the derived rows add construction and their
 * own create, and both derived tables name "cc.GridBase" as parent to reach the rest. Where a C++
 * name has several signatures, one row lists them all, each with its own argument types.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/grid/GridBase.h"

namespace veved2d {

namespace lua_cc_grid_actions {

using namespace binder;
using Tex = Obj<Texture2D>;

using GB = GridBase;
// Overloaded functions share one row, and each cast selects the signature that the argument types
// after it must match in number and order. The forms of initWithSize take 2, 1, 3 and 4 arguments,
// so the count alone tells them apart: a size, a texture and a boolean make three and fit only the
// third form. create has just two forms here, with one argument and with three, so a rectangle
// cannot be passed to it.
const Row kGridBaseRows[] = {
    method<GB, Member<&GB::setGridSize, SizeT>>("setGridSize"),
    method<GB, Member<&GB::setGridRect, RectT>>("setGridRect"),
    method<GB, Member<&GB::afterBlit>>("afterBlit"),
    method<GB, Member<&GB::getGridRect>>("getGridRect"),
    method<GB, Member<&GB::afterDraw, Obj<Node>>>("afterDraw"),
    method<GB, Member<&GB::beforeDraw>>("beforeDraw"),
    method<GB, Member<&GB::calculateVertexPoints>>("calculateVertexPoints"),
    method<GB, Member<&GB::isTextureFlipped>>("isTextureFlipped"),
    method<GB, Member<&GB::getGridSize>>("getGridSize"),
    method<GB, Member<&GB::getStep>>("getStep"),
    method<GB, Member<&GB::set2DProjection>>("set2DProjection"),
    method<GB, Member<&GB::setStep, Vec2T>>("setStep"),
    method<GB, Member<&GB::setTextureFlipped, Bool>>("setTextureFlipped"),
    method<GB, Member<&GB::blit>>("blit"),
    method<GB, Member<&GB::setActive, Bool>>("setActive"),
    method<GB, Member<&GB::getReuseGrid>>("getReuseGrid"),
    method<GB,
           Member<overload<bool(const Size&, const Rect&)>(&GB::initWithSize), SizeT, RectT>,
           Member<overload<bool(const Size&)>(&GB::initWithSize), SizeT>,
           Member<overload<bool(const Size&, Texture2D*, bool)>(&GB::initWithSize), SizeT, Tex, Bool>,
           Member<overload<bool(const Size&, Texture2D*, bool, const Rect&)>(&GB::initWithSize), SizeT, Tex, Bool,
                  RectT>>("initWithSize"),
    method<GB, Member<&GB::beforeBlit>>("beforeBlit"),
    method<GB, Member<&GB::setReuseGrid, Int>>("setReuseGrid"),
    method<GB, Member<&GB::isActive>>("isActive"),
    method<GB, Member<&GB::reuse>>("reuse"),
    function<GB, Static<overload<GB*(const Size&)>(&GB::create), SizeT>,
             Static<overload<GB*(const Size&, Texture2D*, bool)>(&GB::create), SizeT, Tex, Bool>>("create"),
};

using G3 = Grid3D;
// Unlike the base's create, this one also has forms that take a rectangle, and the casts return
// Grid3D rather than GridBase. The four forms again differ in their argument count.
const Row kGrid3DRows[] = {
    constructor<G3, New<>>(),
    method<G3, Member<&G3::getNeedDepthTestForBlit>>("getNeedDepthTestForBlit"),
    method<G3, Member<&G3::setNeedDepthTestForBlit, Bool>>("setNeedDepthTestForBlit"),
    function<G3, Static<overload<G3*(const Size&, const Rect&)>(&G3::create), SizeT, RectT>,
             Static<overload<G3*(const Size&)>(&G3::create), SizeT>,
             Static<overload<G3*(const Size&, Texture2D*, bool)>(&G3::create), SizeT, Tex, Bool>,
             Static<overload<G3*(const Size&, Texture2D*, bool, const Rect&)>(&G3::create), SizeT, Tex, Bool,
                    RectT>>("create"),
};

} // namespace lua_cc_grid_actions

namespace lua_cc_grid_effects {

using namespace binder;

using TG = TiledGrid3D;

// The texture type is written out because the Tex alias belongs to the other namespace and is not
// visible in this one. The forms match those of Grid3D's create.
const Row kTiledGrid3DRows[] = {
    constructor<TG, New<>>(),
    function<TG, Static<overload<TG*(const Size&, const Rect&)>(&TG::create), SizeT, RectT>,
             Static<overload<TG*(const Size&)>(&TG::create), SizeT>,
             Static<overload<TG*(const Size&, Texture2D*, bool)>(&TG::create), SizeT, Obj<Texture2D>, Bool>,
             Static<overload<TG*(const Size&, Texture2D*, bool, const Rect&)>(&TG::create), SizeT, Obj<Texture2D>,
                    Bool, RectT>>("create")
        .expecting(4),
};

} // namespace lua_cc_grid_effects

// The parent is the reference-counted base, not a node class, so a grid gets no node methods in
// Lua.
const binder::ClassTable kCc_GridBase = binder::classTable<GridBase>("cc.Ref", lua_cc_grid_actions::kGridBaseRows);
const binder::ClassTable kCc_Grid3D = binder::classTable<Grid3D>("cc.GridBase", lua_cc_grid_actions::kGrid3DRows);
// The tiled grid's parent is the grid base, not Grid3D, so the depth test rows of Grid3D do not
// reach it.
const binder::ClassTable kCc_TiledGrid3D = binder::classTable<TiledGrid3D>("cc.GridBase", lua_cc_grid_effects::kTiledGrid3DRows);

} // namespace veved2d
