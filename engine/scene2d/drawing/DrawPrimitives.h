#pragma once

#include "engine/base/math/Color.h"
#include "engine/base/math/Vec2.h"

#include <cstdint>

namespace veved2d {

class PointArray;

// Immediate drawing in one colour through the shared "ShaderPosition_uColor"
// program: each call issues its GL draw at once with the director's current
// model-view and projection, so it belongs inside a custom render command.
// Counts of 0 (points, polygon corners, segments) and splines without
// control points draw nothing. Main thread only.
namespace DrawPrimitives {

// Far more segments than any curve on a screen shows; the circles, curves
// and splines here and in DrawNode draw nothing past it (one line the first
// time for each function): more would cost one call minutes and gigabytes.
constexpr unsigned int MOST_SEGMENTS = 100000;

// Fetches and retains the program once; every drawing call does it first.
void lazyInit();
void init();
// Releases the program; the next drawing call fetches it again.
void free();

void drawPoint(const Vec2& point);
void drawPoints(const Vec2* points, unsigned int numberOfPoints);
void drawLine(const Vec2& origin, const Vec2& destination);
void drawRect(const Vec2& origin, const Vec2& destination);
void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
// A line loop when closed, else a line strip.
void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon);
void drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color);
// Angles in radians.
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments);
void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments);
void drawCardinalSpline(PointArray* config, float tension, unsigned int segments);
void drawCatmullRom(PointArray* points, unsigned int segments);

// Each byte / 255.
void drawColor4B(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
void drawColor4F(float r, float g, float b, float a);
// In points: multiplied by the director's content scale factor.
void setPointSize(float pointSize);

} // namespace DrawPrimitives

} // namespace veved2d
