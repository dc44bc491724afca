#pragma once

// Widget GL tests: image fixtures written into a temporary directory, and
// one finger on the real view at world points.

#include "engine/base/Director.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Vec2.h"
#include "engine/platform/GLView.h"

#include "engine/scene2d/FontAtlasCache.h"
#include "engine/scene2d/FontFNT.h"
#include "engine/scene2d/Scene.h"

#include "engine/platform/ImageTestSupport.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <cstdint>
#include <functional>
#include <string>

namespace uigltest {

// A PNG of the size whose pixel (x, y from the top) is colour(x, y).
inline std::string writePng(const testsupport::TempDir& dir, const std::string& name, int width, int height,
                            const std::function<veved2d::Color4B(int, int)>& colour)
{
    imagetest::Bytes rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const veved2d::Color4B c = colour(x, y);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    const imagetest::Bytes bytes = imagetest::encodeRGBAPNG(width, height, rgba);
    return dir.write(name, std::string(bytes.begin(), bytes.end()));
}

enum class Finger { Down, Up };

// Finger 1 put down or lifted at a world point through the director's view.
inline void touchAt(Finger phase, const veved2d::Vec2& world)
{
    veved2d::Director* director = veved2d::Director::getInstance();
    const veved2d::Vec2 point = director->convertToUI(world);
    intptr_t id = 1;
    float x = point.x;
    float y = point.y;
    if (phase == Finger::Down)
        director->getOpenGLView()->handleTouchesBegin(1, &id, &x, &y);
    else
        director->getOpenGLView()->handleTouchesEnd(1, &id, &x, &y);
}

// A running scene on a black background and a temporary directory; the
// font caches are emptied after each test.
class WidgetGLTest : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override
    {
        scene = nullptr;
        GLTestFixture::TearDown();
        veved2d::FontAtlasCache::purgeCachedData();
        veved2d::FontFNT::purgeCachedData();
    }

    testsupport::TempDir dir;
    veved2d::Scene* scene = nullptr;
};

} // namespace uigltest
