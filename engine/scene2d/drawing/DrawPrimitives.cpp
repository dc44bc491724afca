/*
 * Draws shapes immediately: each call turns its arguments into a vertex array in client memory and
 * passes it to drawVertices, which issues one GL draw. The program, its uniform locations, the
 * colour and the point size are file-wide state, so a colour or size set once holds for later
 * calls until it is changed. Circles and curves check their segment count first, build a temporary
 * array, draw it and free it. lazyInit runs inside drawVertices, so no explicit init call is
 * needed before drawing.
 */
#include "engine/scene2d/drawing/DrawPrimitives.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/actions/SplineActions.h"

#include <cmath>
#include <cstdlib>

namespace veved2d {

namespace drawprimitives_detail {

// The drawing colour that every shape but the solid polygons uses.
Color4F s_color(1.0f, 1.0f, 1.0f, 1.0f);

// Set only once the program has been found, so a failed fetch leaves it false and the next draw
// tries again.
bool s_initialized = false;
GLProgram* s_program = nullptr;
// Uniform locations belong to one program, so lazyInit reads both again whenever it fetches one.
int32_t s_colorLocation = -1;
int32_t s_pointSizeLocation = -1;
float s_pointSize = 1.0f;

// Whether a curve of that many segments is drawn: not past MOST_SEGMENTS,
// with one line the first time for the calling function.
bool segmentsFit(unsigned int segments, bool& reported, const char* caller)
{
    // The limit itself still passes: 100000 segments are drawn, 100001 are not.
    if (segments <= DrawPrimitives::MOST_SEGMENTS)
        return true;
    if (!reported) {
        // The flag is a static of the calling function, so each function logs its own line once,
        // however often it is called.
        reported = true;
        log("DrawPrimitives::%s: %u segments are more than the %u allowed, nothing drawn (said once)", caller,
            segments, DrawPrimitives::MOST_SEGMENTS);
    }
    return false;
}

// Zeroed room for a number of vertices, or null (also when the count
// overflows); freed with std::free.
Vec2* allocVertices(size_t count)
{
    return static_cast<Vec2*>(std::calloc(count, sizeof(Vec2)));
}

// The common sequence up to the vertex pointer, then the draw and the
// counters. Nothing without a program.
void drawVertices(const Vec2* vertices, size_t count, GLenum mode, const Color4F& color, bool points)
{
    DrawPrimitives::lazyInit();
    if (!s_program || !vertices || count == 0)
        return;
    // The program must be current before the uniforms are set, as GL writes them to the program in
    // use.
    s_program->use();
    s_program->setUniformsForBuiltins();
    s_program->setUniformLocationWith4fv(s_colorLocation, &color.r, 1);
    GLStateCache::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
    if (points)
        s_program->setUniformLocationWith1f(s_pointSizeLocation, s_pointSize);
    // Straight from client memory: no buffer may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // With stride 0 the vertices are read as tightly packed float pairs, which relies on Vec2
    // holding just x and y. GL reads client arrays during glDrawArrays, so callers may free or
    // reuse the memory as soon as this function returns.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));

    Renderer* renderer = Director::getInstance()->getRenderer();
    if (renderer) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<ssize_t>(count));
    }
}

// Rim vertices 0 .. segments and the centre after them.
Vec2* circleVertices(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY)
{
    // One extra vertex closes the rim and one holds the centre. With 4 segments that makes 6: rim
    // vertices 0 to 4, a quarter turn apart, and the centre at index 5. Callers choose through
    // their vertex count whether the centre is drawn, and they free the array.
    Vec2* vertices = allocVertices(static_cast<size_t>(segments) + 2);
    if (!vertices)
        return nullptr;
    // Divides by segments, so callers must reject 0 first.
    const float step = 2.0f * static_cast<float>(M_PI) / static_cast<float>(segments);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float a = static_cast<float>(i) * step + angle;
        vertices[i].x = radius * std::cos(a) * scaleX + center.x;
        vertices[i].y = radius * std::sin(a) * scaleY + center.y;
    }
    vertices[segments + 1] = center;
    return vertices;
}

