// Touch, keypad and accelerometer input of layers for scripts: the layer's
// input settings live in a dictionary kept as its user object; listeners
// are rebuilt from it and hand their events to the Lua engine.

#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/cc/CcManual.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/deprecated/__Bool.h"
#include "engine/base/deprecated/__Dictionary.h"
#include "engine/base/deprecated/__Integer.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerAcceleration.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/platform/Device.h"
#include "engine/scene2d/nodes/Layer.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include <cstdio>
#include <vector>

namespace veved2d {

namespace {

// Kinds 4 and 5 for a layer's touch listener, sent to the current script
// engine whatever the layer's own script type; the engine's result.
int sendLayerTouchEvent(Layer* layer, int action, Touch* touch, Event* event)
{
    // The data sits on this stack frame and is passed by address, so it is valid only until the
    // call returns. The action is 0 for began, 1 for moved, 2 for ended and 3 for cancelled.
    TouchScriptData data{action, layer, touch, event};
    return layer_detail::sendLayerScriptEvent(kScriptTouchEvent, &data);
}

// Uses the same action numbers as the single-touch form, but passes the address of the caller's
// vector, so the touches must not be kept past the call.
int sendLayerTouchesEvent(Layer* layer, int action, const std::vector<Touch*>& touches, Event* event)
{
    TouchesScriptData data{action, layer, &touches, event};
    return layer_detail::sendLayerScriptEvent(kScriptTouchesEvent, &data);
}

} // namespace

namespace {

// Keys of the input-state dictionary. The enabled flags are stored as __Bool, while mode, priority
// and swallowing are stored as __Integer, which is why layerFlag accepts both types.
const char* const kTouchEnabled = "touchEnabled";
const char* const kTouchMode = "touchMode";
const char* const kSwallowTouches = "swallowTouches";
const char* const kPriority = "priority";
const char* const kAllAtOnce = "touchListenerAllAtOnce";
const char* const kOneByOne = "touchListenerOneByOne";
const char* const kKeyboardEnabled = "keyboardEnabled";
const char* const kKeyboardListener = "keyboardListener";
const char* const kAccelerometerEnabled = "accelerometerEnabled";
const char* const kAccListener = "accListener";

// The input-state dictionary. Its listeners' callbacks hold the layer: when
// the layer drops it (or goes), they leave the dispatcher too, fixed-priority
// ones included.
class LayerInputState : public __Dictionary {
public:
    // The result is autoreleased, so it lasts only if someone retains it; layerInputState hands it
    // to the layer as its user object straight away.
    static LayerInputState* create(EventDispatcher* dispatcher)
    {
        auto* state = new LayerInputState(dispatcher);
        state->autorelease();
        return state;
    }

    ~LayerInputState() override
    {
        if (!_dispatcher)
            return;
        // The entries can still be read here, because the base dictionary is destroyed only after
        // this body ends. A missing key gives null, which the cast passes on and the test skips.
        for (const char* key : {kAllAtOnce, kOneByOne, kKeyboardListener, kAccListener})
            if (auto* listener = dynamic_cast<EventListener*>(objectForKey(key)))
                _dispatcher->removeEventListener(listener);
        // Released only after the loop, since this may be the last reference to the dispatcher.
        _dispatcher->release();
    }

private:
    explicit LayerInputState(EventDispatcher* dispatcher)
        : _dispatcher(dispatcher)
    {
        if (_dispatcher)
            _dispatcher->retain();
    }

