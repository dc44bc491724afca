/*
 * Routes each event, within the call, to the listeners registered under the ID for its type, or
 * under its name for a custom event. An ID has two lists: fixed listeners ordered by a nonzero
 * number, and scene-graph listeners ordered by their nodes' place in the running scene. Negative
 * numbers are served first, then the scene graph, then positive numbers. Changes only mark an ID
 * dirty, and dispatchEvent sorts it before use. While _inDispatch is above zero, removals are
 * queued and additions wait; updateListeners settles both as the outermost dispatch finishes.
 */
#include "engine/base/events/EventDispatcher.h"

#include "engine/base/Director.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventListenerAcceleration.h"
#include "engine/base/events/EventListenerController.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/events/EventListenerFocus.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerMouse.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventTouch.h"
#include "engine/base/Log.h"
#include "engine/base/events/Touch.h"
#include "engine/base/Vector.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"

#include <algorithm>
#include <cstdint>

namespace veved2d {

namespace dispatcher_detail {

constexpr size_t kListenerListReserve = 100;
constexpr size_t kPendingListReserve = 50;

// Counts the dispatches under way, on every path out of a dispatch.
class DispatchGuard {
public:
    // The counter must outlive the guard. A dispatch started from a callback raises it to 2 and
    // brings it back to 1, which tells nested dispatches from the outermost.
    explicit DispatchGuard(int& count)
        : _count(count)
    {
        ++_count;
    }
    ~DispatchGuard() { --_count; }

