/*
 * Draws a rectangle of a texture as a quad, a nine-slice grid or a polygon mesh, either through
 * its own triangles command or as one quad in the atlas of a batch node; _renderMode selects the
 * path. In the quad and nine-slice modes, changes of rect, size or flip end in rebuildGeometry,
 * which turns _rect, _originalContentSize and _stretchFactor into the vertices that draw submits,
 * so the stretch factor has to be refreshed first. In batch mode, geometry and transform changes
 * only mark the sprite dirty, and updateTransform later writes the transformed corners to the
 * atlas. Rects are held in points and scaled to pixels when texture coordinates are computed.
 */
#include "engine/scene2d/sprites/Sprite.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/actions/Animation.h"
#include "engine/scene2d/actions/AnimationCache.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <utility>

namespace veved2d {

namespace sprite_detail {

const char* const kWhiteImageKey = "/cc_2x2_white_image";

// Runs the given initialiser on a freshly allocated sprite. On success the sprite is autoreleased,
// so a caller that wants to keep it must retain it or add it to a parent; on failure it is deleted
// at once and the caller gets null.
template <class InitFn>
Sprite* finishCreate(Sprite* sprite, InitFn init)
{
    if (init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Rect pointsToPixels(const Rect& r, float scale)
{
    return Rect(r.origin.x * scale, r.origin.y * scale, r.size.width * scale, r.size.height * scale);
}

// Turns the result of a division into a usable stretch factor. Dividing by a zero size yields
// infinity or NaN, and both become 0; a negative factor, which would mirror the geometry, becomes
// 0 too.
float clampedFactor(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    return std::max(0.0f, value);
}

// The tolerance is absolute, not relative. Neighbouring floats from 1 upwards are at least
// FLT_EPSILON apart, so for two values of 1 or more this amounts to exact equality; it only
// forgives rounding among smaller values such as normalized coordinates. A NaN on either side
// compares as different.
bool nearlyEqual(float a, float b)
{
    return std::fabs(a - b) < FLT_EPSILON;
}

bool rectsNearlyEqual(const Rect& a, const Rect& b)
{
    return nearlyEqual(a.origin.x, b.origin.x) && nearlyEqual(a.origin.y, b.origin.y)
        && nearlyEqual(a.size.width, b.size.width) && nearlyEqual(a.size.height, b.size.height);
}

// Writes an axis-aligned rectangle with (x1, y1) as the bottom left corner and z at 0; colours and
// texture coordinates of the quad stay as they are.
void setQuadPositions(PosColorTexQuad* quad, float x1, float y1, float x2, float y2)
{
    quad->bl.vertices = Vec3(x1, y1, 0.0f);
    quad->br.vertices = Vec3(x2, y1, 0.0f);
    quad->tl.vertices = Vec3(x1, y2, 0.0f);
    quad->tr.vertices = Vec3(x2, y2, 0.0f);
}

} // namespace sprite_detail

// ---- creation ----

Sprite* Sprite::create()
{
    return sprite_detail::finishCreate(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename)
{
    return sprite_detail::finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect)
{
    return sprite_detail::finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::create(const PolygonInfo& info)
{
    return sprite_detail::finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithPolygon(info); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return sprite_detail::finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    return sprite_detail::finishCreate(new Sprite(),
                                       [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame)
        return nullptr;
    return sprite_detail::finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

// An unknown name is logged and gives null, before any sprite is allocated.
Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) {
        log("Sprite::createWithSpriteFrameName - no sprite frame named \"%s\" in the sprite frame cache",
            spriteFrameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite::Sprite()
{
    _quad = PosColorTexQuad();
}

// The nine-slice arrays are raw allocations owned by the sprite, so they have to be released here.
Sprite::~Sprite()
{
    freeNineSliceArrays();
}

// A null texture makes setTexture fall back to the shared white image, so the sprite has a texture
// but a zero-sized rect until one is set.
bool Sprite::init()
{
    initWithTexture(nullptr, Rect::ZERO);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    Rect rect;
    if (texture)
        rect.size = texture->getContentSize();
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    return initWithTexture(texture, rect, false);
}

// The other initialisers end up here. It resets flip, blending, anchor and colours, then applies
// the texture and the rect, and treats the rect's own size as the untrimmed size. Frame offsets,
// meshes and trimming must therefore be applied by the caller afterwards.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    bool result = false;
    if (Node::init()) {
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        _opacityModifyRGB = true;
        _blendFunc = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        _flippedX = false;
        _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2();
        _quad = PosColorTexQuad();
        const Color4B white(255, 255, 255, 255);
        _quad.bl.colors = white;
        _quad.br.colors = white;
        _quad.tl.colors = white;
        _quad.tr.colors = white;
        // The texture has to be in place before the rect, because the texture coordinates are the
        // rect divided by the texture's pixel size. This call also replaces the blend function set
        // above with the one that suits the texture.
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        // Selects the quad mode unless nine-slice is active and clears the dirty flags, which is
        // why they are raised again below.
        setBatchNode(nullptr);
        result = true;
    }
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename)
{
    if (filename.empty())
        return false;
    // The name and its kind are recorded before loading, so they remain set even if the load
    // fails. _fileType is 0 for a texture file and 1 for a sprite frame name.
    _fileName = filename;
    _fileType = 0;
    Texture2D* texture = _director->getTextureCache()->addImage(filename);
    if (!texture)
        return false;
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect)
{
    if (filename.empty())
        return false;
    _fileName = filename;
    _fileType = 0;
    Texture2D* texture = _director->getTextureCache()->addImage(filename);
    if (!texture)
        return false;
    return initWithTexture(texture, rect);
}

// Loads the texture named by the polygon info and then swaps the plain quad for the mesh.
bool Sprite::initWithPolygon(const PolygonInfo& info)
{
    Texture2D* texture = _director->getTextureCache()->addImage(info.getFilename());
    if (!texture || !initWithTexture(texture))
        return false;
    // This must follow initWithTexture, whose rebuild writes the sprite's quad into _polyInfo and
    // would overwrite the mesh.
    _polyInfo = info;
    _renderMode = DrawMode::POLYGON;
    const float scale = _director->getContentScaleFactor();
    // The polygon's rect is in pixels while content sizes are in points: a width of 200 at a
    // content scale factor of 2 gives 100.
    Node::setContentSize(Size(info.getRect().size.width / scale, info.getRect().size.height / scale));
    return true;
}

// initWithTexture goes first because it resets the anchor and takes the trimmed rect as the
// original size; setSpriteFrame then supplies the frame's real untrimmed size, offset, mesh,
// anchor and centre rect.
bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame)
        return false;
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect(), spriteFrame->isRotated());
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    if (spriteFrameName.empty())
        return false;
    _fileName = spriteFrameName;
    _fileType = 1;
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

// ---- texture and blending ----

void Sprite::setTexture(Texture2D* texture)
{
    if (!_glProgramState)
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", texture));

    // Null stands for a plain white texture. It is built once as a 2x2 image, 4 pixels of 4 bytes
    // each, and stored in the texture cache under kWhiteImageKey, where later sprites find it.
    if (!texture) {
        TextureCache* cache = _director->getTextureCache();
        texture = cache->getTextureForKey(sprite_detail::kWhiteImageKey);
        if (!texture) {
            static const unsigned char whitePixels[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                                          255, 255, 255, 255, 255, 255, 255, 255};
            auto* image = new Image();
            if (image->initWithRawData(whitePixels, sizeof(whitePixels), 2, 2, 8, false))
                texture = cache->addImage(image, sprite_detail::kWhiteImageKey);
            // Drops the reference held since new; the image was needed only to create the texture.
            image->release();
        }
    }

    // A batched sprite is drawn with the texture of the batch node's atlas, so its own texture and
    // blend function are left alone.
    if (_renderMode == DrawMode::QUAD_BATCHNODE)
        return;

    if (_texture.get() != texture) {
        _texture = texture;
    }
    refreshBlendFunc();
}

// If the file cannot be loaded, the sprite gets the white fallback texture and an empty rect. The
// frame offset is cleared before setTextureRect, since that call rebuilds the geometry from it.
void Sprite::setTexture(const std::string& filename)
{
    Texture2D* texture = _director->getTextureCache()->addImage(filename);
    setTexture(texture);
    _unflippedOffsetPositionFromCenter = Vec2();
    Rect rect;
    if (texture)
        rect.size = texture->getContentSize();
    setTextureRect(rect);
}

// Keeps blending and vertex colours in step. With premultiplied alpha the source factor is GL_ONE,
// so the opacity must be multiplied into the RGB of the vertices; otherwise GL_SRC_ALPHA applies
// it during blending and the RGB stays untouched.
void Sprite::refreshBlendFunc()
{
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

// The vertex colours depend on this flag, so a change recomputes them at once.
void Sprite::setOpacityModifyRGB(bool modify)
{
    if (_opacityModifyRGB != modify) {
        _opacityModifyRGB = modify;
        updateColor();
    }
}

bool Sprite::isOpacityModifyRGB() const
{
    return _opacityModifyRGB;
}

// ---- rectangles and frames ----

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

// The rect is the part of the texture to show, and untrimmedSize is the size the image had before
// transparent borders were cut off. The content size is reset to that size, so a size set earlier
// through setContentSize is lost.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    _rectRotated = rotated;
    // Calls the Node version on purpose: the sprite's own setContentSize would rebuild the
    // geometry while _originalContentSize and _rect still hold the old values.
    Node::setContentSize(untrimmedSize);
    _originalContentSize = untrimmedSize;
    setVertexRect(rect);
    refreshStretchFactor();
    rebuildGeometry();
}

void Sprite::setVertexRect(const Rect& rect)
{
    _rect = rect;
}

void Sprite::setSpriteFrame(const std::string& spriteFrameName)
{
    if (spriteFrameName.empty())
        return;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) {
        log("Sprite::setSpriteFrame: the sprite frame cache has no frame named \"%s\"", spriteFrameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

// Applies everything a frame carries. The order matters: offset, texture and render mode are
// inputs of the rebuild inside setTextureRect, so they are set before it, while the mesh, anchor
// and centre rect refine its result. A null frame is logged and leaves the sprite unchanged.
void Sprite::setSpriteFrame(SpriteFrame* newFrame)
{
    if (!newFrame) {
        log("Sprite::setSpriteFrame: the frame is null");
        return;
    }
    if (_spriteFrame.get() != newFrame) {
        _spriteFrame = newFrame;
    }
    _unflippedOffsetPositionFromCenter = newFrame->getOffset();

    Texture2D* texture = newFrame->getTexture();
    if (texture != _texture.get())
        setTexture(texture);

    // A frame without a mesh replaces the previous frame's mesh.
    if (_renderMode == DrawMode::POLYGON && !newFrame->hasPolygonInfo())
        _renderMode = DrawMode::QUAD;

    _rectRotated = newFrame->isRotated();
    setTextureRect(newFrame->getRect(), _rectRotated, newFrame->getOriginalSize());

    if (newFrame->hasPolygonInfo()) {
        // The frame's mesh comes unflipped and without the sprite's tint, so the current flips and
        // colour are applied to it again. The flips mirror around the content size that
        // setTextureRect has just set.
        _polyInfo = newFrame->getPolygonInfo();
        _renderMode = DrawMode::POLYGON;
        if (_flippedX)
            applyFlipX();
        if (_flippedY)
            applyFlipY();
        updateColor();
    }
    if (newFrame->hasAnchorPoint())
        setAnchorPoint(newFrame->getAnchorPoint());
    if (newFrame->hasCenterRect())
        setCenterRect(newFrame->getCenterRect());
}

// Returns the frame last given to setSpriteFrame, if there is one. Otherwise it builds a frame
// from the current rect, offset and original size, scaled from points to pixels: a 50 point width
// at scale 2 is passed as 100.
SpriteFrame* Sprite::getSpriteFrame() const
{
    if (_spriteFrame)
        return _spriteFrame.get();
    const float scale = _director->getContentScaleFactor();
    return SpriteFrame::createWithTexture(
        _texture.get(), sprite_detail::pointsToPixels(_rect, scale), _rectRotated,
        Vec2(_unflippedOffsetPositionFromCenter.x * scale, _unflippedOffsetPositionFromCenter.y * scale),
        Size(_originalContentSize.width * scale, _originalContentSize.height * scale));
}

// Two frames count as the same if rect, offset and GL texture name match; the rotation flag is not
// compared. A missing texture counts as name 0 on either side.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    if (!frame)
        return false;
    Texture2D* frameTexture = frame->getTexture();
    const uint32_t frameName = frameTexture ? frameTexture->getName() : 0;
    const uint32_t ownName = _texture ? _texture->getName() : 0;
    const Vec2& offset = frame->getOffset();
    return sprite_detail::rectsNearlyEqual(frame->getRect(), _rect) && frameName == ownName
        && sprite_detail::nearlyEqual(offset.x, _unflippedOffsetPositionFromCenter.x)
        && sprite_detail::nearlyEqual(offset.y, _unflippedOffsetPositionFromCenter.y);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex)
{
    if (animationName.empty())
        return;
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (!animation) {
        log("Sprite::setDisplayFrameWithAnimationName: no animation named \"%s\"", animationName.c_str());
        return;
    }
    const auto& frames = animation->getFrames();
    // Both ends of the range are checked, because frameIndex is signed and is used directly to
    // access the list.
    if (frameIndex < 0 || frameIndex >= frames.size()) {
        log("Sprite::setDisplayFrameWithAnimationName: animation \"%s\" has no frame %ld", animationName.c_str(),
            static_cast<long>(frameIndex));
        return;
    }
    setSpriteFrame(frames.at(frameIndex)->getSpriteFrame());
}

// ---- flipping, polygon, colour ----

void Sprite::setFlippedX(bool flippedX)
{
    // Applied only on a real change, because flipping a polygon mirrors its vertices in place and
    // a second pass would undo the first.
    if (_flippedX != flippedX) {
        _flippedX = flippedX;
        applyFlipX();
    }
}

void Sprite::setFlippedY(bool flippedY)
{
    if (_flippedY != flippedY) {
        _flippedY = flippedY;
        applyFlipY();
    }
}

// Each render mode flips in its own way: a batched sprite waits for updateTransform, a polygon has
// its vertices mirrored directly, and the remaining modes rebuild their geometry with the new
// flag.
void Sprite::applyFlipX()
{
    switch (_renderMode) {
    case DrawMode::QUAD_BATCHNODE:
        setDirty(true);
        break;
    case DrawMode::POLYGON:
        for (int i = 0; i < _polyInfo.triangles.vertCount; ++i) {
            float& x = _polyInfo.triangles.verts[i].vertices.x;
            // Mirrors around the middle of the content width: with a width of 100, a vertex at 30
            // moves to 70. The texture coordinates stay with their vertices, so the image turns
            // with the mesh.
            x = _contentSize.width - x;
        }
        break;
    default:
        rebuildGeometry();
        break;
    }
}

void Sprite::applyFlipY()
{
    switch (_renderMode) {
    case DrawMode::QUAD_BATCHNODE:
        setDirty(true);
        break;
    case DrawMode::POLYGON:
        for (int i = 0; i < _polyInfo.triangles.vertCount; ++i) {
            float& y = _polyInfo.triangles.verts[i].vertices.y;
            y = _contentSize.height - y;
        }
        break;
    default:
        rebuildGeometry();
        break;
    }
}

void Sprite::setPolygonInfo(const PolygonInfo& info)
{
    _polyInfo = info;
    _renderMode = DrawMode::POLYGON;
}

// Writes the displayed colour and opacity into both the mesh vertices and _quad, because the batch
// path and the nine-slice rebuild read their colours from _quad.
void Sprite::updateColor()
{
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Premultiplies the colour, rounding down: red 200 at opacity 128 becomes 200 * 128 / 255 =
    // 100.39, stored as 100.
    if (_opacityModifyRGB) {
        const float factor = _displayedOpacity / 255.0f;
        color.r = static_cast<uint8_t>(color.r * factor);
        color.g = static_cast<uint8_t>(color.g * factor);
        color.b = static_cast<uint8_t>(color.b * factor);
    }
    for (int i = 0; i < _polyInfo.triangles.vertCount; ++i)
        _polyInfo.triangles.verts[i].colors = color;
    _quad.bl.colors = color;
    _quad.br.colors = color;
    _quad.tl.colors = color;
    _quad.tr.colors = color;

    if (_renderMode == DrawMode::QUAD_BATCHNODE) {
        // With a slot in the atlas the new colours are written there right away; without one the
        // dirty flag leaves the write to updateTransform.
        if (_atlasIndex != INDEX_NOT_INITIALIZED)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        else
            setDirty(true);
    }
}

// ---- batch node ----

SpriteBatchNode* Sprite::getBatchNode() const
{
    return _batchNode;
}

// Attaches the sprite to a batch node, or detaches it when given null. The batch pointer and the
// atlas are stored here without taking ownership.
void Sprite::setBatchNode(SpriteBatchNode* spriteBatchNode)
{
    _batchNode = spriteBatchNode;
    if (_batchNode) {
        _renderMode = DrawMode::QUAD_BATCHNODE;
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = _batchNode->getTextureAtlas();
        return;
    }
    if (_renderMode != DrawMode::SLICE9)
        _renderMode = DrawMode::QUAD;
    _atlasIndex = INDEX_NOT_INITIALIZED;
    _textureAtlas = nullptr;
    _recursiveDirty = false;
    setDirty(false);
    // updateTransform leaves corners in the batch node's space in _quad. Outside a batch the
    // transform is applied at draw time, so the corners are put back into the sprite's own space.
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    sprite_detail::setQuadPositions(&_quad, x1, y1, x1 + _rect.size.width, y1 + _rect.size.height);
}

// Descendants are marked true whatever the value is, because their batch transforms are built on
// this sprite's. Children that are not sprites are skipped, along with whatever is below them.
void Sprite::markDirtyRecursively(bool value)
{
    _recursiveDirty = value;
    setDirty(value);
    for (Node* child : _children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            sprite->markDirtyRecursively(true);
    }
}

// Flags this sprite and its ancestor sprites up to, but not including, the batch node.
// sortAllChildren stops at any sprite without the flag, so a change deep in the tree would not be
// reached if an ancestor were left unmarked. The early return keeps repeated visits cheap.
void Sprite::markReorderDirtyUpwards()
{
    if (_reorderChildDirty)
        return;
    _reorderChildDirty = true;
    Node* node = _parent;
    while (node && node != _batchNode) {
        if (auto* sprite = dynamic_cast<Sprite*>(node))
            sprite->markReorderDirtyUpwards();
        node = node->getParent();
    }
}

// The transform setters call this after changing the node. Once _recursiveDirty is set, further
// setters cost next to nothing, because the subtree has already been marked; updateTransform
// clears the flag again.
void Sprite::markTransformSetterDirty()
{
    if (!_recursiveDirty) {
        _recursiveDirty = true;
        setDirty(true);
        if (!_children.empty())
            markDirtyRecursively(true);
    }
}

void Sprite::setScaleX(float scaleX)
{
    Node::setScaleX(scaleX);
    markTransformSetterDirty();
}

void Sprite::setScaleY(float scaleY)
{
    Node::setScaleY(scaleY);
    markTransformSetterDirty();
}

void Sprite::setScale(float scaleX, float scaleY)
{
    Node::setScale(scaleX, scaleY);
    markTransformSetterDirty();
}

void Sprite::setScale(float scale)
{
    Node::setScale(scale);
    markTransformSetterDirty();
}

void Sprite::setPosition(float x, float y)
{
    Node::setPosition(x, y);
    markTransformSetterDirty();
}

void Sprite::setPosition(const Vec2& position)
{
    Node::setPosition(position);
    markTransformSetterDirty();
}

void Sprite::setPositionZ(float positionZ)
{
    Node::setPositionZ(positionZ);
    markTransformSetterDirty();
}

void Sprite::setSkewX(float skewX)
{
    Node::setSkewX(skewX);
    markTransformSetterDirty();
}

void Sprite::setSkewY(float skewY)
{
    Node::setSkewY(skewY);
    markTransformSetterDirty();
}

void Sprite::setAnchorPoint(const Vec2& anchorPoint)
{
    Node::setAnchorPoint(anchorPoint);
    markTransformSetterDirty();
}

void Sprite::setVisible(bool visible)
{
    Node::setVisible(visible);
    markTransformSetterDirty();
}

void Sprite::setRotation(float rotation)
{
    Node::setRotation(rotation);
    markTransformSetterDirty();
}

void Sprite::setRotationSkewX(float rotationX)
{
    Node::setRotationSkewX(rotationX);
    markTransformSetterDirty();
}

void Sprite::setRotationSkewY(float rotationY)
{
    Node::setRotationSkewY(rotationY);
    markTransformSetterDirty();
}

void Sprite::setIgnoreAnchorPointForPosition(bool ignore)
{
    Node::setIgnoreAnchorPointForPosition(ignore);
}

// Admits a child to the batch before Node::addChild runs; outside batch mode it accepts any node.
// Inside a batch every child needs a quad in the atlas, so a node that is not a sprite is refused
// with a log entry, and addChild then returns without adding it.
bool Sprite::joinBatch(Node* child)
{
    if (_renderMode != DrawMode::QUAD_BATCHNODE)
        return true;
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("Sprite::addChild: a sprite below a sprite batch node takes only sprites as children");
        return false;
    }
    _batchNode->appendChild(sprite);
    if (!_reorderChildDirty)
        markReorderDirtyUpwards();
    return true;
}

void Sprite::addChild(Node* child)
{
    if (child)
        addChild(child, child->getLocalZOrder(), child->getName());
}

void Sprite::addChild(Node* child, int localZOrder)
{
    if (child)
        addChild(child, localZOrder, child->getName());
}

void Sprite::addChild(Node* child, int localZOrder, int tag)
{
    if (!child || !joinBatch(child))
        return;
    Node::addChild(child, localZOrder, tag);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!child || !joinBatch(child))
        return;
    Node::addChild(child, localZOrder, name);
}

void Sprite::removeChild(Node* child, bool cleanup)
{
    if (_renderMode == DrawMode::QUAD_BATCHNODE) {
        // The child's quad is taken out of the atlas while the child is still attached to this
        // sprite.
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            _batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_renderMode == DrawMode::QUAD_BATCHNODE) {
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::reorderChild(Node* child, int localZOrder)
{
    // The batch node is told only on the first reorder; while the flag is up, a sort is already
    // pending.
    if (_renderMode == DrawMode::QUAD_BATCHNODE && !_reorderChildDirty) {
        markReorderDirtyUpwards();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

// In batch mode the sort continues into the children, as the drawing order of the whole subtree is
// decided by its order in the atlas. A sprite whose flag is clear ends the descent.
void Sprite::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    Node::sortAllChildren();
    if (_renderMode == DrawMode::QUAD_BATCHNODE) {
        for (Node* child : _children)
            child->sortAllChildren();
    }
    _reorderChildDirty = false;
}

// Recomputes a dirty batched sprite's quad in the batch node's space and writes it to its atlas
// slot. It reads the parent sprite's _transformToBatch and _shouldBeHidden, so parents have to be
// updated before their children.
void Sprite::updateTransform()
{
    if (_renderMode == DrawMode::QUAD_BATCHNODE && isDirty()) {
        auto* parentSprite = dynamic_cast<Sprite*>(_parent);
        const bool parentHidden = _parent && _parent != _batchNode && parentSprite
            && parentSprite->_shouldBeHidden;
        if (!_visible || parentHidden) {
            // The atlas slot stays occupied while the sprite is hidden, so its four corners are
            // collapsed into one point, which draws nothing. _shouldBeHidden passes the state on
            // to child sprites.
            _quad.bl.vertices = Vec3();
            _quad.br.vertices = Vec3();
            _quad.tl.vertices = Vec3();
            _quad.tr.vertices = Vec3();
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (!_parent || _parent == _batchNode || !parentSprite)
                _transformToBatch = getNodeToParentTransform();
            else
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();

            const float* m = _transformToBatch.m;
            const float x1 = _offsetPosition.x;
            const float y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width;
            const float y2 = y1 + _rect.size.height;
            const float z = _positionZ;
            auto corner = [m, z](float x, float y) {
                // The matrix is column-major, with the translation in m[12] and m[13]. With a
                // scale of 2 and a shift of 10, x = 5 becomes 2 * 5 + 10 = 20. The z value is
                // taken from _positionZ for all four corners, not from the matrix.
                return Vec3(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13], z);
            };
            _quad.bl.vertices = corner(x1, y1);
            _quad.br.vertices = corner(x2, y1);
            _quad.tl.vertices = corner(x1, y2);
            _quad.tr.vertices = corner(x2, y2);
            fillTexCoords(_rect);
        }
        if (_textureAtlas)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

// ---- drawing ----

void Sprite::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (!_texture)
        return;
    const Camera* camera = Camera::getVisitingCamera();
    if (!camera) {
        _insideBounds = true;
    } else if (camera == Camera::getDefaultCamera()) {
        // For the default camera the last visibility result is reused until the lowest bit of
        // flags is set or the camera's view projection has changed. Any other camera is tested on
        // each draw, and without a camera the sprite counts as visible.
        if ((flags & 1u) || camera->isViewProjectionUpdated())
            _insideBounds = renderer->checkVisibility(transform, _contentSize);
    } else {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds)
        return;
    _trianglesCommand.init(_globalZOrder, _texture.get(), getGLProgramState(), _blendFunc, _polyInfo.triangles,
                           transform, flags);
    // The renderer receives the address of the command, which is why it is a member and not a
    // local variable that would end with this call.
    renderer->addCommand(&_trianglesCommand);
}

std::string Sprite::getDescription() const
{
    Texture2D* texture = _texture.get();
    // In batch mode the texture actually drawn belongs to the atlas; the sprite's own one may
    // differ, as setTexture skips it there.
    if (_renderMode == DrawMode::QUAD_BATCHNODE && _batchNode)
        texture = _batchNode->getTextureAtlas()->getTexture();
    char text[96];
    std::snprintf(text, sizeof(text), "<Sprite | Tag = %d, TextureID = %d>", _tag,
                  texture ? static_cast<int>(texture->getName()) : 0);
    return text;
}

// ---- geometry ----

void Sprite::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    refreshStretchFactor();
    rebuildGeometry();
}

void Sprite::setStretchEnabled(bool enabled)
{
    if (_stretchEnabled == enabled)
        return;
    _stretchEnabled = enabled;
    // A nine-slice sprite only makes sense when stretched, so switching stretching off resets the
    // centre to the full rect, which returns the sprite to a plain quad.
    if (!enabled)
        setCenterRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f));
    refreshStretchFactor();
    rebuildGeometry();
}

// Sets the stretchable centre as fractions of the sprite, measured from the top left, and switches
// between quad and nine-slice mode. A centre that covers everything means a plain quad. Polygon
// and batched sprites ignore the call.
void Sprite::setCenterRectNormalized(const Rect& rectTopLeft)
{
    if (_renderMode != DrawMode::QUAD && _renderMode != DrawMode::SLICE9)
        return;
    // The centre is stored with its origin at the bottom left, like the vertices: y = 0.2 with
    // height 0.3 becomes 1 - 0.2 - 0.3 = 0.5. getCenterRectNormalized converts it back with the
    // same formula.
    const Rect rect(rectTopLeft.origin.x, 1.0f - rectTopLeft.origin.y - rectTopLeft.size.height,
                    rectTopLeft.size.width, rectTopLeft.size.height);
    if (sprite_detail::rectsNearlyEqual(rect, _centerRectNormalized))
        return;
    _centerRectNormalized = rect;
    if (sprite_detail::rectsNearlyEqual(rect, Rect(0.0f, 0.0f, 1.0f, 1.0f))) {
        _renderMode = DrawMode::QUAD;
        freeNineSliceArrays();
    } else if (_renderMode != DrawMode::SLICE9) {
        _renderMode = DrawMode::SLICE9;
        // The nine cells share a grid of 4 by 4 vertices, and each cell has two triangles: 9 * 6 =
        // 54 indices.
        _trianglesVertex = new PosColorTexVertex[16];
        _trianglesIndex = new unsigned short[54];
        for (int q = 0; q < 9; ++q) {
            // Bottom left vertex of cell q in rows of four vertices. Integer division skips the
            // last vertex of each row: cells 0 to 8 start at 0, 1, 2, 4, 5, 6, 8, 9 and 10. The
            // vertex to the right is b + 1 and the one above is b + 4.
            const auto b = static_cast<unsigned short>(q * 4 / 3);
            unsigned short* out = _trianglesIndex + 6 * q;
            out[0] = static_cast<unsigned short>(b + 4);
            out[1] = b;
            out[2] = static_cast<unsigned short>(b + 5);
            out[3] = static_cast<unsigned short>(b + 1);
            out[4] = static_cast<unsigned short>(b + 5);
            out[5] = b;
        }
    }
    // The rebuild relies on the new factor, and updateColor walks the vertices in _polyInfo, which
    // describe the former mode until rebuildGeometry has run.
    refreshStretchFactor();
    rebuildGeometry();
    updateColor();
}

Rect Sprite::getCenterRectNormalized() const
{
    const Rect& c = _centerRectNormalized;
    return Rect(c.origin.x, 1.0f - c.origin.y - c.size.height, c.size.width, c.size.height);
}

// Takes the centre in points relative to the top left of the texture rect and divides it by the
// rect's size. A sprite without an original size is skipped, as there is nothing to divide by yet.
void Sprite::setCenterRect(const Rect& rect)
{
    if (_renderMode != DrawMode::QUAD && _renderMode != DrawMode::SLICE9)
        return;
    if (_originalContentSize.equals(Size::ZERO))
        return;
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    setCenterRectNormalized(
        Rect(rect.origin.x / w, rect.origin.y / h, rect.size.width / w, rect.size.height / h));
}

Rect Sprite::getCenterRect() const
{
    Rect r = getCenterRectNormalized();
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    return Rect(r.origin.x * w, r.origin.y * h, r.size.width * w, r.size.height * h);
}

void Sprite::freeNineSliceArrays()
{
    delete[] _trianglesVertex;
    _trianglesVertex = nullptr;
    delete[] _trianglesIndex;
    _trianglesIndex = nullptr;
}

// In quad mode the factor is content size over original size. In nine-slice mode only the centre
// stretches, so trimmed space and fixed borders are subtracted first. Example: an untrimmed width
// of 100 with the centre at 0.25 and 0.5 wide, shown at 200, gives (200 - 25 - 25) / 50 = 3. Other
// modes keep the previous factor.
void Sprite::refreshStretchFactor()
{
    const Size& s = _contentSize;
    const Size& o = _originalContentSize;
    if (_renderMode == DrawMode::QUAD) {
        _stretchFactor = Vec2(sprite_detail::clampedFactor(s.width / o.width),
                              sprite_detail::clampedFactor(s.height / o.height));
    } else if (_renderMode == DrawMode::SLICE9) {
        const Size& r = _rect.size;
        const Rect& c = _centerRectNormalized;
        const float x = (s.width - (o.width - r.width) - r.width * c.origin.x
                         - r.width * (1.0f - c.origin.x - c.size.width))
            / (r.width * c.size.width);
        const float y = (s.height - (o.height - r.height) - r.height * c.origin.y
                         - r.height * (1.0f - c.origin.y - c.size.height))
            / (r.height * c.size.height);
        _stretchFactor = Vec2(sprite_detail::clampedFactor(x), sprite_detail::clampedFactor(y));
    }
}

// Converts a rect in points into the quad's texture coordinates, using the atlas texture in batch
// mode. The rect's size is given as the sprite appears upright, even if the image is stored
// rotated.
void Sprite::fillTexCoords(const Rect& rectInPoints, PosColorTexQuad* quad)
{
    Texture2D* texture = _renderMode == DrawMode::QUAD_BATCHNODE && _textureAtlas ? _textureAtlas->getTexture()
                                                                                  : _texture.get();
    if (!texture)
        return;
    const Rect rect = sprite_detail::pointsToPixels(rectInPoints, _director->getContentScaleFactor());
    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());
    float rw = rect.size.width;
    float rh = rect.size.height;
    // A rotated image occupies its height across and its width down the texture: a 30 by 50 rect
    // at (10, 20), at scale 1, covers u from 10 to 60 and v from 20 to 50, before dividing by the
    // texture size.
    if (_rectRotated)
        std::swap(rw, rh);
    float left = rect.origin.x / atlasWidth;
    float right = (rect.origin.x + rw) / atlasWidth;
    float top = rect.origin.y / atlasHeight;
    float bottom = (rect.origin.y + rh) / atlasHeight;

    // In a rotated image the sprite's x axis runs along v, so a horizontal flip swaps top and
    // bottom, and a vertical flip swaps left and right.
    if ((!_rectRotated && _flippedX) || (_rectRotated && _flippedY))
        std::swap(left, right);
    if ((!_rectRotated && _flippedY) || (_rectRotated && _flippedX))
        std::swap(top, bottom);

    if (_rectRotated) {
        quad->bl.texCoords = Tex2F{left, top};
        quad->br.texCoords = Tex2F{left, bottom};
        quad->tl.texCoords = Tex2F{right, top};
        quad->tr.texCoords = Tex2F{right, bottom};
    } else {
        quad->bl.texCoords = Tex2F{left, bottom};
        quad->br.texCoords = Tex2F{right, bottom};
        quad->tl.texCoords = Tex2F{left, top};
        quad->tr.texCoords = Tex2F{right, top};
    }
}

// Places a rect inside the untrimmed area. It also updates _offsetPosition, the bottom left of the
// trimmed image, which updateTransform and setBatchNode use.
void Sprite::fillVertexCoords(const Rect& rect, PosColorTexQuad* quad)
{
    float rx = _unflippedOffsetPositionFromCenter.x;
    float ry = _unflippedOffsetPositionFromCenter.y;
    if (_flippedX)
        rx = -rx;
    if (_flippedY)
        ry = -ry;
    // The frame offset is measured between centres, so half of the trimmed space is added. With an
    // original width of 100, a rect of 60 and an offset of 5, the left edge lies at 25; flipped,
    // it lies at -5 + 20 = 15, which is the former right margin.
    _offsetPosition = Vec2(rx + (_originalContentSize.width - _rect.size.width) / 2.0f,
                           ry + (_originalContentSize.height - _rect.size.height) / 2.0f);
    if (_renderMode == DrawMode::QUAD) {
        _offsetPosition.x *= _stretchFactor.x;
        _offsetPosition.y *= _stretchFactor.y;
    }
    if (_renderMode == DrawMode::QUAD_BATCHNODE) {
        // The corners need the batch transform, so they are left to updateTransform.
        setDirty(true);
        return;
    }
    const float x1 = _offsetPosition.x + rect.origin.x;
    const float y1 = _offsetPosition.y + rect.origin.y;
    sprite_detail::setQuadPositions(quad, x1, y1, x1 + rect.size.width, y1 + rect.size.height);
}

// Regenerates vertices and texture coordinates from the current state. Polygon sprites are left
// alone, as their mesh is supplied from outside.
void Sprite::rebuildGeometry()
{
    if (_renderMode == DrawMode::QUAD || _renderMode == DrawMode::QUAD_BATCHNODE) {
        Rect copyRect;
        if (_stretchEnabled) {
            copyRect = Rect(0.0f, 0.0f, _rect.size.width * _stretchFactor.x, _rect.size.height * _stretchFactor.y);
        } else {
            // Without stretching the image keeps its size and is centred in the content area: a
            // content width of 100 and an original width of 60 shift it by 20.
            copyRect = Rect((_contentSize.width - _originalContentSize.width) / 2.0f,
                            (_contentSize.height - _originalContentSize.height) / 2.0f, _rect.size.width,
                            _rect.size.height);
        }
        fillTexCoords(_rect, &_quad);
        fillVertexCoords(copyRect, &_quad);
        _polyInfo.setQuad(&_quad);
    } else if (_renderMode == DrawMode::SLICE9) {
        rebuildNineSlice();
    }
}

// Cuts both the texture rect and the content area into 3 by 3 cells, numbered from the bottom left
// row by row, and fills the shared vertex grid from them.
void Sprite::rebuildNineSlice()
{
    const float ox = _rect.origin.x;
    const float oy = _rect.origin.y;
    const float width = _rect.size.width;
    const float height = _rect.size.height;
    const Rect& c = _centerRectNormalized;
    const float cx1 = c.origin.x;
    const float cy1 = c.origin.y;
    const float cx2 = c.origin.x + c.size.width;
    const float cy2 = c.origin.y + c.size.height;

    // Split of the texture rect.
    float ux1 = cx1, uy1 = cy1, ux2 = cx2, uy2 = cy2, tw = width, th = height;
    if (_rectRotated) {
        // The split is carried over to the texture's axes: the sprite's vertical fractions now
        // divide u, and its horizontal ones divide v in reverse, since cell positions along v are
        // laid out from the bottom up here.
        ux1 = cy1;
        ux2 = cy2;
        uy1 = 1.0f - cx2;
        uy2 = 1.0f - cx1;
        std::swap(tw, th);
    }
    const float w0 = tw * ux1, w1 = tw * (ux2 - ux1), w2 = tw * (1.0f - ux2);
    const float h0 = th * uy1, h1 = th * (uy2 - uy1), h2 = th * (1.0f - uy2);
    const float u0 = ox, u1 = u0 + w0, u2 = u1 + w1;
    // Texture v grows downwards while row 0 is the bottom row, so t0, the bottom row's start, is
    // the largest of the three.
    const float t2 = oy, t1 = oy + h2, t0 = oy + h2 + h1;

    Rect texRects[9];
    if (!_rectRotated) {
        const Rect cells[9] = {Rect(u0, t0, w0, h0), Rect(u1, t0, w1, h0), Rect(u2, t0, w2, h0),
                               Rect(u0, t1, w0, h1), Rect(u1, t1, w1, h1), Rect(u2, t1, w2, h1),
                               Rect(u0, t2, w0, h2), Rect(u1, t2, w1, h2), Rect(u2, t2, w2, h2)};
        std::copy(cells, cells + 9, texRects);
    } else {
        // The sizes are written as upright width and height, because fillTexCoords swaps them for
        // rotated sprites. In cell 0, h2 equals width * cx1 and w0 equals height * cy1.
        const Rect cells[9] = {Rect(u0, t2, h2, w0), Rect(u0, t1, h1, w0), Rect(u0, t0, h0, w0),
                               Rect(u1, t2, h2, w1), Rect(u1, t1, h1, w1), Rect(u1, t0, h0, w1),
                               Rect(u2, t2, h2, w2), Rect(u2, t1, h1, w2), Rect(u2, t0, h0, w2)};
        std::copy(cells, cells + 9, texRects);
    }

    // Sizes of the vertex columns and rows.
    float xs[3] = {width * cx1, width * (cx2 - cx1) * _stretchFactor.x, width * (1.0f - cx2)};
    float ys[3] = {height * cy1, height * (cy2 - cy1) * _stretchFactor.y, height * (1.0f - cy2)};
    // When the content is narrower than both borders together, each border takes half of it. The
    // stretch factor has been clamped to 0 in that case, so the middle column has no width.
    if (_contentSize.width < xs[0] + xs[2]) {
        xs[0] = _contentSize.width / 2.0f;
        xs[2] = xs[0];
    }
    if (_contentSize.height < ys[0] + ys[2]) {
        ys[0] = _contentSize.height / 2.0f;
        ys[2] = ys[0];
    }
    // Columns stay indexed by their place in the texture, and only their positions are mirrored.
    // Widths 10, 20, 30 are swapped to 30, 20, 10 to obtain the positions 0, 30, 50; swapping back
    // puts column 0, 10 wide, at 50 and column 2, 30 wide, at 0.
    if (_flippedX)
        std::swap(xs[0], xs[2]);
    if (_flippedY)
        std::swap(ys[0], ys[2]);
    float xPos[3] = {0.0f, xs[0], xs[0] + xs[1]};
    float yPos[3] = {0.0f, ys[0], ys[0] + ys[1]};
    if (_flippedX) {
        std::swap(xPos[0], xPos[2]);
        std::swap(xs[0], xs[2]);
    }
    if (_flippedY) {
        std::swap(yPos[0], yPos[2]);
        std::swap(ys[0], ys[2]);
    }

    // A copy of _quad brings the current vertex colours along; positions and texture coordinates
    // are overwritten for each cell.
    PosColorTexQuad working = _quad;
    for (int k = 0; k < 9; ++k) {
        const int column = k % 3;
        const int row = k / 3;
        fillTexCoords(texRects[k], &working);
        fillVertexCoords(Rect(xPos[column], yPos[row], xs[column], ys[row]), &working);
        copyCornerQuad(k, working);
    }

    TrianglesCommand::Triangles triangles;
    triangles.verts = _trianglesVertex;
    triangles.indices = _trianglesIndex;
    triangles.vertCount = 16;
    triangles.indexCount = 54;
    _polyInfo.setTriangles(triangles);
}

// The four corner cells have 4 vertices each and together cover all 16 grid vertices, so the other
// five cells add nothing and are skipped.
void Sprite::copyCornerQuad(int cellIndex, const PosColorTexQuad& quad)
{
    if (cellIndex != 0 && cellIndex != 2 && cellIndex != 6 && cellIndex != 8)
        return;
    // A flipped cell is drawn on the opposite side, so it must fill the grid slot there: with a
    // horizontal flip, cell 0 goes to slot 2 and cell 2 to slot 0. Otherwise the index list would
    // join the wrong vertices.
    int k = cellIndex;
    if (_flippedX)
        k = (k % 3 == 0) ? k + 2 : k - 2;
    if (_flippedY)
        k = (k <= 2) ? k + 6 : k - 6;
    // Same base vertex formula as in setCenterRectNormalized; the two must stay in step.
    const int b = k * 4 / 3;
    _trianglesVertex[b + 5] = quad.tr;
    _trianglesVertex[b + 1] = quad.br;
    _trianglesVertex[b + 4] = quad.tl;
    _trianglesVertex[b] = quad.bl;
}

} // namespace veved2d
