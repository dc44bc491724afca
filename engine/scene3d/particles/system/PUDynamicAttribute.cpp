/*
 * Computes a float for a given x in one of four ways: a constant, a random draw, a curve through
 * control points or a sine-based oscillation. Each kind copies its settings with copyAttributesTo,
 * which does nothing for null or a target of another kind, and clone fills a default object
 * through that same call. Curves need an order of calls: add the points, run processControlPoints,
 * then ask for values. A linear curve reads the point list directly and relies on it being sorted,
 * while a spline curve reads only the spline built from that list.
 */
#include "engine/scene3d/particles/system/PUDynamicAttribute.h"

#include "engine/scene3d/particles/system/PURandom.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

PUDynamicAttributeFixed::PUDynamicAttributeFixed()
    : PUDynamicAttribute(PUDynamicAttributeType::Fixed)
{
}

float PUDynamicAttributeFixed::getValue(float /*x*/)
{
    return _value;
}

void PUDynamicAttributeFixed::setValue(float value)
{
    _value = value;
}

void PUDynamicAttributeFixed::copyAttributesTo(PUDynamicAttribute* dynamicAttribute)
{
    // The cast gives null both for a null argument and for another class, so the single test below
    // covers both.
    auto* target = dynamic_cast<PUDynamicAttributeFixed*>(dynamicAttribute);
    if (!target || target->getType() != _type)
        return;
    target->_value = _value;
}

PUDynamicAttributeFixed* PUDynamicAttributeFixed::clone()
{
    // The copy is not put in the autorelease pool, so the caller receives the reference that new
    // created.
    auto* copy = new PUDynamicAttributeFixed();
    copyAttributesTo(copy);
    return copy;
}

PUDynamicAttributeRandom::PUDynamicAttributeRandom()
    : PUDynamicAttribute(PUDynamicAttributeType::Random)
{
}

float PUDynamicAttributeRandom::getValue(float /*x*/)
{
    return randomRange(_min, _max);
}

void PUDynamicAttributeRandom::setMinMax(float min, float max)
{
    _min = min;
    _max = max;
}

void PUDynamicAttributeRandom::copyAttributesTo(PUDynamicAttribute* dynamicAttribute)
{
    auto* target = dynamic_cast<PUDynamicAttributeRandom*>(dynamicAttribute);
    if (!target || target->getType() != _type)
        return;
    target->_min = _min;
    target->_max = _max;
}

PUDynamicAttributeRandom* PUDynamicAttributeRandom::clone()
{
    auto* copy = new PUDynamicAttributeRandom();
    copyAttributesTo(copy);
    return copy;
}

PUDynamicAttributeCurved::PUDynamicAttributeCurved()
    : PUDynamicAttribute(PUDynamicAttributeType::Curved)
{
}

PUDynamicAttributeCurved::PUDynamicAttributeCurved(PUInterpolationType interpolationType)
    : PUDynamicAttribute(PUDynamicAttributeType::Curved)
    , _interpolationType(interpolationType)
{
}

// The base is built from the type alone rather than copied from other, so the new object does not
// take over the reference count of the old one.
PUDynamicAttributeCurved::PUDynamicAttributeCurved(const PUDynamicAttributeCurved& other)
    : PUDynamicAttribute(PUDynamicAttributeType::Curved)
    , _range(other._range)
    , _spline(other._spline)
    , _interpolationType(other._interpolationType)
    , _controlPoints(other._controlPoints)
{
    processControlPoints();
}

void PUDynamicAttributeCurved::setInterpolationType(PUInterpolationType interpolationType)
{
    // Setting the type already in use keeps the points. After a real change they have to be added
    // and processed again.
    if (interpolationType != _interpolationType) {
        removeAllControlPoints();
        _interpolationType = interpolationType;
    }
}

void PUDynamicAttributeCurved::addControlPoint(float x, float y)
{
    _controlPoints.emplace_back(x, y);
}

void PUDynamicAttributeCurved::removeAllControlPoints()
{
    _controlPoints.clear();
    // An emptied curve answers 0 in either interpolation.
    _spline.clearControlPoints();
    _range = 0.0f;
}

void PUDynamicAttributeCurved::processControlPoints()
{
    if (_controlPoints.empty())
        return;
    // The sort is stable, so points that share an x stay in the order they were added.
    std::stable_sort(_controlPoints.begin(), _controlPoints.end(),
                     [](const Vec2& a, const Vec2& b) { return a.x < b.x; });
    // The distance between the outer points: x values 1, 2 and 5 give 4, and a single point gives
    // 0.
    _range = _controlPoints.back().x - _controlPoints.front().x;
    if (_interpolationType == PUInterpolationType::Spline) {
        // Emptied first, so that running this again after adding points does not enter the earlier
        // ones twice.
        _spline.clearControlPoints();
        for (const Vec2& point : _controlPoints)
            _spline.addControlPoint(Vec3(point.x, point.y, 0.0f));
    }
}

