/*
 * Cuts an image into nine slices and keeps the cut valid as image, insets or drawing mode change.
 * Each factory runs one initialiser on a new sprite. The initialisers first let Sprite load the
 * image, then mostly go through setupSlice9, which chooses between the texture's own insets and
 * the caller's and passes them to setCapInsets. That order matters, because setCapInsets works
 * from the rect, original size and offset of the image already loaded. Later inset changes and a
 * return to SLICE reach the same method through reapplyInsets.
 */
#include "engine/ui/widget/Scale9Sprite.h"

#include "engine/base/Director.h"
#include "engine/base/InitAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"
#include "engine/scene2d/sprites/SpriteFrame.h"

#include <algorithm>

namespace veved2d {
namespace ui {

namespace scale9_detail {

// A frame of the texture from values in points.
SpriteFrame* frameInPixels(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                           const Size& originalSize)
{
    // The frame is built from pixels while callers pass points. At a scale factor of 2, the rect
    // (10, 5, 30, 20) becomes (20, 10, 60, 40).
    const float s = Director::getInstance()->getContentScaleFactor();
    return SpriteFrame::createWithTexture(
        texture, Rect(rect.origin.x * s, rect.origin.y * s, rect.size.width * s, rect.size.height * s), rotated,
        Vec2(offset.x * s, offset.y * s), Size(originalSize.width * s, originalSize.height * s));
}

} // namespace scale9_detail

using scale9_detail::frameInPixels;

Scale9Sprite* Scale9Sprite::create()
{
    return initAutoreleased(new Scale9Sprite());
}

Scale9Sprite* Scale9Sprite::create(const std::string& file)
{
    return initAutoreleased(new Scale9Sprite(), [&](Scale9Sprite* s) { return s->initWithFile(Rect::ZERO, file); });
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file)
{
    return initAutoreleased(new Scale9Sprite(), [&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect)
{
    return initAutoreleased(new Scale9Sprite(),
                            [&](Scale9Sprite* s) { return s->initWithFile(file, rect, Rect::ZERO); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    return initAutoreleased(new Scale9Sprite(),
                            [&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    return createWithSpriteFrame(spriteFrame, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    return initAutoreleased(new Scale9Sprite(),
                            [&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    Scale9Sprite* sprite = createWithSpriteFrameName(spriteFrameName, Rect::ZERO);
    if (!sprite)
        log("Could not allocate Scale9Sprite()");
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets)
{
    return initAutoreleased(new Scale9Sprite(),
                            [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName, capInsets); });
}

Scale9Sprite::Scale9Sprite() = default;

Scale9Sprite::~Scale9Sprite() = default;

// ---- initialisers ----

bool Scale9Sprite::init()
{
    const bool result = Sprite::init();
    // The zero rect asks setCapInsets for thirds, unless the texture brings insets of its own.
    setupSlice9(_texture.get(), Rect::ZERO);
    return result;
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file)
{
    // The slicing is set up whether or not the load succeeded; the caller learns of a failure from
    // the result alone.
    const bool result = Sprite::initWithFile(file);
    setupSlice9(_texture.get(), capInsets);
    return result;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    // A zero rect stands for the whole file.
    const bool result = rect.equals(Rect::ZERO) ? Sprite::initWithFile(file) : Sprite::initWithFile(file, rect);
    setupSlice9(_texture.get(), capInsets);
    return result;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    const bool result = Sprite::initWithSpriteFrame(spriteFrame);
    setupSlice9(_texture.get(), capInsets);
    return result;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets)
{
    const bool result = Sprite::initWithSpriteFrameName(spriteFrameName);
    setupSlice9(_texture.get(), capInsets);
    return result;
}

bool Scale9Sprite::initWithFile(const std::string& file)
{
    // Must be read before the load, since getCapInsets works from the original size, which the
    // load replaces. What survives is the centre rect, not the four margins: (10, 10, 10, 10) of a
    // 30 x 30 image stays that rect on a 60 x 60 one, so the right inset grows from 10 to 40.
    const Rect insets = getCapInsets();
    const bool result = Sprite::initWithFile(file);
    setupSlice9(_texture.get(), insets);
    return result;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect)
{
    const Rect insets = getCapInsets();
    const bool result = Sprite::initWithFile(file, rect);
    setupSlice9(_texture.get(), insets);
    return result;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    // Taken before the frame changes, for the same reason as in initWithFile.
    const Rect insets = getCapInsets();
    const bool result = Sprite::initWithSpriteFrameName(spriteFrameName);
    setupSlice9(_texture.get(), insets);
    return result;
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& originalSize, const Rect& capInsets)
{
    // Without a sprite there is no texture to ask for insets, so setupSlice9 is passed over and
    // the caller's insets apply unless the nine-patch flag is already set.
    if (!sprite) {
        const bool result = Sprite::initWithTexture(nullptr, rect, rotated);
        if (!_isPatch9)
            setCapInsets(capInsets);
        return result;
    }
    Texture2D* texture = sprite->getTexture();
    // A zero rect is widened to the whole texture, when there is one.
    Rect frameRect = rect;
    if (frameRect.equals(Rect::ZERO) && texture)
        frameRect.size = texture->getContentSize();
    const bool result = Sprite::initWithSpriteFrame(frameInPixels(texture, frameRect, rotated, offset, originalSize));
    setupSlice9(texture, capInsets);
    return result;
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets)
{
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    // Zero offset and an original size equal to the rect describe an image with nothing trimmed
    // away.
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::initFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets)
{
    return initFromBatchNode(batchNode, rect, false, capInsets);
}

bool Scale9Sprite::initFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets)
{
    if (!batchNode)
        return false;
    // The temporary sprite serves only to carry the batch's texture into init.
    return init(Sprite::createWithTexture(batchNode->getTexture()), rect, rotated, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets)
{
    // A null sprite changes nothing and returns false. Otherwise the frame is replaced first and
    // the insets are then measured against it; unlike init, this path does not ask the texture for
    // insets.
    if (!sprite)
        return false;
    Sprite::setSpriteFrame(frameInPixels(sprite->getTexture(), rect, rotated, offset, originalSize));
    setCapInsets(capInsets);
    return true;
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::updateFromBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                       const Rect& capInsets)
{
    if (!batchNode)
        return false;
    // Wraps the batch's texture in a temporary sprite, as initFromBatchNode does.
    return updateWithSprite(Sprite::createWithTexture(batchNode->getTexture()), rect, rotated, capInsets);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    Sprite::setSpriteFrame(spriteFrame);
    setCapInsets(capInsets);
}

Scale9Sprite* Scale9Sprite::resizableSpriteWithCapInsets(const Rect& capInsets) const
{
    // init takes a non-const sprite but only reads its texture, so this sprite is not changed.
    auto* self = const_cast<Scale9Sprite*>(this);
    return initAutoreleased(new Scale9Sprite(), [&](Scale9Sprite* s) {
        return s->init(self, _rect, _rectRotated, Vec2::ZERO, _originalContentSize, capInsets);
    });
}

// Call it after Sprite has set the frame: the texture looks up its insets by the current frame.
// Insets found there set the nine-patch flag, and with that flag the caller's insets are ignored.
void Scale9Sprite::setupSlice9(Texture2D* texture, const Rect& capInsets)
{
    if (texture && texture->hasCapInsetInfo()) {
        const Rect textureInsets = texture->getCapInsetsForFrame(_spriteFrame.get());
        if (!textureInsets.equals(Rect::ZERO)) {
            // Leaves out the one-pixel marker border.
            Rect inner = _rect;
            inner.origin.x += 1.3f;
            inner.origin.y += 1.3f;
            inner.size.width -= 2.0f;
            inner.size.height -= 2.0f;
            // Comes before setCapInsets, which reads the rect set here.
            Sprite::setTextureRect(inner);
            _isPatch9 = true;
            setCapInsets(textureInsets);
        }
    }
    if (!_isPatch9)
        setCapInsets(capInsets);
}

// ---- insets ----

void Scale9Sprite::setCapInsets(const Rect& insets)
{
    // Values out of range are replaced, not clamped: an origin beyond the image becomes 0 and a
    // size larger than the image becomes 1. A zero rect on a 90 x 60 image becomes (30, 20, 30,
    // 20).
    const Size& original = _originalContentSize;
    Rect r = insets;
    if (r.equals(Rect::ZERO))
        r = Rect(original.width / 3.0f, original.height / 3.0f, original.width / 3.0f, original.height / 3.0f);
    if (r.origin.x > original.width)
        r.origin.x = 0.0f;
    if (r.origin.y > original.height)
        r.origin.y = 0.0f;
    if (r.size.width > original.width)
        r.size.width = 1.0f;
    if (r.size.height > original.height)
        r.size.height = 1.0f;

    // Stored as distances from the four edges. On an image 100 wide, x 20 and width 50 give left
    // 20 and right 30.
    _insetLeft = r.origin.x;
    _insetTop = r.origin.y;
    _insetRight = original.width - r.origin.x - r.size.width;
    _insetBottom = original.height - r.origin.y - r.size.height;

    // Into the trimmed rect, whose origin is its own top-left corner.
    const Size& trimmed = _rect.size;
    // The offset runs from the image's centre with y upward, while insets count y downward, hence
    // the opposite signs below. For a 100 x 100 original trimmed to 60 x 60 with offset (10, 5),
    // the left margin is 20 + 10 = 30 and the top margin 20 - 5 = 15, so insets (40, 40, 20, 20)
    // become the centre (10, 25, 20, 20).
    const Vec2& offset = _unflippedOffsetPositionFromCenter;
    const float x = r.origin.x - ((original.width - trimmed.width) * 0.5f + offset.x);
    const float y = r.origin.y - ((original.height - trimmed.height) * 0.5f - offset.y);
    const float x1 = std::max(x, 0.0f);
    const float y1 = std::max(y, 0.0f);
    const float x2 = std::min(x + r.size.width, trimmed.width);
    const float y2 = std::min(y + r.size.height, trimmed.height);
    // A slice lying wholly in the trimmed-away margin leaves an empty
    // centre, never a negative one.
    const Rect centre(x1, y1, std::max(0.0f, x2 - x1), std::max(0.0f, y2 - y1));

    // In the other modes only the four insets are stored; setRenderingType applies them when SLICE
    // returns.
    if (_renderingType == RenderingType::SLICE && !isPolygonMode())
        setCenterRect(centre);
}

Rect Scale9Sprite::getCapInsets() const
{
    // Rebuilds the centre rect from the edge distances, so it depends on the current original
    // size.
    return Rect(_insetLeft, _insetTop, _originalContentSize.width - _insetLeft - _insetRight,
                _originalContentSize.height - _insetTop - _insetBottom);
}

// Sends the four stored insets through setCapInsets again, which may correct them and writes them
// back. In SIMPLE mode they stay as set, unchecked until SLICE is chosen.
void Scale9Sprite::reapplyInsets()
{
    if (_renderingType != RenderingType::SLICE)
        return;
    const Size& original = _originalContentSize;
    setCapInsets(Rect(_insetLeft, _insetTop, original.width - _insetRight - _insetLeft,
                      original.height - _insetBottom - _insetTop));
}

// Moves the left edge of the centre and leaves its right edge: on an image 100 wide with left 20
// and right 30, setting left to 40 shrinks the centre from 50 to 30.
void Scale9Sprite::setInsetLeft(float value)
{
    _insetLeft = value;
    reapplyInsets();
}

void Scale9Sprite::setInsetRight(float value)
{
    _insetRight = value;
    reapplyInsets();
}

void Scale9Sprite::setInsetTop(float value)
{
    _insetTop = value;
    reapplyInsets();
}

void Scale9Sprite::setInsetBottom(float value)
{
    _insetBottom = value;
    reapplyInsets();
}

// ---- drawing modes and state ----

void Scale9Sprite::setRenderingType(RenderingType type)
{
    if (isPolygonMode() || type == _renderingType)
        return;
    // Stored before reapplyInsets, which returns at once unless the type is already SLICE. For
    // SIMPLE, a centre covering the whole image leaves no corners or edges, while the insets are
    // kept for later.
    _renderingType = type;
    if (type == RenderingType::SLICE)
        reapplyInsets();
    else
        setCenterRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f));
}

void Scale9Sprite::setScale9Enabled(bool enabled)
{
    if (isPolygonMode())
        return;
    // setRenderingType does nothing when the type is unchanged, but the stretch flag is still set
    // to match.
    setRenderingType(enabled ? RenderingType::SLICE : RenderingType::SIMPLE);
    setStretchEnabled(enabled);
}

void Scale9Sprite::setState(State state)
{
    if (state == _brightState)
        return;
    const char* program = nullptr;
    if (state == State::NORMAL)
        program = "ShaderPositionTextureColor_noMVP";
    else if (state == State::GRAY)
        program = "ShaderUIGrayScale";
    // An unknown value leaves both the program and the recorded state as they were.
    if (!program) {
        log("Scale9Sprite::setState: unknown state %d", static_cast<int>(state));
        return;
    }
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(program, _texture.get()));
    _brightState = state;
}

void Scale9Sprite::copyTo(Scale9Sprite* target) const
{
    if (!target)
        return;
    // Comes first, because loading the frame resets values that the lines below then set.
    target->initWithSpriteFrame(getSpriteFrame(), getCapInsets());
    target->setRenderingType(_renderingType);
    target->setScale9Enabled(isScale9Enabled());
    target->_isPatch9 = _isPatch9;
    // The look comes with the state, so a grey copy draws grey.
    if (GLProgramState* state = getGLProgramState())
        target->setGLProgramState(state->clone());
    // Written directly, since setState would replace the program state cloned above with a shared
    // one.
    target->_brightState = _brightState;
    // Follows the load so that the source's resized dimensions replace the image's own size.
    target->setContentSize(getContentSize());
    target->setPosition(getPosition());
    target->setScale(getScaleX(), getScaleY());
    target->setRotation(getRotation());
    target->setRotationSkewX(getRotationSkewX());
    target->setRotationSkewY(getRotationSkewY());
    target->setColor(getColor());
    target->setOpacity(getOpacity());
    target->_originalContentSize = _originalContentSize;
}

} // namespace ui
} // namespace veved2d
