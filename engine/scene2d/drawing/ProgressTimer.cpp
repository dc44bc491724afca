/*
 * Turns a percentage into a small vertex list over a sprite's quad and draws it with the sprite's
 * texture and blend function. Geometry is computed in a unit square with (0, 0) at the quad's
 * bottom left, and setVertexFromAlphaPoint maps its points to positions and texture coordinates. A
 * changed percentage, or a new sprite while a list exists, rebuilds the list; a new type or
 * direction only frees it, and the midpoint and bar change rate wait for the next rebuild. draw
 * queues a command and onDraw issues the GL calls when the renderer runs it, so both accept that
 * there is no list.
 */
#include "engine/scene2d/drawing/ProgressTimer.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

namespace veved2d {

namespace progresstimer_detail {

// Bits 2i + 1 and 2i give the corners (1, 1), (1, 0), (0, 0), (0, 1);
// bits 7 - 2i and 6 - 2i the reverse order from the top-left corner.
constexpr unsigned kBoundaryBits = 0x4B;

// A v that is not a number gives 0: std::max returns its first argument when the comparison with
// NaN is false.
float clampUnit(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

} // namespace progresstimer_detail

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    if (!sprite) {
        log("ProgressTimer::create: the sprite must not be null");
        return nullptr;
    }
    auto* timer = new ProgressTimer();
    if (timer->initWithSprite(sprite)) {
        timer->autorelease();
        return timer;
    }
    delete timer;
    return nullptr;
}

ProgressTimer::ProgressTimer()
{
    // Bound once; draw only initialises the command again. The lambda reads the transform and
    // flags stored by the latest draw.
    _customCommand.func = [this]() { onDraw(_drawTransform, _drawFlags); };
}

ProgressTimer::~ProgressTimer()
{
    freeVertices();
    _sprite.reset();
}

// Leaves the timer at 0 percent without a vertex list: the list is freed before setSprite, which
// rebuilds only an existing one. Nothing is drawn until setPercentage gets a value other than 0.
bool ProgressTimer::initWithSprite(Sprite* sprite)
{
    if (!sprite) {
        log("ProgressTimer::initWithSprite: the sprite must not be null");
        return false;
    }
    setPercentage(0.0f);
    freeVertices();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _type = Type::RADIAL;
    _reverseDirection = false;
    setMidpoint(Vec2(0.5f, 0.5f));
    setBarChangeRate(Vec2(1.0f, 1.0f));
    setSprite(sprite);
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", sprite->getTexture()));
    return true;
}

void ProgressTimer::setType(Type type)
{
    if (type == _type)
        return;
    // onDraw picks the primitive from _type, so vertices laid out for a fan must not survive into
    // a strip, or the reverse.
    freeVertices();
    _type = type;
}

void ProgressTimer::setReverseDirection(bool reverse)
{
    if (reverse == _reverseDirection)
        return;
    _reverseDirection = reverse;
    // A radial list holds the corners in sweep order, and a bar list has 4 vertices one way and 8
    // the other, so a list built for one direction does not fit the other.
    freeVertices();
}

void ProgressTimer::setPercentage(float percentage)
{
    // Compared before clamping: at 100 percent a call with 150 still rebuilds the same geometry,
    // while a call with 100 returns here. NaN equals nothing, passes this test and is clamped to
    // 0.
    if (percentage == _percentage)
        return;
    _percentage = std::min(100.0f, std::max(0.0f, percentage));
    rebuildProgressVertices();
}

void ProgressTimer::setSprite(Sprite* sprite)
{
    if (!sprite) {
        log("ProgressTimer::setSprite: the sprite must not be null; the old one is kept");
        return;
    }
    if (sprite == _sprite.get())
        return;
    _sprite = sprite;
    setContentSize(sprite->getContentSize());
    if (_vertexData) {
        // Freeing first makes reserveVertices report a new allocation, so updateRadial also
        // rewrites the midpoint, top and corner vertices from the new quad.
        freeVertices();
        rebuildProgressVertices();
    }
}

void ProgressTimer::setMidpoint(const Vec2& point)
{
    // The dirty flag matters when the vertex count stays the same: updateRadial would then keep
    // the vertices computed from the old midpoint.
    const Vec2 clamped(progresstimer_detail::clampUnit(point.x), progresstimer_detail::clampUnit(point.y));
    if (clamped != _midpoint)
        _fixedVerticesDirty = true;
    _midpoint = clamped;
}

void ProgressTimer::setAnchorPoint(const Vec2& anchorPoint)
{
    Node::setAnchorPoint(anchorPoint);
}

void ProgressTimer::setColor(const Color3B& color)
{
    // The sprite goes first, because updateColor reads the resulting colour back from the sprite's
    // quad.
    if (_sprite)
        _sprite->setColor(color);
    updateColor();
}

const Color3B& ProgressTimer::getColor() const
{
    return _sprite ? _sprite->getColor() : Node::getColor();
}

void ProgressTimer::setOpacity(std::uint8_t opacity)
{
    if (_sprite)
        _sprite->setOpacity(opacity);
    updateColor();
}

std::uint8_t ProgressTimer::getOpacity() const
{
    return _sprite ? _sprite->getOpacity() : Node::getOpacity();
}

void ProgressTimer::updateColor()
{
    if (!_sprite || !_vertexData)
        return;
    // One colour serves the whole list, so a sprite with differing corner colours shows only that
    // of its top left corner here.
    const Color4B color = _sprite->getQuad().tl.colors;
    for (int i = 0; i < _vertexDataCount; ++i)
        _vertexData[i].colors = color;
}

void ProgressTimer::freeVertices()
{
    std::free(_vertexData);
    _vertexData = nullptr;
    _vertexDataCount = 0;
}

// A failed allocation also returns true, leaving a null list and a count of 0, so callers test
// _vertexData instead of the result. New vertices are zeroed, colour included, and need
// updateColor before they are drawn.
bool ProgressTimer::reserveVertices(int count)
{
    if (_vertexData && _vertexDataCount == count)
        return false;
    freeVertices();
    _vertexData = static_cast<Pos2ColorTexVertex*>(std::calloc(static_cast<size_t>(count), sizeof(Pos2ColorTexVertex)));
    _vertexDataCount = _vertexData ? count : 0;
    return true;
}

Vec2 ProgressTimer::vertexFromAlphaPoint(const Vec2& alpha) const
{
    if (!_sprite)
        return Vec2();
    const PosColorTexQuad& quad = _sprite->getQuad();
    const Vec2 min(quad.bl.vertices.x, quad.bl.vertices.y);
    const Vec2 max(quad.tr.vertices.x, quad.tr.vertices.y);
    // Linear between the bottom left and top right corners: for a quad from (10, 0) to (110, 50),
    // alpha (0.5, 1) gives (60, 50).
    return Vec2(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

Tex2F ProgressTimer::textureCoordFromAlphaPoint(const Vec2& alpha) const
{
    Tex2F result;
    if (!_sprite)
        return result;
    Vec2 a = alpha;
    // A rotated texture rect has its axes exchanged: the sprite's top left (0, 1) is looked up as
    // (1, 0), while (0, 0) and (1, 1) stay as they are.
    if (_sprite->isTextureRectRotated())
        std::swap(a.x, a.y);
    const PosColorTexQuad& quad = _sprite->getQuad();
    result.u = quad.bl.texCoords.u * (1.0f - a.x) + quad.tr.texCoords.u * a.x;
    result.v = quad.bl.texCoords.v * (1.0f - a.y) + quad.tr.texCoords.v * a.y;
    return result;
}

void ProgressTimer::setVertexFromAlphaPoint(int index, const Vec2& alpha)
{
    _vertexData[index].vertices = vertexFromAlphaPoint(alpha);
    _vertexData[index].texCoords = textureCoordFromAlphaPoint(alpha);
}

Vec2 ProgressTimer::boundaryTexCoord(int index) const
{
    if (index < 0 || index > 3)
        return Vec2();
    // Each corner takes two bits, x above y. Forward, index 1 reads bits 3 and 2 of 0100 1011 and
    // gives (1, 0); in reverse it reads bits 5 and 4 and gives (0, 0).
    const unsigned bits = progresstimer_detail::kBoundaryBits;
    if (_reverseDirection)
        return Vec2(static_cast<float>((bits >> (7 - 2 * index)) & 1u),
                    static_cast<float>((bits >> (6 - 2 * index)) & 1u));
    return Vec2(static_cast<float>((bits >> (2 * index + 1)) & 1u), static_cast<float>((bits >> (2 * index)) & 1u));
}

void ProgressTimer::rebuildProgressVertices()
{
    if (_type == Type::RADIAL)
        updateRadial();
    else
        updateBar();
}

// Builds a triangle fan: the midpoint, top, the corners the sweep has passed, then hit, where the
// swept ray leaves the square. At 25 percent around (0.5, 0.5) the forward ray points right and
// meets edge 1 at (1, 0.5), so index is 1 and the list has 4 vertices: (0.5, 0.5), (0.5, 1), (1,
// 1) and (1, 0.5).
void ProgressTimer::updateRadial()
{
    if (!_sprite)
        return;
    const float alpha = _percentage / 100.0f;
    const float angle = 6.2831855f * (_reverseDirection ? alpha : 1.0f - alpha);
    const Vec2 top(_midpoint.x, 1.0f);
    const Vec2 swept = top.rotateByAngle(_midpoint, angle);

    int index = 0;
    Vec2 hit;
    // Both ends are set directly because the ray points at top in either case: 0 percent gives 3
    // vertices without area, 100 percent gives 7 with all four corners.
    if (alpha == 0.0f) {
        hit = top;
        index = 0;
    } else if (alpha == 1.0f) {
        hit = top;
        index = 4;
    } else {
        float minT = FLT_MAX;
        for (int i = 0; i <= 4; ++i) {
            // Edge i joins corner i to the corner before it, so a hit on edge i means that corners
            // 0 to i - 1 have been passed.
            Vec2 edgeA = boundaryTexCoord(i % 4);
            Vec2 edgeB = boundaryTexCoord((i + 3) % 4);
            // The top edge is split where the sweep starts, in both
            // directions.
            if (i == 0)
                edgeB = top;
            else if (i == 4)
                edgeA = top;
            float s = 0.0f;
            float t = 0.0f;
            if (!Vec2::isLineIntersect(edgeA, edgeB, _midpoint, swept, &s, &t))
                continue;
            // Edges 0 and 4 lie on the same line, and s tells which half the ray crosses. The
            // other edges need no such test, since the smallest t wins.
            if ((i == 0 || i == 4) && !(s >= 0.0f && s <= 1.0f))
                continue;
            // A negative t lies behind the midpoint, on the opposite side of the sweep.
            if (t >= 0.0f && t < minT) {
                minT = t;
                index = i;
            }
        }
        hit = minT < FLT_MAX ? _midpoint + (swept - _midpoint) * minT : top;
    }

    const bool reallocated = reserveVertices(index + 3);
    if (!_vertexData)
        return;
    updateColor();
    // While the ray moves along one edge the count stays the same and only the last vertex has to
    // change.
    if (reallocated || _fixedVerticesDirty) {
        setVertexFromAlphaPoint(0, _midpoint);
        setVertexFromAlphaPoint(1, top);
        for (int i = 0; i < index; ++i)
            setVertexFromAlphaPoint(i + 2, boundaryTexCoord(i));
        _fixedVerticesDirty = false;
    }
    setVertexFromAlphaPoint(_vertexDataCount - 1, hit);
}

void ProgressTimer::updateBar()
{
    if (!_sprite)
        return;
    // An axis with change rate 0 spans its full length at any percentage. At 25 percent with
    // midpoint (0, 0.5) and rate (1, 0), offset is (0.125, 0.5): x runs from -0.125 to 0.125 and
    // is shifted to 0 to 0.25, y covers 0 to 1, and the bar grows from the left edge.
    const float alpha = _percentage / 100.0f;
    const Vec2 offset = Vec2((1.0f - _barChangeRate.x) + alpha * _barChangeRate.x,
                             (1.0f - _barChangeRate.y) + alpha * _barChangeRate.y)
        * 0.5f;
    Vec2 min = _midpoint - offset;
    Vec2 max = _midpoint + offset;
    // Shifted into the square, not clipped.
    for (auto axis : {&Vec2::x, &Vec2::y}) {
        if (min.*axis < 0.0f) {
            max.*axis += -(min.*axis);
            min.*axis = 0.0f;
        }
        if (max.*axis > 1.0f) {
            min.*axis -= max.*axis - 1.0f;
            max.*axis = 1.0f;
        }
    }

    if (!_reverseDirection) {
        reserveVertices(4);
        if (!_vertexData)
            return;
        setVertexFromAlphaPoint(0, Vec2(min.x, max.y));
        setVertexFromAlphaPoint(1, Vec2(min.x, min.y));
        setVertexFromAlphaPoint(2, Vec2(max.x, max.y));
        setVertexFromAlphaPoint(3, Vec2(max.x, min.y));
    } else {
        reserveVertices(8);
        if (!_vertexData)
            return;
        // Two bands outside the bar: left and right of it, or below and
        // above it when the bar spans the whole width.
        const bool alongY = min.x <= 0.0f && max.x >= 1.0f && (min.y > 0.0f || max.y < 1.0f);
        // Each band is a strip of four vertices between two cuts. For a bar from x 0 to 0.25 the
        // cuts are 0, 0, 0.25 and 1: the left band has no width and the right one covers the other
        // three quarters.
        const float cuts[] = {0.0f, alongY ? min.y : min.x, alongY ? max.y : max.x, 1.0f};
        for (int i = 0; i < 8; ++i) {
            const float along = cuts[i / 2];
            const float across = (i % 2 == 0) == alongY ? 0.0f : 1.0f;
            setVertexFromAlphaPoint(i, alongY ? Vec2(across, along) : Vec2(along, across));
        }
    }
    updateColor();
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (!_vertexData || !_sprite)
        return;
    _drawTransform = transform;
    _drawFlags = flags;
    _customCommand.init(_globalZOrder, transform, flags);
    renderer->addCommand(&_customCommand);
}

void ProgressTimer::onDraw(const Mat4& transform, std::uint32_t)
{
    // Tested again because the list can be freed between draw and the running of the queued
    // command.
    if (!_vertexData || !_sprite)
        return;
    GLProgram* program = getGLProgram();
    if (!program)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);

    const BlendFunc blend = _sprite->getBlendFunc();
    GLStateCache::blendFunc(blend.src, blend.dst);
    GLStateCache::enableVertexAttribs(7u);
    GLStateCache::bindTextureWithAlpha(_sprite->getTexture());

    // Client arrays: no buffer may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const auto* base = reinterpret_cast<const unsigned char*>(_vertexData);
    const GLsizei stride = sizeof(Pos2ColorTexVertex);
    // The colour lies between the other two: the position's two floats take 8 bytes, four colour
    // bytes follow, and the texture coordinate starts at 12.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride, base);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride, base + 12);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 8);

    Renderer* renderer = Director::getInstance()->getRenderer();
    if (_type == Type::RADIAL) {
        glDrawArrays(GL_TRIANGLE_FAN, 0, _vertexDataCount);
        renderer->addDrawnBatches(1);
    } else if (!_reverseDirection) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount);
        renderer->addDrawnBatches(1);
    } else {
        // Two calls, because a single strip of eight vertices would add triangles joining the two
        // bands.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount / 2);
        glDrawArrays(GL_TRIANGLE_STRIP, 4, _vertexDataCount / 2);
        renderer->addDrawnBatches(2);
    }
    renderer->addDrawnVertices(_vertexDataCount);
}

} // namespace veved2d
