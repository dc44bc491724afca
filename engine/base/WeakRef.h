#pragma once

// Weak links to engine objects: the weak kind of object link. The three
// kinds every object-typed member is declared as are in ARCHITECTURE.md's
// "Object ownership"; Retained.h has the owned one.
//
// Threads: weak links are made, copied, read and dropped on the main thread,
// where objects are destroyed and their links cleared. A worker thread may
// keep one to an object that it alone can reach yet (a model it is loading),
// and hands both to the main thread together.

#include "engine/base/Ref.h"

#include <functional>
#include <utility>

namespace veved2d {

// One entry in an object's list of weak links. The object clears each entry
// before it is destroyed (see Ref::clearWeakLinks): the entry then points at
// nothing, and its callback, if any, runs once.
class WeakLink {
public:
    WeakLink(const WeakLink&) = delete;
    WeakLink& operator=(const WeakLink&) = delete;

protected:
    using Gone = void (*)(WeakLink* link, Ref* object);

    WeakLink() = default;
    explicit WeakLink(Gone gone)
        : _gone(gone)
    {
    }
    ~WeakLink() { detach(); }

    // Points the link at the object (null, or one whose links are already
    // cleared, leaves it pointing at nothing).
    void attach(Ref* object);
    void detach();
    Ref* target() const { return _target; }

private:
    // Detaches, then runs the callback with the object it pointed at.
    void clear();

    friend class Ref;

    // Plain: what the mechanism rests on. The object clears _target before
    // it goes, and a link leaves its object's list (_prev, _next) when it
    // goes or points elsewhere.
    Ref* _target = nullptr;
    WeakLink* _prev = nullptr;
    WeakLink* _next = nullptr;
    Gone _gone = nullptr;
};

// A weak reference: reads as the object while it lives, as null once it is
// gone. Reading is one pointer load; making, copying and dropping one are a
// few pointer writes. T may be const: the link then only reads the object
// (the object's list of links is not part of its value).
template <class T>
class WeakRef : private WeakLink {
public:
    WeakRef() = default;
    WeakRef(T* object) { attach(asRef(object)); }
    WeakRef(const WeakRef& other)
        : WeakLink()
    {
        attach(other.target());
    }
    WeakRef(WeakRef&& other) noexcept
        : WeakLink()
    {
        attach(other.target());
        other.detach();
    }
    WeakRef& operator=(const WeakRef& other)
    {
        if (this != &other)
            attach(other.target());
        return *this;
    }
    WeakRef& operator=(WeakRef&& other) noexcept
    {
        if (this != &other) {
            attach(other.target());
            other.detach();
        }
        return *this;
    }
    WeakRef& operator=(T* object)
    {
        attach(asRef(object));
        return *this;
    }
    ~WeakRef() = default;

    T* get() const { return static_cast<T*>(target()); }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    void reset() { detach(); }

private:
    static Ref* asRef(T* object) { return const_cast<Ref*>(static_cast<const Ref*>(object)); }
};

// The callback form: runs once, with the object, when the object it watches
// is about to be destroyed. Dropping the watch before that cancels it.
class WeakWatch : private WeakLink {
public:
    using Callback = std::function<void(Ref*)>;

    WeakWatch()
        : WeakLink(&WeakWatch::fire)
    {
    }
    WeakWatch(Ref* object, Callback callback)
        : WeakLink(&WeakWatch::fire)
        , _callback(std::move(callback))
    {
        attach(object);
    }

    void watch(Ref* object, Callback callback)
    {
        _callback = std::move(callback);
        attach(object);
    }
    void reset() { detach(); }
    Ref* get() const { return target(); }

private:
    static void fire(WeakLink* link, Ref* object)
    {
        // The callback may drop this watch: run it from a copy.
        Callback callback = static_cast<WeakWatch*>(link)->_callback;
        if (callback)
            callback(object);
    }

    Callback _callback;
};

} // namespace veved2d
