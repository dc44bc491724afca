/*
 * Builds, combines, inverts and takes apart 4x4 float matrices stored column after column, with
 * the translation in elements 12 to 14. The static create functions fill a matrix from scratch;
 * rotate, scale and translate build such a matrix and multiply it onto the right of this one, so
 * the newest operation reaches a vector first. Most in-place forms call the form that takes a dst,
 * with this as the target, so source and target are often the same object. Element arithmetic is
 * left to MathUtil, while determinant and inverse share a set of 2x2 minors computed here.
 */
#include "engine/base/math/Mat4.h"

#include "engine/base/math/MathUtil.h"
#include "engine/base/math/Quaternion.h"

#include <cmath>
#include <cstring>

namespace veved2d {

// transformVector hands MathUtil the address of x and has the components treated as consecutive
// floats, so padding or a further member would break it.
static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 is read as three floats");
static_assert(sizeof(Vec4) == 4 * sizeof(float), "Vec4 is read as four floats");

Mat4::Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
           float m32, float m33, float m34, float m41, float m42, float m43, float m44)
{
    set(m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44);
}

// Expects 16 floats in storage order, column by column, unlike the constructor above, which takes
// its arguments row by row.
Mat4::Mat4(const float* mat)
{
    set(mat);
}

void Mat4::createLookAt(const Vec3& eyePosition, const Vec3& targetPosition, const Vec3& up, Mat4* dst)
{
    createLookAt(eyePosition.x, eyePosition.y, eyePosition.z, targetPosition.x, targetPosition.y,
                 targetPosition.z, up.x, up.y, up.z, dst);
}

// Builds a view matrix: the camera's axes become the rows of the rotation part, and the
// translation moves the eye to the origin. The z axis points from target to eye, so the camera
// looks along -z. With the eye at (0, 0, 5), the target at the origin and up along y, the axes are
// the standard ones and m[14] is -5, which puts the target at z = -5. up must not be parallel to
// the viewing line, or the first cross product is zero and gives no x axis.
void Mat4::createLookAt(float eyePositionX, float eyePositionY, float eyePositionZ, float targetPositionX,
                        float targetPositionY, float targetPositionZ, float upX, float upY, float upZ, Mat4* dst)
{
    const Vec3 eye(eyePositionX, eyePositionY, eyePositionZ);
    const Vec3 target(targetPositionX, targetPositionY, targetPositionZ);
    Vec3 up(upX, upY, upZ);
    up.normalize();

    Vec3 zaxis;
    Vec3::subtract(eye, target, &zaxis);
    zaxis.normalize();

    Vec3 xaxis;
    Vec3::cross(up, zaxis, &xaxis);
    xaxis.normalize();

    // up need not be perpendicular to the view; the true y axis is derived again from the other
    // two.
    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    dst->m[0] = xaxis.x;
    dst->m[1] = yaxis.x;
    dst->m[2] = zaxis.x;
    dst->m[3] = 0.0f;

    dst->m[4] = xaxis.y;
    dst->m[5] = yaxis.y;
    dst->m[6] = zaxis.y;
    dst->m[7] = 0.0f;

    dst->m[8] = xaxis.z;
    dst->m[9] = yaxis.z;
    dst->m[10] = zaxis.z;
    dst->m[11] = 0.0f;

    // Dot products with the eye are needed because the rotation applies before this translation.
    dst->m[12] = -Vec3::dot(xaxis, eye);
    dst->m[13] = -Vec3::dot(yaxis, eye);
    dst->m[14] = -Vec3::dot(zaxis, eye);
    dst->m[15] = 1.0f;
}

