#include "engine/base/ObjectFactory.h"
#include "engine/base/InitAutoreleased.h"
#include "engine/base/events/Touch.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutParameter.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/PageView.h"

#include "engine/ui/gl/WidgetGLSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace veved2d {
namespace ui {
namespace list_view_test {

using Direction = ScrollView::Direction;
using Magnetic = ListView::MagneticType;

// A list of kSide x kSide points at kOrigin in the running scene, dragged by
// the fixture's finger one move per frame.
class ListViewTest : public widgetgl::WidgetGLFixture {
protected:
    static constexpr float kSide = 100;
    const Vec2 kOrigin{30, 10};

    void SetUp() override
    {
        WidgetGLFixture::SetUp();
        list = ListView::create();
        list->setContentSize(Size(kSide, kSide));
        list->setPosition(kOrigin);
        scene->addChild(list);
    }

    static Layout* item(float w, float h)
    {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(w, h));
        return layout;
    }

    void fill(int count, float w, float h)
    {
        for (int i = 0; i < count; ++i)
            list->pushBackCustomItem(item(w, h));
        list->doLayout();
    }

    // Begins at `from` in the list's space and moves by `step` on each of
    // `moves` frames, then lifts.
    void fling(const Vec2& step, int moves = 5, Vec2 from = Vec2(kSide / 2, kSide / 2))
    {
        Vec2 at = kOrigin + from;
        begin(at);
        for (int i = 0; i < moves; ++i) {
            frame();
            at += step;
            touch(Phase::Move, at);
        }
        end(at);
    }

    void settle()
    {
        for (int i = 0; i < 2000 && list->isAutoScrolling(); ++i)
            frame();
        frame();
    }

    // The item point at the anchor in the list's own space.
    Vec2 inView(Widget* widget, const Vec2& anchor) const
    {
        const Size& size = widget->getContentSize();
        return Vec2(widget->getLeftBoundary() + size.width * anchor.x,
                    widget->getBottomBoundary() + size.height * anchor.y)
            + list->getInnerContainerPosition();
    }

