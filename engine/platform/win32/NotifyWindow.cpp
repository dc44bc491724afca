/*
 * Provides message-only windows as plain heap objects driven by the engine's scheduler. A class
 * name maps to a procedure, creating a window copies that procedure, and posting queues a function
 * that calls it later. Posted messages carry the window's serial instead of its pointer, and the
 * table of live windows decides at delivery whether the target still exists.
 */
#include "engine/platform/win32/NotifyWindow.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

#include <unordered_map>

namespace veved2d {

struct NotifyWindow {
    NotifyWindowProc procedure = nullptr;
    void* userData = nullptr;
    // Key in liveWindows, unique to each window because the counter only goes up.
    uint64_t serial = 0;
};

namespace {
std::unordered_map<std::string, NotifyWindowProc>& windowClasses()
{
    static std::unordered_map<std::string, NotifyWindowProc> classes;
    return classes;
}
// Live windows by serial: a message posted to a window that is gone never
// reaches a later window at the same address.
std::unordered_map<uint64_t, NotifyWindow*>& liveWindows()
{
    static std::unordered_map<uint64_t, NotifyWindow*> windows;
    return windows;
}
uint64_t s_nextWindowSerial = 1;
} // namespace

WindowClassRegistration registerNotifyWindowClass(const std::string& className, NotifyWindowProc procedure)
{
    if (className.empty() || !procedure)
        return WindowClassRegistration::Failed;
    // emplace keeps an existing entry, so registering a name again leaves the first procedure in
    // force.
    return windowClasses().emplace(className, procedure).second ? WindowClassRegistration::Registered
                                                                 : WindowClassRegistration::AlreadyExists;
}

NotifyWindow* createNotifyWindow(const std::string& className)
{
    auto it = windowClasses().find(className);
    if (it == windowClasses().end())
        return nullptr;
    auto* window = new NotifyWindow();
    window->procedure = it->second;
    window->serial = s_nextWindowSerial++;
    liveWindows()[window->serial] = window;
    return window;
}

void destroyNotifyWindow(NotifyWindow* window)
{
    // Deletes only what was still in the live table; erasing the serial also makes messages
    // already queued for this window fall away.
    if (window && liveWindows().erase(window->serial))
        delete window;
}

void setNotifyWindowUserData(NotifyWindow* window, void* data)
{
    if (window)
        window->userData = data;
}

void* getNotifyWindowUserData(NotifyWindow* window)
{
    return window ? window->userData : nullptr;
}

intptr_t defaultNotifyWindowProc(NotifyWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

void postNotifyMessage(NotifyWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!window)
        return;
    // Read now, while the window is known to be alive; the queued function must not hold the
    // pointer.
    const uint64_t serial = window->serial;
    Director::getInstance()->getScheduler()->performFunctionInVevedThread([serial, message, wParam, lParam]() {
        auto it = liveWindows().find(serial);
        if (it != liveWindows().end())
            it->second->procedure(it->second, message, wParam, lParam);
    });
}

} // namespace veved2d
