// The underline and strikethrough lines of a label.

#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/text/Label.h"

namespace veved2d {

void Label::enableUnderline()
{
    if (_underlineNode)
        return;
    _underlineNode = DrawNode::create(2.f);
    // The high order draws the line over siblings with a lower one. The node stays empty until
    // drawTextLines() fills it.
    addChild(_underlineNode, 100000);
    _contentDirty = true;
}

void Label::removeUnderlineNode()
{
    if (!_underlineNode)
        return;
    // The member is nulled before the node is removed, so it does not point at a node that the
    // removal may free.
    DrawNode* node = _underlineNode;
    _underlineNode = nullptr;
    Node::removeChild(node, true);
}

Node* Label::underlineAsNode() const
{
    return _underlineNode;
}

void Label::drawTextLines()
{
    if (!_underlineNode)
        return;
    _underlineNode->clear();
    // An empty text keeps the line records of its last layout: no lines.
    if (_fontAtlas ? _utf32Text.empty() : _utf8Text.empty())
        return;
    if (_fontAtlas && _numberOfLines > 0) {
        const float charHeight = _textDesiredHeight / static_cast<float>(_numberOfLines);
        _underlineNode->setLineWidth(charHeight / 6.f);
        const Color4F color(_displayedColor, 1.f);
        for (int i = 0; i < _numberOfLines && static_cast<size_t>(i) < _linesWidth.size(); ++i) {
            const float offsetY = _strikethroughEnabled ? charHeight / 2.f : 0.f;
            const float y = static_cast<float>(_numberOfLines - i - 1) * charHeight + offsetY;
            const float x = _linesOffsetX[static_cast<size_t>(i)];
            _underlineNode->drawLine(Vec2(x, y), Vec2(_linesWidth[static_cast<size_t>(i)] + x, y), color);
        }
    } else if (_textSprite) {
        // Text held as one sprite gets a single line over its full width, however many rows it
        // shows.
        const Size size = _textSprite->getContentSize();
        _underlineNode->setLineWidth(size.height / 6.f);
        const float y = _strikethroughEnabled ? size.height / 2.f : 0.f;
        _underlineNode->drawLine(Vec2(0.f, y), Vec2(size.width, y),
                                 Color4F(_textSprite->getDisplayedColor(), 1.f));
    }
}

} // namespace veved2d
