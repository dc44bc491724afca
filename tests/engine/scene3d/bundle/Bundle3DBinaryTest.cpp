/*
 * Feeds Bundle3D with binary model files built in memory by c3bwriter and written out by the
 * fixture, then compares what the load functions return. load takes in a file and remembers its
 * path; the calls for meshes, materials, skin, nodes and animations then work from that file and
 * can fail on their own. The layout they expect follows from the version in the header. A repeated
 * path is not read again, so a test that needs new bytes read uses a new file name or a new
 * Bundle3D.
 */
#include "ModelFileFixture.h"
#include "support/C3bWriter.h"

#include <cstring>

namespace veved2d {
namespace {

using bundletest::translationOf;
namespace w = c3bwriter;

class BinaryModelTest : public bundletest::ModelFileTest {};

TEST_F(BinaryModelTest, EveryLayoutRow)
{
    // What one file version is expected to hold. meshes tells a single mesh from a mesh list and,
    // for lists, whether the part boxes are computed or stored. materials tells one path, several
    // paths or full records. nodes tells whether the tree is built from the skin or read from its
    // own section.
    struct Row {
        uint8_t major, minor;
        const char* version;
        enum { Single, ListComputed, ListStored } meshes;
        enum { OnePath, Paths, Full } materials;
        enum { FromSkin, Section } nodes;
        bool identityForSkinned; // transform rule of "0.1" to "0.6"
        bool allKeys;            // keys without flags
    };
    // The parts of a version are numbers: 0.10 comes after 0.7 and keeps its matrices, though as
    // text it would sort right after 0.1. 1.2 has the mesh list of the later versions yet builds
    // its nodes from the skin, like 0.1 and 0.2.
    const Row rows[] = {
        {0, 1, "0.1", Row::Single, Row::OnePath, Row::FromSkin, true, true},
        {0, 2, "0.2", Row::Single, Row::Paths, Row::FromSkin, true, true},
        {0, 3, "0.3", Row::ListComputed, Row::Full, Row::Section, true, true},
        {0, 4, "0.4", Row::ListComputed, Row::Full, Row::Section, true, false},
        {0, 5, "0.5", Row::ListComputed, Row::Full, Row::Section, true, false},
        {0, 6, "0.6", Row::ListStored, Row::Full, Row::Section, true, false},
        {0, 7, "0.7", Row::ListStored, Row::Full, Row::Section, false, false},
        {1, 2, "1.2", Row::ListStored, Row::Full, Row::FromSkin, false, false},
        {0, 10, "0.10", Row::ListStored, Row::Full, Row::Section, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        // The file lies in models/, and the texture names in it are expected back with that
        // directory in front.
        const std::string path = write(std::string("models/v") + row.version + ".c3b", w::sampleModel(row.major, row.minor));
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(path));

        MeshDatas meshes;
        ASSERT_TRUE(bundle.loadMeshes(meshes));
        ASSERT_EQ(1u, meshes.meshes.size());
        const MeshData& mesh = *meshes.meshes[0];
        EXPECT_EQ(24, mesh.vertexFloatCount);
        ASSERT_EQ(2u, mesh.attributes.size());
        EXPECT_EQ(6, mesh.attributes[1].vertexAttrib);
        EXPECT_EQ(12, mesh.attributes[1].attribSizeBytes);
        EXPECT_EQ(5126u, mesh.attributes[1].type);
        if (row.meshes == Row::Single) {
            // A single mesh leaves both counts at 0 although attributes and subMeshIndices are
            // filled, so for these versions the counts do not give the sizes of the vectors.
            EXPECT_EQ(0, mesh.attributeCount);
            EXPECT_EQ(0, mesh.subMeshCount);
            EXPECT_TRUE(mesh.subMeshIds.empty());
            ASSERT_EQ(1u, mesh.subMeshIndices.size());
            EXPECT_EQ(Vec3(1, 2, 3), mesh.subMeshBoxes[0]._max);
        } else {
            EXPECT_EQ(2, mesh.attributeCount);
            EXPECT_EQ(2, mesh.subMeshCount);
            EXPECT_EQ((std::vector<std::string>{"p1", "p2"}), mesh.subMeshIds);
            const AABB& box = mesh.subMeshBoxes[0];
            // Stored boxes come from the file. For the older lists the box is computed, and for p1
            // it ends at z 0 where the box of the single mesh above reaches 3.
            if (row.meshes == Row::ListStored)
                EXPECT_EQ(Vec3(-1, -1, -1), box._min);
            else
                EXPECT_EQ(Vec3(1, 2, 0), box._max);
        }

        MaterialDatas materials;
        ASSERT_TRUE(bundle.loadMaterials(materials));
        const std::string dir = "models/";
        if (row.materials == Row::OnePath) {
            ASSERT_EQ(1u, materials.materials.size());
            EXPECT_EQ(dir + "tex.png", materials.materials[0].textures[0].filename);
            EXPECT_EQ(MaterialTextureData::Usage::Diffuse, materials.materials[0].textures[0].usage);
        } else if (row.materials == Row::Paths) {
            // Each path becomes a material of its own, so the second path is found in the second
            // material and not as a second texture of the first.
            ASSERT_EQ(2u, materials.materials.size());
            EXPECT_EQ(dir + "b.png", materials.materials[1].textures[0].filename);
        } else {
            ASSERT_EQ(1u, materials.materials.size());
            const MaterialTextureData& t = materials.materials[0].textures.at(0);
            EXPECT_EQ("m1", materials.materials[0].id);
            EXPECT_EQ("t1", t.id);
            EXPECT_EQ(dir + "tex.png", t.filename);
            EXPECT_EQ(10497u, t.wrapS);
            EXPECT_EQ(33071u, t.wrapT);
        }

        SkinData skin;
        // The id has no bearing on which skin is found.
        ASSERT_TRUE(bundle.loadSkinData("ignored", &skin));
        EXPECT_EQ((std::vector<std::string>{"root", "arm"}), skin.skinBoneNames);
        EXPECT_EQ((std::vector<std::string>{"hand"}), skin.nodeBoneNames);
        EXPECT_EQ(0, skin.rootBoneIndex);
        EXPECT_EQ(Vec3(0, 1, 0), translationOf(skin.skinBoneOrigins[0]));
        EXPECT_EQ(Vec3(1, 0, 0), translationOf(skin.skinBoneOrigins[1]));
        EXPECT_EQ(Vec3(0, 0, 1), translationOf(skin.nodeBoneOrigins.at(0)));
        EXPECT_EQ(Vec3(0, -1, 0), translationOf(skin.inverseBindPoses[1]));
        // Indices run through the skin bones first and the node bones after them: root is 0, arm
        // is 1, and hand, the first node bone, is 2 skin bones + 0 = 2. So root has arm as its
        // child and arm has hand.
        EXPECT_EQ((std::map<int, std::vector<int>>{{0, {1}}, {1, {2}}}), skin.boneChildren);

        NodeDatas nodes;
        ASSERT_TRUE(bundle.loadNodes(nodes));
        ASSERT_EQ(1u, nodes.skeleton.size());
        const NodeData& bone = *nodes.skeleton[0];
        EXPECT_EQ("root", bone.id);
        ASSERT_EQ(1u, bone.children.size());
        EXPECT_EQ("arm", bone.children[0]->id);
        EXPECT_EQ(Vec3(1, 0, 0), translationOf(bone.children[0]->transform));
        // Built from the skin, the tree takes root's transform from its origin and includes hand
        // below arm. The model is then one node whose part names no mesh part and lists the skin
        // bones with their inverse bind poses.
        if (row.nodes == Row::FromSkin) {
            EXPECT_EQ(Vec3(0, 1, 0), translationOf(bone.transform));
            ASSERT_EQ(1u, bone.children[0]->children.size());
            ASSERT_EQ(1u, nodes.nodes.size());
            const ModelData& part = *nodes.nodes[0]->parts.at(0);
            EXPECT_TRUE(part.meshPartId.empty());
            EXPECT_EQ(skin.skinBoneNames, part.bones);
            EXPECT_EQ(2u, part.inverseBindPoses.size());
        } else {
            ASSERT_EQ(2u, nodes.nodes.size());
            EXPECT_EQ("body", nodes.nodes[0]->id);
            EXPECT_EQ((std::vector<std::string>{"root", "arm"}), nodes.nodes[0]->parts.at(0)->bones);
            // The skinned node loses its matrix in the old versions; the plain one keeps it.
            EXPECT_EQ(row.identityForSkinned ? Vec3() : Vec3(5, 0, 0), translationOf(nodes.nodes[0]->transform));
            EXPECT_EQ(Vec3(0, 0, 7), translationOf(nodes.nodes[1]->transform));
        }

        // An empty id and the animation's own id must lead to the same animation.
        for (const char* id : {"", "walk"}) {
            Animation3DData animation;
            ASSERT_TRUE(bundle.loadAnimationData(id, &animation)) << id;
            EXPECT_EQ(2.0f, animation.totalTime);
            const size_t rotations = animation.rotationKeys["arm"].size();
            const size_t scales = animation.scaleKeys["arm"].size();
            const size_t translations = animation.translationKeys["arm"].size();
            // Flags 5 then 2: rotation and translation, then scale.
            EXPECT_EQ(row.allKeys ? 2u : 1u, rotations);
            EXPECT_EQ(row.allKeys ? 2u : 1u, scales);
            EXPECT_EQ(row.allKeys ? 2u : 1u, translations);
            // With flags, the one scale key comes from the second frame, at time 1. Without them
            // each frame gives a key of all three kinds, so the scales start at 0.
            EXPECT_EQ(row.allKeys ? 0.0f : 1.0f, animation.scaleKeys["arm"][0].time);
        }
        Animation3DData missing;
        EXPECT_FALSE(bundle.loadAnimationData("run", &missing));
        EXPECT_TRUE(missing.rotationKeys.empty());

        // Corners are listed one by one, so two triangles give 2 * 3 = 6.
        EXPECT_EQ(6u, Bundle3D::getTrianglesList(path).size());
    }
}

TEST_F(BinaryModelTest, EmptyTableAndLoadRules)
{
    // The length is given because the text holds NUL bytes, where the string would otherwise end.
    // The ten bytes are C3B with a NUL, version 0.5 and a section count of 0.
    const std::string empty = write("empty.c3b", std::string("C3B\0\0\5\0\0\0\0", 10));
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(empty));
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    SkinData skin;
    Animation3DData animation;
    EXPECT_FALSE(bundle.loadMeshes(meshes));
    EXPECT_FALSE(bundle.loadMaterials(materials));
    EXPECT_FALSE(bundle.loadSkinData("", &skin));
    EXPECT_FALSE(bundle.loadAnimationData("", &animation));
    // Nodes differ from the other reads: having none is a success with empty lists.
    EXPECT_TRUE(bundle.loadNodes(nodes));
    EXPECT_TRUE(nodes.nodes.empty() && nodes.skeleton.empty());

