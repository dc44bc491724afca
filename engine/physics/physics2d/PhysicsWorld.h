#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec2.h"
#include "engine/physics/physics2d/PhysicsShape.h"

#include <functional>
#include <list>
#include <vector>

struct cpSpace;

namespace veved2d {

class DrawNode;
class EventDispatcher;
class Node;
class PhysicsBody;
class PhysicsContact;
class PhysicsJoint;
class PhysicsWorld;
class Scene;

// One hit of a ray cast: the shape, the ray, where and how it was hit.
struct PhysicsRayCastInfo {
    // Plain: the record lives for the callback it is handed to, inside the
    // query, while the shape is in the space.
    PhysicsShape* shape = nullptr;
    Vec2 start;
    Vec2 end;
    Vec2 contact;
    Vec2 normal;
    float fraction = 0.0f;
    void* data = nullptr;
};

// Query callbacks return true to go on.
using PhysicsQueryPointCallbackFunc = std::function<bool(PhysicsWorld&, PhysicsShape&, void*)>;
using PhysicsQueryRectCallbackFunc = PhysicsQueryPointCallbackFunc;
using PhysicsRayCastCallbackFunc = std::function<bool(PhysicsWorld&, const PhysicsRayCastInfo&, void*)>;

// The 2D physics world of one scene, owned and deleted by the scene. It owns
// the library space, queues what the space refuses while it steps, steps it
// once a frame and keeps the nodes that carry bodies in step with them.
class PhysicsWorld {
public:
    static constexpr int DEBUGDRAW_NONE = 0;
    static constexpr int DEBUGDRAW_SHAPE = 1;
    static constexpr int DEBUGDRAW_JOINT = 2;
    static constexpr int DEBUGDRAW_CONTACT = 4;
    static constexpr int DEBUGDRAW_ALL = DEBUGDRAW_SHAPE | DEBUGDRAW_JOINT | DEBUGDRAW_CONTACT;

    // Null when the world cannot be made; not autoreleased.
    static PhysicsWorld* createForScene(Scene& scene);

    virtual void addJoint(PhysicsJoint* joint);
    virtual void removeJoint(PhysicsJoint* joint, bool destroy = true);
    virtual void removeAllJoints(bool destroy = true);
    virtual void removeBody(int tag);
    virtual void removeBody(PhysicsBody* body);
    virtual void removeAllBodies();
    virtual void addBody(PhysicsBody* body);
    virtual void addShape(PhysicsShape* shape);
    virtual void removeShape(PhysicsShape* shape);
    virtual void update(float delta, bool userCall = false);
    virtual void debugDraw();

    virtual ~PhysicsWorld();

    PhysicsBody* getBody(int tag) const;
    const Vector<PhysicsBody*>& getAllBodies() const { return _bodies; }
    Scene& getScene() const { return *_scene; }

    // Non-finite gravity is refused with a log line.
    void setGravity(const Vec2& gravity);
    Vec2 getGravity() const { return _gravity; }
    void setSpeed(float speed);
    float getSpeed() const { return _speed; }
    void setUpdateRate(int rate);
    int getUpdateRate() const { return _updateRate; }
    void setFixedUpdateRate(int rate);
    int getFixedUpdateRate() const { return _fixedUpdateRate; }
    void setSubsteps(int steps);
    int getSubsteps() const { return _substeps; }
    void setAutoStep(bool autoStep) { _autoStep = autoStep; }
    bool isAutoStep() const { return _autoStep; }
    void setDebugDrawMask(int mask);
    int getDebugDrawMask() const { return _debugDrawMask; }
    void setPreUpdateCallback(const std::function<void()>& callback) { _preUpdateCallback = callback; }
    void setPostUpdateCallback(const std::function<void()>& callback) { _postUpdateCallback = callback; }

    // One user step of exactly delta, when auto step is off; a delta that is
    // not finite is ignored with a log line.
    void step(float delta);

