// cc.GLProgram uniforms from Lua arrays and tables, the program state's
// attribute pointer, the view's touches and texture parameters.

#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "engine/base/CheckedNumbers.h"
#include "scripting/lua-bindings/modules/cc/CcManual.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include "engine/base/events/Touch.h"
#include "engine/platform/view/GLView.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/textures/Texture2D.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace veved2d {

namespace {

// Used both to check the receiver and to label the object that create pushes, so the two names
// cannot drift apart.
constexpr const char kGLProgramLuaClass[] = "cc.GLProgram";

// Field i (1-based) of the table in the slot as a number; 0 when missing,
// not a number, or the slot holds no table.
double glprogramArrayNumber(lua_State* L, int slot, int i)
{
    // lua_rawgeti needs a table at the given index, so this test has to come first.
    if (!lua_istable(L, slot))
        return 0;
    lua_rawgeti(L, slot, i);
    // lua_isnumber also accepts a string that converts, so a field holding "3" yields 3.
    const double d = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0;
    // Takes the field off again, so that reading thousands of elements in a loop leaves the stack
    // at the same height.
    lua_pop(L, 1);
    return d;
}

// Integers truncated toward zero (out of range: the lowest value), floats
// narrowed.
template <class E>
E glprogramElement(double d)
{
    // The integer range is tested before the cast because converting a double that does not fit is
    // undefined in C++. 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT32_MIN; so does NaN, which
    // fails both comparisons.
    if constexpr (std::is_floating_point_v<E>)
        return static_cast<E>(d);
    else
        return d >= -2147483648.0 && d < 2147483648.0 ? static_cast<E>(d) : INT32_MIN;
}

// Builds a program from a vertex and a fragment shader file name. The results of the two
// conversions and of initWithFilenames do not change what is returned: once the allocation
// succeeds, the script receives the object.
int glprogramCreateBody(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        // In this file the kinds CountFormat and NameFormat are each followed by a text in
        // err.format; the other kinds set none. Keep the two statements together.
        err.count(LuaErrorText::CountFormat, "cc.GLProgram:create", argc, 2);
        err.format = luaerr_text::kCountGLProgramCreate;
        return 0;
    }
    std::string vertex;
    std::string fragment;
    luaconv_to_std_string(L, 2, &vertex, "cc.GLProgram:create");
    luaconv_to_std_string(L, 3, &fragment, "cc.GLProgram:create");
    auto* program = new (std::nothrow) GLProgram();
    if (program) {
        // The creating reference goes to the autorelease pool before initialisation, so no later
        // path here has to release it.
        program->autorelease();
        program->initWithFilenames(vertex, fragment);
    }
    luaManualPushObject(L, program, kGLProgramLuaClass);
    return 1;
}

int glprogramGetProgramBody(lua_State* L, LuaErrorRecord& err)
{
    // The receiver is checked before the argument count, here and in the other bodies that have
    // one, so a call on a wrong object is reported as that even if its count is wrong too.
    auto* program = luaManualSelf<GLProgram>(L, kGLProgramLuaClass);
    if (!program) {
        err.set(LuaErrorText::InvalidSelf, "getProgram");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountNewline, "cc.GLProgram:getProgram", argc, 0);
        return 0;
    }
    // Pushed as a Lua number, which as a double holds any 32-bit integer exactly.
    lua_pushnumber(L, program->getProgram());
    return 1;
}

// getUniform / getVertexAttrib: the description's table, nil when absent.
template <class D, D* (GLProgram::*Get)(const std::string&), void (*Push)(lua_State*, const D&)>
int glprogramDescriptionBody(lua_State* L, LuaErrorRecord& err, const char* function, const char* context)
{
    auto* program = luaManualSelf<GLProgram>(L, kGLProgramLuaClass);
    if (!program) {
        err.set(LuaErrorText::InvalidSelf, function);
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        err.count(LuaErrorText::CountMethod, context, argc, 1);
        return 0;
    }
    std::string name;
    // A name that does not convert ends the call without results and without filling err; the
    // conversion was given the context text.
    if (!luaconv_to_std_string(L, 2, &name, context))
        return 0;
    if (D* description = (program->*Get)(name))
        Push(L, *description);
    else
        lua_pushnil(L);
    return 1;
}

