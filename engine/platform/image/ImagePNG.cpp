/*
 * Decodes PNG data in memory into the image's buffer and writes the image's pixels out as an 8-bit
 * PNG, both through libpng. Reading asks libpng for transformations that bring the many PNG
 * layouts down to 8-bit grey, grey with alpha, RGB or RGBA, and multiplies RGBA colours by alpha
 * when that is switched on. Errors, including the code's own calls to png_error, jump back to the
 * setjmp point of the running method, where the codec and temporary buffers are freed and false is
 * returned.
 */
#include "engine/platform/image/Image.h"

#include "engine/platform/files/FileUtils.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace veved2d {

namespace pngcodec {

// Cursor over the caller's bytes, which are not copied; offset never exceeds size, as
// readFromBuffer checks before it advances.
struct ReadSource {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void readFromBuffer(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    // png_error does not return. With 100 bytes, 90 of them read, a request for 12 fails since 10
    // remain.
    if (length > source->size - source->offset)
        png_error(png, "pngReaderCallback failed");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// Library warnings are not reported.
void ignoreWarning(png_structp, png_const_charp) {}

} // namespace pngcodec

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen)
{
    // The length test comes first, as png_sig_cmp reads 8 bytes.
    if (dataLen < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, pngcodec::ignoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Rows are set up after the jump target; nothing below owns memory
    // except _data, which the image frees.
    png_bytep* volatile rows = nullptr;
    // rows is volatile as it changes after this point; if the jump comes earlier it is still null,
    // which free accepts.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(rows);
        return false;
    }
    pngcodec::ReadSource source{data, static_cast<size_t>(dataLen), 0};
    png_set_read_fn(png, &source, pngcodec::readFromBuffer);
    png_read_info(png, info);

    _width = static_cast<int>(png_get_image_width(png, info));
    _height = static_cast<int>(png_get_image_height(png, info));
    const png_byte bitDepth = png_get_bit_depth(png, info);
    png_uint_32 colorType = png_get_color_type(png, info);

    // Transformations must be chosen after png_read_info and before png_read_update_info. A
    // palette picture with transparency becomes RGB here and RGBA through the tRNS step below.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    // Scales the values to the full range, so 1-bit grey gives 0 and 255 rather than 0 and 1.
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    // 1 for a plain picture, 7 for an Adam7 interlaced one.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Read again because the update makes info describe the transformed rows, and the format and
    // row size below must match those.
    colorType = png_get_color_type(png, info);

    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        _renderFormat = Texture2D::PixelFormat::I8;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        _renderFormat = Texture2D::PixelFormat::AI88;
        break;
    case PNG_COLOR_TYPE_RGB:
        _renderFormat = Texture2D::PixelFormat::RGB888;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        _renderFormat = Texture2D::PixelFormat::RGBA8888;
        break;
    default:
        break;
    }

    const size_t rowBytes = png_get_rowbytes(png, info);
    const unsigned long long total = static_cast<unsigned long long>(rowBytes) * static_cast<unsigned>(_height);
    // Raising a libpng error reuses the clean-up at the jump target.
    if (total == 0 || total > largestUnpackedSize())
        png_error(png, "image too large");
    _dataLen = static_cast<int>(total);
    _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(total)));
    if (!_data)
        png_error(png, "out of memory");
    const bool premultiply = colorType == PNG_COLOR_TYPE_RGB_ALPHA && s_PNGPremultipliedAlphaEnabled;
    if (passes == 1) {
        // Each row is decoded into its place and premultiplied while it is
        // still in the cache.
        for (int i = 0; i < _height; ++i) {
            png_bytep row = _data + static_cast<size_t>(i) * rowBytes;
            png_read_row(png, row, nullptr);
            // libpng undoes row filters with its own copy of the previous row, so changing this
            // one does not disturb the next.
            if (premultiply)
                premultiplyPixels(row, static_cast<size_t>(_width));
        }
    } else {
        // Interlaced: every pass touches every row.
        rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(_height)));
        if (!rows)
            png_error(png, "out of memory");
        for (int i = 0; i < _height; ++i)
            rows[i] = _data + static_cast<size_t>(i) * rowBytes;
        png_read_image(png, rows);
        // Waits for the last pass, as multiplying after each pass would darken pixels again: 200
        // at alpha 128 gives (200 x 129) >> 8 = 100, and a second time 50.
        if (premultiply)
            premultiplyPixels(_data, static_cast<size_t>(_width) * static_cast<size_t>(_height));
    }
    // Reads the chunks after the pixels up to the end marker; an error there still makes the whole
    // decode fail.
    png_read_end(png, nullptr);

    // Switched off, RGBA pixels count as premultiplied already.
    if (colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        _hasPremultipliedAlpha = true;
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    return true;
}

// Writes the colours as _data holds them: premultiplied pixels are not divided by alpha again. An
// image without alpha is written as RGB whatever isToRGB says.
bool Image::saveImageToPNG(const std::string& filePath, bool isToRGB)
{
    FileUtils* fs = FileUtils::getInstance();
    FILE* fp = std::fopen(fs->getSuitableFOpen(filePath).c_str(), "wb");
    if (!fp)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, pngcodec::ignoreWarning);
    if (!png) {
        std::fclose(fp);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(fp);
        return false;
    }
    const bool withAlpha = hasAlpha() && !isToRGB;
    const bool dropAlpha = hasAlpha() && isToRGB;
    png_bytep* volatile rows = nullptr;
    unsigned char* volatile rgbCopy = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        std::free(rows);
        std::free(rgbCopy);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(_width), static_cast<png_uint_32>(_height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_set_packing(png);

    const size_t pixels = static_cast<size_t>(_width) * static_cast<size_t>(_height);
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(_height > 0 ? _height : 1)));
    if (!rows)
        png_error(png, "out of memory");
    const unsigned char* source = _data;
    size_t rowBytes = static_cast<size_t>(_width) * (withAlpha ? 4 : 3);
    if (dropAlpha) {
        // png_write_image wants pointers to all rows at once, so the RGB copy covers the whole
        // picture; pixel 2 moves from byte 8 to byte 6.
        rgbCopy = static_cast<unsigned char*>(std::malloc(pixels * 3 > 0 ? pixels * 3 : 1));
        if (!rgbCopy)
            png_error(png, "out of memory");
        for (size_t i = 0; i < pixels; ++i)
            std::memcpy(rgbCopy + i * 3, _data + i * 4, 3);
        source = rgbCopy;
        rowBytes = static_cast<size_t>(_width) * 3;
    }
    // The rows point into source, so rgbCopy must live until the writing is done.
    for (int i = 0; i < _height; ++i)
        rows[i] = const_cast<png_bytep>(source + static_cast<size_t>(i) * rowBytes);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::free(rows);
    std::free(rgbCopy);
    // The last buffered bytes are written at the close, so a failure there counts as a failed
    // save.
    return std::fclose(fp) == 0;
}

} // namespace veved2d
