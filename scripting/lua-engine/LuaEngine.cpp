/*
 * Carries engine events and results between C++ and Lua through one lazily created engine that
 * owns the Lua stack. An event arrives as a type and an untyped record: sendScriptEvent and the
 * dispatchHandlerData pair choose a method by type, which casts the record, finds the script
 * handler, pushes the arguments and calls it. Handler number 0 means that no script function is
 * registered, so no call is made. The release hooks run the other way, dropping what Lua keeps for
 * a C++ object or handler, and act on the script thread alone. At the end, a loop runs the module
 * registrars that fill a Lua state.
 */
#include "scripting/lua-engine/LuaEngine.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/events/EventAcceleration.h"
#include "engine/base/events/Touch.h"
#include "engine/base/deprecated/__NotificationCenter.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-engine/LuaPlainObjects.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaRegistrars.h"

#include <sys/types.h>

namespace veved2d {

namespace {

// Set by getInstance and cleared by the destructor, so null means that no engine exists yet or
// that it has been destroyed.
LuaEngine* s_luaEngine = nullptr;

using HandlerType = ScriptHandlerMgr::HandlerType;

// Takes a plain int so that callers can compute the type, as handleControlEvent does by adding a
// bit number to CONTROL_EVENT_FIRST. The callers treat a result of 0 as no handler and return
// before pushing anything.
int handlerOf(void* object, int type)
{
    return ScriptHandlerMgr::getInstance()->getScriptHandler(object, static_cast<HandlerType>(type));
}

// A phase outside 0 to 3 gives null, which the touch methods take as a reason not to call the
// script. The returned words are what the script compares against, so changing one breaks scripts.
const char* touchPhaseName(int phase)
{
    switch (phase) {
    case 0:
        return "began";
    case 1:
        return "moved";
    case 2:
        return "ended";
    case 3:
        return "cancelled";
    default:
        return nullptr;
    }
}

// Null stands for an action that has no script name; handleNodeEvent then makes no call. For
// example, kNodeOnExit reaches the script as "exit".
const char* nodeActionName(int action)
{
    switch (action) {
    case kNodeOnEnter:
        return "enter";
    case kNodeOnExit:
        return "exit";
    case kNodeOnEnterTransitionDidFinish:
        return "enterTransitionFinish";
    case kNodeOnExitTransitionDidStart:
        return "exitTransitionStart";
    case kNodeOnCleanup:
        return "cleanup";
    default:
        return nullptr;
    }
}

} // namespace

LuaEngine* LuaEngine::getInstance()
{
    // The engine is published in s_luaEngine before LuaStack::create runs, so code that asks for
    // the instance during that creation gets this engine, with _stack still empty, and does not
    // start a second one.
    if (!s_luaEngine) {
        s_luaEngine = new LuaEngine();
        s_luaEngine->_stack = LuaStack::create();
    }
    return s_luaEngine;
}

// Unlike getInstance this creates nothing, so it suits callers that have work to do only if an
// engine already exists; they must handle null.
LuaEngine* LuaEngine::peekInstance()
{
    return s_luaEngine;
}

LuaEngine::~LuaEngine()
{
    // The stack goes first, while s_luaEngine still names this engine. With the pointer cleared
    // earlier, a getInstance call made during the teardown would build a new engine. The release
    // hooks test _stack before they use it.
    _stack.reset();
    if (s_luaEngine == this)
        s_luaEngine = nullptr;
}

bool LuaEngine::isScriptThread() const
{
    return std::this_thread::get_id() == _thread;
}

// Gate for the release hooks, whose work touches the Lua state and the handler tables. A call from
// another thread is logged and dropped, not queued, so the release it asked for does not happen
// later. The hook name serves the log line alone.
bool LuaEngine::hookOnScriptThread(const char* hook) const
{
    if (isScriptThread())
        return true;
    log("LuaEngine: %s called from another thread, ignored", hook);
    return false;
}

// An object can be known in two places: in the references kept by the stack and in the handler
// manager. Both are cleared here; the manager's part runs even when there is no stack, since its
// table is separate.
void LuaEngine::releaseScriptObject(Ref* object)
{
    if (!hookOnScriptThread("releaseScriptObject"))
        return;
    if (_stack)
        _stack->releaseObjectRefs(object);
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(object);
}

// Counterpart of releaseScriptObject for objects passed as a bare pointer. They go through the
// plain-object bookkeeping of the Lua state, and the handler manager is not asked.
void LuaEngine::releasePlainObject(void* object)
{
    if (!hookOnScriptThread("releasePlainObject"))
        return;
    if (_stack)
        luaconv_forget_plain_object(_stack->getLuaState(), object);
}

void LuaEngine::releaseScriptHandler(int handler)
{
    if (!hookOnScriptThread("releaseScriptHandler"))
        return;
    if (_stack)
        _stack->releaseHandler(handler);
}

int LuaEngine::renewScriptHandler(int handler)
{
    // Called from inside bindings (listener clones): keep their slots.
    lua_State* L = _stack->getLuaState();
    const int top = lua_gettop(L);
    const int result = _stack->renewHandler(handler);
    lua_settop(L, top);
    return result;
}

int LuaEngine::runString(const char* codes)
{
    const int result = _stack->runString(codes);
    // Empties the stack of whatever the chunk left, so repeated runs do not pile up values. This
    // suits a call from outside Lua; within a running Lua function the slots belong to that
    // function, which is why raiseAssert checks the call depth before it clears.
    _stack->clearStack();
    return result;
}

int LuaEngine::runScriptFile(const char* filename)
{
    const int result = _stack->runScriptFile(filename);
    _stack->clearStack();
    return result;
}

int LuaEngine::callGlobalFunction(const char* functionName)
{
    const int result = _stack->callGlobalFunction(functionName);
    _stack->clearStack();
    return result;
}

bool LuaEngine::raiseAssert(const char* message)
{
    const bool result = _stack->raiseAssert(message);
    // Inside a call the stack belongs to the running Lua code.
    if (_stack->getCallFromLuaDepth() == 0)
        _stack->clearStack();
    return result;
}

// Hands the text to the script's global function __onParseConfig, read raw so that a metatable on
// the globals is not consulted. Returns false when that global is not a function, after popping
// the value just read; otherwise true for a nonzero result of the call.
bool LuaEngine::parseConfig(ConfigType type, const std::string& text)
{
    lua_State* L = _stack->getLuaState();
    _stack->pushRawGlobal("__onParseConfig");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    _stack->pushInteger(static_cast<int>(type));
    // The size goes along with the pointer so that text containing a zero byte is not cut short
    // there.
    _stack->pushStringWithLength(text.data(), text.size());
    return _stack->callFunction(2) != 0;
}

void LuaEngine::appendPackagePath(const char* path)
{
    _stack->appendPackagePath(path);
}

void LuaEngine::insertPackageLoader(lua_CFunction loader)
{
    _stack->insertPackageLoader(loader);
}

int LuaEngine::reloadModule(const char* moduleFileName)
{
    return _stack->reloadModule(moduleFileName);
}

int LuaEngine::callNotificationObserver(__NotificationCenter* center, const char* name)
{
    // A null center yields 0, the same value that stands for no observer, so both cases leave
    // through the one test below.
    const int handler = center ? center->getObserverHandlerByName(name ? name : "") : 0;
    if (handler == 0)
        return 0;
    _stack->pushCString(name);
    const int result = _stack->callHandler(handler, 1);
    return result;
}

int LuaEngine::callHandlerWithNumber(int handler, float number, Ref* /*node*/)
{
    if (handler == 0)
        return 0;
    _stack->pushFloatValue(number);
    const int result = _stack->callHandler(handler, 1);
    return result;
}

// The script receives the event name and, if there is a source, the object as a second argument. A
// null name becomes an empty string and a null class name becomes "cc.Ref", so a source is pushed
// under some Lua type in either case.
int LuaEngine::callEventHandler(int handler, const char* eventName, Ref* source, const char* sourceClassName)
{
    _stack->pushCString(eventName ? eventName : "");
    int numArgs = 1;
    if (source) {
        _stack->pushRefObject(source, sourceClassName ? sourceClassName : "cc.Ref");
        ++numArgs;
    }
    const int result = _stack->callHandler(handler, numArgs);
    return result;
}

// Each case passes the record to the method that knows its layout, so event->type must match what
// data points to. The saved top is put back after the call, whatever the method left: with 3 slots
// in use before, 3 are in use after. An unknown type returns early, having pushed nothing.
int LuaEngine::sendScriptEvent(ScriptEvent* event)
{
    if (!event || !_stack)
        return 0;
    // Events may be sent from inside a binding: its slots stay.
    const int top = lua_gettop(_stack->getLuaState());
    int result = 0;
    switch (event->type) {
    case kScriptNodeEvent:
        result = handleNodeEvent(event->data);
        break;
    case kScriptMenuClickedEvent:
        result = handleMenuClickedEvent(event->data);
        break;
    case kScriptCallFuncEvent:
        result = handleCallFuncEvent(event->data);
        break;
    case kScriptScheduleEvent:
        result = handleScheduleEvent(event->data);
        break;
    case kScriptTouchEvent:
        result = handleTouchEvent(event->data);
        break;
    case kScriptTouchesEvent:
        result = handleTouchesEvent(event->data);
        break;
    case kScriptKeypadEvent:
        result = handleKeypadEvent(event->data);
        break;
    case kScriptAccelerometerEvent:
        result = handleAccelerometerEvent(event->data);
        break;
    case kScriptControlEvent:
        result = handleControlEvent(event->data);
        break;
    case kScriptCommonEvent:
        result = handleCommonEvent(event->data);
        break;
    default:
        return 0;
    }
    lua_settop(_stack->getLuaState(), top);
    return result;
}

int LuaEngine::handleNodeEvent(void* data)
{
    auto* nodeData = static_cast<NodeEventScriptData*>(data);
    // The action is passed by pointer, so the test asks whether one was given; its value is judged
    // afterwards by nodeActionName.
    if (!nodeData || !nodeData->node || !nodeData->action)
        return 0;
    const int handler = handlerOf(nodeData->node, static_cast<int>(HandlerType::NODE_EVENT));
    const char* name = nodeActionName(*nodeData->action);
    if (!handler || !name)
        return 0;
    _stack->pushCString(name);
    return _stack->callHandler(handler, 1);
}

int LuaEngine::handleMenuClickedEvent(void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject)
        return 0;
    const int handler = handlerOf(basic->nativeObject, static_cast<int>(HandlerType::MENU_ITEM_TAP));
    if (!handler)
        return 0;
    // A static_cast from void* does not adjust the address, so the sender must have stored a
    // pointer that is valid as a Node. The script gets the tag first, then the item.
    auto* item = static_cast<Node*>(basic->nativeObject);
    _stack->pushInteger(item->getTag());
    _stack->pushRefObject(item, "cc.MenuItem");
    return _stack->callHandler(handler, 2);
}

