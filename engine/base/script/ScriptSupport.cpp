/*
 * Passes engine events to the one installed script engine and ties script handler ids to the
 * lifetime of engine objects. The registry packs an event into structs on its stack and returns
 * once the engine has handled it; the node event senders differ in how they treat the
 * called-from-script flag and the result. A handler entry looks the engine up through the registry
 * when it is destroyed, so it keeps no engine pointer that could go stale.
 */
#include "engine/base/script/ScriptSupport.h"

#include "engine/base/Scheduler.h"

namespace veved2d {

namespace {

ScriptEngineRegistry* s_scriptEngineRegistry = nullptr;
int s_lastScriptHandlerEntryId = 0;

} // namespace

ScriptEngineRegistry* ScriptEngineRegistry::getInstance()
{
    if (!s_scriptEngineRegistry)
        s_scriptEngineRegistry = new ScriptEngineRegistry();
    return s_scriptEngineRegistry;
}

void ScriptEngineRegistry::destroyInstance()
{
    if (!s_scriptEngineRegistry)
        return;
    // Objects dying with the engine still reach this registry.
    s_scriptEngineRegistry->removeScriptEngine();
    delete s_scriptEngineRegistry;
    s_scriptEngineRegistry = nullptr;
}

ScriptEngineRegistry::~ScriptEngineRegistry()
{
    removeScriptEngine();
}

void ScriptEngineRegistry::setScriptEngine(ScriptEngineProtocol* engine)
{
    // Installing the same engine again must not delete it. Null is accepted and just uninstalls.
    if (_scriptEngine == engine)
        return;
    removeScriptEngine();
    _scriptEngine = engine;
}

void ScriptEngineRegistry::removeScriptEngine()
{
    // Uninstall before deleting: objects destroyed by the engine's destructor
    // must not call back into it.
    ScriptEngineProtocol* engine = _scriptEngine;
    _scriptEngine = nullptr;
    delete engine;
}

bool ScriptEngineRegistry::sendAssertToScript(const char* message)
{
    return _scriptEngine ? _scriptEngine->raiseAssert(message) : false;
}

void ScriptEngineRegistry::sendActionEventToScriptObject(Action* action, int eventType, void* param)
{
    if (!_scriptEngine)
        return;
    ActionEventScriptData data{action, &eventType, param};
    ScriptEvent event(kScriptActionEvent, &data);
    _scriptEngine->sendScriptEvent(&event);
}

// Uses the engine without a check, so a caller has to test it for null first.
int ScriptEngineRegistry::sendNodeEvent(Node* node, int action)
{
    NodeEventScriptData data{node, &action};
    ScriptEvent event(kScriptNodeEvent, &data);
    return _scriptEngine->sendScriptEvent(&event);
}

bool ScriptEngineRegistry::sendNodeEventToScriptObject(Node* node, int action)
{
    if (!_scriptEngine)
        return false;
    if (_scriptEngine->isCalledFromScript()) {
        // The flag holds back one event: the first call clears it and returns false, and the next
        // is sent unless the flag was set again.
        _scriptEngine->setCalledFromScript(false);
        return false;
    }
    return sendNodeEvent(node, action) != 0;
}

bool ScriptEngineRegistry::sendNodeEventToScriptObjectExtended(Node* node, int action)
{
    if (!_scriptEngine || _scriptEngine->isCalledFromScript())
        return false;
    return sendNodeEvent(node, action) != 0;
}

int ScriptEngineRegistry::sendNodeEventToLua(Node* node, int action)
{
    if (!_scriptEngine)
        return 0;
    return sendNodeEvent(node, action);
}

ScriptHandlerEntry* ScriptHandlerEntry::create(int handler)
{
    auto* entry = new ScriptHandlerEntry(handler);
    entry->autorelease();
    return entry;
}

ScriptHandlerEntry::ScriptHandlerEntry(int handler)
    : _handler(handler)
    , _entryId(++s_lastScriptHandlerEntryId)
{
}

ScriptHandlerEntry::~ScriptHandlerEntry()
{
    // Handler 0 is never released. An entry that outlives destroyInstance gets a new, empty
    // registry here and has no engine to tell.
    if (_handler != 0) {
        ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
        if (engine)
            engine->releaseScriptHandler(_handler);
        _handler = 0;
    }
}

SchedulerScriptHandlerEntry* SchedulerScriptHandlerEntry::create(int handler, float interval, bool paused)
{
    auto* entry = new SchedulerScriptHandlerEntry(handler, interval, paused);
    entry->autorelease();
    return entry;
}

SchedulerScriptHandlerEntry::SchedulerScriptHandlerEntry(int handler, float interval, bool paused)
    : ScriptHandlerEntry(handler)
    , _paused(paused)
    , _markedForDeletion(false)
{
    // The base class holds the same id and releases it in its own destructor, which runs after
    // _timer has been destroyed.
    _timer.adopt(new TimerScriptHandler());
    _timer->initWithScriptHandler(handler, interval);
}

// Defaulted here, where TimerScriptHandler is a complete type; the header only declares it.
SchedulerScriptHandlerEntry::~SchedulerScriptHandlerEntry() = default;

} // namespace veved2d
