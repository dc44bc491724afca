/*
 * Makes a node follow a bone by putting the bone's world matrix in front of its own local
 * transform.
 */
#include "engine/scene3d/skeleton/AttachNode.h"

#include "engine/scene3d/skeleton/Skeleton3D.h"

namespace veved2d {

AttachNode* AttachNode::create(Bone3D* attachBone)
{
    auto* node = new AttachNode();
    node->_attachBone = attachBone;
    node->autorelease();
    return node;
}

const Mat4& AttachNode::boneMatrix() const
{
    return _attachBone ? _attachBone->getWorldMat() : Mat4::IDENTITY;
}

Mat4 AttachNode::getWorldToNodeTransform() const
{
    // The inverse of the node-to-world transform, which holds the bone.
    return getNodeToWorldTransform().getInversed();
}

Mat4 AttachNode::getNodeToWorldTransform() const
{
    return Node::getNodeToWorldTransform();
}

const Mat4& AttachNode::getNodeToParentTransform() const
{
    const Mat4& local = Node::getNodeToParentTransform();
    // The node's own transform applies first, then the bone's, so its position is an offset in
    // bone space.
    Mat4::multiply(boneMatrix(), local, &_transformToParent);
    return _transformToParent;
}

void AttachNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t /*parentFlags*/)
{
    // The caller's flags are ignored: the base visit gets the same value whether or not a parent
    // changed.
    Node::visit(renderer, parentTransform, 3u);
}

} // namespace veved2d
