// One touch dispatched through 1,000 scene-graph one-by-one listeners, each
// on its own node of a running scene; none claims the touch, so every
// listener hears it.

#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"

#include <benchmark/benchmark.h>

namespace {

// Builds a scene of kListeners nodes with one listener each, makes it the running scene, then
// sends the same BEGAN event over and over. The first dispatch happens before timing, so ordering
// the listeners is not part of the measurement.
constexpr int kListeners = 1000;

void BM_TouchThroughSceneGraphListeners(benchmark::State& state)
{
    veved2d::Director* director = veved2d::Director::getInstance();
    veved2d::EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->setEnabled(true);

    veved2d::Scene* scene = veved2d::Scene::create();
    director->pushScene(scene);
    // No main loop runs here to switch scenes, so the pushed scene is made current by hand before
    // nodes are added.
    director->setNextScene();

    long heard = 0;
    for (int i = 0; i < kListeners; ++i) {
        veved2d::Node* node = veved2d::Node::create();
        // The z order cycles through 0 to 6 (node 9 gets 2), so drawing order differs from the
        // order of adding.
        scene->addChild(node, i % 7);
        auto* listener = veved2d::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&heard](veved2d::Touch*, veved2d::Event*) {
            ++heard;
            return false;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }

    veved2d::Touch touch;
    touch.setTouchInfo(0, 10.f, 10.f);
    veved2d::EventTouch event;
    event.setEventCode(veved2d::EventTouch::EventCode::BEGAN);
    // The event holds a bare pointer; touch is declared first and so outlives it.
    event.getTouches().push_back(&touch);
    dispatcher->dispatchEvent(&event); // sorts once

    for (auto _ : state)
        dispatcher->dispatchEvent(&event);

    benchmark::DoNotOptimize(heard);
    // Counts listener calls, 1,000 per dispatch.
    state.SetItemsProcessed(state.iterations() * kListeners);
}
BENCHMARK(BM_TouchThroughSceneGraphListeners);

} // namespace

BENCHMARK_MAIN();
