/*
 * Builds, copies and looks up the data objects that describe armatures, their bones, movements,
 * frames and textures. The create functions return autoreleased objects, so a caller that wants to
 * keep one must retain it or put it in a container that does. BaseData carries the transform and
 * colour values and computes the difference between two of them; FrameData adds timing and easing
 * on top. Named children are keyed by the name they have when added, indexed ones by their order
 * of adding.
 */
#include "engine/editor-support/studio/armature/ArmatureDatas.h"

#include "engine/base/InitAutoreleased.h"

#include <algorithm>
#include <cstring>

namespace vevedstudio {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kTwoPiFloat = 6.2831855f;

// For types created without an init step; the others go through initAutoreleased.
template <class T>
T* createPlain()
{
    T* object = new T();
    object->autorelease();
    return object;
}

template <class T>
T* atOrNull(const veved2d::Vector<T*>& list, int index)
{
    // Any index outside the list, negative ones included, gives null instead of reading past the
    // ends.
    if (index < 0 || index >= list.size())
        return nullptr;
    return *(list.begin() + index);
}

// Brings a difference to the shorter way round by at most one turn: 6.0 becomes about -0.283. A
// larger value is not fully reduced, as 10.0 only comes down to about 3.717.
void wrapSkew(float& skew)
{
    if (skew > kPi)
        skew -= kTwoPiFloat;
    if (skew < -kPi)
        skew += kTwoPiFloat;
}

} // namespace

BaseData* BaseData::create()
{
    return createPlain<BaseData>();
}

void BaseData::copy(const BaseData* other)
{
    if (!other)
        return;
    x = other->x;
    y = other->y;
    zOrder = other->zOrder;
    scaleX = other->scaleX;
    scaleY = other->scaleY;
    skewX = other->skewX;
    skewY = other->skewY;
    tweenTurns = other->tweenTurns;
    hasColor = other->hasColor;
    r = other->r;
    g = other->g;
    b = other->b;
    a = other->a;
}

// Stores to minus from, so adding the result to from gives to again. zOrder and tweenTurns keep
// their values, and a null argument changes nothing.
void BaseData::setToDifference(BaseData* from, BaseData* to, bool limit)
{
    if (!from || !to)
        return;
    x = to->x - from->x;
    y = to->y - from->y;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;

    // The receiver's own flag counts too, so once set it stays set through later calls, even
    // between two frames without colour.
    if (hasColor || from->hasColor || to->hasColor) {
        a = to->a - from->a;
        r = to->r - from->r;
        g = to->g - from->g;
        b = to->b - from->b;
        hasColor = true;
    } else {
        a = r = g = b = 0;
        hasColor = false;
    }

    if (limit) {
        wrapSkew(skewX);
        wrapSkew(skewY);
    }

    // Whole turns are added after the wrap, which would otherwise take them off again. With
    // tweenTurns 1 and both differences 0.2, skewX becomes about 6.483 and skewY about -6.083: the
    // two run in opposite directions. Only the turns of the target frame count.
    if (to->tweenTurns != 0.0f) {
        const double turns = static_cast<double>(to->tweenTurns) * 2.0 * kPi;
        skewX = static_cast<float>(skewX + turns);
        skewY = static_cast<float>(skewY - turns);
    }
}

void BaseData::setColor(const veved2d::Color4B& color)
{
    // hasColor is not touched, so a caller that wants the colour marked as present sets it
    // separately.
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

veved2d::Color4B BaseData::getColor()
{
    // The narrowing holds 0 to 255 only; a component outside that range does not come back as it
    // was.
    return veved2d::Color4B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                            static_cast<uint8_t>(a));
}

DisplayData* DisplayData::create()
{
    return createPlain<DisplayData>();
}

std::string DisplayData::changeDisplayToTexture(const std::string& displayName)
{
    // Cuts at the last dot only: "hero.arm.png" gives "hero.arm", and a name without a dot is
    // returned whole.
    const size_t dot = displayName.rfind('.');
    return dot == std::string::npos ? displayName : displayName.substr(0, dot);
}

void DisplayData::copy(DisplayData* other)
{
    if (!other)
        return;
    displayName = other->displayName;
    displayType = other->displayType;
}

SpriteDisplayData* SpriteDisplayData::create()
{
    return createPlain<SpriteDisplayData>();
}

