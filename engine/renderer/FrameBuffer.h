#pragma once

namespace veved2d {
namespace experimental {

// A viewport: left, bottom, width, height.
struct Viewport {
    Viewport() = default;
    Viewport(float left, float bottom, float width, float height)
        : _left(left)
        , _bottom(bottom)
        , _width(width)
        , _height(height)
    {
    }

    float _left = 0.0f;
    float _bottom = 0.0f;
    float _width = 1.0f;
    float _height = 1.0f;
};

} // namespace experimental
} // namespace veved2d
