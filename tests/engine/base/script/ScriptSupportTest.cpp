/*
 * Checks how the script registry owns its engine and passes events on to it. A recording engine
 * notes what reaches it in a record that outlives the engine, so a test can look at the record
 * after the engine has been deleted. The tests cover replacing and removing the engine, sending
 * with none installed, the called-from-script flag, and handler entries that release their script
 * handler when they die.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/script/ScriptSupport.h"
#include "tests/engine/base/RefTestSupport.h"

#include <gtest/gtest.h>

namespace reftest {
namespace {

using veved2d::ScriptEngineRegistry;
using veved2d::ScriptHandlerEntry;

class ScriptRegistryTest : public ScriptEngineFixture {
protected:
    ScriptEngineRegistry* registry() { return ScriptEngineRegistry::getInstance(); }

    // The address of an int passes for a node. It works because these paths just hand the pointer
    // on and compare it; any code that dereferenced it would break the tests.
    veved2d::Node* node = reinterpret_cast<veved2d::Node*>(&nodeStandIn);
    int nodeStandIn = 0;
};

TEST_F(ScriptRegistryTest, SettingADifferentEngineDeletesTheInstalledOne)
{
    ScriptEngineRecord second;
    RecordingScriptEngine* first = install();
    // Setting the engine that is already installed must not delete it, or the registry would be
    // left with a dangling pointer.
    registry()->setScriptEngine(first);
    EXPECT_EQ(record.destroyed, 0);

    // Writes to its own record, so the two destructions can be told apart.
    auto* replacement = new RecordingScriptEngine(&second);
    registry()->setScriptEngine(replacement);
    EXPECT_EQ(record.destroyed, 1);
    // The registry must have let go of the engine before deleting it, so that code run by the
    // destructor does not find a half-destroyed engine there.
    EXPECT_FALSE(record.installedWhileDestroyed);
    EXPECT_EQ(registry()->getScriptEngine(), replacement);

    registry()->removeScriptEngine();
    EXPECT_EQ(second.destroyed, 1);
    EXPECT_FALSE(second.installedWhileDestroyed);
    EXPECT_EQ(registry()->getScriptEngine(), nullptr);
}

TEST_F(ScriptRegistryTest, DestroyInstanceDeletesTheEngineAndTheRegistry)
{
    install();
    ScriptEngineRegistry::destroyInstance();
    EXPECT_EQ(record.destroyed, 1);
    // This getInstance builds a fresh registry, which starts without an engine.
    EXPECT_EQ(registry()->getScriptEngine(), nullptr);
}

TEST_F(ScriptRegistryTest, NothingIsSentWithoutAnEngine)
{
    EXPECT_FALSE(registry()->sendAssertToScript("x"));
    EXPECT_FALSE(registry()->sendNodeEventToScriptObject(node, veved2d::kNodeOnEnter));
    EXPECT_FALSE(registry()->sendNodeEventToScriptObjectExtended(node, veved2d::kNodeOnEnter));
    EXPECT_EQ(registry()->sendNodeEventToLua(node, veved2d::kNodeOnEnter), 0);
    // Returns nothing to check; the call just has to get by without an engine and with null
    // arguments.
    registry()->sendActionEventToScriptObject(nullptr, 0, nullptr);
}

TEST_F(ScriptRegistryTest, NodeEventsHonourTheCalledFromScriptFlag)
{
    // One row sets the flag and the engine's answer, then gives the result, the number of events
    // that arrive and the flag left afterwards.
    struct Case {
        const char* name;
        bool fromScript;
        int engineResult;
        int expectedResult;
        size_t expectedEvents;
        bool flagAfter;
        std::function<int(ScriptEngineRegistry*, veved2d::Node*)> send;
    };
    auto toObject = [](ScriptEngineRegistry* r, veved2d::Node* n) {
        return static_cast<int>(r->sendNodeEventToScriptObject(n, veved2d::kNodeOnExit));
    };
    auto extended = [](ScriptEngineRegistry* r, veved2d::Node* n) {
        return static_cast<int>(r->sendNodeEventToScriptObjectExtended(n, veved2d::kNodeOnExit));
    };
    auto toLua = [](ScriptEngineRegistry* r, veved2d::Node* n) {
        return r->sendNodeEventToLua(n, veved2d::kNodeOnExit);
    };
    // With the flag set, both object senders return 0 and send nothing, but the plain one clears
    // the flag and the extended one leaves it. The Lua sender ignores the flag. An engine answer
    // of 5 comes back as 1 through the bool-returning extended sender and as 5 through the Lua
    // one.
    const Case cases[] = {
        {"object, from script", true, 1, 0, 0, false, toObject},
        {"object", false, 1, 1, 1, false, toObject},
        {"object, engine gives 0", false, 0, 0, 1, false, toObject},
        {"extended, from script", true, 1, 0, 0, true, extended},
        {"extended", false, 5, 1, 1, false, extended},
        {"lua, from script", true, 5, 5, 1, true, toLua},
        {"lua, engine gives 0", false, 0, 0, 1, false, toLua},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so the event count covers that row alone.
        record = ScriptEngineRecord();
        RecordingScriptEngine* engine = install();
        engine->calledFromScript = c.fromScript;
        engine->eventResult = c.engineResult;

        EXPECT_EQ(c.send(registry(), node), c.expectedResult);
        EXPECT_EQ(engine->calledFromScript, c.flagAfter);
        ASSERT_EQ(record.events.size(), c.expectedEvents);
        if (c.expectedEvents) {
            EXPECT_EQ(record.events[0].type, veved2d::kScriptNodeEvent);
            EXPECT_EQ(record.events[0].subject, node);
            EXPECT_EQ(record.events[0].code, veved2d::kNodeOnExit);
        }
        registry()->removeScriptEngine();
    }
}

TEST_F(ScriptRegistryTest, ActionEventsAndAssertsReachTheEngine)
{
    RecordingScriptEngine* engine = install();
    int param = 0;
    auto* action = reinterpret_cast<veved2d::Action*>(&nodeStandIn);
    registry()->sendActionEventToScriptObject(action, 3, &param);
    ASSERT_EQ(record.events.size(), 1u);
    EXPECT_EQ(record.events[0].type, veved2d::kScriptActionEvent);
    EXPECT_EQ(record.events[0].subject, action);
    EXPECT_EQ(record.events[0].code, 3);
    EXPECT_EQ(record.events[0].param, &param);

    EXPECT_TRUE(registry()->sendAssertToScript("broken"));
    // The registry returns the engine's own answer, so the same call now gives false although the
    // message was delivered.
    engine->assertResult = false;
    EXPECT_FALSE(registry()->sendAssertToScript("again"));
    EXPECT_EQ(record.asserts, (std::vector<std::string>{"broken", "again"}));
}

TEST_F(ScriptRegistryTest, HandlerEntriesCountTheirOwnIdsAndReleaseTheirHandler)
{
    install();
    // Declared before the entries are created so that it collects them; clearing it further down
    // drops their last reference.
    veved2d::AutoreleasePool pool;
    ScriptHandlerEntry* first = ScriptHandlerEntry::create(7);
    // Another ref-counted object created between two entries. If entry ids came from a counter
    // shared with such objects, the second id would be off by one.
    auto* unrelated = new TrackedRef();
    ScriptHandlerEntry* second = ScriptHandlerEntry::create(0);
    ScriptHandlerEntry* third = ScriptHandlerEntry::create(9);
    EXPECT_EQ(second->getEntryId(), first->getEntryId() + 1);
    EXPECT_EQ(third->getEntryId(), first->getEntryId() + 2);
    EXPECT_EQ(first->getHandler(), 7);
    unrelated->release();

    pool.clear();
    // The entry with handler 0 died as well but released nothing: 0 counts as no handler. The
    // other two are released in creation order.
    EXPECT_EQ(record.releasedHandlers, (std::vector<int>{7, 9}));
}

} // namespace
} // namespace reftest
