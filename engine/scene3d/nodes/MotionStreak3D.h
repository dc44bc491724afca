/*
 * Holds the state of a ribbon node: a head point, per-point arrays and the vertex, colour and
 * texture coordinate arrays for drawing. Position reads and writes go to the stored head instead
 * of the node, while rotation and opacity calls are accepted and dropped. Each create() has an
 * initWithFade() with the same parameters, one taking a texture path and one a loaded texture.
 */
#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <cstdint>
#include <string>

namespace veved2d {

class Texture2D;

// A fading ribbon left behind the head position, drawn as one triangle
// strip spread along the sweep axis. The position setters move the head;
// the node itself stays at the origin of its parent.
class MotionStreak3D : public Node, public TextureProtocol {
public:
    static MotionStreak3D* create(float fade, float minSeg, float stroke, const Color3B& color,
                                  const std::string& path);
    static MotionStreak3D* create(float fade, float minSeg, float stroke, const Color3B& color,
                                  Texture2D* texture);

    MotionStreak3D();
    ~MotionStreak3D() override;

    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    void reset();
    void tintWithColor(const Color3B& color);

    void setStroke(float stroke) { _stroke = stroke; }
    float getStroke() const { return _stroke; }
    // The axis is stored as given, with no normalising, so its length is kept along with its
    // direction.
    void setSweepAxis(const Vec3& axis) { _sweepAxis = axis; }
    const Vec3& getSweepAxis() const { return _sweepAxis; }
    void setStartingPositionInitialized(bool value) { _startingPositionInitialized = value; }
    bool isStartingPositionInitialized() const { return _startingPositionInitialized; }

    Texture2D* getTexture() const override { return _texture.get(); }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    void setPosition(float x, float y) override;
    void setPosition(const Vec2& position) override;
    void setPosition3D(const Vec3& position) override;
    void setPositionX(float x) override;
    void setPositionY(float y) override;
    const Vec2& getPosition() const override;
    void getPosition(float* x, float* y) const override;
    float getPositionX() const override { return _headPosition.x; }
    float getPositionY() const override { return _headPosition.y; }
    Vec3 getPosition3D() const override;
    // Empty on purpose of the interface: code that treats the streak as an ordinary node can call
    // these setters, but nothing is stored, and the getters below answer with fixed values.
    void setRotation3D(const Vec3&) override {}
    void setRotationQuat(const Quaternion&) override {}
    void setOpacity(std::uint8_t) override {}
    void setOpacityModifyRGB(bool) override {}
    // Reads 0 whatever was passed to setOpacity(), so a fade that starts from the current opacity
    // starts from 0.
    std::uint8_t getOpacity() const override { return 0; }
    bool isOpacityModifyRGB() const override { return false; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void update(float delta) override;

protected:
    void onDraw(const Mat4& transform, std::uint32_t flags);
    void freeArrays();

    bool _startingPositionInitialized = false;
    Retained<Texture2D> _texture;
    BlendFunc _blendFunc{0x0302, 0x0303};
    Vec3 _headPosition;
    // getPosition() must return a Vec2 by reference while the head is kept as a Vec3, so the 2D
    // copy needs storage of its own. It is mutable because that getter is const.
    mutable Vec2 _headPosition2D;
    Vec3 _sweepAxis{0.0f, 1.0f, 0.0f};
    float _stroke = 0.0f;
    float _fadeDelta = 0.0f;
    float _minSegSquared = 0.0f;
    std::uint32_t _maxPoints = 0;
    std::uint32_t _pointCount = 0;
    std::uint32_t _previousPointCount = 0;
    // These five pointers start null and the counts above start at 0, so a streak that was
    // constructed but not initialised has no points to read.
    Vec3* _pointPositions = nullptr;
    float* _pointStates = nullptr;
    Vec3* _vertices = nullptr;
    Color4B* _colors = nullptr;
    Tex2F* _texCoords = nullptr;
    CustomCommand _customCommand;
    Mat4 _drawTransform;
    std::uint32_t _drawFlags = 0;
};

} // namespace veved2d