    // Retained from construction to destruction, so the destructor can still use it after the
    // layer has let it go; null when the layer had no dispatcher at creation.
    EventDispatcher* _dispatcher;
};

// The layer's input-state dictionary; created when the layer has no user
// object and create is set. Null (with one log line when create is set)
// when the user object is something else: it is never replaced.
__Dictionary* layerInputState(Layer* layer, bool create, const char* method)
{
    Ref* object = layer->getUserObject();
    if (!object) {
        if (!create)
            return nullptr;
        // Taking the dispatcher from the layer at this point lets the dictionary remove its
        // listeners later without going back to the layer.
        __Dictionary* dict = LayerInputState::create(layer->getEventDispatcher());
        layer->setUserObject(dict);
        return dict;
    }
    // The cast asks for LayerInputState and not for any __Dictionary, so a dictionary that a
    // script stored for its own use is not taken for input settings.
    __Dictionary* dict = dynamic_cast<LayerInputState*>(object);
    if (!dict && create)
        log("cc.Layer:%s: the layer's user object is not its input state; nothing changed", method);
    return dict;
}

// Booleans read from the value's low byte; absent is false.
bool layerFlag(__Dictionary* dict, const char* key)
{
    Ref* value = dict->objectForKey(key);
    if (auto* b = dynamic_cast<__Bool*>(value))
        return b->getValue();
    // Only the low byte counts: 1 and 257 read as true, 256 as false.
    if (auto* i = dynamic_cast<__Integer*>(value))
        return (i->getValue() & 0xFF) != 0;
    return false;
}

// A missing or non-integer entry reads as 0, which makes the defaults all-at-once mode and
// scene-graph priority.
int layerInt(__Dictionary* dict, const char* key)
{
    auto* i = dynamic_cast<__Integer*>(dict->objectForKey(key));
    return i ? i->getValue() : 0;
}

template <class T>
T* layerListener(__Dictionary* dict, const char* key)
{
    return dynamic_cast<T*>(dict->objectForKey(key));
}

// Takes the listener off the dispatcher only. Its dictionary entry, and the reference that goes
// with it, stay until the caller removes or replaces them.
void removeLayerListener(Layer* layer, EventListener* listener)
{
    EventDispatcher* dispatcher = layer->getEventDispatcher();
    if (dispatcher && listener)
        dispatcher->removeEventListener(listener);
}

void addLayerListener(Layer* layer, EventListener* listener, int priority)
{
    EventDispatcher* dispatcher = layer->getEventDispatcher();
    if (!dispatcher)
        return;
    // Priority 0 selects scene-graph order, tied to the layer; other values, negative ones
    // included, are used as fixed priorities.
    if (priority != 0)
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
    else
        dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
}

// Brings the touch listener in line with the stored settings: it records the flag, drops any old
// listener and, if enabled, builds one for the current mode. Mode, priority and swallowing must be
// in the dictionary beforehand, because they are read only while building.
void updateLayerTouchListener(Layer* layer, __Dictionary* dict, bool enabled)
{
    dict->setObject(__Bool::create(enabled), kTouchEnabled);
    // Both keys are looked up because the stored mode may have changed since the last build, so it
    // does not tell which kind is registered.
    auto* all = layerListener<EventListener>(dict, kAllAtOnce);
    auto* one = layerListener<EventListener>(dict, kOneByOne);
    if (layer->getEventDispatcher() && (all || one)) {
        // The dispatcher lets go before the entries are erased. The dictionary may hold the last
        // reference, and erasing first could leave these pointers dangling.
        removeLayerListener(layer, all);
        removeLayerListener(layer, one);
        dict->removeObjectForKey(kAllAtOnce);
        dict->removeObjectForKey(kOneByOne);
    }
    if (!enabled)
        return;
    const int priority = layerInt(dict, kPriority);
    // Zero means all at once and any other mode means one by one, so a stored 2 behaves like 1.
    if (layerInt(dict, kTouchMode) != 0) {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        // Swallowing applies only in this branch; in all-at-once mode the setting stays stored and
        // takes effect once the mode changes.
        listener->setSwallowTouches(layerFlag(dict, kSwallowTouches));
        // The callbacks capture the layer as a plain pointer without retaining it, so the listener
        // must leave the dispatcher before the layer is gone. This is the one callback whose
        // script result is used: nonzero becomes true.
        listener->onTouchBegan = [layer](Touch* t, Event* e) { return sendLayerTouchEvent(layer, 0, t, e) != 0; };
        listener->onTouchMoved = [layer](Touch* t, Event* e) { sendLayerTouchEvent(layer, 1, t, e); };
        listener->onTouchEnded = [layer](Touch* t, Event* e) { sendLayerTouchEvent(layer, 2, t, e); };
        listener->onTouchCancelled = [layer](Touch* t, Event* e) { sendLayerTouchEvent(layer, 3, t, e); };
        addLayerListener(layer, listener, priority);
        // The entry keeps the listener alive and lets later calls, and the destructor of the
        // state, find it for removal.
        dict->setObject(listener, kOneByOne);
    } else {
        EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
        using Touches = const std::vector<Touch*>&;
        listener->onTouchesBegan = [layer](Touches t, Event* e) { sendLayerTouchesEvent(layer, 0, t, e); };
        listener->onTouchesMoved = [layer](Touches t, Event* e) { sendLayerTouchesEvent(layer, 1, t, e); };
        listener->onTouchesEnded = [layer](Touches t, Event* e) { sendLayerTouchesEvent(layer, 2, t, e); };
        listener->onTouchesCancelled = [layer](Touches t, Event* e) { sendLayerTouchesEvent(layer, 3, t, e); };
        addLayerListener(layer, listener, priority);
        dict->setObject(listener, kAllAtOnce);
    }
}

// Stores an integer setting; rebuilds the touch listener when it changed
// while touch is on.
void changeLayerTouchSetting(Layer* layer, __Dictionary* dict, const char* key, int value, int current)
{
    // An unchanged value is not stored, so setting mode 0 on a fresh dictionary adds no entry, yet
    // it still reads back as 0.
    if (value == current)
        return;
    dict->setObject(__Integer::create(value), key);
    if (layerFlag(dict, kTouchEnabled)) {
        // A live listener keeps the settings it was built with, so it is taken down and built
        // again; the enabled flag ends up true as before.
        updateLayerTouchListener(layer, dict, false);
        updateLayerTouchListener(layer, dict, true);
    }
}

// The receiver and the count check shared by every method: the layer, or
// null after raising (the caller returns the raise's result in `raised`).
Layer* layerCall(lua_State* L, const char* method, int minArgs, int maxArgs, int expected, int& raised)
{
    raised = 0;
    Layer* layer = luaManualSelf<Layer>(L, "cc.Layer");
    if (!layer) {
        raised = luaerr_invalid_self(L, method);
        return nullptr;
    }
    // The receiver occupies slot 1 and is not counted. The range decides whether the call passes,
    // while expected only fills the error text: five arguments to registerScriptTouchHandler are
    // reported against 1.
    const int argc = lua_gettop(L) - 1;
    if (argc < minArgs || argc > maxArgs) {
        // A plain buffer: the raise jumps over this frame.
        char context[96];
        std::snprintf(context, sizeof context, "cc.Layer:%s", method);
        raised = luaerr_count(L, LuaErrorText::CountNewline, context, argc, expected);
        return nullptr;
    }
    return layer;
}

// Declares raised and layer in the calling function and may return from it, so it can stand only
// once per function and must come before any use of the layer.
#define VEVED_LAYER_CALL(method, minArgs, maxArgs, expected)                                                      \
    int raised = 0;                                                                                                \
    Layer* layer = layerCall(L, method, minArgs, maxArgs, expected, raised);                                       \
    if (!layer)                                                                                                    \
        return raised;

// Arguments are the handler, the all-at-once flag, the priority and the swallow flag, in slots 2
// to 5. With a handler alone the settings are mode 1, priority 0 and swallowing on; (f, true, -5,
// false) gives mode 0, priority -5 and swallowing off.
int lua_veved2er_Layer_registerScriptTouchHandler(lua_State* L)
{
    VEVED_LAYER_CALL("registerScriptTouchHandler", 1, 4, 1)
    const int argc = lua_gettop(L) - 1;
    const std::optional<int32_t> priority =
        argc >= 3 ? checked::refuse<int32_t>(lua_tonumber(L, 4), "cc.Layer:registerScriptTouchHandler") : 0;
    // An empty priority ends the call before the Lua function is registered, so no handler
    // reference or changed setting is left behind.
    if (!priority)
        return 0;
    const int handler = toluafixRegisterFunction(L, 2);
    const int mode = argc >= 2 && lua_toboolean(L, 3) ? 0 : 1;
    const bool swallow = argc >= 4 ? (lua_isnone(L, 5) || lua_toboolean(L, 5)) : true;
    if (__Dictionary* dict = layerInputState(layer, true, "registerScriptTouchHandler")) {
        // Each changed setting rebuilds the listener if touch is on, so one call can rebuild it up
        // to three times; with touch off the values are only stored.
        changeLayerTouchSetting(layer, dict, kTouchMode, mode, layerInt(dict, kTouchMode));
        changeLayerTouchSetting(layer, dict, kPriority, *priority, layerInt(dict, kPriority));
        changeLayerTouchSetting(layer, dict, kSwallowTouches, swallow ? 1 : 0, layerFlag(dict, kSwallowTouches) ? 1 : 0);
    }
    // This also runs when the user object was foreign and no settings were stored. The listeners
    // capture the layer and not the handler, so a new handler needs no rebuild.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(layer, handler,
                                                           ScriptHandlerMgr::HandlerType::LAYER_TOUCHES);
    return 0;
}

int lua_veved2er_Layer_unregisterScriptTouchHandler(lua_State* L)
{
    VEVED_LAYER_CALL("unregisterScriptTouchHandler", 0, 0, 0)
    if (__Dictionary* dict = layerInputState(layer, false, "unregisterScriptTouchHandler")) {
        // Only the dispatcher forgets the listeners. The settings stay, so isTouchEnabled answers
        // as before, and setTouchEnabled(true) builds a fresh listener.
        removeLayerListener(layer, layerListener<EventListener>(dict, kAllAtOnce));
        removeLayerListener(layer, layerListener<EventListener>(dict, kOneByOne));
    }
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(layer, ScriptHandlerMgr::HandlerType::LAYER_TOUCHES);
    return 0;
}

// Shared by the keypad and accelerometer forms. It makes sure the dictionary exists but adds no
// listener; events start only with setKeyboardEnabled or setAccelerometerEnabled. The handler is
// registered even if the dictionary could not be used.
int registerLayerInputHandler(lua_State* L, const char* method, ScriptHandlerMgr::HandlerType type)
{
    VEVED_LAYER_CALL(method, 1, 1, 1)
    layerInputState(layer, true, method);
    ScriptHandlerMgr::getInstance()->registerScriptHandler(layer, toluafixRegisterFunction(L, 2), type);
    return 0;
}

// listenerKey and type must name the same kind of input, as one picks the listener to remove and
// the other the script handler. Without a dictionary there is no listener to remove, but the
// handler is still dropped.
int unregisterLayerInputHandler(lua_State* L, const char* method, const char* listenerKey,
                                ScriptHandlerMgr::HandlerType type)
{
    VEVED_LAYER_CALL(method, 0, 0, 0)
    if (__Dictionary* dict = layerInputState(layer, false, method))
        removeLayerListener(layer, layerListener<EventListener>(dict, listenerKey));
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(layer, type);
    return 0;
}

// The method name passed on is used in both the error texts and the log line, so it has to match
// the name in the table below.
int lua_veved2er_Layer_registerScriptKeypadHandler(lua_State* L)
{
    return registerLayerInputHandler(L, "registerScriptKeypadHandler", ScriptHandlerMgr::HandlerType::LAYER_KEYPAD);
}

int lua_veved2er_Layer_unregisterScriptKeypadHandler(lua_State* L)
{
    return unregisterLayerInputHandler(L, "unregisterScriptKeypadHandler", kKeyboardListener,
                                       ScriptHandlerMgr::HandlerType::LAYER_KEYPAD);
}

int lua_veved2er_Layer_registerScriptAccelerateHandler(lua_State* L)
{
    return registerLayerInputHandler(L, "registerScriptAccelerateHandler",
                                     ScriptHandlerMgr::HandlerType::LAYER_ACCELEROMETER);
}

int lua_veved2er_Layer_unregisterScriptAccelerateHandler(lua_State* L)
{
    return unregisterLayerInputHandler(L, "unregisterScriptAccelerateHandler", kAccListener,
                                       ScriptHandlerMgr::HandlerType::LAYER_ACCELEROMETER);
}

// Lua truth applies: only nil and false turn touch off, so setTouchEnabled(0) turns it on.
// Enabling again while on replaces the listener instead of adding a second one.
int lua_veved2er_Layer_setTouchEnabled(lua_State* L)
{
    VEVED_LAYER_CALL("setTouchEnabled", 1, 1, 1)
    if (__Dictionary* dict = layerInputState(layer, true, "setTouchEnabled"))
        updateLayerTouchListener(layer, dict, lua_toboolean(L, 2) != 0);
    return 0;
}

// The number is stored as given, so getTouchMode returns 2 after setTouchMode(2). A value that is
// no number reads as 0.
int lua_veved2er_Layer_setTouchMode(lua_State* L)
{
    VEVED_LAYER_CALL("setTouchMode", 1, 1, 1)
    if (__Dictionary* dict = layerInputState(layer, true, "setTouchMode"))
        if (const auto mode = checked::refuse<int32_t>(lua_tonumber(L, 2), "cc.Layer:setTouchMode"))
            changeLayerTouchSetting(layer, dict, kTouchMode, *mode, layerInt(dict, kTouchMode));
    return 0;
}

// The old flag is turned into 0 or 1 first, so the comparison with the new value sees a change
// only when the truth value differs.
int lua_veved2er_Layer_setSwallowsTouches(lua_State* L)
{
    VEVED_LAYER_CALL("setSwallowsTouches", 1, 1, 1)
    if (__Dictionary* dict = layerInputState(layer, true, "setSwallowsTouches"))
        changeLayerTouchSetting(layer, dict, kSwallowTouches, lua_toboolean(L, 2) ? 1 : 0,
                                layerFlag(dict, kSwallowTouches) ? 1 : 0);
    return 0;
}

// Getters: no value without the dictionary.
int layerGetFlag(lua_State* L, const char* method, const char* key)
{
    VEVED_LAYER_CALL(method, 0, 0, 0)
    __Dictionary* dict = layerInputState(layer, false, method);
    // Until a setter or a register call has created the dictionary the script gets no result,
    // which a Lua condition treats as false. With a dictionary but no entry the answer is an
    // explicit false.
    if (!dict)
        return 0;
    lua_pushboolean(L, layerFlag(dict, key));
    return 1;
}

int lua_veved2er_Layer_isTouchEnabled(lua_State* L)
{
    return layerGetFlag(L, "isTouchEnabled", kTouchEnabled);
}

int lua_veved2er_Layer_isSwallowsTouches(lua_State* L)
{
    return layerGetFlag(L, "isSwallowsTouches", kSwallowTouches);
}

int lua_veved2er_Layer_isKeyboardEnabled(lua_State* L)
{
    return layerGetFlag(L, "isKeyboardEnabled", kKeyboardEnabled);
}

int lua_veved2er_Layer_isAccelerometerEnabled(lua_State* L)
{
    return layerGetFlag(L, "isAccelerometerEnabled", kAccelerometerEnabled);
}

int lua_veved2er_Layer_getTouchMode(lua_State* L)
{
    VEVED_LAYER_CALL("getTouchMode", 0, 0, 0)
    __Dictionary* dict = layerInputState(layer, false, "getTouchMode");
    if (!dict)
        return 0;
    // Gives 0 when the dictionary exists but no mode was ever stored.
    lua_pushnumber(L, layerInt(dict, kTouchMode));
    return 1;
}

int lua_veved2er_Layer_setKeyboardEnabled(lua_State* L)
{
    VEVED_LAYER_CALL("setKeyboardEnabled", 1, 1, 1)
    __Dictionary* dict = layerInputState(layer, true, "setKeyboardEnabled");
    if (!dict)
        return 0;
    const bool enabled = lua_toboolean(L, 2) != 0;
    dict->setObject(__Bool::create(enabled), kKeyboardEnabled);
    // The old listener leaves before a new one is added, so enabling twice does not report each
    // key twice.
    removeLayerListener(layer, layerListener<EventListener>(dict, kKeyboardListener));
    if (enabled) {
        EventListenerKeyboard* listener = EventListenerKeyboard::create();
        // Presses are ignored; the script hears of a key when it is released.
        listener->onKeyPressed = [](EventKeyboard::KeyCode, Event*) {};
        listener->onKeyReleased = [layer](EventKeyboard::KeyCode key, Event*) {
            KeypadScriptData data{static_cast<int>(key), layer};
            layer_detail::sendLayerScriptEvent(kScriptKeypadEvent, &data);
        };
        // Priority 0 is fixed here, as the stored priority applies to touch only.
        addLayerListener(layer, listener, 0);
        dict->setObject(listener, kKeyboardListener);
    }
    return 0;
}

int lua_veved2er_Layer_setAccelerometerEnabled(lua_State* L)
{
    VEVED_LAYER_CALL("setAccelerometerEnabled", 1, 1, 1)
    __Dictionary* dict = layerInputState(layer, true, "setAccelerometerEnabled");
    if (!dict)
        return 0;
    const bool enabled = lua_toboolean(L, 2) != 0;
    dict->setObject(__Bool::create(enabled), kAccelerometerEnabled);
    removeLayerListener(layer, layerListener<EventListener>(dict, kAccListener));
    // This switches the sensor on Device, not on the layer, so turning it off from one layer
    // affects the others that listen.
    Device::setAccelerometerEnabled(enabled);
    if (enabled) {
        EventListenerAcceleration* listener = EventListenerAcceleration::create([layer](Acceleration* acc, Event*) {
            AccelerometerScriptData data{layer, acc};
            layer_detail::sendLayerScriptEvent(kScriptAccelerometerEvent, &data);
        });
        // If no listener was created, none is added or stored, though the enabled flag has already
        // been set.
        if (listener) {
            addLayerListener(layer, listener, 0);
            dict->setObject(listener, kAccListener);
        }
    }
    return 0;
}

// The layer is resolved only to check the receiver and count; the interval goes to Device and is
// shared by all layers. A value that is no number is passed as 0.
int lua_veved2er_Layer_setAccelerometerInterval(lua_State* L)
{
    VEVED_LAYER_CALL("setAccelerometerInterval", 1, 1, 1)
    (void)layer;
    Device::setAccelerometerInterval(lua_tonumber(L, 2));
    return 0;
}

#undef VEVED_LAYER_CALL

} // namespace

