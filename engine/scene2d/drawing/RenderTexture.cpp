/*
 * Draws nodes into a texture through a framebuffer object and shows the result with a vertically
 * flipped sprite. Work happens in two phases: begin and end record commands into a render group of
 * their own, and onBegin, the clear handlers and onEnd run later, when the renderer executes that
 * group. Nodes visited between begin and end land in the group and so in the texture. Matrices,
 * clear values and the previous framebuffer are kept in members shared by both phases, which is
 * why a second begin is refused until end. Saving is queued in the same way and reads the pixels
 * back when its command runs.
 */
#include "engine/scene2d/drawing/RenderTexture.h"

#include "engine/base/settings/Configuration.h"
#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Utils.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/nodes/TreeWalks.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace veved2d {

namespace {

// Some GPUs keep stale data after a frame buffer switch.
bool needsTextureCopy()
{
    return Configuration::getInstance()->checkForGLExtension("GL_QCOM");
}

// A name appended to the writable path must stay beneath it.
bool isWritableRelativeName(const std::string& name)
{
    // A leading separator of either kind is refused on its own, whatever isAbsolutePath answers
    // for the platform.
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return false;
    if (FileUtils::getInstance()->isAbsolutePath(name))
        return false;
    size_t start = 0;
    // Compares whole segments, split at both kinds of slash: "a/../b" is refused, while "a/..b"
    // passes. The <= lets the last segment be tested even when it is empty.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

RenderTexture* RenderTexture::create(int w, int h)
{
    // A depth and stencil format of 0 means that no renderbuffer is made, only the colour texture.
    return create(w, h, Texture2D::PixelFormat::RGBA8888, 0);
}

RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format)
{
    return create(w, h, format, 0);
}

RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format, uint32_t depthStencilFormat)
{
    auto* texture = new RenderTexture();
    if (texture->initWithWidthAndHeight(w, h, format, depthStencilFormat)) {
        texture->autorelease();
        return texture;
    }
    delete texture;
    return nullptr;
}

RenderTexture::RenderTexture()
{
    // These handlers are bound once and each use only initialises the command again. The save
    // command is the exception: its function carries a path and is set by saveToFile.
    _beginWithClearCommand.func = [this] { onClear(); };
    _clearCommand.func = [this] { onClear(); };
    _clearDepthCommand.func = [this] { onClearDepth(); };
    _beginCommand.func = [this] { onBegin(); };
    _endCommand.func = [this] { onEnd(); };
}

RenderTexture::~RenderTexture()
{
    _sprite.reset();
    _textureCopy.reset();
    // A name of 0 means that initialisation did not get as far as creating the object.
    if (_FBO)
        glDeleteFramebuffers(1, &_FBO);
    if (_depthRenderBuffer)
        glDeleteRenderbuffers(1, &_depthRenderBuffer);
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format)
{
    return initWithWidthAndHeight(w, h, format, 0);
}

