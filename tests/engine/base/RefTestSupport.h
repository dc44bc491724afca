/*
 * Helpers shared by tests of reference counting and of script engine calls. Tracked objects write
 * to a DeathLog from their destructor, and a recording engine writes to a ScriptEngineRecord. Both
 * logs are reached through raw pointers, so they have to outlive whatever writes to them. The
 * fixture ensures this for the engine by removing it from the registry in TearDown, before its
 * record is destroyed.
 */
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/script/ScriptSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace reftest {

// Names of destroyed objects, in order of destruction.
struct DeathLog {
    std::vector<std::string> names;

    bool died(const std::string& name) const
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

class TrackedRef : public veved2d::Ref {
public:
    explicit TrackedRef(DeathLog* deaths = nullptr, std::string name = std::string())
        : _deaths(deaths)
        , _name(std::move(name))
    {
    }

    ~TrackedRef() override
    {
        // Runs before the name is logged, so objects destroyed by the hook appear in the log ahead
        // of this one.
        if (onDestroy)
            onDestroy();
        if (_deaths)
            _deaths->names.push_back(_name);
    }

    std::function<void()> onDestroy;

private:
    // Not owned; with null the death goes unrecorded.
    DeathLog* _deaths;
    std::string _name;
};

// What a RecordingScriptEngine saw; owned by the test so that it outlives
// the engine, which the registry deletes.
struct ScriptEngineRecord {
    struct Event {
        veved2d::ScriptEventType type;
        void* subject; // node or action
        int code;      // node action or action event code
        void* param;
    };

    // For comparing addresses only, as the objects may be gone when a test looks.
    std::vector<veved2d::Ref*> releasedObjects;
    std::vector<veved2d::Ref*> removedProxies;
    std::vector<int> releasedHandlers;
    std::vector<Event> events;
    std::vector<std::string> asserts;
    int destroyed = 0;
    bool installedWhileDestroyed = false;
};

// A script engine that records every call the engine makes on it.
class RecordingScriptEngine : public veved2d::ScriptEngineProtocol {
public:
    explicit RecordingScriptEngine(ScriptEngineRecord* record, int kind = veved2d::kScriptKindLua)
        : _record(record)
        , _kind(kind)
    {
    }

    ~RecordingScriptEngine() override
    {
        _record->destroyed++;
        // Asked from inside the destructor, which shows whether the registry let go of the engine
        // before deleting it.
        if (veved2d::ScriptEngineRegistry::getInstance()->getScriptEngine() == this)
            _record->installedWhileDestroyed = true;
    }

    int getScriptKind() override { return _kind; }
    void releaseScriptObject(veved2d::Ref* object) override { _record->releasedObjects.push_back(object); }
    void releaseScriptHandler(int handler) override { _record->releasedHandlers.push_back(handler); }
    void removeObjectProxy(veved2d::Ref* object) override { _record->removedProxies.push_back(object); }

    // These four do nothing and leave no trace in the record.
    int runString(const char*) override { return 0; }
    int runScriptFile(const char*) override { return 0; }
    int callGlobalFunction(const char*) override { return 0; }
    bool parseConfig(ConfigType, const std::string&) override { return false; }

    int sendScriptEvent(veved2d::ScriptEvent* event) override
    {
        // Event types other than the two below are stored with a null subject and code -1.
        ScriptEngineRecord::Event seen{event->type, nullptr, -1, nullptr};
        if (event->type == veved2d::kScriptNodeEvent) {
            // data is untyped, so the event type decides which struct it may be cast to.
            auto* data = static_cast<veved2d::NodeEventScriptData*>(event->data);
            seen.subject = data->node;
            // The code is reached through a pointer and copied by value, so the record does not
            // depend on the sender's memory afterwards.
            seen.code = *data->action;
        } else if (event->type == veved2d::kScriptActionEvent) {
            auto* data = static_cast<veved2d::ActionEventScriptData*>(event->data);
            seen.subject = data->action;
            seen.code = *data->eventType;
            seen.param = data->param;
        }
        _record->events.push_back(seen);
        return eventResult;
    }

    bool raiseAssert(const char* message) override
    {
        _record->asserts.push_back(message);
        return assertResult;
    }

    void setCalledFromScript(bool value) override { calledFromScript = value; }
    bool isCalledFromScript() override { return calledFromScript; }

    // Answers given to the caller; a test may change them before the call it checks.
    int eventResult = 1;
    bool assertResult = true;
    bool calledFromScript = false;

private:
    ScriptEngineRecord* _record;
    int _kind;
};

// Installs nothing itself; always leaves the registry without an engine.
class ScriptEngineFixture : public ::testing::Test {
protected:
    RecordingScriptEngine* install(int kind = veved2d::kScriptKindLua)
    {
        auto* engine = new RecordingScriptEngine(&record, kind);
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        return engine;
    }

    // Cannot be left until later: the engine's destructor writes to record, which is destroyed
    // together with the fixture.
    void TearDown() override { veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine(); }

    ScriptEngineRecord record;
};

// Runs the call and returns what it logged.
inline std::string capturedLog(const std::function<void()>& call)
{
    ::testing::internal::CaptureStdout();
    // gtest allows one stdout capture at a time, so the call must not start its own.
    call();
    return ::testing::internal::GetCapturedStdout();
}

} // namespace reftest
