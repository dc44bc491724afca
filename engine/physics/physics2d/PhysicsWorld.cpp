#include "engine/physics/physics2d/PhysicsWorld.h"

#include "engine/base/Director.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsContact.h"
#include "engine/physics/physics2d/PhysicsHelper.h"
#include "engine/physics/physics2d/PhysicsJoint.h"
#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/nodes/Scene.h"

#include <chipmunk/chipmunk_private.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace veved2d {

using physics_detail::toCp;
using physics_detail::toVec2;

using physics_detail::physicsShapeOf;

namespace {

template <class T>
bool eraseFrom(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// A library iterator's callback that lists what it is handed, so that the
// space is changed only after the walk.
template <class T>
void collectInto(T* item, void* list)
{
    static_cast<std::vector<T*>*>(list)->push_back(item);
}

} // namespace

// The library's collision callbacks reach the world through these.
struct PhysicsWorldCallbacks {
    static cpBool begin(cpArbiter* arbiter, cpSpace*, cpDataPointer data)
    {
        CP_ARBITER_GET_SHAPES(arbiter, a, b);
        PhysicsContact* contact = PhysicsContact::construct(physicsShapeOf(a), physicsShapeOf(b));
        if (!contact)
            return cpTrue;
        cpArbiterSetUserData(arbiter, contact);
        contact->_contactInfo = arbiter;
        return static_cast<PhysicsWorld*>(data)->handleContactBegin(*contact);
    }

    static cpBool preSolve(cpArbiter* arbiter, cpSpace*, cpDataPointer data)
    {
        auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arbiter));
        return contact ? static_cast<PhysicsWorld*>(data)->handleContactPreSolve(*contact) : cpTrue;
    }

    static void postSolve(cpArbiter* arbiter, cpSpace*, cpDataPointer data)
    {
        if (auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arbiter)))
            static_cast<PhysicsWorld*>(data)->handleContactPostSolve(*contact);
    }

    // Installed instead of the two above while no contact listener exists.
    static cpBool solveUnheard(cpArbiter*, cpSpace*, cpDataPointer) { return cpTrue; }
    static void postSolveUnheard(cpArbiter*, cpSpace*, cpDataPointer) {}

    static void separate(cpArbiter* arbiter, cpSpace*, cpDataPointer data)
    {
        auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arbiter));
        if (!contact)
            return;
        static_cast<PhysicsWorld*>(data)->handleContactSeparate(*contact);
        cpArbiterSetUserData(arbiter, nullptr);
        contact->release();
    }
};

PhysicsWorld* PhysicsWorld::createForScene(Scene& scene)
{
    auto* world = new PhysicsWorld();
    if (!world->init()) {
        delete world;
        return nullptr;
    }
    world->_scene = &scene;
    world->_eventDispatcher = scene.getEventDispatcher();
    return world;
}

PhysicsWorld::PhysicsWorld() = default;

bool PhysicsWorld::init()
{
    _cpSpace = cpSpaceNew();
    if (!_cpSpace)
        return false;
    cpSpaceSetUserData(_cpSpace, this);
    cpSpaceSetGravity(_cpSpace, toCp(_gravity));
    // Sleeping on, with a threshold idle time never reaches: a body sleeps
    // only when it is put to rest.
    cpSpaceSetSleepTimeThreshold(_cpSpace, std::numeric_limits<cpFloat>::max());
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(_cpSpace);
    handler->userData = this;
    handler->beginFunc = PhysicsWorldCallbacks::begin;
    handler->preSolveFunc = PhysicsWorldCallbacks::solveUnheard;
    handler->postSolveFunc = PhysicsWorldCallbacks::postSolveUnheard;
    handler->separateFunc = PhysicsWorldCallbacks::separate;
    return true;
}

