#pragma once

#include "engine/base/WeakRef.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene3d/skeleton/Skeleton3D.h"

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

// A child of a 3D sprite that follows one bone of its skeleton: its
// transforms include the bone's world matrix, rebuilt on every visit.
// Without bone the bone matrix is the identity. Main thread only.
class AttachNode : public Node {
public:
    // The bone is not retained: the sprite's skeleton owns it. Once it is
    // gone the node follows no bone.
    static AttachNode* create(Bone3D* attachBone);

    Mat4 getWorldToNodeTransform() const override;
    Mat4 getNodeToWorldTransform() const override;
    const Mat4& getNodeToParentTransform() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

    Bone3D* getAttachBone() const { return _attachBone; }

protected:
    template <class>
    friend struct binder::Construct;
    AttachNode() = default;
    ~AttachNode() override = default;

    const Mat4& boneMatrix() const;

    WeakRef<Bone3D> _attachBone;
    mutable Mat4 _transformToParent;
};

} // namespace veved2d
