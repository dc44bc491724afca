/*
 * Owns one Lua state and carries values, calls and scripts between C++ and Lua. init prepares the
 * registry references and runs the registrars; after that, script files and required modules pass
 * through loadChunk, which undoes scrambling and encryption before Lua compiles them. Host calls,
 * whether by function or by handler id, meet in protectedCall, which logs errors and keeps the
 * nesting depth that raiseAssert relies on. An assertion recorded during a call is either raised
 * as a Lua error by the binding or logged when the outermost call ends.
 */
#include "scripting/lua-engine/LuaStack.h"

#include "VevedBuildSettings.h"
#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/base/settings/SettingsFile.h"
#include "engine/base/deprecated/__Array.h"
#include "engine/base/deprecated/__Bool.h"
#include "engine/base/deprecated/__Double.h"
#include "engine/base/deprecated/__String.h"
#include "engine/base/codecs/xxtea.h"
#include "engine/platform/files/FileUtils.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaRegistrars.h"
#include "scripting/lua-engine/ScriptScramble.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <algorithm>
#include <climits>
#include <tolua++.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace veved2d {

namespace {

// Name of the global function a script may define to report its errors. pushErrorHandler looks it
// up for each call, so a script can set or replace it at any time.
const char* const kTracebackName = "__G__TRACKBACK__";

// Pushes the arguments joined by tabs, each through the global "tostring".
void pushPrintText(lua_State* L)
{
    // Taken before tostring is pushed, so only the caller's arguments count. For 3 arguments the
    // stack grows by at most 7 slots (tostring, 2 finished texts, 2 tabs, and the function and
    // argument of the last call), which the 2 * 3 + 2 reserved below cover.
    const int count = lua_gettop(L);
    luaL_checkstack(L, 2 * count + 2, "too many arguments to print");
    lua_getglobal(L, "tostring");
    const int tostring = lua_gettop(L);
    int pieces = 0;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) {
            lua_pushliteral(L, "\t");
            ++pieces;
        }
        lua_pushvalue(L, tostring);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1))
            luaL_error(L, "'tostring' must return a string to 'print'");
        ++pieces;
    }
    // Without arguments pieces is 0 and lua_concat pushes an empty string, so the callers find a
    // text on top in that case too.
    lua_concat(L, pieces);
}

// Builds the text and drops it: print writes nothing to the log, yet tostring still runs for each
// argument and its errors still reach the script.
int luaPrint(lua_State* L)
{
    pushPrintText(L);
    return 0;
}

int luaReleasePrint(lua_State* L)
{
    pushPrintText(L);
    log("[LUA-print] %s", lua_tostring(L, -1));
    return 0;
}

const luaL_Reg kGlobalFunctions[] = {
    {"print", luaPrint},
    {"release_print", luaReleasePrint},
    {nullptr, nullptr},
};

bool endsWith(const std::string& text, const char* ending)
{
    // The length is compared first because size() - length would wrap around for a text shorter
    // than the ending.
    const size_t length = std::strlen(ending);
    return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

// Cuts a ".luac" or else a ".lua" ending.
void cutScriptEnding(std::string& name)
{
    if (endsWith(name, ".luac"))
        name.resize(name.size() - 5);
    else if (endsWith(name, ".lua"))
        name.resize(name.size() - 4);
}

// A call's result on top as an integer: numbers (and numeric strings)
// truncated as luaconv_to_int32 does, booleans 1 or 0, anything else 0.
int resultAsInteger(lua_State* L)
{
    // lua_tonumber gives 0 for a real zero and for anything not numeric, so only then is the
    // boolean test needed: 3.7 returns 3, the string "12" returns 12, true returns 1 and nil
    // returns 0.
    const lua_Number number = lua_tonumber(L, -1);
    if (number != 0)
        return veved2d::checked::orDefault<int32_t>(number, INT32_MIN);
    return lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1) ? 1 : 0;
}

std::string settingText(const char* key, const char* builtIn)
{
    std::string value;
    return settings::lookup(key, value) ? value : std::string(builtIn);
}

} // namespace

// Moves the caller's pointer and size together and leaves the bytes alone: a 10-byte chunk that
// starts with EF BB BF becomes 7 bytes. The casts are needed because plain char may be signed, and
// 0xEF would then compare as a negative number.
void skipUtf8Bom(const char*& chunk, int& chunkSize)
{
    if (chunk && chunkSize >= 3 && static_cast<unsigned char>(chunk[0]) == 0xEF
        && static_cast<unsigned char>(chunk[1]) == 0xBB && static_cast<unsigned char>(chunk[2]) == 0xBF) {
        chunk += 3;
        chunkSize -= 3;
    }
}

