#pragma once

// What an armature file describes: armatures of bones with their displays,
// animations of movements with per-bone key frames, and the pivots and
// collision contours of the sub-images. Every object holds its defaults from
// construction, so one made with `new` works without init.

#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Vec2.h"
#include "engine/renderer/RenderTypes.h"

#include <mutex>
#include <string>
#include <vector>

namespace vevedstudio {

enum DisplayType : int {
    DisplaySprite = 0,
    DisplayArmature = 1,
    DisplayParticle = 2,
    DisplayNone = 3,
};

// A transform with an optional colour.
class BaseData : public veved2d::Ref {
public:
    static BaseData* create();

    BaseData() = default;
    BaseData(const BaseData& other) = default;
    BaseData& operator=(const BaseData& other) = default;
    ~BaseData() override = default;

    virtual void copy(const BaseData* other);
    // This object becomes `to` minus `from`; with `limit` the skews are
    // brought once into (-pi, pi], before the extra turns of `to` are added.
    virtual void setToDifference(BaseData* from, BaseData* to, bool limit);
    virtual void setColor(const veved2d::Color4B& color);
    virtual veved2d::Color4B getColor();

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    float skewX = 0.0f;
    float skewY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float tweenTurns = 0.0f;
    bool hasColor = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

class DisplayData : public veved2d::Ref {
public:
    static DisplayData* create();
    // The name up to its last "."; a name without one unchanged.
    static std::string changeDisplayToTexture(const std::string& displayName);

    DisplayData() = default;
    ~DisplayData() override = default;

    virtual void copy(DisplayData* other);

    DisplayType displayType = DisplayNone;
    std::string displayName;
};

class SpriteDisplayData : public DisplayData {
public:
    static SpriteDisplayData* create();

    SpriteDisplayData() { displayType = DisplaySprite; }

    void copy(DisplayData* other) override;

    // The skin's transform relative to its bone.
    BaseData skinData;
};

class ArmatureDisplayData : public DisplayData {
public:
    static ArmatureDisplayData* create();

    ArmatureDisplayData() { displayType = DisplayArmature; }
};

class ParticleDisplayData : public DisplayData {
public:
    static ParticleDisplayData* create();

    ParticleDisplayData() { displayType = DisplayParticle; }
};

class BoneData : public BaseData {
public:
    static BoneData* create();

    BoneData() = default;
    ~BoneData() override = default;

    virtual bool init() { return true; }

    void addDisplayData(DisplayData* displayData);
    // Null outside the list.
    DisplayData* getDisplayData(int index);

    std::string name;
    std::string parentName;
    veved2d::Vector<DisplayData*> displays;
};

class ArmatureData : public veved2d::Ref {
public:
    static ArmatureData* create();

    ArmatureData() = default;
    ~ArmatureData() override = default;

    bool init() { return true; }

    // Replaces (and releases) a bone of the same name. Changes the map under
    // its lock: the loader thread reads the map of a registered armature.
    void addBoneData(BoneData* boneData);
    BoneData* getBoneData(const std::string& boneName);
    // Runs read with the bone map, under that lock (for other threads).
    template <class Read>
    void readBones(Read&& read) const
    {
        std::lock_guard<std::mutex> lock(_bonesMutex);
        read(bones);
    }

    std::string name;
    veved2d::Map<std::string, BoneData*> bones;
    float version = 0.1f;

private:
    mutable std::mutex _bonesMutex;
};

class FrameData : public BaseData {
public:
    static FrameData* create();

    FrameData() = default;
    ~FrameData() override;
    FrameData(const FrameData&) = delete;
    FrameData& operator=(const FrameData&) = delete;

    // The BaseData fields, and from another FrameData its duration, display
    // index, easing with its parameters, blend factors and tween flag.
    void copy(const BaseData* other) override;

    int frameIndex = 0;
    int duration = 1;
    int easing = 0;
    int easingParamCount = 0;
    float* easingParams = nullptr;
    bool tweenFrame = true;
    int displayIndex = 0;
    veved2d::BlendFunc blendFunc{1, 771};
    std::string eventName;
    std::string movementName;
    std::string soundName;
    std::string soundEffectName;
};

class MovementBoneData : public veved2d::Ref {
public:
    static MovementBoneData* create();

    MovementBoneData() = default;
    ~MovementBoneData() override = default;

    virtual bool init() { return true; }

    void addFrameData(FrameData* frameData);
    // Null outside the list.
    FrameData* getFrameData(int index);

    float delay = 0.0f;
    float scale = 1.0f;
    float duration = 0.0f;
    std::string name;
    veved2d::Vector<FrameData*> frames;
};

class MovementData : public veved2d::Ref {
public:
    static MovementData* create();

    MovementData() = default;
    ~MovementData() override = default;

    void addMovementBoneData(MovementBoneData* movBoneData);
    MovementBoneData* getMovementBoneData(const std::string& boneName);

    std::string name;
    int duration = 0;
    float scale = 1.0f;
    int transitionDuration = 0;
    int tweenDuration = 0;
    bool loop = true;
    int easing = 0;
    veved2d::Map<std::string, MovementBoneData*> boneMovements;
};

class AnimationData : public veved2d::Ref {
public:
    static AnimationData* create();

    AnimationData() = default;
    ~AnimationData() override = default;

    // Replaces a movement of the same name; the name is listed again.
    void addMovement(MovementData* movData);
    MovementData* getMovement(const std::string& movementName);
    ssize_t getMovementCount();

    std::string name;
    veved2d::Map<std::string, MovementData*> movements;
    std::vector<std::string> movementNames;
};

class ContourData : public veved2d::Ref {
public:
    static ContourData* create();

    ContourData() = default;
    ~ContourData() override = default;

    virtual bool init() { return true; }
    virtual void addVertex(const veved2d::Vec2& vertex);

    std::vector<veved2d::Vec2> vertices;
};

class TextureData : public veved2d::Ref {
public:
    static TextureData* create();

    TextureData() = default;
    ~TextureData() override = default;

    virtual bool init() { return true; }

    void addContourData(ContourData* contourData);
    // Null outside the list.
    ContourData* getContourData(int index);

    float height = 0.0f;
    float width = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    veved2d::Vector<ContourData*> contours;
};

} // namespace vevedstudio