// fieldOfView is the full vertical angle in degrees, and dst must not be null. Depth ends up in
// -1..1 after division by w: with near 1 and far 3, m[10] is -2 and m[14] is -3, so z = -1 gives
// -1 / 1 = -1 and z = -3 gives 3 / 3 = 1. The two planes must differ and aspectRatio must not be
// 0, as both are divided by.
void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane, Mat4* dst)
{
    const float theta = fieldOfView * 0.017453292f * 0.5f;
    // An angle of 0 has a tangent of 0 and factor would divide by it; dst is then left exactly as
    // it was, so the caller should not count on it being filled.
    if (std::fabs(std::fmod(static_cast<double>(theta), 1.5707963267948966)) < MATH_EPSILON)
        return;
    const float factor = 1.0f / std::tan(theta);
    const float fnInv = 1.0f / (zFarPlane - zNearPlane);

    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = factor / aspectRatio;
    dst->m[5] = factor;
    dst->m[10] = (-(zFarPlane + zNearPlane)) * fnInv;
    // Copies -z into w, which makes the later division by w shrink distant objects.
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFarPlane * zNearPlane * fnInv;
}

void Mat4::createOrthographic(float width, float height, float zNearPlane, float zFarPlane, Mat4* dst)
{
    const float halfWidth = width / 2.0f;
    const float halfHeight = height / 2.0f;
    createOrthographicOffCenter(-halfWidth, halfWidth, -halfHeight, halfHeight, zNearPlane, zFarPlane, dst);
}

// Maps each range linearly to -1..1. With left 0 and right 800, m[0] is 0.0025 and m[12] is -1, so
// x = 0 gives -1 and x = 800 gives 1. The two ends of every range must differ. A top smaller than
// bottom flips y.
void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                       float zFarPlane, Mat4* dst)
{
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = 2 / (right - left);
    dst->m[5] = 2 / (top - bottom);
    dst->m[10] = 2 / (zNearPlane - zFarPlane);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNearPlane + zFarPlane) / (zNearPlane - zFarPlane);
    dst->m[15] = 1;
}

void Mat4::createBillboard(const Vec3& objectPosition, const Vec3& cameraPosition, const Vec3& cameraUpVector,
                           Mat4* dst)
{
    createBillboardHelper(objectPosition, cameraPosition, cameraUpVector, nullptr, dst);
}

void Mat4::createBillboard(const Vec3& objectPosition, const Vec3& cameraPosition, const Vec3& cameraUpVector,
                           const Vec3& cameraForwardVector, Mat4* dst)
{
    createBillboardHelper(objectPosition, cameraPosition, cameraUpVector, &cameraForwardVector, dst);
}

// Places an object at objectPosition and turns it to the camera. When camera and object nearly
// coincide there is no usable direction, so the camera's forward vector stands in for it; without
// that vector too, the result is a pure translation.
void Mat4::createBillboardHelper(const Vec3& objectPosition, const Vec3& cameraPosition,
                                 const Vec3& cameraUpVector, const Vec3* cameraForwardVector, Mat4* dst)
{
    const Vec3 delta(objectPosition, cameraPosition);
    const bool isSufficientDelta = delta.lengthSquared() > MATH_EPSILON;

    dst->setIdentity();
    dst->m[12] = objectPosition.x;
    dst->m[13] = objectPosition.y;
    dst->m[14] = objectPosition.z;

    if (cameraForwardVector || isSufficientDelta) {
        // The dereference is reached only when the delta is too small, and the enclosing condition
        // then guarantees a forward vector. Either way, the object's z axis points away from the
        // camera.
        const Vec3 target = isSufficientDelta ? cameraPosition : objectPosition - *cameraForwardVector;
        Mat4 lookAt;
        createLookAt(objectPosition, target, cameraUpVector, &lookAt);
        // Copies the rotation part transposed. A look-at matrix turns world into view, and for a
        // pure rotation the transpose is the inverse, giving the object's axes in world space.
        dst->m[0] = lookAt.m[0];
        dst->m[1] = lookAt.m[4];
        dst->m[2] = lookAt.m[8];
        dst->m[4] = lookAt.m[1];
        dst->m[5] = lookAt.m[5];
        dst->m[6] = lookAt.m[9];
        dst->m[8] = lookAt.m[2];
        dst->m[9] = lookAt.m[6];
        dst->m[10] = lookAt.m[10];
    }
}