LuaStack* LuaStack::create()
{
    LuaStack* stack = new LuaStack();
    stack->init();
    stack->autorelease();
    return stack;
}

LuaStack::LuaStack()
    : _state(nullptr)
    , _tracebackNameRef(LUA_NOREF)
    , _functionTableRef(LUA_NOREF)
    , _defaultTracebackRef(LUA_NOREF)
    , _scriptHandlerPushed(false)
    , _callFromLuaDepth(0)
    , _scriptDecryptEnabled(false)
    , _scriptKey(nullptr)
    , _scriptKeyLength(0)
    , _scriptSign(nullptr)
    , _scriptSignLength(0)
    , _pendingAssert(false)
    , _pendingAssertMessage{}
{
}

int LuaStack::s_pendingAsserts = 0;

// Keeps s_pendingAsserts equal to the number of stacks whose flag is set: the count moves only
// when the flag really changes, so setting it twice still counts once. Change the flag only
// through this method.
void LuaStack::setPendingAssert(bool pending)
{
    if (pending != _pendingAssert)
        s_pendingAsserts += pending ? 1 : -1;
    _pendingAssert = pending;
}

LuaStack::~LuaStack()
{
    // Takes this stack out of the shared count, which would otherwise stay above zero after the
    // stack is gone.
    setPendingAssert(false);
    clearScriptKeyAndSign();
    // The state closes outside any call from it: holds still open were left by errors.
    luahold_drop_frames_below(__builtin_frame_address(0));
    if (_state)
        lua_close(_state);
}

// The order matters: the standard libraries come first because debug and package are taken from
// them, then the tolua tables, whose function table is kept by reference, then the registrars, and
// last the script loader.
bool LuaStack::init()
{
    _state = luaL_newstate();
    luaL_openlibs(_state);
    // Kept before any script can replace it.
    lua_getglobal(_state, "debug");
    lua_getfield(_state, -1, "traceback");
    _defaultTracebackRef = luaL_ref(_state, LUA_REGISTRYINDEX);
    lua_pop(_state, 1);
    tolua_open(_state);
    toluafixOpen(_state);
    // The name and the function table are kept as integer registry references, so each later call
    // fetches them with lua_rawgeti instead of creating the strings again.
    lua_pushstring(_state, kTracebackName);
    _tracebackNameRef = luaL_ref(_state, LUA_REGISTRYINDEX);
    lua_pushstring(_state, TOLUA_REFID_FUNCTION_MAPPING);
    lua_rawget(_state, LUA_REGISTRYINDEX);
    _functionTableRef = luaL_ref(_state, LUA_REGISTRYINDEX);

    luahold_register(_state, "_G", kGlobalFunctions);
    lua_pop(_state, 1);

    // The map lives outside the stack, so what an earlier stack entered is dropped before the
    // registrars run.
    luaconv_typeid_to_lua_type.clear();
    for (size_t i = 0; i < kLuaStackRegistrarCount; ++i) {
        if (kLuaStackRegistrars[i].registrar) {
            kLuaStackRegistrars[i].registrar(_state);
            // Whatever a registrar leaves behind is removed, so the next one starts on an empty
            // stack.
            lua_settop(_state, 0);
        }
    }
    // Registrars may store functions with tolua_function.
    luaclass_forget_lookups(_state);

    insertPackageLoader(lua_script_loader);
    return true;
}

void LuaStack::appendPackagePath(const char* path)
{
    pushRawGlobal("package");
    if (!lua_istable(_state, -1)) {
        lua_pop(_state, 1);
        return;
    }
    // A path of "?.lua" and the argument "src" give "?.lua;src/?.lua". The new template goes last,
    // so those already there are tried first.
    lua_getfield(_state, -1, "path");
    const char* current = lua_tostring(_state, -1);
    lua_pushfstring(_state, "%s;%s/?.lua", current ? current : "", path ? path : "");
    lua_setfield(_state, -3, "path");
    lua_pop(_state, 2);
}

