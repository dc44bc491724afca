#pragma once

// Every error text that a Lua binding raises, and the one way to raise it.
//
// Debian's Lua is built as C: lua_error longjmps over C++ frames. A binding
// therefore fills a plain LuaErrorRecord inside an inner scope (converting,
// calling the engine), lets that scope end so that no destructor is
// pending, and only then raises with luaerr_raise. luaerr_guarded does the
// whole dance for hand-written bindings, and also turns an assertion that
// the engine recorded during the call (LuaStack::raiseAssert) and a C++
// exception caught at the boundary into the same raise.
//
// The raise functions never return; they are declared to return int so
// that a binding can write `return luaerr_raise(L, err);`.

#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>

namespace veved2d {

enum class LuaErrorText : uint8_t {
    None,
    // "invalid arguments in function '%s'" (the C name).
    InvalidArguments,
    // "%s has wrong number of arguments: %d, was expecting %d \n" (methods
    // and constructors; the hand-written "blank then line feed" family).
    CountMethod,
    // "%s has wrong number of arguments: %d, was expecting %d\n " (static
    // functions with one form).
    CountStatic,
    // "%s has wrong number of arguments: %d, was expecting %d" (static
    // functions with several forms).
    CountOverloaded,
    // "%s has wrong number of arguments: %d, was expecting %d\n" (the
    // hand-written "line feed only" family).
    CountNewline,
    // "invalid 'self' in function '%s'" (the C name; hand-written: the
    // method name).
    InvalidSelf,
    // tolua_error with "#ferror in function '%s'." and the record in
    // `argument` (tolua++ appends the argument's description).
    ArgumentError,
    // The value on top of the Lua stack is raised as it stands (a Lua error
    // caught by a protected read, to be raised again after the scope).
    LuaValue,
    // The text in `message`, copied there (C++ exceptions, one-off texts
    // built at run time).
    Message,
    // The fixed text `name.a` (one of this file's one-offs).
    Fixed,
    // A count text of `format` (one of this file's one-offs): with "%s"
    // first it gets the name, then argc and expected; else argc, expected.
    CountFormat,
    // `format` (one of this file's one-offs) with the name for its "%s".
    NameFormat,
};

// The name of the failing function in up to three pieces, so that derived
// names need no formatting on the success path: a context is
// `<a>:<b>` ("cc.Node" ":" "setTag"), a C name `<a><b>_<c>`
// ("lua_veved2er_" "Node" "_" "setTag"). Unused pieces are null; a name
// given in `a` alone is used as it stands.
struct LuaErrorName {
    const char* a = nullptr;
    const char* b = nullptr;
    const char* c = nullptr;
};

struct LuaErrorRecord {
    // Only `text` starts set (bindings make one record per call); the
    // setters below fill the rest.
    LuaErrorText text = LuaErrorText::None;
    LuaErrorName name;
    int argc;
    int expected;
    const char* format;
    tolua_Error argument;
    char message[256];

    explicit operator bool() const { return text != LuaErrorText::None; }

