// The particle update (emission, simulation and quad writing through
// ParticleSystemQuad::update) for N live particles in gravity and radius
// mode, against a plain loop over N-element arrays doing the same
// per-particle arithmetic; the frame loop of a 3D particle technique
// (PUParticleSystem3D::forceUpdate) with N live particles against the
// gravity-mode update; and the frame time of 10,000 live particles in a
// 960 x 640 window against the same 10,000 quads drawn from a plain array
// through quad commands. Needs a GL window (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/Director.h"
#include "engine/base/math/Mat4.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/commands/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using veved2d::ParticleSystem;
using veved2d::ParticleSystemQuad;

// One step length for warm-up and timing alike, so 120 steps make two simulated seconds.
constexpr float kDt = 1.0f / 60.0f;

// Plain pointers shared by the benchmarks that draw or need the texture. The one instance is kept
// for the whole process.
struct Window {
    veved2d::Director* director = nullptr;
    veved2d::GLView* view = nullptr;
    veved2d::Texture2D* texture = nullptr;
};

// Creates the window on the first call and returns the same pointer afterwards. A failed creation
// is remembered as null and not tried again. Callers must test for null before steadySystem, which
// reads the texture through the result without a check.
Window* window()
{
    static Window* made = [] {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-bench", veved2d::Rect(0, 0, 960, 640));
        if (!view)
            return static_cast<Window*>(nullptr);
        auto* w = new Window();
        w->view = view;
        w->director = veved2d::Director::getInstance();
        // The view comes before the texture because uploading pixels needs a current GL context.
        w->director->setOpenGLView(view);
        w->director->mainLoop();
        // 32 x 32 pixels of 4 bytes are 4096 bytes, all 255: opaque white, which leaves the
        // particle colours unchanged when multiplied.
        std::vector<unsigned char> white(32 * 32 * 4, 255);
        w->texture = new veved2d::Texture2D();
        w->texture->initWithData(white.data(), static_cast<ssize_t>(white.size()),
                                 veved2d::Texture2D::PixelFormat::RGBA8888, 32, 32, veved2d::Size(32, 32));
        return w;
    }();
    return made;
}

// A system of n particles with a life of 1 s emitting n per second, run for
// two seconds so that emission and retirement are in a steady state.
ParticleSystemQuad* steadySystem(int n, ParticleSystem::Mode mode)
{
    // Reseeding makes whatever draws from rand start from the same sequence for each benchmark.
    std::srand(1);
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(n);
    // The caller owns this reference and must end it with release().
    system->retain();
    system->setTexture(window()->texture);
    system->setEmitterMode(mode);
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    // The life and the rate together set the population: 1000 particles a second living about 1 s
    // keep roughly 1000 alive, near the total the system was created with.
    system->setLife(1.0f);
    system->setLifeVar(0.2f);
    system->setEmissionRate(static_cast<float>(n));
    system->setPosition(480, 320);
    system->setPosVar(veved2d::Vec2(100, 100));
    system->setAngleVar(180);
    system->setSpeed(100);
    system->setSpeedVar(20);
    system->setGravity(veved2d::Vec2(0, -50));
    system->setRadialAccel(-20);
    system->setTangentialAccel(10);
    // The radius values are set even in gravity mode, as the gravity values above are in radius
    // mode, so one setup serves both.
    system->setStartRadius(200);
    system->setEndRadius(20);
    system->setRotatePerSecond(90);
    system->setStartSize(8);
    system->setEndSize(2);
    system->setStartSpinVar(90);
    system->setEndSpinVar(90);
    system->setStartColor(veved2d::Color4F(1, 0.5f, 0.2f, 1));
    system->setEndColor(veved2d::Color4F(0.2f, 0.2f, 1, 0));
    // Two seconds exceed the longest life of about 1.2 s, so the first particles have already been
    // retired and replaced when the timing starts.
    for (int i = 0; i < 120; ++i)
        system->update(kDt);
    return system;
}

void BM_ParticleUpdate(benchmark::State& state)
{
    // This test must come first, since steadySystem uses the window's texture.
    if (!window()) {
        state.SkipWithError("no GL window");
        return;
    }
    const auto n = static_cast<int>(state.range(0));
    // The second argument is the mode as a number, reported under the name "radius": 0 for
    // gravity, 1 for radius.
    const auto mode = static_cast<ParticleSystem::Mode>(state.range(1));
    ParticleSystemQuad* system = steadySystem(n, mode);
    for (auto _ : state)
        system->update(kDt);
    state.counters["live"] = system->getParticleCount();
    // The count after the loop stands for every iteration, which holds only because the population
    // is already steady.
    state.SetItemsProcessed(state.iterations() * system->getParticleCount());
    system->release();
}
BENCHMARK(BM_ParticleUpdate)
    ->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1})
    ->ArgNames({"n", "radius"})->Unit(benchmark::kMicrosecond);

