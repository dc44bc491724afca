// cc.Node: the scene-graph node, base of every node class.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/Touch.h"
#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Component.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/ActionManager.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace veved2d {

namespace lua_cc_node {

using namespace binder;
using N = Node;
using VoidCallback = Callback<std::function<void()>>;

// The parent pointer is kept by the parent's child list: a script may name
// the parent a node has, nothing else (addChild and removeFromParent move
// a node). Anything else would leave a pointer that no list keeps.
void setParentForScript(N* node, N* parent)
{
    // The check comes before any change, so a refused call leaves the node as it was. For a node
    // under A, setParent(A) passes, while setParent(B) and setParent(nil) throw. For a node with
    // no parent getParent gives null, so nil is the one value that passes, and naming any node
    // throws.
    if (parent != node->getParent())
        throw std::runtime_error("cc.Node:setParent: only the node's own parent; addChild or removeFromParent move it");
    // By now the argument equals the pointer the node already has, so the hierarchy does not
    // change. The child lists are not touched here, which is why no other value may get this far.
    node->setParent(parent);
}

// A script draws outside the director's visit: outside a frame what it
// queued is drawn at once, as by the forms without arguments.
void drawForScript(N* node, Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    // The renderer is used below without a null check. The draw row therefore reads it as NeedObj
    // and not as Obj: an Obj argument may arrive as null from nil, and the call on the renderer
    // would then go through a null pointer. Keep NeedObj if the row is changed.
    node->draw(renderer, transform, flags);
    // This must follow draw, since it deals with the commands that draw has just queued. Called
    // first, it would miss them, and they would stay in the queue after the script call returned.
    renderer->renderOutsideFrame();
}

// Does for visit what drawForScript does for draw. Both are free functions bound through Func, so
// the node arrives as the first parameter and the types in the row describe only the ones after
// it: a renderer, a matrix and an unsigned integer for the flags.
void visitForScript(N* node, Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    // The transform and flags come from the script and are handed on as they are, so the caller
    // decides which parent transform the visit starts from.
    node->visit(renderer, transform, flags);
    // One call after the whole visit covers everything the visit queued. As in drawForScript, the
    // renderer must not be null here, which the NeedObj in the visit row ensures.
    renderer->renderOutsideFrame();
}

// Where a name has several forms, they are tried in order. For addChild the integer tag stands
// before the string name: addChild(c, 1, 2) gives tag 2, and addChild(c, 1, "a") fails as an
// integer and gives name "a". Lua's own API can turn a number into a string, so keep that order.
// Opt<Bool, true> fills in a missing argument: removeChild(c) equals removeChild(c, true).
// removeAllChildren and removeFromParent each join two differently named C++ members, the form
// with a flag and the form without.
const Row kNodeRows[] = {
    // construction and class functions
    constructor<N, New<>>(),
    function<N, Static<&N::create>>("create"),
    function<N, Static<&N::getAttachedNodeCount>>("getAttachedNodeCount"),
    method<N, Member<&N::init>>("init"),

    // hierarchy
    method<N, Member<overload<void(N*, int)>(&N::addChild), Obj<N>, Int>,
           Member<overload<void(N*)>(&N::addChild), Obj<N>>,
           Member<overload<void(N*, int, int)>(&N::addChild), Obj<N>, Int, Int>,
           Member<overload<void(N*, int, const std::string&)>(&N::addChild), Obj<N>, Int, Str>>("addChild"),
    method<N, Member<&N::removeChild, Obj<N>, Opt<Bool, true>>>("removeChild"),
    method<N, Member<&N::removeChildByTag, Int, Opt<Bool, true>>>("removeChildByTag"),
    method<N, Member<&N::removeChildByName, Str, Opt<Bool, true>>>("removeChildByName"),
    method<N, Member<&N::removeAllChildrenWithCleanup, Bool>, Member<&N::removeAllChildren>>("removeAllChildren"),
    method<N, Member<&N::removeFromParentAndCleanup, Bool>, Member<&N::removeFromParent>>("removeFromParent"),
    method<N, Member<&N::reorderChild, Obj<N>, Int>>("reorderChild"),
    method<N, Member<&N::sortAllChildren>>("sortAllChildren"),
    method<N, Member<&N::getChildByTag, Int>>("getChildByTag"),
    method<N, Member<&N::getChildByName, Str>>("getChildByName"),
    method<N, Member<overload<Vector<N*>&()>(&N::getChildren)>>("getChildren"),
    method<N, Member<&N::getChildrenCount>>("getChildrenCount"),
    method<N, Member<overload<N*()>(&N::getParent)>>("getParent"),
    method<N, Func<&setParentForScript, Obj<N>>>("setParent"),
    method<N, Member<&N::getScene>>("getScene"),
    method<N, Member<&N::getDescription>>("getDescription"),
    method<N, Member<&N::setTag, Int>>("setTag"),
    method<N, Member<&N::setLocalZOrder, Int>>("setLocalZOrder"),
    method<N, Member<&N::_setLocalZOrder, Int>>("_setLocalZOrder"),
    method<N, Member<&N::getTag>>("getTag"),
    method<N, Member<&N::getLocalZOrder>>("getLocalZOrder"),
    method<N, Member<&N::setName, Str>>("setName"),
    method<N, Member<&N::getName>>("getName"),
    method<N, Member<&N::updateOrderOfArrival>>("updateOrderOfArrival"),

    // geometry and transforms
    method<N, Member<overload<void(float, float)>(&N::setPosition), Float, Float>,
           Member<overload<void(const Vec2&)>(&N::setPosition), Vec2T>>("setPosition"),
    method<N, Member<&N::setPositionX, Float>>("setPositionX"),
    method<N, Member<&N::setPositionY, Float>>("setPositionY"),
    method<N, Member<&N::setPositionZ, Float>>("setPositionZ"),
    method<N, Member<&N::setRotation, Float>>("setRotation"),
    method<N, Member<&N::setRotationSkewX, Float>>("setRotationSkewX"),
    method<N, Member<&N::setRotationSkewY, Float>>("setRotationSkewY"),
    method<N, Member<&N::setScaleX, Float>>("setScaleX"),
    method<N, Member<&N::setScaleY, Float>>("setScaleY"),
    method<N, Member<&N::setScaleZ, Float>>("setScaleZ"),
    method<N, Member<&N::setSkewX, Float>>("setSkewX"),
    method<N, Member<&N::setSkewY, Float>>("setSkewY"),
    method<N, Member<&N::setGlobalZOrder, Float>>("setGlobalZOrder"),
    method<N, Member<&N::getPositionX>>("getPositionX"),
    method<N, Member<&N::getPositionY>>("getPositionY"),
    method<N, Member<&N::getPositionZ>>("getPositionZ"),
    method<N, Member<&N::getRotation>>("getRotation"),
    method<N, Member<&N::getRotationSkewX>>("getRotationSkewX"),
    method<N, Member<&N::getRotationSkewY>>("getRotationSkewY"),
    method<N, Member<&N::getScale>>("getScale"),
    method<N, Member<&N::getScaleX>>("getScaleX"),
    method<N, Member<&N::getScaleY>>("getScaleY"),
    method<N, Member<&N::getScaleZ>>("getScaleZ"),
    method<N, Member<&N::getSkewX>>("getSkewX"),
    method<N, Member<&N::getSkewY>>("getSkewY"),
    method<N, Member<&N::getGlobalZOrder>>("getGlobalZOrder"),
    method<N, Member<overload<void(float, float)>(&N::setScale), Float, Float>,
           Member<overload<void(float)>(&N::setScale), Float>>("setScale"),
    method<N, Member<&N::setPosition3D, Vec3T>>("setPosition3D"),
    method<N, Member<&N::setRotation3D, Vec3T>>("setRotation3D"),
    method<N, Member<&N::getPosition3D>>("getPosition3D"),
    method<N, Member<&N::getRotation3D>>("getRotation3D"),
    method<N, Member<&N::setNormalizedPosition, Vec2T>>("setNormalizedPosition"),
    method<N, Member<&N::setPositionNormalized, Vec2T>>("setPositionNormalized"),
    method<N, Member<&N::getNormalizedPosition>>("getNormalizedPosition"),
    method<N, Member<&N::getPositionNormalized>>("getPositionNormalized"),
    method<N, Member<&N::getAnchorPoint>>("getAnchorPoint"),
    method<N, Member<&N::getAnchorPointInPoints>>("getAnchorPointInPoints"),
    method<N, Member<&N::setIgnoreAnchorPointForPosition, Bool>>("setIgnoreAnchorPointForPosition"),
    method<N, Member<&N::isIgnoreAnchorPointForPosition>>("isIgnoreAnchorPointForPosition"),
    method<N, Member<&N::getContentSize>>("getContentSize"),
    method<N, Member<&N::getBoundingBox>>("getBoundingBox"),
    method<N, Member<&N::convertToNodeSpace, Vec2T>>("convertToNodeSpace"),
    method<N, Member<&N::convertToNodeSpaceAR, Vec2T>>("convertToNodeSpaceAR"),
    method<N, Member<&N::convertToWorldSpace, Vec2T>>("convertToWorldSpace"),
    method<N, Member<&N::convertToWorldSpaceAR, Vec2T>>("convertToWorldSpaceAR"),
    method<N, Member<&N::convertTouchToNodeSpace, Obj<Touch>>>("convertTouchToNodeSpace"),
    method<N, Member<&N::convertTouchToNodeSpaceAR, Obj<Touch>>>("convertTouchToNodeSpaceAR"),
    method<N, Member<overload<Mat4(N*) const>(&N::getNodeToParentTransform), Obj<N>>,
           Member<overload<const Mat4&() const>(&N::getNodeToParentTransform)>>("getNodeToParentTransform"),
    method<N, Member<overload<AffineTransform(N*) const>(&N::getNodeToParentAffineTransform), Obj<N>>,
           Member<overload<AffineTransform() const>(&N::getNodeToParentAffineTransform)>>(
        "getNodeToParentAffineTransform"),
    method<N, Member<&N::getNodeToWorldTransform>>("getNodeToWorldTransform"),
    method<N, Member<&N::getWorldToNodeTransform>>("getWorldToNodeTransform"),
    method<N, Member<&N::getParentToNodeTransform>>("getParentToNodeTransform"),
    method<N, Member<&N::getNodeToWorldAffineTransform>>("getNodeToWorldAffineTransform"),
    method<N, Member<&N::getWorldToNodeAffineTransform>>("getWorldToNodeAffineTransform"),
    method<N, Member<&N::getParentToNodeAffineTransform>>("getParentToNodeAffineTransform"),
    method<N, Member<&N::setNodeToParentTransform, Mat4T>>("setNodeToParentTransform"),
    method<N, Member<&N::updateTransform>>("updateTransform"),

    // colour, opacity and visibility
    method<N, Member<&N::setColor, Color3BT>>("setColor"),
    method<N, Member<&N::updateDisplayedColor, Color3BT>>("updateDisplayedColor"),
    method<N, Member<&N::getColor>>("getColor"),
    method<N, Member<&N::getDisplayedColor>>("getDisplayedColor"),
    method<N, Member<&N::setOpacity, UByte>>("setOpacity"),
    method<N, Member<&N::updateDisplayedOpacity, UByte>>("updateDisplayedOpacity"),
    method<N, Member<&N::getOpacity>>("getOpacity"),
    method<N, Member<&N::getDisplayedOpacity>>("getDisplayedOpacity"),
    method<N, Member<&N::setCascadeColorEnabled, Bool>>("setCascadeColorEnabled"),
    method<N, Member<&N::setCascadeOpacityEnabled, Bool>>("setCascadeOpacityEnabled"),
    method<N, Member<&N::setOpacityModifyRGB, Bool>>("setOpacityModifyRGB"),
    method<N, Member<&N::setVisible, Bool>>("setVisible"),
    method<N, Member<&N::isCascadeColorEnabled>>("isCascadeColorEnabled"),
    method<N, Member<&N::isCascadeOpacityEnabled>>("isCascadeOpacityEnabled"),
    method<N, Member<&N::isOpacityModifyRGB>>("isOpacityModifyRGB"),
    method<N, Member<&N::isVisible>>("isVisible"),
    method<N, Member<&N::isRunning>>("isRunning"),
    method<N, Member<&N::setCameraMask, UShort, Opt<Bool, true>>>("setCameraMask"),
    method<N, Member<&N::getCameraMask>>("getCameraMask"),

    // actions, scheduling and services
    method<N, Member<&N::runAction, Obj<Action>>>("runAction"),
    method<N, Member<&N::stopAction, Obj<Action>>>("stopAction"),
    method<N, Member<&N::stopActionByTag, Int>>("stopActionByTag"),
    method<N, Member<&N::stopAllActionsByTag, Int>>("stopAllActionsByTag"),
    method<N, Member<&N::stopActionsByFlags, UInt>>("stopActionsByFlags"),
    method<N, Member<&N::stopAllActions>>("stopAllActions"),
    method<N, Member<&N::getActionByTag, Int>>("getActionByTag"),
    method<N, Member<&N::getNumberOfRunningActions>>("getNumberOfRunningActions"),
    method<N, Member<&N::getNumberOfRunningActionsByTag, Int>>("getNumberOfRunningActionsByTag"),
    method<N, Member<&N::setActionManager, Obj<ActionManager>>>("setActionManager"),
    method<N, Member<overload<ActionManager*()>(&N::getActionManager)>>("getActionManager"),
    method<N, Member<&N::setScheduler, Obj<Scheduler>>>("setScheduler"),
    method<N, Member<overload<Scheduler*()>(&N::getScheduler)>>("getScheduler"),
    method<N, Member<&N::setEventDispatcher, Obj<EventDispatcher>>>("setEventDispatcher"),
    method<N, Member<&N::getEventDispatcher>>("getEventDispatcher"),
    method<N, Member<overload<bool(const std::string&) const>(&N::isScheduled), Str>>("isScheduled"),
    method<N, Member<&N::pause>>("pause"),
    method<N, Member<&N::resume>>("resume"),
    method<N, Member<&N::cleanup>>("cleanup"),
    method<N, Member<&N::update, Float>>("update"),

    // components, physics, rendering and callbacks
    method<N, Member<&N::addComponent, Obj<Component>>>("addComponent"),
    method<N, Member<&N::getComponent, Str>>("getComponent"),
    method<N, Member<overload<bool(Component*)>(&N::removeComponent), Obj<Component>>,
           Member<overload<bool(const std::string&)>(&N::removeComponent), Str>>("removeComponent"),
    method<N, Member<&N::removeAllComponents>>("removeAllComponents"),
    method<N, Member<&N::setPhysicsBody, Obj<PhysicsBody>>>("setPhysicsBody"),
    method<N, Member<&N::getPhysicsBody>>("getPhysicsBody"),
    method<N, Member<&N::setUserObject, Obj<Ref>>>("setUserObject"),
    method<N, Member<&N::setGLProgram, Obj<GLProgram>>>("setGLProgram"),
    method<N, Member<&N::getGLProgram>>("getGLProgram"),
    method<N, Member<&N::setGLProgramState, Obj<GLProgramState>>>("setGLProgramState"),
    method<N, Member<&N::getGLProgramState>>("getGLProgramState"),
    // A renderer is never given (no Lua class yet): nil calls nothing.
    method<N, Member<overload<void()>(&N::draw)>, Func<&drawForScript, NeedObj<Renderer>, Mat4T, UInt>>("draw"),
    method<N, Member<overload<void()>(&N::visit)>, Func<&visitForScript, NeedObj<Renderer>, Mat4T, UInt>>("visit"),
    method<N, Member<&N::setOnEnterCallback, VoidCallback>>("setOnEnterCallback"),
    method<N, Member<&N::setOnExitCallback, VoidCallback>>("setOnExitCallback"),
    method<N, Member<&N::setonEnterTransitionDidFinishCallback, VoidCallback>>(
        "setonEnterTransitionDidFinishCallback"),
    method<N, Member<&N::setonExitTransitionDidStartCallback, VoidCallback>>(
        "setonExitTransitionDidStartCallback"),
};

} // namespace lua_cc_node

// These rows are only part of what scripts see on a node. getPosition, setAnchorPoint,
// setContentSize, schedule and the script handler functions are in kLuaManualNodeFunctions in
// NodeManual.cpp, so look in both tables before adding or renaming a function. The name cc.Node is
// repeated as text in the receiver checks there and as the parent in other class tables, so a
// rename must reach them all.
const binder::ClassTable kCc_Node = binder::classTable<Node>("cc.Ref", lua_cc_node::kNodeRows);

} // namespace veved2d
