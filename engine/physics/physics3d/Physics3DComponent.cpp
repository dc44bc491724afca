/*
 * Ties a node to a 3D physics object and copies poses between them, in the directions the sync
 * flag allows. The component enters itself in its world's component list, placed ahead of its
 * nearest listed ancestor, and must leave that list before it is deleted. A fixed offset between
 * object and node is applied in one direction and its inverse in the other. PhysicsSprite3D
 * bundles a model with such a component and forwards to it.
 */
#include "engine/physics/physics3d/Physics3DComponent.h"

#include "engine/physics/physics3d/Physics3D.h"
#include "engine/physics/physics3d/Physics3DObject.h"
#include "engine/physics/physics3d/Physics3DWorld.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace veved2d {

namespace {

// Scales the first three columns to unit length; false (matrix unchanged)
// when one has length 0, which no rotation can be read from.
bool removeScale(Mat4& m)
{
    float lengths[3];
    // All lengths are checked before anything is divided, which is what keeps the matrix unchanged
    // on failure. The negated comparison also catches NaN. A column (0, 3, 4) has length 5 and
    // becomes (0, 0.6, 0.8).
    for (int c = 0; c < 3; ++c) {
        const float* col = m.m + 4 * c;
        lengths[c] = std::sqrt(col[0] * col[0] + col[1] * col[1] + col[2] * col[2]);
        if (!(lengths[c] > 0.0f) || !std::isfinite(lengths[c]))
            return false;
    }
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.m[4 * c + r] /= lengths[c];
    return true;
}

} // namespace

Physics3DComponent* Physics3DComponent::create()
{
    auto* component = new Physics3DComponent();
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

Physics3DComponent* Physics3DComponent::create(Physics3DObject* physicsObj, const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhysics)
{
    auto* component = new Physics3DComponent();
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    // A null object is accepted: the sync and world methods check for it and do nothing.
    component->setPhysics3DObject(physicsObj);
    component->setPhysicsTransform(translateInPhysics, rotInPhysics);
    component->autorelease();
    return component;
}

const std::string& Physics3DComponent::getPhysics3DComponentName()
{
    static const std::string name = "___Physics3DComponent___";
    return name;
}

Physics3DComponent::Physics3DComponent() = default;

Physics3DComponent::~Physics3DComponent()
{
    // The world's list holds a pointer to this component, which must be gone before the memory is.
    leaveWorldList();
    _physics3DObj.reset();
}

bool Physics3DComponent::init()
{
    setName(getPhysics3DComponentName());
    return Component::init();
}

void Physics3DComponent::setPhysics3DObject(Physics3DObject* physicsObj)
{
    _physics3DObj = physicsObj;
}

// Stores the node's pose as seen from the physics object. With an offset of (0, 1, 0) and no
// rotation, a node at (5, 3, 0) puts the object at (5, 2, 0), and the way back adds the 1 again.
// The inverse is taken last, from the finished matrix.
void Physics3DComponent::setPhysicsTransform(const Vec3& translateInPhysics, const Quaternion& rotInPhysics)
{
    Mat4::createRotation(rotInPhysics, &_transformInPhysics);
    _transformInPhysics.m[12] = translateInPhysics.x;
    _transformInPhysics.m[13] = translateInPhysics.y;
    _transformInPhysics.m[14] = translateInPhysics.z;
    _invTransformInPhysics = _transformInPhysics.getInversed();
}

void Physics3DComponent::addToPhysicsWorld(Physics3DWorld* world)
{
    if (!_physics3DObj || !world)
        return;
    _physics3DObj->setPhysicsWorld(world);
    world->addPhysics3DObject(_physics3DObj.get());

    auto& list = world->_physicsComponents;
    // Already in this world's list: the place it has is kept and no duplicate is made.
    if (std::find(list.begin(), list.end(), this) != list.end())
        return;
    // Leaves the list of a former world first, since _listWorld remembers only one.
    leaveWorldList();
    // Before the first listed ancestor, so children are synchronised first.
    for (Node* ancestor = _owner ? _owner->getParent() : nullptr; ancestor; ancestor = ancestor->getParent()) {
        // The outer loop climbs from the parent, so the nearest listed ancestor decides. If the
        // list holds A, B and the owner is a child of B, the result is A, this, B.
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i]->getOwner() == ancestor) {
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), this);
                _listWorld = world;
                return;
            }
        }
    }
    list.insert(list.begin(), this);
    _listWorld = world;
}

