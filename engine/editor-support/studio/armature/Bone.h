/*
 * Declares the bone with its ownership and its cached state. A bone holds its child bones and
 * helpers strongly and points back to its parent bone and armature weakly, so parent and child do
 * not keep each other alive. Setters such as setTransformDirty and setBlendFunc leave flags
 * behind; the transform flag is consumed by update, which refreshes the cached pose and matrix
 * that the getters return.
 */
#pragma once

// One joint of an armature: its bind data, its animated pose (written by
// its tween), its displays, and the pose and matrix composed with its
// parent's in the armature's space.

#include "engine/base/Retained.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Mat4.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureDatas.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene2d/nodes/Node.h"

#include <string>

namespace vevedstudio {

class ColliderDetector;
class DisplayManager;
class Tween;

// The Node part supplies the name, position, scale, rotation and displayed colour that update and
// updateColor combine with the animated pose.
class Bone : public veved2d::Node {
public:
    static Bone* create();
    static Bone* create(const std::string& name);

    // Not initialised (scripts' "new"): every operation is safe before init.
    Bone() = default;
    ~Bone() override;

    bool init() override;
    virtual bool init(const std::string& name);

    void setLocalZOrder(int localZOrder) override;
    void update(float delta) override;
    veved2d::Mat4 getNodeToWorldTransform() const override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override { Node::updateDisplayedOpacity(parentOpacity); }
    void updateDisplayedColor(const veved2d::Color3B& parentColor) override { Node::updateDisplayedColor(parentColor); }
    void updateColor() override;

    // A dirty bone recomputes its pose in the next update, and its child bones follow because they
    // check their parent's flag.
    virtual void setTransformDirty(bool dirty) { _boneTransformDirty = dirty; }
    virtual bool isTransformDirty() const { return _boneTransformDirty; }
    // The matrix from the last update that found the bone dirty; a pose changed since then is not
    // in it yet.
    virtual const veved2d::Mat4& getNodeToArmatureTransform() const { return _worldTransform; }
    virtual ColliderDetector* getColliderDetector() const;

    virtual void setBoneData(BoneData* boneData);
    virtual BoneData* getBoneData() const { return _boneData.get(); }
    virtual void setArmature(Armature* armature);
    virtual Armature* getArmature() const { return _armature; }
    virtual void setChildArmature(Armature* childArmature);
    virtual Armature* getChildArmature() const { return _childArmature.get(); }
    virtual DisplayManager* getDisplayManager() const { return _displayManager.get(); }
    virtual void setIgnoreMovementBoneData(bool ignore) { _ignoreMovementBoneData = ignore; }
    virtual bool isIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
    virtual bool getIgnoreMovementBoneData() const { return isIgnoreMovementBoneData(); }
    virtual void setBlendFunc(const veved2d::BlendFunc& blendFunc);
    virtual const veved2d::BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void setBlendDirty(bool dirty) { _blendDirty = dirty; }
    virtual bool isBlendDirty() const { return _blendDirty; }
    // The live object and not a copy: what is written here is what the next dirty update reads.
    // Null before init.
    virtual FrameData* getTweenData() const { return _tweenData.get(); }
    virtual BaseData* getWorldInfo() const { return _worldInfo.get(); }

    Tween* getTween() const { return _tween.get(); }
    // Sets only the weak link. addChildBone and detachChildBone keep it in step with the parent's
    // child list; a call on its own does not touch that list.
    void setParentBone(Bone* parent) { _parentBone = parent; }
    Bone* getParentBone() const { return _parentBone; }
    Bone* getArmatureParentBone() const { return _armatureParentBone; }
    float getDataVersion() const { return _dataVersion; }

    // The child bones, updated after this one (not scene-graph children).
    const veved2d::Vector<Bone*>& getChildBones() const { return _childBones; }
    void addChildBone(Bone* child);
    // Also drops the child's shown display.
    void removeChildBone(Bone* bone, bool recursion);
    // Only unlinks the child: it keeps its display.
    void detachChildBone(Bone* bone);
    using Node::removeFromParent;
    void removeFromParent(bool recursion);

    void updateZOrder();

    void addDisplay(DisplayData* displayData, int index);
    void addDisplay(veved2d::Node* display, int index);
    void removeDisplay(int index);
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);
    void changeDisplayByIndex(int index, bool force) { changeDisplayWithIndex(index, force); }
    void changeDisplayByName(const std::string& name, bool force) { changeDisplayWithName(name, force); }
    veved2d::Node* getDisplayRenderNode() const;
    DisplayType getDisplayRenderNodeType() const;

protected:
    // The bind pose. init puts a default object here and setBoneData refuses null, so it is null
    // only before init.
    veved2d::Retained<BoneData> _boneData;
    // The armature holds its bones: the link back is weak.
    veved2d::WeakRef<Armature> _armature;
    veved2d::Retained<Armature> _childArmature;
    veved2d::Retained<DisplayManager> _displayManager;
    bool _ignoreMovementBoneData = false;
    veved2d::BlendFunc _blendFunc{1, 771};
    // Raised only when setBlendFunc receives a different value, and kept until
    // setBlendDirty(false).
    bool _blendDirty = false;
    veved2d::Retained<Tween> _tween;
    veved2d::Retained<FrameData> _tweenData;
    // Child to parent: the parent's child list holds this bone.
    veved2d::WeakRef<Bone> _parentBone;
    // Starts true, so the first update computes the matrix even if nothing has moved.
    bool _boneTransformDirty = true;
    veved2d::Mat4 _worldTransform;
    // The pose behind _worldTransform as separate position, scale and skew, which child bones
    // build on. Its scale and skew are the running product and sum along the parent chain.
    veved2d::Retained<BaseData> _worldInfo;
    // Taken from the armature in setArmature; it serves as the parent in update when _parentBone
    // is null.
    veved2d::WeakRef<Bone> _armatureParentBone;
    // From VERSION_COMBINED on, the tween pose is relative to the bind pose; below it, the tween
    // pose stands alone. It is 0 until an armature with data is set.
    float _dataVersion = 0.0f;
    // Strong references, in the order the children were added, which is also their update order.
    veved2d::Vector<Bone*> _childBones;
};

} // namespace vevedstudio