void Mat4::createScale(const Vec3& scale, Mat4* dst)
{
    createScale(scale.x, scale.y, scale.z, dst);
}

void Mat4::createScale(float xScale, float yScale, float zScale, Mat4* dst)
{
    dst->setIdentity();
    dst->m[0] = xScale;
    dst->m[5] = yScale;
    dst->m[10] = zScale;
}

// Expects a unit quaternion and does not normalise it. For a quarter turn about z, z and w are
// both about 0.7071, so zz2 and wz2 are 1: m[0] is 0 and m[1] is 1, which takes the x axis to y.
void Mat4::createRotation(const Quaternion& q, Mat4* dst)
{
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;

    const float xx2 = q.x * x2;
    const float yy2 = q.y * y2;
    const float zz2 = q.z * z2;
    const float xy2 = q.x * y2;
    const float xz2 = q.x * z2;
    const float yz2 = q.y * z2;
    const float wx2 = q.w * x2;
    const float wy2 = q.w * y2;
    const float wz2 = q.w * z2;

    dst->m[0] = 1.0f - yy2 - zz2;
    dst->m[1] = xy2 + wz2;
    dst->m[2] = xz2 - wy2;
    dst->m[3] = 0.0f;

    dst->m[4] = xy2 - wz2;
    dst->m[5] = 1.0f - xx2 - zz2;
    dst->m[6] = yz2 + wx2;
    dst->m[7] = 0.0f;

    dst->m[8] = xz2 + wy2;
    dst->m[9] = yz2 - wx2;
    dst->m[10] = 1.0f - xx2 - yy2;
    dst->m[11] = 0.0f;

    dst->m[12] = 0.0f;
    dst->m[13] = 0.0f;
    dst->m[14] = 0.0f;
    dst->m[15] = 1.0f;
}

// Builds the rotation from axis and angle, the angle in radians. The axis may have any length that
// is not close to zero.
void Mat4::createRotation(const Vec3& axis, float angle, Mat4* dst)
{
    float x = axis.x;
    float y = axis.y;
    float z = axis.z;

    float n = x * x + y * y + z * z;
    // Skips the square root for an axis that is already of unit length. An axis too short to
    // divide by is used unchanged.
    if (n != 1.0f) {
        n = std::sqrt(n);
        if (n > MATH_EPSILON) {
            n = 1.0f / n;
            x *= n;
            y *= n;
            z *= n;
        }
    }

    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float tx = t * x;
    const float ty = t * y;
    const float tz = t * z;
    const float txy = tx * y;
    const float txz = tx * z;
    const float tyz = ty * z;
    const float sx = s * x;
    const float sy = s * y;
    const float sz = s * z;

    dst->m[0] = c + tx * x;
    dst->m[1] = txy + sz;
    dst->m[2] = txz - sy;
    dst->m[3] = 0.0f;

    dst->m[4] = txy - sz;
    dst->m[5] = c + ty * y;
    dst->m[6] = tyz + sx;
    dst->m[7] = 0.0f;

    dst->m[8] = txz + sy;
    dst->m[9] = tyz - sx;
    dst->m[10] = c + tz * z;
    dst->m[11] = 0.0f;

    dst->m[12] = 0.0f;
    dst->m[13] = 0.0f;
    dst->m[14] = 0.0f;
    dst->m[15] = 1.0f;
}

// The identity goes in first because only the four elements that depend on the angle are written.
// A positive angle turns y toward z.
void Mat4::createRotationX(float angle, Mat4* dst)
{
    dst->setIdentity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    dst->m[5] = c;
    dst->m[6] = s;
    dst->m[9] = -s;
    dst->m[10] = c;
}

