#pragma once

// GL tests: a real GLFW window (under Xvfb in CI) through the desktop view,
// director frames, and the frame read back before it is swapped away. The
// cases of a process share one window; each case gets a new director and
// leaves GL and the window as it found them, checked at its end.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/math/Color.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Scene.h"

#include "support/TestClock.h"
#include "support/GLCallCounter.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>


namespace testsupport {

// The one window of the process's GL cases. It is made again when a case
// left it changed (size, design resolution, scale, context attributes) or
// when another view ended GLFW under it.
class SharedGLWindow {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    static veved2d::GLViewImpl* acquire()
    {
        State& s = state();
        if (s.view && (glfwGetCurrentContext() != s.window || !(look(s.view) == s.made)))
            drop();
        if (!s.view) {
            s.view = veved2d::GLViewImpl::createWithRect("veved-gl-test", veved2d::Rect(0, 0, kWidth, kHeight));
            if (!s.view)
                return nullptr;
            s.view->retain();
            s.window = s.view->getWindow();
            s.made = look(s.view);
        }
        return s.view;
    }

    // Closes the window; the next case opens a new one.
    static void drop()
    {
        State& s = state();
        if (s.view)
            s.view->release();
        s.view = nullptr;
        s.window = nullptr;
    }

private:
    // What a case may change of the view and the window.
    struct Look {
        veved2d::Size frame, design;
        veved2d::ResolutionPolicy policy{};
        float scaleX = 0, scaleY = 0, zoom = 0, contentScale = 0;
        veved2d::Rect viewport;
        int retina = 0, windowWidth = 0, windowHeight = 0;
        std::string name;
        bool vr = false, closing = false;
        veved2d::GLContextAttrs attrs{};

        bool operator==(const Look& o) const
        {
            return frame.equals(o.frame) && design.equals(o.design) && policy == o.policy && scaleX == o.scaleX
                && scaleY == o.scaleY && zoom == o.zoom && contentScale == o.contentScale
                && viewport.equals(o.viewport) && retina == o.retina && windowWidth == o.windowWidth
                && windowHeight == o.windowHeight && name == o.name && vr == o.vr && closing == o.closing
                && std::memcmp(&attrs, &o.attrs, sizeof attrs) == 0;
        }
    };

    struct State {
        veved2d::GLViewImpl* view = nullptr;
        GLFWwindow* window = nullptr;
        Look made;
    };

    static State& state()
    {
        static State s;
        return s;
    }

    static Look look(veved2d::GLViewImpl* view)
    {
        Look l;
        l.frame = view->getFrameSize();
        l.design = view->getDesignResolutionSize();
        l.policy = view->getResolutionPolicy();
        l.scaleX = view->getScaleX();
        l.scaleY = view->getScaleY();
        l.zoom = view->getFrameZoomFactor();
        l.contentScale = view->getContentScaleFactor();
        l.viewport = view->getViewPortRect();
        l.retina = view->getRetinaFactor();
        l.name = view->getViewName();
        l.vr = view->getVR() != nullptr;
        l.attrs = veved2d::GLView::getGLContextAttrs();
        if (GLFWwindow* window = view->getWindow()) {
            glfwGetWindowSize(window, &l.windowWidth, &l.windowHeight);
            l.closing = glfwWindowShouldClose(window) != 0;
        } else {
            l.closing = true;
        }
        return l;
    }
};

// GL errors pending in the context, as text ("" when none).
inline std::string pendingGLErrors()
{
    std::string errors;
    for (int i = 0; i < 16; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        char text[16];
        std::snprintf(text, sizeof text, " 0x%04x", error);
        errors += text;
    }
    return errors;
}

// GL back to its defaults where the engine sets state, so that no case
// draws with what an earlier one left bound or enabled.
inline void resetGLState(int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLint attribs = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attribs);
    for (GLint i = 0; i < attribs && i < 32; ++i)
        glDisableVertexAttribArray(static_cast<GLuint>(i));
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    for (GLint i = 0; i < units && i < 32; ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE,
                       GL_POLYGON_OFFSET_FILL})
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glStencilMask(0xffffffffu);
    glStencilFunc(GL_ALWAYS, 0, 0xffffffffu);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonOffset(0, 0);
    glLineWidth(1);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    glClearStencil(0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
}

class GLTestFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = SharedGLWindow::kWidth;
    static constexpr int kHeight = SharedGLWindow::kHeight;

    void SetUp() override { startDirector(); }

    void TearDown() override
    {
        for (auto* object : kept)
            object->release();
        kept.clear();
        stopDirector();
    }

    // A case ends with no GL error pending.
    static void expectNoGLError(const char* where)
    {
        const std::string errors = pendingGLErrors();
        EXPECT_TRUE(errors.empty()) << where << " left GL errors:" << errors;
    }

    // A director a case starts with runs nothing: one that does was left by
    // an earlier case that never ended it. It is ended here.
    static void expectFreshDirector(veved2d::Director* director)
    {
        if (director->getRunningScene()) {
            ADD_FAILURE() << "a running scene was left behind by an earlier case";
            director->reset();
        }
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

    // A new director on the shared window, one frame drawn.
    void startDirector()
    {
        director = veved2d::Director::getInstance();
        expectFreshDirector(director);
        view = SharedGLWindow::acquire();
        ASSERT_NE(view, nullptr) << "no GL window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1)";
        view->retain();
        pendingGLErrors();
        director->setOpenGLView(view);
        GLCallCounter::reset();
        GLCallCounter::install();
        director->startAnimation();
        // Reads every frame after it is drawn, before it is swapped.
        readListener = director->getEventDispatcher()->addCustomEventListener(
            veved2d::Director::EVENT_AFTER_DRAW, [this](veved2d::EventCustom*) { readFrame(); });
        frame();
    }

    // Resets and deletes the director, then leaves the window as it was
    // made: GL state back to its defaults, touches lifted.
    void stopDirector()
    {
        // Objects autoreleased since the last frame go while their director
        // and its renderer still live (a group command hands its queue id
        // back to the renderer that gave it).
        if (veved2d::AutoreleasePool* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
        if (director) {
            expectNoGLError("the case");
            director->getEventDispatcher()->removeEventListener(readListener);
            liftTouches();
            veved2d::Scene* running = director->getRunningScene();
            if (running)
                running->retain();
            // What the director's purge does, but the window stays open.
            director->reset();
            if (running) {
                EXPECT_FALSE(running->isRunning()) << "the case left its scene running after the director's reset";
                // Goes while its director lives, as in the director's purge.
                running->release();
            }
            director->setOpenGLView(nullptr);
            director->release();
            director = nullptr;
        }
        if (view) {
            resetGLState(kWidth, kHeight);
            expectNoGLError("the fixture's GL reset");
            view->release();
            view = nullptr;
        }
    }

    // Touches a case began and never ended end as cancelled.
    void liftTouches()
    {
        if (!view || view->getAllTouches().empty())
            return;
        for (intptr_t id = -8; id < 64 && !view->getAllTouches().empty(); ++id) {
            float x = 0, y = 0;
            view->handleTouchesCancel(1, &id, &x, &y);
        }
        EXPECT_TRUE(view->getAllTouches().empty()) << "the case left touches down that the fixture cannot lift";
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