    // A copy would lower the counter twice for one raise, and removals could then edit lists still
    // being walked.
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    int& _count;
};

// Custom events have no shared ID: the event name itself is the ID their listeners are filed
// under.
EventListener::ListenerID listenerIdForEvent(Event* event)
{
    switch (event->getType()) {
    case Event::Type::KEYBOARD:
        return EventListenerKeyboard::LISTENER_ID;
    case Event::Type::ACCELERATION:
        return EventListenerAcceleration::LISTENER_ID;
    case Event::Type::MOUSE:
        return EventListenerMouse::LISTENER_ID;
    case Event::Type::FOCUS:
        return EventListenerFocus::LISTENER_ID;
    case Event::Type::GAME_CONTROLLER:
        return EventListenerController::LISTENER_ID;
    case Event::Type::CUSTOM:
        return static_cast<EventCustom*>(event)->getEventName();
    default:
        // Touch events have two IDs and their own path.
        return EventListener::ListenerID();
    }
}

std::vector<EventListener*>* newListenerList()
{
    auto* list = new std::vector<EventListener*>();
    list->reserve(kListenerListReserve);
    return list;
}

// The registered test matters during a dispatch: a removed listener keeps its list entry until the
// end, and only the cleared flag silences it.
bool eligible(const EventListener* listener)
{
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

// Offers the event to the fixed listeners from index i up to end (and
// within the list); true when a listener stopped it.
bool offerFixed(const std::vector<EventListener*>* list, size_t& i, size_t end,
                const std::function<bool(EventListener*)>& onEvent)
{
    // The caller owns i, so a second call goes on where the first ended. With priorities -5, -1, 3
    // and an end of 2, the first call offers entries 0 and 1, the next starts at 2.
    for (; list && i < end && i < list->size(); ++i) {
        EventListener* listener = (*list)[i];
        if (eligible(listener) && onEvent(listener))
            return true;
    }
    return false;
}

size_t negativeCount(ssize_t gt0Index)
{
    return gt0Index > 0 ? static_cast<size_t>(gt0Index) : 0;
}

} // namespace dispatcher_detail

// EventListenerVector

EventDispatcher::EventListenerVector::~EventListenerVector()
{
    clear();
}

size_t EventDispatcher::EventListenerVector::size() const
{
    size_t count = 0;
    if (_sceneGraphListeners)
        count += _sceneGraphListeners->size();
    if (_fixedListeners)
        count += _fixedListeners->size();
    return count;
}

bool EventDispatcher::EventListenerVector::empty() const
{
    return (!_sceneGraphListeners || _sceneGraphListeners->empty()) && (!_fixedListeners || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener)
{
    // The priority picks the list, so it must be set before the listener gets here; 0 stands for
    // scene-graph order.
    if (listener->getFixedPriority() == 0) {
        if (!_sceneGraphListeners)
            _sceneGraphListeners = dispatcher_detail::newListenerList();
        _sceneGraphListeners->push_back(listener);
    } else {
        if (!_fixedListeners)
            _fixedListeners = dispatcher_detail::newListenerList();
        _fixedListeners->push_back(listener);
    }
}

// Deletes the list but releases none of its listeners, so their references have to be given back
// beforehand.
void EventDispatcher::EventListenerVector::clearSceneGraphListeners()
{
    delete _sceneGraphListeners;
    _sceneGraphListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clearFixedListeners()
{
    delete _fixedListeners;
    _fixedListeners = nullptr;
    // A count left over from the deleted list would make a new list treat that many entries as
    // negative.
    _gt0Index = 0;
}

void EventDispatcher::EventListenerVector::clear()
{
    clearSceneGraphListeners();
    clearFixedListeners();
}

// Stops at the first priority that is not negative, so the count is right only for a sorted list:
// -5, -1, 3 gives 2, also the index of the first entry served after the scene graph.
void EventDispatcher::EventListenerVector::recountNegativePriorities()
{
    ssize_t index = 0;
    if (_fixedListeners) {
        for (EventListener* listener : *_fixedListeners) {
            if (listener->getFixedPriority() >= 0)
                break;
            ++index;
        }
    }
    _gt0Index = index;
}

// EventDispatcher

EventDispatcher::EventDispatcher()
{
    _toAddedListeners.reserve(dispatcher_detail::kPendingListReserve);
    _toRemovedListeners.reserve(dispatcher_detail::kPendingListReserve);
    // Listeners under these names survive removeAllEventListeners, except when the destructor
    // calls it.
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher()
{
    // Emptied first, so that the call below also takes the listeners under the built-in names.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
}

// Numbers the nodes that have listeners: children with negative local Z, then the node, then its
// other children. The root call hands out the numbers, going by global Z first. Take a root with
// children A at local Z -1 and B at 0, all with listeners. At equal global Z they get A 1, root 2,
// B 3; if A alone has a higher global Z, root 1, B 2, A 3.
void EventDispatcher::visitTarget(Node* node, bool isRootNode)
{
    // The first loop ends at the first child whose local Z is not negative, so the children must
    // be in order.
    node->sortAllChildren();

    const auto& children = node->getChildren();
    const ssize_t childrenCount = children.size();
    ssize_t i = 0;
    for (; i < childrenCount; ++i) {
        Node* child = children.at(i);
        if (!child || child->getLocalZOrder() >= 0)
            break;
        visitTarget(child, false);
    }

    if (_nodeListenersMap.find(node) != _nodeListenersMap.end())
        _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);

    for (; i < childrenCount; ++i) {
        Node* child = children.at(i);
        if (child)
            visitTarget(child, false);
    }

    if (isRootNode) {
        std::vector<float> globalZOrders;
        globalZOrders.reserve(_globalZOrderNodeMap.size());
        for (const auto& entry : _globalZOrderNodeMap)
            globalZOrders.push_back(entry.first);
        std::stable_sort(globalZOrders.begin(), globalZOrders.end());

        for (float globalZ : globalZOrders) {
            for (Node* n : _globalZOrderNodeMap[globalZ])
                _nodePriorityMap[n] = ++_nodePriorityIndex;
        }
        _globalZOrderNodeMap.clear();
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    setPausedForTarget(target, true, recursive);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    setPausedForTarget(target, false, recursive);
}

void EventDispatcher::setPausedForTarget(Node* target, bool paused, bool recursive)
{
    if (!target)
        return;
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (EventListener* listener : *found->second)
            listener->setPaused(paused);
    }
    // Waiting listeners are not in _nodeListenersMap yet. A pause set here survives the later add,
    // because forceAddEventListener never clears the flag.
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target)
            listener->setPaused(paused);
    }
    // A node coming back may have moved meanwhile.
    if (!paused)
        setDirtyForNode(target);
    if (recursive) {
        for (Node* child : target->getChildren())
            setPausedForTarget(child, paused, true);
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    if (!target)
        return;

    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        // Each removeEventListener call edits the node's own vector and deletes it with the last
        // listener, so the loop needs a copy.
        const std::vector<EventListener*> listenersCopy = *found->second;
        for (EventListener* listener : listenersCopy)
            removeEventListener(listener);
    }

    // A listener added during a dispatch may still wait in the to-add list.
    for (auto iter = _toAddedListeners.begin(); iter != _toAddedListeners.end();) {
        EventListener* listener = *iter;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            iter = _toAddedListeners.erase(iter);
            listener->release();
        } else {
            ++iter;
        }
    }

    if (recursive) {
        for (Node* child : target->getChildren())
            removeEventListenersForTarget(child, true);
    }
}

// The first listener creates the node's vector and dissociateNodeAndEventListener drops it with
// the last. A key in the map therefore means a node with listeners, which visitTarget and
// setDirtyForNode rely on.
void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto& listeners = _nodeListenersMap[node];
    if (!listeners)
        listeners.reset(new std::vector<EventListener*>());
    listeners->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto found = _nodeListenersMap.find(node);
    if (found == _nodeListenersMap.end())
        return;
    std::vector<EventListener*>& listeners = *found->second;
    auto iter = std::find(listeners.begin(), listeners.end(), listener);
    if (iter != listeners.end())
        listeners.erase(iter);
    if (listeners.empty())
        _nodeListenersMap.erase(found);
}

