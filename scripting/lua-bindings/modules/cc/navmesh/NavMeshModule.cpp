// The navigation module's registration: the mesh, its crowd agents and its
// cylinder obstacles, all reference counted. The rows are in the files named
// after their engine files.

#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshModule.h"

#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshRows.h"

namespace veved2d {

namespace luanavmesh {

const ClassTable* const kClassList[] = {
    &kCc_NavMeshObstacle,
    &kCc_NavMeshAgent,
    &kCc_NavMesh,
};
constexpr size_t kClassCount = sizeof(kClassList) / sizeof(kClassList[0]);
} // namespace luanavmesh

const binder::ModuleTable kNavMeshModule = {"cc", "lua_veved2er_navmesh_", luanavmesh::kClassList,
                                            luanavmesh::kClassCount};

int lua_register_all_navmesh(lua_State* L)
{
    return binder::registerModule(L, kNavMeshModule);
}

} // namespace veved2d
