#pragma once

#include "engine/base/math/Color.h"
#include "engine/base/math/Vec2.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene2d/nodes/Node.h"

#include <cstdint>

namespace veved2d {

namespace binder {
template <class T>
struct Construct;
}

class PointArray;

// Collects coloured primitives into three growing vertex buffers (filled
// shapes, lines, points) and draws each non-empty buffer with one GL call
// per frame through a custom command. What is drawn stays until clear.
class DrawNode : public Node {
public:
    static constexpr float DEFAULT_LINE_WIDTH = 2.0f;

    // Null when init fails.
    static DrawNode* create(float defaultLineWidth = DEFAULT_LINE_WIDTH);

    ~DrawNode() override;

    bool init() override;

    // Points (point size travels in the texture coordinate u). n <= 0 draws
    // nothing and logs.
    void drawPoint(const Vec2& position, float pointSize, const Color4F& color);
    void drawPoints(const Vec2* positions, int numberOfPoints, const Color4F& color);
    void drawPoints(const Vec2* positions, int numberOfPoints, float pointSize, const Color4F& color);

    // Lines.
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color);
    void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    const Color4F& color);
    void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                        const Color4F& color);
    void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                         unsigned int segments, const Color4F& color);
    void drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color);
    void drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color);

    // Triangles.
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                         float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, const Color4F& color);
    // A fan fill plus, with a border width > 0 and a visible border colour,
    // a border straddling each edge. Fewer than 3 points draws nothing.
    void drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // A square cut to a disc by the program.
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    // A capsule of radius r around the segment.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);

    // Counts to 0, buffers kept, line width back to the default.
    void clear();

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    float getLineWidth() const { return _lineWidth; }
    void setLineWidth(float lineWidth) { _lineWidth = lineWidth; }
    bool isIsolated() const { return _isolated; }
    // An isolated node ignores its parent's transform.
    void setIsolated(bool isolated);

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

    virtual void onDraw(const Mat4& transform, std::uint32_t flags);
    virtual void onDrawGLLine(const Mat4& transform, std::uint32_t flags);
    virtual void onDrawGLPoint(const Mat4& transform, std::uint32_t flags);

    // Inspection.
    int getTriangleVertexCount() const { return _bufferCount; }
    int getTriangleCapacity() const { return _bufferCapacity; }
    int getPointVertexCount() const { return _bufferCountGLPoint; }
    int getPointCapacity() const { return _bufferCapacityGLPoint; }
    int getLineVertexCount() const { return _bufferCountGLLine; }
    int getLineCapacity() const { return _bufferCapacityGLLine; }
    const Pos2ColorTexVertex* getTriangleVertices() const { return _buffer; }
    const Pos2ColorTexVertex* getLineVertices() const { return _bufferGLLine; }
    const Pos2ColorTexVertex* getPointVertices() const { return _bufferGLPoint; }

protected:
    template <class>
    friend struct binder::Construct;
    explicit DrawNode(float lineWidth = DEFAULT_LINE_WIDTH);

    // Room for count more vertices; false (nothing to append) after a log
    // line when the buffer cannot grow that far.
    bool ensureCapacity(long long count);
    bool ensureCapacityGLPoint(long long count);
    bool ensureCapacityGLLine(long long count);
    void createBuffers();
    void appendTriangleVertex(const Vec2& position, const Color4B& color, const Tex2F& texCoord);
    void appendLineVertex(const Vec2& position, const Color4B& color);

    unsigned int _vao = 0;
    unsigned int _vbo = 0;
    unsigned int _vaoGLPoint = 0;
    unsigned int _vboGLPoint = 0;
    unsigned int _vaoGLLine = 0;
    unsigned int _vboGLLine = 0;

    int _bufferCapacity = 0;
    int _bufferCount = 0;
    Pos2ColorTexVertex* _buffer = nullptr;

    int _bufferCapacityGLPoint = 0;
    int _bufferCountGLPoint = 0;
    Pos2ColorTexVertex* _bufferGLPoint = nullptr;

    int _bufferCapacityGLLine = 0;
    int _bufferCountGLLine = 0;
    Pos2ColorTexVertex* _bufferGLLine = nullptr;

    BlendFunc _blendFunc;
    CustomCommand _customCommand;
    CustomCommand _customCommandGLPoint;
    CustomCommand _customCommandGLLine;

    bool _dirty = false;
    bool _dirtyGLPoint = false;
    bool _dirtyGLLine = false;
    bool _isolated = false;
    bool _buffersCreated = false;
    bool _withVAO = false;

    float _lineWidth;
    float _defaultLineWidth;
};

} // namespace veved2d
