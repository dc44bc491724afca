/*
 * Turns a filled LuaErrorRecord into a Lua error. The shorthands each fill a record and pass it to
 * luaerr_raise_held, which releases what the call holds before luaerr_raise formats the text and
 * jumps. luaerr_guard_call only records: it runs a body and stores a C++ exception in the caller's
 * record, so that the raise can follow once the body's scope has ended.
 */
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"

#include "scripting/lua-engine/LuaCallHold.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaStack.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace veved2d {

namespace {

// These are snprintf formats: the count texts must keep the order name, argc, expected that
// luaerr_raise passes.
const char kInvalidArgumentsText[] = "invalid arguments in function '%s'";
const char kCountMethodText[] = "%s has wrong number of arguments: %d, was expecting %d \n";
const char kCountStaticText[] = "%s has wrong number of arguments: %d, was expecting %d\n ";
const char kCountOverloadedText[] = "%s has wrong number of arguments: %d, was expecting %d";
const char kCountNewlineText[] = "%s has wrong number of arguments: %d, was expecting %d\n";
const char kInvalidSelfText[] = "invalid 'self' in function '%s'";
// tolua_error takes the leading "#f" as the sign to add the expected and actual types, and drops
// it from the message.
const char kArgumentErrorText[] = "#ferror in function '%s'.";

// Context form: "<a>:<b>"; C name form: "<a><b>_<c>"; a alone as it stands.
void joinName(char* out, size_t size, const LuaErrorName& n, bool context)
{
    // "cc.Node" and "setTag" give "cc.Node:setTag" in the context form; "lua_veved2er_", "Node"
    // and "setTag" give "lua_veved2er_Node_setTag" in the other. A name in a alone comes out the
    // same in both.
    if (!n.a)
        std::snprintf(out, size, "%s", "?");
    else if (!n.b)
        std::snprintf(out, size, "%s", n.a);
    else if (context)
        std::snprintf(out, size, "%s:%s", n.a, n.b);
    else
        std::snprintf(out, size, "%s%s_%s", n.a, n.b, n.c ? n.c : "");
}

const char* countFormat(LuaErrorText text)
{
    switch (text) {
    case LuaErrorText::CountStatic:
        return kCountStaticText;
    case LuaErrorText::CountOverloaded:
        return kCountOverloadedText;
    case LuaErrorText::CountNewline:
        return kCountNewlineText;
    // luaerr_raise calls this for the four Count kinds only, so this branch serves CountMethod.
    default:
        return kCountMethodText;
    }
}

} // namespace

void LuaErrorRecord::setMessage(const char* text)
{
    // Going through "%s" keeps a percent sign in the text literal; null becomes an empty message,
    // and anything past 255 characters is cut.
    std::snprintf(message, sizeof message, "%s", text ? text : "");
}

int luaerr_raise(lua_State* L, const LuaErrorRecord& err)
{
    // Plain arrays, because the jump out of this frame runs no destructors. snprintf cuts a name
    // to 255 characters and a text to 511.
    char name[256];
    char text[512];
    switch (err.text) {
    case LuaErrorText::None:
        return 0;
    case LuaErrorText::InvalidArguments:
        joinName(name, sizeof name, err.name, false);
        std::snprintf(text, sizeof text, kInvalidArgumentsText, name);
        break;
    case LuaErrorText::InvalidSelf:
        joinName(name, sizeof name, err.name, false);
        std::snprintf(text, sizeof text, kInvalidSelfText, name);
        break;
    case LuaErrorText::CountMethod:
    case LuaErrorText::CountStatic:
    case LuaErrorText::CountOverloaded:
    case LuaErrorText::CountNewline:
        joinName(name, sizeof name, err.name, true);
        std::snprintf(text, sizeof text, countFormat(err.text), name, err.argc, err.expected);
        break;
    case LuaErrorText::ArgumentError: {
        joinName(name, sizeof name, err.name, false);
        std::snprintf(text, sizeof text, kArgumentErrorText, name);
        // The record is const and tolua_error takes a non-const pointer, hence the copy.
        tolua_Error argument = err.argument;
        tolua_error(L, text, &argument);
        return 0;
    }
    case LuaErrorText::LuaValue:
        // The error value is already on top of the stack, so nothing may be pushed before this.
        return lua_error(L);
    case LuaErrorText::Message:
        std::snprintf(text, sizeof text, "%s", err.message);
        break;
    case LuaErrorText::Fixed:
        std::snprintf(text, sizeof text, "%s", err.name.a ? err.name.a : "");
        break;
    case LuaErrorText::CountFormat:
        joinName(name, sizeof name, err.name, true);
        // kCountCreate, for one, has no "%s": with argc 3 and expected 1 it gives "create wrong
        // number of arguments: 3, was expecting 1". Passing the name there would shift the
        // arguments and feed a pointer to the first "%d".
        if (std::strstr(err.format, "%s"))
            std::snprintf(text, sizeof text, err.format, name, err.argc, err.expected);
        else
            std::snprintf(text, sizeof text, err.format, err.argc, err.expected);
        break;
    case LuaErrorText::NameFormat:
        joinName(name, sizeof name, err.name, false);
        std::snprintf(text, sizeof text, err.format, name);
        break;
    }
    // Lua copies the string, so the buffer may vanish with this frame.
    lua_pushstring(L, text);
    return lua_error(L);
}

