#pragma once

#include "engine/base/events/EventKeyboard.h"
#include "engine/base/math/Geometry.h"

#include <cstddef>
#include <string>

namespace veved2d {

// What the platform says about its keyboard appearing or going.
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

// A receiver of typed text. Every delegate registers itself with the
// text-input dispatcher while it lives; at most one is attached at a time.
class IMEDelegate {
public:
    virtual ~IMEDelegate();

    // Ask the dispatcher to attach or detach this delegate.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    // The dispatcher already counts the delegate as detached here.
    virtual void didDetachWithIME() {}

    // The text is UTF-8, the length in bytes.
    virtual void insertText(const char* /*text*/, size_t /*len*/) {}
    virtual void deleteBackward() {}
    virtual void controlKey(EventKeyboard::KeyCode /*keyCode*/) {}
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/) {}

protected:
    IMEDelegate();
    IMEDelegate(const IMEDelegate&);
    IMEDelegate& operator=(const IMEDelegate&) = default;
};

} // namespace veved2d
