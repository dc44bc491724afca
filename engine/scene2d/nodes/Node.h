#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Vector.h"
#include "engine/base/math/AffineTransform.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"

#include <cstdint>
#include <functional>
#include <string>

namespace veved2d {

namespace binder {
template <class T>
struct Construct;
}

class Action;
class ActionManager;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class PhysicsBody;
class Touch;
class Renderer;
class Scene;
class Scheduler;

// Base of the scene graph: an ordered list of retained children, a parent
// back pointer, the orders the drawing and the event dispatch follow, and
// the services (scheduler, action manager, event dispatcher) the node uses.
class Node : public Ref {
public:
    static Node* create();

    ~Node() override;

    // "<Node | Tag = %d"
    virtual std::string getDescription() const;

    // Primary key of the child order; ties go by order of arrival.
    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    // Stores the value and nothing else.
    virtual void _setLocalZOrder(int localZOrder);
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual int getZOrder() const { return getLocalZOrder(); }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScale(float scale);
    // Scale X.
    virtual float getScale() const { return _scaleX; }

    virtual void setPosition(float x, float y);
    virtual void setPosition(const Vec2& position);
    // Fractions of the parent's content size, applied at the next visit.
    virtual void setPositionNormalized(const Vec2& position);
    virtual void setNormalizedPosition(const Vec2& position) { setPositionNormalized(position); }
    virtual void getPosition(float* x, float* y) const;
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getPositionNormalized() const { return _normalizedPosition; }
    virtual const Vec2& getNormalizedPosition() const { return getPositionNormalized(); }
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }
    virtual void setPositionZ(float positionZ);
    virtual void setPositionZAlias(float positionZ) { setPositionZ(positionZ); }
    virtual float getPositionZ() const { return _positionZ; }
    virtual float getPositionZAlias() const { return getPositionZ(); }

    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }

    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // Degrees; a plain rotation about Z sets both rotation skew angles.
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationZ_X; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZ_X); }
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return _rotationQuat; }
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationSkewXAlias(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    virtual float getRotationSkewXAlias() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationSkewYAlias(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return _rotationZ_Y; }
    virtual float getRotationSkewYAlias() const { return getRotationSkewY(); }

    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual void ignoreAnchorPointForPosition(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child);

    // First match in the current order of the children list.
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls the callback for the children the pattern selects until it
    // returns true: "//" in front searches the whole subtree, "/" separates
    // levels, a trailing "/.." selects the children of every child with an
    // alphanumeric name. Each level is a regular expression matched against
    // whole names.
    virtual void enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const;
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual ssize_t getChildrenCount() const { return _children.size(); }
    // Whether this node may be added under parent (addChild asks the
    // child); false after a log line naming the caller. Overridden by
    // nodes that own a link to a scene they could end up inside.
    virtual bool canBeChildOf(const Node* /*parent*/, const char* /*caller*/) const { return true; }
    // The node this one visits without holding it as a child (a stencil, a
    // grid's target, a render texture's sprite); null for most nodes.
    virtual const Node* linkedNode() const { return nullptr; }
    // Not retained; marks the transform dirty.
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Marks the children for sorting and gives the child a new order of
    // arrival.
    virtual void reorderChild(Node* child, int localZOrder);
    // Brings the children into drawing order when they are marked.
    virtual void sortAllChildren();

    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name);
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    virtual void setUserData(void* userData) { _userData = userData; }
    virtual Ref* getUserObject() { return _userObject.get(); }
    virtual const Ref* getUserObject() const { return _userObject.get(); }
    // Retained.
    virtual void setUserObject(Ref* userObject);
    // The callback form of a weak link (WeakRef.h) kept by the node: each
    // watcher runs once, before the node is destroyed. The id given back
    // removes it.
    int addDestructionWatcher(std::function<void(Node*)> watcher);
    void removeDestructionWatcher(int id);

    // Takes the program's shared state; nothing when the current state
    // already uses the program.
    virtual void setGLProgram(GLProgram* glProgram);
    // Retained and bound to this node.
    virtual void setGLProgramState(GLProgramState* glProgramState);
    // True between onEnter and onExit.
    virtual bool isRunning() const { return _running; }

    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    virtual void cleanup();

    // Draws with the director's renderer, the model-view matrix and flags 1.
    virtual void draw();
    // Visits with the director's renderer and model-view matrix, flags 1.
    virtual void visit();

    // The root when it is a scene; null otherwise, and for the root itself.
    virtual Scene* getScene() const;
    // The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;
    virtual Rect getBoundingBoxAlias() const { return getBoundingBox(); }

    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager.get(); }
    virtual const ActionManager* getActionManager() const { return _actionManager.get(); }
    // Hands the action to the action manager with this node as the target,
    // paused while the node is not running; returns the action.
    virtual Action* runAction(Action* action);
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler.get(); }
    virtual const Scheduler* getScheduler() const { return _scheduler.get(); }

    virtual void resume();
    virtual void pause();
    // Called every frame once scheduleUpdate was called.
    virtual void update(float delta);
    virtual void updateTransform();

    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform getNodeToParentAffineTransformAlias() const { return getNodeToParentAffineTransform(); }
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform getParentToNodeAffineTransformAlias() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransformAlias() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransformAlias() const { return getWorldToNodeAffineTransform(); }

    // Components are keyed by name; the first one creates the container
    // and schedules the node's update.
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();

    // The body is a component: the current one is removed, then the given
    // one (if any) added.
    void setPhysicsBody(PhysicsBody* physicsBody);
    // The body whose onAdd ran last and whose onRemove has not; or null.
    PhysicsBody* getPhysicsBody() const;

    virtual std::uint8_t getOpacity() const { return _realOpacity; }
    virtual std::uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(std::uint8_t opacity);
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
    // A plain node does not premultiply.
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    // Multiplies the transform on the right of the node's own; null removes it.
    void setAdditionalTransform(const Mat4* additionalTransform);
    void setAdditionalTransform(const Mat4& additionalTransform);
    void setAdditionalTransform(const AffineTransform& additionalTransform);

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertToUISpace(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(Touch* touch) const;

    // parentTransform × the node-to-parent matrix.
    Mat4 computeModelViewTransform(const Mat4& parentTransform);
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
        const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;

    // Member selectors of the node; without a repeat count they repeat
    // forever.
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    bool isScheduled(SEL_SCHEDULE selector) const;

    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    // Runs the script handler every frame in place of update's own body.
    void scheduleUpdateWithPriorityLua(int handler, int priority);
    void unscheduleUpdate();
    void unscheduleAllCallbacks();

    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    // Nothing for flags 0.
    void stopActionsByFlags(unsigned int flags);
    Action* getActionByTag(int tag);
    ssize_t getNumberOfRunningActions() const;
    ssize_t getNumberOfRunningActionsByTag(int tag) const;

    Component* getComponent(const std::string& name);

    GLProgramState* getGLProgramState() const { return _glProgramState.get(); }
    // The state's program; null without a state.
    GLProgram* getGLProgram() const;

    void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
    void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
    void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback)
    {
        _onEnterTransitionDidFinishCallback = callback;
    }
    void setonExitTransitionDidStartCallback(const std::function<void()>& callback)
    {
        _onExitTransitionDidStartCallback = callback;
    }

    static int getAttachedNodeCount();

    // Scene-graph listeners and drawing go through the cameras whose flag
    // shares a bit with the mask.
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    unsigned short getCameraMask() const { return _cameraMask; }

    // Queues the render commands of the node and its subtree: children with
    // a negative local z order first, then the node, then the others. An
    // invisible node skips its whole subtree.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    // Queues the node's own render commands; the base node has none.
    virtual void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags);
    // True when no camera is being visited or the visiting camera's flag
    // shares a bit with the camera mask.
    bool isVisitableByVisitingCamera() const;
    // The visit of a node that draws its children itself: the transform
    // flags, then draw under the node's model-view matrix; no child is
    // visited.
    void visitWithoutChildren(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);

    virtual bool init();
    virtual void applyCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void applyCascadeColor();
    virtual void disableCascadeColor();
    // Hook for drawable nodes to push the displayed colour into vertices.
    virtual void updateColor() {}

    void updateOrderOfArrival();
    // The child order: local z order, then order of arrival.
    static bool nodeComparisonLess(const Node* n1, const Node* n2);

    // Recomputes the model-view matrix when needed; returns the flags for
    // the children (1 transform dirty, 2 content size dirty).
    std::uint32_t processParentFlags(const Mat4& parentTransform, std::uint32_t parentFlags);

