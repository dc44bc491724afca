// One touch through 1,000 touch-enabled widgets against one touch through
// 1,000 plain scene-graph one-by-one listeners, in a running 480 x 320
// scene. The touch misses every widget, so each one runs its checks and its
// hit test through the scene's camera; the plain listeners claim nothing.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/ui/widget/Widget.h"

#include "support/HeadlessGLView.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int kTargets = 1000;

testsupport::ViewRecord widgetBenchView;

// A new running scene holding kTargets nodes made by make(i).
veved2d::Scene* runSceneOf(const std::function<veved2d::Node*(int)>& make)
{
    veved2d::Director* director = veved2d::Director::getInstance();
    if (!director->getOpenGLView())
        testsupport::installHeadlessView(director, 480, 320, &widgetBenchView);
    director->getEventDispatcher()->setEnabled(true);
    veved2d::Scene* scene = veved2d::Scene::create();
    for (int i = 0; i < kTargets; ++i)
        scene->addChild(make(i), i % 7);
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->pushScene(scene);
    director->setNextScene();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return scene;
}

// Dispatches one began touch at the top-right corner, away from every
// widget, for each iteration.
void touchRepeatedly(benchmark::State& state)
{
    veved2d::EventDispatcher* dispatcher = veved2d::Director::getInstance()->getEventDispatcher();
    veved2d::Touch touch;
    touch.setTouchInfo(0, 470.f, 10.f);
    veved2d::EventTouch event;
    event.setEventCode(veved2d::EventTouch::EventCode::BEGAN);
    event.getTouches().push_back(&touch);
    dispatcher->dispatchEvent(&event); // sorts once
    for (auto _ : state)
        dispatcher->dispatchEvent(&event);
    state.SetItemsProcessed(state.iterations() * kTargets);
}

void BM_TouchThroughPlainListeners(benchmark::State& state)
{
    long heard = 0;
    runSceneOf([&heard](int) {
        veved2d::Node* node = veved2d::Node::create();
        auto* listener = veved2d::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [&heard](veved2d::Touch*, veved2d::Event*) {
            ++heard;
            return false;
        };
        veved2d::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener, node);
        return node;
    });
    touchRepeatedly(state);
    benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_TouchThroughPlainListeners);

void BM_TouchThroughWidgets(benchmark::State& state)
{
    runSceneOf([](int i) {
        veved2d::ui::Widget* widget = veved2d::ui::Widget::create();
        widget->setContentSize(veved2d::Size(10, 10));
        widget->setPosition(veved2d::Vec2(5.f + (i % 40) * 10.f, 5.f + (i / 40) * 10.f));
        widget->setTouchEnabled(true);
        return widget;
    });
    touchRepeatedly(state);
}
BENCHMARK(BM_TouchThroughWidgets);

} // namespace

BENCHMARK_MAIN();