int LuaEngine::handleCallFuncEvent(void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject)
        return 0;
    const int handler = handlerOf(basic->nativeObject, static_cast<int>(HandlerType::CALL_FUNC));
    if (!handler)
        return 0;
    int numArgs = 0;
    // The target is optional: without one the handler is called with no arguments, not with nil.
    if (auto* target = static_cast<Node*>(basic->value)) {
        _stack->pushRefObject(target, "cc.Node");
        ++numArgs;
    }
    return _stack->callHandler(handler, numArgs);
}

// The handler number comes in the record itself, so there is no lookup by object as in the
// neighbouring methods.
int LuaEngine::handleScheduleEvent(void* data)
{
    auto* schedule = static_cast<ScheduleEventScriptData*>(data);
    if (!schedule || !schedule->handler)
        return 0;
    _stack->pushFloatValue(schedule->elapse);
    return _stack->callHandler(schedule->handler, 1);
}

int LuaEngine::handleTouchEvent(void* data)
{
    auto* touchData = static_cast<TouchScriptData*>(data);
    if (!touchData || !touchData->nativeObject || !touchData->touch)
        return 0;
    const int handler = handlerOf(touchData->nativeObject, static_cast<int>(HandlerType::LAYER_TOUCHES));
    const char* phase = touchPhaseName(touchData->actionType);
    if (!handler || !phase)
        return 0;
    const Vec2 point = Director::getInstance()->convertToGL(touchData->touch->getLocationInView());
    _stack->pushCString(phase);
    _stack->pushFloatValue(point.x);
    _stack->pushFloatValue(point.y);
    return _stack->callHandler(handler, 3);
}