protected:
    template <class>
    friend struct binder::Construct;
    // Writes the body pointer in its onAdd and onRemove.
    friend class PhysicsBody;
    Node();

    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    // Logs and returns false for a null child, one with a parent, or this
    // node or one of its ancestors.
    bool canAdoptChild(const Node* child, const char* caller) const;
    // The exit hooks when running, the cleanup when asked, no parent.
    void detachChild(Node* child, bool cleanup);
    // Detaches a child of the list and erases it, wherever the hooks left
    // it; nothing when the list does not hold it.
    void removeChildFromList(Vector<Node*>& list, Node* child, bool cleanup);
    // Detaches every child of the list (a copy: the hooks may edit it) that
    // is still a child of this node, then drops them from the list; only
    // children that the hooks added meanwhile stay.
    void removeAllChildrenFromList(Vector<Node*>& list, bool cleanup);
    // The children with a negative local z order, the node's own draw (when
    // the visiting camera sees it), then the other children.
    void visitChildrenAndDraw(Renderer* renderer, std::uint32_t flags);
    // Visits a child, kept alive in case it removes itself or this node,
    // until the renderer has drawn the commands it queued.
    void visitChild(Node* child, Renderer* renderer, std::uint32_t flags);
    void markTransformDirty();
    void updateRotationQuat();
    void updateRotation3D();
    // Script engine event; true when a script-object engine handled it.
    bool sendScriptObjectEvent(int action);
    void sendLuaEvent(int action);

    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    Quaternion _rotationQuat;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    Vec2 _position;
    float _positionZ = 0.0f;
    Vec2 _normalizedPosition;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorPointInPoints;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _contentSizeDirty = true;

    Mat4 _modelViewTransform;
    mutable Mat4 _transform;
    mutable bool _transformDirty = true;
    mutable Mat4 _inverse;
    mutable bool _inverseDirty = true;
    // [0] the additional transform, [1] the node's own.
    mutable Mat4* _additionalTransform = nullptr;
    mutable bool _additionalTransformDirty = false;
    bool _transformUpdated = true;

    std::uint32_t _orderOfArrival = 0;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;

    Vector<Node*> _children;
    // Plain: the parent's child list keeps this node.
    Node* _parent = nullptr;
    // Plain: read while the director visits or draws this node; what the
    // node keeps of the director (scheduler, action manager, dispatcher) it
    // holds itself.
    Director* _director;
    int _tag = -1;
    std::string _name;
    std::uint32_t _hashOfName = 0;
    void* _userData = nullptr;
    Retained<Ref> _userObject;
    struct DestructionWatchers;
    DestructionWatchers* _destructionWatchers = nullptr;
    Retained<GLProgramState> _glProgramState;

    Retained<Scheduler> _scheduler;
    Retained<ActionManager> _actionManager;
    Retained<EventDispatcher> _eventDispatcher;

    bool _running = false;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    bool _reorderChildDirty = false;
    bool _isTransitionFinished = false;

    int _updateScriptHandler = 0;
    int _scriptType = 0;
    ComponentContainer* _componentContainer = nullptr;
    // Plain: set by the body's onAdd only while the node's components keep
    // the body, cleared by its onRemove.
    PhysicsBody* _physicsBody = nullptr;

    std::uint8_t _displayedOpacity = 255;
    std::uint8_t _realOpacity = 255;
    Color3B _displayedColor{255, 255, 255};
    Color3B _realColor{255, 255, 255};
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;

    unsigned short _cameraMask = 1;

    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;
};

