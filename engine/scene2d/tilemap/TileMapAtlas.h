#pragma once

#include "engine/base/Value.h"
#include "engine/scene2d/sprites/AtlasNode.h"

#include <string>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

struct TGAImage;

// A tile map stored as a TGA image (24 or 32 bits): the red value of each
// pixel picks a tile of the sheet, 0 meaning none. One quad per non-empty
// cell, all drawn in one batch.
class TileMapAtlas : public AtlasNode {
public:
    // Null when the map image does not load (or has another depth) or the
    // tile sheet cannot be used.
    static TileMapAtlas* create(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);

    ~TileMapAtlas() override;

    bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);

    // The cell's colour (fractions truncated); black, with a log line, for a
    // cell outside the map or after releaseMap.
    Color3B getTileAt(const Vec2& position) const;
    // Rewrites a non-empty cell and its quad; an empty cell stays empty.
    void setTile(const Color3B& tile, const Vec2& position);
    // Frees the image; the quads keep drawing.
    void releaseMap();

    void updateAtlasValues() override;

    int getItemsToRender() const { return _itemsToRender; }
    const ValueMap& getPositionToAtlasIndex() const { return _posToAtlasIndex; }
    TGAImage* getTGAInfo() const { return _TGAInfo; }

protected:
    template <class>
    friend struct binder::Construct;
    TileMapAtlas();

    bool loadTGAFile(const std::string& file);
    void calculateItemsToRender();
    void updateAtlasValueAt(const Vec2& position, const Color3B& value, int index);

private:
    // The cell's pixel, or null (with a log line naming the caller) outside
    // the map or without an image.
    unsigned char* pixelAt(const Vec2& position, const char* caller) const;
    int pixelStride() const;

    ValueMap _posToAtlasIndex;
    int _itemsToRender = 0;
    TGAImage* _TGAInfo = nullptr;
};

} // namespace veved2d
