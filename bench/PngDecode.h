/*
 * Decodes a PNG held in memory and throws the pixels away, reporting only success, and encodes raw
 * rows into a PNG in a vector. libpng reaches the memory through callbacks: the decoder pulls
 * bytes from a cursor struct, the encoder appends to the output vector. In both, a libpng error
 * jumps back to the setjmp branch, which cleans up and returns the failure value.
 */
#pragma once

// libpng alone, for comparing the engine's image paths with a plain decode,
// and an encoder for the benchmarks' pictures.

#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace benchsupport {

// A cursor over bytes it does not own; offset never passes size, which readMemory's subtraction
// relies on.
struct MemoryReader {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

inline void readMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Compares with what is left, so no sum can overflow: with size 100 and offset 96, a request
    // for 8 exceeds 4. png_error does not return.
    if (length > reader->size - reader->offset)
        png_error(png, "short read");
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

// libpng alone: the same transformations into one malloc'ed buffer.
inline bool decodePngFromMemory(const unsigned char* data, size_t size)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Both pointers change after setjmp, so without volatile their values would be indeterminate
    // after the jump. Starting at null lets the error branch free them at any stage.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(pixels);
        std::free(rows);
        return false;
    }
    MemoryReader reader{data, size, 0};
    png_set_read_fn(png, &reader, readMemory);
    png_read_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) == 16)
        png_set_strip_16(png);
    png_set_interlace_handling(png);
    // Must follow the transformation requests and precede the row size query: a palette image 100
    // wide with tRNS then reports 400 bytes a row, not 100.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + y * rowBytes;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels[0]);
    std::free(pixels);
    std::free(rows);
    return true;
}

inline void appendEncodedPng(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// With a null flush function libpng would install its default, which treats the io pointer as a
// FILE.
inline void flushNoPng(png_structp) {}

// 8-bit RGB or RGBA rows, top first; empty when libpng fails.
inline std::vector<unsigned char> encodePng(int width, int height, bool alpha, const std::vector<unsigned char>& pixels)
{
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendEncodedPng, flushNoPng);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Rows are tightly packed, so pixels must hold height * rowBytes bytes: 100 x 50 RGB needs
    // 15,000.
    const size_t rowBytes = static_cast<size_t>(width) * (alpha ? 4 : 3);
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(&pixels[static_cast<size_t>(y) * rowBytes]);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace benchsupport
