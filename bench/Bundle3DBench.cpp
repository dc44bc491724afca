// The model reader against the bare work under it: a binary model of about
// 10,000 vertices, 60 bones and one animation through load and every read
// operation against reading the same bytes; the same model as text against
// the in-place JSON parse alone; a Wavefront object against the object
// loader's own load.

#include "engine/platform/files/FileUtils.h"
#include "engine/scene3d/bundle/Bundle3D.h"
#include "tests/support/C3bWriter.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <tiny_obj_loader.h>

#include <sstream>
#include <string>

namespace {

namespace w = c3bwriter;

// Builds one synthetic model in three formats and times the engine's readers against simpler work
// on the same files. The path functions write their file on first use and return the remembered
// path afterwards; the cases ask for it before their loop, so generation is not timed.
// vertexFloats, triangleIndices and boneName feed both the binary and the text model, which keeps
// their geometry and names alike. readModel is the timed body for these two, while the object
// cases have their own loops over the third file.
constexpr int kVertices = 10000;
constexpr int kBones = 60;
constexpr int kKeys = 30;

// One folder for the whole process, made on first use. The files must stay on disk while the cases
// run, since they are read again in each iteration.
testsupport::TempDir& benchDir()
{
    static testsupport::TempDir dir;
    return dir;
}

// Nodes, skin bones, links and animation channels refer to one another by this string, so it has
// to be built the same way everywhere.
std::string boneName(int i)
{
    return "bone" + std::to_string(i);
}

std::vector<float> vertexFloats()
{
    // Position, normal, texture coordinate, blend weights and indices: 16 floats.
    std::vector<float> v;
    v.reserve(kVertices * 16);
    for (int i = 0; i < kVertices; ++i) {
        const float x = static_cast<float>(i % 100), y = static_cast<float>(i / 100);
        // The order must match the attribute lists in binaryPath and textPath: 3 + 3 + 2 + 4 + 4
        // floats. Vertex 250 gets position (50, 2, 0), texture coordinate (0.5, 0.02), full weight
        // on the first bone slot and bone index 250 % 60 = 10.
        for (float f : {x, y, 0.0f, 0.0f, 0.0f, 1.0f, x / 100, y / 100, 1.0f, 0.0f, 0.0f, 0.0f,
                        static_cast<float>(i % kBones), 0.0f, 0.0f, 0.0f})
            v.push_back(f);
    }
    return v;
}

std::vector<uint16_t> triangleIndices()
{
    std::vector<uint16_t> indices;
    // Each vertex starts a triangle with its two successors: 0 1 2, then 1 2 3, up to 9997 9998
    // 9999. That gives 9,998 triangles and 29,994 indices. kVertices must not exceed 65,536, or
    // the cast to 16 bits would wrap.
    for (int i = 0; i + 2 < kVertices; ++i)
        for (int k = 0; k < 3; ++k)
            indices.push_back(static_cast<uint16_t>(i + k));
    return indices;
}

const std::string& binaryPath()
{
    static const std::string path = [] {
        w::File f;
        f.minor = 7;
        const std::vector<w::Attribute> attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"},
                                                      {3, "GL_FLOAT", "VERTEX_ATTRIB_NORMAL"},
                                                      {2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD"},
                                                      {4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_WEIGHT"},
                                                      {4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_INDEX"}};
        f.add("meshes", w::kMeshes,
              w::meshList({{attributes, vertexFloats(), {{"part", triangleIndices(), {0, 0, 0, 100, 100, 0}}}}}, true));
        f.add("materials", w::kMaterials, w::materials({{"m", {{"t", "t.png", "DIFFUSE", "REPEAT", "REPEAT"}}}}));
        std::vector<w::Bone> bones;
        std::vector<w::Link> links;
        // The chain is built from the inside out. It starts with the last bone, and each pass
        // wraps what exists so far as the only child of the bone before it, so bone0 ends up
        // outermost with 59 levels below it.
        w::Node chain{boneName(kBones - 1), true, w::translation(0, 1, 0), {}, {}};
        for (int i = kBones - 2; i >= 0; --i)
            chain = w::Node{boneName(i), true, w::translation(0, 1, 0), {}, {chain}};
        for (int i = 0; i < kBones; ++i) {
            bones.push_back({boneName(i), w::translation(0, -static_cast<float>(i), 0)});
            // The first bone is the root and has no parent to link to, so 60 bones give 59 links.
            if (i > 0)
                links.push_back({boneName(i), boneName(i - 1), w::translation(0, 1, 0)});
        }
        // Ties the model together by name: "part" is the mesh part and "m" the material added
        // above, so a renamed id must change here too.
        w::Node model{"model", false, {}, {{"part", "m", bones}}, {}};
        f.add("nodes", w::kNodes, w::nodes({chain, model}));
        f.add("skin", w::kSkin, w::skin(bones, {boneName(0), {}}, links));
        w::Animation animation{"take", 1.0f, {}};
        for (int i = 0; i < kBones; ++i) {
            w::Channel channel{boneName(i), {}};
            // Key times run from 0 to 29/30, inside the animation length of 1.
            for (int k = 0; k < kKeys; ++k)
                channel.keys.push_back({k / static_cast<float>(kKeys), 7});
            animation.channels.push_back(channel);
        }
        f.add("takeanimation", w::kAnimations, w::animations({animation}, 0, 7));
        return benchDir().write("model.c3b", f.bytes());
    }();
    return path;
}

const std::string& textPath()
{
    static const std::string path = [] {
        std::ostringstream s;
        s << R"({"version": "0.7", "meshes": [{"attributes": [)"
          << R"({"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},)"
          << R"({"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_NORMAL"},)"
          << R"({"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"},)"
          << R"({"size": 4, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_BLEND_WEIGHT"},)"
          << R"({"size": 4, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_BLEND_INDEX"}], "vertices": [)";
        const std::vector<float> v = vertexFloats();
        // The comma goes before each value except the first, so the array has no trailing comma,
        // which JSON forbids. The other lists below use the same pattern.
        for (size_t i = 0; i < v.size(); ++i)
            s << (i ? "," : "") << v[i];
        s << R"(], "parts": [{"id": "part", "aabb": [0,0,0,100,100,0], "indices": [)";
        const std::vector<uint16_t> indices = triangleIndices();
        for (size_t i = 0; i < indices.size(); ++i)
            s << (i ? "," : "") << indices[i];
        s << R"(]}]}], "materials": [{"id": "m", "textures": [{"filename": "t.png", "type": "DIFFUSE",)"
          << R"( "wrapModeU": "REPEAT", "wrapModeV": "REPEAT"}]}], "nodes": [)";
        // A 4 x 4 matrix whose last four numbers hold the translation (0, 1, 0), as for the chain
        // in the binary model.
        const char* const matrix = "[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1]";
        // Opens the nested bones without closing them: each bone but the last also opens a
        // children array for the next one.
        for (int i = 0; i < kBones; ++i)
            s << R"({"id": ")" << boneName(i) << R"(", "skeleton": true, "transform": )" << matrix
              << (i + 1 < kBones ? R"(, "children": [)" : "");
        // Closes them from the inside out. The first pass ends the innermost bone, which has no
        // children array, with a lone brace; the other 59 also close their array.
        for (int i = 0; i < kBones; ++i)
            s << (i ? "]}" : "}");
        s << R"(, {"id": "model", "transform": [], "parts": [{"meshpartid": "part", "materialid": "m", "bones": [)";
        // Unlike in the binary model, the bones share one matrix here, and the skin below lists no
        // bones, so the two files are close in size of content but not identical.
        for (int i = 0; i < kBones; ++i)
            s << (i ? "," : "") << R"({"node": ")" << boneName(i) << R"(", "transform": )" << matrix << "}";
        s << R"(]}]}], "skin": [{"bones": []}, {"id": "x", "tansform": []}], "animations": [{"id": "take", "length": 1, "bones": [)";
        for (int i = 0; i < kBones; ++i) {
            s << (i ? "," : "") << R"({"boneId": ")" << boneName(i) << R"(", "keyframes": [)";
            for (int k = 0; k < kKeys; ++k)
                s << (k ? "," : "") << R"({"keytime": )" << k / static_cast<float>(kKeys)
                  << R"(, "rotation": [0,0,0,1], "scale": [1,1,1], "translation": [0,1,0]})";
            s << "]}";
        }
        s << "]}]}";
        return benchDir().write("model.c3t", s.str());
    }();
    return path;
}

