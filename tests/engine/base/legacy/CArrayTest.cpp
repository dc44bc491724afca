/*
 * Tests two C-style growable arrays: one of reference-counted objects, which retains what it
 * stores, and one of plain pointer values, which does no counting. The object tests share a
 * fixture whose three objects start with one reference held by the test, so a count above one
 * shows what the arrays hold. Capacity, order and reference counts are checked after each kind of
 * change. Refused calls are recognised by a log message and unchanged contents.
 */
#include "engine/base/legacy/ccCArray.h"
#include "tests/engine/base/RefTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace reftest {
namespace {

using veved2d::ccArray;
using veved2d::ccCArray;

// An object array (capacity 0, so 7) and three objects held by the test.
class ObjectArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        arr = veved2d::ccArrayNew(0);
        a = new TrackedRef(&deaths, "a");
        b = new TrackedRef(&deaths, "b");
        c = new TrackedRef(&deaths, "c");
    }

    // The array goes first so that it gives up its references before the test drops its own. The
    // pointer may already be null here, because one test frees the array itself and that call
    // clears it.
    void TearDown() override
    {
        veved2d::ccArrayFree(arr);
        for (TrackedRef* object : {a, b, c})
            object->release();
    }

    // Afterwards each object has a count of 2: one reference from the test and one from the array.
    void fillWithABC()
    {
        for (TrackedRef* object : {a, b, c})
            veved2d::ccArrayAppendObjectWithResize(arr, object);
    }

    std::vector<veved2d::Ref*> contents() const { return std::vector<veved2d::Ref*>(arr->arr, arr->arr + arr->num); }

    DeathLog deaths;
    ccArray* arr = nullptr;
    TrackedRef* a = nullptr;
    TrackedRef* b = nullptr;
    TrackedRef* c = nullptr;
};

TEST_F(ObjectArrayTest, GrowsByDoublingAndShrinksOnRequest)
{
    EXPECT_EQ(arr->max, 7);
    EXPECT_EQ(arr->num, 0);
    for (int i = 0; i < 8; ++i)
        veved2d::ccArrayAppendObjectWithResize(arr, a);
    EXPECT_EQ(arr->num, 8);
    EXPECT_EQ(arr->max, 14);
    // The same object may be stored repeatedly, and each entry retains it: eight entries plus the
    // test's own reference make 9.
    EXPECT_EQ(a->getReferenceCount(), 9u);

    veved2d::ccArrayShrink(arr);
    EXPECT_EQ(arr->max, 8);
    veved2d::ccArrayRemoveAllObjects(arr);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    veved2d::ccArrayShrink(arr);
    // Shrinking an empty array stops at a capacity of 1 and not 0, which leaves a value that
    // doubling can grow from.
    EXPECT_EQ(arr->max, 1);
    veved2d::ccArrayShrink(arr);
    EXPECT_EQ(arr->max, 1);

    veved2d::ccArrayEnsureExtraCapacity(arr, 5);
    // Room for 0 + 5 entries is reached by doubling from 1: 2, 4, then 8.
    EXPECT_EQ(arr->max, 8);

    ccArray* empty = veved2d::ccArrayNew(0);
    veved2d::ccArrayShrink(empty);
    EXPECT_EQ(empty->max, 1);
    veved2d::ccArrayFree(empty);
    EXPECT_EQ(empty, nullptr);
}

TEST_F(ObjectArrayTest, RemovingAllReleasesFromTheLastEntryToTheFirst)
{
    auto* x = new TrackedRef(&deaths, "x");
    auto* y = new TrackedRef(&deaths, "y");
    auto* z = new TrackedRef(&deaths, "z");
    for (TrackedRef* object : {x, y, z}) {
        veved2d::ccArrayAppendObjectWithResize(arr, object);
        // Dropping the creating reference leaves the array as the sole owner, so freeing it
        // destroys the objects and the death log records the order.
        object->release();
    }
    veved2d::ccArrayFree(arr);
    EXPECT_EQ(arr, nullptr);
    EXPECT_EQ(deaths.names, (std::vector<std::string>{"z", "y", "x"}));
}

