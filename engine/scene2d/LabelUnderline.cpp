// The underline and strikethrough lines of a label.

#include "engine/scene2d/Label.h"

namespace veved2d {

// Lines need the draw node, which is not in the tree yet.
void Label::enableUnderline() {}

void Label::removeUnderlineNode() {}

Node* Label::underlineAsNode() const
{
    return nullptr;
}

void Label::drawTextLines() {}

} // namespace veved2d
