// The builder reader's animation manager. Sequences and their channels have
// no Lua class: their arguments accept only nil.

#include "engine/editor-support/builder/CCBAnimationManager.h"
#include "engine/editor-support/builder/CCBSequence.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "scripting/lua-bindings/modules/cc/builder/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/builder/Classes.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

namespace veved2d {

namespace luabuilder_manager {

using namespace binder;
using M = vevedbuilder::CCBAnimationManager;
using Seq = vevedbuilder::CCBSequence;
using Channel = vevedbuilder::CCBSequenceProperty;

// Each row joins a Lua name to an engine member and lists, in order, the readers for its
// arguments, so runAnimationsForSequenceIdTweenDuration(3, 0.5) reads 3 as Int and 0.5 as Float
// before the call. The Lua name is separate text: renaming a C++ member changes only the pointer,
// and scripts keep the old name. C++ default arguments are not visible through a member pointer,
// so each parameter needs its own reader here. NeedObj differs from Obj in stopping nil before the
// engine; as Channel values can only be nil from Lua, the two rows that take one never reach the
// engine.
const Row kAnimationManagerRows[] = {
    constructor<M, New<>>(),
    method<M, Member<&M::moveAnimationsFromNode, Obj<Node>, Obj<Node>>>("moveAnimationsFromNode"),
    method<M, Member<&M::setAutoPlaySequenceId, Int>>("setAutoPlaySequenceId"),
    method<M, Member<&M::getDocumentCallbackNames>>("getDocumentCallbackNames"),
    method<M, Member<&M::actionForSoundChannel, NeedObj<Channel>>>("actionForSoundChannel"),
    method<M, Member<&M::setBaseValue, ValueT, Obj<Node>, Str>>("setBaseValue"),
    method<M, Member<&M::getDocumentOutletNodes>>("getDocumentOutletNodes"),
    method<M, Member<&M::getLastCompletedSequenceName>>("getLastCompletedSequenceName"),
    method<M, Member<&M::setRootNode, Obj<Node>>>("setRootNode"),
    method<M, Member<&M::runAnimationsForSequenceNamedTweenDuration, CStr, Float>>(
        "runAnimationsForSequenceNamedTweenDuration"),
    method<M, Member<&M::addDocumentOutletName, Str>>("addDocumentOutletName"),
    method<M, Member<&M::getSequences>>("getSequences"),
    method<M, Member<&M::getRootContainerSize>>("getRootContainerSize"),
    method<M, Member<&M::setDocumentControllerName, Str>>("setDocumentControllerName"),
    method<M, Member<&M::setObject, Obj<Ref>, Obj<Node>, Str>>("setObject"),
    method<M, Member<&M::getContainerSize, Obj<Node>>>("getContainerSize"),
    method<M, Member<&M::actionForCallbackChannel, NeedObj<Channel>>>("actionForCallbackChannel"),
    method<M, Member<&M::getDocumentOutletNames>>("getDocumentOutletNames"),
    method<M, Member<&M::addDocumentCallbackControlEvents, Int>>("addDocumentCallbackControlEvents"),
    method<M, Member<&M::init>>("init"),
    method<M, Member<&M::getKeyframeCallbacks>>("getKeyframeCallbacks"),
    method<M, Member<&M::getDocumentCallbackControlEvents>>("getDocumentCallbackControlEvents"),
    method<M, Member<&M::setRootContainerSize, SizeT>>("setRootContainerSize"),
    method<M, Member<&M::runAnimationsForSequenceIdTweenDuration, Int, Float>>(
        "runAnimationsForSequenceIdTweenDuration"),
    method<M, Member<&M::getRunningSequenceName>>("getRunningSequenceName"),
    method<M, Member<&M::getAutoPlaySequenceId>>("getAutoPlaySequenceId"),
    method<M, Member<&M::addDocumentCallbackName, Str>>("addDocumentCallbackName"),
    method<M, Member<&M::getRootNode>>("getRootNode"),
    method<M, Member<&M::addDocumentOutletNode, Obj<Node>>>("addDocumentOutletNode"),
    method<M, Member<&M::getSequenceDuration, CStr>>("getSequenceDuration"),
    method<M, Member<&M::addDocumentCallbackNode, Obj<Node>>>("addDocumentCallbackNode"),
    method<M, Member<&M::runAnimationsForSequenceNamed, CStr>>("runAnimationsForSequenceNamed"),
    method<M, Member<&M::getSequenceId, CStr>>("getSequenceId"),
    method<M, Member<&M::getDocumentCallbackNodes>>("getDocumentCallbackNodes"),
    method<M, Member<&M::setSequences, Objs<Seq>>>("setSequences"),
    method<M, Member<&M::debug>>("debug"),
    method<M, Member<&M::getDocumentControllerName>>("getDocumentControllerName"),
};

} // namespace luabuilder_manager

// The extern declaration in Catalogue.h is what lets BuilderModule.cpp take this table's address:
// a namespace-scope const is otherwise private to its file, so dropping that include would break
// the link. The variable's name must stay kBuilder_ plus the catalogue entry, because the module
// pastes it together from there. The Lua name is not given here but comes from VEVED_LUA_CLASS in
// Classes.h; the string is the Lua base, which has to be registered before this class. The rows
// stand above the table in the same file, so they are initialised first.
const binder::ClassTable kBuilder_CCBAnimationManager =
    binder::classTable<vevedbuilder::CCBAnimationManager>("cc.Ref", luabuilder_manager::kAnimationManagerRows);

} // namespace veved2d