// Emits with the emitter base's defaults: a spread of 20 degrees, speed 100.
class BenchEmitter : public veved2d::PUEmitter {
public:
    // Copies the base attributes into a new emitter and leaves its only reference to the
    // autorelease pool, so a caller that keeps the copy must retain it.
    veved2d::PUEmitter* clone() override
    {
        auto* copy = new BenchEmitter();
        copyAttributesTo(copy);
        copy->autorelease();
        return copy;
    }
};

// A technique of n particles living 1 s, emitting n per second, no
// affectors, run for two seconds to its steady state.
veved2d::PUParticleSystem3D* steadyTechnique(int n)
{
    std::srand(1);
    auto* root = veved2d::PUParticleSystem3D::create();
    // Only the root is retained for the caller. The technique lives as its child, so releasing the
    // root is enough to let both go.
    root->retain();
    auto* technique = veved2d::PUParticleSystem3D::create();
    // The quota equals the emission rate times the 1 s life, so the technique has room for its
    // steady population and no more.
    technique->setParticleQuota(static_cast<unsigned int>(n));
    auto* emitter = new BenchEmitter();
    auto* rate = new veved2d::PUDynamicAttributeFixed();
    rate->setValue(static_cast<float>(n));
    emitter->setDynEmissionRate(rate);
    auto* life = new veved2d::PUDynamicAttributeFixed();
    life->setValue(1.0f);
    emitter->setDynTotalTimeToLive(life);
    technique->addEmitter(emitter);
    // Gives up the reference from new once the technique holds the emitter.
    emitter->release();
    root->addChild(technique);
    // The start goes through the root after the technique is attached, while the steps below call
    // the technique directly, so only its own work is measured.
    root->startParticleSystem();
    for (int i = 0; i < 120; ++i)
        technique->forceUpdate(kDt);
    return root;
}

void BM_PUTechniqueForceUpdate(benchmark::State& state)
{
    veved2d::PUParticleSystem3D* root = steadyTechnique(static_cast<int>(state.range(0)));
    // steadyTechnique adds exactly one child and it is the technique, which makes both the index
    // and the cast valid.
    auto* technique = static_cast<veved2d::PUParticleSystem3D*>(root->getChildren().at(0));
    for (auto _ : state)
        technique->forceUpdate(kDt);
    state.counters["live"] = technique->getAliveParticleCount();
    state.SetItemsProcessed(state.iterations() * technique->getAliveParticleCount());
    // Balances the start in steadyTechnique; the release then balances its retain.
    root->stopParticleSystem();
    root->release();
}
BENCHMARK(BM_PUTechniqueForceUpdate)->Arg(1000)->Arg(10000)->ArgName("n")->Unit(benchmark::kMicrosecond);

// The same per-particle arithmetic over plain arrays: no emission, no
// retiring, nothing but the motion, colours, sizes and the quads.
struct PlainParticles {
    // Sizes every array to n, then fills it with values near those of steadySystem, so both loops
    // work on similar numbers.
    explicit PlainParticles(int n)
        : count(n), x(n), y(n), dirX(n), dirY(n), radial(n), tangential(n), angle(n), speed(n), radius(n),
          deltaRadius(n), r(n), g(n), b(n), a(n), dr(n), dg(n), db(n), da(n), size(n), deltaSize(n), rotation(n),
          deltaRotation(n), ttl(n), quads(n)
    {
        for (int i = 0; i < n; ++i) {
            // Positions are relative to the emitter: x cycles through -100 to 99 and y through -75
            // to 74. Particle 250, for example, starts at (-50, 25).
            x[i] = static_cast<float>(i % 200) - 100.0f;
            y[i] = static_cast<float>(i % 150) - 75.0f;
            dirX[i] = 30.0f;
            dirY[i] = 40.0f;
            radial[i] = -20.0f;
            tangential[i] = 10.0f;
            angle[i] = static_cast<float>(i) * 0.01f;
            speed[i] = 1.5f;
            radius[i] = 200.0f;
            // The change from the start radius of 200 to the end radius of 20 over a life of 1 s.
            // The size change below follows the same way: 2 - 8 = -6.
            deltaRadius[i] = -180.0f;
            r[i] = g[i] = b[i] = a[i] = 0.5f;
            dr[i] = dg[i] = db[i] = da[i] = -0.1f;
            size[i] = 8.0f;
            deltaSize[i] = -6.0f;
            rotation[i] = 0.0f;
            deltaRotation[i] = 10.0f;
            // Far beyond any run, as nothing here retires particles. A float this large does not
            // even change when 1/60 is subtracted, but the subtraction is still carried out.
            ttl[i] = 1e9f;
        }
    }

