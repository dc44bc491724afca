#pragma once

// Small TMX maps and tileset images for the tile-map node tests: a
// tileset PNG of solid-coloured tiles in one row, and map text with CSV
// layers.

#include "engine/platform/image/Image.h"

#include "support/TmxFixtures.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tmxtest {

// Tile i (from 0) of the row has colours[i] (0xRRGGBBAA).
inline bool writeTileRowPNG(const std::string& path, int tileWidth, int tileHeight,
                            const std::vector<uint32_t>& colours)
{
    const int width = tileWidth * static_cast<int>(colours.size());
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * tileHeight * 4);
    for (int y = 0; y < tileHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colours[static_cast<size_t>(x / tileWidth)];
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<unsigned char>(c >> 24);
            p[1] = static_cast<unsigned char>(c >> 16);
            p[2] = static_cast<unsigned char>(c >> 8);
            p[3] = static_cast<unsigned char>(c);
        }
    }
    auto* image = new veved2d::Image();
    const bool ok = image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, tileHeight, 8)
        && image->saveToFile(path, false);
    image->release();
    return ok;
}

struct LayerText {
    LayerText(std::string layerName, std::vector<uint32_t> layerGids, bool isVisible = true,
              std::string layerBody = std::string(), std::string layerAttributes = std::string())
        : name(std::move(layerName)), gids(std::move(layerGids)), visible(isVisible), body(std::move(layerBody)),
          attributes(std::move(layerAttributes))
    {
    }

    std::string name;
    std::vector<uint32_t> gids;
    bool visible;
    std::string body;       // more layer children, e.g. properties
    std::string attributes; // more attributes of the start tag
};

// A map of width x height tiles of tw x th pixels with one tileset (first
// GID 1) of tiles of the same size cut from the image, its layers in CSV.
// The attributes name the orientation and any stagger settings:
// orientation="isometric".
inline std::string mapText(const std::string& attributes, int width, int height, int tw, int th,
                           const std::string& image, const std::vector<LayerText>& layers,
                           const std::string& mapBody = std::string())
{
    std::string body = mapBody + testsupport::tmxTileset(1, "tiles", tw, th, image, 0, 0);
    for (const LayerText& layer : layers)
        body += testsupport::tmxLayer(layer.name, width, height,
                                      layer.body + testsupport::tmxData(layer.gids, testsupport::TmxEncoding::Csv, width),
                                      layer.attributes + (layer.visible ? "" : " visible=\"0\""));
    // The orientation attribute comes with the others.
    std::string text = testsupport::tmxMap("", width, height, tw, th, body, attributes);
    const std::string empty = " orientation=\"\"";
    text.erase(text.find(empty), empty.size());
    return text;
}

} // namespace tmxtest
