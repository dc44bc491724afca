// The hand-written families of the error texts, raised the one way.

#include "scripting/lua-bindings/binder/LuaErrorTexts.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <stdexcept>
#include <string>

namespace errortexts_test {

using veved2d::LuaErrorText;
namespace text = veved2d::luaerr_text;

// Carries the callable from raised to raiser, because a lua_CFunction is a plain function pointer
// and can hold no captures. raised sets it before each protected call.
std::function<void(lua_State*)> g_raise;

int raiser(lua_State* L)
{
    g_raise(L);
    // Reached only when the callable returns without raising; lua_pcall then gives 0 and raised
    // answers "<no error>".
    return 0;
}

// The message that the function raises when called with a nil argument.
std::string raised(std::function<void(lua_State*)> f)
{
    g_raise = std::move(f);
    lua_State* L = luaL_newstate();
    lua_pushcfunction(L, raiser);
    lua_pushnil(L);
    // The text is copied into a std::string before lua_close, since the pointer from lua_tostring
    // belongs to the state.
    std::string message = lua_pcall(L, 1, 0, 0) != 0 ? lua_tostring(L, -1) : "<no error>";
    lua_close(L);
    return message;
}

TEST(ErrorTexts, HandWrittenFamilies)
{
    struct Case {
        std::function<void(lua_State*)> raise;
        const char* message;
    };
    // The texts are compared to the byte because the endings differ between families: CountNewline
    // with 0 and 1 ends in "1\n", CountMethod with 3 and 2 in "2 \n", with a space before the
    // newline.
    const Case cases[] = {
        {[](lua_State* L) { veved2d::luaerr_count(L, LuaErrorText::CountNewline, "cc.Layer:registerScriptTouchHandler", 0, 1); },
         "cc.Layer:registerScriptTouchHandler has wrong number of arguments: 0, was expecting 1\n"},
        {[](lua_State* L) { veved2d::luaerr_count(L, LuaErrorText::CountMethod, "cc.Node:foo", 3, 2); },
         "cc.Node:foo has wrong number of arguments: 3, was expecting 2 \n"},
        {[](lua_State* L) { veved2d::luaerr_invalid_self(L, "setShaderProgram"); },
         "invalid 'self' in function 'setShaderProgram'"},
        {[](lua_State* L) { veved2d::luaerr_invalid_arguments(L, "lua_veved2er_Scene_setNavMesh"); },
         "invalid arguments in function 'lua_veved2er_Scene_setNavMesh'"},
        {[](lua_State* L) {
             veved2d::luaerr_count_format(L, text::kCountTextureCache, "cc.TextureCache:addImageAsync", 1, 2);
         },
         "cc.TextureCache:addImageAsync function of TextureCache has wrong number of arguments: 1, was expecting 2\n"},
        {[](lua_State* L) { veved2d::luaerr_count_format(L, text::kCountXmlHttpRequest, "open", 0, 2); },
         "'open' function of XMLHttpRequest wrong number of arguments: 0, was expecting 2\n"},
        {[](lua_State* L) { veved2d::luaerr_count_format(L, text::kCountCreate, "create", 3, 1); },
         "create wrong number of arguments: 3, was expecting 1\n"},
        {[](lua_State* L) {
             veved2d::luaerr_name_format(L, text::kParseParams, "lua_veved2er_GLProgram_setUniformLocationWith2iv");
         },
         "Parse params error in the lua_veved2er_GLProgram_setUniformLocationWith2iv"},
        {[](lua_State* L) { veved2d::luaerr_fixed(L, text::kLayerMultiplexCreate); },
         "error in tolua_veved2er_LayerMultiplex_create \n"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.message, raised(k.raise));

    // the argument error goes through tolua++, which describes the argument
    const std::string argument = raised([](lua_State* L) {
        // Index 1 is the nil that raised pushes, so tolua++ has an argument to describe; "number"
        // is the expected type that must show up in the text.
        tolua_Error err{1, 0, "number"};
        veved2d::luaerr_argument(L, "glViewport", &err);
    });
    // Position 0 means the message opens with the function's name; the rest of the wording is left
    // open apart from the expected type.
    EXPECT_EQ(0u, argument.find("error in function 'glViewport'.")) << argument;
    EXPECT_NE(std::string::npos, argument.find("'number' expected")) << argument;
}

int throwingBody(lua_State*, veved2d::LuaErrorRecord&)
{
    throw std::runtime_error("thrown");
}

int recordingBody(lua_State*, veved2d::LuaErrorRecord& err)
{
    std::string owned(100, 'x'); // freed before the raise
    err.set(LuaErrorText::InvalidSelf, "addObject");
    // Returns 100, yet the test expects an error: a filled record outweighs the body's result
    // count.
    return static_cast<int>(owned.size());
}

TEST(ErrorTexts, GuardedBodyRaisesAfterItsScope)
{
    EXPECT_EQ("thrown", raised([](lua_State* L) { veved2d::luaerr_guarded<throwingBody>(L); }));
    EXPECT_EQ("invalid 'self' in function 'addObject'",
              raised([](lua_State* L) { veved2d::luaerr_guarded<recordingBody>(L); }));
}

} // namespace errortexts_test
