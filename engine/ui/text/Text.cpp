/*
 * Shows a string through one owned Label that is a protected child of the widget. Setters hand
 * their value to the label, and those treated as changing its measured size then call
 * labelSizeChanged, which fits the widget at once and sets a dirty flag. The label's own box and
 * scale are brought in line later, when adaptRenderers runs and finds the flag set. The string,
 * colours and alignment live in the label, while font name, font size and font type are kept in
 * the widget.
 */
#include "engine/ui/text/Text.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/ObjectFactory.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/ui/widget/Helper.h"

#include <cstdint>

namespace veved2d {
namespace ui {

namespace {
const ObjectFactory::TInfo textFactoryRecord("Text", &Text::createInstance);

// Float colour channels back to bytes, truncated.
Color4B textColorBytes(const Color4F& color)
{
    // Channels have to lie in 0 to 1, as the cast is undefined for values a byte cannot hold; 0.5
    // gives 127.
    return Color4B(static_cast<std::uint8_t>(color.r * 255), static_cast<std::uint8_t>(color.g * 255),
                   static_cast<std::uint8_t>(color.b * 255), static_cast<std::uint8_t>(color.a * 255));
}
} // namespace

// Stretches the label to fill the widget, centres it and returns the scale for the caller to
// remember. Content of 200 by 50 and a label of 100 by 25 give 2 and 2. A label without area would
// mean dividing by zero, so it gets scale 1, keeps its position, and the result is zero.
Vec2 fitLabelToWidget(Label* label, const Size& contentSize, bool ignoreSize)
{
    Vec2 scale(1.0f, 1.0f);
    if (ignoreSize) {
        label->setScale(1.0f);
    } else {
        const Size textureSize = label->getContentSize();
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            label->setScale(1.0f);
            return Vec2::ZERO;
        }
        scale.set(contentSize.width / textureSize.width, contentSize.height / textureSize.height);
        label->setScaleX(scale.x);
        label->setScaleY(scale.y);
    }
    label->setPosition(contentSize.width / 2.0f, contentSize.height / 2.0f);
    return scale;
}

Text* Text::create()
{
    return initAutoreleased(new Text());
}

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize)
{
    return initAutoreleased(new Text(), [&](Text* t) { return t->init(textContent, fontName, fontSize); });
}

Ref* Text::createInstance() { return create(); }

// The label exists from the start, so a text made without init is usable.
Text::Text() { Text::createRenderers(); }

Text::~Text()
{
    _labelRenderer.reset();
}

bool Text::init() { return Widget::init(); }

bool Text::init(const std::string& textContent, const std::string& fontName, float fontSize)
{
    if (!init())
        return false;
    // The name comes first because it sets _type, which decides how setFontSize passes the size
    // on.
    setFontName(fontName);
    setFontSize(fontSize);
    setString(textContent);
    return true;
}

std::string Text::getDescription() const { return "Label"; }

void Text::createRenderers()
{
    if (_labelRenderer)
        return;
    ownRenderer(_labelRenderer, Label::create());
    addProtectedChild(_labelRenderer.get(), -1, -1);
}

// The widget's size follows at once, but the label's scale waits for adaptRenderers, so several
// setters in a row cost one rescale.
void Text::labelSizeChanged()
{
    fitContentToRenderer(_labelRenderer->getContentSize());
    _labelRendererAdaptDirty = true;
}

void Text::setString(const std::string& text)
{
    if (text == _labelRenderer->getString())
        return;
    _labelRenderer->setString(text);
    labelSizeChanged();
}

const std::string& Text::getString() const { return _labelRenderer->getString(); }

int Text::getStringLength() { return _labelRenderer->getStringLength(); }

void Text::setFontName(const std::string& name)
{
    // A name that exists as a file is used as a TTF font; otherwise it is taken as a system font
    // name. The config is copied and changed in two fields, so the label's other settings survive.
    if (FileUtils::getInstance()->isFileExist(name)) {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = _fontSize;
        _labelRenderer->setTTFConfig(config);
        _type = Type::TTF;
    } else {
        _labelRenderer->setSystemFontName(name);
        // Checked before _type is overwritten, so the refresh is requested just on a switch from
        // TTF to a system font.
        if (_type == Type::TTF)
            _labelRenderer->requestSystemFontRefresh();
        _type = Type::SYSTEM;
    }
    _fontName = name;
    labelSizeChanged();
}

void Text::setFontSize(float size)
{
    // A rejected size leaves the label and _fontSize as they were.
    if (!Helper::isRenderableFontSize("Text::setFontSize", size))
        return;
    if (_type == Type::SYSTEM) {
        _labelRenderer->setSystemFontSize(size);
    } else {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontSize = size;
        _labelRenderer->setTTFConfig(config);
    }
    _fontSize = size;
    labelSizeChanged();
}

void Text::setTextAreaSize(const Size& size)
{
    _labelRenderer->setDimensions(size.width, size.height);
    if (!_ignoreSize)
        _customSize = size;
    labelSizeChanged();
}

const Size& Text::getTextAreaSize() const { return _labelRenderer->getDimensions(); }

void Text::setTextHorizontalAlignment(TextHAlignment alignment)
{
    _labelRenderer->setAlignment(alignment, _labelRenderer->getVerticalAlignment());
}

TextHAlignment Text::getTextHorizontalAlignment() const { return _labelRenderer->getHorizontalAlignment(); }

void Text::setTextVerticalAlignment(TextVAlignment alignment)
{
    _labelRenderer->setAlignment(_labelRenderer->getHorizontalAlignment(), alignment);
}

TextVAlignment Text::getTextVerticalAlignment() const { return _labelRenderer->getVerticalAlignment(); }