PhysicsWorld::~PhysicsWorld()
{
    if (ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine())
        engine->releasePlainObject(this);
    _destroying = true;
    removeAllJoints(true);
    for (PhysicsJoint* joint : std::vector<PhysicsJoint*>(_pendingJointRemoves))
        detachJoint(joint);
    for (PhysicsJoint* joint : _pendingJointAdds)
        joint->_world = nullptr;
    _pendingJointAdds.clear();
    _pendingJointRemoves.clear();
    removeAllBodies();
    runUnlockedChanges();
    // A body removed during a query waits for the space to unlock: it may
    // outlive the world, so it leaves the space now.
    _pendingAdds.clear();
    flushPendingBodies();
    // Whatever is left in the space goes now, so no arbiter keeps a contact
    // and no library body or constraint points at the freed space.
    std::vector<cpShape*> shapes;
    cpSpaceEachShape(_cpSpace, collectInto<cpShape>, &shapes);
    for (cpShape* shape : shapes)
        cpSpaceRemoveShape(_cpSpace, shape);
    std::vector<cpConstraint*> constraints;
    cpSpaceEachConstraint(_cpSpace, collectInto<cpConstraint>, &constraints);
    for (cpConstraint* constraint : constraints)
        cpSpaceRemoveConstraint(_cpSpace, constraint);
    std::vector<cpBody*> libraryBodies;
    cpSpaceEachBody(_cpSpace, collectInto<cpBody>, &libraryBodies);
    for (cpBody* body : libraryBodies)
        cpSpaceRemoveBody(_cpSpace, body);
    cpSpaceFree(_cpSpace);
    _cpSpace = nullptr;
    // It may hang in another scene (the running one during a transition).
    if (_debugDrawNode)
        _debugDrawNode->removeFromParent();
    _debugDrawNode.reset();
    _pendingAdds.clear();
    _pendingRemoves.clear();
    _bodies.clear();
}

// ---- settings ----

void PhysicsWorld::setGravity(const Vec2& gravity)
{
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) {
        log("PhysicsWorld::setGravity: a value that is not finite is ignored");
        return;
    }
    _gravity = gravity;
    cpSpaceSetGravity(_cpSpace, toCp(gravity));
}

void PhysicsWorld::setSpeed(float speed)
{
    if (speed >= 0.0f && std::isfinite(speed))
        _speed = speed;
}

void PhysicsWorld::setUpdateRate(int rate)
{
    if (rate >= 1)
        _updateRate = rate;
}

void PhysicsWorld::setFixedUpdateRate(int rate)
{
    // Each frame steps rate times its length: far more than any game uses
    // would keep the frame from ending.
    constexpr int kMostStepsPerSecond = 1000;
    if (rate > kMostStepsPerSecond) {
        log("PhysicsWorld::setFixedUpdateRate: %d steps a second is more than the %d allowed", rate,
            kMostStepsPerSecond);
        return;
    }
    if (rate >= 1)
        _fixedUpdateRate = rate;
}

void PhysicsWorld::setSubsteps(int steps)
{
    constexpr int kMostSubsteps = 100;
    if (steps > kMostSubsteps) {
        log("PhysicsWorld::setSubsteps: %d substeps is more than the %d allowed", steps, kMostSubsteps);
        return;
    }
    if (steps < 1)
        return;
    _substeps = steps;
    if (steps > 1)
        _updateRate = 1;
}

void PhysicsWorld::setDebugDrawMask(int mask)
{
    if (mask == DEBUGDRAW_NONE && _debugDrawNode) {
        _debugDrawNode->removeFromParent();
        _debugDrawNode.reset();
    }
    _debugDrawMask = mask;
}

// ---- locked space ----

void PhysicsWorld::runWhenUnlocked(cpSpace* space, std::function<void()> change)
{
    if (!space || !cpSpaceIsLocked(space)) {
        change();
        return;
    }
    auto* world = static_cast<PhysicsWorld*>(cpSpaceGetUserData(space));
    if (!world) {
        log("PhysicsWorld: a change to a locked space of no world is dropped");
        return;
    }
    world->_unlockedChanges.push_back(std::move(change));
}

void PhysicsWorld::runUnlockedChanges()
{
    while (!_unlockedChanges.empty() && !cpSpaceIsLocked(_cpSpace)) {
        std::vector<std::function<void()>> changes;
        changes.swap(_unlockedChanges);
        for (auto& change : changes)
            change();
    }
}

void PhysicsWorld::settleAfterLockedCall()
{
    // What callbacks changed applies once the space unlocks: a body one
    // removed leaves the space now, not at the next step.
    runUnlockedChanges();
    if (hasPendingBodies())
        flushPendingBodies();
}

void PhysicsWorld::placeSolveCallbacks()
{
    // Without a listener the pre- and post-solve dispatches reach no one, and
    // no handler runs in the step that could add one before they happen.
    static const std::string contactEvent = PhysicsContact::PHYSICSCONTACT_EVENT_NAME;
    EventDispatcher* dispatcher = _eventDispatcher;
    const bool heard = dispatcher && dispatcher->hasEventListener(contactEvent);
    if (heard == _solveCallbacksPlaced)
        return;
    _solveCallbacksPlaced = heard;
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(_cpSpace);
    handler->preSolveFunc = heard ? PhysicsWorldCallbacks::preSolve : PhysicsWorldCallbacks::solveUnheard;
    handler->postSolveFunc = heard ? PhysicsWorldCallbacks::postSolve : PhysicsWorldCallbacks::postSolveUnheard;
}

