/*
 * Turns shapes into vertices kept in three arrays, for triangles, lines and points, and draws each
 * array with one GL call. A shape method reserves room, appends its vertices and marks its array
 * dirty; curves and circles first become point lists for drawPoly() or drawSolidPoly(). draw()
 * queues a command per array that is not empty, and when that runs, drawNodeSubmit() uploads the
 * array if it is dirty. Shapes stay from frame to frame until clear().
 */
#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/drawing/DrawPrimitives.h"
#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/actions/SplineActions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace veved2d {

namespace {

constexpr float kDrawNodeTwoPi = 6.28318530717958647692f;
constexpr GLsizei kDrawNodeStride = sizeof(Pos2ColorTexVertex);

// Quarter turn counterclockwise with the length kept: (1, 0) becomes (0, 1).
Vec2 drawNodePerp(const Vec2& v)
{
    return Vec2(-v.y, v.x);
}

Tex2F drawNodeTex(const Vec2& v)
{
    Tex2F t;
    t.u = v.x;
    t.v = v.y;
    return t;
}

// Counts are kept as int, and glDrawArrays takes one; long long lets the sums and products be
// checked before they are narrowed.
constexpr long long kDrawNodeMostVertices = std::numeric_limits<int>::max();

// Room for n more vertices after count: the capacity grows to
// capacity + max(capacity, n), at most the largest vertex count. False, with
// a log line and the buffer as it was, when the room cannot be had.
bool drawNodeGrow(Pos2ColorTexVertex*& buffer, int& capacity, int count, long long n, const char* kind)
{
    // Tested by subtraction, with count never above the limit, so the check itself cannot
    // overflow.
    if (n < 0 || n > kDrawNodeMostVertices - count) {
        log("DrawNode: no room for %lld more %s vertices after %d, nothing drawn", n, kind, count);
        return false;
    }
    if (capacity - count >= n)
        return true;
    // Doubling keeps reallocations rare when shapes are added one by one. From a full array of
    // 512, a request for 18 more gives 1024 and one for 600 gives 1112.
    const auto grown = static_cast<int>(std::min(kDrawNodeMostVertices, capacity + std::max<long long>(capacity, n)));
    auto* block = static_cast<Pos2ColorTexVertex*>(
        std::realloc(buffer, static_cast<size_t>(grown) * sizeof(Pos2ColorTexVertex)));
    if (!block) {
        log("DrawNode: no memory for %d %s vertices, nothing drawn", grown, kind);
        return false;
    }
    // Slots past the count are uploaded too; keep them defined.
    std::fill(block + capacity, block + grown, Pos2ColorTexVertex{});
    buffer = block;
    capacity = grown;
    return true;
}

constexpr unsigned int kDrawNodeMostSegments = DrawPrimitives::MOST_SEGMENTS;

// Segment counts from 1 to kDrawNodeMostSegments whose vertices (perSegment
// each, and a few more) a buffer can count; logs the others.
bool drawNodeSegmentsFit(unsigned int segments, int perSegment, const char* caller)
{
    if (segments < 1) {
        log("DrawNode::%s: no segments, nothing drawn", caller);
        return false;
    }
    if (segments > kDrawNodeMostSegments) {
        log("DrawNode::%s: %u segments are more than the %u allowed, nothing drawn", caller, segments,
            kDrawNodeMostSegments);
        return false;
    }
    // The 2 spare segments cover the extra points of drawCircle(): with perSegment 2 the limit is
    // 1073741821 segments, and a circle with its centre has 2 more points, closed into 2147483646
    // vertices, just under the int limit.
    if (segments > kDrawNodeMostVertices / perSegment - 2) {
        log("DrawNode::%s: %u segments are more than a buffer holds, nothing drawn", caller, segments);
        return false;
    }
    return true;
}

void drawNodePointAttributes(const void* base)
{
    // With a buffer bound the base is an offset (null for the first byte):
    // adding to it as an integer keeps the arithmetic defined.
    const auto at = [base](std::uintptr_t offset) {
        return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(base) + offset);
    };
    // The offsets follow the layout of Pos2ColorTexVertex: two floats of position take 8 bytes,
    // four colour bytes come next and the texture coordinates start at 12. Colour bytes are
    // normalized, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kDrawNodeStride, at(0));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kDrawNodeStride, at(8));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kDrawNodeStride, at(12));
}

