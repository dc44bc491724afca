/*
 * Works out, tick by tick, where the vertices of a Grid3D stand. An update() asks targetGrid() for
 * the grid, does nothing without one, then displaces copies of the base vertices and writes them
 * back with setVertex(), so offsets do not pile up from tick to tick. Most effects leave the walk
 * over the grid to eachVertex(); the flips and Liquid address their vertices themselves. Lens3D
 * writes only while its _dirty flag is set, and so relies on the grid keeping what it was given.
 * The creators hand a new object and its initialiser to initAutoreleased(), and clone() does the
 * same from the stored parameters, not from the progress of a running action.
 */
#include "engine/scene2d/grid/VertexGridEffects.h"

#include "engine/scene2d/grid/NodeGrid.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

namespace {

constexpr float kVertexPi = 3.1415927f;

// A single-precision argument evaluated in double precision.
float sinOf(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

float cosOf(float angle)
{
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

// Calls change(x, y, vertex) for every vertex position of the grid, x
// outer, with the base vertex, and writes the result.
template <class Change>
void eachVertex(Grid3D* grid, Change change)
{
    // The size counts cells, and n cells have n + 1 vertices along a side, hence the inclusive
    // bounds: 15 x 10 cells make 16 x 11 = 176 calls.
    const int columns = static_cast<int>(grid->getGridSize().width);
    const int rows = static_cast<int>(grid->getGridSize().height);
    for (int x = 0; x <= columns; ++x) {
        for (int y = 0; y <= rows; ++y) {
            const Vec2 position(static_cast<float>(x), static_cast<float>(y));
            Vec3 v = grid->getBaseVertex(position);
            // change edits v in place; a coordinate it leaves alone keeps its base value.
            change(x, y, v);
            grid->setVertex(position, v);
        }
    }
}

} // namespace

// Waves3D

Waves3D* Waves3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    return initAutoreleased(new Waves3D(),
                            [&](Waves3D* a) { return a->initWithDuration(duration, gridSize, waves, amplitude); });
}

bool Waves3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    _waves = waves;
    return true;
}

void Waves3D::update(float time)
{
    Grid3D* grid = targetGrid();
    if (!grid)
        return;
    // As time runs from 0 to 1 the phase passes through one full sine period per wave: 4 waves at
    // time 0.25 give 2 pi, the first period completed. A whole number of waves therefore ends on
    // the phase it began with.
    const float phase = time * kVertexPi * static_cast<float>(_waves) * 2.0f;
    eachVertex(grid, [&](int, int, Vec3& v) {
        // Vertices with equal x + y rise together. The factor 0.01 spreads one period over about
        // 628 units of x + y.
        v.z += sinOf(phase + (v.x + v.y) * 0.01f) * _amplitude * _amplitudeRate;
    });
}

Waves3D* Waves3D::clone() const
{
    return create(_duration, _gridSize, _waves, _amplitude);
}

// FlipX3D, FlipY3D

FlipX3D* FlipX3D::create(float duration)
{
    return initAutoreleased(new FlipX3D(), [&](FlipX3D* a) { return a->initWithDuration(duration); });
}

bool FlipX3D::initWithDuration(float duration)
{
    return initWithSize(Size(1, 1), duration);
}

bool FlipX3D::initWithSize(const Size& gridSize, float duration)
{
    // update() moves just the corners (0, 0) to (1, 1); a larger grid would keep vertices it never
    // touches. clone() passes through this check as well.
    if (gridSize.width != 1 || gridSize.height != 1)
        return false;
    // Qualified, because the one-argument initWithDuration of this class hides the inherited one.
    return GridAction::initWithDuration(duration, gridSize);
}

