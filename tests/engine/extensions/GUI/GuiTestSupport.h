#pragma once

// Extension GUI tests: a running scene in the headless view (one point a
// pixel), four fingers with their own touch ids, and delegates that count.

#include "engine/extensions/GUI/ScrollView.h"
#include "engine/platform/Device.h"

#include "support/Finger.h"
#include "support/WidgetScene.h"

#include <gtest/gtest.h>

#include <memory>

namespace guitest {

using veved2d::Vec2;

class CountingDelegate : public veved2d::extension::ScrollViewDelegate {
public:
    void scrollViewDidScroll(veved2d::extension::ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(veved2d::extension::ScrollView*) override { ++zooms; }
    int scrolls = 0;
    int zooms = 0;
};

class GuiScene : public ::testing::Test {
protected:
    using Phase = testsupport::Finger::Phase;

    void SetUp() override { world = std::make_unique<testsupport::WidgetScene>(); }
    void TearDown() override
    {
        for (auto& f : fingers)
            f.lift(world->view(), world->director);
        world.reset();
    }

    // Finger i (touch id i + 1) at a world point.
    void touch(int i, Phase phase, const Vec2& at) { fingers[i].send(world->view(), world->director, phase, at); }
    void frame(int64_t microseconds = 16667) { world->frame(microseconds); }
    veved2d::Scene* scene() const { return world->scene; }

    // The move threshold in points: 7/160 inch at the screen's DPI.
    static float threshold()
    {
        int dpi = veved2d::Device::getDPI();
        if (dpi <= 0)
            dpi = 160;
        return 7.0f / 160.0f * static_cast<float>(dpi);
    }

    std::unique_ptr<testsupport::WidgetScene> world;
    testsupport::Finger fingers[4] = {testsupport::Finger(1), testsupport::Finger(2), testsupport::Finger(3),
                                      testsupport::Finger(4)};
};

} // namespace guitest
