// cc.ParallaxNode: children that move by a ratio of the node's movement.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/nodes/ParallaxNode.h"

namespace veved2d {

namespace luacc_parallaxnode {
using namespace binder;
using P = ParallaxNode;

// addChild is bound in its four-argument form alone, so a script passes the node, an integer and
// two Vec2 values on each call. The overload cast picks that signature out of the engine's set.
const Row kParallaxNodeRows[] = {
    constructor<P, New<>>(),
    method<P, Member<overload<void(Node*, int, const Vec2&, const Vec2&)>(&P::addChild), Obj<Node>, Int, Vec2T,
                     Vec2T>>("addChild"),
    function<P, Static<&P::create>>("create"),
    method<P, Member<&P::removeAllChildrenWithCleanup, Bool>>("removeAllChildrenWithCleanup"),
};
} // namespace luacc_parallaxnode

// A new script method needs a row in the array above; this table just ties those rows to the C++
// type.
const binder::ClassTable kCc_ParallaxNode =
    binder::classTable<ParallaxNode>("cc.Node", luacc_parallaxnode::kParallaxNodeRows);

} // namespace veved2d
