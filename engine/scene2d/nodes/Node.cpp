/*
 * Implements the scene tree: child lists, the enter, exit and cleanup hooks, transforms, drawing
 * order, cascading colour and opacity, and access to scheduler, actions, events and components.
 * Adding a child to a running node enters it at once; removal runs the exit hooks, then an
 * optional cleanup, and clears the parent last. Setters mostly just raise dirty flags, and the
 * matrices are rebuilt when asked for or on the next visit, which passes change flags from parent
 * to child. Handlers may change the tree while it is walked, so nodes are retained and parents
 * checked again after callbacks.
 */
#include "engine/scene2d/nodes/Node.h"

#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/WeakRef.h"
#include "engine/base/events/Touch.h"
#include "engine/base/KeepAlive.h"
#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Component.h"
#include "engine/scene2d/nodes/ComponentContainer.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/nodes/TreeWalks.h"
#include "engine/scene2d/actions/ActionManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <vector>

namespace veved2d {

namespace node_detail {

// Last arrival number handed out, shared by all nodes. It breaks ties between siblings of equal
// local z-order, so a later arrival is drawn on top.
std::uint32_t s_globalOrderOfArrival = 0;
// Raised in onEnter by a node that was not running and lowered in onExit by one that was, so
// repeated calls must not unbalance it.
int s_attachedNodeCount = 0;

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

std::uint32_t hashName(const std::string& name)
{
    // FNV-1a over the bytes. The loop variable is unsigned so that bytes above 127 are not
    // sign-extended, and the 32-bit multiplication wraps by design. Different names may share a
    // hash, so a match still needs a string comparison.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

ScriptEngineProtocol* scriptEngine()
{
    return ScriptEngineRegistry::getInstance()->getScriptEngine();
}

// The children whose removal is running its hooks: a hook that removes the
// same child again leaves it to that removal (else each removal would run
// the hooks again, without end).
tree_walk::Marks& detaching()
{
    static tree_walk::Marks marks;
    return marks;
}

// The nodes inside their own onExit: a removal from there (a component's or
// callback's) does not run their exit a second time.
tree_walk::Marks& exiting()
{
    static tree_walk::Marks marks;
    return marks;
}

// A user callback may replace or clear itself: a copy runs.
void callCopy(const std::function<void()>& callback)
{
    if (callback) {
        const std::function<void()> copy = callback;
        copy();
    }
}

// Searches the children of one node; true when the callback stopped. The
// callback may change the tree: the walks go over a retained copy of the
// child list and skip the children that have left the node meanwhile.
bool enumerateInNode(const Node* node, const std::string& pattern, const std::function<bool(Node*)>& callback)
{
    // One path level is handled per call: "a/b" matches children against "a" and then searches
    // those for "b". regex_match must cover the whole name, so "a" does not match "ab".
    const std::size_t slash = pattern.find('/');
    const bool hasRest = slash != std::string::npos;
    const std::regex head(hasRest ? pattern.substr(0, slash) : pattern);
    const std::string rest = hasRest ? pattern.substr(slash + 1) : std::string();
    const Vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (child->getParent() != node || !std::regex_match(child->getName(), head))
            continue;
        if (!hasRest) {
            if (callback(child))
                return true;
        } else if (enumerateInNode(child, rest, callback)) {
            return true;
        }
    }
    return false;
}

bool enumerateRecursive(const Node* node, const std::string& pattern, const std::function<bool(Node*)>& callback)
{
    // The pattern is tried from this node first and then from each child in turn, so matches near
    // the top are reported before deeper ones. A true result ends the whole search.
    if (enumerateInNode(node, pattern, callback))
        return true;
    const Vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (child->getParent() == node && enumerateRecursive(child, pattern, callback))
            return true;
    }
    return false;
}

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

__NodeRGBA* __NodeRGBA::create()
{
    auto* node = new __NodeRGBA();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Node::Node()
    : _director(Director::getInstance())
{
    // The shared services are taken once here; the setters below can replace them for a single
    // node, but refuse null.
    _actionManager = _director->getActionManager();
    _scheduler = _director->getScheduler();
    _eventDispatcher = _director->getEventDispatcher();
    if (ScriptEngineProtocol* engine = node_detail::scriptEngine())
        _scriptType = engine->getScriptKind();
}

// Pairs each id with the watch that holds its callback. The list owns the watches, so erasing an
// entry destroys its watch.
struct Node::DestructionWatchers {
    std::vector<std::pair<int, std::unique_ptr<WeakWatch>>> list;
};

int Node::addDestructionWatcher(std::function<void(Node*)> watcher)
{
    static int lastId = 0;
    // 0 means that nothing was registered; real ids start at 1 and come from one counter for all
    // nodes, so they are not positions in the list.
    if (!watcher)
        return 0;
    if (!_destructionWatchers)
        _destructionWatchers = new DestructionWatchers();
    const int id = ++lastId;
    _destructionWatchers->list.emplace_back(
        id, std::make_unique<WeakWatch>(this, [watcher = std::move(watcher)](Ref* gone) {
            watcher(static_cast<Node*>(gone));
        }));
    return id;
}

void Node::removeDestructionWatcher(int id)
{
    if (!_destructionWatchers)
        return;
    auto& list = _destructionWatchers->list;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->first == id) {
            // The erase invalidates the iterator, so the loop has to end here.
            list.erase(it);
            return;
        }
}

Node::~Node()
{
    // A node deleted directly has had no last release: its weak links and
    // watchers are cleared here, before the node's own members go.
    clearWeakLinks();
    delete _destructionWatchers;
    _destructionWatchers = nullptr;
    if (_updateScriptHandler) {
        if (ScriptEngineProtocol* engine = node_detail::scriptEngine())
            engine->releaseScriptHandler(_updateScriptHandler);
        _updateScriptHandler = 0;
    }
    // Members are let go step by step, while the services used below are still held: the
    // scheduler, action manager and dispatcher are reset only after this node has been taken out
    // of them.
    _userObject.reset();
    _glProgramState.reset();

    // A child that someone else retains survives this node, and must not be left with a pointer to
    // it.
    for (Node* child : _children)
        child->_parent = nullptr;

    // Components are removed while their container still exists; the container goes afterwards.
    removeAllComponents();
    delete _componentContainer;
    _componentContainer = nullptr;

    stopAllActions();
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
        _scheduler.reset();
    }
    _actionManager.reset();