    void queryPoint(const PhysicsQueryPointCallbackFunc& func, const Vec2& point, void* data);
    void queryRect(const PhysicsQueryRectCallbackFunc& func, const Rect& rect, void* data);
    void rayCast(const PhysicsRayCastCallbackFunc& func, const Vec2& point1, const Vec2& point2, void* data);
    Vector<PhysicsShape*> getShapes(const Vec2& point) const;
    PhysicsShape* getShape(const Vec2& point) const;

    cpSpace* getSpace() const { return _cpSpace; }
    DrawNode* getDebugDrawNode() const { return _debugDrawNode.get(); }

    // Runs the change at once, or after the current step or query when the
    // space of the library object is locked; in call order.
    static void runWhenUnlocked(cpSpace* space, std::function<void()> change);

protected:
    friend class PhysicsBody;
    friend class PhysicsJoint;
    friend struct PhysicsWorldCallbacks;

    PhysicsWorld();
    bool init();

    virtual bool handleContactBegin(PhysicsContact& contact);
    virtual bool handleContactPreSolve(PhysicsContact& contact);
    virtual void handleContactPostSolve(PhysicsContact& contact);
    virtual void handleContactSeparate(PhysicsContact& contact);
    virtual void attachBodyToSpace(PhysicsBody* body);
    // Sets the body from its node as the node-to-body pass does.
    void placeFromNode(PhysicsBody* body);
    virtual void detachBodyFromSpace(PhysicsBody* body);
    virtual void detachJoint(PhysicsJoint* joint);
    virtual void queueBodyAdd(PhysicsBody* body);
    virtual void queueBodyRemove(PhysicsBody* body);
    virtual void flushPendingBodies();
    virtual void flushPendingJoints();

    void syncNodesToBodies(Node* node, const Mat4& parentTransform, float scaleX, float scaleY, float rotation);
    void syncBodiesToNodes(Node* node, const Mat4& parentTransform, float rotation);
    void stepSpace(float delta);
    // The pre- and post-solve callbacks are in the space only while the
    // scene's dispatcher has a contact listener; checked before each step.
    void placeSolveCallbacks();
    void runUnlockedChanges();
    // After a step or a query: its callbacks' changes, then the bodies they
    // added or removed.
    void settleAfterLockedCall();
    void dispatchContact(PhysicsContact& contact, int code);
    bool hasPendingBodies() const { return !_pendingAdds.empty() || !_pendingRemoves.empty(); }
    // Forgets a joint that is being deleted.
    void forgetJoint(PhysicsJoint* joint);
    // A joint's constraints are in the space only while both its bodies are
    // there (leaving counts as gone) and at least one of them is dynamic.
    bool jointBelongsInSpace(const PhysicsJoint* joint, const PhysicsBody* leaving) const;
    void placeJoint(PhysicsJoint* joint, const PhysicsBody* leaving);
    // Every joint of the body that this world holds; the space is unlocked.
    void placeJointsOf(PhysicsBody* body, const PhysicsBody* leaving = nullptr);

    Vec2 _gravity{0.0f, -98.0f};
    float _speed = 1.0f;
    int _updateRate = 1;
    int _updateRateCounter = 0;
    float _updateTime = 0.0f;
    int _substeps = 1;
    int _fixedUpdateRate = 0;
    cpSpace* _cpSpace = nullptr;
    Vector<PhysicsBody*> _bodies;
    std::list<PhysicsJoint*> _joints;
    // Plain: the scene owns this world and deletes it.
    Scene* _scene = nullptr;
    bool _autoStep = true;
    Retained<DrawNode> _debugDrawNode;
    int _debugDrawMask = DEBUGDRAW_NONE;
    // The scene's dispatcher when the world was made: the scene may be given
    // another one.
    WeakRef<EventDispatcher> _eventDispatcher;
    Vector<PhysicsBody*> _pendingAdds;
    Vector<PhysicsBody*> _pendingRemoves;
    std::vector<PhysicsJoint*> _pendingJointAdds;
    std::vector<PhysicsJoint*> _pendingJointRemoves;
    std::function<void()> _preUpdateCallback;
    std::function<void()> _postUpdateCallback;
    // Changes that waited for the space to unlock.
    std::vector<std::function<void()>> _unlockedChanges;
    bool _destroying = false;
    bool _solveCallbacksPlaced = false;
};

} // namespace veved2d
