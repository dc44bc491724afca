#include "OlderFilesFixture.h"

#include "engine/ui/controls/Button.h"
#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/text/TextAtlas.h"
#include "support/LogCapture.h"

namespace oldertest {
namespace {

using namespace vevedstudio;
using veved2d::Color3B;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::Widget;

// An early file (version 0.2.4.0) of one root widget and its children.
class EarlyGuiTest : public OlderFilesTest {
protected:
    // Puts the tree behind the version member and loads the file it wrote. By default that file
    // lies in ui/, so the textures a widget names are looked up in dir's ui/ directory. The result
    // is a plain Widget; callers cast it and check the type.
    Widget* load(const std::string& tree, const std::string& name = "ui/early.json")
    {
        const std::string path = file(name, R"({"version":"0.2.4.0","widgetTree":)" + tree + "}");
        return keep(GUIReader::getInstance()->widgetFromJsonFile(path.c_str()));
    }
};

TEST_F(EarlyGuiTest, PanelAndColourDefaults)
{
    // The root leaves out name, colours and anchor to show their defaults. The children cover one
    // colour channel with one anchor member, an unknown class that has a child, and both anchor
    // members with an opacity above 255.
    Widget* root = load(R"({"classname":"Panel","options":{"width":30,"height":20},"children":[
        {"classname":"Panel","options":{"name":"tinted","colorR":100,"anchorPointX":0}},
        {"classname":"Widget","options":{"name":"unknown"},"children":[{"classname":"Panel","options":{}}]},
        {"classname":"Panel","options":{"name":"both","anchorPointX":0.25,"anchorPointY":1,"opacity":300}}]})");
    auto* panel = dynamic_cast<veved2d::ui::Layout*>(root);
    ASSERT_NE(nullptr, panel);
    // A widget without a "name" member is called "default".
    EXPECT_EQ("default", panel->getName());
    EXPECT_EQ(Color3B(0, 0, 0), panel->getBackGroundColor());
    EXPECT_EQ(0, panel->getBackGroundColorOpacity());
    EXPECT_EQ(veved2d::ui::Layout::BackGroundColorType::NONE, panel->getBackGroundColorType());
    EXPECT_EQ(Color3B(255, 255, 255), panel->getColor());
    EXPECT_EQ(Vec2(0, 0), panel->getAnchorPoint()) << "no anchor member leaves the layout's own";
    EXPECT_TRUE(panel->getContentSize().equals(Size(30, 20)));

    EXPECT_EQ(2u, panel->getChildrenCount()) << "an unknown class is left out with its children";
    Widget* tinted = static_cast<Widget*>(panel->getChildByName("tinted"));
    ASSERT_NE(nullptr, tinted);
    // Just red is given; the absent channels read as 255. The background colour above differs: its
    // absent channels read as 0.
    EXPECT_EQ(Color3B(100, 255, 255), tinted->getColor());
    EXPECT_EQ(Vec2(0, 0), tinted->getAnchorPoint());
    Widget* both = static_cast<Widget*>(panel->getChildByName("both"));
    ASSERT_NE(nullptr, both);
    EXPECT_EQ(Vec2(0.25f, 1), both->getAnchorPoint());
    // 300 - 256 = 44.
    EXPECT_EQ(44, both->getOpacity()) << "opacity keeps its low byte";
}

TEST_F(EarlyGuiTest, OneAnchorMemberKeepsTheOtherComponent)
{
    Widget* button = load(R"({"classname":"Button","options":{"anchorPointX":0}})");
    ASSERT_NE(nullptr, button);
    // A button starts with the anchor (0.5, 0.5); x was given as 0 and y keeps its 0.5.
    EXPECT_EQ(Vec2(0, 0.5f), button->getAnchorPoint());
}

