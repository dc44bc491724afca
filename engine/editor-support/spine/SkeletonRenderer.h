#pragma once

// A node showing a skeleton: the data, the current bone pose and the
// settings a renderer keeps. It draws nothing.

#include "engine/editor-support/spine/SkeletonData.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <string>
#include <vector>

namespace spine {

struct BonePose {
    float x = 0, y = 0, rotation = 0;         // local
    float worldX = 0, worldY = 0, worldRotation = 0;
};

// The pose of one skeleton instance.
class Skeleton {
public:
    explicit Skeleton(SkeletonData* data);
    SkeletonData* getData() const { return _data; }
    std::vector<BonePose>& getBones() { return _bones; }
    void setBonesToSetupPose();
    void setSlotsToSetupPose() {}
    void setToSetupPose() { setBonesToSetupPose(); }
    void updateWorldTransform();
    const std::string& getSkin() const { return _skin; }
    bool setSkin(const std::string& name);

private:
    // Plain: the renderer that owns this pose retains the data and deletes
    // the pose before letting the data go.
    SkeletonData* _data;
    std::vector<BonePose> _bones;
    std::string _skin;
};

// A deformation applied to vertices by a renderer; stored only.
class VertexEffect {
public:
    virtual ~VertexEffect() = default;
};

class SkeletonRenderer : public veved2d::Node, public veved2d::BlendProtocol {
public:
    static SkeletonRenderer* create();
    static SkeletonRenderer* createWithData(SkeletonData* data, bool ownsSkeletonData = false);
    static SkeletonRenderer* createWithFile(const std::string& skeletonFile, Atlas* atlas, float scale = 1);
    static SkeletonRenderer* createWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                            float scale = 1);

    SkeletonRenderer();
    SkeletonRenderer(SkeletonData* data, bool ownsSkeletonData = false);
    SkeletonRenderer(const std::string& skeletonFile, Atlas* atlas, float scale = 1);
    SkeletonRenderer(const std::string& skeletonFile, const std::string& atlasFile, float scale = 1);
    ~SkeletonRenderer() override;

    // The data is retained (ownership flags are accepted for the forms).
    void initWithData(SkeletonData* data, bool ownsSkeletonData = false);
    void initWithJsonFile(const std::string& skeletonFile, Atlas* atlas, float scale = 1);
    void initWithJsonFile(const std::string& skeletonFile, const std::string& atlasFile, float scale = 1);
    // Binary skeletons are refused with the log line (the data is JSON only).
    void initWithBinaryFile(const std::string& skeletonFile, Atlas* atlas, float scale = 1);
    void initWithBinaryFile(const std::string& skeletonFile, const std::string& atlasFile, float scale = 1);
    virtual void initialize();

    // Null before a successful init.
    Skeleton* getSkeleton() const { return _skeleton; }
    SkeletonData* getSkeletonData() const { return _data.get(); }
    Atlas* getAtlas() const { return _atlas.get(); }

    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }
    void setDebugSlotsEnabled(bool on) { _debugSlots = on; }
    bool getDebugSlotsEnabled() const { return _debugSlots; }
    void setDebugBonesEnabled(bool on) { _debugBones = on; }
    bool getDebugBonesEnabled() const { return _debugBones; }
    void setDebugMeshesEnabled(bool on) { _debugMeshes = on; }
    bool getDebugMeshesEnabled() const { return _debugMeshes; }
    void setTwoColorTint(bool on) { _twoColorTint = on; }
    bool isTwoColorTint() const { return _twoColorTint; }
    void setVertexEffect(VertexEffect* effect) { _effect = effect; }
    VertexEffect* getVertexEffect() const { return _effect; }

    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void setToSetupPose();
    // True when the data has a skin of that name.
    bool setSkin(const std::string& skinName);
    bool setSkin(const char* skinName) { return setSkin(std::string(skinName ? skinName : "")); }

    void setBlendFunc(const veved2d::BlendFunc& blendFunc) override { _blend = blendFunc; }
    const veved2d::BlendFunc& getBlendFunc() const override { return _blend; }

protected:
    void setData(SkeletonData* data, Atlas* atlas);
    // Runs first in setData, while the old data is still held.
    virtual void dropDataUsers() {}

    // Declared in this order so that the data goes before its atlas.
    veved2d::Retained<Atlas> _atlas;
    veved2d::Retained<SkeletonData> _data;
    Skeleton* _skeleton = nullptr;
    float _timeScale = 1;
    bool _debugSlots = false, _debugBones = false, _debugMeshes = false, _twoColorTint = false;
    VertexEffect* _effect = nullptr;
    veved2d::BlendFunc _blend{1, 0x0303}; // one, one minus source alpha
};

} // namespace spine
