#pragma once

// Lua type names of the 3D module's classes, in registration order, and of
// the 3D types that no module registers (only nil passes their tests).

#include "scripting/lua-bindings/binder/Binder.h"

namespace veved2d {
class AABB;
class OBB;
class Ray;
class Sprite3D;
class TextureCube;
class BillBoard;
class Mesh;
class Animate3D;
class AttachNode;
class Animation3D;
class Skeleton3D;
class Sprite3DMaterial;
class Sprite3DCache;
class Terrain;
class Bundle3D;
class Skybox;
class Bone3D;
class MeshSkin;
class MeshIndexData;
} // namespace veved2d

VEVED_LUA_CLASS(veved2d::Sprite3D, "cc.Sprite3D")
VEVED_LUA_CLASS(veved2d::TextureCube, "cc.TextureCube")
VEVED_LUA_CLASS(veved2d::BillBoard, "cc.BillBoard")
VEVED_LUA_CLASS(veved2d::Mesh, "cc.Mesh")
VEVED_LUA_CLASS(veved2d::Animate3D, "cc.Animate3D")
VEVED_LUA_CLASS(veved2d::AttachNode, "cc.AttachNode")
VEVED_LUA_CLASS(veved2d::Animation3D, "cc.Animation3D")
VEVED_LUA_CLASS(veved2d::Skeleton3D, "cc.Skeleton3D")
VEVED_LUA_CLASS(veved2d::Sprite3DMaterial, "cc.Sprite3DMaterial")
VEVED_LUA_CLASS(veved2d::Sprite3DCache, "cc.Sprite3DCache")
VEVED_LUA_CLASS(veved2d::Terrain, "cc.Terrain")
VEVED_LUA_CLASS(veved2d::Bundle3D, "cc.Bundle3D")
VEVED_LUA_CLASS(veved2d::Skybox, "cc.Skybox")
VEVED_LUA_CLASS(veved2d::AABB, "cc.AABB")
VEVED_LUA_CLASS(veved2d::OBB, "cc.OBB")
VEVED_LUA_CLASS(veved2d::Ray, "cc.Ray")
VEVED_LUA_CLASS(veved2d::Bone3D, "cc.Bone3D")
VEVED_LUA_CLASS(veved2d::MeshSkin, "cc.MeshSkin")
VEVED_LUA_CLASS(veved2d::MeshIndexData, "cc.MeshIndexData")
