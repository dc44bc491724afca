/*
 * Moves a node along a smooth curve through a list of control points. update turns the progress
 * into a segment and a position within it, blends the four points around that segment, and hands
 * the result to the virtual updatePosition, which writes it. The relative variants override that
 * last step to add the start position. startWithTarget must run first: it sets the share of
 * progress per segment and the reference position from which outside movement is measured.
 */
#include "engine/scene2d/actions/SplineActions.h"

#include "engine/base/Log.h"
#include "engine/scene2d/nodes/Node.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

namespace {

// A capacity is only a hint: a huge one must not exhaust memory.
constexpr ssize_t kMaxReservedPoints = 65536;

} // namespace

// PointArray

PointArray* PointArray::createWithCapacity(ssize_t capacity)
{
    auto* points = new PointArray();
    if (capacity > 0)
        points->_points.reserve(static_cast<size_t>(std::min(capacity, kMaxReservedPoints)));
    points->autorelease();
    return points;
}

void PointArray::addPoint(const Vec2& point)
{
    _points.push_back(point);
}

void PointArray::insertPoint(const Vec2& point, ssize_t index)
{
    // An index equal to the count is allowed and appends; replacePoint and removePoint need an
    // existing entry.
    if (index < 0 || index > pointCount()) {
        log("PointArray::insertPoint error: index %zd out of range 0..%zd", index, pointCount());
        return;
    }
    _points.insert(_points.begin() + index, point);
}

void PointArray::replacePoint(const Vec2& point, ssize_t index)
{
    if (index < 0 || index >= pointCount()) {
        log("PointArray::replacePoint error: index %zd out of range 0..%zd", index, pointCount() - 1);
        return;
    }
    _points[static_cast<size_t>(index)] = point;
}

void PointArray::removePoint(ssize_t index)
{
    if (index < 0 || index >= pointCount()) {
        log("PointArray::removePoint error: index %zd out of range 0..%zd", index, pointCount() - 1);
        return;
    }
    _points.erase(_points.begin() + index);
}

Vec2 PointArray::getPointAt(ssize_t index) const
{
    // With no points, last would be -1. The clamping below lets the spline ask for neighbours
    // beyond both ends: with 5 points, index -1 gives point 0 and index 5 gives point 4.
    if (_points.empty())
        return Vec2(0.0f, 0.0f);
    const ssize_t last = pointCount() - 1;
    return _points[static_cast<size_t>(std::min(std::max(index, ssize_t(0)), last))];
}

PointArray* PointArray::reversedCopy() const
{
    auto* copy = new PointArray();
    copy->_points.assign(_points.rbegin(), _points.rend());
    copy->autorelease();
    return copy;
}

PointArray* PointArray::clone() const
{
    auto* copy = new PointArray();
    copy->_points = _points;
    copy->autorelease();
    return copy;
}

// The four weights add up to 1. At t = 0 only b2 is left and the result is p1; at t = 1 only b3 is
// left and it is p2, so adjoining segments meet. p0 and p3 merely bend the curve: with tension 1,
// s is 0 and the path from p1 to p2 is straight.
Vec2 cardinalSplineInterpolate(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension,
                               float t)
{
    const float s = (1.0f - tension) / 2.0f;
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float b1 = s * (-t3 + 2.0f * t2 - t);
    const float b2 = s * (-t3 + t2) + (2.0f * t3 - 3.0f * t2 + 1.0f);
    const float b3 = s * (t3 - 2.0f * t2 + t) + (-2.0f * t3 + 3.0f * t2);
    const float b4 = s * (t3 - t2);
    return Vec2(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

// CardinalSplineTo

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension)
{
    return initAutoreleased(new CardinalSplineTo(),
                            [&](CardinalSplineTo* a) { return a->initWithDuration(duration, points, tension); });
}

bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension)
{
    if (!points) {
        log("CardinalSplineTo::initWithDuration error: points is nullptr");
        return false;
    }
    if (!ActionInterval::initWithDuration(duration))
        return false;
    // The caller's array is held, not copied, so later edits to it reach this action; clone makes
    // a separate list.
    _points = points;
    _tension = tension;
    return true;
}

CardinalSplineTo::~CardinalSplineTo()
{
    _points.reset();
}

void CardinalSplineTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    const ssize_t count = _points ? _points->pointCount() : 0;
    // The share of progress for one segment: 5 points make 4 segments of 0.25. It is computed
    // once, so the number of points must stay the same during a run.
    _deltaT = count > 1 ? 1.0f / static_cast<float>(count - 1) : 0.0f;
    if (target)
        _previousPosition = target->getPosition();
    _accumulatedDiff = Vec2(0.0f, 0.0f);
}

