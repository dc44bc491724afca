/*
 * Gives Lua scripts the members of Mesh, such as its name, material, skin and visibility. Drawing
 * alone goes through a wrapper, which also has the renderer act when no frame is in progress.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

namespace veved2d {

namespace lua3d {

// ---- Mesh ----

using M = Mesh;
void drawMesh(M* mesh, Renderer* renderer, float z, const Mat4& transform, unsigned int flags, unsigned int lightMask,
              const Vec4& color, bool forceDepthWrite)
{
    // This must come first, because it queues what the call after it may draw. The renderer is
    // used without a null test, so the draw row must not let a null one through.
    mesh->draw(renderer, z, transform, flags, lightMask, color, forceDepthWrite);
    // Outside a frame what the script queued is drawn at once.
    renderer->renderOutsideFrame();
}
// The draw row lists seven converters for the parameters of drawMesh after the mesh, which is the
// object the method is called on. A parameter added there needs a converter here at the same
// place.
const Row kMeshRows[] = {
    constructor<M, New<>>(),
    method<M, Member<&M::getMaterial>>("getMaterial"),
    method<M, Member<&M::getVertexSizeInBytes>>("getVertexSizeInBytes"),
    method<M, Member<&M::setMaterial, Obj<Material>>>("setMaterial"),
    method<M, Member<&M::getName>>("getName"),
    method<M, Member<&M::getMeshVertexAttribute, Int>>("getMeshVertexAttribute"),
    method<M, Member<&M::calculateAABB>>("calculateAABB"),
    method<M, Func<&drawMesh, NeedObj<Renderer>, Float, Mat4T, UInt, UInt, Vec4T, Bool>>("draw"),
    method<M, Member<&M::getBlendFunc>>("getBlendFunc"),
    method<M, Member<&M::setName, Str>>("setName"),
    method<M, Member<&M::setMeshIndexData, ValuePtr<MeshIndexData>>>("setMeshIndexData"),
    method<M, Member<&M::getMeshVertexAttribCount>>("getMeshVertexAttribCount"),
    method<M, Member<&M::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<M, Member<&M::setForce2DQueue, Bool>>("setForce2DQueue"),
    method<M, Member<&M::setSkin, ValuePtr<MeshSkin>>>("setSkin"),
    method<M, Member<&M::isVisible>>("isVisible"),
    method<M, Member<&M::setGLProgramState, NeedObj<GLProgramState>>>("setGLProgramState"),
    method<M, Member<&M::setVisible, Bool>>("setVisible"),
};

const ClassTable kCc_Mesh = classTable<M>("cc.Ref", kMeshRows);

} // namespace lua3d

} // namespace veved2d
