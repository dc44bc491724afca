/*
 * Sorts a bone's children into child bones and skins, registers whole bone subtrees with the
 * skeleton above, and draws a kite-shaped debug figure. Additions and removals update the bone and
 * skin lists before the base class acts, and changes to the bones mark the skeleton's list and
 * order for rebuilding. Bones in a skeleton share its name-keyed _boneMap and its vertex batch,
 * which batchDebugShape fills from model-view transforms that must already be current. A lone bone
 * draws itself in the middle of visit instead, through draw, a queued command and onDraw.
 */
#include "engine/editor-support/studio/timeline/BoneNode.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/math/AffineTransform.h"
#include "engine/base/math/Vec4.h"
#include "engine/editor-support/studio/armature/BoundsUnion.h"
#include "engine/editor-support/studio/timeline/SkeletonNode.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vevedstudio {
namespace timeline {

using veved2d::Color3B;
using veved2d::Color4F;
using veved2d::Mat4;
using veved2d::Node;
using veved2d::Rect;
using veved2d::Renderer;
using veved2d::Vec2;
using veved2d::Vec3;

namespace bonenode_detail {

// Truncated toward zero, clamped to the int range; NaN gives 0.
int debugLength(float value)
{
    if (std::isnan(value))
        return 0;
    // This bound is 2 to the power 31, which a float holds exactly while the largest int is not
    // representable. Casting a value outside the int range is undefined, so both ends are cut off
    // first; 12.9 gives 12 and -12.9 gives -12.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace bonenode_detail

BoneNode::BoneNode() = default;

BoneNode::~BoneNode() = default;

SkeletonNode* BoneNode::getRootSkeletonNode() const
{
    // Null for a bone outside any skeleton, and also once the skeleton is gone, since the link is
    // weak.
    return _rootSkeleton;
}

BoneNode* BoneNode::create()
{
    auto* bone = new BoneNode();
    if (bone->init()) {
        bone->autorelease();
        return bone;
    }
    delete bone;
    return nullptr;
}

BoneNode* BoneNode::create(int length)
{
    BoneNode* bone = create();
    if (bone)
        bone->setDebugDrawLength(static_cast<float>(length));
    return bone;
}

bool BoneNode::init()
{
    _debugDrawLength = 50;
    _debugDrawWidth = 20;
    // The first call always builds the kite, because _shapeBuilt is still false although the
    // length and width equal their defaults.
    updateVertices();
    updateColor();
    setGLProgramState(veved2d::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP"));
    return true;
}

// Children.

void BoneNode::addChild(Node* child, int localZOrder, const std::string& name)
{
    // Checked before the lists are touched, so a refused child never ends up in _childBones or
    // _skins without being in _children.
    if (!canAdoptChild(child, "BoneNode::addChild"))
        return;
    addChildToLists(child);
    Node::addChild(child, localZOrder, name);
}

void BoneNode::addChild(Node* child, int localZOrder)
{
    // The node's own form skips the name form.
    if (!child) {
        // Null goes straight to the base class, as the name form below would need
        // child->getName().
        Node::addChild(child, localZOrder);
        return;
    }
    addChild(child, localZOrder, child->getName());
}

void BoneNode::addChild(Node* child, int localZOrder, int tag)
{
    if (!canAdoptChild(child, "BoneNode::addChild"))
        return;
    addChildToLists(child);
    Node::addChild(child, localZOrder, tag);
}

void BoneNode::removeChild(Node* child, bool cleanup)
{
    // A node that is not a child here is ignored, so another bone's child keeps its registration.
    if (!child || !_children.contains(child))
        return;
    // The lists and the base class both let go of the child below; the extra reference keeps it
    // valid until they are done.
    child->retain();
    removeChildFromLists(child);
    Node::removeChild(child, cleanup);
    child->release();
}

void BoneNode::removeAllChildrenWithCleanup(bool cleanup)
{
    const veved2d::Vector<Node*> children = _children;
    // Children leave one by one instead of the lists being cleared, because removeFromBoneList
    // must also detach each child bone's subtree from the skeleton.
    for (Node* child : children)
        removeChildFromLists(child);
    Node::removeAllChildrenWithCleanup(cleanup);
}

void BoneNode::addChildToLists(Node* child)
{
    if (auto* bone = dynamic_cast<BoneNode*>(child))
        addToBoneList(bone);
    else if (child)
        addToSkinList(child);
}

void BoneNode::removeChildFromLists(Node* child)
{
    if (auto* bone = dynamic_cast<BoneNode*>(child))
        removeFromBoneList(bone);
    else if (child)
        removeFromSkinList(child);
}

void BoneNode::addToSkinList(Node* skin)
{
    _skins.pushBack(skin);
    // A skin that can blend takes over the bone's blend function on joining, and it keeps that
    // function after it is removed.
    if (auto* blend = dynamic_cast<veved2d::BlendProtocol*>(skin)) {
        if (blend->getBlendFunc() != _blendFunc)
            blend->setBlendFunc(_blendFunc);
    }
}

void BoneNode::removeFromSkinList(Node* skin)
{
    _skins.eraseObject(skin);
}

void BoneNode::addToBoneList(BoneNode* bone)
{
    _childBones.pushBack(bone);
    // Without a skeleton the bone is only listed. Its registration waits until this subtree is
    // itself added under a bone that has one.
    if (!_rootSkeleton)
        return;
    // A bone that belongs to a skeleton already keeps it.
    if (dynamic_cast<SkeletonNode*>(bone) || bone->_rootSkeleton) {
        markSkeletonDirty();
        return;
    }
    // A subtree built apart joins in one go. The bone itself comes last, so when a bone below it
    // has the same name, the lower one takes the map entry.
    veved2d::Vector<BoneNode*> joining = bone->getAllSubBones();
    joining.pushBack(bone);
    auto& map = _rootSkeleton->_boneMap;
    for (BoneNode* sub : joining) {
        // A nested skeleton and its bones stay with it.
        if (sub->_rootSkeleton)
            continue;
        sub->_rootSkeleton = _rootSkeleton;
        // A taken name keeps the first bone registered.
        if (!map.at(sub->getName()))
            map.insert(sub->getName(), sub);
    }
    // Unregistered bones are drawn too: the order is rebuilt either way.
    markSkeletonDirty();
}

void BoneNode::removeFromBoneList(BoneNode* bone)
{
    if (_rootSkeleton) {
        if (!dynamic_cast<SkeletonNode*>(bone)) {
            SkeletonNode* skeleton = _rootSkeleton;
            // The subtree is gathered before any link is cut. Bones of a nested skeleton appear in
            // it too, and the comparison in the loop leaves them with their own skeleton.
            veved2d::Vector<BoneNode*> leaving = bone->getAllSubBones();
            leaving.pushBack(bone);
            for (BoneNode* sub : leaving) {
                if (sub->_rootSkeleton != skeleton)
                    continue;
                sub->_rootSkeleton = nullptr;
                // Its own entry, wherever a rename to a taken name left it;
                // a namesake registered first stays.
                for (const std::string& key : skeleton->_boneMap.keys(sub))
                    skeleton->_boneMap.erase(key);
            }
        }
        markSkeletonDirty();
    }
    _childBones.eraseObject(bone);
}

veved2d::Vector<BoneNode*> BoneNode::getAllSubBones() const
{
    veved2d::Vector<BoneNode*> result;
    // An explicit stack replaces recursion. With children A and B, and C below B, it pops B, then
    // C, then A, which is the order of the result. The walk also enters nested skeletons, so
    // callers that change registrations must check _rootSkeleton.
    std::vector<BoneNode*> stack(_childBones.begin(), _childBones.end());
    while (!stack.empty()) {
        BoneNode* bone = stack.back();
        stack.pop_back();
        result.pushBack(bone);
        stack.insert(stack.end(), bone->_childBones.begin(), bone->_childBones.end());
    }
    return result;
}

veved2d::Vector<Node*> BoneNode::getAllSubSkins() const
{
    veved2d::Vector<Node*> result;
    // This bone's own skins are not included, only those of the bones below it.
    for (BoneNode* bone : getAllSubBones())
        result.pushBack(bone->_skins);
    return result;
}

veved2d::Vector<Node*> BoneNode::getVisibleSkins() const
{
    veved2d::Vector<Node*> result;
    for (Node* skin : _skins) {
        if (skin->isVisible())
            result.pushBack(skin);
    }
    return result;
}

void BoneNode::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    // Both lists are sorted under the same dirty flag as the children, so visitSkins, which walks
    // _skins alone, still follows the z order.
    std::sort(_childBones.begin(), _childBones.end(), Node::nodeComparisonLess);
    std::sort(_skins.begin(), _skins.end(), Node::nodeComparisonLess);
    Node::sortAllChildren();
}

// Skins.

void BoneNode::addSkin(Node* skin, bool display, bool hideOthers)
{
    if (!skin) {
        veved2d::log("BoneNode::addSkin: the skin should not be null");
        return;
    }
    // Only the skins already present are hidden; the new one gets its own visibility after it is
    // added.
    if (hideOthers) {
        for (Node* other : _skins)
            other->setVisible(false);
    }
    addChild(skin);
    skin->setVisible(display);
}

void BoneNode::addSkin(Node* skin, bool display)
{
    addSkin(skin, display, false);
}

void BoneNode::displaySkin(const std::string& skinName, bool hideOthers)
{
    // Several skins may share the name, and all of them are shown. With hideOthers set and no
    // match, every skin ends up hidden.
    for (Node* skin : _skins) {
        if (skin->getName() == skinName)
            skin->setVisible(true);
        else if (hideOthers)
            skin->setVisible(false);
    }
}

void BoneNode::displaySkin(Node* skin, bool hideOthers)
{
    // A null or foreign skin matches nothing, so with hideOthers set it hides all skins.
    for (Node* other : _skins) {
        if (other == skin)
            other->setVisible(true);
        else if (hideOthers)
            other->setVisible(false);
    }
}

void BoneNode::setBlendFunc(const veved2d::BlendFunc& blendFunc)
{
    // An unchanged value returns early, so a skin whose blend function was changed directly is not
    // brought back in line by setting the same value again.
    if (blendFunc == _blendFunc)
        return;
    _blendFunc = blendFunc;
    for (Node* skin : _skins) {
        if (auto* blend = dynamic_cast<veved2d::BlendProtocol*>(skin))
            blend->setBlendFunc(blendFunc);
    }
}

// Keeping the skeleton up to date.

void BoneNode::setRootSkeleton(BoneNode* bone, SkeletonNode* skeleton) const
{
    // Sets the link alone; the map entry and the dirty flags are left to the caller.
    if (bone)
        bone->_rootSkeleton = skeleton;
}

void BoneNode::markSkeletonDirty() const
{
    if (_rootSkeleton) {
        _rootSkeleton->_boneListDirty = true;
        _rootSkeleton->_boneOrderDirty = true;
    }
}

void BoneNode::setLocalZOrder(int localZOrder)
{
    Node::setLocalZOrder(localZOrder);
    // The set of bones stays the same, so only the order is marked and not the list.
    if (_rootSkeleton)
        _rootSkeleton->_boneOrderDirty = true;
}

void BoneNode::setVisible(bool visible)
{
    if (visible == _visible)
        return;
    Node::setVisible(visible);
    markSkeletonDirty();
}

void BoneNode::setName(const std::string& name)
{
    // Copied, because the old name is still needed as the map key after Node::setName has replaced
    // it.
    const std::string oldName = getName();
    Node::setName(name);
    if (!_rootSkeleton || oldName == name)
        return;
    // If a bone registered as arm is renamed leg while another bone holds leg, its entry stays
    // under arm. That is why removeFromBoneList searches the map by bone and not by name.
    auto& map = _rootSkeleton->_boneMap;
    auto it = map.find(oldName);
    // Only this bone's own entry moves, and only to a free name.
    if (it == map.end() || it->second != this || map.at(name))
        return;
    // The map may hold the last reference, so the bone keeps itself alive between erase and
    // insert.
    retain();
    map.erase(it);
    map.insert(name, this);
    release();
}

void BoneNode::setAnchorPoint(const Vec2& anchorPoint)
{
    Node::setAnchorPoint(anchorPoint);
    updateVertices();
}

void BoneNode::setContentSize(const veved2d::Size& contentSize)
{
    Node::setContentSize(contentSize);
    // The kite is offset by the anchor point in points, which depends on the content size as well
    // as on the anchor, so both setters rebuild it.
    updateVertices();
}

// Colour and opacity reach the skins only.

void BoneNode::updateDisplayedColor(const Color3B&)
{
    // The parent's colour is not used; the skins receive this bone's own displayed colour.
    if (!_cascadeColorEnabled)
        return;
    for (Node* skin : _skins)
        skin->updateDisplayedColor(_displayedColor);
}

void BoneNode::updateDisplayedOpacity(std::uint8_t)
{
    if (!_cascadeOpacityEnabled)
        return;
    for (Node* skin : _skins)
        skin->updateDisplayedOpacity(_displayedOpacity);
}

void BoneNode::disableCascadeColor()
{
    // White is neutral when colours are multiplied, so the skins return to their own colour. Full
    // opacity does the same in disableCascadeOpacity.
    for (Node* skin : _skins)
        skin->updateDisplayedColor(Color3B(255, 255, 255));
}

void BoneNode::disableCascadeOpacity()
{
    for (Node* skin : _skins)
        skin->updateDisplayedOpacity(255);
}

// Debug shape.

void BoneNode::setDebugDrawLength(float length)
{
    // Truncation comes before the comparison in updateVertices: with 50 stored, setting 50.7
    // changes nothing and rebuilds nothing.
    _debugDrawLength = bonenode_detail::debugLength(length);
    updateVertices();
}

void BoneNode::setDebugDrawWidth(float width)
{
    _debugDrawWidth = bonenode_detail::debugLength(width);
    updateVertices();
}

void BoneNode::setDebugDrawColor(const Color4F& color)
{
    _debugDrawColor = color;
    updateColor();
}

void BoneNode::markShapeChanged()
{
    _transformUpdated = _transformDirty = _inverseDirty = _contentSizeDirty = true;
}

bool BoneNode::shapeIsCurrent() const
{
    // The remembered values start at zero, so without _shapeBuilt a kite of zero length and width
    // at a zero anchor would pass as already built.
    return _shapeBuilt && _shapeLength == _debugDrawLength && _shapeWidth == _debugDrawWidth
        && _shapeAnchor == _anchorPointInPoints;
}

void BoneNode::rememberShapeInputs()
{
    _shapeBuilt = true;
    _shapeLength = _debugDrawLength;
    _shapeWidth = _debugDrawWidth;
    _shapeAnchor = _anchorPointInPoints;
}

void BoneNode::updateVertices()
{
    if (shapeIsCurrent())
        return;
    const float length = static_cast<float>(_debugDrawLength);
    const float width = static_cast<float>(_debugDrawWidth);
    // Length 50 and width 20 give (5, -10), (0, 0), (5, 10) and (50, 0) before the anchor offset.
    // The second vertex is the joint, which the offset puts on the anchor point, and the fourth is
    // the tip.
    _shapeVertices[0] = Vec2(length * 0.1f, width * -0.5f);
    _shapeVertices[1] = Vec2(0.0f, 0.0f);
    _shapeVertices[2] = Vec2(length * 0.1f, width * 0.5f);
    _shapeVertices[3] = Vec2(length, 0.0f);
    for (Vec2& vertex : _shapeVertices)
        vertex += _anchorPointInPoints;
    rememberShapeInputs();
    markShapeChanged();
}

void BoneNode::updateColor()
{
    for (Color4F& color : _shapeColors)
        color = _debugDrawColor;
    markShapeChanged();
}

void BoneNode::transformShape(const Mat4& modelView, float z, const Vec2* in, Vec3* out, int count)
{
    for (int i = 0; i < count; ++i) {
        // The transform is applied on the CPU, so the results can be drawn alone or batched with
        // other bones. A translation by (100, 0) takes (5, -10) to (105, -10) with w staying 1.
        veved2d::Vec4 position(in[i].x, in[i].y, z, 1.0f);
        modelView.transformVector(&position);
        out[i] = Vec3(position.x / position.w, position.y / position.w, position.z / position.w);
    }
}

// Drawing.

void BoneNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Each path from here on must reach the popMatrix at the end, or the matrix stack stays
    // unbalanced.
    _director->pushMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    const bool drawSelf = isVisitableByVisitingCamera() && _debugDrawEnabled && !_rootSkeleton;
    if (!_children.empty()) {
        sortAllChildren();
        // Inside a skeleton the skeleton visits the skins: the children that
        // are not bones, as addChild sorts them.
        const bool inSkeleton = _rootSkeleton;
        const auto skipped = [inSkeleton](Node* child) { return inSkeleton && !dynamic_cast<BoneNode*>(child); };
        // The count is read on every step: a child may remove siblings.
        ssize_t i = 0;
        // The children are sorted by z order, so this loop takes the negative ones, the shape
        // follows, and the second loop resumes at the same index. Orders -1, 0 and 2 give child
        // -1, shape, child 0, child 2.
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (!child || child->getLocalZOrder() >= 0)
                break;
            if (!skipped(child))
                visitChild(child, renderer, flags);
        }
        if (drawSelf)
            draw(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (child && !skipped(child))
                visitChild(child, renderer, flags);
        }
    } else if (drawSelf) {
        draw(renderer, _modelViewTransform, flags);
    }

