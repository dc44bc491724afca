#pragma once

#include "engine/base/Data.h"

namespace veved2d {

struct FontDefinition;

// Device functions of the desktop platform: screen DPI, system-font text
// pixels, and the switches that mobile devices have.
class Device {
public:
    Device() = delete;

    // Horizontal pixels per inch of the screen, computed once; 96 when
    // there is no display to ask.
    static int getDPI();

    // Nothing on this platform.
    static void setAccelerometerEnabled(bool isEnabled);
    static void setAccelerometerInterval(double interval);
    static void setKeepScreenOn(bool keepScreenOn);
    static void vibrate(float duration);

    // The text drawn with the definition's system font into a box of its
    // dimensions, aligned by the code (low four bits horizontal: 1 left,
    // 2 right, 3 centre; high four bits vertical: 1 top, 2 bottom,
    // 3 centre): width x height RGBA8888 pixels, rows top to bottom, in the
    // fill colour with the drawn coverage scaled by fontAlpha / 255 as
    // alpha, not premultiplied. Empty on failure, leaving width and height
    // as they were.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, int align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);
};

} // namespace veved2d
