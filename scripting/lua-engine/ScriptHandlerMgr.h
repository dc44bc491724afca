#pragma once

// The registry of Lua handler ids per engine object and handler type.

#include <lua.hpp>

#include <map>
#include <utility>
#include <vector>

namespace veved2d {

class ScriptHandlerMgr {
public:
    // Values shared by scripts and bindings; keep them.
    enum class HandlerType : int {
        NODE_EVENT = 0,
        MENU_ITEM_TAP = 1,
        CALL_FUNC = 2,
        LAYER_TOUCHES = 4,
        LAYER_KEYPAD = 5,
        LAYER_ACCELEROMETER = 6,
        CONTROL_EVENT_FIRST = 7,
        CONTROL_EVENT_LAST = 15,
        WEBSOCKET_OPEN = 16,
        WEBSOCKET_MESSAGE = 17,
        WEBSOCKET_CLOSE = 18,
        WEBSOCKET_ERROR = 19,
        GLNODE_DRAW = 20,
        SCROLL_VIEW_SCROLLED = 21,
        SCROLL_VIEW_ZOOMED = 22,
        TABLE_CELL_TOUCHED = 23,
        TABLE_CELL_HIGHLIGHTED = 24,
        TABLE_CELL_UNHIGHLIGHTED = 25,
        TABLE_CELL_WILL_RECYCLE = 26,
        TABLE_CELL_SIZE = 27,
        TABLE_CELL_AT_INDEX = 28,
        TABLE_CELL_COUNT = 29,
        REQUEST_STATE_CHANGED = 30,
        UPDATE_PROGRESS = 31,
        UPDATE_SUCCESS = 32,
        UPDATE_ERROR = 33,
        ARMATURE_EVENT = 35,
        ACCELERATION_LISTENER = 36,
        CUSTOM_EVENT_LISTENER = 37,
        KEY_PRESSED = 38,
        KEY_RELEASED = 39,
        TOUCH_BEGAN = 40,
        TOUCH_MOVED = 41,
        TOUCH_ENDED = 42,
        TOUCH_CANCELLED = 43,
        TOUCHES_BEGAN = 44,
        TOUCHES_MOVED = 45,
        TOUCHES_ENDED = 46,
        TOUCHES_CANCELLED = 47,
        MOUSE_DOWN = 48,
        MOUSE_UP = 49,
        MOUSE_MOVE = 50,
        MOUSE_SCROLL = 51,
        PHYSICS_CONTACT_FIRST = 53,
        PHYSICS_CONTACT_LAST = 56,
        FOCUS_CHANGED = 57,
        SKELETON_EVENT_FIRST = 64,
        SKELETON_EVENT_LAST = 69,
        EVENT_CUSTOM_BEGAN = 10000,
    };

    static ScriptHandlerMgr* getInstance();

    virtual ~ScriptHandlerMgr();

    // Replaces (and releases) the object's first handler of the type.
    void registerScriptHandler(void* object, int handler, HandlerType type);
    // Stores the handler under the control-event type of each bit 0 to 8
    // set in mask, each type with an id of its own: the first set bit takes
    // handler, every further one a renewed id for the same function. A
    // mask without those bits stores nothing (the caller keeps the id).
    void registerControlEventHandlers(void* control, int handler, int mask);
    // Appends under a new type (last pair's type + 1, or 10000) and returns
    // it; a null object stores nothing.
    HandlerType registerCustomScriptHandler(void* object, int handler);
    // The first handler id of the type, 0 when none.
    int getScriptHandler(void* object, HandlerType type) const;
    void unregisterScriptHandler(void* object, HandlerType type);
    // Releases every handler id of the object, in registration order.
    void removeObjectAllHandlers(void* object);

private:
    ScriptHandlerMgr() = default;

    using HandlerPairs = std::vector<std::pair<HandlerType, int>>;
    std::map<void*, HandlerPairs> _mapObjectHandlers;
};

// Registers the Lua class "ScriptHandlerMgr". Returns 0.
int lua_register_script_handler_mgr(lua_State* L);

} // namespace veved2d
