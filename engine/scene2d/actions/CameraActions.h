#pragma once

#include "engine/base/math/Vec3.h"
#include "engine/scene2d/actions/Action.h"

namespace veved2d {

// Turns its target in 3D through the node's additional transform: a look-at
// of eye, centre and up applied about the anchor point.
class ActionCamera : public ActionInterval {
public:
    ActionCamera();

    void startWithTarget(Node* target) override;

    // A setter applies the transform at once while there is a target.
    void setEye(const Vec3& eye);
    void setEye(float x, float y, float z);
    const Vec3& getEye() const { return _eye; }
    void setCenter(const Vec3& center);
    const Vec3& getCenter() const { return _center; }
    void setUp(const Vec3& up);
    const Vec3& getUp() const { return _up; }

    // Gives the target the look-at about its anchor point.
    void applyCameraTransform();

    // A copy with the construction values, not this camera's.
    ActionCamera* clone() const override;
    // Plays a copy backwards.
    ActionInterval* reverse() const override;

protected:

    Vec3 _center;
    Vec3 _eye;
    Vec3 _up;
};

// Moves the eye over a sphere about the centre. A radius or angle that is
// not a number is taken from the eye at start. Angles are in degrees.
class OrbitCamera : public ActionCamera {
public:
    static OrbitCamera* create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                          float deltaAngleX);

    OrbitCamera() = default;

    // The eye relative to the centre: radius (in units of the float epsilon),
    // zenith and azimuth in radians.
    void sphericalRadius(float* r, float* zenith, float* azimuth);

    void startWithTarget(Node* target) override;
    void update(float t) override;

    OrbitCamera* clone() const override;

protected:
    float _radius = 0.0f;
    float _deltaRadius = 0.0f;
    float _angleZ = 0.0f;
    float _deltaAngleZ = 0.0f;
    float _angleX = 0.0f;
    float _deltaAngleX = 0.0f;
    float _radZ = 0.0f;
    float _radDeltaZ = 0.0f;
    float _radX = 0.0f;
    float _radDeltaX = 0.0f;
};

} // namespace veved2d
