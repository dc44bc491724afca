/*
 * Feeds small GUI files, built as strings, through the shared GUIReader and checks the widget
 * trees that come back. A test writes its text into the fixture's temporary directory, as JSON or
 * in the binary form, loads it by path, and then inspects names, sizes, positions and, at the end,
 * drawn pixels. The reader is one object shared by the tests, so its last file path, design sizes
 * by file name and registered classes outlive a load. Queries about these must therefore follow
 * the load they refer to, and a test that registers classes ends the instance itself.
 */
#include "OlderFilesFixture.h"

#include "engine/base/ObjectFactory.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/controls/ImageView.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/scroll/ScrollView.h"

namespace oldertest {
namespace {

using namespace vevedstudio;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::Widget;

TEST_F(OlderFilesTest, VersionIntegers)
{
    GUIReader* gui = GUIReader::getInstance();
    const struct {
        const char* text;
        int value;
    } cases[] = {{"1.2.0.0", 1200}, {"0.2.5.0", 250}, {"0.2.4.0", 240}, {"0.3.0.0", 300},
                 {"1.0", 0},        {"", 0},          {"1.6.0.0.9", 1600}, {"1.2.3.4.5", 1234}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, gui->getVersionInteger(c.text)) << c.text;
    EXPECT_EQ(0, gui->getVersionInteger(nullptr));
}

// The tree of a current file: a 0 x 0 root layout, a button with a child
// shifted by its anchor, a page view with one layout page and one image.
std::string currentFile(const std::string& version, int designWidth)
{
    // The version is pasted in unescaped and must hold no quotes. Only the design width varies;
    // the height stays 90, so a test with width 0 can tell a replaced size from one kept as
    // written.
    return R"({"version":")" + version + R"(","designWidth":)" + std::to_string(designWidth) +
           R"(,"designHeight":90,"widgetTree":{"classname":"Panel","options":{"name":"root"},"children":[
             {"classname":"TextButton","options":{"name":"button","width":100,"height":50,"ignoreSize":false,
               "anchorPointX":0.5,"anchorPointY":0.5},
              "children":[{"classname":"ImageView","options":{"name":"inner","x":10,"y":20}}]},
             {"classname":"PageView","options":{"name":"pages"},"children":[
               {"classname":"Panel","options":{"name":"page"}},
               {"classname":"ImageView","options":{"name":"stray"}}]}]},
           "animation":{"actionlist":[]}})";
}

TEST_F(OlderFilesTest, JsonFileBuildsTheTreeByTheAttachmentRule)
{
    GUIReader* gui = GUIReader::getInstance();
    const std::string path = file("ui/main.json", currentFile("1.2.0.0", 120));
    auto* root = keep(gui->widgetFromJsonFile(path.c_str()));
    ASSERT_NE(nullptr, root);
    // The path keeps its closing slash, so a file name can be appended to it directly.
    EXPECT_EQ(dir / "ui/", gui->getFilePath());
    // The number differs from the 1200 of the file just read, so it must not be taken for the
    // version of the GUI file.
    EXPECT_EQ(1600, ActionManagerEx::getInstance()->getStudioVersionNumber());
    ASSERT_NE(nullptr, dynamic_cast<veved2d::ui::Layout*>(root));
    EXPECT_TRUE(root->getContentSize().equals(Size(120, 90))) << "a 0 x 0 root layout takes the design size";
    EXPECT_TRUE(gui->getFileDesignSize(path.c_str()).equals(Size(120, 90)));

    auto* button = dynamic_cast<veved2d::ui::Button*>(root->getChildByName("button"));
    ASSERT_NE(nullptr, button) << "TextButton is a button, read by the button reader";
    Widget* inner = static_cast<Widget*>(button->getChildByName("inner"));
    ASSERT_NE(nullptr, inner);
    // The anchor in points is (0.5 * 100, 0.5 * 50) = (50, 25); added to the written position (10,
    // 20) it gives (60, 45).
    EXPECT_EQ(Vec2(60, 45), inner->getPosition()) << "a non-layout parent shifts by its anchor in points";

    // The page view is given a panel and an image as children, and the image "stray" must not be
    // counted as a page.
    auto* pages = dynamic_cast<veved2d::ui::PageView*>(root->getChildByName("pages"));
    ASSERT_NE(nullptr, pages);
    EXPECT_EQ(1u, pages->getItems().size()) << "only layouts become pages";
}