TEST_F(ObjectArrayTest, FastRemovalMovesTheLastEntryOrderedRemovalKeepsOrder)
{
    fillWithABC();
    veved2d::ccArrayFastRemoveObjectAtIndex(arr, 0);
    // The last entry, "c", fills the hole at index 0, so {a, b, c} becomes {c, b}; code that
    // iterates while removing must expect this.
    EXPECT_EQ(contents(), (std::vector<veved2d::Ref*>{c, b}));
    EXPECT_EQ(a->getReferenceCount(), 1u);
    veved2d::ccArrayRemoveAllObjects(arr);

    fillWithABC();
    veved2d::ccArrayRemoveObjectAtIndex(arr, 0, true);
    EXPECT_EQ(contents(), (std::vector<veved2d::Ref*>{b, c}));
    EXPECT_EQ(a->getReferenceCount(), 1u);

    // With false the entry is taken out without a release, and the reference the array held passes
    // to the caller. The release below settles it; without it "c" would leak.
    veved2d::ccArrayRemoveObject(arr, c, false);
    EXPECT_EQ(contents(), (std::vector<veved2d::Ref*>{b}));
    EXPECT_EQ(c->getReferenceCount(), 2u);
    c->release();

    veved2d::ccArrayFastRemoveObject(arr, b);
    // The second call finds nothing to remove and must not release "b" again, or the test's own
    // reference would be lost.
    veved2d::ccArrayFastRemoveObject(arr, b);
    EXPECT_EQ(arr->num, 0);
    EXPECT_EQ(b->getReferenceCount(), 1u);
}

TEST_F(ObjectArrayTest, InsertSwapSearchAndArrayOperations)
{
    veved2d::ccArrayAppendObject(arr, a);
    veved2d::ccArrayAppendObject(arr, c);
    veved2d::ccArrayInsertObjectAtIndex(arr, b, 1);
    EXPECT_EQ(contents(), (std::vector<veved2d::Ref*>{a, b, c}));
    EXPECT_EQ(veved2d::ccArrayGetIndexOfObject(arr, c), 2);
    veved2d::ccArraySwapObjectsAtIndexes(arr, 0, 2);
    EXPECT_EQ(contents(), (std::vector<veved2d::Ref*>{c, b, a}));
    EXPECT_EQ(b->getReferenceCount(), 2u);

    ccArray* other = veved2d::ccArrayNew(1);
    veved2d::ccArrayAppendObject(other, a);
    veved2d::ccArrayAppendArrayWithResize(arr, other);
    EXPECT_EQ(contents(), (std::vector<veved2d::Ref*>{c, b, a, a}));
    // One reference from the test, two from the entries in arr and one from other make 4.
    EXPECT_EQ(a->getReferenceCount(), 4u);

    veved2d::ccArrayRemoveArray(arr, other);
    // Removing an array takes out one entry for each of its entries, not every match: "a" was
    // there twice and one stays.
    EXPECT_EQ(contents(), (std::vector<veved2d::Ref*>{c, b, a}));
    veved2d::ccArrayFree(other);
    EXPECT_EQ(a->getReferenceCount(), 2u);

    // An array appended to itself is copied once; removed from itself, it empties.
    veved2d::ccArrayAppendArrayWithResize(arr, arr);
    EXPECT_EQ(contents(), (std::vector<veved2d::Ref*>{c, b, a, c, b, a}));
    veved2d::ccArrayRemoveArray(arr, arr);
    EXPECT_EQ(arr->num, 0);
    EXPECT_FALSE(veved2d::ccArrayContainsObject(arr, a));
    EXPECT_EQ(a->getReferenceCount(), 1u);
}