    _director->popMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void BoneNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    // A bone made without init has no program: nothing to draw with.
    if (!_glProgramState)
        return;
    _shapeCommand.init(_globalZOrder, transform, flags);
    // The function runs only when the renderer processes its queue, so transform and flags are
    // captured by value, while the vertices and colours are members. The bone must live until
    // then.
    _shapeCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_shapeCommand);
    // Filling the vertices after queuing is early enough, since onDraw reads them only when the
    // command runs.
    transformShape(transform, _positionZ, _shapeVertices, _transformedShape, 4);
}

void BoneNode::onDraw(const Mat4& transform, std::uint32_t)
{
    // The fan makes two triangles from the four vertices: 0, 1, 2 and 0, 2, 3.
    drawShapeArrays(transform, _transformedShape, _shapeColors, 4, [] { glDrawArrays(GL_TRIANGLE_FAN, 0, 4); });
}

void BoneNode::drawShapeArrays(const Mat4& transform, const Vec3* vertices, const veved2d::Color4F* colors,
                               int vertexCount, const std::function<void()>& draw)
{
    veved2d::GLProgram* program = getGLProgram();
    if (!program)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);

    veved2d::GLStateCache::enableVertexAttribs(3u);
    // With no buffer bound, the pointers below are read as client memory rather than as buffer
    // offsets. Both arrays must stay valid until draw returns.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(veved2d::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(veved2d::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors);
    veved2d::GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);
    draw();

    Renderer* renderer = _director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(vertexCount);
}

