// Frame time of the 3D particle renders: 10,000 live particles of a PU
// technique drawn through the billboard render (to compare with
// BM_ParticleFrame of ParticleBench, 10,000 live particles of the 2D quad
// system), and 500 particles through the ribbon-trail render against the
// same 500 through the billboard render. The particles are written straight
// into the technique's pool and move along their directions (an emitter of
// rate 0 keeps the technique updating them). Needs a GL
// window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/Director.h"
#include "engine/base/math/Mat4.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/particles/renders/PURender.h"
#include "engine/scene3d/particles/renders/PURibbonTrailRender.h"
#include "engine/scene3d/particles/system/PUDynamicAttribute.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using veved2d::Vec3;

constexpr float kDt = 1.0f / 60.0f;

struct Window {
    veved2d::Director* director = nullptr;
    veved2d::GLView* view = nullptr;
    veved2d::Scene* scene = nullptr;
};

Window* window()
{
    static Window* made = [] {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-bench", veved2d::Rect(0, 0, 960, 640));
        if (!view)
            return static_cast<Window*>(nullptr);
        auto* w = new Window();
        w->view = view;
        w->director = veved2d::Director::getInstance();
        w->director->setOpenGLView(view);
        w->director->mainLoop();
        w->scene = veved2d::Scene::create();
        w->scene->retain();
        auto* camera = veved2d::Camera::createPerspective(60.0f, 960.0f / 640.0f, 1.0f, 2000.0f);
        camera->setCameraFlag(2);
        camera->setPosition3D(Vec3(0, 0, 400));
        camera->lookAt(Vec3(0, 0, 0));
        w->scene->addChild(camera);
        // Cameras join a scene as it enters: the scene runs.
        w->director->runWithScene(w->scene);
        w->director->mainLoop();
        return w;
    }();
    return made;
}

// Emits nothing: the technique then updates the particles written into
// its pool (a technique without emitters leaves them alone).
class IdleEmitter : public veved2d::PUEmitter {
public:
    static IdleEmitter* create()
    {
        auto* emitter = new IdleEmitter();
        auto* rate = new veved2d::PUDynamicAttributeFixed();
        rate->setValue(0.0f);
        emitter->setDynEmissionRate(rate);
        emitter->autorelease();
        return emitter;
    }
    veved2d::PUEmitter* clone() override
    {
        IdleEmitter* copy = create();
        copyAttributesTo(copy);
        return copy;
    }
};

// A running technique in the scene with n live particles spread over a
// disc, moving outwards, drawn with the render.
veved2d::PUParticleSystem3D* technique(Window* w, veved2d::PURender* render, int n)
{
    auto* system = veved2d::PUParticleSystem3D::create();
    system->retain();
    system->setParticleQuota(static_cast<unsigned int>(n));
    system->setRender(render);
    system->setCameraMask(2);
    system->addEmitter(IdleEmitter::create());
    w->scene->addChild(system);
    system->startParticleSystem();
    system->update(kDt); // prepares the render and the pools
    for (int i = 0; i < n; ++i) {
        auto* p = static_cast<veved2d::PUParticle3D*>(system->getParticlePool().createData());
        if (!p)
            break;
        const float a = float(i) * 2.39996f;
        const float r = 300.0f * std::sqrt(float(i) / float(n));
        p->position = Vec3(r * std::cos(a), r * std::sin(a), 0.0f);
        p->direction = Vec3(std::cos(a) * 20.0f, std::sin(a) * 20.0f, 0.0f);
        p->width = p->height = 6.0f;
        p->timeToLive = p->totalTimeToLive = 1e9f;
        p->color = veved2d::Vec4(1.0f, 0.5f, 0.2f, 1.0f);
    }
    return system;
}

// The render is made once the window (and its GL context) is there.
template <class MakeRender>
void run(benchmark::State& state, MakeRender makeRender)
{
    Window* w = window();
    if (!w) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::PURender* render = makeRender();
    veved2d::PUParticleSystem3D* system = technique(w, render, static_cast<int>(state.range(0)));
    veved2d::Renderer* renderer = w->director->getRenderer();
    for (auto _ : state) {
        system->update(kDt);
        w->scene->render(renderer, veved2d::Mat4::IDENTITY, nullptr);
        w->view->swapBuffers();
        glFinish();
    }
    state.counters["live"] = system->getAliveParticleCount();
    if (auto* trail = dynamic_cast<veved2d::PURibbonTrailRender*>(render))
        state.counters["trails"] = trail->getTrail() ? double(trail->getTrail()->getNodeList().size()) : 0.0;
    system->stopParticleSystem();
    system->removeFromParent();
    system->release();
}

void BM_PUBillboardFrame(benchmark::State& state)
{
    run(state, [] { return veved2d::PUParticle3DQuadRender::create(); });
}
BENCHMARK(BM_PUBillboardFrame)->Arg(10000)->Arg(500)->ArgName("n")->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PURibbonTrailFrame(benchmark::State& state)
{
    run(state, [] {
        auto* render = veved2d::PURibbonTrailRender::create();
        render->setTrailLength(60.0f);
        return render;
    });
}
BENCHMARK(BM_PURibbonTrailFrame)->Arg(500)->ArgName("n")->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
