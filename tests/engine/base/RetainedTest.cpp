#include "engine/base/Retained.h"

#include "RefTestSupport.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

using reftest::DeathLog;
using reftest::TrackedRef;
using veved2d::Retained;

static_assert(sizeof(Retained<TrackedRef>) == sizeof(TrackedRef*), "one pointer");
static_assert(!std::is_convertible<Retained<TrackedRef>, TrackedRef*>::value,
              "a plain copy is made with get()");

TEST(RetainedTest, HoldsOneReferenceUntilReplacedResetOrDestroyed)
{
    DeathLog deaths;
    auto* a = new TrackedRef(&deaths, "a");
    auto* b = new TrackedRef(&deaths, "b");
    {
        Retained<TrackedRef> slot(a);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        slot = a; // the same object: no change
        EXPECT_EQ(a->getReferenceCount(), 2u);
        a->release();
        EXPECT_EQ(slot.get(), a);

        Retained<TrackedRef> copy(slot);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        Retained<TrackedRef> moved(std::move(copy));
        EXPECT_EQ(copy, nullptr);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        moved.reset();
        EXPECT_EQ(a->getReferenceCount(), 1u);

        slot = b; // the last reference to a goes
        EXPECT_TRUE(deaths.died("a"));
        EXPECT_EQ(b->getReferenceCount(), 2u);
        b->release();
        EXPECT_FALSE(deaths.died("b"));

        TrackedRef* taken = slot.take();
        EXPECT_FALSE(slot);
        EXPECT_EQ(taken, b);
        slot = Retained<TrackedRef>(taken);
        taken->release();
    }
    EXPECT_TRUE(deaths.died("b"));
}

// The object going out may read the slot from its destructor: by then the
// slot holds its successor (or nothing), never the object itself.
TEST(RetainedTest, TheSlotHoldsItsNextObjectBeforeTheOldOneGoes)
{
    DeathLog deaths;
    Retained<TrackedRef> slot;
    TrackedRef* seen = nullptr;
    auto* first = new TrackedRef(&deaths, "first");
    auto* second = new TrackedRef(&deaths, "second");
    slot = first;
    first->release();
    first->onDestroy = [&] { seen = slot.get(); };
    slot = second;
    second->release();
    EXPECT_TRUE(deaths.died("first"));
    EXPECT_EQ(seen, second);

    second->onDestroy = [&] { seen = slot.get(); };
    slot = nullptr;
    EXPECT_TRUE(deaths.died("second"));
    EXPECT_EQ(seen, nullptr);

    // Put in its own slot by a move, the object stays.
    auto* third = new TrackedRef(&deaths, "third");
    slot = third;
    third->release();
    Retained<TrackedRef>& same = slot;
    slot = std::move(same);
    EXPECT_FALSE(deaths.died("third"));
    EXPECT_EQ(slot.get(), third);
}
