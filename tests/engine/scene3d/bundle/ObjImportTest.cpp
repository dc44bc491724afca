/*
 * Writes small OBJ models and their material libraries into a temporary resource root, loads them
 * with Bundle3D::loadObjModel and checks the mesh, material and node records that come back. A
 * node's parts tie the other two together: each part names a submesh and a material by string id,
 * and an empty material id marks a face group without material. Where one set of records is passed
 * to several loads, each load replaces what the one before left.
 */
#include "ModelFileFixture.h"
#include "support/LogCapture.h"
#include "support/ObjGrid.h"

#include <sstream>

namespace veved2d {
namespace {

class ObjImportTest : public bundletest::ModelFileTest {};

// Ids are numbered from "1" in library order, so red is "1" and plain is "2". Only red names a
// texture, which lets one library cover the textured and the untextured case.
const char* const kLibrary = "newmtl red\nKd 1 0 0\nmap_Kd red.png\n"
                             "newmtl plain\nKd 1 1 1\n";

TEST_F(ObjImportTest, ShapesAndMaterialGroups)
{
    write("obj/m.mtl", kLibrary);
    // The first shape has positions only and lists its plain group before its red one, so part
    // order can be told from file order. The second adds texture coordinates, normals and a
    // four-cornered face.
    const std::string path = write("obj/m.obj", "mtllib m.mtl\n"
                                                "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 5\n"
                                                "vn 0 0 1\nvt 0 0\nvt 1 0\nvt 1 1\n"
                                                "o first\n"
                                                "f 1 2 3\n"
                                                "usemtl plain\nf 1 3 4\n"
                                                "usemtl red\nf 1 2 5\n"
                                                "o second\nusemtl red\n"
                                                "f 1/1/1 2/2/1 3/3/1 4/3/1\n");
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    ASSERT_TRUE(Bundle3D::loadObjModel(meshes, materials, nodes, path));

    ASSERT_EQ(2u, materials.materials.size());
    EXPECT_EQ("1", materials.materials[0].id);
    const MaterialTextureData& red = materials.materials[0].textures.at(0);
    EXPECT_EQ("obj/red.png", red.filename);
    EXPECT_EQ(MaterialTextureData::Usage::Diffuse, red.usage);
    EXPECT_EQ(33071u, red.wrapS);
    EXPECT_EQ("", materials.materials[1].textures.at(0).filename); // no diffuse texture
    // The colour is kept for a material without a texture map.
    EXPECT_FALSE(materials.materials[0].drawsDiffuseColor);
    // The library gives red a Kd of 1 0 0, but with a texture map the record reads white instead.
    EXPECT_EQ(Vec3(1, 1, 1), materials.materials[0].diffuseColor);
    EXPECT_TRUE(materials.materials[1].drawsDiffuseColor);
    EXPECT_EQ(Vec3(1, 1, 1), materials.materials[1].diffuseColor);

    ASSERT_EQ(2u, nodes.nodes.size());
    ASSERT_EQ(2u, meshes.meshes.size());
    const NodeData& first = *nodes.nodes[0];
    EXPECT_EQ("first", first.id);
    // Faces without material first, then by material position.
    ASSERT_EQ(3u, first.parts.size());
    EXPECT_EQ("1", first.parts[0]->meshPartId);
    EXPECT_EQ("", first.parts[0]->materialId);
    EXPECT_EQ("1", first.parts[1]->materialId);
    EXPECT_EQ("2", first.parts[2]->materialId);
    const MeshData& a = *meshes.meshes[0];
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), a.subMeshIds);
    EXPECT_EQ(12, a.getVertexStride()); // positions only
    EXPECT_EQ(15u, a.vertices.size());
    // Submesh 1 is the red group, face 1 2 5: its corners (0,0,0), (1,0,0) and (0,0,5) span this
    // box, although all three groups share one vertex list.
    EXPECT_EQ(Vec3(0, 0, 0), a.subMeshBoxes[1]._min);
    EXPECT_EQ(Vec3(1, 0, 5), a.subMeshBoxes[1]._max);
    EXPECT_EQ(0, a.vertexFloatCount);

    // The counter runs on across shapes; the quad became two triangles.
    const MeshData& b = *meshes.meshes[1];
    EXPECT_EQ((std::vector<std::string>{"4"}), b.subMeshIds);
    EXPECT_EQ("1", nodes.nodes[1]->parts.at(0)->materialId);
    ASSERT_EQ(3u, b.attributes.size());
    EXPECT_EQ(6, b.attributes[1].vertexAttrib);
    EXPECT_EQ(2, b.attributes[2].vertexAttrib);
    EXPECT_EQ(32, b.getVertexStride());
    EXPECT_EQ(6u, b.subMeshIndices.at(0).size());
    EXPECT_EQ(4u * 8, b.vertices.size()); // four distinct corners
    for (unsigned short i : b.subMeshIndices[0]) {
        // Eight floats a vertex: 0 to 2 are the position, 3 to 5 the normal, 6 and 7 the texture
        // coordinate, so v[5] is the normal's z.
        const float* v = &b.vertices[i * 8u];
        EXPECT_EQ(1.0f, v[5]) << i; // the normal in step with its position
    }