void PhysicsWorld::stepSpace(float delta)
{
    placeSolveCallbacks();
    cpSpaceStep(_cpSpace, delta);
    settleAfterLockedCall();
}

// ---- bodies ----

void PhysicsWorld::addBody(PhysicsBody* body)
{
    if (!body || body->_world == this)
        return;
    if (body->_world)
        body->removeFromWorld();
    queueBodyAdd(body);
    _bodies.pushBack(body);
    body->_world = this;
}

void PhysicsWorld::removeBody(PhysicsBody* body)
{
    if (!body || body->_world != this)
        return;
    std::vector<PhysicsJoint*> joints = body->_joints;
    for (PhysicsJoint* joint : joints)
        removeJoint(joint, true);
    body->_joints.clear();
    queueBodyRemove(body);
    body->_world = nullptr;
    _bodies.eraseObject(body);
}

void PhysicsWorld::removeBody(int tag)
{
    if (PhysicsBody* body = getBody(tag))
        removeBody(body);
}

void PhysicsWorld::removeAllBodies()
{
    Vector<PhysicsBody*> bodies = _bodies;
    for (PhysicsBody* body : bodies) {
        queueBodyRemove(body);
        body->_world = nullptr;
    }
    _bodies.clear();
}

PhysicsBody* PhysicsWorld::getBody(int tag) const
{
    for (PhysicsBody* body : _bodies) {
        if (body->getTag() == tag)
            return body;
    }
    return nullptr;
}

void PhysicsWorld::queueBodyAdd(PhysicsBody* body)
{
    if (_pendingRemoves.contains(body)) {
        _pendingRemoves.eraseObject(body);
        return;
    }
    if (!_pendingAdds.contains(body))
        _pendingAdds.pushBack(body);
}

void PhysicsWorld::queueBodyRemove(PhysicsBody* body)
{
    if (_pendingAdds.contains(body)) {
        _pendingAdds.eraseObject(body);
        return;
    }
    if (!cpSpaceIsLocked(_cpSpace))
        detachBodyFromSpace(body);
    else if (!_pendingRemoves.contains(body))
        _pendingRemoves.pushBack(body);
}

void PhysicsWorld::flushPendingBodies()
{
    if (cpSpaceIsLocked(_cpSpace))
        return;
    Vector<PhysicsBody*> adds = std::move(_pendingAdds);
    _pendingAdds.clear();
    for (PhysicsBody* body : adds)
        attachBodyToSpace(body);
    Vector<PhysicsBody*> removes = std::move(_pendingRemoves);
    _pendingRemoves.clear();
    for (PhysicsBody* body : removes)
        detachBodyFromSpace(body);
}

void PhysicsWorld::placeFromNode(PhysicsBody* body)
{
    // The node and its ancestors up to the scene, then the transforms,
    // scales and rotations the node-to-body pass gives it.
    std::vector<Node*> chain;
    for (Node* node = body->getOwner(); node != _scene; node = node->getParent()) {
        if (!node)
            return;
        chain.push_back(node);
    }
    if (chain.empty())
        return;
    Mat4 parentTransform = _scene->getNodeToParentTransform();
    float scaleX = 1.0f, scaleY = 1.0f, rotation = 0.0f;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Node* node = *it;
        scaleX *= node->getScaleX();
        scaleY *= node->getScaleY();
        rotation += node->getRotation();
        const Mat4 transform = parentTransform * node->getNodeToParentTransform();
        if (node == chain.front()) {
            PhysicsBody::ParentTransform parent(parentTransform);
            body->syncNodeToBody(parent, transform, scaleX, scaleY, rotation);
            return;
        }
        parentTransform = transform;
    }
}

void PhysicsWorld::attachBodyToSpace(PhysicsBody* body)
{
    if (!body->isEnabled())
        return;
    // Where its node puts it, so that a query right after the add finds it.
    placeFromNode(body);
    if (!cpSpaceContainsBody(_cpSpace, body->_cpBody))
        cpSpaceAddBody(_cpSpace, body->_cpBody);
    Vector<PhysicsShape*> shapes = body->_shapes;
    for (PhysicsShape* shape : shapes)
        addShape(shape);
    placeJointsOf(body);
}