void BoneNode::batchDebugShape(BoneNode* bone)
{
    // The call may come on the skeleton itself or on one of its bones; either way the shape goes
    // into that skeleton's batch.
    SkeletonNode* skeleton = dynamic_cast<SkeletonNode*>(this);
    if (!skeleton)
        skeleton = _rootSkeleton;
    if (!skeleton || !bone || !bone->isVisitableByVisitingCamera())
        return;
    Vec3 transformed[4];
    transformShape(bone->_modelViewTransform, bone->_positionZ, bone->_shapeVertices, transformed, 4);

    const int count = skeleton->_batchedVertexCount;
    // Vertices and colours grow together and keep equal sizes. From empty they grow to 100, which
    // serves 24 bones or 96 vertices; for the next bone 96 + 8 exceeds 100, so they grow to 196.
    if (static_cast<size_t>(count) + 8 > skeleton->_batchedVertices.size()) {
        skeleton->_batchedVertices.resize(static_cast<size_t>(count) + 100);
        skeleton->_batchedColors.resize(static_cast<size_t>(count) + 100);
    }
    for (int i = 0; i < 4; ++i) {
        skeleton->_batchedVertices[static_cast<size_t>(count + i)] = transformed[i];
        skeleton->_batchedColors[static_cast<size_t>(count + i)] = bone->_shapeColors[i];
    }
    // The count only advances here, so whoever starts a new batch has to reset it.
    skeleton->_batchedVertexCount = count + 4;
}

