/*
 * Registers callbacks by name and calls them synchronously when that name is posted. getInstance
 * creates the shared centre on first use and destroyInstance drops it; a later getInstance starts
 * a new one without observers. Member-function and script observers sit in one _observers array,
 * so the duplicate check and the removals treat both alike, while a post passes over those with a
 * handler id. Targets are matched by stored address, and performSelector goes through the weak
 * reference to see whether the target still lives.
 */
#include "engine/base/deprecated/__NotificationCenter.h"

#include "engine/base/deprecated/__Array.h"

namespace veved2d {

namespace notification_detail {

__NotificationCenter* s_sharedCenter = nullptr;

NotificationObserver* observerAt(__Array* array, int index)
{
    return static_cast<NotificationObserver*>(array->getObjectAtIndex(index));
}

} // namespace notification_detail

NotificationObserver::NotificationObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender)
    : _target(target)
    , _targetId(target)
    , _selector(selector)
    , _name(name)
    , _sender(sender)
    , _senderId(sender)
    , _handler(0)
{
}

NotificationObserver::~NotificationObserver() = default;

void NotificationObserver::performSelector(Ref* sender)
{
    Ref* target = _target.get();
    // A script observer has a null selector, and the weak reference yields null once the target is
    // gone; either way there is nothing to call.
    if (!target || !_selector)
        return;
    (target->*_selector)(sender ? sender : _sender.get());
}

__NotificationCenter::__NotificationCenter()
    : _scriptHandler(0)
{
    _observers.adopt(new __Array(3));
}

__NotificationCenter::~__NotificationCenter() = default;

__NotificationCenter* __NotificationCenter::getInstance()
{
    if (!notification_detail::s_sharedCenter)
        notification_detail::s_sharedCenter = new __NotificationCenter();
    return notification_detail::s_sharedCenter;
}

void __NotificationCenter::destroyInstance()
{
    __NotificationCenter* center = notification_detail::s_sharedCenter;
    // Cleared before the release, so that code run by the centre's destruction does not get the
    // dying instance from getInstance.
    notification_detail::s_sharedCenter = nullptr;
    if (center)
        center->release();
}

// The selector is not compared: registering a second member function for the same target, name and
// sender does nothing, and neither does adding a script observer where a senderless one exists.
bool __NotificationCenter::observerExisted(Ref* target, const std::string& name, Ref* sender) const
{
    for (int i = 0; i < _observers->count(); ++i) {
        NotificationObserver* observer = notification_detail::observerAt(_observers.get(), i);
        if (observer->getName() == name && observer->isForTarget(target) && observer->isForSender(sender))
            return true;
    }
    return false;
}

void __NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender)
{
    if (observerExisted(target, name, sender))
        return;
    auto* observer = new NotificationObserver(target, selector, name, sender);
    observer->autorelease();
    _observers->addObject(observer);
}

void __NotificationCenter::removeObserver(Ref* target, const std::string& name)
{
    for (int i = 0; i < _observers->count(); ++i) {
        NotificationObserver* observer = notification_detail::observerAt(_observers.get(), i);
        if (observer->getName() == name && observer->isForTarget(target)) {
            _observers->removeObject(observer);
            return;
        }
    }
}

int __NotificationCenter::removeAllObservers(Ref* target)
{
    // Collected first and removed afterwards, since removing inside the loop would shift later
    // observers under the index.
    __Array* toRemove = __Array::create();
    for (int i = 0; i < _observers->count(); ++i) {
        NotificationObserver* observer = notification_detail::observerAt(_observers.get(), i);
        if (observer->isForTarget(target))
            toRemove->addObject(observer);
    }
    _observers->removeObjectsInArray(toRemove);
    return toRemove->count();
}

void __NotificationCenter::registerScriptObserver(Ref* target, int handler, const std::string& name)
{
    if (observerExisted(target, name, nullptr))
        return;
    auto* observer = new NotificationObserver(target, nullptr, name, nullptr);
    observer->setHandler(handler);
    observer->autorelease();
    _observers->addObject(observer);
}

void __NotificationCenter::unregisterScriptObserver(Ref* target, const std::string& name)
{
    // Runs backwards, so a removal shifts only entries already visited. All matches go, whatever
    // their sender or handler id.
    for (int i = _observers->count() - 1; i >= 0; --i) {
        NotificationObserver* observer = notification_detail::observerAt(_observers.get(), i);
        if (observer->getName() == name && observer->isForTarget(target))
            _observers->removeObjectAtIndex(i);
    }
}

void __NotificationCenter::postNotification(const std::string& name)
{
    postNotification(name, nullptr);
}

void __NotificationCenter::postNotification(const std::string& name, Ref* sender)
{
    // The copy keeps this post's observers alive and unaffected by additions;
    // the centre itself stays alive should a callback destroy the instance.
    retain();
    __Array* snapshot = __Array::createWithCapacity(_observers->count());
    snapshot->addObjectsFromArray(_observers.get());
    for (int i = 0; i < snapshot->count(); ++i) {
        NotificationObserver* observer = notification_detail::observerAt(snapshot, i);
        if (observer->getName() != name)
            continue;
        // Skips only when both sides name a sender and the two differ. An observer registered for
        // A misses a post from B, but gets one from A and one without a sender, and then receives
        // A if it still lives.
        if (!observer->isForSender(sender) && observer->hasSender() && sender)
            continue;
        if (observer->getHandler() != 0)
            continue;
        // An observer removed by an earlier call may have lost its target.
        if (!_observers->containsObject(observer))
            continue;
        observer->performSelector(sender);
    }
    // May delete the centre when a callback destroyed the instance, so no member may be touched
    // after it.
    release();
}

int __NotificationCenter::getObserverHandlerByName(const std::string& name)
{
    if (name.empty())
        return 0;
    for (int i = 0; i < _observers->count(); ++i) {
        NotificationObserver* observer = notification_detail::observerAt(_observers.get(), i);
        if (observer->getName() == name)
            return observer->getHandler();
    }
    return 0;
}

} // namespace veved2d
