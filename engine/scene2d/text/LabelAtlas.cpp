/*
 * Draws a string as a single row of equal cells cut from a texture grid, with one quad for each
 * byte. The three initWithString overloads lead to the one that takes a texture, which prepares
 * the atlas, stores the start character and calls setString. That makes room in the atlas, keeps
 * the string and has updateAtlasValues write positions, texture coordinates and colours. Later
 * colour changes rewrite only the colours through updateColor.
 */
#include "engine/scene2d/text/LabelAtlas.h"
#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/renderer/textures/TextureCache.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace veved2d {

namespace {

// A numeric field taken as an integer (truncated); no value for NaN, an
// infinity or a number past int's range. A missing key counts as 0.
std::optional<int> labelAtlasInt(const ValueMap& dict, const char* key)
{
    const auto it = dict.find(key);
    if (it == dict.end())
        return 0;
    return checked::refuse<int>(it->second.asDouble());
}

// A cell size in pixels as points: positive and an int, or no value.
std::optional<int> labelAtlasCell(const ValueMap& dict, const char* key, float scale)
{
    const std::optional<int> pixels = labelAtlasInt(dict, key);
    if (!pixels)
        return std::nullopt;
    // A cell of 32 pixels at scale 2 becomes 16 points. One of 1 pixel becomes 0.5, which
    // truncates to 0 and is refused below, as is a missing key, which was read as 0.
    const std::optional<int> points = checked::refuse<int>(static_cast<float>(*pixels) / scale);
    if (!points || *points <= 0)
        return std::nullopt;
    return points;
}

} // namespace

// No initialiser has run on this label. Call an initWithString before setString, which does
// nothing but log while there is no atlas.
LabelAtlas* LabelAtlas::create()
{
    auto* label = new LabelAtlas();
    label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap)
{
    auto* label = new LabelAtlas();
    // The label joins the autorelease pool only after it has initialised. A failed one is still
    // owned here alone and is deleted directly; doing both would free it twice.
    if (label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& fntFile)
{
    auto* label = new LabelAtlas();
    if (label->initWithString(string, fntFile)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

LabelAtlas::~LabelAtlas() = default;

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap)
{
    // The atlas node takes its quad count as an int, so a longer string is refused before any
    // atlas is made instead of letting the count wrap.
    const std::optional<int> length = checked::refuse<int>(string.size());
    if (!length) {
        log("LabelAtlas: a string of %zu characters is too long for a label", string.size());
        return false;
    }
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, *length))
        return false;
    // Must come before setString, because the cell of each character is found by subtracting this
    // value.
    _mapStartChar = startCharMap;
    setString(string);
    return true;
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(charMapFile);
    if (!texture)
        return false;
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& fntFile)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fntFile);
    // The image name is taken relative to the folder of the description: "res/fonts/score.plist"
    // gives "res/fonts/".
    const std::string directory = path.substr(0, path.rfind('/')) + "/";
    const ValueMap dict = files->getValueMapFromFile(path);

    const auto texture = dict.find("textureFilename");
    const std::string image = directory + (texture == dict.end() ? std::string() : texture->second.asString());
    const float scale = Director::getInstance()->getContentScaleFactor();
    const std::optional<int> width = labelAtlasCell(dict, "itemWidth", scale);
    // Each field is read only if the one before it was accepted, so an empty first covers a
    // failure of any of the three, and the message can name the earliest bad field.
    const std::optional<int> height = width ? labelAtlasCell(dict, "itemHeight", scale) : std::nullopt;
    const std::optional<int> first = height ? labelAtlasInt(dict, "firstChar") : std::nullopt;
    if (!first) {
        const char* field = !width ? "itemWidth" : (!height ? "itemHeight" : "firstChar");
        log("LabelAtlas: \"%s\": %s is not %s; the file is refused", fntFile.c_str(), field,
            height ? "an integer" : "a positive size in points");
        return false;
    }
    return initWithString(string, image, *width, *height, *first);
}

