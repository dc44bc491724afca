#pragma once

#include "engine/base/events/IMEDelegate.h"

#include <cstddef>
#include <string>

namespace veved2d {

// Hands typed text from the window to the one attached delegate.
class IMEDispatcher {
public:
    // Created on first use, destroyed at program exit.
    static IMEDispatcher* getInstance();

    ~IMEDispatcher();

    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;

    void addDelegate(IMEDelegate* delegate);
    // The attached delegate is dropped without didDetachWithIME.
    void removeDelegate(IMEDelegate* delegate);

    // The attached delegate must allow detaching and the new one attaching.
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

    void dispatchInsertText(const char* text, size_t len);
    void dispatchDeleteBackward();
    void dispatchControlKey(EventKeyboard::KeyCode keyCode);
    const std::string& getContentText();
    bool isAnyDelegateAttachedWithIME() const;

    // Every delegate hears these, attached or not.
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

private:
    IMEDispatcher();

    struct Impl;
    Impl* _impl;
};

} // namespace veved2d