// Callers make the program current first, since a uniform is set on the program in use. Opacity 51
// becomes 0.2.
void drawNodeSetAlpha(GLProgram* program, std::uint8_t opacity)
{
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), opacity / 255.0f);
}

} // namespace

DrawNode::DrawNode(float lineWidth) : _lineWidth(lineWidth), _defaultLineWidth(lineWidth)
{
    // Factors for colours already multiplied by alpha: the source is added whole and the target is
    // scaled by one minus the source alpha.
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
}

DrawNode* DrawNode::create(float defaultLineWidth)
{
    auto* node = new DrawNode(defaultLineWidth);
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

DrawNode::~DrawNode()
{
    std::free(_buffer);
    std::free(_bufferGLPoint);
    std::free(_bufferGLLine);
    _buffer = _bufferGLPoint = _bufferGLLine = nullptr;
    // GL names exist only once createBuffers() has run, so a node deleted before that makes no GL
    // calls.
    if (_buffersCreated) {
        glDeleteBuffers(1, &_vbo);
        glDeleteBuffers(1, &_vboGLLine);
        glDeleteBuffers(1, &_vboGLPoint);
        if (_withVAO) {
            GLStateCache::bindVAO(0);
            glDeleteVertexArrays(1, &_vao);
            glDeleteVertexArrays(1, &_vaoGLLine);
            glDeleteVertexArrays(1, &_vaoGLPoint);
        }
    }
}

bool DrawNode::init()
{
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionLengthTextureColor"));
    // Starting room comes before createBuffers(), which sizes the GL buffers from these
    // capacities. A refused request does not fail init(): the next shape asks again.
    ensureCapacity(512);
    ensureCapacityGLPoint(64);
    ensureCapacityGLLine(256);
    createBuffers();
    _dirty = _dirtyGLPoint = _dirtyGLLine = true;
    return true;
}

// count is the number of vertices to add, not the total. With 510 of 512 slots used, a triangle's
// 3 do not fit and the array grows.
bool DrawNode::ensureCapacity(long long count)
{
    return drawNodeGrow(_buffer, _bufferCapacity, _bufferCount, count, "triangle");
}

bool DrawNode::ensureCapacityGLPoint(long long count)
{
    return drawNodeGrow(_bufferGLPoint, _bufferCapacityGLPoint, _bufferCountGLPoint, count, "point");
}

bool DrawNode::ensureCapacityGLLine(long long count)
{
    return drawNodeGrow(_bufferGLLine, _bufferCapacityGLLine, _bufferCountGLLine, count, "line");
}

void DrawNode::createBuffers()
{
    _withVAO = Configuration::getInstance()->supportsVertexArrayObject();
    struct Slot {
        unsigned int* vao;
        unsigned int* vbo;
        int capacity;
        const Pos2ColorTexVertex* data;
    };
    const Slot slots[] = {{&_vao, &_vbo, _bufferCapacity, _buffer},
                          {&_vaoGLLine, &_vboGLLine, _bufferCapacityGLLine, _bufferGLLine},
                          {&_vaoGLPoint, &_vboGLPoint, _bufferCapacityGLPoint, _bufferGLPoint}};
    for (const Slot& slot : slots) {
        if (_withVAO) {
            glGenVertexArrays(1, slot.vao);
            GLStateCache::bindVAO(*slot.vao);
        }
        glGenBuffers(1, slot.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, *slot.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(slot.capacity) * kDrawNodeStride, slot.data,
                     GL_STREAM_DRAW);
        if (_withVAO) {
            glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
            glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
            glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
            // With a vertex array object the attribute setup is recorded once, against the buffer
            // bound above. Later uploads refill the same buffer name, even after the array has
            // grown, so the record stays valid. Without one, drawNodeSubmit() repeats the setup
            // for each draw.
            drawNodePointAttributes(nullptr);
        }
    }
    if (_withVAO)
        GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    _buffersCreated = true;
}

// No bounds check: the caller must have had ensureCapacity() succeed for all the vertices it
// appends.
void DrawNode::appendTriangleVertex(const Vec2& position, const Color4B& color, const Tex2F& texCoord)
{
    Pos2ColorTexVertex& v = _buffer[_bufferCount++];
    v.vertices = position;
    v.colors = color;
    v.texCoords = texCoord;
}

void DrawNode::appendLineVertex(const Vec2& position, const Color4B& color)
{
    Pos2ColorTexVertex& v = _bufferGLLine[_bufferCountGLLine++];
    v.vertices = position;
    v.colors = color;
    v.texCoords = Tex2F{};
}

// ---- points

void DrawNode::drawPoint(const Vec2& position, float pointSize, const Color4F& color)
{
    if (!ensureCapacityGLPoint(1))
        return;
    Pos2ColorTexVertex& v = _bufferGLPoint[_bufferCountGLPoint++];
    v.vertices = position;
    v.colors = Color4B(color);
    // Points have no use for a texture coordinate of their own, so the size travels there.
    v.texCoords.u = pointSize;
    v.texCoords.v = 0.0f;
    _dirtyGLPoint = true;
}

void DrawNode::drawPoints(const Vec2* positions, int numberOfPoints, const Color4F& color)
{
    drawPoints(positions, numberOfPoints, 1.0f, color);
}

void DrawNode::drawPoints(const Vec2* positions, int numberOfPoints, float pointSize, const Color4F& color)
{
    if (numberOfPoints <= 0 || !positions) {
        log("DrawNode::drawPoints: %d points, nothing drawn", numberOfPoints);
        return;
    }
    if (!ensureCapacityGLPoint(numberOfPoints))
        return;
    const Color4B c(color);
    for (int i = 0; i < numberOfPoints; ++i) {
        Pos2ColorTexVertex& v = _bufferGLPoint[_bufferCountGLPoint++];
        v.vertices = positions[i];
        v.colors = c;
        v.texCoords.u = pointSize;
        v.texCoords.v = 0.0f;
    }
    _dirtyGLPoint = true;
}

// ---- lines

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    if (!ensureCapacityGLLine(2))
        return;
    const Color4B c(color);
    appendLineVertex(origin, c);
    appendLineVertex(destination, c);
    _dirtyGLLine = true;
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    // Four separate lines, each with its own request for room: if one is refused, the sides added
    // before it stay.
    drawLine(origin, Vec2(destination.x, origin.y), color);
    drawLine(Vec2(destination.x, origin.y), destination, color);
    drawLine(destination, Vec2(origin.x, destination.y), color);
    drawLine(Vec2(origin.x, destination.y), origin, color);
}

