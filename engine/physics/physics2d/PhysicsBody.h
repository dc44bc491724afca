#pragma once

#include "engine/base/Vector.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec3.h"
#include "engine/physics/physics2d/PhysicsShape.h"
#include "engine/scene2d/nodes/Component.h"

#include <functional>
#include <vector>

struct cpBody;

namespace veved2d {

class PhysicsJoint;
class PhysicsWorld;

// The body factories' material when none is given.
extern const PhysicsMaterial PHYSICSBODY_MATERIAL_DEFAULT;

// The physics body of a node: a component under the fixed name
// COMPONENT_NAME, so a node holds at most one. It wraps one library body,
// owns its shapes and keeps the node and the body in step.
class PhysicsBody : public Component {
public:
    static constexpr const char* COMPONENT_NAME = "PhysicsBody";

    // Null when the library body cannot be made.
    static PhysicsBody* create();
    static PhysicsBody* create(float mass);
    static PhysicsBody* create(float mass, float moment);
    // The shape factories' refusals give null here too.
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                     const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                  const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createPolygon(const Vec2* points, int count,
                                      const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                      const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createEdgeSegment(const Vec2& a, const Vec2& b,
                                          const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                          float border = 1.0f);
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                      float border = 1.0f, const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createEdgePolygon(const Vec2* points, int count,
                                          const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                          float border = 1.0f);
    static PhysicsBody* createEdgeChain(const Vec2* points, int count,
                                        const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                        float border = 1.0f);

    ~PhysicsBody() override;

    bool init() override;
    void setEnabled(bool enabled) override;
    // The component's per-frame update: damping is the world's, per sub-step.
    void update(float delta) override;
    void onEnter() override;
    void onExit() override;
    void onAdd() override;
    void onRemove() override;

    // Shapes.
    virtual PhysicsShape* addShape(PhysicsShape* shape, bool addMassAndMoment = true);
    void removeShape(PhysicsShape* shape, bool reduceMassAndMoment = true);
    void removeShape(int tag, bool reduceMassAndMoment = true);
    void removeAllShapes(bool reduceMassAndMoment = true);
    const Vector<PhysicsShape*>& getShapes() const { return _shapes; }
    PhysicsShape* getFirstShape() const { return _shapes.empty() ? nullptr : _shapes.at(0); }
    PhysicsShape* getShape(int tag) const;

    // Motion. Non-finite values are refused with a log line.
    virtual void applyForce(const Vec2& force, const Vec2& offset = Vec2::ZERO);
    virtual void resetForces();
    virtual void applyImpulse(const Vec2& impulse, const Vec2& offset = Vec2::ZERO);
    // Replaces the torque.
    virtual void applyTorque(float torque);
    virtual void setVelocity(const Vec2& velocity);
    virtual Vec2 getVelocity();
    virtual void setAngularVelocity(float velocity);
    virtual Vec2 getVelocityAtLocalPoint(const Vec2& point);
    virtual Vec2 getVelocityAtWorldPoint(const Vec2& point);
    virtual float getAngularVelocity();
    virtual void setVelocityLimit(float limit);
    virtual float getVelocityLimit() { return _velocityLimit; }
    virtual void setAngularVelocityLimit(float limit);
    virtual float getAngularVelocityLimit() { return _angularVelocityLimit; }
    Vec2 local2World(const Vec2& point);
    Vec2 world2Local(const Vec2& point);

    // Position and rotation (degrees, clockwise positive).
    Vec2 getPosition() const;
    virtual void setPosition(float x, float y);
    float getRotation();
    virtual void setRotation(float rotation);
    virtual void setScale(float scaleX, float scaleY);
    void setPositionOffset(const Vec2& offset);
    const Vec2& getPositionOffset() const { return _positionOffset; }
    void setRotationOffset(float rotation);
    float getRotationOffset() const { return _rotationOffset; }

    // Mass and moment.
    void addMass(float mass);
    void addMoment(float moment);
    // Values not greater than 0 are ignored.
    void setMass(float mass);
    void setMoment(float moment);
    float getMass() const { return _mass; }
    float getMoment() const { return _moment; }
    float getArea() const { return _area; }
    float getDensity() const { return _density; }

    // Kind and flags.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return _dynamic; }
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return _rotationEnabled; }
    void setGravityEnable(bool enable) { _gravityEnabled = enable; }
    bool isGravityEnabled() const { return _gravityEnabled; }
    // Puts a dynamic body in a world's space to sleep, or wakes it; from a
    // contact or query callback once the space unlocks. A body touching or
    // joined to a body that is not static is refused with a line.
    void setResting(bool rest) const;
    bool isResting() const;
    void setLinearDamping(float damping);
    float getLinearDamping() const { return _linearDamping; }
    void setAngularDamping(float damping);
    float getAngularDamping() const { return _angularDamping; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

    // Filters, over every shape.
    void setCategoryBitmask(int bitmask);
    void setCollisionBitmask(int bitmask);
    void setContactTestBitmask(int bitmask);
    void setGroup(int group);
    int getCategoryBitmask() const;
    int getCollisionBitmask() const;
    int getContactTestBitmask() const;
    int getGroup() const;

    Node* getNode() const { return getOwner(); }
    PhysicsWorld* getWorld() const { return _world; }
    cpBody* getCPBody() const { return _cpBody; }
    const std::vector<PhysicsJoint*>& getJoints() const { return _joints; }

    // Takes the body out of the world it belongs to.
    void removeFromWorld();

protected:
    friend class PhysicsWorld;
    friend class PhysicsJoint;
    friend class PhysicsShape;

    PhysicsBody();
    // An edge factory's body: static in the library while it does not move.
    static PhysicsBody* madeEdge(PhysicsBody* body);

    // Writes the mass straight into the library body, around its setter.
    void writeLibraryMass(float mass);
    void setLibraryMoment(float moment);
    // The world's damping for one sub-step.
    void applyDamping(float delta);
    // A parent's transform and its inverse, inverted once on first use for
    // all the bodies that one pass places below that parent.
    class ParentTransform {
    public:
        explicit ParentTransform(const Mat4& transform)
            : _transform(transform)
        {
        }
        const Mat4& get() const { return _transform; }
        const Mat4& inverse()
        {
            if (!_inverted) {
                _inverse = _transform.getInversed();
                _inverted = true;
            }
            return _inverse;
        }

    private:
        Mat4 _transform;
        Mat4 _inverse;
        bool _inverted = false;
    };
    void syncNodeToBody(ParentTransform& parent, const Mat4& nodeTransform, float scaleX, float scaleY,
                        float rotation);
    void syncBodyToNode(ParentTransform& parent, float parentRotation);
    PhysicsWorld* ownerSceneWorld() const;
    void removeJointLink(PhysicsJoint* joint);
    void applySetDynamic();
    void applyResting(bool rest);
    // Runs the change now, or holds the body until the space unlocks.
    void whenUnlocked(std::function<void()> change);
    // A static body that moved: its shapes are reindexed and what rests on
    // it is woken, once the space unlocks.
    void staticBodyMoved();
    // Sets a velocity; an edge body becomes kinematic for one that moves it.
    void setMotion(bool moving, const std::function<void()>& set);
    // False logs once until the value turns finite again.
    bool nodeValueFinite(bool finiteValue, unsigned flag, const char* what);

    std::vector<PhysicsJoint*> _joints;
    Vector<PhysicsShape*> _shapes;
    // The world clears it when it removes the body and when it is destroyed.
    PhysicsWorld* _world = nullptr;
    cpBody* _cpBody = nullptr;
    bool _dynamic = true;
    bool _rotationEnabled = true;
    bool _gravityEnabled = true;
    bool _massDefault = true;
    bool _momentDefault = true;
    float _mass = 1.0f;
    float _area = 0.0f;
    float _density = 0.0f;
    float _moment = 200.0f;
    float _velocityLimit = PHYSICS_INFINITY;
    float _angularVelocityLimit = PHYSICS_INFINITY;
    bool _isDamping = false;
    float _linearDamping = 0.0f;
    float _angularDamping = 0.0f;
    int _tag = 0;
    bool _massSetByUser = false;
    bool _momentSetByUser = false;
    Vec2 _positionOffset;
    float _rotationOffset = 0.0f;
    float _recordedRotation = 0.0f;
    double _recordedAngle = 0.0;
    Vec3 _ownerCenterOffset;
    Vec2 _offset;
    float _recordScaleX = 1.0f;
    float _recordScaleY = 1.0f;
    Vec2 _recordPosition;
    // The node's world centre the next node-to-body pass is expected to find
    // when nothing but this body moved the node, and its rotation.
    Vec2 _syncedNodeCenter;
    float _syncedNodeRotation = 0.0f;
    bool _nodeSynced = false;
    // The node's own position and its parent's transform as the last
    // node-to-body pass found them (or the body-to-node pass wrote them).
    Vec2 _syncedNodePosition;
    Mat4 _syncedParentTransform;
    // Made by an edge factory: static in the library until it is given a
    // velocity or made dynamic.
    bool _edge = false;
    bool _reindexQueued = false;
    static constexpr unsigned kRefusedScale = 1, kRefusedRotation = 2, kRefusedPosition = 4;
    unsigned _refusedNodeValues = 0;
};

} // namespace veved2d
