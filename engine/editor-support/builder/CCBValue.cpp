/*
 * Converts stored positions, sizes and scales into the values a node takes, and supplies the
 * resolver that resolves nothing. The codes arrive as plain integers and are matched against the
 * enums, with the resolution scale read from CCBReader at each call.
 */
#include "engine/editor-support/builder/CCBValue.h"

#include "engine/editor-support/builder/CCBReader.h"
#include "engine/scene2d/nodes/Node.h"

namespace vevedbuilder {

float truncatedPercent(float value, float whole)
{
    const float v = value * whole / 100.0f;
    // Written as a negated test so that NaN, which fails both comparisons, also returns 0 before
    // the cast. 33 percent of 50 is 16.5 and gives 16.
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return 0.0f;
    return static_cast<float>(static_cast<int>(v));
}

veved2d::Vec2 absolutePosition(const veved2d::Vec2& pt, int type, const veved2d::Size& containerSize)
{
    const float w = containerSize.width;
    const float h = containerSize.height;
    switch (static_cast<CCBPositionKind>(type)) {
    case CCBPositionKind::BottomLeft:
        return pt;
    case CCBPositionKind::TopLeft:
        // Measured down from the top: (10, 20) in a container 100 high becomes (10, 80).
        return veved2d::Vec2(pt.x, h - pt.y);
    case CCBPositionKind::TopRight:
        return veved2d::Vec2(w - pt.x, h - pt.y);
    case CCBPositionKind::BottomRight:
        return veved2d::Vec2(w - pt.x, pt.y);
    case CCBPositionKind::Percent:
        return veved2d::Vec2(truncatedPercent(pt.x, w), truncatedPercent(pt.y, h));
    case CCBPositionKind::ResolutionScaled: {
        const float s = CCBReader::getResolutionScale();
        return veved2d::Vec2(pt.x * s, pt.y * s);
    }
    }
    return veved2d::Vec2(0.0f, 0.0f);
}

void applyRelativeScale(veved2d::Node* node, float scaleX, float scaleY, int type)
{
    if (type == static_cast<int>(CCBScaleKind::ResolutionScaled)) {
        scaleX *= CCBReader::getResolutionScale();
        scaleY *= CCBReader::getResolutionScale();
    }
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
}

veved2d::SEL_MenuHandler CCBSelectorResolver::resolveMenuItemSelector(veved2d::Ref*, const char*)
{
    // Null until a subclass overrides it.
    return nullptr;
}

SEL_CallFuncN CCBSelectorResolver::resolveCallFuncNSelector(veved2d::Ref*, const char*)
{
    return nullptr;
}

veved2d::extension::Control::Handler CCBSelectorResolver::resolveControlSelector(veved2d::Ref*, const char*)
{
    return nullptr;
}

} // namespace vevedbuilder