// Sizes come in points and are scaled to pixels: 100 x 50 at a scale of 2 gives a 200 x 100
// texture. On success the framebuffer and renderbuffer bindings are put back as they were found.
// On failure _texture is null again, and the GL objects already made are left to the destructor.
bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format,
                                           uint32_t depthStencilFormat)
{
    const float scale = _director->getContentScaleFactor();
    // Computed in double so that a large int is compared with the limit before anything is
    // converted back to int.
    const double scaledW = static_cast<double>(w) * scale;
    const double scaledH = static_cast<double>(h) * scale;
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    const double limit = maxTextureSize > 0 ? maxTextureSize : 65536.0;
    // A scaled side below 1 is refused because the cast to int would turn it into 0 pixels.
    if (w <= 0 || h <= 0 || scaledW < 1.0 || scaledH < 1.0 || scaledW > limit || scaledH > limit) {
        log("RenderTexture: invalid size %d x %d (the largest texture has %d pixels a side)", w, h,
            static_cast<int>(limit));
        return false;
    }
    // Bounded: the director keeps its scale factor in (0, 16], so both sizes
    // are finite and within [1, limit] here.
    const int pixelsW = static_cast<int>(scaledW);
    const int pixelsH = static_cast<int>(scaledH);
    if (_texture) {
        log("RenderTexture: already initialised");
        return false;
    }

    // The first two rectangles are in points and the viewport in pixels. With these defaults both
    // origins are equal, so onBegin places the viewport at (0, 0).
    _rtTextureRect = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
    _fullRect = _rtTextureRect;
    _fullviewPort = Rect(0, 0, static_cast<float>(pixelsW), static_cast<float>(pixelsH));

    GLint oldFBO = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    _oldFBO = oldFBO;

    int powW = pixelsW;
    int powH = pixelsH;
    if (!Configuration::getInstance()->supportsNPOT()) {
        // Without support for other sizes the texture is raised to powers of two: 200 x 100 pixels
        // become 256 x 128.
        powW = nextPOT(pixelsW);
        powH = nextPOT(pixelsH);
    }

    // Four bytes are reserved for each pixel whatever the format. The zeroed block fills the
    // texture and, where there is one, the copy, and is freed once for all outcomes after the
    // loop.
    const size_t dataLen = static_cast<size_t>(powW) * static_cast<size_t>(powH) * 4;
    void* data = std::calloc(dataLen, 1);
    if (!data) {
        log("RenderTexture: no memory for %d x %d pixels", powW, powH);
        return false;
    }
    _pixelFormat = format;
    const Size contentSize(static_cast<float>(pixelsW), static_cast<float>(pixelsH));

    bool ok = false;
    GLint oldRBO = 0;
    // Runs once; a break from any step leads to the common cleanup below.
    do {
        _texture.adopt(new Texture2D());
        if (!_texture->initWithData(data, static_cast<ssize_t>(dataLen), _pixelFormat, powW, powH, contentSize))
            break;

        glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);
        if (needsTextureCopy()) {
            _textureCopy.adopt(new Texture2D());
            if (!_textureCopy->initWithData(data, static_cast<ssize_t>(dataLen), _pixelFormat, powW, powH,
                                            contentSize))
                break;
        }

        glGenFramebuffers(1, &_FBO);
        glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);

        if (depthStencilFormat != 0) {
            _depthAndStencilFormat = depthStencilFormat;
            glGenRenderbuffers(1, &_depthRenderBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, _depthRenderBuffer);
            // The renderbuffer takes the raised size, to match the colour texture it is attached
            // beside.
            glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, powW, powH);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
            // Only this packed format is attached for stencil as well; with another format the
            // framebuffer has depth but no stencil.
            if (depthStencilFormat == GL_DEPTH24_STENCIL8)
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                          _depthRenderBuffer);
        }

        _texture->setAntiAliasTexParameters();
        if (_textureCopy)
            _textureCopy->setAntiAliasTexParameters();

        // The texture's content size is its allocated size; a raised
        // power-of-two texture still shows only the asked-for area.
        Sprite* sprite = powW == pixelsW && powH == pixelsH
            ? Sprite::createWithTexture(_texture.get())
            : Sprite::createWithTexture(_texture.get(), Rect(0, 0, static_cast<float>(pixelsW) / scale,
                                                       static_cast<float>(pixelsH) / scale));
        if (!sprite)
            break;
        setSprite(sprite);
        // GL stores the bottom row first, so the rendered image would otherwise appear upside
        // down.
        _sprite->setFlippedY(true);
        // The colours in the texture are taken as already multiplied by their alpha, so the source
        // factor is GL_ONE. The sprite's opacity must then scale the colour too, which the next
        // call asks for.
        _sprite->setBlendFunc(BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
        _sprite->setOpacityModifyRGB(true);

        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));

        // Until this is switched on, draw does nothing and the texture changes only through
        // explicit begin and end calls.
        _autoDraw = false;
        addChild(_sprite.get());
        ok = true;
    } while (false);

    std::free(data);
    if (!ok) {
        _texture = nullptr;
        // The bindings are changed only after _FBO has been generated; before that there is
        // nothing to restore and oldRBO may not have been read.
        if (_FBO) {
            glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
        }
        log("RenderTexture: could not create a %d x %d texture", powW, powH);
    }
    return ok;
}

