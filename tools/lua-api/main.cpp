// lua-api-reference [FILE | --check FILE]
// Writes the Lua API reference, made from the binding tables, to FILE (or
// the standard output); with --check, compares FILE with it and fails,
// naming the first differing line, when they differ. Every module table,
// its classes (with their base) and rows: the row's kind, its forms in order
// of trial with their argument kinds and defaults; rows written by hand and
// the names a class gets outside its table, by name; the file that declares
// the class's table and the files that write its rows by hand. Then the numbers
// scripts pass, each checked against the engine's enum when this compiles, and
// the client kernel, cc.utils and the host's globals, one line per function
// (HandWrittenLines.h). Fails, naming it, on a function of those without its
// line, a line that names nothing, or a declared row whose class table holds
// another function. --prelude CODE runs CODE in the state first.

#include "client-kernel/KernelModules.h"
#include "client-kernel/SocketService.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventTouch.h"
#include "engine/platform/view/GLView.h"
#include "engine/scene2d/nodes/Camera.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DModule.h"
#include "scripting/lua-bindings/modules/ccexp/AudioEngine.h"
#include "scripting/lua-bindings/modules/cc/CcModule.h"
#include "scripting/lua-bindings/modules/ccexp/ExperimentalModule.h"
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshModule.h"
#include "scripting/lua-bindings/modules/cc/physics/PhysicsModule.h"
#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DModule.h"
#include "scripting/lua-bindings/modules/sp/SpineModule.h"
#include "scripting/lua-bindings/modules/ccs/StudioModules.h"
#include "scripting/lua-bindings/modules/ccui/UiModule.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaStack.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "tools/lua-api/HandWrittenLines.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using veved2d::binder::ClassTable;
using veved2d::binder::FormInfo;
using veved2d::binder::ModuleTable;
using veved2d::binder::Row;
using veved2d::binder::RowKind;

// ---- the numbers scripts pass ----

struct Number {
    const char* name;
    long long value;  // as this reference shows it
    long long engine; // the engine's enum
};

template <size_t N>
constexpr bool allMatch(const Number (&table)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (table[i].value != table[i].engine)
            return false;
    return true;
}

#define NUMBER(Enum, name, value) {#name, value, static_cast<long long>(Enum::name)}

using HT = veved2d::ScriptHandlerMgr::HandlerType;
constexpr Number kHandlerKinds[] = {
    NUMBER(HT, NODE_EVENT, 0), NUMBER(HT, MENU_ITEM_TAP, 1), NUMBER(HT, CALL_FUNC, 2),
    NUMBER(HT, LAYER_TOUCHES, 4), NUMBER(HT, LAYER_KEYPAD, 5), NUMBER(HT, LAYER_ACCELEROMETER, 6),
    NUMBER(HT, CONTROL_EVENT_FIRST, 7), NUMBER(HT, CONTROL_EVENT_LAST, 15), NUMBER(HT, WEBSOCKET_OPEN, 16),
    NUMBER(HT, WEBSOCKET_MESSAGE, 17), NUMBER(HT, WEBSOCKET_CLOSE, 18), NUMBER(HT, WEBSOCKET_ERROR, 19),
    NUMBER(HT, GLNODE_DRAW, 20), NUMBER(HT, SCROLL_VIEW_SCROLLED, 21), NUMBER(HT, SCROLL_VIEW_ZOOMED, 22),
    NUMBER(HT, TABLE_CELL_TOUCHED, 23), NUMBER(HT, TABLE_CELL_HIGHLIGHTED, 24),
    NUMBER(HT, TABLE_CELL_UNHIGHLIGHTED, 25), NUMBER(HT, TABLE_CELL_WILL_RECYCLE, 26),
    NUMBER(HT, TABLE_CELL_SIZE, 27), NUMBER(HT, TABLE_CELL_AT_INDEX, 28), NUMBER(HT, TABLE_CELL_COUNT, 29),
    NUMBER(HT, REQUEST_STATE_CHANGED, 30), NUMBER(HT, UPDATE_PROGRESS, 31), NUMBER(HT, UPDATE_SUCCESS, 32),
    NUMBER(HT, UPDATE_ERROR, 33), NUMBER(HT, ARMATURE_EVENT, 35), NUMBER(HT, ACCELERATION_LISTENER, 36),
    NUMBER(HT, CUSTOM_EVENT_LISTENER, 37), NUMBER(HT, KEY_PRESSED, 38), NUMBER(HT, KEY_RELEASED, 39),
    NUMBER(HT, TOUCH_BEGAN, 40), NUMBER(HT, TOUCH_MOVED, 41), NUMBER(HT, TOUCH_ENDED, 42),
    NUMBER(HT, TOUCH_CANCELLED, 43), NUMBER(HT, TOUCHES_BEGAN, 44), NUMBER(HT, TOUCHES_MOVED, 45),
    NUMBER(HT, TOUCHES_ENDED, 46), NUMBER(HT, TOUCHES_CANCELLED, 47), NUMBER(HT, MOUSE_DOWN, 48),
    NUMBER(HT, MOUSE_UP, 49), NUMBER(HT, MOUSE_MOVE, 50), NUMBER(HT, MOUSE_SCROLL, 51),
    NUMBER(HT, PHYSICS_CONTACT_FIRST, 53), NUMBER(HT, PHYSICS_CONTACT_LAST, 56), NUMBER(HT, FOCUS_CHANGED, 57),
    NUMBER(HT, SKELETON_EVENT_FIRST, 64), NUMBER(HT, SKELETON_EVENT_LAST, 69),
    NUMBER(HT, EVENT_CUSTOM_BEGAN, 10000),
};
static_assert(allMatch(kHandlerKinds), "a handler kind differs from ScriptHandlerMgr::HandlerType");

