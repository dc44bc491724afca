#pragma once

#include "engine/base/WeakRef.h"
#include "engine/base/events/EventListenerCustom.h"

#include <functional>
#include <string>

namespace veved2d {
namespace extension {

class AssetsManagerEx;
class EventAssetsManagerEx;

// Receives the events of one manager.
class EventListenerAssetsManagerEx : public EventListenerCustom {
public:
    static const std::string LISTENER_ID;

    using Callback = std::function<void(EventAssetsManagerEx*)>;

    static EventListenerAssetsManagerEx* create(AssetsManagerEx* manager, const Callback& callback);

    EventListenerAssetsManagerEx();
    ~EventListenerAssetsManagerEx() override;
    bool init(AssetsManagerEx* manager, const Callback& callback);

    bool checkAvailable() override;
    EventListenerAssetsManagerEx* clone() override;

    // The event name of a manager: the prefix and its address.
    static std::string eventNameOf(const AssetsManagerEx* manager);

private:
    Callback _onAssetsManagerExEvent;
    // Not retained; the listener is no longer available once it is gone.
    WeakRef<AssetsManagerEx> _assetsManagerEx;
};

} // namespace extension
} // namespace veved2d
