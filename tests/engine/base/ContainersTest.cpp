/*
 * Checks that the Vector and Map containers hold one reference for each slot an object occupies,
 * whichever way it gets in or out. The fixture creates three counted objects and keeps one
 * reference on each, so an expected count is 1 plus the number of container slots holding that
 * object. Objects that may die are created inside a test, which gives up its own reference so that
 * the container becomes the sole owner; the death log then shows if and when they went. Misuse is
 * checked through the captured log and the unchanged contents.
 */
#include "engine/base/Map.h"
#include "engine/base/Vector.h"
#include "tests/engine/base/RefTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace reftest {
namespace {

using veved2d::Map;
using veved2d::Vector;

// Three live objects (count 1, held by the test) and their death log.
class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = new TrackedRef(&deaths, "a");
        b = new TrackedRef(&deaths, "b");
        c = new TrackedRef(&deaths, "c");
    }

    void TearDown() override
    {
        // The containers are locals of the test bodies and have let go by now, so this drops the
        // fixture's own references.
        a->release();
        b->release();
        c->release();
    }

    std::vector<TrackedRef*> contents(const Vector<TrackedRef*>& v) const
    {
        return std::vector<TrackedRef*>(v.begin(), v.end());
    }

    DeathLog deaths;
    TrackedRef* a = nullptr;
    TrackedRef* b = nullptr;
    TrackedRef* c = nullptr;
};

using VectorTest = ContainerTest;
using MapTest = ContainerTest;

TEST_F(VectorTest, EditsKeepOneReferencePerElement)
{
    {
        Vector<TrackedRef*> v;
        v.pushBack(a);
        v.pushBack(c);
        // Index 1 falls between a and c; index 3 equals the size by then, which is the append
        // position. With a in two slots its count is 1 + 2 = 3.
        v.insert(1, b);
        v.insert(3, a);
        EXPECT_EQ(contents(v), (std::vector<TrackedRef*>{a, b, c, a}));
        EXPECT_EQ(a->getReferenceCount(), 3u);
        EXPECT_EQ(v.getIndex(a), 0);
        EXPECT_EQ(v.at(2), c);
        EXPECT_EQ(v.back(), a);

        v.erase(0);
        EXPECT_EQ(contents(v), (std::vector<TrackedRef*>{b, c, a}));
        EXPECT_EQ(a->getReferenceCount(), 2u);

        // Gives c, c, a: b falls back to the test's reference, c has two slots and so 3.
        v.replace(0, c);
        EXPECT_EQ(b->getReferenceCount(), 1u);
        EXPECT_EQ(c->getReferenceCount(), 3u);

        // The iterator erase returns the position after the removed element, here a, which popBack
        // then takes off.
        auto next = v.erase(v.begin() + 1);
        EXPECT_EQ(*next, a);
        v.popBack();
        EXPECT_EQ(contents(v), (std::vector<TrackedRef*>{c}));
        EXPECT_EQ(a->getReferenceCount(), 1u);

        v.pushBack(b);
        v.pushBack(b);
        // With true both copies of b go, not just the first; its count drops from 3 to 1.
        v.eraseObject(b, true);
        EXPECT_FALSE(v.contains(b));
        EXPECT_EQ(v.getIndex(b), -1);
        EXPECT_EQ(v.find(b), v.end());
        EXPECT_EQ(b->getReferenceCount(), 1u);
    }
    // Destruction released the last element.
    EXPECT_EQ(c->getReferenceCount(), 1u);
    EXPECT_TRUE(deaths.names.empty());
}

TEST_F(VectorTest, ReplacingTheOnlyReferenceWithItselfKeepsTheObject)
{
    auto* only = new TrackedRef(&deaths, "only");
    Vector<TrackedRef*> v;
    v.pushBack(only);
    // The vector is now the sole owner. replace has to retain the incoming object before it
    // releases the outgoing one, or replacing it with itself would destroy it.
    only->release();
    v.replace(0, only);
    EXPECT_FALSE(deaths.died("only"));
    EXPECT_EQ(only->getReferenceCount(), 1u);
    v.clear();
    EXPECT_TRUE(deaths.died("only"));
}

TEST_F(VectorTest, ClearReleasesInOrderAndKeepsCapacity)
{
    auto* x = new TrackedRef(&deaths, "x");
    auto* y = new TrackedRef(&deaths, "y");
    Vector<TrackedRef*> v(8);
    v.pushBack(x);
    v.pushBack(y);
    x->release();
    y->release();
    const ssize_t capacity = v.capacity();
    v.clear();
    EXPECT_EQ(deaths.names, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.capacity(), capacity);
    EXPECT_GE(capacity, 8);
}