int LuaEngine::handleTouchesEvent(void* data)
{
    auto* touchesData = static_cast<TouchesScriptData*>(data);
    if (!touchesData || !touchesData->nativeObject || !touchesData->touches || touchesData->touches->empty())
        return 0;
    const int handler = handlerOf(touchesData->nativeObject, static_cast<int>(HandlerType::LAYER_TOUCHES));
    const char* phase = touchPhaseName(touchesData->actionType);
    if (!handler || !phase)
        return 0;
    lua_State* L = _stack->getLuaState();
    Director* director = Director::getInstance();
    _stack->pushCString(phase);
    lua_newtable(L);
    // The table is flat, with three entries for each touch: x, y, id. Two touches fill 1 to 3 and
    // 4 to 6. The index advances only when a value is stored, so a null touch leaves no hole that
    // would end the list early for the script.
    int index = 1;
    for (Touch* touch : *touchesData->touches) {
        if (!touch)
            continue;
        const Vec2 point = director->convertToGL(touch->getLocationInView());
        lua_pushnumber(L, point.x);
        lua_rawseti(L, -2, index++);
        lua_pushnumber(L, point.y);
        lua_rawseti(L, -2, index++);
        lua_pushinteger(L, touch->getID());
        lua_rawseti(L, -2, index++);
    }
    return _stack->callHandler(handler, 2);
}

