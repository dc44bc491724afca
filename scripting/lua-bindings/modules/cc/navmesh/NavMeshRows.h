#pragma once

// What the navigation classes' rows share: the link data's push, the class
// aliases and the class tables.

#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshModule.h"

#include "engine/physics/navmesh/NavMesh.h"
#include "engine/physics/navmesh/NavMeshAgent.h"
#include "engine/physics/navmesh/NavMeshObstacle.h"
#include "engine/renderer/Renderer.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshConversions.h"

#include <optional>

namespace veved2d {

namespace binder {
VEVED_BINDER_PUSH(OffMeshLinkData, luaconv_push_off_mesh_link_data)
} // namespace binder

namespace luanavmesh {
using namespace binder;
using Mesh = NavMesh;
using A = NavMeshAgent;
using Ob = NavMeshObstacle;
using AgentParametersT = TableKind<NavMeshAgentParameters, luaconv_to_navmesh_agent_parameters>;

// The class tables, in registration order.
extern const ClassTable kCc_NavMeshObstacle;
extern const ClassTable kCc_NavMeshAgent;
extern const ClassTable kCc_NavMesh;

} // namespace luanavmesh
} // namespace veved2d