TEST_F(VectorTest, CopiesAndMovesShareElementsByReference)
{
    auto* original = new Vector<TrackedRef*>();
    original->pushBack(a);
    original->pushBack(b);
    Vector<TrackedRef*> copy(*original);
    EXPECT_EQ(a->getReferenceCount(), 3u);
    delete original;
    EXPECT_EQ(contents(copy), (std::vector<TrackedRef*>{a, b}));
    EXPECT_EQ(a->getReferenceCount(), 2u);

    Vector<TrackedRef*> assigned;
    assigned.pushBack(c);
    assigned = copy;
    EXPECT_EQ(c->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 3u);
    auto& sameVector = assigned;
    assigned = sameVector;
    EXPECT_EQ(b->getReferenceCount(), 3u);

    // A move hands the references over, so the count stays at 3 and the source ends up empty.
    Vector<TrackedRef*> moved(std::move(assigned));
    EXPECT_EQ(b->getReferenceCount(), 3u);
    EXPECT_TRUE(assigned.empty());

    // Appending a vector to itself must add just the elements it had at the start, although it
    // grows meanwhile.
    copy.pushBack(copy);
    EXPECT_EQ(contents(copy), (std::vector<TrackedRef*>{a, b, a, b}));
}

TEST_F(VectorTest, BrokenPreconditionsAreLoggedAndChangeNothing)
{
    Vector<TrackedRef*> v;
    v.pushBack(a);
    struct Case {
        const char* message;
        std::function<void()> call;
    };
    // v has one element. insert takes indices 0 to 1, so 2 is the first one refused; replace and
    // erase need an existing element, so 1 is already too high.
    const Case cases[] = {
        {"The object should not be nullptr", [&] { v.pushBack(nullptr); }},
        {"The object should not be nullptr", [&] { v.insert(0, nullptr); }},
        {"The object should not be nullptr", [&] { v.replace(0, nullptr); }},
        {"Invalid index!", [&] { v.insert(2, b); }},
        {"Invalid index!", [&] { v.insert(-1, b); }},
        {"Invalid index!", [&] { v.replace(1, b); }},
        {"Invalid index!", [&] { v.erase(1); }},
        {"Invalid index!", [&] { EXPECT_EQ(v.at(5), nullptr); }},
        {"Invalid position!", [&] { v.erase(v.end()); }},
    };
    for (const Case& c : cases) {
        EXPECT_NE(capturedLog(c.call).find(c.message), std::string::npos) << c.message;
        EXPECT_EQ(contents(v), (std::vector<TrackedRef*>{a}));
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_EQ(b->getReferenceCount(), 1u);
    }
}

TEST(MapKeyHashTest, StringKeysUseFnv1a32)
{
    veved2d::MapKeyHash<std::string> hash;
    EXPECT_EQ(hash(""), 0x811c9dc5u);
    // FNV-1a xors each byte in before it multiplies; the other order would give different values
    // for "a" and "foobar".
    EXPECT_EQ(hash("a"), 0xe40c292cu);
    EXPECT_EQ(hash("foobar"), 0xbf9cf968u);
}

TEST_F(MapTest, InsertRetainsAndReplacesTheValueUnderAKey)
{
    Map<std::string, TrackedRef*> m;
    m.insert("k", a);
    m.insert("k", a);
    EXPECT_EQ(a->getReferenceCount(), 2u);

    m.insert("k", b);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 2u);
    m.insert("other", b);
    EXPECT_EQ(m.size(), 2);
    EXPECT_EQ(m.at("k"), b);
    EXPECT_EQ(m.at("missing"), nullptr);
    EXPECT_EQ(m.find("missing"), m.end());
    auto keys = m.keys(b);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"k", "other"}));

    EXPECT_EQ(m.erase("missing"), 0u);
    EXPECT_EQ(m.erase("k"), 1u);
    EXPECT_EQ(b->getReferenceCount(), 2u);
    m.erase(m.find("other"));
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_TRUE(m.empty());
}

TEST_F(MapTest, ReinsertingTheOnlyReferenceKeepsTheObject)
{
    auto* only = new TrackedRef(&deaths, "only");
    Map<int, TrackedRef*> m;
    m.insert(1, only);
    // As with the vector, the map alone holds the object now, so insert must not release the old
    // value before it retains the new one.
    only->release();
    m.insert(1, only);
    EXPECT_FALSE(deaths.died("only"));
    EXPECT_EQ(only->getReferenceCount(), 1u);
}

TEST_F(MapTest, CopiesRetainAndClearAndDestructionRelease)
{
    auto* original = new Map<std::string, TrackedRef*>();
    original->insert("a", a);
    original->insert("b", b);
    Map<std::string, TrackedRef*> copy(*original);
    EXPECT_EQ(a->getReferenceCount(), 3u);
    delete original;
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_EQ(copy.at("b"), b);

    Map<std::string, TrackedRef*> assigned;
    assigned.insert("c", c);
    assigned = copy;
    EXPECT_EQ(c->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 3u);

    // copy and assigned have separate storage: clearing one gives back its references and leaves
    // both keys in the other.
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(b->getReferenceCount(), 2u);
    EXPECT_EQ(assigned.keys().size(), 2u);
}

TEST_F(MapTest, BrokenPreconditionsAreLoggedAndChangeNothing)
{
    Map<std::string, TrackedRef*> m;
    m.insert("a", a);
    // The key exists, so a null that slipped through would replace a and drop its count to 1.
    EXPECT_NE(capturedLog([&] { m.insert("a", nullptr); }).find("The object should not be nullptr"),
              std::string::npos);
    EXPECT_NE(capturedLog([&] { m.erase(m.end()); }).find("Invalid position!"), std::string::npos);
    EXPECT_EQ(m.at("a"), a);
    EXPECT_EQ(a->getReferenceCount(), 2u);
}

} // namespace
} // namespace reftest
