/*
 * Checks what the scroll, list and page view readers put on live widgets. XML elements pass
 * through convert() and come out as a table for the reader to apply, while Json and Binary wrap
 * dictionary text for the other two entry points. Several widgets are preset to values a reader
 * would have to overwrite, so that a kept value and a default can be told apart. Defaults differ
 * between forms and between readers, and the expectations fix them separately.
 */
#include "WidgetFormsFixture.h"

#include "engine/editor-support/studio/readers/widgets/ListViewReader.h"
#include "engine/editor-support/studio/readers/widgets/PageViewReader.h"
#include "engine/editor-support/studio/readers/widgets/ScrollViewReader.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/scroll/ScrollView.h"

namespace readerstest {
namespace {

using namespace vevedstudio;
using namespace vevedstudio::csb;
using namespace veved2d::ui;

// Missing keys act differently by form: no inner size means 200 by 300 in the table but 200 by 200
// from JSON, and the binary form keeps the widget's own inner width.
TEST_F(ReadersTest, ScrollViewInnerSizeDirectionAndBars)
{
    ScrollViewReader* reader = ScrollViewReader::getInstance();
    struct Case {
        const char* xml;
        veved2d::Size inner;
        int direction;
    };
    // Vertical_Horizontal is stored as 3. A direction text the converter does not know, such as
    // Diagonal, is stored as 0, the same as no text at all.
    const Case cases[] = {
        {"<O/>", {200, 300}, 0},
        {R"(<O ScrollDirectionType="Vertical_Horizontal"><InnerNodeSize Width="500" Height="400"/></O>)", {500, 400}, 3},
        {R"(<O ScrollDirectionType="Diagonal"/>)", {200, 300}, 0},
    };
    for (const Case& c : cases) {
        Converted t = convert(reader, c.xml);
        const auto* p = t.as<CsbScrollViewProps>();
        EXPECT_EQ(c.inner, veved2d::Size(p->innerNodeSize()->width(), p->innerNodeSize()->height())) << c.xml;
        EXPECT_EQ(c.direction, p->scrollDirectionType()) << c.xml;
    }
    Converted noBar = convert(reader, R"(<O BarEnabled="False" BarAutoHide="False" BarAutoHideTime="3"><Size X="100"
        Y="100"/></O>)");
    auto* view = keep(ScrollView::create());
    reader->setPropsFromTable(view, noBar.table);
    EXPECT_FALSE(view->isScrollBarEnabled());
    EXPECT_EQ(veved2d::Size(100, 100), view->getContentSize());

    Json json(R"({"width":50,"height":50})");
    view = keep(ScrollView::create());
    reader->setPropsFromJson(view, json);
    EXPECT_EQ(veved2d::Size(200, 200), view->getInnerContainerSize());
    EXPECT_EQ(ScrollView::Direction::VERTICAL, view->getDirection());
    // A direction past the int range reads as the default (it was cast).
    for (const char* huge : {R"({"direction":1.1e33})", R"({"direction":-1e20})"}) {
        Json far(huge);
        view = keep(ScrollView::create());
        // Set to BOTH first, so that VERTICAL afterwards shows the reader wrote the default and
        // did not skip the key.
        view->setDirection(ScrollView::Direction::BOTH);
        reader->setPropsFromJson(view, far);
        EXPECT_EQ(ScrollView::Direction::VERTICAL, view->getDirection()) << huge;
        auto* list = keep(ListView::create());
        ListViewReader::getInstance()->setPropsFromJson(list, far);
        EXPECT_EQ(ScrollView::Direction::HORIZONTAL, list->getDirection()) << huge;
    }

    Binary bin(R"({"ignoreSize":"0","width":"50","height":"50","innerHeight":"600","direction":"2"})");
    view = keep(ScrollView::create());
    view->setContentSize(veved2d::Size(50, 50));
    // The dictionary has innerHeight but no innerWidth, so the 333 set here must survive the read
    // while the height goes from 100 to 600.
    view->setInnerContainerSize(veved2d::Size(333, 100));
    reader->setPropsFromBinaryTree(view, &bin.tree, bin.root());
    EXPECT_EQ(veved2d::Size(333, 600), view->getInnerContainerSize());
    EXPECT_EQ(ScrollView::Direction::HORIZONTAL, view->getDirection());
}

TEST_F(ReadersTest, ListViewDirectionAndGravityTexts)
{
    ListViewReader* reader = ListViewReader::getInstance();
    struct Case {
        const char* xml;
        ScrollView::Direction direction;
        ListView::Gravity gravity;
    };
    using D = ScrollView::Direction;
    using G = ListView::Gravity;
    // Without a direction text the list becomes horizontal and VerticalType picks the gravity;
    // with Vertical, HorizontalType picks it. The written text Horizontal changes neither
    // property, and the unknown gravity text Odd leaves the preset RIGHT.
    const Case cases[] = {
        {"<O/>", D::HORIZONTAL, G::TOP},
        {R"(<O VerticalType="Align_Bottom"/>)", D::HORIZONTAL, G::BOTTOM},
        {R"(<O DirectionType="Vertical" HorizontalType="Align_HorizontalCenter"/>)", D::VERTICAL,
         G::CENTER_HORIZONTAL},
        {R"(<O DirectionType="Vertical" HorizontalType="Odd"/>)", D::VERTICAL, G::RIGHT},
        {R"(<O DirectionType="Horizontal"/>)", D::BOTH, G::RIGHT},
    };
    for (const Case& c : cases) {
        Converted t = convert(reader, c.xml);
        auto* list = keep(ListView::create());
        // These presets must differ from the defaults HORIZONTAL and TOP, or an untouched list
        // would pass for a defaulted one.
        list->setDirection(D::BOTH);
        list->setGravity(G::RIGHT);
        reader->setPropsFromTable(list, t.table);
        EXPECT_EQ(c.direction, list->getDirection()) << c.xml;
        EXPECT_EQ(c.gravity, list->getGravity()) << c.xml;
    }
    Json json(R"({"itemMargin":4})");
    auto* list = keep(ListView::create());
    reader->setPropsFromJson(list, json);
    EXPECT_EQ(D::HORIZONTAL, list->getDirection());
    EXPECT_EQ(G::TOP, list->getGravity());
    EXPECT_EQ(4.0f, list->getItemsMargin());
    EXPECT_EQ(veved2d::Color3B(150, 150, 255), list->getBackGroundColor());

    // Numbers are given as text here; gravity 5 means CENTER_VERTICAL, and innerWidth works
    // without an innerHeight beside it.
    Binary bin(R"({"tag":"6","colorType":"2","innerWidth":"300","direction":"1","gravity":"5","itemMargin":"7"})");
    list = keep(ListView::create());
    reader->setPropsFromBinaryTree(list, &bin.tree, bin.root());
    EXPECT_EQ(6, list->getTag());
    EXPECT_EQ(Layout::BackGroundColorType::GRADIENT, list->getBackGroundColorType());
    EXPECT_EQ(300.0f, list->getInnerContainerSize().width);
    EXPECT_EQ(G::CENTER_VERTICAL, list->getGravity());
    EXPECT_EQ(7.0f, list->getItemsMargin());
}

TEST_F(ReadersTest, PageViewReadsLikeALayout)
{
    PageViewReader* reader = PageViewReader::getInstance();
    Converted t = convert(reader, R"(<O ClipAble="True"><Size X="80" Y="60"/></O>)");
    auto* page = keep(static_cast<PageView*>(reader->createNodeFromTable(t.table)));
    EXPECT_TRUE(page->isClippingEnabled());
    EXPECT_EQ(veved2d::Size(80, 60), page->getContentSize());
    Json json("{}");
    page = keep(PageView::create());
    // Even an empty dictionary writes a background colour, and it is not the 150, 150, 255 that
    // the list view reader uses.
    reader->setPropsFromJson(page, json);
    EXPECT_EQ(veved2d::Color3B(150, 150, 100), page->getBackGroundColor());
}

} // namespace
} // namespace readerstest