const std::string& objectPath()
{
    static const std::string path = [] {
        std::ostringstream s;
        s << "mtllib m.mtl\n";
        // Writes a position and a texture coordinate per vertex, so both lists can be addressed
        // with the same number in the faces.
        for (int i = 0; i < kVertices; ++i)
            s << "v " << i % 100 << ' ' << i / 100 << " 0\nvt " << (i % 100) / 100.0 << ' ' << (i / 100) / 100.0
              << "\n";
        s << "vn 0 0 1\nusemtl a\n";
        // Wavefront indices start at 1. The first face is 1/1/1 2/2/1 3/3/1 and the last begins at
        // 9998, the same triangles as in triangleIndices. The last number stays 1 because there is
        // a single normal.
        for (int i = 1; i + 2 <= kVertices; ++i)
            s << "f " << i << '/' << i << "/1 " << i + 1 << '/' << i + 1 << "/1 " << i + 2 << '/' << i + 2 << "/1\n";
        // Goes into the same folder as the object, under the name its mtllib line gives.
        benchDir().write("m.mtl", "newmtl a\nKd 1 1 1\nmap_Kd a.png\n");
        return benchDir().write("model.obj", s.str());
    }();
    return path;
}

void readModel(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        // The bundle and the containers are new in each iteration, so allocating and freeing them
        // counts as part of the read.
        veved2d::Bundle3D bundle;
        veved2d::MeshDatas meshes;
        veved2d::MaterialDatas materials;
        veved2d::NodeDatas nodes;
        veved2d::SkinData skin;
        veved2d::Animation3DData animation;
        // Stops at the first step that fails. "take" has to match the animation id written in both
        // model files.
        const bool ok = bundle.load(path) && bundle.loadMeshes(meshes) && bundle.loadMaterials(materials)
            && bundle.loadNodes(nodes) && bundle.loadAnimationData("take", &animation);
        // Timed with the rest, but its result does not decide whether the iteration passes.
        bundle.loadSkinData("", &skin);
        // Also rejects a read that reports success but leaves no skeleton or no mesh. The check
        // for an empty list protects the access to meshes[0] below.
        if (!ok || nodes.skeleton.empty() || meshes.meshes.empty()) {
            state.SkipWithError("the model was not read");
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        benchmark::DoNotOptimize(meshes.meshes[0]->vertices.data());
    }
}