// Maps the method names scripts use on cc.Layer to the functions above; the pair of nulls marks
// the end and must stay last.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualLayerFunctions) = {
    {"registerScriptTouchHandler", lua_veved2er_Layer_registerScriptTouchHandler},
    {"unregisterScriptTouchHandler", lua_veved2er_Layer_unregisterScriptTouchHandler},
    {"registerScriptKeypadHandler", lua_veved2er_Layer_registerScriptKeypadHandler},
    {"unregisterScriptKeypadHandler", lua_veved2er_Layer_unregisterScriptKeypadHandler},
    {"registerScriptAccelerateHandler", lua_veved2er_Layer_registerScriptAccelerateHandler},
    {"unregisterScriptAccelerateHandler", lua_veved2er_Layer_unregisterScriptAccelerateHandler},
    {"setTouchEnabled", lua_veved2er_Layer_setTouchEnabled},
    {"isTouchEnabled", lua_veved2er_Layer_isTouchEnabled},
    {"setTouchMode", lua_veved2er_Layer_setTouchMode},
    {"getTouchMode", lua_veved2er_Layer_getTouchMode},
    {"setSwallowsTouches", lua_veved2er_Layer_setSwallowsTouches},
    {"isSwallowsTouches", lua_veved2er_Layer_isSwallowsTouches},
    {"setKeyboardEnabled", lua_veved2er_Layer_setKeyboardEnabled},
    {"isKeyboardEnabled", lua_veved2er_Layer_isKeyboardEnabled},
    {"setAccelerometerEnabled", lua_veved2er_Layer_setAccelerometerEnabled},
    {"isAccelerometerEnabled", lua_veved2er_Layer_isAccelerometerEnabled},
    {"setAccelerometerInterval", lua_veved2er_Layer_setAccelerometerInterval},
    {nullptr, nullptr},
};

} // namespace veved2d
