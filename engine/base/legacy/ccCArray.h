#pragma once

namespace veved2d {

class Ref;

// C array of retained objects. Entries at num and above carry no meaning.
struct ccArray {
    int num;
    int max;
    Ref** arr;
};

// C array of plain pointer-sized values; no reference counts are touched.
// It keeps at least one free entry after every insertion.
struct ccCArray {
    int num;
    int max;
    void** arr;
};

// Both arrays live on the C heap. A capacity of 0 means 7. Growth is by
// doubling; shrinking happens only on request. Indices out of range and
// null objects are refused with a log line.

ccArray* ccArrayNew(int capacity);
// Releases every object, frees the array and sets the pointer to null.
void ccArrayFree(ccArray*& arr);
void ccArrayDoubleCapacity(ccArray* arr);
// Doubles the capacity until there is room for extra more entries.
void ccArrayEnsureExtraCapacity(ccArray* arr, int extra);
// Capacity down to the count (at least 1).
void ccArrayShrink(ccArray* arr);

// First index of the object, or -1.
int ccArrayGetIndexOfObject(ccArray* arr, Ref* object);
bool ccArrayContainsObject(ccArray* arr, Ref* object);

// Appending relies on the caller having made room; a full array still grows
// rather than overflow.
void ccArrayAppendObject(ccArray* arr, Ref* object);
void ccArrayAppendObjectWithResize(ccArray* arr, Ref* object);
void ccArrayAppendArray(ccArray* arr, ccArray* plusArr);
void ccArrayAppendArrayWithResize(ccArray* arr, ccArray* plusArr);
// Inserts before the index (0 to num).
void ccArrayInsertObjectAtIndex(ccArray* arr, Ref* object, int index);
void ccArraySwapObjectsAtIndexes(ccArray* arr, int index1, int index2);

// Releases the entries from the last to the first.
void ccArrayRemoveAllObjects(ccArray* arr);
// Ordered removal.
void ccArrayRemoveObjectAtIndex(ccArray* arr, int index, bool releaseObj = true);
// Moves the last entry into the gap.
void ccArrayFastRemoveObjectAtIndex(ccArray* arr, int index);
void ccArrayFastRemoveObject(ccArray* arr, Ref* object);
void ccArrayRemoveObject(ccArray* arr, Ref* object, bool releaseObj = true);
// Ordered removal of the first occurrence of each object of minusArr.
void ccArrayRemoveArray(ccArray* arr, ccArray* minusArr);

ccCArray* ccCArrayNew(int capacity);
void ccCArrayFree(ccCArray* arr);
// Inserts before the index (0 to num), doubling first when the insertion
// would fill the last free entry.
void ccCArrayInsertValueAtIndex(ccCArray* arr, void* value, int index);
void ccCArrayRemoveValueAtIndex(ccCArray* arr, int index);

} // namespace veved2d