void Text::setTextColor(const Color4B& color) { _labelRenderer->setTextColor(color); }

const Color4B& Text::getTextColor() const { return _labelRenderer->getTextColor(); }

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius)
{
    _labelRenderer->enableShadow(shadowColor, offset, blurRadius);
}

void Text::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    _labelRenderer->enableOutline(outlineColor, outlineSize);
    labelSizeChanged();
}

void Text::enableGlow(const Color4B& glowColor)
{
    // Glow is passed on for TTF fonts and dropped without notice for system fonts.
    if (_type == Type::TTF)
        _labelRenderer->enableGlow(glowColor);
}

void Text::disableEffect()
{
    _labelRenderer->disableEffect();
    labelSizeChanged();
}

void Text::disableEffect(LabelEffect effect)
{
    _labelRenderer->disableEffect(effect);
    // The widget is refitted for the outline alone, matching enableOutline; switching on a shadow
    // or glow does not refit it either.
    if (effect == LabelEffect::OUTLINE)
        labelSizeChanged();
}

LabelEffect Text::getLabelEffectType() const { return _labelRenderer->getLabelEffectType(); }

bool Text::isShadowEnabled() const { return _labelRenderer->isShadowEnabled(); }

Size Text::getShadowOffset() const { return _labelRenderer->getShadowOffset(); }

float Text::getShadowBlurRadius() const { return _labelRenderer->getShadowBlurRadius(); }

Color4B Text::getShadowColor() const { return textColorBytes(_labelRenderer->getShadowColor()); }

int Text::getOutlineSize() const { return static_cast<int>(_labelRenderer->getOutlineSize()); }

Color4B Text::getEffectColor() const { return textColorBytes(_labelRenderer->getEffectColor()); }

Size Text::getAutoRenderSize()
{
    if (_ignoreSize)
        return _labelRenderer->getContentSize();
    // Zero dimensions let the label measure its text without a fixed box. The box is then set to
    // the widget's content size, the same one labelScaleChangedWithSize uses.
    _labelRenderer->setDimensions(0, 0);
    const Size natural = _labelRenderer->getContentSize();
    _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
    return natural;
}

Sprite* Text::getLetter(int letterIndex) { return _labelRenderer->getLetter(letterIndex); }

Node* Text::getVirtualRenderer() { return _labelRenderer.get(); }

Size Text::getVirtualRendererSize() const { return _labelRenderer->getContentSize(); }

void Text::setBlendFunc(const BlendFunc& blendFunc) { _labelRenderer->setBlendFunc(blendFunc); }

const BlendFunc& Text::getBlendFunc() const { return _labelRenderer->getBlendFunc(); }

void Text::showNormalState()
{
    if (!_touchScaleChangeEnabled)
        return;
    _labelRenderer->setScaleX(_normalScaleValueX);
    _labelRenderer->setScaleY(_normalScaleValueY);
}

void Text::showPressedState()
{
    if (!_touchScaleChangeEnabled)
        return;
    // The offset is added to both axes, not multiplied: normal scales of 2 and 1 with an offset of
    // 0.1 give 2.1 and 1.1. showNormalState goes back to the stored values.
    _labelRenderer->setScaleX(_normalScaleValueX + _onSelectedScaleOffset);
    _labelRenderer->setScaleY(_normalScaleValueY + _onSelectedScaleOffset);
}

void Text::showDisabledState() {}

void Text::handleSizeChanged()
{
    Widget::handleSizeChanged();
    _labelRendererAdaptDirty = true;
}

void Text::adaptRenderers()
{
    if (!_labelRendererAdaptDirty)
        return;
    labelScaleChangedWithSize();
    _labelRendererAdaptDirty = false;
}

void Text::labelScaleChangedWithSize()
{
    // The box is set before fitting because fitLabelToWidget reads the label's resulting size.
    if (!_ignoreSize)
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
    const Vec2 scale = fitLabelToWidget(_labelRenderer.get(), _contentSize, _ignoreSize);
    // Zero comes back for a label without area, or for a fitted widget without width; the last
    // usable scale is then kept for the normal and pressed states.
    if (scale.x > 0.0f) {
        _normalScaleValueX = scale.x;
        _normalScaleValueY = scale.y;
    }
}

Widget* Text::createCloneInstance() { return create(); }

void Text::copyOwnProperties(Widget* model)
{
    auto* source = dynamic_cast<Text*>(model);
    if (!source)
        return;
    // The order counts: the font name sets _type before the size and glow depend on it, and the
    // content size comes after the text area because setTextAreaSize refits the widget.
    setFontName(source->_fontName);
    setFontSize(source->_fontSize);
    setTextColor(source->getTextColor());
    setString(source->getString());
    _touchScaleChangeEnabled = source->_touchScaleChangeEnabled;
    setTextHorizontalAlignment(source->getTextHorizontalAlignment());
    setTextVerticalAlignment(source->getTextVerticalAlignment());
    setTextAreaSize(source->getTextAreaSize());
    setContentSize(source->getContentSize());
    Label* sourceLabel = source->_labelRenderer.get();
    // The label reports one effect type, so glow and outline exclude each other here; the shadow
    // is tested on its own and can go with either.
    if (sourceLabel->getLabelEffectType() == LabelEffect::GLOW)
        enableGlow(source->getEffectColor());
    else if (sourceLabel->getLabelEffectType() == LabelEffect::OUTLINE)
        enableOutline(source->getEffectColor(), source->getOutlineSize());
    if (sourceLabel->isShadowEnabled())
        _labelRenderer->enableShadow(source->getShadowColor(), source->getShadowOffset(),
                                     static_cast<int>(source->getShadowBlurRadius()));
}

} // namespace ui
} // namespace veved2d