void LuaStack::insertPackageLoader(lua_CFunction loader)
{
    if (!loader)
        return;
    pushRawGlobal("package");
    if (!lua_istable(_state, -1)) {
        lua_pop(_state, 1);
        return;
    }
    lua_getfield(_state, -1, "loaders");
    if (!lua_istable(_state, -1)) {
        lua_pop(_state, 2);
        return;
    }
    luahold_push_function(_state, loader);
    // Shifts from the end down so that no entry is overwritten before it is copied: with 4
    // loaders, 4 moves to 5, 3 to 4 and 2 to 3, then the new one takes slot 2. Slot 1, Lua's
    // package.preload lookup, stays first, so preloaded modules still win over files.
    for (int i = static_cast<int>(lua_objlen(_state, -2)) + 1; i > 2; --i) {
        lua_rawgeti(_state, -2, i - 1);
        lua_rawseti(_state, -3, i);
    }
    lua_rawseti(_state, -2, 2);
    lua_setfield(_state, -2, "loaders");
    lua_pop(_state, 1);
}

// Clears the module's entry in package.loaded, since require would otherwise hand back the cached
// value without running the file. The chunk it runs returns nothing, so the result is 0 whether
// the module loads or raises an error; 1 means that no name was given.
int LuaStack::reloadModule(const char* moduleFileName)
{
    if (!moduleFileName || !*moduleFileName)
        return 1;
    pushRawGlobal("package");
    if (lua_istable(_state, -1)) {
        lua_getfield(_state, -1, "loaded");
        if (lua_istable(_state, -1)) {
            lua_getfield(_state, -1, moduleFileName);
            const bool loaded = !lua_isnil(_state, -1);
            lua_pop(_state, 1);
            if (loaded) {
                lua_pushnil(_state);
                lua_setfield(_state, -2, moduleFileName);
            }
        }
        lua_pop(_state, 1);
    }
    lua_pop(_state, 1);
    const std::string code = std::string("require '") + moduleFileName + "'";
    return runString(code.c_str());
}

void LuaStack::releaseObjectRefs(Ref* object)
{
    if (object)
        toluafixRemoveObjectByRefid(_state, object->_luaID);
}

void LuaStack::releaseHandler(int handler)
{
    toluafixUnregisterFunction(_state, handler);
}

// Returns -1 when the handler id names no function; otherwise the function just pushed on top is
// the one registered.
int LuaStack::renewHandler(int handler)
{
    if (!pushHandlerFunction(handler))
        return -1;
    return toluafixRegisterFunction(_state, lua_gettop(_state));
}

int LuaStack::runString(const char* codes)
{
    // On a syntax error a message lies where the chunk would be; callFunction finds no function
    // there, pops it and returns 0.
    luaL_loadstring(_state, codes ? codes : "");
    return callFunction(0);
}

std::string LuaStack::findScriptFile(const char* filename)
{
    std::string name = filename;
    // Cuts at the last ".luac" wherever it stands, but ".lua" only at the end. So main.lua becomes
    // main and is then looked up as main.luac before main.lua: a compiled script wins even when
    // the source was asked for. If neither exists, the bare name is searched.
    const size_t luac = name.rfind(".luac");
    if (luac != std::string::npos)
        name.resize(luac);
    else if (endsWith(name, ".lua"))
        name.resize(name.size() - 4);

    FileUtils* files = FileUtils::getInstance();
    if (files->isFileExist(name + ".luac"))
        name += ".luac";
    else if (files->isFileExist(name + ".lua"))
        name += ".lua";

    const std::string fullPath = files->fullPathForFilename(name);
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        std::string searched;
        for (const std::string& path : files->getSearchPaths())
            searched += (searched.empty() ? "" : ", ") + path;
        log("LuaStack::runScriptFile() - can not find the script %s (searched: %s)", filename,
            searched.empty() ? "no search path" : searched.c_str());
        return std::string();
    }
    return fullPath;
}

int LuaStack::runScriptFile(const char* filename)
{
    if (!filename)
        return 0;
    const std::string fullPath = findScriptFile(filename);
    if (fullPath.empty())
        return 0;
    FileUtils* files = FileUtils::getInstance();
    // loadChunk may rewrite these bytes in place and compile straight from them, so data has to
    // outlive that call.
    Data data = files->getDataFromFile(fullPath);
    if (data.isNull() || data.getSize() <= 0)
        return 0;
    if (loadChunk(_state, reinterpret_cast<char*>(data.getBytes()), static_cast<int>(data.getSize()),
                  fullPath.c_str())
        != 0) {
        log("[LUA ERROR] %s", lua_isstring(_state, -1) ? lua_tostring(_state, -1) : fullPath.c_str());
        return 0;
    }
    return callFunction(0);
}

