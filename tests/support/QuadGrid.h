#pragma once

// 20,000 one-pixel quads over a 160 x 120 frame, for tests that every quad
// of a long run is drawn with its own vertices: quad i covers pixel i in
// row order, red; the 800 quads past the frame's 19,200 pixels start over
// at pixel 0 in green, drawn later. So pixels 0..799 end green and the
// rest red, and only a frame where every quad was drawn looks like that.

#include "engine/base/math/Color.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {
namespace quadgrid {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kQuads = 20000;
constexpr int kPixels = kWidth * kHeight;

inline int pixelX(int quad) { return (quad % kPixels) % kWidth; }
inline int pixelY(int quad) { return (quad % kPixels) / kWidth; }
inline bool isGreen(int quad) { return quad >= kPixels; }

// "" when the RGBA frame (bottom row first) shows the pattern; otherwise
// how many pixels differ and the first few of them.
inline std::string mismatches(const std::vector<uint8_t>& frame)
{
    int wrong = 0;
    std::ostringstream first;
    for (int p = 0; p < kPixels && static_cast<size_t>(p) * 4 + 3 < frame.size(); ++p) {
        const uint8_t* rgb = &frame[static_cast<size_t>(p) * 4];
        const bool green = p < kQuads - kPixels;
        const bool ok = green ? (rgb[0] < 8 && rgb[1] > 247 && rgb[2] < 8) : (rgb[0] > 247 && rgb[1] < 8 && rgb[2] < 8);
        if (!ok && wrong++ < 5)
            first << " pixel " << p << " = (" << int(rgb[0]) << ", " << int(rgb[1]) << ", " << int(rgb[2]) << ")";
    }
    if (wrong == 0)
        return "";
    return std::to_string(wrong) + " pixels differ:" + first.str();
}

} // namespace quadgrid
} // namespace testsupport