namespace rendertexture_detail {

bool s_reportedCycle = false;

// The virtual viewport and the view's viewport come from scripts: their
// pixels are clamped to what GL takes, NaN gives 0.
void viewport(float x, float y, float width, float height)
{
    // GL rejects a negative width or height, so those are clamped from 0, while the origin may be
    // negative to shift the picture left or down.
    constexpr GLint kMostPixels = std::numeric_limits<GLint>::max();
    glViewport(checked::clamp<GLint>(x, -kMostPixels, kMostPixels).value_or(0),
               checked::clamp<GLint>(y, -kMostPixels, kMostPixels).value_or(0),
               checked::clamp<GLsizei>(width, 0, kMostPixels).value_or(0),
               checked::clamp<GLsizei>(height, 0, kMostPixels).value_or(0));
}

} // namespace rendertexture_detail

// The sprite counts as a link whether or not it is also a child: initWithWidthAndHeight adds its
// sprite as a child, but setSprite leaves the child list alone.
const Node* RenderTexture::linkedNode() const
{
    return _sprite.get();
}

// The sprite is a link that the render texture visits: it refuses any node
// that leads back to the render texture through children and links (see
// shared/design/ARCHITECTURE.md, "Handlers that change what called them"),
// and a sprite that leads back to the render texture (put under it later)
// is not visited again from there.
void RenderTexture::setSprite(Sprite* sprite)
{
    if (node_links::refuses(this, sprite, "RenderTexture::setSprite"))
        return;
    // Stored before the old one goes: its last release may free this node.
    _sprite = sprite;
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport)
{
    // Only the origin changes; the size set at initialisation stays. The values are read by
    // onBegin when the group runs, so a change made after begin but before rendering still
    // applies.
    _rtTextureRect.origin = rtBegin;
    _fullRect = fullRect;
    _fullviewPort = fullViewport;
}

void RenderTexture::fitProjectionToTexture()
{
    // Sets the director's projection afresh, so that the scale below is not multiplied onto an
    // already fitted matrix.
    _director->setProjection(_director->getProjection());
    const Size winSize = _director->getWinSizeInPixels();
    const Size textureSize = _fullviewPort.size;
    // setVirtualViewport can store an empty size, which would divide by zero below.
    if (textureSize.width <= 0 || textureSize.height <= 0)
        return;
    // Keeps pixel sizes equal between window and texture. For an 800 pixel window and a 400 pixel
    // texture the ratio is 2 and the bounds are -0.5 and 0.5, which doubles x: a node 100 pixels
    // wide, an eighth of the window, becomes a quarter of the texture, again 100 pixels.
    const float widthRatio = winSize.width / textureSize.width;
    const float heightRatio = winSize.height / textureSize.height;
    Mat4 orthoMatrix;
    Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                      1.0f / heightRatio, -1, 1, &orthoMatrix);
    _director->multiplyMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
}

void RenderTexture::begin()
{
    tryBegin();
}

