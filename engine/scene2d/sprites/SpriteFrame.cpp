/*
 * Describes a region of a texture, with its trim offset and untrimmed size, in both pixels and
 * points. The short initialisers convert their rect to pixels and pass it to the long ones, which
 * derive the point values through the director's content scale factor; the setters for rect and
 * offset keep both units in step. The texture is either handed in or looked up by file name when
 * getTexture is called. NaN stands for an anchor point or centre rect that has not been set.
 */
#include "engine/scene2d/sprites/SpriteFrame.h"

#include "engine/base/Director.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"

#include <cmath>
#include <limits>

namespace veved2d {

namespace spriteframe_detail {

// Read anew at every conversion; values a frame has already stored are not recomputed when the
// factor changes later.
float contentScale()
{
    return Director::getInstance()->getContentScaleFactor();
}

// With a factor of 2, a rect 10 points wide becomes 20 pixels wide; toPoints is the inverse.
Rect toPixels(const Rect& r)
{
    const float s = contentScale();
    return Rect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}

Rect toPoints(const Rect& r)
{
    const float s = contentScale();
    return Rect(r.origin.x / s, r.origin.y / s, r.size.width / s, r.size.height / s);
}

} // namespace spriteframe_detail

// For a file that does not exist this form still returns a frame, whose getTexture gives null; the
// longer form returns null instead.
SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect)
{
    auto* frame = new SpriteFrame();
    frame->initWithTextureFilename(filename, rect);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    auto* frame = new SpriteFrame();
    if (frame->initWithTextureFilename(filename, rectInPixels, rotated, offsetInPixels, originalSizeInPixels)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect)
{
    auto* frame = new SpriteFrame();
    frame->initWithTexture(texture, rect);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    auto* frame = new SpriteFrame();
    if (frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

SpriteFrame::SpriteFrame() = default;

SpriteFrame::~SpriteFrame()
{
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect)
{
    const Rect rectInPixels = spriteframe_detail::toPixels(rect);
    // A plain rect counts as untrimmed: no rotation, no offset, and an original size equal to the
    // rect's.
    return initWithTexture(texture, rectInPixels, false, Vec2(), rectInPixels.size);
}

// Pixels are the input and points are derived from them. A null texture is accepted, which the
// file name form relies on.
bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    _texture = texture;

    const float s = spriteframe_detail::contentScale();
    _rectInPixels = rectInPixels;
    _rect = spriteframe_detail::toPoints(rectInPixels);
    _offsetInPixels = offsetInPixels;
    _offset = Vec2(offsetInPixels.x / s, offsetInPixels.y / s);
    _originalSizeInPixels = originalSizeInPixels;
    _originalSize = Size(originalSizeInPixels.width / s, originalSizeInPixels.height / s);
    _rotated = rotated;
    // NaN can't collide with a real coordinate, as 0 would. Initialising again also drops an
    // anchor point or centre rect set before.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    _anchorPoint = Vec2(nan, nan);
    _centerRect = Rect(nan, nan, nan, nan);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect)
{
    const Rect rectInPixels = spriteframe_detail::toPixels(rect);
    return initWithTextureFilename(filename, rectInPixels, false, Vec2(), rectInPixels.size);
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    // A missing file leaves the frame as it was.
    if (!FileUtils::getInstance()->isFileExist(filename))
        return false;
    _texture.reset();
    _textureFilename = filename;
    // Passing null puts off loading the image until getTexture asks for it.
    return initWithTexture(nullptr, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
}

// A texture that was set wins over the file name. One found through the cache is not stored, so
// each call asks the cache again and the frame itself holds no reference to it.
Texture2D* SpriteFrame::getTexture()
{
    if (_texture)
        return _texture.get();
    if (!_textureFilename.empty())
        return Director::getInstance()->getTextureCache()->addImage(_textureFilename);
    return nullptr;
}

// After setting null, getTexture falls back to the file name if there is one.
void SpriteFrame::setTexture(Texture2D* texture)
{
    if (_texture.get() == texture)
        return;
    _texture = texture;
}

void SpriteFrame::setRect(const Rect& rect)
{
    _rect = rect;
    _rectInPixels = spriteframe_detail::toPixels(rect);
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels)
{
    _rectInPixels = rectInPixels;
    _rect = spriteframe_detail::toPoints(rectInPixels);
}

void SpriteFrame::setOffset(const Vec2& offset)
{
    const float s = spriteframe_detail::contentScale();
    _offset = offset;
    _offsetInPixels = Vec2(offset.x * s, offset.y * s);
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels)
{
    const float s = spriteframe_detail::contentScale();
    _offsetInPixels = offsetInPixels;
    _offset = Vec2(offsetInPixels.x / s, offsetInPixels.y / s);
}

bool SpriteFrame::hasAnchorPoint() const
{
    // Testing x is enough, since the initialiser sets both coordinates to NaN together.
    return !std::isnan(_anchorPoint.x);
}

// Only the point form is kept; NaN stays NaN through the division, so an unset rect remains unset.
void SpriteFrame::setCenterRectInPixels(const Rect& centerRect)
{
    _centerRect = spriteframe_detail::toPoints(centerRect);
}

bool SpriteFrame::hasCenterRect() const
{
    return !std::isnan(_centerRect.origin.x);
}

SpriteFrame* SpriteFrame::clone() const
{
    auto* copy = new SpriteFrame();
    // The pixel values are handed over, and the copy derives its points from them with the current
    // scale factor. Taking _texture directly avoids loading an image just to copy the frame.
    copy->initWithTexture(_texture.get(), _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    copy->setPolygonInfo(_polygonInfo);
    copy->autorelease();
    return copy;
}

} // namespace veved2d
