#include "engine/renderer/Renderer.h"

#include "engine/platform/GL.h"

namespace veved2d {

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

void Renderer::initGLView()
{
    _glViewAssigned = true;
}

void Renderer::render()
{
    _isRendering = true;
    clean();
    _isRendering = false;
}

void Renderer::clean()
{
}

void Renderer::clear()
{
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
}

void Renderer::setDepthTest(bool enable)
{
    if (enable) {
        glClearDepth(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    _isDepthTestFor2D = enable;
}

} // namespace veved2d
