#pragma once

namespace veved2d {
namespace utils {

// Decimal text to double, keeping at most 7 digits after the decimal point.
// A null text gives 0.
double atof(const char* str);

} // namespace utils
} // namespace veved2d
