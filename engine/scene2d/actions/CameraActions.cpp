/*
 * Gives a node a 3D tilt by setting a look-at matrix as its additional transform. The camera keeps
 * eye, centre and up, and each change to them rebuilds the matrix for the current target. The
 * orbit variant computes the eye from a radius and two angles on every update and applies it the
 * same way. Its radii are multiples of the float epsilon, which matches the default eye, one
 * epsilon away from the centre.
 */
#include "engine/scene2d/actions/CameraActions.h"

#include "engine/base/math/Mat4.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/CompositeActions.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

namespace {

constexpr float kFloatEpsilon = 1.1920929e-07f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kPi = 3.1415927f;

// Rounding can push a ratio slightly past 1, for which acos and asin return a value that is not a
// number.
float clampedUnit(float v)
{
    return std::min(1.0f, std::max(-1.0f, v));
}

} // namespace

// ActionCamera

ActionCamera::ActionCamera() : _center(0.0f, 0.0f, 0.0f), _eye(0.0f, 0.0f, kFloatEpsilon), _up(0.0f, 1.0f, 0.0f)
{
}

void ActionCamera::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
}

void ActionCamera::setEye(const Vec3& eye)
{
    _eye = eye;
    applyCameraTransform();
}

void ActionCamera::setEye(float x, float y, float z)
{
    setEye(Vec3(x, y, z));
}

void ActionCamera::setCenter(const Vec3& center)
{
    _center = center;
    applyCameraTransform();
}

void ActionCamera::setUp(const Vec3& up)
{
    _up = up;
    applyCameraTransform();
}

void ActionCamera::applyCameraTransform()
{
    // Without a target the setters only store their values; the next call made with a target uses
    // them.
    if (!_target)
        return;
    Mat4 lookAt;
    Mat4::createLookAt(_eye, _center, _up, &lookAt);

    const Vec2& anchor = _target->getAnchorPointInPoints();
    const bool hasAnchor = !(anchor.x == 0.0f && anchor.y == 0.0f);
    Mat4 m = Mat4::IDENTITY;
    // The matrix is anchor translation, look-at, inverse translation. A point is thus first moved
    // so that the anchor lies at the origin, then turned, then moved back.
    if (hasAnchor) {
        Mat4 t;
        Mat4::createTranslation(anchor.x, anchor.y, 0.0f, &t);
        m = m * t;
    }
    m = m * lookAt;
    if (hasAnchor) {
        Mat4 t;
        Mat4::createTranslation(-anchor.x, -anchor.y, 0.0f, &t);
        m = m * t;
    }
    _target->setAdditionalTransform(m);
}

ActionCamera* ActionCamera::clone() const
{
    auto* copy = new ActionCamera();
    copy->autorelease();
    return copy;
}

ActionInterval* ActionCamera::reverse() const
{
    return ReverseTime::create(const_cast<ActionCamera*>(this));
}

// OrbitCamera

OrbitCamera* OrbitCamera::create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX)
{
    return initAutoreleased(new OrbitCamera(), [&](OrbitCamera* a) {
        return a->initWithDuration(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    });
}

bool OrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                   float angleX, float deltaAngleX)
{
    if (!ActionInterval::initWithDuration(t))
        return false;
    _radius = radius;
    _deltaRadius = deltaRadius;
    _angleZ = angleZ;
    _deltaAngleZ = deltaAngleZ;
    _angleX = angleX;
    _deltaAngleX = deltaAngleX;
    // Only the changes are converted here. The starting angles may not be numbers until
    // startWithTarget fills them in, so they are converted there.
    _radDeltaZ = deltaAngleZ * kDegToRad;
    _radDeltaX = deltaAngleX * kDegToRad;
    return true;
}

void OrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth)
{
    const float ex = _eye.x - _center.x;
    const float ey = _eye.y - _center.y;
    const float ez = _eye.z - _center.z;

    float r = std::sqrt(ex * ex + ey * ey + ez * ez);
    // This is the eye's distance from the centre within the xy plane. It is 0 when the eye is on
    // the z axis, and the epsilon then keeps the division below valid. The default eye gives
    // radius 1 and both angles 0.
    float s = std::sqrt(ex * ex + ey * ey);
    if (s == 0.0f)
        s = kFloatEpsilon;
    if (r == 0.0f)
        r = kFloatEpsilon;

    *zenith = std::acos(clampedUnit(ez / r));
    // The arcsine covers only -90 to 90 degrees, so an eye on the negative x side is mirrored: an
    // offset of (-1, 1) gives 45 and then 135 degrees.
    const float a = std::asin(clampedUnit(ey / s));
    *azimuth = ex < 0.0f ? kPi - a : a;
    *newRadius = r / kFloatEpsilon;
}

void OrbitCamera::startWithTarget(Node* target)
{
    ActionCamera::startWithTarget(target);

    float r = 0.0f;
    float zenith = 0.0f;
    float azimuth = 0.0f;
    sphericalRadius(&r, &zenith, &azimuth);
    // Values taken from the eye replace the parameters for good, so a later start or a clone made
    // afterwards uses these numbers and does not read the eye again.
    if (std::isnan(_radius))
        _radius = r;
    if (std::isnan(_angleZ))
        _angleZ = zenith * kRadToDeg;
    if (std::isnan(_angleX))
        _angleX = azimuth * kRadToDeg;

    _radZ = _angleZ * kDegToRad;
    _radX = _angleX * kDegToRad;
}

void OrbitCamera::update(float dt)
{
    // A radius of 1 with a change of 2 is 2 epsilons halfway through.
    const float r = (_radius + _deltaRadius * dt) * kFloatEpsilon;
    const float za = _radZ + _radDeltaZ * dt;
    const float xa = _radX + _radDeltaX * dt;

    // A zenith of 0 puts the eye on the z axis; 90 degrees with azimuth 0 puts it on the positive
    // x side of the centre.
    _eye = Vec3(std::sin(za) * std::cos(xa) * r + _center.x, std::sin(za) * std::sin(xa) * r + _center.y,
                std::cos(za) * r + _center.z);
    applyCameraTransform();
}

OrbitCamera* OrbitCamera::clone() const
{
    return create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX, _deltaAngleX);
}

} // namespace veved2d
