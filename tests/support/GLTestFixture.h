#pragma once

// GL tests: a real GLFW window (under Xvfb in CI) through the desktop view,
// director frames, and the frame read back before it is swapped away. The
// director is purged after each test, so every test starts with a new one.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/math/Color.h"
#include "engine/platform/GL.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Renderer.h"

#include "support/TestClock.h"
#include "support/GLCallCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#endif

namespace testsupport {

// Under AddressSanitizer the GL driver the window loaded stays loaded to
// the end of the process: unloaded with the display, it would leave what it
// keeps for the process to the leak check with no module to name it by.
inline void keepGLDriverLoaded()
{
#if defined(__SANITIZE_ADDRESS__)
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

class GLTestFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override { startDirector(); }

    void TearDown() override
    {
        for (auto* object : kept)
            object->release();
        kept.clear();
        stopDirector();
    }

    // Factories autorelease: what must outlive a frame is retained here
    // until the test ends.
    template <class T>
    T* keep(T* object)
    {
        if (object) {
            object->retain();
            kept.push_back(object);
        }
        return object;
    }

    // A new director with a new window, one frame drawn.
    void startDirector()
    {
        director = veved2d::Director::getInstance();
        view = veved2d::GLViewImpl::createWithRect("veved-gl-test", veved2d::Rect(0, 0, kWidth, kHeight));
        ASSERT_NE(view, nullptr) << "no GL window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1)";
        view->retain();
        keepGLDriverLoaded();
        director->setOpenGLView(view);
        GLCallCounter::install();
        director->startAnimation();
        // Reads every frame after it is drawn, before it is swapped.
        readListener = director->getEventDispatcher()->addCustomEventListener(
            veved2d::Director::EVENT_AFTER_DRAW, [this](veved2d::EventCustom*) { readFrame(); });
        frame();
    }

    // Resets and deletes the director, then closes the window.
    void stopDirector()
    {
        // Objects autoreleased since the last frame go while their director
        // and its renderer still live (a group command hands its queue id
        // back to the renderer that gave it).
        if (veved2d::AutoreleasePool* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
        if (director) {
            director->getEventDispatcher()->removeEventListener(readListener);
            director->end();
            director->mainLoop();
            director = nullptr;
        }
        if (view) {
            view->release();
            view = nullptr;
        }
    }

    // One pass of the director's loop, 1/60 s after the last.
    void frame()
    {
        clock.advanceMicroseconds(16667);
        director->mainLoop();
    }

    veved2d::Renderer* renderer() const { return director->getRenderer(); }

    // A pixel of the last frame, from the bottom left.
    veved2d::Color4B pixel(int x, int y) const
    {
        const size_t at = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        return veved2d::Color4B(lastFrame[at], lastFrame[at + 1], lastFrame[at + 2], lastFrame[at + 3]);
    }

    // Every channel within the tolerance (alpha not compared).
    static ::testing::AssertionResult near(const veved2d::Color4B& actual, int r, int g, int b, int tolerance = 1)
    {
        if (std::abs(actual.r - r) <= tolerance && std::abs(actual.g - g) <= tolerance
            && std::abs(actual.b - b) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", "
                                             << int(actual.b) << ") is not (" << r << ", " << g << ", " << b
                                             << ")";
    }

    void readFrame()
    {
        lastFrame.assign(static_cast<size_t>(kWidth) * kHeight * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, lastFrame.data());
    }

    TestClock clock;
    veved2d::Director* director = nullptr;
    veved2d::GLViewImpl* view = nullptr;
    veved2d::EventListenerCustom* readListener = nullptr;
    std::vector<uint8_t> lastFrame;
    std::vector<veved2d::Ref*> kept;
};

} // namespace testsupport
