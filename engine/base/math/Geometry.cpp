/*
 * Implements comparison, hit tests and merging for sizes and rectangles. The tests and merge read
 * the edges through getMinX and its siblings, which take a negative width or height as it stands,
 * while unionWithRect first puts the edges in order. Touching edges count as contact throughout.
 */
#include "engine/base/math/Geometry.h"

#include "engine/base/math/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

bool Size::equals(const Size& other) const
{
    return std::fabs(width - other.width) < MATH_FLOAT_EPSILON
           && std::fabs(height - other.height) < MATH_FLOAT_EPSILON;
}

void Rect::setRect(float x, float y, float width, float height)
{
    origin.set(x, y);
    size.setSize(width, height);
}

bool Rect::equals(const Rect& rect) const
{
    return origin.equals(rect.origin) && size.equals(rect.size);
}

bool Rect::containsPoint(const Vec2& point) const
{
    // With a negative width the minimum exceeds the maximum, so no point is contained.
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& rect) const
{
    // Two rectangles miss each other exactly when one lies wholly beyond the other on some axis.
    return !(rect.getMinX() > getMaxX() || getMinX() > rect.getMaxX() || rect.getMinY() > getMaxY()
             || getMinY() > rect.getMaxY());
}

bool Rect::intersectsCircle(const Vec2& center, float radius) const
{
    const float w = size.width / 2;
    const float h = size.height / 2;
    // Distances from the rectangle's centre, made positive so that one quadrant stands for all
    // four.
    const float dx = std::fabs(center.x - (origin.x + w));
    const float dy = std::fabs(center.y - (origin.y + h));

    if (dx > radius + w || dy > radius + h)
        return false;
    // The centre is level with a side, and the check above has shown that the radius reaches it.
    if (dx <= w || dy <= h)
        return true;
    // Only the corner is left. With half sizes 2 and 1, offsets 5 and 5 and radius 5, the gaps are
    // 3 and 4, and 9 + 16 = 25 just touches.
    const float cornerX = dx - w;
    const float cornerY = dy - h;
    return cornerX * cornerX + cornerY * cornerY <= radius * radius;
}

void Rect::merge(const Rect& rect)
{
    const float minX = std::min(getMinX(), rect.getMinX());
    const float minY = std::min(getMinY(), rect.getMinY());
    const float maxX = std::max(getMaxX(), rect.getMaxX());
    const float maxY = std::max(getMaxY(), rect.getMaxY());
    // All four edges are computed before this call, since it overwrites the values they come from.
    setRect(minX, minY, maxX - minX, maxY - minY);
}

namespace rectedges {

struct Edges {
    float left, right, bottom, top;
};

// An x of 10 with width -4 gives left 10 and right 6, swapped to 6 and 10.
Edges ordered(const Rect& r)
{
    Edges e{r.origin.x, r.origin.x + r.size.width, r.origin.y, r.origin.y + r.size.height};
    if (r.size.width < 0)
        std::swap(e.left, e.right);
    if (r.size.height < 0)
        std::swap(e.bottom, e.top);
    return e;
}

} // namespace rectedges

Rect Rect::unionWithRect(const Rect& rect) const
{
    const rectedges::Edges a = rectedges::ordered(*this);
    const rectedges::Edges b = rectedges::ordered(rect);
    const float left = std::min(a.left, b.left);
    const float right = std::max(a.right, b.right);
    const float bottom = std::min(a.bottom, b.bottom);
    const float top = std::max(a.top, b.top);
    return Rect(left, bottom, right - left, top - bottom);
}

} // namespace veved2d
