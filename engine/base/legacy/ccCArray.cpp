/*
 * Provides two growable arrays on the C heap. ccArray owns a reference to each object it holds,
 * taken by retain on adding and given back by release on removal, while ccCArray stores bare
 * pointers and leaves their lifetime to the caller. In both, num counts the entries in use and max
 * the allocated slots. Growing and shrinking go through one realloc helper that may move the
 * entries, so a saved copy of the inner arr pointer must not be used after such a call. A failed
 * allocation throws std::bad_alloc.
 */
#include "engine/base/legacy/ccCArray.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace veved2d {

namespace carray_internal {

constexpr int kDefaultCArrayCapacity = 7;

// A negative capacity is logged and then treated like 0: -3 and 0 both give 7, while 20 stays 20.
// The result is above zero, which ccCArrayInsertValueAtIndex needs because doubling 0 would never
// make room.
int initialCapacity(int capacity, const char* caller)
{
    if (capacity < 0)
        log("%s: capacity should not be negative", caller);
    return capacity > 0 ? capacity : kDefaultCArrayCapacity;
}

// The count is in entries, not bytes. Slots gained by growing hold no defined value, so nothing
// may read at num or beyond before writing there.
template <class Entry>
Entry* reallocEntries(Entry* entries, int count)
{
    void* p = std::realloc(entries, static_cast<size_t>(count) * sizeof(Entry));
    if (!p)
        throw std::bad_alloc();
    return static_cast<Entry*>(p);
}

// No constructor runs on this memory, so the caller has to set each field before using the record.
template <class Record>
Record* allocRecord()
{
    void* p = std::malloc(sizeof(Record));
    if (!p)
        throw std::bad_alloc();
    return static_cast<Record*>(p);
}

} // namespace carray_internal

ccArray* ccArrayNew(int capacity)
{
    capacity = carray_internal::initialCapacity(capacity, "ccArrayNew");
    ccArray* arr = carray_internal::allocRecord<ccArray>();
    arr->num = 0;
    arr->max = capacity;
    arr->arr = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    // Nobody else holds the record yet, so it has to be freed here or the exception would leak it.
    if (!arr->arr) {
        std::free(arr);
        throw std::bad_alloc();
    }
    return arr;
}

// Taking the pointer by reference lets the caller's variable become null, so a second call with it
// does nothing. Other copies of the pointer are left dangling. The objects are released first,
// while the entries that lead to them still exist.
void ccArrayFree(ccArray*& arr)
{
    if (!arr)
        return;
    ccArrayRemoveAllObjects(arr);
    std::free(arr->arr);
    std::free(arr);
    arr = nullptr;
}

void ccArrayDoubleCapacity(ccArray* arr)
{
    // Doubling 0 would stay at 0 and keep ccArrayEnsureExtraCapacity looping for ever, hence the
    // step to 1.
    arr->max = arr->max > 0 ? arr->max * 2 : 1;
    arr->arr = carray_internal::reallocEntries(arr->arr, arr->max);
}

// With num = 6, max = 7 and extra = 10, 16 slots are needed, so max goes 7, 14, 28.
void ccArrayEnsureExtraCapacity(ccArray* arr, int extra)
{
    while (arr->max < arr->num + extra)
        ccArrayDoubleCapacity(arr);
}

void ccArrayShrink(ccArray* arr)
{
    if (arr->num >= arr->max)
        return;
    // At least one slot is kept because realloc with a size of 0 may return null, which
    // reallocEntries would take for a failed allocation.
    int newSize = arr->num > 0 ? arr->num : 1;
    if (newSize == arr->max)
        return;
    arr->max = newSize;
    arr->arr = carray_internal::reallocEntries(arr->arr, arr->max);
}

// Compares addresses, not contents, in a linear scan from the front.
int ccArrayGetIndexOfObject(ccArray* arr, Ref* object)
{
    for (int i = 0; i < arr->num; ++i) {
        if (arr->arr[i] == object)
            return i;
    }
    return -1;
}

bool ccArrayContainsObject(ccArray* arr, Ref* object)
{
    return ccArrayGetIndexOfObject(arr, object) != -1;
}

void ccArrayAppendObject(ccArray* arr, Ref* object)
{
    if (!object) {
        log("ccArrayAppendObject: The object should not be nullptr");
        return;
    }
    if (arr->num >= arr->max) {
        log("ccArrayAppendObject: the array is full, growing it");
        ccArrayEnsureExtraCapacity(arr, 1);
    }
    object->retain();
    arr->arr[arr->num] = object;
    arr->num++;
}

// Making room first keeps ccArrayAppendObject out of its full-array branch and its log line.
void ccArrayAppendObjectWithResize(ccArray* arr, Ref* object)
{
    ccArrayEnsureExtraCapacity(arr, 1);
    ccArrayAppendObject(arr, object);
}

void ccArrayAppendArray(ccArray* arr, ccArray* plusArr)
{
    // Fixed count: appending an array to itself copies it once.
    const int count = plusArr->num;
    // plusArr->arr is read again on each pass because, when both arrays are the same, growth
    // inside the append can move the entries.
    for (int i = 0; i < count; ++i)
        ccArrayAppendObject(arr, plusArr->arr[i]);
}

void ccArrayAppendArrayWithResize(ccArray* arr, ccArray* plusArr)
{
    ccArrayEnsureExtraCapacity(arr, plusArr->num);
    ccArrayAppendArray(arr, plusArr);
}

