// The builder reader. Its loader library and helper interfaces have no Lua
// class: their arguments accept only nil, and rows that need one do not
// reach the engine with it. A reader keeps its manager: nil does not take it
// away.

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

const binder::ClassTable kBuilder_CCBReader =
    binder::classTable<vevedbuilder::CCBReader>("cc.Ref", luabuilder::kReaderRows);

} // namespace veved2d
