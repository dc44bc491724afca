/*
 * Binds the 2D physics world to Lua: body and shape queries, joints, stepping and settings each
 * lead straight to an engine member. The types in a row decide how the Lua values are read, and
 * one name, removeBody, covers two engine functions.
 */
#include "scripting/lua-bindings/modules/cc/physics/PhysicsRows.h"

#include <functional>

namespace veved2d {

namespace luaphysics {

using NoCallback = Callback<std::function<void()>>;

// The joint removals default their flag to true, so removeJoint(j) acts as removeJoint(j, true).
// Both forms of removeBody take one argument, so its type has to choose between them, an integer
// or a body object. The overload casts are needed because &W::removeBody alone names two
// functions.
const Row kWorldRows[] = {
    method<W, Member<&W::getDebugDrawMask>>("getDebugDrawMask"),
    method<W, Member<&W::getFixedUpdateRate>>("getFixedUpdateRate"),
    method<W, Member<&W::getSpeed>>("getSpeed"),
    method<W, Member<&W::getSubsteps>>("getSubsteps"),
    method<W, Member<&W::getUpdateRate>>("getUpdateRate"),
    method<W, Member<&W::isAutoStep>>("isAutoStep"),
    method<W, Member<&W::getGravity>>("getGravity"),
    method<W, Member<&W::getAllBodies>>("getAllBodies"),
    method<W, Member<&W::getBody, Int>>("getBody"),
    method<W, Member<&W::getShape, Vec2T>>("getShape"),
    method<W, Member<&W::getShapes, Vec2T>>("getShapes"),
    method<W, Member<&W::addJoint, Obj<J>>>("addJoint"),
    method<W, Member<&W::removeAllBodies>>("removeAllBodies"),
    method<W, Member<&W::removeAllJoints, Opt<Bool, true>>>("removeAllJoints"),
    method<W, Member<&W::removeJoint, Obj<J>, Opt<Bool, true>>>("removeJoint"),
    method<W, Member<&W::step, Float>>("step"),
    method<W, Member<overload<void(int)>(&W::removeBody), Int>,
           Member<overload<void(B*)>(&W::removeBody), Obj<B>>>("removeBody")
        .expecting(1),
    method<W, Member<&W::setAutoStep, Bool>>("setAutoStep"),
    method<W, Member<&W::setDebugDrawMask, Int>>("setDebugDrawMask"),
    method<W, Member<&W::setGravity, Vec2T>>("setGravity"),
    method<W, Member<&W::setSubsteps, Int>>("setSubsteps"),
    method<W, Member<&W::setSpeed, Float>>("setSpeed"),
    method<W, Member<&W::setUpdateRate, Int>>("setUpdateRate"),
    method<W, Member<&W::setFixedUpdateRate, Int>>("setFixedUpdateRate"),
    // The argument is counted, never read: the callback is cleared.
    method<W, Member<&W::setPreUpdateCallback, NoCallback>>("setPreUpdateCallback"),
    method<W, Member<&W::setPostUpdateCallback, NoCallback>>("setPostUpdateCallback"),
};

// Reaches other files through the extern declaration in the shared header; without that include
// this const would be local to the file.
const ClassTable kCc_PhysicsWorld = classTable<W>("", kWorldRows);

} // namespace luaphysics

} // namespace veved2d
