#pragma once

#include "engine/base/events/EventListener.h"

#include <vector>

namespace veved2d {

class Touch;

// Touches one at a time. A listener hears the moves, the end and the
// cancel of a touch only when its onTouchBegan claimed it (returned true);
// a swallowing listener keeps the touches it claims from later listeners.
// The dispatcher calls these callbacks itself.
class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    using ccTouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using ccTouchCallback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();

    EventListenerTouchOneByOne();
    ~EventListenerTouchOneByOne() override;
    bool init();

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    // True when onTouchBegan is set.
    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    // The touches claimed and not yet ended or cancelled; kept by the
    // dispatcher, not retained.
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

    ccTouchBeganCallback onTouchBegan;
    ccTouchCallback onTouchMoved;
    ccTouchCallback onTouchEnded;
    ccTouchCallback onTouchCancelled;

private:
    friend class EventDispatcher;

    // Plain: only compared by address with the touch being dispatched,
    // never called through.
    std::vector<Touch*> _claimedTouches;
    bool _needSwallow;
};

// All the touches of an event at once: those no swallowing one-by-one
// listener took. The dispatcher calls these callbacks itself.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;

    using ccTouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();

    EventListenerTouchAllAtOnce();
    ~EventListenerTouchAllAtOnce() override;
    bool init();

    // True when at least one callback is set.
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    ccTouchesCallback onTouchesBegan;
    ccTouchesCallback onTouchesMoved;
    ccTouchesCallback onTouchesEnded;
    ccTouchesCallback onTouchesCancelled;
};

} // namespace veved2d