// Node and priority must be set by now. During a dispatch the lists are being walked, so the
// listener waits in _toAddedListeners. Both ways take one reference here, and
// forceAddEventListener takes none.
void EventDispatcher::addEventListener(EventListener* listener)
{
    if (_inDispatch == 0)
        forceAddEventListener(listener);
    else
        _toAddedListeners.push_back(listener);
    listener->retain();
}

// Files the listener at the end of its list and marks the ID, so it reaches its proper place at
// the next sort. With priority 0 it must have a node.
void EventDispatcher::forceAddEventListener(EventListener* listener)
{
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    auto& listeners = _listenerMap[listenerID];
    if (!listeners)
        listeners.reset(new EventListenerVector());
    listeners->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        setDirty(listenerID, DirtyFlag::SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        if (!node->isRunning())
            listener->setPaused(true);
    } else {
        setDirty(listenerID, DirtyFlag::FIXED_PRIORITY);
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (!listener || !node) {
        log("EventDispatcher::addEventListenerWithSceneGraphPriority: the listener and the node should not be null");
        return;
    }
    // A listener holds a single node and priority; a second registration would overwrite them
    // while the first entry still depends on them.
    if (listener->isRegistered()) {
        log("EventDispatcher::addEventListenerWithSceneGraphPriority: the listener has been registered already");
        return;
    }
    if (!listener->checkAvailable())
        return;

    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (!listener) {
        log("EventDispatcher::addEventListenerWithFixedPriority: the listener should not be null");
        return;
    }
    // push_back reads 0 as scene-graph order, and forceAddEventListener would then use the null
    // node.
    if (fixedPriority == 0) {
        log("EventDispatcher::addEventListenerWithFixedPriority: 0 is reserved for scene graph priority listeners");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher::addEventListenerWithFixedPriority: the listener has been registered already");
        return;
    }
    if (!listener->checkAvailable())
        return;

    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // A listener that once belonged to a node may still be paused, and without a node
    // setPausedForTarget could never reach it to resume it.
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Priority 1 puts the callback after the negative-priority and scene-graph listeners. A null
    // listener is only logged there, and null is then returned.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// Silences the listener at once by clearing its registered flag, but erases its list entry only
// outside a dispatch; inside one the entry is queued. A repeated removal does nothing more, unless
// the listener was registered again and waits in _toAddedListeners.
void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (!listener)
        return;

    // A listener already waiting for removal is no longer in effect in the
    // lists, but it may have been registered again since.
    const bool pendingRemoval =
        std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener) != _toRemovedListeners.end();

    bool isFound = false;
    auto removeListenerInVector = [&](std::vector<EventListener*>* listeners) {
        if (!listeners)
            return;
        auto iter = std::find(listeners->begin(), listeners->end(), listener);
        if (iter == listeners->end())
            return;
        // Keeps the listener alive until the end of the method, since its ID is still read after
        // the list's reference is released.
        listener->retain();
        listener->setRegistered(false);
        if (listener->getAssociatedNode()) {
            dissociateNodeAndEventListener(listener->getAssociatedNode(), listener);
            listener->setAssociatedNode(nullptr);
        }
        // Erasing during a dispatch would shift entries under a running walk, so the entry stays
        // and keeps its reference until updateListeners.
        if (_inDispatch == 0) {
            listeners->erase(iter);
            listener->release();
        } else {
            _toRemovedListeners.push_back(listener);
        }
        isFound = true;
    };

    // The old entry of a queued listener is still in its list; a search would find it and queue it
    // twice.
    if (!pendingRemoval) {
        for (auto iter = _listenerMap.begin(); iter != _listenerMap.end();) {
            EventListenerVector* listeners = iter->second.get();
            removeListenerInVector(listeners->getSceneGraphPriorityListeners());
            if (isFound) {
                setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
            } else {
                // Marking the ID dirty also renews the negative count: taking -1 out of -5, -1, 3
                // leaves the count at 2 until the next sort makes it 1.
                removeListenerInVector(listeners->getFixedPriorityListeners());
                if (isFound)
                    setDirty(listener->getListenerID(), DirtyFlag::FIXED_PRIORITY);
            }

            // An empty vector goes together with its dirty flag, as nothing is left to sort.
            // During a dispatch the removed listener's entry still fills the vector, so it stays.
            if (listeners->empty()) {
                _priorityDirtyFlagMap.erase(iter->first);
                iter = _listenerMap.erase(iter);
            } else {
                ++iter;
            }

            if (isFound)
                break;
        }
    }

    if (isFound) {
        listener->release();
        return;
    }

    auto pending = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (pending != _toAddedListeners.end()) {
        listener->setRegistered(false);
        _toAddedListeners.erase(pending);
        listener->release();
    }
}