// The short name goes into the receiver error, the longer text into the count and conversion
// errors.
int glprogramGetUniformBody(lua_State* L, LuaErrorRecord& err)
{
    return glprogramDescriptionBody<Uniform, &GLProgram::getUniform, luaconv_push_uniform>(
        L, err, "getUniform", "cc.GLProgram:getUniform:getUniform");
}

// Runs the same steps as getUniform; only the description type, the accessor, the push function
// and the texts differ.
int glprogramGetVertexAttribBody(lua_State* L, LuaErrorRecord& err)
{
    return glprogramDescriptionBody<VertexAttrib, &GLProgram::getVertexAttrib, luaconv_push_vertex_attrib>(
        L, err, "getVertexAttrib", "cc.GLProgram:getVertexAttrib");
}

// One Lua name serves the setters for one to four floats, chosen by how many values follow the
// location. A call with (location, 1, 2, 3) has argc 4, so three values, and ends in
// setUniformLocationWith3f.
int glprogramSetUniformF32Body(lua_State* L, LuaErrorRecord& err)
{
    auto* program = luaManualSelf<GLProgram>(L, kGLProgramLuaClass);
    if (!program) {
        err.set(LuaErrorText::InvalidSelf, "setUniformLocationF32");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    // A location and one to four values make argc 2 to 5. The upper bound also keeps the loop
    // below inside f[4].
    if (argc < 2 || argc > 5) {
        err.count(LuaErrorText::CountFormat, "cc.GLProgram:setUniformLocationF32", argc, 2);
        err.format = luaerr_text::kCountLeadingBlank;
        return 0;
    }
    // a location past int's range is refused as a negative one is skipped
    const int location =
        checked::refuse<int32_t>(lua_tonumber(L, 2), "cc.GLProgram:setUniformLocationF32").value_or(-1);
    float f[4];
    // Value i sits in slot 3 + i, after the program in slot 1 and the location in slot 2. Only
    // f[0] to f[argc - 2] are written, and each case of the switch reads just those.
    for (int i = 0; i < argc - 1; ++i)
        f[i] = veved2d::checked::toFloat(lua_tonumber(L, 3 + i));
    switch (argc - 1) {
    case 1:
        program->setUniformLocationWith1f(location, f[0]);
        break;
    case 2:
        program->setUniformLocationWith2f(location, f[0], f[1]);
        break;
    case 3:
        program->setUniformLocationWith3f(location, f[0], f[1], f[2]);
        break;
    // Four values: the count test above leaves nothing else for this branch.
    default:
        program->setUniformLocationWith4f(location, f[0], f[1], f[2], f[3]);
        break;
    }
    // Gives the script no result, unlike the array setters below, which return the program.
    return 0;
}

// The iv and matrix setters: (location, array, count) with n values per
// element; E the element type, Set the engine's setter.
template <class E, int N, void (GLProgram::*Set)(int32_t, const E*, unsigned int)>
int glprogramArrayBody(lua_State* L, LuaErrorRecord& err, const char* function, const char* context,
                       const char* cName, const char* allocationText)
{
    auto* program = luaManualSelf<GLProgram>(L, kGLProgramLuaClass);
    if (!program) {
        err.set(LuaErrorText::InvalidSelf, function);
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) {
        err.count(LuaErrorText::CountMethod, context, argc, 3);
        return 0;
    }
    int location = 0;
    unsigned int count = 0;
    // Slots 2 and 4, the location and the count, are converted first because the count decides the
    // size of the buffer. The array in slot 3 is read only after that size has been accepted.
    if (!luaconv_to_int32(L, 2, &location, context) || !luaconv_to_uint32(L, 4, &count, context)) {
        err.set(LuaErrorText::NameFormat, cName);
        err.format = luaerr_text::kParseParams;
        return 0;
    }
    // Widened before the multiplication. With N 16 and count 268435456 the product is 4294967296,
    // which would wrap to 0 in 32 bits and pass the limit below.
    const size_t n = static_cast<size_t>(N) * count;
    // Far beyond any uniform array; refused as a failed allocation.
    constexpr size_t kMaxValues = size_t(1) << 22;
    // The limit is 4194304 values, or 262144 matrices of 16. A count of 0 still allocates one
    // element, so the setter gets a pointer to real storage. The trailing () zeroes the array,
    // which the case of a short table below relies on.
    std::unique_ptr<E[]> values(n <= kMaxValues ? new (std::nothrow) E[n ? n : 1]() : nullptr);
    if (!values) {
        err.set(LuaErrorText::NameFormat, cName);
        err.format = allocationText;
        return 0;
    }
    // Values past the end of the table (or all without one) stay zero.
    const size_t given = lua_istable(L, 3) ? std::min(n, static_cast<size_t>(lua_objlen(L, 3))) : 0;
    // Lua arrays start at 1, so values[i] comes from field i + 1. With N 3 and count 2 six values
    // are wanted; a table of four fills values[0] to values[3] and the last two remain zero. The
    // limit above keeps the index within int.
    for (size_t i = 0; i < given; ++i)
        values[i] = glprogramElement<E>(glprogramArrayNumber(L, 3, static_cast<int>(i + 1)));
    (program->*Set)(location, values.get(), count);
    // Drops the arguments and leaves the program in slot 1 as the single result, so calls can be
    // chained.
    lua_settop(L, 1);
    return 1;
}

// Makes one body per setter. Pasting the name gives glprogram_<Method>Body, which the function
// table below refers to, and stringizing it gives the error texts, so the Lua name in the messages
// follows the C++ member. Renaming a setter here means changing its table entry as well.
#define VEVED_GLPROGRAM_ARRAY(Method, E, N, Allocation)                                                            \
    int glprogram_##Method##Body(lua_State* L, LuaErrorRecord& err)                                                \
    {                                                                                                              \
        return glprogramArrayBody<E, N, &GLProgram::Method>(L, err, #Method, "cc.GLProgram:" #Method,              \
                                                            "lua_veved2er_GLProgram_" #Method, Allocation);        \
    }

// The number is how many values make up one element: 2, 3 and 4 for the integer vectors, and 4, 9
// and 16 for the square float matrices. It must match the setter, since the buffer holds exactly
// this number times count.
VEVED_GLPROGRAM_ARRAY(setUniformLocationWith2iv, int32_t, 2, luaerr_text::kAllocateIntArray)
VEVED_GLPROGRAM_ARRAY(setUniformLocationWith3iv, int32_t, 3, luaerr_text::kAllocateIntArray)
VEVED_GLPROGRAM_ARRAY(setUniformLocationWith4iv, int32_t, 4, luaerr_text::kAllocateIntArray)
VEVED_GLPROGRAM_ARRAY(setUniformLocationWithMatrix2fv, float, 4, luaerr_text::kAllocateMatrixArray)
VEVED_GLPROGRAM_ARRAY(setUniformLocationWithMatrix3fv, float, 9, luaerr_text::kAllocateMatrixArray)
VEVED_GLPROGRAM_ARRAY(setUniformLocationWithMatrix4fv, float, 16, luaerr_text::kAllocateMatrixArray)

#undef VEVED_GLPROGRAM_ARRAY

int glprogramStateSetVertexAttribPointerBody(lua_State* L, LuaErrorRecord& err)
{
    auto* state = luaManualSelf<GLProgramState>(L, "cc.GLProgramState");
    if (!state) {
        err.set(LuaErrorText::InvalidSelf, "setVertexAttribPointer");
        return 0;
    }
    const char* context = "cc.GLProgramState:setVertexAttribPointer";
    const int argc = lua_gettop(L) - 1;
    // The six arguments fill slots 2 to 7: name, size, type, normalized, stride and offset.
    if (argc != 6) {
        err.count(LuaErrorText::CountMethod, context, argc, 6);
        return 0;
    }
    std::string name;
    int size = 0;
    unsigned int type = 0;
    bool normalized = false;
    int stride = 0;
    int offset = 0;
    // All six must convert before the state is touched, so a bad argument leaves it as it was. The
    // chain stops at the first failure and returns no values.
    if (!luaconv_to_std_string(L, 2, &name, context) || !luaconv_to_int32(L, 3, &size, context)
        || !luaconv_to_uint32(L, 4, &type, context) || !luaconv_to_boolean(L, 5, &normalized, context)
        || !luaconv_to_int32(L, 6, &stride, context) || !luaconv_to_int32(L, 7, &offset, context))
        return 0;
    // An offset into the array buffer bound when the state is applied, never
    // a client address.
    state->setVertexAttribBufferOffset(name, size, type, normalized, stride, offset);
    // Leaves the state object in slot 1 as the result, as the array setters do with the program.
    lua_settop(L, 1);
    return 1;
}

// Returns the view's touches as a Lua array. Null entries are skipped without using up an index,
// so the array has no holes: a list of a, null, b becomes a at 1 and b at 2.
int glviewGetAllTouchesBody(lua_State* L, LuaErrorRecord& err)
{
    auto* view = luaManualSelf<GLView>(L, "cc.GLView");
    if (!view) {
        err.set(LuaErrorText::InvalidSelf, "getAllTouches");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountMethod, "cc.GLView:getAllTouches", argc, 0);
        return 0;
    }
    // Held in a local vector, so the loop does not walk a list that belongs to the view.
    const std::vector<Touch*> touches = view->getAllTouches();
    lua_newtable(L);
    int index = 1;
    for (Touch* touch : touches) {
        if (!touch)
            continue;
        // With the key and then the touch pushed, the table is at -3. lua_rawset pops both, which
        // leaves the table on top for the next round and, in the end, as the result.
        lua_pushnumber(L, index++);
        luaconv_push_object<Touch>(L, "cc.Touch", touch);
        lua_rawset(L, -3);
    }
    return 1;
}

int texture2DSetTexParametersBody(lua_State* L, LuaErrorRecord& err)
{
    auto* texture = luaManualSelf<Texture2D>(L, "cc.Texture2D");
    if (!texture) {
        err.set(LuaErrorText::InvalidSelf, "setTexParameters");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 4) {
        err.count(LuaErrorText::CountFormat, "cc.Texture2D:setTexParameters", argc, 4);
        err.format = luaerr_text::kCountSetTexParameters;
        return 0;
    }
    auto value = [L](int slot) {
        unsigned int v = 0; // not a number: 0
        luaconv_to_uint32(L, slot, &v, "");
        return static_cast<uint32_t>(v);
    };
    // The order of the slots decides which member each value fills: slot 2 the first and slot 5
    // the last. An argument that is not a number takes part as 0 and does not stop the call.
    texture->setTexParameters(Texture2D::TexParameters{value(2), value(3), value(4), value(5)});
    return 0;
}

} // namespace

