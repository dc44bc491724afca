/*
 * Fills a Vec4 from four floats; the array forms read elements 0 to 3, in x, y, z, w order.
 */
#include "engine/base/math/Vec4.h"

namespace veved2d {

Vec4::Vec4(const float* array)
{
    set(array);
}

void Vec4::set(float xx, float yy, float zz, float ww)
{
    x = xx;
    y = yy;
    z = zz;
    w = ww;
}

void Vec4::set(const float* array)
{
    set(array[0], array[1], array[2], array[3]);
}

} // namespace veved2d