    // No listener may keep a pointer to a vanished node.
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this);
        _eventDispatcher.reset();
    }
    delete[] _additionalTransform;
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
    // The value is stored first and the parent then marks its list for sorting. reorderChild also
    // gives a new arrival number, so a node moved to z 2 lands after the siblings already at 2.
    // Setting the value it already has returns above and keeps its place.
    _setLocalZOrder(localZOrder);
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
    // Checked here because the child is dereferenced below, before canAdoptChild could refuse it.
    if (!child) {
        log("Node::addChild: the child should not be null");
        return;
    }
    addChild(child, child->getLocalZOrder());
}

void Node::addChild(Node* child, int localZOrder)
{
    if (!child) {
        log("Node::addChild: the child should not be null");
        return;
    }
    addChildHelper(child, localZOrder, -1, child->getName(), false);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    // The true selects the tag; the empty name is ignored and the child keeps the one it has. The
    // overloads that pass false set the name and ignore the -1.
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    addChildHelper(child, localZOrder, -1, name, false);
}

bool Node::canAdoptChild(const Node* child, const char* caller) const
{
    if (!child) {
        log("%s: the child should not be null", caller);
        return false;
    }
    if (child->_parent) {
        log("%s: the child already has a parent", caller);
        return false;
    }
    // Walks from this node up to the root. Adopting one of these nodes would close a loop, and
    // walks that follow _parent, such as the one in getScene, would never end.
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->_parent) {
        if (ancestor == child) {
            log("%s: a node cannot be added to itself or to its own subtree", caller);
            return false;
        }
    }
    // The last word is the child's own, as a subclass may restrict where it can be placed.
    return child->canBeChildOf(this, caller);
}

void Node::detachChild(Node* child, bool cleanup)
{
    // Runs the hooks and clears the parent, but leaves the child list alone; the callers take the
    // entry out afterwards.
    if (node_detail::detaching().has(child))
        return;
    // The mark lasts until this function returns, so it covers exit, cleanup and the parent
    // change.
    const tree_walk::Marks::Scope mark(node_detail::detaching(), child);
    // Also a running child of a node inside its own enter or exit walk,
    // which is not marked running (a handler removing a sibling): it leaves
    // as it entered, unless it is leaving already.
    if (_running || (child->isRunning() && !node_detail::exiting().has(child))) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup)
        child->cleanup();
    // Cleared last, because exit and cleanup handlers may still need the way up: BaseLight::onExit
    // finds its scene through the parent.
    child->setParent(nullptr);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag)
{
    if (!canAdoptChild(child, "Node::addChild"))
        return;

    if (_children.empty())
        _children.reserve(4);
    // The flags make the next visit recompute the model-view matrix and sort the children, since
    // the new child is simply appended whatever its z-order.
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_setLocalZOrder(localZOrder);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    // The parent and arrival number are set before onEnter, so that handlers find the child fully
    // in place and getScene works.
    child->setParent(this);
    child->updateOrderOfArrival();

    // The child's handlers may remove it or this node.
    const KeepAlive keepThis(this);
    const KeepAlive keepChild(child);
    if (_running) {
        child->onEnter();
        // The three conditions are read after onEnter, whose handlers may have stopped this node
        // or moved the child. While the transition is still running the call is left to this
        // node's own onEnterTransitionDidFinish.
        if (_running && _isTransitionFinished && child->getParent() == this)
            child->onEnterTransitionDidFinish();
    }
    // The new child (and its subtree) takes what a full cascade from this
    // node gives it, which also drops what it showed under an old parent;
    // the other children have theirs already. Without a cascade it shows
    // its own values; one that shows them already (a new one) is left alone.
    if (child->getParent() == this) {
        if (_cascadeColorEnabled)
            child->updateDisplayedColor(getDisplayedColor());
        else if (child->getDisplayedColor() != child->getColor())
            child->updateDisplayedColor(Color3B(255, 255, 255));
        if (_cascadeOpacityEnabled)
            child->updateDisplayedOpacity(getDisplayedOpacity());
        else if (child->getDisplayedOpacity() != child->getOpacity())
            child->updateDisplayedOpacity(255);
    }
}

