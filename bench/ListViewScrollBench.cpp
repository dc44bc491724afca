// A vertical list view of 1,000 48 x 48 image-view items filling a 960 x 640
// window, dragged by one finger whose one move per frame goes through the
// view into the director's dispatcher, against 1,000 plain sprites of the
// same texture in the same column moved by the same offset each frame. The
// list clips by scissor in one case and by stencil in the other. Each
// iteration is one move, one director frame and glFinish; 400 frames per
// case, all cases in the same run. Needs a GL window (run under xvfb-run
// with LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/ui/controls/ImageView.h"
#include "engine/ui/scroll/ListView.h"

#include "bench/BenchWindow.h"
#include "support/Finger.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kListBenchWidth = 960;
constexpr int kListBenchHeight = 640;
constexpr int kListItems = 1000;
constexpr int kListItemSide = 48;
// The finger goes up and back down by kListStep points a frame.
constexpr float kListStep = 4.0f;
constexpr int kListLegFrames = 100;

enum ListBenchCase { kPlainSprites = 0, kListScissor = 1, kListStencil = 2 };

void runListBenchScene(veved2d::Director* director, veved2d::Scene* scene)
{
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->mainLoop();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

// The finger's move of frame n: up for a leg, then down for a leg.
float listBenchStep(int frame) { return (frame / kListLegFrames) % 2 == 0 ? kListStep : -kListStep; }

void BM_ListViewDrag(benchmark::State& state)
{
    veved2d::Director* director =
        benchsupport::sharedStencilDirector("veved-list-view-bench", kListBenchWidth, kListBenchHeight);
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    const auto which = static_cast<ListBenchCase>(state.range(0));
    veved2d::Texture2D* texture = benchsupport::patternTexture(director, "list-bench-item", kListItemSide);
    veved2d::Scene* scene = veved2d::Scene::create();

    std::vector<veved2d::Sprite*> sprites;
    veved2d::ui::ListView* list = nullptr;
    if (which == kPlainSprites) {
        // The column the list lays out: first item at the top, centred.
        sprites.reserve(kListItems);
        for (int i = 0; i < kListItems; ++i) {
            auto* sprite = veved2d::Sprite::createWithTexture(texture);
            sprite->setPosition(kListBenchWidth / 2.0f,
                                kListBenchHeight - kListItemSide / 2.0f - static_cast<float>(i * kListItemSide));
            scene->addChild(sprite);
            sprites.push_back(sprite);
        }
    } else {
        list = veved2d::ui::ListView::create();
        list->setContentSize(veved2d::Size(kListBenchWidth, kListBenchHeight));
        list->setClippingType(which == kListScissor ? veved2d::ui::Layout::ClippingType::SCISSOR
                                                    : veved2d::ui::Layout::ClippingType::STENCIL);
        list->setGravity(veved2d::ui::ListView::Gravity::CENTER_HORIZONTAL);
        veved2d::SpriteFrame* frame =
            veved2d::SpriteFrame::createWithTexture(texture, veved2d::Rect(0, 0, kListItemSide, kListItemSide));
        for (int i = 0; i < kListItems; ++i) {
            auto* image = veved2d::ui::ImageView::create();
            image->loadTexture(frame);
            list->pushBackCustomItem(image);
        }
        scene->addChild(list);
    }
    runListBenchScene(director, scene);

    using Phase = testsupport::Finger::Phase;
    testsupport::Finger finger;
    veved2d::GLView* view = director->getOpenGLView();
    veved2d::Vec2 at(kListBenchWidth / 2.0f, 120.0f);
    if (list)
        finger.send(view, director, Phase::Begin, at);
    int frameNumber = 0;
    float firstLeg = 0.0f;
    for (auto _ : state) {
        if (list && frameNumber == kListLegFrames)
            firstLeg = list->getInnerContainerPosition().y - (kListBenchHeight - list->getInnerContainerSize().height);
        const float step = listBenchStep(frameNumber++);
        if (list) {
            at.y += step;
            finger.send(view, director, Phase::Move, at);
        } else {
            for (veved2d::Sprite* sprite : sprites)
                sprite->setPosition(sprite->getPosition() + veved2d::Vec2(0, step));
        }
        director->mainLoop();
        glFinish();
    }
    if (list) {
        finger.send(view, director, Phase::End, at);
        // The content follows the finger: 400 points up after the first leg.
        state.counters["first_leg_points"] = firstLeg;
    }
}
BENCHMARK(BM_ListViewDrag)
    ->ArgName("case")
    ->Arg(kPlainSprites)
    ->Arg(kListScissor)
    ->Arg(kListStencil)
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

// Filling a list view with plain widgets, one pushBackCustomItem each.
void BM_ListViewFill(benchmark::State& state)
{
    if (!benchsupport::sharedStencilDirector("veved-list-view-bench", kListBenchWidth, kListBenchHeight)) {
        state.SkipWithError("no GL window");
        return;
    }
    for (auto _ : state) {
        veved2d::ui::ListView* list = veved2d::ui::ListView::create();
        list->retain();
        list->setContentSize(veved2d::Size(kListBenchWidth, kListBenchHeight));
        for (int64_t i = 0; i < state.range(0); ++i) {
            auto* item = veved2d::ui::Widget::create();
            item->setContentSize(veved2d::Size(kListItemSide, kListItemSide));
            list->pushBackCustomItem(item);
        }
        list->release();
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    state.counters["items"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ListViewFill)->ArgName("items")->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