int LuaEngine::handleKeypadEvent(void* data)
{
    auto* keypad = static_cast<KeypadScriptData*>(data);
    if (!keypad || !keypad->nativeObject)
        return 0;
    const char* name = keypad->actionType == 6 ? "backClicked" : keypad->actionType == 18 ? "menuClicked" : nullptr;
    // Other keys have no name for the script: no call.
    if (!name)
        return 0;
    const int handler = handlerOf(keypad->nativeObject, static_cast<int>(HandlerType::LAYER_KEYPAD));
    if (!handler)
        return 0;
    _stack->pushCString(name);
    return _stack->callHandler(handler, 1);
}

// The four numbers arrive in the order x, y, z, timestamp, and scripts read them by position, so
// the order of the pushes is part of the interface.
int LuaEngine::handleAccelerometerEvent(void* data)
{
    auto* accData = static_cast<AccelerometerScriptData*>(data);
    if (!accData || !accData->nativeObject || !accData->acc)
        return 0;
    const int handler = handlerOf(accData->nativeObject, static_cast<int>(HandlerType::LAYER_ACCELEROMETER));
    if (!handler)
        return 0;
    _stack->pushFloatValue(static_cast<float>(accData->acc->x));
    _stack->pushFloatValue(static_cast<float>(accData->acc->y));
    _stack->pushFloatValue(static_cast<float>(accData->acc->z));
    _stack->pushFloatValue(static_cast<float>(accData->acc->timestamp));
    return _stack->callHandler(handler, 4);
}

// One event may carry several control bits, and each bit from 0 to 8 has a handler type of its
// own. A mask of 5 has bits 0 and 2 set, so the handlers at CONTROL_EVENT_FIRST + 0 and + 2 are
// called in that order, and both receive the full mask 5. The result is that of the last handler
// called, or 0. The sender must keep nativeObject alive through the loop, since it is used again
// after each call.
int LuaEngine::handleControlEvent(void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value)
        return 0;
    const int mask = *static_cast<int*>(basic->value);
    int result = 0;
    for (int bit = 0; bit <= 8; ++bit) {
        if (!(mask & (1 << bit)))
            continue;
        const int handler = handlerOf(basic->nativeObject, static_cast<int>(HandlerType::CONTROL_EVENT_FIRST) + bit);
        if (!handler)
            continue;
        _stack->pushRefObject(static_cast<Ref*>(basic->nativeObject), "cc.Ref");
        _stack->pushInteger(mask);
        result = _stack->callHandler(handler, 2);
    }
    return result;
}

int LuaEngine::handleCommonEvent(void* data)
{
    auto* common = static_cast<ScriptHandlerEventData*>(data);
    if (!common || !common->handler)
        return 0;
    _stack->pushCString(common->eventName);
    int numArgs = 1;
    if (common->source) {
        // An empty class name, recognised by its first character, falls back to "cc.Ref".
        _stack->pushRefObject(common->source, common->sourceClassName[0] ? common->sourceClassName : "cc.Ref");
        ++numArgs;
    }
    return _stack->callHandler(common->handler, numArgs);
}

