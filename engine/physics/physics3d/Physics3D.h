#pragma once

// Conversions between the engine's math types and the physics library's.

#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec3.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace veved2d {

btVector3 toBulletVector(const Vec3& vec);
Vec3 fromBulletVector(const btVector3& vec);
btQuaternion toBulletQuaternion(const Quaternion& quat);
Quaternion fromBulletQuaternion(const btQuaternion& quat);
// The basis rows are the matrix's first three rows; the origin its fourth
// column.
btTransform toBulletTransform(const Mat4& mat);
Mat4 fromBulletTransform(const btTransform& transform);

// "bullet2.82"
const char* physicsLibraryName();

} // namespace veved2d
