#pragma once

// The font choice shared by the title labels of buttons and tab headers.

#include "engine/base/math/Vec2.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/text/Label.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace veved2d {
namespace ui {
namespace title_font {

enum class Kind { SYSTEM = 0, TTF = 1, BMFONT = 2 };

// An existing file whose name holds ".fnt" (any case) is a bitmap font,
// another existing file a TTF font of `size`; any other name is a system
// font of `size`. `wasTtf`: the label showed a TTF font until now.
inline Kind apply(Label* label, const std::string& fontName, float size, bool wasTtf)
{
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        std::string lower = fontName;
        std::transform(lower.begin(), lower.end(), lower.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find(".fnt") != std::string::npos) {
            label->setBMFontFilePath(fontName, Vec2::ZERO, 0);
            return Kind::BMFONT;
        }
        TTFConfig config = label->getTTFConfig();
        config.fontFilePath = fontName;
        config.fontSize = size;
        label->setTTFConfig(config);
        return Kind::TTF;
    }
    label->setSystemFontName(fontName);
    if (wasTtf)
        label->requestSystemFontRefresh();
    label->setSystemFontSize(size);
    return Kind::SYSTEM;
}

} // namespace title_font
} // namespace ui
} // namespace veved2d
