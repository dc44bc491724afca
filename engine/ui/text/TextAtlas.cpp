/*
 * Draws a string with glyphs cut from one image of equal cells. The widget keeps the string, image
 * name and cell data beside the label that draws them, so a clone can be rebuilt by one
 * setProperty call. A change of text or image goes to the label, the label's new size goes to the
 * widget, and a dirty flag is set. adaptRenderers later acts on that flag to scale and place the
 * label. Until createRenderers has run there is no label, and the text and size getters return
 * stored or zero values.
 */
#include "engine/ui/text/TextAtlas.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/ObjectFactory.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/text/Text.h"

namespace veved2d {
namespace ui {

namespace {
const ObjectFactory::TInfo textAtlasFactoryRecord("TextAtlas", &TextAtlas::createInstance);
}

TextAtlas* TextAtlas::create()
{
    return initAutoreleased(new TextAtlas());
}

TextAtlas* TextAtlas::create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap)
{
    TextAtlas* widget = create();
    if (widget)
        widget->setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
    return widget;
}

Ref* TextAtlas::createInstance() { return create(); }

TextAtlas::TextAtlas() = default;

TextAtlas::~TextAtlas()
{
    _labelAtlasRenderer.reset();
}

std::string TextAtlas::getDescription() const { return "TextAtlas"; }

void TextAtlas::createRenderers()
{
    ownRenderer(_labelAtlasRenderer, Label::create());
    _labelAtlasRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_labelAtlasRenderer.get(), -1, -1);
}

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap)
{
    // a widget made by new() has no renderer until init
    if (!_labelAtlasRenderer)
        return;
    _stringValue = stringValue;
    _charMapFileName = charMapFile;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _startCharMap = startCharMap;
    // The first byte gives the code of the first cell, so "0" gives 48. The cast makes the byte
    // signed on every platform, so one above 127 becomes a negative code.
    const int startCode = startCharMap.empty() ? 0 : static_cast<int>(static_cast<signed char>(startCharMap[0]));
    // The glyphs go in before the string and the size is read last, so the widget is fitted to the
    // new text in the new cells.
    _labelAtlasRenderer->setCharMap(charMapFile, itemWidth, itemHeight, startCode);
    _labelAtlasRenderer->setString(stringValue);
    fitContentToRenderer(_labelAtlasRenderer->getContentSize());
    _labelAtlasRendererAdaptDirty = true;
}

void TextAtlas::setString(const std::string& value)
{
    if (!_labelAtlasRenderer || value == _labelAtlasRenderer->getString())
        return;
    _stringValue = value;
    _labelAtlasRenderer->setString(value);
    fitContentToRenderer(_labelAtlasRenderer->getContentSize());
    _labelAtlasRendererAdaptDirty = true;
}

const std::string& TextAtlas::getString() const { return _labelAtlasRenderer ? _labelAtlasRenderer->getString() : _stringValue; }

int TextAtlas::getStringLength() { return _labelAtlasRenderer ? _labelAtlasRenderer->getStringLength() : 0; }

ResourceRecord TextAtlas::getRenderFile() const
{
    return ResourceRecord(static_cast<int>(TextureResType::LOCAL), _charMapFileName);
}

Node* TextAtlas::getVirtualRenderer() { return _labelAtlasRenderer.get(); }

Size TextAtlas::getVirtualRendererSize() const { return _labelAtlasRenderer ? _labelAtlasRenderer->getContentSize() : Size::ZERO; }

void TextAtlas::handleSizeChanged()
{
    Widget::handleSizeChanged();
    _labelAtlasRendererAdaptDirty = true;
}

void TextAtlas::adaptRenderers()
{
    if (!_labelAtlasRendererAdaptDirty || !_labelAtlasRenderer)
        return;
    // With the content size in use, a label 50 wide in a widget 100 wide gets an x scale of 2.
    fitLabelToWidget(_labelAtlasRenderer.get(), _contentSize, _ignoreSize);
    _labelAtlasRendererAdaptDirty = false;
}

Widget* TextAtlas::createCloneInstance() { return create(); }

void TextAtlas::copyOwnProperties(Widget* model)
{
    // A model of another type fails the cast and leaves the clone with its defaults.
    if (auto* source = dynamic_cast<TextAtlas*>(model))
        setProperty(source->_stringValue, source->_charMapFileName, source->_itemWidth, source->_itemHeight,
                    source->_startCharMap);
}

} // namespace ui
} // namespace veved2d