void PhysicsWorld::detachBodyFromSpace(PhysicsBody* body)
{
    // Its joints leave the space before it does.
    placeJointsOf(body, body);
    Vector<PhysicsShape*> shapes = body->_shapes;
    for (PhysicsShape* shape : shapes)
        removeShape(shape);
    if (cpSpaceContainsBody(_cpSpace, body->_cpBody))
        cpSpaceRemoveBody(_cpSpace, body->_cpBody);
}

void PhysicsWorld::addShape(PhysicsShape* shape)
{
    if (!shape)
        return;
    shape->retain();
    runWhenUnlocked(_cpSpace, [this, shape]() {
        for (cpShape* libraryShape : shape->getLibraryShapes()) {
            // A shape joins only with its library body (a bare shape's
            // shared static body is in no space).
            if (cpBodyGetSpace(cpShapeGetBody(libraryShape)) == _cpSpace &&
                !cpSpaceContainsShape(_cpSpace, libraryShape))
                cpSpaceAddShape(_cpSpace, libraryShape);
        }
        shape->release();
    });
}

void PhysicsWorld::removeShape(PhysicsShape* shape)
{
    if (!shape)
        return;
    shape->retain();
    runWhenUnlocked(_cpSpace, [this, shape]() {
        for (cpShape* libraryShape : shape->getLibraryShapes()) {
            if (cpSpaceContainsShape(_cpSpace, libraryShape))
                cpSpaceRemoveShape(_cpSpace, libraryShape);
        }
        shape->release();
    });
}

// ---- joints ----

void PhysicsWorld::addJoint(PhysicsJoint* joint)
{
    if (!joint)
        return;
    if (joint->_world && joint->_world != this)
        joint->_world->removeJoint(joint, false);
    joint->_world = this;
    const auto queued = std::find(_pendingJointRemoves.begin(), _pendingJointRemoves.end(), joint);
    if (queued != _pendingJointRemoves.end()) {
        // One queued for deletion goes at the flush all the same.
        if (!joint->_destroyMark)
            _pendingJointRemoves.erase(queued);
        return;
    }
    if (std::find(_joints.begin(), _joints.end(), joint) != _joints.end())
        return;
    if (std::find(_pendingJointAdds.begin(), _pendingJointAdds.end(), joint) == _pendingJointAdds.end())
        _pendingJointAdds.push_back(joint);
}

void PhysicsWorld::removeJoint(PhysicsJoint* joint, bool destroy)
{
    if (!joint)
        return;
    // A joint of another world is that world's to remove.
    if (joint->_world && joint->_world != this)
        return;
    joint->_world = this;
    // A deletion once asked for stays asked for: the joint has left its
    // bodies' lists and would be lost or left dangling otherwise.
    const bool queued =
        std::find(_pendingJointRemoves.begin(), _pendingJointRemoves.end(), joint) != _pendingJointRemoves.end();
    joint->_destroyMark = destroy || (queued && joint->_destroyMark);
    const bool wasPending = eraseFrom(_pendingJointAdds, joint);
    if (destroy)
        joint->unlinkBodies();
    if (cpSpaceIsLocked(_cpSpace)) {
        if (wasPending && !destroy) {
            joint->_world = nullptr;
            return;
        }
        if (std::find(_pendingJointRemoves.begin(), _pendingJointRemoves.end(), joint) == _pendingJointRemoves.end())
            _pendingJointRemoves.push_back(joint);
        return;
    }
    detachJoint(joint);
}

void PhysicsWorld::removeAllJoints(bool destroy)
{
    std::vector<PhysicsJoint*> joints(_joints.begin(), _joints.end());
    for (PhysicsJoint* joint : joints)
        removeJoint(joint, destroy);
}

void PhysicsWorld::detachJoint(PhysicsJoint* joint)
{
    for (cpConstraint* constraint : joint->_cpConstraints) {
        if (cpSpaceContainsConstraint(_cpSpace, constraint))
            cpSpaceRemoveConstraint(_cpSpace, constraint);
    }
    forgetJoint(joint);
    joint->_world = nullptr;
    if (joint->_destroyMark)
        delete joint;
}