void FlipX3D::update(float time)
{
    Grid3D* grid = targetGrid();
    if (!grid)
        return;
    // Over the run the angle goes from 0 to pi. Its sine, the depth, peaks halfway; the cosine of
    // half the angle falls steadily from 1 to about 0 and drives the sideways movement.
    const float angle = kVertexPi * time;
    const float mz = sinOf(angle);
    const float mx = cosOf(angle / 2.0f);

    const Vec3 hi = grid->getBaseVertex(Vec2(1, 1));
    const Vec3 lo = grid->getBaseVertex(Vec2(0, 0));
    Vec2 a(0, 0), b(0, 1), c(1, 0), d(1, 1);
    float x = hi.x;
    // The base vertices may run in either direction. After this choice a and b name the edge with
    // the smaller base x, c and d the other edge, and x holds the larger coordinate, so the code
    // below needs no further cases.
    if (!(hi.x > lo.x)) {
        a = Vec2(1, 0);
        b = Vec2(1, 1);
        c = Vec2(0, 0);
        d = Vec2(0, 1);
        x = lo.x;
    }
    // For x = 480 at time 0.5, mx is about 0.707 and mz is 1: dx = 480 - 339.4 = 140.6 and dz =
    // 480 * 0.25 = 120. Near time 1 dx approaches 480, which puts the edges in each other's place.
    const float dx = x - x * mx;
    const float dz = std::fabs(std::floor(x * mz * 0.25f));

    // The edges travel in opposite directions: this one is set to dx and comes forward by dz, the
    // next one loses dx and goes back by the same dz.
    for (const Vec2& p : {a, b}) {
        Vec3 v = grid->getBaseVertex(p);
        v.x = dx;
        v.z += dz;
        grid->setVertex(p, v);
    }
    for (const Vec2& p : {c, d}) {
        Vec3 v = grid->getBaseVertex(p);
        v.x -= dx;
        v.z -= dz;
        grid->setVertex(p, v);
    }
}

FlipX3D* FlipX3D::clone() const
{
    return initAutoreleased(new FlipX3D(), [&](FlipX3D* a) { return a->initWithSize(_gridSize, _duration); });
}

FlipY3D* FlipY3D::create(float duration)
{
    return initAutoreleased(new FlipY3D(), [&](FlipY3D* a) { return a->initWithDuration(duration); });
}

void FlipY3D::update(float time)
{
    Grid3D* grid = targetGrid();
    if (!grid)
        return;
    const float angle = kVertexPi * time;
    const float mz = sinOf(angle);
    const float my = cosOf(angle / 2.0f);

    const Vec3 hi = grid->getBaseVertex(Vec2(1, 1));
    const Vec3 lo = grid->getBaseVertex(Vec2(0, 0));
    Vec2 a(0, 0), b(0, 1), c(1, 0), d(1, 1);
    float y = hi.y;
    // Same choice as in FlipX3D, but for y and with the corners paired differently: a and c form
    // the edge with the smaller base y, b and d the one with the larger.
    if (!(hi.y > lo.y)) {
        a = Vec2(0, 1);
        b = Vec2(0, 0);
        c = Vec2(1, 1);
        d = Vec2(1, 0);
        y = lo.y;
    }
    // For y = 320 at time 0.5: dy = 320 - 226.3 = 93.7 and dz = 80.
    const float dy = y - y * my;
    const float dz = std::fabs(std::floor(y * mz * 0.25f));

    auto moveTo = [&](const Vec2& p) {
        Vec3 v = grid->getBaseVertex(p);
        v.y = dy;
        v.z += dz;
        grid->setVertex(p, v);
    };
    auto moveBack = [&](const Vec2& p) {
        Vec3 v = grid->getBaseVertex(p);
        v.y -= dy;
        v.z -= dz;
        grid->setVertex(p, v);
    };
    moveTo(a);
    moveBack(b);
    moveTo(c);
    moveBack(d);
}

FlipY3D* FlipY3D::clone() const
{
    return initAutoreleased(new FlipY3D(), [&](FlipY3D* a) { return a->initWithSize(_gridSize, _duration); });
}

// Lens3D

Lens3D* Lens3D::create(float duration, const Size& gridSize, const Vec2& position, float radius)
{
    return initAutoreleased(new Lens3D(),
                            [&](Lens3D* a) { return a->initWithDuration(duration, gridSize, position, radius); });
}