using KC = veved2d::EventKeyboard::KeyCode;
constexpr Number kKeyCodes[] = {
    NUMBER(KC, KEY_NONE, 0), NUMBER(KC, KEY_PAUSE, 1), NUMBER(KC, KEY_SCROLL_LOCK, 2), NUMBER(KC, KEY_PRINT, 3),
    NUMBER(KC, KEY_ESCAPE, 6), NUMBER(KC, KEY_BACKSPACE, 7), NUMBER(KC, KEY_TAB, 8), NUMBER(KC, KEY_CAPS_LOCK, 11),
    NUMBER(KC, KEY_LEFT_SHIFT, 12), NUMBER(KC, KEY_RIGHT_SHIFT, 13), NUMBER(KC, KEY_LEFT_CTRL, 14),
    NUMBER(KC, KEY_RIGHT_CTRL, 15), NUMBER(KC, KEY_LEFT_ALT, 16), NUMBER(KC, KEY_RIGHT_ALT, 17),
    NUMBER(KC, KEY_HYPER, 19), NUMBER(KC, KEY_INSERT, 20), NUMBER(KC, KEY_HOME, 21), NUMBER(KC, KEY_PG_UP, 22),
    NUMBER(KC, KEY_DELETE, 23), NUMBER(KC, KEY_END, 24), NUMBER(KC, KEY_PG_DOWN, 25),
    NUMBER(KC, KEY_LEFT_ARROW, 26), NUMBER(KC, KEY_RIGHT_ARROW, 27), NUMBER(KC, KEY_UP_ARROW, 28),
    NUMBER(KC, KEY_DOWN_ARROW, 29), NUMBER(KC, KEY_NUM_LOCK, 30), NUMBER(KC, KEY_KP_PLUS, 31),
    NUMBER(KC, KEY_KP_MINUS, 32), NUMBER(KC, KEY_KP_MULTIPLY, 33), NUMBER(KC, KEY_KP_DIVIDE, 34),
    NUMBER(KC, KEY_KP_ENTER, 35), NUMBER(KC, KEY_F1, 47), NUMBER(KC, KEY_F2, 48), NUMBER(KC, KEY_F3, 49),
    NUMBER(KC, KEY_F4, 50), NUMBER(KC, KEY_F5, 51), NUMBER(KC, KEY_F6, 52), NUMBER(KC, KEY_F7, 53),
    NUMBER(KC, KEY_F8, 54), NUMBER(KC, KEY_F9, 55), NUMBER(KC, KEY_F10, 56), NUMBER(KC, KEY_F11, 57),
    NUMBER(KC, KEY_F12, 58), NUMBER(KC, KEY_SPACE, 59), NUMBER(KC, KEY_APOSTROPHE, 67), NUMBER(KC, KEY_COMMA, 72),
    NUMBER(KC, KEY_MINUS, 73), NUMBER(KC, KEY_PERIOD, 74), NUMBER(KC, KEY_SLASH, 75), NUMBER(KC, KEY_0, 76),
    NUMBER(KC, KEY_1, 77), NUMBER(KC, KEY_2, 78), NUMBER(KC, KEY_3, 79), NUMBER(KC, KEY_4, 80),
    NUMBER(KC, KEY_5, 81), NUMBER(KC, KEY_6, 82), NUMBER(KC, KEY_7, 83), NUMBER(KC, KEY_8, 84),
    NUMBER(KC, KEY_9, 85), NUMBER(KC, KEY_SEMICOLON, 87), NUMBER(KC, KEY_EQUAL, 89),
    NUMBER(KC, KEY_LEFT_BRACKET, 119), NUMBER(KC, KEY_BACK_SLASH, 120), NUMBER(KC, KEY_RIGHT_BRACKET, 121),
    NUMBER(KC, KEY_GRAVE, 123), NUMBER(KC, KEY_A, 124), NUMBER(KC, KEY_B, 125), NUMBER(KC, KEY_C, 126),
    NUMBER(KC, KEY_D, 127), NUMBER(KC, KEY_E, 128), NUMBER(KC, KEY_F, 129), NUMBER(KC, KEY_G, 130),
    NUMBER(KC, KEY_H, 131), NUMBER(KC, KEY_I, 132), NUMBER(KC, KEY_J, 133), NUMBER(KC, KEY_K, 134),
    NUMBER(KC, KEY_L, 135), NUMBER(KC, KEY_M, 136), NUMBER(KC, KEY_N, 137), NUMBER(KC, KEY_O, 138),
    NUMBER(KC, KEY_P, 139), NUMBER(KC, KEY_Q, 140), NUMBER(KC, KEY_R, 141), NUMBER(KC, KEY_S, 142),
    NUMBER(KC, KEY_T, 143), NUMBER(KC, KEY_U, 144), NUMBER(KC, KEY_V, 145), NUMBER(KC, KEY_W, 146),
    NUMBER(KC, KEY_X, 147), NUMBER(KC, KEY_Y, 148), NUMBER(KC, KEY_Z, 149), NUMBER(KC, KEY_ENTER, 164),
};
static_assert(allMatch(kKeyCodes), "a key code differs from EventKeyboard::KeyCode");

