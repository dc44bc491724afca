#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <string>
#include <utility>

namespace veved2d {

class Event;
class Node;

// Subscription to one family of events. The dispatcher files a listener
// under its listener ID, either with a fixed priority or ordered by the
// drawing order of its node (fixed priority 0), and retains it while it is
// registered.
class EventListener : public Ref {
public:
    enum class Type {
        UNKNOWN,
        TOUCH_ONE_BY_ONE,
        TOUCH_ALL_AT_ONCE,
        KEYBOARD,
        MOUSE,
        ACCELERATION,
        FOCUS,
        GAME_CONTROLLER,
        CUSTOM,
    };

    using ListenerID = std::string;

    EventListener();
    ~EventListener() override;

    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    // Whether the listener has what it needs to be registered. The base
    // test is true when the event callback is set.
    virtual bool checkAvailable() = 0;
    // A new autoreleased listener with copies of the callbacks; null where
    // a kind cannot be copied.
    virtual EventListener* clone() = 0;

    // A disabled listener is skipped by every dispatch.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    bool isPaused() const { return _paused; }
    bool isRegistered() const { return _isRegistered; }
    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }
    // 0 for a scene-graph-priority listener.
    int getFixedPriority() const { return _fixedPriority; }
    Node* getAssociatedNode() const { return _node; }

protected:
    friend class EventDispatcher;

    // The registration state belongs to the dispatcher.
    void setPaused(bool paused) { _paused = paused; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
    void setAssociatedNode(Node* node) { _node = node; }

    std::function<void(Event*)> _onEvent;
    Type _type;
    ListenerID _listenerID;
    bool _isRegistered;
    int _fixedPriority;
    // Plain: the node this listener is attached to; a node removes its listeners before it goes (Node's
    // destructor).
    Node* _node;
    bool _paused;
    bool _isEnabled;
};

namespace listener_detail {

// Allocates a listener and runs its init with the arguments; autoreleased,
// or null (and deleted) when init fails.
template <class T, class... Args>
T* create(Args&&... args)
{
    auto* listener = new T();
    if (listener->init(std::forward<Args>(args)...)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

} // namespace listener_detail

} // namespace veved2d
