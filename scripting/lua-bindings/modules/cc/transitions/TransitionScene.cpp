// The scene transitions and the ease interface cc.TransitionEaseScene.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/transitions/TransitionPageTurn.h"
#include "engine/scene2d/transitions/TransitionProgress.h"
#include "engine/scene2d/transitions/TransitionScene.h"
#include "engine/scene2d/transitions/Transitions.h"
#include "engine/scene2d/actions/Action.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

namespace veved2d {

namespace luacc_transitions {
using namespace binder;

using Orient = EnumArg<TransitionScene::Orientation>;
using TS = TransitionScene;

// The ease interface's entry: the receiver is any transition; it must
// implement the interface (checked with dynamic_cast) to reach the engine.
// Upvalues after the common three: the receiver's class pair, the action's.
int easeSceneEntry(lua_State* L)
{
    // Declared outside the inner block because it must outlive the call context and still be
    // readable by raiseRow at the end.
    LuaErrorRecord err;
    {
        // The block ends the life of c before raiseRow runs. A Lua error may leave by longjmp,
        // which skips C++ destructors.
        Call c{L, err};
        TS* receiver = nullptr;
        ActionInterval* action = nullptr;
        const int argc = lua_gettop(L) - 1;
        // The receiver is checked before the argument count, so a call on a wrong object reports
        // the self error even when the count is wrong too. A null receiver is treated the same
        // way.
        if (!Obj<TS>::read(c, 1, detail::kFirstObjectUpvalue, receiver) || !receiver) {
            err.text = LuaErrorText::InvalidSelf;
        } else if (argc != 1) {
            err.text = LuaErrorText::CountMethod;
            // The count leaves out the receiver: a call with two actions has a top of 3 and
            // reports 2.
            err.argc = argc;
        } else if (!Obj<ActionInterval>::read(c, 2, detail::kFirstObjectUpvalue + 2, action)) {
            // Keeps a more exact error if the read has already recorded one, and fills in the
            // general one only when none is set. The offset of 2 above skips the receiver's class
            // pair in the upvalues.
            if (!err)
                err.text = LuaErrorText::InvalidArguments;
        } else if (auto* ease = dynamic_cast<TransitionEaseScene*>(receiver)) {
            // A null action that passes the read skips the engine call and gives a null result, so
            // the engine method is not handed a null here.
            ActionInterval* eased = action ? ease->easeActionWithAction(action) : nullptr;
            Push<ActionInterval*>::push(L, eased);
            return 1;
        } else {
            // A genuine transition that does not implement the ease interface ends here, with the
            // same error as a receiver of the wrong type.
            err.text = LuaErrorText::InvalidSelf;
        }
    }
    return detail::raiseRow(L, err);
}

// The row is written out because its entry is hand-made: the receiver is read as a
// TransitionScene, while the table belongs to TransitionEaseScene.
const Row kEaseSceneRows[] = {
    Row{"easeActionWithAction", "easeActionWithAction", RowKind::Method, &easeSceneEntry, 1, 4,
        LuaErrorText::CountMethod},
};

// These methods serve every class that has cc.TransitionScene among its bases, so a change here
// reaches the page turn, progress and other transition tables as well.
const Row kTransitionSceneRows[] = {
    constructor<TS, New<>>(),
    function<TS, Static<&TS::create, Float, Obj<Scene>>>("create"),
    method<TS, Member<&TS::initWithDuration, Float, Obj<Scene>>>("initWithDuration"),
    method<TS, Member<&TS::finish>>("finish"),
    method<TS, Member<&TS::hideOutShowIn>>("hideOutShowIn"),
    method<TS, Member<&TS::getDuration>>("getDuration"),
    method<TS, Member<&TS::getInScene>>("getInScene"),
};

using TSO = TransitionSceneOriented;
// Both rows need a third argument, which Orient converts to the engine's Orientation enum. The
// classes that derive from this one add a shorter create without it.
const Row kSceneOrientedRows[] = {
    constructor<TSO, New<>>(),
    function<TSO, Static<&TSO::create, Float, Obj<Scene>, Orient>>("create"),
    method<TSO, Member<overload<bool(float, Scene*, TS::Orientation)>(&TSO::initWithDuration), Float, Obj<Scene>,
                       Orient>>("initWithDuration"),
};

} // namespace luacc_transitions

// A transition is itself a scene in Lua, so scene and node methods are found through cc.Scene.
const binder::ClassTable kCc_TransitionScene =
    binder::classTable<TransitionScene>("cc.Scene", luacc_transitions::kTransitionSceneRows);
// This table exposes the interface as a Lua class of its own; the concrete transitions that
// support easing also bind easeActionWithAction in their own rows or inherit it from a base.
const binder::ClassTable kCc_TransitionEaseScene =
    binder::classTable<TransitionEaseScene>("", luacc_transitions::kEaseSceneRows);
// The flip and zoom-flip classes in Transitions.cpp name this class as their base and take
// initWithDuration from it.
const binder::ClassTable kCc_TransitionSceneOriented =
    binder::classTable<TransitionSceneOriented>("cc.TransitionScene", luacc_transitions::kSceneOrientedRows);

} // namespace veved2d
