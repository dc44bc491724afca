// A 10,000-row extension table view (48-point rows, each cell one sprite,
// cells reused through dequeueCell) in a 960 x 640 window, scrolled one
// view height per frame from the first row to the last, against the same
// 10,000 cells built once in a plain container moved the same way. Each
// scroll iteration is one offset change, one director frame and glFinish;
// creation is timed on its own. Needs a GL window (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/extensions/GUI/TableView.h"
#include "engine/platform/view/GL.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"

#include "bench/BenchWindow.h"

#include <benchmark/benchmark.h>

namespace {

using veved2d::extension::TableView;
using veved2d::extension::TableViewCell;

constexpr int kTableBenchWidth = 960;
constexpr int kTableBenchHeight = 640;
constexpr int kTableRows = 10000;
constexpr int kTableRowHeight = 48;
// Frames from the first row to the last, one view height each.
constexpr int kTableFrames = kTableRows * kTableRowHeight / kTableBenchHeight;

veved2d::Texture2D* rowTexture(veved2d::Director* director)
{
    return benchsupport::patternTexture(director, "table-bench-row", kTableRowHeight);
}

TableViewCell* makeRowCell(veved2d::Texture2D* texture)
{
    TableViewCell* cell = TableViewCell::create();
    auto* sprite = veved2d::Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(veved2d::Vec2(0, 0));
    sprite->setTag(1);
    cell->addChild(sprite);
    return cell;
}

class BenchRows : public veved2d::extension::TableViewDataSource {
public:
    explicit BenchRows(veved2d::Texture2D* rowTexture)
        : texture(rowTexture)
    {
    }
    veved2d::Size cellSizeForIndex(TableView*, ssize_t) override
    {
        return veved2d::Size(kTableBenchWidth, kTableRowHeight);
    }
    TableViewCell* cellForIndex(TableView* table, ssize_t idx) override
    {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = makeRowCell(texture);
            ++made;
        }
        cell->getChildByTag(1)->setPositionX(static_cast<float>(idx % 16) * 8.0f);
        return cell;
    }
    ssize_t cellCount(TableView*) override { return kTableRows; }

    veved2d::Texture2D* texture;
    int made = 0;
};

void showBenchScene(veved2d::Director* director, veved2d::Scene* scene)
{
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->mainLoop();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

veved2d::Director* benchDirector()
{
    return benchsupport::sharedStencilDirector("veved-table-view-bench", kTableBenchWidth, kTableBenchHeight);
}

// The container with every cell, rows from the top down.
veved2d::Node* plainColumn(veved2d::Texture2D* texture)
{
    auto* column = veved2d::Node::create();
    for (int i = 0; i < kTableRows; ++i) {
        TableViewCell* cell = makeRowCell(texture);
        cell->getChildByTag(1)->setPositionX(static_cast<float>(i % 16) * 8.0f);
        cell->setPosition(0, static_cast<float>((kTableRows - 1 - i) * kTableRowHeight));
        column->addChild(cell);
    }
    return column;
}

void BM_TableViewCreate(benchmark::State& state)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Texture2D* texture = rowTexture(director);
    const bool table = state.range(0) == 1;
    for (auto _ : state) {
        if (table) {
            BenchRows rows(texture);
            TableView* view = TableView::create(&rows, veved2d::Size(kTableBenchWidth, kTableBenchHeight));
            view->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
            view->reloadData();
            benchmark::DoNotOptimize(view);
            state.counters["cells_made"] = rows.made;
        } else {
            benchmark::DoNotOptimize(plainColumn(texture));
        }
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
BENCHMARK(BM_TableViewCreate)->ArgName("table")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TableViewScroll(benchmark::State& state)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Texture2D* texture = rowTexture(director);
    const bool table = state.range(0) == 1;
    veved2d::Scene* scene = veved2d::Scene::create();
    BenchRows rows(texture);
    TableView* view = nullptr;
    veved2d::Node* column = nullptr;
    if (table) {
        view = TableView::create(&rows, veved2d::Size(kTableBenchWidth, kTableBenchHeight));
        view->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
        view->reloadData();
        scene->addChild(view);
    } else {
        column = plainColumn(texture);
        column->setPosition(0, static_cast<float>(kTableBenchHeight - kTableRows * kTableRowHeight));
        scene->addChild(column);
    }
    showBenchScene(director, scene);

    const veved2d::Vec2 step(0, kTableBenchHeight);
    int frame = 0;
    for (auto _ : state) {
        // End to end, then back to the first row.
        if (frame++ % kTableFrames == 0) {
            if (view)
                view->setContentOffset(view->minContainerOffset());
            else
                column->setPosition(0, static_cast<float>(kTableBenchHeight - kTableRows * kTableRowHeight));
        } else if (view) {
            view->setContentOffset(view->getContentOffset() + step);
        } else {
            column->setPosition(column->getPosition() + step);
        }
        director->mainLoop();
        glFinish();
    }
    if (view) {
        state.counters["cells_made"] = rows.made;
        state.counters["cells_used"] = static_cast<double>(view->getCellsUsed().size());
        // The rows go with this frame; the scene lives to the next case.
        view->setDataSource(nullptr);
    }
}
BENCHMARK(BM_TableViewScroll)
    ->ArgName("table")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kTableFrames)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