// Raw access skips metamethods on the globals table, so an undefined name simply pushes nil.
void LuaStack::pushRawGlobal(const char* name)
{
    lua_pushstring(_state, name ? name : "");
    lua_rawget(_state, LUA_GLOBALSINDEX);
}

int LuaStack::callGlobalFunction(const char* functionName)
{
    pushRawGlobal(functionName);
    if (!lua_isfunction(_state, -1)) {
        lua_pop(_state, 1);
        return 0;
    }
    return callFunction(0);
}

void LuaStack::clearStack()
{
    lua_settop(_state, 0);
}

void LuaStack::pushInteger(int intValue)
{
    lua_pushinteger(_state, intValue);
}

void LuaStack::pushFloatValue(float floatValue)
{
    lua_pushnumber(_state, floatValue);
}

void LuaStack::pushLongValue(long longValue)
{
    // Passed as a lua_Number; with Lua's usual double, whole values beyond 2^53 may be rounded.
    lua_pushnumber(_state, static_cast<lua_Number>(longValue));
}

void LuaStack::pushBooleanValue(bool boolValue)
{
    lua_pushboolean(_state, boolValue);
}

void LuaStack::pushStringWithLength(const char* stringValue, size_t length)
{
    lua_pushlstring(_state, stringValue, length);
}

void LuaStack::pushCString(const char* stringValue)
{
    lua_pushstring(_state, stringValue);
}

void LuaStack::pushNilValue()
{
    lua_pushnil(_state);
}

void LuaStack::pushRefObject(Ref* object, const char* typeName)
{
    if (!object) {
        lua_pushnil(_state);
        return;
    }
    // The same _luaID is what releaseObjectRefs later uses to find the object's entry.
    toluafixPushRefObject(_state, static_cast<int>(object->_ID), &object->_luaID, object, typeName);
}

void LuaStack::pushLuaValue(const LuaValue& value)
{
    switch (value.getType()) {
    case LuaValueTypeInt:
        pushInteger(value.intValue());
        break;
    case LuaValueTypeFloat:
        pushFloatValue(value.floatValue());
        break;
    case LuaValueTypeBoolean:
        pushBooleanValue(value.booleanValue());
        break;
    case LuaValueTypeString:
        pushCString(value.stringValue().c_str());
        break;
    case LuaValueTypeDict:
        pushLuaValueDictionary(value.dictValue());
        break;
    case LuaValueTypeArray:
        pushLuaValueArray(value.arrayValue());
        break;
    case LuaValueTypeObject:
        pushRefObject(value.ccobjectValue(), value.getObjectTypename().c_str());
        break;
    default:
        break;
    }
}

void LuaStack::pushLuaValueDictionary(const LuaValueDict& dict)
{
    // The table stays below each key and value, so lua_rawset finds it at -3 and pops the pair.
    // Nested dictionaries and arrays come back here through pushLuaValue, each level with its own
    // table on the stack.
    lua_newtable(_state);
    for (const auto& entry : dict) {
        lua_pushstring(_state, entry.first.c_str());
        pushLuaValue(entry.second);
        lua_rawset(_state, -3);
    }
}

void LuaStack::pushLuaValueArray(const LuaValueArray& array)
{
    lua_newtable(_state);
    // Lua sequences count from 1, so the first element lands at index 1.
    int index = 1;
    for (const LuaValue& value : array) {
        pushLuaValue(value);
        lua_rawseti(_state, -2, index++);
    }
}

// True leaves exactly the function on top and false leaves nothing, so a caller has only its own
// arguments to clear after a failure.
bool LuaStack::pushHandlerFunction(int handler)
{
    lua_rawgeti(_state, LUA_REGISTRYINDEX, _functionTableRef);
    lua_rawgeti(_state, -1, handler);
    lua_remove(_state, -2);
    if (lua_isfunction(_state, -1))
        return true;
    lua_pop(_state, 1);
    return false;
}

