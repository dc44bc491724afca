/*
 * Checks which listeners a notification post reaches, in what order and with which sender.
 * Listeners append each call to a log shared by the test, and the tests compare that log with the
 * expected pairs after posting. The centre is a singleton, so the fixture destroys it after each
 * test to keep registrations from carrying over. Later tests change registrations, destroy the
 * centre during a post, or let targets and senders die while still registered.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/deprecated/__NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace notification_test {

using veved2d::__NotificationCenter;
using veved2d::Ref;

// Calls seen by all listeners of a test: (listener name, sender).
using CallLog = std::vector<std::pair<std::string, Ref*>>;

class Listener : public Ref {
public:
    // The log is borrowed and must outlive the listener.
    Listener(CallLog* log, std::string name)
        : _log(log)
        , _name(std::move(name))
    {
    }

    void onNotice(Ref* sender)
    {
        // Logged before the hook runs, so the call is on record whatever the hook does to the
        // centre.
        _log->emplace_back(_name, sender);
        if (whenCalled)
            whenCalled();
    }

    // Optional hook that lets a test act on the centre from inside a post.
    std::function<void()> whenCalled;

private:
    CallLog* _log;
    std::string _name;
};

class Sender : public Ref {};

class NotificationCentre : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The instance may already be gone here, since one test destroys it from a callback.
        __NotificationCenter::destroyInstance();
        // The casts give the list a single element type, which the loop needs. Each release drops
        // the reference from construction.
        for (Ref* object : {static_cast<Ref*>(a), static_cast<Ref*>(b), static_cast<Ref*>(c),
                            static_cast<Ref*>(s1), static_cast<Ref*>(s2)})
            object->release();
    }

    void listen(Listener* target, const std::string& name, Ref* sender = nullptr)
    {
        // The cast turns a Listener member into one callable on any Ref, so the target must really
        // be a Listener. A null sender means no filter.
        center()->addObserver(target, static_cast<veved2d::SEL_CallFuncO>(&Listener::onNotice), name, sender);
    }

    static __NotificationCenter* center() { return __NotificationCenter::getInstance(); }

    CallLog calls;
    Listener* a = new Listener(&calls, "a");
    Listener* b = new Listener(&calls, "b");
    Listener* c = new Listener(&calls, "c");
    Sender* s1 = new Sender();
    Sender* s2 = new Sender();
    veved2d::AutoreleasePool pool{"notification test"};
};

TEST_F(NotificationCentre, SenderMatchingOfPosts)
{
    listen(a, "n");
    listen(b, "n", s1);
    listen(b, "n", s1); // registered once
    listen(c, "other");

    struct Case {
        Ref* postedSender;
        CallLog expected;
    };
    const Case cases[] = {
        // A post without a sender reaches every observer of the name; the one
        // registered with a sender gets its own.
        {nullptr, {{"a", nullptr}, {"b", s1}}},
        {s1, {{"a", s1}, {"b", s1}}},
        {s2, {{"a", s2}}},
    };
    // Within this loop, c is the case and hides the listener of the same name.
    for (const Case& c : cases) {
        calls.clear();
        center()->postNotification("n", c.postedSender);
        EXPECT_EQ(c.expected, calls);
    }
    calls.clear();
    center()->postNotification("N");
    EXPECT_TRUE(calls.empty()) << "names match case-sensitively";
}

TEST_F(NotificationCentre, RemovingObservers)
{
    listen(b, "n", s1);
    listen(b, "n", s2);
    listen(a, "n");
    listen(a, "m");

    // Observers are searched in registration order, so the entry for s1 goes and the one for s2
    // stays.
    center()->removeObserver(b, "n");
    center()->postNotification("n");
    EXPECT_EQ((CallLog{{"b", s2}, {"a", nullptr}}), calls) << "only the first match goes";

    // The return value counts registrations under all names, here "n" and "m". A second call finds
    // none left.
    EXPECT_EQ(2, center()->removeAllObservers(a));
    EXPECT_EQ(0, center()->removeAllObservers(a));
    calls.clear();
    center()->postNotification("m");
    EXPECT_TRUE(calls.empty());
}

TEST_F(NotificationCentre, ScriptObserversAreFoundByNameButNeverPosted)
{
    // 0 is the answer when no script handler is found.
    EXPECT_EQ(0, center()->getObserverHandlerByName(""));
    center()->registerScriptObserver(a, 5, "scripted");
    center()->registerScriptObserver(a, 6, "scripted"); // same target and name: ignored
    center()->registerScriptObserver(b, 7, "scripted");
    EXPECT_EQ(5, center()->getObserverHandlerByName("scripted"));
    center()->postNotification("scripted");
    EXPECT_TRUE(calls.empty());

    center()->unregisterScriptObserver(a, "scripted");
    // Handler 7 now comes first, which also shows that the ignored 6 was not kept for a.
    EXPECT_EQ(7, center()->getObserverHandlerByName("scripted"));

    listen(c, "mixed");
    center()->registerScriptObserver(b, 9, "mixed");
    EXPECT_EQ(0, center()->getObserverHandlerByName("mixed")) << "the first observer of the name is not a script's";
    EXPECT_EQ(0, center()->getObserverHandlerByName("none"));
}

TEST_F(NotificationCentre, ChangesDuringAPostKeepItSafe)
{
    listen(a, "n");
    listen(b, "n");
    // a's call removes b (which may be gone by now) and adds c.
    a->whenCalled = [this] {
        center()->removeAllObservers(b);
        listen(c, "n");
    };
    center()->postNotification("n");
    // b was registered when the post began but is skipped, because its removal takes effect at
    // once.
    EXPECT_EQ((CallLog{{"a", nullptr}}), calls);

    a->whenCalled = nullptr;
    calls.clear();
    center()->postNotification("n");
    EXPECT_EQ((CallLog{{"a", nullptr}, {"c", nullptr}}), calls)
        << "an observer added during a post counts from the next";

    // A callback may even tear the centre down.
    c->whenCalled = [] { __NotificationCenter::destroyInstance(); };
    calls.clear();
    center()->postNotification("n");
    // c is logged although its own callback destroyed the centre, and the post still returns
    // normally.
    EXPECT_EQ((CallLog{{"a", nullptr}, {"c", nullptr}}), calls);
}

// Removes its observers as it goes, as the interface asks of a target.
class TidyListener : public Listener {
public:
    using Listener::Listener;
    // Runs while the object is being destroyed, so the centre has to match the target by its
    // address even then.
    ~TidyListener() override { removed = __NotificationCenter::getInstance()->removeAllObservers(this); }

    // Static because it is read after the listener has died. The starting value of -1 differs from
    // a removal count of 0, so a destructor that did not run would show.
    static int removed;
};
int TidyListener::removed = -1;

TEST_F(NotificationCentre, TargetsAndSendersThatWentAreSkippedAndStillMatch)
{
    // A target released without removing its observer is not called, nor
    // is a sender that went handed on; one that removes its observers from
    // its destructor still finds them.
    auto* careless = new Listener(&calls, "careless");
    auto* tidy = new TidyListener(&calls, "tidy");
    auto* goneSender = new Sender();
    listen(careless, "n");
    listen(tidy, "n");
    listen(tidy, "m");
    listen(a, "n", goneSender);
    // The centre takes no reference to targets or senders, so these releases destroy both objects
    // while their registrations remain.
    careless->release();
    goneSender->release();
    center()->postNotification("n");
    // Although a was registered with a sender, it receives null, since that sender is gone.
    EXPECT_EQ((CallLog{{"tidy", nullptr}, {"a", nullptr}}), calls);
    calls.clear();
    center()->postNotification("n", s1);
    // s1 was alive before the lost sender was created, so it cannot share its address and a's
    // filter rejects it.
    EXPECT_EQ((CallLog{{"tidy", s1}}), calls) << "an observer keeps its sender's filter after the sender went";

    tidy->release();
    // Both registrations, "n" and "m", were still found from the destructor.
    EXPECT_EQ(2, TidyListener::removed);
    calls.clear();
    center()->postNotification("m");
    EXPECT_TRUE(calls.empty());
}

} // namespace notification_test
