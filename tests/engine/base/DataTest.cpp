/*
 * Checks who owns the bytes of a Data buffer as they come and go. copy and copy construction give
 * the target a block of its own, fastSet adopts a malloc'd block, moves pass the block on, and
 * takeBuffer hands it to the caller, who must free it.
 */
#include "engine/base/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using veved2d::Data;

namespace {

// The block has no terminating zero, and comes from malloc because fastSet gives it to a Data and
// takeBuffer's callers release it with std::free.
unsigned char* mallocBytes(const char* text)
{
    size_t n = std::strlen(text);
    auto* p = static_cast<unsigned char*>(std::malloc(n));
    std::memcpy(p, text, n);
    return p;
}

} // namespace

TEST(Data, EmptyBuffers)
{
    Data d;
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(d.getSize(), 0);
    EXPECT_TRUE(Data::Null.isNull());
    Data copy(d);
    EXPECT_EQ(copy.getBytes(), nullptr);
}

TEST(Data, CopyRules)
{
    Data d;
    const unsigned char src[] = {1, 2, 3, 4};
    EXPECT_EQ(d.copy(src, 4), 4);
    EXPECT_NE(d.getBytes(), src);
    EXPECT_EQ(std::memcmp(d.getBytes(), src, 4), 0);

    unsigned char* held = d.getBytes();
    // A size of zero or less copies nothing and leaves the held block as it was.
    EXPECT_EQ(d.copy(src, 0), 0);
    EXPECT_EQ(d.copy(src, -3), 0);
    EXPECT_EQ(d.getBytes(), held);
    EXPECT_EQ(d.getSize(), 4);

    // The source is the buffer's own block: it is shortened in place from 4 bytes to 2.
    EXPECT_EQ(d.copy(held, 2), 2);
    EXPECT_EQ(d.getBytes(), held);
    EXPECT_EQ(d.getSize(), 2);

    Data other(d);
    EXPECT_NE(other.getBytes(), d.getBytes());
    EXPECT_EQ(other.getSize(), 2);
    auto& sameData = other;
    other = sameData;
    EXPECT_EQ(other.getSize(), 2);

    // Assigning an empty buffer (null, or a block of size 0) empties the
    // target; copy() itself keeps the bytes.
    Data zeroSized;
    zeroSized.fastSet(static_cast<unsigned char*>(std::malloc(1)), 0);
    // The cast gives both entries the type const Data*, without which the list's element type
    // can't be deduced.
    for (const Data* empty : {&Data::Null, static_cast<const Data*>(&zeroSized)}) {
        Data target(d);
        target = *empty;
        EXPECT_TRUE(target.isNull());
        EXPECT_EQ(target.getBytes(), nullptr);
        EXPECT_EQ(target.getSize(), 0);
    }
}

TEST(Data, MoveAndTake)
{
    Data a;
    a.fastSet(mallocBytes("hello"), 5);
    unsigned char* block = a.getBytes();

    Data b(std::move(a));
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(a.getBytes(), nullptr);
    EXPECT_EQ(b.getBytes(), block);

    Data c;
    c.copy(reinterpret_cast<const unsigned char*>("xy"), 2);
    c = std::move(b);
    EXPECT_EQ(c.getBytes(), block);
    EXPECT_EQ(c.getSize(), 5);

    ssize_t size = 0;
    unsigned char* taken = c.takeBuffer(&size);
    EXPECT_EQ(taken, block);
    EXPECT_EQ(size, 5);
    EXPECT_TRUE(c.isNull());
    std::free(taken);

    Data d;
    d.fastSet(mallocBytes("abc"), 3);
    unsigned char* t2 = d.takeBuffer();
    EXPECT_TRUE(d.isNull());
    std::free(t2);
}

TEST(Data, NonNullPointerWithZeroSizeIsNullButFreed)
{
    Data d;
    d.fastSet(mallocBytes("zz"), 0);
    // isNull goes by the size too, not by the pointer alone.
    EXPECT_TRUE(d.isNull());
    EXPECT_NE(d.getBytes(), nullptr);
    // Destruction frees the block (checked under a leak checker).
}