constexpr Number kCameraFlags[] = {
    {"DEFAULT_FLAG", 1, static_cast<long long>(veved2d::Camera::DEFAULT_FLAG)},
};
static_assert(allMatch(kCameraFlags), "a camera flag differs from Camera");

using RP = veved2d::ResolutionPolicy;
constexpr Number kResolutionPolicies[] = {
    NUMBER(RP, EXACT_FIT, 0), NUMBER(RP, NO_BORDER, 1), NUMBER(RP, SHOW_ALL, 2),
    NUMBER(RP, FIXED_HEIGHT, 3), NUMBER(RP, FIXED_WIDTH, 4), NUMBER(RP, UNSET, 5),
};
static_assert(allMatch(kResolutionPolicies), "a resolution policy differs from ResolutionPolicy");

using TP = veved2d::EventTouch::EventCode;
constexpr Number kTouchPhases[] = {
    NUMBER(TP, BEGAN, 0), NUMBER(TP, MOVED, 1), NUMBER(TP, ENDED, 2), NUMBER(TP, CANCELLED, 3),
};
static_assert(allMatch(kTouchPhases), "a touch phase differs from EventTouch::EventCode");

using SS = CSocketService;
constexpr Number kKernelErrors[] = {
    NUMBER(SS, ERROR_CONNECT, 3), NUMBER(SS, ERROR_RECEIVE, 4), NUMBER(SS, ERROR_NO_KERNEL, 8),
    NUMBER(SS, ERROR_HEARTBEAT, 9),
};
static_assert(allMatch(kKernelErrors), "a kernel error code differs from CSocketService");

#undef NUMBER

template <size_t N>
void writeNumbers(std::ostream& out, const char* title, const char* use, const Number (&table)[N])
{
    out << "### " << title << "\n\n" << use << "\n\n| name | number |\n|---|---|\n";
    for (const Number& n : table)
        out << "| " << n.name << " | " << n.value << " |\n";
    out << "\n";
}

