#pragma once

#include <cstdint>
#include <string>

namespace veved2d {

// Hidden windows that only receive messages, standing in for the system's
// message-only windows. A posted message reaches the window's procedure on
// the main thread during a later scheduler update, unless the window is
// destroyed first. Main thread only.
struct NotifyWindow;
using NotifyWindowProc = intptr_t (*)(NotifyWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

enum class WindowClassRegistration { Registered, AlreadyExists, Failed };
WindowClassRegistration registerNotifyWindowClass(const std::string& className, NotifyWindowProc procedure);

// Null when the class is not registered.
NotifyWindow* createNotifyWindow(const std::string& className);
void destroyNotifyWindow(NotifyWindow* window);
void setNotifyWindowUserData(NotifyWindow* window, void* data);
void* getNotifyWindowUserData(NotifyWindow* window);
// What a procedure returns for a message it does not handle.
intptr_t defaultNotifyWindowProc(NotifyWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void postNotifyMessage(NotifyWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

} // namespace veved2d
