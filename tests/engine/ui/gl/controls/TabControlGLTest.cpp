// The tab control: header and container placement per dock, selection by
// index and by header touches through the director's dispatcher, removal,
// zoom, the header-size setters and the title fonts. Headers are sprites,
// so this runs in a real window.

#include "engine/scene2d/text/Label.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/controls/TabControl.h"

#include "engine/ui/gl/WidgetGLSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace tabcontroltest {

using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::Layout;
using veved2d::ui::TabControl;
using veved2d::ui::TabHeader;
using Dock = TabControl::Dock;

// A 200 x 200 control with `count` tabs, the callback's calls recorded.
struct Tabs {
    // The callback is set before the tabs go in, so the selection made by the first insertion is
    // recorded too. The lambda holds `this`: a Tabs must stay where it was built for as long as
    // the control can report.
    explicit Tabs(int count, Dock dock = Dock::TOP)
    {
        control = TabControl::create();
        control->setHeaderDockPlace(dock);
        control->setTabChangedEventListener(
            [this](int index, TabHeader::EventType event) { calls.emplace_back(index, event); });
        for (int i = 0; i < count; ++i)
            control->insertTab(i, TabHeader::create(), Layout::create());
    }
    TabControl* control = nullptr;
    // One entry per report, oldest first: the index and the event type. After a deselection the
    // index is -1.
    std::vector<std::pair<int, TabHeader::EventType>> calls;
};

class TabControlGL : public widgetgl::WidgetGLFixture {};

TEST_F(TabControlGL, HeadersAndContainersFollowTheDock)
{
    struct Case {
        Dock dock;
        // Shared by the three headers of a dock: it is the middle of the edge that touches the
        // containers, so TOP headers hang on their bottom edge and LEFT ones on their right edge.
        Vec2 anchor;
        // Positions of that anchor inside the control. For TOP the centres step by the header
        // width of 50 from 25; for LEFT they step down by the height of 20 from 190.
        Vec2 headers[3];
        Vec2 containerPosition;
        Size containerSize;
    };
    // The container gets what the header strip leaves: 200 - 20 = 180 high for TOP and BOTTOM, 200
    // - 50 = 150 wide for LEFT and RIGHT. Its origin shifts only for LEFT (x 50) and BOTTOM (y
    // 20), where the strip lies on the origin's side.
    const Case cases[] = {
        {Dock::TOP, {0.5f, 0}, {{25, 180}, {75, 180}, {125, 180}}, {0, 0}, {200, 180}},
        {Dock::LEFT, {1, 0.5f}, {{50, 190}, {50, 170}, {50, 150}}, {50, 0}, {150, 200}},
        {Dock::BOTTOM, {0.5f, 1}, {{25, 20}, {75, 20}, {125, 20}}, {0, 20}, {200, 180}},
        {Dock::RIGHT, {0, 0.5f}, {{150, 190}, {150, 170}, {150, 150}}, {0, 0}, {150, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dock));
        // Docked before and after the tabs go in: the same result.
        for (bool dockFirst : {true, false}) {
            // With dockFirst false the tabs are laid out for TOP first and have to be moved by the
            // later call.
            Tabs tabs(0, dockFirst ? c.dock : Dock::TOP);
            for (int i = 0; i < 3; ++i)
                tabs.control->insertTab(i, TabHeader::create(), Layout::create());
            // When the dock was already set this repeats it, which must leave the layout as it is.
            tabs.control->setHeaderDockPlace(c.dock);
            for (int i = 0; i < 3; ++i) {
                TabHeader* header = tabs.control->getTabHeader(i);
                EXPECT_EQ(header->getPosition(), c.headers[i]) << i;
                EXPECT_EQ(header->getAnchorPoint(), c.anchor) << i;
                EXPECT_EQ(header->getContentSize(), Size(50, 20)) << i;
                EXPECT_EQ(tabs.control->getTabContainer(i)->getPosition(), c.containerPosition) << i;
                EXPECT_EQ(tabs.control->getTabContainer(i)->getContentSize(), c.containerSize) << i;
            }
        }
    }
}

