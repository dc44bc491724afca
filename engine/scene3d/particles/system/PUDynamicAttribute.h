#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Vec2.h"
#include "engine/scene3d/particles/system/PUSpline.h"

#include <cstddef>
#include <vector>

namespace veved2d {

enum class PUDynamicAttributeType { Fixed = 0, Random = 1, Curved = 2, Oscillate = 3 };
enum class PUInterpolationType { Linear = 0, Spline = 1 };
enum class PUOscillationType { Sine = 0, Square = 1 };

// A value that may change with time x: fixed, random, a curve or an
// oscillation. Owned by the object that holds it.
class PUDynamicAttribute : public Ref {
public:
    ~PUDynamicAttribute() override = default;

    virtual float getValue(float x = 0) = 0;
    // Copies the fields onto a target of the same type only.
    virtual void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) = 0;
    virtual PUDynamicAttribute* clone() = 0;

    PUDynamicAttributeType getType() const { return _type; }

protected:
    explicit PUDynamicAttribute(PUDynamicAttributeType type) : _type(type) {}

    PUDynamicAttributeType _type;
};

class PUDynamicAttributeFixed : public PUDynamicAttribute {
public:
    PUDynamicAttributeFixed();

    float getValue(float x = 0) override;
    virtual void setValue(float value);
    void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) override;
    PUDynamicAttributeFixed* clone() override;

private:
    float _value = 0.0f;
};

class PUDynamicAttributeRandom : public PUDynamicAttribute {
public:
    PUDynamicAttributeRandom();

    // randomRange(min, max), a new draw on every call.
    float getValue(float x = 0) override;
    void setMin(float min) { _min = min; }
    float getMin() const { return _min; }
    void setMax(float max) { _max = max; }
    float getMax() const { return _max; }
    void setMinMax(float min, float max);
    void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) override;
    PUDynamicAttributeRandom* clone() override;

private:
    float _min = 0.0f;
    float _max = 0.0f;
};

class PUDynamicAttributeCurved : public PUDynamicAttribute {
public:
    using ControlPointList = std::vector<Vec2>;

    PUDynamicAttributeCurved();
    explicit PUDynamicAttributeCurved(PUInterpolationType interpolationType);
    PUDynamicAttributeCurved(const PUDynamicAttributeCurved& other);

    // A new type discards the control points.
    void setInterpolationType(PUInterpolationType interpolationType);
    PUInterpolationType getInterpolationType() const { return _interpolationType; }

    virtual void addControlPoint(float x, float y);
    const ControlPointList& getControlPoints() const { return _controlPoints; }
    size_t getNumControlPoints() const { return _controlPoints.size(); }
    void removeAllControlPoints();
    // Sorts the points by x and sets the range and the spline; run after
    // adding points.
    void processControlPoints();

    float getValue(float x = 0) override;
    void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) override;
    PUDynamicAttributeCurved* clone() override;

private:
    // The first point for x below it, otherwise the last point not above x.
    size_t findNearestControlPoint(float x) const;

    float _range = 0.0f;
    PUSpline _spline;
    PUInterpolationType _interpolationType = PUInterpolationType::Linear;
    ControlPointList _controlPoints;
};

class PUDynamicAttributeOscillate : public PUDynamicAttribute {
public:
    PUDynamicAttributeOscillate();

    float getValue(float x = 0) override;
    void copyAttributesTo(PUDynamicAttribute* dynamicAttribute) override;
    PUDynamicAttributeOscillate* clone() override;

    PUOscillationType getOscillationType() const { return _oscillationType; }
    void setOscillationType(PUOscillationType type) { _oscillationType = type; }
    float getFrequency() const { return _frequency; }
    void setFrequency(float frequency) { _frequency = frequency; }
    float getPhase() const { return _phase; }
    void setPhase(float phase) { _phase = phase; }
    float getBase() const { return _base; }
    void setBase(float base) { _base = base; }
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }

private:
    PUOscillationType _oscillationType = PUOscillationType::Sine;
    float _frequency = 1.0f;
    float _phase = 0.0f;
    float _base = 0.0f;
    float _amplitude = 1.0f;
};

// The attribute's value at x, or the default when there is no attribute.
float getDynamicValueOrDefault(PUDynamicAttribute* dynAttribute, float x, float defaultValue);

} // namespace veved2d
