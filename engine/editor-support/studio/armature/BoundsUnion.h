#pragma once

// The smallest rectangle holding a set of boxes, widened one box at a time;
// the zero rectangle until the first box.

#include "engine/base/math/Geometry.h"

#include <algorithm>

namespace vevedstudio {

class BoundsUnion {
public:
    void add(const veved2d::Rect& box)
    {
        if (_empty) {
            _minX = box.getMinX();
            _minY = box.getMinY();
            _maxX = box.getMaxX();
            _maxY = box.getMaxY();
            _empty = false;
            return;
        }
        _minX = std::min(_minX, box.getMinX());
        _minY = std::min(_minY, box.getMinY());
        _maxX = std::max(_maxX, box.getMaxX());
        _maxY = std::max(_maxY, box.getMaxY());
    }
    bool empty() const { return _empty; }
    veved2d::Rect rect() const { return veved2d::Rect(_minX, _minY, _maxX - _minX, _maxY - _minY); }

private:
    float _minX = 0.0f;
    float _minY = 0.0f;
    float _maxX = 0.0f;
    float _maxY = 0.0f;
    bool _empty = true;
};

} // namespace vevedstudio
