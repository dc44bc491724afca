#pragma once

// The Lua script engine: the engine core's way into scripts. It owns the Lua
// stack and turns engine events into calls of the Lua handlers stored in the
// handler manager.

#include "engine/base/Retained.h"
#include "engine/base/script/ScriptSupport.h"
#include "scripting/lua-engine/LuaStack.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace veved2d {

class __NotificationCenter;

struct Acceleration;
class Touch;

// The data of dispatchHandlerData: the object the handler is stored under
// (a Ref, pushed as the source for the view types) and a pointer to the
// type's value record.
struct HandlerEventRecord {
    void* nativeObject;
    void* value;
};

// Value records of dispatchHandlerData, by handler type.
struct LuaTableViewEventData {  // 23 to 26: the cell; 27, 28: a pointer to the ssize_t index
    void* value;
};
struct LuaArmatureWrapperEventData {  // 35
    enum : int { MOVEMENT_EVENT = 0, FRAME_EVENT = 1, FILE_ASYNC = 2 };
    int eventType;
    // A LuaArmatureMovementEventData, a LuaArmatureFrameEventData or a float
    // (the load progress).
    void* eventData;
};
// The event records below live for the one script call they are handed to,
// while the caller keeps their objects.
struct LuaArmatureMovementEventData {
    Ref* objTarget; // Plain: for the call
    int movementType;
    std::string movementID;
};
struct LuaArmatureFrameEventData {
    Ref* objTarget; // Plain: for the call
    std::string frameEventName;
    int originFrameIndex;
    int currentFrameIndex;
};
struct LuaEventAccelerationData {  // 36
    const Acceleration* acc;
    Ref* event; // Plain: for the call
};
struct LuaEventKeyboardData {  // 38, 39
    int keyCode;
    Ref* event; // Plain: for the call
};
struct LuaEventTouchData {  // 40 to 43
    Ref* touch; // Plain: for the call
    Ref* event; // Plain: for the call
};
struct LuaEventTouchesData {  // 44 to 47
    const std::vector<Touch*>* touches; // Plain: for the call
    Ref* event; // Plain: for the call
};
struct LuaEventMouseData {  // 48 to 51
    Ref* event; // Plain: for the call
};

class LuaEngine : public ScriptEngineProtocol {
public:
    // The engine, created with its stack on first use.
    static LuaEngine* getInstance();
    // The engine when it exists, without creating it.
    static LuaEngine* peekInstance();

    ~LuaEngine() override;

    LuaStack* getLuaStack() const { return _stack.get(); }

    int getScriptKind() override { return kScriptKindLua; }
    void releaseScriptObject(Ref* object) override;
    void releasePlainObject(void* object) override;
    // The thread that made the engine.
    bool isScriptThread() const override;
    void releaseScriptHandler(int handler) override;
    int renewScriptHandler(int handler) override;
    int runString(const char* codes) override;
    int runScriptFile(const char* filename) override;
    int callGlobalFunction(const char* functionName) override;
    int sendScriptEvent(ScriptEvent* event) override;
    bool raiseAssert(const char* message) override;
    bool parseConfig(ConfigType type, const std::string& text) override;

    void appendPackagePath(const char* path);
    void insertPackageLoader(lua_CFunction loader);
    int reloadModule(const char* moduleFileName);

    int callNotificationObserver(__NotificationCenter* center, const char* name);
    int callHandlerWithNumber(int handler, float number, Ref* node);
    int callEventHandler(int handler, const char* eventName, Ref* source, const char* sourceClassName);
    int dispatchHandlerDataWithResults(int type, void* data, int numResults,
                                       const std::function<void(lua_State*, int)>& callback);
    int dispatchHandlerData(int type, void* data);

private:
    LuaEngine() = default;

    int handleNodeEvent(void* data);
    int handleMenuClickedEvent(void* data);
    int handleCallFuncEvent(void* data);
    int handleScheduleEvent(void* data);
    int handleTouchEvent(void* data);
    int handleTouchesEvent(void* data);
    int handleKeypadEvent(void* data);
    int handleAccelerometerEvent(void* data);
    int handleControlEvent(void* data);
    int handleCommonEvent(void* data);

    int handleTableViewEvent(int type, void* data);
    int handleArmatureWrapper(int type, void* data);
    int handleEventListener(int type, void* data);

    // False (with a log line) when a release hook runs off the script thread.
    bool hookOnScriptThread(const char* hook) const;

    Retained<LuaStack> _stack;
    std::thread::id _thread = std::this_thread::get_id();
};

// Registers the binding modules that LuaStack::init does not. Returns 1.
int lua_register_all_modules(lua_State* L);

} // namespace veved2d
