#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Vec2.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene2d/nodes/Node.h"

namespace veved2d {

class Sprite;

// Shows part of a sprite by a percentage: a sector swept clockwise from 12
// o'clock around the midpoint (radial) or a rectangle grown from the
// midpoint (bar). The sprite is not a child: its quad, texture, colour and
// blend function are read to build the timer's own vertex list.
class ProgressTimer : public Node {
public:
    enum class Type { RADIAL = 0, BAR = 1 };

    // Null (with a log line) for a null sprite.
    static ProgressTimer* create(Sprite* sprite);

    ~ProgressTimer() override;

    bool initWithSprite(Sprite* sprite);

    Type getType() const { return _type; }
    // Frees the vertex list when the type changes; nothing is drawn until
    // the next rebuild.
    void setType(Type type);
    bool isReverseDirection() const { return _reverseDirection; }
    // As setType.
    void setReverseDirection(bool reverse);

    float getPercentage() const { return _percentage; }
    // Clamped to 0..100; a changed value rebuilds the geometry.
    void setPercentage(float percentage);

    Sprite* getSprite() const { return _sprite.get(); }
    // A null sprite is logged and the old one kept.
    void setSprite(Sprite* sprite);

    // Clamped to the unit square; takes effect at the next rebuild.
    void setMidpoint(const Vec2& point);
    Vec2 getMidpoint() const { return _midpoint; }
    void setBarChangeRate(const Vec2& rate) { _barChangeRate = rate; }
    Vec2 getBarChangeRate() const { return _barChangeRate; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    // Colour and opacity are the sprite's.
    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override;
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t getOpacity() const override;
    void updateColor() override;

    // Not initialised: initWithSprite before use.
    ProgressTimer();

protected:

    void rebuildProgressVertices();
    void updateRadial();
    void updateBar();
    // Resizes the vertex list to the count (freed and allocated only when
    // the count differs); true when it was reallocated.
    bool reserveVertices(int count);
    void freeVertices();
    // Position and texture coordinate of a point of the sprite's unit square.
    Vec2 vertexFromAlphaPoint(const Vec2& alpha) const;
    Tex2F textureCoordFromAlphaPoint(const Vec2& alpha) const;
    void setVertexFromAlphaPoint(int index, const Vec2& alpha);
    // Corner i (0..3) in sweep order for the direction; (0, 0) otherwise.
    Vec2 boundaryTexCoord(int index) const;
    void onDraw(const Mat4& transform, std::uint32_t flags);

    Type _type = Type::RADIAL;
    Vec2 _midpoint;
    Vec2 _barChangeRate;
    float _percentage = 0.0f;
    Retained<Sprite> _sprite;
    int _vertexDataCount = 0;
    Pos2ColorTexVertex* _vertexData = nullptr;
    CustomCommand _customCommand;
    bool _reverseDirection = false;
    // The radial list's fixed vertices must be written again (midpoint moved).
    bool _fixedVerticesDirty = true;
    Mat4 _drawTransform;
    std::uint32_t _drawFlags = 0;
};

} // namespace veved2d