void SpriteDisplayData::copy(DisplayData* other)
{
    DisplayData::copy(other);
    // Another kind of display, or null, fails the cast and leaves skinData as it was; the base
    // copy has already dealt with name and type.
    if (auto* sprite = dynamic_cast<SpriteDisplayData*>(other))
        skinData = sprite->skinData;
}

ArmatureDisplayData* ArmatureDisplayData::create()
{
    return createPlain<ArmatureDisplayData>();
}

ParticleDisplayData* ParticleDisplayData::create()
{
    return createPlain<ParticleDisplayData>();
}

BoneData* BoneData::create()
{
    return veved2d::initAutoreleased(new BoneData());
}

void BoneData::addDisplayData(DisplayData* displayData)
{
    displays.pushBack(displayData);
}

DisplayData* BoneData::getDisplayData(int index)
{
    return atOrNull(displays, index);
}

ArmatureData* ArmatureData::create()
{
    return veved2d::initAutoreleased(new ArmatureData());
}

void ArmatureData::addBoneData(BoneData* boneData)
{
    if (!boneData)
        return;
    // The loader thread reads this map through readBones while the main thread may be adding
    // bones.
    std::lock_guard<std::mutex> lock(_bonesMutex);
    bones.insert(boneData->name, boneData);
}

BoneData* ArmatureData::getBoneData(const std::string& boneName)
{
    return bones.at(boneName);
}

FrameData* FrameData::create()
{
    return createPlain<FrameData>();
}

FrameData::~FrameData()
{
    // The frame owns this array; deleting null is fine when there are no parameters.
    delete[] easingParams;
}

void FrameData::copy(const BaseData* other)
{
    BaseData::copy(other);
    const auto* frame = dynamic_cast<const FrameData*>(other);
    // A source that is only a BaseData gives just the base values. Copying onto itself must stop
    // here, as the array freed below would be the one read from.
    if (!frame || frame == this)
        return;
    duration = frame->duration;
    displayIndex = frame->displayIndex;
    easing = frame->easing;
    delete[] easingParams;
    // Null until the new array exists, so a failed allocation cannot make the destructor free the
    // old one twice.
    easingParams = nullptr;
    // A count the source cannot back with values copies none.
    easingParamCount = frame->easingParams ? std::max(frame->easingParamCount, 0) : 0;
    if (easingParamCount > 0) {
        easingParams = new float[easingParamCount];
        std::memcpy(easingParams, frame->easingParams, sizeof(float) * static_cast<size_t>(easingParamCount));
    }
    blendFunc = frame->blendFunc;
    tweenFrame = frame->tweenFrame;
}

MovementBoneData* MovementBoneData::create()
{
    return veved2d::initAutoreleased(new MovementBoneData());
}

void MovementBoneData::addFrameData(FrameData* frameData)
{
    frames.pushBack(frameData);
}

FrameData* MovementBoneData::getFrameData(int index)
{
    return atOrNull(frames, index);
}

MovementData* MovementData::create()
{
    return createPlain<MovementData>();
}

void MovementData::addMovementBoneData(MovementBoneData* movBoneData)
{
    if (movBoneData)
        boneMovements.insert(movBoneData->name, movBoneData);
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName)
{
    return boneMovements.at(boneName);
}

AnimationData* AnimationData::create()
{
    return createPlain<AnimationData>();
}

void AnimationData::addMovement(MovementData* movData)
{
    if (!movData)
        return;
    movements.insert(movData->name, movData);
    // The names keep the order of adding, which a lookup by index relies on. Each call appends
    // one, even for a name already there.
    movementNames.push_back(movData->name);
}

MovementData* AnimationData::getMovement(const std::string& movementName)
{
    return movements.at(movementName);
}

ssize_t AnimationData::getMovementCount()
{
    return movements.size();
}

ContourData* ContourData::create()
{
    return veved2d::initAutoreleased(new ContourData());
}

void ContourData::addVertex(const veved2d::Vec2& vertex)
{
    vertices.push_back(vertex);
}

TextureData* TextureData::create()
{
    return veved2d::initAutoreleased(new TextureData());
}

void TextureData::addContourData(ContourData* contourData)
{
    contours.pushBack(contourData);
}

// Index 0 is the contour added first; an index out of range gives null.
ContourData* TextureData::getContourData(int index)
{
    return atOrNull(contours, index);
}

} // namespace vevedstudio