// The signs are mirrored compared with the X and Z versions, since a positive turn about y takes z
// toward x.
void Mat4::createRotationY(float angle, Mat4* dst)
{
    dst->setIdentity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    dst->m[0] = c;
    dst->m[2] = -s;
    dst->m[8] = s;
    dst->m[10] = c;
}

// A positive angle turns x toward y: at a quarter turn, m[0] is 0 and m[1] is 1.
void Mat4::createRotationZ(float angle, Mat4* dst)
{
    dst->setIdentity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    dst->m[0] = c;
    dst->m[1] = s;
    dst->m[4] = -s;
    dst->m[5] = c;
}

void Mat4::createTranslation(const Vec3& translation, Mat4* dst)
{
    createTranslation(translation.x, translation.y, translation.z, dst);
}

void Mat4::createTranslation(float xTranslation, float yTranslation, float zTranslation, Mat4* dst)
{
    dst->setIdentity();
    dst->m[12] = xTranslation;
    dst->m[13] = yTranslation;
    dst->m[14] = zTranslation;
}

void Mat4::add(float scalar)
{
    add(scalar, this);
}

void Mat4::add(float scalar, Mat4* dst) const
{
    MathUtil::addMatrix(m, scalar, dst->m);
}

void Mat4::add(const Mat4& mat)
{
    add(*this, mat, this);
}

void Mat4::add(const Mat4& m1, const Mat4& m2, Mat4* dst)
{
    MathUtil::addMatrix(m1.m, m2.m, dst->m);
}

void Mat4::subtract(const Mat4& mat)
{
    subtract(*this, mat, this);
}

void Mat4::subtract(const Mat4& m1, const Mat4& m2, Mat4* dst)
{
    MathUtil::subtractMatrix(m1.m, m2.m, dst->m);
}

void Mat4::multiply(float scalar)
{
    multiply(scalar, this);
}

void Mat4::multiply(float scalar, Mat4* dst) const
{
    multiply(*this, scalar, dst);
}

void Mat4::multiply(const Mat4& mat, float scalar, Mat4* dst)
{
    MathUtil::multiplyMatrix(mat.m, scalar, dst->m);
}

// Result is this · mat, so mat acts on a vector before the old matrix does. dst is also an operand
// here, so MathUtil::multiplyMatrix must not read an input element after overwriting it.
void Mat4::multiply(const Mat4& mat)
{
    multiply(*this, mat, this);
}

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst)
{
    MathUtil::multiplyMatrix(m1.m, m2.m, dst->m);
}

void Mat4::negate()
{
    MathUtil::negateMatrix(m, m);
}

Mat4 Mat4::getNegated() const
{
    Mat4 mat(*this);
    mat.negate();
    return mat;
}

// Source and target are the same array, so the helper has to exchange pairs such as m[1] and m[4]
// without losing either.
void Mat4::transpose()
{
    MathUtil::transposeMatrix(m, m);
}

Mat4 Mat4::getTransposed() const
{
    Mat4 mat(*this);
    mat.transpose();
    return mat;
}

namespace mat4minors {

// The 2x2 minors of the upper (a) and lower (b) two rows.
struct Minors {
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;
};

// The a set comes from elements 0 to 7 and the b set from 8 to 15. Both use the same order of
// index pairs: 01, 02, 03, 12, 13, 23.
Minors compute(const float* m)
{
    Minors r;
    r.a0 = m[0] * m[5] - m[1] * m[4];
    r.a1 = m[0] * m[6] - m[2] * m[4];
    r.a2 = m[0] * m[7] - m[3] * m[4];
    r.a3 = m[1] * m[6] - m[2] * m[5];
    r.a4 = m[1] * m[7] - m[3] * m[5];
    r.a5 = m[2] * m[7] - m[3] * m[6];
    r.b0 = m[8] * m[13] - m[9] * m[12];
    r.b1 = m[8] * m[14] - m[10] * m[12];
    r.b2 = m[8] * m[15] - m[11] * m[12];
    r.b3 = m[9] * m[14] - m[10] * m[13];
    r.b4 = m[9] * m[15] - m[11] * m[13];
    r.b5 = m[10] * m[15] - m[11] * m[14];
    return r;
}

// Pairs every a minor with the b minor over the two remaining indices. For a diagonal of 2, 3, 4,
// 1, only a0 = 6 and b5 = 4 contribute, giving 24.
float determinant(const Minors& k)
{
    return k.a0 * k.b5 - k.a1 * k.b4 + k.a2 * k.b3 + k.a3 * k.b2 - k.a4 * k.b1 + k.a5 * k.b0;
}

} // namespace mat4minors

