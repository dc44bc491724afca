#pragma once

#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"

#include <string>

namespace veved2d {

class Image;

// Reads the cap insets of a ".9.png" image: one-pixel markers in the top
// row and the left column of its frame (the right column when the frame is
// stored rotated) mark the stretchable centre. The image's pixels must be
// RGBA, 4 bytes each; positions outside them count as transparent.
class NinePatchImageParser {
public:
    enum class Direction {
        HORIZONTAL = 0,
        VERTICAL = 1,
    };

    // True when the name is longer than ".9.png" and ends in it
    // (case-sensitive).
    static bool isNinePatchImage(const std::string& filepath);

    NinePatchImageParser();
    // The frame is the whole image, not rotated.
    explicit NinePatchImageParser(Image* image);
    NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated);
    virtual ~NinePatchImageParser();

    // The image is not retained.
    void setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated);

    // The centre rectangle in points (pixels divided by the director's
    // content scale factor); zero when the markers are missing.
    Rect parseCapInset() const;

    // The frame's size in whole pixels, exchanged when it is rotated.
    int getFrameWidth() const;
    int getFrameHeight() const;

private:
    // The first and last marker positions along the frame's first row or
    // column, measured from the frame's origin.
    Vec2 parseHorizontalMargin() const;
    Vec2 parseVerticalMargin() const;
    Vec2 parseMargin(Direction direction, int begin, int length, long step) const;
    long getPixelOriginOffset(Direction direction) const;
    int alphaAt(long offset) const;

    // Plain: a parser lives on its caller's stack for one use of an image
    // the caller holds.
    Image* _image = nullptr;
    Rect _imageFrame;
    bool _isRotated = false;
};

} // namespace veved2d