    EXPECT_EQ(9u + 6u, Bundle3D::getTrianglesList(path).size());
}

// A shape past 65,535 vertices is split into meshes of at most that many,
// faces in file order; every face is kept (the file was refused).
TEST_F(ObjImportTest, ABigShapeIsSplitIntoMeshesOfAtMost65535Vertices)
{
    // A grid of 256 by 256 quads has 257 by 257 corners, 66,049 in all, which is 514 more than one
    // mesh may hold.
    const std::string path = write("grid.obj", testsupport::gridObj(257));
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    ASSERT_TRUE(Bundle3D::loadObjModel(meshes, materials, nodes, path));
    ASSERT_EQ(meshes.meshes.size(), 2u);
    ASSERT_EQ(nodes.nodes.size(), 1u);
    EXPECT_EQ(nodes.nodes[0]->id, "grid");
    EXPECT_EQ(nodes.nodes[0]->parts.size(), 2u);
    // Kept faces are counted by their indices, because a vertex on the seam between the two meshes
    // may be stored in both.
    size_t indices = 0;
    for (const MeshData* mesh : meshes.meshes) {
        EXPECT_LE(mesh->vertices.size() / 3, 65535u);
        for (const auto& list : mesh->subMeshIndices)
            indices += list.size();
    }
    EXPECT_EQ(indices, 256u * 256u * 6u);
    EXPECT_EQ(Bundle3D::getTrianglesList(path).size(), 256u * 256u * 6u);
    // The first mesh takes whole rows of faces until the next would pass.
    EXPECT_GT(meshes.meshes[0]->vertices.size() / 3, 65000u);
}

TEST_F(ObjImportTest, PathsAndFailures)
{
    // No "/" in the path: texture names exactly as written; the base path finds the library.
    write("lib/m.mtl", kLibrary);
    // The search path lets flat.obj be opened by its bare name, while its library lies in another
    // directory that is reached through the base path argument.
    root.fs->setSearchPaths({root.tmp.path() + "flat/"});
    write("flat/flat.obj", "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n");
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    ASSERT_TRUE(Bundle3D::loadObjModel(meshes, materials, nodes, "flat.obj", "lib/"));
    EXPECT_EQ("red.png", materials.materials.at(0).textures.at(0).filename);

    // A mixed face leaves out the normals.
    write("mixed.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3\n");
    ASSERT_TRUE(Bundle3D::loadObjModel(meshes, materials, nodes, "mixed.obj"));
    // The third corner of the face has no normal, so the whole mesh keeps its positions alone.
    EXPECT_EQ(1u, meshes.meshes.at(0)->attributes.size());

    // 65536 vertices in one shape: two mesh records under its node.
    std::string big = "v 0 0 0\n";
    // Every corner uses position 1, so the texture coordinate alone makes a vertex distinct:
    // 65,536 coordinates give 65,536 vertices.
    for (int i = 0; i < 65536; ++i)
        big += "vt " + std::to_string(i) + " 0\n";
    // i runs 1, 4, 7 up to 65533, so 21,845 faces use coordinates 1 to 65535 once each and fill
    // the first mesh to its limit.
    for (int i = 1; i + 2 <= 65536; i += 3)
        big += "f 1/" + std::to_string(i) + " 1/" + std::to_string(i + 1) + " 1/" + std::to_string(i + 2) + "\n";
    // Coordinate 65536 would be one vertex too many, so this face goes to a second mesh. That mesh
    // needs its own copies of coordinates 1 and 2 and so holds three vertices.
    big += "f 1/65536 1/1 1/2\n";
    write("big.obj", big);
    ASSERT_TRUE(Bundle3D::loadObjModel(meshes, materials, nodes, "big.obj"));
    ASSERT_EQ(meshes.meshes.size(), 2u);
    EXPECT_EQ(meshes.meshes[0]->vertices.size(), 65535u * 5); // position and texture coordinate
    EXPECT_EQ(meshes.meshes[1]->vertices.size(), 3u * 5);
    ASSERT_EQ(nodes.nodes.size(), 1u);
    EXPECT_EQ(nodes.nodes[0]->parts.size(), 2u);
    EXPECT_EQ(meshes.meshes[1]->subMeshIds, (std::vector<std::string>{"2"}));

    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"index past the positions", "v 0 0 0\nv 1 0 0\nf 1 2 9\n"},
    };
    for (const Case& c : cases) {
        write("bad.obj", c.text);
        const std::string out =
            testsupport::logOf([&] { EXPECT_FALSE(Bundle3D::loadObjModel(meshes, materials, nodes, "bad.obj")) << c.name; });
        // The file, the shape and the reason.
        EXPECT_NE(out.find("bad.obj\" is refused: its shape"), std::string::npos) << out;
        // The records still hold the big model when the bad file is read, so this also shows that
        // a refused load empties its outputs.
        EXPECT_TRUE(meshes.meshes.empty() && materials.materials.empty() && nodes.nodes.empty()) << c.name;
        EXPECT_TRUE(Bundle3D::getTrianglesList("bad.obj").empty()) << c.name;
    }
    EXPECT_FALSE(Bundle3D::loadObjModel(meshes, materials, nodes, "absent.obj"));
    EXPECT_TRUE(Bundle3D::getTrianglesList("a.b").empty());
}

