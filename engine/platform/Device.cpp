/*
 * Answers screen queries through Xlib and turns text into RGBA pixels. For text, one shared
 * BitmapDC selects the font and draws a coverage bitmap, which is then mapped through a colour
 * table into a block handed to the returned Data. The drawing context keeps its font and bitmap
 * between calls, so a bitmap must be used before the next text is drawn.
 */
#include "engine/platform/Device.h"

#include "engine/base/Log.h"
#include "engine/platform/BitmapDC.h"
#include "engine/renderer/textures/FontDefinition.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace veved2d {

namespace device_detail {

BitmapDC& sharedBitmapDC()
{
    static BitmapDC s_bitmapDC;
    return s_bitmapDC;
}

// The negated test also sends NaN to 0, and the upper test keeps the cast within int range. So
// 12.9 gives 12, and -3 gives 0, which lets the layout fit the text.
int toPixels(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

} // namespace device_detail

int Device::getDPI()
{
    static int s_dpi = -1;
    // The fallback of 96 is kept too, so a display that cannot be opened is not tried again.
    if (s_dpi < 0) {
        int dpi = 96;
        if (Display* display = XOpenDisplay(nullptr)) {
            const int screen = DefaultScreen(display);
            const int widthMM = DisplayWidthMM(display, screen);
            // Ten times 25.4 mm makes the 254: 1920 pixels over 508 mm give 96. A screen that
            // reports no width keeps the default instead of dividing by zero.
            if (widthMM > 0)
                dpi = static_cast<int>(DisplayWidth(display, screen) * 254.0 / widthMM / 10.0);
            XCloseDisplay(display);
        }
        s_dpi = dpi;
    }
    return s_dpi;
}

void Device::setAccelerometerEnabled(bool /*isEnabled*/) {}

void Device::setAccelerometerInterval(double /*interval*/) {}

void Device::setKeepScreenOn(bool /*keepScreenOn*/) {}

void Device::vibrate(float /*duration*/) {}

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, int align, int& width,
                                   int& height, bool& hasPremultipliedAlpha)
{
    Data ret;
    if (!text)
        return ret;
    BitmapDC& dc = device_detail::sharedBitmapDC();
    // Once per missing face, not once per label.
    if (!dc.setFont(textDefinition.fontName, textDefinition.fontSize, false) && dc.isNewlyMissing())
        log("Can't found font(%s), use system default", textDefinition.fontName.c_str());

    int bitmapWidth = device_detail::toPixels(textDefinition.dimensions.width);
    int bitmapHeight = device_detail::toPixels(textDefinition.dimensions.height);
    if (dc.drawText(text, bitmapWidth, bitmapHeight, align, textDefinition.fontName, textDefinition.fontSize,
                    textDefinition.enableWrap, textDefinition.overflow)
        == 0)
        return ret;
    const BitmapDC::Bitmap* bitmap = dc.getBitmap();
    // The loop below reads one coverage byte per pixel of these sizes, so they must match the
    // bitmap.
    if (!bitmap || bitmap->width != bitmapWidth || bitmap->height != bitmapHeight)
        return ret;

    const size_t pixelCount = static_cast<size_t>(bitmapWidth) * static_cast<size_t>(bitmapHeight);
    auto* pixels = static_cast<unsigned char*>(malloc(pixelCount * 4));
    if (!pixels)
        return ret;
    // A text bitmap can hold tens of millions of pixels: the pixel of each
    // coverage value is made once, and runs of none or full coverage (most
    // of the bitmap) are written a block at a time.
    const unsigned alpha = textDefinition.fontAlpha;
    const Color3B& fill = textDefinition.fontFillColor;
    uint32_t pixelOf[256];
    for (unsigned c = 0; c < 256; ++c) {
        // With alpha 128, coverage 128 gives 128 * 128 / 255 = 64. Copying bytes keeps the RGBA
        // order in memory whatever the machine's byte order.
        const unsigned char rgba[4] = {fill.r, fill.g, fill.b, static_cast<unsigned char>(alpha * c / 255u)};
        std::memcpy(&pixelOf[c], rgba, sizeof rgba);
    }
    constexpr size_t kRun = 256;
    unsigned char none[kRun];
    unsigned char full[kRun];
    std::memset(none, 0, kRun);
    std::memset(full, 255, kRun);
    uint32_t noneRun[kRun];
    uint32_t fullRun[kRun];
    for (size_t i = 0; i < kRun; ++i) {
        noneRun[i] = pixelOf[0];
        fullRun[i] = pixelOf[255];
    }
    const unsigned char* coverage = bitmap->coverage.data();
    auto* out = reinterpret_cast<uint32_t*>(pixels);
    for (size_t at = 0; at < pixelCount; at += kRun) {
        // The last block may be shorter: 600 pixels go as 256, 256 and 88.
        const size_t n = std::min(kRun, pixelCount - at);
        if (std::memcmp(coverage + at, none, n) == 0) {
            std::memcpy(out + at, noneRun, n * sizeof(uint32_t));
        } else if (std::memcmp(coverage + at, full, n) == 0) {
            std::memcpy(out + at, fullRun, n * sizeof(uint32_t));
        } else {
            for (size_t i = at; i < at + n; ++i)
                out[i] = pixelOf[coverage[i]];
        }
    }
    ret.fastSet(pixels, static_cast<ssize_t>(pixelCount * 4));
    // The outputs are set only here, so the failing returns above leave them alone.
    width = bitmapWidth;
    height = bitmapHeight;
    hasPremultipliedAlpha = false;
    return ret;
}

} // namespace veved2d
