/*
 * Builds the event that an update manager reports through and the listener that receives it. The
 * listener registers under a name made from the manager's address, so it hears that one manager.
 * Each incoming custom event passes through a small forwarding function, which calls the user's
 * callback only when the event really is an EventAssetsManagerEx. Both classes refer to the
 * manager weakly, so either can outlive it.
 */
#include "engine/extensions/assets-manager/EventAssetsManagerEx.h"

#include "engine/extensions/assets-manager/AssetsManagerEx.h"
#include "engine/extensions/assets-manager/EventListenerAssetsManagerEx.h"

#include <cstdio>

namespace veved2d {
namespace extension {

const std::string EventListenerAssetsManagerEx::LISTENER_ID = "__cc_assets_manager_";

EventAssetsManagerEx::EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code,
                                           float percent, float percentByFile, const std::string& assetId,
                                           const std::string& message, int curleCode, int curlmCode)
    : EventCustom(eventName)
    , _code(code)
    , _manager(manager)
    , _message(message)
    , _assetId(assetId)
    , _curleCode(curleCode)
    , _curlmCode(curlmCode)
    , _percent(percent)
    , _percentByFile(percentByFile)
{
}

EventAssetsManagerEx::~EventAssetsManagerEx() = default;

AssetsManagerEx* EventAssetsManagerEx::getAssetsManagerEx() const
{
    return _manager;
}

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::create(AssetsManagerEx* manager,
                                                                   const Callback& callback)
{
    return listener_detail::create<EventListenerAssetsManagerEx>(manager, callback);
}

EventListenerAssetsManagerEx::EventListenerAssetsManagerEx() = default;

EventListenerAssetsManagerEx::~EventListenerAssetsManagerEx() = default;

// The sender has to dispatch under this same text to be heard. The address tells apart only
// managers that are alive at the same time.
std::string EventListenerAssetsManagerEx::eventNameOf(const AssetsManagerEx* manager)
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(manager));
    return LISTENER_ID + address;
}

bool EventListenerAssetsManagerEx::init(AssetsManagerEx* manager, const Callback& callback)
{
    _assetsManagerEx = manager;
    _onAssetsManagerExEvent = callback;
    // Reads the callback through the captured this at each event, so the function must not be
    // called after the listener is gone.
    auto forward = [this](EventCustom* event) {
        // Another family's event under the same name is not ours to hand on.
        auto* own = dynamic_cast<EventAssetsManagerEx*>(event);
        if (own && _onAssetsManagerExEvent)
            _onAssetsManagerExEvent(own);
    };
    return EventListenerCustom::init(eventNameOf(manager), forward);
}

bool EventListenerAssetsManagerEx::checkAvailable()
{
    return EventListenerCustom::checkAvailable() && _assetsManagerEx != nullptr &&
           _onAssetsManagerExEvent != nullptr;
}

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::clone()
{
    // Goes through create() so that the copy's forwarding function is bound to the copy and not to
    // this listener.
    return create(_assetsManagerEx, _onAssetsManagerExEvent);
}

} // namespace extension
} // namespace veved2d
