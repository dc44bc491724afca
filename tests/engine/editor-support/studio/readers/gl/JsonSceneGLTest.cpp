/*
 * Writes JSON scenes to a temporary directory, loads them and checks the nodes or the pixels that
 * come out. The first test reads child positions, page items and reader names off the loaded tree.
 * The second draws a scene converted from .csd and a handwritten JSON scene through the same
 * helper and compares the two frames. The loader, the search paths and the sprite frame cache are
 * shared by the whole process, so the code resets them between loads or at the end.
 */
#include "ReadersFixture.h"

#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/widget/Widget.h"

#include <cstdlib>
#include <vector>

namespace readerstest {
namespace {

using veved2d::CSLoader;
using veved2d::Node;

class JsonSceneGLTest : public ReadersTest {
protected:
    void TearDown() override
    {
        // As the loader is destroyed here, settings made on it, such as the path recording
        // switched off below, end with the test.
        CSLoader::destroyInstance();
        ReadersTest::TearDown();
    }
    // Hides the load() of ReadersTest, which takes a reader and an XML element instead of a file
    // name and its text.
    Node* load(const std::string& name, const std::string& text) { return CSLoader::createNode(dir.write(name, text)); }

    // The frame with the node as the running scene's only child.
    std::vector<uint8_t> draw(Node* root)
    {
        veved2d::Scene* scene = veved2d::Scene::create();
        scene->addChild(root);
        // One test draws twice: the first scene has to start the director, and the second has to
        // replace the one that is running.
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        frame();
        frame();
        // Returned as a copy, so the expected frame survives the next draw.
        return lastFrame;
    }
};

// A child of a widget that is no layout is placed differently by the editor version in the file.
// Both loads use the same tree, so the difference between the two positions is the shift itself.
TEST_F(JsonSceneGLTest, WidgetChildShiftByEditorVersionAndContainers)
{
    const std::string tree = R"("nodeTree":{"classname":"Button","options":{"classname":"Button","scale9Enable":true,
        "scale9Width":40,"scale9Height":20,"anchorPointX":0.5,"anchorPointY":0.5},
        "children":[{"classname":"ImageView","options":{"classname":"ImageView","x":1,"y":2}}]})";
    // The version is also part of the file name, which keeps the two scenes in separate files.
    auto childPosition = [&](const std::string& version) {
        Node* root = load("w" + version + ".json", "{\"veved2dVersion\":\"" + version + "\"," + tree + "}");
        EXPECT_NE(nullptr, root) << version;
        // ASSERT cannot be used in a lambda that returns a value. Should both loads end here, the
        // checks below still fail, since they expect the two results to differ by 20 and 10.
        if (!root || root->getChildrenCount() != 1)
            return veved2d::Vec2(-1, -1);
        return root->getChildren().at(0)->getPosition();
    };
    const veved2d::Vec2 old = childPosition("1.2");
    const veved2d::Vec2 current = childPosition("3.x");
    // The shift is the parent's size times its anchor: 40 * 0.5 = 20 across and 20 * 0.5 = 10 up,
    // added for version "1.2" and not for "3.x".
    EXPECT_FLOAT_EQ(current.x + 40 * 0.5f, old.x);
    EXPECT_FLOAT_EQ(current.y + 20 * 0.5f, old.y);

    // A layout parent never shifts; a page view takes layouts only.
    Node* pages = load("p.json", R"({"nodeTree":{"classname":"PageView","options":{"classname":"PageView"},
        "children":[{"classname":"Panel","options":{"classname":"Panel"}},
                    {"classname":"Button","options":{"classname":"Button"}}]}})");
    auto* pageView = dynamic_cast<veved2d::ui::PageView*>(pages);
    ASSERT_NE(nullptr, pageView);
    // The panel becomes a layout and so a page; the button is left out.
    EXPECT_EQ(1u, pageView->getItems().size());
    // A page view is a list view too, so the most derived class has to win when the name is
    // chosen.
    EXPECT_EQ("PageViewReader", CSLoader::getWidgetReaderName(pageView));
    EXPECT_EQ("ListViewReader", CSLoader::getWidgetReaderName(veved2d::ui::ListView::create()));
    EXPECT_EQ("ScrollViewReader", CSLoader::getWidgetReaderName(veved2d::ui::ScrollView::create()));
    EXPECT_EQ("LayoutReader", CSLoader::getWidgetReaderName(veved2d::ui::Layout::create()));
    EXPECT_EQ("WidgetReader", CSLoader::getWidgetReaderName(veved2d::ui::Widget::create()));
    EXPECT_EQ("", CSLoader::getWidgetReaderName(nullptr));
}

// The sample scene's sprites, written by hand as a JSON scene (the sheet
// without its image: the sheet names it).
const char* const kSampleSprites = R"({"textures":["sprite-sheets/sheet.plist"],
    "nodeTree":{"classname":"Node","options":{"visible":true,"width":160,"height":120,"anchorPointX":0,
        "anchorPointY":0},
    "children":[
        {"classname":"Node","options":{"visible":true,"x":5,"y":5}},
        {"classname":"Sprite","options":{"visible":true,"x":30,"y":60,"fileName":"sprite-sheets/sheet.png"}},
        {"classname":"Sprite","options":{"visible":true,"x":70,"y":60,"fileName":"green.png"}},
        {"classname":"Sprite","options":{"visible":true,"x":100,"y":60,"fileName":"green.png","opacity":128,
            "colorG":128}}]}})";

TEST_F(JsonSceneGLTest, SampleSpritesSamePixelsAsTheConvertedScene)
{
    auto* files = veved2d::FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    // The .csd, the sheet and the pictures are all named relative to this folder, so it has to be
    // in place before the conversion.
    files->addSearchPath(VEVED_TEST_FIXTURES, true);
    ASSERT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile("studio/sample.csd",
                                                                                 dir / "sample.csb"));
    Node* converted = CSLoader::createNode(dir / "sample.csb");
    ASSERT_NE(nullptr, converted);
    // The skeleton has no JSON form.
    converted->removeChildByName("skeleton");
    const std::vector<uint8_t> expected = draw(converted);

    // The first load left the sheet's frames in the cache. With them gone, the JSON scene has to
    // bring them in through its own "textures" list.
    veved2d::SpriteFrameCache::getInstance()->removeSpriteFrames();
    // The scene file lies in the temporary directory and its pictures do not, so their names have
    // to be resolved through the search paths.
    CSLoader::getInstance()->setRecordJsonPath(false);
    Node* json = load("sample.json", kSampleSprites);
    ASSERT_NE(nullptr, json);
    ASSERT_EQ(4u, json->getChildrenCount());
    const std::vector<uint8_t> actual = draw(json);
    files->setSearchPaths(paths);

    // Two blank frames would match as well; these two points show that the sprites were really
    // drawn.
    EXPECT_TRUE(near(pixel(70, 60), 0, 255, 0)) << "the sheet frame";
    EXPECT_TRUE(near(pixel(22, 70), 255, 0, 0)) << "the picture's red half";
    ASSERT_EQ(expected.size(), actual.size());
    int differing = 0;
    // Counts bytes, not pixels, and lets a difference of 2 pass: 126 against 128 is equal, 125 is
    // not.
    for (size_t i = 0; i < actual.size(); ++i)
        differing += std::abs(int(actual[i]) - int(expected[i])) > 2;
    EXPECT_EQ(0, differing);
}

} // namespace
} // namespace readerstest
