/*
 * Checks how Bundle3D reads JSON model files: the tests compose the text from string pieces, write
 * it to a file, load that into a bundle and read meshes, materials, nodes, skins or animations
 * from it. Two families of layouts are covered: lists under "meshes", "materials" and "animations"
 * for versions such as "0.6", and single bodies under "mesh", "material" and "animation" for "1.2"
 * and "0.2". The later tests turn to reading time, missing or mistyped members and nesting depth.
 * Where one bundle is loaded again, the reads that follow belong to the newest file, so the order
 * of load and read calls matters.
 */
#include "ModelFileFixture.h"
#include "support/LargeModels.h"

namespace veved2d {
namespace {

using bundletest::translationOf;

class TextModelTest : public bundletest::ModelFileTest {};

// A fragment to splice into a mesh object, so it has neither braces around it nor a trailing
// comma. It gives a vertex 3 + 2 = 5 floats; the vertex numbers in the model texts are grouped to
// match.
const char* const kAttributes = R"("attributes": [
    {"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},
    {"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"}])";

// A model in the layouts of the versions other than "1.2" and "0.2".
std::string listModel(const std::string& version, const std::string& nodes)
{
    // Good entries stand beside odd ones that still have to load: an aabb of five numbers, a
    // texture of unknown type and wrap mode, a material without textures, two animations with one
    // id, a bone without keyframes. The skin hierarchy keeps its matrices under "tansform", unlike
    // the nodes; the reader wants that spelling, and a skin with "transform" instead fails in
    // MissingAndMistypedMembers.
    return std::string(R"({"version": ")") + version + R"(",
  "meshes": [{)" + kAttributes + R"(,
    "vertices": [0,0,0, 0,0, 1,0,0, 1,0, 0,2,0, 0,1, 0,0,3, 1,1],
    "parts": [{"id": "boxed", "indices": [0,1,2], "aabb": [-1,-1,-1,1,1,1]},
              {"id": "five", "indices": [0,2,3], "aabb": [-1,-1,-1,1,1]}]}],
  "materials": [{"id": "m1", "textures": [
      {"filename": "t.png", "type": "NORMAL", "wrapModeU": "CLAMP", "wrapModeV": "REPEAT"},
      {"filename": "", "type": "SOMETHING", "wrapModeU": "X", "wrapModeV": "CLAMP"}]},
    {"id": "bare"}],
  "nodes": )" + nodes + R"(,
  "skin": [{"bones": [{"node": "root", "bindshape": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-1,0,1]},
                      {"node": "arm", "bindshape": []}]},
           {"id": "root", "tansform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1], "children": [
             {"id": "arm", "tansform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1], "children": [
               {"id": "hand", "tansform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,1,1]}]}]}],
  "animations": [{"id": "idle", "length": 1, "bones": []},
                 {"id": "idle", "length": 2, "bones": [{"boneId": "arm", "keyframes": [
                    {"keytime": 0.5, "rotation": [0,0,0,1]},
                    {"keytime": 1, "translation": [1,2,3], "scale": [2,2,2]}]},
                    {"boneId": "silent"}]}]
})";
}

// "body" has a bone in its part and so counts as skinned, while "prop" goes to the skeleton list.
// The child "bad" has a part with an empty meshpartid and no bones; it is dropped without taking
// its parent or its sibling "kid" along.
const char* const kTwoNodes = R"([
    {"id": "body", "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1],
     "parts": [{"meshpartid": "boxed", "materialid": "m1", "bones": [{"node": "root", "transform": []}]}]},
    {"id": "prop", "skeleton": true, "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,7,1],
     "parts": [{"meshpartid": "five", "materialid": "m1", "bones": []}],
     "children": [{"id": "bad", "transform": [], "parts": [{"meshpartid": "", "materialid": "m1"}]},
                  {"id": "kid", "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,3,0,1]}]}])";

TEST_F(TextModelTest, MeshListLayouts)
{
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(write("dir/m.c3t", listModel("0.6", kTwoNodes))));

    MeshDatas meshes;
    ASSERT_TRUE(bundle.loadMeshes(meshes));
    const MeshData& mesh = *meshes.meshes.at(0);
    // Counted in floats, not vertices: 4 vertices of 5 floats.
    EXPECT_EQ(20, mesh.vertexFloatCount);
    EXPECT_EQ(2, mesh.attributeCount);
    EXPECT_EQ(2, mesh.subMeshCount);
    // The attribute name decides this number; it is not the attribute's position in the list,
    // which is 1.
    EXPECT_EQ(2, mesh.attributes[1].vertexAttrib);
    EXPECT_EQ((std::vector<std::string>{"boxed", "five"}), mesh.subMeshIds);
    // Six numbers are taken as given. Computed from vertices 0, 1 and 2, the minimum would be (0,
    // 0, 0).
    EXPECT_EQ(Vec3(-1, -1, -1), mesh.subMeshBoxes[0]._min);
    EXPECT_EQ(Vec3(0, 0, 0), mesh.subMeshBoxes[1]._min); // five numbers: computed
    // The part "five" uses vertices 0, 2 and 3, at (0,0,0), (0,2,0) and (0,0,3). Vertex 1 has x =
    // 1 but is not indexed, so it must not widen the box.
    EXPECT_EQ(Vec3(0, 2, 3), mesh.subMeshBoxes[1]._max);
    // A static call that finds the file by its path, so the file has to be written before. Two
    // parts of three indices give 6 corner points.
    EXPECT_EQ(6u, Bundle3D::getTrianglesList("dir/m.c3t").size());

    MaterialDatas materials;
    ASSERT_TRUE(bundle.loadMaterials(materials));
    ASSERT_EQ(2u, materials.materials.size());
    const auto& textures = materials.materials[0].textures;
    // The model's folder goes in front of the texture name; the empty name of the second texture
    // stays empty instead of turning into "dir/".
    EXPECT_EQ("dir/t.png", textures[0].filename);
    EXPECT_EQ(MaterialTextureData::Usage::Normal, textures[0].usage);
    // "CLAMP" for U ends up in wrapS and "REPEAT" for V in wrapT. The unknown mode "X" of the
    // second texture gives 0 and does not fail the load.
    EXPECT_EQ(33071u, textures[0].wrapS);
    EXPECT_EQ(10497u, textures[0].wrapT);
    EXPECT_EQ("", textures[1].filename);
    EXPECT_EQ(MaterialTextureData::Usage::Unknown, textures[1].usage);
    EXPECT_EQ(0u, textures[1].wrapS);
    EXPECT_TRUE(materials.materials[1].textures.empty());

    NodeDatas nodes;
    ASSERT_TRUE(bundle.loadNodes(nodes));
    ASSERT_EQ(1u, nodes.nodes.size());
    ASSERT_EQ(1u, nodes.skeleton.size());
    EXPECT_EQ(Vec3(), translationOf(nodes.nodes[0]->transform)); // skinned in "0.6"
    const NodeData& prop = *nodes.skeleton[0];
    EXPECT_EQ(Vec3(0, 0, 7), translationOf(prop.transform)); // empty bones: not skinned
    ASSERT_EQ(1u, prop.children.size());
    EXPECT_EQ("kid", prop.children[0]->id);
    EXPECT_EQ(Vec3(0, 3, 0), translationOf(prop.children[0]->transform));

    SkinData skin;
    ASSERT_TRUE(bundle.loadSkinData("", &skin));
    // Names under "bones" come first, in list order. "hand" occurs only in the hierarchy and so
    // becomes a node bone. Bone indices run on through both lists: root 0, arm 1, hand 2.
    EXPECT_EQ((std::vector<std::string>{"root", "arm"}), skin.skinBoneNames);
    EXPECT_EQ((std::vector<std::string>{"hand"}), skin.nodeBoneNames);
    EXPECT_EQ(Vec3(0, -1, 0), translationOf(skin.inverseBindPoses[0]));
    // An empty bindshape reads as the identity; leaving the member out altogether is an error.
    EXPECT_TRUE(skin.inverseBindPoses[1].isIdentity());
    EXPECT_EQ(Vec3(1, 0, 0), translationOf(skin.skinBoneOrigins[1]));
    EXPECT_EQ(Vec3(0, 0, 1), translationOf(skin.nodeBoneOrigins.at(0)));
    EXPECT_EQ(0, skin.rootBoneIndex);
    // Keys and values are both indices of that joint numbering: root 0 has arm 1, arm 1 has hand
    // 2. A bone without children, here "hand", gets no entry.
    EXPECT_EQ((std::map<int, std::vector<int>>{{0, {1}}, {1, {2}}}), skin.boneChildren);

    Animation3DData animation;
    ASSERT_TRUE(bundle.loadAnimationData("idle", &animation));
    EXPECT_EQ(2.0f, animation.totalTime); // the last "idle"
    // Rotation, translation and scale are filled separately. The keyframe at 0.5 has only a
    // rotation and the one at 1 has only the other two, so each track of "arm" holds one key, not
    // two.
    EXPECT_EQ(1u, animation.rotationKeys["arm"].size());
    EXPECT_EQ(0.5f, animation.rotationKeys["arm"][0].time);
    EXPECT_EQ(Vec3(1, 2, 3), animation.translationKeys["arm"].at(0).key);
    EXPECT_EQ(1u, animation.scaleKeys["arm"].size());
    EXPECT_EQ(0u, animation.translationKeys.count("silent")); // no keyframes: no entry
    // With no name given the first animation is read, hence length 1. The data still holds the
    // result for "idle", so the old total of 2 has to be overwritten.
    ASSERT_TRUE(bundle.loadAnimationData("", &animation));
    EXPECT_EQ(1.0f, animation.totalTime);
    EXPECT_FALSE(bundle.loadAnimationData("run", &animation));

    // "0.7" keeps the skinned node's matrix; a single top-level node in "0.6" loses it.
    ASSERT_TRUE(bundle.load(write("m7.c3t", listModel("0.7", kTwoNodes))));
    // Emptied first, so that at(0) is a node of the new file and not one left from the load
    // before.
    nodes.resetData();
    bundle.loadNodes(nodes);
    EXPECT_EQ(Vec3(5, 0, 0), translationOf(nodes.nodes.at(0)->transform));
    ASSERT_TRUE(bundle.load(write("one.c3t", listModel("0.6", R"([{"id": "n", "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 9,9,9,1],
        "children": [{"id": "c", "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 1,1,1,1]}]}])"))));
    nodes.resetData();
    bundle.loadNodes(nodes);
    EXPECT_EQ(Vec3(), translationOf(nodes.nodes.at(0)->transform));
    // The matrix of an only child is lost as well, whereas "kid" above, listed beside a sibling,
    // kept its (0, 3, 0).
    EXPECT_EQ(Vec3(), translationOf(nodes.nodes[0]->children.at(0)->transform));
}

TEST_F(TextModelTest, SingleBodyLayouts)
{
    // The declared sizes differ from the arrays: vertexsize is 10 for 12 numbers and indexnum is 4
    // for 2 indices. The declared size wins, so surplus numbers are dropped and lacking ones
    // become zero.
    const std::string body = std::string(R"("mesh": [{)") + kAttributes + R"(, "body": [{
        "vertexsize": 10, "vertices": [1,2,3,4,5, 6,7,8,9,10, 11,12],
        "indexnum": 4, "indices": [1, 70000]}]}])";
    const std::string skin = R"("skin": [{"bones": [{"node": "b", "bindshape": []}]}, {"id": "b", "tansform": []}])";
    const std::string animation = R"("animation": [{"id": "a", "length": 3, "bones": []}])";
    Bundle3D bundle;

    // An array version reads with the "1.2" layouts.
    ASSERT_TRUE(bundle.load(write("a.c3t", "{\"version\": [0, 1, 2], " + body + ", " + skin + ", " + animation
                                               + R"(, "material": [{"base": [{"filename": "x.png"}]}]})")));
    MeshDatas meshes;
    ASSERT_TRUE(bundle.loadMeshes(meshes));
    const MeshData& mesh = *meshes.meshes.at(0);
    EXPECT_EQ(10, mesh.vertexFloatCount);
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), mesh.vertices);
    // 70000 - 65536 = 4464.
    EXPECT_EQ((MeshData::IndexArray{1, 4464, 0, 0}), mesh.subMeshIndices.at(0)); // low 16 bits, zero-filled
    // One index array exists although the count is 0 and there are no ids, so in this layout
    // subMeshCount does not tell the length of subMeshIndices.
    EXPECT_EQ(0, mesh.subMeshCount);
    EXPECT_TRUE(mesh.subMeshIds.empty());
    EXPECT_EQ(Vec3(1, 2, 3), mesh.subMeshBoxes[0]._min);
    MaterialDatas materials;
    ASSERT_TRUE(bundle.loadMaterials(materials));
    // "a.c3t" lies in no folder, so nothing is put before the name.
    EXPECT_EQ("x.png", materials.materials.at(0).textures.at(0).filename);
    NodeDatas nodes;
    ASSERT_TRUE(bundle.loadNodes(nodes));
    // The file lists no nodes; the skeleton comes from the hierarchy in "skin", the one place that
    // names "b".
    EXPECT_EQ("b", nodes.skeleton.at(0)->id);
    Animation3DData data;
    EXPECT_TRUE(bundle.loadAnimationData("", &data));
    EXPECT_EQ(3.0f, data.totalTime);

    // "0.2": a texture per "material" entry; a material without "base" in "1.2" gives none.
    ASSERT_TRUE(bundle.load(write("b.c3t", "{\"version\": \"0.2\", " + body
                                               + R"(, "material": [{"textures": "p.png"}, {"textures": ""}]})")));
    ASSERT_TRUE(bundle.loadMaterials(materials));
    // The object still held the material of the first file, so a size of 1 shows that loading
    // replaces old content. Both "material" entries end up as textures of this single material.
    ASSERT_EQ(1u, materials.materials.size());
    EXPECT_EQ("p.png", materials.materials[0].textures.at(0).filename);
    EXPECT_EQ("", materials.materials[0].textures.at(1).filename);
    ASSERT_TRUE(bundle.loadMeshes(meshes));
    ASSERT_TRUE(bundle.load(write("c.c3t", R"({"version": "1.2", "material": [{}]})")));
    EXPECT_TRUE(bundle.loadMaterials(materials));
    EXPECT_TRUE(materials.materials.empty());
    ASSERT_TRUE(bundle.loadNodes(nodes)); // no skin: one empty model node
    // The node list was already filled from the first file, so the newest node is looked up at the
    // back.
    EXPECT_EQ(1u, nodes.nodes.back()->parts.size());
}