    ListView* list = nullptr;
};

// The legacy listener's target: logs the codes it is given.
class LegacyTarget : public Ref {
public:
    void onEvent(Ref*, int code) { log->push_back("legacy" + std::to_string(code)); }
    std::vector<std::string>* log = nullptr;
};

TEST_F(ListViewTest, InitAndFactory)
{
    EXPECT_EQ(list->getDirection(), Direction::VERTICAL);
    EXPECT_EQ(list->getInnerContainer()->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_EQ(list->getGravity(), ListView::Gravity::CENTER_VERTICAL);
    EXPECT_EQ(list->getMagneticType(), Magnetic::NONE);
    EXPECT_TRUE(list->getMagneticAllowedOutOfBoundary());
    EXPECT_FLOAT_EQ(list->getScrollDuration(), 1.0f);
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_TRUE(list->isTouchEnabled());
    EXPECT_EQ(list->getDescription(), "ListView");

    list->setDirection(Direction::HORIZONTAL);
    EXPECT_EQ(list->getInnerContainer()->getLayoutType(), Layout::Type::HORIZONTAL);
    list->setDirection(Direction::BOTH);
    EXPECT_EQ(list->getInnerContainer()->getLayoutType(), Layout::Type::HORIZONTAL);

    Ref* made = ObjectFactory::getInstance()->createObject("ListView");
    ASSERT_NE(dynamic_cast<ListView*>(made), nullptr);
    EXPECT_EQ(static_cast<ListView*>(made)->getDirection(), Direction::VERTICAL);
}

TEST_F(ListViewTest, InnerContainerSizeCountsMarginsAndPaddings)
{
    struct Case {
        Direction direction;
        int count;
        float side;
        float expected;
    };
    const Case cases[] = {
        {Direction::VERTICAL, 3, 25, 105}, // 2 * 10 + 5 + 5 + 75
        {Direction::VERTICAL, 2, 25, 100}, // 70, less than the view
        {Direction::HORIZONTAL, 5, 25, 175},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        list->removeAllItems();
        list->setDirection(c.direction);
        list->setItemsMargin(10);
        list->setPadding(5, 5, 5, 5);
        fill(c.count, c.side, c.side);
        const Size inner = list->getInnerContainerSize();
        if (c.direction == Direction::VERTICAL) {
            EXPECT_FLOAT_EQ(inner.height, c.expected);
            EXPECT_FLOAT_EQ(inner.width, kSide);
        } else {
            EXPECT_FLOAT_EQ(inner.width, c.expected);
            EXPECT_FLOAT_EQ(inner.height, kSide);
        }
    }
}

TEST_F(ListViewTest, ItemMarginsAndGravity)
{
    list->setPadding(3, 4, 6, 7);
    list->setItemsMargin(10);
    list->setGravity(ListView::Gravity::RIGHT);
    fill(3, 50, 50);
    auto margin = [&](int i) {
        return list->getItem(i)->getLayoutParameter()->getMargin();
    };
    EXPECT_EQ(margin(0), Margin(3, 4, 6, 0));
    EXPECT_EQ(margin(1), Margin(3, 10, 6, 0));
    EXPECT_EQ(margin(2), Margin(3, 10, 6, 7));
    EXPECT_EQ(static_cast<LinearLayoutParameter*>(list->getItem(1)->getLayoutParameter())->getGravity(),
              LinearLayoutParameter::LinearGravity::RIGHT);
    // The column puts right-gravity items at the right edge, shifted by the left margin.
    EXPECT_FLOAT_EQ(list->getItem(1)->getRightBoundary(), kSide + 3);
    // Top padding, then the margin between items.
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 4 + 150 + 20 + 7);
    EXPECT_FLOAT_EQ(list->getItem(0)->getTopBoundary(), 150 + 20 + 7);
    EXPECT_FLOAT_EQ(list->getItem(1)->getTopBoundary(), list->getItem(0)->getBottomBoundary() - 10);

    // The default gravity is one of a horizontal list's: the parameter keeps
    // its own gravity in a vertical list.
    ListView* other = ListView::create();
    Layout* kept = item(50, 50);
    auto* parameter = LinearLayoutParameter::create();
    parameter->setGravity(LinearLayoutParameter::LinearGravity::LEFT);
    kept->setLayoutParameter(parameter);
    other->pushBackCustomItem(kept);
    other->doLayout();
    EXPECT_EQ(parameter->getGravity(), LinearLayoutParameter::LinearGravity::LEFT);

    // Horizontal: the end margins are the left and right paddings.
    list->removeAllItems();
    list->setDirection(Direction::HORIZONTAL);
    list->setGravity(ListView::Gravity::BOTTOM);
    fill(3, 50, 50);
    EXPECT_EQ(margin(0), Margin(3, 4, 0, 7));
    EXPECT_EQ(margin(1), Margin(10, 4, 0, 7));
    EXPECT_EQ(margin(2), Margin(10, 4, 6, 7));
    EXPECT_FLOAT_EQ(list->getItem(0)->getLeftBoundary(), 3);
    EXPECT_FLOAT_EQ(list->getItem(2)->getLeftBoundary(), 3 + 50 + 10 + 50 + 10);
    EXPECT_EQ(static_cast<LinearLayoutParameter*>(list->getItem(2)->getLayoutParameter())->getGravity(),
              LinearLayoutParameter::LinearGravity::BOTTOM);
}

TEST_F(ListViewTest, SelectedIndexFollowsInsertsAndRemovals)
{
    fill(3, 50, 50);
    std::vector<int> events;
    list->addEventListener([&](Ref*, ListView::EventType type) { events.push_back(static_cast<int>(type)); });

    list->setCurSelectedIndex(5);
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_TRUE(events.empty());
    list->setCurSelectedIndex(1);
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    EXPECT_EQ(events, std::vector<int>{1});

    Layout* front = item(50, 50);
    list->insertCustomItem(front, 0);
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    EXPECT_EQ(list->getIndex(front), 0);
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 4);
    EXPECT_EQ(list->getItems().size(), 4);
    list->insertCustomItem(item(50, 50), 3);
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    list->insertCustomItem(item(50, 50), 2);
    EXPECT_EQ(list->getCurSelectedIndex(), 3);
    // Outside the list: nothing is added.
    list->insertCustomItem(item(50, 50), 9);
    EXPECT_EQ(list->getItems().size(), 6);
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 6);

    list->removeItem(0);
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    list->removeItem(5);
    list->removeItem(-1);
    EXPECT_EQ(list->getItems().size(), 5);
    list->removeLastItem();
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    list->removeItem(2);
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_EQ(list->getItems().size(), 3);
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 3);
    EXPECT_EQ(list->getIndex(nullptr), -1);
    EXPECT_EQ(list->getItem(3), nullptr);

    list->setCurSelectedIndex(0);
    list->removeAllItems();
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_TRUE(list->getItems().empty());
}

