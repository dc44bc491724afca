/*
 * Wraps an inner label so that bitmap-font text can be used as an ordinary node. Text, font,
 * width, alignment, colour and blend calls go to the inner label, which holds the state; the
 * wrapper keeps the font path and a copy of the content size. Calls that can change the layout
 * copy the size back at once, and reading the size copies it again, so the wrapper's size follows
 * the label's.
 */
#include "engine/scene2d/text/LabelBMFont.h"

#include "engine/base/text/TextUtils.h"

namespace veved2d {

LabelBMFont* LabelBMFont::create()
{
    auto* label = new LabelBMFont();
    label->autorelease();
    return label;
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset)
{
    auto* label = new LabelBMFont();
    if (!label->initWithString(text, fntFile, width, alignment, imageOffset)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

LabelBMFont::LabelBMFont()
{
    // The label exists from construction on, so the forwarding methods need no null check. Its
    // zero anchor puts its lower left corner on the wrapper's origin, and the wrapper's middle
    // anchor then applies to the mirrored size.
    _label = Label::create();
    _label->setAnchorPoint(Vec2::ZERO);
    addChild(_label.get(), 0);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset)
{
    // The font comes first: if it fails to load, the path, width, alignment and text stay as they
    // were, and create deletes the wrapper and returns null.
    if (!_label->setBMFontFilePath(fntFile, imageOffset, 0))
        return false;
    _fntFile = fntFile;
    _label->setMaxLineWidth(width);
    // The inner setter takes both alignments, so the current vertical one is passed back
    // unchanged.
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    _label->setString(text);
    mirrorInnerSize();
    return true;
}

void LabelBMFont::mirrorInnerSize() const
{
    // The inner label lays itself out when its size is asked for.
    const_cast<LabelBMFont*>(this)->setContentSize(_label->getContentSize());
}

void LabelBMFont::setString(const std::string& text)
{
    _label->setString(text);
    mirrorInnerSize();
}

const std::string& LabelBMFont::getString() const
{
    return _label->getString();
}

void LabelBMFont::setFntFile(const std::string& fntFile, const Vec2& imageOffset)
{
    if (fntFile == _fntFile)
        return;
    _fntFile = fntFile;
    _label->setBMFontFilePath(fntFile, imageOffset, 0);
}

void LabelBMFont::setAlignment(TextHAlignment alignment)
{
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    mirrorInnerSize();
}

void LabelBMFont::setWidth(float width)
{
    _label->setMaxLineWidth(width);
    mirrorInnerSize();
}

void LabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    _label->setLineBreakWithoutSpace(breakWithoutSpace);
    mirrorInnerSize();
}

Sprite* LabelBMFont::getLetter(int letterIndex)
{
    return _label->getLetter(letterIndex);
}

Node* LabelBMFont::getChildByTag(int tag) const
{
    return _label->getLetter(tag);
}

void LabelBMFont::setColor(const Color3B& color)
{
    _label->setColor(color);
}

void LabelBMFont::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    _label->setOpacityModifyRGB(isOpacityModifyRGB);
    for (Node* child : _children)
        child->setOpacityModifyRGB(isOpacityModifyRGB);
}

bool LabelBMFont::isOpacityModifyRGB() const
{
    return _label->isOpacityModifyRGB();
}

void LabelBMFont::setBlendFunc(const BlendFunc& blendFunc)
{
    _label->setBlendFunc(blendFunc);
}

const BlendFunc& LabelBMFont::getBlendFunc() const
{
    return _label->getBlendFunc();
}

const Size& LabelBMFont::getContentSize() const
{
    // Mirrored on each read because a caller can alter the label directly through getInnerLabel.
    mirrorInnerSize();
    return _contentSize;
}

Rect LabelBMFont::getBoundingBox() const
{
    return Node::getBoundingBox();
}

std::string LabelBMFont::getDescription() const
{
    return TextUtils::format("<LabelBMFont | Tag = %d, Label = '%s'>", _tag, _label->getString().c_str());
}

} // namespace veved2d
