/*
 * Checks the records that carry a loaded model, without reading files: vertex stride and bounding
 * boxes, bone numbering, ownership of node trees, and lookups by id or usage. The tests fill the
 * records by hand and check what their methods return. Where a name or id is repeated, the first
 * entry is the one found.
 */
#include "engine/scene3d/bundle/Bundle3DData.h"

#include <gtest/gtest.h>

namespace veved2d {
namespace {

TEST(ModelRecordsTest, StrideAndIndexedBox)
{
    MeshData mesh;
    EXPECT_EQ(0, mesh.getVertexStride());
    mesh.attributes = {MeshVertexAttrib{3, 5126, 0, 12}, MeshVertexAttrib{2, 5126, 2, 8}};
    EXPECT_EQ(20, mesh.getVertexStride());

    // Three vertices of four floats; the 9 ending each is not part of the position and must not
    // widen a box.
    const std::vector<float> vertices = {0, 0, 0, 9, 1, 2, 3, 9, -1, 5, 0, 9};
    struct Case {
        const char* name;
        int stride;
        MeshData::IndexArray indices;
        AABB expected;
    };
    // The stride is in bytes, four to a float, so 16 and 18 both step 4 floats. With 0 every index
    // lands on the first vertex. Index 3 would start at float 12, just past the end.
    const Case cases[] = {
        {"stride 16", 16, {1, 2}, AABB(Vec3(-1, 2, 0), Vec3(1, 5, 3))},
        {"stride 18 rounds down to 4 floats", 18, {1, 2}, AABB(Vec3(-1, 2, 0), Vec3(1, 5, 3))},
        {"stride 0 reads the first vertex", 0, {1, 2}, AABB(Vec3(0, 0, 0), Vec3(0, 0, 0))},
        {"indices past the list skipped", 16, {1, 3, 700}, AABB(Vec3(1, 2, 3), Vec3(1, 2, 3))},
    };
    for (const Case& c : cases) {
        const AABB box = computeIndexedAABB(vertices, c.stride, c.indices);
        EXPECT_EQ(c.expected._min, box._min) << c.name;
        EXPECT_EQ(c.expected._max, box._max) << c.name;
    }
    EXPECT_TRUE(computeIndexedAABB(vertices, 16, {}).isEmpty());
}

TEST(ModelRecordsTest, SkinBoneIndexSpaces)
{
    SkinData skin;
    EXPECT_EQ(-1, skin.rootBoneIndex);
    skin.addSkinBoneName("a");
    skin.addSkinBoneName("b");
    skin.addSkinBoneName("a");
    skin.addNodeBoneName("n");
    skin.addNodeBoneName("a"); // a skin bone becomes a node bone all the same
    skin.addNodeBoneName("n");
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), skin.skinBoneNames);
    EXPECT_EQ((std::vector<std::string>{"n", "a"}), skin.nodeBoneNames);
    EXPECT_EQ(0, skin.getBoneIndex("a")); // the skin bone wins
    // Node bones are numbered after the skin bones: there are two skin bones, so n, the first node
    // bone, gets 2 + 0.
    EXPECT_EQ(2, skin.getBoneIndex("n"));
    EXPECT_EQ(-1, skin.getSkinBoneIndex("n"));
    EXPECT_EQ(-1, skin.getBoneIndex("z"));
    skin.boneChildren[0].push_back(2);
    skin.rootBoneIndex = 0;
    skin.resetData();
    EXPECT_TRUE(skin.skinBoneNames.empty() && skin.nodeBoneNames.empty() && skin.boneChildren.empty());
    EXPECT_EQ(-1, skin.rootBoneIndex);
}

int g_partsAlive = 0;
// Counts the live parts, so a test can see when their owner deletes them through a ModelData
// pointer.
struct CountedPart : ModelData {
    CountedPart() { ++g_partsAlive; }
    ~CountedPart() override { --g_partsAlive; }
};

TEST(ModelRecordsTest, NodeTreesOwnTheirSubtrees)
{
    {
        NodeDatas forest;
        auto* root = new NodeData();
        auto* child = new NodeData();
        auto* grandchild = new NodeData();
        grandchild->parts.push_back(new CountedPart());
        child->children.push_back(grandchild);
        child->parts.push_back(new CountedPart());
        root->children.push_back(child);
        root->parts.push_back(new CountedPart());
        forest.nodes.push_back(root);
        forest.skeleton.push_back(new NodeData());
        EXPECT_EQ(3, g_partsAlive);

        root->id = "r";
        root->transform.m[12] = 4;
        // This deletes the whole subtree, so child and grandchild must not be used from here on.
        root->resetData();
        EXPECT_EQ(0, g_partsAlive);
        EXPECT_TRUE(root->id.empty() && root->children.empty() && root->transform.isIdentity());

        // Gives the forest a part to free when the block ends.
        root->parts.push_back(new CountedPart());
    }
    EXPECT_EQ(0, g_partsAlive); // destruction reset the forest

    ModelData part;
    part.meshPartId = "p";
    part.bones = {"b"};
    part.inverseBindPoses.resize(1);
    // The reset drops the bones and bind poses but keeps the id that links the part to its
    // submesh.
    part.resetData();
    EXPECT_EQ("p", part.meshPartId);
    EXPECT_TRUE(part.bones.empty() && part.inverseBindPoses.empty());
}

TEST(ModelRecordsTest, MaterialLookups)
{
    MaterialDatas list;
    MaterialData first;
    first.id = "m";
    MaterialTextureData diffuse;
    diffuse.usage = MaterialTextureData::Usage::Diffuse;
    diffuse.filename = "d1";
    first.textures = {diffuse, diffuse};
    first.textures[1].filename = "d2";
    MaterialData second;
    second.id = "m";
    list.materials = {first, second};
    // Both materials have the id "m". Comparing addresses shows that the first is found and that
    // the result is the list's own element, not a copy.
    ASSERT_EQ(&list.materials[0], list.getMaterialData("m"));
    EXPECT_EQ(nullptr, list.getMaterialData("x"));
    EXPECT_EQ("d1", list.materials[0].getTextureData(MaterialTextureData::Usage::Diffuse)->filename);
    EXPECT_EQ(nullptr, list.materials[0].getTextureData(MaterialTextureData::Usage::Normal));
}

} // namespace
} // namespace veved2d
