/*
 * Keeps an inner Label in step with the calls made on a wrapper node: text, font, alignment and
 * effects are stored in the inner label and read back from it. Setters that can change the extent
 * of the text also raise _contentDirty, which visit answers by copying the label's content size to
 * the wrapper before the node tree is walked. getContentSize and getBoundingBox copy it at once,
 * so a caller that measures between frames need not wait for a visit. The constructor creates the
 * inner label, and the init methods and setters rely on it being there.
 */
#include "engine/scene2d/text/LabelTTF.h"

#include "engine/base/text/TextUtils.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

LabelTTF* LabelTTF::create()
{
    // autorelease gives the creation reference to the pool, so a caller that keeps the label must
    // retain it or add it to a parent.
    auto* label = new LabelTTF();
    label->autorelease();
    return label;
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new LabelTTF();
    // The result is ignored because initWithString returns true in each case.
    label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    label->autorelease();
    return label;
}

LabelTTF* LabelTTF::createWithFontDefinition(const std::string& text, const FontDefinition& textDefinition)
{
    auto* label = new LabelTTF();
    label->initWithStringAndTextDefinition(text, textDefinition);
    label->autorelease();
    return label;
}

LabelTTF::LabelTTF()
{
    _label = Label::create();
    // With a zero anchor the inner label's lower left corner falls on the wrapper's origin, so the
    // mirrored content size covers the same area as the text.
    _label->setAnchorPoint(Vec2::ZERO);
    addChild(_label.get(), 0);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Cascading is what lets a colour or opacity set on the wrapper reach the inner label.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    _label->setString(text);
    _label->setSystemFontSize(fontSize);
    _label->setDimensions(dimensions.width, dimensions.height);
    _label->setAlignment(hAlignment, vAlignment);
    _label->setSystemFontName(fontName);
    _contentDirty = true;
    return true;
}

bool LabelTTF::initWithStringAndTextDefinition(const std::string& text, const FontDefinition& textDefinition)
{
    _label->setFontDefinition(textDefinition);
    _label->setString(text);
    _contentDirty = true;
    return true;
}

// Const so that the const getters can refresh the size first; the cast is needed because
// setContentSize changes the node.
void LabelTTF::mirrorLabelSize() const
{
    const_cast<LabelTTF*>(this)->setContentSize(_label->getContentSize());
}

void LabelTTF::setString(const std::string& text)
{
    _label->setString(text);
    _contentDirty = true;
}

const std::string& LabelTTF::getString() const
{
    return _label->getString();
}

void LabelTTF::setTextDefinition(const FontDefinition& textDefinition)
{
    _label->setFontDefinition(textDefinition);
    _contentDirty = true;
}

// Rebuilds the definition from the label's present state at each call. The reference points at a
// member, so the next call overwrites what an earlier caller still holds.
const FontDefinition& LabelTTF::getTextDefinition()
{
    _fontDefinition = _label->buildFontDefinition();
    return _fontDefinition;
}

void LabelTTF::setFontName(const std::string& fontName)
{
    _label->setSystemFontName(fontName);
    _contentDirty = true;
}

const std::string& LabelTTF::getFontName() const
{
    return _label->getSystemFontName();
}

void LabelTTF::setFontSize(float fontSize)
{
    _label->setSystemFontSize(fontSize);
    _contentDirty = true;
}

float LabelTTF::getFontSize() const
{
    return _label->getSystemFontSize();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment)
{
    // setAlignment takes both axes, so the current vertical one is passed back unchanged.
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    _contentDirty = true;
}

TextHAlignment LabelTTF::getHorizontalAlignment() const
{
    return _label->getHorizontalAlignment();
}

void LabelTTF::setVerticalAlignment(TextVAlignment alignment)
{
    _label->setAlignment(_label->getHorizontalAlignment(), alignment);
    _contentDirty = true;
}

TextVAlignment LabelTTF::getVerticalAlignment() const
{
    return _label->getVerticalAlignment();
}

void LabelTTF::setDimensions(const Size& dimensions)
{
    _label->setDimensions(dimensions.width, dimensions.height);
    _contentDirty = true;
}

const Size& LabelTTF::getDimensions() const
{
    return _label->getDimensions();
}

void LabelTTF::enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool)
{
    // Truncated, kept within a byte (and a NaN as 0) so the cast stays defined.
    const float alpha = shadowOpacity * 255.f;
    // An opacity of 0.5 gives 127.5 and is stored as 127; 2 is held at 255 and a negative value
    // becomes 0.
    const auto alphaByte = static_cast<std::uint8_t>(alpha > 0.f ? std::min(alpha, 255.f) : 0.f);
    // The bounds keep the cast to int defined; an infinite or NaN blur counts as 0.
    const float blur = std::isfinite(shadowBlur) ? std::clamp(shadowBlur, -1e6f, 1e6f) : 0.f;
    _label->enableShadow(Color4B(0, 0, 0, alphaByte), shadowOffset, static_cast<int>(blur));
    _contentDirty = true;
}

// Takes a stroke away as well, since disableStroke makes the same call.
void LabelTTF::disableShadow(bool)
{
    _label->disableEffect();
    _contentDirty = true;
}

void LabelTTF::enableStroke(const Color3B& strokeColor, float strokeSize, bool)
{
    const float size = std::isfinite(strokeSize) ? std::clamp(strokeSize, -1e6f, 1e6f) : 0.f;
    _label->enableOutline(Color4B(strokeColor.r, strokeColor.g, strokeColor.b, 255), static_cast<int>(size));
    _contentDirty = true;
}

void LabelTTF::disableStroke(bool)
{
    // Removes every effect, a shadow too.
    _label->disableEffect();
    _contentDirty = true;
}

// Leaves _contentDirty alone, as a colour does not alter the size.
void LabelTTF::setFontFillColor(const Color3B& tintColor, bool)
{
    _label->setTextColor(Color4B(tintColor.r, tintColor.g, tintColor.b, 255));
}

// Mirrors by the sign of the inner label's scale, so the wrapper's own scale is untouched, but a
// scale set directly on the inner label is replaced by 1 or -1.
void LabelTTF::setFlippedX(bool flippedX)
{
    _label->setScaleX(flippedX ? -1.f : 1.f);
}

void LabelTTF::setFlippedY(bool flippedY)
{
    _label->setScaleY(flippedY ? -1.f : 1.f);
}

void LabelTTF::setBlendFunc(const BlendFunc& blendFunc)
{
    _label->setBlendFunc(blendFunc);
}

const BlendFunc& LabelTTF::getBlendFunc() const
{
    return _label->getBlendFunc();
}

const Size& LabelTTF::getContentSize() const
{
    mirrorLabelSize();
    return _contentSize;
}

Rect LabelTTF::getBoundingBox() const
{
    // The base class computes the box from the stored size, which must be current first.
    mirrorLabelSize();
    return Node::getBoundingBox();
}

void LabelTTF::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // Copied before Node::visit, so that the transforms worked out there use the new size.
    if (_contentDirty) {
        mirrorLabelSize();
        _contentDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

std::string LabelTTF::getDescription() const
{
    return TextUtils::format("<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>",
                             _label->getSystemFontName().c_str(), static_cast<double>(_label->getSystemFontSize()),
                             _label->getString().c_str());
}

} // namespace veved2d
