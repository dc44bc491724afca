#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/math/Color.h"
#include "engine/renderer/textures/Texture2D.h"

#include <cstdint>
#include <set>

namespace veved2d {

class GLView;

namespace experimental {

// A viewport: left, bottom, width, height.
struct Viewport {
    Viewport() = default;
    Viewport(float left, float bottom, float width, float height)
        : _left(left)
        , _bottom(bottom)
        , _width(width)
        , _height(height)
    {
    }

    float _left = 0.0f;
    float _bottom = 0.0f;
    float _width = 1.0f;
    float _height = 1.0f;
};

// An attachment of a frame buffer: a texture or a render buffer.
class RenderTargetBase : public Ref {
public:
    enum class Type {
        RenderBuffer = 0,
        Texture = 1,
    };

    ~RenderTargetBase() override;

    virtual Texture2D* getTexture() const { return nullptr; }
    virtual uint32_t getBuffer() const { return 0; }

    Type getType() const { return _type; }
    unsigned int getWidth() const { return _width; }
    unsigned int getHeight() const { return _height; }

protected:
    RenderTargetBase(Type type, unsigned int width, unsigned int height);

    Type _type;
    unsigned int _width;
    unsigned int _height;
};

// A colour attachment backed by a texture.
class RenderTarget : public RenderTargetBase {
public:
    // Null when the texture cannot be made.
    static RenderTarget* create(unsigned int width, unsigned int height,
                                Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888);

    ~RenderTarget() override;

    Texture2D* getTexture() const override { return _texture.get(); }

protected:
    RenderTarget(unsigned int width, unsigned int height);
    bool init(Texture2D::PixelFormat format);

    Retained<Texture2D> _texture;
};

// A colour attachment backed by a GL_RGBA4 render buffer.
class RenderTargetRenderBuffer : public RenderTargetBase {
public:
    static RenderTargetRenderBuffer* create(unsigned int width, unsigned int height);

    ~RenderTargetRenderBuffer() override;

    uint32_t getBuffer() const override { return _colorBuffer; }
    uint32_t getFormat() const { return _format; }

protected:
    RenderTargetRenderBuffer(unsigned int width, unsigned int height);

    uint32_t _format = 0x8056; // GL_RGBA4
    uint32_t _colorBuffer = 0;
};

// A combined depth and stencil render buffer (GL_DEPTH24_STENCIL8).
class RenderTargetDepthStencil : public RenderTargetBase {
public:
    static RenderTargetDepthStencil* create(unsigned int width, unsigned int height);

    ~RenderTargetDepthStencil() override;

    uint32_t getBuffer() const override { return _depthStencilBuffer; }

protected:
    RenderTargetDepthStencil(unsigned int width, unsigned int height);

    uint32_t _depthStencilBuffer = 0;
};

// A GL frame buffer object with a colour target, an optional depth-stencil
// target and clear values. Every live frame buffer is listed class-wide so
// that the director can clear them all each frame. Main thread only.
class FrameBuffer : public Ref {
public:
    static FrameBuffer* create(uint8_t fid, unsigned int width, unsigned int height);

    // The frame buffer of the view itself, made on the first call from the
    // binding current then; null without a view. Autoreleased: whoever
    // keeps it retains it.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* glView);
    static void applyDefaultFBO();
    static void clearAllFBOs();

    ~FrameBuffer() override;

    // Binds the FBO (remembering the previous binding), attaching the
    // targets first when they changed.
    void applyFBO();
    // Applies, clears colour, depth and stencil, binds the previous FBO.
    void clearFBO();
    void restoreFBO();

    // Ignored for the default frame buffer and for a target of another
    // size.
    void attachRenderTarget(RenderTargetBase* renderTarget);
    // Null detaches.
    void attachDepthStencilTarget(RenderTargetDepthStencil* renderTarget);

    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    float getClearDepth() const { return _clearDepth; }
    void setClearStencil(int8_t stencil) { _clearStencil = stencil; }
    int8_t getClearStencil() const { return _clearStencil; }

    uint32_t getFBO() const { return _fbo; }
    uint8_t getFID() const { return _fid; }
    RenderTargetBase* getRenderTarget() const { return _rt.get(); }
    RenderTargetDepthStencil* getDepthStencilTarget() const { return _rtDepthStencil.get(); }
    bool isDefaultFBO() const { return _isDefault; }
    unsigned int getWidth() const { return _width; }
    unsigned int getHeight() const { return _height; }

    // The live frame buffers, ordered by address.
    static const std::set<FrameBuffer*>& getAllFrameBuffers() { return _frameBuffers; }

protected:
    FrameBuffer(uint8_t fid, unsigned int width, unsigned int height);
    void generateFBO();

    uint32_t _fbo = 0;
    uint32_t _previousFBO = 0;
    bool _fboBindingDirty = true;
    uint8_t _fid = 0;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    float _clearDepth = 1.0f;
    int8_t _clearStencil = 0;
    unsigned int _width = 0;
    unsigned int _height = 0;
    Retained<RenderTargetBase> _rt;
    Retained<RenderTargetDepthStencil> _rtDepthStencil;
    bool _isDefault = false;

    static std::set<FrameBuffer*> _frameBuffers;
    static FrameBuffer* _defaultFBO;
};

} // namespace experimental
} // namespace veved2d
