/*
 * Converts colours between RGB and HSV and offers two small helpers, for joining rectangles and
 * for placing a cached sprite frame in a node. The functions keep no state of their own. The two
 * conversions share a convention for colours without a hue: black carries -1 and the other greys
 * not-a-number, and hsvToRgb reads those marks back.
 */
#include "engine/extensions/GUI/ControlUtils.h"

#include "engine/base/Log.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>

namespace veved2d {
namespace extension {

HsvColor ControlUtils::rgbToHsv(RgbaColor in)
{
    HsvColor out{};
    const double min = std::min(in.r, std::min(in.g, in.b));
    const double max = std::max(in.r, std::max(in.g, in.b));
    out.v = max;
    const double delta = max - min;
    if (max > 0.0) {
        out.s = delta / max;
    } else {
        out.s = 0.0;
        // Black has no saturation or hue to compute, and returning here avoids dividing by a zero
        // maximum.
        out.h = -1.0;
        return out;
    }
    // A grey (delta 0) keeps the not-a-number hue that marks it.
    if (in.r >= max)
        out.h = (in.g - in.b) / delta;
    else if (in.g >= max)
        out.h = 2.0 + (in.b - in.r) / delta;
    else
        out.h = 4.0 + (in.r - in.g) / delta;
    // Turns sixths of the colour circle into degrees. For r = 1, g = 0, b = 0.5 the hue is -0.5,
    // then -30, and the wrap below makes it 330. A not-a-number hue fails that comparison and
    // passes through.
    out.h *= 60.0;
    if (out.h < 0.0)
        out.h += 360.0;
    return out;
}

RgbaColor ControlUtils::hsvToRgb(HsvColor in)
{
    RgbaColor out{};
    out.a = 1.0;
    if (in.s <= 0.0) {
        const double grey = std::isnan(in.h) ? in.v : 0.0;
        out.r = out.g = out.b = grey;
        return out;
    }
    double hh = in.h;
    if (hh >= 360.0)
        hh = 0.0;
    hh /= 60.0;
    // Truncated toward zero; a hue no integer holds takes the last case.
    const long i = (std::isfinite(hh) && std::fabs(hh) < 1e9) ? static_cast<long>(hh) : 5;
    const double ff = hh - static_cast<double>(i);
    // For h = 75, s = 1, v = 1: hh is 1.25, i is 1 and ff is 0.25, so p = 0, q = 0.75 and t =
    // 0.25. Case 1 then gives (0.75, 1, 0).
    const double p = in.v * (1.0 - in.s);
    const double q = in.v * (1.0 - in.s * ff);
    const double t = in.v * (1.0 - in.s * (1.0 - ff));
    switch (i) {
    case 0:
        out.r = in.v, out.g = t, out.b = p;
        break;
    case 1:
        out.r = q, out.g = in.v, out.b = p;
        break;
    case 2:
        out.r = p, out.g = in.v, out.b = t;
        break;
    case 3:
        out.r = p, out.g = q, out.b = in.v;
        break;
    case 4:
        out.r = t, out.g = p, out.b = in.v;
        break;
    default:
        out.r = in.v, out.g = p, out.b = q;
        break;
    }
    return out;
}

Rect ControlUtils::rectUnion(const Rect& src1, const Rect& src2)
{
    // Works on edges, so a gap is covered too: spans 0 to 10 and 20 to 30 give 0 to 30.
    const float x1 = std::min(src1.getMinX(), src2.getMinX());
    const float y1 = std::min(src1.getMinY(), src2.getMinY());
    const float x2 = std::max(src1.getMaxX(), src2.getMaxX());
    const float y2 = std::max(src1.getMaxY(), src2.getMaxY());
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

Sprite* ControlUtils::addSpriteToTarget(const char* spriteFrameName, Node* target, Vec2 position, Vec2 anchor)
{
    if (!spriteFrameName || !target) {
        log("ControlUtils::addSpriteToTarget: a sprite frame name and a target are needed");
        return nullptr;
    }
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame)
        return nullptr;
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    if (!sprite)
        return nullptr;
    sprite->setPosition(position);
    sprite->setAnchorPoint(anchor);
    // The target now holds the sprite; the returned pointer is borrowed.
    target->addChild(sprite);
    return sprite;
}

} // namespace extension
} // namespace veved2d