// A line strip of segments + 1 vertices: the curve at t = 0, 1 / segments,
// ... for the first segments, then the destination.
template <class Curve>
void drawBezier(unsigned int segments, const Vec2& destination, Curve curve)
{
    if (segments < 1)
        return;
    Vec2* vertices = allocVertices(static_cast<size_t>(segments) + 1);
    if (!vertices)
        return;
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        vertices[i] = curve(t);
        t += 1.0f / static_cast<float>(segments);
    }
    // Stored exactly instead of evaluated, because the repeated additions to t gather rounding
    // error and the curve might stop just short of its end.
    vertices[segments] = destination;
    drawVertices(vertices, static_cast<size_t>(segments) + 1, GL_LINE_STRIP, s_color, false);
    std::free(vertices);
}

} // namespace drawprimitives_detail

namespace dp = drawprimitives_detail;

namespace DrawPrimitives {

void lazyInit()
{
    if (dp::s_initialized)
        return;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    if (!program)
        return; // tried again by the next call
    // Holds a reference of its own, given back in free, so the program stays alive while s_program
    // points to it.
    program->retain();
    dp::s_program = program;
    dp::s_colorLocation = program->getUniformLocation("u_color");
    dp::s_pointSizeLocation = program->getUniformLocation("u_pointSize");
    dp::s_initialized = true;
}

void init()
{
    lazyInit();
}

// Clearing the flag along with the pointer matters: with the flag still set, lazyInit would return
// early and drawVertices would find no program and draw nothing. Inside this namespace a plain
// free names this function, hence std::free for the vertex arrays.
void free()
{
    if (dp::s_program) {
        dp::s_program->release();
        dp::s_program = nullptr;
    }
    dp::s_initialized = false;
}

void drawPoint(const Vec2& point)
{
    dp::drawVertices(&point, 1, GL_POINTS, dp::s_color, true);
}

void drawPoints(const Vec2* points, unsigned int numberOfPoints)
{
    dp::drawVertices(points, numberOfPoints, GL_POINTS, dp::s_color, true);
}

void drawLine(const Vec2& origin, const Vec2& destination)
{
    const Vec2 vertices[2] = {origin, destination};
    dp::drawVertices(vertices, 2, GL_LINES, dp::s_color, false);
}

// Makes four separate line draws, so one rectangle counts as four batches and eight vertices.
void drawRect(const Vec2& origin, const Vec2& destination)
{
    drawLine(origin, Vec2(destination.x, origin.y));
    drawLine(Vec2(destination.x, origin.y), destination);
    drawLine(destination, Vec2(origin.x, destination.y));
    drawLine(Vec2(origin.x, destination.y), origin);
}

// Lists the corners in order around the rectangle, as the triangle fan needs; a crosswise order
// would fold the shape.
void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    const Vec2 vertices[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

// The loop adds the edge from the last point back to the first, so callers need not repeat the
// first point.
void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon)
{
    dp::drawVertices(points, numberOfPoints, closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, dp::s_color, false);
}

// The fan joins every triangle to points[0]. That fills convex polygons exactly, while a concave
// outline can be filled beyond its edges.
void drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color)
{
    dp::drawVertices(points, numberOfPoints, GL_TRIANGLE_FAN, color, false);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY)
{
    static bool reported = false;
    if (segments < 1 || !dp::segmentsFit(segments, reported, "drawCircle"))
        return;
    Vec2* vertices = dp::circleVertices(center, radius, angle, segments, scaleX, scaleY);
    if (!vertices)
        return;
    // The centre is the last vertex, so counting it adds a line from the end of the rim to the
    // centre. For 4 segments the strip has 5 vertices without that line and 6 with it.
    const size_t count = static_cast<size_t>(segments) + (drawLineToCenter ? 2 : 1);
    dp::drawVertices(vertices, count, GL_LINE_STRIP, dp::s_color, false);
    std::free(vertices);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter)
{
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY)
{
    static bool reported = false;
    if (segments < 1 || !dp::segmentsFit(segments, reported, "drawSolidCircle"))
        return;
    Vec2* vertices = dp::circleVertices(center, radius, angle, segments, scaleX, scaleY);
    if (!vertices)
        return;
    // Leaves the centre out: the fan starts at rim vertex 0, which is enough because the shape is
    // convex.
    dp::drawVertices(vertices, static_cast<size_t>(segments) + 1, GL_TRIANGLE_FAN, dp::s_color, false);
    std::free(vertices);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments)
{
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f);
}

