// The fast TMX map node and its layers under "ccexp".

#include "scripting/lua-bindings/modules/ccexp/ExperimentalModule.h"

#include "scripting/lua-bindings/modules/ccexp/ExperimentalRows.h"

namespace veved2d {

namespace luaexperimental {

const ClassTable* const kClassList[] = {
    &kCcexp_TMXTiledMap,
    &kCcexp_TMXLayer,
};
constexpr size_t kClassCount = sizeof(kClassList) / sizeof(kClassList[0]);

// A map is made only from a TMX file or text: "new" gives nothing, rather
// than the plain node that cc.Node's would make.
int noMapFromNew(lua_State*)
{
    return 0;
}
} // namespace luaexperimental

const binder::ModuleTable kExperimentalModule = {"ccexp", "lua_veved2er_experimental_", luaexperimental::kClassList,
                                                 luaexperimental::kClassCount};

int lua_register_all_experimental(lua_State* L)
{
    binder::registerModule(L, kExperimentalModule);
    lua_pushstring(L, "ccexp.TMXTiledMap");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "new");
        lua_pushcfunction(L, luaexperimental::noMapFromNew);
        lua_rawset(L, -3);
        luaManualNoteFile("ccexp.TMXTiledMap", __FILE__);
    }
    lua_pop(L, 1);
    return 1;
}

int lua_register_ccexp_generated(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_register_all_experimental(L);
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d

bool luaconv_is_quad_table(lua_State* L, int lo)
{
    if (!L)
        return false;
    const int top = lua_gettop(L);
    const int t = lo < 0 && lo > LUA_REGISTRYINDEX ? top + lo + 1 : lo;
    bool quad = false;
    if (lua_istable(L, t)) {
        lua_rawgeti(L, t, 1);
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "vertices");
            lua_getfield(L, -2, "colors");
            lua_getfield(L, -3, "texCoords");
            quad = !lua_isnil(L, -1) && !lua_isnil(L, -2) && !lua_isnil(L, -3);
        }
    }
    lua_settop(L, top);
    return quad;
}