// With base 0 and 2 arguments, the arguments are at 1 and 2, the function table at 3, the
// traceback at 4, the function at 5 and the argument copies at 6 and 7; the result is 4. Without a
// traceback the result is 0, so a handler that names no function needs the separate value -1, and
// the stack is then cut back to the arguments.
int LuaStack::pushHandlerCall(int handler, int numArgs, int base)
{
    // The arguments stay where they are, copied above the function: fewer
    // stack operations than moving two values below them.
    lua_State* L = _state;
    lua_rawgeti(L, LUA_REGISTRYINDEX, _functionTableRef);
    const bool traceback = pushErrorHandler();
    // The nil fills the traceback's slot, so the function table is at -2 for the lookup below in
    // both cases.
    if (!traceback)
        lua_pushnil(L);
    lua_rawgeti(L, -2, handler); // args table traceback function
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_settop(L, base + numArgs);
        return -1;
    }
    for (int i = 1; i <= numArgs; ++i)
        lua_pushvalue(L, base + i);
    return traceback ? base + numArgs + 2 : 0;
}

// Prefers the script's global handler and falls back to the debug.traceback kept by init.
// _scriptHandlerPushed records which one was chosen, because protectedCall leaves run-time errors
// to the script's handler but logs them itself for the built-in one. False leaves nothing pushed.
bool LuaStack::pushErrorHandler()
{
    lua_rawgeti(_state, LUA_REGISTRYINDEX, _tracebackNameRef);
    // Raw: a script's _G guard must not run outside a protected call.
    lua_rawget(_state, LUA_GLOBALSINDEX);
    _scriptHandlerPushed = lua_type(_state, -1) == LUA_TFUNCTION;
    if (_scriptHandlerPushed)
        return true;
    lua_pop(_state, 1);
    // By reference: a call that goes well allocates nothing for it.
    lua_rawgeti(_state, LUA_REGISTRYINDEX, _defaultTracebackRef);
    if (lua_type(_state, -1) == LUA_TFUNCTION)
        return true;
    lua_pop(_state, 1);
    return false;
}

// funcIndex is negative and counted before the handler is pushed, hence the - 1 in the insert.
// With a function at 1, two arguments and funcIndex -3, the push makes the top 4, the handler
// moves to 1, and 4 - 3 = 1 is returned. The result is an absolute index for lua_pcall, where 0
// means no handler.
int LuaStack::insertTraceback(int funcIndex)
{
    if (!pushErrorHandler())
        return 0;
    lua_insert(_state, funcIndex - 1);
    return lua_gettop(_state) + funcIndex;
}

// As with lua_pcall, the function and its arguments are consumed, leaving numResults values on
// success or one error value on failure. The handler stays on the stack for the caller to remove.
int LuaStack::protectedCall(int numArgs, int numResults, int handlerIndex)
{
    // Read before the call: calls inside it push handlers of their own.
    const bool scriptHandler = handlerIndex != 0 && _scriptHandlerPushed;
    // raiseAssert accepts an assertion only while this is above 0. Nested calls raise it further,
    // so a leftover assertion is logged only when the outermost call ends. lua_pcall returns on a
    // Lua error rather than jumping past this method, so the decrement is reached.
    ++_callFromLuaDepth;
    const int error = lua_pcall(_state, numArgs, numResults, handlerIndex);
    --_callFromLuaDepth;
    // The holds of hand-written calls that the error jumped over end here.
    if (error != 0)
        luahold_drop_frames_below(__builtin_frame_address(0));
    // The script's traceback reports run-time errors; anything it does not
    // see is logged here (with the built-in traceback appended).
    if (error != 0 && (!scriptHandler || error != LUA_ERRRUN)) {
        const char* message = lua_tostring(_state, -1);
        if (message)
            log("[LUA ERROR] %s", message);
        else
            log("[LUA ERROR] (error object is a %s value)", luaL_typename(_state, -1));
    }
    // An assertion that its binding did not raise ends with the call.
    if (_callFromLuaDepth == 0 && _pendingAssert) {
        setPendingAssert(false);
        log("[LUA ERROR] %s", _pendingAssertMessage);
    }
    return error;
}

int LuaStack::callFunction(int numArgs)
{
    // The function lies below its arguments: with 2 arguments it is at -3. After the call a single
    // value, the result or the error, lies above the handler, so two values are popped when a
    // handler was pushed and one otherwise.
    const int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(_state, functionIndex)) {
        lua_pop(_state, numArgs + 1);
        return 0;
    }
    const int traceback = insertTraceback(functionIndex);
    if (protectedCall(numArgs, 1, traceback) != 0) {
        lua_pop(_state, traceback ? 2 : 1);
        return 0;
    }
    const int result = resultAsInteger(_state);
    lua_pop(_state, traceback ? 2 : 1);
    return result;
}

