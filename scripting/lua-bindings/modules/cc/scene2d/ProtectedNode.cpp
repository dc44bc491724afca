// cc.ProtectedNode: a node with a second child list of its own.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/nodes/ProtectedNode.h"

namespace veved2d {

namespace luacc_protectednode {
using namespace binder;
using P = ProtectedNode;

// The three addProtectedChild forms differ in argument count (two, one and three), so the count
// alone tells them apart. The cleanup flag is optional and true by default when one child is
// removed: removeProtectedChild(child) acts as removeProtectedChild(child, true).
// removeAllProtectedChildrenWithCleanup has no such default and needs its flag.
const Row kProtectedNodeRows[] = {
    constructor<P, New<>>(),
    method<P, Member<overload<void(Node*, int)>(&P::addProtectedChild), Obj<Node>, Int>,
           Member<overload<void(Node*)>(&P::addProtectedChild), Obj<Node>>,
           Member<overload<void(Node*, int, int)>(&P::addProtectedChild), Obj<Node>, Int, Int>>("addProtectedChild"),
    function<P, Static<&P::create>>("create"),
    method<P, Member<&P::disableCascadeColor>>("disableCascadeColor"),
    method<P, Member<&P::disableCascadeOpacity>>("disableCascadeOpacity"),
    method<P, Member<&P::getProtectedChildByTag, Int>>("getProtectedChildByTag"),
    method<P, Member<&P::removeAllProtectedChildren>>("removeAllProtectedChildren"),
    method<P, Member<&P::removeAllProtectedChildrenWithCleanup, Bool>>("removeAllProtectedChildrenWithCleanup"),
    method<P, Member<&P::removeProtectedChild, Obj<Node>, Opt<Bool, true>>>("removeProtectedChild"),
    method<P, Member<&P::removeProtectedChildByTag, Int, Opt<Bool, true>>>("removeProtectedChildByTag"),
    method<P, Member<&P::reorderProtectedChild, Obj<Node>, Int>>("reorderProtectedChild"),
    method<P, Member<&P::sortAllProtectedChildren>>("sortAllProtectedChildren"),
};
} // namespace luacc_protectednode

// Only the protected list is covered by these rows. Ordinary children are a separate matter of
// cc.Node, so a method added for one list does not appear for the other.
const binder::ClassTable kCc_ProtectedNode =
    binder::classTable<ProtectedNode>("cc.Node", luacc_protectednode::kProtectedNodeRows);

} // namespace veved2d
