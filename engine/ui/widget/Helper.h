#pragma once

#include "engine/base/math/Geometry.h"

#include <string>

namespace veved2d {

class Node;

namespace ui {

class Widget;

// Static utilities of the widgets: searches of a widget tree, layout refresh of a node's children,
// UTF-8 substrings, cap insets kept inside a texture, and a node's box in
// window coordinates.
class Helper {
public:
    // Depth-first, root first; only widget children are entered. Null for
    // a null root or no match.
    static Widget* seekWidgetByTag(Widget* root, int tag);
    static Widget* seekWidgetByName(Widget* root, const std::string& name);
    static Widget* seekActionWidgetByActionTag(Widget* root, int tag);

    // Refreshes the layout component of each child of the node (not of
    // the node itself); nothing while the layout system is inactive.
    static void doLayout(Node* node);
    static void changeLayoutSystemActiveState(bool active);

    // Up to `length` characters from character `start`; empty for invalid
    // UTF-8 or a start at or past the end.
    static std::string getSubStringOfUTF8String(const std::string& text, std::string::size_type start,
                                                std::string::size_type length);

    // Insets wider or taller than the texture become a one-point slice at
    // its middle (zero for an empty texture).
    static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);

    // Whether a font size can be rendered (finite, at most 65535 either
    // sign); logs one line naming the caller when not.
    static bool isRenderableFontSize(const char* caller, float size);

    // The node's box in window pixels, origin top-left, y downward.
    static Rect convertBoundingBoxToScreen(Node* node);

private:
    static bool s_layoutSystemActive;
};

} // namespace ui
} // namespace veved2d
