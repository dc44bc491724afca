/*
 * Wraps OpenGL frame buffer objects and the textures or render buffers attached to them. Attaching
 * a target only stores it and marks the bindings dirty; the GL calls follow on the next apply,
 * which also records the binding it replaces so that a restore can bring it back. A static set
 * lists the live frame buffers, kept up by constructor and destructor, and clearing them all walks
 * it. One frame buffer may stand for the view's own; its GL object is neither generated nor
 * deleted here.
 */
#include "engine/renderer/FrameBuffer.h"

#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLView.h"

#include <cstdlib>
#include <vector>

namespace veved2d {
namespace experimental {

namespace framebuffer_detail {

GLuint currentBinding(GLenum binding)
{
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return static_cast<GLuint>(name);
}

// A render buffer of the format and size; the binding found is restored.
GLuint makeRenderBuffer(GLenum format, unsigned int width, unsigned int height)
{
    const GLuint previous = currentBinding(GL_RENDERBUFFER_BINDING);
    GLuint buffer = 0;
    glGenRenderbuffers(1, &buffer);
    // Storage is allocated for whatever is bound, so the new buffer has to be bound first.
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, format, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, previous);
    return buffer;
}

void deleteRenderBuffer(GLuint buffer)
{
    if (buffer && glIsRenderbuffer(buffer))
        glDeleteRenderbuffers(1, &buffer);
}

} // namespace framebuffer_detail

// ---- render targets ----

RenderTargetBase::RenderTargetBase(Type type, unsigned int width, unsigned int height)
    : _type(type)
    , _width(width)
    , _height(height)
{
}

RenderTargetBase::~RenderTargetBase() = default;

RenderTarget::RenderTarget(unsigned int width, unsigned int height)
    : RenderTargetBase(Type::Texture, width, height)
{
}

RenderTarget::~RenderTarget()
{
    _texture.reset();
}

bool RenderTarget::init(Texture2D::PixelFormat format)
{
    // Four bytes per pixel, computed from a size_t so that the product does not wrap in unsigned
    // int: 1024 by 512 needs 2097152 bytes. The texture starts out all zero.
    const size_t bytes = static_cast<size_t>(_width) * _height * 4;
    std::vector<unsigned char> zeroes(bytes, 0);
    auto* texture = new Texture2D();
    if (!texture->initWithData(zeroes.data(), static_cast<ssize_t>(bytes), format, static_cast<int>(_width),
                               static_cast<int>(_height),
                               Size(static_cast<float>(_width), static_cast<float>(_height)))) {
        texture->release();
        return false;
    }
    _texture.adopt(texture);
    return true;
}

RenderTarget* RenderTarget::create(unsigned int width, unsigned int height, Texture2D::PixelFormat format)
{
    auto* target = new RenderTarget(width, height);
    if (!target->init(format)) {
        // Deleted directly, since autorelease has not been called on it yet.
        delete target;
        return nullptr;
    }
    target->autorelease();
    return target;
}

RenderTargetRenderBuffer::RenderTargetRenderBuffer(unsigned int width, unsigned int height)
    : RenderTargetBase(Type::RenderBuffer, width, height)
{
}

RenderTargetRenderBuffer::~RenderTargetRenderBuffer()
{
    framebuffer_detail::deleteRenderBuffer(_colorBuffer);
}

RenderTargetRenderBuffer* RenderTargetRenderBuffer::create(unsigned int width, unsigned int height)
{
    auto* target = new RenderTargetRenderBuffer(width, height);
    target->_colorBuffer = framebuffer_detail::makeRenderBuffer(target->_format, width, height);
    target->autorelease();
    return target;
}

RenderTargetDepthStencil::RenderTargetDepthStencil(unsigned int width, unsigned int height)
    : RenderTargetBase(Type::RenderBuffer, width, height)
{
}

RenderTargetDepthStencil::~RenderTargetDepthStencil()
{
    framebuffer_detail::deleteRenderBuffer(_depthStencilBuffer);
}

RenderTargetDepthStencil* RenderTargetDepthStencil::create(unsigned int width, unsigned int height)
{
    auto* target = new RenderTargetDepthStencil(width, height);
    target->_depthStencilBuffer = framebuffer_detail::makeRenderBuffer(GL_DEPTH24_STENCIL8, width, height);
    target->autorelease();
    return target;
}

// ---- frame buffers ----

std::set<FrameBuffer*> FrameBuffer::_frameBuffers;
// Does not own the object: the destructor sets it back to null, after which the next request
// builds a new default.
FrameBuffer* FrameBuffer::_defaultFBO = nullptr;

FrameBuffer::FrameBuffer(uint8_t fid, unsigned int width, unsigned int height)
    : _fid(fid)
    , _width(width)
    , _height(height)
{
    _frameBuffers.insert(this);
}

FrameBuffer::~FrameBuffer()
{
    _rt.reset();
    _rtDepthStencil.reset();
    // The default frame buffer belongs to the view.
    if (!_isDefault && _fbo)
        glDeleteFramebuffers(1, &_fbo);
    _frameBuffers.erase(this);
    if (_defaultFBO == this)
        _defaultFBO = nullptr;
}

FrameBuffer* FrameBuffer::create(uint8_t fid, unsigned int width, unsigned int height)
{
    auto* frameBuffer = new FrameBuffer(fid, width, height);
    frameBuffer->generateFBO();
    frameBuffer->autorelease();
    return frameBuffer;
}

void FrameBuffer::generateFBO()
{
    const GLuint previous = framebuffer_detail::currentBinding(GL_FRAMEBUFFER_BINDING);
    glGenFramebuffers(1, &_fbo);
    // glGenFramebuffers only reserves a name; the first bind creates the object. The earlier
    // binding is then put back, and targets are attached later by applyFBO.
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
}

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* glView)
{
    // An existing default is returned whatever view is passed, null included, and its size is not
    // updated.
    if (_defaultFBO)
        return _defaultFBO;
    if (!glView)
        return nullptr;
    const Size& size = glView->getFrameSize(); // 0 to 65536 a side (GLView::setFrameSize)
    auto* frameBuffer = new FrameBuffer(0, static_cast<unsigned int>(size.width),
                                        static_cast<unsigned int>(size.height));
    // Takes over the object bound at this moment, so the first call must come while the view's own
    // frame buffer is bound.
    frameBuffer->_fbo = framebuffer_detail::currentBinding(GL_FRAMEBUFFER_BINDING);
    frameBuffer->_isDefault = true;
    frameBuffer->autorelease();
    _defaultFBO = frameBuffer;
    return frameBuffer;
}