// Members read without a presence test, missing or of another type, fail
// their operation with its output emptied.
// The older layout reads its bones from the skin: four times the bones take
// about four times the time, and a name listed again is not added again.
TEST_F(TextModelTest, SkinsOfManyBonesReadInLinearTime)
{
    double seconds[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        // Shifting by 2 * k multiplies by four: 10,000 bones, then 40,000.
        const int bones = 10000 << (2 * k);
        const std::string path = write("bones" + std::to_string(bones) + ".c3t", largemodels::textSkin(bones));
        // The file is written before the lambda, so only loading and reading the skin are timed.
        // An ASSERT that fails in here leaves the lambda, not the test.
        seconds[k] = largemodels::leastSeconds([&] {
            Bundle3D bundle;
            ASSERT_TRUE(bundle.load(path));
            SkinData skin;
            ASSERT_TRUE(bundle.loadSkinData("", &skin));
            // One half of the bones is skinned and the other occurs only in the hierarchy. The
            // last name must have the index bones - 1, which shows that the numbering runs through
            // both halves without a gap.
            EXPECT_EQ(static_cast<size_t>(bones / 2), skin.skinBoneNames.size());
            EXPECT_EQ(static_cast<size_t>(bones / 2), skin.nodeBoneNames.size());
            EXPECT_EQ(bones - 1, skin.getBoneIndex("b" + std::to_string(bones - 1)));
        }, 3);
    }
    // Linear work gives a ratio near 4, and a search through all names for each bone would give
    // about 16. The limit of 8 lies between them and leaves room for noisy timing.
    EXPECT_LT(seconds[1] / seconds[0], 8.0) << seconds[0] << " s, then " << seconds[1] << " s";

    const std::string id = "[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]";
    Bundle3D bundle;
    // The bone list is a, b, a. The third entry must not take an index, or "c" would become 3
    // instead of 2.
    ASSERT_TRUE(bundle.load(write("twice.c3t", R"({"version": "1.2", "skin": [{"bones": [)"
                                                   R"({"node": "a", "bindshape": [])" + std::string("}, ") +
                                                   R"({"node": "b", "bindshape": []}, {"node": "a", "bindshape": []}]},)"
                                                   R"({"id": "a", "tansform": )" + id + R"(, "children": [)"
                                                   R"({"id": "c", "tansform": )" + id + R"(}, {"id": "b", "tansform": )" +
                                                   id + "}]}]}")));
    SkinData skin;
    ASSERT_TRUE(bundle.loadSkinData("", &skin));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), skin.skinBoneNames);
    EXPECT_EQ((std::vector<std::string>{"c"}), skin.nodeBoneNames);
    // Children keep the order of the hierarchy, not of their indices: "c" (2) is listed before "b"
    // (1).
    EXPECT_EQ((std::map<int, std::vector<int>>{{0, {2, 1}}}), skin.boneChildren);
    EXPECT_EQ(0, skin.rootBoneIndex);
}

