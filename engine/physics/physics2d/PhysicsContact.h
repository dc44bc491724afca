#pragma once

#include "engine/base/math/Vec2.h"

namespace veved2d {

// The touching points of a contact (up to POINT_MAX) and its normal.
struct PhysicsContactData {
    static const int POINT_MAX = 4;
    Vec2 points[POINT_MAX];
    int count = 0;
    Vec2 normal;
};

} // namespace veved2d