// Files as common exporters write them: the loader's warnings are logged
// with the file's name and fail nothing; faces of a material no library
// gives join the group without material.
TEST_F(ObjImportTest, WarningsAreLoggedAndTheFacesKept)
{
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"usemtl without mtllib", triangle + "usemtl red\nf 1 2 3\n"},
        {"missing library", "mtllib none.mtl\n" + triangle + "usemtl red\nf 1 2 3\n"},
    };
    for (const Case& c : cases) {
        write("warned.obj", c.text);
        MeshDatas meshes;
        MaterialDatas materials;
        NodeDatas nodes;
        const std::string log = testsupport::logOf(
            [&] { EXPECT_TRUE(Bundle3D::loadObjModel(meshes, materials, nodes, "warned.obj")) << c.name; });
        EXPECT_NE(std::string::npos, log.find("warned.obj")) << c.name << log;
        ASSERT_EQ(1u, nodes.nodes.size()) << c.name;
        ASSERT_EQ(1u, nodes.nodes[0]->parts.size()) << c.name;
        // No library supplies red here, so the part carries the empty id while the face keeps its
        // three indices.
        EXPECT_EQ("", nodes.nodes[0]->parts[0]->materialId) << c.name;
        EXPECT_EQ(3u, meshes.meshes.at(0)->subMeshIndices.at(0).size()) << c.name;
    }

    // Windows separators in the library's and the texture's names.
    write("win/lib/m.mtl", "newmtl red\nmap_Kd .\\tex\\red.png\n");
    write("win/w.obj", "mtllib lib\\m.mtl\n" + triangle + "usemtl red\nf 1 2 3\n");
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    ASSERT_TRUE(Bundle3D::loadObjModel(meshes, materials, nodes, root.tmp.path() + "win/w.obj"));
    ASSERT_EQ(1u, materials.materials.size());
    // The texture is resolved against the model's directory, not the library's: .\tex\red.png,
    // named in win/lib/m.mtl, becomes win/tex/red.png. The model was opened by an absolute path,
    // so the result is absolute too.
    EXPECT_EQ(root.tmp.path() + "win/tex/red.png", materials.materials[0].textures.at(0).filename);
    EXPECT_TRUE(nodes.groupsAsMeshes);
}

// A library name is the rest of its line: spaces, escaped or not, are part
// of it; a name that names no file is split at its unescaped spaces.
TEST_F(ObjImportTest, LibraryNamesWithSpacesFindTheirLibrary)
{
    const std::string quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nusemtl red\nf 1/1 2/2 3/3\n";
    write("sp/my model.mtl", "newmtl red\nmap_Kd red.png\n");
    write("sp/sub/my model.mtl", "newmtl red\nmap_Kd red.png\n");
    write("sp/b.mtl", "newmtl red\nmap_Kd red.png\n");
    struct Case {
        const char* statement;
        const char* texture;
    };
    const Case cases[] = {
        {"mtllib my model.mtl\n", "sp/red.png"},
        {"mtllib my\\ model.mtl\n", "sp/red.png"},
        {"mtllib my model.mtl  \r\n", "sp/red.png"},
        {"mtllib \tmy\\ model.mtl \t\r\n", "sp/red.png"},
        {"mtllib sub\\my model.mtl\n", "sp/red.png"},
        {"mtllib a.mtl b.mtl\n", "sp/red.png"},
    };
    for (const Case& c : cases) {
        write("sp/m.obj", c.statement + quad);
        MeshDatas meshes;
        MaterialDatas materials;
        NodeDatas nodes;
        const std::string log =
            testsupport::logOf([&] { ASSERT_TRUE(Bundle3D::loadObjModel(meshes, materials, nodes, "sp/m.obj")); });
        ASSERT_EQ(1u, materials.materials.size()) << c.statement << log;
        EXPECT_EQ(c.texture, materials.materials[0].textures.at(0).filename) << c.statement;
        EXPECT_EQ("1", nodes.nodes.at(0)->parts.at(0)->materialId) << c.statement;
        EXPECT_EQ(std::string::npos, log.find("not found")) << c.statement << log;
    }

    write("sp/none.obj", "mtllib no such.mtl\n" + quad);
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    const std::string log =
        testsupport::logOf([&] { EXPECT_TRUE(Bundle3D::loadObjModel(meshes, materials, nodes, "sp/none.obj")); });
    EXPECT_TRUE(materials.materials.empty());
    // Neither the whole name nor its pieces exist. The log must name the library once and in full;
    // a report about the first piece alone would show as "[ no ]".
    int naming = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        naming += line.find("no such.mtl") != std::string::npos;
        EXPECT_EQ(std::string::npos, line.find("[ no ]")) << line;
    }
    EXPECT_EQ(1, naming) << log;
}

} // namespace
} // namespace veved2d