TEST_F(EarlyGuiTest, MergedTexturesAreFramesOtherwiseFilesUnderThePath)
{
    sheet("ui/sheet", "btn.png", 0, 255, 0);
    // The widget names just the frame, not its sheet, so the frames must be in the cache before
    // the file is loaded.
    veved2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir / "ui/sheet.plist");
    // Has the same name as the frame in the sheet, so "useMergedTexture" alone decides which of
    // the two is taken.
    png("ui/btn.png", 6, 6, 255, 0, 0);
    auto* merged = dynamic_cast<veved2d::ui::Button*>(
        load(R"({"classname":"Button","options":{"useMergedTexture":true,"normal":"btn.png"}})"));
    ASSERT_NE(nullptr, merged);
    // Type 1 is a frame from the cache, kept under its bare name; type 0, below, is a file, with
    // the directory of the GUI file put in front.
    EXPECT_EQ(1, merged->getNormalFile().type);
    EXPECT_EQ("btn.png", merged->getNormalFile().file);
    auto* plain = dynamic_cast<veved2d::ui::Button*>(
        load(R"({"classname":"TextButton","options":{"normal":"btn.png","text":"go","fontSize":12}})"));
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(0, plain->getNormalFile().type);
    EXPECT_EQ(dir / "ui/btn.png", plain->getNormalFile().file);
    EXPECT_EQ("go", plain->getTitleText());
}

TEST_F(EarlyGuiTest, LabelAtlasCellsAtContentScaleTwo)
{
    png("ui/digits.png", 250, 32, 255, 255, 255);
    // Has to be set before the load, because the cell size is worked out from it while the file is
    // read.
    director->setContentScaleFactor(2);
    auto* atlas = dynamic_cast<veved2d::ui::TextAtlas*>(load(R"({"classname":"LabelAtlas","options":{
        "stringValue":"12","charMapFile":"digits.png","itemWidth":25,"itemHeight":32,"startCharMap":"0"}})"));
    // Set back before the first ASSERT, which leaves the test at once when it fails.
    director->setContentScaleFactor(1);
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(atlas->getRenderFile().file, dir / "ui/digits.png");
    // Two cells of 12 x 16 pixels, in points at scale 2.
    const Size size = atlas->getVirtualRendererSize();
    // 25 / 2 is 12.5 and loses its fraction, 32 / 2 is 16. Two cells side by side are 24 x 16
    // pixels, which at scale 2 are 12 x 8 points.
    EXPECT_TRUE(size.equals(Size(12, 8))) << size.width << " x " << size.height;
}

TEST_F(EarlyGuiTest, ScrollViewAndDragPanel)
{
    // Both class names give a ScrollView and read the same options, so one set of checks serves
    // for both.
    for (const char* name : {"ScrollView", "DragPanel"}) {
        auto* scroll = dynamic_cast<veved2d::ui::ScrollView*>(load(std::string(R"({"classname":")") + name +
            R"(","options":{"width":50,"height":40,"clipAble":false,"innerWidth":200,"innerHeight":300,
              "direction":2,"bounceEnable":true,"bgColorOpacity":7}})"));
        ASSERT_NE(nullptr, scroll) << name;
        EXPECT_TRUE(scroll->isClippingEnabled()) << name << ": the clipping member is ignored";
        EXPECT_TRUE(scroll->getInnerContainerSize().equals(Size(200, 300))) << name;
        // The number 2 in the file stands for HORIZONTAL.
        EXPECT_EQ(veved2d::ui::ScrollView::Direction::HORIZONTAL, scroll->getDirection()) << name;
        EXPECT_TRUE(scroll->isBounceEnabled()) << name;
        EXPECT_EQ(7, scroll->getBackGroundColorOpacity()) << name;
    }
}

TEST_F(EarlyGuiTest, NumbersPastTheIntRangeReadAsTheDefault)
{
    // A direction is truncated; one outside the int range is none (it was cast).
    struct Case {
        // Kept as text so that it goes into the JSON exactly as written, with its fraction or
        // exponent.
        const char* direction;
        veved2d::ui::ScrollView::Direction read;
    };
    // 2.9 is cut to 2, which is HORIZONTAL. The others lie outside the int range, 3e9 being just
    // above 2147483647, and fall back to NONE.
    const Case cases[] = {{"2.9", veved2d::ui::ScrollView::Direction::HORIZONTAL},
                          {"1.1e33", veved2d::ui::ScrollView::Direction::NONE},
                          {"-1e20", veved2d::ui::ScrollView::Direction::NONE},
                          {"3e9", veved2d::ui::ScrollView::Direction::NONE}};
    for (const Case& c : cases) {
        auto* scroll = dynamic_cast<veved2d::ui::ScrollView*>(
            load(std::string(R"({"classname":"ScrollView","options":{"direction":)") + c.direction + "}}"));
        ASSERT_NE(nullptr, scroll) << c.direction;
        EXPECT_EQ(c.read, scroll->getDirection()) << c.direction;
    }

    // Atlas cells in points: the largest int at a content scale below 1
    // leaves the int range.
    png("ui/digits.png", 250, 32, 255, 255, 255);
    director->setContentScaleFactor(0.5f);
    // 2147483647 / 0.5 is 4294967294, about twice the largest int. The load must still give a
    // widget with its text; the size of the cells is not checked.
    auto* atlas = dynamic_cast<veved2d::ui::TextAtlas*>(load(R"({"classname":"LabelAtlas","options":{
        "stringValue":"12","charMapFile":"digits.png","itemWidth":2147483647,"itemHeight":2147483647,
        "startCharMap":"0"}})"));
    director->setContentScaleFactor(1);
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ("12", atlas->getString());
}