TEST_F(OlderFilesTest, DesignSizesAndFilePaths)
{
    GUIReader* gui = GUIReader::getInstance();
    const Size win = director->getWinSize();
    // A design width of 0 stores the window size; the root layout keeps the
    // size as written.
    const std::string zero = file("zero.json", currentFile("1.2.0.0", 0));
    auto* root = keep(gui->widgetFromJsonFile(zero.c_str()));
    ASSERT_NE(nullptr, root);
    // The stored design size and the size of the root part ways here: the window size is stored
    // for the file, while the root becomes 0 x 90.
    EXPECT_TRUE(gui->getFileDesignSize(zero.c_str()).equals(win));
    EXPECT_TRUE(root->getContentSize().equals(Size(0, 90)));
    // Asking about a file that was not loaded gives a zero size, which callers have to tell apart
    // from a real one.
    EXPECT_TRUE(gui->getFileDesignSize("never-read.json").equals(Size(0, 0)));

    // A name without a folder leaves the path empty; a missing file gives
    // no widget, and the early reader for a file without a version.
    EXPECT_EQ(nullptr, gui->widgetFromJsonFile("missing.json"));
    // The load of zero.json had set a folder, so an empty path here shows that the failed load
    // replaced it. This check has to come directly after that load.
    EXPECT_EQ("", gui->getFilePath());
    EXPECT_EQ(nullptr, gui->widgetFromBinaryFile("missing.csb"));
}

TEST_F(OlderFilesTest, VersionChoosesTheReader)
{
    GUIReader* gui = GUIReader::getInstance();
    // Only the early reader knows "DragPanel" (a scroll view).
    const std::string body = R"(,"widgetTree":{"classname":"DragPanel","options":{}}})";
    // The border lies between these two versions: 240 still goes to the early reader, 250 to the
    // current one, which does not know the class and gives no widget.
    const std::string early = file("early.json", R"({"version":"0.2.4.0")" + body);
    const std::string current = file("current.json", R"({"version":"0.2.5.0")" + body);
    // The key is "versions", so a lookup of "version" finds nothing even though a current number
    // stands in the file.
    const std::string none = file("none.json", R"({"versions":"1.2.0.0")" + body);
    EXPECT_NE(nullptr, dynamic_cast<veved2d::ui::ScrollView*>(keep(gui->widgetFromJsonFile(early.c_str()))));
    EXPECT_EQ(nullptr, gui->widgetFromJsonFile(current.c_str()));
    EXPECT_NE(nullptr, keep(gui->widgetFromJsonFile(none.c_str()))) << "no version: the early reader";
}

class CustomButton : public veved2d::ui::Button {
public:
    // The signature is the one registerTypeAndCallBack takes for a creator. The result is
    // autoreleased, so whoever wants to keep it must retain it or add it to a parent.
    static veved2d::Ref* createInstance()
    {
        auto* b = new CustomButton();
        b->init();
        b->autorelease();
        return b;
    }
};

class CustomHandler : public veved2d::Ref {
public:
    void onFirst(const std::string& type, veved2d::Ref* widget, const rapidjson::Value& options)
    {
        seen = type;
        target = widget;
        // Three outcomes stay apart: 0 means the callback was not called, -1 that it came without
        // a score, and other values are the score itself.
        score = options.IsObject() && options.HasMember("score") ? options["score"].GetInt() : -1;
    }
    void onSecond(const std::string&, veved2d::Ref*, const rapidjson::Value&) { ++second; }
    std::string seen;
    veved2d::Ref* target = nullptr;
    int score = 0;
    int second = 0;
};

TEST_F(OlderFilesTest, CustomClassGetsItsBaseReaderThenItsCallback)
{
    GUIReader* gui = GUIReader::getInstance();
    CustomHandler first, second;
    EXPECT_EQ(nullptr, gui->getParseObject("CustomButton"));
    EXPECT_EQ(nullptr, gui->getParseCallBack("CustomButton"));
    // The map is checked after both lookups on purpose: an indexing lookup would have left empty
    // entries under "CustomButton".
    EXPECT_TRUE(gui->getParseObjectMap().empty()) << "a lookup inserts nothing";
    gui->registerTypeAndCallBack("CustomButton", &CustomButton::createInstance, &first,
                                 parseselector(CustomHandler::onFirst));
    // Registering the same name again must change neither the object nor the callback, which is
    // why the second handler has a counter that should remain 0.
    gui->registerTypeAndCallBack("CustomButton", &CustomButton::createInstance, &second,
                                 parseselector(CustomHandler::onSecond));
    // The custom property is JSON inside a JSON string, hence the escaped quotes. The callback
    // receives it parsed, as an object from which score can be read.
    const std::string path = file("custom.json", R"({"version":"1.2.0.0","widgetTree":{"classname":"CustomButton",
        "options":{"name":"mine","customProperty":"{\"score\":9}"}}})");
    Widget* widget = keep(gui->widgetFromJsonFile(path.c_str()));
    ASSERT_NE(nullptr, dynamic_cast<CustomButton*>(widget));
    EXPECT_EQ("mine", widget->getName()) << "the button reader applied the options";
    EXPECT_EQ("CustomButton", first.seen);
    EXPECT_EQ(widget, first.target);
    EXPECT_EQ(9, first.score);
    EXPECT_EQ(0, second.second) << "the first object and callback stay";
    // The handlers are locals of this test, and the test itself expects an empty map at its start,
    // so the registrations are dropped before the handlers go out of scope.
    GUIReader::destroyInstance();
}