// Resets _listWorld, so a second call does nothing and both onExit and the destructor can call it.
// The physics object itself stays in its world.
void Physics3DComponent::leaveWorldList()
{
    Physics3DWorld* world = _listWorld;
    if (!world)
        return;
    auto& list = world->_physicsComponents;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end())
        list.erase(it);
    _listWorld.reset();
}

void Physics3DComponent::syncNodeToPhysics()
{
    if (!_physics3DObj || !_owner)
        return;
    Mat4 m = _owner->getNodeToWorldTransform();
    // The pose passed to the physics object must be rotation and translation only. A node scaled
    // to zero has no readable rotation, so the object keeps its last pose.
    if (!removeScale(m))
        return;
    const btTransform transform = toBulletTransform(m * _invTransformInPhysics);
    if (_physics3DObj->getObjType() == Physics3DObject::RIGID_BODY) {
        btRigidBody* body = static_cast<Physics3DRigidBody*>(_physics3DObj.get())->getRigidBody();
        btMotionState* state = body->getMotionState();
        state->setWorldTransform(transform);
        // Setting the same motion state again makes Bullet read the pose back from it into the
        // body; writing to the state alone would not move the body at once.
        body->setMotionState(state);
    } else if (_physics3DObj->getObjType() == Physics3DObject::COLLIDER) {
        // A ghost object has no motion state, so its transform is set directly.
        static_cast<Physics3DCollider*>(_physics3DObj.get())->getGhostObject()->setWorldTransform(transform);
    }
}

void Physics3DComponent::syncPhysicsToNode()
{
    if (!_physics3DObj || !_owner || _physics3DObj->getObjType() == Physics3DObject::UNKNOWN)
        return;
    Mat4 parent;
    if (Node* node = _owner->getParent()) {
        parent = node->getNodeToWorldTransform();
        // Only a test on a copy: a parent with a zero scale cannot be inverted. The scaled parent
        // is what gets inverted below.
        Mat4 unscaled = parent;
        if (!removeScale(unscaled))
            return;
    }
    Mat4 m = parent.getInversed() * _physics3DObj->getWorldTransform();
    // Inverting a scaled parent leaves scale in the columns but also turns the position into the
    // parent's units. Under a parent at the origin with scale 2, an object at x = 10 gives a local
    // x of 5, and the columns of length 0.5 are brought back to 1.
    if (!removeScale(m))
        return;
    m = m * _transformInPhysics;
    Vec3 scale, translation;
    Quaternion rotation;
    // The decomposed scale is not used, so the node keeps its own.
    m.decompose(&scale, &rotation, &translation);
    _owner->setPosition3D(translation);
    rotation.normalize();
    _owner->setRotationQuat(rotation);
}

void Physics3DComponent::syncBeforeStep()
{
    // Each direction has its own flag bit, so a component can sync one way, both ways or not at
    // all.
    if ((_syncFlag & NODE_TO_PHYSICS) && _physics3DObj && _owner)
        syncNodeToPhysics();
}

void Physics3DComponent::syncAfterStep()
{
    if ((_syncFlag & PHYSICS_TO_NODE) && _physics3DObj && _owner)
        syncPhysicsToNode();
}

