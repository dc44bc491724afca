// The builder reader's animation manager and reader. Sequences, their
// channels, the loader library and the reader's helper interfaces have no
// Lua class: their arguments accept only nil, and rows that need one do
// not reach the engine with it. A reader keeps its manager: nil does not
// take it away.

#include "engine/editor-support/builder/CCBAnimationManager.h"
#include "engine/editor-support/builder/CCBReader.h"
#include "engine/editor-support/builder/CCBSequence.h"
#include "engine/editor-support/builder/NodeLoaderLibrary.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "scripting/lua-bindings/modules/cc/builder/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/builder/Classes.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

namespace veved2d {
namespace binder {

// A library, assigner, resolver or listener can only be nil from Lua: a
// reader given none reads over the shared library, as a default-made one
// handed that library would.
template <>
struct Construct<vevedbuilder::CCBReader> {
    using R = vevedbuilder::CCBReader;
    static R* make() { return new R(); }
    static R* make(R* source) { return source ? new R(source) : shared(nullptr, nullptr, nullptr); }
    static R* make(vevedbuilder::NodeLoaderLibrary* library,
                   vevedbuilder::CCBMemberVariableAssigner* assigner = nullptr,
                   vevedbuilder::CCBSelectorResolver* resolver = nullptr,
                   vevedbuilder::NodeLoaderListener* listener = nullptr)
    {
        if (!library)
            return shared(assigner, resolver, listener);
        return new R(library, assigner, resolver, listener);
    }

private:
    static R* shared(vevedbuilder::CCBMemberVariableAssigner* assigner, vevedbuilder::CCBSelectorResolver* resolver,
                     vevedbuilder::NodeLoaderListener* listener)
    {
        return new R(vevedbuilder::NodeLoaderLibrary::getInstance(), assigner, resolver, listener);
    }
};

} // namespace binder

namespace luabuilder {
using namespace binder;
using M = vevedbuilder::CCBAnimationManager;
using R = vevedbuilder::CCBReader;
using Seq = vevedbuilder::CCBSequence;
using Channel = vevedbuilder::CCBSequenceProperty;
using Library = vevedbuilder::NodeLoaderLibrary;
using Assigner = vevedbuilder::CCBMemberVariableAssigner;
using Resolver = vevedbuilder::CCBSelectorResolver;
using Listener = vevedbuilder::NodeLoaderListener;

// Only nil reaches these: nothing is read from the reader's stream.
bool readCallbackKeyframes(R* reader, Seq* seq)
{
    return seq && reader->readCallbackKeyframesForSeq(seq);
}
bool readSoundKeyframes(R* reader, Seq* seq)
{
    return seq && reader->readSoundKeyframesForSeq(seq);
}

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

const Row kReaderRows[] = {
    constructor<R, New<>, New<Obj<R>>, New<Obj<Library>>, New<Obj<Library>, Obj<Assigner>>,
                New<Obj<Library>, Obj<Assigner>, Obj<Resolver>>,
                New<Obj<Library>, Obj<Assigner>, Obj<Resolver>, Obj<Listener>>>()
        .expecting(0),
    method<R, Member<&R::addOwnerOutletName, Str>>("addOwnerOutletName"),
    method<R, Member<&R::getOwnerCallbackNames>>("getOwnerCallbackNames"),
    method<R, Member<&R::addDocumentCallbackControlEvents, Int>>("addDocumentCallbackControlEvents"),
    method<R, Member<&R::setCCBRootPath, CStr>>("setCCBRootPath"),
    method<R, Member<&R::addOwnerOutletNode, Obj<Node>>>("addOwnerOutletNode"),
    method<R, Member<&R::getOwnerCallbackNodes>>("getOwnerCallbackNodes"),
    method<R, Func<&readSoundKeyframes, Obj<Seq>>>("readSoundKeyframesForSeq"),
    method<R, Member<&R::getCCBRootPath>>("getCCBRootPath"),
    method<R, Member<&R::getOwnerCallbackControlEvents>>("getOwnerCallbackControlEvents"),
    method<R, Member<&R::getOwnerOutletNodes>>("getOwnerOutletNodes"),
    method<R, Member<&R::readUTF8>>("readUTF8"),
    method<R, Member<&R::addOwnerCallbackControlEvents, Int>>("addOwnerCallbackControlEvents"),
    method<R, Member<&R::getOwnerOutletNames>>("getOwnerOutletNames"),
    method<R, Member<&R::setAnimationManager, NeedObj<M>>>("setActionManager", "setAnimationManager"),
    method<R, Func<&readCallbackKeyframes, Obj<Seq>>>("readCallbackKeyframesForSeq"),
    method<R, Member<&R::getAnimationManagersForNodes>>("getAnimationManagersForNodes"),
    method<R, Member<&R::getNodesWithAnimationManagers>>("getNodesWithAnimationManagers"),
    method<R, Member<&R::getAnimationManager>>("getActionManager", "getAnimationManager"),
    function<R, Static<&R::setResolutionScale, Float>>("setResolutionScale"),
};
} // namespace luabuilder

const binder::ClassTable kBuilder_CCBAnimationManager =
    binder::classTable<vevedbuilder::CCBAnimationManager>("cc.Ref", luabuilder::kAnimationManagerRows);
const binder::ClassTable kBuilder_CCBReader =
    binder::classTable<vevedbuilder::CCBReader>("cc.Ref", luabuilder::kReaderRows);

} // namespace veved2d
