/*
 * Decodes a TIFF held in memory into RGBA pixels through libtiff. The callbacks in tiffcodec let
 * the library read and seek over a MemorySource as if it were a file, and initWithTiffData opens
 * that source, has the first image converted to 32-bit pixels and copies them into _data. The
 * Image's size and format are set only once the conversion has succeeded.
 */
#include "engine/platform/image/Image.h"

#include <tiffio.h>

#include <cstdlib>
#include <cstring>

namespace veved2d {

namespace tiffcodec {

// The caller's bytes with a read position, passed to libtiff as its client handle. It does not own
// the bytes.
struct MemorySource {
    const unsigned char* data;
    toff_t size;
    toff_t offset;
};

// All or nothing: a request that goes past the end returns 0 and leaves the position alone. With
// 10 bytes left, asking for 12 copies none.
tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* source = static_cast<MemorySource*>(handle);
    // The position is compared with the size first, so the unsigned subtraction after it cannot
    // wrap.
    if (size < 0 || source->offset > source->size || static_cast<toff_t>(size) > source->size - source->offset)
        return 0;
    std::memcpy(buffer, source->data + source->offset, static_cast<size_t>(size));
    source->offset += static_cast<toff_t>(size);
    return size;
}

tmsize_t writeProc(thandle_t, void*, tmsize_t)
{
    return 0;
}

// Targets outside the bytes fail without moving; the end itself is a
// valid position.
toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<MemorySource*>(handle);
    // libtiff passes offsets as unsigned; read as signed, a step backwards from the current
    // position or from the end becomes a negative number again.
    const auto delta = static_cast<long long>(offset);
    long long target;
    switch (whence) {
    case SEEK_CUR:
        target = static_cast<long long>(source->offset) + delta;
        break;
    case SEEK_END:
        target = static_cast<long long>(source->size) + delta;
        break;
    default:
        target = delta;
        break;
    }
    // The sign is tested first, as a negative target would be huge after the cast.
    if (target < 0 || static_cast<toff_t>(target) > source->size)
        return static_cast<toff_t>(-1);
    source->offset = static_cast<toff_t>(target);
    return source->offset;
}

// Nothing to release: the bytes belong to the caller and the source lives on its stack.
int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return static_cast<MemorySource*>(handle)->size;
}

int mapProc(thandle_t, void**, toff_t*)
{
    // Zero says that the file cannot be mapped, and libtiff then goes through readProc and
    // seekProc.
    return 0;
}

void unmapProc(thandle_t, void*, toff_t) {}

// The library's messages are not printed.
int silentHandler(TIFF*, void*, const char*, const char*, va_list)
{
    // A nonzero result marks the message as handled, so libtiff does not pass it on to its global
    // handler.
    return 1;
}

} // namespace tiffcodec

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen)
{
    // The open TIFF keeps a pointer to this local, so TIFFClose has to run before the function
    // returns.
    tiffcodec::MemorySource source{data, static_cast<toff_t>(dataLen), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return false;
    // The handlers are given with the open options so that messages from the opening itself are
    // silenced too.
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffcodec::silentHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffcodec::silentHandler, nullptr);
    TIFF* tif = TIFFClientOpenExt("file.tif", "r", &source, tiffcodec::readProc, tiffcodec::writeProc,
                                  tiffcodec::seekProc, tiffcodec::closeProc, tiffcodec::sizeProc, tiffcodec::mapProc,
                                  tiffcodec::unmapProc, options);
    // libtiff has taken over the settings by now, so the options can go whether or not the opening
    // worked.
    TIFFOpenOptionsFree(options);
    if (!tif)
        return false;

    uint32_t width = 0;
    uint32_t height = 0;
    // A missing tag leaves its variable at 0, which makes the pixel count 0 and the image refused.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    const unsigned long long pixels = static_cast<unsigned long long>(width) * height;
    bool ok = false;
    if (pixels > 0 && pixels * 4 <= largestUnpackedSize()) {
        auto* raster = static_cast<uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(pixels * 4)));
        // Top-left orientation puts the first row of the picture first, so the copy below needs no
        // flipping. The final 0 asks libtiff not to stop at the first error.
        if (raster && TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 0)) {
            _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(pixels * 4)));
            if (_data) {
                // Raster words hold R in the low byte; store bytes R, G, B, A.
                unsigned char* out = _data;
                for (unsigned long long i = 0; i < pixels; ++i, out += 4) {
                    // A word of 0x80402010 is stored as the bytes 10, 20, 40, 80. Taking the
                    // channels out by shifts gives that order on any machine.
                    const uint32_t abgr = raster[i];
                    out[0] = static_cast<unsigned char>(TIFFGetR(abgr));
                    out[1] = static_cast<unsigned char>(TIFFGetG(abgr));
                    out[2] = static_cast<unsigned char>(TIFFGetB(abgr));
                    out[3] = static_cast<unsigned char>(TIFFGetA(abgr));
                }
                _width = static_cast<int>(width);
                _height = static_cast<int>(height);
                _dataLen = static_cast<int>(pixels * 4);
                _renderFormat = Texture2D::PixelFormat::RGBA8888;
                // libtiff's RGBA reader multiplies the colours by alpha where the file has not
                // done so already.
                _hasPremultipliedAlpha = true;
                ok = true;
            }
        }
        // The raster goes back to the allocator it came from; the pixels that are kept are the
        // copy in _data.
        _TIFFfree(raster);
    }
    TIFFClose(tif);
    return ok;
}

} // namespace veved2d