// ---- rows ----

// What the reference found wrong; the generator fails when it is not empty.
std::vector<std::string>& problems()
{
    static std::vector<std::string> found;
    return found;
}

const lua_api_lines::Line* lineOf(const std::string& scope, const std::string& name)
{
    for (const lua_api_lines::Line& line : lua_api_lines::kLines)
        if (scope == line.scope && name == line.name)
            return &line;
    return nullptr;
}

// The function at name in the class's function table is the row's own entry.
bool holdsItsEntry(lua_State* L, const char* luaType, const Row& row)
{
    bool own = false;
    if (::luaclass_push_function_table(L, luaType)) {
        lua_getfield(L, -1, row.name);
        own = lua_iscfunction(L, -1) && lua_tocfunction(L, -1) == row.entry;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return own;
}

std::string number(lua_Number v)
{
    char text[64];
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
    else
        std::snprintf(text, sizeof text, "%.7g", v);
    return text;
}

// The value on top as Lua text (tables with their keys in order); pops it.
std::string luaText(lua_State* L)
{
    std::string text;
    switch (lua_type(L, -1)) {
    case LUA_TNIL: text = "nil"; break;
    case LUA_TBOOLEAN: text = lua_toboolean(L, -1) ? "true" : "false"; break;
    case LUA_TNUMBER: text = number(lua_tonumber(L, -1)); break;
    case LUA_TSTRING: text = std::string("\"") + lua_tostring(L, -1) + "\""; break;
    case LUA_TTABLE: {
        std::vector<std::string> fields;
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            lua_pushvalue(L, -2);
            const std::string key = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "[" + number(lua_tonumber(L, -1)) + "]";
            lua_pop(L, 1);
            fields.push_back(key + " = " + luaText(L));
        }
        std::sort(fields.begin(), fields.end());
        text = "{";
        for (size_t i = 0; i < fields.size(); ++i)
            text += (i ? ", " : "") + fields[i];
        text += "}";
        break;
    }
    default: text = "(object)"; break;
    }
    lua_pop(L, 1);
    return text;
}

std::string formText(lua_State* L, const FormInfo& form)
{
    std::string text = "(";
    for (int i = 0; i < form.count; ++i) {
        const auto& arg = form.args[i];
        text += (i ? ", " : "") + arg.kind();
        if (arg.pushDefault) {
            arg.pushDefault(L);
            text += " = " + luaText(L);
        }
    }
    return text + ")";
}

const char* kindText(RowKind kind)
{
    switch (kind) {
    case RowKind::Method: return "method";
    case RowKind::Static: return "class function";
    case RowKind::New: return "constructor";
    }
    return "";
}