// Routes by the number of the handler type. The literal ranges must agree with the values of
// HandlerType, because the same number is later used for the handler lookup; renumbering the enum
// means changing them too. The methods called from here rely on the tests above and read
// nativeObject and value without repeating them. A type outside the ranges gives 0.
int LuaEngine::dispatchHandlerData(int type, void* data)
{
    auto* record = static_cast<HandlerEventRecord*>(data);
    if (!record || !record->nativeObject || !record->value || !_stack)
        return 0;
    if (type >= 21 && type <= 26)
        return handleTableViewEvent(type, data);
    if (type >= 31 && type <= 33) {
        const int handler = handlerOf(record->nativeObject, type);
        if (!handler)
            return 0;
        int numArgs = 0;
        // UPDATE_SUCCESS calls the script without arguments; the other types of this range read
        // value as an int and pass it. Even for success value must not be null, as the test at the
        // top applies to every type.
        if (type != static_cast<int>(HandlerType::UPDATE_SUCCESS)) {
            _stack->pushInteger(*static_cast<int*>(record->value));
            numArgs = 1;
        }
        return _stack->callHandler(handler, numArgs);
    }
    if (type == static_cast<int>(HandlerType::ARMATURE_EVENT))
        return handleArmatureWrapper(type, data);
    if (type >= 36 && type <= 51)
        return handleEventListener(type, data);
    return 0;
}

int LuaEngine::handleTableViewEvent(int type, void* data)
{
    auto* record = static_cast<HandlerEventRecord*>(data);
    const int handler = handlerOf(record->nativeObject, type);
    if (!handler)
        return 0;
    auto* view = static_cast<Ref*>(record->nativeObject);
    // Types up to SCROLL_VIEW_ZOOMED concern the view as a whole and pass it alone; the later ones
    // also pass a cell. The cell is tested before anything is pushed, so the early return leaves
    // the Lua stack as it was.
    if (type <= static_cast<int>(HandlerType::SCROLL_VIEW_ZOOMED)) {
        _stack->pushRefObject(view, "cc.TableView");
        return _stack->callHandler(handler, 1);
    }
    auto* cell = static_cast<Ref*>(static_cast<LuaTableViewEventData*>(record->value)->value);
    if (!cell)
        return 0;
    _stack->pushRefObject(view, "cc.TableView");
    _stack->pushRefObject(cell, "cc.TableViewCell");
    return _stack->callHandler(handler, 2);
}

// The eventType tag decides which structure eventData is cast to, so a sender must set the two
// together. The script's answer is discarded: the method returns 0 in every case.
int LuaEngine::handleArmatureWrapper(int type, void* data)
{
    auto* record = static_cast<HandlerEventRecord*>(data);
    const int handler = handlerOf(record->nativeObject, type);
    auto* wrapper = static_cast<LuaArmatureWrapperEventData*>(record->value);
    if (!handler || !wrapper->eventData)
        return 0;
    switch (wrapper->eventType) {
    case LuaArmatureWrapperEventData::MOVEMENT_EVENT: {
        auto* movement = static_cast<LuaArmatureMovementEventData*>(wrapper->eventData);
        _stack->pushRefObject(movement->objTarget, "ccs.Armature");
        _stack->pushInteger(movement->movementType);
        _stack->pushCString(movement->movementID.c_str());
        _stack->callHandler(handler, 3);
        break;
    }
    case LuaArmatureWrapperEventData::FRAME_EVENT: {
        auto* frame = static_cast<LuaArmatureFrameEventData*>(wrapper->eventData);
        _stack->pushRefObject(frame->objTarget, "ccs.Bone");
        _stack->pushCString(frame->frameEventName.c_str());
        _stack->pushInteger(frame->originFrameIndex);
        _stack->pushInteger(frame->currentFrameIndex);
        _stack->callHandler(handler, 4);
        break;
    }
    case LuaArmatureWrapperEventData::FILE_ASYNC:
        _stack->pushFloatValue(*static_cast<float*>(wrapper->eventData));
        _stack->callHandler(handler, 1);
        break;
    default:
        break;
    }
    return 0;
}

