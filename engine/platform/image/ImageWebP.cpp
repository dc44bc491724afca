/*
 * Fills an Image from WebP data by reading the header first, rejecting empty or too large sizes
 * before anything is allocated, and then letting libwebp decode straight into the malloc'ed buffer
 * that becomes the image's pixels.
 */
#include "engine/platform/image/Image.h"

#include <webp/decode.h>

#include <cstdlib>

namespace veved2d {

bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return false;
    if (WebPGetFeatures(data, static_cast<size_t>(dataLen), &config.input) != VP8_STATUS_OK)
        return false;
    if (config.input.width <= 0 || config.input.height <= 0)
        return false;

    const bool alpha = config.input.has_alpha != 0;
    const int channels = alpha ? 4 : 3;
    // The product is formed in 64 bits, so large sizes reach the limit check without wrapping.
    const unsigned long long total =
        static_cast<unsigned long long>(config.input.width) * static_cast<unsigned>(config.input.height) * channels;
    if (total > largestUnpackedSize())
        return false;
    // With alpha the decoder premultiplies.
    config.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    _renderFormat = alpha ? Texture2D::PixelFormat::RGBA8888 : Texture2D::PixelFormat::RGB888;
    _hasPremultipliedAlpha = alpha;
    _width = config.input.width;
    _height = config.input.height;
    _dataLen = static_cast<int>(total);
    _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(total)));
    if (!_data)
        return false;

    config.output.u.RGBA.rgba = _data;
    // Rows follow each other without padding: 5 RGB pixels take 15 bytes.
    config.output.u.RGBA.stride = _width * channels;
    config.output.u.RGBA.size = static_cast<size_t>(total);
    // Makes libwebp write into _data without owning it, which is why the failure path below frees
    // it.
    config.output.is_external_memory = 1;
    if (WebPDecode(data, static_cast<size_t>(dataLen), &config) != VP8_STATUS_OK) {
        std::free(_data);
        _data = nullptr;
        _dataLen = 0;
        return false;
    }
    return true;
}

} // namespace veved2d
