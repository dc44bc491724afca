#pragma once

// 3D sprites over model files written into a fresh resource root: a GL
// window with a running scene, quads in the binary, text and Wavefront
// formats, and small PNGs. The process-wide model and material caches are
// emptied after each case.

#include "engine/platform/ImageTestSupport.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/nodes/Sprite3D.h"
#include "engine/scene3d/nodes/Sprite3DCache.h"
#include "engine/scene3d/nodes/Sprite3DMaterial.h"
#include "support/C3bWriter.h"
#include "support/GLTestFixture.h"
#include "support/TempResourceRoot.h"

#include <string>
#include <vector>

namespace modeltest {

namespace w = c3bwriter;

// What a quad model carries.
struct QuadOptions {
    bool normals = false;
    bool texCoords = false;
    // Blend weights and indices, all on skin bone 0 ("root").
    bool skinned = false;
    float half = 30.0f;
    std::string diffuse;      // texture file; none when empty
    std::string normalMap;    // texture file; none when empty
    bool transparency = false;
    std::string materialId = "m";
};

inline std::vector<w::Attribute> quadAttributes(const QuadOptions& o)
{
    std::vector<w::Attribute> a = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"}};
    if (o.normals)
        a.push_back({3, "GL_FLOAT", "VERTEX_ATTRIB_NORMAL"});
    if (o.texCoords)
        a.push_back({2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD"});
    if (o.skinned) {
        a.push_back({4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_WEIGHT"});
        a.push_back({4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_INDEX"});
    }
    return a;
}

// Corners bottom left, bottom right, top left, top right, counter-clockwise
// seen from +z.
inline std::vector<float> quadVertices(const QuadOptions& o)
{
    std::vector<float> v;
    const float h = o.half;
    const float corners[4][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        v.insert(v.end(), {corners[i][0], corners[i][1], 0});
        if (o.normals)
            v.insert(v.end(), {0, 0, 1});
        if (o.texCoords)
            v.insert(v.end(), {uv[i][0], uv[i][1]});
        if (o.skinned)
            v.insert(v.end(), {1, 0, 0, 0, 0, 0, 0, 0});
    }
    return v;
}

inline const std::vector<uint16_t>& quadIndices()
{
    static const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3};
    return indices;
}

inline std::vector<float> quadBox(const QuadOptions& o)
{
    return {-o.half, -o.half, 0, o.half, o.half, 0};
}

inline w::Material quadMaterial(const QuadOptions& o)
{
    w::Material m{o.materialId, {}};
    if (!o.diffuse.empty())
        m.textures.push_back({"d", o.diffuse, "DIFFUSE", "CLAMP", "CLAMP"});
    if (!o.normalMap.empty())
        m.textures.push_back({"n", o.normalMap, "NORMAL", "REPEAT", "REPEAT"});
    if (o.transparency)
        m.textures.push_back({"t", o.diffuse, "TRANSPARENCY", "CLAMP", "CLAMP"});
    return m;
}

// One quad mesh with part "quad", one material and the given nodes.
inline std::string quadFile(const QuadOptions& o, const std::vector<w::Node>& nodes)
{
    w::File f;
    f.minor = 7;
    f.add("meshes", w::kMeshes,
          w::meshList({{quadAttributes(o), quadVertices(o), {{"quad", quadIndices(), quadBox(o)}}}}, true));
    f.add("materials", w::kMaterials, w::materials({quadMaterial(o)}));
    f.add("nodes", w::kNodes, w::nodes(nodes));
    return f.bytes();
}

// A single root node drawing the quad; with skinned, a skeleton root bone
// "root" deforms it.
inline std::string quadModel(const QuadOptions& o = {})
{
    std::vector<w::Node> nodes;
    if (o.skinned) {
        nodes.push_back({"root", true, {}, {}, {}});
        nodes.push_back({"body", false, {}, {{"quad", o.materialId, {{"root", {}}}}}, {}});
        // One drawable root besides the skeleton.
        return quadFile(o, nodes);
    }
    nodes.push_back({"body", false, {}, {{"quad", o.materialId, {}}}, {}});
    return quadFile(o, nodes);
}

inline std::string rgbaPNG(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    imagetest::Bytes rgba;
    for (int i = 0; i < w * h; ++i)
        rgba.insert(rgba.end(), {r, g, b, a});
    const imagetest::Bytes png = imagetest::encodeRGBAPNG(w, h, rgba);
    return std::string(png.begin(), png.end());
}

class ModelGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
    }

    void TearDown() override
    {
        veved2d::Sprite3DCache::destroyInstance();
        veved2d::Sprite3DMaterial::releaseBuiltInMaterial();
        veved2d::Sprite3DMaterial::releaseCachedMaterial();
        GLTestFixture::TearDown();
    }

    // The path relative to the resource root.
    std::string write(const std::string& name, const std::string& bytes)
    {
        root.tmp.write(name, bytes);
        return name;
    }

    // A sprite of the file at the centre of the view, in the scene.
    veved2d::Sprite3D* place(const std::string& path)
    {
        veved2d::Sprite3D* sprite = veved2d::Sprite3D::create(path);
        if (sprite) {
            sprite->setPosition3D(veved2d::Vec3(kWidth / 2.0f, kHeight / 2.0f, 0));
            scene->addChild(sprite);
        }
        return sprite;
    }

    veved2d::Color4B centre() const { return pixel(kWidth / 2, kHeight / 2); }

    testsupport::TempResourceRoot root;
    veved2d::Scene* scene = nullptr;
};

} // namespace modeltest