    // Same path: nothing is read again, also after clear.
    const std::string model = write("m.C3B", w::sampleModel(0, 6));
    ASSERT_TRUE(bundle.load(model));
    write("m.C3B", "garbage");
    EXPECT_TRUE(bundle.load(model));
    EXPECT_TRUE(bundle.loadMeshes(meshes));
    // clear drops the data but not the path. The next load of that path therefore answers true
    // without reading, and loadMeshes has nothing to work on.
    bundle.clear();
    EXPECT_TRUE(bundle.load(model));
    EXPECT_FALSE(bundle.loadMeshes(meshes));

    // A failed load forgets the path.
    EXPECT_FALSE(bundle.load("m.c3"));
    // With the path forgotten this load does go to the file, which holds garbage since the write
    // above.
    EXPECT_FALSE(bundle.load(model));
    EXPECT_FALSE(bundle.load(""));
    struct Bad {
        const char* name;
        std::string bytes;
    };
    // The short header ends within the version. The 22 bytes of the third row declare one section
    // whose id has length 0. The last row declares 2^32 - 1 sections and then ends.
    const Bad bad[] = {{"magic", std::string("C3C\0\0\6\0\0\0\0", 10)},
                       {"short header", std::string("C3B\0\0", 5)},
                       {"empty reference id", std::string("C3B\0\0\6\1\0\0\0\0\0\0\0\2\0\0\0\0\0\0\0", 22)},
                       {"more references than bytes", std::string("C3B\0\0\6\xff\xff\xff\xff", 10)}};
    for (const Bad& b : bad)
        EXPECT_FALSE(bundle.load(write(std::string(b.name) + ".c3b", b.bytes))) << b.name;

