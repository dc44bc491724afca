#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"

#include <string>

namespace veved2d {

class __Array;

using SEL_CallFuncO = void (Ref::*)(Ref*);

// One registration: a member function of a target, or a script handler id,
// for a notification name and an optional sender. Neither is retained: a
// target or sender that went without removing its observers is skipped
// (a gone sender reads as none), and both are matched by identity, so that
// a target can still remove its observers from its destructor.
class NotificationObserver : public Ref {
public:
    NotificationObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender);
    ~NotificationObserver() override;

    // Calls the selector on the target with the sender, or with the
    // observer's own sender when the given one is null.
    void performSelector(Ref* sender);

    // The target and sender while they live, null once gone.
    Ref* getTarget() const { return _target.get(); }
    SEL_CallFuncO getSelector() const { return _selector; }
    const std::string& getName() const { return _name; }
    Ref* getSender() const { return _sender.get(); }
    // Whether the observer was registered for that target or sender (the
    // address only, never read through).
    bool isForTarget(const Ref* target) const { return _targetId == target; }
    bool isForSender(const Ref* sender) const { return _senderId == sender; }
    bool hasSender() const { return _senderId != nullptr; }
    int getHandler() const { return _handler; }
    void setHandler(int handler) { _handler = handler; }

private:
    WeakRef<Ref> _target;
    const void* _targetId;
    SEL_CallFuncO _selector;
    std::string _name;
    WeakRef<Ref> _sender;
    const void* _senderId;
    int _handler;
};

// The process-wide publish/subscribe registry of the older interface.
// Script observers (handler id not 0) are found by name through
// getObserverHandlerByName and never called by a post.
class __NotificationCenter : public Ref {
public:
    __NotificationCenter();
    ~__NotificationCenter() override;

    static __NotificationCenter* getInstance();
    static void destroyInstance();
    static __NotificationCenter* sharedNotificationCenter() { return getInstance(); }
    static void purgeNotificationCenter() { destroyInstance(); }

    // Nothing when the same target, name and sender are registered already.
    void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender);
    // The first observer of the target and name, whatever its sender.
    void removeObserver(Ref* target, const std::string& name);
    // Returns how many were removed.
    int removeAllObservers(Ref* target);

    void registerScriptObserver(Ref* target, int handler, const std::string& name);
    void unregisterScriptObserver(Ref* target, const std::string& name);

    void postNotification(const std::string& name);
    // Calls the matching member-function observers registered when the post
    // began; one removed during the post is not called any more.
    void postNotification(const std::string& name, Ref* sender);

    // The handler id of the first observer of that name (0 for a
    // member-function observer, an empty name or none).
    int getObserverHandlerByName(const std::string& name);

    int getScriptHandler() const { return _scriptHandler; }

private:
    bool observerExisted(Ref* target, const std::string& name, Ref* sender) const;

    Retained<__Array> _observers;
    int _scriptHandler;
};

} // namespace veved2d