// Acts only on listeners found in a fixed list; scene-graph listeners and those waiting to be
// added are passed over without a message. The list is not reordered here but at the ID's next
// sort.
void EventDispatcher::setPriority(EventListener* listener, int fixedPriority)
{
    if (!listener)
        return;
    if (fixedPriority == 0) {
        log("EventDispatcher::setPriority: 0 is reserved for scene graph priority listeners");
        return;
    }

    for (auto& entry : _listenerMap) {
        std::vector<EventListener*>* fixedListeners = entry.second->getFixedPriorityListeners();
        if (!fixedListeners)
            continue;
        if (std::find(fixedListeners->begin(), fixedListeners->end(), listener) == fixedListeners->end())
            continue;
        if (listener->getFixedPriority() != fixedPriority) {
            listener->setFixedPriority(fixedPriority);
            setDirty(listener->getListenerID(), DirtyFlag::FIXED_PRIORITY);
        }
        return;
    }
}

// Serves the three groups in turn: with fixed priorities -5, -1, 3 and one scene-graph listener,
// the order is -5, -1, the scene-graph listener, 3. A true result from onEvent ends the whole walk
// at once, which matters because a stopped touch event may already have had its lists deleted.
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners, const ListenerStep& onEvent)
{
    std::vector<EventListener*>* fixedListeners = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();

    size_t i = 0;
    if (dispatcher_detail::offerFixed(fixedListeners, i, dispatcher_detail::negativeCount(listeners->getGt0Index()), onEvent))
        return;

    if (sceneGraphListeners) {
        for (size_t j = 0; j < sceneGraphListeners->size(); ++j) {
            EventListener* listener = (*sceneGraphListeners)[j];
            if (dispatcher_detail::eligible(listener) && onEvent(listener))
                return;
        }
    }

    dispatcher_detail::offerFixed(fixedListeners, i, SIZE_MAX, onEvent);
}

// Runs the same three groups for touch and mouse events, but the scene-graph group once per
// visible camera, from the last in the scene's list to the first. A node whose mask matches two
// cameras is offered the event for each, unless a listener stops it. Without a running scene only
// the fixed listeners are served.
void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners, const ListenerStep& onEvent)
{
    std::vector<EventListener*>* fixedListeners = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();

    size_t i = 0;
    if (dispatcher_detail::offerFixed(fixedListeners, i, dispatcher_detail::negativeCount(listeners->getGt0Index()), onEvent))
        return;

    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene && sceneGraphListeners) {
        // Flags are sampled here: later pause or enable changes do not
        // affect this dispatch; a listener removed meanwhile lost its node.
        std::vector<EventListener*> sceneListeners;
        sceneListeners.reserve(sceneGraphListeners->size());
        for (EventListener* listener : *sceneGraphListeners) {
            if (dispatcher_detail::eligible(listener))
                sceneListeners.push_back(listener);
        }

        // The copy holds the cameras, so a callback may drop one.
        Vector<Camera*> cameras;
        const std::vector<Camera*>& sceneCameras = scene->getCameras();
        cameras.reserve(static_cast<ssize_t>(sceneCameras.size()));
        for (Camera* camera : sceneCameras)
            cameras.pushBack(camera);
        bool stopped = false;
        for (auto rit = cameras.rbegin(); rit != cameras.rend() && !stopped; ++rit) {
            Camera* camera = *rit;
            if (!camera->isVisible())
                continue;
            // Callbacks can read here which camera the event is being tried for. It returns to
            // null before the positive priorities and also after a stop.
            Camera::_visitingCamera = camera;
            const auto cameraFlag = static_cast<unsigned short>(camera->getCameraFlag());
            for (EventListener* listener : sceneListeners) {
                Node* node = listener->getAssociatedNode();
                // A mask of 5 shares a bit with flag 4 but none with flag 2, so the second camera
                // passes the node by.
                if (!node || (node->getCameraMask() & cameraFlag) == 0)
                    continue;
                if (onEvent(listener)) {
                    stopped = true;
                    break;
                }
            }
        }
        Camera::_visitingCamera = nullptr;
        if (stopped)
            return;
    }

    dispatcher_detail::offerFixed(fixedListeners, i, SIZE_MAX, onEvent);
}