void BM_BinaryModelRead(benchmark::State& state)
{
    readModel(state, binaryPath());
}
BENCHMARK(BM_BinaryModelRead)->Unit(benchmark::kMicrosecond);

void BM_BinaryFileBytes(benchmark::State& state)
{
    const std::string& path = binaryPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(veved2d::FileUtils::getInstance()->getDataFromFile(path).getBytes());
}
BENCHMARK(BM_BinaryFileBytes)->Unit(benchmark::kMicrosecond);

void BM_TextModelRead(benchmark::State& state)
{
    readModel(state, textPath());
}
BENCHMARK(BM_TextModelRead)->Unit(benchmark::kMicrosecond);

void BM_TextInPlaceParse(benchmark::State& state)
{
    const std::string text = veved2d::FileUtils::getInstance()->getStringFromFile(textPath());
    for (auto _ : state) {
        // Parsing in place overwrites the text, so each pass needs a fresh copy, and the time of
        // copying is included. The document points into this string, which is declared first and
        // so outlives it.
        std::string copy = text;
        rapidjson::Document document;
        document.ParseInsitu<rapidjson::kParseIterativeFlag>(&copy[0]);
        benchmark::DoNotOptimize(document.IsObject());
    }
}
BENCHMARK(BM_TextInPlaceParse)->Unit(benchmark::kMicrosecond);

void BM_ObjectImport(benchmark::State& state)
{
    const std::string& path = objectPath();
    for (auto _ : state) {
        veved2d::MeshDatas meshes;
        veved2d::MaterialDatas materials;
        veved2d::NodeDatas nodes;
        if (!veved2d::Bundle3D::loadObjModel(meshes, materials, nodes, path)) {
            state.SkipWithError("the object was not imported");
            break;
        }
        benchmark::DoNotOptimize(meshes.meshes.data());
    }
}
BENCHMARK(BM_ObjectImport)->Unit(benchmark::kMicrosecond);

void BM_ObjectLoaderAlone(benchmark::State& state)
{
    const std::string& path = objectPath();
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        // The folder argument is where m.mtl is looked for. The last two flags ask for
        // triangulated faces and for no default vertex colours.
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), benchDir().path().c_str(), true,
                         false);
        benchmark::DoNotOptimize(shapes.data());
    }
}
BENCHMARK(BM_ObjectLoaderAlone)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