Node* Node::getChildByTag(int tag) const
{
    // Returns the first match in list order; with duplicate tags the result can therefore change
    // after a sort.
    for (Node* child : _children) {
        if (child && child->_tag == tag)
            return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    const std::uint32_t hash = node_detail::hashName(name);
    for (Node* child : _children) {
        // The hash rules out most children cheaply, and the string comparison settles equal
        // hashes.
        if (child->_hashOfName == hash && child->_name == name)
            return child;
    }
    return nullptr;
}

void Node::enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const
{
    if (!callback)
        return;
    std::string pattern = name;
    bool recursive = false;
    // A leading "//" asks for a search through the whole subtree: "//foo" becomes the pattern
    // "foo" with recursive set. The length check leaves a bare "//" as it is.
    if (pattern.size() >= 3 && pattern.compare(0, 2, "//") == 0) {
        recursive = true;
        pattern.erase(0, 2);
    }
    // A trailing "/.." is rewritten as one extra level in front: "foo/.." becomes
    // "[[:alnum:]]+/foo", which finds foo below children with alphanumeric names.
    if (pattern.size() > 3 && pattern.compare(pattern.size() - 3, 3, "/..") == 0)
        pattern = "[[:alnum:]]+/" + pattern.substr(0, pattern.size() - 3);
    // The callback may drop this node's last owner.
    auto* self = const_cast<Node*>(this);
    self->retain();
    try {
        // Check every level first so that a bad pattern calls nothing.
        std::size_t start = 0;
        // Compiles each part between slashes: for "a/b" first "a", then "b". A regex_error leaves
        // for the catch below before a callback has run, and the release at the end still happens.
        while (true) {
            const std::size_t slash = pattern.find('/', start);
            std::regex check(pattern.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        if (recursive)
            node_detail::enumerateRecursive(this, pattern, callback);
        else
            node_detail::enumerateInNode(this, pattern, callback);
    } catch (const std::regex_error& error) {
        log("Node::enumerateChildren: invalid name pattern \"%s\": %s", name.c_str(), error.what());
    }
    self->release();
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
}

void Node::setName(const std::string& name)
{
    _name = name;
    // getChildByName compares this hash first, so name and hash must change together.
    _hashOfName = node_detail::hashName(name);
}

void Node::setUserObject(Ref* userObject)
{
    _userObject = userObject;
}

int Node::getAttachedNodeCount()
{
    return node_detail::s_attachedNodeCount;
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

void Node::removeChild(Node* child, bool cleanup)
{
    removeChildFromList(_children, child, cleanup);
}

void Node::removeChildFromList(Vector<Node*>& list, Node* child, bool cleanup)
{
    // Does nothing for an absent child or for one whose removal is under way further up the call
    // stack; that outer removal finishes the work.
    if (list.empty() || !child || !list.contains(child) || node_detail::detaching().has(child))
        return;
    // Detached already (a hook removing a sibling during removeAllChildren):
    // only the entry goes.
    if (child->_parent != this) {
        list.eraseObject(child);
        return;
    }
    // The list entry may be the last owner, so this reference keeps the child alive through its
    // hooks and the erase.
    child->retain();
    detachChild(child, cleanup);
    // The hooks may have moved or removed entries.
    const ssize_t index = list.getIndex(child);
    if (index != -1)
        list.erase(index);
    child->release();
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    removeAllChildrenFromList(_children, cleanup);
}

void Node::removeAllChildrenFromList(Vector<Node*>& list, bool cleanup)
{
    if (list.empty())
        return;
    tree_walk::each(this, list, [this, cleanup](Node* child) { detachChild(child, cleanup); });
    // Those still here are the children that a hook added (or that an outer
    // removal is detaching).
    Vector<Node*> added;
    // Detached children have another parent or none by now, so the test keeps exactly those that
    // still belong here. Replacing the list drops the others.
    for (Node* child : list) {
        if (child && child->_parent == this)
            added.pushBack(child);
    }
    list = std::move(added);
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child)
        return;
    // Only marks the list; the sort itself waits for sortAllChildren, so many reorders in one
    // frame cost a single sort.
    _reorderChildDirty = true;
    child->updateOrderOfArrival();
    child->_setLocalZOrder(localZOrder);
}

bool Node::nodeComparisonLess(const Node* n1, const Node* n2)
{
    // Orders by z and then by arrival: (z 0, arrival 5) comes before (z 0, arrival 7), and both
    // before (z 1, arrival 2). The tie-break is needed because std::sort does not keep equal
    // elements in order.
    return n1->_localZOrder < n2->_localZOrder
        || (n1->_localZOrder == n2->_localZOrder && n1->_orderOfArrival < n2->_orderOfArrival);
}

void Node::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    std::sort(_children.begin(), _children.end(), nodeComparisonLess);
    _reorderChildDirty = false;
    // Draw order has changed, so the dispatcher is told that priorities derived from it are out of
    // date.
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

bool Node::sendScriptObjectEvent(int action)
{
    // True means that the script object took the event; the hooks that ask then return without
    // their native part.
    return _scriptType == kScriptKindProxy
        && ScriptEngineRegistry::getInstance()->sendNodeEventToScriptObject(this, action);
}

void Node::sendLuaEvent(int action)
{
    if (_scriptType == kScriptKindLua)
        ScriptEngineRegistry::getInstance()->sendNodeEventToLua(this, action);
}

// The hooks walk retained snapshots of the children: a handler may add,
// remove or release children, this node or its parent (see
// shared/design/ARCHITECTURE.md, "Handlers that change what called them").

void Node::onEnter()
{
    // Remembered before handlers run: it decides whether this call counted the node, and so
    // whether an early end has to undo the count.
    const bool wasRunning = _running;
    if (!_running)
        ++node_detail::s_attachedNodeCount;
    if (sendScriptObjectEvent(kNodeOnEnter))
        return;
    const Node* const parent = _parent;
    node_detail::callCopy(_onEnterCallback);
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onEnter();
    // Removed (or moved, and entered there) by its callback or a component:
    // this entry ends here.
    if (_parent != parent) {
        if (!wasRunning)
            --node_detail::s_attachedNodeCount;
        return;
    }
    // Reset before the children enter, so that a node entering again waits for a new finish call.
    _isTransitionFinished = false;
    tree_walk::enter(this, _children, !wasRunning);
    // Undoes the paused state in which actions, timers and listeners are held while a node is not
    // running.
    resume();
    // Set only after the children have entered. During that walk a child can be running while its
    // parent is not, a case that detachChild checks for.
    _running = true;
    sendLuaEvent(kNodeOnEnter);
}

void Node::onEnterTransitionDidFinish()
{
    if (sendScriptObjectEvent(kNodeOnEnterTransitionDidFinish))
        return;
    node_detail::callCopy(_onEnterTransitionDidFinishCallback);
    // Set before the walk, so that on a running node a child added by a handler gets its finish
    // call from addChildHelper.
    _isTransitionFinished = true;
    tree_walk::each(this, _children, [](Node* child) { child->onEnterTransitionDidFinish(); });
    sendLuaEvent(kNodeOnEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart()
{
    if (sendScriptObjectEvent(kNodeOnExitTransitionDidStart))
        return;
    node_detail::callCopy(_onExitTransitionDidStartCallback);
    tree_walk::each(this, _children, [](Node* child) { child->onExitTransitionDidStart(); });
    sendLuaEvent(kNodeOnExitTransitionDidStart);
}

void Node::onExit()
{
    // Counted before the script check, so the count also falls when a script object takes the
    // event. A node that is not running was not counted and is left out.
    if (_running)
        --node_detail::s_attachedNodeCount;
    if (sendScriptObjectEvent(kNodeOnExit))
        return;
    const tree_walk::Marks::Scope mark(node_detail::exiting(), this);
    node_detail::callCopy(_onExitCallback);
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->onExit();
    // Paused, not removed: timers and actions stay registered and go on if the node enters again.
    // Only cleanup drops them.
    pause();
    // Cleared before the children exit, so a child added by one of their handlers is not entered
    // into a node that is leaving.
    _running = false;
    tree_walk::each(this, _children, [](Node* child) { child->onExit(); });
    sendLuaEvent(kNodeOnExit);
}

void Node::cleanup()
{
    if (sendScriptObjectEvent(kNodeOnCleanup))
        return;
    // The script hears of the cleanup before actions and timers go, so its handler still finds
    // them.
    sendLuaEvent(kNodeOnCleanup);
    stopAllActions();
    unscheduleAllCallbacks();
    tree_walk::each(this, _children, [](Node* child) { child->cleanup(); });
}

Scene* Node::getScene() const
{
    if (!_parent)
        return nullptr;
    // The climb starts at the parent, so a root node gets null, even a scene asking for itself. A
    // tree whose root is not a Scene also gives null, through the dynamic_cast.
    const Node* root = _parent;
    while (root->_parent)
        root = root->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    // Nodes (and their subclasses) rely on having one.
    if (!dispatcher) {
        log("Node::setEventDispatcher: the event dispatcher should not be null");
        return;
    }
    if (dispatcher == _eventDispatcher)
        return;
    // Listeners are dropped from the old dispatcher, not carried over; whoever changes the
    // dispatcher has to register them again.
    if (_eventDispatcher)
        _eventDispatcher->removeEventListenersForTarget(this);
    _eventDispatcher = dispatcher;
}

void Node::setScheduler(Scheduler* scheduler)
{
    // Nodes (and their subclasses) rely on having one.
    if (!scheduler) {
        log("Node::setScheduler: the scheduler should not be null");
        return;
    }
    if (scheduler == _scheduler)
        return;
    // Timers end with the old scheduler and are not moved to the new one.
    if (_scheduler)
        _scheduler->unscheduleAllForTarget(this);
    _scheduler = scheduler;
}

void Node::setActionManager(ActionManager* actionManager)
{
    // Nodes (and their subclasses) rely on having one.
    if (!actionManager) {
        log("Node::setActionManager: the action manager should not be null");
        return;
    }
    if (actionManager == _actionManager)
        return;
    // Has to run before the assignment, because stopAllActions works on the manager that
    // _actionManager names at that moment.
    stopAllActions();
    _actionManager = actionManager;
}

GLProgram* Node::getGLProgram() const
{
    return _glProgramState ? _glProgramState->getGLProgram() : nullptr;
}

void Node::setGLProgram(GLProgram* glProgram)
{
    if (_glProgramState && _glProgramState->getGLProgram() == glProgram)
        return;
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(glProgram);
    if (_glProgramState) {
        _glProgramState->setNodeBinding(this);
    }
}

void Node::setGLProgramState(GLProgramState* glProgramState)
{
    if (glProgramState == _glProgramState)
        return;
    _glProgramState = glProgramState;
    if (_glProgramState) {
        _glProgramState->setNodeBinding(this);
    }
}

Action* Node::runAction(Action* action)
{
    // The last argument starts the action paused when the node is not running; resume in onEnter
    // then sets it going. The same holds for the schedule calls below.
    if (_actionManager)
        _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions()
{
    if (_actionManager)
        _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    if (_actionManager)
        _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    if (_actionManager)
        _actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag)
{
    if (_actionManager)
        _actionManager->removeAllActionsByTag(tag, this);
}

void Node::stopActionsByFlags(unsigned int flags)
{
    // Flags of 0 select no action, so the manager is not asked.
    if (flags != 0 && _actionManager)
        _actionManager->removeActionsByFlags(flags, this);
}

Action* Node::getActionByTag(int tag)
{
    return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr;
}

ssize_t Node::getNumberOfRunningActions() const
{
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

ssize_t Node::getNumberOfRunningActionsByTag(int tag) const
{
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTargetByTag(this, tag) : 0;
}

void Node::resume()
{
    // Scheduler, actions and listeners are switched together, here and in pause, so a paused node
    // neither ticks, moves nor receives events.
    if (_scheduler)
        _scheduler->resumeTarget(this);
    if (_actionManager)
        _actionManager->resumeTarget(this);
    if (_eventDispatcher)
        _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::pause()
{
    if (_scheduler)
        _scheduler->pauseTarget(this);
    if (_actionManager)
        _actionManager->pauseTarget(this);
    if (_eventDispatcher)
        _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::update(float delta)
{
    if (_updateScriptHandler) {
        if (ScriptEngineProtocol* engine = node_detail::scriptEngine()) {
            ScheduleEventScriptData data{_updateScriptHandler, delta, nullptr};
            ScriptEvent event(kScriptScheduleEvent, &data);
            // The handler may remove this node and let go of it.
            retain();
            engine->sendScriptEvent(&event);
            // A count of 1 means that only the retain above still holds the node, so the release
            // destroys it. That has to be read before the release, and afterwards no member may be
            // touched, hence the return.
            const bool gone = getReferenceCount() == 1;
            release();
            if (gone)
                return;
        }
    }
    // Components are driven by this update, which is why addComponent calls scheduleUpdate.
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->visit(delta);
}

void Node::updateTransform()
{
    for (Node* child : _children)
        child->updateTransform();
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key)
{
    if (_scheduler)
        _scheduler->schedule(callback, this, 0.0f, !_running, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key)
{
    if (_scheduler)
        _scheduler->schedule(callback, this, interval, !_running, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
    const std::string& key)
{
    if (_scheduler)
        _scheduler->schedule(callback, this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key)
{
    // Repeat 0 means a single run, made after the delay.
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key)
{
    if (_scheduler)
        _scheduler->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const
{
    return _scheduler && _scheduler->isScheduled(key, this);
}

namespace node_detail {
// One less than the largest unsigned value: repeat forever.
constexpr unsigned int kRepeatForever = 4294967294u;
} // namespace node_detail

void Node::schedule(SEL_SCHEDULE selector)
{
    schedule(selector, 0.0f, node_detail::kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, node_detail::kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay)
{
    if (_scheduler)
        _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay)
{
    schedule(selector, 0.0f, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector)
{
    if (selector && _scheduler)
        _scheduler->unschedule(selector, this);
}

bool Node::isScheduled(SEL_SCHEDULE selector) const
{
    return _scheduler && _scheduler->isScheduled(selector, this);
}

void Node::scheduleUpdateWithPriorityLua(int handler, int priority)
{
    // Goes first because it releases the previous script handler and zeroes the field; called
    // after the assignment it would throw away the new handler.
    unscheduleUpdate();
    _updateScriptHandler = handler;
    scheduleUpdateWithPriority(priority);
}

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    if (_scheduler)
        _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate()
{
    // This stops the script handler and the component updates alike, since both hang on the one
    // update call.
    if (_scheduler)
        _scheduler->unscheduleUpdate(this);
    if (_updateScriptHandler) {
        if (ScriptEngineProtocol* engine = node_detail::scriptEngine())
            engine->releaseScriptHandler(_updateScriptHandler);
        _updateScriptHandler = 0;
    }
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
        // Reaches only the children present now; ones added later keep their own mask.
        for (Node* child : _children)
            child->setCameraMask(mask, applyChildren);
    }
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;

    // Comes first, because it brings _modelViewTransform up to date before that matrix is put on
    // the stack.
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);

    _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    visitChildrenAndDraw(renderer, flags);

    _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Node::visitChild(Node* child, Renderer* renderer, std::uint32_t flags)
{
    // Queued commands may point into the child, as the layers' _customCommand does, so the child
    // must outlive the frame's rendering even if a handler removes it. With a renderer this
    // reference is handed on to it; without one it is released at once.
    child->retain();
    child->visit(renderer, _modelViewTransform, flags);
    if (renderer)
        renderer->keepUntilRendered(child);
    else
        child->release();
}

void Node::visitChildrenAndDraw(Renderer* renderer, std::uint32_t flags)
{
    // Governs only this node's own draw; the children are visited in either case and test the
    // camera for themselves.
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        sortAllChildren();
        // The count is read again on every step: a child may remove
        // siblings while it is visited.
        ssize_t i = 0;
        // Children with negative z are drawn first, then this node, then the rest: with z of -1, 0
        // and 2 the order is -1, this node, 0, 2. Because the list is sorted, the loop can stop at
        // the first z of 0 or more, and the second loop goes on from the same index.
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (!child || child->_localZOrder >= 0)
                break;
            visitChild(child, renderer, flags);
        }
        if (visibleByCamera)
            draw(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i) {
            if (Node* child = _children.at(i))
                visitChild(child, renderer, flags);
        }
    } else if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }
}

// The forms without arguments are called from outside the director's
// visit (scripts, render textures): outside a frame, and outside an open
// render texture, what they queued is drawn at once.
void Node::visit()
{
    Renderer* renderer = _director->getRenderer();
    // The flag 1 reports a changed parent transform, so the model-view matrix is recomputed
    // against the current top of the stack instead of being reused.
    visit(renderer, _director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), 1);
    renderer->renderOutsideFrame();
}

void Node::draw()
{
    Renderer* renderer = _director->getRenderer();
    draw(renderer, _modelViewTransform, 1);
    renderer->renderOutsideFrame();
}

std::uint32_t Node::processParentFlags(const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // A normalised position depends on the parent's size, so it is worked out again when bit 2
    // reports a size change or the value itself is new: (0.5, 0.5) in a 480 x 320 parent gives
    // (240, 160). The fields are written directly because setPosition would switch normalised mode
    // off.
    if (_usingNormalizedPosition && _parent && ((parentFlags & 2u) || _normalizedPositionDirty)) {
        const Size& size = _parent->getContentSize();
        _position.x = _normalizedPosition.x * size.width;
        _position.y = _normalizedPosition.y * size.height;
        markTransformDirty();
        _normalizedPositionDirty = false;
    }
    // Leaves before the dirty flags are cleared, so the change is still pending when a camera that
    // does see this node comes by.
    if (!isVisitableByVisitingCamera())
        return parentFlags;

    // Bit 1 stands for a changed transform and bit 2 for a changed content size. The parent's bits
    // are kept, so a change high in the tree makes the whole visited subtree below recompute.
    std::uint32_t flags = parentFlags;
    if (_transformUpdated)
        flags |= 1u;
    if (_contentSizeDirty)
        flags |= 2u;
    if (flags & 3u)
        _modelViewTransform = computeModelViewTransform(parentTransform);
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

Mat4 Node::computeModelViewTransform(const Mat4& parentTransform)
{
    Mat4 result;
    // The parent's matrix is on the left, so a point goes through this node's transform first and
    // then the parent's.
    Mat4::multiply(parentTransform, getNodeToParentTransform(), &result);
    return result;
}

void Node::draw(Renderer*, const Mat4&, std::uint32_t)
{
}

void Node::visitWithoutChildren(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (isVisitableByVisitingCamera()) {
        _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
        draw(renderer, _modelViewTransform, flags);
        _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    }
}

bool Node::isVisitableByVisitingCamera() const
{
    const Camera* camera = Camera::getVisitingCamera();
    // Without a visiting camera nothing is filtered. Otherwise one shared bit is enough: a camera
    // flag of 2 sees a node with mask 3, but not one with mask 1.
    return !camera || ((static_cast<unsigned short>(camera->getCameraFlag()) & _cameraMask) != 0);
}

// Geometry.

void Node::markTransformDirty()
{
    // Each flag has its own reader: _transformDirty rebuilds the local matrix, _inverseDirty the
    // cached inverse, and _transformUpdated the model-view matrix on the next visit. They are
    // cleared at different times, so one flag could not serve for all.
    _transformDirty = true;
    _inverseDirty = true;
    _transformUpdated = true;
}

void Node::setParent(Node* parent)
{
    // The loop test protects callers that do not come through canAdoptChild. A null parent skips
    // it and simply detaches.
    for (const Node* ancestor = parent; ancestor; ancestor = ancestor->_parent) {
        if (ancestor == this) {
            log("Node::setParent: a node cannot take itself or a node of its own subtree as parent");
            return;
        }
    }
    _parent = parent;
    markTransformDirty();
}

void Node::setScaleX(float scaleX)
{
    if (_scaleX == scaleX)
        return;
    _scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY)
{
    if (_scaleY == scaleY)
        return;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleZ(float scaleZ)
{
    if (_scaleZ == scaleZ)
        return;
    _scaleZ = scaleZ;
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY)
{
    if (_scaleX == scaleX && _scaleY == scaleY)
        return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScale(float scale)
{
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale)
        return;
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
}

void Node::setPosition(float x, float y)
{
    if (_position.x == x && _position.y == y)
        return;
    _position.x = x;
    _position.y = y;
    markTransformDirty();
    // An explicit position ends normalised mode; otherwise a later visit would overwrite it from
    // the parent's size.
    _usingNormalizedPosition = false;
}

void Node::setPosition(const Vec2& position)
{
    setPosition(position.x, position.y);
}

void Node::getPosition(float* x, float* y) const
{
    if (x)
        *x = _position.x;
    if (y)
        *y = _position.y;
}

void Node::setPositionX(float x)
{
    setPosition(x, _position.y);
}

void Node::setPositionY(float y)
{
    setPosition(_position.x, y);
}

void Node::setPosition3D(const Vec3& position)
{
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

void Node::setPositionZ(float positionZ)
{
    if (_positionZ == positionZ)
        return;
    _positionZ = positionZ;
    markTransformDirty();
}

void Node::setPositionNormalized(const Vec2& position)
{
    if (_normalizedPosition.equals(position))
        return;
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    // _position itself is only updated by processParentFlags on the next visit, so until then it
    // reads as before.
    _normalizedPositionDirty = true;
    markTransformDirty();
}

void Node::setSkewX(float skewX)
{
    if (_skewX == skewX)
        return;
    _skewX = skewX;
    markTransformDirty();
}

void Node::setSkewY(float skewY)
{
    if (_skewY == skewY)
        return;
    _skewY = skewY;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchorPoint)
{
    if (_anchorPoint.equals(anchorPoint))
        return;
    _anchorPoint = anchorPoint;
    // The anchor in points is cached and depends on both size and anchor, so setContentSize
    // recomputes it too: 100 x 50 with anchor (0.5, 0.5) gives (50, 25).
    _anchorPointInPoints = Vec2(_contentSize.width * anchorPoint.x, _contentSize.height * anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& contentSize)
{
    if (_contentSize.equals(contentSize))
        return;
    _contentSize = contentSize;
    _anchorPointInPoints = Vec2(contentSize.width * _anchorPoint.x, contentSize.height * _anchorPoint.y);
    markTransformDirty();
    // Becomes bit 2 in processParentFlags, which makes children with a normalised position place
    // themselves again.
    _contentSizeDirty = true;
}

void Node::setVisible(bool visible)
{
    if (_visible == visible)
        return;
    _visible = visible;
    // visit skips hidden nodes, so parent changes made meanwhile never reached the model-view
    // matrix. Marking it makes the first visit catch up.
    if (visible)
        markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (_ignoreAnchorPointForPosition == ignore)
        return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setRotation(float rotation)
{
    if (_rotationZ_X == rotation)
        return;
    // Equal X and Y values mean a plain rotation, which the quaternion carries; different ones are
    // applied as a skew in getNodeToParentTransform.
    _rotationZ_X = _rotationZ_Y = rotation;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewX(float rotationX)
{
    if (_rotationZ_X == rotationX)
        return;
    _rotationZ_X = rotationX;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY)
{
    if (_rotationZ_Y == rotationY)
        return;
    _rotationZ_Y = rotationY;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation)
{
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z)
        return;
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationQuat(const Quaternion& quat)
{
    _rotationQuat = quat;
    // The angles are derived from the quaternion so that both forms agree. updateRotationQuat is
    // not called, since it would replace the given quaternion with a recomputed one.
    updateRotation3D();
    markTransformDirty();
}

void Node::updateRotationQuat()
{
    // Turns the degrees into a quaternion that rotates about X first, then Y, then Z. It works on
    // half angles.
    const float halfRad = 0.5f * node_detail::kDegToRad;
    const float hx = _rotationX * halfRad;
    const float hy = _rotationY * halfRad;
    // Negated so that a positive angle turns clockwise: 90 degrees alone gives z = -0.707 and w =
    // 0.707. When the two Z angles differ, Z is left out here, because the matrix code adds them
    // separately and would otherwise apply them twice.
    const float hz = _rotationZ_X == _rotationZ_Y ? -_rotationZ_X * halfRad : 0.0f;
    const float cx = std::cos(hx), sx = std::sin(hx);
    const float cy = std::cos(hy), sy = std::sin(hy);
    const float cz = std::cos(hz), sz = std::sin(hz);
    _rotationQuat.x = sx * cy * cz - cx * sy * sz;
    _rotationQuat.y = cx * sy * cz + sx * cy * sz;
    _rotationQuat.z = cx * cy * sz - sx * sy * cz;
    _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

void Node::updateRotation3D()
{
    const float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    _rotationX = std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y)) * node_detail::kRadToDeg;
    // Rounding can push the value slightly outside [-1, 1], where asin returns NaN; the clamp
    // prevents that.
    const float sinp = std::max(-1.0f, std::min(1.0f, 2.0f * (w * y - z * x)));
    _rotationY = std::asin(sinp) * node_detail::kRadToDeg;
    _rotationZ_X = _rotationZ_Y
        = -std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * node_detail::kRadToDeg;
}

// Rebuilds the cached matrix only when dirty. Read from right to left, a point is shifted by minus
// the anchor, skewed, scaled, rotated and moved to the position. A 100 x 100 node with a centred
// anchor at (200, 100) and scale 2 maps its corner (0,0) to (-50,-50), then (-100,-100), then
// (100, 0).
const Mat4& Node::getNodeToParentTransform() const
{
    const bool wasDirty = _transformDirty;
    if (_transformDirty) {
        float x = _position.x;
        float y = _position.y;
        const float z = _positionZ;
        // Adding the anchor here cancels the shift at the end, so an unscaled, unrotated node has
        // its (0,0) corner, not its anchor, at the position.
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }
        const bool needsSkew = _skewX != 0.0f || _skewY != 0.0f;

        Mat4 translation;
        Mat4::createTranslation(x, y, z, &translation);
        Mat4::createRotation(_rotationQuat, &_transform);

        if (_rotationZ_X != _rotationZ_Y) {
            const float rx = -_rotationZ_X * node_detail::kDegToRad;
            const float ry = -_rotationZ_Y * node_detail::kDegToRad;
            const float cx = std::cos(rx), sx = std::sin(rx);
            const float cy = std::cos(ry), sy = std::sin(ry);
            float* m = _transform.m;
            // The old elements are saved first, because each new one mixes two of them and the
            // writes would otherwise spoil later reads.
            const float m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m8 = m[8], m9 = m[9];
            m[0] = cy * m0 - sx * m1;
            m[4] = cy * m4 - sx * m5;
            m[8] = cy * m8 - sx * m9;
            m[1] = sy * m0 + cx * m1;
            m[5] = sy * m4 + cx * m5;
            m[9] = sy * m8 + cx * m9;
        }

        // A copy, so that the product is not written into the matrix it is being read from.
        Mat4 rotated = _transform;
        Mat4::multiply(translation, rotated, &_transform);

        float* m = _transform.m;
        // Scaling the columns is the same as multiplying by a scale matrix on the right, at a
        // fraction of the cost. The translation in elements 12 to 14 stays untouched, so scale
        // does not move the node's position.
        if (_scaleX != 1.0f) {
            m[0] *= _scaleX;
            m[1] *= _scaleX;
            m[2] *= _scaleX;
        }
        if (_scaleY != 1.0f) {
            m[4] *= _scaleY;
            m[5] *= _scaleY;
            m[6] *= _scaleY;
        }
        if (_scaleZ != 1.0f) {
            m[8] *= _scaleZ;
            m[9] *= _scaleZ;
            m[10] *= _scaleZ;
        }

        if (needsSkew) {
            Mat4 skew;
            // Element 1 adds tan(skewY) * x to y, and element 4 adds tan(skewX) * y to x. With a
            // skewX of 45 degrees the point (0, 10) becomes (10, 10).
            skew.m[1] = std::tan(_skewY * node_detail::kDegToRad);
            skew.m[4] = std::tan(_skewX * node_detail::kDegToRad);
            Mat4 unskewed = _transform;
            Mat4::multiply(unskewed, skew, &_transform);
        }

        // Comes last so that the anchor offset passes through rotation, scale and skew, which
        // makes the anchor the fixed point of all three.
        if (_anchorPointInPoints.x != 0.0f || _anchorPointInPoints.y != 0.0f) {
            const float ax = -_anchorPointInPoints.x;
            const float ay = -_anchorPointInPoints.y;
            m[12] += m[0] * ax + m[4] * ay;
            m[13] += m[1] * ax + m[5] * ay;
            m[14] += m[2] * ax + m[6] * ay;
        }
    }

    if (_additionalTransform) {
        // Slot 1 keeps the node's own matrix and slot 0 the extra one. The product always starts
        // from slot 1, so repeated calls before the next visit do not apply the extra transform
        // twice.
        if (wasDirty)
            _additionalTransform[1] = _transform;
        if (_transformUpdated)
            Mat4::multiply(_additionalTransform[1], _additionalTransform[0], &_transform);
    }

    _additionalTransformDirty = false;
    _transformDirty = false;
    return _transform;
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const
{
    Mat4 result = getNodeToParentTransform();
    // Climbs until the given ancestor, whose own transform is left out, so the result is in that
    // ancestor's space. With null, or a node that is not above this one, it runs through the root
    // and gives world space.
    for (const Node* p = _parent; p && p != ancestor; p = p->getParent()) {
        Mat4 product;
        Mat4::multiply(p->getNodeToParentTransform(), result, &product);
        result = product;
    }
    return result;
}

void Node::setNodeToParentTransform(const Mat4& transform)
{
    _transform = transform;
    // Clean, so the given matrix is used as it stands. It lasts until a setter marks the transform
    // dirty, when it is rebuilt from position, rotation and scale.
    _transformDirty = false;
    _inverseDirty = true;
    _transformUpdated = true;
    if (_additionalTransform)
        _additionalTransform[1] = transform;
}

const Mat4& Node::getParentToNodeTransform() const
{
    if (_inverseDirty) {
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

Mat4 Node::getNodeToWorldTransform() const
{
    return getNodeToParentTransform(nullptr);
}

Mat4 Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getNodeToParentAffineTransform() const
{
    return mat4ToAffineTransform(getNodeToParentTransform());
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const
{
    AffineTransform result = getNodeToParentAffineTransform();
    for (const Node* p = _parent; p && p != ancestor; p = p->getParent())
        result = concatAffineTransforms(result, p->getNodeToParentAffineTransform());
    return result;
}

AffineTransform Node::getNodeToWorldAffineTransform() const
{
    return getNodeToParentAffineTransform(nullptr);
}

AffineTransform Node::getParentToNodeAffineTransform() const
{
    return mat4ToAffineTransform(getParentToNodeTransform());
}

AffineTransform Node::getWorldToNodeAffineTransform() const
{
    return invertAffineTransform(getNodeToWorldAffineTransform());
}

void Node::setAdditionalTransform(const Mat4* additionalTransform)
{
    if (additionalTransform) {
        if (!_additionalTransform) {
            _additionalTransform = new Mat4[2];
            // Saves the node's own matrix before the extra one is multiplied in, so that passing
            // null later can restore it.
            _additionalTransform[1] = _transform;
        }
        _additionalTransform[0] = *additionalTransform;
    } else if (_additionalTransform) {
        _transform = _additionalTransform[1];
        delete[] _additionalTransform;
        _additionalTransform = nullptr;
    }
    _transformUpdated = true;
    _additionalTransformDirty = true;
    _inverseDirty = true;
}

void Node::setAdditionalTransform(const Mat4& additionalTransform)
{
    setAdditionalTransform(&additionalTransform);
}

void Node::setAdditionalTransform(const AffineTransform& additionalTransform)
{
    const Mat4 matrix = affineTransformToMat4(additionalTransform);
    setAdditionalTransform(&matrix);
}

Rect Node::getBoundingBox() const
{
    // The rectangle starts at the node's own (0,0), as the anchor offset is already part of the
    // transform. The result is in the parent's coordinates.
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return applyAffineTransformToRect(rect, getNodeToParentAffineTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return applyTransformToPoint(worldPoint, getWorldToNodeTransform());
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return applyTransformToPoint(nodePoint, getNodeToWorldTransform());
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    // Measures from the anchor instead of the corner: in a 100 x 50 node with a centred anchor,
    // the node point (60, 30) comes out as (10, 5). convertToWorldSpaceAR adds the same offset
    // back.
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertToUISpace(const Vec2& nodePoint) const
{
    return _director->convertToUI(convertToWorldSpace(nodePoint));
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const
{
    if (!touch) {
        log("Node::convertTouchToNodeSpace: the touch should not be null");
        return Vec2::ZERO;
    }
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const
{
    if (!touch) {
        log("Node::convertTouchToNodeSpaceAR: the touch should not be null");
        return Vec2::ZERO;
    }
    return convertToNodeSpaceAR(touch->getLocation());
}

// Colour and opacity.

void Node::setOpacity(std::uint8_t opacity)
{
    _displayedOpacity = _realOpacity = opacity;
    // Works out the displayed value again with the parent's share, then passes it on to the
    // children if this node cascades.
    applyCascadeOpacity();
}

void Node::applyCascadeOpacity()
{
    if (_parent && _parent->isCascadeOpacityEnabled())
        updateDisplayedOpacity(_parent->getDisplayedOpacity());
    else
        updateDisplayedOpacity(255);
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity)
{
    // Bounded: a product of two bytes over 255 lies in [0, 255].
    _displayedOpacity = static_cast<std::uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children)
            child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    if (_cascadeOpacityEnabled == cascadeOpacityEnabled)
        return;
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled)
        applyCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::disableCascadeOpacity()
{
    _displayedOpacity = _realOpacity;
    // The children drop this node's share and go back to their own opacity; those that cascade
    // pass theirs further down.
    for (Node* child : _children)
        child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color)
{
    _displayedColor = _realColor = color;
    applyCascadeColor();
}

void Node::applyCascadeColor()
{
    if (_parent && _parent->isCascadeColorEnabled())
        updateDisplayedColor(_parent->getDisplayedColor());
    else
        updateDisplayedColor(Color3B(255, 255, 255));
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    // Bounded: a product of two bytes over 255 lies in [0, 255].
    _displayedColor.r = static_cast<std::uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<std::uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<std::uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children)
            child->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    if (_cascadeColorEnabled == cascadeColorEnabled)
        return;
    _cascadeColorEnabled = cascadeColorEnabled;
    if (cascadeColorEnabled)
        applyCascadeColor();
    else
        disableCascadeColor();
}

void Node::disableCascadeColor()
{
    // White takes this node's tint off the children, which then show their own colours.
    for (Node* child : _children)
        child->updateDisplayedColor(Color3B(255, 255, 255));
}

// Components.

bool Node::addComponent(Component* component)
{
    if (!component) {
        log("Node::addComponent: the component should not be null");
        return false;
    }
    // Created with the first component, so nodes without components carry only a null pointer; the
    // other component methods test for it.
    if (!_componentContainer)
        _componentContainer = new ComponentContainer(this);
    scheduleUpdate();
    return _componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name)
{
    return _componentContainer && _componentContainer->remove(name);
}

bool Node::removeComponent(Component* component)
{
    return _componentContainer && component && _componentContainer->remove(component);
}

void Node::removeAllComponents()
{
    if (_componentContainer)
        _componentContainer->removeAll();
}

Component* Node::getComponent(const std::string& name)
{
    return _componentContainer ? _componentContainer->get(name) : nullptr;
}

void Node::setPhysicsBody(PhysicsBody* physicsBody)
{
    // A body is held as an ordinary component, so the old one has to be removed before the new one
    // is added. Passing the current body changes nothing, and passing null only removes it.
    if (PhysicsBody* current = getPhysicsBody()) {
        if (current == physicsBody)
            return;
        removeComponent(current);
    }
    if (physicsBody)
        addComponent(physicsBody);
}

PhysicsBody* Node::getPhysicsBody() const
{
    return _physicsBody;
}

} // namespace veved2d
