#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"

#include <cstring>
#include <string>
#include <vector>

namespace veved2d {

class Action;
class Event;
class Node;
class Touch;
struct Acceleration;
class TimerScriptHandler;

// Values returned by ScriptEngineProtocol::getScriptKind.
enum ScriptKind : int {
    kScriptKindNone = 0,
    kScriptKindLua = 1,
    // Engines that keep a proxy object per engine object.
    kScriptKindProxy = 2,
};

enum ScriptEventType : int {
    kScriptNodeEvent = 0,
    kScriptMenuClickedEvent = 1,
    kScriptCallFuncEvent = 2,
    kScriptScheduleEvent = 3,
    kScriptTouchEvent = 4,
    kScriptTouchesEvent = 5,
    kScriptKeypadEvent = 6,
    kScriptAccelerometerEvent = 7,
    kScriptControlEvent = 8,
    kScriptCommonEvent = 9,
    kScriptRestartGame = 11,
    kScriptActionEvent = 12,
};

// Action codes of node events.
enum ScriptNodeAction : int {
    kNodeOnEnter = 0,
    kNodeOnExit = 1,
    kNodeOnEnterTransitionDidFinish = 2,
    kNodeOnExitTransitionDidStart = 3,
    kNodeOnCleanup = 4,
};

// An event handed to the script engine. It and its data live on the
// sender's stack: the engine must not keep the pointers.
struct ScriptEvent {
    ScriptEventType type;
    void* data;

    ScriptEvent(ScriptEventType eventType, void* eventData)
        : type(eventType)
        , data(eventData)
    {
    }
};

// Plain (the pointers of every event data below): the data lives on the
// sender's stack for one call, and the sender holds what it points at.
struct NodeEventScriptData {
    // Plain: see above.
    Node* node;
    int* action;
};

struct ScheduleEventScriptData {
    int handler;
    float elapse;
    // Null for scheduler timers.
    Node* node; // Plain: see NodeEventScriptData.
};

struct ActionEventScriptData {
    // Plain: see NodeEventScriptData.
    Action* action;
    int* eventType;
    void* param;
};

// Kinds 1 (the menu item), 2 (the action; its target node) and 8 (the
// control; a pointer to the int event mask).
struct BasicScriptData {
    void* nativeObject;
    void* value;
};

// Kind 4: phase 0 began, 1 moved, 2 ended, 3 cancelled.
struct TouchScriptData {
    int actionType;
    void* nativeObject;
    Touch* touch; // Plain: see NodeEventScriptData.
    Event* event; // Plain: see NodeEventScriptData.
};

// Kind 5.
struct TouchesScriptData {
    int actionType;
    void* nativeObject;
    const std::vector<Touch*>* touches; // Plain: see NodeEventScriptData.
    Event* event; // Plain: see NodeEventScriptData.
};

// Kind 6: the key code and the layer.
struct KeypadScriptData {
    int actionType;
    void* nativeObject;
};

// Kind 7.
struct AccelerometerScriptData {
    void* nativeObject;
    const Acceleration* acc;
};

// Kind 9: a call of the handler id with the event name and, when set, the
// source object under its Lua class name ("cc.Ref" when empty).
struct ScriptHandlerEventData {
    int handler;
    char eventName[64];
    Ref* source; // Plain: see NodeEventScriptData.
    char sourceClassName[64];

    // Names are cut to 63 characters; null gives the empty name.
    ScriptHandlerEventData(int handlerId, const char* name, Ref* sourceObject = nullptr,
                           const char* className = nullptr)
        : handler(handlerId)
        , eventName{}
        , source(sourceObject)
        , sourceClassName{}
    {
        if (name)
            std::strncpy(eventName, name, sizeof(eventName) - 1);
        if (className)
            std::strncpy(sourceClassName, className, sizeof(sourceClassName) - 1);
    }
};

// The interface through which the engine talks to the installed script engine.
class ScriptEngineProtocol {
public:
    enum class ConfigType { NONE, STUDIO };

    virtual ~ScriptEngineProtocol() = default;

    virtual int getScriptKind() { return kScriptKindNone; }

