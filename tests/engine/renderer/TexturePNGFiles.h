#pragma once

// PNG files for texture tests, written through Image.

#include "engine/platform/image/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace texturetest {

// A width x height RGBA PNG whose four quadrants have the four colours
// (RGBA, row 0 at the top): top-left, top-right, bottom-left, bottom-right.
inline bool writeQuadrantPNG(const std::string& path, int width, int height, const std::vector<uint32_t>& colours)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t quadrant = (y >= height / 2 ? 2u : 0u) + (x >= width / 2 ? 1u : 0u);
            const uint32_t c = colours[quadrant % colours.size()];
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<unsigned char>(c >> 24);
            p[1] = static_cast<unsigned char>(c >> 16);
            p[2] = static_cast<unsigned char>(c >> 8);
            p[3] = static_cast<unsigned char>(c);
        }
    }
    auto* image = new veved2d::Image();
    const bool ok = image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8)
        && image->saveToFile(path, false);
    image->release();
    return ok;
}

} // namespace texturetest