// Nothing is kept for later: an event that comes while the dispatcher is disabled is dropped.
// Callbacks may dispatch again from inside.
void EventDispatcher::dispatchEvent(Event* event)
{
    if (!event) {
        log("EventDispatcher::dispatchEvent: the event should not be null");
        return;
    }
    if (!_isEnabled)
        return;

    // Must come before the sort, which reads flags by ID; otherwise moved nodes would be served in
    // their old order once more.
    updateDirtyFlagForSceneGraph();

    // Raised before any callback can run, so adding and removing are deferred from here on. The
    // count is still 1 when the outermost call reaches updateListeners.
    dispatcher_detail::DispatchGuard guard(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    const EventListener::ListenerID listenerID = dispatcher_detail::listenerIdForEvent(event);
    sortEventListeners(listenerID);

    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners) {
        auto onEvent = [event](EventListener* listener) -> bool {
            event->setCurrentTarget(listener->getAssociatedNode());
            // Touch listeners have no event callback of their own.
            if (listener->_onEvent)
                listener->_onEvent(event);
            return event->isStopped();
        };
        if (event->getType() == Event::Type::MOUSE)
            dispatchTouchEventToListeners(listeners, onEvent);
        else
            dispatchEventToListeners(listeners, onEvent);
    }

    updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData)
{
    // The event is gone when the call returns, so listeners must not keep its pointer. The user
    // data has to stay valid only that long.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

// Tells whether the ID has a map entry. Paused and disabled listeners count, as do those removed
// during the current dispatch, while listeners still waiting to be added do not.
bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const
{
    return getListeners(listenerID) != nullptr;
}

// Works in two passes. One-by-one listeners get each touch by itself and may claim it; what they
// do not swallow goes to the all-at-once listeners as one group. Stopping the event ends both
// passes.
void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    EventListenerVector* oneByOneListeners = getListeners(EventListenerTouchOneByOne::LISTENER_ID);
    EventListenerVector* allAtOnceListeners = getListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (!oneByOneListeners && !allAtOnceListeners)
        return;

    // Touches need taking out only if a second pass will read the rest. With one kind of listener,
    // swallowing just ends the walk for that touch.
    const bool isNeedsMutableSet = oneByOneListeners && allAtOnceListeners;
    const std::vector<Touch*> originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches = originalTouches;

    if (oneByOneListeners) {
        // Keeps pace with the touch on offer. Given touches A, B, C with B swallowed, it goes from
        // A to B, the erase leaves it on C, and it is not advanced again; the second pass gets A
        // and C.
        auto mutableTouchesIter = mutableTouches.begin();
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;

            auto onTouchEvent = [&](EventListener* l) -> bool {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                if (!listener->isRegistered())
                    return false;

                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                // Links the phases of a touch: only an entry made at BEGAN lets its MOVED, ENDED
                // and CANCELLED events through to this listener.
                std::vector<Touch*>& claimed = listener->_claimedTouches;
                const EventTouch::EventCode eventCode = event->getEventCode();
                if (eventCode == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // The callback may have removed its own listener, which then must not
                        // record a claim.
                        if (isClaimed && listener->isRegistered())
                            claimed.push_back(touch);
                    }
                } else if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                    isClaimed = true;
                    auto forget = [&]() {
                        // Looked up again: the callback may have changed the list.
                        if (!listener->isRegistered())
                            return;
                        auto found = std::find(claimed.begin(), claimed.end(), touch);
                        if (found != claimed.end())
                            claimed.erase(found);
                    };
                    switch (eventCode) {
                    case EventTouch::EventCode::MOVED:
                        if (listener->onTouchMoved)
                            listener->onTouchMoved(touch, event);
                        break;
                    case EventTouch::EventCode::ENDED:
                        if (listener->onTouchEnded)
                            listener->onTouchEnded(touch, event);
                        // Forgotten after the callback, so that a later touch with the same
                        // pointer is not taken for this one.
                        forget();
                        break;
                    case EventTouch::EventCode::CANCELLED:
                        if (listener->onTouchCancelled)
                            listener->onTouchCancelled(touch, event);
                        forget();
                        break;
                    default:
                        break;
                    }
                }

                // A stop makes dispatchTouchEvent return before its last line, so the lists are
                // settled here. This may release the listener and delete the lists, so neither may
                // be used afterwards.
                if (event->isStopped()) {
                    updateListeners(event);
                    return true;
                }

                // Swallowing takes a claim and a listener that is still registered; one that
                // removed itself in the callback lets the touch go on to the others.
                if (isClaimed && listener->isRegistered() && listener->_needSwallow) {
                    if (isNeedsMutableSet && mutableTouchesIter != mutableTouches.end()) {
                        mutableTouchesIter = mutableTouches.erase(mutableTouchesIter);
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchTouchEventToListeners(oneByOneListeners, onTouchEvent);
            if (event->isStopped())
                return;
            if (!isSwallowed && mutableTouchesIter != mutableTouches.end())
                ++mutableTouchesIter;
        }
    }

    // With no touches left the second pass is skipped, so all-at-once listeners are not called
    // with an empty group.
    if (allAtOnceListeners && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* l) -> bool {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered())
                return false;

            event->setCurrentTarget(listener->getAssociatedNode());

            const EventListenerTouchAllAtOnce::ccTouchesCallback* callback = nullptr;
            switch (event->getEventCode()) {
            case EventTouch::EventCode::BEGAN:
                callback = &listener->onTouchesBegan;
                break;
            case EventTouch::EventCode::MOVED:
                callback = &listener->onTouchesMoved;
                break;
            case EventTouch::EventCode::ENDED:
                callback = &listener->onTouchesEnded;
                break;
            case EventTouch::EventCode::CANCELLED:
                callback = &listener->onTouchesCancelled;
                break;
            default:
                break;
            }
            // Each listener gets the whole remaining group. There is no claiming or swallowing
            // here; only stopping the event keeps it from the next listener.
            if (callback && *callback)
                (*callback)(mutableTouches, event);

            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };

        dispatchTouchEventToListeners(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped())
            return;
    }

    updateListeners(event);
}

