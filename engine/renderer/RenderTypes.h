#pragma once

#include "engine/base/math/Color.h"
#include "engine/base/math/Vec3.h"

#include <cstdint>

namespace veved2d {

// A pair of GL blend factors; GL_ONE / GL_ZERO means blending off.
struct BlendFunc {
    uint32_t src;
    uint32_t dst;

    bool operator==(const BlendFunc& other) const { return src == other.src && dst == other.dst; }
    bool operator!=(const BlendFunc& other) const { return !(*this == other); }
    bool operator<(const BlendFunc& other) const
    {
        return src < other.src || (src == other.src && dst < other.dst);
    }
};

// A texture coordinate.
struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;
};

// The 24-byte 2D vertex: position at 0, colour at 12, texture coordinate
// at 16. Default-constructed with every field zero.
struct PosColorTexVertex {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(PosColorTexVertex) == 24, "PosColorTexVertex must stay 24 bytes");

// Four vertices: top-left, bottom-left, top-right, bottom-right.
struct PosColorTexQuad {
    PosColorTexVertex tl;
    PosColorTexVertex bl;
    PosColorTexVertex tr;
    PosColorTexVertex br;
};

} // namespace veved2d
