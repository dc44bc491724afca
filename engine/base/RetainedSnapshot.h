#pragma once

// A retained copy of a list for a loop that can run a script handler (see
// shared/design/ARCHITECTURE.md, "Handlers that change what called them"):
// the loop walks what it had when it started, every entry stays alive until
// the snapshot goes, and the loop skips the entries that have left. Short
// lists stay in an inline buffer, so that a walk allocates nothing.

#include "engine/base/Ref.h"

#include <cstddef>
#include <memory>

namespace veved2d {

// T derives from Ref; null entries are not taken.
template <class T, std::size_t Inline = 16>
class RetainedSnapshot {
public:
    RetainedSnapshot() = default;

    // Every entry of a range of T pointers (a Vector<T*>).
    template <class List>
    explicit RetainedSnapshot(const List& list)
    {
        reserve(static_cast<std::size_t>(list.size()));
        for (T* entry : list)
            push(entry);
    }

    ~RetainedSnapshot()
    {
        for (std::size_t i = 0; i < _size; ++i)
            static_cast<Ref*>(_items[i])->release();
    }

    RetainedSnapshot(const RetainedSnapshot&) = delete;
    RetainedSnapshot& operator=(const RetainedSnapshot&) = delete;

    void reserve(std::size_t capacity)
    {
        if (capacity <= _capacity)
            return;
        std::unique_ptr<T*[]> grown(new T*[capacity]);
        for (std::size_t i = 0; i < _size; ++i)
            grown[i] = _items[i];
        _heap = std::move(grown);
        _items = _heap.get();
        _capacity = capacity;
    }

    void push(T* entry)
    {
        if (!entry)
            return;
        if (_size == _capacity)
            reserve(_capacity * 2);
        static_cast<Ref*>(entry)->retain();
        _items[_size++] = entry;
    }

    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    T* operator[](std::size_t index) const { return _items[index]; }
    T* const* begin() const { return _items; }
    T* const* end() const { return _items + _size; }

    bool contains(const T* entry) const
    {
        for (std::size_t i = 0; i < _size; ++i)
            if (_items[i] == entry)
                return true;
        return false;
    }

private:
    T* _inline[Inline];
    // Owned: the buffer of a list longer than the inline one.
    std::unique_ptr<T*[]> _heap;
    // Plain: points at _inline or into _heap, both owned here.
    T** _items = _inline;
    std::size_t _size = 0;
    std::size_t _capacity = Inline;
};

} // namespace veved2d
