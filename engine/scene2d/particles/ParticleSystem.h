#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Vec2.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <string>

namespace veved2d {

namespace binder {
template <class T>
struct Construct;
}

class Image;
class ParticleBatchNode;
class Texture2D;

// The factories' ending: the object autoreleased when it initialised, else
// deleted and null.
template <class T>
T* particleAutoreleased(T* object, bool initialised)
{
    if (initialised) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// The particle store: one C-allocated array per property, each holding
// getMaxCount() entries. Live particles are packed at the front.
class ParticleData {
public:
    ParticleData() = default;
    ~ParticleData() { release(); }
    ParticleData(const ParticleData&) = delete;
    ParticleData& operator=(const ParticleData&) = delete;

    // Far more particles than any effect shows: more would ask one call
    // for gigabytes.
    static constexpr int kMostParticles = 100000;
    // Allocates every array for count entries (contents undefined); true
    // only when all of them were allocated, else the store is left empty.
    // Counts outside 0 to kMostParticles are refused.
    bool init(int count);
    // Frees the arrays that are present; the count becomes 0.
    void release();
    int getMaxCount() const { return maxCount; }
    // Entry `from` into entry `to` in every array.
    void copyParticle(int to, int from);
    // Exchanges arrays and counts with the other store.
    void swap(ParticleData& other);
    // The first count entries of every array from the other store.
    void copyLeading(const ParticleData& other, int count);

    float* posx = nullptr;
    float* posy = nullptr;
    float* startPosX = nullptr;
    float* startPosY = nullptr;
    float* colorR = nullptr;
    float* colorG = nullptr;
    float* colorB = nullptr;
    float* colorA = nullptr;
    float* deltaColorR = nullptr;
    float* deltaColorG = nullptr;
    float* deltaColorB = nullptr;
    float* deltaColorA = nullptr;
    float* size = nullptr;
    float* deltaSize = nullptr;
    float* rotation = nullptr;
    float* deltaRotation = nullptr;
    float* timeToLive = nullptr;
    unsigned int* atlasIndex = nullptr;
    // Gravity mode.
    float* modeA_dirX = nullptr;
    float* modeA_dirY = nullptr;
    float* modeA_radialAccel = nullptr;
    float* modeA_tangentialAccel = nullptr;
    // Radius mode.
    float* modeB_angle = nullptr;
    float* modeB_degreesPerSecond = nullptr;
    float* modeB_radius = nullptr;
    float* modeB_deltaRadius = nullptr;

    int maxCount = 0;
};

// Emits, moves and retires particles once per frame while on stage; the
// quad system draws them.
class ParticleSystem : public Node, public TextureProtocol, public PlayableProtocol {
public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    // FREE: particles stay in world space; RELATIVE: they follow the
    // parent; GROUPED: they move with the node.
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };

    static constexpr float DURATION_INFINITY = -1.0f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;

    // Autoreleased; null when initialisation fails.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);
    // Every system between its onEnter and its onExit.
    static Vector<ParticleSystem*>& getAllParticleSystems();

    // Decodes embedded texture data (base64 of a zlib or gzip stream of an
    // image file) into a new image, owned by the caller; null on any
    // failure. The stream may unpack to no more than the largest image
    // (Image::largestUnpackedSize); source names the file in the log line.
    static Image* imageFromEmbeddedData(const std::string& base64Text, const std::string& source = std::string());

    ~ParticleSystem() override;

    // Emits count particles now (clamped to the room left); nothing while
    // paused.
    void addParticles(int count);
    void stopSystem();
    // Every live particle dies at the next update.
    void resetSystem();
    bool isFull() const { return _particleCount == _totalParticles; }

    virtual void updateParticleQuads() {}
    virtual void postStep() {}
    virtual void updateWithNoTime();

    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { _isAutoRemoveOnFinish = value; }

    // Gravity mode (not checked against the emitter mode).
    virtual const Vec2& getGravity() const { return modeA.gravity; }
    virtual void setGravity(const Vec2& g) { modeA.gravity = g; }
    virtual float getSpeed() const { return modeA.speed; }
    virtual void setSpeed(float speed) { modeA.speed = speed; }
    virtual float getSpeedVar() const { return modeA.speedVar; }
    virtual void setSpeedVar(float speed) { modeA.speedVar = speed; }
    virtual float getTangentialAccel() const { return modeA.tangentialAccel; }
    virtual void setTangentialAccel(float t) { modeA.tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { modeA.tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return modeA.radialAccel; }
    virtual void setRadialAccel(float t) { modeA.radialAccel = t; }
    virtual float getRadialAccelVar() const { return modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float t) { modeA.radialAccelVar = t; }
    virtual bool getRotationIsDir() const { return modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool t) { modeA.rotationIsDir = t; }
    // Radius mode (not checked against the emitter mode).
    virtual float getStartRadius() const { return modeB.startRadius; }
    virtual void setStartRadius(float r) { modeB.startRadius = r; }
    virtual float getStartRadiusVar() const { return modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float r) { modeB.startRadiusVar = r; }
    virtual float getEndRadius() const { return modeB.endRadius; }
    virtual void setEndRadius(float r) { modeB.endRadius = r; }
    virtual float getEndRadiusVar() const { return modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float r) { modeB.endRadiusVar = r; }
    virtual float getRotatePerSecond() const { return modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float d) { modeB.rotatePerSecond = d; }
    virtual float getRotatePerSecondVar() const { return modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float d) { modeB.rotatePerSecondVar = d; }

    virtual bool isActive() const { return _isActive; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool value);
    virtual ParticleBatchNode* getBatchNode() const { return _batchNode; }
    // Not retained; a new batch node renumbers the atlas index entries.
    virtual void setBatchNode(ParticleBatchNode* batchNode);
    virtual int getTotalParticles() const { return _totalParticles; }
    // The emission limit; this form cannot go past the allocated count.
    virtual void setTotalParticles(int totalParticles);
    virtual bool initWithTotalParticles(int numberOfParticles);
    virtual bool isPaused() const { return _paused; }
    virtual void pauseEmissions() { _paused = true; }
    virtual void resumeEmissions() { _paused = false; }
    virtual void refreshBlendFunc();

    // Reads a particle plist (a missing file gives an empty dictionary).
    virtual bool initWithFile(const std::string& plistFile);
    virtual bool initWithDictionary(ValueMap& dictionary);
    // dirname, when not empty, ends with "/" and prefixes texture names.
    virtual bool initWithDictionary(ValueMap& dictionary, const std::string& dirname);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool init() override;
    void setOpacityModifyRGB(bool opacityModifyRGB) override { _opacityModifyRGB = opacityModifyRGB; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    Texture2D* getTexture() const override { return _texture.get(); }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    void start() override { resetSystem(); }
    void stop() override { stopSystem(); }

    int getParticleCount() const { return _particleCount; }
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& pos) { _sourcePosition = pos; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& pos) { _posVar = pos; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    float getAngle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float startSize) { _startSize = startSize; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float sizeVar) { _startSizeVar = sizeVar; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float endSize) { _endSize = endSize; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float sizeVar) { _endSizeVar = sizeVar; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& color) { _startColor = color; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& color) { _startColorVar = color; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& color) { _endColor = color; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& color) { _endColorVar = color; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float spin) { _startSpin = spin; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float pinVar) { _startSpinVar = pinVar; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float endSpin) { _endSpin = endSpin; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float endSpinVar) { _endSpinVar = endSpinVar; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    bool isSourcePositionCompatible() const { return _sourcePositionCompatible; }
    void setSourcePositionCompatible(bool value) { _sourcePositionCompatible = value; }
    int getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(int index) { _atlasIndex = index; }
    const std::string& getResourceFile() const { return _plistFile; }
    const std::string& getConfigName() const { return _configName; }
    int getYCoordFlipped() const { return _yCoordFlipped; }
    void setYCoordFlipped(int flipped) { _yCoordFlipped = flipped; }
    float getElapsed() const { return _elapsed; }
    float getEmitCounter() const { return _emitCounter; }
    int getAllocatedParticles() const { return _allocatedParticles; }
    const ParticleData& getParticleData() const { return _particleData; }

protected:
    template <class>
    friend struct binder::Construct;
    ParticleSystem();

    // The store for n particles in place of the old one; false (and the
    // old store kept) when it cannot be allocated.
    bool replaceParticleStore(int numberOfParticles, bool keepLive);
    // Atlas index entry i = i for every entry of the store.
    void renumberAtlasIndices();

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;
    float _elapsed = 0.0f;

    struct {
        Vec2 gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        bool rotationIsDir = false;
    } modeA;

    struct {
        float startRadius = 0.0f;
        float startRadiusVar = 0.0f;
        float endRadius = 0.0f;
        float endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f;
        float rotatePerSecondVar = 0.0f;
    } modeB;

    ParticleData _particleData;
    std::string _configName;
    float _emitCounter = 0.0f;
    // Plain: the batch node whose child this system is; it clears this link when it removes the system or
    // goes.
    ParticleBatchNode* _batchNode = nullptr;
    int _atlasIndex = 0;
    int _allocatedParticles = 0;
    bool _isActive = true;
    int _particleCount = 0;
    float _duration = 0.0f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    Color4F _startColor;
    Color4F _startColorVar;
    Color4F _endColor;
    Color4F _endColorVar;
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    int _totalParticles = 0;
    Retained<Texture2D> _texture;
    BlendFunc _blendFunc{1 /* GL_ONE */, 771 /* GL_ONE_MINUS_SRC_ALPHA */};
    bool _opacityModifyRGB = false;
    int _yCoordFlipped = 1;
    PositionType _positionType = PositionType::FREE;
    bool _paused = false;
    bool _sourcePositionCompatible = true;
};

} // namespace veved2d