void CardinalSplineTo::update(float time)
{
    const ssize_t count = _points ? _points->pointCount() : 0;
    if (!_target || count == 0)
        return;

    Vec2 newPos;
    if (count == 1) {
        newPos = _points->getPointAt(0);
    } else {
        ssize_t p;
        float lt;
        // The exact end skips the division, whose rounding could miss the last point. p + 1 is
        // clamped to that point, and lt = 1 selects it.
        if (time == 1.0f) {
            p = count - 1;
            lt = 1.0f;
        } else {
            // Eased progress may leave 0..1; the points are clamped anyway.
            float segment = time / _deltaT;
            // The negated test also catches NaN, which, like a float too large for the integer
            // type, must not reach the cast below.
            if (!(segment >= -1.0f))
                segment = -1.0f;
            if (segment > static_cast<float>(count))
                segment = static_cast<float>(count);
            // With 5 points and time 0.6, segment is 2.4, p is 2 and lt is (0.6 - 0.5) / 0.25 =
            // 0.4, so points 1 to 4 are blended.
            p = static_cast<ssize_t>(segment);
            lt = (time - _deltaT * static_cast<float>(p)) / _deltaT;
        }
        newPos = cardinalSplineInterpolate(_points->getPointAt(p - 1), _points->getPointAt(p),
                                           _points->getPointAt(p + 1), _points->getPointAt(p + 2), _tension, lt);
    }

    // Whatever else moved the target stays added, also on frames in which
    // nothing else moved it.
    _accumulatedDiff += _target->getPosition() - _previousPosition;
    // If the last write was (10, 0) and the target now stands at (13, 0), then (3, 0) joins the
    // sum and shifts this frame and the later ones.
    updatePosition(newPos + _accumulatedDiff);
}

// An override must store in _previousPosition exactly what it wrote, or the next update takes the
// action's own movement for outside movement.
void CardinalSplineTo::updatePosition(const Vec2& newPos)
{
    if (!_target)
        return;
    _target->setPosition(newPos);
    _previousPosition = newPos;
}

CardinalSplineTo* CardinalSplineTo::clone() const
{
    return create(_duration, _points ? _points->clone() : nullptr, _tension);
}

CardinalSplineTo* CardinalSplineTo::reverse() const
{
    return create(_duration, _points ? _points->reversedCopy() : nullptr, _tension);
}

// CardinalSplineBy

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension)
{
    return initAutoreleased(new CardinalSplineBy(),
                            [&](CardinalSplineBy* a) { return a->initWithDuration(duration, points, tension); });
}

void CardinalSplineBy::startWithTarget(Node* target)
{
    CardinalSplineTo::startWithTarget(target);
    if (target)
        _startPosition = target->getPosition();
}

void CardinalSplineBy::updatePosition(const Vec2& newPos)
{
    if (!_target)
        return;
    const Vec2 p = newPos + _startPosition;
    _target->setPosition(p);
    // Stored with the start position included, because update compares it with the target's full
    // position.
    _previousPosition = p;
}

CardinalSplineBy* CardinalSplineBy::clone() const
{
    return create(_duration, _points ? _points->clone() : nullptr, _tension);
}

// For (0, 0), (10, 0), (10, 5) the steps are (10, 0) and (0, 5); walked backwards they give (0,
// 0), (0, -5), (-10, -5). The work is done on copies, so the action's own points stay as they are.
PointArray* CardinalSplineBy::reversedPath() const
{
    // Without points (never initialised) there is no path to reverse.
    if (!_points)
        return nullptr;
    PointArray* copy = _points->clone();
    const ssize_t count = copy->pointCount();
    if (count == 0)
        return copy;

    // Points to steps between points.
    Vec2 p = copy->getPointAt(0);
    for (ssize_t i = 1; i < count; ++i) {
        // Read before it is replaced: the next step needs the original point, not the difference
        // stored in its place.
        const Vec2 current = copy->getPointAt(i);
        copy->replacePoint(current - p, i);
        p = current;
    }

    PointArray* rev = copy->reversedCopy();
    p = rev->getPointAt(count - 1);
    rev->removePoint(count - 1);
    rev->insertPoint(-p, 0);

    // Steps back to points.
    for (ssize_t i = 1; i < count; ++i) {
        const Vec2 current = rev->getPointAt(i);
        const Vec2 abs = p - current;
        rev->replacePoint(abs, i);
        p = abs;
    }
    return rev;
}

CardinalSplineBy* CardinalSplineBy::reverse() const
{
    return create(_duration, reversedPath(), _tension);
}

// CatmullRomTo, CatmullRomBy

CatmullRomTo* CatmullRomTo::create(float duration, PointArray* points)
{
    return initAutoreleased(new CatmullRomTo(),
                            [&](CatmullRomTo* a) { return a->initWithDuration(duration, points); });
}

bool CatmullRomTo::initWithDuration(float duration, PointArray* points)
{
    // Qualified because the two-argument version here hides the inherited one. Tension 0.5 makes s
    // 0.25 in the interpolation.
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomTo* CatmullRomTo::clone() const
{
    return create(_duration, _points ? _points->clone() : nullptr);
}

CatmullRomTo* CatmullRomTo::reverse() const
{
    return create(_duration, _points ? _points->reversedCopy() : nullptr);
}

CatmullRomBy* CatmullRomBy::create(float duration, PointArray* points)
{
    return initAutoreleased(new CatmullRomBy(),
                            [&](CatmullRomBy* a) { return a->initWithDuration(duration, points); });
}

bool CatmullRomBy::initWithDuration(float duration, PointArray* points)
{
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomBy* CatmullRomBy::clone() const
{
    return create(_duration, _points ? _points->clone() : nullptr);
}

CatmullRomBy* CatmullRomBy::reverse() const
{
    // The offsets count from wherever the target stands when the reverse starts, so merely
    // reversing the order of the points, as CatmullRomTo does, would not be enough.
    return create(_duration, reversedPath());
}

} // namespace veved2d
