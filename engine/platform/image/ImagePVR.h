#pragma once

// The pixel-format codes of PVR file headers and the engine formats they
// stand for.

#include "engine/renderer/textures/Texture2D.h"

#include <cstdint>
#include <map>

namespace veved2d {
namespace pvr {

// Version 2: the low byte of the header flags (eleven codes).
using V2PixelFormatMap = std::map<uint32_t, Texture2D::PixelFormat>;
// Version 3: a compressed-format number below 2^32, or up to four channel
// letters in the low four bytes (first channel lowest) with their bit
// counts in the high four bytes (fourteen codes).
using V3PixelFormatMap = std::map<uint64_t, Texture2D::PixelFormat>;

const V2PixelFormatMap& v2PixelFormatMap();
const V3PixelFormatMap& v3PixelFormatMap();

} // namespace pvr
} // namespace veved2d