// Items named by their place at the start, in list order.
std::string order(ListView* list)
{
    std::string names;
    for (Widget* w : list->getItems())
        names += w->getName();
    return names;
}

TEST_F(ListViewTest, ARowRemovingItselfLeavesTheList)
{
    fill(6, 50, 20);
    for (ssize_t i = 0; i < 6; ++i)
        list->getItem(i)->setName(std::string(1, static_cast<char>('a' + i)));
    list->setCurSelectedIndex(4);
    // A row's own removeFromParent: its parent is the inner container.
    list->getItem(2)->removeFromParent();
    EXPECT_EQ(order(list), "abdef");
    EXPECT_EQ(list->getCurSelectedIndex(), 3);
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 5);
    // Removal by index afterwards hits the row it names.
    list->removeItem(3);
    EXPECT_EQ(order(list), "abdf");
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    // Through the container's own calls too.
    list->setCurSelectedIndex(3);
    list->getInnerContainer()->removeChild(list->getItem(0));
    EXPECT_EQ(order(list), "bdf");
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    list->getInnerContainer()->removeAllChildren();
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    list->doLayout();
    frame();
}

// "Load more": a scroll handler adds a row when the layout's move of the
// inner container reaches it. The row is laid out before the next draw:
// counted in the inner size, at its place and drawn last.
TEST_F(ListViewTest, ARowAddedDuringTheLayoutIsLaidOutBeforeTheDraw)
{
    struct Case {
        const char* name;
        bool pages;
    };
    for (const Case& c : {Case{"list", false}, Case{"page view", true}}) {
        SCOPED_TRACE(c.name);
        // A vertical list of rows 40 high in a 300-high view; a page view
        // of pages as wide as its 300-wide view, left on its last page so
        // that a layout moves it back.
        ListView* view = c.pages ? PageView::create() : ListView::create();
        view->setContentSize(Size(300, 300));
        scene->addChild(view);
        const float step = c.pages ? 300 : 40;
        auto row = [&](int i) {
            Widget* r = item(c.pages ? 300 : 100, c.pages ? 300 : 40);
            r->setName(std::to_string(i));
            return r;
        };
        int added = 0;
        const ScrollView::ccScrollViewCallback loadMore = [&](Ref*, ScrollView::EventType type) {
            if (type == ScrollView::EventType::CONTAINER_MOVED && view->getItems().size() < 11) {
                view->pushBackCustomItem(row(10));
                ++added;
            }
        };
        for (int i = 0; i < 10; ++i)
            view->pushBackCustomItem(row(i));
        if (c.pages) {
            frame();
            static_cast<PageView*>(view)->setCurrentPageIndex(9);
            // What a setter asks for: a layout at the next visit.
            view->requestDoLayout();
        }
        view->addEventListener(loadMore);
        frame();
        frame();
        ASSERT_EQ(added, 1);
        ASSERT_EQ(view->getItems().size(), 11u);
        const Size inner = view->getInnerContainerSize();
        EXPECT_EQ(c.pages ? inner.width : inner.height, 11 * step);
        for (int i = 0; i < 11; ++i) {
            Widget* r = view->getItem(i);
            if (c.pages)
                EXPECT_EQ(r->getLeftBoundary(), i * step) << i;
            else
                EXPECT_EQ(r->getBottomBoundary(), (10 - i) * step) << i;
        }
        std::string drawn;
        for (Node* child : view->getInnerContainer()->getChildren())
            drawn += child->getName() + " ";
        EXPECT_EQ(drawn, "0 1 2 3 4 5 6 7 8 9 10 ");
        view->removeFromParent();
    }
}

