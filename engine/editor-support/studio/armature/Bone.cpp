/*
 * Composes a bone's pose and hands the result to its display. update takes the animated pose in
 * _tweenData, combines it with the bind data, the node's own position, scale and rotation and the
 * parent's pose, and stores the outcome in _worldInfo and _worldTransform. It then refreshes the
 * display and updates the child bones, so parents run before children. init(name) creates the
 * helper objects, and the methods that need them test for them first.
 */
#include "engine/editor-support/studio/armature/Bone.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/math/AffineTransform.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/ColliderDetector.h"
#include "engine/editor-support/studio/armature/DataReaderHelper.h"
#include "engine/editor-support/studio/armature/DisplayFactory.h"
#include "engine/editor-support/studio/armature/DisplayManager.h"
#include "engine/editor-support/studio/armature/Skin.h"
#include "engine/editor-support/studio/armature/TransformHelper.h"
#include "engine/editor-support/studio/armature/Tween.h"

#include <algorithm>

namespace vevedstudio {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

// Scales a colour channel by a factor where 255 means unchanged: 200 with a factor of 51 gives 200
// * 51 / 255 = 40. The clamp matters for factors out of range: 255 with 300 gives 300, which is
// stored as 255, while the bare cast to eight bits would wrap it to 44.
std::uint8_t colorProduct(int displayed, int factor)
{
    const double value = static_cast<double>(displayed) * static_cast<double>(factor) / 255.0;
    return static_cast<std::uint8_t>(std::min(255, std::max(0, DataReaderHelper::saturatedInt(value))));
}

} // namespace

Bone* Bone::create()
{
    return create(std::string());
}

Bone* Bone::create(const std::string& name)
{
    return veved2d::initAutoreleased(new (std::nothrow) Bone(), [&](Bone* bone) { return bone->init(name); });
}

Bone::~Bone()
{
    if (_displayManager) {
        // Nested armatures may outlive this bone.
        for (DecorativeDisplay* display : _displayManager->getDecorativeDisplayList()) {
            auto* nested = dynamic_cast<Armature*>(display->getDisplay());
            if (nested && nested->getParentBone() == this)
                nested->setParentBone(nullptr);
            // So may skins: one whose bone link is already cleared (this
            // bone took it last) keeps no armature either.
            auto* skin = dynamic_cast<Skin*>(display->getDisplay());
            if (skin && !skin->getBone())
                skin->dropBoneLinks();
        }
        // The manager may have another owner, so it is told that its bone is gone before the
        // reference is dropped.
        _displayManager->setBone(nullptr);
        _displayManager.reset();
    }
    _tween.reset();
    _tweenData.reset();
    _worldInfo.reset();
    _boneData.reset();
    if (_childArmature) {
        // It may outlive this bone.
        if (_childArmature->getParentBone() == this)
            _childArmature->setParentBone(nullptr);
        _childArmature.reset();
    }
}

bool Bone::init()
{
    return init(std::string());
}

bool Bone::init(const std::string& name)
{
    if (!Node::init())
        return false;
    // An existing _tween marks a finished init. A repeated call keeps the name, the pose and the
    // displays set since then.
    if (_tween)
        return true;
    setName(name);
    // The frame data is made before the tween, so getTweenData already answers when Tween::init
    // receives this bone.
    _tweenData.adopt(new FrameData());
    _tween.adopt(new Tween());
    _tween->init(this);
    _displayManager.adopt(new DisplayManager());
    _displayManager->init(this);
    _worldInfo.adopt(new BaseData());
    _boneData.adopt(new BoneData());
    return true;
}

void Bone::setBoneData(BoneData* boneData)
{
    // Null data, or a bone before init, changes nothing; otherwise the name, the z-order and the
    // display list all follow the new data.
    if (!boneData || !_displayManager)
        return;
    _boneData = boneData;
    setName(_boneData->name);
    _setLocalZOrder(_boneData->zOrder);
    _displayManager->initDisplayList(boneData);
}

// Takes over what the armature holds at the time of the call: its animation for the tween, the
// data version that decides how update combines poses, and the bone the armature itself hangs
// from. Null clears the links to the armature and to that bone, while the data version keeps its
// last value.
void Bone::setArmature(Armature* armature)
{
    _armature = armature;
    if (armature) {
        if (_tween)
            _tween->setAnimation(armature->getAnimation());
        _dataVersion = armature->getArmatureData() ? armature->getArmatureData()->version : 0.0f;
        _armatureParentBone = armature->getParentBone();
    } else {
        _armatureParentBone = nullptr;
    }
}