TEST_F(TextModelTest, MissingAndMistypedMembers)
{
    const std::string mesh = std::string("{") + kAttributes + R"(, "vertices": [0,0,0,0,0], "parts": [{"id": "p", "indices": [0]}]})";
    const std::string goodMesh = "\"meshes\": [" + mesh + "]";
    // The operation is a plain function pointer, so the lambdas below convert to it only as long
    // as they capture nothing.
    struct Case {
        const char* name;
        std::string members;
        bool (*operation)(Bundle3D&);
    };
    // Passes the result on and, on failure, checks that the output was left empty. This matters
    // most when a good mesh was read before the broken one.
    auto meshes = [](Bundle3D& b) {
        MeshDatas out;
        const bool ok = b.loadMeshes(out);
        EXPECT_TRUE(ok || out.meshes.empty());
        return ok;
    };
    auto materials = [](Bundle3D& b) {
        MaterialDatas out;
        const bool ok = b.loadMaterials(out);
        EXPECT_TRUE(ok || out.materials.empty());
        return ok;
    };
    auto skin = [](Bundle3D& b) {
        SkinData out;
        const bool ok = b.loadSkinData("", &out);
        EXPECT_TRUE(ok || out.skinBoneNames.empty());
        return ok;
    };
    auto animation = [](Bundle3D& b) {
        Animation3DData out;
        const bool ok = b.loadAnimationData("", &out);
        EXPECT_TRUE(ok || out.rotationKeys.empty());
        return ok;
    };
    // Each row holds the members that follow the version and the operation that must refuse them.
    // "second mesh without parts" cuts the closing bracket off goodMesh to append another mesh. A
    // bone name used twice in the hierarchy is an error, unlike the repeated entry in the bone
    // list of the test above.
    const Case cases[] = {
        {"meshes missing", "", meshes},
        {"meshes not an array", R"("meshes": {})", meshes},
        {"vertex not a number", R"("meshes": [{"attributes": [], "vertices": ["1"], "parts": []}])", meshes},
        {"second mesh without parts", goodMesh.substr(0, goodMesh.size() - 1) + R"(, {"attributes": [], "vertices": []}])", meshes},
        {"attribute size fractional", R"("meshes": [{"attributes": [{"size": 3.5, "type": "GL_FLOAT", "attribute": "A"}], "vertices": [], "parts": []}])", meshes},
        {"attribute size 0", R"("meshes": [{"attributes": [{"size": 0, "type": "GL_FLOAT", "attribute": "A"}], "vertices": [], "parts": []}])", meshes},
        {"index not an integer", R"("meshes": [{"attributes": [], "vertices": [], "parts": [{"id": "p", "indices": [1.5]}]}])", meshes},
        {"part id missing", R"("meshes": [{"attributes": [], "vertices": [], "parts": [{"indices": []}]}])", meshes},
        {"materials missing", "", materials},
        {"material id a number", R"("materials": [{"id": 1}])", materials},
        {"texture without wrap", R"("materials": [{"id": "m", "textures": [{"filename": "a", "type": "DIFFUSE", "wrapModeU": "CLAMP"}]}])", materials},
        {"skin missing", "", skin},
        {"skin of one element", R"("skin": [{"bones": []}])", skin},
        {"skin bone without bindshape", R"("skin": [{"bones": [{"node": "a"}]}, {"id": "a", "tansform": []}])", skin},
        {"hierarchy without tansform", R"("skin": [{"bones": []}, {"id": "a", "transform": []}])", skin},
        {"child without id", R"("skin": [{"bones": []}, {"id": "a", "tansform": [], "children": [{}]}])", skin},
        {"hierarchy naming a bone twice", R"("skin": [{"bones": []}, {"id": "a", "tansform": [], "children": [{"id": "b", "tansform": []}, {"id": "b", "tansform": []}]}])", skin},
        {"animations empty", R"("animations": [])", animation},
        {"length a string", R"("animations": [{"id": "a", "length": "1", "bones": []}])", animation},
        {"keytime missing", R"("animations": [{"id": "a", "length": 1, "bones": [{"boneId": "b", "keyframes": [{"rotation": [0,0,0,1]}]}]}])", animation},
        {"rotation of three", R"("animations": [{"id": "a", "length": 1, "bones": [{"boneId": "b", "keyframes": [{"keytime": 0, "rotation": [0,0,1]}]}]}])", animation},
    };
    for (const Case& c : cases) {
        Bundle3D bundle;
        // The comma is added only when members follow; a trailing one would be broken JSON, and
        // load would fail before the operation is reached.
        const std::string text = "{\"version\": \"0.6\"" + (c.members.empty() ? "" : ", " + c.members) + "}";
        ASSERT_TRUE(bundle.load(write("case.c3t", text))) << c.name;
        EXPECT_FALSE(c.operation(bundle)) << c.name;
        bundle.clear();
    }
    Bundle3D bundle;
    ASSERT_TRUE(bundle.load(write("good.c3t", "{\"version\": \"0.6\", " + goodMesh + "}")));
    // The counterpart to the failing rows: the same mesh loads on its own, so "second mesh without
    // parts" fails because of what was appended.
    EXPECT_TRUE(meshes(bundle));

    // The single-body sizes are checked against the text's length.
    const std::string body = std::string(R"({"version": "0.2", "mesh": [{)") + kAttributes
        + R"(, "body": [{"vertexsize": SIZE, "vertices": [], "indexnum": 0, "indices": []}]}]})";
    // A negative size, one far beyond the length of this short text, and one that is no integer.
    for (const char* size : {"-1", "2000000000", "1.5"}) {
        std::string text = body;
        text.replace(text.find("SIZE"), 4, size);
        ASSERT_TRUE(bundle.load(write(std::string("body") + size + ".c3t", text)));
        EXPECT_FALSE(meshes(bundle)) << size;
    }

    // Load fails without a version, and on text that is no JSON.
    for (const char* text : {R"({"meshes": []})", R"({"version": 6})", "[1]", "{", ""})
        EXPECT_FALSE(bundle.load(write("v.c3t", text))) << text;
}

