#pragma once

// Builders for TMX map and tileset text in tests: tile data in every
// encoding (plain XML, CSV, base64, base64 of zlib or gzip streams), and
// layers, tilesets and maps around it.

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

} // namespace testsupport
