// 3D physics through the scene against Bullet alone: boxes falling onto a
// static box for 300 frames of 1/60 s, as component-tied nodes stepped by the
// scene (node to body, step, body to node) against the same shapes in a bare
// dynamics world stepped directly; and 1,000 ray casts of the world against
// the library's ray test with a closest-hit callback; and a step of 1,000
// and 4,000 bodies resting on a ground with one collision callback against
// the same step without one. Headless: no GL.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/physics/physics3d/Physics3D.h"
#include "engine/physics/physics3d/Physics3DComponent.h"
#include "engine/physics/physics3d/Physics3DObject.h"
#include "engine/physics/physics3d/Physics3DShape.h"
#include "engine/physics/physics3d/Physics3DWorld.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"
#include "support/HeadlessGLView.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace {

using namespace veved2d;

// 300 frames of this step simulate five seconds per iteration.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 300;
constexpr int kRays = 1000;

// Installs the headless view once, however many benchmarks call it. The record is static because
// the view is given its address. Benchmarks that build a scene call this first.
void ensureDirector()
{
    static testsupport::ViewRecord record;
    static bool ready = [] {
        testsupport::installHeadlessView(Director::getInstance(), 960, 640, &record);
        return true;
    }();
    (void)ready;
}

// Where the i-th box starts: a 10 x 10 grid per layer above the ground.
Vec3 start(int i)
{
    // The index splits into column, row and layer. Box 123 is in column 3, row 2, layer 1, at (-3,
    // 3.5, -5). Boxes are 1 wide and 2 apart, so neighbours in a layer do not touch.
    return Vec3(-9.0f + 2.0f * (i % 10), 2.0f + 1.5f * (i / 100), -9.0f + 2.0f * ((i / 10) % 10));
}

// A transform that only moves: elements 12 to 14 hold the translation in a column-major matrix.
Mat4 at(const Vec3& p)
{
    Mat4 m;
    m.m[12] = p.x;
    m.m[13] = p.y;
    m.m[14] = p.z;
    return m;
}

// The ground: a static box 40 wide whose top is at y = 0.
constexpr float kGroundHalf = 20.0f;

// Makes a node with a box body tied to it. The position goes to both the body and the node so that
// they agree before the first step. The extent is the full size, and a mass of 0 makes the body
// static.
Node* bodyNode(Scene* scene, const Vec3& position, float mass, const Vec3& extent)
{
    Physics3DRigidBodyDescription description;
    description.mass = mass;
    description.shape = Physics3DShape::createBox(extent);
    description.originalTransform = at(position);
    Node* node = Node::create();
    node->setPosition3D(position);
    // The component is attached before the node joins the scene, so the body is already there when
    // the node enters.
    node->addComponent(Physics3DComponent::create(Physics3DRigidBody::create(&description)));
    scene->addChild(node);
    return node;
}

Scene* fallingScene(int boxes)
{
    Scene* scene = Scene::createWithPhysics();
    scene->retain();
    // The director does not run this scene, so it is entered by hand, before the nodes are added.
    // Callers pair this with onExit and then release.
    scene->onEnter();
    // Centred at y = -1 and 2 high, which puts the top at 0.
    bodyNode(scene, Vec3(0, -1, 0), 0, Vec3(2 * kGroundHalf, 2, 2 * kGroundHalf));
    for (int i = 0; i < boxes; ++i)
        bodyNode(scene, start(i), 1, Vec3(1, 1, 1));
    return scene;
}

void BM_SceneBoxesFalling(benchmark::State& state)
{
    const int boxes = static_cast<int>(state.range(0));
    ensureDirector();
    for (auto _ : state) {
        state.PauseTiming();
        AutoreleasePool pool;
        Scene* scene = fallingScene(boxes);
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f)
            scene->stepPhysicsAndNavigation(kDt);
        state.PauseTiming();
        // Leaving, releasing and emptying the pool all happen with the clock stopped, so only the
        // 300 steps are timed.
        scene->onExit();
        scene->release();
        pool.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_SceneBoxesFalling)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The library pieces the engine's world builds, without the engine.