// Returns whether recording started. Callers that go on to add commands or call end must stop on
// false, or they would act on the group of the earlier begin.
bool RenderTexture::tryBegin()
{
    // A second group command of the same texture would sit inside its own
    // group.
    if (_begun) {
        log("RenderTexture::begin: refused: the texture's previous begin has no end yet");
        return false;
    }
    _begun = true;
    _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    // Saved before fitting, because onBegin loads this matrix and does the fitting again when the
    // group runs. The fit below serves the nodes visited while recording.
    _projectionMatrix = _director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _transformMatrix = _director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    if (!_keepMatrix)
        fitProjectionToTexture();

    Renderer* renderer = _director->getRenderer();
    _groupCommand.init(_globalZOrder);
    // The group command goes into the current queue before pushGroup redirects later commands, so
    // the whole group runs at this place in the surrounding order. The begin command is added
    // after the push and is the first one inside.
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beginCommand.init(_globalZOrder);
    renderer->addCommand(&_beginCommand);
    return true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   uint32_t flags)
{
    // A refused begin leaves the stored clear values untouched, since the open recording may still
    // need them.
    if (!tryBegin())
        return;
    // Stored, not applied: onClear reads these members when the group runs, so a later change in
    // the same frame also affects this clear.
    setClearColor(Color4F(r, g, b, a));
    setClearDepth(depthValue);
    setClearStencil(stencilValue);
    setClearFlags(flags);
    _beginWithClearCommand.init(_globalZOrder);
    _director->getRenderer()->addCommand(&_beginWithClearCommand);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue)
{
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue)
{
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a)
{
    // The zeros for depth and stencil are stored, but the flags keep onClear from applying them.
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::end()
{
    if (!_begun) {
        log("RenderTexture::end: refused: the texture has no begin to end");
        return;
    }
    _begun = false;
    Renderer* renderer = _director->getRenderer();
    _endCommand.init(_globalZOrder);
    // Added before popGroup, so that it is the last command inside the group; after the pop it
    // would go to the outer queue.
    renderer->addCommand(&_endCommand);
    renderer->popGroup();
    // Popped in the reverse order of the pushes in tryBegin.
    _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
}

void RenderTexture::clear(float r, float g, float b, float a)
{
    // Needed although beginWithClear would refuse by itself: the end call that follows would then
    // close the recording that is still open.
    if (_begun) {
        log("RenderTexture::clear: refused between begin and end");
        return;
    }
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::clearDepth(float depthValue)
{
    if (!tryBegin())
        return;
    setClearDepth(depthValue);
    _clearDepthCommand.init(_globalZOrder);
    _director->getRenderer()->addCommand(&_clearDepthCommand);
    end();
}

// Acts at once on the framebuffer bound at the time of the call, unlike clear and clearDepth,
// which queue a group. The previous clear value is put back afterwards.
void RenderTexture::clearStencil(int stencilValue)
{
    GLint oldStencil = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
    glClearStencil(stencilValue);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(oldStencil);
}

// Attaches the copy, clears, and attaches the real texture again, so the texture's colours survive
// while its attachment is renewed. The depth buffer belongs to the framebuffer and is really
// cleared. The caller must have bound _FBO.
void RenderTexture::clearThroughCopy()
{
    if (!_textureCopy || !needsTextureCopy())
        return;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
}

void RenderTexture::onBegin()
{
    // The stack tops are saved in members and overwritten in place, not pushed; onEnd loads them
    // back, so each onBegin needs its onEnd before the next one.
    _oldProjMatrix = _director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, _projectionMatrix);
    _oldTransMatrix = _director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _transformMatrix);

    if (!_keepMatrix)
        fitProjectionToTexture();

    const float viewportWidth = _fullviewPort.size.width;
    const float viewportHeight = _fullviewPort.size.height;
    // Shifts the viewport so that the part of the full rectangle starting at the texture's origin
    // falls on the texture. With a full width of 1000 from 0, an origin at 200 and a viewport 2000
    // pixels wide, x is (0 - 200) * 2000 / 1000 = -400.
    const float viewportX = _fullRect.size.width > 0
        ? (_fullRect.origin.x - _rtTextureRect.origin.x) * viewportWidth / _fullRect.size.width
        : 0.0f;
    const float viewportY = _fullRect.size.height > 0
        ? (_fullRect.origin.y - _rtTextureRect.origin.y) * viewportHeight / _fullRect.size.height
        : 0.0f;
    rendertexture_detail::viewport(viewportX, viewportY, viewportWidth, viewportHeight);

    // Read again when the group runs, because another framebuffer may be bound now than at
    // initialisation, for instance that of an enclosing render texture.
    GLint oldFBO = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    _oldFBO = oldFBO;
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    clearThroughCopy();
}

// Undoes onBegin. The viewport was not saved there, so it is set from the director and then from
// the camera's default viewport.
void RenderTexture::onEnd()
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    _director->setViewport();
    const experimental::Viewport& viewport = Camera::getDefaultViewport();
    rendertexture_detail::viewport(viewport._left, viewport._bottom, viewport._width, viewport._height);
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, _oldProjMatrix);
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _oldTransMatrix);
}

