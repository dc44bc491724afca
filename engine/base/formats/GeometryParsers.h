#pragma once

// Points, sizes and rectangles in the braced text form of property-list
// sprite sheets: "{3,4}" and "{{3,4},{30,40}}". Malformed text gives the
// zero value. Numbers keep at most 7 digits after the decimal point.

#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"

#include <string>

namespace veved2d {

Vec2 pointFromString(const std::string& str);
Size sizeFromString(const std::string& str);
Rect rectFromString(const std::string& str);

} // namespace veved2d
