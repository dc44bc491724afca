#pragma once

#include "engine/base/events/EventListener.h"
#include "engine/base/Ref.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace veved2d {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;

// Delivers events to the listeners of their listener ID. Fixed-priority
// listeners run by ascending priority, negative ones before the scene-graph
// listeners and the others after them; scene-graph listeners run from the
// node drawn on top down. Lists are sorted lazily, per listener ID, at
// dispatch time. Listeners added or removed during a dispatch take effect
// when the outermost dispatch ends (a removed one is skipped at once).
// Nodes are not retained: a node removes its listeners before it goes away.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The priority must not be 0 (that marks scene-graph listeners).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // A custom listener registered with fixed priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    // Focus, controller and custom types remove nothing.
    void removeEventListenersForType(EventListener::Type listenerType);
    void removeCustomEventListeners(const std::string& customEventName);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    // Keeps the listeners of the internal custom events.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // Changes the priority of a fixed-priority listener; not 0.
    void setPriority(EventListener* listener, int fixedPriority);

    // A disabled dispatcher ignores every dispatch.
    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    // True while the ID has an entry, even one with empty lists.
    bool hasEventListener(const EventListener::ListenerID& listenerID) const;

    // The node and its descendants need a new scene-graph sort.
    void setDirtyForNode(Node* node);

protected:
    // The listeners of one ID: fixed-priority and scene-graph lists.
    class EventListenerVector {
    public:
        EventListenerVector() = default;
        ~EventListenerVector();

        size_t size() const;
        bool empty() const;

        void push_back(EventListener* item);
        void clearSceneGraphListeners();
        void clearFixedListeners();
        void clear();

        std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners; }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const { return _sceneGraphListeners; }

        // The number of negative-priority listeners leading the fixed list.
        ssize_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(ssize_t index) { _gt0Index = index; }
        void recountNegativePriorities();

    private:
        // Plain: the dispatcher retains a listener when it is added and
        // releases it after taking it out of these lists.
        std::vector<EventListener*>* _fixedListeners = nullptr;
        // Plain: as _fixedListeners.
        std::vector<EventListener*>* _sceneGraphListeners = nullptr;
        ssize_t _gt0Index = 0;
    };

    enum class DirtyFlag {
        NONE = 0,
        FIXED_PRIORITY = 1 << 0,
        SCENE_GRAPH_PRIORITY = 1 << 1,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

    using ListenerStep = std::function<bool(EventListener*)>;

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    void setPausedForTarget(Node* target, bool paused, bool recursive);
    EventListenerVector* getListeners(const EventListener::ListenerID& listenerID) const;
    void setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag);

    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);
    void updateDirtyFlagForSceneGraph();

    void updateListeners(Event* event);
    void cleanToRemovedListeners();
    void removeEventListenersForListenerID(EventListener::ListenerID listenerID);

    void dispatchEventToListeners(EventListenerVector* listeners, const ListenerStep& onEvent);
    void dispatchTouchEventToListeners(EventListenerVector* listeners, const ListenerStep& onEvent);
    void dispatchTouchEvent(EventTouch* event);

    std::unordered_map<EventListener::ListenerID, std::unique_ptr<EventListenerVector>> _listenerMap;
    std::unordered_map<EventListener::ListenerID, DirtyFlag> _priorityDirtyFlagMap;
    // Plain: the listeners are retained as in the listener lists; a node's
    // entry goes with its listeners, which a node removes when it is
    // destroyed or changes dispatcher (removeEventListenersForTarget).
    std::unordered_map<Node*, std::unique_ptr<std::vector<EventListener*>>> _nodeListenersMap;
    // Plain: rebuilt by each scene-graph sort from the live tree; a node's
    // entry is erased by removeEventListenersForTarget.
    std::unordered_map<Node*, int> _nodePriorityMap;
    // Plain: filled and cleared within one sort's walk of the live tree.
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    // Plain: each entry holds the reference taken by addEventListener.
    std::vector<EventListener*> _toAddedListeners;
    // Plain: each entry holds a reference until cleanToRemovedListeners.
    std::vector<EventListener*> _toRemovedListeners;
    // Plain: a node's entry is erased by removeEventListenersForTarget.
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
};

} // namespace veved2d
