/*
 * Implements the scene tree's basic node: its child list, drawing order, running state and links
 * to the scheduler, action manager and event dispatcher. Entering, leaving, cleanup and visiting
 * all recurse from a parent into its children. A node added to a running parent enters at once;
 * otherwise it waits for the parent's onEnter. Changes of order only mark the child list dirty,
 * and the next visit sorts it before drawing.
 */
#include "engine/scene2d/Node.h"

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/scene2d/Camera.h"
#include "engine/scene2d/Scene.h"
#include "engine/scene2d/effects/ActionManager.h"

#include <algorithm>
#include <cstdio>

namespace veved2d {

namespace node_detail {

// Shared by all nodes, so a later arrival has a higher number whichever parent it belongs to.
std::uint32_t s_globalOrderOfArrival = 0;

} // namespace node_detail

Node* Node::create()
{
    auto* node = new Node();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// Takes a reference to each of the director's services. A service may be null, which is why later
// uses test for it.
Node::Node()
{
    Director* director = Director::getInstance();
    _actionManager = director->getActionManager();
    if (_actionManager)
        _actionManager->retain();
    _scheduler = director->getScheduler();
    if (_scheduler)
        _scheduler->retain();
    _eventDispatcher = director->getEventDispatcher();
    if (_eventDispatcher)
        _eventDispatcher->retain();
}

Node::~Node()
{
    // Children can outlive this node through other references, so their parent pointers must not
    // be left pointing here.
    for (Node* child : _children)
        child->_parent = nullptr;

    if (_scheduler) {
        // Callbacks are dropped before the reference is, while the scheduler is certain to exist.
        _scheduler->unscheduleAllForTarget(this);
        _scheduler->release();
    }
    if (_actionManager)
        _actionManager->release();

    // No listener may keep a pointer to a vanished node.
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this);
        _eventDispatcher->release();
    }
}

bool Node::init()
{
    return true;
}

std::string Node::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<Node | Tag = %d", _tag);
    return text;
}

void Node::setLocalZOrder(int localZOrder)
{
    if (localZOrder == getLocalZOrder())
        return;
    _setLocalZOrder(localZOrder);
    // The parent marks its list for sorting and renews the arrival number, so the node ends up
    // after siblings of the same order.
    if (_parent)
        _parent->reorderChild(this, localZOrder);
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

void Node::_setLocalZOrder(int localZOrder)
{
    _localZOrder = localZOrder;
}

void Node::updateOrderOfArrival()
{
    _orderOfArrival = ++node_detail::s_globalOrderOfArrival;
}

void Node::setGlobalZOrder(float globalZOrder)
{
    if (_globalZOrder == globalZOrder)
        return;
    _globalZOrder = globalZOrder;
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

void Node::addChild(Node* child)
{
    if (!child) {
        log("Node::addChild: the child should not be null");
        return;
    }
    addChild(child, child->getLocalZOrder());
}

void Node::addChild(Node* child, int localZOrder)
{
    // The 0 is only a filler: with setTag false the child keeps its own tag.
    addChildHelper(child, localZOrder, 0, false);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    addChildHelper(child, localZOrder, tag, true);
}

// Refuses a null child, one that has a parent, and one that would close a loop in the tree; a
// refused call changes nothing. The child must therefore be removed from its old parent first.
void Node::addChildHelper(Node* child, int localZOrder, int tag, bool setTag)
{
    if (!child) {
        log("Node::addChild: the child should not be null");
        return;
    }
    if (child->_parent) {
        log("Node::addChild: the child already has a parent");
        return;
    }
    // The walk starts at this node, so it catches adding a node to itself as well as to a
    // descendant. A loop would make getScene and the recursive calls run forever.
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->_parent) {
        if (ancestor == child) {
            log("Node::addChild: a node cannot be added to itself or to its own subtree");
            return;
        }
    }

    if (_children.empty())
        _children.reserve(4);
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_setLocalZOrder(localZOrder);
    if (setTag)
        child->setTag(tag);
    child->setParent(this);
    child->updateOrderOfArrival();

    // The child missed the parent's own enter calls, so it is given them here, the second only if
    // the parent's transition is already over.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished)
            child->onEnterTransitionDidFinish();
    }
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (_parent)
        _parent->removeChild(this, cleanup);
}

// Ignores null and nodes that are not children here. The child exits, is cleaned up and loses its
// parent before it is erased, so these calls happen while the list still holds it. Without cleanup
// its scheduled callbacks remain, paused by onExit, for a later re-entry.
void Node::removeChild(Node* child, bool cleanup)
{
    if (_children.empty() || !child)
        return;
    const ssize_t index = _children.getIndex(child);
    if (index == -1)
        return;

    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup)
        child->cleanup();
    child->setParent(nullptr);
    _children.erase(index);
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    for (Node* child : _children) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup)
            child->cleanup();
        child->setParent(nullptr);
    }
    _children.clear();
}

// Has an effect even when the order value stays the same: with A (arrival 1) and B (arrival 2)
// both at 0, reordering A to 0 gives it a newer arrival and puts it after B.
void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child)
        return;
    _reorderChildDirty = true;
    child->updateOrderOfArrival();
    child->_setLocalZOrder(localZOrder);
}