TEST_F(TextModelTest, DeepNestingIsRefused)
{
    // Writes all opening pieces, then all closing ones. With an empty opening piece it yields just
    // the closing run, which the bones below use.
    auto nest = [](int depth, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    // Nested arrays far deeper than a recursive parser's stack.
    Bundle3D bundle;
    EXPECT_TRUE(bundle.load(write("arrays.c3t", R"({"version": "0.6", "x": )" + nest(200000, "[", "]") + "}")));

    const std::string node = R"({"id": "n", "transform": [], "children": [)";
    // The last depth that still fits, then one level more.
    for (int depth : {1001, 1002}) {
        std::string bones;
        // Each bone gets its own id because a name repeated in the hierarchy fails the skin by
        // itself, which would hide the depth limit. The nodes can all be called "n".
        for (int i = 0; i < depth; ++i)
            bones += R"({"id": "b)" + std::to_string(i) + R"(", "tansform": [], "children": [)";
        bones += nest(depth, "", "]}");
        const std::string text = R"({"version": "0.6", "nodes": [)" + nest(depth, node, "]}")
            + R"(], "skin": [{"bones": []}, )" + bones + "]}";
        ASSERT_TRUE(bundle.load(write("deep" + std::to_string(depth) + ".c3t", text)));
        // Levels below the 1,000th are left out like broken children.
        NodeDatas nodes;
        ASSERT_TRUE(bundle.loadNodes(nodes));
        int levels = 0;
        // Follows the first child down. The top node and 1,000 levels of children make 1,001, and
        // at depth 1,002 only the innermost node is missing.
        for (const NodeData* at = nodes.nodes.at(0); at; at = at->children.empty() ? nullptr : at->children[0])
            ++levels;
        EXPECT_EQ(1001, levels);
        SkinData skin;
        // A skin is not cut short as the nodes are: one level too many fails the whole read.
        EXPECT_EQ(depth == 1001, bundle.loadSkinData("", &skin)) << depth;
    }
}

} // namespace
} // namespace veved2d
