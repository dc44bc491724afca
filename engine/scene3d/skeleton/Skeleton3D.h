#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
#include "engine/scene3d/bundle/Bundle3DData.h"

#include <string>
#include <unordered_map>
#include <sys/types.h>
#include <vector>

namespace veved2d {

// One bone of a skeleton. Each frame the animations hand it weighted
// samples; its next world-matrix update blends them into the local matrix.
// Main thread only.
class Bone3D : public Ref {
public:
    // One sample from one animation, keyed by the animation (tag).
    struct BlendState {
        Vec3 localTranslate;
        Quaternion localRot;
        Vec3 localScale{1.0f, 1.0f, 1.0f};
        float weight = 1.0f;
        void* tag = nullptr;
    };

    static Bone3D* create(const std::string& id);

    const std::string& getName() const { return _name; }
    const Mat4& getInverseBindPose() const { return _invBindPose; }
    void setInverseBindPose(const Mat4& m) { _invBindPose = m; }
    void setRestPose(const Mat4& m) { _oriPose = m; }
    // Local matrix = rest pose, over the whole subtree.
    void resetPose();

    Bone3D* getParentBone() const { return _parent; }
    void setParentBone(Bone3D* parent) { _parent = parent; }
    ssize_t getChildBoneCount() const { return _children.size(); }
    // Null outside the list.
    Bone3D* getChildBoneByIndex(int index) const;
    // Appends and retains unless already a child; the parent pointer is
    // the caller's to set.
    void addChildBone(Bone3D* bone);
    // Nothing outside the list.
    void removeChildBoneByIndex(int index);
    void removeChildBone(Bone3D* bone);
    void removeAllChildBones();

    // Each pointer may be null: translation and scale 3 floats, rotation 4
    // (x, y, z, w). A sample of the same tag is updated in place.
    void setBlendValue(const float* trans, const float* rot, const float* scale, void* tag = nullptr,
                       float weight = 1.0f);
    // On this bone and every descendant.
    void clearBlendStates();
    const std::vector<BlendState>& getBlendStates() const { return _blendStates; }

    // Brought up to date first when dirty.
    const Mat4& getWorldMat();
    const Mat4& getLocalMat() const { return _local; }
    // On this bone and every descendant.
    void setWorldMatDirty(bool dirty = true);
    // This bone, then its children (pre-order).
    void updateWorldMat();
    void updateLocalMat();
    // The first three rows of world × inverse bind pose.
    void fillJointPalette(Vec4* matrixPalette);

protected:
    friend class Skeleton3D;
    explicit Bone3D(const std::string& id);
    ~Bone3D() override;

    std::string _name;
    Mat4 _invBindPose;
    Mat4 _oriPose;
    // Weak: the parent owns this bone through its child list.
    WeakRef<Bone3D> _parent;
    Vector<Bone3D*> _children;
    bool _worldDirty = true;
    Mat4 _world;
    Mat4 _local;
    std::vector<BlendState> _blendStates;
};

// The bones of one sprite: every bone in post-order (descendants first)
// and the roots in model order. Main thread only.
class Skeleton3D : public Ref {
public:
    static Skeleton3D* create(const std::vector<NodeData*>& skeletondata);

    Skeleton3D() = default;

    ssize_t getBoneCount() const { return _bones.size(); }
    // Null outside the list.
    Bone3D* getBoneByIndex(unsigned int index) const;
    Bone3D* getBoneByName(const std::string& id) const;
    ssize_t getRootCount() const { return _rootBones.size(); }
    // Null outside the list.
    Bone3D* getRootBone(int index) const;
    // -1 for a bone not in the list.
    int getBoneIndex(Bone3D* bone) const;
    // Marks every tree dirty and recomputes it from its root.
    void updateBoneMatrix();
    void addBone(Bone3D* bone);
    void removeAllBones();

    // Builds the bone of the record and its subtree into the bone list.
    Bone3D* createBone(const NodeData* nodedata);

protected:
    ~Skeleton3D() override;

    bool initFromSkeletonData(const std::vector<NodeData*>& skeletondata);

    Vector<Bone3D*> _bones;
    Vector<Bone3D*> _rootBones;
    // Plain: _bones owns the bones; the first bone of a name.
    std::unordered_map<std::string, Bone3D*> _bonesByName;
};

} // namespace veved2d
