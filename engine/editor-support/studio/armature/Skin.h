#pragma once

// A sprite display of a bone: placed in the armature's space by its bone's
// matrix and its own offset pose, and drawn by the armature with the
// armature's model-view matrix.

#include "engine/base/WeakRef.h"
#include "engine/base/math/Mat4.h"
#include "engine/editor-support/studio/armature/ArmatureDatas.h"
#include "engine/editor-support/studio/armature/Bone.h"
#include "engine/renderer/commands/QuadCommand.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <string>

namespace vevedstudio {

class Skin : public veved2d::Sprite {
public:
    static Skin* create();
    static Skin* create(const std::string& fileName);
    static Skin* createWithSpriteFrameName(const std::string& spriteFrameName);

    // Not initialised (scripts' "new"): draws nothing until it has a texture.
    Skin() = default;
    ~Skin() override = default;

    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    bool initWithFile(const std::string& fileName) override;
    using Sprite::initWithFile;

    void updateTransform() override;
    void draw(veved2d::Renderer* renderer, const veved2d::Mat4& transform, std::uint32_t flags) override;
    veved2d::Mat4 getNodeToWorldTransform() const override;
    veved2d::Mat4 getNodeToWorldTransformAR() const;

    virtual void setSkinData(const BaseData& data);
    virtual const BaseData& getSkinData() const { return _skinData; }
    virtual void setBone(Bone* bone);
    virtual Bone* getBone() const { return _bone; }
    virtual const std::string& getDisplayName() const { return _displayName; }

    void updateArmatureTransform();
    Armature* getArmature() const { return _armature; }
    // The bone that took it last, or its armature, went: no bone, no armature.
    void dropBoneLinks();

protected:
    BaseData _skinData;
    // The bone's display list holds its skins: the links back are weak.
    veved2d::WeakRef<Bone> _bone;
    veved2d::WeakRef<Armature> _armature;
    veved2d::Mat4 _skinTransform;
    std::string _displayName;
    veved2d::QuadCommand _quadCommand;
};

} // namespace vevedstudio