TEST_F(EarlyGuiTest, AlignmentsOutsideTheirRangeReadAsTheDefault)
{
    // One value is used for both alignments, so each case gives the expected horizontal and
    // vertical result together, and whether a message is logged.
    struct Case {
        int value;
        veved2d::TextHAlignment h;
        veved2d::TextVAlignment v;
        bool logged;
    };
    // 0 to 2 are valid; 7 and -1 lie on either side of that range and read as LEFT and TOP.
    const Case cases[] = {{7, veved2d::TextHAlignment::LEFT, veved2d::TextVAlignment::TOP, true},
                          {-1, veved2d::TextHAlignment::LEFT, veved2d::TextVAlignment::TOP, true},
                          {2, veved2d::TextHAlignment::RIGHT, veved2d::TextVAlignment::BOTTOM, false},
                          {1, veved2d::TextHAlignment::CENTER, veved2d::TextVAlignment::CENTER, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string v = std::to_string(c.value);
        // Declared outside the lambda because logOf returns the log, so the widget has to come out
        // through the captured reference.
        veved2d::ui::Text* text = nullptr;
        const std::string log = testsupport::logOf([&] {
            text = dynamic_cast<veved2d::ui::Text*>(load(R"({"classname":"Label","options":{"text":"a",
                "hAlignment":)" + v + R"(,"vAlignment":)" + v + "}}"));
        });
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(c.h, text->getTextHorizontalAlignment());
        EXPECT_EQ(c.v, text->getTextVerticalAlignment());
        // The message must name the member, and a valid value must log nothing about it.
        EXPECT_EQ(c.logged, log.find("hAlignment") != std::string::npos) << log;
        EXPECT_EQ(c.logged, log.find("vAlignment") != std::string::npos) << log;
    }
}

TEST_F(EarlyGuiTest, EnumerationsOutsideTheirRangeReadAsTheDefault)
{
    struct Case {
        const char* classname;
        const char* key;
        int inRange;                  // read as itself
        // A plain function pointer is enough, since the lambdas capture nothing. Each casts to the
        // class named in its own row without a check, so the class name and the cast must match.
        int (*read)(Widget*);         // the field as an int
        int byDefault;
    };
    const Case cases[] = {
        {"LoadingBar", "direction", 1,
         [](Widget* w) { return static_cast<int>(static_cast<veved2d::ui::LoadingBar*>(w)->getDirection()); }, 0},
        {"Panel", "colorType", 2,
         [](Widget* w) { return static_cast<int>(static_cast<veved2d::ui::Layout*>(w)->getBackGroundColorType()); }, 0},
        {"ScrollView", "direction", 3,
         [](Widget* w) { return static_cast<int>(static_cast<veved2d::ui::ScrollView*>(w)->getDirection()); }, 0},
    };
    for (const Case& c : cases) {
        // Each row is tried with its valid value and with one value above and one below the range.
        for (int value : {c.inRange, 99, -1}) {
            SCOPED_TRACE(std::string(c.classname) + " " + std::to_string(value));
            Widget* widget = nullptr;
            const std::string log = testsupport::logOf([&] {
                widget = load(std::string(R"({"classname":")") + c.classname + R"(","options":{")" + c.key +
                              R"(":)" + std::to_string(value) + "}}");
            });
            ASSERT_NE(nullptr, widget);
            const bool outside = value != c.inRange;
            EXPECT_EQ(outside ? c.byDefault : value, c.read(widget));
            // The message has the form "direction: 99", with key and value; it must be absent when
            // the value is in range.
            EXPECT_EQ(outside, log.find(std::string(c.key) + ": " + std::to_string(value)) != std::string::npos)
                << log;
        }
    }
}

} // namespace
} // namespace oldertest
