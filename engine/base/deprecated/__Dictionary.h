#pragma once

#include "engine/base/Ref.h"

#include <uthash.h>

#include <string>

namespace veved2d {

class __Array;
class __String;

// One dictionary entry; holds one reference on its object. A string key
// longer than 255 characters keeps its last 255.
class DictElement {
public:
    static constexpr size_t kMaxKeyLength = 256;

    DictElement(const char* strKey, Ref* object);
    DictElement(int intKey, Ref* object);

    const char* getStrKey() const { return _strKey; }
    int getIntKey() const { return _intKey; }
    Ref* getObject() const { return _object; }

    char _strKey[kMaxKeyLength];
    int _intKey;
    // Plain: the dictionary retains it when it stores the element and
    // releases it when it removes or replaces the element.
    Ref* _object;
    UT_hash_handle hh;
};

// A hash dictionary of objects keyed by strings or by integers, iterated in
// insertion order. The first store decides the key kind, which never
// changes afterwards.
class __Dictionary : public Ref, public Clonable {
public:
    enum DictType { kDictUnknown = 0, kDictStr, kDictInt };

    __Dictionary();
    ~__Dictionary() override;
    __Dictionary(const __Dictionary&) = delete;
    __Dictionary& operator=(const __Dictionary&) = delete;

    // Autoreleased.
    static __Dictionary* create();
    static __Dictionary* createWithDictionary(__Dictionary* srcDict);
    // A plist dictionary; nested arrays and dictionaries become containers,
    // every other value a __String of its text.
    static __Dictionary* createWithContentsOfFile(const char* fileName);
    // The same, not autoreleased.
    static __Dictionary* createWithContentsOfFileThreadSafe(const char* fileName);

    int count() const;
    // New __String (string keys) or __Integer (integer keys) objects in
    // insertion order; null when empty.
    __Array* allKeys();
    __Array* allKeysForObject(Ref* object);

    Ref* objectForKey(const std::string& key);
    Ref* objectForKey(int key);
    // The stored __String, otherwise a new empty one.
    const __String* valueForKey(const std::string& key);
    const __String* valueForKey(int key);

    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, int key);

    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(int key);
    // Keys given as __String objects.
    void removeObjectsForKeys(__Array* keys);
    void removeAllObjects();

    Ref* randomObject();

    // As a value map (string-keyed entries only) through the plist writer.
    bool writeToFile(const char* fullPath);

    __Dictionary* clone() const override;

    // Elements in insertion order (uthash list through hh.next).
    DictElement* _elements;
    DictType _dictType;

private:
    DictElement* findElement(const std::string& key) const;
    DictElement* findElement(int key) const;
    // Replaces the existing entry (if any, and unless it holds the same
    // object) by the fresh one at the end of the insertion order.
    void storeObject(DictElement* existing, DictElement* fresh, bool intKey);
    // Unlinks the element, releases its object and deletes it.
    void removeElement(DictElement* element);
};

} // namespace veved2d
