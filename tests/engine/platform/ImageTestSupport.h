/*
 * Builds image files in memory, so that tests need no sample files on disk. The encoders turn raw
 * pixel bytes into a finished file, the wrappers compress such a file once more, and the container
 * builders lay out a zeroed header by hand and join the payload to it. All of these hand back a
 * plain byte vector, so their results can be nested or cut short before they are loaded. The
 * fixture at the end passes the bytes to an Image and drops the process-wide configuration after
 * each test, because the extension list set there would otherwise carry over to the next one.
 */
#pragma once

// Fixtures for the image tests: encoders over the codec libraries, the
// wrapping formats, and a way to give the configuration a driver's
// extension list.

#include "engine/base/settings/Configuration.h"
#include "engine/platform/image/Image.h"

#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace imagetest {

using Bytes = std::vector<unsigned char>;

// Shifting by 8 * i brings out the lowest byte first whatever the host's byte order is, so
// 0x04030201 is appended as 01 02 03 04.
inline void appendLE32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Overwrites four bytes in place and neither grows nor checks the vector, so the header must
// already be at least offset + 4 bytes long.
inline void putLE32(Bytes& out, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The left operand is taken by value: a caller's named vector stays as it was, while a temporary
// is moved in without a copy.
inline Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// --- PNG ---

struct PNGPicture {
    int width;
    int height;
    int colorType;
    int bitDepth;
    // The row length is worked out as the size divided by the height, so this must hold a whole
    // number of equal rows and the height must not be zero.
    Bytes rows; // packed rows as the PNG stores them
    // Left empty, no PLTE chunk is written; a palette colour type needs it filled.
    std::vector<png_color> palette;
    Bytes transparency; // tRNS entries for palette images
    bool interlaced = false;
};

// The io pointer is the vector registered with png_set_write_fn, so each block libpng produces
// lands at the end of encodePNG's result.
inline void pngAppend(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The vector has nothing to flush, but a null flush callback would make libpng fall back to its
// default, which treats the io pointer as a FILE.
inline void pngNoFlush(png_structp) {}

inline Bytes encodePNG(const PNGPicture& picture)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so the cleanup, the recorded test
    // failure and the empty result cover every libpng call below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "PNG encoding failed";
        return {};
    }
    png_set_write_fn(png, &out, pngAppend, pngNoFlush);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    // Palette and transparency have to be set before png_write_info, which writes the chunks that
    // come ahead of the pixel data.
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (!picture.transparency.empty())
        png_set_tRNS(png, info, picture.transparency.data(), static_cast<int>(picture.transparency.size()), nullptr);
    png_write_info(png, info);
    // Dividing the data by the height, rather than using width and colour type, also works for
    // packed depths: 8 bytes over 4 rows gives 2 bytes a row at any bit depth.
    const size_t rowBytes = picture.rows.size() / picture.height;
    std::vector<png_bytep> rows;
    for (int y = 0; y < picture.height; ++y)
        rows.push_back(const_cast<png_bytep>(picture.rows.data() + y * rowBytes));
    // Handing over all the row pointers at once lets libpng run the Adam7 passes by itself when
    // the picture is interlaced.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Expects width * height * 4 bytes, so a 2 by 1 picture takes 8.
inline Bytes encodeRGBAPNG(int width, int height, const Bytes& rgba)
{
    return encodePNG({width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba, {}, {}});
}

// Reads a PNG file's header: width, height, colour type.
inline bool pngFileInfo(const std::string& path, int& width, int& height, int& colorType)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A file that is not a PNG fails inside png_read_info and comes back here; both the read
    // struct and the file are released, and the output arguments keep their old values.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    colorType = png_get_color_type(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(fp);
    return true;
}

// --- JPEG ---

inline Bytes encodeJPEG(int width, int height, int components, const Bytes& pixels, int quality = 95)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // With a null buffer and a zero size, jpeg_mem_dest allocates the memory itself and enlarges
    // it as needed; the caller has to free it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first, and the quality comes
    // afterwards because the defaults would replace it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines advances next_scanline, which both ends the loop and picks the row:
        // with width 4 and 3 components, row 2 starts at byte 24.
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + cinfo.next_scanline * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Buffer and size are final only after jpeg_finish_compress, so the copy is made here, before
    // the memory is freed.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// --- TIFF (written to a file, read back) ---

inline Bytes readWholeFile(const std::string& path)
{
    // A file that can't be opened gives the same empty result as a file with no content.
    Bytes out;
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return out;
    unsigned char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), fp)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    std::fclose(fp);
    return out;
}

