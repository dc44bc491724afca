// A frame of 500 idle titled buttons in a 960 x 640 window, against the same
// 500 images (Scale9Sprites) and 500 labels as plain nodes: what the widget
// layer adds per frame (visits, renderer refits, protected children). Each
// iteration runs one director frame and glFinish; 300 frames per case after
// 60 untimed ones, five times over (compare the medians), both cases in the
// same run. Needs a GL window (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/widget/Scale9Sprite.h"

#include "bench/BenchWindow.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kButtonBenchWidth = 960;
constexpr int kButtonBenchHeight = 640;
constexpr int kButtonColumns = 25;
constexpr int kButtonRows = 20;

void BM_IdleButtons(benchmark::State& state)
{
    static veved2d::Director* director =
        benchsupport::directorOnWindow("veved-button-bench", kButtonBenchWidth, kButtonBenchHeight);
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    const bool widgets = state.range(0) != 0;
    veved2d::Texture2D* texture = benchsupport::solidTexture(director, "button-bench-image", 32, 60, 120, 200);
    auto* frame = veved2d::SpriteFrame::createWithTexture(texture, veved2d::Rect(0, 0, 32, 20));
    veved2d::Scene* scene = veved2d::Scene::create();

    const float cellW = static_cast<float>(kButtonBenchWidth) / kButtonColumns;
    const float cellH = static_cast<float>(kButtonBenchHeight) / kButtonRows;
    for (int i = 0; i < kButtonColumns * kButtonRows; ++i) {
        const veved2d::Vec2 at(cellW * (static_cast<float>(i % kButtonColumns) + 0.5f),
                               cellH * (static_cast<float>(i / kButtonColumns) + 0.5f));
        if (widgets) {
            auto* button = veved2d::ui::Button::create();
            button->loadTextureNormal(frame);
            button->setTitleText("OK");
            button->setPosition(at);
            scene->addChild(button);
        } else {
            auto* image = veved2d::ui::Scale9Sprite::createWithSpriteFrame(frame);
            image->setRenderingType(veved2d::ui::Scale9Sprite::RenderingType::SIMPLE);
            image->setPosition(at);
            scene->addChild(image);
            auto* label = veved2d::Label::create();
            label->setString("OK");
            label->setSystemFontSize(10);
            label->setPosition(at);
            scene->addChild(label);
        }
    }

    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    // Textures made and the driver warmed up before the timing starts.
    for (int i = 0; i < 60; ++i)
        director->mainLoop();
    glFinish();

    for (auto _ : state) {
        director->mainLoop();
        glFinish();
    }
}
BENCHMARK(BM_IdleButtons)
    ->ArgName("widgets")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(300)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