void DrawNode::drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color)
{
    drawLine(p1, p2, color);
    drawLine(p2, p3, color);
    drawLine(p3, p4, color);
    drawLine(p4, p1, color);
}

void DrawNode::drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon, const Color4F& color)
{
    if (!points || numberOfPoints == 0)
        return;
    // Each line needs both its ends, so inner points are stored twice: 4 points give 6 vertices
    // open and 8 closed. A single point gives 0 when open and nothing is drawn; closed, it gives
    // one line of no length.
    const long long vertexCount = closePolygon ? 2LL * numberOfPoints : 2LL * numberOfPoints - 2;
    if (vertexCount <= 0 || !ensureCapacityGLLine(vertexCount))
        return;
    const int n = static_cast<int>(numberOfPoints);
    const Color4B c(color);
    for (int i = 0; i + 1 < n; ++i) {
        appendLineVertex(points[i], c);
        appendLineVertex(points[i + 1], c);
    }
    if (closePolygon) {
        appendLineVertex(points[n - 1], c);
        appendLineVertex(points[0], c);
    }
    _dirtyGLLine = true;
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color)
{
    if (!drawNodeSegmentsFit(segments, 2, "drawCircle"))
        return;
    const float step = kDrawNodeTwoPi / static_cast<float>(segments);
    std::vector<Vec2> points;
    points.reserve(segments + 2);
    // The loop includes i == segments, which lands on the first point again after a full turn.
    // drawPoly() then closes the list: without the centre that adds a line of practically no
    // length, and with it the list runs from the last point to the centre and back to the first,
    // drawing the radius.
    for (unsigned int i = 0; i <= segments; ++i) {
        const float a = static_cast<float>(i) * step + angle;
        points.emplace_back(radius * std::cos(a) * scaleX + center.x, radius * std::sin(a) * scaleY + center.y);
    }
    if (drawLineToCenter)
        points.push_back(center);
    drawPoly(points.data(), static_cast<unsigned int>(points.size()), true, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, const Color4F& color)
{
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
}

void DrawNode::drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                              unsigned int segments, const Color4F& color)
{
    if (!drawNodeSegmentsFit(segments, 2, "drawQuadBezier"))
        return;
    std::vector<Vec2> points(segments + 1);
    // With 4 segments t takes 0, 0.25, 0.5 and 0.75; at 0.5 the weights of origin, control and
    // destination are 0.25, 0.5 and 0.25.
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        points[i] = u * u * origin + 2.0f * u * t * control + t * t * destination;
        t += 1.0f / static_cast<float>(segments);
    }
    // Set directly rather than computed, so that rounding in the summed t cannot leave the curve
    // short of its end.
    points[segments] = destination;
    drawPoly(points.data(), segments + 1, false, color);
}