    // A reader never loaded answers false to every read, true and empty for nodes.
    Bundle3D fresh;
    EXPECT_FALSE(fresh.loadMeshes(meshes));
    EXPECT_FALSE(fresh.loadSkinData("", &skin));
    EXPECT_TRUE(fresh.loadNodes(nodes));
}

TEST_F(BinaryModelTest, SectionsFoundByTypeAndId)
{
    w::File f;
    f.minor = 6;
    const std::vector<w::Attribute> position = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}};
    f.add("first", w::kMeshes, w::meshList({{position, {0, 0, 0}, {{"a", {0}, {}}}}}, true));
    f.add("second", w::kMeshes, w::meshList({{position, {1, 1, 1}, {{"b", {0}, {}}}}}, true));
    // The animation is stored under its own id, without the "animation" suffix.
    f.add("walk", w::kAnimations, w::animations({{"walk", 1.0f, {}}}, 0, 6));
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(write("dup.c3b", f.bytes())));
    MeshDatas meshes;
    ASSERT_TRUE(bundle.loadMeshes(meshes));
    // Two sections have the mesh type; the first one in the file wins.
    EXPECT_EQ((std::vector<std::string>{"a"}), meshes.meshes.at(0)->subMeshIds);
    Animation3DData animation;
    // A lookup by id adds the suffix, so walk is sought as walkanimation and not found. An empty
    // id goes by type alone and takes this section.
    EXPECT_FALSE(bundle.loadAnimationData("walk", &animation));
    EXPECT_TRUE(bundle.loadAnimationData("", &animation));
}

