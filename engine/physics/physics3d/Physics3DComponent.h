#pragma once

#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec3.h"
#include "engine/scene2d/nodes/Component.h"
#include "engine/scene3d/nodes/Sprite3D.h"

#include <functional>
#include <string>

namespace veved2d {

class Physics3DObject;
class Physics3DWorld;
struct Physics3DColliderDescription;
struct Physics3DRigidBodyDescription;

// Ties a 3D physics object to its owner node: the node's world transform goes
// to the object before each step and comes back after it.
class Physics3DComponent : public Component {
public:
    enum PhysicsSyncFlag : int {
        NONE = 0,
        NODE_TO_PHYSICS = 1,
        PHYSICS_TO_NODE = 2,
        NODE_AND_PHYSICS = NODE_TO_PHYSICS | PHYSICS_TO_NODE,
    };

    static Physics3DComponent* create();
    static Physics3DComponent* create(Physics3DObject* physicsObj, const Vec3& translateInPhysics = Vec3(),
                                      const Quaternion& rotInPhysics = Quaternion());
    // "___Physics3DComponent___"
    static const std::string& getPhysics3DComponentName();

    Physics3DComponent();
    ~Physics3DComponent() override;

    bool init() override;

    // Retained.
    void setPhysics3DObject(Physics3DObject* physicsObj);
    Physics3DObject* getPhysics3DObject() const { return _physics3DObj.get(); }

    // The offset from the node's frame to the object's.
    void setPhysicsTransform(const Vec3& translateInPhysics, const Quaternion& rotInPhysics);
    void setSyncFlag(int syncFlag) { _syncFlag = syncFlag; }

    void addToPhysicsWorld(Physics3DWorld* world);
    void syncNodeToPhysics();
    void syncPhysicsToNode();
    void syncBeforeStep();
    void syncAfterStep();

    void setEnabled(bool enabled) override;
    void onEnter() override;
    void onExit() override;

protected:
    friend class Physics3DWorld;

    void leaveWorldList();

    Mat4 _transformInPhysics;
    Mat4 _invTransformInPhysics;
    Retained<Physics3DObject> _physics3DObj;
    int _syncFlag = NODE_AND_PHYSICS;
    // The world whose component list holds this component.
    WeakRef<Physics3DWorld> _listWorld;
};

// A 3D sprite made with a physics object and its component.
class PhysicsSprite3D : public Sprite3D {
public:
    static PhysicsSprite3D* create(const std::string& modelPath, Physics3DRigidBodyDescription* rigidDes,
                                   const Vec3& translateInPhysics = Vec3(),
                                   const Quaternion& rotInPhysics = Quaternion());
    static PhysicsSprite3D* createAsCollider(const std::string& modelPath, Physics3DColliderDescription* colliderDes,
                                             const Vec3& translateInPhysics = Vec3(),
                                             const Quaternion& rotInPhysics = Quaternion());

    // Without a component.
    PhysicsSprite3D();
    ~PhysicsSprite3D() override;

    Physics3DObject* getPhysicsObj() const;
    void setSyncFlag(int syncFlag);
    void syncNodeToPhysics();
    void syncPhysicsToNode();

protected:
    static PhysicsSprite3D* make(const std::string& modelPath, const std::function<Physics3DObject*()>& makeObject,
                                 const Vec3& translateInPhysics, const Quaternion& rotInPhysics);

    // Weak: the node's component list retains it, and a script may remove it.
    WeakRef<Physics3DComponent> _physicsComponent;
};

} // namespace veved2d