void DrawNode::drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                               const Vec2& destination, unsigned int segments, const Color4F& color)
{
    if (!drawNodeSegmentsFit(segments, 2, "drawCubicBezier"))
        return;
    std::vector<Vec2> points(segments + 1);
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        points[i] = u * u * u * origin + 3.0f * u * u * t * control1 + 3.0f * u * t * t * control2
                    + t * t * t * destination;
        t += 1.0f / static_cast<float>(segments);
    }
    points[segments] = destination;
    drawPoly(points.data(), segments + 1, false, color);
}

void DrawNode::drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color)
{
    if (!config || config->pointCount() == 0) {
        log("DrawNode::drawCardinalSpline: no control points, nothing drawn");
        return;
    }
    if (!drawNodeSegmentsFit(segments, 2, "drawCardinalSpline"))
        return;
    const ssize_t count = config->pointCount();
    // The unit range is split into one equal span per control point, p being the span and lt the
    // place within it. With 4 points and 8 segments, i = 3 gives dt 0.375, p = 1 and lt = 0.5.
    const float deltaT = 1.0f / static_cast<float>(count);
    std::vector<Vec2> points(segments + 1);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float dt = static_cast<float>(i) / static_cast<float>(segments);
        ssize_t p;
        float lt;
        // At the very end the division would give p == count; the last span at its end is used
        // instead.
        if (dt == 1.0f) {
            p = count - 1;
            lt = 1.0f;
        } else {
            p = static_cast<ssize_t>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        // The neighbours asked for range from -1 to count + 1, so this relies on getPointAt()
        // accepting positions outside the array.
        points[i] = cardinalSplineInterpolate(config->getPointAt(p - 1), config->getPointAt(p),
                                              config->getPointAt(p + 1), config->getPointAt(p + 2), tension, lt);
    }
    drawPoly(points.data(), segments + 1, false, color);
}

void DrawNode::drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color)
{
    drawCardinalSpline(points, 0.5f, segments, color);
}