void ccArrayInsertObjectAtIndex(ccArray* arr, Ref* object, int index)
{
    if (!object) {
        log("ccArrayInsertObjectAtIndex: The object should not be nullptr");
        return;
    }
    if (index < 0 || index > arr->num) {
        log("ccArrayInsertObjectAtIndex: Invalid index!");
        return;
    }
    ccArrayEnsureExtraCapacity(arr, 1);
    // Inserting at 1 into A, B, C moves two entries up, giving A, gap, B, C. The ranges overlap,
    // so memmove is required. With index equal to num nothing moves and the call acts as an
    // append.
    int remaining = arr->num - index;
    if (remaining > 0)
        std::memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(Ref*) * static_cast<size_t>(remaining));
    object->retain();
    arr->arr[index] = object;
    arr->num++;
}

// Both objects stay in the array, so no reference counts change.
void ccArraySwapObjectsAtIndexes(ccArray* arr, int index1, int index2)
{
    if (index1 < 0 || index1 >= arr->num || index2 < 0 || index2 >= arr->num) {
        log("ccArraySwapObjectsAtIndexes: Invalid index!");
        return;
    }
    Ref* object1 = arr->arr[index1];
    arr->arr[index1] = arr->arr[index2];
    arr->arr[index2] = object1;
}

void ccArrayRemoveAllObjects(ccArray* arr)
{
    while (arr->num > 0) {
        // num drops before the release, so code run by the object's destruction already sees the
        // array without that entry.
        Ref* object = arr->arr[--arr->num];
        if (object)
            object->release();
    }
}

// With releaseObj false the array's reference is not given back, and the caller takes over the
// duty to release it.
void ccArrayRemoveObjectAtIndex(ccArray* arr, int index, bool releaseObj)
{
    if (index < 0 || index >= arr->num) {
        log("ccArrayRemoveObjectAtIndex: Invalid index!");
        return;
    }
    if (releaseObj && arr->arr[index])
        arr->arr[index]->release();
    arr->num--;
    int remaining = arr->num - index;
    if (remaining > 0)
        std::memmove(&arr->arr[index], &arr->arr[index + 1], sizeof(Ref*) * static_cast<size_t>(remaining));
}

void ccArrayFastRemoveObjectAtIndex(ccArray* arr, int index)
{
    if (index < 0 || index >= arr->num) {
        log("ccArrayFastRemoveObjectAtIndex: Invalid index!");
        return;
    }
    if (arr->arr[index])
        arr->arr[index]->release();
    int last = --arr->num;
    // Order is given up for constant time: removing index 1 from A, B, C, D leaves A, D, C.
    arr->arr[index] = arr->arr[last];
}

void ccArrayFastRemoveObject(ccArray* arr, Ref* object)
{
    int index = ccArrayGetIndexOfObject(arr, object);
    if (index != -1)
        ccArrayFastRemoveObjectAtIndex(arr, index);
}

void ccArrayRemoveObject(ccArray* arr, Ref* object, bool releaseObj)
{
    int index = ccArrayGetIndexOfObject(arr, object);
    if (index != -1)
        ccArrayRemoveObjectAtIndex(arr, index, releaseObj);
}

void ccArrayRemoveArray(ccArray* arr, ccArray* minusArr)
{
    if (arr == minusArr) {
        // Walking the array while removing from it would skip entries.
        ccArrayRemoveAllObjects(arr);
        return;
    }
    // Each entry of minusArr takes out at most one occurrence, so listing an object twice removes
    // two. Objects not found are passed over without a log line.
    for (int i = 0; i < minusArr->num; ++i)
        ccArrayRemoveObject(arr, minusArr->arr[i]);
}

ccCArray* ccCArrayNew(int capacity)
{
    capacity = carray_internal::initialCapacity(capacity, "ccCArrayNew");
    ccCArray* arr = carray_internal::allocRecord<ccCArray>();
    arr->num = 0;
    arr->max = capacity;
    arr->arr = static_cast<void**>(std::malloc(static_cast<size_t>(capacity) * sizeof(void*)));
    if (!arr->arr) {
        std::free(arr);
        throw std::bad_alloc();
    }
    return arr;
}

// The pointer comes by value, so unlike with ccArrayFree the caller's variable keeps the old
// address and must not be used again. The stored values themselves are not freed.
void ccCArrayFree(ccCArray* arr)
{
    if (!arr)
        return;
    arr->num = 0;
    std::free(arr->arr);
    std::free(arr);
}

void ccCArrayInsertValueAtIndex(ccCArray* arr, void* value, int index)
{
    if (index < 0 || index > arr->num) {
        log("ccCArrayInsertValueAtIndex: Invalid index!");
        return;
    }
    // Growth comes one entry early to keep a slot free: with max = 7, the insertion made at num =
    // 6 first doubles to 14.
    if (arr->num + 1 >= arr->max) {
        arr->max *= 2;
        arr->arr = carray_internal::reallocEntries(arr->arr, arr->max);
    }
    int remaining = arr->num - index;
    if (remaining > 0)
        std::memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(void*) * static_cast<size_t>(remaining));
    arr->arr[index] = value;
    arr->num++;
}

void ccCArrayRemoveValueAtIndex(ccCArray* arr, int index)
{
    if (index < 0 || index >= arr->num) {
        log("ccCArrayRemoveValueAtIndex: Invalid index!");
        return;
    }
    arr->num--;
    int remaining = arr->num - index;
    if (remaining > 0)
        std::memmove(&arr->arr[index], &arr->arr[index + 1], sizeof(void*) * static_cast<size_t>(remaining));
}

} // namespace veved2d
