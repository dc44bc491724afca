// Decoding a 1024 x 1024 PNG through Image against calling libpng directly
// with the same transformations, RGBA (Image also premultiplies) and RGB.

#include "engine/platform/Image.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
constexpr int kSide = 1024;

void appendPNG(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// A picture with gradients and some noise, so it compresses like artwork.
Bytes makePNG(bool alpha)
{
    const int channels = alpha ? 4 : 3;
    Bytes pixels(static_cast<size_t>(kSide) * kSide * channels);
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            seed = seed * 1664525u + 1013904223u;
            unsigned char* p = &pixels[(static_cast<size_t>(y) * kSide + x) * channels];
            p[0] = static_cast<unsigned char>(x / 4 + (seed >> 29));
            p[1] = static_cast<unsigned char>(y / 4);
            p[2] = static_cast<unsigned char>((x + y) / 8 + (seed >> 30));
            if (alpha)
                p[3] = static_cast<unsigned char>(x < kSide / 2 ? 255 : (y & 0xFF));
        }
    }
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPNG, flushNothing);
    png_set_IHDR(png, info, kSide, kSide, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    std::vector<png_bytep> rows(kSide);
    for (int y = 0; y < kSide; ++y)
        rows[y] = &pixels[static_cast<size_t>(y) * kSide * channels];
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

const Bytes& pngFile(bool alpha)
{
    static const Bytes rgba = makePNG(true);
    static const Bytes rgb = makePNG(false);
    return alpha ? rgba : rgb;
}

struct MemoryReader {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void readMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->offset)
        png_error(png, "short read");
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

// libpng alone: the same transformations into one malloc'ed buffer.
bool decodeDirectly(const Bytes& file)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(pixels);
        std::free(rows);
        return false;
    }
    MemoryReader reader{file.data(), file.size(), 0};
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

void BM_PNGDirect(benchmark::State& state)
{
    const Bytes& file = pngFile(state.range(0) != 0);
    for (auto _ : state) {
        if (!decodeDirectly(file))
            state.SkipWithError("libpng failed");
    }
}
BENCHMARK(BM_PNGDirect)->Arg(1)->Arg(0)->ArgName("rgba")->Unit(benchmark::kMillisecond);

void BM_PNGThroughImage(benchmark::State& state)
{
    const Bytes& file = pngFile(state.range(0) != 0);
    for (auto _ : state) {
        veved2d::Image image;
        if (!image.initWithImageData(file.data(), static_cast<ssize_t>(file.size())))
            state.SkipWithError("Image failed");
        benchmark::DoNotOptimize(image.getData()[0]);
    }
}
BENCHMARK(BM_PNGThroughImage)->Arg(1)->Arg(0)->ArgName("rgba")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