struct BareWorld {
    // Builds the parts in order of need: the dispatcher takes the configuration, and the world
    // takes plain pointers to all four.
    BareWorld()
    {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 4096;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
        info.m_useEpaPenetrationAlgorithm = true;
        configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
        dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                          configuration.get());
        world->setGravity(btVector3(0, -9.8f, 0));
    }
    // Bodies leave the world before the members are destroyed. Bullet does not own a body's motion
    // state, so each one made in add is deleted here.
    ~BareWorld()
    {
        for (auto& body : bodies) {
            world->removeRigidBody(body.get());
            delete body->getMotionState();
        }
    }
    void add(const Vec3& position, float mass, const Vec3& extent)
    {
        // Bullet's box takes half extents, so a full size of 1 becomes 0.5.
        shapes.push_back(std::make_unique<btBoxShape>(toBulletVector(extent * 0.5f)));
        // The inertia stays zero for a mass of 0, which Bullet treats as a static body.
        btVector3 inertia(0, 0, 0);
        if (mass != 0)
            shapes.back()->calculateLocalInertia(mass, inertia);
        auto* motion = new btDefaultMotionState(toBulletTransform(at(position)));
        btRigidBody::btRigidBodyConstructionInfo info(mass, motion, shapes.back().get(), inertia);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world->addRigidBody(bodies.back().get());
    }

    // The declaration order matters: members are destroyed in reverse, so the world goes before
    // the solver, broadphase, dispatcher and configuration it points to.
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    // Bodies hold only plain pointers to their shapes. Keeping each shape behind a unique_ptr
    // leaves its address unchanged when the vector grows.
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void BM_BareBoxesFalling(benchmark::State& state)
{
    const int boxes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto bare = std::make_unique<BareWorld>();
        bare->add(Vec3(0, -1, 0), 0, Vec3(2 * kGroundHalf, 2, 2 * kGroundHalf));
        for (int i = 0; i < boxes; ++i)
            bare->add(start(i), 1, Vec3(1, 1, 1));
        state.ResumeTiming();
        // At most 3 substeps of 1/60 s are allowed, but the frame is exactly one substep long, so
        // each call does one.
        for (int f = 0; f < kFrames; ++f)
            bare->world->stepSimulation(kDt, 3, 1.0f / 60.0f);
        state.PauseTiming();
        bare.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_BareBoxesFalling)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Rays straight down over the ground and the 100 boxes of the first layer.
Vec3 rayFrom(int i)
{
    // x runs evenly from -19.5 to about 19.46. Multiplying by 7 modulo 1000 visits each z value
    // once in scattered order, as 7 and 1000 share no factor: ray 143 gets 1001 % 1000 = 1, so z
    // is -19.461. All rays stay over the ground, which reaches 20 each way.
    return Vec3(-19.5f + 0.039f * i, 10.0f, -19.5f + 0.039f * ((i * 7) % kRays));
}

void BM_WorldRayCast(benchmark::State& state)
{
    ensureDirector();
    AutoreleasePool pool;
    // The world is not stepped here, so the boxes stay at their start positions, as they do in
    // BM_BareRayTest.
    Scene* scene = fallingScene(100);
    Physics3DWorld* world = scene->getPhysics3DWorld();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRays; ++i) {
            Physics3DRayCastResult result;
            const Vec3 from = rayFrom(i);
            hits += world->rayCast(from, Vec3(from.x, -10.0f, from.z), &result);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kRays);
    scene->onExit();
    scene->release();
}
BENCHMARK(BM_WorldRayCast)->Unit(benchmark::kMicrosecond);

