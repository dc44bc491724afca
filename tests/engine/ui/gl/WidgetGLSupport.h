#pragma once

// Widget tests in a real window: a running scene, images written as small
// PNG files, and one finger touching world points through the view, so the
// director's dispatcher delivers the touches.

#include "engine/base/math/Color.h"
#include "engine/base/math/Vec2.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/scene2d/nodes/Node.h"

#include "engine/platform/ImageTestSupport.h"
#include "engine/scene2d/text/FntTestSupport.h"
#include "engine/scene2d/text/gl/LabelSupport.h"
#include "support/Finger.h"

#include <cstdint>
#include <functional>
#include <string>

namespace widgetgl {

using labeltest::kSans;

class WidgetGLFixture : public labeltest::LabelGLFixture {
protected:
    void SetUp() override
    {
        LabelGLFixture::SetUp();
        frame();
    }

    void TearDown() override
    {
        finger.lift(view, director);
        LabelGLFixture::TearDown();
    }

    // A w x h PNG in the temporary directory whose pixel (x, y from the
    // top) is colour(x, y); its path.
    std::string png(const std::string& name, int w, int h,
                    const std::function<veved2d::Color4B(int, int)>& colour)
    {
        imagetest::Bytes rgba;
        rgba.reserve(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const veved2d::Color4B c = colour(x, y);
                rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
            }
        }
        const imagetest::Bytes bytes = imagetest::encodeRGBAPNG(w, h, rgba);
        return dir.write(name, std::string(bytes.begin(), bytes.end()));
    }

    // A w x h PNG of one colour.
    std::string png(const std::string& name, int w, int h, veved2d::Color4B c)
    {
        return png(name, w, h, [c](int, int) { return c; });
    }

    // A bitmap font of size 20, line height 24, with 'A' 10 wide advancing
    // 11 on a white page, written as `name` next to "page.png".
    using LabelGLFixture::bmfont;
    std::string bmfont(const std::string& name)
    {
        png("page.png", 64, 32, veved2d::Color4B(255, 255, 255, 255));
        return dir.write(name, fnttest::textFnt(20, 24, "page.png", {{65, 0, 0, 10, 12, 0, 4, 11}}));
    }

    using Phase = testsupport::Finger::Phase;
    void touch(Phase phase, const veved2d::Vec2& world) { finger.send(view, director, phase, world); }
    void begin(const veved2d::Vec2& world) { touch(Phase::Begin, world); }
    void end(const veved2d::Vec2& world) { touch(Phase::End, world); }
    void tap(const veved2d::Vec2& world)
    {
        touch(Phase::Begin, world);
        touch(Phase::End, world);
    }

    // Frames of `microseconds` each on the test clock.
    void frames(int count, int64_t microseconds = 16667)
    {
        for (int i = 0; i < count; ++i) {
            clock.advanceMicroseconds(microseconds);
            director->mainLoop();
        }
    }

    // Whether the node draws with the named built-in program.
    static bool drawsWith(veved2d::Node* node, const char* programName)
    {
        veved2d::GLProgramState* state = node->getGLProgramState();
        return state && state->getGLProgram() == veved2d::GLProgramCache::getInstance()->getGLProgram(programName);
    }

    testsupport::Finger finger;
};

} // namespace widgetgl
