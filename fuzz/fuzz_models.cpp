// 3D model files: the selector byte picks the form (0 ".c3b", 1 ".c3t",
// 2 ".obj", by its value modulo 3) and the rest is the file, written into
// the scratch directory, where "m.mtl" waits for the object files' libraries.
// The model is loaded and every read operation runs, then the triangle list.
// With the selector modulo 8: 3 to 5 build a 3D sprite from the file
// instead, in a window opened once, and visit and render it with and
// without lights; 6 and 7 read the first animation of a ".c3b" or ".c3t"
// file into an Animation3D and sample every curve in each kind.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/math/Mat4.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene3d/skeleton/Animation3D.h"
#include "engine/scene3d/bundle/Bundle3D.h"
#include "engine/scene3d/nodes/Mesh.h"
#include "engine/scene3d/nodes/Sprite3D.h"
#include "engine/scene3d/nodes/Sprite3DCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

using namespace veved2d;

namespace {

void checkMeshes(const MeshDatas& meshes)
{
    unsigned sum = 0;
    for (const MeshData* mesh : meshes.meshes) {
        FUZZ_CHECK(mesh->subMeshBoxes.size() == mesh->subMeshIndices.size());
        sum += fuzzsupport::touch(mesh->vertices.data(), mesh->vertices.size() * sizeof(float));
        for (const auto& indices : mesh->subMeshIndices)
            sum += fuzzsupport::touch(indices.data(), indices.size() * sizeof(unsigned short));
    }
    (void)sum;
}

size_t countNodes(const NodeData* node)
{
    size_t count = 1;
    for (const NodeData* child : node->children)
        count += countNodes(child);
    return count;
}

bool openWindow()
{
    veved2d::GLViewImpl* view = veved2d::GLViewImpl::createWithRect("fuzz-models", veved2d::Rect(0, 0, 32, 32));
    if (!view) {
        std::fprintf(stderr, "fuzz_models: no GL window (run under xvfb-run)\n");
        return false;
    }
    veved2d::Director::getInstance()->setOpenGLView(view);
    return true;
}

// The sprite's parts agree with each other; it draws without breaking.
void buildSprite(const std::string& path)
{
    static const bool ready = openWindow();
    if (!ready)
        return;
    // The path is the same for every input: no cached model may answer.
    Sprite3DCache::getInstance()->removeAllSprite3DData();
    if (Sprite3D* sprite = Sprite3D::create(path)) {
        for (Mesh* mesh : sprite->getMeshes()) {
            FUZZ_CHECK(mesh->getMeshIndexData() != nullptr);
            FUZZ_CHECK(mesh->getIndexCount() > 0);
        }
        sprite->getAABBRecursively();
        Renderer* renderer = Director::getInstance()->getRenderer();
        for (bool light : {false, true}) {
            sprite->genMaterial(light);
            sprite->visit(renderer, Mat4::IDENTITY, 0);
            renderer->render();
        }
    }
    Sprite3DCache::getInstance()->removeAllSprite3DData();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

template <int N>
void sampleCurve(const AnimationCurve<N>* curve)
{
    if (!curve)
        return;
    const float times[] = {-0.5f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, std::numeric_limits<float>::quiet_NaN()};
    float out[4];
    for (float time : times) {
        for (int kind = 0; kind < 4; ++kind)
            curve->evaluate(time, out, static_cast<CurveInterpolation>(kind));
        const int i = curve->findKeyInterval(time);
        FUZZ_CHECK(i >= -1 && i < curve->getCount() - 1);
    }
}

void sampleAnimation(const std::string& path)
{
    Bundle3D* bundle = Bundle3D::createBundle();
    Animation3DData data;
    if (bundle->load(path) && bundle->loadAnimationData("", &data)) {
        auto* animation = new Animation3D();
        FUZZ_CHECK(animation->init(data));
        for (const auto& entry : animation->getBoneCurves()) {
            sampleCurve(entry.second->translateCurve);
            sampleCurve(entry.second->rotCurve);
            sampleCurve(entry.second->scaleCurve);
        }
        animation->release();
    }
    Bundle3D::destroyBundle(bundle);
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        const std::string library = "newmtl a\nKd 1 0 0\nmap_Kd a.png\nnewmtl b\n";
        fuzzsupport::writeScratch("m.mtl", reinterpret_cast<const uint8_t*>(library.data()), library.size());
    }
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    static const char* const kNames[] = {"fuzz.c3b", "fuzz.c3t", "fuzz.obj"};
    selector %= 8;
    if (selector >= 6) {
        sampleAnimation(fuzzsupport::writeScratch(kNames[selector % 2], data, size));
        return 0;
    }
    const std::string path = fuzzsupport::writeScratch(kNames[selector % 3], data, size);
    if (selector >= 3) {
        buildSprite(path);
        return 0;
    }

    if (selector % 3 == 2) {
        MeshDatas meshes;
        MaterialDatas materials;
        NodeDatas nodes;
        if (Bundle3D::loadObjModel(meshes, materials, nodes, path)) {
            checkMeshes(meshes);
            FUZZ_CHECK(meshes.meshes.size() == nodes.nodes.size());
        }
    } else {
        Bundle3D* bundle = Bundle3D::createBundle();
        if (bundle->load(path)) {
            MeshDatas meshes;
            MaterialDatas materials;
            NodeDatas nodes;
            SkinData skin;
            Animation3DData animation;
            if (bundle->loadMeshes(meshes))
                checkMeshes(meshes);
            bundle->loadMaterials(materials);
            FUZZ_CHECK(bundle->loadNodes(nodes));
            size_t count = 0;
            for (const NodeData* node : nodes.skeleton)
                count += countNodes(node);
            for (const NodeData* node : nodes.nodes)
                count += countNodes(node);
            (void)count;
            if (bundle->loadSkinData("", &skin))
                FUZZ_CHECK(skin.rootBoneIndex >= 0);
            bundle->loadAnimationData("", &animation);
            bundle->loadAnimationData("walk", &animation);
        }
        Bundle3D::destroyBundle(bundle);
    }
    const std::vector<Vec3> triangles = Bundle3D::getTrianglesList(path);
    FUZZ_CHECK(triangles.size() % 3 == 0);
    return 0;
}
