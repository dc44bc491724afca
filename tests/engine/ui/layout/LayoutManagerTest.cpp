// The row, column and relative managers through a layout's pass, with the
// geometry of their worked examples.

#include "engine/base/AutoreleasePool.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/layout/LayoutParameter.h"

#include "support/WidgetScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veved2d {
namespace ui {
namespace layout_manager_test {

using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// Shares one 400 x 200 layout within a test. The helpers build boxes of a fixed size, give them a
// parameter and add them to the layout, and expectAt() then checks where a pass put them. Boxes
// are anchored at their centre unless told otherwise, so an expected point is a box's centre: a
// 100 x 50 box in the top left corner stands at (50, 175).
class LayoutManagers : public ::testing::Test {
protected:
    void SetUp() override
    {
        layout = Layout::create();
        // The fixture keeps its own reference, so the layout does not depend on the autorelease
        // pool while a test runs. TearDown gives it back.
        layout->retain();
        layout->setContentSize(Size(400, 200));
    }
    void TearDown() override
    {
        // The fixture's reference goes first; clearing the pool then drops the references still
        // waiting there, so objects of one test do not pile up into the next.
        layout->release();
        if (AutoreleasePool* pool = AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
    }

    Widget* box(float w, float h, const Vec2& anchor = Vec2(0.5f, 0.5f))
    {
        Widget* widget = Widget::create();
        // Adapting to the content has to be off before the size is set, or the widget would not
        // keep the size it is given.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(w, h));
        widget->setAnchorPoint(anchor);
        return widget;
    }

    Widget* linear(Gravity gravity, const Margin& margin = Margin())
    {
        Widget* widget = box(100, 50);
        auto* parameter = LinearLayoutParameter::create();
        parameter->setGravity(gravity);
        parameter->setMargin(margin);
        // The parameter goes on before addChild(), because a layout gives a default one to a child
        // that lacks the right kind. A current parameter of the right kind is kept, and with it
        // the gravity and margin under test.
        widget->setLayoutParameter(parameter);
        layout->addChild(widget);
        return widget;
    }

    // The name is what siblings look this widget up by, and the target is the name it looks up
    // itself; alignments to the parent leave the target empty. The widget comes from the caller so
    // that it can be given a position before it joins the layout.
    Widget* relative(Widget* widget, Align align, const std::string& name, const std::string& target,
                     const Margin& margin = Margin())
    {
        auto* parameter = RelativeLayoutParameter::create();
        parameter->setAlign(align);
        parameter->setRelativeName(name);
        parameter->setRelativeToWidgetName(target);
        parameter->setMargin(margin);
        widget->setLayoutParameter(parameter);
        layout->addChild(widget);
        return widget;
    }

    Layout* layout = nullptr;
};

// The position is that of the anchor point, so the widget's size and anchor both enter into the
// expected numbers.
void expectAt(Node* node, float x, float y)
{
    EXPECT_FLOAT_EQ(node->getPositionX(), x);
    EXPECT_FLOAT_EQ(node->getPositionY(), y);
}

// A box starts at the boundary left by the one before plus its own left margin, and its right
// margin moves the boundary on. With left margins of 10 the first box spans 10 to 110 and the
// second starts at 120, which puts its centre at 170. With right margins of 5 the first boundary
// is 105 and the second centre 155.
TEST_F(LayoutManagers, ARowPlacesLeftToRightByGravityAndMargins)
{
    struct Case {
        const char* name;
        Gravity gravity;
        Margin margin;
        std::vector<Vec2> expected;
    };
    // The heights follow from a box 50 high in a layout 200 high: 200 - 25 = 175 at the top, 25 at
    // the bottom, 100 in the centre. NONE gives the same as top. A top margin of 7 takes the
    // bottom row from 25 to 18.
    const Case cases[] = {
        {"top", Gravity::NONE, Margin(), {{50, 175}, {150, 175}, {250, 175}}},
        {"left margins", Gravity::TOP, Margin(10, 0, 0, 0), {{60, 175}, {170, 175}, {280, 175}}},
        {"right margins", Gravity::TOP, Margin(0, 0, 5, 0), {{50, 175}, {155, 175}, {260, 175}}},
        // RIGHT is not a row gravity: it counts as top.
        {"right as top", Gravity::RIGHT, Margin(), {{50, 175}, {150, 175}, {250, 175}}},
        {"bottom", Gravity::BOTTOM, Margin(), {{50, 25}, {150, 25}, {250, 25}}},
        // The top margin moves down whatever the gravity; the bottom one is unused.
        {"bottom with top margin", Gravity::BOTTOM, Margin(0, 7, 0, 9), {{50, 18}, {150, 18}, {250, 18}}},
        {"centre", Gravity::CENTER_VERTICAL, Margin(), {{50, 100}, {150, 100}, {250, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the layout, so the previous row has to go first; its boxes would
        // otherwise take up the space at the left.
        layout->removeAllChildren();
        layout->setLayoutType(Layout::Type::HORIZONTAL);
        std::vector<Widget*> row;
        for (int i = 0; i < 3; ++i)
            row.push_back(linear(c.gravity, c.margin));
        layout->forceDoLayout();
        for (size_t i = 0; i < row.size(); ++i)
            expectAt(row[i], c.expected[i].x, c.expected[i].y);
    }
}

// The vertical margins add up between neighbours. With 10 on top and 5 below, the first box spans
// 190 to 140 and has its centre at 165; the next starts at 140 - 5 - 10 = 125, which puts its
// centre at 100, and the third follows 65 lower at 35.
TEST_F(LayoutManagers, AColumnPlacesTopToBottomByGravityAndMargins)
{
    struct Case {
        const char* name;
        Gravity gravity;
        Margin margin;
        std::vector<Vec2> expected;
    };
    // Across a width of 400 a box 100 wide has its centre at 50, 200 or 350. In the last case the
    // left margin of 3 gives 53, and the right margin of 8 has no effect on a box held to the
    // left.
    const Case cases[] = {
        {"left", Gravity::NONE, Margin(), {{50, 175}, {50, 125}, {50, 75}}},
        {"centre", Gravity::CENTER_HORIZONTAL, Margin(), {{200, 175}, {200, 125}, {200, 75}}},
        {"right", Gravity::RIGHT, Margin(), {{350, 175}, {350, 125}, {350, 75}}},
        // BOTTOM is not a column gravity: it counts as left.
        {"bottom as left", Gravity::BOTTOM, Margin(), {{50, 175}, {50, 125}, {50, 75}}},
        {"top and bottom margins", Gravity::LEFT, Margin(3, 10, 8, 5), {{53, 165}, {53, 100}, {53, 35}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout->removeAllChildren();
        layout->setLayoutType(Layout::Type::VERTICAL);
        std::vector<Widget*> column;
        for (int i = 0; i < 3; ++i)
            column.push_back(linear(c.gravity, c.margin));
        layout->forceDoLayout();
        for (size_t i = 0; i < column.size(); ++i)
            expectAt(column[i], c.expected[i].x, c.expected[i].y);
    }
}

// A plain node is neither moved nor given room. If its 300 x 300 counted, the second widget would
// not follow directly after the first, at 150 in the row or 125 in the column.
TEST_F(LayoutManagers, PlainNodesAndOtherParametersAreSkipped)
{
    for (Layout::Type type : {Layout::Type::HORIZONTAL, Layout::Type::VERTICAL}) {
        SCOPED_TRACE(static_cast<int>(type));
        layout->removeAllChildren();
        layout->setLayoutType(type);
        Widget* first = linear(Gravity::NONE);
        Node* plain = Node::create();
        plain->setContentSize(Size(300, 300));
        plain->setPosition(7, 8);
        layout->addChild(plain);
        Widget* second = linear(Gravity::NONE);
        layout->forceDoLayout();
        expectAt(plain, 7, 8);
        if (type == Layout::Type::HORIZONTAL) {
            expectAt(first, 50, 175);
            expectAt(second, 150, 175);
        } else {
            expectAt(first, 50, 175);
            expectAt(second, 50, 125);
        }
    }
}

// The row leaves the percent matching the new position, 0.125 and 0.875 for (50, 175) in 400 x
// 200. The column moves the child to the same point but leaves the percent as it was.
TEST_F(LayoutManagers, TheRowUpdatesThePositionPercentTheColumnDoesNot)
{
    // Widgets keep a position percent only while running.
    testsupport::WidgetScene run;
    run.scene->addChild(layout);
    layout->setLayoutType(Layout::Type::HORIZONTAL);
    Widget* child = linear(Gravity::NONE);
    layout->forceDoLayout();
    EXPECT_FLOAT_EQ(child->getPositionPercent().x, 50.0f / 400.0f);
    EXPECT_FLOAT_EQ(child->getPositionPercent().y, 175.0f / 200.0f);

    layout->setLayoutType(Layout::Type::VERTICAL);
    child->setPositionPercent(Vec2(0.9f, 0.1f));
    child->setPosition(Vec2(1, 1));
    // Read back after both setters, since setting the position may itself change the percent; the
    // check needs the value that stands just before the pass.
    const Vec2 before = child->getPositionPercent();
    layout->forceDoLayout();
    expectAt(child, 50, 175);
    EXPECT_FLOAT_EQ(child->getPositionPercent().x, before.x);
    EXPECT_FLOAT_EQ(child->getPositionPercent().y, before.y);
    // The scene is local to this test and ends before TearDown, so the layout is taken out of it
    // while both still exist.
    layout->removeFromParent();
}

TEST_F(LayoutManagers, ARotatedChildIsPlacedByItsBoundingBox)
{
    layout->setLayoutType(Layout::Type::HORIZONTAL);
    Widget* turned = linear(Gravity::NONE);
    turned->setRotation(90);
    Widget* next = linear(Gravity::NONE);
    layout->forceDoLayout();
    // The box is 50 x 100 on its side.
    EXPECT_NEAR(turned->getPositionX(), 25, 1e-3);
    // The upright box is 100 high, so its centre lies 50 below the top edge at 200. The
    // comparisons allow a small error because a rotated bounding box is not computed exactly.
    EXPECT_NEAR(turned->getPositionY(), 150, 1e-3);
    // The right boundary is the box's left plus the content width.
    EXPECT_NEAR(next->getPositionX(), 150, 1e-3);
}

// A margin counts on the edge a child is held to and has no effect along a centred axis. With left
// 1, top 2, right 3 and bottom 4, the top right case gives 350 - 3 = 347 and 175 - 2 = 173, while
// the top centre case keeps x at 200.
TEST_F(LayoutManagers, RelativeToTheParent)
{
    layout->setLayoutType(Layout::Type::RELATIVE);
    const Margin m(1, 2, 3, 4);
    struct Case {
        Align align;
        Vec2 expected;
    };
    const Case cases[] = {
        {Align::NONE, {51, 173}},
        {Align::PARENT_TOP_LEFT, {51, 173}},
        {Align::PARENT_TOP_CENTER, {200, 173}},
        {Align::PARENT_TOP_RIGHT, {347, 173}},
        {Align::PARENT_LEFT_CENTER, {51, 100}},
        {Align::PARENT_CENTER, {200, 100}},
        {Align::PARENT_RIGHT_CENTER, {347, 100}},
        {Align::PARENT_BOTTOM_LEFT, {51, 29}},
        {Align::PARENT_BOTTOM_CENTER, {200, 29}},
        {Align::PARENT_BOTTOM_RIGHT, {347, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        layout->removeAllChildren();
        Widget* child = relative(box(100, 50), c.align, "", "", m);
        layout->forceDoLayout();
        expectAt(child, c.expected.x, c.expected.y);
    }
}

// A child can be placed only once its target has been, so a dependent child that comes first must
// wait for another round over the children within the same layout pass.
TEST_F(LayoutManagers, RelativeToASiblingPlacedInALaterPass)
{
    layout->setLayoutType(Layout::Type::RELATIVE);
    const Margin m(1, 2, 3, 4);
    // The target: 100 x 50 in the centre, spanning (150, 75) to (250, 125).
    struct Case {
        Align align;
        Vec2 expected;
    };
    // For ABOVE_LEFT the left edges line up: 150 + 20 + 1 = 171, and y is 125 + 10 + 4 = 139 with
    // the bottom margin as the gap. LEFT_OF_TOP uses the right margin as the gap, 150 - 20 - 3 =
    // 127, and lines up the tops, 125 - 10 - 2 = 113.
    const Case cases[] = {
        {Align::ABOVE_LEFT, {171, 139}},     {Align::ABOVE_CENTER, {200, 139}},
        {Align::ABOVE_RIGHT, {227, 139}},    {Align::LEFT_OF_TOP, {127, 113}},
        {Align::LEFT_OF_CENTER, {127, 100}}, {Align::LEFT_OF_BOTTOM, {127, 89}},
        {Align::RIGHT_OF_TOP, {271, 113}},   {Align::RIGHT_OF_CENTER, {271, 100}},
        {Align::RIGHT_OF_BOTTOM, {271, 89}}, {Align::BELOW_LEFT, {171, 63}},
        {Align::BELOW_CENTER, {200, 63}},    {Align::BELOW_RIGHT, {227, 63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        layout->removeAllChildren();
        // The dependent child comes first in child order.
        Widget* child = relative(box(40, 20), c.align, "b", "a", m);
        Widget* target = relative(box(100, 50), Align::PARENT_CENTER, "a", "");
        layout->forceDoLayout();
        expectAt(target, 200, 100);
        expectAt(child, c.expected.x, c.expected.y);
    }
}

// The chain is added in reverse, so c waits for b and b for a; each box then sits 20 below its
// target, at 190, 170 and 150. In the cycle x and y wait for each other, so neither gets a
// position and the pass still has to end.
TEST_F(LayoutManagers, ChainsResolveWhateverTheOrderAndCyclesStayPut)
{
    layout->setLayoutType(Layout::Type::RELATIVE);
    Widget* c = relative(box(40, 20), Align::BELOW_CENTER, "c", "b");
    Widget* b = relative(box(40, 20), Align::BELOW_CENTER, "b", "a");
    Widget* a = relative(box(40, 20), Align::PARENT_TOP_CENTER, "a", "");
    layout->forceDoLayout();
    expectAt(a, 200, 190);
    expectAt(b, 200, 170);
    expectAt(c, 200, 150);

    layout->removeAllChildren();
    Widget* x = box(40, 20);
    // Positions unlike anything the pass would compute, so that an untouched widget can be told
    // from a placed one.
    x->setPosition(Vec2(11, 12));
    Widget* y = box(40, 20);
    y->setPosition(Vec2(13, 14));
    relative(x, Align::ABOVE_LEFT, "x", "y");
    relative(y, Align::BELOW_LEFT, "y", "x");
    // No match for the name: placed at (0, 0) plus the margins.
    Widget* lost = relative(box(40, 20), Align::ABOVE_LEFT, "lost", "nobody", Margin(5, 6, 7, 8));
    layout->forceDoLayout();
    expectAt(x, 11, 12);
    expectAt(y, 13, 14);
    // The point is the left and bottom margin alone: half the box's size is not added, so its
    // centre, not its corner, lands on (5, 8).
    expectAt(lost, 5, 8);
    auto* parameter = static_cast<RelativeLayoutParameter*>(x->getLayoutParameter());
    // The flag outlives the pass and tells the two outcomes apart: a widget in a cycle stays
    // unplaced, while one whose target does not exist counts as placed.
    EXPECT_FALSE(parameter->isPlaced());
    EXPECT_TRUE(static_cast<RelativeLayoutParameter*>(lost->getLayoutParameter())->isPlaced());
}

// Names need not be unique, and the first match in child order wins. The first twin has its centre
// at (20, 190) and its lower edge at 180, so the follower's centre comes to (20, 170). The search
// does not leave out the asking widget, which can therefore end up waiting for itself.
TEST_F(LayoutManagers, TheFirstWidgetOfANameIsTheTargetItselfIncluded)
{
    layout->setLayoutType(Layout::Type::RELATIVE);
    Widget* follower = relative(box(40, 20), Align::BELOW_LEFT, "f", "twin");
    relative(box(40, 20), Align::PARENT_TOP_LEFT, "twin", "");
    relative(box(40, 20), Align::PARENT_BOTTOM_RIGHT, "twin", "");
    Widget* self = box(40, 20);
    self->setPosition(Vec2(9, 9));
    relative(self, Align::ABOVE_LEFT, "me", "me");
    layout->forceDoLayout();
    // Below the top-left twin, not the bottom-right one.
    expectAt(follower, 20, 170);
    // Its own target is never placed before it.
    expectAt(self, 9, 9);
}

// The child holds a relative parameter as well, but the one set last decides. Were the relative
// one used, the pass would move the child to (200, 100).
TEST_F(LayoutManagers, OnlyCurrentRelativeParametersArePlaced)
{
    layout->setLayoutType(Layout::Type::RELATIVE);
    Widget* child = relative(box(100, 50), Align::PARENT_CENTER, "", "");
    // A linear parameter set afterwards is current: the relative pass skips it.
    child->setLayoutParameter(LinearLayoutParameter::create());
    child->setPosition(Vec2(3, 4));
    layout->forceDoLayout();
    expectAt(child, 3, 4);
}

} // namespace layout_manager_test
} // namespace ui
} // namespace veved2d