// These entries belong to the same Lua class as the rows in GLProgram.cpp. luaerr_guarded turns
// each body, which also takes an error record, into a function of the Lua state alone. The null
// pair ends the list.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualGLProgramFunctions) = {
    {"create", luaerr_guarded<glprogramCreateBody>},
    {"getProgram", luaerr_guarded<glprogramGetProgramBody>},
    {"getUniform", luaerr_guarded<glprogramGetUniformBody>},
    {"getVertexAttrib", luaerr_guarded<glprogramGetVertexAttribBody>},
    {"setUniformLocationF32", luaerr_guarded<glprogramSetUniformF32Body>},
    {"setUniformLocationWith2iv", luaerr_guarded<glprogram_setUniformLocationWith2ivBody>},
    {"setUniformLocationWith3iv", luaerr_guarded<glprogram_setUniformLocationWith3ivBody>},
    {"setUniformLocationWith4iv", luaerr_guarded<glprogram_setUniformLocationWith4ivBody>},
    {"setUniformLocationWithMatrix2fv", luaerr_guarded<glprogram_setUniformLocationWithMatrix2fvBody>},
    {"setUniformLocationWithMatrix3fv", luaerr_guarded<glprogram_setUniformLocationWithMatrix3fvBody>},
    {"setUniformLocationWithMatrix4fv", luaerr_guarded<glprogram_setUniformLocationWithMatrix4fvBody>},
    {nullptr, nullptr},
};

// Listed apart from the program's functions because the body accepts only a cc.GLProgramState as
// its receiver; the rest of that class is bound in GLProgramState.cpp.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualGLProgramStateFunctions) = {
    {"setVertexAttribPointer", luaerr_guarded<glprogramStateSetVertexAttribPointerBody>},
    {nullptr, nullptr},
};

// The body checks for a cc.GLView receiver, so this entry adds to the rows in GLView.cpp.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualGLViewFunctions) = {
    {"getAllTouches", luaerr_guarded<glviewGetAllTouchesBody>},
    {nullptr, nullptr},
};

// Likewise for cc.Texture2D, the receiver that setTexParameters checks for.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualTexture2DFunctions) = {
    {"setTexParameters", luaerr_guarded<texture2DSetTexParametersBody>},
    {nullptr, nullptr},
};

} // namespace veved2d