void Node::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    // std::sort does not keep equal elements in place, so the arrival number breaks ties. Orders
    // 0, -1, 0 with arrivals 5, 7, 3 sort to -1 (7), 0 (3), 0 (5).
    std::sort(_children.begin(), _children.end(), [](const Node* n1, const Node* n2) {
        return n1->_localZOrder < n2->_localZOrder
            || (n1->_localZOrder == n2->_localZOrder && n1->_orderOfArrival < n2->_orderOfArrival);
    });
    _reorderChildDirty = false;
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

// Children enter first, so this node is neither resumed nor marked running while their onEnter
// calls are made.
void Node::onEnter()
{
    _isTransitionFinished = false;
    for (Node* child : _children)
        child->onEnter();
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish()
{
    _isTransitionFinished = true;
    for (Node* child : _children)
        child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart()
{
    for (Node* child : _children)
        child->onExitTransitionDidStart();
}

// Pauses callbacks and listeners without removing them, so that a later onEnter can resume them.
void Node::onExit()
{
    pause();
    _running = false;
    for (Node* child : _children)
        child->onExit();
}

// Drops the scheduled callbacks of the whole subtree; unlike onExit, this cannot be resumed.
void Node::cleanup()
{
    unscheduleAllCallbacks();
    for (Node* child : _children)
        child->cleanup();
}

// Climbs to the root and gives null if that is not a scene. The climb starts at the parent, so a
// node without one gets null, even a scene itself.
Scene* Node::getScene() const
{
    if (!_parent)
        return nullptr;
    const Node* root = _parent;
    while (root->_parent)
        root = root->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// Listeners registered with the old dispatcher are removed, not moved to the new one.
void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (dispatcher == _eventDispatcher)
        return;
    if (_eventDispatcher)
        _eventDispatcher->removeEventListenersForTarget(this);
    if (dispatcher)
        dispatcher->retain();
    if (_eventDispatcher)
        _eventDispatcher->release();
    _eventDispatcher = dispatcher;
}

// As with the dispatcher, callbacks on the old scheduler are dropped and have to be scheduled
// again by the caller.
void Node::setScheduler(Scheduler* scheduler)
{
    if (scheduler == _scheduler)
        return;
    if (_scheduler)
        _scheduler->unscheduleAllForTarget(this);
    if (scheduler)
        scheduler->retain();
    if (_scheduler)
        _scheduler->release();
    _scheduler = scheduler;
}

void Node::resume()
{
    if (_scheduler)
        _scheduler->resumeTarget(this);
    if (_eventDispatcher)
        _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::pause()
{
    if (_scheduler)
        _scheduler->pauseTarget(this);
    if (_eventDispatcher)
        _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::update(float)
{
}

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    // The last argument starts the update paused when the node is not running; resume, called from
    // onEnter, then sets it going.
    if (_scheduler)
        _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate()
{
    if (_scheduler)
        _scheduler->unscheduleUpdate(this);
}

void Node::unscheduleAllCallbacks()
{
    if (_scheduler)
        _scheduler->unscheduleAllForTarget(this);
}

void Node::setCameraMask(unsigned short mask, bool applyChildren)
{
    _cameraMask = mask;
    if (applyChildren) {
        for (Node* child : _children)
            child->setCameraMask(mask, applyChildren);
    }
}

// Draws children of negative order, then the node itself, then the rest: orders -2, -1, 0, 3 give
// -2, -1, self, 0, 3. An invisible node hides its whole subtree, whereas a camera mismatch skips
// only its own draw, as each child tests its own mask. The transform is passed on unchanged.
void Node::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;

    Director* director = Director::getInstance();
    director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, parentTransform);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        sortAllChildren();
        const ssize_t count = _children.size();
        ssize_t i = 0;
        for (; i < count; ++i) {
            Node* child = _children.at(i);
            // The list is sorted, so the first order of 0 or more ends the part behind the node;
            // the second loop goes on from the same index.
            if (!child || child->_localZOrder >= 0)
                break;
            child->visit(renderer, parentTransform, parentFlags);
        }
        if (visibleByCamera)
            draw(renderer, parentTransform, parentFlags);
        for (; i < count; ++i) {
            Node* child = _children.at(i);
            if (child)
                child->visit(renderer, parentTransform, parentFlags);
        }
    } else if (visibleByCamera) {
        draw(renderer, parentTransform, parentFlags);
    }

    director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Node::draw(Renderer*, const Mat4&, std::uint32_t)
{
}

bool Node::isVisitableByVisitingCamera() const
{
    const Camera* camera = Camera::getVisitingCamera();
    // Without a visiting camera every node passes. Otherwise one shared bit is enough: flag 2
    // passes mask 3 (2 & 3 = 2) but not mask 1 (2 & 1 = 0).
    return !camera || ((static_cast<unsigned short>(camera->getCameraFlag()) & _cameraMask) != 0);
}

} // namespace veved2d
