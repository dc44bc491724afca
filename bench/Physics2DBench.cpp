// 2D physics through the scene against Chipmunk alone: circles and boxes
// falling into an edge box for 600 frames of 1/60 s, stepped by the scene
// (world step and node synchronisation) against the same shapes in a bare
// space stepped with cpSpaceStep; and 100 bodies in a scene of 10,000 nodes
// against the same 100 alone. Headless: no GL is needed.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/scene2d/Node.h"
#include "engine/scene2d/Scene.h"
#include "support/HeadlessGLView.h"

#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include <vector>

namespace {

using namespace veved2d;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 600;
constexpr float kWidth = 960.0f;
constexpr float kHeight = 640.0f;

void ensureDirector()
{
    static testsupport::ViewRecord record;
    static bool ready = [] {
        testsupport::installHeadlessView(Director::getInstance(), kWidth, kHeight, &record);
        return true;
    }();
    (void)ready;
}

// Where the i-th of n shapes starts: a grid over the upper part of the box.
Vec2 start(int i, int n)
{
    const int columns = n >= 1000 ? 40 : 10;
    return Vec2(40.0f + (i % columns) * 22.0f, kHeight * 0.5f + (i / columns) * 22.0f - (n >= 1000 ? 200.0f : 0.0f));
}

Scene* fallingScene(int bodies, int plainNodes)
{
    Scene* scene = Scene::createWithPhysics();
    scene->retain();
    Node* walls = Node::create();
    walls->setPosition(Vec2(kWidth / 2, kHeight / 2));
    scene->addChild(walls);
    walls->setPhysicsBody(PhysicsBody::createEdgeBox(Size(kWidth, kHeight)));
    for (int i = 0; i < plainNodes; ++i)
        scene->addChild(Node::create());
    for (int i = 0; i < bodies; ++i) {
        Node* node = Node::create();
        node->setPosition(start(i, bodies));
        scene->addChild(node);
        node->setPhysicsBody(i % 2 ? PhysicsBody::createBox(Size(16, 16)) : PhysicsBody::createCircle(8));
    }
    return scene;
}

void runScene(benchmark::State& state, int bodies, int plainNodes)
{
    ensureDirector();
    for (auto _ : state) {
        state.PauseTiming();
        AutoreleasePool pool;
        Scene* scene = fallingScene(bodies, plainNodes);
        scene->getPhysicsWorld()->update(kDt, false); // bodies join the space
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f)
            scene->stepPhysicsAndNavigation(kDt);
        state.PauseTiming();
        scene->release();
        pool.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_SceneFalling(benchmark::State& state)
{
    runScene(state, static_cast<int>(state.range(0)), 0);
}
BENCHMARK(BM_SceneFalling)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_BareSpaceFalling(benchmark::State& state)
{
    const int bodies = static_cast<int>(state.range(0));
    ensureDirector();
    AutoreleasePool pool;
    Scene* probe = fallingScene(0, 0);
    const Vec2 gravity = probe->getPhysicsWorld()->getGravity();
    probe->release();
    for (auto _ : state) {
        state.PauseTiming();
        cpSpace* space = cpSpaceNew();
        cpSpaceSetGravity(space, cpv(gravity.x, gravity.y));
        cpBody* ground = cpSpaceGetStaticBody(space);
        const cpVect corners[] = {cpv(0, 0), cpv(kWidth, 0), cpv(kWidth, kHeight), cpv(0, kHeight)};
        std::vector<cpShape*> shapes;
        for (int i = 0; i < 4; ++i)
            shapes.push_back(cpSpaceAddShape(space, cpSegmentShapeNew(ground, corners[i], corners[(i + 1) % 4], 1)));
        std::vector<cpBody*> made;
        for (int i = 0; i < bodies; ++i) {
            const Vec2 at = start(i, bodies);
            const bool box = i % 2;
            const cpFloat moment = box ? cpMomentForBox(1, 16, 16) : cpMomentForCircle(1, 0, 8, cpvzero);
            cpBody* body = cpSpaceAddBody(space, cpBodyNew(1, moment));
            cpBodySetPosition(body, cpv(at.x, at.y));
            shapes.push_back(cpSpaceAddShape(space, box ? cpBoxShapeNew(body, 16, 16, 0) : cpCircleShapeNew(body, 8, cpvzero)));
            made.push_back(body);
        }
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f)
            cpSpaceStep(space, kDt);
        state.PauseTiming();
        for (cpShape* shape : shapes) {
            cpSpaceRemoveShape(space, shape);
            cpShapeFree(shape);
        }
        for (cpBody* body : made) {
            cpSpaceRemoveBody(space, body);
            cpBodyFree(body);
        }
        cpSpaceFree(space);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_BareSpaceFalling)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_BodiesInABigScene(benchmark::State& state)
{
    runScene(state, 100, 9900);
}
BENCHMARK(BM_BodiesInABigScene)->Unit(benchmark::kMillisecond);

void BM_BodiesAlone(benchmark::State& state)
{
    runScene(state, 100, 0);
}
BENCHMARK(BM_BodiesAlone)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
