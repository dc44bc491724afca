/*
 * Clears, frees and searches the model records, and computes the box of an indexed vertex list.
 * Freeing runs downward: clearing a NodeDatas deletes its roots, and each node's destructor
 * deletes its parts and children in turn. After a reset, pointers to the records it held are
 * invalid. The searches are linear and take the first match, giving null or -1 when there is none.
 */
#include "engine/scene3d/bundle/Bundle3DData.h"

#include <algorithm>

namespace veved2d {

int MeshData::getVertexStride() const
{
    int stride = 0;
    for (const MeshVertexAttrib& attrib : attributes)
        stride += attrib.attribSizeBytes;
    return stride;
}

void MeshDatas::resetData()
{
    for (MeshData* mesh : meshes)
        delete mesh;
    meshes.clear();
}

const MaterialTextureData* MaterialData::getTextureData(MaterialTextureData::Usage usage) const
{
    for (const MaterialTextureData& texture : textures) {
        if (texture.usage == usage)
            return &texture;
    }
    return nullptr;
}

const MaterialData* MaterialDatas::getMaterialData(const std::string& materialId) const
{
    for (const MaterialData& material : materials) {
        if (material.id == materialId)
            return &material;
    }
    return nullptr;
}

ModelData::~ModelData()
{
    ModelData::resetData();
}

void ModelData::resetData()
{
    bones.clear();
    inverseBindPoses.clear();
}

NodeData::~NodeData()
{
    // The qualified call names this class's version, as a destructor cannot reach an override of a
    // derived class.
    NodeData::resetData();
}

void NodeData::resetData()
{
    id.clear();
    transform.setIdentity();
    for (NodeData* child : children)
        delete child;
    children.clear();
    for (ModelData* part : parts)
        delete part;
    parts.clear();
}

NodeDatas::~NodeDatas()
{
    resetData();
}

void NodeDatas::resetData()
{
    for (NodeData* node : skeleton)
        delete node;
    skeleton.clear();
    for (NodeData* node : nodes)
        delete node;
    nodes.clear();
    groupsAsMeshes = false;
}

void SkinData::resetData()
{
    skinBoneNames.clear();
    nodeBoneNames.clear();
    inverseBindPoses.clear();
    skinBoneOrigins.clear();
    nodeBoneOrigins.clear();
    boneChildren.clear();
    rootBoneIndex = -1;
}

void SkinData::addSkinBoneName(const std::string& name)
{
    if (std::find(skinBoneNames.begin(), skinBoneNames.end(), name) == skinBoneNames.end())
        skinBoneNames.push_back(name);
}

void SkinData::addNodeBoneName(const std::string& name)
{
    if (std::find(nodeBoneNames.begin(), nodeBoneNames.end(), name) == nodeBoneNames.end())
        nodeBoneNames.push_back(name);
}

int SkinData::getSkinBoneIndex(const std::string& name) const
{
    const auto it = std::find(skinBoneNames.begin(), skinBoneNames.end(), name);
    return it == skinBoneNames.end() ? -1 : static_cast<int>(it - skinBoneNames.begin());
}

int SkinData::getBoneIndex(const std::string& name) const
{
    const int skin = getSkinBoneIndex(name);
    if (skin >= 0)
        return skin;
    const auto it = std::find(nodeBoneNames.begin(), nodeBoneNames.end(), name);
    if (it == nodeBoneNames.end())
        return -1;
    // Node bones are numbered after the skin bones: with 3 skin bones, the second node bone is 4.
    // Adding a skin bone later shifts these indices, and a name in both lists resolves to the skin
    // bone.
    return static_cast<int>(skinBoneNames.size()) + static_cast<int>(it - nodeBoneNames.begin());
}

void Animation3DData::resetData()
{
    totalTime = 0;
    translationKeys.clear();
    rotationKeys.clear();
    scaleKeys.clear();
}

AABB computeIndexedAABB(const std::vector<float>& vertices, int stride, const MeshData::IndexArray& indices)
{
    AABB box;
    // The stride is in bytes and the list in floats: a stride of 32 is 8 floats, so index 2 starts
    // at float 16 and needs at least 19 floats in the list. With a stride of 0, every index reads
    // the first vertex.
    const size_t floats = stride > 0 ? static_cast<size_t>(stride / 4) : 0;
    for (const unsigned short index : indices) {
        const size_t at = static_cast<size_t>(index) * floats;
        if (at + 3 > vertices.size())
            continue;
        const Vec3 point(vertices[at], vertices[at + 1], vertices[at + 2]);
        box.updateMinMax(&point, 1);
    }
    return box;
}

} // namespace veved2d
