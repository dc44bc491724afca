// Converted scenes loaded and animated in the window: the sample scene's
// clips tween its sprites and call back on its events, and texture frames
// swap a sprite's picture.

#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/editor-support/studio/timeline/Frame.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

#include "support/GLTestFixture.h"
#include "support/GreyImageDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using veved2d::CSLoader;
using veved2d::Node;
using vevedstudio::timeline::ActionTimeline;

// Each test converts its scene into a temporary directory, loads the result as a running scene and
// judges it by pixels read back from the window as well as by node state.
class TimelineSceneTest : public testsupport::GLTestFixture, public testsupport::GreyImageDir {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        auto* files = veved2d::FileUtils::getInstance();
        // The search paths belong to a shared object, so the old list is saved here and put back
        // in TearDown; otherwise the fixture and temporary directories would leak into later
        // tests.
        paths = files->getSearchPaths();
        files->addSearchPath(VEVED_TEST_FIXTURES, true);
        files->addSearchPath(dir.path(), true);
    }

    void TearDown() override
    {
        // The loader and the sprite frame cache are shared too. Frames left in the cache could let
        // a later test find a picture without loading its sheet.
        CSLoader::destroyInstance();
        veved2d::SpriteFrameCache::getInstance()->removeSpriteFrames();
        veved2d::FileUtils::getInstance()->setSearchPaths(paths);
        GLTestFixture::TearDown();
    }

    // Converts `csd` (a fixture or a path) into <name>.csb in the temporary
    // directory; its path.
    std::string convert(const std::string& csd, const std::string& name)
    {
        const std::string target = dir / (name + ".csb");
        // The converter returns an empty string on success, and its message shows up in the
        // failure otherwise. An ASSERT cannot be used here because the function returns a value.
        EXPECT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(csd, target)) << csd;
        return target;
    }

    // The scene of `csb` running with its timeline; the root.
    Node* show(const std::string& csb, ActionTimeline** action)
    {
        // The node tree and its timeline are loaded separately and joined by runAction. When
        // either is missing the result is null, which the callers assert on. One frame is drawn
        // before returning, so pixels can be read at once.
        Node* root = CSLoader::createNode(csb);
        *action = CSLoader::createTimeline(csb);
        if (!root || !*action)
            return nullptr;
        veved2d::Scene* scene = veved2d::Scene::create();
        scene->addChild(root);
        root->runAction(*action);
        director->runWithScene(scene);
        frame();
        return root;
    }

    std::vector<std::string> paths;
};

TEST_F(TimelineSceneTest, SampleClipsTweenTheSpritesAndCallBackOnTheirEvents)
{
    // Converted first into the same directory, because the main scene contains this one as a
    // nested scene and loads it by file.
    convert("studio/timeline-part.csd", "timeline-part");
    const std::string path = convert("studio/timeline.csd", "timeline");
    ActionTimeline* action = nullptr;
    Node* root = show(path, &action);
    ASSERT_NE(root, nullptr);
    std::vector<std::string> events;
    action->setFrameEventCallFunc([&](vevedstudio::timeline::Frame* f) {
        if (auto* event = dynamic_cast<vevedstudio::timeline::EventFrame*>(f))
            events.push_back(event->getEvent());
    });
    EXPECT_TRUE(near(pixel(20, 30), 255, 0, 0)) << "the mover at its start";
    EXPECT_TRUE(near(pixel(20, 90), 0, 255, 0)) << "the fader opaque";
    EXPECT_TRUE(near(pixel(130, 90), 255, 0, 0)) << "the nested scene's sprite";

    action->play("walk", false);
    // Forty frames outlast the clip. With looping off it rests on its last frame, 30, so the
    // surplus frames change nothing and the event is not repeated.
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_EQ(action->getCurrentFrame(), 30);
    EXPECT_EQ(events, std::vector<std::string>{"halfway"});
    EXPECT_EQ(root->getChildByName("mover")->getPosition(), veved2d::Vec2(80, 30));
    EXPECT_TRUE(near(pixel(80, 30), 255, 0, 0)) << "the mover at the clip's end";
    EXPECT_TRUE(near(pixel(20, 30), 0, 0, 0)) << "nothing where it started";
    // Twice its 16 pixels wide.
    EXPECT_TRUE(near(pixel(143, 30), 0, 255, 0)) << "the grower scaled";
    EXPECT_TRUE(near(pixel(150, 30), 0, 0, 0)) << "the grower's new edge";
    // Half opacity over black leaves about 128 of the green 255; the tolerance of 2 absorbs
    // rounding.
    EXPECT_TRUE(near(pixel(20, 90), 0, 128, 0, 2)) << "the fader at half opacity";
    // The nested scene's own timeline stays paused at its first frame.
    EXPECT_TRUE(near(pixel(130, 90), 255, 0, 0)) << "the nested scene's sprite in place";

    action->play("back", false);
    for (int i = 0; i < 40; ++i)
        frame();
    // The list was not cleared, so it also proves that the second clip did not fire the first
    // clip's event again.
    EXPECT_EQ(events, (std::vector<std::string>{"halfway", "returning"}));
    EXPECT_TRUE(near(pixel(20, 30), 255, 0, 0)) << "the mover back";
    // At normal size this point is already bare, so the green read at 143 earlier could come only
    // from the scaling.
    EXPECT_TRUE(near(pixel(141, 30), 0, 0, 0)) << "the grower back to its size";
    EXPECT_TRUE(near(pixel(20, 90), 0, 0, 0)) << "the fader gone";
}