void BM_BareRayTest(benchmark::State& state)
{
    BareWorld bare;
    bare.add(Vec3(0, -1, 0), 0, Vec3(2 * kGroundHalf, 2, 2 * kGroundHalf));
    for (int i = 0; i < 100; ++i)
        bare.add(start(i), 1, Vec3(1, 1, 1));
    // Refreshes the bounding boxes by hand, since no simulation step does it here and the ray test
    // uses them to pick candidates.
    bare.world->updateAabbs();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRays; ++i) {
            const Vec3 from = rayFrom(i);
            const btVector3 a = toBulletVector(from);
            const btVector3 b(from.x, -10.0f, from.z);
            // Needs a new callback for each ray: it remembers the closest hit fraction, which
            // would otherwise cut the next ray short.
            btCollisionWorld::ClosestRayResultCallback callback(a, b);
            bare.world->rayTest(a, b, callback);
            hits += callback.hasHit();
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_BareRayTest)->Unit(benchmark::kMicrosecond);

// A world's dispatcher, for its manifold count.
struct DispatcherPeek : Physics3DWorld {
    // Naming the member through the derived class gets past its protected access. The resulting
    // pointer belongs to the base class, so it works on any Physics3DWorld, not only on a
    // DispatcherPeek.
    static btCollisionDispatcher* of(Physics3DWorld* w) { return w->*(&DispatcherPeek::_dispatcher); }
};

// Boxes resting on a ground (a 64-wide grid, 2 apart, so each touches the
// ground only), never sleeping; with a callback, on one box, the world
// reads both objects of every manifold after each step.
void BM_RestingBodiesStep(benchmark::State& state)
{
    const int boxes = static_cast<int>(state.range(0));
    const bool withCallback = state.range(1) != 0;
    Physics3DWorld* world = nullptr;
    // Declared outside the block because the callback keeps a reference to it and runs during the
    // later steps.
    int calls = 0;
    {
        // The inner block ends the pool before the timing, so temporary objects from the setup are
        // gone; the world survives through its retain.
        AutoreleasePool pool;
        world = Physics3DWorld::create(nullptr);
        world->retain();
        auto add = [&](const Vec3& position, float mass, const Vec3& extent) {
            Physics3DRigidBodyDescription description;
            description.mass = mass;
            description.shape = Physics3DShape::createBox(extent);
            description.originalTransform = at(position);
            // Without this Bullet would put the resting boxes to sleep, and the step would have
            // little left to do.
            description.disableSleep = true;
            Physics3DRigidBody* body = Physics3DRigidBody::create(&description);
            world->addPhysics3DObject(body);
            return body;
        };
        // The ground reaches 70 each way, enough for box centres that run from -63 to 63.
        add(Vec3(0, -1, 0), 0, Vec3(140, 2, 140));
        for (int i = 0; i < boxes; ++i) {
            // A height of 0.5 sets a box of size 1 exactly on the ground. Box 130 is in column 2
            // of row 2, at x = -59 and z = -59.
            Physics3DRigidBody* body = add(Vec3(-63.0f + 2.0f * (i % 64), 0.5f, -63.0f + 2.0f * (i / 64)), 1,
                                           Vec3(1, 1, 1));
            if (withCallback && i == 0)
                body->setCollisionCallback([&calls](const Physics3DCollisionInfo&) { ++calls; });
        }
    }
    // Half a second of untimed steps lets the contacts form, so the timed steps all see much the
    // same state.
    for (int i = 0; i < 30; ++i)
        world->stepSimulate(kDt);
    for (auto _ : state)
        world->stepSimulate(kDt);
    // Must be read before the release below, which gives up this function's hold on the world.
    state.counters["manifolds"] = DispatcherPeek::of(world)->getNumManifolds();
    benchmark::DoNotOptimize(calls);
    world->release();
}
// Each size runs without and with the callback, so the difference within a pair is the callback's
// cost.
BENCHMARK(BM_RestingBodiesStep)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({4000, 0})
    ->Args({4000, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
