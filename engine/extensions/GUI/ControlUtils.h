#pragma once

#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"

namespace veved2d {

class Node;
class Sprite;

namespace extension {

// Components in 0..1.
struct RgbaColor {
    double r;
    double g;
    double b;
    double a;
};

// h in degrees (0 <= h < 360), -1 for black and not-a-number for the other
// greys; s and v in 0..1.
struct HsvColor {
    double h;
    double s;
    double v;
};

// Helpers shared by the controls.
class ControlUtils {
public:
    static HsvColor rgbToHsv(RgbaColor in);
    // A not-a-number hue with no saturation gives the grey of v.
    static RgbaColor hsvToRgb(HsvColor in);
    // An empty rectangle still counts as its origin.
    static Rect rectUnion(const Rect& src1, const Rect& src2);
    // A sprite of the cached frame, added to the target; null when the
    // cache has no such frame.
    static Sprite* addSpriteToTarget(const char* spriteFrameName, Node* target, Vec2 position, Vec2 anchor);
};

} // namespace extension
} // namespace veved2d