bool PhysicsWorld::jointBelongsInSpace(const PhysicsJoint* joint, const PhysicsBody* leaving) const
{
    PhysicsBody* a = joint->_bodyA;
    PhysicsBody* b = joint->_bodyB;
    if (!a || !b || a == leaving || b == leaving)
        return false;
    if (cpBodyGetSpace(a->_cpBody) != _cpSpace || cpBodyGetSpace(b->_cpBody) != _cpSpace)
        return false;
    // The library cannot solve a constraint between two bodies it does not move.
    return cpBodyGetType(a->_cpBody) == CP_BODY_TYPE_DYNAMIC || cpBodyGetType(b->_cpBody) == CP_BODY_TYPE_DYNAMIC;
}

void PhysicsWorld::placeJoint(PhysicsJoint* joint, const PhysicsBody* leaving)
{
    const bool belongs = jointBelongsInSpace(joint, leaving);
    for (cpConstraint* constraint : joint->_cpConstraints) {
        const bool contained = cpSpaceContainsConstraint(_cpSpace, constraint);
        if (belongs && !contained)
            cpSpaceAddConstraint(_cpSpace, constraint);
        else if (!belongs && contained)
            cpSpaceRemoveConstraint(_cpSpace, constraint);
    }
}

void PhysicsWorld::placeJointsOf(PhysicsBody* body, const PhysicsBody* leaving)
{
    if (cpSpaceIsLocked(_cpSpace))
        return;
    for (PhysicsJoint* joint : body->_joints) {
        if (joint->_world == this && std::find(_joints.begin(), _joints.end(), joint) != _joints.end())
            placeJoint(joint, leaving);
    }
}

void PhysicsWorld::forgetJoint(PhysicsJoint* joint)
{
    _joints.remove(joint);
    eraseFrom(_pendingJointAdds, joint);
    eraseFrom(_pendingJointRemoves, joint);
}

void PhysicsWorld::flushPendingJoints()
{
    if (cpSpaceIsLocked(_cpSpace))
        return;
    std::vector<PhysicsJoint*> adds;
    adds.swap(_pendingJointAdds);
    for (PhysicsJoint* joint : adds) {
        joint->_world = this;
        if (!joint->initJoint()) {
            delete joint;
            continue;
        }
        // New, or added again after its removal.
        placeJoint(joint, nullptr);
        _joints.push_back(joint);
    }
    std::vector<PhysicsJoint*> removes;
    removes.swap(_pendingJointRemoves);
    for (PhysicsJoint* joint : removes)
        detachJoint(joint);
    std::vector<PhysicsJoint*> joints(_joints.begin(), _joints.end());
    for (PhysicsJoint* joint : joints) {
        if (std::find(_joints.begin(), _joints.end(), joint) != _joints.end())
            joint->runQueuedTasks();
    }
}

// ---- stepping ----

void PhysicsWorld::step(float delta)
{
    if (_autoStep)
        return;
    if (!std::isfinite(delta)) {
        log("PhysicsWorld::step: a delta that is not finite is ignored");
        return;
    }
    update(delta, true);
}

void PhysicsWorld::update(float delta, bool userCall)
{
    // A handler may release the scene, which deletes this world: let go last.
    KeepAlive keepScene(_scene);
    // Asked for from a contact or query callback: the library is stepping
    // or querying and cannot step again. Dropped, not deferred, so the
    // space never steps twice in one frame.
    if (cpSpaceIsLocked(_cpSpace)) {
        log("PhysicsWorld::update: a step asked for while the space is locked (from a contact or query "
            "callback) is dropped");
        return;
    }
    if (_preUpdateCallback)
        _preUpdateCallback();
    if (hasPendingBodies())
        flushPendingBodies();
    const Mat4& sceneTransform = _scene->getNodeToParentTransform();
    syncNodesToBodies(_scene, sceneTransform, 1.0f, 1.0f, 0.0f);
    if (!_pendingJointAdds.empty() || !_pendingJointRemoves.empty())
        flushPendingJoints();
    if (delta < FLT_EPSILON)
        return;

    if (userCall) {
        stepSpace(delta);
    } else if (_fixedUpdateRate) {
        const float step = 1.0f / static_cast<float>(_fixedUpdateRate);
        _updateTime += delta;
        while (_updateTime > step) {
            _updateTime -= step;
            stepSpace(step * _speed);
        }
    } else {
        _updateTime += delta;
        if (++_updateRateCounter >= _updateRate) {
            const float dt = _updateTime * _speed / static_cast<float>(_substeps);
            for (int i = 0; i < _substeps; ++i) {
                stepSpace(dt);
                Vector<PhysicsBody*> bodies = _bodies;
                for (PhysicsBody* body : bodies)
                    body->applyDamping(dt);
            }
            _updateRateCounter = 0;
            _updateTime = 0.0f;
        }
    }

    if (_debugDrawMask != DEBUGDRAW_NONE)
        debugDraw();
    syncBodiesToNodes(_scene, _scene->getNodeToParentTransform(), 0.0f);
    if (_postUpdateCallback)
        _postUpdateCallback();
}