TEST_F(BinaryModelTest, TrianglesListKeepsWholeTrianglesInsideTheVertices)
{
    w::File f;
    const std::vector<w::Attribute> position = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}};
    // An index past the three vertices spoils its triangle; two trailing indices make none.
    f.add("meshes", w::kMeshes,
          w::meshList({{position, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{"a", {0, 1, 2, 0, 1, 3, 2, 1}, {}}}}}, true));
    // Nine floats make the vertices 0 to 2, so of the index groups (0, 1, 2), (0, 1, 3) and (2, 1)
    // just the first is kept.
    const std::vector<Vec3> triangles = Bundle3D::getTrianglesList(write("tri.c3b", f.bytes()));
    EXPECT_EQ((std::vector<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}), triangles);
}

TEST_F(BinaryModelTest, BrokenMeshesFailWhole)
{
    const std::vector<w::Attribute> good = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}};
    // A good mesh goes in front of the broken one: its data must not be left in the result when
    // the second fails.
    const w::Mesh first{good, {0, 0, 0}, {{"a", {0}, {}}}};
    struct Case {
        const char* name;
        w::Mesh second;
    };
    // The mesh with five components brings exactly five floats, so it is the component count
    // itself that is refused and not a shortage of data.
    const Case cases[] = {
        {"no components", {{{0, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}}, {0, 0, 0}, {}}},
        {"five components", {{{5, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}}, {0, 0, 0, 0, 0}, {}}},
        {"no attributes", {{}, {0, 0, 0}, {}}},
        {"no vertices", {good, {}, {}}},
    };
    for (const Case& c : cases) {
        w::File f;
        f.add("meshes", w::kMeshes, w::meshList({first, c.second}, true));
        Bundle3D bundle;
        // load still succeeds here, as the broken mesh shows only when its section is read.
        ASSERT_TRUE(bundle.load(write(std::string(c.name) + ".c3b", f.bytes()))) << c.name;
        MeshDatas meshes;
        EXPECT_FALSE(bundle.loadMeshes(meshes)) << c.name;
        EXPECT_TRUE(meshes.meshes.empty()) << c.name;
    }

    // The single-mesh layout: usage codes become attribute indices, and a
    // bad component count fails there too.
    w::File old;
    old.minor = 1;
    // Each pair is a usage code and a component count: 1 + 4 + 2 = 7 floats make one vertex. The
    // codes 4, 5 and 9 come out as the attribute indices 7, 8 and 9.
    old.add("m", w::kMeshes, w::singleMesh({{4, 1}, {5, 4}, {9, 2}}, {0, 0, 0, 0, 0, 0, 0}, {0}));
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(write("old.c3b", old.bytes())));
    MeshDatas meshes;
    ASSERT_TRUE(bundle.loadMeshes(meshes));
    const auto& attributes = meshes.meshes.at(0)->attributes;
    EXPECT_EQ(7, attributes[0].vertexAttrib);
    EXPECT_EQ(8, attributes[1].vertexAttrib);
    EXPECT_EQ(9, attributes[2].vertexAttrib);
    // The section's bytes are swapped for an attribute with 0 components. The new file name
    // matters: loading old.c3b again would answer from the remembered path.
    old.sections[0].bytes = w::singleMesh({{0, 0}}, {0}, {}).data;
    ASSERT_TRUE(bundle.load(write("old0.c3b", old.bytes())));
    EXPECT_FALSE(bundle.loadMeshes(meshes));
}

