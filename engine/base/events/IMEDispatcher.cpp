/*
 * Routes typed text, deletions and control keys to the one attached delegate, and keyboard
 * notifications to all registered ones. Delegates join the list in their constructor and leave it
 * in their destructor; the list does not own them. Attaching moves a single pointer between
 * registered delegates after both sides agree.
 */
#include "engine/base/events/IMEDispatcher.h"

#include <algorithm>
#include <list>

namespace veved2d {

namespace ime_detail {

// getContentText returns a reference, so the empty answer needs a string that outlives the call.
const std::string s_emptyContentText;

// Set once the dispatcher is gone at exit, so that delegates destroyed
// later do not reach it.
bool s_imeDispatcherDestroyed = false;

} // namespace ime_detail

struct IMEDispatcher::Impl {
    std::list<IMEDelegate*> delegates;
    // Null or a member of delegates; removeDelegate clears it to keep this true.
    IMEDelegate* attached = nullptr;

    bool contains(IMEDelegate* delegate) const
    {
        return std::find(delegates.begin(), delegates.end(), delegate) != delegates.end();
    }
};

// IMEDelegate

IMEDelegate::IMEDelegate()
{
    IMEDispatcher::getInstance()->addDelegate(this);
}

// A copy is a separate receiver: it registers under its own address and does not take over the
// attachment.
IMEDelegate::IMEDelegate(const IMEDelegate&)
    : IMEDelegate()
{
}

IMEDelegate::~IMEDelegate()
{
    // After the dispatcher's destruction getInstance would return a dead object, so a delegate
    // that outlives it skips the removal.
    if (!ime_detail::s_imeDispatcherDestroyed)
        IMEDispatcher::getInstance()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME()
{
    return IMEDispatcher::getInstance()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME()
{
    return IMEDispatcher::getInstance()->detachDelegateWithIME(this);
}

const std::string& IMEDelegate::getContentText()
{
    return ime_detail::s_emptyContentText;
}

// IMEDispatcher

IMEDispatcher* IMEDispatcher::getInstance()
{
    static IMEDispatcher instance;
    return &instance;
}

IMEDispatcher::IMEDispatcher()
    : _impl(new Impl())
{
}

IMEDispatcher::~IMEDispatcher()
{
    ime_detail::s_imeDispatcherDestroyed = true;
    delete _impl;
    _impl = nullptr;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
    if (!delegate || _impl->contains(delegate))
        return;
    _impl->delegates.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate)
{
    if (!delegate)
        return;
    auto found = std::find(_impl->delegates.begin(), _impl->delegates.end(), delegate);
    if (found == _impl->delegates.end())
        return;
    // Clearing the pointer stops later dispatches from reaching a destroyed delegate. No callback
    // is made: from ~IMEDelegate a virtual call would reach only the base version.
    if (_impl->attached == delegate)
        _impl->attached = nullptr;
    _impl->delegates.erase(found);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate)
{
    if (!delegate || !_impl->contains(delegate))
        return false;

    IMEDelegate* old = _impl->attached;
    if (old) {
        // Attaching twice succeeds without asking or notifying again.
        if (old == delegate)
            return true;
        // The old receiver is asked to leave before the new one to enter.
        if (!old->canDetachWithIME() || !delegate->canAttachWithIME())
            return false;
        // Cleared first so that didDetachWithIME finds no delegate attached; the new one is set
        // before didAttachWithIME, which can therefore already query the dispatcher as attached.
        _impl->attached = nullptr;
        old->didDetachWithIME();
        _impl->attached = delegate;
        delegate->didAttachWithIME();
        return true;
    }

    if (!delegate->canAttachWithIME())
        return false;
    _impl->attached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate)
{
    // Fails for a delegate that is not the attached one, so it cannot cut off another's input.
    if (!delegate || _impl->attached != delegate || !delegate->canDetachWithIME())
        return false;
    _impl->attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t len)
{
    if (text && len > 0 && _impl->attached)
        _impl->attached->insertText(text, len);
}

void IMEDispatcher::dispatchDeleteBackward()
{
    if (_impl->attached)
        _impl->attached->deleteBackward();
}

void IMEDispatcher::dispatchControlKey(EventKeyboard::KeyCode keyCode)
{
    if (_impl->attached)
        _impl->attached->controlKey(keyCode);
}

const std::string& IMEDispatcher::getContentText()
{
    return _impl->attached ? _impl->attached->getContentText() : ime_detail::s_emptyContentText;
}

bool IMEDispatcher::isAnyDelegateAttachedWithIME() const
{
    return _impl->attached != nullptr;
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    // Delegates hear this in the order they registered.
    for (IMEDelegate* delegate : _impl->delegates)
        delegate->keyboardWillShow(info);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info)
{
    for (IMEDelegate* delegate : _impl->delegates)
        delegate->keyboardDidShow(info);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    for (IMEDelegate* delegate : _impl->delegates)
        delegate->keyboardWillHide(info);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info)
{
    for (IMEDelegate* delegate : _impl->delegates)
        delegate->keyboardDidHide(info);
}

} // namespace veved2d
