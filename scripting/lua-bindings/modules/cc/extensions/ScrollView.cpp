// The extension scroll view. The Lua delegate is the extras' (manual).

#include "engine/extensions/GUI/ScrollView.h"
#include "engine/extensions/GUI/TableView.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/cc/extensions/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/extensions/Classes.h"

#include <string>
#include <typeinfo>

namespace veved2d {

namespace luaextviews {
using namespace binder;

using SV = extension::ScrollView;
// The overload casts pick one C++ signature by its exact type, so a changed signature in the
// engine class stops the build here until the row follows. Only the Ref* forms of pause and resume
// are bound, so these rows want an object argument. Opt supplies a trailing argument that Lua
// leaves out: setContentOffset with just a point passes false as the second value. setZoomScale
// has a form with a number and a boolean and one with the number alone. create takes nothing, a
// size, or a size and a node; with the size alone the node is nullptr.
const Row kScrollViewRows[] = {
    constructor<SV, New<>>(),
    method<SV, Member<&SV::isClippingToBounds>>("isClippingToBounds"),
    method<SV, Member<&SV::setContainer, Obj<Node>>>("setContainer"),
    method<SV, Member<&SV::setContentOffsetInDuration, Vec2T, Float>>("setContentOffsetInDuration"),
    method<SV, Member<&SV::setZoomScaleInDuration, Float, Float>>("setZoomScaleInDuration"),
    method<SV, Member<&SV::updateTweenAction, Float, Str>>("updateTweenAction"),
    method<SV, Member<&SV::setMaxScale, Float>>("setMaxScale"),
    method<SV, Member<&SV::hasVisibleParents>>("hasVisibleParents"),
    method<SV, Member<&SV::setSwallowTouches, Bool>>("setSwallowTouches"),
    method<SV, Member<&SV::getContainer>>("getContainer"),
    method<SV, Member<&SV::setMinScale, Float>>("setMinScale"),
    method<SV, Member<&SV::getZoomScale>>("getZoomScale"),
    method<SV, Member<&SV::updateInset>>("updateInset"),
    method<SV, Member<&SV::initWithViewSize, SizeT, Opt<Obj<Node>, nullptr>>>("initWithViewSize"),
    method<SV, Member<overload<void(Ref*)>(&SV::pause), Obj<Ref>>>("pause"),
    method<SV, Member<&SV::setDirection, EnumArg<SV::Direction>>>("setDirection"),
    method<SV, Member<&SV::stopAnimatedContentOffset>>("stopAnimatedContentOffset"),
    method<SV, Member<&SV::setContentOffset, Vec2T, Opt<Bool, false>>>("setContentOffset"),
    method<SV, Member<&SV::isDragging>>("isDragging"),
    method<SV, Member<&SV::isTouchEnabled>>("isTouchEnabled"),
    method<SV, Member<&SV::isBounceable>>("isBounceable"),
    method<SV, Member<&SV::setTouchEnabled, Bool>>("setTouchEnabled"),
    method<SV, Member<&SV::getContentOffset>>("getContentOffset"),
    method<SV, Member<overload<void(Ref*)>(&SV::resume), Obj<Ref>>>("resume"),
    method<SV, Member<&SV::setClippingToBounds, Bool>>("setClippingToBounds"),
    method<SV, Member<&SV::setViewSize, SizeT>>("setViewSize"),
    method<SV, Member<&SV::getViewSize>>("getViewSize"),
    method<SV, Member<&SV::maxContainerOffset>>("maxContainerOffset"),
    method<SV, Member<&SV::setBounceable, Bool>>("setBounceable"),
    method<SV, Member<&SV::isTouchMoved>>("isTouchMoved"),
    method<SV, Member<&SV::isNodeVisible, Obj<Node>>>("isNodeVisible"),
    method<SV, Member<&SV::minContainerOffset>>("minContainerOffset"),
    method<SV, Member<&SV::getDirection>>("getDirection"),
    method<SV, Member<overload<void(float, bool)>(&SV::setZoomScale), Float, Bool>,
           Member<overload<void(float)>(&SV::setZoomScale), Float>>("setZoomScale"),
    function<SV, Static<overload<SV*()>(&SV::create)>,
             Static<overload<SV*(Size, Node*)>(&SV::create), SizeT, Opt<Obj<Node>, nullptr>>>("create")
        .expecting(1),
};

} // namespace luaextviews

// "cc.Layer" names the parent class, so methods of that class need no rows above unless this class
// binds its own form. The rows must stay above this table, since objects in one file are
// initialised from top to bottom. The table view names its own parent as "cc.ScrollView", so that
// string and this class belong together.
const binder::ClassTable kExtension_ScrollView =
    binder::classTable<extension::ScrollView>("cc.Layer", luaextviews::kScrollViewRows);

} // namespace veved2d
