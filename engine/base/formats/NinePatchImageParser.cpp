/*
 * Finds the stretchable centre of a nine-patch image by scanning the alpha of its marker lines.
 * parseCapInset first checks that the frame lies in the image, then has parseMargin walk one row
 * and one column from the offset getPixelOriginOffset gives, reading through alphaAt. The two
 * results become a pixel rectangle, which is divided by the content scale.
 */
#include "engine/base/formats/NinePatchImageParser.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/image/Image.h"

namespace veved2d {

namespace {

const char kNinePatchSuffix[] = ".9.png";
// sizeof counts the terminating zero, hence 7 - 1 = 6.
constexpr size_t kNinePatchSuffixLength = sizeof(kNinePatchSuffix) - 1;

// The frame (a sprite sheet's field) lies in the image, in whole ints.
bool ninePatchFrameInImage(const Rect& frame, const Image* image)
{
    if (!image)
        return false;
    const std::optional<int> x = checked::inRange<int>(frame.origin.x, 0, image->getWidth());
    const std::optional<int> y = checked::inRange<int>(frame.origin.y, 0, image->getHeight());
    const std::optional<int> w = checked::inRange<int>(frame.size.width, 0, image->getWidth());
    const std::optional<int> h = checked::inRange<int>(frame.size.height, 0, image->getHeight());
    // The optionals are tested before they are dereferenced. The sums catch a frame that starts
    // inside and runs out: x 90 and width 20 each fit an image 100 wide, but 110 does not.
    return x && y && w && h && *x + *w <= image->getWidth() && *y + *h <= image->getHeight();
}

} // namespace

bool NinePatchImageParser::isNinePatchImage(const std::string& filepath)
{
    // The size test comes first so that the subtraction cannot wrap below zero.
    return filepath.size() > kNinePatchSuffixLength &&
           filepath.compare(filepath.size() - kNinePatchSuffixLength, kNinePatchSuffixLength, kNinePatchSuffix) == 0;
}

NinePatchImageParser::NinePatchImageParser() = default;

NinePatchImageParser::NinePatchImageParser(Image* image)
    : _image(image)
    , _imageFrame(0, 0, image ? static_cast<float>(image->getWidth()) : 0.f,
                  image ? static_cast<float>(image->getHeight()) : 0.f)
{
}

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated)
    : _image(image)
    , _imageFrame(frameRect)
    , _isRotated(rotated)
{
}

NinePatchImageParser::~NinePatchImageParser() = default;

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated)
{
    _image = image;
    _imageFrame = frameRect;
    _isRotated = rotated;
}

int NinePatchImageParser::getFrameWidth() const
{
    // _imageFrame.size is the unrotated size. Rotated with size 30 by 50, the frame covers 50 by
    // 30 pixels in the image.
    return static_cast<int>(_isRotated ? _imageFrame.size.height : _imageFrame.size.width);
}

int NinePatchImageParser::getFrameHeight() const
{
    return static_cast<int>(_isRotated ? _imageFrame.size.width : _imageFrame.size.height);
}

long NinePatchImageParser::getPixelOriginOffset(Direction direction) const
{
    const long imageWidth = _image ? _image->getWidth() : 0;
    const long fx = static_cast<long>(_imageFrame.origin.x);
    const long fy = static_cast<long>(_imageFrame.origin.y);
    // Pixels lie row by row: in an image 64 wide, origin (2,3) gives 4 * (3 * 64 + 2) = 776.
    long offset = 4 * (fy * imageWidth + fx);
    // The marker column is the rightmost one here; a frame width of 10 adds 36 bytes.
    if (direction == Direction::VERTICAL && _isRotated)
        offset += 4L * (getFrameWidth() - 1);
    return offset;
}

int NinePatchImageParser::alphaAt(long offset) const
{
    if (!_image || !_image->getData() || offset < 0 || offset + 3 >= _image->getDataLen())
        return 0;
    return _image->getData()[offset + 3];
}

Vec2 NinePatchImageParser::parseMargin(Direction direction, int begin, int length, long step) const
{
    const long origin = getPixelOriginOffset(direction);
    // Starting from the first pixel's own alpha means a marker that begins there leaves first at
    // 0.
    int previous = alphaAt(origin);
    int first = 0;
    int last = 0;
    // One position past the frame is inspected, so a marker that reaches
    // the frame's end closes there.
    for (int i = begin; i <= begin + length; ++i) {
        const int alpha = alphaAt(origin + step * (i - begin));
        if (alpha != previous) {
            if (alpha != 0) {
                first = i - begin;
            } else {
                // The end is exclusive: a marker over pixels 3 to 6 gives (3, 7), so the
                // difference 4 is its length.
                last = i - begin;
                break;
            }
        }
        previous = alpha;
    }
    return Vec2(static_cast<float>(first), static_cast<float>(last));
}

Vec2 NinePatchImageParser::parseHorizontalMargin() const
{
    return parseMargin(Direction::HORIZONTAL, static_cast<int>(_imageFrame.origin.x), getFrameWidth(), 4);
}

Vec2 NinePatchImageParser::parseVerticalMargin() const
{
    const long imageWidth = _image ? _image->getWidth() : 0;
    return parseMargin(Direction::VERTICAL, static_cast<int>(_imageFrame.origin.y), getFrameHeight(), 4 * imageWidth);
}

Rect NinePatchImageParser::parseCapInset() const
{
    const Rect inPixels = _isRotated ? Rect(_imageFrame.origin, Size(_imageFrame.size.height, _imageFrame.size.width))
                                     : _imageFrame;
    if (!ninePatchFrameInImage(inPixels, _image)) {
        log("NinePatchImageParser: frame (%g, %g, %g, %g) is not inside its image, no cap insets",
            static_cast<double>(_imageFrame.origin.x), static_cast<double>(_imageFrame.origin.y),
            static_cast<double>(_imageFrame.size.width), static_cast<double>(_imageFrame.size.height));
        return Rect::ZERO;
    }
    const Vec2 horizontal = parseHorizontalMargin();
    const Vec2 vertical = parseVerticalMargin();
    Rect inset;
    if (_isRotated) {
        // The image's axes are exchanged here, so the column scan gives the width and the row scan
        // the height. y is counted from the row's far end: height 50 with horizontal (10, 20)
        // gives y 30 and height 10.
        inset = Rect(vertical.y, _imageFrame.size.height - horizontal.y, vertical.y - vertical.x,
                     horizontal.y - horizontal.x);
    } else {
        // Horizontal (3, 7) and vertical (2, 5) give (3, 2, 4, 3); at scale 2 that becomes (1.5,
        // 1, 2, 1.5).
        inset = Rect(horizontal.x, vertical.x, horizontal.y - horizontal.x, vertical.y - vertical.x);
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Rect(inset.origin.x / scale, inset.origin.y / scale, inset.size.width / scale, inset.size.height / scale);
}

} // namespace veved2d