// ---- triangles

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color)
{
    if (!ensureCapacity(3))
        return;
    const Color4B c(color);
    appendTriangleVertex(p1, c, Tex2F{});
    appendTriangleVertex(p2, c, Tex2F{});
    appendTriangleVertex(p3, c, Tex2F{});
    _dirty = true;
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    const Vec2 vertices[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

void DrawNode::drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color)
{
    drawPolygon(points, static_cast<int>(numberOfPoints), color, 0.0f, Color4F(0.0f, 0.0f, 0.0f, 0.0f));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                               float scaleY, const Color4F& color)
{
    // 3 per segment is an upper bound, as the fan has segments - 2 triangles. One or two segments
    // pass here, and drawPolygon() then refuses them.
    if (!drawNodeSegmentsFit(segments, 3, "drawSolidCircle"))
        return;
    const float step = kDrawNodeTwoPi / static_cast<float>(segments);
    std::vector<Vec2> points(segments);
    for (unsigned int i = 0; i < segments; ++i) {
        const float a = static_cast<float>(i) * step + angle;
        points[i] = Vec2(radius * std::cos(a) * scaleX + center.x, radius * std::sin(a) * scaleY + center.y);
    }
    drawSolidPoly(points.data(), segments, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color)
{
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    if (!points || count < 3) {
        log("DrawNode::drawPolygon: %d points, at least 3 needed", count);
        return;
    }
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fill takes count - 2 triangles and the outline 2 for each edge: a square needs 2 alone,
    // or 10 with an outline, which is 30 vertices.
    const long long triangles = outline ? 3LL * count - 2 : count - 2LL;
    if (!ensureCapacity(3 * triangles))
        return;

    const Color4B fill(fillColor);
    // A fan around points[0]: 4 points give triangles 0-1-2 and 0-2-3. It fits convex shapes whose
    // points are in order round the edge.
    for (int i = 0; i < count - 2; ++i) {
        appendTriangleVertex(points[0], fill, Tex2F{});
        appendTriangleVertex(points[i + 1], fill, Tex2F{});
        appendTriangleVertex(points[i + 2], fill, Tex2F{});
    }

    if (outline) {
        struct ExtrudeVerts {
            Vec2 offset;
            Vec2 n;
        };
        std::vector<ExtrudeVerts> extrude(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const Vec2 v0 = points[(i - 1 + count) % count];
            const Vec2 v1 = points[i];
            const Vec2 v2 = points[(i + 1) % count];
            const Vec2 n1 = drawNodePerp(v1 - v0).getNormalized();
            const Vec2 n2 = drawNodePerp(v2 - v1).getNormalized();
            // Miter vector at the corner: it reaches exactly 1 along both edge normals, so scaled
            // by borderWidth it shifts both edges by the same distance. At a square corner with
            // normals (0, 1) and (-1, 0) the dot product is 0 and the offset (-1, 1).
            const Vec2 offset = (n1 + n2) * (1.0f / (Vec2::dot(n1, n2) + 1.0f));
            extrude[static_cast<size_t>(i)] = {offset, n2};
        }
        const Color4B border(borderColor);
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const Vec2 v0 = points[i];
            const Vec2 v1 = points[j];
            const Vec2 n0 = extrude[static_cast<size_t>(i)].n;
            const Vec2 offset0 = extrude[static_cast<size_t>(i)].offset;
            const Vec2 offset1 = extrude[static_cast<size_t>(j)].offset;
            // The border reaches borderWidth to both sides of the edge, so a width of 2 paints a
            // band 4 wide. Neighbouring edges share the corner offsets and meet without a gap.
            // Which side lies inside the shape depends on the direction of the points.
            const Vec2 inner0 = v0 - offset0 * borderWidth;
            const Vec2 inner1 = v1 - offset1 * borderWidth;
            const Vec2 outer0 = v0 + offset0 * borderWidth;
            const Vec2 outer1 = v1 + offset1 * borderWidth;
            // Texture coordinates run from -n0 to n0 across the band, with length 1 at both rims
            // and 0 on the edge itself.
            appendTriangleVertex(inner0, border, drawNodeTex(-n0));
            appendTriangleVertex(inner1, border, drawNodeTex(-n0));
            appendTriangleVertex(outer1, border, drawNodeTex(n0));
            appendTriangleVertex(inner0, border, drawNodeTex(-n0));
            appendTriangleVertex(outer0, border, drawNodeTex(n0));
            appendTriangleVertex(outer1, border, drawNodeTex(n0));
        }
    }
    _dirty = true;
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color)
{
    if (!ensureCapacity(6))
        return;
    const Color4B c(color);
    const Vec2 a(position.x - radius, position.y - radius);
    const Vec2 b(position.x - radius, position.y + radius);
    const Vec2 cc(position.x + radius, position.y + radius);
    const Vec2 d(position.x + radius, position.y - radius);
    // Coordinates go from -1 to 1 over the square, so their length is 1 at the distance radius
    // from the centre and about 1.41 at the corners.
    const Tex2F ta{-1.0f, -1.0f}, tb{-1.0f, 1.0f}, tc{1.0f, 1.0f}, td{1.0f, -1.0f};
    appendTriangleVertex(a, c, ta);
    appendTriangleVertex(b, c, tb);
    appendTriangleVertex(cc, c, tc);
    appendTriangleVertex(a, c, ta);
    appendTriangleVertex(cc, c, tc);
    appendTriangleVertex(d, c, td);
    _dirty = true;
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    if (!ensureCapacity(18))
        return;
    const Color4B c(color);
    // t is the normal turned once more, so it points back from the end towards the start. From (0,
    // 0) to (10, 0) with radius 1, n is (0, 1), t is (-1, 0), q0 is (11, -1) and q7 is (-1, 1).
    const Vec2 n = drawNodePerp(to - from).getNormalized();
    const Vec2 t = drawNodePerp(n);
    const Vec2 nw = n * radius;
    const Vec2 tw = t * radius;
    const Vec2 q0 = to - (nw + tw);
    const Vec2 q1 = to + (nw - tw);
    const Vec2 q2 = to - nw;
    const Vec2 q3 = to + nw;
    const Vec2 q4 = from - nw;
    const Vec2 q5 = from + nw;
    const Vec2 q6 = from - (nw - tw);
    const Vec2 q7 = from + (nw + tw);
    // Each corner's coordinate is its offset from its own end point divided by the radius, so the
    // length is 1 along the sides and, in the caps, at the distance radius from the end point.
    const Tex2F tq0 = drawNodeTex(-(n + t)), tq1 = drawNodeTex(n - t), tMinusN = drawNodeTex(-n),
                tN = drawNodeTex(n), tq6 = drawNodeTex(t - n), tq7 = drawNodeTex(n + t);
    // Six triangles: two for the cap at the end, two for the body between q2 and q5, two for the
    // cap at the start.
    const std::pair<Vec2, Tex2F> corners[18] = {
        {q0, tq0}, {q1, tq1},     {q2, tMinusN}, {q3, tN},  {q1, tq1},     {q2, tMinusN},
        {q3, tN},  {q4, tMinusN}, {q2, tMinusN}, {q3, tN},  {q4, tMinusN}, {q5, tN},
        {q6, tq6}, {q4, tMinusN}, {q5, tN},      {q6, tq6}, {q7, tq7},     {q5, tN}};
    for (const auto& corner : corners)
        appendTriangleVertex(corner.first, c, corner.second);
    _dirty = true;
}

void DrawNode::clear()
{
    // Only the counts go to zero; the arrays keep their capacity for the next shapes.
    _bufferCount = 0;
    _bufferCountGLPoint = 0;
    _bufferCountGLLine = 0;
    _dirty = _dirtyGLPoint = _dirtyGLLine = true;
    _lineWidth = _defaultLineWidth;
}

// ---- drawing

void DrawNode::setIsolated(bool isolated)
{
    if (isolated == _isolated)
        return;
    _isolated = isolated;
    // The cached transform was made from the other parent transform.
    markTransformDirty();
}

void DrawNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // Isolated, the node ignores where its parent is and draws in the space its own transform
    // gives. The parent's flags are passed on unchanged.
    if (_isolated)
        Node::visit(renderer, Mat4::IDENTITY, parentFlags);
    else
        Node::visit(renderer, parentTransform, parentFlags);
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (_bufferCount) {
        _customCommand.init(_globalZOrder, transform, flags);
        // transform and flags are copied since the command runs after this call has returned. The
        // array and its count are read only then, so shapes added in between are drawn too.
        _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
        renderer->addCommand(&_customCommand);
    }
    if (_bufferCountGLPoint) {
        _customCommandGLPoint.init(_globalZOrder, transform, flags);
        _customCommandGLPoint.func = [this, transform, flags]() { onDrawGLPoint(transform, flags); };
        renderer->addCommand(&_customCommandGLPoint);
    }
    if (_bufferCountGLLine) {
        _customCommandGLLine.init(_globalZOrder, transform, flags);
        _customCommandGLLine.func = [this, transform, flags]() { onDrawGLLine(transform, flags); };
        renderer->addCommand(&_customCommandGLLine);
    }
}

