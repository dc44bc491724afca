#pragma once

// GL tests whose window has a depth and an 8-bit stencil buffer.

#include "engine/platform/GLView.h"

#include "support/GLTestFixture.h"

namespace stenciltest {

class StencilWindowFixture : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        saved = veved2d::GLView::getGLContextAttrs();
        veved2d::GLContextAttrs attrs{8, 8, 8, 8, 24, 8, 0};
        veved2d::GLView::setGLContextAttrs(attrs);
        GLTestFixture::SetUp();
    }

    // The last frame drains the autorelease pool while this director and
    // its context still live.
    void TearDown() override
    {
        frame();
        GLTestFixture::TearDown();
        veved2d::GLView::setGLContextAttrs(saved);
    }

    veved2d::GLContextAttrs saved{};
};

} // namespace stenciltest