void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments)
{
    static bool reported = false;
    if (!dp::segmentsFit(segments, reported, "drawQuadBezier"))
        return;
    dp::drawBezier(segments, destination, [&](float t) {
        const float u = 1.0f - t;
        return origin * (u * u) + control * (2.0f * u * t) + destination * (t * t);
    });
}

void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments)
{
    static bool reported = false;
    if (!dp::segmentsFit(segments, reported, "drawCubicBezier"))
        return;
    dp::drawBezier(segments, destination, [&](float t) {
        const float u = 1.0f - t;
        return origin * (u * u * u) + control1 * (3.0f * u * u * t) + control2 * (3.0f * u * t * t)
            + destination * (t * t * t);
    });
}

// Splits the range 0 to 1 evenly among the control points and interpolates within the span that
// each sample falls in. With 4 controls delta is 0.25, so d = 0.625 gives span p = 2 and local
// position lt = 0.5.
void drawCardinalSpline(PointArray* config, float tension, unsigned int segments)
{
    static bool reported = false;
    if (!dp::segmentsFit(segments, reported, "drawCardinalSpline"))
        return;
    if (!config || config->pointCount() < 1 || segments < 1)
        return;
    Vec2* vertices = dp::allocVertices(static_cast<size_t>(segments) + 1);
    if (!vertices)
        return;
    const ssize_t controls = config->pointCount();
    const float delta = 1.0f / static_cast<float>(controls);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float d = static_cast<float>(i) / static_cast<float>(segments);
        ssize_t p;
        float lt;
        // The last sample needs its own case: with 4 controls the division would give p = 4, a
        // span past the last one, where p = 3 and lt = 1 give the end of the final span.
        if (d == 1.0f) {
            p = controls - 1;
            lt = 1.0f;
        } else {
            p = static_cast<ssize_t>(d / delta);
            lt = (d - delta * static_cast<float>(p)) / delta;
        }
        // The neighbours reach outside the list, for example index -1 when p is 0, so this relies
        // on getPointAt accepting such indices.
        vertices[i] = cardinalSplineInterpolate(config->getPointAt(p - 1), config->getPointAt(p),
                                                config->getPointAt(p + 1), config->getPointAt(p + 2), tension, lt);
    }
    dp::drawVertices(vertices, static_cast<size_t>(segments) + 1, GL_LINE_STRIP, dp::s_color, false);
    std::free(vertices);
}

void drawCatmullRom(PointArray* points, unsigned int segments)
{
    static bool reported = false;
    // Checked here as well as in drawCardinalSpline so that the log line names the function the
    // caller used.
    if (!dp::segmentsFit(segments, reported, "drawCatmullRom"))
        return;
    drawCardinalSpline(points, 0.5f, segments);
}

void drawColor4B(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    dp::s_color = Color4F(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void drawColor4F(float r, float g, float b, float a)
{
    dp::s_color = Color4F(r, g, b, a);
}

// The scale factor is applied when the size is set, so a later change of it has no effect until
// this is called again.
void setPointSize(float pointSize)
{
    dp::s_pointSize = pointSize * Director::getInstance()->getContentScaleFactor();
}

} // namespace DrawPrimitives

} // namespace veved2d
