#pragma once

// The in-memory records of a 3D model, filled by every model reader and
// read by the meshes, sprites, skeletons and animations. Lists own downward:
// MeshDatas its meshes, NodeDatas both forests, a NodeData its children and
// parts; material, skin and animation records hold values.

#include "engine/base/math/AABB.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec3.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace veved2d {

// One attribute of an interleaved vertex.
struct MeshVertexAttrib {
    // Number of components.
    int32_t size = 0;
    // GL component type.
    uint32_t type = 0;
    // The renderer's attribute index (0 to 10); -1 for an unknown keyword.
    int32_t vertexAttrib = 0;
    // Bytes of the attribute in one vertex.
    int32_t attribSizeBytes = 0;
};

// One mesh: an interleaved vertex list shared by sub-meshes with their own
// index lists. The counts hold what the reader recorded; the lists are what
// counts.
struct MeshData {
    using IndexArray = std::vector<unsigned short>;

    std::vector<float> vertices;
    int32_t vertexFloatCount = 0;
    std::vector<IndexArray> subMeshIndices;
    std::vector<std::string> subMeshIds;
    std::vector<AABB> subMeshBoxes;
    int32_t subMeshCount = 0;
    std::vector<MeshVertexAttrib> attributes;
    int32_t attributeCount = 0;

    // Bytes of one vertex: the sum of the attributes' sizes.
    int getVertexStride() const;
};

// The meshes of one model, owned.
struct MeshDatas {
    std::vector<MeshData*> meshes;

    MeshDatas() = default;
    MeshDatas(const MeshDatas&) = delete;
    MeshDatas& operator=(const MeshDatas&) = delete;
    ~MeshDatas() { resetData(); }

    void resetData();
};

struct MaterialTextureData {
    enum class Usage {
        Unknown = 0,
        None = 1,
        Diffuse = 2,
        Emissive = 3,
        Ambient = 4,
        Specular = 5,
        Shininess = 6,
        Normal = 7,
        Bump = 8,
        Transparency = 9,
        Reflection = 10
    };

    std::string id;
    std::string filename;
    Usage usage = Usage::Unknown;
    // GL wrap modes; layouts without them keep GL's own default, repeat.
    uint32_t wrapS = 10497;
    uint32_t wrapT = 10497;
};

struct MaterialData {
    std::vector<MaterialTextureData> textures;
    std::string id;
    // The diffuse colour (white for a textured material), and whether it is
    // drawn in place of a diffuse texture (object files' materials without
    // one).
    Vec3 diffuseColor{1.0f, 1.0f, 1.0f};
    bool drawsDiffuseColor = false;

    // The first texture of the usage, or null.
    const MaterialTextureData* getTextureData(MaterialTextureData::Usage usage) const;
};

struct MaterialDatas {
    std::vector<MaterialData> materials;

    void resetData() { materials.clear(); }
    // The first material of the id, or null.
    const MaterialData* getMaterialData(const std::string& materialId) const;
};

// One part of a node: a sub-mesh drawn with a material, and for a skinned
// part the bones that deform it.
struct ModelData {
    std::string meshPartId;
    std::string materialId;
    std::vector<std::string> bones;
    std::vector<Mat4> inverseBindPoses;

    virtual ~ModelData();
    // Empties the bones; the ids stay.
    virtual void resetData();
};

struct NodeData {
    std::string id;
    Mat4 transform;
    std::vector<ModelData*> parts;
    std::vector<NodeData*> children;

    NodeData() = default;
    NodeData(const NodeData&) = delete;
    NodeData& operator=(const NodeData&) = delete;
    virtual ~NodeData();
    // Deletes the whole subtree and its parts.
    virtual void resetData();
};

// The node forest of one model: skeleton roots and drawable roots.
struct NodeDatas {
    std::vector<NodeData*> skeleton;
    std::vector<NodeData*> nodes;
    // Set by the object-file import: every node (a group) becomes meshes of
    // the sprite itself, not a child sprite.
    bool groupsAsMeshes = false;

    NodeDatas() = default;
    NodeDatas(const NodeDatas&) = delete;
    NodeDatas& operator=(const NodeDatas&) = delete;
    virtual ~NodeDatas();

    void resetData();
};

// The flat skin of the old layouts. Bone indices count the skin bones first
// and the node bones after them.
struct SkinData {
    std::vector<std::string> skinBoneNames;
    std::vector<std::string> nodeBoneNames;
    std::vector<Mat4> inverseBindPoses;
    std::vector<Mat4> skinBoneOrigins;
    std::vector<Mat4> nodeBoneOrigins;
    std::map<int, std::vector<int>> boneChildren;
    int rootBoneIndex = -1;

    void resetData();
    void addSkinBoneName(const std::string& name);
    // Added unless already a node bone (the skin bones are not searched).
    void addNodeBoneName(const std::string& name);
    int getSkinBoneIndex(const std::string& name) const;
    int getBoneIndex(const std::string& name) const;
};

struct Animation3DData {
    struct Vec3Key {
        float time = 0;
        Vec3 key;
        Vec3Key() = default;
        Vec3Key(float keyTime, const Vec3& value)
            : time(keyTime)
            , key(value)
        {
        }
    };
    struct QuatKey {
        float time = 0;
        Quaternion key;
        QuatKey() = default;
        QuatKey(float keyTime, const Quaternion& value)
            : time(keyTime)
            , key(value)
        {
        }
    };

    std::map<std::string, std::vector<Vec3Key>> translationKeys;
    std::map<std::string, std::vector<QuatKey>> rotationKeys;
    std::map<std::string, std::vector<Vec3Key>> scaleKeys;
    float totalTime = 0;

    void resetData();
};

// One entry of a binary model's section table.
struct BundleReference {
    std::string id;
    uint32_t type = 0;
    uint32_t offset = 0;
};

// The box of the indexed vertices (the first three floats of each); indices
// past the vertex list are skipped, no indices give the empty box.
AABB computeIndexedAABB(const std::vector<float>& vertices, int stride, const MeshData::IndexArray& indices);

} // namespace veved2d
