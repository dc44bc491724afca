#pragma once

namespace veved2d {

class WeakLink;

// Base of every engine object. An object starts with one reference held by
// its creator; the last release deletes it. Counting is for the main thread
// only.
class Ref {
public:
    // Inline: the binder holds the objects of every call from Lua.
    void retain() { ++_referenceCount; }
    void release()
    {
        if (_referenceCount > 1)
            --_referenceCount;
        else
            releaseLast();
    }

    // Hands the creator's reference to the current autorelease pool, which
    // drops it when it is cleared. The count is not touched.
    Ref* autorelease();

    unsigned int getReferenceCount() const { return _referenceCount; }

    // The references that calls from scripts hold while they run (the
    // binder's call holds), kept apart so that counts shown to scripts
    // leave them out. Main thread only, as the count.
    void retainForCall()
    {
        ++_referenceCount;
        ++_callHolds;
    }
    void releaseForCall()
    {
        --_callHolds;
        release();
    }
    unsigned int getCallHolds() const { return _callHolds; }

    virtual ~Ref();

protected:
    Ref();
    // A copy is a new object with its own count and id; script bookkeeping
    // and weak links are not copied.
    Ref(const Ref& other);
    Ref& operator=(const Ref& other);

    // Clears every weak link to this object (WeakRef.h), running the
    // callbacks of watches; links made afterwards read as null. The last
    // release runs it before the object is deleted; a class whose objects
    // may be deleted directly runs it first thing in its destructor, and
    // Ref's destructor runs it last. Callbacks must not retain the object.
    void clearWeakLinks();

    unsigned int _referenceCount;

public:
    // Process-unique id, never reused during a run (the first object gets 1).
    unsigned int _ID;
    // Set by the Lua host when it first pushes the object; 0 means no userdata.
    int _luaID;
    // Reserved for script engines that keep a proxy object per engine object.
    void* _scriptObject;
    bool _rooted;

private:
    friend class WeakLink;

    // The release of the last reference (or of one never taken).
    void releaseLast();

    bool _weakLinksCleared = false;
    // Nested calls are bounded by the script host's C stack, far below 2^16.
    unsigned short _callHolds = 0;
    // Plain: the first of the links that point here; each link takes itself
    // out of the list when it goes, and clearWeakLinks empties it.
    WeakLink* _weakLinks = nullptr;
};

// Second base of copyable classes.
class Clonable {
public:
    // A new object of the same dynamic type.
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

// Points the slot at the object: the new one is retained before the old one
// is released, so putting an object in its own slot keeps it alive. The slot
// holds the new object before the old one goes, since that release may run
// code (a destructor, a handler) that reads the slot or frees its holder.
template <class T, class U>
void replaceRetained(T*& slot, U* object)
{
    if (slot == object)
        return;
    if (object)
        object->retain();
    T* old = slot;
    slot = object;
    if (old)
        old->release();
}

// Releases what the slot holds and empties it (emptied first, as above).
template <class T>
void releaseAndClear(T*& slot)
{
    if (T* old = slot) {
        slot = nullptr;
        old->release();
    }
}

} // namespace veved2d