// Relies on sorted points. With x values 0, 1 and 3, an x of 2 gives index 1, and an x of -1
// matches none and gives index 0. Among points that share an x, the last one wins.
size_t PUDynamicAttributeCurved::findNearestControlPoint(float x) const
{
    size_t nearest = 0;
    for (size_t i = 0; i < _controlPoints.size(); ++i)
        if (_controlPoints[i].x <= x)
            nearest = i;
    return nearest;
}

float PUDynamicAttributeCurved::getValue(float x)
{
    switch (_interpolationType) {
    case PUInterpolationType::Linear: {
        if (_controlPoints.empty())
            return 0.0f;
        const size_t i = findNearestControlPoint(x);
        const Vec2& p = _controlPoints[i];
        // At or beyond the last point the curve holds that point's y. This also covers a curve of
        // one point and keeps the access to i + 1 in bounds.
        if (i + 1 == _controlPoints.size())
            return p.y;
        const Vec2& q = _controlPoints[i + 1];
        // Reached with equal x values when x lies below every point and the first two share an x;
        // it prevents a division by zero.
        if (q.x == p.x)
            return p.y;
        // Between (0, 10) and (4, 30), an x of 1 gives 10 + 20 * 1 / 4 = 15. For an x before the
        // first point the first segment's line is extended, so -1 gives 5.
        return p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
    }
    case PUInterpolationType::Spline: {
        if (_spline.getNumControlPoints() == 0)
            return 0.0f;
        // A range of 0, as with a single point, would divide by zero, so t stays 0. The upper
        // limit holds t at 1 for large x.
        const float t = _range == 0.0f ? 0.0f : std::min(x / _range, 1.0f);
        return _spline.interpolate(t).y;
    }
    }
    return 0.0f;
}

void PUDynamicAttributeCurved::copyAttributesTo(PUDynamicAttribute* dynamicAttribute)
{
    auto* target = dynamic_cast<PUDynamicAttributeCurved*>(dynamicAttribute);
    // Copying onto itself must stop here, because a vector may not insert a range of its own
    // elements.
    if (!target || target->getType() != _type || target == this)
        return;
    target->_interpolationType = _interpolationType;
    target->_spline = _spline;
    target->_range = _range;
    target->_controlPoints.insert(target->_controlPoints.end(), _controlPoints.begin(), _controlPoints.end());
    target->processControlPoints();
}

PUDynamicAttributeCurved* PUDynamicAttributeCurved::clone()
{
    auto* copy = new PUDynamicAttributeCurved();
    copyAttributesTo(copy);
    return copy;
}

PUDynamicAttributeOscillate::PUDynamicAttributeOscillate()
    : PUDynamicAttribute(PUDynamicAttributeType::Oscillate)
{
}

float PUDynamicAttributeOscillate::getValue(float x)
{
    // The frequency counts full cycles per unit of x and the phase is added in radians. With
    // frequency 1 and phase 0, an x of 0.25 gives a sine of 1, so a Sine attribute answers base +
    // amplitude.
    const double s = std::sin(2.0 * M_PI * static_cast<double>(_frequency) * static_cast<double>(x) +
                              static_cast<double>(_phase));
    switch (_oscillationType) {
    case PUOscillationType::Sine:
        return _base + _amplitude * static_cast<float>(s);
    case PUOscillationType::Square: {
        const double square = std::fabs(s) < 0.00001 ? (s > 0 ? 1.0 : -1.0) : s;
        return _base + _amplitude * static_cast<float>(square);
    }
    }
    return 0.0f;
}

void PUDynamicAttributeOscillate::copyAttributesTo(PUDynamicAttribute* dynamicAttribute)
{
    auto* target = dynamic_cast<PUDynamicAttributeOscillate*>(dynamicAttribute);
    if (!target || target->getType() != _type)
        return;
    target->_oscillationType = _oscillationType;
    target->_frequency = _frequency;
    target->_phase = _phase;
    target->_base = _base;
    target->_amplitude = _amplitude;
}

PUDynamicAttributeOscillate* PUDynamicAttributeOscillate::clone()
{
    auto* copy = new PUDynamicAttributeOscillate();
    copyAttributesTo(copy);
    return copy;
}

// Lets callers keep a null pointer for a setting that was not given.
float getDynamicValueOrDefault(PUDynamicAttribute* dynAttribute, float x, float defaultValue)
{
    return dynAttribute ? dynAttribute->getValue(x) : defaultValue;
}

} // namespace veved2d
