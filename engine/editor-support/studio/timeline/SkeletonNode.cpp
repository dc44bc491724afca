/*
 * Draws a tree of bones as one node, changes their skins by name and measures what they cover.
 * visit brings the flat list of visible bones up to date, draws the skeleton's own children and
 * then the skins of the bones in z order. With debug drawing on, it also queues two commands,
 * whose functions draw the skeleton's cross and the bone shapes when the renderer runs them. Two
 * dirty flags decide whether the list is rebuilt or sorted, so code that changes bones has to set
 * them.
 */
#include "engine/editor-support/studio/timeline/SkeletonNode.h"

#include "engine/editor-support/studio/armature/BoundsUnion.h"

#include "engine/base/Director.h"
#include "engine/base/math/AffineTransform.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vevedstudio {
namespace timeline {

using veved2d::Mat4;
using veved2d::Node;
using veved2d::Rect;
using veved2d::Renderer;
using veved2d::Vec2;

SkeletonNode::SkeletonNode()
{
    // Its own root from the start, so that bones join it even without init.
    _rootSkeleton = this;
}

SkeletonNode::~SkeletonNode()
{
    // Bones can outlive the skeleton when something else retains them, so their links back to it
    // are cleared here.
    for (auto& entry : _boneMap)
        setRootSkeleton(entry.second, nullptr);
    // Bones kept out of the map by a taken name point here as well.
    for (BoneNode* bone : getAllSubBones()) {
        // Passes over bones already cleared by the loop above and those that belong to another
        // root.
        if (bone->_rootSkeleton == this)
            setRootSkeleton(bone, nullptr);
    }
}

SkeletonNode* SkeletonNode::create()
{
    auto* skeleton = new SkeletonNode();
    // Ownership goes to the autorelease pool only after init has succeeded; a failed one is
    // deleted here and the caller gets null.
    if (skeleton->init()) {
        skeleton->autorelease();
        return skeleton;
    }
    delete skeleton;
    return nullptr;
}

bool SkeletonNode::init()
{
    // The sizes come before updateVertices, which reads them.
    _debugDrawLength = 20;
    _debugDrawWidth = 20;
    updateVertices();
    setGLProgramState(veved2d::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP"));
    _rootSkeleton = this;
    return true;
}

BoneNode* SkeletonNode::getBoneNode(const std::string& boneName)
{
    return _boneMap.at(boneName);
}

// Skin groups.

void SkeletonNode::addSkinGroup(std::string groupName, std::map<std::string, std::string> boneSkinNameMap)
{
    // emplace keeps an existing entry, so adding a group under a name already in use leaves the
    // first one in place.
    _skinGroups.emplace(std::move(groupName), std::move(boneSkinNameMap));
}

void SkeletonNode::changeSkins(const std::string& skinGroupName)
{
    // An unknown group name changes nothing.
    auto it = _skinGroups.find(skinGroupName);
    if (it != _skinGroups.end())
        changeSkins(it->second);
}

void SkeletonNode::changeSkins(const std::map<std::string, std::string>& boneSkinNameMap)
{
    // An entry pairs a bone name with the skin to show on it. Entries whose bone is not found are
    // passed over, and bones not named keep their skins.
    for (const auto& entry : boneSkinNameMap) {
        if (BoneNode* bone = _boneMap.at(entry.first))
            bone->displaySkin(entry.second, true);
    }
}

// The cross.

void SkeletonNode::updateVertices()
{
    // Skips the work while size and anchor point are those of the last calculation.
    if (shapeIsCurrent())
        return;
    // Half sizes, as the cross reaches equally far to both sides. With 20 by 20 both are 10: the
    // upright diamond runs from (0, -10) to (0, 10) and is 5 wide at its middle, the flat one from
    // (-10, 0) to (10, 0).
    const float l = static_cast<float>(_debugDrawLength) * 0.5f;
    const float w = static_cast<float>(_debugDrawWidth) * 0.5f;
    // The order suits a triangle strip: bottom, right, left, top gives two triangles that share
    // the middle edge. The second four points follow the same pattern.
    _crossVertices[0] = Vec2(0.0f, -w);
    _crossVertices[1] = Vec2(l * 0.25f, 0.0f);
    _crossVertices[2] = Vec2(-(l * 0.25f), 0.0f);
    _crossVertices[3] = Vec2(0.0f, w);
    _crossVertices[4] = Vec2(0.0f, -(w * 0.25f));
    _crossVertices[5] = Vec2(-l, 0.0f);
    _crossVertices[6] = Vec2(l, 0.0f);
    _crossVertices[7] = Vec2(0.0f, w * 0.25f);
    // Moves the centre of the cross from the corner of the node to its anchor point.
    for (Vec2& vertex : _crossVertices)
        vertex += _anchorPointInPoints;
    // Recorded after the vertices are done, so that shapeIsCurrent can answer true on the next
    // call.
    rememberShapeInputs();
    markShapeChanged();
}

void SkeletonNode::updateColor()
{
    for (veved2d::Color4F& color : _crossColors)
        color = _debugDrawColor;
    markShapeChanged();
}

// The ordered bones.

void SkeletonNode::checkSubBonesDirty()
{
    // The list comes first, because a rebuild leaves the bones in tree order and a sort done
    // before it would be lost.
    if (_boneListDirty) {
        updateOrderedBones();
        _boneListDirty = false;
    }
    if (_boneOrderDirty) {
        sortOrderedBones();
        _boneOrderDirty = false;
    }
}

// Walks the tree with its own stack instead of recursion. A hidden bone is not pushed, so its
// whole branch drops out. The last one pushed comes off first: with children A and B, B and its
// branch are listed before A.
void SkeletonNode::updateOrderedBones()
{
    _orderedBones.clear();
    std::vector<BoneNode*> stack;
    const auto pushVisible = [&stack](const veved2d::Vector<BoneNode*>& bones) {
        for (BoneNode* bone : bones) {
            if (bone->isVisible())
                stack.push_back(bone);
        }
    };
    pushVisible(_childBones);
    while (!stack.empty()) {
        BoneNode* bone = stack.back();
        stack.pop_back();
        _orderedBones.pushBack(bone);
        pushVisible(bone->_childBones);
    }
}

void SkeletonNode::sortOrderedBones()
{
    // Stable, so bones that compare equal keep their order from the list and do not swap places
    // from one sort to the next.
    std::stable_sort(_orderedBones.begin(), _orderedBones.end(), Node::nodeComparisonLess);
}

// Drawing.

void SkeletonNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    // Runs before the matrix is loaded, as it brings _modelViewTransform up to date.
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    if (!_children.empty()) {
        sortAllChildren();
        // The skeleton's own skins are ordinary children here; the bones
        // below skip theirs.
        for (ssize_t i = 0; i < _children.size(); ++i) {
            if (Node* child = _children.at(i))
                visitChild(child, renderer, flags);
        }
    }

    // After the children, whose visit may have changed the bones, and before the list is read.
    checkSubBonesDirty();
    // A skin may change the bones while it is visited.
    for (ssize_t i = 0; i < _orderedBones.size(); ++i) {
        BoneNode* bone = _orderedBones.at(i);
        // Held during the visit, since a skin that removes its bone could otherwise free it while
        // it is in use. The loop reads the size again on each round for the same reason.
        bone->retain();
        visitSkins(renderer, bone);
        bone->release();
    }

    if (_debugDrawEnabled && _glProgramState) {
        draw(renderer, _modelViewTransform, flags);
        _batchCommand.init(_globalZOrder, _modelViewTransform, parentFlags);
        // A copy for the function below, which runs later, when the member may already hold
        // another transform.
        const Mat4 transform = _modelViewTransform;
        _batchCommand.func = [this, transform]() { batchDrawAllSubBones(transform); };
        renderer->addCommand(&_batchCommand);
    }

    _director->popMatrix(veved2d::Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void SkeletonNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (!_glProgramState)
        return;
    _shapeCommand.init(_globalZOrder, transform, flags);
    // Captures the transform by value but the node by plain pointer, so the node has to exist
    // until the renderer has run the command.
    _shapeCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_shapeCommand);
    // Fills the array that onDraw reads. It can come after addCommand because the function is not
    // run until the renderer processes its queue.
    transformShape(transform, _positionZ, _crossVertices, _transformedCross, 8);
}

void SkeletonNode::onDraw(const Mat4& transform, std::uint32_t)
{
    drawShapeArrays(transform, _transformedCross, _crossColors, 8, [] {
        // Two separate strips, one for each diamond; a single strip of eight would join them with
        // stray triangles.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDrawArrays(GL_TRIANGLE_STRIP, 4, 4);
    });
}

void SkeletonNode::batchDrawAllSubBones(const Mat4& transform)
{
    // Checked again because bones may have changed between the visit and the moment this command
    // runs.
    checkSubBonesDirty();
    // Back to 0 before batchDebugShape adds the bones; otherwise the shapes of the last frame
    // would be drawn again.
    _batchedVertexCount = 0;
    for (BoneNode* bone : _orderedBones)
        batchDebugShape(bone);

    const int count = _batchedVertexCount;
    drawShapeArrays(transform, _batchedVertices.data(), _batchedColors.data(), count, [count] {
        // Each shape has four vertices and needs its own fan: 12 vertices give fans starting at 0,
        // 4 and 8.
        for (int first = 0; first < count; first += 4)
            glDrawArrays(GL_TRIANGLE_FAN, first, 4);
    });
}

// Bounds.

Rect SkeletonNode::getBoundingBox() const
{
    BoundsUnion bounds;
    const Rect own = getVisibleSkinsRect();
    // An empty rectangle is left out, as adding it would stretch the bounds to the origin.
    if (!own.equals(Rect::ZERO))
        bounds.add(own);
    for (BoneNode* bone : getAllSubBones()) {
        const Rect skins = bone->getVisibleSkinsRect();
        if (skins.equals(Rect::ZERO))
            continue;
        // In this skeleton's space, also for the bones of a nested skeleton.
        bounds.add(veved2d::applyAffineTransformToRect(
            skins, bone->getNodeToParentAffineTransform(const_cast<SkeletonNode*>(this))));
    }
    // The union is in the skeleton's own space; this last step takes it to the parent's, where a
    // bounding box is expected.
    return veved2d::applyAffineTransformToRect(bounds.rect(), getNodeToParentAffineTransform());
}

} // namespace timeline
} // namespace vevedstudio
