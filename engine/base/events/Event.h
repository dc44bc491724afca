#pragma once

#include "engine/base/Ref.h"

namespace veved2d {

class Node;

// Base of every event. The dispatcher picks the listeners by the type, sets
// the current target while each listener runs and stops after a listener
// stopped the propagation.
class Event : public Ref {
public:
    enum class Type {
        TOUCH,
        KEYBOARD,
        ACCELERATION,
        MOUSE,
        FOCUS,
        GAME_CONTROLLER,
        CUSTOM,
    };

    explicit Event(Type type);
    ~Event() override;

    Type getType() const { return _type; }

    // The flag is never cleared again for this event object.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }

    // The node of the listener being called; null for fixed-priority
    // listeners.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

protected:
    Type _type;
    bool _isStopped;
    // Plain: the node whose listener the dispatcher is calling, for that call.
    Node* _currentTarget;
};

} // namespace veved2d