// Removes the arguments whether or not the call succeeds: with 5 values on the stack and numArgs
// 2, base is 3 and the stack ends at 3. A missing function or an error gives 0, the same as a
// handler that returns nothing.
int LuaStack::callHandler(int handler, int numArgs)
{
    numArgs = std::max(0, numArgs);
    // Back to where the arguments began, not to an empty stack: the call
    // may come from inside a binding, whose own slots must survive it.
    const int base = std::max(0, lua_gettop(_state) - numArgs);
    int result = 0;
    const int traceback = pushHandlerCall(handler, numArgs, base);
    if (traceback >= 0 && protectedCall(numArgs, 1, traceback) == 0)
        result = resultAsInteger(_state);
    lua_settop(_state, base);
    return result;
}

int LuaStack::callHandlerWithResults(int handler, int numArgs, int numResults,
                                     const std::function<void(lua_State*, int)>& callback)
{
    if (!pushHandlerFunction(handler))
        return 1;
    // Brings the function below its arguments, the order lua_pcall expects: a, b, f becomes f, a,
    // b.
    if (numArgs > 0)
        lua_insert(_state, -(numArgs + 1));
    const int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(_state, functionIndex)) {
        lua_pop(_state, numArgs + 1);
        return 0;
    }
    const int traceback = insertTraceback(functionIndex);
    if (protectedCall(numArgs, numResults, traceback) != 0) {
        lua_pop(_state, traceback ? 2 : 1);
        return 0;
    }
    if (numResults > 0 && callback)
        callback(_state, numResults);
    // The traceback lies below the results, so this pop removes it only if the callback has taken
    // all numResults values off the stack.
    if (traceback)
        lua_pop(_state, 1);
    return 1;
}

int LuaStack::callHandlerCollectResults(int handler, int numArgs, int numResults, __Array* resultArray)
{
    // The level below the arguments; every exit brings the stack back to it, however many values
    // the call left.
    const int top = lua_gettop(_state) - numArgs;
    if (!pushHandlerFunction(handler)) {
        lua_settop(_state, top);
        return 1;
    }
    if (numArgs > 0)
        lua_insert(_state, -(numArgs + 1));
    const int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(_state, functionIndex)) {
        lua_settop(_state, top);
        return 0;
    }
    const int traceback = insertTraceback(functionIndex);
    if (protectedCall(numArgs, numResults, traceback) != 0 || numResults <= 0) {
        lua_settop(_state, top);
        return 0;
    }
    // Reads from the top down, so the array receives the last result first: a function returning
    // 1, true adds true and then 1.
    for (int i = 0; i < numResults; ++i) {
        Ref* item = nullptr;
        // Numbers and strings are told apart by lua_type because lua_isnumber also accepts numeric
        // strings: "5" has to stay a string.
        if (lua_isboolean(_state, -1))
            item = __Bool::create(lua_toboolean(_state, -1) != 0);
        else if (lua_type(_state, -1) == LUA_TNUMBER)
            item = __Double::create(lua_tonumber(_state, -1));
        else if (lua_type(_state, -1) == LUA_TSTRING)
            item = __String::create(std::string(lua_tostring(_state, -1), lua_objlen(_state, -1)));
        else if (lua_isuserdata(_state, -1))
            item = static_cast<Ref*>(tolua_tousertype(_state, -1, nullptr));
        // Other values (nil, tables, functions, dead objects) are left out.
        if (item && resultArray)
            resultArray->addObject(item);
        lua_pop(_state, 1);
    }
    lua_settop(_state, top);
    return 1;
}

// Only records the message; the error itself is raised later by raisePendingAssert or logged by
// protectedCall. Returns false when no call into Lua is running, as there is then no script to
// receive it. A message too long for the buffer is cut.
bool LuaStack::raiseAssert(const char* message)
{
    if (_callFromLuaDepth == 0)
        return false;
    std::snprintf(_pendingAssertMessage, sizeof(_pendingAssertMessage), "ASSERT FAILED ON LUA EXECUTE: %s",
                  message ? message : "unknown");
    setPendingAssert(true);
    return true;
}

void LuaStack::raisePendingAssert(lua_State* L)
{
    if (!_pendingAssert)
        return;
    // Cleared first because lua_error does not return; a flag still set would make protectedCall
    // log the same assertion again. The message goes to L, which may be a coroutine rather than
    // _state.
    setPendingAssert(false);
    lua_pushstring(L, _pendingAssertMessage);
    lua_error(L);
}