void BoneNode::visitSkins(Renderer* renderer, BoneNode* bone) const
{
    if (!bone || !bone->isVisible())
        return;
    _director->pushMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // The skins are placed by the matrix of the bone passed in, not by that of the bone the method
    // is called on.
    _director->loadMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, bone->_modelViewTransform);
    if (!bone->_skins.empty()) {
        bone->sortAllChildren();
        // A skin may remove itself or others while it is visited.
        for (ssize_t i = 0; i < bone->_skins.size(); ++i) {
            Node* skin = bone->_skins.at(i);
            // The list may drop its hold on the skin during the visit, so a reference is held
            // until visit has returned.
            skin->retain();
            skin->visit(renderer, bone->_modelViewTransform, 1u);
            skin->release();
        }
    }
    _director->popMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// Bounds.

Rect BoneNode::getVisibleSkinsRect() const
{
    BoundsUnion bounds;
    // The shape counts only when both the bone and its skeleton show shapes, so a lone bone's
    // bounds never include it.
    if (_debugDrawEnabled && _rootSkeleton && _rootSkeleton->isDebugDrawEnabled())
        bounds.add(Rect(0.0f, 0.0f, static_cast<float>(_debugDrawLength), static_cast<float>(_debugDrawWidth)));
    // The shape widens the rectangle of the skins, but alone gives none.
    bool anySkin = false;
    for (Node* skin : _skins) {
        const Rect box = skin->getBoundingBox();
        // An all-zero box is skipped, as it would stretch the union to the origin. With the 50 by
        // 20 shape included, a skin at (10, -5) sized 30 by 40 gives (0, -5) sized 50 by 40.
        if (!skin->isVisible() || box.equals(Rect::ZERO))
            continue;
        bounds.add(box);
        anySkin = true;
    }
    return anySkin ? bounds.rect() : Rect::ZERO;
}

Rect BoneNode::getBoundingBox() const
{
    // The result is an axis-aligned box around the transformed corners, so a rotated bone usually
    // gets a larger one. Without a visible skin its size is zero, but its origin still follows the
    // transform.
    return veved2d::applyAffineTransformToRect(getVisibleSkinsRect(), getNodeToParentAffineTransform());
}

} // namespace timeline
} // namespace vevedstudio