TEST_F(OlderFilesTest, BinaryFileNeedsTheDesignSizeBeforeTheTree)
{
    GUIReader* gui = GUIReader::getInstance();
    png("red.png", 4, 4, 255, 0, 0);
    const std::string tree = R"("widgetTree":{"classname":"Panel","options":{"name":"root"},"children":[
        {"classname":"ImageView","options":{"name":"img"}}]})";
    // Both files hold the same members and differ in their order. The tree is built as it is met,
    // so a design size that follows it comes too late and the window size is used instead.
    const std::string before = binary("before.csb", R"({"version":"1.2.0.0","designWidth":"50","designHeight":"40",)" +
                                                        tree + R"(,"animation":{"actionlist":[]}})");
    const std::string after =
        binary("after.csb", R"({"version":"1.2.0.0",)" + tree + R"(,"designWidth":"50","designHeight":"40"})");
    Widget* a = keep(gui->widgetFromBinaryFile(before.c_str()));
    ASSERT_NE(nullptr, a);
    EXPECT_TRUE(gui->getFileDesignSize(before.c_str()).equals(Size(50, 40)));
    // The panel has no size of its own, so the 50 x 40 shows that the design size was known when
    // the root was built.
    EXPECT_TRUE(a->getContentSize().equals(Size(50, 40)));
    EXPECT_NE(nullptr, a->getChildByName("img"));
    Widget* b = keep(gui->widgetFromBinaryFile(after.c_str()));
    ASSERT_NE(nullptr, b);
    EXPECT_TRUE(gui->getFileDesignSize(after.c_str()).equals(director->getWinSize()));

    // Early binary files give no widget; a root that is not an object none.
    const std::string early = binary("early.csb", R"({"version":"0.2.4.0",)" + tree + "}");
    EXPECT_EQ(nullptr, gui->widgetFromBinaryFile(early.c_str()));
    const std::string list = binary("list.csb", R"([1,2])");
    EXPECT_EQ(nullptr, gui->widgetFromBinaryFile(list.c_str()));
}

TEST_F(OlderFilesTest, HostileAndTruncatedGuiFilesGiveNothing)
{
    GUIReader* gui = GUIReader::getInstance();
    std::string nested = R"({"version":"1.2.0.0","widgetTree":)";
    std::string close;
    // Each round opens an object and an array, so 200 panels make 400 levels on top of the outer
    // object, well past the limit of 256.
    for (int i = 0; i < 200; ++i) {
        nested += R"({"classname":"Panel","options":{},"children":[)";
        close += "]}";
    }
    const std::string nestedPath = file("nested.json", nested + close + "}");
    EXPECT_EQ(nullptr, gui->widgetFromJsonFile(nestedPath.c_str())) << "over 256 levels is refused";

    const std::string full = binarytree::writeJson(R"({"version":"1.2.0.0","widgetTree":{"classname":"Panel",
        "options":{"name":"root"}}})");
    // The cuts run from an empty file to one that lacks just its last byte. A file that ends early
    // must give no widget, not the part of the tree read so far.
    for (size_t cut : {size_t(0), size_t(10), size_t(90), full.size() / 2, full.size() - 1}) {
        const std::string path = file("cut.csb", full.substr(0, cut));
        EXPECT_EQ(nullptr, gui->widgetFromBinaryFile(path.c_str())) << cut;
    }
}

TEST_F(OlderFilesTest, JsonGuiFileShowsItsPixels)
{
    png("ui/red.png", 40, 40, 255, 0, 0);
    const std::string path = file("ui/show.json", R"({"version":"1.2.0.0","designWidth":200,"designHeight":200,
        "widgetTree":{"classname":"Panel","options":{"width":200,"height":200},"children":[
          {"classname":"ImageView","options":{"x":60,"y":60,"fileNameData":{"path":"red.png","resourceType":0}}}]}})");
    // The image is named "red.png" without a folder and is found beside the JSON file, in ui/.
    Widget* root = GUIReader::getInstance()->widgetFromJsonFile(path.c_str());
    ASSERT_NE(nullptr, root);
    veved2d::Scene* scene = veved2d::Scene::create();
    scene->addChild(root);
    director->runWithScene(scene);
    frame();
    // The image is 40 x 40, so it covers 20 points to each side of its centre, from 40 to 80 on
    // both axes; (90, 90) lies 10 beyond its corner.
    EXPECT_TRUE(near(pixel(60, 60), 255, 0, 0)) << "the image centred at (60, 60)";
    EXPECT_FALSE(near(pixel(90, 90), 255, 0, 0)) << "nothing beyond it";
}

} // namespace
} // namespace oldertest
