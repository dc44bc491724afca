#pragma once

#include "engine/ui/widget/Scale9Sprite.h"
#include "engine/ui/widget/Widget.h"

#include <string>

namespace veved2d {
namespace ui {

// Loads a named image into a state's renderer: a file (LOCAL) or a sprite
// frame (PLIST). An empty name resets the renderer. Returns whether a name
// was given, read or not.
inline bool loadBackgroundImage(Scale9Sprite* renderer, const std::string& name, Widget::TextureResType type)
{
    if (name.empty()) {
        renderer->resetRender();
        return false;
    }
    switch (type) {
    case Widget::TextureResType::LOCAL:
        renderer->initWithFile(name);
        break;
    case Widget::TextureResType::PLIST:
        renderer->initWithSpriteFrameName(name);
        break;
    }
    return true;
}

} // namespace ui
} // namespace veved2d