// Colour and opacity interface of the deprecated colour node.
class __RGBAProtocol {
public:
    virtual ~__RGBAProtocol() = default;
    virtual void setColor(const Color3B& color) = 0;
    virtual const Color3B& getColor() const = 0;
    virtual const Color3B& getDisplayedColor() const = 0;
    virtual std::uint8_t getDisplayedOpacity() const = 0;
    virtual std::uint8_t getOpacity() const = 0;
    virtual void setOpacity(std::uint8_t opacity) = 0;
    virtual void setOpacityModifyRGB(bool value) = 0;
    virtual bool isOpacityModifyRGB() const = 0;
    virtual bool isCascadeColorEnabled() const = 0;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled) = 0;
    virtual void updateDisplayedColor(const Color3B& parentColor) = 0;
    virtual bool isCascadeOpacityEnabled() const = 0;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) = 0;
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity) = 0;
};

// Deprecated: a node reached through the colour interface. Every colour and
// opacity operation is the node's own.
class __NodeRGBA : public Node, public __RGBAProtocol {
public:
    static __NodeRGBA* create();

    std::uint8_t getOpacity() const override { return Node::getOpacity(); }
    std::uint8_t getDisplayedOpacity() const override { return Node::getDisplayedOpacity(); }
    void setOpacity(std::uint8_t opacity) override { Node::setOpacity(opacity); }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override { Node::updateDisplayedOpacity(parentOpacity); }
    bool isCascadeOpacityEnabled() const override { return Node::isCascadeOpacityEnabled(); }
    void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) override
    {
        Node::setCascadeOpacityEnabled(cascadeOpacityEnabled);
    }
    const Color3B& getColor() const override { return Node::getColor(); }
    const Color3B& getDisplayedColor() const override { return Node::getDisplayedColor(); }
    void setColor(const Color3B& color) override { Node::setColor(color); }
    void updateDisplayedColor(const Color3B& parentColor) override { Node::updateDisplayedColor(parentColor); }
    bool isCascadeColorEnabled() const override { return Node::isCascadeColorEnabled(); }
    void setCascadeColorEnabled(bool cascadeColorEnabled) override { Node::setCascadeColorEnabled(cascadeColorEnabled); }
    void setOpacityModifyRGB(bool value) override { Node::setOpacityModifyRGB(value); }
    bool isOpacityModifyRGB() const override { return Node::isOpacityModifyRGB(); }

protected:
    __NodeRGBA() = default;
};

} // namespace veved2d