TEST_F(BinaryModelTest, NodeRecordsDroppedByRule)
{
    w::File f;
    f.minor = 7;
    const w::Node good{"good", false, w::translation(1, 0, 0), {{"p", "m", {}}}, {}};
    // A part with an empty material id makes its whole node fail.
    const w::Node noMaterial{"bad", false, {}, {{"p", "", {}}}, {}};
    w::Node parent{"parent", false, {}, {}, {noMaterial, good}};
    const w::Node deepSkeleton{"top", false, {}, {}, {{"leaf", true, {}, {}, {}}}};
    // Of the four top-level records the first is dropped, parent loses just its first child, top
    // goes to the skeleton list and good stays, which leaves two nodes and one skeleton.
    f.add("nodes", w::kNodes, w::nodes({noMaterial, parent, deepSkeleton, good}));
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(write("nodes.c3b", f.bytes())));
    NodeDatas nodes;
    ASSERT_TRUE(bundle.loadNodes(nodes));
    ASSERT_EQ(2u, nodes.nodes.size()); // the failed record is left out, the next ones read
    EXPECT_EQ("parent", nodes.nodes[0]->id);
    ASSERT_EQ(1u, nodes.nodes[0]->children.size());
    EXPECT_EQ("good", nodes.nodes[0]->children[0]->id);
    ASSERT_EQ(1u, nodes.skeleton.size()); // a flag set deep inside makes a skeleton
    EXPECT_EQ("top", nodes.skeleton[0]->id);

    // loadNodes appends.
    ASSERT_TRUE(bundle.loadNodes(nodes));
    EXPECT_EQ(4u, nodes.nodes.size());

    // A single top-level node gets the identity in "0.6", keeps its matrix in "0.7".
    for (uint8_t minor : {6, 7}) {
        w::File single;
        single.minor = minor;
        // The node has no bones, so here it is being the only top-level node that costs it its
        // matrix. In a file with two nodes, a plain one keeps its own.
        single.add("nodes", w::kNodes, w::nodes({good}));
        ASSERT_TRUE(bundle.load(write("single" + std::to_string(minor) + ".c3b", single.bytes())));
        NodeDatas one;
        bundle.loadNodes(one);
        EXPECT_EQ(minor == 6 ? Vec3() : Vec3(1, 0, 0), translationOf(one.nodes.at(0)->transform));
    }
}

