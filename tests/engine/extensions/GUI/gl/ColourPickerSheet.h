/*
 * Writes a sprite sheet image and its plist into a temporary folder, so that a colour picker can
 * find its parts by frame name. The image goes out first; the plist is then assembled frame by
 * frame and stored under the file name the control itself declares, which keeps the lookup in step
 * with the control.
 */
#pragma once

// The colour picker's sheet in a resource folder: panel 100 x 100, ring
// 80 x 80, dragger 8 x 8 and the disc's three layers 60 x 60; the frame
// named skip is left out.

#include "engine/extensions/GUI/ControlColourPicker.h"
#include "engine/platform/ImageTestSupport.h"
#include "support/TempDir.h"

#include <string>
#include <utility>

namespace guigltest {

inline void writeColourPickerSheet(const testsupport::TempDir& dir, const std::string& skip = "")
{
    const imagetest::Bytes rgba(256 * 256 * 4, 255);
    const imagetest::Bytes png = imagetest::encodeRGBAPNG(256, 256, rgba);
    // The iterator pair keeps the zero bytes a PNG contains; a string built from a bare pointer
    // would end at the first one.
    dir.write("extensions/CCControlColourPickerSpriteSheet.png", std::string(png.begin(), png.end()));
    const std::pair<const char*, const char*> frames[] = {
        {"menuColourPanelBackground.png", "{{0,0},{100,100}}"}, {"huePickerBackground.png", "{{100,0},{80,80}}"},
        {"colourPicker.png", "{{180,0},{8,8}}"},                {"colourPickerBackground.png", "{{100,80},{60,60}}"},
        {"colourPickerOverlay.png", "{{160,80},{60,60}}"},      {"colourPickerShadow.png", "{{0,100},{60,60}}"},
    };
    std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                        "<key>frames</key><dict>";
    for (const auto& [name, rect] : frames) {
        if (name == skip)
            continue;
        const std::string r = rect;
        // The size is the second braced pair without the outer brace: in {{0,0},{100,100}} the
        // separator is at 5, so 9 characters from 7 give {100,100}.
        const std::string size = r.substr(r.find("},{") + 2, r.size() - r.find("},{") - 3);
        plist += std::string("<key>") + name + "</key><dict><key>frame</key><string>" + r +
                 "</string><key>offset</key><string>{0,0}</string><key>sourceSize</key><string>" + size +
                 "</string></dict>";
    }
    plist += "</dict><key>metadata</key><dict><key>format</key><integer>1</integer></dict></dict></plist>";
    dir.write(veved2d::extension::ControlColourPicker::kSheetFile, plist);
}

} // namespace guigltest
