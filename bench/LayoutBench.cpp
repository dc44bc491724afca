// One layout pass over 200 widget children: a row, a column, and relative
// chains (each child below the next one in child order, so every pass
// places one more; and all against the parent).

#include "engine/base/AutoreleasePool.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutParameter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using veved2d::ui::Layout;
using veved2d::ui::LinearLayoutParameter;
using veved2d::ui::RelativeLayoutParameter;
using veved2d::ui::Widget;

constexpr int kChildren = 200;

enum class Shape { ROW, COLUMN, RELATIVE_PARENT, RELATIVE_CHAIN };

// Builds the container and its 200 children once, outside the timing. The pool is a member so that
// it exists before the constructor body creates any widget, and it is destroyed only after the
// destructor body has released the layout.
struct Container {
    explicit Container(Shape shape)
    {
        layout = Layout::create();
        // runPass clears the pool after every pass; this reference is what keeps the layout alive
        // through that.
        layout->retain();
        layout->setContentSize(veved2d::Size(960, 640));
        switch (shape) {
        case Shape::ROW:
            layout->setLayoutType(Layout::Type::HORIZONTAL);
            break;
        case Shape::COLUMN:
            layout->setLayoutType(Layout::Type::VERTICAL);
            break;
        default:
            layout->setLayoutType(Layout::Type::RELATIVE);
            break;
        }
        for (int i = 0; i < kChildren; ++i) {
            Widget* child = Widget::create();
            // Switched off before the size is set, so that the explicit 4 x 3 size is the one the
            // layout works with.
            child->ignoreContentAdaptWithSize(false);
            child->setContentSize(veved2d::Size(4, 3));
            if (shape == Shape::ROW || shape == Shape::COLUMN) {
                auto* parameter = LinearLayoutParameter::create();
                parameter->setGravity(LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
                child->setLayoutParameter(parameter);
            } else {
                auto* parameter = RelativeLayoutParameter::create();
                parameter->setRelativeName("w" + std::to_string(i));
                // Child w0 hangs below w1, w1 below w2, and so on to w198 below w199. The last
                // child has no successor, so it is centred on the parent and anchors the chain;
                // without it no position could be resolved.
                if (shape == Shape::RELATIVE_CHAIN && i + 1 < kChildren) {
                    parameter->setAlign(RelativeLayoutParameter::RelativeAlign::BELOW_CENTER);
                    parameter->setRelativeToWidgetName("w" + std::to_string(i + 1));
                } else {
                    parameter->setAlign(RelativeLayoutParameter::RelativeAlign::PARENT_CENTER);
                }
                child->setLayoutParameter(parameter);
            }
            layout->addChild(child);
        }
    }
    ~Container() { layout->release(); }

    veved2d::AutoreleasePool pool;
    Layout* layout = nullptr;
};

void runPass(benchmark::State& state, Shape shape)
{
    Container container(shape);
    for (auto _ : state) {
        // Nothing changes between iterations, so the pass has to be forced for each one to do the
        // full work.
        container.layout->forceDoLayout();
        // Drops whatever the pass left in the pool. The first clear also drops the references from
        // creation, after which the children live through their parent alone.
        container.pool.clear();
    }
    // Counts children rather than passes, so the reported rate is per child: 1,000 iterations give
    // 200,000 items.
    state.SetItemsProcessed(state.iterations() * kChildren);
}

void BM_LayoutRow(benchmark::State& state) { runPass(state, Shape::ROW); }
void BM_LayoutColumn(benchmark::State& state) { runPass(state, Shape::COLUMN); }
void BM_LayoutRelativeToParent(benchmark::State& state) { runPass(state, Shape::RELATIVE_PARENT); }
void BM_LayoutRelativeChain(benchmark::State& state) { runPass(state, Shape::RELATIVE_CHAIN); }
BENCHMARK(BM_LayoutRow);
BENCHMARK(BM_LayoutColumn);
BENCHMARK(BM_LayoutRelativeToParent);
BENCHMARK(BM_LayoutRelativeChain);

} // namespace

BENCHMARK_MAIN();
