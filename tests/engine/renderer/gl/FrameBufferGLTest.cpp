/*
 * Checks the engine's frame buffer objects against the state GL reports. Colour and depth-stencil
 * targets are attached to off-screen buffers, a frame clears them, and then each buffer is bound
 * with applyFBO so that its attachments, bit depths or a pixel can be read. A second test covers
 * the default buffer that stands for the window. attachedName and readPixel work on whatever is
 * bound, so their calls sit between applyFBO and restoreFBO.
 */
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/textures/Texture2D.h"

#include "support/GLTestFixture.h"


namespace {

using veved2d::experimental::FrameBuffer;
using veved2d::experimental::RenderTarget;
using veved2d::experimental::RenderTargetDepthStencil;
using veved2d::experimental::RenderTargetRenderBuffer;

GLint boundFrameBuffer()
{
    GLint name = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    return name;
}

GLint attachedName(GLenum attachment)
{
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return name;
}

// Pixel (10, 10) of the bound frame buffer.
veved2d::Color4B readPixel()
{
    unsigned char rgba[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return veved2d::Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
}

class FrameBufferGL : public testsupport::GLTestFixture {};

TEST_F(FrameBufferGL, ClearsItsTargetsEveryFrameAndReadsBack)
{
    FrameBuffer* fbo = FrameBuffer::create(1, 64, 32);
    // create hands out an autoreleased object; without this reference it would not outlast the
    // frame below.
    fbo->retain();
    RenderTarget* colour = RenderTarget::create(64, 32, veved2d::Texture2D::PixelFormat::RGBA8888);
    RenderTargetDepthStencil* depthStencil = RenderTargetDepthStencil::create(64, 32);
    ASSERT_NE(colour, nullptr);
    fbo->attachRenderTarget(colour);
    fbo->attachDepthStencilTarget(depthStencil);
    // Neither size equals 64 x 32, so both calls must leave the earlier targets in place; 64 x 64
    // matches in width alone.
    fbo->attachRenderTarget(RenderTarget::create(32, 32));
    fbo->attachDepthStencilTarget(RenderTargetDepthStencil::create(64, 64));
    EXPECT_EQ(fbo->getRenderTarget(), colour) << "a target of another size is ignored";
    EXPECT_EQ(fbo->getDepthStencilTarget(), depthStencil);
    fbo->setClearColor(veved2d::Color4F(0.25f, 0.5f, 0.75f, 1.0f));

    // A second one on a colour render buffer.
    FrameBuffer* buffered = FrameBuffer::create(2, 16, 16);
    buffered->retain();
    buffered->attachRenderTarget(RenderTargetRenderBuffer::create(16, 16));
    buffered->setClearColor(veved2d::Color4F(1.0f, 0.0f, 1.0f, 1.0f));

    // The director clears every frame buffer at the start of the frame.
    frame();
    EXPECT_EQ(boundFrameBuffer(), 0) << "the window's frame buffer is bound again";

    buffered->applyFBO();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_TRUE(near(readPixel(), 255, 0, 255));
    buffered->restoreFBO();

    fbo->applyFBO();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(attachedName(GL_COLOR_ATTACHMENT0), static_cast<GLint>(colour->getTexture()->getName()));
    EXPECT_EQ(attachedName(GL_STENCIL_ATTACHMENT), static_cast<GLint>(depthStencil->getBuffer()));
    GLint depthBits = 0, stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_EQ(depthBits, 24);
    EXPECT_EQ(stencilBits, 8);
    // The clear colour in bytes: 0.25 * 255 = 63.75, 0.5 * 255 = 127.5 and 0.75 * 255 = 191.25,
    // rounded to 64, 128 and 191.
    EXPECT_TRUE(near(readPixel(), 64, 128, 191));

    // Unchanged targets are not attached again.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // The texture was just detached with a direct GL call. If the next applyFBO attached it again,
    // the name read below would be the texture's and not 0.
    fbo->restoreFBO();
    fbo->applyFBO();
    EXPECT_EQ(attachedName(GL_COLOR_ATTACHMENT0), 0);
    fbo->restoreFBO();
    EXPECT_EQ(boundFrameBuffer(), 0);

    EXPECT_EQ(FrameBuffer::getAllFrameBuffers().count(fbo), 1u);
    fbo->release();
    buffered->release();
    // The pointer serves only as a lookup key here, as the last reference is gone.
    EXPECT_EQ(FrameBuffer::getAllFrameBuffers().count(fbo), 0u);
}

TEST_F(FrameBufferGL, DefaultFrameBufferIsTheViewsAndTakesNoTargets)
{
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr);
    FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(view);
    ASSERT_NE(fbo, nullptr);
    fbo->retain();
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(view), fbo);
    EXPECT_TRUE(fbo->isDefaultFBO());
    EXPECT_EQ(fbo->getFBO(), 0u);

    // The size is the default buffer's own, so a size mismatch can't be the reason for the
    // refusal.
    fbo->attachRenderTarget(RenderTarget::create(fbo->getWidth(), fbo->getHeight()));
    EXPECT_EQ(fbo->getRenderTarget(), nullptr);
    // GL keeps earlier errors until they are read; draining them leaves only those of
    // applyDefaultFBO for the check below.
    while (glGetError() != GL_NO_ERROR) {
    }
    FrameBuffer::applyDefaultFBO();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "nothing is attached to the window's buffer";
    fbo->release();
}

} // namespace