TEST_F(TabControlGL, SelectionByIndexInsertionAndRemoval)
{
    // Inserting into an empty control selects the new tab, so one report exists before the test
    // does anything.
    Tabs tabs(1);
    TabControl* control = tabs.control;
    ASSERT_EQ(tabs.calls.size(), 1u);
    EXPECT_EQ(tabs.calls[0], std::make_pair(0, TabHeader::EventType::SELECTED));
    control->insertTab(1, TabHeader::create(), Layout::create());
    // Going in at the front pushes the selected tab from index 0 to 1. The selection follows the
    // tab and not the number, so there is no new report.
    control->insertTab(0, TabHeader::create(), Layout::create());
    EXPECT_EQ(tabs.calls.size(), 1u);
    // The first tab moved to index 1 and stays selected.
    EXPECT_EQ(control->getSelectedTabIndex(), 1);
    EXPECT_FALSE(control->getTabContainer(0)->isVisible());
    EXPECT_TRUE(control->getTabContainer(1)->isVisible());
    EXPECT_TRUE(control->getTabHeader(1)->isSelected());
    // The scale is 1 plus the selected zoom. The default zoom of 0.1 gives 1.1, and the 0.5 set
    // further down gives 1.5.
    EXPECT_FLOAT_EQ(control->getTabHeader(1)->getScale(), 1.1f);
    // A selected header is one z step above the others, so its enlarged edges are drawn over its
    // neighbours.
    EXPECT_EQ(control->getTabHeader(1)->getLocalZOrder(), -1);
    EXPECT_EQ(control->getTabHeader(0)->getLocalZOrder(), -2);
    // Later headers moved along.
    EXPECT_EQ(control->getTabHeader(2)->getPosition(), Vec2(125, 180));

    control->setSelectTab(2);
    EXPECT_EQ(control->getSelectedTabIndex(), 2);
    EXPECT_FALSE(control->getTabHeader(1)->isSelected());
    EXPECT_FLOAT_EQ(control->getTabHeader(1)->getScale(), 1.0f);
    EXPECT_FALSE(control->getTabContainer(1)->isVisible());
    // The zoom reaches the header that is already selected, without waiting for the next
    // selection.
    control->setHeaderSelectedZoom(0.5f);
    EXPECT_FLOAT_EQ(control->getTabHeader(2)->getScale(), 1.5f);
    EXPECT_EQ(tabs.calls.back(), std::make_pair(2, TabHeader::EventType::SELECTED));

    // Selecting the selected header is nothing; an index outside deselects.
    const size_t before = tabs.calls.size();
    control->setSelectTab(control->getTabHeader(2));
    EXPECT_EQ(tabs.calls.size(), before);
    // Three tabs exist, so 7 is outside. The handler still hears of it, as index -1 with the event
    // type SELECTED.
    control->setSelectTab(7);
    EXPECT_EQ(control->getSelectedTabIndex(), -1);
    EXPECT_EQ(tabs.calls.back(), std::make_pair(-1, TabHeader::EventType::SELECTED));
    EXPECT_FALSE(control->getTabContainer(2)->isVisible());

    // Removing the selected tab: none selected, no callback.
    control->setSelectTab(0);
    // Taken after tab 0 was selected, so that a report from the removal would show as a
    // difference.
    const size_t selectedCalls = tabs.calls.size();
    TabHeader* removed = control->getTabHeader(0);
    // The control may hold the last reference. Without this one the header could be gone before
    // the checks below read it.
    removed->retain();
    control->removeTab(0);
    EXPECT_EQ(control->getSelectedTabIndex(), -1);
    EXPECT_EQ(tabs.calls.size(), selectedCalls);
    EXPECT_EQ(control->getTabCount(), 2u);
    EXPECT_EQ(removed->getIndexInTabControl(), -1);
    EXPECT_EQ(removed->getParent(), nullptr);
    // This header stood at x 75 behind the removed one; the remaining headers close the gap.
    EXPECT_EQ(control->getTabHeader(0)->getPosition(), Vec2(25, 180));
    removed->release();

    // Indices outside the list, negative ones too.
    for (int index : {-1, 2, 5}) {
        // Two tabs remain, so 2 is the first index past the end.
        EXPECT_EQ(control->getTabHeader(index), nullptr) << index;
        EXPECT_EQ(control->getTabContainer(index), nullptr) << index;
        // Must do nothing for these indices; the tab count at the end of the test would show a
        // wrong removal.
        control->removeTab(index);
    }
    // With two tabs the valid insertion indices are 0 to 2, where 2 appends. Both -1 and 3 are
    // refused and the count stays.
    control->insertTab(-1, TabHeader::create(), Layout::create());
    control->insertTab(3, TabHeader::create(), Layout::create());
    EXPECT_EQ(control->getTabCount(), 2u);
}

