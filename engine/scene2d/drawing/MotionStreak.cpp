/*
 * Draws a fading ribbon behind a moving position. Setters only record the position; update ages
 * the stored points, adds the current position when it is far enough from the latest ones, and
 * widens the points into a triangle strip. draw then queues a command that runs onDraw later. The
 * five arrays share one index: point i owns vertices and texture coordinates 2i and 2i + 1 and
 * colour bytes 8i to 8i + 7, with new points added at the end. Nothing is recorded until
 * initWithFade has succeeded and a position has been set.
 */
#include "engine/scene2d/drawing/MotionStreak.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/drawing/MotionStreakFade.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace veved2d {

namespace motionstreak_detail {

// Above this the five buffers (at most 16 bytes per point) could not be
// addressed.
constexpr double kMaxPoints = 16777216.0;

// (x, y) normalised; (0, 0) stays (0, 0).
Vec2 unitOrZero(const Vec2& v)
{
    const float length = v.length();
    return length > 0.0f ? v / length : Vec2();
}

// A quarter turn that keeps the length: (1, 0) becomes (0, 1).
Vec2 perpendicular(const Vec2& v)
{
    return Vec2(-v.y, v.x);
}

// Where the line c-d crosses the line a-b, as a fraction s along a-b;
// false when either line has no length or they are parallel.
bool crossingAlong(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, float* s)
{
    if (a == b || c == d)
        return false;
    // Moves a to the origin and turns the plane so that b lies on the positive x axis; the
    // crossing is then where c-d meets y = 0. For a (0, 0), b (2, 0), c (1, -1) and d (1, 1) that
    // is x = 1, so s = 0.5. Only s is reported, so the crossing may lie beyond the ends of c-d.
    const Vec2 ab = b - a;
    const float distance = ab.length();
    const float cosine = ab.x / distance;
    const float sine = ab.y / distance;
    const Vec2 cr = c - a, dr = d - a;
    const Vec2 c1(cr.x * cosine + cr.y * sine, cr.y * cosine - cr.x * sine);
    const Vec2 d1(dr.x * cosine + dr.y * sine, dr.y * cosine - dr.x * sine);
    if (d1.y == c1.y)
        return false;
    *s = (d1.x + (c1.x - d1.x) * d1.y / (d1.y - c1.y)) / distance;
    return std::isfinite(*s);
}

// The strip's two vertices for points offset .. offset + number - 1, then
// the joins from the point before them untwisted.
void buildPolygon(const Vec2* points, float stroke, Vec2* vertices, unsigned int offset, unsigned int number)
{
    const unsigned int n = offset + number;
    // A single point has no neighbour to take a direction from.
    if (n <= 1)
        return;
    const float half = stroke * 0.5f;
    for (unsigned int i = offset; i < n; ++i) {
        const Vec2& p = points[i];
        Vec2 direction;
        if (i == 0) {
            direction = perpendicular(unitOrZero(p - points[1]));
        } else if (i == n - 1) {
            direction = perpendicular(unitOrZero(points[n - 2] - p));
        } else {
            const Vec2 a = unitOrZero(points[i + 1] - p);
            const Vec2 b = unitOrZero(points[i - 1] - p);
            if (a.isZero() || b.isZero()) {
                direction = Vec2(); // a repeated point: no width there
            } else {
                // Angle between the directions to the next and the previous point: near pi on a
                // straight run, small at a hairpin. Rounding can push the dot product slightly
                // past 1 or -1, where acos would return NaN, hence the clamp.
                const float angle = std::acos(std::min(1.0f, std::max(-1.0f, Vec2::dot(a, b))));
                // The limits are about 70 and 170 degrees. At a sharp turn the width runs across
                // the bisector, and at a medium one along it. On a nearly straight run a + b
                // almost vanishes, so the width is taken across the line from the previous to the
                // next point. For (0, 0), (10, 0), (20, 0) and stroke 4 the middle vertices are
                // (10, 2) and (10, -2).
                if (angle < 1.2217305f)
                    direction = perpendicular(unitOrZero((a + b) * 0.5f));
                else if (angle < 2.9670596f)
                    direction = unitOrZero((a + b) * 0.5f);
                else
                    direction = perpendicular(unitOrZero(points[i + 1] - points[i - 1]));
            }
        }
        const Vec2 v = direction * half;
        vertices[2 * i] = p + v;
        vertices[2 * i + 1] = p - v;
    }
    // The directions above may flip sides from one point to the next, which would twist the strip.
    // When two pairs match, the diagonals between them cross inside, with s from 0 to 1; otherwise
    // the later pair is swapped. The loop must run upwards, since each join compares against a
    // pair already settled. Starting at offset - 1 ties new points to the existing strip without
    // altering it.
    for (unsigned int i = offset == 0 ? 0 : offset - 1; i + 1 < n; ++i) {
        float s = 0.0f;
        const bool crosses = crossingAlong(vertices[2 * i], vertices[2 * i + 3], vertices[2 * i + 1],
                                           vertices[2 * i + 2], &s);
        if (!crosses || s < 0.0f || s > 1.0f)
            std::swap(vertices[2 * i + 2], vertices[2 * i + 3]);
    }
}

} // namespace motionstreak_detail