namespace {

// Uploads when dirty, binds the buffer's attributes and draws it.
void drawNodeSubmit(GLenum mode, unsigned int vao, unsigned int vbo, bool withVAO, bool& dirty, int capacity,
                    int count, const Pos2ColorTexVertex* data)
{
    // The whole capacity is uploaded, not just the used part. dirty refers to the node's own flag,
    // so the upload is not repeated until a shape method or clear() sets it again.
    if (dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity) * kDrawNodeStride, data, GL_STREAM_DRAW);
        dirty = false;
    }
    if (withVAO) {
        GLStateCache::bindVAO(vao);
    } else {
        GLStateCache::enableVertexAttribs(7u);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        drawNodePointAttributes(nullptr);
    }
    glDrawArrays(mode, 0, count);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (withVAO)
        GLStateCache::bindVAO(0);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(count);
}

} // namespace

void DrawNode::onDraw(const Mat4& transform, std::uint32_t)
{
    GLProgramState* state = getGLProgramState();
    if (!state)
        return;
    state->apply(transform);
    drawNodeSetAlpha(state->getGLProgram(), _displayedOpacity);
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);
    drawNodeSubmit(GL_TRIANGLES, _vao, _vbo, _withVAO, _dirty, _bufferCapacity, _bufferCount, _buffer);
}