void Physics3DComponent::setEnabled(bool enabled)
{
    // Read before the base class changes it, so that a repeated call with the same value does not
    // add or remove the object again.
    const bool wasEnabled = _enabled;
    Component::setEnabled(enabled);
    if (!_physics3DObj || wasEnabled == enabled)
        return;
    if (Physics3DWorld* world = _physics3DObj->getPhysicsWorld()) {
        if (enabled)
            world->addPhysics3DObject(_physics3DObj.get());
        else
            world->removePhysics3DObject(_physics3DObj.get());
    }
}

void Physics3DComponent::onEnter()
{
    Component::onEnter();
    // An object that already has a world is left there. A scene without a 3D world is handled by
    // the null check in addToPhysicsWorld.
    if (_physics3DObj && !_physics3DObj->getPhysicsWorld() && _owner) {
        if (Scene* scene = _owner->getScene())
            addToPhysicsWorld(scene->getPhysics3DWorld());
    }
}

void Physics3DComponent::onExit()
{
    Component::onExit();
    // Goes through setEnabled so that an enabled component's object is also taken out of its
    // world, not just the component out of the list.
    setEnabled(false);
    if (_physics3DObj && _physics3DObj->getPhysicsWorld())
        leaveWorldList();
}

// ---- PhysicsSprite3D ----

PhysicsSprite3D* PhysicsSprite3D::make(const std::string& modelPath,
                                       const std::function<Physics3DObject*()>& makeObject,
                                       const Vec3& translateInPhysics, const Quaternion& rotInPhysics)
{
    auto* sprite = new PhysicsSprite3D();
    if (!sprite->initWithFile(modelPath)) {
        delete sprite;
        return nullptr;
    }
    // The object is made only once the model has loaded, so a failed load leaves none behind. The
    // callback runs before make returns, so the description pointer it captured is needed no
    // longer than that.
    Physics3DObject* object = makeObject();
    Physics3DComponent* component = Physics3DComponent::create(object, translateInPhysics, rotInPhysics);
    sprite->_physicsComponent = component;
    sprite->addComponent(component);
    sprite->_contentSize = sprite->getBoundingBox().size;
    sprite->autorelease();
    return sprite;
}

PhysicsSprite3D* PhysicsSprite3D::create(const std::string& modelPath, Physics3DRigidBodyDescription* rigidDes,
                                         const Vec3& translateInPhysics, const Quaternion& rotInPhysics)
{
    return make(
        modelPath, [rigidDes]() -> Physics3DObject* { return Physics3DRigidBody::create(rigidDes); },
        translateInPhysics, rotInPhysics);
}

PhysicsSprite3D* PhysicsSprite3D::createAsCollider(const std::string& modelPath,
                                                   Physics3DColliderDescription* colliderDes,
                                                   const Vec3& translateInPhysics, const Quaternion& rotInPhysics)
{
    return make(
        modelPath, [colliderDes]() -> Physics3DObject* { return Physics3DCollider::create(colliderDes); },
        translateInPhysics, rotInPhysics);
}

PhysicsSprite3D::PhysicsSprite3D() = default;

PhysicsSprite3D::~PhysicsSprite3D() = default;

Physics3DObject* PhysicsSprite3D::getPhysicsObj() const
{
    // Null when the sprite has no component; the three forwarding methods below then do nothing.
    Physics3DComponent* component = _physicsComponent;
    return component ? component->getPhysics3DObject() : nullptr;
}

void PhysicsSprite3D::setSyncFlag(int syncFlag)
{
    if (Physics3DComponent* component = _physicsComponent)
        component->setSyncFlag(syncFlag);
}

// Calls the sync directly, without the flag test in syncBeforeStep, so it works even when that
// direction is switched off.
void PhysicsSprite3D::syncNodeToPhysics()
{
    if (Physics3DComponent* component = _physicsComponent)
        component->syncNodeToPhysics();
}

void PhysicsSprite3D::syncPhysicsToNode()
{
    if (Physics3DComponent* component = _physicsComponent)
        component->syncPhysicsToNode();
}

} // namespace veved2d