namespace ms = motionstreak_detail;

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& path)
{
    auto* streak = new MotionStreak();
    if (streak->initWithFade(fade, minSeg, stroke, color, path)) {
        streak->autorelease();
        return streak;
    }
    delete streak;
    return nullptr;
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   Texture2D* texture)
{
    auto* streak = new MotionStreak();
    if (streak->initWithFade(fade, minSeg, stroke, color, texture)) {
        streak->autorelease();
        return streak;
    }
    delete streak;
    return nullptr;
}

MotionStreak::MotionStreak()
{
    // The callback reads the members when the command runs, so it uses what the latest draw call
    // stored.
    _customCommand.func = [this]() { onDraw(_drawTransform, _drawFlags); };
}

MotionStreak::~MotionStreak()
{
    freeBuffers();
    _texture.reset();
}

// Nulls the pointers and zeroes the counts, so it can be called repeatedly or after a partial
// allocation, and update and draw then do nothing.
void MotionStreak::freeBuffers()
{
    std::free(_pointState);
    std::free(_pointVertexes);
    std::free(_vertices);
    std::free(_colorPointer);
    std::free(_texCoords);
    _pointState = nullptr;
    _pointVertexes = nullptr;
    _vertices = nullptr;
    _colorPointer = nullptr;
    _texCoords = nullptr;
    _maxPoints = 0;
    _nuPoints = 0;
    _previousNuPoints = 0;
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& path)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
    return initWithFade(fade, minSeg, stroke, color, texture);
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture)
{
    const float interval = Director::getInstance()->getAnimationInterval();
    // Written as a negation so that a NaN interval is refused too.
    if (!std::isfinite(fade) || fade < 0.0f || !(interval > 0.0f)) {
        log("MotionStreak::initWithFade: the fade (%g s) must be 0 or more and the animation interval (%g s) "
            "above 0",
            static_cast<double>(fade), static_cast<double>(interval));
        return false;
    }
    const float framesPerSecond = 1.0f / interval;
    const double points = static_cast<double>(fade) * static_cast<double>(framesPerSecond);
    // Must come before the cast to a 32-bit integer below, which is undefined for values out of
    // range.
    if (!(points < ms::kMaxPoints)) {
        log("MotionStreak::initWithFade: a fade of %g s needs too many points", static_cast<double>(fade));
        return false;
    }

    // Calls the base version on purpose: the override would mark the start position as given and
    // let update begin recording. The node itself stays at the origin while _positionR moves, so
    // stored points do not shift along with it.
    Node::setPosition(0.0f, 0.0f);
    setAnchorPoint(Vec2(0.0f, 0.0f));
    setIgnoreAnchorPointForPosition(true);
    _startingPositionInitialized = false;
    _positionR = Vec2(0.0f, 0.0f);
    _fastMode = true;
    // -1 asks for a fifth of the stroke. The value is then squared because update compares it with
    // squared distances: stroke 10 gives 2, stored as 4.
    _minSeg = minSeg == -1.0f ? stroke / 5.0f : minSeg;
    _minSeg *= _minSeg;
    _stroke = stroke;
    _fadeDelta = 1.0f / fade;

    // Drops the arrays of an earlier init, so calling this again does not leak.
    freeBuffers();
    // One point per frame of the fade, plus two. A fade of 2 s at an interval of 0.25 s gives 8 +
    // 2 = 10 points.
    const std::uint32_t maxPoints = static_cast<std::uint32_t>(points) + 2;
    _pointState = static_cast<float*>(std::malloc(sizeof(float) * maxPoints));
    _pointVertexes = static_cast<Vec2*>(std::malloc(sizeof(Vec2) * maxPoints));
    _vertices = static_cast<Vec2*>(std::malloc(sizeof(Vec2) * 2 * maxPoints));
    _texCoords = static_cast<Tex2F*>(std::malloc(sizeof(Tex2F) * 2 * maxPoints));
    _colorPointer = static_cast<std::uint8_t*>(std::malloc(sizeof(std::uint8_t) * 8 * maxPoints));
    if (!_pointState || !_pointVertexes || !_vertices || !_texCoords || !_colorPointer) {
        freeBuffers();
        log("MotionStreak::initWithFade: no memory for %u points", maxPoints);
        return false;
    }
    // Set only when all five arrays exist, as update takes a nonzero value to mean that they can
    // be written.
    _maxPoints = maxPoints;

    _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

void MotionStreak::setTexture(Texture2D* texture)
{
    _texture = texture;
}

// Recolours the points already laid down and leaves their alpha bytes alone, so the fade carries
// on. setColor by itself would reach only points added later.
void MotionStreak::tintWithColor(const Color3B& colors)
{
    setColor(colors);
    for (std::uint32_t i = 0; i < _nuPoints * 2; ++i) {
        _colorPointer[i * 4] = colors.r;
        _colorPointer[i * 4 + 1] = colors.g;
        _colorPointer[i * 4 + 2] = colors.b;
    }
}

// Empties the trail but keeps the buffers and the position, so the next update starts again from
// the current position.
void MotionStreak::reset()
{
    _nuPoints = 0;
}

// Only records the target. Several calls between two updates leave one candidate point, the last
// one.
void MotionStreak::setPosition(float x, float y)
{
    _startingPositionInitialized = true;
    _positionR = Vec2(x, y);
}

void MotionStreak::setPosition(const Vec2& position)
{
    setPosition(position.x, position.y);
}

void MotionStreak::getPosition(float* x, float* y) const
{
    if (x)
        *x = _positionR.x;
    if (y)
        *y = _positionR.y;
}

void MotionStreak::setPositionX(float x)
{
    _startingPositionInitialized = true;
    _positionR.x = x;
}

void MotionStreak::setPositionY(float y)
{
    _startingPositionInitialized = true;
    _positionR.y = y;
}

Vec3 MotionStreak::getPosition3D() const
{
    return Vec3(_positionR.x, _positionR.y, getPositionZ());
}

void MotionStreak::update(float delta)
{
    if (!_startingPositionInitialized || _maxPoints == 0)
        return;

    // The first callback moves a surviving point to a lower slot and the second writes its faded
    // alpha. The move skips bytes 3 and 7 of each point because the second callback sets them.
    // Point 2, for instance, has its alpha in bytes 19 and 23.
    _nuPoints = motionstreak::fadeAndCompact(
        _pointState, _nuPoints, delta, _fadeDelta,
        [this](std::uint32_t to, std::uint32_t from) {
            _pointVertexes[to] = _pointVertexes[from];
            _vertices[to * 2] = _vertices[from * 2];
            _vertices[to * 2 + 1] = _vertices[from * 2 + 1];
            for (std::uint32_t c = 0; c < 3; ++c) {
                _colorPointer[to * 8 + c] = _colorPointer[from * 8 + c];
                _colorPointer[to * 8 + 4 + c] = _colorPointer[from * 8 + 4 + c];
            }
        },
        [this](std::uint32_t to, std::uint8_t alpha) {
            _colorPointer[to * 8 + 3] = alpha;
            _colorPointer[to * 8 + 7] = alpha;
        });

    // When the buffers are full no point is added until older ones have faded out.
    bool append = _nuPoints < _maxPoints;
    if (append && _nuPoints > 0) {
        // Skips positions too close to the last point, and those within about 1.41 times that
        // distance of the one before, as when the movement doubles back. With _minSeg at 4 the
        // distances are 2 and about 2.83.
        const bool nearLast = (_pointVertexes[_nuPoints - 1] - _positionR).lengthSquared() < _minSeg;
        const bool nearBefore =
            _nuPoints > 1 && (_pointVertexes[_nuPoints - 2] - _positionR).lengthSquared() < _minSeg * 2.0f;
        append = !nearLast && !nearBefore;
    }
    if (append) {
        _pointVertexes[_nuPoints] = _positionR;
        _pointState[_nuPoints] = 1.0f;
        const Color3B& color = getDisplayedColor();
        std::uint8_t* rgba = _colorPointer + _nuPoints * 8;
        for (int v = 0; v < 2; ++v) {
            rgba[v * 4] = color.r;
            rgba[v * 4 + 1] = color.g;
            rgba[v * 4 + 2] = color.b;
            rgba[v * 4 + 3] = 255;
        }
        // Fast mode computes vertices for the new point only and keeps the earlier ones. The first
        // point gets none when it is added, so the second builds both. No vertices are missing
        // when drawing, as draw needs at least two points.
        if (_fastMode && _nuPoints > 0) {
            if (_nuPoints > 1)
                ms::buildPolygon(_pointVertexes, _stroke, _vertices, _nuPoints, 1);
            else
                ms::buildPolygon(_pointVertexes, _stroke, _vertices, 0, 2);
        }
        ++_nuPoints;
    }
    // Outside fast mode the whole strip is rebuilt on each update, so inner points are also shaped
    // by the neighbour that follows them.
    if (!_fastMode)
        ms::buildPolygon(_pointVertexes, _stroke, _vertices, 0, _nuPoints);

    // The coordinates depend only on the number of points, so they are rewritten only when it
    // changes. Four points get v = 0, 0.25, 0.5 and 0.75, with u running from 0 to 1 across the
    // width.
    if (_nuPoints != 0 && _nuPoints != _previousNuPoints) {
        const float step = 1.0f / static_cast<float>(_nuPoints);
        for (std::uint32_t i = 0; i < _nuPoints; ++i) {
            _texCoords[i * 2] = Tex2F{0.0f, step * static_cast<float>(i)};
            _texCoords[i * 2 + 1] = Tex2F{1.0f, step * static_cast<float>(i)};
        }
        _previousNuPoints = _nuPoints;
    }
}

void MotionStreak::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (_nuPoints <= 1)
        return;
    // Kept in members because the command runs after this call has returned.
    _drawTransform = transform;
    _drawFlags = flags;
    _customCommand.init(_globalZOrder, transform, flags);
    renderer->addCommand(&_customCommand);
}

void MotionStreak::onDraw(const Mat4& transform, std::uint32_t)
{
    GLProgram* program = getGLProgram();
    // Checked again because the trail can be reset between queuing the command and running it.
    if (!program || _nuPoints <= 1)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);

    GLStateCache::enableVertexAttribs(7u);
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);
    if (_texture)
        GLStateCache::bindTextureWithAlpha(_texture.get());
    else
        GLStateCache::bindTexture2D(0);

    // With no buffer bound, GL takes the pointers below as client memory addresses rather than
    // offsets into a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, _vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoords);
    // GL_TRUE scales the bytes to 0 to 1, so an alpha of 255 arrives as 1.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _colorPointer);
    // Two vertices per point: 5 points send 10 vertices and form 8 triangles.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(_nuPoints * 2));

    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(static_cast<ssize_t>(_nuPoints) * 2);
}

} // namespace veved2d