    void set(LuaErrorText t, const char* a, const char* b = nullptr, const char* c = nullptr)
    {
        text = t;
        name = {a, b, c};
    }
    void count(LuaErrorText t, const char* context, int givenArgc, int expectedArgc)
    {
        set(t, context);
        argc = givenArgc;
        expected = expectedArgc;
    }
    // Copies the text (cut to the buffer).
    void setMessage(const char* text);
};

// The one-off texts of hand-written bindings (Fixed, CountFormat,
// NameFormat). Hand-written code adds its texts here rather than inline.
namespace luaerr_text {
inline constexpr const char kUnknownException[] = "unknown C++ exception";
inline constexpr const char kCountTextureCache[] =
    "%s function of TextureCache has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountNodeFunction[] =
    "%s function in Node has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountXmlHttpRequest[] =
    "'%s' function of XMLHttpRequest wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountCreate[] = "create wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountMenuAlignItemsInRows[] =
    "'alignItemsInRows' has wrong number of arguments in tolua_veved2er_Menu_alignItemsInRows: %d, was expecting %d\n";
inline constexpr const char kCountMenuAlignItemsInColumns[] =
    "'alignItemsInColumns' has wrong number of arguments in tolua_veved2er_Menu_alignItemsInColumns: %d, was "
    "expecting %d\n";
inline constexpr const char kLayerMultiplexCreate[] = "error in tolua_veved2er_LayerMultiplex_create \n";
inline constexpr const char kParseParams[] = "Parse params error in the %s";
inline constexpr const char kAllocateIntArray[] = "Allocate intArray in the %s failed!";
inline constexpr const char kAllocateMatrixArray[] = "Allocate matrixArry in the %s failed!";
inline constexpr const char kCountGLProgramCreate[] = "%s wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountLeadingBlank[] = " %s has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountSetTexParameters[] =
    "'setTexParameters' function of Texture2D wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kTableLenZero[] = "Table's len equal 0";
inline constexpr const char kAllocOBBCorners[] =
    "Allocate veved2d::Vec3 array in the lua_veved2er_3d_OBB_getCorners failed!";
inline constexpr const char kAllocateSetTiles[] = "Allocate uint32_t array in the lua_veved2er_TMXLayer_setTiles failed!";
// The ccui widget-event, margin and edit-box methods.
inline constexpr const char kCountWidgetAddTouchEventListener[] =
    "'addTouchEventListener' function of Widget has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountWidgetAddClickEventListener[] =
    "'addClickEventListener' function of Widget has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountCheckBoxAddEventListener[] =
    "'addEventListener' function of CheckBox has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountRadioButtonAddEventListener[] =
    "'addEventListener' function of RadioButton has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountRadioButtonGroupAddEventListener[] =
    "'addEventListener' function of RadioButtonGroup has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountSliderAddEventListener[] =
    "'addEventListener' function of Slider has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountTextFieldAddEventListener[] =
    "'addEventListener' function of TextField has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountPageViewAddEventListener[] =
    "'addEventListener' function of PageView has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountScrollViewAddEventListener[] =
    "'addEventListener' function of ScrollView has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountListViewAddEventListener[] =
    "'addEventListener' function of ListView has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountListViewAddScrollViewEventListener[] =
    "'addScrollViewEventListener' function of ListView has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountLayoutParameterGetMargin[] =
    "'getMargin' function of LayoutParameter has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountLayoutParameterSetMargin[] =
    "'setMargin' function of LayoutParameter has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountTabControlSetTabChangedEventListener[] =
    "'setTabChangedEventListener' function of TabControl has wrong number of arguments: %d, was expecting %d\n";
// Two blanks after "EditBox", as the scripts have always seen it.
inline constexpr const char kCountEditBoxFunction[] =
    "%s function of EditBox  has wrong number of arguments: %d, was expecting %d\n";
// The hand-written physics methods: the contact listener's count text and
// the two log lines of a point table that gave no points.
inline constexpr const char kCountPhysicsRegisterScriptHandler[] =
    "'registerScriptHandler' has wrong number of arguments: %d, was expecting %d\n";
// The skeleton animation's create.
inline constexpr const char kCountSpineCreateWithFile[] =
    "'createWithFile' function of SkeletonAnimation has wrong number of arguments: %d, was expecting %d\n";
// The studio callback setters; two blanks before "has" in the Bone ones,
// as the scripts have always seen them.
inline constexpr const char kCountArmatureAnimationSetMovementEventCallFunc[] =
    "'setMovementEventCallFunc' function of ArmatureAnimation has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountArmatureAnimationSetFrameEventCallFunc[] =
    "'setFrameEventCallFunc' function of ArmatureAnimation has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountActionTimelineSetFrameEventCallFunc[] =
    "'setFrameEventCallFunc' function of ActionTimeline has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountArmatureDataManagerAddArmatureFileInfoAsync[] =
    "'addArmatureFileInfoAsync' function of ArmatureDataManager has wrong number of arguments: %d, was expecting "
    "%d\n";
inline constexpr const char kCountBoneSetIgnoreMovementBoneData[] =
    "'setIgnoreMovementBoneData' function of Bone  has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountBoneGetIgnoreMovementBoneData[] =
    "'getIgnoreMovementBoneData' function of Bone  has wrong number of arguments: %d, was expecting %d\n";
// The extension extras: controls, scroll and table views. Two blanks in
// the unregister texts, as the scripts have always seen them.
inline constexpr const char kCountControlRegisterEventHandler[] =
    "%s function of Control has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountControlUnregisterEventHandler[] =
    "%s function of Control  has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountScrollViewSetDelegate[] =
    "'setDelegate' function of ScrollView wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountScrollViewRegisterScriptHandler[] =
    "%s function of ScrollView has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountScrollViewUnregisterScriptHandler[] =
    "%s function of ScrollView  has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountTableViewSetDelegate[] =
    "'setDelegate' function of TableView wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountTableViewSetDataSource[] =
    "'setDataSource' function of TableView wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountTableViewCreate[] =
    "'create' function of TableView wrong number of arguments: %d, was expecting %d\n";
// The builder proxy; two blanks before "has" in the second, as the
// scripts have always seen it.
inline constexpr const char kCountCCBProxyCreate[] =
    "%s function of CCBProxy has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kCountCCBProxyFunction[] =
    "%s function of CCBProxy  has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char kLogPhysicsErrorAt[] = "lua: ERROR: File %s: Line: %d, Function: %s";
inline constexpr const char kLogInvalidNativeObject[] = "Invalid Native Object";
inline constexpr const char kWebSocketSecondParameter[] =
    "The second parameter should be a table contains protocols of string type or a string indicates ca certificate path!";
} // namespace luaerr_text

// Formats the record into a plain buffer and raises it. Never returns.
int luaerr_raise(lua_State* L, const LuaErrorRecord& err);
// The same for a function written by hand: what its call holds is released
// first (the shorthands below and luaerr_guarded raise this way).
int luaerr_raise_held(lua_State* L, const LuaErrorRecord& err);

// Shorthands for hand-written bindings; call them with no C++ object that
// has a destructor alive in the calling frame.
int luaerr_invalid_arguments(lua_State* L, const char* cName);
int luaerr_invalid_self(lua_State* L, const char* functionName);
int luaerr_count(lua_State* L, LuaErrorText text, const char* context, int argc, int expected);
// tolua_error(L, "#ferror in function '<function>'.", err).
int luaerr_argument(lua_State* L, const char* functionName, tolua_Error* err);
int luaerr_fixed(lua_State* L, const char* text);
int luaerr_count_format(lua_State* L, const char* format, const char* context, int argc, int expected);
int luaerr_name_format(lua_State* L, const char* format, const char* name);

// Raises the assertion that the engine recorded during the call through
// LuaStack::raiseAssert, if any; returns otherwise.
void luaerr_raise_pending_assert(lua_State* L);

// The boundary for a hand-written binding: runs Body in its own scope
// (C++ exceptions become a Message record), then raises a recorded error
// or a pending assertion, else returns Body's result.
//
//   static int setFooBody(lua_State* L, LuaErrorRecord& err) { ... }
//   int lua_foo(lua_State* L) { return luaerr_guarded<setFooBody>(L); }
int luaerr_guard_call(lua_State* L, int (*body)(lua_State*, LuaErrorRecord&), LuaErrorRecord& err);

template <int (*Body)(lua_State*, LuaErrorRecord&)>
int luaerr_guarded(lua_State* L)
{
    LuaErrorRecord err;
    const int results = luaerr_guard_call(L, Body, err);
    if (err)
        return luaerr_raise_held(L, err);
    luaerr_raise_pending_assert(L);
    return results;
}

} // namespace veved2d
