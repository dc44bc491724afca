#pragma once

#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"

#include <cstdint>
#include <string>

namespace veved2d {

// How a text is drawn with a system font: the face, its pixel size, the
// box it is laid out in and the colour it is filled with.
struct FontDefinition {
    // A system face name, or a ".ttf" file; empty for the default face.
    std::string fontName;
    int fontSize = 0;
    // The box the text is laid out in; a zero side fits the text.
    Size dimensions;
    Color3B fontFillColor = Color3B(255, 255, 255);
    uint8_t fontAlpha = 255;
    bool enableWrap = true;
    // 2 shrinks the font until the text fits the box.
    int overflow = 0;
};

} // namespace veved2d