float Mat4::determinant() const
{
    return mat4minors::determinant(mat4minors::compute(m));
}

// Inverts in place by way of the adjugate divided by the determinant. Returns false and leaves the
// matrix unchanged when the determinant is within MATH_TOLERANCE of zero. The determinant shrinks
// with the cube of a uniform scale: 0.01 on all three axes gives 0.000001, and that is the value
// compared.
bool Mat4::inverse()
{
    const mat4minors::Minors k = mat4minors::compute(m);
    const float det = mat4minors::determinant(k);
    if (std::fabs(det) <= MATH_TOLERANCE)
        return false;

    // The cofactors go into a separate matrix because each one still reads the original elements.
    Mat4 inverse;
    inverse.m[0] = m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3;
    inverse.m[1] = -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3;
    inverse.m[2] = m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3;
    inverse.m[3] = -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3;

    inverse.m[4] = -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1;
    inverse.m[5] = m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1;
    inverse.m[6] = -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1;
    inverse.m[7] = m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1;

    inverse.m[8] = m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0;
    inverse.m[9] = -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0;
    inverse.m[10] = m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0;
    inverse.m[11] = -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0;

    inverse.m[12] = -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0;
    inverse.m[13] = m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0;
    inverse.m[14] = -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0;
    inverse.m[15] = m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0;

    multiply(inverse, 1.0f / det, this);
    return true;
}

// Drops the success flag: for a matrix that cannot be inverted the caller receives an unchanged
// copy. Call inverse() directly where that matters.
Mat4 Mat4::getInversed() const
{
    Mat4 mat(*this);
    mat.inverse();
    return mat;
}

// Compares bytes, not values within a tolerance. Even -0.0 in place of 0.0 counts as different, so
// createRotationX with angle 0, which stores -s in m[9], does not pass.
bool Mat4::isIdentity() const
{
    return std::memcmp(m, IDENTITY.m, sizeof(m)) == 0;
}

// Arguments come row by row and are stored column by column. The second argument, m12, lands in
// m[4], and the x translation, m14, in m[12].
void Mat4::set(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
               float m32, float m33, float m34, float m41, float m42, float m43, float m44)
{
    m[0] = m11;
    m[1] = m21;
    m[2] = m31;
    m[3] = m41;
    m[4] = m12;
    m[5] = m22;
    m[6] = m32;
    m[7] = m42;
    m[8] = m13;
    m[9] = m23;
    m[10] = m33;
    m[11] = m43;
    m[12] = m14;
    m[13] = m24;
    m[14] = m34;
    m[15] = m44;
}

void Mat4::set(const float* mat)
{
    std::memcpy(m, mat, sizeof(m));
}

void Mat4::set(const Mat4& mat)
{
    std::memcpy(m, mat.m, sizeof(m));
}

void Mat4::setIdentity()
{
    set(IDENTITY);
}

void Mat4::setZero()
{
    std::memset(m, 0, sizeof(m));
}

void Mat4::rotate(const Quaternion& q)
{
    rotate(q, this);
}