void luaRaisePendingAssert(lua_State* L)
{
    LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
    if (stack && stack->hasPendingAssert())
        stack->raisePendingAssert(L);
}

// Both texts are copied, so the caller may free its own afterwards, but they must not be the
// stored copies, which are freed first. If either is null or empty, the previous pair is gone and
// decryption is off. The lengths are kept because the copies have no terminating zero.
bool LuaStack::setScriptKeyAndSign(const char* key, int keyLength, const char* sign, int signLength)
{
    clearScriptKeyAndSign();
    const bool enabled = key && keyLength > 0 && sign && signLength > 0;
    if (enabled) {
        _scriptKey = static_cast<char*>(std::malloc(keyLength));
        _scriptSign = static_cast<char*>(std::malloc(signLength));
        std::memcpy(_scriptKey, key, keyLength);
        std::memcpy(_scriptSign, sign, signLength);
        _scriptKeyLength = keyLength;
        _scriptSignLength = signLength;
    }
    _scriptDecryptEnabled = enabled;
    return enabled;
}

void LuaStack::clearScriptKeyAndSign()
{
    // The pointers are set to null below, so a repeated call, such as the one in the destructor,
    // frees nothing twice.
    std::free(_scriptKey);
    std::free(_scriptSign);
    _scriptKey = nullptr;
    _scriptSign = nullptr;
    _scriptKeyLength = 0;
    _scriptSignLength = 0;
}

bool LuaStack::setScriptKeyAndSignFromSettings()
{
    const std::string key = settingText("VEVED_XXTEA_KEY", VEVED_XXTEA_KEY);
    const std::string sign = settingText("VEVED_XXTEA_SIGN", VEVED_XXTEA_SIGN);
    return setScriptKeyAndSign(key.data(), static_cast<int>(key.size()), sign.data(), static_cast<int>(sign.size()));
}

// Restores a scrambled chunk in place and reduces size by the header's length; a chunk that is too
// short or lacks the magic is left untouched and gives false. Header bytes 6 and 7 are the two
// values that scrambleDelta takes for each changed byte.
bool LuaStack::unscrambleChunk(unsigned char* chunk, int* size)
{
    const ScrambleFormat& format = scrambleFormat();
    if (!chunk || !size || *size < kScrambleHeaderLength
        || std::memcmp(chunk, format.magic, kScrambleMagicLength) != 0)
        return false;
    const unsigned char p = chunk[6];
    const unsigned char q = chunk[7];
    const int length = *size - kScrambleHeaderLength;
    // Asks for at least 1 byte, since malloc(0) may return null.
    unsigned char* payload = static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
    std::memcpy(payload, chunk + kScrambleHeaderLength, length);

    const int blocks = scrambleBlockCount(length);
    const int changedCount = static_cast<int>(sizeof(kScrambleChanged) / sizeof(kScrambleChanged[0]));
    unsigned char old[kScrambleBlockLength];
    for (int b = 0; b < blocks; ++b) {
        unsigned char* block = payload + b * kScrambleBlockLength;
        // Both steps read from this copy, because the permutation would otherwise overwrite bytes
        // it still has to move. The positions in kScrambleChanged are written last and so win over
        // the permutation; their sum wraps at 256, so 250 plus 10 stores 4. Bytes outside the
        // counted blocks stay as copied.
        std::memcpy(old, block, kScrambleBlockLength);
        for (const ScramblePair& pair : kScramblePermutation)
            block[pair.to] = old[pair.from];
        for (int i = 0; i < changedCount; ++i)
            block[kScrambleChanged[i]] =
                static_cast<unsigned char>(old[kScrambleChanged[i]] + scrambleDelta(format, i, p, q));
    }
    std::memcpy(chunk, payload, length);
    std::free(payload);
    *size = length;
    return true;
}