// The order matters: entries of unregistered listeners go first, then empty vectors, then the
// waiting listeners join, and last the queued removals are worked off.
void EventDispatcher::updateListeners(Event* event)
{
    // An outer dispatch is still walking its lists, so a nested one leaves the work to it.
    if (_inDispatch > 1)
        return;

    // Covers only the IDs of this event, going by the registered flag. Removals under other IDs
    // are left to cleanToRemovedListeners.
    auto purgeUnregistered = [this](const EventListener::ListenerID& listenerID) {
        EventListenerVector* listeners = getListeners(listenerID);
        if (!listeners)
            return;

        auto purge = [this](std::vector<EventListener*>* list) {
            if (!list)
                return;
            for (auto iter = list->begin(); iter != list->end();) {
                EventListener* listener = *iter;
                if (listener->isRegistered()) {
                    ++iter;
                    continue;
                }
                iter = list->erase(iter);
                // The queue entry must go with the list entry, or cleanToRemovedListeners would
                // release the same reference again.
                auto pending = std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener);
                if (pending != _toRemovedListeners.end())
                    _toRemovedListeners.erase(pending);
                listener->release();
            }
        };
        purge(listeners->getSceneGraphPriorityListeners());
        purge(listeners->getFixedPriorityListeners());

        if (listeners->getSceneGraphPriorityListeners() && listeners->getSceneGraphPriorityListeners()->empty())
            listeners->clearSceneGraphListeners();
        if (listeners->getFixedPriorityListeners() && listeners->getFixedPriorityListeners()->empty())
            listeners->clearFixedListeners();
        // The purge may have taken negative priorities: -5, -1, 3 without -1 has to count 1, no
        // longer 2.
        listeners->recountNegativePriorities();
    };

    if (event->getType() == Event::Type::TOUCH) {
        purgeUnregistered(EventListenerTouchOneByOne::LISTENER_ID);
        purgeUnregistered(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        purgeUnregistered(dispatcher_detail::listenerIdForEvent(event));
    }

    for (auto iter = _listenerMap.begin(); iter != _listenerMap.end();) {
        if (iter->second->empty()) {
            _priorityDirtyFlagMap.erase(iter->first);
            iter = _listenerMap.erase(iter);
        } else {
            ++iter;
        }
    }

    if (!_toAddedListeners.empty()) {
        std::vector<EventListener*> toAdd;
        // No reference is taken while adding, since addEventListener already took it. New entries
        // land at the end, behind an old entry of the same listener, which the removal step below
        // depends on.
        toAdd.swap(_toAddedListeners);
        for (EventListener* listener : toAdd)
            forceAddEventListener(listener);
        _toAddedListeners.reserve(dispatcher_detail::kPendingListReserve);
    }

    if (!_toRemovedListeners.empty())
        cleanToRemovedListeners();
}

