#pragma once

#include "engine/base/Ref.h"
#include "engine/base/legacy/ccCArray.h"

#include <string>

namespace veved2d {

// An ordered array of objects of the older container interface. It holds one
// reference on each element. Indices out of range are the caller's concern.
// Where a release flag is taken, true releases the removed object and false
// hands the array's reference to the caller.
class __Array : public Ref, public Clonable {
public:
    // Not autoreleased; a capacity of 0 means 7.
    explicit __Array(int capacity = 7);
    ~__Array() override;
    __Array(const __Array&) = delete;
    __Array& operator=(const __Array&) = delete;

    // All autoreleased; a capacity of 0 means 7.
    static __Array* create();
    static __Array* createWithObject(Ref* object);
    // A null-terminated list; null when the first object is null.
    static __Array* createWithObjects(Ref* object, ...);
    static __Array* createWithCapacity(int capacity);
    static __Array* createWithArray(__Array* otherArray);
    // The file's plist array, one __String per value (its text form).
    static __Array* createWithContentsOfFile(const std::string& fileName);
    // The same, not autoreleased.
    static __Array* createWithContentsOfFileThreadSafe(const std::string& fileName);

    int count() const { return data->num; }
    int capacity() const { return data->max; }
    Ref* getObjectAtIndex(int index) const { return data->arr[index]; }
    // Null when empty.
    Ref* getLastObject() const { return data->num > 0 ? data->arr[data->num - 1] : nullptr; }

    int indexOfObject(Ref* object) const;
    bool containsObject(Ref* object) const;
    // Null when empty.
    Ref* randomObject();
    bool isEqualToArray(__Array* otherArray);

    void addObject(Ref* object);
    void addObjectsFromArray(__Array* otherArray);
    void insertObject(Ref* object, int index);

    void removeLastObject(bool releaseObj = true);
    void removeObject(Ref* object, bool releaseObj = true);
    void removeObjectAtIndex(int index, bool releaseObj = true);
    void removeObjectsInArray(__Array* otherArray);
    void removeAllObjects();
    void fastRemoveObject(Ref* object);
    void fastRemoveObjectAtIndex(int index);

    void exchangeObject(Ref* object1, Ref* object2);
    void exchangeObjectAtIndex(int index1, int index2);
    void replaceObjectAtIndex(int index, Ref* object, bool releaseObject = true);
    void reverseObjects();
    void reduceMemoryFootprint();

    // Clones of the elements that can be cloned; the others are left out.
    __Array* clone() const override;

    ccArray* data;
};

} // namespace veved2d
