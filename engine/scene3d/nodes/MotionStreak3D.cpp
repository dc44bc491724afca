/*
 * Draws a fading ribbon behind a moving head. The position setters only record the head; update
 * then fades and compacts the stored points and may append the head as a new one, and draw queues
 * a command whose callback sends the arrays to GL as one triangle strip. The arrays share one
 * index: point i owns entries 2i and 2i+1 of the vertices, texture coordinates and colours.
 * Initialisation sizes them from the fade time, and update does nothing until a position has been
 * set after it.
 */
#include "engine/scene3d/nodes/MotionStreak3D.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/drawing/MotionStreakFade.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace veved2d {

namespace {

// A new streak through one of the initialisers; null when it fails.
template <class Texture>
MotionStreak3D* makeStreak(float fade, float minSeg, float stroke, const Color3B& color, Texture texture)
{
    auto* streak = new MotionStreak3D();
    if (streak->initWithFade(fade, minSeg, stroke, color, texture)) {
        streak->autorelease();
        return streak;
    }
    // Not yet autoreleased, so the failed object is deleted directly.
    delete streak;
    return nullptr;
}

} // namespace

MotionStreak3D* MotionStreak3D::create(float fade, float minSeg, float stroke, const Color3B& color,
                                       const std::string& path)
{
    // The explicit template argument passes the path by reference; deduction would copy the
    // string.
    return makeStreak<const std::string&>(fade, minSeg, stroke, color, path);
}

MotionStreak3D* MotionStreak3D::create(float fade, float minSeg, float stroke, const Color3B& color,
                                       Texture2D* texture)
{
    return makeStreak(fade, minSeg, stroke, color, texture);
}

MotionStreak3D::MotionStreak3D()
{
    // The callback runs when the renderer reaches the command, after draw has returned, so it
    // reads the transform and flags that draw stored in members.
    _customCommand.func = [this]() { onDraw(_drawTransform, _drawFlags); };
}

MotionStreak3D::~MotionStreak3D()
{
    freeArrays();
    _texture.reset();
}

// Clearing the pointers and counts lets this run again, from a repeated initialisation or the
// destructor. With a capacity of 0, update returns at once.
void MotionStreak3D::freeArrays()
{
    std::free(_pointStates);
    std::free(_pointPositions);
    std::free(_vertices);
    std::free(_texCoords);
    std::free(_colors);
    _pointStates = nullptr;
    _pointPositions = nullptr;
    _vertices = nullptr;
    _texCoords = nullptr;
    _colors = nullptr;
    _maxPoints = 0;
    _pointCount = 0;
    _previousPointCount = 0;
}

bool MotionStreak3D::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                  const std::string& path)
{
    Texture2D* texture = _director->getTextureCache()->addImage(path);
    return initWithFade(fade, minSeg, stroke, color, texture);
}