TEST_F(TabControlGL, HeaderSizeSettersMoveContainersNotHeaders)
{
    Tabs top(2);
    // The fraction is cut off, not rounded: 30.7 is stored as 30, and the containers shrink to 200
    // - 30 = 170.
    top.control->setHeaderHeight(30.7f);
    EXPECT_EQ(top.control->getHeaderHeight(), 30);
    EXPECT_EQ(top.control->getTabContainer(1)->getContentSize(), Size(200, 170));
    // For a TOP dock the height setter resizes containers alone; the headers wait at y 180 until
    // something places them again.
    EXPECT_EQ(top.control->getTabHeader(1)->getPosition(), Vec2(75, 180));
    EXPECT_EQ(top.control->getTabHeader(1)->getContentSize(), Size(50, 20));
    top.control->setHeaderWidth(40);
    // The width setter does place TOP headers, and that pass also uses the height stored before: x
    // is 40 + 40 / 2 = 60 and y is 200 - 30 = 170. The header's own size stays 50 x 20 all the
    // same.
    EXPECT_EQ(top.control->getTabHeader(1)->getPosition(), Vec2(60, 170));
    EXPECT_EQ(top.control->getTabHeader(1)->getContentSize(), Size(50, 20));
    // A tab inserted later takes the stored container geometry.
    top.control->insertTab(2, TabHeader::create(), Layout::create());
    EXPECT_EQ(top.control->getTabContainer(2)->getContentSize(), Size(200, 170));

    Tabs left(2, Dock::LEFT);
    // For a side dock the roles swap: the width moves the containers, to x 80 with 200 - 80 = 120
    // left, while the headers keep x 50.
    left.control->setHeaderWidth(80);
    EXPECT_EQ(left.control->getTabContainer(0)->getPosition(), Vec2(80, 0));
    EXPECT_EQ(left.control->getTabContainer(0)->getContentSize(), Size(120, 200));
    EXPECT_EQ(left.control->getTabHeader(1)->getPosition(), Vec2(50, 170));

    // A new control size places both again.
    top.control->setContentSize(Size(300, 100));
    // Worked from the stored 40 x 30 header size: x is 40 / 2 = 20, y is 100 - 30 = 70, and the
    // container keeps the 70 below the strip.
    EXPECT_EQ(top.control->getTabHeader(0)->getPosition(), Vec2(20, 70));
    EXPECT_EQ(top.control->getTabContainer(0)->getContentSize(), Size(300, 70));
}