void PhysicsWorld::syncNodesToBodies(Node* node, const Mat4& parentTransform, float scaleX, float scaleY,
                                     float rotation)
{
    auto& children = node->getChildren();
    if (children.empty())
        return;
    PhysicsBody::ParentTransform parent(parentTransform);
    for (ssize_t i = 0; i < children.size(); ++i) {
        Node* child = children.at(i);
        PhysicsBody* body = child->getPhysicsBody();
        // A leaf without a body has nothing to place.
        if (!body && child->getChildren().empty())
            continue;
        const float sx = child->getScaleX() * scaleX;
        const float sy = child->getScaleY() * scaleY;
        const float r = child->getRotation() + rotation;
        const Mat4 transform = parentTransform * child->getNodeToParentTransform();
        if (body)
            body->syncNodeToBody(parent, transform, sx, sy, r);
        syncNodesToBodies(child, transform, sx, sy, r);
    }
}

void PhysicsWorld::syncBodiesToNodes(Node* node, const Mat4& parentTransform, float rotation)
{
    auto& children = node->getChildren();
    if (children.empty())
        return;
    PhysicsBody::ParentTransform parent(parentTransform);
    for (ssize_t i = 0; i < children.size(); ++i) {
        Node* child = children.at(i);
        if (PhysicsBody* body = child->getPhysicsBody())
            body->syncBodyToNode(parent, rotation);
        // Only a node with children passes its transform on.
        if (child->getChildren().empty())
            continue;
        const Mat4 transform = parentTransform * child->getNodeToParentTransform();
        syncBodiesToNodes(child, transform, child->getRotation() + rotation);
    }
}

// ---- contacts ----

void PhysicsWorld::dispatchContact(PhysicsContact& contact, int code)
{
    EventDispatcher* dispatcher = _eventDispatcher;
    if (_destroying || !dispatcher)
        return;
    contact._eventCode = static_cast<PhysicsContact::EventCode>(code);
    contact._world = this;
    dispatcher->dispatchEvent(&contact);
}

bool PhysicsWorld::handleContactBegin(PhysicsContact& contact)
{
    PhysicsShape* shapeA = contact.getShapeA();
    PhysicsShape* shapeB = contact.getShapeB();
    PhysicsBody* bodyA = shapeA->getBody();
    PhysicsBody* bodyB = shapeB->getBody();
    if (bodyA) {
        std::vector<PhysicsJoint*> joints = bodyA->_joints;
        for (PhysicsJoint* joint : joints) {
            if (joint->isCollisionEnabled() || std::find(_joints.begin(), _joints.end(), joint) == _joints.end())
                continue;
            PhysicsBody* other = joint->getBodyA() == bodyA ? joint->getBodyB() : joint->getBodyA();
            if (other == bodyB) {
                contact._notificationEnable = false;
                return false;
            }
        }
    }
    if ((shapeA->getCategoryBitmask() & shapeB->getContactTestBitmask()) == 0 ||
        (shapeA->getContactTestBitmask() & shapeB->getCategoryBitmask()) == 0)
        contact._notificationEnable = false;

    bool collides;
    if (shapeA->getGroup() != 0 && shapeA->getGroup() == shapeB->getGroup())
        collides = shapeA->getGroup() > 0;
    else
        collides = (shapeA->getCategoryBitmask() & shapeB->getCollisionBitmask()) != 0 &&
                   (shapeA->getCollisionBitmask() & shapeB->getCategoryBitmask()) != 0;

    if (contact._notificationEnable)
        dispatchContact(contact, 1);
    const bool result = collides ? contact._result : false;
    contact._result = true;
    return result;
}

bool PhysicsWorld::handleContactPreSolve(PhysicsContact& contact)
{
    if (!contact._notificationEnable)
        return true;
    dispatchContact(contact, 2);
    const bool result = contact._result;
    contact._result = true;
    return result;
}

void PhysicsWorld::handleContactPostSolve(PhysicsContact& contact)
{
    if (contact._notificationEnable)
        dispatchContact(contact, 3);
}

void PhysicsWorld::handleContactSeparate(PhysicsContact& contact)
{
    if (contact._notificationEnable)
        dispatchContact(contact, 4);
}

} // namespace veved2d
