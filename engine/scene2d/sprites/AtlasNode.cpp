/*
 * Draws the first _quadsToDraw quads of a texture atlas that is treated as a grid of equal items.
 * Initialisation builds the atlas from a texture, then derives the blend function, the opacity
 * mode and the item grid from that texture; the quads themselves are left to subclasses. When the
 * texture has premultiplied alpha, the colour passed to Node is scaled by the opacity, while
 * _colorUnmodified keeps the colour that was asked for, so the two setters work from that copy.
 */
#include "engine/scene2d/sprites/AtlasNode.h"
#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/renderer/textures/TextureCache.h"

#include <algorithm>
#include <optional>

namespace veved2d {

AtlasNode::AtlasNode()
{
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
}

AtlasNode::~AtlasNode()
{
}

AtlasNode* AtlasNode::create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender)
{
    auto* node = new AtlasNode();
    if (node->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender)) {
        node->autorelease();
        return node;
    }
    // Deleted directly, as the node has not been handed to the autorelease pool yet.
    delete node;
    return nullptr;
}

bool AtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(tile);
    if (!texture) {
        log("AtlasNode: tile file '%s' cannot be loaded", tile.c_str());
        return false;
    }
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender)
{
    if (!texture || tileWidth <= 0 || tileHeight <= 0) {
        log("AtlasNode: needs a texture and a positive item size (%d x %d)", tileWidth, tileHeight);
        return false;
    }
    // The atlas first: a refused capacity leaves the node as it was.
    auto* atlas = new TextureAtlas();
    if (!atlas->initWithTexture(texture, itemsToRender)) {
        log("AtlasNode: no texture atlas for %d items", itemsToRender);
        atlas->release();
        return false;
    }
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = Color3B(255, 255, 255);
    // Set along with the white above, so that getColor returns that white when refreshBlendFunc
    // goes through setOpacityModifyRGB.
    _isOpacityModifyRGB = true;
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setTextureAtlas(atlas);
    // The Retained member holds its own reference by now, so the one from new is given up.
    // Released any earlier, the atlas would be destroyed.
    atlas->release();

    // These three steps read the texture through the atlas, so the atlas has to be in place before
    // them.
    refreshBlendFunc();
    refreshOpacityModifyRGB();
    computeItemGrid();
    _quadsToDraw = itemsToRender;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", texture));
    return true;
}

void AtlasNode::updateAtlasValues() {}

void AtlasNode::setTextureAtlas(TextureAtlas* textureAtlas)
{
    _textureAtlas = textureAtlas;
}

void AtlasNode::setMeasureInPixels(bool measureInPixels)
{
    _ignoreContentScaleFactor = measureInPixels;
    // Before there is an atlas only the flag is kept; initWithTexture computes the grid later.
    if (_textureAtlas)
        computeItemGrid();
}

void AtlasNode::computeItemGrid()
{
    Texture2D* texture = getTexture();
    if (!texture || _itemWidth <= 0 || _itemHeight <= 0)
        return;
    // A texture's size in points grows without bound as the content scale
    // nears 0: a grid past int's range has no items.
    const Size s = _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // A 256 x 128 texture with 32 x 32 items gives 4 items per column and 8 per row.
    const std::optional<int> columns = checked::refuse<int>(s.height / static_cast<float>(_itemHeight));
    const std::optional<int> rows = checked::refuse<int>(s.width / static_cast<float>(_itemWidth));
    if (!columns || !rows)
        log("AtlasNode: a %g x %g texture holds more items than an int counts", static_cast<double>(s.width),
            static_cast<double>(s.height));
    // Both counts drop to 0 when either is refused, so the grid is never half valid.
    _itemsPerColumn = columns && rows ? *columns : 0;
    _itemsPerRow = columns && rows ? *rows : 0;
}

// Premultiplied colours already contain their alpha, so the source factor is GL_ONE; otherwise
// blending does the multiplication. A blend function set earlier by a caller is replaced.
void AtlasNode::refreshBlendFunc()
{
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

void AtlasNode::refreshOpacityModifyRGB()
{
    Texture2D* texture = getTexture();
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

Texture2D* AtlasNode::getTexture() const
{
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

// Ignored without an atlas, since the atlas is what holds the texture.
void AtlasNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas)
        return;
    _textureAtlas->setTexture(texture);
    refreshBlendFunc();
    refreshOpacityModifyRGB();
}

void AtlasNode::setQuadsToDraw(ssize_t quadsToDraw)
{
    if (_textureAtlas && (quadsToDraw < 0 || quadsToDraw > _textureAtlas->getCapacity()))
        log("AtlasNode::setQuadsToDraw: %ld quads asked, the atlas holds %ld; only those are drawn",
            static_cast<long>(quadsToDraw), static_cast<long>(_textureAtlas->getCapacity()));
    _quadsToDraw = quadsToDraw;
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (!_textureAtlas)
        return;
    // The atlas may have been replaced or shrunk since the count was set.
    const ssize_t quads = std::max<ssize_t>(0, std::min(_quadsToDraw, _textureAtlas->getCapacity()));
    _quadCommands.queue(renderer, _globalZOrder, _textureAtlas->getTexture(), getGLProgramState(), _blendFunc,
                        _textureAtlas->getQuads(), quads, transform, flags);
}

void AtlasNode::setColor(const Color3B& color)
{
    _colorUnmodified = color;
    // The scaling is done in int, so the product cannot overflow a byte: 200 at opacity 128 is
    // 25600 / 255, stored as 100.
    Color3B shown = color;
    if (_isOpacityModifyRGB) {
        shown.r = static_cast<uint8_t>(shown.r * _displayedOpacity / 255);
        shown.g = static_cast<uint8_t>(shown.g * _displayedOpacity / 255);
        shown.b = static_cast<uint8_t>(shown.b * _displayedOpacity / 255);
    }
    Node::setColor(shown);
}

// Gives back the colour as it was set, not the one darkened by opacity.
const Color3B& AtlasNode::getColor() const
{
    return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor();
}

void AtlasNode::setOpacity(std::uint8_t opacity)
{
    // The opacity is stored first because setColor reads _displayedOpacity. Scaling restarts from
    // the unmodified colour, so repeated fades lose no precision.
    Node::setOpacity(opacity);
    if (_isOpacityModifyRGB)
        setColor(_colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool value)
{
    // Read before the flag changes, since getColor chooses its source by it, and held by value
    // because setColor overwrites the member the reference may point to.
    const Color3B oldColor = getColor();
    _isOpacityModifyRGB = value;
    setColor(oldColor);
}

} // namespace veved2d