void LabelAtlas::setString(const std::string& label)
{
    if (!_textureAtlas) {
        log("LabelAtlas::setString: the label is not initialised");
        return;
    }
    // Past the atlas's bound (or its memory) the label keeps its string:
    // drawing only a part of it would show a wrong text.
    const auto n = static_cast<ssize_t>(label.size());
    // Compares with the quads in use, so a string that is no longer than those never resizes the
    // atlas: with 5 in use, 3 characters skip the resize and 8 ask for it.
    if (n > _textureAtlas->getTotalQuads() && !_textureAtlas->resizeCapacity(n)) {
        log("LabelAtlas::setString: %zd characters do not fit the label's atlas; it keeps its %zu", n,
            _string.size());
        return;
    }
    // Stored before the quads are written, since updateAtlasValues reads _string and not the
    // argument.
    _string = label;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(n * _itemWidth), static_cast<float>(_itemHeight)));
    // A shorter string leaves old quads behind, because the atlas total only grows: going from
    // "12345" to "12" keeps 5 quads there, and this count of 2 keeps the last three from being
    // drawn.
    _quadsToDraw = n;
}

void LabelAtlas::updateAtlasValues()
{
    // The items per row divide the index below, so zero has to stop here.
    if (_itemsPerRow == 0 || !_textureAtlas)
        return;
    Texture2D* texture = _textureAtlas->getTexture();
    const auto textureWide = static_cast<float>(texture->getPixelsWide());
    const auto textureHigh = static_cast<float>(texture->getPixelsHigh());
    const float scale = _ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;

    // An atlas that refused to grow holds fewer quads than the string.
    const auto n = std::min(static_cast<ssize_t>(_string.size()), _textureAtlas->getCapacity());
    PosColorTexQuad* quads = _textureAtlas->getQuads();
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    const auto w = static_cast<float>(_itemWidth);
    const auto h = static_cast<float>(_itemHeight);
    for (ssize_t i = 0; i < n; ++i) {
        // Modulo 256, in unsigned arithmetic: any start character wraps.
        const auto index = static_cast<unsigned char>(static_cast<unsigned char>(_string[static_cast<size_t>(i)])
                                                      - static_cast<unsigned int>(_mapStartChar));
        // With start character '0' (48) and 4 cells per row, '7' (55) has index 7, hence row 1 and
        // column 3. A space (32) lies below the start and wraps to 240. A UTF-8 character of
        // several bytes takes several cells.
        const float row = static_cast<float>(index / _itemsPerRow);
        const float column = static_cast<float>(index % _itemsPerRow);
        // Texture coordinates are fractions of the texture size: column 3 of 16-pixel cells in a
        // texture 128 wide runs from 48 / 128 = 0.375 to 0.5.
        const float left = column * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = row * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;

        PosColorTexQuad& quad = quads[i];
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
        const float x = static_cast<float>(i) * w;
        quad.bl.vertices = Vec3(x, 0, 0);
        quad.br.vertices = Vec3(x + w, 0, 0);
        quad.tl.vertices = Vec3(x, h, 0);
        quad.tr.vertices = Vec3(x + w, h, 0);
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
    }
    // The quads were written straight into the atlas's array, so the atlas must be told that they
    // changed and how many now count. An empty string needs neither.
    if (n > 0) {
        _textureAtlas->setDirty(true);
        const ssize_t total = _textureAtlas->getTotalQuads();
        if (n > total)
            _textureAtlas->increaseTotalQuads(n - total);
    }
}

void LabelAtlas::updateColor()
{
    if (!_textureAtlas)
        return;
    // With opacity modifying RGB the atlas node's setColor has already
    // premultiplied the displayed colour: it is not multiplied twice.
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    PosColorTexQuad* quads = _textureAtlas->getQuads();
    const auto n = static_cast<ssize_t>(_string.size());
    // Bounded by the capacity as well as by the string, for the same reason as in
    // updateAtlasValues.
    for (ssize_t i = 0; i < n && i < _textureAtlas->getCapacity(); ++i) {
        quads[i].bl.colors = quads[i].br.colors = quads[i].tl.colors = quads[i].tr.colors = color;
        _textureAtlas->updateQuad(&quads[i], i);
    }
}

void LabelAtlas::updateDisplayedOpacity(std::uint8_t parentOpacity)
{
    // The base call comes first so that the new opacity is in place. The colour is then set again
    // from the unmodified one; starting from the multiplied colour would darken it at each change,
    // with 200 going to 100 and then to 50 at half opacity.
    AtlasNode::updateDisplayedOpacity(parentOpacity);
    if (_isOpacityModifyRGB)
        setColor(_colorUnmodified);
}

std::string LabelAtlas::getDescription() const
{
    char text[64];
    // Only the fixed prefix and the tag go through the buffer, at most 42 characters with the
    // longest 32-bit int. The string is appended afterwards, so its length is not cut by the
    // buffer.
    std::snprintf(text, sizeof(text), "<LabelAtlas | Tag = %d, Label = '", _tag);
    return text + _string + "'>";
}

} // namespace veved2d
