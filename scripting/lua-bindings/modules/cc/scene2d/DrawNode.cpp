/*
 * Exposes DrawNode to Lua: the shape calls, the line width, blend and isolation settings, and the
 * drawing callbacks. Each row converts its arguments and calls the engine member itself, with no
 * helper functions. Where C++ overloads a shape call, one Lua name holds both forms, and the
 * arguments given by the script decide between them.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/drawing/DrawNode.h"

namespace veved2d {

namespace lua_cc_drawnode {

using namespace binder;
using DN = DrawNode;

// The overloaded shapes differ in argument count: drawRect takes 3 or 5, drawSolidCircle 5 or 7,
// drawCircle 6 or 8. In both circle calls the longer form adds two floats just before the colour,
// so the colour stays last. A new form should keep the counts distinct. create() without a width
// passes 2 from this row, while the constructor without arguments leaves the width to the C++
// class, so changing one default does not change the other.
const Row kDrawNodeRows[] = {
    constructor<DN, New<>, New<Float>>(),
    method<DN, Member<&DN::drawLine, Vec2T, Vec2T, Color4FT>>("drawLine"),
    method<DN, Member<&DN::setIsolated, Bool>>("setIsolated"),
    method<DN,
           Member<overload<void(const Vec2&, const Vec2&, const Vec2&, const Vec2&, const Color4F&)>(&DN::drawRect),
                  Vec2T, Vec2T, Vec2T, Vec2T, Color4FT>,
           Member<overload<void(const Vec2&, const Vec2&, const Color4F&)>(&DN::drawRect), Vec2T, Vec2T, Color4FT>>(
        "drawRect"),
    method<DN,
           Member<overload<void(const Vec2&, float, float, unsigned int, const Color4F&)>(&DN::drawSolidCircle),
                  Vec2T, Float, Float, UInt, Color4FT>,
           Member<overload<void(const Vec2&, float, float, unsigned int, float, float, const Color4F&)>(
                      &DN::drawSolidCircle),
                  Vec2T, Float, Float, UInt, Float, Float, Color4FT>>("drawSolidCircle"),
    method<DN, Member<&DN::setLineWidth, Float>>("setLineWidth"),
    method<DN, Member<&DN::onDrawGLPoint, Mat4T, UInt>>("onDrawGLPoint"),
    method<DN, Member<&DN::drawDot, Vec2T, Float, Color4FT>>("drawDot"),
    method<DN, Member<&DN::drawSegment, Vec2T, Vec2T, Float, Color4FT>>("drawSegment"),
    method<DN, Member<&DN::getBlendFunc>>("getBlendFunc"),
    method<DN, Member<&DN::onDraw, Mat4T, UInt>>("onDraw"),
    method<DN,
           Member<overload<void(const Vec2&, float, float, unsigned int, bool, const Color4F&)>(&DN::drawCircle),
                  Vec2T, Float, Float, UInt, Bool, Color4FT>,
           Member<overload<void(const Vec2&, float, float, unsigned int, bool, float, float, const Color4F&)>(
                      &DN::drawCircle),
                  Vec2T, Float, Float, UInt, Bool, Float, Float, Color4FT>>("drawCircle"),
    method<DN, Member<&DN::drawQuadBezier, Vec2T, Vec2T, Vec2T, UInt, Color4FT>>("drawQuadBezier"),
    method<DN, Member<&DN::onDrawGLLine, Mat4T, UInt>>("onDrawGLLine"),
    method<DN, Member<&DN::drawTriangle, Vec2T, Vec2T, Vec2T, Color4FT>>("drawTriangle"),
    method<DN, Member<&DN::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<DN, Member<&DN::clear>>("clear"),
    method<DN, Member<&DN::drawSolidRect, Vec2T, Vec2T, Color4FT>>("drawSolidRect"),
    method<DN, Member<&DN::getLineWidth>>("getLineWidth"),
    method<DN, Member<&DN::drawPoint, Vec2T, Float, Color4FT>>("drawPoint"),
    method<DN, Member<&DN::isIsolated>>("isIsolated"),
    method<DN, Member<&DN::drawCubicBezier, Vec2T, Vec2T, Vec2T, Vec2T, UInt, Color4FT>>("drawCubicBezier"),
    function<DN, Static<&DN::create, Opt<Float, 2>>>("create"),
};

} // namespace lua_cc_drawnode

// The parent is cc.Node. The rows must stay defined above this line, since the table is built from
// them.
const binder::ClassTable kCc_DrawNode = binder::classTable<DrawNode>("cc.Node", lua_cc_drawnode::kDrawNodeRows);

} // namespace veved2d
