/*
 * Converts a scene of widgets, loads it and checks it in two passes. The first finds widgets by
 * name and class and compares the properties read from the file; the second draws the scene and
 * compares one pixel inside each of several widgets with the colour expected there. The fixtures
 * folder stays in the search paths from the conversion to the last frame, and the sprite frames
 * are removed at the end, because both belong to the whole process.
 */
#include "ReadersFixture.h"

#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/controls/Slider.h"
#include "engine/ui/controls/TabControl.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/text/TextAtlas.h"
#include "engine/ui/text/TextBMFont.h"
#include "engine/ui/text/TextField.h"

namespace readerstest {
namespace {

using namespace veved2d::ui;

TEST_F(ReadersTest, WidgetSceneConvertsLoadsAndDrawsEachWidgetInPlace)
{
    auto* files = veved2d::FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    // Needed before the conversion already, as the .csd is named relative to this folder.
    files->addSearchPath(VEVED_TEST_FIXTURES, true);
    ASSERT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile("studio/widgets.csd",
                                                                                  dir / "widgets.csb"));
    veved2d::Node* root = veved2d::CSLoader::createNode(dir / "widgets.csb");
    ASSERT_NE(nullptr, root);

    // A cast of the child found by name gives null for a missing child and for one of another
    // class. EXPECT is enough here; where the pointer is used afterwards, an ASSERT has to stop
    // the test first.
    EXPECT_NE(nullptr, dynamic_cast<CheckBox*>(root->getChildByName("check")));
    auto* slider = dynamic_cast<Slider*>(root->getChildByName("slider"));
    ASSERT_NE(nullptr, slider);
    EXPECT_EQ(40, slider->getPercent());
    auto* bar = dynamic_cast<LoadingBar*>(root->getChildByName("bar"));
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(100.0f, bar->getPercent());
    auto* list = dynamic_cast<ListView*>(root->getChildByName("list"));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(ScrollView::Direction::VERTICAL, list->getDirection());
    auto* text = dynamic_cast<Text*>(root->getChildByName("text"));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("Hi", text->getString());
    auto* atlas = dynamic_cast<TextAtlas*>(root->getChildByName("atlas"));
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ("01", atlas->getString());
    auto* fnt = dynamic_cast<TextBMFont*>(root->getChildByName("fnt"));
    ASSERT_NE(nullptr, fnt);
    EXPECT_EQ("fnt", fnt->getString());
    auto* field = dynamic_cast<TextField*>(root->getChildByName("field"));
    ASSERT_NE(nullptr, field);
    EXPECT_EQ("type", field->getPlaceHolder());
    EXPECT_EQ(5, field->getMaxLength());
    auto* tabs = dynamic_cast<TabControl*>(root->getChildByName("tabs"));
    ASSERT_NE(nullptr, tabs);
    // An ASSERT, because the lines below ask for the tabs 0 and 1, which must exist.
    ASSERT_EQ(3u, tabs->getTabCount()) << "the tab after another class is cut";
    EXPECT_EQ(1, tabs->getSelectedTabIndex());
    EXPECT_EQ("b", tabs->getTabHeader(1)->getTitleText());
    EXPECT_EQ(veved2d::Color4B(10, 20, 30, 255), tabs->getTabHeader(1)->getTitleColor());
    ASSERT_NE(nullptr, tabs->getTabContainer(0));
    // In the file this node belongs to a tab; after the load it has to be looked for in that tab's
    // container, not directly under the tab control.
    EXPECT_NE(nullptr, tabs->getTabContainer(0)->getChildByName("inside-a")) << "content moved into the container";

    veved2d::Scene* scene = veved2d::Scene::create();
    scene->addChild(root);
    director->runWithScene(scene);
    frame();
    frame();
    // Put back only once the frames are drawn.
    files->setSearchPaths(paths);

    // The expected colours are plain ints and leave out the alpha, which is not compared.
    struct Spot {
        const char* what;
        int x, y, r, g, b;
    };
    // One point inside each widget listed, in scene coordinates. The slider, the texts and the
    // text field are not here: they are checked by their properties alone.
    const Spot spots[] = {
        {"button", 12, 12, 255, 0, 0},   {"check box", 32, 12, 0, 255, 0},  {"image view", 72, 12, 0, 255, 0},
        {"loading bar", 92, 12, 255, 0, 0}, {"gradient layout", 112, 12, 0, 0, 255}, {"list view", 132, 12, 255, 255, 0},
        {"page view", 12, 48, 255, 0, 255}, {"scroll view", 32, 48, 0, 255, 255}, {"selected tab", 110, 65, 0, 255, 0},
    };
    for (const Spot& s : spots) {
        const veved2d::Color4B c = pixel(s.x, s.y);
        // Passes a tolerance of 12 instead of the default that the sprite checks use. The message
        // prints the colour found, since a failed comparison alone would not show it.
        EXPECT_TRUE(near(c, s.r, s.g, s.b, 12)) << s.what << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    // The cache outlives the test, and frames left in it could be found by name in a later one.
    veved2d::SpriteFrameCache::getInstance()->removeSpriteFrames();
}

} // namespace
} // namespace readerstest