    virtual void addObjectLink(Ref* /*owner*/, Ref* /*target*/) {}
    virtual void addObjectRoot(Ref* /*target*/) {}
    virtual void removeObjectLink(Ref* /*owner*/, Ref* /*target*/) {}
    virtual void removeObjectRoot(Ref* /*target*/) {}
    virtual void releaseChildObjects(Node* /*node*/) {}
    virtual void releaseObjectLinks(Ref* /*owner*/) {}

    // An engine object is being destroyed.
    virtual void releaseScriptObject(Ref* /*object*/) {}
    // An engine object that is not reference counted (a physics world or
    // joint) is being destroyed.
    virtual void releasePlainObject(void* /*object*/) {}
    // False on a thread other than the one scripts run on: objects made
    // there were never seen by a script.
    virtual bool isScriptThread() const { return true; }
    // The handler id is no longer needed.
    virtual void releaseScriptHandler(int /*handler*/) {}
    // Returns the new handler id.
    virtual int renewScriptHandler(int /*handler*/) { return 0; }

    virtual int runString(const char* codes) = 0;
    // 0 on success.
    virtual int runScriptFile(const char* filename) = 0;
    virtual int callGlobalFunction(const char* functionName) = 0;
    virtual int sendScriptEvent(ScriptEvent* event) = 0;
    // True when the script side handled the assertion.
    virtual bool raiseAssert(const char* message) = 0;

    virtual void setCalledFromScript(bool /*calledFromScript*/) {}
    virtual bool isCalledFromScript() { return false; }

    virtual bool parseConfig(ConfigType type, const std::string& text) = 0;

    virtual void rootObject(Ref* /*object*/) {}
    virtual void unrootObject(Ref* /*object*/) {}
    // An object of a proxy-keeping engine was released to zero.
    virtual void removeObjectProxy(Ref* /*object*/) {}
    virtual void collectGarbage() {}
};

// Process-wide holder of the one installed script engine (owned).
// Every sending operation does nothing, reporting false or 0, while no engine
// is installed.
class ScriptEngineRegistry {
public:
    static ScriptEngineRegistry* getInstance();
    static void destroyInstance();

    ScriptEngineProtocol* getScriptEngine() const { return _scriptEngine; }

    // Deletes the installed engine when it differs, then installs this one.
    void setScriptEngine(ScriptEngineProtocol* engine);
    void removeScriptEngine();

    bool sendAssertToScript(const char* message);
    void sendActionEventToScriptObject(Action* action, int eventType, void* param);

    // When the current call comes from script, clears that flag and sends
    // nothing; otherwise sends a node event and returns whether the engine's
    // result is not 0.
    bool sendNodeEventToScriptObject(Node* node, int action);
    // The same, leaving the called-from-script flag as it is.
    bool sendNodeEventToScriptObjectExtended(Node* node, int action);
    // Always sends the node event; returns the engine's result.
    int sendNodeEventToLua(Node* node, int action);

private:
    ScriptEngineRegistry() = default;
    ~ScriptEngineRegistry();

    int sendNodeEvent(Node* node, int action);

    ScriptEngineProtocol* _scriptEngine = nullptr;
};

// The script-side reference of a function, kept by engine objects. The
// destructor tells the script engine that the handler is no longer needed.
class ScriptHandlerEntry : public Ref {
public:
    static ScriptHandlerEntry* create(int handler);

    ~ScriptHandlerEntry() override;

    int getHandler() const { return _handler; }
    // Counts 1, 2, 3 ... across all entries, independently of object ids.
    int getEntryId() const { return _entryId; }

protected:
    explicit ScriptHandlerEntry(int handler);

    int _handler;
    int _entryId;
};

// A script timer kept by the scheduler: a handler id with its timer.
class SchedulerScriptHandlerEntry : public ScriptHandlerEntry {
public:
    static SchedulerScriptHandlerEntry* create(int handler, float interval, bool paused);

    ~SchedulerScriptHandlerEntry() override;

    TimerScriptHandler* getTimer() const { return _timer.get(); }
    bool isPaused() const { return _paused; }
    bool isMarkedForDeletion() const { return _markedForDeletion; }
    // The scheduler removes the entry at its next frame.
    void markForDeletion() { _markedForDeletion = true; }

private:
    SchedulerScriptHandlerEntry(int handler, float interval, bool paused);

    Retained<TimerScriptHandler> _timer;
    bool _paused;
    bool _markedForDeletion;
};

} // namespace veved2d