bool MotionStreak3D::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                  Texture2D* texture)
{
    // The capacity is fade × 60 + 2 points: a fade that gives no such count
    // is refused.
    if (!std::isfinite(fade) || fade < 0.0f || static_cast<double>(fade) * 60.0 >= double(INT_MAX - 2)) {
        log("MotionStreak3D::initWithFade: the fade time %g is not a finite, non-negative number of seconds",
            static_cast<double>(fade));
        return false;
    }

    // The qualified call places the node itself; the override here would move the head and mark
    // the start as set. The node sits at the origin because the stored vertices already contain
    // the head position.
    Node::setPosition(Vec2::ZERO);
    setAnchorPoint(Vec2::ZERO);
    setIgnoreAnchorPointForPosition(true);
    _headPosition = Vec3(0.0f, 0.0f, 0.0f);
    _startingPositionInitialized = false;

    // A minimum of -1 asks for a fifth of the stroke: a stroke of 20 gives 4, kept squared as 16
    // so that the distance tests need no square root.
    if (minSeg == -1.0f)
        minSeg = stroke / 5.0f;
    _stroke = stroke;
    _minSegSquared = minSeg * minSeg;
    _fadeDelta = 1.0f / fade;

    freeArrays();
    // Room for one point per update at 60 updates a second, plus two: a fade of 0.5 gives 30 + 2 =
    // 32 points and 64 vertices.
    const auto capacity = static_cast<std::uint32_t>(static_cast<int>(fade * 60.0f) + 2);
    _pointStates = static_cast<float*>(std::malloc(sizeof(float) * capacity));
    _pointPositions = static_cast<Vec3*>(std::malloc(sizeof(Vec3) * capacity));
    _vertices = static_cast<Vec3*>(std::malloc(sizeof(Vec3) * capacity * 2));
    _texCoords = static_cast<Tex2F*>(std::malloc(sizeof(Tex2F) * capacity * 2));
    _colors = static_cast<Color4B*>(std::malloc(sizeof(Color4B) * capacity * 2));
    // Some of the blocks may have been allocated; freeing a null pointer does nothing, so one call
    // releases whichever exist.
    if (!_pointStates || !_pointPositions || !_vertices || !_texCoords || !_colors) {
        log("MotionStreak3D::initWithFade: no memory for %u points", capacity);
        freeArrays();
        return false;
    }
    _maxPoints = capacity;

    _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

void MotionStreak3D::reset()
{
    _pointCount = 0;
}

void MotionStreak3D::tintWithColor(const Color3B& color)
{
    setColor(color);
    // Alpha is left alone because it carries each point's fade.
    for (std::uint32_t i = 0; i < _pointCount * 2; ++i) {
        _colors[i].r = color.r;
        _colors[i].g = color.g;
        _colors[i].b = color.b;
    }
}

void MotionStreak3D::setTexture(Texture2D* texture)
{
    _texture = texture;
}

void MotionStreak3D::setPosition(float x, float y)
{
    _startingPositionInitialized = true;
    _headPosition.x = x;
    _headPosition.y = y;
}

void MotionStreak3D::setPosition(const Vec2& position)
{
    _startingPositionInitialized = true;
    // This overload puts the head's z back to 0, while the two-float one keeps it.
    _headPosition = Vec3(position.x, position.y, 0.0f);
}

void MotionStreak3D::setPosition3D(const Vec3& position)
{
    _startingPositionInitialized = true;
    _headPosition = position;
}

void MotionStreak3D::setPositionX(float x)
{
    _startingPositionInitialized = true;
    _headPosition.x = x;
}

void MotionStreak3D::setPositionY(float y)
{
    _startingPositionInitialized = true;
    _headPosition.y = y;
}

const Vec2& MotionStreak3D::getPosition() const
{
    // The result is a reference to a member that each call rewrites, so a caller comparing
    // positions over time needs its own copy.
    _headPosition2D.set(_headPosition.x, _headPosition.y);
    return _headPosition2D;
}

void MotionStreak3D::getPosition(float* x, float* y) const
{
    *x = _headPosition.x;
    *y = _headPosition.y;
}

Vec3 MotionStreak3D::getPosition3D() const
{
    return Vec3(_headPosition.x, _headPosition.y, getPositionZ());
}

void MotionStreak3D::update(float delta)
{
    if (!_startingPositionInitialized || _maxPoints == 0)
        return;

    // The first callback moves a kept point to a lower slot, the second writes its faded alpha to
    // both edge vertices. Texture coordinates are not moved, as they depend only on the slot and
    // the point count.
    _pointCount = motionstreak::fadeAndCompact(
        _pointStates, _pointCount, delta, _fadeDelta,
        [this](std::uint32_t to, std::uint32_t from) {
            _pointPositions[to] = _pointPositions[from];
            _vertices[to * 2] = _vertices[from * 2];
            _vertices[to * 2 + 1] = _vertices[from * 2 + 1];
            // Alpha is left out here because the second callback sets it.
            for (std::uint32_t side = 0; side < 2; ++side) {
                _colors[to * 2 + side].r = _colors[from * 2 + side].r;
                _colors[to * 2 + side].g = _colors[from * 2 + side].g;
                _colors[to * 2 + side].b = _colors[from * 2 + side].b;
            }
        },
        [this](std::uint32_t to, std::uint8_t alpha) {
            _colors[to * 2].a = alpha;
            _colors[to * 2 + 1].a = alpha;
        });

    // At full capacity no point is added until fading frees a slot.
    if (_pointCount < _maxPoints) {
        bool append = true;
        if (_pointCount > 0) {
            // With a squared minimum of 16, the head must be at least 4 from the last point and,
            // as 16 × 2 = 32, about 5.66 from the one before it. The second test also rejects a
            // head that doubles back. The first point skips both.
            const bool nearLast = _pointPositions[_pointCount - 1].distanceSquared(_headPosition) < _minSegSquared;
            const bool nearPrevious =
                _pointCount > 1
                && _pointPositions[_pointCount - 2].distanceSquared(_headPosition) < _minSegSquared * 2.0f;
            append = !nearLast && !nearPrevious;
        }
        if (append) {
            const std::uint32_t at = _pointCount;
            _pointPositions[at] = _headPosition;
            _pointStates[at] = 1.0f;
            const Color4B color(getDisplayedColor(), 255);
            _colors[at * 2] = color;
            _colors[at * 2 + 1] = color;
            // The edges lie half a stroke to each side along the sweep axis: with a unit axis, a
            // stroke of 20 puts them 10 away. They are fixed here, so a later change of the axis
            // affects new points only.
            const Vec3 half = _sweepAxis * (_stroke * 0.5f);
            _vertices[at * 2] = _headPosition + half;
            _vertices[at * 2 + 1] = _headPosition - half;
            ++_pointCount;
        }
    }

    // The coordinates follow from the count alone, so an unchanged count leaves them valid.
    if (_pointCount == 0 || _pointCount == _previousPointCount)
        return;
    // Four points get 0, 0.25, 0.5 and 0.75 along the streak; the value 1 is not reached.
    const float step = 1.0f / static_cast<float>(_pointCount);
    for (std::uint32_t i = 0; i < _pointCount; ++i) {
        _texCoords[i * 2] = Tex2F{0.0f, static_cast<float>(i) * step};
        _texCoords[i * 2 + 1] = Tex2F{1.0f, static_cast<float>(i) * step};
    }
    _previousPointCount = _pointCount;
}

void MotionStreak3D::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    // A single point has two vertices, too few for a triangle.
    if (_pointCount <= 1)
        return;
    _drawTransform = transform;
    _drawFlags = flags;
    _customCommand.init(_globalZOrder, transform, flags);
    _customCommand.set3D(true);
    _customCommand.setTransparent(false);
    renderer->addCommand(&_customCommand);
}

void MotionStreak3D::onDraw(const Mat4& transform, std::uint32_t)
{
    GLProgram* program = getGLProgram();
    // The count is tested again because a reset can come between queuing and drawing.
    if (!program || _pointCount <= 1)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);

    GLStateCache::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_COLOR)
                                      | (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);
    GLStateCache::bindTexture2D(_texture ? _texture->getName() : 0);

    // Culling is off so that the ribbon shows from both sides.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // Repeats the two direct GL changes in the shared default state, so that its record agrees
    // with GL.
    if (auto* defaults = RenderState::StateBlock::_defaultState) {
        defaults->setCullFace(false);
        defaults->setDepthTest(true);
    }

    // Client arrays: no vertex array object and no buffer may be bound.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // With no buffer bound, GL takes these pointers as client memory and reads it during the draw
    // call.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoords);
    // Normalised: bytes 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _colors);
    const auto vertexCount = static_cast<GLsizei>(_pointCount * 2);
    // Each point after the first adds two triangles: 4 points give 8 vertices and 6 triangles.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);

    Renderer* renderer = _director->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(vertexCount);
}

} // namespace veved2d
