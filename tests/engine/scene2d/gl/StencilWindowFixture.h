#pragma once

// GL tests whose window has a depth and an 8-bit stencil buffer.

#include "engine/platform/view/GLView.h"

#include "support/GLTestFixture.h"

namespace stenciltest {

// While it lives, new windows get a depth and an 8-bit stencil buffer; a
// fixture member, so it is in place before SetUp opens the window.
class StencilContextAttrs {
public:
    StencilContextAttrs()
        : _saved(veved2d::GLView::getGLContextAttrs())
    {
        veved2d::GLContextAttrs attrs{8, 8, 8, 8, 24, 8, 0};
        veved2d::GLView::setGLContextAttrs(attrs);
    }
    ~StencilContextAttrs() { veved2d::GLView::setGLContextAttrs(_saved); }
    StencilContextAttrs(const StencilContextAttrs&) = delete;
    StencilContextAttrs& operator=(const StencilContextAttrs&) = delete;

private:
    veved2d::GLContextAttrs _saved;
};

class StencilWindowFixture : public testsupport::GLTestFixture {
protected:
    // The last frame drains the autorelease pool while this director and
    // its context still live.
    void TearDown() override
    {
        frame();
        GLTestFixture::TearDown();
    }

    StencilContextAttrs stencilAttrs;
};

} // namespace stenciltest