TEST_F(BinaryModelTest, SkinLinksThatAreNoTreeAreRefused)
{
    const std::vector<w::Bone> bones = {{"a", {}}, {"b", {}}};
    struct Case {
        const char* name;
        std::vector<w::Link> links;
        bool tree;
    };
    // A link names the child first and then its parent. The links must form a tree below the root
    // a, with one parent for each child and no loop. c and d are not in the skin's bone list,
    // which a link is allowed to name.
    const Case cases[] = {
        {"chain", {{"b", "a", {}}, {"c", "b", {}}}, true},
        {"second parent", {{"b", "a", {}}, {"c", "a", {}}, {"c", "b", {}}}, false},
        {"root as child", {{"b", "a", {}}, {"a", "b", {}}}, false},
        {"cycle apart from the root", {{"c", "d", {}}, {"d", "c", {}}}, false},
        {"self link", {{"b", "b", {}}}, false},
    };
    for (const Case& c : cases) {
        w::File f;
        f.major = 1;
        f.minor = 2;
        // Version 1.2 builds its nodes from the skin, so the same file also shows what a refused
        // skin does to loadNodes.
        f.add("skin", w::kSkin, w::skin(bones, {"a", {}}, c.links));
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(write(std::string(c.name) + ".c3b", f.bytes())));
        SkinData skin;
        EXPECT_EQ(c.tree, bundle.loadSkinData("", &skin)) << c.name;
        NodeDatas nodes;
        ASSERT_TRUE(bundle.loadNodes(nodes));
        EXPECT_EQ(c.tree ? 1u : 0u, nodes.skeleton.size()) << c.name;
        // The model node exists either way. With the chain its part lists a and b, the skin's
        // bones, but not c, which is known through the links alone.
        ASSERT_EQ(1u, nodes.nodes.size());
        // Without a skin: one node with one empty part.
        EXPECT_EQ(c.tree ? 2u : 0u, nodes.nodes[0]->parts.at(0)->bones.size()) << c.name;
    }
}

// A chain of links below the root: a depth of 1,000 (as the text form
// allows) loads, deeper ones are refused before any tree is built (a
// 30,000-link chain used to take half a minute and then overflow the stack).
TEST_F(BinaryModelTest, SkinHierarchiesDeeperThanAThousandAreRefused)
{
    for (const int depth : {1000, 1001, 30000}) {
        // The root a adds one level to the number of links: a depth of 1000 has n1 to n1000 below
        // a, 1001 bones in all.
        const int levels = depth + 1;
        std::vector<w::Link> links;
        for (int i = 1; i < levels; ++i)
            links.push_back({"n" + std::to_string(i), i == 1 ? "a" : "n" + std::to_string(i - 1), {}});
        w::File f;
        f.major = 1;
        f.minor = 2;
        f.add("skin", w::kSkin, w::skin({{"a", {}}}, {"a", {}}, links));
        Bundle3D bundle;
        ASSERT_TRUE(bundle.load(write("chain" + std::to_string(levels) + ".c3b", f.bytes())));
        const bool loads = depth <= 1000;
        SkinData skin;
        EXPECT_EQ(loads, bundle.loadSkinData("", &skin)) << levels;
        NodeDatas nodes;
        ASSERT_TRUE(bundle.loadNodes(nodes));
        ASSERT_EQ(loads ? 1u : 0u, nodes.skeleton.size()) << levels;
        if (!loads)
            continue;
        int chain = 0;
        // Each bone in the chain has at most one child, so following the first child visits the
        // whole chain, and a loop does so without recursion.
        for (const NodeData* at = nodes.skeleton[0]; at; at = at->children.empty() ? nullptr : at->children[0])
            ++chain;
        EXPECT_EQ(levels, chain);
    }
}

// Every prefix of the file, and every 4 bytes set to 2^32 - 1, fail cleanly
// (the sanitizers see any read outside or allocation that is too large).
TEST_F(BinaryModelTest, CutAndHugeCountsFailCleanly)
{
    // By the rows of EveryLayoutRow, these three cover the single mesh, the list with computed
    // boxes and the list with stored ones.
    for (uint8_t minor : {1, 3, 6}) {
        const std::string bytes = w::sampleModel(0, minor);
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            // Each file gets a new reader, since one that remembers cut.c3b would not read it
            // again.
            Bundle3D bundle;
            // A cut file may still pass load, so the separate reads are then tried as well. No
            // result is checked: the point is that the calls return.
            if (bundle.load(write("cut.c3b", bytes.substr(0, cut))))
                readEverything(bundle);
        }
        // Moving on by one byte at a time puts the four bytes over a count field at whatever
        // offset it lies. Adding 4 to at, instead of taking 4 from the unsigned size, cannot wrap
        // round for a short file.
        for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
            std::string patched = bytes;
            std::memset(&patched[at], 0xff, 4);
            Bundle3D bundle;
            if (bundle.load(write("huge.c3b", patched)))
                readEverything(bundle);
        }
    }
}

} // namespace
} // namespace veved2d