    // Advances all particles by dt in separate passes: life, motion, then colour, size and
    // rotation, and the quads last because they read the results of the others.
    void step(float dt, bool radiusMode)
    {
        for (int i = 0; i < count; ++i)
            ttl[i] -= dt;
        if (!radiusMode) {
            for (int i = 0; i < count; ++i) {
                // The unit vector from the emitter to the particle. It stays zero at the centre,
                // which avoids dividing by zero and leaves gravity as the only acceleration there.
                float ux = 0.0f, uy = 0.0f;
                const float length = std::sqrt(x[i] * x[i] + y[i] * y[i]);
                if (length > 0.0f) {
                    ux = x[i] / length;
                    uy = y[i] / length;
                }
                // The tangential direction is the radial one turned by 90 degrees, (-uy, ux), and
                // -50 is steadySystem's gravity. At (3, 4) the unit vector is (0.6, 0.8), so the
                // acceleration is (-12 - 8, -16 + 6 - 50) = (-20, -60).
                dirX[i] += (ux * radial[i] - uy * tangential[i]) * dt;
                dirY[i] += (uy * radial[i] + ux * tangential[i] - 50.0f) * dt;
                // The position uses the velocity just updated, so these lines must stay after the
                // two above.
                x[i] += dirX[i] * dt;
                y[i] += dirY[i] * dt;
            }
        } else {
            for (int i = 0; i < count; ++i) {
                angle[i] += speed[i] * dt;
                // The radius is not clamped: from 200 at -180 a second it passes zero after about
                // 67 steps and goes on negative, at the same cost per step.
                radius[i] += deltaRadius[i] * dt;
                x[i] = -std::cos(angle[i]) * radius[i];
                y[i] = -std::sin(angle[i]) * radius[i];
            }
        }
        for (int i = 0; i < count; ++i) {
            r[i] += dr[i] * dt;
            g[i] += dg[i] * dt;
            b[i] += db[i] * dt;
            a[i] += da[i] * dt;
            // The clamp takes effect after about 80 steps (8 / 6 s). From then on the quads have
            // no area but are still computed in full.
            size[i] = std::max(0.0f, size[i] + deltaSize[i] * dt);
            rotation[i] += deltaRotation[i] * dt;
        }
        // Clamps before converting, because casting a float outside the range of uint8_t is
        // undefined. The fraction is cut off: 0.5 gives 127.5 and then 127, while -0.1 gives 0 and
        // 1.2 gives 255.
        auto byte = [](float v) {
            const float s = v * 255.0f;
            return static_cast<uint8_t>(s > 0.0f ? (s >= 255.0f ? 255.0f : s) : 0.0f);
        };
        for (int i = 0; i < count; ++i) {
            // Adds steadySystem's emitter position (480, 320), and halves the size to get the
            // distance from the centre to each side.
            const float px = x[i] + 480.0f, py = y[i] + 320.0f, h = size[i] * 0.5f;
            // Degrees to radians, negated so that a positive rotation turns clockwise with y
            // pointing up.
            const float rad = -rotation[i] * 0.017453292f, c = std::cos(rad), s = std::sin(rad);
            veved2d::PosColorTexQuad& q = quads[i];
            // Each corner (±h, ±h) is turned by rad and moved to the centre. With no rotation and
            // a size of 8, the bottom left corner lies at (px - 4, py - 4).
            q.bl.vertices.x = -h * c + h * s + px;
            q.bl.vertices.y = -h * s - h * c + py;
            q.br.vertices.x = h * c + h * s + px;
            q.br.vertices.y = h * s - h * c + py;
            q.tr.vertices.x = h * c - h * s + px;
            q.tr.vertices.y = h * s + h * c + py;
            q.tl.vertices.x = -h * c - h * s + px;
            q.tl.vertices.y = -h * s + h * c + py;
            const veved2d::Color4B colour(byte(r[i]), byte(g[i]), byte(b[i]), byte(a[i]));
            // Only x, y and the colours are written; depth and texture coordinates keep their
            // initial values.
            q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = colour;
        }
    }