void FrameBuffer::applyDefaultFBO()
{
    if (_defaultFBO)
        _defaultFBO->applyFBO();
}

void FrameBuffer::clearAllFBOs()
{
    // clearFBO neither adds nor removes frame buffers, so the set stays valid during the walk.
    for (FrameBuffer* frameBuffer : _frameBuffers)
        frameBuffer->clearFBO();
}

// There is a single slot for the previous binding, and clearFBO uses it too. Applying the same
// frame buffer twice without a restore records its own name, and restoreFBO then leaves it bound,
// so pair each apply with a restore.
void FrameBuffer::applyFBO()
{
    _previousFBO = framebuffer_detail::currentBinding(GL_FRAMEBUFFER_BINDING);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    // Attachments are state of the GL object and persist, so they are sent again only after a
    // change. Those of the default frame buffer are left as they are.
    if (_fboBindingDirty && !_isDefault) {
        if (_rt && _rt->getType() == RenderTargetBase::Type::Texture) {
            Texture2D* texture = _rt->getTexture();
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   texture ? texture->getName() : 0, 0);
        } else {
            // Reached for a render buffer target and for no target at all; name 0 detaches the
            // colour attachment.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      _rt ? _rt->getBuffer() : 0);
        }
        // Depth and stencil share one packed buffer, so the same name goes to both points; 0
        // detaches both.
        const GLuint depthStencil = _rtDepthStencil ? _rtDepthStencil->getBuffer() : 0;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        _fboBindingDirty = false;
    }
    glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void FrameBuffer::clearFBO()
{
    applyFBO();
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearDepth(_clearDepth);
    glClearStencil(_clearStencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    restoreFBO();
}

void FrameBuffer::restoreFBO()
{
    glBindFramebuffer(GL_FRAMEBUFFER, _previousFBO);
}

void FrameBuffer::attachRenderTarget(RenderTargetBase* renderTarget)
{
    // Null is ignored here, so a colour target can be replaced but not removed. A rejected target
    // leaves the present one attached.
    if (_isDefault || !renderTarget)
        return;
    if (renderTarget->getWidth() != _width || renderTarget->getHeight() != _height)
        return;
    _rt = renderTarget;
    _fboBindingDirty = true;
}

void FrameBuffer::attachDepthStencilTarget(RenderTargetDepthStencil* renderTarget)
{
    if (_isDefault)
        return;
    // Null skips the size test and empties the stored target; the next apply then detaches it in
    // GL.
    if (renderTarget && (renderTarget->getWidth() != _width || renderTarget->getHeight() != _height))
        return;
    _rtDepthStencil = renderTarget;
    _fboBindingDirty = true;
}

} // namespace experimental
} // namespace veved2d
