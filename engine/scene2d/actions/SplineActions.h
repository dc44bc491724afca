#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/math/Vec2.h"
#include "engine/scene2d/actions/Action.h"

#include <sys/types.h>
#include <vector>

namespace veved2d {

// An ordered list of control points.
class PointArray : public Ref, public Clonable {
public:
    // Room is reserved for at most 65536 points; the array grows past that.
    static PointArray* createWithCapacity(ssize_t capacity);

    void addPoint(const Vec2& point);
    // Before the index; refused with a log line outside 0..count.
    void insertPoint(const Vec2& point, ssize_t index);
    // Refused with a log line outside 0..count - 1.
    void replacePoint(const Vec2& point, ssize_t index);
    void removePoint(ssize_t index);
    // The index is clamped into the list; (0, 0) when it is empty.
    Vec2 getPointAt(ssize_t index) const;
    ssize_t pointCount() const { return static_cast<ssize_t>(_points.size()); }

    PointArray* reversedCopy() const;
    PointArray* clone() const override;

private:
    PointArray() = default;

    std::vector<Vec2> _points;
};

// The point at t (0 to 1) of the cardinal spline segment from p1 to p2.
Vec2 cardinalSplineInterpolate(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension,
                               float t);

// Moves the target along a cardinal spline through absolute points. With no
// point the action changes nothing; with one the target is placed there.
// Stacks with other position changes.
class CardinalSplineTo : public ActionInterval {
public:
    // Null, with a log line, without points.
    static CardinalSplineTo* create(float duration, PointArray* points, float tension);
    bool initWithDuration(float duration, PointArray* points, float tension);

    ~CardinalSplineTo() override;

    PointArray* getPoints() const { return _points.get(); }

    void startWithTarget(Node* target) override;
    void update(float time) override;
    // Writes a computed position to the target.
    virtual void updatePosition(const Vec2& newPos);

    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    CardinalSplineTo() = default;

    Retained<PointArray> _points;
    float _deltaT = 0.0f;
    float _tension = 0.0f;
    Vec2 _previousPosition;
    Vec2 _accumulatedDiff;
};

// The points are relative to the target's start position.
class CardinalSplineBy : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float duration, PointArray* points, float tension);

    void startWithTarget(Node* target) override;
    void updatePosition(const Vec2& newPos) override;

    CardinalSplineBy* clone() const override;
    // The same path walked backwards from the end.
    CardinalSplineBy* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    CardinalSplineBy() = default;

    // The reversed relative path of the points.
    PointArray* reversedPath() const;

    Vec2 _startPosition;
};

// A cardinal spline of tension 0.5.
class CatmullRomTo : public CardinalSplineTo {
public:
    static CatmullRomTo* create(float duration, PointArray* points);
    bool initWithDuration(float duration, PointArray* points);

    CatmullRomTo* clone() const override;
    CatmullRomTo* reverse() const override;

protected:
    CatmullRomTo() = default;
};

class CatmullRomBy : public CardinalSplineBy {
public:
    static CatmullRomBy* create(float duration, PointArray* points);
    bool initWithDuration(float duration, PointArray* points);

    CatmullRomBy* clone() const override;
    CatmullRomBy* reverse() const override;

protected:
    CatmullRomBy() = default;
};

} // namespace veved2d
