#pragma once

#include "engine/base/Retained.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <cstdint>
#include <string>

namespace veved2d {

namespace binder {
template <class T>
struct Construct;
}

class Texture2D;

// A fading ribbon behind a moving point. The position setters move the
// ribbon's head, not the node; every frame the recorded points age, the
// faded ones are dropped and the head is appended when it has moved far
// enough, within a capacity of fade x frames per second + 2 points.
class MotionStreak : public Node, public TextureProtocol {
public:
    // A fade below 0 or not finite, or an animation interval that is not
    // above 0, fails with one log line (null).
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& path);
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    // The node's colour, then the colour of every recorded point (alpha kept).
    void tintWithColor(const Color3B& colors);
    // Drops every recorded point.
    void reset();

    Texture2D* getTexture() const override { return _texture.get(); }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    bool isFastMode() const { return _fastMode; }
    void setFastMode(bool fastMode) { _fastMode = fastMode; }
    float getStroke() const { return _stroke; }
    void setStroke(float stroke) { _stroke = stroke; }
    bool isStartingPositionInitialized() const { return _startingPositionInitialized; }
    void setStartingPositionInitialized(bool initialized) { _startingPositionInitialized = initialized; }

    // The head of the ribbon.
    void setPosition(float x, float y) override;
    void setPosition(const Vec2& position) override;
    void getPosition(float* x, float* y) const override;
    const Vec2& getPosition() const override { return _positionR; }
    void setPositionX(float x) override;
    float getPositionX() const override { return _positionR.x; }
    void setPositionY(float y) override;
    float getPositionY() const override { return _positionR.y; }
    Vec3 getPosition3D() const override;

    // Opacity comes from the age of each point.
    void setOpacity(std::uint8_t) override {}
    std::uint8_t getOpacity() const override { return 0; }
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    void update(float delta) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;

protected:
    template <class>
    friend struct binder::Construct;
    MotionStreak();
    ~MotionStreak() override;

    void onDraw(const Mat4& transform, std::uint32_t flags);
    void freeBuffers();

    bool _fastMode = false;
    bool _startingPositionInitialized = false;
    Retained<Texture2D> _texture;
    BlendFunc _blendFunc = {0x0302, 0x0303};
    Vec2 _positionR;
    float _stroke = 0.0f;
    float _fadeDelta = 0.0f;
    float _minSeg = 0.0f;
    std::uint32_t _maxPoints = 0;
    std::uint32_t _nuPoints = 0;
    std::uint32_t _previousNuPoints = 0;
    Vec2* _pointVertexes = nullptr;
    float* _pointState = nullptr;
    Vec2* _vertices = nullptr;
    std::uint8_t* _colorPointer = nullptr;
    Tex2F* _texCoords = nullptr;
    CustomCommand _customCommand;
    Mat4 _drawTransform;
    std::uint32_t _drawFlags = 0;
};

} // namespace veved2d
