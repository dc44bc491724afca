// Particle and material scripts: the first byte picks ".pu" (even) or
// ".material" (odd) and the rest becomes that file in the scratch directory.
// It is compiled (and its materials loaded), every top-level node cloned,
// and the tree walked with getValue and getVariable; objects named like a
// dynamic attribute go through its translator and are evaluated. The
// compiler, the translate manager and the material cache are torn down
// after each input, so every input is read afresh.
//
// A selector of 2 modulo 4 builds a particle system from the ".pu" instead,
// in a hidden window opened once: the system is started in a scene with a
// perspective camera and runs 20 updates, each drawn through the renderer.
// The selector's other bits choose the frame lengths, from 1/60 s to 1e30 s
// and the broken ones (negative, NaN, infinite). After the first update each technique gets a few particles
// written straight into its pool, placed by the input's bytes, and an
// emitter of rate 0 so that it updates them.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/math/Mat4.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/nodes/Sprite3DCache.h"
#include "engine/scene3d/particles/script/PUDynamicAttributeTranslator.h"
#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUTranslateManager.h"
#include "engine/scene3d/particles/system/PUDynamicAttribute.h"
#include "engine/scene3d/particles/system/PUMaterialCache.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

using namespace veved2d;

namespace {

void walk(PUScriptCompiler* compiler, const PUAbstractNodeList& nodes, const PUAbstractNode* parent)
{
    for (PUAbstractNode* node : nodes) {
        FUZZ_CHECK(node->parent == parent);
        fuzzsupport::touch(node->getValue().data(), node->getValue().size());
        if (node->type == PUAbstractNodeType::Object) {
            auto* obj = static_cast<PUObjectAbstractNode*>(node);
            FUZZ_CHECK(!obj->getVariable(obj->name).first);
            if (obj->name.compare(0, 4, "dyn_") == 0) {
                void* before = obj->context;
                PUDynamicAttributeTranslator translator;
                translator.translate(compiler, obj);
                auto* attribute = static_cast<PUDynamicAttribute*>(obj->context);
                for (float x : {-1.0f, 0.0f, 0.3f, 1.0f, 5.0f})
                    attribute->getValue(x);
                attribute->release();
                obj->context = before;
            }
            walk(compiler, obj->values, obj);
            walk(compiler, obj->children, obj);
        } else if (node->type == PUAbstractNodeType::Property) {
            walk(compiler, static_cast<PUPropertyAbstractNode*>(node)->values, node);
        }
    }
}

// Emits nothing: the technique then updates the particles written into
// its pool (a technique without emitters leaves them alone).
class IdleEmitter : public PUEmitter {
public:
    static IdleEmitter* create()
    {
        auto* emitter = new IdleEmitter();
        auto* rate = new PUDynamicAttributeFixed();
        rate->setValue(0.0f);
        emitter->setDynEmissionRate(rate);
        emitter->autorelease();
        return emitter;
    }
    PUEmitter* clone() override
    {
        IdleEmitter* copy = create();
        copyAttributesTo(copy);
        return copy;
    }
};

// The scene the systems run in; null without a window.
Scene* systemScene()
{
    static Scene* scene = [] () -> Scene* {
        Director* director = Director::getInstance();
        GLViewImpl* view = GLViewImpl::createWithRect("fuzz-pu-scripts", Rect(0, 0, 32, 32));
        if (!view) {
            std::fprintf(stderr, "fuzz_pu_scripts: no GL window (run under xvfb-run)\n");
            return nullptr;
        }
        director->setOpenGLView(view);
        Scene* made = Scene::create();
        made->retain();
        Camera* camera = Camera::createPerspective(60.0f, 1.0f, 1.0f, 1000.0f);
        camera->setCameraFlag(2);
        camera->setPosition3D(Vec3(0, 0, 100));
        camera->lookAt(Vec3(0, 0, 0));
        made->addChild(camera);
        // Cameras join a scene as it enters: the scene runs.
        director->runWithScene(made);
        director->mainLoop();
        return made;
    }();
    return scene;
}

void updateAll(PUParticleSystem3D* system, float delta)
{
    system->update(delta);
    for (Node* child : system->getChildren())
        if (auto* technique = dynamic_cast<PUParticleSystem3D*>(child))
            updateAll(technique, delta);
}

void addParticles(PUParticleSystem3D* system, const uint8_t* data, size_t size, size_t& at)
{
    system->addEmitter(IdleEmitter::create());
    for (int k = 0; k < 8 && size > 0; ++k) {
        auto* particle = static_cast<PUParticle3D*>(system->getParticlePool().createData());
        if (!particle)
            break;
        auto next = [&] { return static_cast<float>(data[at++ % size]) - 128.0f; };
        particle->position = Vec3(next(), next(), next());
        particle->direction = Vec3(next(), next(), 0.0f);
        particle->width = particle->height = particle->depth = next() / 8.0f;
        particle->zRotation = next() / 16.0f;
        particle->textureCoordsCurrent = static_cast<uint16_t>(data[at++ % size]);
        particle->color = Vec4(1.0f, next() / 128.0f, 0.5f, 1.0f);
        if (auto* listener = dynamic_cast<PUListener*>(system->getRender()))
            listener->particleEmitted(system, particle);
    }
    for (Node* child : system->getChildren())
        if (auto* technique = dynamic_cast<PUParticleSystem3D*>(child))
            addParticles(technique, data, size, at);
}

// The length of frame i in the schedule the selector picks.
float frameLength(uint8_t selector, int i)
{
    static const float kLengths[] = {1.0f / 60.0f, 1.0f / 60.0f, 0.1f, 2.0f, 1e6f, 1e30f, -1.0f,
                                     std::numeric_limits<float>::quiet_NaN()};
    const unsigned schedule = selector >> 2;
    if (schedule == 0)
        return 1.0f / 60.0f;
    return kLengths[(schedule * static_cast<unsigned>(i + 1) + static_cast<unsigned>(i) * (schedule >> 3)) % 8];
}

void runSystem(const std::string& path, const uint8_t* data, size_t size, uint8_t selector)
{
    Scene* scene = systemScene();
    if (!scene)
        return;
    if (PUParticleSystem3D* system = PUParticleSystem3D::create(path)) {
        system->setCameraMask(2);
        scene->addChild(system);
        system->startParticleSystem();
        Renderer* renderer = Director::getInstance()->getRenderer();
        for (int i = 0; i < 20; ++i) {
            updateAll(system, frameLength(selector, i));
            if (i == 0) {
                size_t at = 0;
                addParticles(system, data, size, at);
            }
            scene->render(renderer, Mat4::IDENTITY, nullptr);
        }
        system->stopParticleSystem();
        system->removeFromParent();
    }
    Sprite3DCache::destroyInstance();
    Director::getInstance()->getTextureCache()->removeAllTextures();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    const bool material = selector & 1;
    const std::string path = fuzzsupport::writeScratch(material ? "input.material" : "input.pu", data, size);

    static AutoreleasePool pool;
    if (!material && (selector & 2)) {
        runSystem(path, data, size, selector);
        PUMaterialCache::destroyInstance();
        PUTranslateManager::destroyInstance();
        PUScriptCompiler::destroyInstance();
        pool.clear();
        return 0;
    }
    PUScriptCompiler* compiler = PUScriptCompiler::Instance();
    bool first = false;
    const PUAbstractNodeList* nodes = compiler->compile(path, first);
    FUZZ_CHECK(first);
    if (material)
        FUZZ_CHECK(PUMaterialCache::Instance()->loadMaterials(path) == (nodes != nullptr));
    if (nodes) {
        FUZZ_CHECK(!nodes->empty());
        for (const PUAbstractNode* node : *nodes) {
            std::unique_ptr<PUAbstractNode> copy(node->clone());
            FUZZ_CHECK(copy->parent == nullptr && copy->getValue() == node->getValue());
        }
        walk(compiler, *nodes, nullptr);
        PUTranslateManager::Instance()->translateSystemNodes(nullptr, nodes);
    }

    PUMaterialCache::destroyInstance();
    PUTranslateManager::destroyInstance();
    PUScriptCompiler::destroyInstance();
    pool.clear();
    return 0;
}
