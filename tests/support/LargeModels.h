#pragma once

// Models of many parts, for tests and benchmarks that compare build times
// of two sizes: object files of many one-triangle objects, binary models of
// many nodes, and skins of many bones with a curve per bone.

#include "support/C3bWriter.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace largemodels {

// The seconds fn takes, the least of `runs` runs (load on the machine only
// adds).
template <class Fn>
double leastSeconds(Fn fn, int runs = 2)
{
    double least = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        least = seconds < least ? seconds : least;
    }
    return least;
}

// An object file of `objects` one-triangle objects "o0", "o1", ...; with
// materials, object i uses material "m<i>" of "<library>".
inline std::string objects(int objects, const std::string& library = std::string())
{
    std::string text = library.empty() ? std::string() : "mtllib " + library + "\n";
    for (int i = 0; i < objects; ++i) {
        const std::string x = std::to_string(i % 100), y = std::to_string(i / 100);
        text += "o o" + std::to_string(i) + "\nv " + x + " " + y + " 0\nv " + x + ".5 " + y + " 0\nv " + x + " " + y
                + ".5 0\n";
        if (!library.empty())
            text += "usemtl m" + std::to_string(i) + "\n";
        const std::string k = std::to_string(3 * i + 1);
        text += "f " + k + " " + std::to_string(3 * i + 2) + " " + std::to_string(3 * i + 3) + "\n";
    }
    return text;
}

// The library of objects(): material "m<i>" in a colour of its own.
inline std::string objectMaterials(int objects)
{
    std::string text;
    for (int i = 0; i < objects; ++i)
        text += "newmtl m" + std::to_string(i) + "\nKd " + std::to_string((i % 10) / 10.0) + " 0.5 0.5\n";
    return text;
}

// A binary model of `nodes` root nodes "n<i>", node i drawing sub-mesh
// "p<i>" of one mesh with material "m<i>".
inline std::string nodes(int nodes)
{
    namespace w = c3bwriter;
    const std::vector<w::Attribute> attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}};
    const std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<w::Part> parts;
    std::vector<w::Material> materials;
    std::vector<w::Node> list;
    for (int i = 0; i < nodes; ++i) {
        const std::string n = std::to_string(i);
        parts.push_back({"p" + n, {0, 1, 2}, {0, 0, 0, 1, 1, 0}});
        materials.push_back({"m" + n, {}});
        list.push_back({"n" + n, false, {}, {{"p" + n, "m" + n, {}}}, {}});
    }
    w::File f;
    f.minor = 7;
    f.add("meshes", w::kMeshes, w::meshList({{attributes, vertices, parts}}, true));
    f.add("materials", w::kMaterials, w::materials(materials));
    f.add("nodes", w::kNodes, w::nodes(list));
    return f.bytes();
}

// A binary model whose skeleton has `bones` bones, "b0" the root of all
// others, one quad skinned to every bone, and an animation "all" with a
// curve for each bone.
inline std::string bones(int bones)
{
    namespace w = c3bwriter;
    const std::vector<w::Attribute> attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"},
                                                  {4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_WEIGHT"},
                                                  {4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_INDEX"}};
    std::vector<float> vertices;
    const float corners[4][2] = {{-10, -10}, {10, -10}, {-10, 10}, {10, 10}};
    for (const auto& c : corners)
        vertices.insert(vertices.end(), {c[0], c[1], 0, 1, 0, 0, 0, 0, 0, 0, 0});
    w::Node skeleton{"b0", true, {}, {}, {}};
    w::NodePart part{"quad", "m", {}};
    std::vector<w::Animation> animations = {{"all", 1.0f, {}}};
    std::vector<w::Channel>& channels = animations[0].channels;
    channels.reserve(static_cast<size_t>(bones));
    for (int b = 0; b < bones; ++b) {
        const std::string name = "b" + std::to_string(b);
        if (b > 0)
            skeleton.children.push_back({name, false, {}, {}, {}});
        part.bones.push_back({name, {}});
        channels.push_back({name, {}});
        std::vector<w::Key>& keys = channels.back().keys;
        keys.resize(2, w::Key{0.0f, 4});
        keys[1].time = 1.0f;
        keys[1].translation = {0, 1, 0};
    }
    w::File f;
    f.minor = 7;
    f.add("meshes", w::kMeshes, w::meshList({{attributes, vertices, {{"quad", {0, 1, 2, 2, 1, 3}, {-10, -10, 0, 10, 10, 0}}}}}, true));
    f.add("materials", w::kMaterials, w::materials({{"m", {}}}));
    std::vector<w::Node> list(2);
    list[0] = std::move(skeleton);
    list[1] = {"body", false, {}, {}, {}};
    list[1].parts.push_back(std::move(part));
    f.add("nodes", w::kNodes, w::nodes(list));
    f.add("all", w::kAnimations, w::animations(animations, 0, 7));
    return f.bytes();
}

// A text model in the "1.2" layout whose skin lists `bones` bones, half of
// them skin bones and half only in the hierarchy under the root "b0".
inline std::string textSkin(int bones)
{
    std::string list;
    std::string children;
    const std::string identity = "[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]";
    for (int b = 0; b < bones; ++b) {
        const std::string name = "\"b" + std::to_string(b) + "\"";
        if (b % 2 == 0)
            list += std::string(list.empty() ? "" : ",") + "{\"node\": " + name + ", \"bindshape\": " + identity + "}";
        if (b > 0)
            children += std::string(children.empty() ? "" : ",") + "{\"id\": " + name + ", \"tansform\": " + identity
                        + "}";
    }
    return "{\"version\": \"1.2\", \"skin\": [{\"bones\": [" + list + "]}, {\"id\": \"b0\", \"tansform\": " + identity
           + ", \"children\": [" + children + "]}]}";
}

} // namespace largemodels
