/*
 * Pins down reference counts, object ids, autorelease pools and the replacement of an object in a
 * slot. Most checks watch destruction: objects write their name to a DeathLog as they die, and the
 * log is compared by order or by count. The script test instead installs a recording engine and
 * looks at which calls an object's death causes.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/base/script/ScriptSupport.h"
#include "tests/engine/base/RefTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace reftest {
namespace {

using veved2d::AutoreleasePool;
using veved2d::AutoreleasePoolStack;

TEST(RefTest, NewObjectsStartWithOneReferenceAndConsecutiveIds)
{
    auto* a = new TrackedRef();
    auto* b = new TrackedRef();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    // Holds only if no other Ref is created between the two, on this or another thread.
    EXPECT_EQ(b->_ID, a->_ID + 1);
    EXPECT_EQ(a->_luaID, 0);
    EXPECT_EQ(a->_scriptObject, nullptr);
    EXPECT_FALSE(a->_rooted);
    a->release();
    b->release();
}

TEST(RefTest, ObjectsMadeOnSeveralThreadsGetDistinctIds)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 20000;
    std::vector<std::vector<TrackedRef*>> made(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. Each worker fills only its
        // own inner vector, so no lock is needed.
        workers.emplace_back([&made, t] {
            made[t].reserve(kPerThread);
            for (int i = 0; i < kPerThread; ++i)
                made[t].push_back(new TrackedRef());
        });
    }
    // Only after the joins may this thread read the vectors.
    for (auto& worker : workers)
        worker.join();
    std::set<unsigned int> ids;
    for (auto& list : made) {
        for (TrackedRef* object : list) {
            ids.insert(object->_ID);
            object->release();
        }
    }
    // The set drops duplicates, so fewer than 4 * 20000 = 80000 entries would mean that two
    // objects shared an id.
    EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads * kPerThread));
}

TEST(RefTest, CopyIsANewObjectWithItsOwnCountAndId)
{
    DeathLog deaths;
    auto* original = new TrackedRef(&deaths, "original");
    original->retain();
    // A value other than 0, so that a copy taking it over would be noticed.
    original->_luaID = 9;

    auto* copy = new TrackedRef(*original);
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    EXPECT_GT(copy->_ID, original->_ID);
    EXPECT_EQ(copy->_luaID, 0);

    *copy = *original;
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    EXPECT_EQ(copy->_luaID, 0);

    copy->release();
    // The copy took over the log pointer and the name as well, so it also reports itself as
    // "original"; counting the names is what tells the two deaths apart.
    EXPECT_EQ(deaths.names.size(), 1u);
    EXPECT_EQ(original->getReferenceCount(), 2u);
    // An object with a nonzero _luaID is reported to an installed script engine when it dies, so
    // the id is cleared before the last release.
    original->_luaID = 0;
    original->release();
    original->release();
    EXPECT_EQ(deaths.names.size(), 2u);
}

TEST(RefTest, LastReleaseDeletes)
{
    DeathLog deaths;
    auto* object = new TrackedRef(&deaths, "x");
    object->retain();
    EXPECT_EQ(object->getReferenceCount(), 2u);
    object->release();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_FALSE(deaths.died("x"));
    object->release();
    EXPECT_TRUE(deaths.died("x"));
}

class RefScriptTest : public ScriptEngineFixture {};

TEST_F(RefScriptTest, DeathIsReportedToTheEngineByKindAndLuaId)
{
    struct Case {
        int kind;
        int luaId;
        size_t objectReleases;
        size_t proxyRemovals;
    };
    // A Lua engine hears nothing of an object whose _luaID is 0, while the proxy kind gets both
    // calls even then.
    const Case cases[] = {
        {veved2d::kScriptKindLua, 0, 0, 0},
        {veved2d::kScriptKindLua, 5, 1, 0},
        {veved2d::kScriptKindNone, 5, 1, 0},
        {veved2d::kScriptKindProxy, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " luaID " << c.luaId);
        // The engines of all rounds write to the same record, so it is emptied to count one case
        // at a time.
        record = ScriptEngineRecord();
        install(c.kind);
        auto* object = new TrackedRef();
        object->_luaID = c.luaId;
        // Kept for comparison only; it must not be dereferenced once the object is released.
        veved2d::Ref* address = object;
        object->release();
        ASSERT_EQ(record.releasedObjects.size(), c.objectReleases);
        ASSERT_EQ(record.removedProxies.size(), c.proxyRemovals);
        if (c.objectReleases) {
            EXPECT_EQ(record.releasedObjects[0], address);
        }
        veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
    }
}

// Pools made inside a test are nested on the process-wide stack, so a test
// never clears what other tests left in the outer pool.
TEST(AutoreleasePoolTest, ClearReleasesInOrderOfAdditionAndKeepsRetainedObjects)
{
    AutoreleasePool pool;
    ASSERT_EQ(AutoreleasePoolStack::getInstance()->getCurrentPool(), &pool);

    // Locals are destroyed in reverse order, so deaths goes before pool. Objects that log to it
    // must therefore have died by then, which the clear below sees to.
    DeathLog deaths;
    auto* kept = new TrackedRef(&deaths, "kept");
    kept->autorelease();
    kept->retain();
    auto* twice = new TrackedRef(&deaths, "twice");
    twice->retain();
    twice->autorelease();
    (new TrackedRef(&deaths, "a"))->autorelease();
    twice->autorelease();
    (new TrackedRef(&deaths, "b"))->autorelease();

    EXPECT_TRUE(pool.contains(kept));
    EXPECT_TRUE(AutoreleasePoolStack::getInstance()->isObjectInPools(twice));
    pool.clear();

    // The pool received kept, twice, a, twice, b. Its first entry for twice lowers the count from
    // 2 to 1 and the second to 0, so twice dies after a. The count of kept goes from 2 to 1 and it
    // lives on.
    EXPECT_EQ(deaths.names, (std::vector<std::string>{"a", "twice", "b"}));
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_FALSE(pool.contains(kept));
    kept->release();
}

TEST(AutoreleasePoolTest, ObjectAutoreleasedDuringClearWaitsForTheNextClear)
{
    AutoreleasePool pool;
    DeathLog deaths;
    TrackedRef* late = nullptr;
    auto* first = new TrackedRef(&deaths, "first");
    // Runs while clear is releasing first, so late enters the pool in the middle of being cleared.
    first->onDestroy = [&] {
        late = new TrackedRef(&deaths, "late");
        late->autorelease();
    };
    first->autorelease();

    pool.clear();
    EXPECT_EQ(deaths.names, (std::vector<std::string>{"first"}));
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(pool.contains(late));

    pool.clear();
    EXPECT_EQ(deaths.names, (std::vector<std::string>{"first", "late"}));
}

TEST(AutoreleasePoolTest, NestedPoolBecomesCurrentAndReleasesEverythingWhenDestroyed)
{
    AutoreleasePoolStack* stack = AutoreleasePoolStack::getInstance();
    AutoreleasePool* outer = stack->getCurrentPool();
    DeathLog deaths;
    auto* survivor = new TrackedRef(&deaths, "survivor");
    {
        AutoreleasePool inner("inner");
        EXPECT_EQ(stack->getCurrentPool(), &inner);
        EXPECT_EQ(inner.getName(), "inner");
        auto* first = new TrackedRef(&deaths, "first");
        // Autoreleased while the pool is being destroyed: must not leak.
        first->onDestroy = [&] { (new TrackedRef(&deaths, "late"))->autorelease(); };
        first->autorelease();
        // The count is now 2 and the pool will take one away, which leaves the reference this test
        // holds.
        survivor->retain();
        survivor->autorelease();
    }
    EXPECT_EQ(stack->getCurrentPool(), outer);
    EXPECT_EQ(deaths.names, (std::vector<std::string>{"first", "late"}));
    EXPECT_EQ(survivor->getReferenceCount(), 1u);
    EXPECT_FALSE(stack->isObjectInPools(survivor));
    survivor->release();
}

TEST(AutoreleasePoolTest, DestroyingTheStackReleasesItsPoolsAndARestartGetsTheFirstPoolBack)
{
    DeathLog deaths;
    (new TrackedRef(&deaths, "pooled"))->autorelease();
    // No pointer is kept: the constructor puts the pool on the stack, and destroyInstance below
    // finds it there.
    new AutoreleasePool("top");
    (new TrackedRef(&deaths, "top"))->autorelease();

    // This reaches the outer pool too, so it also releases whatever earlier tests left in it.
    AutoreleasePoolStack::destroyInstance();
    // The pool on top is emptied before the one below it.
    EXPECT_EQ(deaths.names, (std::vector<std::string>{"top", "pooled"}));

    // getInstance builds a new stack, which already comes with a pool.
    AutoreleasePool* first = AutoreleasePoolStack::getInstance()->getCurrentPool();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), "veved2d autorelease pool");
}

} // namespace
} // namespace reftest

// An object going out of a slot may read the slot from its destructor: by
// then the slot holds its successor (or nothing), never the object itself.
namespace slots {
struct SlotReader : veved2d::Ref {
    SlotReader** slot = nullptr;
    SlotReader** seen = nullptr;
    ~SlotReader() override
    {
        // Reads the slot at the moment of death. Both pointers stay null until a test sets them,
        // and then nothing is read.
        if (slot && seen)
            *seen = *slot;
    }
};
} // namespace slots

TEST(RefTest, ASlotHoldsItsNextObjectBeforeTheOldOneGoes)
{
    using slots::SlotReader;
    SlotReader* slot = nullptr;
    SlotReader* seen = nullptr;
    auto* first = new SlotReader();
    auto* second = new SlotReader();
    veved2d::replaceRetained(slot, first);
    first->release(); // the slot holds the only reference
    first->slot = &slot;
    first->seen = &seen;
    veved2d::replaceRetained(slot, second);
    // first is gone by now and must not be touched; its destructor read the slot during
    // replaceRetained.
    EXPECT_EQ(seen, second);

    second->slot = &slot;
    second->seen = &seen;
    second->release();
    // The slot holds the last reference to second, so this deletes it. seen changes from second to
    // null because the slot is cleared before the release.
    veved2d::releaseAndClear(slot);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(slot, nullptr);
}