TEST_F(TimelineSceneTest, TextureFramesSwapByCachedFrameOrByFileKeepingTheBlend)
{
    const std::string grey = png("grey.png", 8, 8);
    // One sprite with action tag 7 gets three texture frames: green from the sheet at 0, a grey
    // file at 10 and red from the sheet at 20. This covers the change from sheet to file and back.
    const std::string csd = dir.write(
        "pictures.csd",
        "<GameFile><PropertyGroup Name=\"p\" Type=\"Node\" Version=\"3.10.0.0\"/><Content "
        "ctype=\"GameProjectContent\"><Content><Animation Duration=\"20\" Speed=\"1.0\">"
        "<Timeline ActionTag=\"7\" Property=\"FileData\">"
        "<TextureFrame FrameIndex=\"0\" Tween=\"False\"><TextureFile Type=\"PlistSubImage\" Path=\"green.png\" "
        "Plist=\"sprite-sheets/sheet.plist\"/></TextureFrame>"
        "<TextureFrame FrameIndex=\"10\" Tween=\"False\"><TextureFile Type=\"Normal\" Path=\"" + grey +
        "\" Plist=\"\"/></TextureFrame>"
        "<TextureFrame FrameIndex=\"20\" Tween=\"False\"><TextureFile Type=\"PlistSubImage\" Path=\"red.png\" "
        "Plist=\"sprite-sheets/sheet.plist\"/></TextureFrame></Timeline></Animation>"
        "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>"
        "<AbstractNodeData Name=\"pic\" ActionTag=\"7\" ctype=\"SpriteObjectData\"><Size X=\"16\" Y=\"16\"/>"
        "<AnchorPoint ScaleX=\"0.5\" ScaleY=\"0.5\"/><Position X=\"40\" Y=\"40\"/><Scale ScaleX=\"1\" ScaleY=\"1\"/>"
        "<CColor A=\"255\" R=\"255\" G=\"255\" B=\"255\"/><FileData Type=\"PlistSubImage\" Path=\"red.png\" "
        "Plist=\"sprite-sheets/sheet.plist\"/><BlendFunc Src=\"1\" Dst=\"1\"/></AbstractNodeData>"
        "</Children></ObjectData></Content></Content></GameFile>");
    ActionTimeline* action = nullptr;
    Node* root = show(convert(csd, "pictures"), &action);
    ASSERT_NE(root, nullptr);
    auto* sprite = dynamic_cast<veved2d::Sprite*>(root->getChildByName("pic"));
    ASSERT_NE(sprite, nullptr);
    // Green and red share this one texture, so comparing pointers tells a sheet frame from the
    // separate file, and the rectangle tells the two sheet frames apart.
    veved2d::Texture2D* sheet = sprite->getTexture();
    // 1 and 1 are GL_ONE for source and destination. The sprite starts with this pair from the
    // scene file, so a texture change that picked its own blend would show up below.
    const veved2d::BlendFunc additive{1, 1};
    ASSERT_EQ(sprite->getBlendFunc(), additive);

    struct Case {
        int frame;
        bool onSheet;
        veved2d::Rect rect;
        int r, g, b;
    };
    const Case cases[] = {
        {0, true, veved2d::Rect(16, 0, 16, 16), 0, 255, 0},
        // Grey 200 at alpha 200, premultiplied.
        {10, false, veved2d::Rect(0, 0, 8, 8), 157, 157, 157},
        {20, true, veved2d::Rect(0, 0, 16, 16), 255, 0, 0},
    };
    for (const Case& c : cases) {
        // The jump applies the frame and pauses there, so the drawing that follows shows exactly
        // this frame. For grey, 200 * 200 / 255 gives 157, and the additive blend adds that to
        // black unchanged.
        action->gotoFrameAndPause(c.frame);
        frame();
        EXPECT_EQ(sprite->getTexture() == sheet, c.onSheet) << c.frame;
        EXPECT_TRUE(sprite->getTextureRect().equals(c.rect)) << c.frame;
        EXPECT_EQ(sprite->getBlendFunc(), additive) << c.frame;
        EXPECT_TRUE(near(pixel(40, 40), c.r, c.g, c.b, 2)) << c.frame;
    }
}

} // namespace