void Bone::setChildArmature(Armature* childArmature)
{
    if (childArmature == _childArmature.get())
        return;
    // The link back is cleared while the old armature is still held; the assignment below may
    // release it.
    if (!childArmature && _childArmature)
        _childArmature->setParentBone(nullptr);
    _childArmature = childArmature;
}

void Bone::addChildBone(Bone* child)
{
    if (!child)
        return;
    // A bone may not become a child of itself or of one of its descendants.
    for (Bone* ancestor = this; ancestor; ancestor = ancestor->_parentBone) {
        if (ancestor == child)
            return;
    }
    if (_childBones.empty())
        _childBones.reserve(4);
    // A bone already in the list is not added again, so one pass over the children updates it
    // once.
    if (!_childBones.contains(child)) {
        _childBones.pushBack(child);
        child->setParentBone(this);
    }
}

// With recursion the subtree is taken apart from the leaves up. If B has the child C, removing B
// first unlinks C and drops its display, then does the same for B.
void Bone::removeChildBone(Bone* bone, bool recursion)
{
    if (!bone || !_childBones.contains(bone))
        return;
    // The child list may hold the last reference, so the bone is kept alive until its display has
    // been dropped.
    bone->retain();
    if (recursion) {
        // A copy, because each removal erases from the bone's own list.
        const veved2d::Vector<Bone*> grandChildren = bone->_childBones;
        for (Bone* grandChild : grandChildren)
            bone->removeChildBone(grandChild, recursion);
    }
    detachChildBone(bone);
    // A later key frame shows a display again.
    if (bone->getDisplayManager())
        bone->getDisplayManager()->dropShownDisplay();
    bone->release();
}

void Bone::detachChildBone(Bone* bone)
{
    if (!bone || !_childBones.contains(bone))
        return;
    // The link back is cleared first, since erasing may destroy the bone.
    bone->setParentBone(nullptr);
    _childBones.eraseObject(bone);
}

void Bone::removeFromParent(bool recursion)
{
    // A root bone has no parent bone and is left as it is.
    if (_parentBone)
        _parentBone->removeChildBone(this, recursion);
}

void Bone::setLocalZOrder(int localZOrder)
{
    if (localZOrder != _localZOrder)
        Node::setLocalZOrder(localZOrder);
}

void Bone::updateZOrder()
{
    if (!_tweenData)
        return;
    // With combined data the tween's z-order is an offset from the bind value: 10 and -3 give 7.
    // Below that version it is the final value. The sum is made in double, so two large ints
    // cannot overflow before they are saturated.
    if (_dataVersion >= VERSION_COMBINED && _boneData) {
        const double z = static_cast<double>(_boneData->zOrder) + static_cast<double>(_tweenData->zOrder);
        setLocalZOrder(DataReaderHelper::saturatedInt(z));
    } else {
        setLocalZOrder(_tweenData->zOrder);
    }
}

void Bone::setBlendFunc(const veved2d::BlendFunc& blendFunc)
{
    if (blendFunc != _blendFunc) {
        _blendFunc = blendFunc;
        _blendDirty = true;
    }
}

void Bone::updateColor()
{
    if (!_displayManager || !_tweenData)
        return;
    veved2d::Node* display = _displayManager->getDisplayRenderNode();
    if (!display)
        return;
    // The bone's displayed colour is multiplied by the tween's channels, so a tween at 255
    // throughout passes that colour on unchanged.
    display->setColor(veved2d::Color3B(colorProduct(_displayedColor.r, _tweenData->r),
                                       colorProduct(_displayedColor.g, _tweenData->g),
                                       colorProduct(_displayedColor.b, _tweenData->b)));
    display->setOpacity(colorProduct(_displayedOpacity, _tweenData->a));
}

