#pragma once

// An owning link to an engine object (the owned kind of
// ARCHITECTURE.md's "Object ownership").

#include "engine/base/Ref.h"

#include <cstddef>

namespace veved2d {

// Holds one reference to the object it points at: retained when set,
// released when replaced, reset or destroyed. Setting it retains the new
// object, points the slot at it and only then releases the old one, since
// that release may run code that reads the slot or frees its holder.
// One pointer in size; reading it is one load. It does not turn into a raw
// pointer on its own: get() says where a plain copy is made.
template <class T>
class Retained {
public:
    Retained() = default;
    Retained(std::nullptr_t) {}
    explicit Retained(T* object)
        : _object(object)
    {
        if (_object)
            _object->retain();
    }
    Retained(const Retained& other)
        : Retained(other._object)
    {
    }
    Retained(Retained&& other) noexcept
        : _object(other._object)
    {
        other._object = nullptr;
    }
    ~Retained() { releaseAndClear(_object); }

    Retained& operator=(T* object)
    {
        reset(object);
        return *this;
    }
    Retained& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }
    Retained& operator=(const Retained& other)
    {
        reset(other._object);
        return *this;
    }
    Retained& operator=(Retained&& other) noexcept
    {
        if (this != &other) {
            T* old = _object;
            _object = other._object;
            other._object = nullptr;
            if (old)
                old->release();
        }
        return *this;
    }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }

    // Points the slot at the object (null empties it).
    void reset(T* object = nullptr) { replaceRetained(_object, object); }

    // Takes over the caller's reference (an object just made with new).
    void adopt(T* object)
    {
        T* old = _object;
        _object = object;
        if (old)
            old->release();
    }

    // Hands the slot's reference to the caller and empties the slot.
    T* take()
    {
        T* object = _object;
        _object = nullptr;
        return object;
    }

    template <class U>
    friend bool operator==(const Retained& a, U* b)
    {
        return a._object == b;
    }
    template <class U>
    friend bool operator==(U* a, const Retained& b)
    {
        return a == b._object;
    }
    template <class U>
    friend bool operator!=(const Retained& a, U* b)
    {
        return a._object != b;
    }
    template <class U>
    friend bool operator!=(U* a, const Retained& b)
    {
        return a != b._object;
    }
    friend bool operator==(const Retained& a, std::nullptr_t) { return a._object == nullptr; }
    friend bool operator!=(const Retained& a, std::nullptr_t) { return a._object != nullptr; }
    friend bool operator==(std::nullptr_t, const Retained& b) { return b._object == nullptr; }
    friend bool operator!=(std::nullptr_t, const Retained& b) { return b._object != nullptr; }

private:
    // Plain: the one raw slot of the owning link; this class retains what it
    // holds and releases it on reset and in its destructor.
    T* _object = nullptr;
};

} // namespace veved2d
