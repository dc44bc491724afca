/*
 * Redirects drawing into a texture through a frame buffer object that lives as long as the
 * grabber. A texture has to be attached with grab first; after that beforeRender and afterRender
 * work as a pair. One saved binding and one saved clear colour are all that is kept, so pairs
 * cannot nest.
 */
#include "engine/scene2d/grid/GridGrabber.h"

#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/textures/Texture2D.h"

namespace veved2d {

Grabber::Grabber()
{
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    _FBO = name;
}

Grabber::~Grabber()
{
    GLuint name = _FBO;
    glDeleteFramebuffers(1, &name);
}

void Grabber::grab(Texture2D* texture)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture ? texture->getName() : 0, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        log("Grabber::grab: frame buffer status 0x%x: nothing drawn through the grid will show",
            static_cast<unsigned>(status));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
}

void Grabber::beforeRender(Texture2D*)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    // The clear colour is global GL state: it is read before being overwritten so that afterRender
    // can put it back.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, _oldClearColor);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Grabber::afterRender(Texture2D*)
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    glClearColor(_oldClearColor[0], _oldClearColor[1], _oldClearColor[2], _oldClearColor[3]);
}

} // namespace veved2d