// The order is fixed: unscrambling can uncover the sign, and decryption can uncover the byte order
// mark. A chunk without the sign goes on as plain text. out.text points into chunk or into
// out.decrypted, so both must stay alive while it is used.
bool LuaStack::unwrapChunk(char* chunk, int chunkSize, ChunkText& out) const
{
    if (_scriptDecryptEnabled)
        unscrambleChunk(reinterpret_cast<unsigned char*>(chunk), &chunkSize);

    out.text = chunk;
    out.size = chunkSize;
    // The size test keeps memcmp inside the chunk. With a 4-byte sign and a 104-byte chunk, the
    // 100 bytes after the sign are decrypted.
    if (_scriptDecryptEnabled && chunkSize >= _scriptSignLength
        && std::memcmp(chunk, _scriptSign, _scriptSignLength) == 0) {
        size_t plainLength = 0;
        out.decrypted.reset(xxteaDecrypt(reinterpret_cast<const unsigned char*>(chunk) + _scriptSignLength,
                                         static_cast<size_t>(chunkSize - _scriptSignLength),
                                         reinterpret_cast<const unsigned char*>(_scriptKey),
                                         static_cast<size_t>(_scriptKeyLength), &plainLength));
        // The size is handed on as an int, so a longer text is refused just like a failed
        // decryption.
        if (!out.decrypted || plainLength > static_cast<size_t>(INT_MAX))
            return false;
        out.text = reinterpret_cast<const char*>(out.decrypted.get());
        out.size = static_cast<int>(plainLength);
    }
    skipUtf8Bom(out.text, out.size);
    return true;
}

// Answers as luaL_loadbuffer does: 0 with the compiled chunk on L, or an error code with a message
// on L. The chunk's bytes may be changed on the way, so the buffer must be writable.
int LuaStack::loadChunk(lua_State* L, char* chunk, int chunkSize, const char* chunkName)
{
    ChunkText text;
    if (!unwrapChunk(chunk, chunkSize, text)) {
        lua_pushfstring(L, "%s: cannot decrypt the script", chunkName);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, text.text, text.size, chunkName);
}

namespace {

// The loader's search: 1 with the chunk pushed, 0 when no file holds the
// module, -1 with the error message pushed when the chosen file does not
// load. It raises nothing, so that its locals are freed.
int loadModuleChunk(lua_State* L, const char* rawName, size_t nameLength)
{

    std::string moduleName(rawName, nameLength);
    // The ending goes before dots become slashes; otherwise ui.menu.lua would turn into
    // ui/menu/lua instead of ui/menu.
    cutScriptEnding(moduleName);
    for (char& c : moduleName)
        if (c == '.')
            c = '/';

    std::string searchPath;
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "path");
        if (lua_isstring(L, -1))
            searchPath = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    FileUtils* files = FileUtils::getInstance();
    std::string chosen;
    size_t begin = 0;
    // Templates are tried in order and the first existing file ends the search. For ui/menu, the
    // template ./src/?.lua loses its ./ and .lua, becomes src/ui/menu, and is tried as
    // src/ui/menu.luac, src/ui/menu.lua and src/ui/menu.
    while (chosen.empty() && begin < searchPath.size()) {
        size_t end = searchPath.find(';', begin);
        if (end == std::string::npos)
            end = searchPath.size();
        std::string pattern = searchPath.substr(begin, end - begin);
        begin = end + 1;

        if (pattern.compare(0, 2, "./") == 0)
            pattern.erase(0, 2);
        cutScriptEnding(pattern);
        for (size_t at = pattern.find('?'); at != std::string::npos;
             at = pattern.find('?', at + moduleName.size() + 1)) {
            pattern.replace(at, 1, moduleName);
        }
        for (const char* ending : {".luac", ".lua", ""}) {
            if (files->isFileExist(pattern + ending)) {
                chosen = pattern + ending;
                break;
            }
        }
    }
    // With no value returned, require goes on to the next loader.
    if (chosen.empty())
        return 0;

    Data data = files->getDataFromFile(chosen);
    if (data.isNull() || data.getSize() <= 0)
        return 0;
    // The chunk is compiled on L, the state require runs in, while the key and sign come from the
    // engine's stack.
    if (LuaEngine::getInstance()->getLuaStack()->loadChunk(L, reinterpret_cast<char*>(data.getBytes()),
                                                           static_cast<int>(data.getSize()), chosen.c_str())
        != 0) {
        // As Lua's own file searcher words it.
        lua_pushfstring(L, "error loading module '%s' from file '%s':\n\t%s", rawName, chosen.c_str(),
                        lua_tostring(L, -1));
        return -1;
    }
    return 1;
}

} // namespace

int lua_script_loader(lua_State* L)
{
    size_t nameLength = 0;
    const char* rawName = luaL_checklstring(L, 1, &nameLength);
    const int result = loadModuleChunk(L, rawName, nameLength);
    // Raised here, where only plain values are left, as lua_error does not return.
    if (result < 0)
        return lua_error(L);
    return result;
}

} // namespace veved2d