// The names of the class's Lua function table that are functions, other
// than the internal ones.
std::set<std::string> luaNames(lua_State* L, const char* luaType)
{
    std::set<std::string> names;
    if (::luaclass_push_function_table(L, luaType)) {
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) {
                const std::string name = lua_tostring(L, -2);
                if (name[0] != '.' && name.compare(0, 2, "__") != 0)
                    names.insert(name);
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return names;
}

std::string moduleTitle(const ModuleTable& m)
{
    std::string part = m.cPrefix;
    const std::string common = "lua_veved2er_";
    if (part.compare(0, common.size(), common) == 0)
        part = part.substr(common.size());
    if (!part.empty() && part.back() == '_')
        part.pop_back();
    return std::string("`") + m.luaName + "`" + (part.empty() ? "" : ": " + part);
}

// A source file's name from the repository's root.
std::string repositoryPath(const char* file)
{
    const std::string root = VEVED_SOURCE_DIR "/";
    std::string path = file;
    if (path.compare(0, root.size(), root) == 0)
        path = path.substr(root.size());
    return path;
}

// The files that declare the class's table and write its rows by hand.
void writeFiles(std::ostream& out, const ClassTable& cls)
{
    const std::string declared = cls.file ? repositoryPath(cls.file) : "";
    std::vector<std::string> written;
    auto add = [&](const char* file) {
        const std::string path = repositoryPath(file);
        if (path != declared && std::find(written.begin(), written.end(), path) == written.end())
            written.push_back(path);
    };
    for (size_t i = 0; i < cls.rowCount; ++i)
        if (cls.rows[i].file)
            add(cls.rows[i].file);
    for (const char* file : veved2d::binder::extensionFiles(cls.luaType))
        add(file);
    for (const char* file : veved2d::luaManualFiles(cls.luaType))
        add(file);
    if (!declared.empty())
        out << "Declared in `" << declared << "`";
    for (size_t i = 0; i < written.size(); ++i)
        out << (i ? ", `" : (declared.empty() ? "Rows written by hand in `" : "; rows written by hand in `"))
            << written[i] << "`";
    if (!declared.empty() || !written.empty())
        out << ".\n\n";
}

void writeClass(std::ostream& out, lua_State* L, const ClassTable& cls, std::set<std::string>& seen)
{
    seen.insert(cls.luaType);
    out << "### " << cls.luaType;
    if (cls.luaBase && *cls.luaBase)
        out << " : " << cls.luaBase;
    out << "\n\n";
    writeFiles(out, cls);
    std::set<std::string> rowNames;
    for (size_t i = 0; i < cls.rowCount; ++i) {
        const Row& row = cls.rows[i];
        rowNames.insert(row.name);
        out << "- `" << row.name << "` " << kindText(row.kind);
        if (!row.forms) {
            out << ", written by hand\n";
            continue;
        }
        if (!holdsItsEntry(L, cls.luaType, row)) {
            // Replaced by a hand-written function: its line says what runs.
            if (const lua_api_lines::Line* line = lineOf(cls.luaType, row.name))
                out << " written by hand " << line->text << "\n";
            else
                problems().push_back(std::string(cls.luaType) + "." + row.name
                                     + ": the class table holds another function than this declared row");
            continue;
        }
        if (row.formCount == 1) {
            out << " `" << formText(L, row.forms[0]) << "`\n";
            continue;
        }
        out << ", " << static_cast<int>(row.formCount) << " overloads in order of trial:";
        for (int f = 0; f < row.formCount; ++f)
            out << (f ? ", " : " ") << "`" << formText(L, row.forms[f]) << "`";
        out << "\n";
    }
    std::vector<std::string> extra;
    for (const std::string& name : luaNames(L, cls.luaType)) {
        if (rowNames.count(name))
            continue;
        if (const lua_api_lines::Line* line = lineOf(cls.luaType, name))
            out << "- `" << name << "` written by hand " << line->text << "\n";
        else
            extra.push_back(name);
    }
    if (!extra.empty()) {
        out << "- written by hand:";
        for (size_t i = 0; i < extra.size(); ++i)
            out << (i ? ", " : " ") << "`" << extra[i] << "`";
        out << "\n";
    }
    if (cls.rowCount == 0 && extra.empty())
        out << "- no rows\n";
    out << "\n";
}

// Lua classes that no module table describes: every class name the
// registry knows ("cc.LabelTTF"), less those seen (the caller skips the
// tables without functions).
std::vector<std::string> otherClasses(lua_State* L, const std::set<std::string>& seen)
{
    std::vector<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            const std::string name = lua_tostring(L, -2);
            if (name.find('.') != std::string::npos && name.find(' ') == std::string::npos && !seen.count(name))
                names.push_back(name);
        }
        lua_pop(L, 1);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The Lua class whose metatable is the metatable of the class's own (its
// base), or "" (none, or tolua's own common class).
std::string luaBase(lua_State* L, const char* luaType)
{
    std::string base;
    luaL_getmetatable(L, luaType);
    if (lua_istable(L, -1) && lua_getmetatable(L, -1)) {
        lua_pushnil(L);
        while (base.empty() && lua_next(L, LUA_REGISTRYINDEX)) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, -3) && std::strchr(lua_tostring(L, -2), '.'))
                base = lua_tostring(L, -2);
            lua_pop(L, 1);
        }
        if (!base.empty())
            lua_pop(L, 1); // the key lua_next left
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return base;
}

// The names of the functions in the table on top (pops it), "__" names
// included when withOperators.
std::set<std::string> functionNames(lua_State* L, bool withOperators)
{
    std::set<std::string> names;
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) {
                const std::string name = lua_tostring(L, -2);
                if (name[0] != '.' && (withOperators || name.compare(0, 2, "__") != 0))
                    names.insert(name);
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return names;
}