bool Lens3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _position = position;
    _radius = radius;
    // Every initialisation resets strength and direction, so setLensEffect() and setConcave() have
    // to be called after it.
    _lensEffect = 0.7f;
    _concave = false;
    _dirty = true;
    return true;
}

void Lens3D::setPosition(const Vec2& position)
{
    if (!position.equals(_position)) {
        _position = position;
        // Just marks the lens; the next update() does the work, so several moves between two ticks
        // cost one pass over the grid.
        _dirty = true;
    }
}

void Lens3D::startWithTarget(Node* target)
{
    GridAction::startWithTarget(target);
    // The start may have installed a flat grid: the lens is drawn again.
    _dirty = true;
}

void Lens3D::update(float)
{
    if (!_dirty)
        return;
    // Without a grid the flag stays set, and the next tick tries again.
    Grid3D* grid = targetGrid();
    if (!grid)
        return;
    eachVertex(grid, [&](int, int, Vec3& v) {
        Vec2 vect = _position - Vec2(v.x, v.y);
        const float r = vect.length();
        // With a radius of 0 no vertex gets past this test, so the division below never sees a
        // zero radius.
        if (r < _radius) {
            // 1 at the lens position, falling towards 0 at the rim. A zero would make the
            // logarithm minus infinity, hence the small substitute.
            float preLog = (_radius - r) / _radius;
            if (preLog == 0.0f)
                preLog = 0.001f;
            // Logarithm and exponential together raise preLog to the power _lensEffect. Radius
            // 100, distance 50 and effect 0.7 give 0.5^0.7 = 0.616, a newRadius of 61.6 and a z
            // offset of 61.6 * 0.7 = 43.1.
            const float l = std::log(preLog) * _lensEffect;
            const float newRadius = std::exp(l) * _radius;
            // A vertex exactly at the position has no direction to normalise and keeps its base z.
            if (vect.length() > 0) {
                vect.normalize();
                const Vec2 newVect = vect * newRadius;
                v.z += (_concave ? -1.0f : 1.0f) * newVect.length() * _lensEffect;
            }
        }
    });
    _dirty = false;
}

Lens3D* Lens3D::clone() const
{
    return create(_duration, _gridSize, _position, _radius);
}

// Ripple3D

Ripple3D* Ripple3D::create(float duration, const Size& gridSize, const Vec2& position, float radius,
                           unsigned int waves, float amplitude)
{
    return initAutoreleased(new Ripple3D(), [&](Ripple3D* a) {
        return a->initWithDuration(duration, gridSize, position, radius, waves, amplitude);
    });
}

bool Ripple3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                                unsigned int waves, float amplitude)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    _position = position;
    _radius = radius;
    _waves = waves;
    return true;
}

void Ripple3D::update(float time)
{
    Grid3D* grid = targetGrid();
    if (!grid)
        return;
    const float phase = time * kVertexPi * static_cast<float>(_waves) * 2.0f;
    eachVertex(grid, [&](int, int, Vec3& v) {
        const float r = (_position - Vec2(v.x, v.y)).length();
        if (r < _radius) {
            // d is the depth inside the rim, and its squared share of the radius fades the ripple:
            // radius 200 and distance 50 give d = 150 and rate 0.75 * 0.75 = 0.5625. As the phase
            // grows, a crest moves to smaller d, that is, outwards.
            const float d = _radius - r;
            const float rate = (d / _radius) * (d / _radius);
            v.z += sinOf(phase + d * 0.1f) * _amplitude * _amplitudeRate * rate;
        }
    });
}

Ripple3D* Ripple3D::clone() const
{
    return create(_duration, _gridSize, _position, _radius, _waves, _amplitude);
}

// Shaky3D

Shaky3D* Shaky3D::create(float duration, const Size& gridSize, int range, bool shakeZ)
{
    return initAutoreleased(new Shaky3D(),
                            [&](Shaky3D* a) { return a->initWithDuration(duration, gridSize, range, shakeZ); });
}

void Shaky3D::update(float)
{
    Grid3D* grid = targetGrid();
    if (!grid)
        return;
    eachVertex(grid, [&](int, int, Vec3& v) {
        // Each coordinate gets its own draw, so the axes shake independently; without _shakeZ one
        // draw fewer is made per vertex.
        v.x += nextOffset();
        v.y += nextOffset();
        if (_shakeZ)
            v.z += nextOffset();
    });
}

