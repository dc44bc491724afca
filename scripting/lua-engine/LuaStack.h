#pragma once

// The one Lua state of the process: creation and registration, script files
// and strings, pushes of engine values, and protected calls of Lua functions
// whose error handler is the script's global "__G__TRACKBACK__".

#include "engine/base/Ref.h"
#include "scripting/lua-engine/LuaValue.h"

#include <lua.hpp>

#include <cstdlib>
#include <functional>
#include <memory>

namespace veved2d {

class __Array;

class LuaStack : public Ref {
public:
    // A new initialised stack, autoreleased.
    static LuaStack* create();

    ~LuaStack() override;

    // Creates and fills the state; true.
    bool init();

    lua_State* getLuaState() const { return _state; }

    // package.path += ";<path>/?.lua".
    virtual void appendPackagePath(const char* path);
    // Puts the searcher at index 2 of package.loaders; null is ignored.
    virtual void insertPackageLoader(lua_CFunction loader);
    // Drops package.loaded[name] and requires it again; 1 for an empty name.
    virtual int reloadModule(const char* moduleFileName);

    virtual void releaseObjectRefs(Ref* object);
    virtual void releaseHandler(int handler);
    // Registers the handler's function again: the new id, or -1.
    virtual int renewHandler(int handler);

    virtual int runString(const char* codes);
    // Runs a script through the search paths (".luac", ".lua", the bare
    // name); the chunk's result, 0 when it cannot be read or fails.
    virtual int runScriptFile(const char* filename);
    // The full path of the script runScriptFile runs; "" after the line
    // naming it and the search paths when none is found.
    std::string findScriptFile(const char* filename);
    virtual int callGlobalFunction(const char* functionName);
    virtual void clearStack();

    virtual void pushInteger(int intValue);
    virtual void pushFloatValue(float floatValue);
    virtual void pushLongValue(long longValue);
    virtual void pushBooleanValue(bool boolValue);
    virtual void pushStringWithLength(const char* stringValue, size_t length);
    virtual void pushCString(const char* stringValue);
    virtual void pushNilValue();
    virtual void pushRefObject(Ref* object, const char* typeName);
    virtual void pushLuaValue(const LuaValue& value);
    virtual void pushLuaValueDictionary(const LuaValueDict& dict);
    virtual void pushLuaValueArray(const LuaValueArray& array);
    // Pushes the handler's function and returns true; nothing and false
    // when the id holds no function.
    virtual bool pushHandlerFunction(int handler);

    // The callback reads numResults results from the top of the stack; what
    // is left there is the caller's to clear. 1 on success (and when the id
    // holds no function), 0 when the call fails.
    virtual int callHandlerWithResults(int handler, int numArgs, int numResults,
                                       const std::function<void(lua_State*, int)>& callback);
    // Calls the function below numArgs arguments; its result as an integer
    // (booleans 1 or 0, anything else 0), 0 on error.
    virtual int callFunction(int numArgs);
    // Calls the handler with numArgs pushed arguments, then empties the stack.
    virtual int callHandler(int handler, int numArgs);
    // Appends the results (last first) to the array as boxed values or
    // objects.
    virtual int callHandlerCollectResults(int handler, int numArgs, int numResults, __Array* resultArray);

    // Inside a protected call started here: records the message for the
    // binding that called into the engine (see luaRaisePendingAssert) and
    // returns true. Outside: false.
    virtual bool raiseAssert(const char* message);

    virtual bool setScriptKeyAndSign(const char* key, int keyLength, const char* sign, int signLength);
    virtual void clearScriptKeyAndSign();

    // setScriptKeyAndSign with the settings VEVED_XXTEA_KEY and
    // VEVED_XXTEA_SIGN (build-time values, overridable by the settings file).
    bool setScriptKeyAndSignFromSettings();

    // Compiles plain, BOM-prefixed, encrypted or scrambled bytes (the buffer
    // may be rewritten in place); the luaL_loadbuffer result.
    int loadChunk(lua_State* L, char* chunk, int chunkSize, const char* chunkName);

    // The bytes loadChunk hands to Lua: `text` points into the chunk, or
    // into `decrypted` when the chunk carried the sign.
    struct ChunkText {
        const char* text = nullptr;
        int size = 0;
        std::unique_ptr<unsigned char, void (*)(void*)> decrypted{nullptr, std::free};
    };
    // Unscrambles (in place), decrypts and drops a UTF-8 mark; false when a
    // signed chunk does not decrypt.
    bool unwrapChunk(char* chunk, int chunkSize, ChunkText& out) const;

    // Unscrambles in place when the chunk starts with the scramble magic
    // (size reduced by the 8 header bytes); false otherwise.
    static bool unscrambleChunk(unsigned char* chunk, int* size);

    bool hasPendingAssert() const { return _pendingAssert; }
    // Whether any stack has one (a cheap test for every binding call).
    static bool anyPendingAssert() { return s_pendingAsserts != 0; }
    // Raises the recorded assertion as a Lua error (does not return); does
    // nothing when none is recorded.
    void raisePendingAssert(lua_State* L);

    int getCallFromLuaDepth() const { return _callFromLuaDepth; }

    // Pushes the global of that name, read raw (no _G metamethod runs).
    void pushRawGlobal(const char* name);

protected:
    LuaStack();

private:
    // Pushes the error handler: the script's "__G__TRACKBACK__", else the
    // original debug.traceback; false (nothing pushed) when neither is a
    // function.
    bool pushErrorHandler();
    // Inserts the error handler below the function at funcIndex (negative);
    // its index when one was inserted, else 0.
    int insertTraceback(int funcIndex);
    // With numArgs arguments on top, above base: puts the handler's
    // function below them and the script's traceback, when it has one,
    // below the function. Returns the traceback's index (0: none), or -1
    // when the id holds no function (nothing pushed).
    int pushHandlerCall(int handler, int numArgs, int base);
    // handlerIndex: the traceback's index, 0 for none.
    int protectedCall(int numArgs, int numResults, int handlerIndex);

    lua_State* _state;
    // Registry reference of the string "__G__TRACKBACK__" (no rehashing per call).
    int _tracebackNameRef;
    // Registry reference of the handler function table (read by array index).
    int _functionTableRef;
    // Registry reference of debug.traceback as the libraries made it.
    int _defaultTracebackRef;
    // The last handler pushed was the script's (it reports run-time errors).
    bool _scriptHandlerPushed;
    int _callFromLuaDepth;
    bool _scriptDecryptEnabled;
    char* _scriptKey;
    int _scriptKeyLength;
    char* _scriptSign;
    int _scriptSignLength;
    bool _pendingAssert;
    char _pendingAssertMessage[512];
    static int s_pendingAsserts;
    void setPendingAssert(bool pending);
};

// The package searcher of the stack: finds a module through package.path
// and the file utilities, preferring ".luac" over ".lua" over the bare name.
int lua_script_loader(lua_State* L);

// Moves a leading UTF-8 byte-order mark out of the chunk.
void skipUtf8Bom(const char*& chunk, int& chunkSize);

// For bindings: after an engine call returns, raises the assertion that the
// engine recorded during it (see LuaStack::raiseAssert). Keep no C++ object
// with a destructor alive in the calling frame.
void luaRaisePendingAssert(lua_State* L);

} // namespace veved2d