// The rotation is finished in a local matrix before the product, so dst may be this matrix.
// Vectors are rotated first and then go through the old transform.
void Mat4::rotate(const Quaternion& q, Mat4* dst) const
{
    Mat4 r;
    createRotation(q, &r);
    multiply(*this, r, dst);
}

void Mat4::rotate(const Vec3& axis, float angle)
{
    rotate(axis, angle, this);
}

void Mat4::rotate(const Vec3& axis, float angle, Mat4* dst) const
{
    Mat4 r;
    createRotation(axis, angle, &r);
    multiply(*this, r, dst);
}

void Mat4::rotateX(float angle)
{
    rotateX(angle, this);
}

void Mat4::rotateX(float angle, Mat4* dst) const
{
    Mat4 r;
    createRotationX(angle, &r);
    multiply(*this, r, dst);
}

void Mat4::rotateY(float angle)
{
    rotateY(angle, this);
}

void Mat4::rotateY(float angle, Mat4* dst) const
{
    Mat4 r;
    createRotationY(angle, &r);
    multiply(*this, r, dst);
}

void Mat4::rotateZ(float angle)
{
    rotateZ(angle, this);
}

void Mat4::rotateZ(float angle, Mat4* dst) const
{
    Mat4 r;
    createRotationZ(angle, &r);
    multiply(*this, r, dst);
}

void Mat4::scale(float value)
{
    scale(value, value, value, this);
}

void Mat4::scale(float value, Mat4* dst) const
{
    scale(value, value, value, dst);
}

void Mat4::scale(float xScale, float yScale, float zScale)
{
    scale(xScale, yScale, zScale, this);
}

// Scales before the existing transform. On a matrix that translates x by 10, scaling by 2 takes x
// = 1 to 2 and then to 12, so the translation itself is not scaled.
void Mat4::scale(float xScale, float yScale, float zScale, Mat4* dst) const
{
    Mat4 s;
    createScale(xScale, yScale, zScale, &s);
    multiply(*this, s, dst);
}

void Mat4::scale(const Vec3& s)
{
    scale(s.x, s.y, s.z, this);
}

void Mat4::scale(const Vec3& s, Mat4* dst) const
{
    scale(s.x, s.y, s.z, dst);
}

void Mat4::translate(float x, float y, float z)
{
    translate(x, y, z, this);
}

// The offset is measured in this matrix's own space: on a matrix that scales by 2, translating x
// by 10 moves the result by 20.
void Mat4::translate(float x, float y, float z, Mat4* dst) const
{
    Mat4 t;
    createTranslation(x, y, z, &t);
    multiply(*this, t, dst);
}

void Mat4::translate(const Vec3& t)
{
    translate(t.x, t.y, t.z, this);
}

void Mat4::translate(const Vec3& t, Mat4* dst) const
{
    translate(t.x, t.y, t.z, dst);
}

// A w of 1 lets the translation take part. The coordinates are passed by value, so writing the
// result back into point is fine. No division by w is done here.
void Mat4::transformPoint(Vec3* point) const
{
    transformVector(point->x, point->y, point->z, 1.0f, point);
}

void Mat4::transformPoint(const Vec3& point, Vec3* dst) const
{
    transformVector(point.x, point.y, point.z, 1.0f, dst);
}

// A w of 0 cancels the translation, which suits directions and offsets.
void Mat4::transformVector(Vec3* vector) const
{
    transformVector(vector->x, vector->y, vector->z, 0.0f, vector);
}

