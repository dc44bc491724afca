#pragma once

// All math value types.
#include "engine/base/math/AABB.h"
#include "engine/base/math/AffineTransform.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Frustum.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/MathUtil.h"
#include "engine/base/math/OBB.h"
#include "engine/base/math/Plane.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