// Chooses the record's layout by type. Acceleration and custom events are matched by equality
// first; the rest are matched by upper bounds, so the tests depend on the enum order keyboard,
// touch, touches, then mouse. Moving a branch or an enumerator would cast the record to the wrong
// structure. Missing data is detected before the first push.
int LuaEngine::handleEventListener(int type, void* data)
{
    auto* record = static_cast<HandlerEventRecord*>(data);
    const int handler = handlerOf(record->nativeObject, type);
    if (!handler)
        return 0;
    int numArgs = 0;
    if (type == static_cast<int>(HandlerType::ACCELERATION_LISTENER)) {
        auto* acc = static_cast<LuaEventAccelerationData*>(record->value);
        if (!acc->acc)
            return 0;
        _stack->pushRefObject(acc->event, "cc.Event");
        lua_State* L = _stack->getLuaState();
        lua_pushnumber(L, acc->acc->x);
        lua_pushnumber(L, acc->acc->y);
        lua_pushnumber(L, acc->acc->z);
        lua_pushnumber(L, acc->acc->timestamp);
        numArgs = 5;
    } else if (type == static_cast<int>(HandlerType::CUSTOM_EVENT_LISTENER)) {
        // Here value is the event object itself, not a structure that holds a pointer to it.
        _stack->pushRefObject(static_cast<Ref*>(record->value), "cc.EventCustom");
        numArgs = 1;
    } else if (type <= static_cast<int>(HandlerType::KEY_RELEASED)) {
        auto* key = static_cast<LuaEventKeyboardData*>(record->value);
        _stack->pushInteger(key->keyCode);
        _stack->pushRefObject(key->event, "cc.Event");
        numArgs = 2;
    } else if (type <= static_cast<int>(HandlerType::TOUCH_CANCELLED)) {
        auto* touch = static_cast<LuaEventTouchData*>(record->value);
        if (!touch->touch || !touch->event)
            return 0;
        _stack->pushRefObject(touch->touch, "cc.Touch");
        _stack->pushRefObject(touch->event, "cc.Event");
        numArgs = 2;
    } else if (type <= static_cast<int>(HandlerType::TOUCHES_CANCELLED)) {
        auto* touches = static_cast<LuaEventTouchesData*>(record->value);
        if (!touches->event || !touches->touches || touches->touches->empty())
            return 0;
        lua_State* L = _stack->getLuaState();
        lua_newtable(L);
        // Touch objects are stored from index 1 without gaps, null ones being skipped, so the
        // script can walk the list with ipairs. The event follows as the second argument.
        int index = 1;
        for (Touch* touch : *touches->touches) {
            if (!touch)
                continue;
            _stack->pushRefObject(touch, "cc.Touch");
            lua_rawseti(L, -2, index++);
        }
        _stack->pushRefObject(touches->event, "cc.Event");
        numArgs = 2;
    } else {
        auto* mouse = static_cast<LuaEventMouseData*>(record->value);
        if (!mouse->event)
            return 0;
        _stack->pushRefObject(mouse->event, "cc.Event");
        numArgs = 1;
    }
    const int result = _stack->callHandler(handler, numArgs);
    return result;
}

// Serves the table view questions whose answer C++ needs, from TABLE_CELL_SIZE to
// TABLE_CELL_COUNT; the callback reads the results from the Lua state. numResults must be
// positive, but the number of results requested follows from the type: two for a cell size, one
// for the others.
int LuaEngine::dispatchHandlerDataWithResults(int type, void* data, int numResults,
                                              const std::function<void(lua_State*, int)>& callback)
{
    auto* record = static_cast<HandlerEventRecord*>(data);
    if (type < static_cast<int>(HandlerType::TABLE_CELL_SIZE) || type > static_cast<int>(HandlerType::TABLE_CELL_COUNT)
        || numResults <= 0 || !record || !record->nativeObject || !record->value || !_stack)
        return 0;
    const int handler = handlerOf(record->nativeObject, type);
    if (!handler)
        return 0;
    auto* view = static_cast<Ref*>(record->nativeObject);
    _stack->pushRefObject(view, "cc.TableView");
    if (type == static_cast<int>(HandlerType::TABLE_CELL_COUNT))
        return _stack->callHandlerWithResults(handler, 1, 1, callback);
    auto* indexRecord = static_cast<LuaTableViewEventData*>(record->value);
    // A missing index counts as 0. The count question has already returned above, since it takes
    // the view alone.
    const ssize_t index = indexRecord->value ? *static_cast<ssize_t*>(indexRecord->value) : 0;
    _stack->pushLongValue(static_cast<long>(index));
    const int results = type == static_cast<int>(HandlerType::TABLE_CELL_SIZE) ? 2 : 1;
    return _stack->callHandlerWithResults(handler, 2, results, callback);
}

int lua_register_all_modules(lua_State* L)
{
    // Registrars run in table order, and entries without a function are skipped. The order matters
    // when one adds to a class that another declares: luaclass_extend returns false and stores
    // nothing if the class does not exist yet.
    for (size_t i = 0; i < kLuaModuleRegistrarCount; ++i) {
        if (kLuaModuleRegistrars[i].registrar) {
            kLuaModuleRegistrars[i].registrar(L);
        }
    }
    // Registrars may store functions with tolua_function.
    luaclass_forget_lookups(L);
    return 1;
}

} // namespace veved2d