void Mat4::transformVector(const Vec3& vector, Vec3* dst) const
{
    transformVector(vector.x, vector.y, vector.z, 0.0f, dst);
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const
{
    MathUtil::transformVec4(m, x, y, z, w, &dst->x);
}

// Unlike the Vec3 forms, this passes the same storage as input and output, so the helper must read
// all four components before it writes.
void Mat4::transformVector(Vec4* vector) const
{
    transformVector(*vector, vector);
}

void Mat4::transformVector(const Vec4& vector, Vec4* dst) const
{
    MathUtil::transformVec4(m, &vector.x, &dst->x);
}

// Splits the matrix into the requested parts; a null pointer skips a part. Translation and scale
// are written even when the result is false, which happens only if a rotation is wanted and some
// scale is close to zero; rotation then stays untouched. Assumes axes without shear and a last row
// of 0, 0, 0, 1.
bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const
{
    if (translation)
        translation->set(m[12], m[13], m[14]);

    if (!scale && !rotation)
        return true;

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    // The columns are the transformed axes, so their lengths are the scale factors. Lengths carry
    // no sign, which is why mirroring is detected separately.
    const float scaleX = xaxis.length();
    const float scaleY = yaxis.length();
    float scaleZ = zaxis.length();
    // A mirrored matrix gets its sign on z, whichever axis was flipped. Scale (-2, 1, 1) comes
    // back as (2, 1, -1), and the rotation makes up the difference with a half turn about y.
    if (determinant() < 0)
        scaleZ = -scaleZ;

    if (scale)
        scale->set(scaleX, scaleY, scaleZ);

    if (!rotation)
        return true;

    if (scaleX < MATH_TOLERANCE || scaleY < MATH_TOLERANCE || std::fabs(scaleZ) < MATH_TOLERANCE)
        return false;

    // The scale must be divided out, z with its sign, so that a pure rotation remains for the
    // quaternion formulas.
    xaxis /= scaleX;
    yaxis /= scaleY;
    zaxis /= scaleZ;

    // For a pure rotation this sum is 4w². A quarter turn about z gives 2, so s is about 0.3536,
    // and w and z both come out at about 0.7071.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > MATH_EPSILON) {
        const float s = 0.5f / std::sqrt(trace);
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        const float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

void Mat4::getScale(Vec3* scale) const
{
    decompose(scale, nullptr, nullptr);
}

// False means that a scale factor was too close to zero and rotation was not written.
bool Mat4::getRotation(Quaternion* rotation) const
{
    return decompose(nullptr, rotation, nullptr);
}

void Mat4::getTranslation(Vec3* translation) const
{
    decompose(nullptr, nullptr, translation);
}

// The direction getters return matrix columns or their negatives and do not normalise them, so any
// scale is still in the length.
void Mat4::getUpVector(Vec3* dst) const
{
    dst->set(m[4], m[5], m[6]);
}

void Mat4::getDownVector(Vec3* dst) const
{
    dst->set(-m[4], -m[5], -m[6]);
}

void Mat4::getLeftVector(Vec3* dst) const
{
    dst->set(-m[0], -m[1], -m[2]);
}

void Mat4::getRightVector(Vec3* dst) const
{
    dst->set(m[0], m[1], m[2]);
}

// Forward is the negative z column, which matches the viewing direction of createLookAt.
void Mat4::getForwardVector(Vec3* dst) const
{
    dst->set(-m[8], -m[9], -m[10]);
}

void Mat4::getBackVector(Vec3* dst) const
{
    dst->set(m[8], m[9], m[10]);
}

Mat4 Mat4::operator+(const Mat4& mat) const
{
    Mat4 result(*this);
    result.add(mat);
    return result;
}

Mat4& Mat4::operator+=(const Mat4& mat)
{
    add(mat);
    return *this;
}

Mat4 Mat4::operator-(const Mat4& mat) const
{
    Mat4 result(*this);
    result.subtract(mat);
    return result;
}

Mat4& Mat4::operator-=(const Mat4& mat)
{
    subtract(mat);
    return *this;
}

// Works on a copy, so neither operand changes. The order matters: in a * b, b acts on a vector
// first.
Mat4 Mat4::operator*(const Mat4& mat) const
{
    Mat4 result(*this);
    result.multiply(mat);
    return result;
}

Mat4& Mat4::operator*=(const Mat4& mat)
{
    multiply(mat);
    return *this;
}

} // namespace veved2d
