#pragma once

#include "engine/base/Log.h"

#include <algorithm>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace veved2d {

// A growable array of object pointers (T is a pointer to a class derived
// from Ref) that holds one reference on every element it contains.
// Calls that break a precondition log a line and change nothing.
template <class T>
class Vector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;

    explicit Vector(ssize_t capacity)
    {
        reserve(capacity);
    }

    Vector(const Vector& other)
        : _data(other._data)
    {
        addRefForAllObjects();
    }

    Vector(Vector&& other) noexcept
        : _data(std::move(other._data))
    {
        other._data.clear();
    }

    ~Vector()
    {
        clear();
    }

    Vector& operator=(const Vector& other)
    {
        if (this != &other) {
            clear();
            _data = other._data;
            addRefForAllObjects();
        }
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    void reserve(ssize_t capacity)
    {
        if (capacity > 0)
            _data.reserve(static_cast<size_t>(capacity));
    }

    ssize_t capacity() const { return static_cast<ssize_t>(_data.capacity()); }
    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    // Position of the first element equal to the pointer, -1 when absent.
    ssize_t getIndex(T object) const
    {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : static_cast<ssize_t>(it - _data.begin());
    }

    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }

    bool contains(T object) const { return getIndex(object) != -1; }

    // The element at the index, or null (with a log line) when out of range.
    T at(ssize_t index) const
    {
        if (!isValidIndex(index)) {
            log("Vector::at: Invalid index!");
            return nullptr;
        }
        return _data[static_cast<size_t>(index)];
    }

    // First and last elements, null when empty.
    T front() const { return _data.empty() ? nullptr : _data.front(); }
    T back() const { return _data.empty() ? nullptr : _data.back(); }

    void pushBack(T object)
    {
        if (!object) {
            log("Vector::pushBack: The object should not be nullptr");
            return;
        }
        _data.push_back(object);
        object->retain();
    }

    // Appends every element of the other vector, retaining each.
    void pushBack(const Vector& other)
    {
        if (this == &other) {
            const std::vector<T> copy = _data;
            appendAll(copy);
        } else {
            appendAll(other._data);
        }
    }

    // Inserts before the index (0 to the size).
    void insert(ssize_t index, T object)
    {
        if (!object) {
            log("Vector::insert: The object should not be nullptr");
            return;
        }
        if (index < 0 || index > size()) {
            log("Vector::insert: Invalid index!");
            return;
        }
        _data.insert(_data.begin() + index, object);
        object->retain();
    }

    void popBack()
    {
        if (_data.empty()) {
            log("Vector::popBack: no element to remove");
            return;
        }
        T last = _data.back();
        _data.pop_back();
        last->release();
    }

    // Removes the first occurrence, or every one when removeAll is set.
    void eraseObject(T object, bool removeAll = false)
    {
        if (!object) {
            log("Vector::eraseObject: The object should not be nullptr");
            return;
        }
        if (removeAll) {
            for (auto it = _data.begin(); it != _data.end();) {
                if (*it == object) {
                    it = _data.erase(it);
                    object->release();
                } else {
                    ++it;
                }
            }
        } else {
            auto it = std::find(_data.begin(), _data.end(), object);
            if (it != _data.end()) {
                _data.erase(it);
                object->release();
            }
        }
    }

    // Releases the element, then closes the gap keeping the order. Returns
    // the position after the erased element (end() when refused).
    iterator erase(iterator position)
    {
        if (position < _data.begin() || position >= _data.end()) {
            log("Vector::erase: Invalid position!");
            return _data.end();
        }
        (*position)->release();
        return _data.erase(position);
    }

    iterator erase(ssize_t index)
    {
        if (!isValidIndex(index)) {
            log("Vector::erase: Invalid index!");
            return _data.end();
        }
        auto position = _data.begin() + index;
        (*position)->release();
        return _data.erase(position);
    }

    void replace(ssize_t index, T object)
    {
        if (!object) {
            log("Vector::replace: The object should not be nullptr");
            return;
        }
        if (!isValidIndex(index)) {
            log("Vector::replace: Invalid index!");
            return;
        }
        T& slot = _data[static_cast<size_t>(index)];
        // Retain first so that replacing an element with itself keeps it alive.
        object->retain();
        slot->release();
        slot = object;
    }

    // Releases every element in order; the capacity stays.
    void clear()
    {
        for (T object : _data)
            object->release();
        _data.clear();
    }

private:
    bool isValidIndex(ssize_t index) const
    {
        return index >= 0 && index < size();
    }

    void addRefForAllObjects()
    {
        for (T object : _data)
            object->retain();
    }

    void appendAll(const std::vector<T>& objects)
    {
        _data.reserve(_data.size() + objects.size());
        for (T object : objects) {
            _data.push_back(object);
            object->retain();
        }
    }

    std::vector<T> _data;
};

} // namespace veved2d