void Bone::update(float delta)
{
    if (!_tweenData || !_worldInfo)
        return;
    if (_parentBone)
        _boneTransformDirty = _boneTransformDirty || _parentBone->isTransformDirty();
    // The bones of a nested armature also follow the bone their armature hangs from.
    if (_armatureParentBone && !_boneTransformDirty)
        _boneTransformDirty = _armatureParentBone->isTransformDirty();

    if (_boneTransformDirty) {
        _worldInfo->copy(_tweenData.get());
        if (_dataVersion >= VERSION_COMBINED && _boneData) {
            TransformHelper::nodeConcat(*_worldInfo.get(), *_boneData.get());
            // A scale of 1 means unchanged and both inputs carry that 1, so the surplus one is
            // taken off here.
            _worldInfo->scaleX -= 1.0f;
            _worldInfo->scaleY -= 1.0f;
        }
        _worldInfo->x += _position.x;
        _worldInfo->y += _position.y;
        _worldInfo->scaleX *= _scaleX;
        _worldInfo->scaleY *= _scaleY;
        // Node rotation is in degrees and skew in radians, with opposite signs for the two axes: a
        // rotation of 90 on both adds about 1.5708 to skewX and takes it from skewY.
        _worldInfo->skewX = _skewX + _worldInfo->skewX + _rotationZ_X * kRadiansPerDegree;
        _worldInfo->skewY = _skewY + _worldInfo->skewY - _rotationZ_Y * kRadiansPerDegree;

        // The bone's own parent comes first; a root bone falls back to the bone its armature hangs
        // from.
        Bone* parent = _parentBone ? _parentBone.get() : _armatureParentBone.get();
        if (parent) {
            const float* m = parent->_worldTransform.m;
            const BaseData* parentInfo = parent->_worldInfo.get();
            const float x = _worldInfo->x;
            const float y = _worldInfo->y;
            // The local point is turned by the parent's matrix and moved by the parent's pose.
            // With m[0] = 0, m[1] = 1, m[4] = -1, m[5] = 0 and a parent at (100, 50), the local
            // point (10, 0) lands at (100, 60).
            _worldInfo->x = (y * m[4] + x * m[0]) + parentInfo->x;
            _worldInfo->y = (y * m[5] + x * m[1]) + parentInfo->y;
            _worldInfo->scaleX *= parentInfo->scaleX;
            _worldInfo->scaleY *= parentInfo->scaleY;
            _worldInfo->skewX += parentInfo->skewX;
            _worldInfo->skewY += parentInfo->skewY;
        }
        TransformHelper::nodeToMatrix(*_worldInfo.get(), _worldTransform);
        // Only the matrix receives the armature's own transform. _worldInfo, from which child
        // bones take position, scale and skew, stays without it.
        if (_armatureParentBone && _armature)
            _worldTransform = veved2d::concatTransforms(_worldTransform, _armature->getNodeToParentTransform());
    }

    // The display counts as moved when only the armature did, although the bone's own pose is not
    // recomputed for that.
    const bool armatureDirty = _armature && _armature->getArmatureTransformDirty();
    DisplayFactory::updateDisplay(this, delta, _boneTransformDirty || armatureDirty);

    // A copy: a display's update may edit the list.
    const veved2d::Vector<Bone*> children = _childBones;
    for (Bone* child : children)
        child->update(delta);
    // Cleared last, because the children updated above read this flag to learn that their parent
    // moved.
    _boneTransformDirty = false;
}

veved2d::Mat4 Bone::getNodeToWorldTransform() const
{
    if (!_armature)
        return _worldTransform;
    return veved2d::concatTransforms(_worldTransform, _armature->getNodeToWorldTransform());
}

ColliderDetector* Bone::getColliderDetector() const
{
    // The detector belongs to the current display, so the answer changes with the display and is
    // null when none is current.
    if (!_displayManager)
        return nullptr;
    DecorativeDisplay* current = _displayManager->getCurrentDecorativeDisplay();
    return current ? current->getColliderDetector() : nullptr;
}

// This and the display calls below are passed to the manager. Before init has made one, the
// changes do nothing and the two getters answer null and DisplayNone.
void Bone::addDisplay(DisplayData* displayData, int index)
{
    if (_displayManager)
        _displayManager->addDisplay(displayData, index);
}

void Bone::addDisplay(veved2d::Node* display, int index)
{
    if (_displayManager)
        _displayManager->addDisplay(display, index);
}

void Bone::removeDisplay(int index)
{
    if (_displayManager)
        _displayManager->removeDisplay(index);
}

void Bone::changeDisplayWithIndex(int index, bool force)
{
    if (_displayManager)
        _displayManager->changeDisplayWithIndex(index, force);
}

void Bone::changeDisplayWithName(const std::string& name, bool force)
{
    if (_displayManager)
        _displayManager->changeDisplayWithName(name, force);
}

veved2d::Node* Bone::getDisplayRenderNode() const
{
    return _displayManager ? _displayManager->getDisplayRenderNode() : nullptr;
}

DisplayType Bone::getDisplayRenderNodeType() const
{
    return _displayManager ? _displayManager->getDisplayRenderNodeType() : DisplayNone;
}

} // namespace vevedstudio