// Serves both the clear of beginWithClear and that of draw. Only the GL state behind the requested
// flags is saved, changed and restored.
void RenderTexture::onClear()
{
    GLfloat oldClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GLfloat oldDepthClearValue = 0.0f;
    GLint oldStencilClearValue = 0;
    GLboolean oldDepthWrite = GL_FALSE;

    if (_clearFlags & GL_COLOR_BUFFER_BIT) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, oldClearColor);
        glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    }
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepthClearValue);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &oldDepthWrite);
        glClearDepth(_clearDepth);
        // glClear obeys the depth mask: with depth writes off the depth buffer would keep its old
        // values.
        glDepthMask(GL_TRUE);
    }
    if (_clearFlags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencilClearValue);
        glClearStencil(_clearStencil);
    }

    glClear(_clearFlags);

    if (_clearFlags & GL_COLOR_BUFFER_BIT)
        glClearColor(oldClearColor[0], oldClearColor[1], oldClearColor[2], oldClearColor[3]);
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) {
        glClearDepth(oldDepthClearValue);
        glDepthMask(oldDepthWrite);
    }
    if (_clearFlags & GL_STENCIL_BUFFER_BIT)
        glClearStencil(oldStencilClearValue);
}

// Clears depth alone, whatever _clearFlags holds, and puts the previous clear value back.
void RenderTexture::onClearDepth()
{
    GLfloat oldDepthClearValue = 0.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepthClearValue);
    glClearDepth(_clearDepth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(oldDepthClearValue);
}

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible || node_links::reachedAgain(this, rendertexture_detail::s_reportedCycle, "RenderTexture::visit"))
        return;

    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // Loaded before draw is called, so that tryBegin captures this node's transform for the group.
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    // Only the sprite is visited here. The other children are not shown directly; draw renders
    // them into the texture when automatic drawing is on.
    node_links::walkLink(this, _sprite.get(),
                         [&](Node* sprite) { sprite->visit(renderer, _modelViewTransform, flags); });
    if (isVisitableByVisitingCamera())
        draw(renderer, _modelViewTransform, flags);

    _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (!_autoDraw || !tryBegin())
        return;

    // Uses the clear values and flags stored last, whether by a setter or by an earlier
    // beginWithClear.
    _clearCommand.init(_globalZOrder);
    renderer->addCommand(&_clearCommand);

    sortAllChildren();
    // The size is read again at each step, since a visit may change the child list.
    for (ssize_t i = 0; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        // The sprite shows this very texture; drawing it here would read from the texture being
        // written.
        if (child && child != _sprite.get()) {
            // Held during the visit, so that a child removed by its own visit is not freed while
            // its code is still running.
            child->retain();
            child->visit(renderer, transform, flags);
            child->release();
        }
    }
    end();
}

// Reads the pixels at once, so commands still queued are not in the result. Null is returned only
// without a texture; an empty size or a failed allocation gives an image without data. The caller
// owns a reference and has to release it, as onSaveToFile does.
Image* RenderTexture::newImage(bool flipImage)
{
    if (!_texture)
        return nullptr;

    // Bounded: the texture's own size, made by initWithWidthAndHeight.
    const Size size = _texture->getContentSizeInPixels();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    auto* image = new Image();
    if (width <= 0 || height <= 0)
        return image;

    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t dataLen = rowBytes * static_cast<size_t>(height);
    auto* buffer = static_cast<unsigned char*>(std::malloc(dataLen));
    if (!buffer)
        return image;
    auto* tempData = static_cast<unsigned char*>(std::malloc(dataLen));
    if (!tempData) {
        std::free(buffer);
        return image;
    }

    GLint oldFBO = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    clearThroughCopy();
    // Rows are packed without padding to fit the buffer. Under an alignment of 8, a row of 3
    // pixels would take 16 bytes instead of 12 and the read would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, tempData);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));

    if (flipImage) {
        // GL returns the bottom row first and the image wants the top one first: with a height of
        // 3, row 0 is copied from row 2.
        for (int i = 0; i < height; ++i)
            std::memcpy(&buffer[static_cast<size_t>(i) * rowBytes],
                        &tempData[static_cast<size_t>(height - 1 - i) * rowBytes], rowBytes);
        image->initWithRawData(buffer, static_cast<ssize_t>(dataLen), width, height, 8);
    } else {
        image->initWithRawData(tempData, static_cast<ssize_t>(dataLen), width, height, 8);
    }
    std::free(buffer);
    std::free(tempData);
    return image;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, SaveCallback callback)
{
    std::string lower = fileName;
    // The cast to unsigned char matters, since std::tolower is undefined for the negative values
    // that non-ASCII bytes can have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Searched for anywhere in the name and in any case, so "Shot.PNG" is saved as PNG. Other
    // names are saved as JPG, which has no alpha, hence the false below.
    if (lower.find(".png") != std::string::npos)
        return saveToFile(fileName, Image::Format::PNG, isRGBA, std::move(callback));
    return saveToFile(fileName, Image::Format::JPG, false, std::move(callback));
}

