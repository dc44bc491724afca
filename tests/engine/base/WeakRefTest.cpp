/*
 * Tests links that follow a reference-counted object without keeping it alive. A WeakRef reads as
 * null once its object is gone, and a WeakWatch also runs a callback at that moment. The tests
 * create objects with new, attach links, end the object by release or delete, and then check what
 * the links read and which callbacks ran, in what order.
 */
#include "engine/base/WeakRef.h"
#include "tests/engine/base/RefTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace reftest {
namespace {

using veved2d::Ref;
using veved2d::WeakRef;
using veved2d::WeakWatch;

TEST(WeakRefTest, ManyHoldersReadTheObjectUntilItGoesThenNull)
{
    auto* object = new TrackedRef();
    WeakRef<TrackedRef> first(object);
    WeakRef<TrackedRef> copied(first);
    WeakRef<TrackedRef> assigned;
    assigned = copied;
    WeakRef<TrackedRef> moved(std::move(copied));
    // Held by pointer so that this link can be destroyed while the others still follow the object.
    auto later = std::make_unique<WeakRef<TrackedRef>>(object);
    EXPECT_EQ(object, first.get());
    EXPECT_EQ(object, assigned.get());
    EXPECT_EQ(object, moved.get());
    EXPECT_EQ(nullptr, copied.get());
    // A holder that goes first leaves the others linked.
    later.reset();
    // The links add nothing to the count, so the single release below destroys the object.
    EXPECT_EQ(1u, object->getReferenceCount());

    object->release();
    for (const WeakRef<TrackedRef>* ref : {&first, &assigned, &moved})
        EXPECT_EQ(nullptr, ref->get());
    // What was cleared can be pointed again.
    auto* other = new TrackedRef();
    first = other;
    EXPECT_EQ(other, first.get());
    other->release();
    EXPECT_FALSE(first);
}

TEST(WeakRefTest, RepointedLinkFollowsOnlyItsNewObject)
{
    auto* a = new TrackedRef();
    auto* b = new TrackedRef();
    WeakRef<TrackedRef> ref(a);
    WeakRef<TrackedRef> other(a);
    // Repointing has to detach the link from a; otherwise releasing a would clear a link that now
    // belongs to b.
    ref = b;
    a->release();
    EXPECT_EQ(b, ref.get());
    EXPECT_EQ(nullptr, other.get());
    ref = nullptr;
    b->release();
    EXPECT_EQ(nullptr, ref.get());
    ref.reset();
}

// A holder that owns a watch of the object and is dropped by the watch's
// own callback, with a second watch that the first one cancels.
class Holder : public Ref {
public:
    Holder(Ref* watched, std::vector<std::string>* seen)
        : _seen(seen)
    {
        // This watch is registered before _other, so it runs first and can still cancel it.
        _watch.watch(watched, [this](Ref*) {
            _seen->push_back("holder told");
            _other.reset();
            // Drops the holder's only reference, which destroys it together with the watch whose
            // callback is running. Nothing after this may touch a member.
            release();
        });
        _other.watch(watched, [this](Ref*) { _seen->push_back("cancelled watch ran"); });
    }
    ~Holder() override { _seen->push_back("holder gone"); }

private:
    std::vector<std::string>* _seen;
    WeakWatch _watch;
    WeakWatch _other;
};

// Callbacks run in the order the watches were made. "holder gone" comes directly after "holder
// told" because the holder is destroyed inside its own callback, and the watch registered after it
// must still be reached.
TEST(WeakRefTest, WatchesRunOnceInOrderAndMayDropThemselvesOrOthers)
{
    std::vector<std::string> seen;
    auto* object = new TrackedRef();
    WeakWatch before(object, [&](Ref* gone) {
        EXPECT_EQ(object, gone);
        seen.push_back("before");
    });
    // The pointer is not kept, since the holder releases itself when the object goes.
    new Holder(object, &seen);
    WeakWatch after(object, [&](Ref* gone) {
        // Links made now to the object going away read as null.
        WeakRef<Ref> late(gone);
        seen.push_back(late ? "late link kept" : "after");
    });
    WeakWatch dropped(object, [&](Ref*) { seen.push_back("dropped ran"); });
    dropped.reset();
    object->release();
    EXPECT_EQ((std::vector<std::string>{"before", "holder told", "holder gone", "after"}), seen);
    EXPECT_EQ(nullptr, before.get());
}

TEST(WeakRefTest, ObjectDeletedDirectlyClearsItsLinksToo)
{
    DeathLog deaths;
    auto* object = new TrackedRef(&deaths, "direct");
    WeakRef<TrackedRef> ref(object);
    bool told = false;
    WeakWatch watch(object, [&](Ref*) { told = true; });
    // Deleting skips release, so clearing links and running watches must be tied to the object's
    // destruction, not to the count reaching zero.
    delete object;
    EXPECT_TRUE(deaths.died("direct"));
    EXPECT_TRUE(told);
    EXPECT_EQ(nullptr, ref.get());
}

} // namespace
} // namespace reftest