// Pushes the scope's table (nil when it has none).
void pushScope(lua_State* L, const lua_api_lines::Scope& scope)
{
    using lua_api_lines::ScopeKind;
    switch (scope.kind) {
    case ScopeKind::Class:
    case ScopeKind::Rows:
        luaL_getmetatable(L, scope.name);
        return;
    case ScopeKind::Module:
        lua_getglobal(L, "require");
        lua_pushstring(L, scope.name);
        if (lua_pcall(L, 1, 1, 0) != 0) {
            problems().push_back(std::string("require \"") + scope.name + "\" failed: " + lua_tostring(L, -1));
            lua_pop(L, 1);
            lua_pushnil(L);
        }
        return;
    case ScopeKind::Table: {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        std::string path = scope.name;
        for (size_t from = 0; lua_istable(L, -1) && from <= path.size();) {
            const size_t dot = std::min(path.find('.', from), path.size());
            lua_getfield(L, -1, path.substr(from, dot - from).c_str());
            lua_remove(L, -2);
            from = dot + 1;
        }
        return;
    }
    case ScopeKind::Globals: lua_pushvalue(L, LUA_GLOBALSINDEX); return;
    }
}

// The kernel's classes and modules, cc.utils and the globals, from the
// lines; checks both ways for the scopes whose every function is listed.
void writeHandWritten(std::ostream& out, lua_State* L, std::set<std::string>& seen)
{
    using lua_api_lines::ScopeKind;
    out << "## Client kernel, `cc.utils` and globals\n\n"
           "Written by hand. `→` gives what a function returns.\n\n";
    for (const lua_api_lines::Scope& scope : lua_api_lines::kScopes) {
        pushScope(L, scope);
        const std::set<std::string> registered = functionNames(L, true);
        for (const lua_api_lines::Line& line : lua_api_lines::kLines)
            if (scope.name == std::string(line.scope) && !registered.count(line.name))
                problems().push_back(std::string(scope.name) + "." + line.name + ": the line names nothing registered");
        if (scope.kind == ScopeKind::Rows)
            continue; // written under its class
        if (scope.kind != ScopeKind::Globals)
            for (const std::string& name : registered)
                if (name.compare(0, 2, "__") != 0 && !lineOf(scope.name, name))
                    problems().push_back(std::string(scope.name) + "." + name + ": registered without its line");
        seen.insert(scope.name);
        out << "### " << scope.name;
        if (scope.kind == ScopeKind::Class) {
            const std::string base = luaBase(L, scope.name);
            if (!base.empty())
                out << " : " << base;
        }
        out << "\n\n" << scope.about << "\n\n";
        for (const lua_api_lines::Line& line : lua_api_lines::kLines)
            if (scope.name == std::string(line.scope))
                out << "- `" << line.name << "` " << line.text << "\n";
        out << "\n";
    }
}