// RGBA with unassociated alpha when samples is 4, RGB when 3; 8 bits a
// sample unless bitsPerSample says otherwise (the samples are then not
// meaningful).
inline Bytes encodeTIFF(const std::string& scratchPath, int width, int height, int samples, const Bytes& pixels,
                        int bitsPerSample = 8)
{
    TIFF* tif = TIFFOpen(scratchPath.c_str(), "w");
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // One strip holds the whole image.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    // RGB accounts for three samples, so the fourth has to be declared; unassociated means that
    // the colours are not multiplied by alpha.
    if (samples == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    for (int y = 0; y < height; ++y)
        TIFFWriteScanline(tif, const_cast<unsigned char*>(pixels.data() + y * width * samples), y, 0);
    // Closing writes out the remaining data and the directory, so the file can be read back only
    // after this.
    TIFFClose(tif);
    Bytes out = readWholeFile(scratchPath);
    ::unlink(scratchPath.c_str());
    return out;
}

// --- WebP (lossless, so pixels compare exactly) ---

inline Bytes encodeWebP(int width, int height, bool alpha, const Bytes& pixels)
{
    uint8_t* output = nullptr;
    // The fourth argument is the length of a row in bytes, 4 or 3 for each pixel. A failed encode
    // reports size 0, which becomes an empty result.
    const size_t size = alpha ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &output)
                              : WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

// --- wrappers ---

inline Bytes gzipBytes(const Bytes& in)
{
    z_stream stream{};
    // 15 is the largest window, and adding 16 asks zlib for a gzip header and trailer instead of
    // its own.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
    // the stream; the vector is then cut to what was written.
    Bytes out(deflateBound(&stream, in.size()) + 32);
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A plain "CCZ!" container: header with the big-endian length at 12, then zlib data.
inline Bytes cczBytes(const Bytes& in)
{
    // The size goes into compress as the room available and comes out as the length used, hence
    // the resize that follows.
    uLongf size = compressBound(in.size());
    Bytes packed(size);
    compress(packed.data(), &size, in.data(), in.size());
    packed.resize(size);
    Bytes out = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    // Appends the unpacked length with its highest byte first, at offsets 12 to 15: 300 becomes 00
    // 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(in.size() >> shift));
    return concat(out, packed);
}

// --- the texture containers' headers ---

inline Bytes pvr2(int width, int height, uint32_t code, const Bytes& payload, uint32_t dataLength)
{
    // The stated data length is an argument of its own, so a test can make the header disagree
    // with the payload. Note that height is stored ahead of width.
    Bytes h(52, 0);
    putLE32(h, 0, 52);
    putLE32(h, 4, height);
    putLE32(h, 8, width);
    putLE32(h, 16, code);
    putLE32(h, 20, dataLength);
    std::memcpy(&h[44], "PVR!", 4);
    return concat(h, payload);
}

// States the payload's real size, for headers that should be consistent.
inline Bytes pvr2(int width, int height, uint32_t code, const Bytes& payload)
{
    return pvr2(width, height, code, payload, static_cast<uint32_t>(payload.size()));
}

inline Bytes pvr3(int width, int height, uint64_t format, uint32_t levels, const Bytes& payload, uint32_t flags = 0,
           const Bytes& metadata = {})
{
    Bytes h(52, 0);
    h[0] = 0x50;
    h[1] = 0x56;
    h[2] = 0x52;
    h[3] = 0x03;
    putLE32(h, 4, flags);
    // The 64-bit format is split with its low half first: 0x0000000100000002 stores 2 at offset 8
    // and 1 at offset 12.
    putLE32(h, 8, static_cast<uint32_t>(format));
    putLE32(h, 12, static_cast<uint32_t>(format >> 32));
    putLE32(h, 24, height);
    putLE32(h, 28, width);
    putLE32(h, 44, levels);
    putLE32(h, 48, static_cast<uint32_t>(metadata.size()));
    // The metadata sits between the header and the pixels, and its length at offset 48 tells a
    // reader where the pixels begin.
    return concat(concat(h, metadata), payload);
}

inline Bytes dds(int width, int height, uint32_t mipmaps, const char* fourCC, const Bytes& payload)
{
    // 4 bytes of magic and a 124-byte header. Exactly four characters are copied from fourCC, so
    // it must be at least that long.
    Bytes h(128, 0);
    std::memcpy(&h[0], "DDS ", 4);
    putLE32(h, 12, height);
    putLE32(h, 16, width);
    putLE32(h, 28, mipmaps);
    std::memcpy(&h[84], fourCC, 4);
    return concat(h, payload);
}

// Levels given as their block bytes; each gets its 4-byte size field.
inline Bytes ktx(int width, int height, uint32_t internalFormat, const std::vector<Bytes>& levels, const Bytes& keyValues = {})
{
    Bytes h = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    // Extends the 12-byte identifier to the full header, leaving the fields not set below at zero.
    h.resize(64, 0);
    putLE32(h, 12, 0x04030201);
    putLE32(h, 28, internalFormat);
    putLE32(h, 36, width);
    putLE32(h, 40, height);
    putLE32(h, 56, static_cast<uint32_t>(levels.size()));
    putLE32(h, 60, static_cast<uint32_t>(keyValues.size()));
    // The key-value block comes straight after the header, ahead of the first level's size field.
    Bytes out = concat(h, keyValues);
    for (const Bytes& level : levels) {
        appendLE32(out, static_cast<uint32_t>(level.size()));
        out = concat(out, level);
    }
    return out;
}

// --- the configuration's driver answers ---

// Gives the process-wide configuration the extension list as its GPU query
// would (the string must outlive the configuration).
class ConfigurationAccess : public veved2d::Configuration {
public:
    static void applyExtensions(const char* extensions)
    {
        // Naming the member through the derived class passes the protected access check, yet the
        // pointer's type belongs to Configuration, so it can be called on the singleton, which is
        // not a ConfigurationAccess.
        auto apply = &ConfigurationAccess::applyGPUInfo;
        (veved2d::Configuration::getInstance()->*apply)("test", "test", "test", extensions, 4096, 16);
    }
};

// Resets the configuration after each test, so no GPU is known (and NPOT
// textures are not supported) unless a test gives one.
class ImageFixture : public ::testing::Test {
protected:
    void TearDown() override { veved2d::Configuration::destroyInstance(); }

    static void withGPU(const char* extensions) { ConfigurationAccess::applyExtensions(extensions); }

    static bool load(veved2d::Image& image, const Bytes& bytes)
    {
        return image.initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()));
    }
};

} // namespace imagetest
