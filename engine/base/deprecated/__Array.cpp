/*
 * Implements an ordered, growing array of reference-counted objects as a thin layer over the
 * ccArray functions. All state is in one ccArray, data, which the constructor allocates and the
 * destructor frees. Most factories go through createWithCapacity, which autoreleases the new
 * array, and then fill it with addObject; the thread-safe file loader instead leaves the caller
 * owning the result.
 */
#include "engine/base/deprecated/__Array.h"

#include "engine/base/deprecated/__String.h"
#include "engine/platform/files/FileUtils.h"

#include <cstdarg>
#include <cstdlib>

namespace veved2d {

__Array::__Array(int capacity)
    : data(ccArrayNew(capacity))
{
}

__Array::~__Array()
{
    ccArrayFree(data);
}

__Array* __Array::create()
{
    return createWithCapacity(7);
}

__Array* __Array::createWithObject(Ref* object)
{
    __Array* ret = create();
    ret->addObject(object);
    return ret;
}

__Array* __Array::createWithObjects(Ref* object, ...)
{
    // A null first object ends the list at once. The loop below reads pointers until it meets a
    // null, so every call must finish with a null of pointer type.
    if (!object)
        return nullptr;
    __Array* ret = create();
    ret->addObject(object);
    va_list args;
    va_start(args, object);
    for (Ref* next = va_arg(args, Ref*); next; next = va_arg(args, Ref*))
        ret->addObject(next);
    va_end(args);
    return ret;
}

__Array* __Array::createWithCapacity(int capacity)
{
    auto* ret = new __Array(capacity);
    ret->autorelease();
    return ret;
}

__Array* __Array::createWithArray(__Array* otherArray)
{
    // The new array holds clones, so its elements are different objects from the originals, and
    // elements that cannot be cloned are missing from it.
    return otherArray ? otherArray->clone() : nullptr;
}

__Array* __Array::createWithContentsOfFile(const std::string& fileName)
{
    __Array* ret = createWithContentsOfFileThreadSafe(fileName);
    ret->autorelease();
    return ret;
}

__Array* __Array::createWithContentsOfFileThreadSafe(const std::string& fileName)
{
    ValueVector values = FileUtils::getInstance()->getValueVectorFromFile(fileName);
    auto* ret = new __Array(static_cast<int>(values.size()));
    for (const Value& value : values) {
        // The new string starts with one reference and the array adds its own, so the release
        // leaves the array as sole owner.
        auto* str = new __String(value.asString());
        ret->addObject(str);
        str->release();
    }
    return ret;
}

int __Array::indexOfObject(Ref* object) const
{
    return ccArrayGetIndexOfObject(data, object);
}

bool __Array::containsObject(Ref* object) const
{
    return ccArrayContainsObject(data, object);
}

Ref* __Array::randomObject()
{
    if (data->num == 0)
        return nullptr;
    // The quotient can be exactly 1, which would give an index one past the end, so that value is
    // turned into 0. With 4 elements, 0.6 gives 2.4 and so index 2. The test on the last line
    // covers a product that float rounding lifts to the count.
    float r = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
    if (r >= 1.0f)
        r = 0.0f;
    int index = static_cast<int>(static_cast<float>(data->num) * r);
    return data->arr[index < data->num ? index : 0];
}

bool __Array::isEqualToArray(__Array* otherArray)
{
    if (!otherArray)
        return false;
    for (int i = 0; i < data->num; ++i) {
        if (i >= otherArray->data->num || data->arr[i] != otherArray->data->arr[i])
            return false;
    }
    return true;
}

void __Array::addObject(Ref* object)
{
    ccArrayAppendObjectWithResize(data, object);
}

void __Array::addObjectsFromArray(__Array* otherArray)
{
    if (otherArray)
        ccArrayAppendArrayWithResize(data, otherArray->data);
}

void __Array::insertObject(Ref* object, int index)
{
    ccArrayInsertObjectAtIndex(data, object, index);
}

void __Array::removeLastObject(bool releaseObj)
{
    if (data->num > 0)
        ccArrayRemoveObjectAtIndex(data, data->num - 1, releaseObj);
}

void __Array::removeObject(Ref* object, bool releaseObj)
{
    ccArrayRemoveObject(data, object, releaseObj);
}

void __Array::removeObjectAtIndex(int index, bool releaseObj)
{
    ccArrayRemoveObjectAtIndex(data, index, releaseObj);
}

void __Array::removeObjectsInArray(__Array* otherArray)
{
    if (otherArray)
        ccArrayRemoveArray(data, otherArray->data);
}

void __Array::removeAllObjects()
{
    ccArrayRemoveAllObjects(data);
}

void __Array::fastRemoveObject(Ref* object)
{
    ccArrayFastRemoveObject(data, object);
}

void __Array::fastRemoveObjectAtIndex(int index)
{
    ccArrayFastRemoveObjectAtIndex(data, index);
}

void __Array::exchangeObject(Ref* object1, Ref* object2)
{
    // Both positions are looked up before anything moves, and if either object is absent the array
    // stays as it was.
    int index1 = ccArrayGetIndexOfObject(data, object1);
    int index2 = ccArrayGetIndexOfObject(data, object2);
    if (index1 == -1 || index2 == -1)
        return;
    ccArraySwapObjectsAtIndexes(data, index1, index2);
}

void __Array::exchangeObjectAtIndex(int index1, int index2)
{
    ccArraySwapObjectsAtIndexes(data, index1, index2);
}

void __Array::replaceObjectAtIndex(int index, Ref* object, bool releaseObject)
{
    // Inserting first pushes the old element to index + 1, where the next call removes it. The
    // array thus holds the new object before it lets go of the old one, which matters when both
    // are the same object.
    ccArrayInsertObjectAtIndex(data, object, index);
    ccArrayRemoveObjectAtIndex(data, index + 1, releaseObject);
}

void __Array::reverseObjects()
{
    if (data->num < 2)
        return;
    // Each swap settles two positions, so half the count is enough. With 5 elements, 0 and 4 then
    // 1 and 3 trade places, and the middle one stays.
    int count = data->num / 2;
    int last = data->num - 1;
    for (int i = 0; i < count; ++i)
        ccArraySwapObjectsAtIndexes(data, i, last - i);
}

void __Array::reduceMemoryFootprint()
{
    ccArrayShrink(data);
}

__Array* __Array::clone() const
{
    // An empty array asks for a capacity of 1, because 0 would select the default of 7.
    __Array* ret = createWithCapacity(data->num > 0 ? data->num : 1);
    for (int i = 0; i < data->num; ++i) {
        auto* clonable = dynamic_cast<Clonable*>(data->arr[i]);
        // Skipping an element closes the gap: three elements with an uncloneable middle one give
        // two, so indices may differ from the source.
        if (!clonable)
            continue;
        if (auto* copy = dynamic_cast<Ref*>(clonable->clone()))
            ret->addObject(copy);
    }
    return ret;
}

} // namespace veved2d
