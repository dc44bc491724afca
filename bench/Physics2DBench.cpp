// 2D physics through the scene against Chipmunk alone: circles and boxes
// falling into an edge box for 600 frames of 1/60 s, stepped by the scene
// (world step and node synchronisation) against a bare space copied from
// the scene's own space (the same bodies, masses, moments, materials and
// edges) stepped with cpSpaceStep; and 100 bodies in a scene of 10,000 nodes
// against the same 100 alone; and the falling scene with every body put to
// rest. Headless: no GL is needed.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"
#include "support/HeadlessGLView.h"

#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_private.h>

#include <cstdio>
#include <cstdlib>

#include <memory>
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

// The same scene with every body put to rest after it joined the space:
// resting bodies cost the step (and the node-to-body pass) next to nothing.
void BM_SceneResting(benchmark::State& state)
{
    ensureDirector();
    const int bodies = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        AutoreleasePool pool;
        Scene* scene = fallingScene(bodies, 0);
        scene->getPhysicsWorld()->update(kDt, false); // bodies join the space
        for (PhysicsBody* body : scene->getPhysicsWorld()->getAllBodies())
            if (body->isDynamic())
                body->setResting(true);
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
BENCHMARK(BM_SceneResting)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SceneFalling(benchmark::State& state)
{
    runScene(state, static_cast<int>(state.range(0)), 0);
}
BENCHMARK(BM_SceneFalling)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A bare space with copies of the bodies and shapes of a scene's space
// (after they joined it): what the scene steps, without the engine.
struct BareCopy {
    cpSpace* space = nullptr;
    std::vector<cpShape*> shapes;
    std::vector<cpBody*> bodies;

    explicit BareCopy(cpSpace* from)
    {
        space = cpSpaceNew();
        cpSpaceSetGravity(space, cpSpaceGetGravity(from));
        cpSpaceSetIterations(space, cpSpaceGetIterations(from));
        cpSpaceSetDamping(space, cpSpaceGetDamping(from));
        cpSpaceSetSleepTimeThreshold(space, cpSpaceGetSleepTimeThreshold(from));
        cpSpaceSetCollisionSlop(space, cpSpaceGetCollisionSlop(from));
        cpSpaceEachShape(from, [](cpShape* shape, void* data) { static_cast<BareCopy*>(data)->copy(shape); }, this);
    }
    ~BareCopy()
    {
        for (cpShape* shape : shapes) {
            cpSpaceRemoveShape(space, shape);
            cpShapeFree(shape);
        }
        for (cpBody* body : bodies) {
            cpSpaceRemoveBody(space, body);
            cpBodyFree(body);
        }
        cpSpaceFree(space);
    }
    cpBody* copyOf(cpBody* body)
    {
        for (size_t i = 0; i < originals.size(); ++i)
            if (originals[i] == body)
                return bodies[i];
        cpBody* made = cpBodyGetType(body) == CP_BODY_TYPE_STATIC ? cpBodyNewStatic()
                       : cpBodyGetType(body) == CP_BODY_TYPE_KINEMATIC ? cpBodyNewKinematic()
                                                                        : cpBodyNew(cpBodyGetMass(body), cpBodyGetMoment(body));
        cpSpaceAddBody(space, made);
        cpBodySetPosition(made, cpBodyGetPosition(body));
        cpBodySetAngle(made, cpBodyGetAngle(body));
        cpBodySetVelocity(made, cpBodyGetVelocity(body));
        cpBodySetAngularVelocity(made, cpBodyGetAngularVelocity(body));
        originals.push_back(body);
        bodies.push_back(made);
        return made;
    }
    void copy(cpShape* shape)
    {
        cpBody* body = copyOf(cpShapeGetBody(shape));
        cpShape* made = nullptr;
        switch (shape->klass->type) {
        case CP_CIRCLE_SHAPE:
            made = cpCircleShapeNew(body, cpCircleShapeGetRadius(shape), cpCircleShapeGetOffset(shape));
            break;
        case CP_SEGMENT_SHAPE:
            made = cpSegmentShapeNew(body, cpSegmentShapeGetA(shape), cpSegmentShapeGetB(shape),
                                     cpSegmentShapeGetRadius(shape));
            break;
        case CP_POLY_SHAPE: {
            std::vector<cpVect> verts(static_cast<size_t>(cpPolyShapeGetCount(shape)));
            for (size_t i = 0; i < verts.size(); ++i)
                verts[i] = cpPolyShapeGetVert(shape, static_cast<int>(i));
            made = cpPolyShapeNewRaw(body, static_cast<int>(verts.size()), verts.data(), cpPolyShapeGetRadius(shape));
            break;
        }
        default:
            std::fprintf(stderr, "Physics2DBench: a shape type the copy does not know\n");
            std::abort();
        }
        cpShapeSetElasticity(made, cpShapeGetElasticity(shape));
        cpShapeSetFriction(made, cpShapeGetFriction(shape));
        cpShapeSetSurfaceVelocity(made, cpShapeGetSurfaceVelocity(shape));
        cpShapeSetSensor(made, cpShapeGetSensor(shape));
        cpShapeSetFilter(made, cpShapeGetFilter(shape));
        // The copy has no mass of its own: its body keeps the copied one.
        cpSpaceAddShape(space, made);
        shapes.push_back(made);
    }

    std::vector<cpBody*> originals;
};

// The copy holds what the scene's space holds, body by body and shape by
// shape; false (with the first difference) otherwise.
bool sameAs(cpSpace* scene, const BareCopy& bare)
{
    std::vector<cpShape*> sceneShapes;
    cpSpaceEachShape(scene, [](cpShape* shape, void* out) { static_cast<std::vector<cpShape*>*>(out)->push_back(shape); },
                     &sceneShapes);
    if (sceneShapes.size() != bare.shapes.size())
        return false;
    for (size_t i = 0; i < sceneShapes.size(); ++i) {
        cpShape* a = sceneShapes[i];
        cpShape* b = bare.shapes[i];
        cpBody* ab = cpShapeGetBody(a);
        cpBody* bb = cpShapeGetBody(b);
        const bool same = cpBodyGetType(ab) == cpBodyGetType(bb) && cpBodyGetMass(ab) == cpBodyGetMass(bb)
                          && cpBodyGetMoment(ab) == cpBodyGetMoment(bb)
                          && cpveql(cpBodyGetPosition(ab), cpBodyGetPosition(bb))
                          && cpShapeGetElasticity(a) == cpShapeGetElasticity(b)
                          && cpShapeGetFriction(a) == cpShapeGetFriction(b) && a->klass->type == b->klass->type
                          && cpBBIntersects(cpShapeGetBB(a), cpShapeGetBB(b));
        if (!same) {
            std::fprintf(stderr, "Physics2DBench: shape %zu of the bare copy differs (mass %g against %g)\n", i,
                         cpBodyGetMass(bb), cpBodyGetMass(ab));
            return false;
        }
    }
    return true;
}

void BM_BareSpaceFalling(benchmark::State& state)
{
    const int bodies = static_cast<int>(state.range(0));
    ensureDirector();
    for (auto _ : state) {
        state.PauseTiming();
        AutoreleasePool pool;
        Scene* scene = fallingScene(bodies, 0);
        scene->getPhysicsWorld()->update(kDt, false); // bodies join the space
        auto bare = std::make_unique<BareCopy>(scene->getPhysicsWorld()->getSpace());
        if (!sameAs(scene->getPhysicsWorld()->getSpace(), *bare)) {
            state.SkipWithError("the bare space is not the scene's");
            scene->release();
            break;
        }
        scene->release();
        pool.clear();
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f)
            cpSpaceStep(bare->space, kDt);
        state.PauseTiming();
        bare.reset();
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