    int count;
    // One array per attribute, where index i means the same particle in all of them and in quads.
    // The lengths must stay equal to count, as step does no bounds checks.
    std::vector<float> x, y, dirX, dirY, radial, tangential, angle, speed, radius, deltaRadius, r, g, b, a, dr, dg,
        db, da, size, deltaSize, rotation, deltaRotation, ttl;
    std::vector<veved2d::PosColorTexQuad> quads;
};

void BM_PlainParticleLoop(benchmark::State& state)
{
    // Built once, so each iteration carries on from the state the last one left.
    PlainParticles particles(static_cast<int>(state.range(0)));
    const bool radiusMode = state.range(1) != 0;
    for (auto _ : state) {
        particles.step(kDt, radiusMode);
        // Together with ClobberMemory this makes the quad writes count as observed; otherwise the
        // compiler could drop them.
        benchmark::DoNotOptimize(particles.quads.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainParticleLoop)
    ->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1})
    ->ArgNames({"n", "radius"})->Unit(benchmark::kMicrosecond);

// Presents the frame, then waits until GL has finished it. Without glFinish the loop could time
// the queueing of commands rather than the drawing.
void endFrame(Window* w)
{
    w->view->swapBuffers();
    glFinish();
}

void BM_ParticleFrame(benchmark::State& state)
{
    Window* w = window();
    if (!w) {
        state.SkipWithError("no GL window");
        return;
    }
    ParticleSystemQuad* system = steadySystem(10000, ParticleSystem::Mode::GRAVITY);
    veved2d::Renderer* renderer = w->director->getRenderer();
    for (auto _ : state) {
        system->update(kDt);
        // Each frame starts with an empty queue: visit adds the system's commands and render
        // carries them out.
        renderer->clear();
        system->visit(renderer, veved2d::Mat4::IDENTITY, 0);
        renderer->render();
        endFrame(w);
    }
    state.counters["live"] = system->getParticleCount();
    system->release();
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainQuadsFrame(benchmark::State& state)
{
    Window* w = window();
    if (!w) {
        state.SkipWithError("no GL window");
        return;
    }
    // The particles' own quads of one frame, copied once.
    ParticleSystemQuad* system = steadySystem(10000, ParticleSystem::Mode::GRAVITY);
    // Copies only as many quads as there are live particles. The vector is not resized afterwards,
    // so the pointers handed to the commands stay valid.
    std::vector<veved2d::PosColorTexQuad> quads(system->getQuads(), system->getQuads() + system->getParticleCount());
    const veved2d::BlendFunc blend = system->getBlendFunc();
    veved2d::GLProgramState* programState = system->getGLProgramState();
    veved2d::Renderer* renderer = w->director->getRenderer();
    // One visit for the system's model-view transform, drawn before the
    // system goes.
    renderer->clear();
    system->visit(renderer, veved2d::Mat4::IDENTITY, 0);
    const veved2d::Mat4 transform = system->getModelViewTransform();
    renderer->render();
    endFrame(w);
    system->release();
    std::vector<std::unique_ptr<veved2d::QuadCommand>> commands;
    const int total = static_cast<int>(quads.size());
    // One command per started block of MAX_QUADS, rounding up: with a limit of 4,000, say, 10,000
    // quads would need three.
    for (int first = 0; first < total; first += veved2d::QuadCommand::MAX_QUADS)
        commands.push_back(std::make_unique<veved2d::QuadCommand>());
    for (auto _ : state) {
        renderer->clear();
        for (size_t c = 0; c < commands.size(); ++c) {
            // The block's offset into the quads. The min below shortens the last command to what
            // remains.
            const int first = static_cast<int>(c) * veved2d::QuadCommand::MAX_QUADS;
            commands[c]->init(0.0f, w->texture, programState, blend, quads.data() + first,
                              std::min(veved2d::QuadCommand::MAX_QUADS, total - first), transform, 0);
            // The renderer gets a plain pointer while the vector keeps ownership, so the commands
            // must live until render has run.
            renderer->addCommand(commands[c].get());
        }
        renderer->render();
        endFrame(w);
    }
    state.counters["quads"] = total;
}
BENCHMARK(BM_PlainQuadsFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