int luaerr_raise_held(lua_State* L, const LuaErrorRecord& err)
{
    // Has to come first, since the raise jumps away and nothing after it would run.
    luahold_release_for_raise();
    return luaerr_raise(L, err);
}

int luaerr_invalid_arguments(lua_State* L, const char* cName)
{
    LuaErrorRecord err;
    err.set(LuaErrorText::InvalidArguments, cName);
    return luaerr_raise_held(L, err);
}

int luaerr_invalid_self(lua_State* L, const char* functionName)
{
    LuaErrorRecord err;
    err.set(LuaErrorText::InvalidSelf, functionName);
    return luaerr_raise_held(L, err);
}

// text must be one of the four kinds that countFormat serves; CountFormat would also need
// err.format, which is not filled here.
int luaerr_count(lua_State* L, LuaErrorText text, const char* context, int argc, int expected)
{
    LuaErrorRecord err;
    err.count(text, context, argc, expected);
    return luaerr_raise_held(L, err);
}

int luaerr_argument(lua_State* L, const char* functionName, tolua_Error* argument)
{
    LuaErrorRecord err;
    err.set(LuaErrorText::ArgumentError, functionName);
    if (argument)
        err.argument = *argument;
    return luaerr_raise_held(L, err);
}

int luaerr_fixed(lua_State* L, const char* text)
{
    LuaErrorRecord err;
    // Only the pointer is stored, so the text must stay alive until the raise has formatted it.
    err.set(LuaErrorText::Fixed, text);
    return luaerr_raise_held(L, err);
}

int luaerr_count_format(lua_State* L, const char* format, const char* context, int argc, int expected)
{
    LuaErrorRecord err;
    err.count(LuaErrorText::CountFormat, context, argc, expected);
    // count leaves format unset, and luaerr_raise reads it for this kind.
    err.format = format;
    return luaerr_raise_held(L, err);
}

int luaerr_name_format(lua_State* L, const char* format, const char* name)
{
    LuaErrorRecord err;
    err.set(LuaErrorText::NameFormat, name);
    err.format = format;
    return luaerr_raise_held(L, err);
}

// Returns normally when there is no engine, no stack or no pending assertion. luaerr_guarded calls
// it only after finding the record empty, so a recorded error takes precedence over an assertion.
void luaerr_raise_pending_assert(lua_State* L)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    if (stack && stack->hasPendingAssert())
        stack->raisePendingAssert(L);
}

int luaerr_guard_call(lua_State* L, int (*body)(lua_State*, LuaErrorRecord&), LuaErrorRecord& err)
{
    try {
        return body(L, err);
    } catch (const std::exception& e) {
        err.text = LuaErrorText::Message;
        // Copied, because the exception object may be gone once the handler ends, before the
        // caller raises. A record the body had already filled is overwritten.
        err.setMessage(e.what());
    } catch (...) {
        // Reached by thrown values not derived from std::exception, such as an int.
        err.set(LuaErrorText::Fixed, luaerr_text::kUnknownException);
    }
    return 0;
}

} // namespace veved2d
