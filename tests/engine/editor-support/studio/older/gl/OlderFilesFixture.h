#pragma once

// The older editors' GUI and scene files in the GL window: files written
// into a temporary directory (JSON as written, binary through the binary
// tree writer), solid-colour images and sprite sheets.

#include "engine/editor-support/studio/actions/ActionManagerEx.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/older/SceneReader.h"
#include "engine/editor-support/studio/triggers/TriggerMng.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "support/BinaryTreeWriter.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <string>

namespace oldertest {

class OlderFilesTest : public testsupport::GLTestFixture {
protected:
    void TearDown() override
    {
        vevedstudio::SceneReader::getInstance()->setTarget(nullptr);
        vevedstudio::ActionManagerEx::getInstance()->releaseActions();
        vevedstudio::TriggerMng::getInstance()->removeAllTriggers();
        veved2d::SpriteFrameCache::getInstance()->removeSpriteFrames();
        GLTestFixture::TearDown();
    }

    // Writes text under the directory; the full path.
    std::string file(const std::string& name, const std::string& text) { return dir.write(name, text); }
    // The older binary form of a JSON text under the directory.
    std::string binary(const std::string& name, const std::string& json)
    {
        return dir.write(name, binarytree::writeJson(json));
    }

    // A w x h image of one colour.
    std::string png(const std::string& name, int w, int h, uint8_t r, uint8_t g, uint8_t b)
    {
        imagetest::Bytes rgba(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = r;
            rgba[i + 1] = g;
            rgba[i + 2] = b;
            rgba[i + 3] = 255;
        }
        const imagetest::Bytes bytes = imagetest::encodeRGBAPNG(w, h, rgba);
        return dir.write(name, std::string(bytes.begin(), bytes.end()));
    }

    // A sheet <name>.plist over <name>.png (8 x 8, one colour) with one
    // frame of the whole image.
    std::string sheet(const std::string& name, const std::string& frame, uint8_t r, uint8_t g, uint8_t b)
    {
        png(name + ".png", 8, 8, r, g, b);
        const std::string leaf = name.substr(name.find_last_of('/') + 1);
        return file(name + ".plist",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
                    "<key>" + frame + "</key><dict><key>frame</key><string>{{0,0},{8,8}}</string>"
                    "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                    "<key>sourceSize</key><string>{8,8}</string></dict></dict>"
                    "<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
                    "<string>" + leaf + ".png</string><key>size</key><string>{8,8}</string></dict></dict></plist>");
    }

    testsupport::TempDir dir;
};

} // namespace oldertest