// Handles what the purge did not reach: removals under other IDs, and old entries of listeners
// registered again. Whichever way the loop goes, a queued listener is released once, for the entry
// it was queued for.
void EventDispatcher::cleanToRemovedListeners()
{
    std::vector<EventListener*> toRemove;
    toRemove.swap(_toRemovedListeners);

    for (EventListener* listener : toRemove) {
        EventListenerVector* listeners = getListeners(listener->getListenerID());
        if (!listeners) {
            listener->release();
            continue;
        }

        std::vector<EventListener*>* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();
        std::vector<EventListener*>* fixedListeners = listeners->getFixedPriorityListeners();
        std::vector<EventListener*>::iterator found;
        // Leaves found at the match, so the call that picks the list also fixes the position to
        // erase.
        auto holds = [listener, &found](std::vector<EventListener*>* candidate) {
            if (!candidate)
                return false;
            found = std::find(candidate->begin(), candidate->end(), listener);
            return found != candidate->end();
        };

        // Only the entry it was removed from goes: a listener registered
        // again meanwhile keeps its new entry. The old entry is the first
        // one, in the scene-graph list unless the listener moved there from
        // the fixed list.
        std::vector<EventListener*>* list = nullptr;
        // Suppose a callback moves a listener from fixed priority 3 to a node. It is now
        // registered with priority 0, so the fixed list is tried first and loses the old entry,
        // while the new scene-graph entry stays. For a move the other way the scene-graph list is
        // tried first.
        const bool movedToSceneGraph = listener->isRegistered() && listener->getFixedPriority() == 0;
        if (!movedToSceneGraph && holds(sceneGraphListeners))
            list = sceneGraphListeners;
        else if (holds(fixedListeners))
            list = fixedListeners;
        else if (holds(sceneGraphListeners))
            list = sceneGraphListeners;

        if (!list) {
            listener->release();
            continue;
        }

        list->erase(found);
        listener->release();
        if (list->empty()) {
            if (list == sceneGraphListeners)
                listeners->clearSceneGraphListeners();
            else
                listeners->clearFixedListeners();
        }
        if (list == fixedListeners)
            listeners->recountNegativePriorities();
    }

    _toRemovedListeners.reserve(dispatcher_detail::kPendingListReserve);
}

// Sorting works by ID, so the marks pass from nodes to the IDs of their listeners. Many moved
// nodes with listeners under one ID cost a single sort.
void EventDispatcher::updateDirtyFlagForSceneGraph()
{
    if (_dirtyNodes.empty())
        return;
    for (Node* node : _dirtyNodes) {
        auto found = _nodeListenersMap.find(node);
        if (found == _nodeListenersMap.end())
            continue;
        for (EventListener* listener : *found->second)
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
    }
    _dirtyNodes.clear();
}

// Takes in the whole subtree, since moving a node also moves its descendants in the visiting
// order. Nodes without listeners are walked through but not marked.
void EventDispatcher::setDirtyForNode(Node* node)
{
    if (!node)
        return;
    if (_nodeListenersMap.find(node) != _nodeListenersMap.end())
        _dirtyNodes.insert(node);
    for (Node* child : node->getChildren())
        setDirtyForNode(child);
}

// Adds to the flags already set; overwriting them would lose a sort of the other kind that is
// still due.
void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag)
{
    auto found = _priorityDirtyFlagMap.find(listenerID);
    if (found == _priorityDirtyFlagMap.end())
        _priorityDirtyFlagMap.emplace(listenerID, flag);
    else
        found->second = static_cast<DirtyFlag>(static_cast<int>(flag) | static_cast<int>(found->second));
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID)
{
    auto found = _priorityDirtyFlagMap.find(listenerID);
    if (found == _priorityDirtyFlagMap.end() || found->second == DirtyFlag::NONE)
        return;

    const int dirtyFlag = static_cast<int>(found->second);
    // Cleared before sorting, so that a mark set again below is not wiped out.
    found->second = DirtyFlag::NONE;

    if (dirtyFlag & static_cast<int>(DirtyFlag::FIXED_PRIORITY))
        sortEventListenersOfFixedPriority(listenerID);

    if (dirtyFlag & static_cast<int>(DirtyFlag::SCENE_GRAPH_PRIORITY)) {
        // Without a running scene there is no tree to number, so the mark is renewed and the sort
        // waits for a later dispatch.
        Scene* rootNode = Director::getInstance()->getRunningScene();
        if (rootNode)
            sortEventListenersOfSceneGraphPriority(listenerID, rootNode);
        else
            setDirty(listenerID, DirtyFlag::SCENE_GRAPH_PRIORITY);
    }
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode)
{
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners)
        return;
    std::vector<EventListener*>* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();
    if (!sceneGraphListeners)
        return;

    // Numbers are rebuilt for each sort and start at 1, which leaves 0 for nodes outside the
    // running scene.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);

    // The highest number comes first, so A 1, root 2, B 3 is served as B, root, A. A node missing
    // from the map reads as 0 and goes to the end. Listeners on the same node keep their order.
    std::stable_sort(sceneGraphListeners->begin(), sceneGraphListeners->end(),
                     [this](const EventListener* l1, const EventListener* l2) {
                         return _nodePriorityMap[l1->getAssociatedNode()] > _nodePriorityMap[l2->getAssociatedNode()];
                     });
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID)
{
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners)
        return;
    std::vector<EventListener*>* fixedListeners = listeners->getFixedPriorityListeners();
    if (!fixedListeners)
        return;

    // The lowest number comes first: 3, -5, -1 becomes -5, -1, 3, and equal priorities keep their
    // order. The recount has to follow, because it needs a sorted list.
    std::stable_sort(fixedListeners->begin(), fixedListeners->end(),
                     [](const EventListener* l1, const EventListener* l2) {
                         return l1->getFixedPriority() < l2->getFixedPriority();
                     });
    listeners->recountNegativePriorities();
}

