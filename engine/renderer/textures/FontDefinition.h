#pragma once

#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"

#include <cstdint>
#include <string>

namespace veved2d {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };

enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

// A drop shadow under a text.
struct FontShadow {
    bool shadowEnabled = false;
    Size shadowOffset;
    float shadowBlur = 0.0f;
    float shadowOpacity = 0.0f;
};

// An outline around a text.
struct FontStroke {
    bool strokeEnabled = false;
    Color3B strokeColor = Color3B(0, 0, 0);
    uint8_t strokeAlpha = 255;
    float strokeSize = 0.0f;
};

// How a text is drawn with a system font: the face, its pixel size, the
// box it is laid out in and the colour it is filled with.
struct FontDefinition {
    // A system face name, or a ".ttf" file; empty for the default face.
    std::string fontName;
    int fontSize = 0;
    TextHAlignment alignment = TextHAlignment::CENTER;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    // Filled by labels; the system-font renderer does not read it.
    float lineSpacing = 0.0f;
    // The box the text is laid out in; a zero side fits the text.
    Size dimensions;
    Color3B fontFillColor = Color3B(255, 255, 255);
    uint8_t fontAlpha = 255;
    FontShadow shadow;
    FontStroke stroke;
    bool enableWrap = true;
    // 2 shrinks the font until the text fits the box.
    int overflow = 0;
};

} // namespace veved2d
