/*
 * Converts vectors, quaternions and transforms between the engine's types and Bullet's by copying
 * components. Mat4 stores columns one after another while Bullet's basis is addressed by rows, so
 * the two transform functions must use matching index patterns.
 */
#include "engine/physics/physics3d/Physics3D.h"

namespace veved2d {

btVector3 toBulletVector(const Vec3& vec)
{
    return btVector3(vec.x, vec.y, vec.z);
}

Vec3 fromBulletVector(const btVector3& vec)
{
    return Vec3(vec.x(), vec.y(), vec.z());
}

btQuaternion toBulletQuaternion(const Quaternion& quat)
{
    return btQuaternion(quat.x, quat.y, quat.z, quat.w);
}

Quaternion fromBulletQuaternion(const btQuaternion& quat)
{
    return Quaternion(quat.x(), quat.y(), quat.z(), quat.w());
}

btTransform toBulletTransform(const Mat4& mat)
{
    const float* m = mat.m;
    // Row 0 is m[0], m[4], m[8]. The bottom row of the matrix is dropped.
    btMatrix3x3 basis(m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]);
    return btTransform(basis, btVector3(m[12], m[13], m[14]));
}

Mat4 fromBulletTransform(const btTransform& transform)
{
    // Only twelve entries are written below; the bottom row stays as the constructor sets it.
    Mat4 mat;
    const btMatrix3x3& basis = transform.getBasis();
    for (int row = 0; row < 3; ++row) {
        mat.m[row] = basis[row].x();
        mat.m[row + 4] = basis[row].y();
        mat.m[row + 8] = basis[row].z();
    }
    const btVector3& origin = transform.getOrigin();
    mat.m[12] = origin.x();
    mat.m[13] = origin.y();
    mat.m[14] = origin.z();
    return mat;
}

const char* physicsLibraryName()
{
    return "bullet2.82";
}

} // namespace veved2d