// A size no int holds is refused: the stored sizes and the layout stay.
TEST_F(TabControlGL, HeaderSizesOutOfRangeAreRefused)
{
    Tabs top(2);
    // Valid sizes other than the defaults, so that a refused call is told apart from one that
    // resets to the defaults.
    top.control->setHeaderHeight(30);
    top.control->setHeaderWidth(40);
    // Converting any of these to int is undefined in C++, so the range check has to come before
    // the cast. NaN fails every ordered comparison, so a check written as "too small or too large"
    // would let it through.
    const float bad[] = {1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float size : bad) {
        SCOPED_TRACE(size);
        top.control->setHeaderHeight(size);
        top.control->setHeaderWidth(size);
        EXPECT_EQ(top.control->getHeaderHeight(), 30);
        EXPECT_EQ(top.control->getHeaderWidth(), 40);
        EXPECT_EQ(top.control->getTabContainer(1)->getContentSize(), Size(200, 170));
    }
}

TEST_F(TabControlGL, HeadersSelectedByTouches)
{
    Tabs tabs(3);
    // With the anchor at the lower left corner, scene coordinates are the control's plus (100,
    // 50).
    tabs.control->setAnchorPoint(Vec2(0, 0));
    tabs.control->setPosition(Vec2(100, 50));
    scene->addChild(tabs.control);
    std::vector<int> codes;
    // Records the codes header 1 sends, to tell a tap that changes its state from one that does
    // not.
    tabs.control->getTabHeader(1)->addEventCodeListener([&](veved2d::Ref*, int code) { codes.push_back(code); });
    frame();

    // Header 1 spans x 50..100 and y 180..200 of the control (scene:
    // 150..200, 230..250).
    tap(Vec2(175, 240));
    EXPECT_EQ(tabs.control->getSelectedTabIndex(), 1);
    // One tap gives one event, code 0, along with the control's own report.
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(tabs.calls.back(), std::make_pair(1, TabHeader::EventType::SELECTED));
    frame();

    // Released again: nothing changes.
    const size_t before = tabs.calls.size();
    tap(Vec2(175, 240));
    EXPECT_EQ(tabs.control->getSelectedTabIndex(), 1);
    // A header does not toggle off like a check box: a tap on the selected one leaves it selected
    // and sends neither a code nor a report.
    EXPECT_TRUE(tabs.control->getTabHeader(1)->isSelected());
    EXPECT_EQ(tabs.calls.size(), before);
    EXPECT_EQ(codes.size(), 1u);

    // In the control this is (25, 190), the middle of header 0. Header 1, enlarged to 1.1 around x
    // 75, reaches left only to 47.5, so it does not take the touch.
    tap(Vec2(125, 240));
    EXPECT_EQ(tabs.control->getSelectedTabIndex(), 0);
    EXPECT_FALSE(tabs.control->getTabHeader(1)->isSelected());
}

TEST_F(TabControlGL, TitleFontKinds)
{
    const std::string ttf = widgetgl::kSans;
    // The upper-case extension checks that case does not matter. The content is no real font, as
    // the kind is decided without parsing it.
    const std::string fnt = dir.write("title.FNT", "not read here");
    struct Case {
        std::string name;
        TabHeader::FontType type;
    };
    // A .fnt name counts as a bitmap font only when the file exists. The missing file and the bare
    // name both fall back to a system font.
    const Case cases[] = {
        {ttf, TabHeader::FontType::TTF},
        {fnt, TabHeader::FontType::BMFONT},
        {dir / "missing.fnt", TabHeader::FontType::SYSTEM},
        {"Arial", TabHeader::FontType::SYSTEM},
    };
    for (const Case& c : cases) {
        TabHeader* header = TabHeader::create();
        // Set before the name, so the size has to carry over to whichever renderer setup the name
        // selects.
        header->setTitleFontSize(18);
        header->setTitleFontName(c.name);
        EXPECT_EQ(header->getTitleFontType(), c.type) << c.name;
        if (c.type == TabHeader::FontType::SYSTEM) {
            EXPECT_EQ(header->getTitleFontName(), c.name);
            EXPECT_FLOAT_EQ(header->getTitleRenderer()->getSystemFontSize(), 18.0f);
        }
        if (c.type == TabHeader::FontType::TTF) {
            EXPECT_FLOAT_EQ(header->getTitleRenderer()->getTTFConfig().fontSize, 18.0f);
        }
        // The header reports the size for bitmap fonts as well, where no renderer size is checked
        // above.
        EXPECT_FLOAT_EQ(header->getTitleFontSize(), 18.0f);
    }
}

