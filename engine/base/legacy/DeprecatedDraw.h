/*
 * Declares free functions for drawing points, lines, rectangles, polygons, circles and curves, and
 * for setting colour and point size. It does not pull in DrawPrimitives.h, so callers depend on
 * the math headers alone.
 */
#pragma once

// The older names of the immediate drawing functions; each forwards its
// arguments unchanged to DrawPrimitives.

#include "engine/base/math/Color.h"
#include "engine/base/math/Vec2.h"

#include <cstdint>

namespace veved2d {

// A forward declaration is enough because the curve functions take PointArray by pointer.
class PointArray;

void ccDrawInit();
void ccDrawFree();
void ccDrawPoint(const Vec2& point);
void ccDrawPoints(const Vec2* points, unsigned int numberOfPoints);
void ccDrawLine(const Vec2& origin, const Vec2& destination);
void ccDrawRect(const Vec2& origin, const Vec2& destination);
void ccDrawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
// There is no default for closePolygon, so a caller always states whether the outline is closed.
void ccDrawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon);
void ccDrawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color);
// The scales come as a pair: pass both, or use the overload without them.
void ccDrawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY);
void ccDrawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
void ccDrawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                       float scaleY);
void ccDrawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments);
void ccDrawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
void ccDrawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                       unsigned int segments);
void ccDrawCatmullRom(PointArray* points, unsigned int segments);
void ccDrawCardinalSpline(PointArray* config, float tension, unsigned int segments);
// The components are 8 bits wide, so an int of 256 converts to 0.
void ccDrawColor4B(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
void ccDrawColor4F(float r, float g, float b, float a);
void ccPointSize(float pointSize);

} // namespace veved2d