// A handler that adds a row on every move: each frame runs a few passes
// and ends; the rest waits for the next frame.
TEST_F(ListViewTest, AHandlerAddingARowOnEveryMoveDoesNotHoldTheFrame)
{
    list->setContentSize(Size(100, 300));
    for (int i = 0; i < 10; ++i)
        list->pushBackCustomItem(item(100, 40));
    size_t added = 0;
    list->addEventListener(ScrollView::ccScrollViewCallback([&](Ref*, ScrollView::EventType type) {
        if (type == ScrollView::EventType::CONTAINER_MOVED) {
            list->pushBackCustomItem(item(100, 40));
            ++added;
        }
    }));
    frame();
    EXPECT_GT(added, 0u);
    EXPECT_LT(added, 10u);
    const size_t afterOne = added;
    frame();
    EXPECT_GT(added, afterOne);
    list->addEventListener(ScrollView::ccScrollViewCallback());
    frame();
    EXPECT_EQ(list->getInnerContainerSize().height, 40.0f * static_cast<float>(list->getItems().size()));
}

TEST_F(ListViewTest, InsertingAnItemOfTheListMovesIt)
{
    struct Case {
        ssize_t from;
        ssize_t to;
        ssize_t selected;
        const char* order;
        int selectedAfter;
    };
    const Case cases[] = {
        {4, 0, 4, "eabcd", 0},  // move to top, the selection follows
        {4, 0, 1, "eabcd", 2},  // the selected item shifts down
        {0, 0, 0, "abcde", 0},  // in place
        {0, 5, 2, "bcdea", 1},  // to the end
        {1, 3, 3, "acdbe", 2},  // down past the selected item
        {3, 1, -1, "adbce", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        list->removeAllItems();
        fill(5, 50, 20);
        for (ssize_t i = 0; i < 5; ++i)
            list->getItem(i)->setName(std::string(1, static_cast<char>('a' + i)));
        list->setCurSelectedIndex(static_cast<int>(c.selected));
        list->insertCustomItem(list->getItem(c.from), c.to);
        EXPECT_EQ(order(list), c.order);
        EXPECT_EQ(list->getCurSelectedIndex(), c.selectedAfter);
        EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 5);
    }

    // An item of another parent is refused before the list changes.
    Layout* elsewhere = item(50, 20);
    scene->addChild(elsewhere);
    const std::string logged = testsupport::logOf([&] { list->insertCustomItem(elsewhere, 0); });
    EXPECT_NE(logged.find("Layout::addChild: the child already has a parent"), std::string::npos) << logged;
    EXPECT_EQ(list->getItems().size(), 5);
    EXPECT_EQ(elsewhere->getParent(), scene);
}

TEST_F(ListViewTest, DefaultItemsAreClonesOfTheModel)
{
    list->pushBackDefaultItem();
    EXPECT_TRUE(list->getItems().empty());
    list->setItemModel(nullptr);
    Layout* model = item(40, 30);
    model->setName("row");
    list->setItemModel(model);
    list->pushBackDefaultItem();
    list->pushBackDefaultItem();
    list->insertDefaultItem(1);
    ASSERT_EQ(list->getItems().size(), 3);
    for (Widget* widget : list->getItems()) {
        EXPECT_NE(widget, model);
        EXPECT_EQ(widget->getName(), "row");
        EXPECT_EQ(widget->getContentSize(), Size(40, 30));
    }
    // Children added through the node interface become items too.
    list->addChild(item(10, 10), 0);
    list->addChild(Node::create());
    EXPECT_EQ(list->getItems().size(), 4);
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 5);
}