// The first tab's insertion runs the tab-changed handler; one that removes
// the tab again, with nothing else holding the header or the container.
TEST_F(TabControlGL, AHandlerRemovingTheTabBeingInsertedEndsTheInsertion)
{
    TabControl* control = TabControl::create();
    scene->addChild(control);
    TabHeader* header = TabHeader::create();
    Layout* container = Layout::create();
    header->retain();
    container->retain();
    frames(1); // the pool's references are gone: ours are the last
    int calls = 0;
    // Runs inside insertTab. removeTab drops the control's references and the two releases drop
    // the last ones, so the header and container can be destroyed before insertTab goes on; it
    // must not touch them after the handler returns.
    control->setTabChangedEventListener([&](int, TabHeader::EventType) {
        ++calls;
        control->removeTab(0);
        header->release();
        container->release();
    });
    control->insertTab(0, header, container);
    EXPECT_EQ(calls, 1);
    // Neither pointer may be used from here on; the test looks at the control alone.
    EXPECT_EQ(control->getTabCount(), 0u);
    EXPECT_EQ(control->getSelectedTabIndex(), -1);
    frames(1);

    // A handler that leaves the tab: it is sized and placed as before.
    control->setTabChangedEventListener([&](int, TabHeader::EventType) { ++calls; });
    TabHeader* kept = TabHeader::create();
    control->insertTab(0, kept, Layout::create());
    // The counter goes on from 1. The control was empty again, so this insertion selects its tab
    // and reports once.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(control->getTabCount(), 1u);
    EXPECT_EQ(control->getTabHeader(0), kept);
    EXPECT_EQ(control->getSelectedTabIndex(), 0);
}

TEST_F(TabControlGL, HeaderDefaultsAndClones)
{
    TabHeader* header = TabHeader::create();
    EXPECT_EQ(header->getTitleText(), "");
    // -1 means the header belongs to no control, the same value a removed header gets.
    EXPECT_EQ(header->getIndexInTabControl(), -1);
    EXPECT_EQ(header->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_FALSE(header->getRendererFrontCross()->isVisible());
    header->setTitleText("Tab");
    // Setting the text centres the title in the header.
    EXPECT_EQ(header->getTitleRenderer()->getPosition(),
              Vec2(header->getContentSize().width / 2, header->getContentSize().height / 2));
    header->setTitleColor(veved2d::Color4B(1, 2, 3, 4));
    EXPECT_EQ(header->getTitleColor(), veved2d::Color4B(1, 2, 3, 4));

    Tabs tabs(2, Dock::RIGHT);
    tabs.control->setHeaderWidth(60);
    tabs.control->setHeaderSelectedZoom(0.3f);
    // A clone takes the settings and the handler but not the tabs.
    auto* copy = dynamic_cast<TabControl*>(tabs.control->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTabCount(), 0u);
    EXPECT_EQ(copy->getHeaderWidth(), 60);
    EXPECT_EQ(copy->getHeaderDockPlace(), Dock::RIGHT);
    EXPECT_FLOAT_EQ(copy->getHeaderSelectedZoom(), 0.3f);
    const size_t before = tabs.calls.size();
    copy->insertTab(0, TabHeader::create(), Layout::create());
    // The first tab of the copy selects itself and reports through the copied handler, which still
    // writes to the original's list.
    EXPECT_EQ(tabs.calls.size(), before + 1);
}

} // namespace tabcontroltest
