// Draws the connect-wait screen's four pictures and writes them, as palette
// PNGs in byte arrays, into a C++ source. Run by the build; usage:
//   connect-wait-art-gen <output.cpp>
//
// landscape background 1280 x 800, portrait background 800 x 1280: a blue
// gradient of small triangles; play button 452 x 544: a blue drop with the
// word PLAY on a transparent ground; shine 452 x 544: a glow around the
// drop's outline.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> palette;
    std::vector<uint8_t> indices;
};

void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noPngFlush(png_structp) {}

bool encode(const Picture& picture, std::vector<unsigned char>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendPngBytes, noPngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    bool translucent = false;
    for (const Rgba& c : picture.palette) {
        colours.push_back(png_color{c.r, c.g, c.b});
        alphas.push_back(c.a);
        translucent = translucent || c.a != 255;
    }
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (translucent)
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = &picture.indices[static_cast<size_t>(y) * static_cast<size_t>(picture.width)];
        png_write_row(png, const_cast<png_bytep>(row));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

uint8_t mix(int from, int to, float t)
{
    return static_cast<uint8_t>(std::lround(from + (to - from) * std::min(1.0f, std::max(0.0f, t))));
}

// Triangles of two per 40-pixel cell, each shaded by where it lies on the
// diagonal, with a little fixed per-triangle variation.
Picture background(int width, int height)
{
    constexpr int kShades = 64;
    constexpr int kCell = 40;
    Picture p;
    p.width = width;
    p.height = height;
    for (int i = 0; i < kShades; ++i) {
        const float t = static_cast<float>(i) / (kShades - 1);
        p.palette.push_back(Rgba{mix(8, 30, t), mix(34, 120, t), mix(84, 206, t), 255});
    }
    p.indices.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int cx = x / kCell;
            const int cy = y / kCell;
            const bool upper = (x % kCell) + (y % kCell) < kCell;
            const unsigned seed = (static_cast<unsigned>(cx) * 73856093u) ^ (static_cast<unsigned>(cy) * 19349663u)
                ^ (upper ? 0x5bd1e995u : 0u);
            const float jitter = static_cast<float>((seed >> 7) % 9) - 4.0f;
            const float along = (static_cast<float>(cx * kCell) / width + static_cast<float>(cy * kCell) / height) / 2;
            const int shade = static_cast<int>(std::lround(along * (kShades - 12) + 6 + jitter + (upper ? 2 : 0)));
            p.indices[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::min(kShades - 1, std::max(0, shade)));
        }
    }
    return p;
}

constexpr int kButtonWidth = 452;
constexpr int kButtonHeight = 544;

// Signed distance-like measure to the drop: a circle below with a point on
// top; negative inside.
float dropDistance(float x, float y)
{
    const float cx = kButtonWidth / 2.0f;
    const float cy = 330.0f;
    const float r = 190.0f;
    const float top = 24.0f;
    const float circle = std::hypot(x - cx, y - cy) - r;
    if (y >= cy || y < top)
        return circle;
    // The two straight sides from the point to the circle.
    const float half = r * (y - top) / (cy - top);
    const float side = std::fabs(x - cx) - half;
    return std::min(circle, side);
}

// A 5 x 7 block letter of "PLAY", each row a bit mask (bit 4 the left column).
bool inPlayText(int x, int y)
{
    static const uint8_t kGlyphs[4][7] = {
        {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, // P
        {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, // L
        {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, // A
        {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}, // Y
    };
    constexpr int kScale = 14;
    constexpr int kAdvance = 6 * kScale;
    constexpr int kLeft = (kButtonWidth - (4 * kAdvance - kScale)) / 2;
    constexpr int kTop = 330 - 7 * kScale / 2;
    const int gx = x - kLeft;
    const int gy = y - kTop;
    if (gx < 0 || gy < 0 || gy >= 7 * kScale)
        return false;
    const int letter = gx / kAdvance;
    const int column = (gx % kAdvance) / kScale;
    if (letter >= 4 || column >= 5)
        return false;
    return (kGlyphs[letter][gy / kScale] >> (4 - column)) & 1;
}

Picture playButton()
{
    constexpr int kShades = 48;
    Picture p;
    p.width = kButtonWidth;
    p.height = kButtonHeight;
    p.palette.push_back(Rgba{0, 0, 0, 0});
    for (int i = 0; i < kShades; ++i) {
        const float t = static_cast<float>(i) / (kShades - 1);
        p.palette.push_back(Rgba{mix(40, 10, t), mix(150, 70, t), mix(240, 170, t), 255});
    }
    const uint8_t white = static_cast<uint8_t>(p.palette.size());
    p.palette.push_back(Rgba{255, 255, 255, 255});
    p.indices.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height), 0);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (dropDistance(x + 0.5f, y + 0.5f) > 0)
                continue;
            uint8_t index;
            if (inPlayText(x, y)) {
                index = white;
            } else {
                const float t = static_cast<float>(y) / p.height;
                index = static_cast<uint8_t>(1 + std::min(kShades - 1, static_cast<int>(t * kShades)));
            }
            p.indices[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)] = index;
        }
    }
    return p;
}

Picture shine()
{
    constexpr int kLevels = 32;
    constexpr float kReach = 18.0f;
    Picture p;
    p.width = kButtonWidth;
    p.height = kButtonHeight;
    for (int i = 0; i < kLevels; ++i) {
        const float t = static_cast<float>(i) / (kLevels - 1);
        p.palette.push_back(Rgba{190, 230, 255, mix(0, 255, t)});
    }
    p.indices.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height), 0);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const float d = std::fabs(dropDistance(x + 0.5f, y + 0.5f));
            if (d >= kReach)
                continue;
            const float strength = 1.0f - d / kReach;
            p.indices[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::lround(strength * strength * (kLevels - 1)));
        }
    }
    return p;
}

bool writeArray(FILE* out, const char* name, const Picture& picture)
{
    std::vector<unsigned char> bytes;
    if (!encode(picture, &bytes))
        return false;
    std::fprintf(out, "extern const unsigned char %s[] = {", name);
    for (size_t i = 0; i < bytes.size(); ++i)
        std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n" : "", bytes[i]);
    std::fprintf(out, "\n};\nextern const size_t %sSize = %zu;\n\n", name, bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "connect-wait-art-gen: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out, "// Generated by tools/connect-wait-art; do not edit.\n#include <cstddef>\n\n");
    const bool ok = writeArray(out, "kConnectWaitLandscapeBackground", background(1280, 800))
        && writeArray(out, "kConnectWaitPortraitBackground", background(800, 1280))
        && writeArray(out, "kConnectWaitPlayButton", playButton())
        && writeArray(out, "kConnectWaitShine", shine());
    const bool closed = std::fclose(out) == 0;
    if (!ok || !closed) {
        std::fprintf(stderr, "connect-wait-art-gen: encoding failed\n");
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