TEST_F(ListViewTest, ClosestItemQueries)
{
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(0, 0), Vec2(0.5f, 0.5f)), nullptr);
    EXPECT_EQ(list->getCenterItemInCurrentView(), nullptr);

    fill(10, kSide, 30); // 300 high, top at the view's top: inner y -200
    const auto& items = list->getItems();
    EXPECT_EQ(list->getTopmostItemInCurrentView(), items.at(0));
    EXPECT_EQ(list->getBottommostItemInCurrentView(), items.at(3));
    EXPECT_EQ(list->getCenterItemInCurrentView(), items.at(1));
    EXPECT_EQ(list->getLeftmostItemInCurrentView(), nullptr);
    EXPECT_EQ(list->getRightmostItemInCurrentView(), nullptr);
    // In inner-container space: item 9 spans 0 to 30, item 4 150 to 180.
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(50, -80), Vec2(0.5f, 0.5f)), items.at(9));
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(50, 160), Vec2(0.5f, 0.5f)), items.at(4));
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(50, 1000), Vec2(0.5f, 0.0f)), items.at(0));
    // Centres of items 4 and 5 equally near: the lower index; the top of item 5.
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(50, 150), Vec2(0.5f, 0.5f)), items.at(4));
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(50, 150), Vec2(0.5f, 1.0f)), items.at(5));

    list->jumpToBottom();
    EXPECT_EQ(list->getBottommostItemInCurrentView(), items.at(9));

    list->removeAllItems();
    list->setDirection(Direction::HORIZONTAL);
    fill(10, 30, kSide);
    EXPECT_EQ(list->getLeftmostItemInCurrentView(), list->getItems().at(0));
    EXPECT_EQ(list->getRightmostItemInCurrentView(), list->getItems().at(3));
    EXPECT_EQ(list->getTopmostItemInCurrentView(), nullptr);
    EXPECT_EQ(list->getBottommostItemInCurrentView(), nullptr);
}

TEST_F(ListViewTest, JumpAndScrollToItem)
{
    fill(10, kSide, 30);
    const Vec2 centre(0.5f, 0.5f);
    list->jumpToItem(4, centre, centre);
    EXPECT_EQ(list->getCenterItemInCurrentView(), list->getItem(4));
    EXPECT_NEAR(inView(list->getItem(4), centre).y, kSide / 2, 1e-3);

    // Without bouncing a jump stops at the edge.
    list->jumpToItem(9, Vec2(0.5f, 1.0f), Vec2(0.5f, 1.0f));
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 0);
    const Vec2 before = list->getInnerContainerPosition();
    list->jumpToItem(10, centre, centre);
    list->scrollToItem(-1, centre, centre);
    EXPECT_EQ(list->getInnerContainerPosition(), before);
    EXPECT_FALSE(list->isAutoScrolling());

    list->scrollToItem(2, Vec2(0.5f, 1.0f), Vec2(0.5f, 1.0f), 0.5f);
    EXPECT_TRUE(list->isAutoScrolling());
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_TRUE(list->isAutoScrolling());
    settle();
    EXPECT_NEAR(inView(list->getItem(2), Vec2(0.5f, 1.0f)).y, kSide, 1e-3);
}

