/*
 * Finds widgets by a test, refreshes the layout of a node's children and does small text and
 * rectangle sums for the widgets. The three seek functions differ in their test alone and share
 * one recursive template. The one piece of state is the layout switch, which gates doLayout and
 * nothing else here.
 */
#include "engine/ui/widget/Helper.h"

#include "engine/base/Director.h"
#include "engine/base/text/TextUtils.h"
#include "engine/platform/view/GLView.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/layout/LayoutComponent.h"
#include "engine/ui/widget/Widget.h"

#include <cmath>

namespace veved2d {
namespace ui {

// Refreshes skipped while this is false are not made up for when it turns true again.
bool Helper::s_layoutSystemActive = true;

namespace helper_detail {

// A child that is not a widget reaches the recursion as null and ends there, so widgets below a
// plain node are not found.
template <class Match>
Widget* seekWidget(Widget* root, const Match& match)
{
    if (!root)
        return nullptr;
    if (match(root))
        return root;
    for (Node* child : root->getChildren()) {
        if (Widget* found = seekWidget(dynamic_cast<Widget*>(child), match))
            return found;
    }
    return nullptr;
}

} // namespace helper_detail

Widget* Helper::seekWidgetByTag(Widget* root, int tag)
{
    return helper_detail::seekWidget(root, [tag](Widget* w) { return w->getTag() == tag; });
}

Widget* Helper::seekWidgetByName(Widget* root, const std::string& name)
{
    return helper_detail::seekWidget(root, [&name](Widget* w) { return w->getName() == name; });
}

Widget* Helper::seekActionWidgetByActionTag(Widget* root, int tag)
{
    return helper_detail::seekWidget(root, [tag](Widget* w) { return w->getActionTag() == tag; });
}

void Helper::doLayout(Node* node)
{
    if (!s_layoutSystemActive || !node)
        return;
    // By index: a refresh may touch the children below, never this list.
    const auto& children = node->getChildren();
    for (ssize_t i = 0; i < children.size(); ++i) {
        Node* child = children.at(i);
        // A child without a parent is skipped, and so is one without a layout component.
        if (!child->getParent())
            continue;
        if (auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::NAME)))
            component->refreshLayout();
    }
}

void Helper::changeLayoutSystemActiveState(bool active)
{
    s_layoutSystemActive = active;
}

std::string Helper::getSubStringOfUTF8String(const std::string& text, std::string::size_type start,
                                             std::string::size_type length)
{
    std::u32string codePoints;
    // Start and length count code points, not bytes: start 1, length 1 of "añb" gives "ñ", which
    // takes two bytes. The start test must come before substr, which throws for a start past the
    // end; a length running past the end is cut by substr.
    if (!TextUtils::UTF8ToUTF32(text, codePoints) || start >= codePoints.size())
        return std::string();
    std::string result;
    if (!TextUtils::UTF32ToUTF8(codePoints.substr(start, length), result))
        return std::string();
    return result;
}

Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize)
{
    // Each axis is judged alone: insets 40 wide on a texture 20 wide become x 10, width 1, while a
    // fitting height stays as it is.
    Rect r = capInsets;
    if (textureSize.width < r.size.width) {
        r.origin.x = textureSize.width / 2.0f;
        r.size.width = textureSize.width > 0.0f ? 1.0f : 0.0f;
    }
    if (textureSize.height < r.size.height) {
        r.origin.y = textureSize.height / 2.0f;
        r.size.height = textureSize.height > 0.0f ? 1.0f : 0.0f;
    }
    return r;
}

Rect Helper::convertBoundingBoxToScreen(Node* node)
{
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!node || !view)
        return Rect::ZERO;
    const Size& frame = view->getFrameSize();
    const Size& win = director->getWinSize();
    const float sx = view->getScaleX();
    const float sy = view->getScaleY();
    const Size& size = node->getContentSize();
    const Vec2 left = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 right = node->convertToWorldSpace(Vec2(size.width, size.height));
    // World y grows upward, so the top-right corner gives the box its top. With a 480 x 320 frame,
    // a 960 x 640 window size and scale 0.5, corners (100, 100) and (200, 150) give x 50, y 245,
    // width 50, height 25.
    return Rect(frame.width / 2.0f + (left.x - win.width / 2.0f) * sx,
                frame.height / 2.0f - (right.y - win.height / 2.0f) * sy, (right.x - left.x) * sx,
                (right.y - left.y) * sy);
}

bool Helper::isRenderableFontSize(const char* caller, float size)
{
    if (std::isfinite(size) && std::fabs(size) <= 65535.0f)
        return true;
    log("%s: font size %g out of range", caller, static_cast<double>(size));
    return false;
}

} // namespace ui
} // namespace veved2d
