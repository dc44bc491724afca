#pragma once

// Builders for tile-map fixtures in tests: TMX map and tileset text with
// tile data in every encoding (plain XML, CSV, base64, base64 of zlib or
// gzip streams), tile-sheet PNGs of solid tiles, and TGA map images.

#include "engine/platform/image/Image.h"
#include "support/DeflateBase64.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

enum class TmxEncoding { Xml, Csv, Base64, Zlib, Gzip };

// The GIDs as little-endian bytes.
inline std::string tmxGidBytes(const std::vector<uint32_t>& gids)
{
    std::string out;
    for (uint32_t g : gids)
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<char>((g >> (8 * b)) & 0xff));
    return out;
}

// A zlib or gzip stream of the bytes.
inline std::string tmxDeflate(const std::string& in, bool gzip) { return deflateBytes(in, gzip); }

inline std::string tmxBase64(const std::string& bytes) { return base64Text(bytes); }

// CSV lines of `width` GIDs, each line but the last ending in ','.
inline std::string tmxCsv(const std::vector<uint32_t>& gids, int width)
{
    std::string out = "\n";
    for (size_t i = 0; i < gids.size(); ++i) {
        out += std::to_string(gids[i]);
        if (i + 1 < gids.size())
            out += ',';
        if (width > 0 && (i + 1) % static_cast<size_t>(width) == 0)
            out += '\n';
    }
    return out;
}

// A complete "data" element holding the GIDs.
inline std::string tmxData(const std::vector<uint32_t>& gids, TmxEncoding encoding, int width = 0)
{
    switch (encoding) {
    case TmxEncoding::Xml: {
        std::string out = "<data>\n";
        for (uint32_t g : gids)
            out += "  <tile gid=\"" + std::to_string(g) + "\"/>\n";
        return out + "</data>";
    }
    case TmxEncoding::Csv:
        return "<data encoding=\"csv\">" + tmxCsv(gids, width) + "</data>";
    case TmxEncoding::Base64:
        return "<data encoding=\"base64\">\n   " + tmxBase64(tmxGidBytes(gids)) + "\n  </data>";
    case TmxEncoding::Zlib:
        return "<data encoding=\"base64\" compression=\"zlib\">\n   " +
               tmxBase64(tmxDeflate(tmxGidBytes(gids), false)) + "\n  </data>";
    case TmxEncoding::Gzip:
        return "<data encoding=\"base64\" compression=\"gzip\">\n   " +
               tmxBase64(tmxDeflate(tmxGidBytes(gids), true)) + "\n  </data>";
    }
    return std::string();
}

// A "layer" element; `extra` goes into the start tag (visible="0" ...),
// `body` (properties, data) inside it.
inline std::string tmxLayer(const std::string& name, int width, int height, const std::string& body,
                            const std::string& extra = std::string())
{
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"" + (extra.empty() ? "" : " " + extra) + ">\n" + body + "\n</layer>\n";
}

// An embedded "tileset" element with one image.
inline std::string tmxTileset(int firstGid, const std::string& name, int tileWidth, int tileHeight,
                              const std::string& image, int imageWidth, int imageHeight,
                              const std::string& extra = std::string(), const std::string& body = std::string())
{
    return "<tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"" + name + "\" tilewidth=\"" +
           std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\"" +
           (extra.empty() ? "" : " " + extra) + ">\n <image source=\"" + image + "\" width=\"" +
           std::to_string(imageWidth) + "\" height=\"" + std::to_string(imageHeight) + "\"/>\n" + body +
           "</tileset>\n";
}

// An external tileset file (.tsx): a "tileset" element with no first GID.
inline std::string tmxTilesetFile(const std::string& name, int tileWidth, int tileHeight, const std::string& image,
                                  int imageWidth, int imageHeight, const std::string& body = std::string())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset name=\"" + name + "\" tilewidth=\"" +
           std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\">\n <image source=\"" +
           image + "\" width=\"" + std::to_string(imageWidth) + "\" height=\"" + std::to_string(imageHeight) +
           "\"/>\n" + body + "</tileset>\n";
}

// A whole map document.
inline std::string tmxMap(const std::string& orientation, int width, int height, int tileWidth, int tileHeight,
                          const std::string& body, const std::string& extra = std::string())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"" + orientation +
           "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\"" +
           std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\"" +
           (extra.empty() ? "" : " " + extra) + ">\n" + body + "</map>\n";
}

// The colour (RGBA) of solid tile n of the sheets below: distinct and
// opaque for n up to 255.
inline uint32_t tileSheetColour(int n)
{
    const auto r = static_cast<uint32_t>((n * 53 + 40) & 0xff);
    const auto g = static_cast<uint32_t>((n * 97 + 200) & 0xff);
    const auto b = static_cast<uint32_t>((n * 29 + 90) & 0xff);
    return r << 24 | g << 16 | b << 8 | 0xffu;
}

// A PNG of columns x rows solid tiles of tileWidth x tileHeight pixels, with
// `spacing` pixels between tiles and `margin` around them (both black);
// tile n (row by row from the top left) has tileSheetColour(n).
inline bool writeTileSheetPNG(const std::string& path, int columns, int rows, int tileWidth, int tileHeight,
                              int spacing = 0, int margin = 0)
{
    const int width = 2 * margin + columns * tileWidth + (columns - 1) * spacing;
    const int height = 2 * margin + rows * tileHeight + (rows - 1) * spacing;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const uint32_t c = tileSheetColour(row * columns + column);
            for (int y = 0; y < tileHeight; ++y) {
                for (int x = 0; x < tileWidth; ++x) {
                    const int px = margin + column * (tileWidth + spacing) + x;
                    const int py = margin + row * (tileHeight + spacing) + y;
                    unsigned char* p = &pixels[(static_cast<size_t>(py) * width + px) * 4];
                    p[0] = static_cast<unsigned char>(c >> 24);
                    p[1] = static_cast<unsigned char>(c >> 16);
                    p[2] = static_cast<unsigned char>(c >> 8);
                    p[3] = static_cast<unsigned char>(c);
                }
            }
        }
    }
    auto* image = new veved2d::Image();
    const bool ok = image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8) &&
                    image->saveToFile(path, false);
    image->release();
    return ok;
}

// An uncompressed true-colour TGA, written byte by byte: `pixels` holds
// width x height pixels of depth / 8 bytes each (R, G, B(, A)) in the order
// the map reads them; the file stores them as B, G, R(, A).
inline std::string tgaBytes(int width, int height, int depth, const std::vector<unsigned char>& pixels)
{
    std::string out(18, '\0');
    out[2] = 2; // true colour
    out[12] = static_cast<char>(width & 0xff);
    out[13] = static_cast<char>(width >> 8);
    out[14] = static_cast<char>(height & 0xff);
    out[15] = static_cast<char>(height >> 8);
    out[16] = static_cast<char>(depth);
    const size_t bytes = static_cast<size_t>(depth / 8);
    for (size_t i = 0; i + bytes <= pixels.size(); i += bytes) {
        if (bytes >= 3) {
            out.push_back(static_cast<char>(pixels[i + 2]));
            out.push_back(static_cast<char>(pixels[i + 1]));
            out.push_back(static_cast<char>(pixels[i]));
            for (size_t k = 3; k < bytes; ++k)
                out.push_back(static_cast<char>(pixels[i + k]));
        } else {
            for (size_t k = 0; k < bytes; ++k)
                out.push_back(static_cast<char>(pixels[i + k]));
        }
    }
    return out;
}

} // namespace testsupport