Shaky3D* Shaky3D::clone() const
{
    return create(_duration, _gridSize, _randrange, _shakeZ);
}

// Liquid

Liquid* Liquid::create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    return initAutoreleased(new Liquid(),
                            [&](Liquid* a) { return a->initWithDuration(duration, gridSize, waves, amplitude); });
}

bool Liquid::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    _waves = waves;
    return true;
}

void Liquid::update(float time)
{
    Grid3D* grid = targetGrid();
    if (!grid)
        return;
    const float phase = time * kVertexPi * static_cast<float>(_waves) * 2.0f;
    const int columns = static_cast<int>(grid->getGridSize().width);
    const int rows = static_cast<int>(grid->getGridSize().height);
    // Starting at 1 and stopping before the last index leaves out the border. A 4 x 3 grid moves 3
    // x 2 = 6 vertices; a grid one cell wide or high has no interior and nothing moves.
    for (int x = 1; x < columns; ++x) {
        for (int y = 1; y < rows; ++y) {
            const Vec2 position(static_cast<float>(x), static_cast<float>(y));
            const Vec3 base = grid->getBaseVertex(position);
            Vec3 v = base;
            v.x += sinOf(phase + base.x * 0.01f) * _amplitude * _amplitudeRate;
            v.y += sinOf(phase + base.y * 0.01f) * _amplitude * _amplitudeRate;
            grid->setVertex(position, v);
        }
    }
}

Liquid* Liquid::clone() const
{
    return create(_duration, _gridSize, _waves, _amplitude);
}

// Waves

Waves* Waves::create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                     bool vertical)
{
    return initAutoreleased(new Waves(), [&](Waves* a) {
        return a->initWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical);
    });
}

bool Waves::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude,
                             bool horizontal, bool vertical)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    _waves = waves;
    _horizontal = horizontal;
    _vertical = vertical;
    return true;
}

void Waves::update(float time)
{
    Grid3D* grid = targetGrid();
    if (!grid)
        return;
    const float phase = time * kVertexPi * static_cast<float>(_waves) * 2.0f;
    eachVertex(grid, [&](int, int, Vec3& v) {
        if (_vertical)
            v.x += sinOf(phase + v.y * 0.01f) * _amplitude * _amplitudeRate;
        // With both flags set, v.x already carries the offset from the step above, so swapping the
        // two steps would change the picture.
        if (_horizontal)
            v.y += sinOf(phase + v.x * 0.01f) * _amplitude * _amplitudeRate;
    });
}

Waves* Waves::clone() const
{
    return create(_duration, _gridSize, _waves, _amplitude, _horizontal, _vertical);
}

// Twirl

Twirl* Twirl::create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                     float amplitude)
{
    return initAutoreleased(new Twirl(), [&](Twirl* a) {
        return a->initWithDuration(duration, gridSize, position, twirls, amplitude);
    });
}

bool Twirl::initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                             float amplitude)
{
    if (!initWithAmplitude(duration, gridSize, amplitude))
        return false;
    _position = position;
    _twirls = twirls;
    return true;
}

void Twirl::update(float time)
{
    Grid3D* grid = targetGrid();
    if (!grid)
        return;
    const float halfWidth = _gridSize.width * 0.5f;
    const float halfHeight = _gridSize.height * 0.5f;
    // cos(pi/2 + t) equals -sin(t), so the twist starts from about zero without a jump and then
    // swings to both sides, one full swing per twirl.
    const float turn = cosOf(kVertexPi / 2.0f + time * kVertexPi * static_cast<float>(_twirls) * 2.0f);
    eachVertex(grid, [&](int x, int y, Vec3& v) {
        // This distance is measured in cells from the middle of the grid, whereas the rotation
        // centre _position is in vertex coordinates. The corner of a 12 x 12 grid has r = 8.49;
        // with amplitude, rate and turn at 1 it is rotated by 0.849 radians.
        const float r = Vec2(static_cast<float>(x) - halfWidth, static_cast<float>(y) - halfHeight).length();
        const float a = turn * r * _amplitude * 0.1f * _amplitudeRate;
        // Both offsets are taken before v is written, since the new y still needs the old x.
        const float dx = v.x - _position.x;
        const float dy = v.y - _position.y;
        const float cosA = cosOf(a);
        const float sinA = sinOf(a);
        v.x = _position.x + dx * cosA + dy * sinA;
        v.y = _position.y + dy * cosA - dx * sinA;
    });
}

