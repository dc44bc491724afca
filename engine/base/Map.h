#pragma once

#include "engine/base/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veved2d {

// 32-bit FNV-1a over a run of bytes.
inline uint32_t fnv1a32(const void* bytes, size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i) {
        hash ^= p[i];
        hash *= 16777619u;
    }
    return hash;
}

// Hashes a key's bytes with 32-bit FNV-1a: the characters of a string, the
// object representation of any other (trivially copyable) key.
template <class K>
struct MapKeyHash {
    static_assert(std::is_trivially_copyable<K>::value, "Map keys are strings or plain values");
    size_t operator()(const K& key) const { return fnv1a32(&key, sizeof(K)); }
};

template <>
struct MapKeyHash<std::string> {
    size_t operator()(const std::string& key) const { return fnv1a32(key.data(), key.size()); }
};

// A hash map from key to object pointer (V is a pointer to a class derived
// from Ref) that holds one reference on every value it contains. Calls that
// break a precondition log a line and change nothing.
template <class K, class V>
class Map {
public:
    using RefMap = std::unordered_map<K, V, MapKeyHash<K>>;
    using iterator = typename RefMap::iterator;
    using const_iterator = typename RefMap::const_iterator;

    Map() = default;

    explicit Map(ssize_t capacity)
    {
        reserve(capacity);
    }

    Map(const Map& other)
        : _data(other._data)
    {
        addRefForAllObjects();
    }

    Map(Map&& other) noexcept
        : _data(std::move(other._data))
    {
        other._data.clear();
    }

    ~Map()
    {
        clear();
    }

    Map& operator=(const Map& other)
    {
        if (this != &other) {
            clear();
            _data = other._data;
            addRefForAllObjects();
        }
        return *this;
    }

    Map& operator=(Map&& other) noexcept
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

    void reserve(ssize_t capacity)
    {
        if (capacity > 0)
            _data.reserve(static_cast<size_t>(capacity));
    }

    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    std::vector<K> keys() const
    {
        std::vector<K> result;
        result.reserve(_data.size());
        for (const auto& entry : _data)
            result.push_back(entry.first);
        return result;
    }

    // Every key under which the object is stored.
    std::vector<K> keys(V object) const
    {
        std::vector<K> result;
        for (const auto& entry : _data) {
            if (entry.second == object)
                result.push_back(entry.first);
        }
        return result;
    }

    // The stored pointer, or null when absent.
    V at(const K& key) const
    {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }

    iterator find(const K& key) { return _data.find(key); }
    const_iterator find(const K& key) const { return _data.find(key); }

    // Retains the new object before letting go of the old value, so that
    // inserting the stored object again keeps its count.
    void insert(const K& key, V object)
    {
        if (!object) {
            log("Map::insert: The object should not be nullptr");
            return;
        }
        object->retain();
        erase(key);
        _data.emplace(key, object);
    }

    // 1 when a value was removed, 0 otherwise.
    size_t erase(const K& key)
    {
        auto it = _data.find(key);
        if (it == _data.end())
            return 0;
        V object = it->second;
        _data.erase(it);
        object->release();
        return 1;
    }

    iterator erase(const_iterator position)
    {
        if (position == _data.cend()) {
            log("Map::erase: Invalid position!");
            return _data.end();
        }
        V object = position->second;
        iterator next = _data.erase(position);
        object->release();
        return next;
    }

    void clear()
    {
        for (auto& entry : _data)
            entry.second->release();
        _data.clear();
    }

private:
    void addRefForAllObjects()
    {
        for (auto& entry : _data)
            entry.second->retain();
    }

    RefMap _data;
};

} // namespace veved2d