// Only queues the save: true means that it was accepted, not that a file was written.
bool RenderTexture::saveToFile(const std::string& fileName, Image::Format, bool isRGBA, SaveCallback callback)
{
    if (!isWritableRelativeName(fileName)) {
        log("RenderTexture::saveToFile: refused \"%s\": the name must be relative, without \"..\"",
            fileName.c_str());
        return false;
    }
    // The flag alone is not enough: when a queue is dropped without being run, onSaveToFile does
    // not reset it. The search then finds no command and lets a new save through. A refused call
    // leaves the queued save's path and callback as they were.
    if (_savePending && isSaveQueued()) {
        log("RenderTexture::saveToFile: refused \"%s\": a save is already queued for this frame", fileName.c_str());
        return false;
    }
    _savePending = true;
    _saveFileCallback = std::move(callback);
    const std::string fullPath = FileUtils::getInstance()->getWritablePath() + fileName;
    _saveToFileCommand.init(_globalZOrder);
    // The path is captured by copy, as the local string is gone when the command runs.
    _saveToFileCommand.func = [this, fullPath, isRGBA] { onSaveToFile(fullPath, isRGBA); };
    Renderer* renderer = _director->getRenderer();
    renderer->addCommand(&_saveToFileCommand);
    // The queued command points into this texture: kept until it is drawn
    // or dropped, whatever removes the texture meanwhile.
    retain();
    renderer->keepUntilRendered(this);
    return true;
}

bool RenderTexture::isSaveQueued() const
{
    const Renderer* renderer = _director->getRenderer();
    // Every queue is searched because a save requested during the recording of some group lies in
    // that group's queue. The command is recognised by its address.
    for (size_t id = 0; id < renderer->getRenderQueueCount(); ++id) {
        const RenderQueue& queue = renderer->getRenderQueue(static_cast<int>(id));
        for (ssize_t i = 0; i < queue.size(); ++i) {
            if (queue[i] == &_saveToFileCommand)
                return true;
        }
    }
    return false;
}

void RenderTexture::onSaveToFile(const std::string& fullPath, bool isRGBA)
{
    // Reset first, so that a new save can be queued from here on.
    _savePending = false;
    // A sub-path of the writable path gets its folders.
    const size_t slash = fullPath.find_last_of('/');
    FileUtils* files = FileUtils::getInstance();
    if (slash != std::string::npos && !files->isDirectoryExist(fullPath.substr(0, slash + 1)))
        files->createDirectory(fullPath.substr(0, slash + 1));
    // Flipped, because the sprite's vertical flip affects only the display and not the pixels read
    // back.
    Image* image = newImage(true);
    if (image) {
        // The second argument is the reverse of isRGBA: true asks for a file without alpha.
        if (!image->saveToFile(fullPath, !isRGBA))
            log("RenderTexture::saveToFile: could not write \"%s\"", fullPath.c_str());
    }
    if (image)
        image->release();
    // Reached after a failed write as well, so the callback is no proof that the file exists.
    if (!_saveFileCallback)
        return;
    // Not inside this texture's own render command: the callback runs after
    // the frame, and may remove or drop the texture, which is kept until it
    // returns (or until the queue goes unrun).
    retain();
    // The shared pointer takes over the reference just retained and releases it with the last copy
    // of the function below. A plain pointer would not keep the texture alive until then.
    std::shared_ptr<RenderTexture> kept(this, [](RenderTexture* texture) { texture->release(); });
    // Moved out of the member, so that a save queued before this callback runs can store its own
    // without replacing it.
    SaveCallback callback = std::move(_saveFileCallback);
    _saveFileCallback = nullptr;
    _director->getScheduler()->performFunctionInVevedThread(
        [kept, callback, fullPath] { callback(kept.get(), fullPath); });
}

} // namespace veved2d