Twirl* Twirl::clone() const
{
    return create(_duration, _gridSize, _position, _twirls, _amplitude);
}

// PageTurn3D

PageTurn3D* PageTurn3D::create(float duration, const Size& gridSize)
{
    return initAutoreleased(new PageTurn3D(),
                            [&](PageTurn3D* a) { return a->initWithDuration(duration, gridSize); });
}

GridBase* PageTurn3D::getGrid()
{
    // Before a target is set the grid gets an empty rectangle. The depth test lets z decide which
    // part of the bent page is in front where it overlaps itself.
    Grid3D* grid = Grid3D::create(_gridSize, _gridNodeTarget ? _gridNodeTarget->getGridRect() : Rect::ZERO);
    if (grid)
        grid->setNeedDepthTestForBlit(true);
    return grid;
}

void PageTurn3D::update(float time)
{
    Grid3D* grid = targetGrid();
    if (!grid)
        return;
    // The cone's apex waits at y = -100 for the first quarter of the run, then sinks with growing
    // speed to -100 - 0.5625 * 500 = -381.25.
    const float tt = std::max(time - 0.25f, 0.0f);
    const float ay = -100.0f - tt * tt * 500.0f;
    const float q = std::sqrt(time);
    // theta falls from pi/2 at time 0 to pi/4 at time 0.25, where both branches meet at q = 0.5,
    // and climbs back to pi/2 at time 1. Its sine thus stays above 0.7, and the division by
    // sinTheta below cannot meet zero.
    const float theta = (q > 0.5f ? q : 1.0f - q) * 1.5707964f;
    const float sinTheta = sinOf(theta);
    const float cosTheta = cosOf(theta);
    // The turn about the page's left edge runs from 2 pi, no rotation, down to pi, half a turn.
    const auto rot = static_cast<float>((2.0 - static_cast<double>(time)) * 3.141592653589793);
    const float sinRot = sinOf(rot);
    const float cosRot = cosOf(rot);
    const float originX = grid->getGridRect().origin.x;

    eachVertex(grid, [&](int, int, Vec3& p) {
        // The cone stands at x = 0, so the grid's left edge is moved there for the calculation and
        // the offset is added back at the end.
        p.x -= originX;
        // Distance from the apex (0, ay). For y of 0 or more, y - ay is at least 100, so bigR is a
        // valid divisor.
        const float bigR = std::sqrt(p.x * p.x + (p.y - ay) * (p.y - ay));
        const float r = bigR * sinTheta;
        const float alpha = std::asin(p.x / bigR);
        const float beta = alpha / sinTheta;
        const float cosBeta = cosOf(beta);

        p.x = static_cast<double>(beta) <= 3.141592653589793 ? r * sinOf(beta) : 0.0f;
        // At time 0 sinTheta is 1 and cosTheta about 0, so r = bigR and beta = alpha; x and y then
        // come out at their base values and the page starts flat.
        p.y = bigR + ay - r * (1.0f - cosBeta) * sinTheta;
        p.z = r * (1.0f - cosBeta) * cosTheta;

        p.x = p.z * sinRot + p.x * cosRot;
        p.z = (p.z * cosRot - p.x * sinRot) / 7.0f;
        // Phrased as a negation so that a NaN z also becomes 0.5.
        if (!(p.z >= 0.5f))
            p.z = 0.5f;
        p.x += originX;
    });
}

PageTurn3D* PageTurn3D::clone() const
{
    return create(_duration, _gridSize);
}

} // namespace veved2d