// Null means that the ID has no entry. The map owns the result, so the pointer is good only until
// that entry is erased.
EventDispatcher::EventListenerVector* EventDispatcher::getListeners(const EventListener::ListenerID& listenerID) const
{
    auto found = _listenerMap.find(listenerID);
    return found != _listenerMap.end() ? found->second.get() : nullptr;
}

// The ID is taken by value because the map's key may be erased halfway, while the ID is needed
// again for the waiting listeners.
void EventDispatcher::removeEventListenersForListenerID(EventListener::ListenerID listenerID)
{
    auto found = _listenerMap.find(listenerID);
    if (found != _listenerMap.end()) {
        EventListenerVector* listeners = found->second.get();
        auto removeAllListenersInVector = [this](std::vector<EventListener*>* list) {
            if (!list)
                return;
            for (auto iter = list->begin(); iter != list->end();) {
                EventListener* listener = *iter;
                listener->setRegistered(false);
                if (listener->getAssociatedNode()) {
                    dissociateNodeAndEventListener(listener->getAssociatedNode(), listener);
                    listener->setAssociatedNode(nullptr);
                }
                if (_inDispatch == 0) {
                    iter = list->erase(iter);
                    listener->release();
                } else {
                    // Its entry goes when the dispatch ends, even when the
                    // listener is registered again meanwhile.
                    if (std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener)
                        == _toRemovedListeners.end())
                        _toRemovedListeners.push_back(listener);
                    ++iter;
                }
            }
        };
        removeAllListenersInVector(listeners->getSceneGraphPriorityListeners());
        removeAllListenersInVector(listeners->getFixedPriorityListeners());

        _priorityDirtyFlagMap.erase(listenerID);

        // During a dispatch this vector may be the one being walked, so its map entry has to last
        // until updateListeners.
        if (_inDispatch == 0)
            _listenerMap.erase(found);
    }

    // Waiting listeners are in no list yet and would otherwise join when the dispatch ends.
    for (auto iter = _toAddedListeners.begin(); iter != _toAddedListeners.end();) {
        EventListener* listener = *iter;
        if (listener->getListenerID() == listenerID) {
            listener->setRegistered(false);
            iter = _toAddedListeners.erase(iter);
            listener->release();
        } else {
            ++iter;
        }
    }
}

// Types without a case are left in place without a message; custom listeners are removed by event
// name instead.
void EventDispatcher::removeEventListenersForType(EventListener::Type listenerType)
{
    switch (listenerType) {
    case EventListener::Type::TOUCH_ONE_BY_ONE:
        removeEventListenersForListenerID(EventListenerTouchOneByOne::LISTENER_ID);
        break;
    case EventListener::Type::TOUCH_ALL_AT_ONCE:
        removeEventListenersForListenerID(EventListenerTouchAllAtOnce::LISTENER_ID);
        break;
    case EventListener::Type::KEYBOARD:
        removeEventListenersForListenerID(EventListenerKeyboard::LISTENER_ID);
        break;
    case EventListener::Type::MOUSE:
        removeEventListenersForListenerID(EventListenerMouse::LISTENER_ID);
        break;
    case EventListener::Type::ACCELERATION:
        removeEventListenersForListenerID(EventListenerAcceleration::LISTENER_ID);
        break;
    default:
        break;
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName)
{
    removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeAllEventListeners()
{
    bool cleanMap = true;
    // Collected first, because removing an ID can erase its entry from the map being read.
    std::vector<EventListener::ListenerID> types;
    types.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        // A single entry under a built-in name is enough to keep the map from being cleared below.
        if (_internalCustomListenerIDs.find(entry.first) != _internalCustomListenerIDs.end())
            cleanMap = false;
        else
            types.push_back(entry.first);
    }

    for (const auto& type : types)
        removeEventListenersForListenerID(type);

    if (_inDispatch == 0 && cleanMap)
        _listenerMap.clear();
}

} // namespace veved2d