std::string reference(const char* prelude)
{
    lua_State* L = veved2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    veved2d::lua_register_all_modules(L);
    veved2d::lua_register_client_kernel(L);
    if (prelude && luaL_dostring(L, prelude) != 0) {
        problems().push_back(std::string("the prelude failed: ") + lua_tostring(L, -1));
        lua_pop(L, 1);
    }

    const ModuleTable* modules[] = {
        &veved2d::kCcModule, &veved2d::kPhysicsModule, &veved2d::k3DModule, &veved2d::kPhysics3DModule,
        &veved2d::kNavMeshModule, &veved2d::kExtensionModule, &veved2d::kCsLoaderModule,
        &veved2d::kBuilderModule, &veved2d::kSimpleAudioModule, &veved2d::kUiModule, &veved2d::kStudioModule,
        &veved2d::kSpineModule, &veved2d::kExperimentalModule, &veved2d::kAudioEngineModule,
    };
    std::ostringstream out;
    out << "# Lua API reference\n\n"
           "Written by `make lua-api` from the binding tables: do not edit by hand. Each class is listed\n"
           "with its base, each row with its kind (method, class function or constructor) and its forms:\n"
           "one argument list, or overloads tried in the order shown, the first whose argument count and\n"
           "kinds fit being called. `= value` is a trailing argument's default. Argument kinds: `int`,\n"
           "`uint`, `ushort`, `ssize`, `ubyte` (a number kept to its low 8 bits), `float`, `number`,\n"
           "`bool`, `string`; `table T` a table read as T (`{x =, y =}` for Vec2, `{width =, height =}`\n"
           "for Size, `{r =, g =, b =}` for Color3B, ...); `cc.Node|nil` an object of that class or a\n"
           "derived one, or nil; `cc.Node` the same, where nil calls nothing; `table {cc.Node}` an array\n"
           "of them; `any (not called)` a function or anything else, never called. Rows written by hand\n"
           "read their arguments their own way. Under each class: the file that declares its table, and\n"
           "the files that write rows of it by hand (others are registered by the hand-written bindings).\n\n"
           "## Numbers scripts pass\n\n";
    writeNumbers(out, "Handler kinds", "The second argument of `registerScriptHandler` (listeners, nodes, controls, table views).",
                 kHandlerKinds);
    writeNumbers(out, "Key codes", "The first argument of keyboard handlers.", kKeyCodes);
    writeNumbers(out, "Camera flags",
                 "`setCameraFlag`; a node is drawn by the cameras whose flag shares a bit with its camera mask (low 16 bits).",
                 kCameraFlags);
    writeNumbers(out, "Resolution policies", "The third argument of `cc.GLView:setDesignResolutionSize`.",
                 kResolutionPolicies);
    writeNumbers(out, "Touch phases", "`cc.Touch` event codes, in the order a touch goes through them.",
                 kTouchPhases);
    writeNumbers(out, "Kernel error codes",
                 "What `readword` gives from a `cc.CClientSocket` event of main 0, sub 2: 3 no connection, 4 the "
                 "connection lost, closed or a bad packet size, 8 no kernel, 9 keep-alive failed or a send not "
                 "taken within 5 s.",
                 kKernelErrors);

    std::set<std::string> seen;
    writeHandWritten(out, L, seen);
    for (const ModuleTable* m : modules) {
        out << "## Module " << moduleTitle(*m) << "\n\n";
        for (size_t i = 0; i < m->count; ++i)
            writeClass(out, L, *m->classes[i], seen);
    }
    const std::vector<std::string> others = otherClasses(L, seen);
    if (!others.empty()) {
        out << "## Classes written by hand\n\n";
        for (const std::string& name : others) {
            const std::set<std::string> names = luaNames(L, name.c_str());
            if (names.empty())
                continue;
            out << "### " << name;
            const std::string base = luaBase(L, name.c_str());
            if (!base.empty())
                out << " : " << base;
            out << "\n\n-";
            bool first = true;
            for (const std::string& n : names) {
                out << (first ? " " : ", ") << "`" << n << "`";
                first = false;
            }
            out << "\n\n";
        }
    }
    return out.str();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const char* prelude = nullptr;
    if (argc >= 3 && std::strcmp(argv[1], "--prelude") == 0) {
        prelude = argv[2];
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc > 2 && !check) {
        std::fprintf(stderr, "usage: lua-api-reference [--prelude CODE] [FILE | --check FILE]\n");
        return 2;
    }
    const std::string text = reference(prelude);
    if (!problems().empty()) {
        for (const std::string& problem : problems())
            std::fprintf(stderr, "lua-api-reference: %s\n", problem.c_str());
        return 1;
    }
    if (check) {
        std::ifstream in(argv[2], std::ios::binary);
        std::ostringstream file;
        file << in.rdbuf();
        if (file.str() == text)
            return 0;
        const std::vector<std::string> want = lines(text), have = lines(file.str());
        size_t i = 0;
        while (i < want.size() && i < have.size() && want[i] == have[i])
            ++i;
        std::fprintf(stderr, "%s:%zu: not the current Lua API reference (run `make lua-api`)\n  file: %s\n  now:  %s\n",
                     argv[2], i + 1, i < have.size() ? have[i].c_str() : "(end of file)",
                     i < want.size() ? want[i].c_str() : "(end of reference)");
        return 1;
    }
    if (argc == 2) {
        std::ofstream out(argv[1], std::ios::binary);
        out << text;
        return out ? 0 : 1;
    }
    std::cout << text;
    return 0;
}
