#pragma once

// The scene node of a studio skeletal animation: builds its bones from the
// armature data of the data manager, steps its animation every frame and
// draws the bones' displays itself in bone z order.

#include "engine/base/Map.h"
#include "engine/base/Retained.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/editor-support/studio/armature/ArmatureDatas.h"
#include "engine/editor-support/studio/armature/BatchNode.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <string>

namespace vevedstudio {

class ArmatureAnimation;
class Bone;

class Armature : public veved2d::Node, public veved2d::BlendProtocol {
public:
    // An empty armature named "new_armature", its data registered.
    static Armature* create();
    // Null when no armature data is registered under the name.
    static Armature* create(const std::string& name);
    static Armature* create(const std::string& name, Bone* parentBone);

    // Not initialised (scripts' "new"): empty until an init.
    Armature() = default;
    ~Armature() override;

    bool init() override;
    virtual bool init(const std::string& name);
    virtual bool init(const std::string& name, Bone* parentBone);

    virtual void addBone(Bone* bone, const std::string& parentName);
    virtual Bone* getBone(const std::string& name) const;
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    virtual void removeBone(Bone* bone, bool recursion);
    const veved2d::Map<std::string, Bone*>& getBoneDic() const { return _boneDic; }
    const veved2d::Vector<Bone*>& getTopBoneList() const { return _topBoneList; }
    Bone* getBoneAtPoint(float x, float y) const;

    void setAnchorPoint(const veved2d::Vec2& point) override;
    const veved2d::Vec2& getAnchorPointInPoints() const override { return _realAnchorPointInPoints; }
    void onEnter() override;
    void onExit() override;
    void visit(veved2d::Renderer* renderer, const veved2d::Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(veved2d::Renderer* renderer, const veved2d::Mat4& transform, std::uint32_t flags) override;
    veved2d::Rect getBoundingBox() const override;
    void update(float dt) override;
    const veved2d::Mat4& getNodeToParentTransform() const override;
    using Node::getNodeToParentTransform;

    virtual void updateOffsetPoint();
    virtual const veved2d::Vec2& getOffsetPoints() const { return _offsetPoint; }
    virtual void setAnimation(ArmatureAnimation* animation);
    virtual ArmatureAnimation* getAnimation() const { return _animation.get(); }
    virtual bool getArmatureTransformDirty() const { return _armatureTransformDirty; }
    virtual void drawContour();
    virtual void setArmatureData(ArmatureData* armatureData);
    virtual ArmatureData* getArmatureData() const { return _armatureData.get(); }
    virtual void setParentBone(Bone* parentBone);
    virtual Bone* getParentBone() const;
    virtual void setVersion(float version) { _version = version; }
    virtual float getVersion() const { return _version; }
    virtual void setBatchNode(BatchNode* batchNode) { _batchNode = batchNode; }
    virtual BatchNode* getBatchNode() const { return _batchNode; }

    void setBlendFunc(const veved2d::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const veved2d::BlendFunc& getBlendFunc() const override { return _blendFunc; }

protected:
    Bone* createBone(const std::string& boneName);
    void releaseBones();
    void forgetBone(Bone* bone);

    veved2d::Retained<ArmatureData> _armatureData;
    veved2d::WeakRef<BatchNode> _batchNode;
    // The bone showing this armature holds it: the link back is weak.
    veved2d::WeakRef<Bone> _parentBone;
    float _version = 0.0f;
    mutable bool _armatureTransformDirty = true;
    veved2d::Map<std::string, Bone*> _boneDic;
    veved2d::Vector<Bone*> _topBoneList;
    veved2d::BlendFunc _blendFunc{1, 771};
    veved2d::Vec2 _offsetPoint;
    veved2d::Vec2 _realAnchorPointInPoints;
    veved2d::Retained<ArmatureAnimation> _animation;
    // Names of the bones being built, to stop parent loops.
    std::vector<std::string> _bonesBeingBuilt;
};

} // namespace vevedstudio