namespace {

// Makes a cached program current with the transform and the opacity.
bool drawNodeUseCached(const char* name, const Mat4& transform, std::uint8_t opacity, const BlendFunc& blend)
{
    // A missing program gives false, and the caller then draws nothing and leaves its dirty flag
    // as it was.
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(name);
    if (!program)
        return false;
    program->use();
    program->setUniformsForBuiltins(transform);
    drawNodeSetAlpha(program, opacity);
    GLStateCache::blendFunc(blend.src, blend.dst);
    return true;
}

} // namespace

void DrawNode::onDrawGLLine(const Mat4& transform, std::uint32_t)
{
    // Lines take their program from the cache by name, so a different program state set on the
    // node changes only the triangles.
    if (!drawNodeUseCached("ShaderPositionLengthTextureColor", transform, _displayedOpacity, _blendFunc))
        return;
    // One width for all lines of the node: the value at the time the command runs, not when
    // drawLine() was called.
    glLineWidth(_lineWidth);
    drawNodeSubmit(GL_LINES, _vaoGLLine, _vboGLLine, _withVAO, _dirtyGLLine, _bufferCapacityGLLine,
                   _bufferCountGLLine, _bufferGLLine);
}

void DrawNode::onDrawGLPoint(const Mat4& transform, std::uint32_t)
{
    // Points need a program of their own, one that reads the point size from the texture
    // coordinate filled in by drawPoint() and drawPoints().
    if (!drawNodeUseCached("ShaderPositionColorTexAsPointsize", transform, _displayedOpacity, _blendFunc))
        return;
    drawNodeSubmit(GL_POINTS, _vaoGLPoint, _vboGLPoint, _withVAO, _dirtyGLPoint, _bufferCapacityGLPoint,
                   _bufferCountGLPoint, _bufferGLPoint);
}

} // namespace veved2d
