/*
 * Draws a string in a bitmap font through a label, and remembers the font file and string so that
 * a clone can be given both. Setting either one updates the label, refits the widget to the
 * label's size and marks the layout dirty, and adaptRenderers then does the scaling and placing.
 * The setters do nothing until createRenderers has made the label.
 */
#include "engine/ui/text/TextBMFont.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/ObjectFactory.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/text/Text.h"

namespace veved2d {
namespace ui {

namespace {
const ObjectFactory::TInfo textBMFontFactoryRecord("TextBMFont", &TextBMFont::createInstance);
}

TextBMFont* TextBMFont::create()
{
    return initAutoreleased(new TextBMFont());
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& filename)
{
    TextBMFont* widget = create();
    if (widget) {
        // The font comes first, so the string is measured in its final glyphs.
        widget->setFntFile(filename);
        widget->setString(text);
    }
    return widget;
}

Ref* TextBMFont::createInstance() { return create(); }

TextBMFont::TextBMFont() = default;

TextBMFont::~TextBMFont()
{
    _labelBMFontRenderer.reset();
}

std::string TextBMFont::getDescription() const { return "TextBMFont"; }

void TextBMFont::createRenderers()
{
    ownRenderer(_labelBMFontRenderer, Label::create());
    addProtectedChild(_labelBMFontRenderer.get(), -1, -1);
}

void TextBMFont::setFntFile(const std::string& fileName)
{
    // a widget made by new() has no renderer until init
    if (fileName.empty() || !_labelBMFontRenderer)
        return;
    _fntFileName = fileName;
    _labelBMFontRenderer->setBMFontFilePath(fileName, Vec2::ZERO, 0);
    fitContentToRenderer(_labelBMFontRenderer->getContentSize());
    _labelBMFontRendererAdaptDirty = true;
}

void TextBMFont::setString(const std::string& value)
{
    // The comparison is with the label's text, not _stringValue. After resetRender the two differ,
    // and giving the same string again still fills the new label.
    if (!_labelBMFontRenderer || value == _labelBMFontRenderer->getString())
        return;
    _stringValue = value;
    _labelBMFontRenderer->setString(value);
    fitContentToRenderer(_labelBMFontRenderer->getContentSize());
    _labelBMFontRendererAdaptDirty = true;
}

int TextBMFont::getStringLength() { return _labelBMFontRenderer ? _labelBMFontRenderer->getStringLength() : 0; }

ResourceRecord TextBMFont::getRenderFile() const
{
    return ResourceRecord(static_cast<int>(TextureResType::LOCAL), _fntFileName);
}

void TextBMFont::resetRender()
{
    // The old label must leave the child list while the member still points to it, because
    // createRenderers puts the new label in that member.
    if (_labelBMFontRenderer)
        removeProtectedChild(_labelBMFontRenderer.get(), true);
    createRenderers();
}

Node* TextBMFont::getVirtualRenderer() { return _labelBMFontRenderer.get(); }

Size TextBMFont::getVirtualRendererSize() const { return _labelBMFontRenderer ? _labelBMFontRenderer->getContentSize() : Size::ZERO; }

void TextBMFont::handleSizeChanged()
{
    Widget::handleSizeChanged();
    _labelBMFontRendererAdaptDirty = true;
}

void TextBMFont::adaptRenderers()
{
    if (!_labelBMFontRendererAdaptDirty || !_labelBMFontRenderer)
        return;
    fitLabelToWidget(_labelBMFontRenderer.get(), _contentSize, _ignoreSize);
    _labelBMFontRendererAdaptDirty = false;
}

Widget* TextBMFont::createCloneInstance() { return create(); }

void TextBMFont::copyOwnProperties(Widget* model)
{
    if (auto* source = dynamic_cast<TextBMFont*>(model)) {
        // A source without a font passes an empty name, which setFntFile ignores, so the clone
        // stays without one too.
        setFntFile(source->_fntFileName);
        setString(source->_stringValue);
    }
}

} // namespace ui
} // namespace veved2d