TEST_F(ObjectArrayTest, BadIndicesAndNullObjectsAreRefused)
{
    fillWithABC();
    // With three entries, index 3 is still valid for an insertion, as it appends, so 4 is the
    // first bad one. Removal and swapping already refuse 3.
    const std::function<void()> calls[] = {
        [&] { veved2d::ccArrayInsertObjectAtIndex(arr, a, 4); },
        [&] { veved2d::ccArrayInsertObjectAtIndex(arr, nullptr, 0); },
        [&] { veved2d::ccArrayAppendObject(arr, nullptr); },
        [&] { veved2d::ccArrayRemoveObjectAtIndex(arr, 3); },
        [&] { veved2d::ccArrayFastRemoveObjectAtIndex(arr, -1); },
        [&] { veved2d::ccArraySwapObjectsAtIndexes(arr, 0, 3); },
    };
    for (const auto& call : calls) {
        EXPECT_FALSE(capturedLog(call).empty());
        EXPECT_EQ(contents(), (std::vector<veved2d::Ref*>{a, b, c}));
    }
    EXPECT_EQ(a->getReferenceCount(), 2u);
}

TEST_F(ObjectArrayTest, AppendingToAFullArrayGrowsInsteadOfOverflowing)
{
    ccArray* small = veved2d::ccArrayNew(1);
    veved2d::ccArrayAppendObject(small, a);
    // Growing here also writes a log line, which is captured to keep it out of the test output.
    capturedLog([&] { veved2d::ccArrayAppendObject(small, b); });
    EXPECT_EQ(small->num, 2);
    EXPECT_GE(small->max, 2);
    EXPECT_EQ(small->arr[1], b);
    veved2d::ccArrayFree(small);
    EXPECT_EQ(b->getReferenceCount(), 1u);
}

// Packs a small integer into a pointer so that entries can be told apart. The results are compared
// but must not be dereferenced.
void* value(intptr_t v)
{
    return reinterpret_cast<void*>(v);
}

std::vector<void*> values(const ccCArray* arr)
{
    return std::vector<void*>(arr->arr, arr->arr + arr->num);
}

// The value array grows sooner than the object array: it doubles when the new count would reach
// the capacity. The sixth insertion gives 6 of 7 and stays; the seventh would give 7 of 7, so the
// capacity becomes 14 first.
TEST(ValueArrayTest, DoublesBeforeTheInsertionThatWouldFillIt)
{
    ccCArray* arr = veved2d::ccCArrayNew(0);
    EXPECT_EQ(arr->max, 7);
    for (int i = 0; i < 6; ++i)
        veved2d::ccCArrayInsertValueAtIndex(arr, value(i + 1), arr->num);
    EXPECT_EQ(arr->num, 6);
    EXPECT_EQ(arr->max, 7);
    veved2d::ccCArrayInsertValueAtIndex(arr, value(7), arr->num);
    EXPECT_EQ(arr->num, 7);
    EXPECT_EQ(arr->max, 14);
    EXPECT_EQ(arr->arr[6], value(7));
    veved2d::ccCArrayFree(arr);
}

TEST(ValueArrayTest, InsertAndRemoveKeepOrder)
{
    ccCArray* arr = veved2d::ccCArrayNew(1);
    veved2d::ccCArrayInsertValueAtIndex(arr, value(3), 0);
    veved2d::ccCArrayInsertValueAtIndex(arr, value(1), 0);
    veved2d::ccCArrayInsertValueAtIndex(arr, value(2), 1);
    EXPECT_EQ(values(arr), (std::vector<void*>{value(1), value(2), value(3)}));
    // At least one slot stays spare after an insertion, even from a starting capacity of 1.
    EXPECT_GT(arr->max, arr->num);

    veved2d::ccCArrayRemoveValueAtIndex(arr, 0);
    EXPECT_EQ(values(arr), (std::vector<void*>{value(2), value(3)}));

    // Two entries remain, so 2 is past the end for a removal; an insertion could still use 2, and
    // so is tried with 3.
    EXPECT_FALSE(capturedLog([&] { veved2d::ccCArrayRemoveValueAtIndex(arr, 2); }).empty());
    EXPECT_FALSE(capturedLog([&] { veved2d::ccCArrayInsertValueAtIndex(arr, value(9), 3); }).empty());
    EXPECT_EQ(values(arr), (std::vector<void*>{value(2), value(3)}));
    veved2d::ccCArrayFree(arr);
}

} // namespace
} // namespace reftest
