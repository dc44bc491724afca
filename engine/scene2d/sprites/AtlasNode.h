#pragma once

#include "engine/base/Retained.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/commands/QuadCommand.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <string>

namespace veved2d {

namespace binder {
template <class T>
struct Construct;
}

class TextureAtlas;

// Draws the first quads of a texture atlas cut into equal items with one
// quad command; subclasses write the quads in updateAtlasValues.
class AtlasNode : public Node, public TextureProtocol {
public:
    // Null, with a log line, when the tile file does not load or an item
    // size is not positive.
    static AtlasNode* create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);

    ~AtlasNode() override;

    bool initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);
    // False, with a log line, for a null texture, an item size <= 0 or an
    // atlas that cannot be made.
    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);

    // Writes the quads; nothing here.
    virtual void updateAtlasValues();

    TextureAtlas* getTextureAtlas() const { return _textureAtlas.get(); }
    void setTextureAtlas(TextureAtlas* textureAtlas);
    ssize_t getQuadsToDraw() const { return _quadsToDraw; }
    // Stored as given; drawing takes at most the atlas's capacity.
    void setQuadsToDraw(ssize_t quadsToDraw);
    // Measure the texture in pixels instead of points; the item grid follows.
    void setMeasureInPixels(bool measureInPixels);

    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void setOpacity(std::uint8_t opacity) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;

protected:
    template <class>
    friend struct binder::Construct;
    AtlasNode();

    void computeItemGrid();
    void refreshBlendFunc();
    void refreshOpacityModifyRGB();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Color3B _colorUnmodified{255, 255, 255};
    Retained<TextureAtlas> _textureAtlas;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc;
    ssize_t _quadsToDraw = 0;
    int _uniformColor = 0;
    bool _ignoreContentScaleFactor = false;
    // Commands of at most QuadCommand::MAX_QUADS quads each.
    QuadCommandSeries _quadCommands;
};

} // namespace veved2d
