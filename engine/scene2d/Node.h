#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/base/math/Mat4.h"

#include <cstdint>
#include <string>

namespace veved2d {

class ActionManager;
class EventDispatcher;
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
    // Stores the value and nothing else.
    virtual void _setLocalZOrder(int localZOrder);
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    virtual void setVisible(bool visible) { _visible = visible; }
    virtual bool isVisible() const { return _visible; }

    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child);

    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual ssize_t getChildrenCount() const { return _children.size(); }
    virtual void setParent(Node* parent) { _parent = parent; }
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Marks the children for sorting and gives the child a new order of
    // arrival.
    virtual void reorderChild(Node* child, int localZOrder);
    // Brings the children into drawing order when they are marked.
    virtual void sortAllChildren();

    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }

    // True between onEnter and onExit.
    virtual bool isRunning() const { return _running; }

    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    virtual void cleanup();

    // The root when it is a scene; null otherwise, and for the root itself.
    virtual Scene* getScene() const;

    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManager() const { return _actionManager; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getScheduler() const { return _scheduler; }

    virtual void resume();
    virtual void pause();
    // Called every frame once scheduleUpdate was called.
    virtual void update(float delta);

    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void unscheduleAllCallbacks();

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

    virtual bool init();

    void updateOrderOfArrival();

protected:
    Node();

    void addChildHelper(Node* child, int localZOrder, int tag, bool setTag);

    std::uint32_t _orderOfArrival = 0;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;

    Vector<Node*> _children;
    Node* _parent = nullptr;
    int _tag = -1;

    Scheduler* _scheduler;
    ActionManager* _actionManager;
    EventDispatcher* _eventDispatcher;

    bool _running = false;
    bool _visible = true;
    bool _reorderChildDirty = false;
    bool _isTransitionFinished = false;

    unsigned short _cameraMask = 1;
};

} // namespace veved2d
