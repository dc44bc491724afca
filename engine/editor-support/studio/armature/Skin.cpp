/*
 * Places a bone's sprite in armature space and queues it for drawing. setSkinData turns the stored
 * pose into _skinTransform, and updateArmatureTransform joins that with the bone's matrix in
 * _transform. updateTransform then writes the quad's corners from _transform, and draw submits
 * that quad, so the three steps have to run in this order after the bone moves.
 */
#include "engine/editor-support/studio/armature/Skin.h"

#include "engine/base/Director.h"
#include "engine/base/InitAutoreleased.h"
#include "engine/base/math/AffineTransform.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/Bone.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

namespace vevedstudio {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

} // namespace

Skin* Skin::create()
{
    return veved2d::initAutoreleased(new (std::nothrow) Skin());
}

Skin* Skin::create(const std::string& fileName)
{
    return veved2d::initAutoreleased(new (std::nothrow) Skin(), [&](Skin* skin) { return skin->initWithFile(fileName); });
}

Skin* Skin::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    return veved2d::initAutoreleased(new (std::nothrow) Skin(),
                                     [&](Skin* skin) { return skin->initWithSpriteFrameName(spriteFrameName); });
}

bool Skin::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    veved2d::SpriteFrame* frame = veved2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    const bool done = frame ? initWithSpriteFrame(frame) : false;
    // The name is recorded even when no frame was found, so getDisplayName reports what was asked
    // for, not what was loaded.
    _displayName = spriteFrameName;
    return done;
}

bool Skin::initWithFile(const std::string& fileName)
{
    const bool done = Sprite::initWithFile(fileName);
    _displayName = fileName;
    return done;
}

void Skin::setSkinData(const BaseData& data)
{
    _skinData.copy(&data);
    setScaleX(_skinData.scaleX);
    setScaleY(_skinData.scaleY);
    // The pose keeps skews in radians while the node takes degrees, with the Y skew's sign
    // reversed. A turn of skewX 0.5 and skewY -0.5 therefore gives the node two equal angles of
    // about 28.65.
    setRotationSkewX(_skinData.skewX * kDegreesPerRadian);
    setRotationSkewY(-_skinData.skewY * kDegreesPerRadian);
    setPosition(_skinData.x, _skinData.y);
    // This has to be read before updateArmatureTransform, which overwrites _transform with the
    // bone's matrix included. Taken afterwards, the bone's part would be applied twice.
    _skinTransform = getNodeToParentTransform();
    updateArmatureTransform();
}

void Skin::setBone(Bone* bone)
{
    _bone = bone;
    // A bone that is in no armature yet leaves the armature link as it was.
    if (bone && bone->getArmature())
        _armature = bone->getArmature();
}

void Skin::dropBoneLinks()
{
    _bone = nullptr;
    _armature = nullptr;
}

void Skin::updateArmatureTransform()
{
    const veved2d::Mat4& boneMatrix = _bone ? _bone->getNodeToArmatureTransform() : veved2d::Mat4::IDENTITY;
    _transform = veved2d::concatTransforms(boneMatrix, _skinTransform);
    // _transform was written directly, so it is marked current to keep it from being rebuilt from
    // position and scale, and the inverse belonging to the earlier matrix is marked stale.
    _transformDirty = false;
    _inverseDirty = true;
}

void Skin::updateTransform()
{
    if (!_visible) {
        // A hidden skin collapses its quad to one point, so it covers no area even if the quad is
        // still sent to an atlas.
        _quad.bl.vertices = veved2d::Vec3();
        _quad.br.vertices = veved2d::Vec3();
        _quad.tl.vertices = veved2d::Vec3();
        _quad.tr.vertices = veved2d::Vec3();
    } else {
        const float* m = _transform.m;
        float x1 = _offsetPosition.x;
        float y1 = _offsetPosition.y;
        float x2 = x1 + _rect.size.width;
        float y2 = y1 + _rect.size.height;
        // Swapping the edges mirrors the image, as the texture coordinates stay with their
        // corners. With offset 2 and width 10, x1 becomes 12 and x2 becomes 2.
        if (_flippedX)
            std::swap(x1, x2);
        if (_flippedY)
            std::swap(y1, y2);
        const float z = _positionZ;
        auto corner = [m, z](float x, float y) {
            return veved2d::Vec3(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13], z);
        };
        _quad.bl.vertices = corner(x1, y1);
        _quad.br.vertices = corner(x2, y1);
        _quad.tl.vertices = corner(x1, y2);
        _quad.tr.vertices = corner(x2, y2);
    }
    if (_textureAtlas)
        _textureAtlas->updateQuad(&_quad, _textureAtlas->getTotalQuads());
}

void Skin::draw(veved2d::Renderer* renderer, const veved2d::Mat4& /*transform*/, std::uint32_t flags)
{
    if (!_texture || !renderer)
        return;
    // The corners are already in armature space, so the matrix on top of the model-view stack is
    // used and the transform argument is ignored.
    const veved2d::Mat4& mv = _director->getMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _quadCommand.init(_globalZOrder, _texture.get(), getGLProgramState(), _blendFunc, &_quad, 1, mv, flags);
    renderer->addCommand(&_quadCommand);
}

veved2d::Mat4 Skin::getNodeToWorldTransform() const
{
    const veved2d::Mat4& local = getNodeToParentTransform();
    if (!_armature)
        return local;
    return veved2d::concatTransforms(_armature->getNodeToWorldTransform(), local);
}

veved2d::Mat4 Skin::getNodeToWorldTransformAR() const
{
    veved2d::Mat4 displayTransform = getNodeToParentTransform();
    // The translation is replaced by the place where the anchor point lands, so the result's
    // origin is the anchor and not the sprite's lower left corner.
    const veved2d::Vec2 anchor = veved2d::applyTransformToPoint(_anchorPointInPoints, displayTransform);
    displayTransform.m[12] = anchor.x;
    displayTransform.m[13] = anchor.y;
    if (!_armature)
        return displayTransform;
    return veved2d::concatTransforms(_armature->getNodeToWorldTransform(), displayTransform);
}

} // namespace vevedstudio