TEST_F(ListViewTest, MagneticTypesAlignAnItemAfterAFling)
{
    struct Case {
        Direction direction;
        Magnetic type;
        Vec2 step;
        Vec2 anchor; // the aligned point of the item and of the view
        float across = kSide; // item size across the list
    };
    const Case cases[] = {
        {Direction::VERTICAL, Magnetic::CENTER, Vec2(0, 8), Vec2(0.5f, 0.5f)},
        // Items wider than the list do not hold the content out of bounds.
        {Direction::VERTICAL, Magnetic::CENTER, Vec2(0, 8), Vec2(0.5f, 0.5f), 150},
        {Direction::HORIZONTAL, Magnetic::LEFT, Vec2(-8, 0), Vec2(0, 0.5f), 150},
        {Direction::VERTICAL, Magnetic::TOP, Vec2(0, 8), Vec2(0.5f, 1)},
        {Direction::VERTICAL, Magnetic::BOTTOM, Vec2(0, 6), Vec2(0.5f, 0)},
        // Both ends by the fling's direction: up aligns bottoms, down tops.
        {Direction::VERTICAL, Magnetic::BOTH_END, Vec2(0, 8), Vec2(0.5f, 0)},
        {Direction::VERTICAL, Magnetic::BOTH_END, Vec2(0, -8), Vec2(0.5f, 1)},
        {Direction::HORIZONTAL, Magnetic::CENTER, Vec2(-8, 0), Vec2(0.5f, 0.5f)},
        {Direction::HORIZONTAL, Magnetic::LEFT, Vec2(-8, 0), Vec2(0, 0.5f)},
        {Direction::HORIZONTAL, Magnetic::RIGHT, Vec2(-6, 0), Vec2(1, 0.5f)},
        {Direction::HORIZONTAL, Magnetic::BOTH_END, Vec2(-8, 0), Vec2(1, 0.5f)},
        {Direction::HORIZONTAL, Magnetic::BOTH_END, Vec2(8, 0), Vec2(0, 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        list->removeAllItems();
        list->setMagneticType(Magnetic::NONE);
        list->setDirection(c.direction);
        const bool vertical = c.direction == Direction::VERTICAL;
        // 40 items of 47 points: 1880 in all, so no fling reaches an edge.
        fill(40, vertical ? c.across : 47, vertical ? 47 : c.across);
        list->jumpToItem(20, Vec2(0.5f, 0.5f), Vec2(0.37f, 0.37f));
        list->setMagneticType(c.type);
        settle();
        const Vec2 start = list->getInnerContainerPosition();
        fling(c.step);
        settle();
        const Vec2 moved = list->getInnerContainerPosition() - start;
        // The fling carried the content on, the way the finger went.
        EXPECT_GT(vertical ? moved.y * c.step.y : moved.x * c.step.x, 25.0f * std::abs(c.step.x + c.step.y));
        const Vec2 viewPoint(kSide * c.anchor.x, kSide * c.anchor.y);
        Widget* aligned = list->getClosestItemToPositionInCurrentView(c.anchor, c.anchor);
        ASSERT_NE(aligned, nullptr);
        if (vertical)
            EXPECT_NEAR(inView(aligned, c.anchor).y, viewPoint.y, 1e-3);
        else
            EXPECT_NEAR(inView(aligned, c.anchor).x, viewPoint.x, 1e-3);
        EXPECT_FALSE(list->isAutoScrolling());
    }
}

TEST_F(ListViewTest, MagneticCentreReachesTheFirstItemOnlyWhileAllowed)
{
    fill(10, kSide, 30);
    list->setMagneticType(Magnetic::CENTER);
    settle();
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        list->setMagneticAllowedOutOfBoundary(allowed);
        list->jumpToItem(5, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
        // A hard fling toward the start.
        fling(Vec2(0, -15), 6, Vec2(kSide / 2, kSide - 5));
        settle();
        Widget* first = list->getItem(0);
        if (allowed)
            EXPECT_NEAR(inView(first, Vec2(0.5f, 0.5f)).y, kSide / 2, 1e-3);
        else
            EXPECT_NEAR(inView(first, Vec2(0.5f, 1)).y, kSide, 1e-3);
    }
}

// Reads the out-of-boundary amount the list works with.
class BoundaryProbeList : public ListView {
public:
    static BoundaryProbeList* create() { return initAutoreleased(new BoundaryProbeList()); }
    Vec2 amount() { return getOutOfBoundaryAmount(Vec2::ZERO); }
};

TEST_F(ListViewTest, TheAllowanceSwitchChangesTheOutOfBoundaryAmountAtOnce)
{
    BoundaryProbeList* probe = BoundaryProbeList::create();
    probe->setContentSize(Size(kSide, kSide));
    scene->addChild(probe);
    for (int i = 0; i < 10; ++i)
        probe->pushBackCustomItem(item(kSide, 30));
    probe->setMagneticType(Magnetic::CENTER);
    probe->setMagneticAllowedOutOfBoundary(true);
    frames(1);
    probe->jumpToItem(0, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    EXPECT_EQ(probe->amount(), Vec2::ZERO) << "the centred first item is allowed";
    probe->setMagneticAllowedOutOfBoundary(false);
    EXPECT_NE(probe->amount(), Vec2::ZERO);
    probe->setMagneticAllowedOutOfBoundary(true);
    EXPECT_EQ(probe->amount(), Vec2::ZERO);
}

TEST_F(ListViewTest, ItemEventsOfATapAndOfADrag)
{
    fill(10, kSide, 25);
    for (Widget* widget : list->getItems())
        widget->setTouchEnabled(true);
    std::vector<std::string> log;
    auto code = [](ListView::EventType type) { return std::to_string(static_cast<int>(type)); };
    list->addEventListener([&](Ref* sender, ListView::EventType type) {
        EXPECT_EQ(sender, list);
        log.push_back("callback" + code(type) + ":" + std::to_string(list->getCurSelectedIndex()));
    });
    std::vector<int> codes;
    list->addEventCodeListener([&](Ref*, int value) {
        codes.push_back(value);
        log.push_back("code");
    });
    LegacyTarget target;
    target.log = &log;
    list->addListViewEventSelector(&target, static_cast<ListView::SEL_ListViewEvent>(&LegacyTarget::onEvent));

    // Item 1 spans 25 to 50 from the view's top.
    const Vec2 onItem1 = kOrigin + Vec2(50, kSide - 37);
    tap(onItem1);
    EXPECT_EQ(log, (std::vector<std::string>{"legacy0", "callback0:1", "code", "legacy1", "callback1:1", "code"}));
    EXPECT_EQ(codes, (std::vector<int>{0, 1}));
    list->addListViewEventSelector(nullptr, nullptr);

    log.clear();
    codes.clear();
    const Vec2 onItem2 = kOrigin + Vec2(50, kSide - 62);
    begin(onItem2);
    frame();
    touch(Phase::Move, onItem2 + Vec2(0, 40));
    frame();
    end(onItem2 + Vec2(0, 40));
    EXPECT_EQ(log[0], "callback0:2");
    EXPECT_EQ(std::count(log.begin(), log.end(), "callback1:2"), 0);
    // The item codes come first, then the scroll view's own.
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 1), 0);
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    EXPECT_GT(list->getInnerContainerPosition().y, -150.0f + 30);

    // No events while the list's touch is off.
    settle();
    log.clear();
    list->setTouchEnabled(false);
    tap(onItem2);
    EXPECT_TRUE(log.empty());
}

TEST_F(ListViewTest, CloneCopiesItemsAndListSettings)
{
    list->setItemsMargin(7);
    list->setGravity(ListView::Gravity::LEFT);
    list->setPadding(1, 2, 3, 4);
    list->setMagneticType(Magnetic::CENTER);
    list->setScrollDuration(3);
    list->setScrollDuration(-1);
    EXPECT_FLOAT_EQ(list->getScrollDuration(), 3);
    Layout* model = item(20, 20);
    list->setItemModel(model);
    int events = 0;
    list->addEventListener([&](Ref*, ListView::EventType) { ++events; });
    fill(3, 50, 40);
    list->getItem(1)->setName("middle");

    auto* copy = dynamic_cast<ListView*>(list->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getItems().size(), 3);
    EXPECT_EQ(copy->getItem(1)->getName(), "middle");
    EXPECT_NE(copy->getItem(1), list->getItem(1));
    EXPECT_EQ(copy->getInnerContainer()->getChildrenCount(), 3);
    EXPECT_FLOAT_EQ(copy->getItemsMargin(), 7);
    EXPECT_EQ(copy->getGravity(), ListView::Gravity::LEFT);
    EXPECT_EQ(copy->getItemModel(), model);
    EXPECT_EQ(copy->getMagneticType(), Magnetic::NONE);
    EXPECT_FLOAT_EQ(copy->getLeftPadding(), 0);
    EXPECT_FLOAT_EQ(copy->getScrollDuration(), 1);
    copy->setCurSelectedIndex(0);
    EXPECT_EQ(events, 1);
}

// A child that hands its touch up without a sender or a touch (a script
// may call this with nil): the scroll and list views ignore it.
TEST_F(ListViewTest, InterceptionWithoutSenderOrTouchIsIgnored)
{
    Widget* child = item(40, 40);
    list->pushBackCustomItem(child);
    Touch touch;
    using TouchType = Widget::TouchEventType;
    for (TouchType type : {TouchType::BEGAN, TouchType::MOVED, TouchType::ENDED, TouchType::CANCELED}) {
        SCOPED_TRACE(static_cast<int>(type));
        list->interceptTouchEvent(type, nullptr, nullptr);
        list->interceptTouchEvent(type, child, nullptr);
        list->interceptTouchEvent(type, nullptr, &touch);
        child->propagateTouchEvent(type, nullptr, nullptr);
    }
    frame();
}

} // namespace list_view_test
} // namespace ui
} // namespace veved2d
