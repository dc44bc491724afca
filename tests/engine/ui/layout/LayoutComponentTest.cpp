/*
 * Checks how a layout component turns edges, margins, fractions and switches into the position and
 * size of the node it is bound to, measured against that node's parent. Tests build a parent and
 * child through a shared helper, set the component up, then either call refreshLayout or use its
 * moving and resizing setters, and read the result from the child. Data also flows back: moving or
 * resizing through the component rewrites the stored margins and fractions, so a margin meant for
 * a later refresh has to be set after the last move. Missing parents, missing owners and parents
 * of size zero are covered as well.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/widget/Helper.h"
#include "engine/ui/layout/LayoutComponent.h"

#include <gtest/gtest.h>

#include <string>

namespace layoutcomponenttest {

using veved2d::Node;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::LayoutComponent;
using HEdge = LayoutComponent::HorizontalEdge;
using VEdge = LayoutComponent::VerticalEdge;

class LayoutComponentTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The pool is emptied before the director is released, so whatever it still holds is let
        // go while the director exists.
        pool.clear();
        veved2d::Director::getInstance()->release();
    }

    // A parent of the given size with a 100 x 50 child at (7, 9), anchor
    // (0.5, 0.5), bound to a component.
    LayoutComponent* childOf(const Size& parentSize)
    {
        parent = Node::create();
        parent->setContentSize(parentSize);
        child = Node::create();
        child->setAnchorPoint(Vec2(0.5f, 0.5f));
        child->setContentSize(Size(100, 50));
        child->setPosition(Vec2(7, 9));
        parent->addChild(child);
        return LayoutComponent::bindLayoutComponent(child);
    }

    veved2d::AutoreleasePool pool;
    // Raw pointers that the fixture never deletes. A further call of childOf overwrites them, so
    // they refer to the latest pair.
    Node* parent = nullptr;
    Node* child = nullptr;
};

// One axis of a refresh. Each case runs on x (LEFT/RIGHT margins) and,
// transposed, on y (BOTTOM/TOP): the rules are the same per axis.
struct AxisCase {
    const char* name;
    // Cast unchanged to both HorizontalEdge and VerticalEdge, so the two enums must keep this same
    // order of values.
    int edge; // 0 NONE, 1 LEFT/BOTTOM, 2 RIGHT/TOP, 3 CENTER
    // Near is the left or bottom margin, far the right or top one, in points.
    float nearMargin, farMargin;
    // A fraction, not a number out of 100: 0.5 of a parent 400 long gives 200.
    float percentSize;
    // No row sets both, because on the component turning one on turns the other off.
    bool percentSizeOn, stretchOn;
    float percentPosition;
    bool percentPositionOn, percentOnly;
    float parentLength;
    // The position is where the anchor point lands, which with an anchor of 0.5 is half the length
    // in from the near side. A negative position is a marker, not a coordinate: the refresh must
    // then leave the child where it was.
    float position, length; // expected; the child starts at 7 / 9 and 100 long
};

// Far edge: 400 - 10 - 0.5 * 100 = 340. Near edge with percent size: the length becomes 0.5 * 400
// = 200 first, then the position is 15 + 0.5 * 200 = 115. Centre stretch: 100 - 20 - 30 = 50 long,
// placed at 20 + 25 = 45; in a parent of 40 the length would be -10, so it is held at 0 and the
// position is the near margin, 20. A centre edge reads the percent position although its switch is
// off: 0.25 * 400 = 100.
const AxisCase kAxisCases[] = {
    {"far edge with margin", 2, 0, 10, 0, false, false, 0, false, false, 400, 340, 100},
    {"near edge with margin", 1, 15, 0, 0, false, false, 0, false, false, 400, 65, 100},
    {"near edge, percent size", 1, 15, 0, 0.5f, true, false, 0, false, false, 400, 115, 200},
    {"far edge, stretch sized by percent", 2, 0, 10, 0.25f, false, true, 0, false, false, 400, 340, 100},
    {"centre stretched between margins", 3, 20, 30, 0, false, true, 0, false, false, 100, 45, 50},
    {"centre stretch narrower than margins", 3, 20, 30, 0, false, true, 0, false, false, 40, 20, 0},
    {"centre at percent position", 3, 0, 0, 0, false, false, 0.25f, false, false, 400, 100, 100},
    {"centre, percent size and position", 3, 0, 0, 0.1f, true, false, 0.5f, false, false, 400, 200, 40},
    {"none: percent position and size", 0, 0, 0, 0.1f, true, false, 0.75f, true, false, 400, 300, 40},
    {"none: stretch uses the percent, not the far margin", 0, 10, 99, 0.5f, false, true, 0, false, false, 400, 110,
     200},
    {"none: without switches nothing moves", 0, 10, 10, 0.5f, false, false, 0.5f, false, false, 400, -1, 100},
    {"percent only leaves an edge axis alone", 2, 0, 10, 0.5f, true, false, 0, false, true, 400, -1, 100},
    {"percent only: none axis gets percent rules, no stretch", 0, 10, 0, 0.5f, false, true, 0.5f, true, true, 400,
     200, 100},
    {"parent of length 0 gives 0", 0, 0, 0, 0.5f, true, false, 0.5f, true, false, 0, 0, 0},
};

TEST_F(LayoutComponentTest, RefreshRulesPerAxis)
{
    for (const AxisCase& c : kAxisCases) {
        for (bool vertical : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (vertical ? " (y)" : " (x)"));
            // A new pair for each row and axis, so no switch or margin carries over from the
            // previous one.
            LayoutComponent* layout = childOf(vertical ? Size(10, c.parentLength) : Size(c.parentLength, 10));
            ASSERT_NE(layout, nullptr);
            if (vertical) {
                // Swaps the child's sides, so that the length along the tested axis is 100 on y
                // just as it is on x.
                child->setContentSize(Size(50, 100));
                layout->setVerticalEdge(static_cast<VEdge>(c.edge));
                layout->setPercentHeight(c.percentSize);
                layout->setPercentHeightEnabled(c.percentSizeOn);
                layout->setStretchHeightEnabled(c.stretchOn);
                layout->setPositionPercentY(c.percentPosition);
                // Turning this switch on resets the edge to NONE, which is why the rows that use
                // it have edge 0.
                if (c.percentPositionOn)
                    layout->setPositionPercentYEnabled(true);
                // Last: moving the owner recomputes the margins.
                layout->setBottomMargin(c.nearMargin);
                layout->setTopMargin(c.farMargin);
            } else {
                layout->setHorizontalEdge(static_cast<HEdge>(c.edge));
                layout->setPercentWidth(c.percentSize);
                layout->setPercentWidthEnabled(c.percentSizeOn);
                layout->setStretchWidthEnabled(c.stretchOn);
                layout->setPositionPercentX(c.percentPosition);
                if (c.percentPositionOn)
                    layout->setPositionPercentXEnabled(true);
                // Last: moving the owner recomputes the margins.
                layout->setLeftMargin(c.nearMargin);
                layout->setRightMargin(c.farMargin);
            }
            layout->setPercentOnlyEnabled(c.percentOnly);
            // Read after the setters, not before them: with a centre edge, setting the percent
            // position already moves the child. What is compared is the effect of the refresh
            // alone.
            const Vec2 before = child->getPosition();
            layout->refreshLayout();
            const float position = vertical ? child->getPosition().y : child->getPosition().x;
            const float length = vertical ? child->getContentSize().height : child->getContentSize().width;
            EXPECT_FLOAT_EQ(position, c.position < 0 ? (vertical ? before.y : before.x) : c.position);
            EXPECT_FLOAT_EQ(length, c.length);
            // The other axis is untouched.
            EXPECT_FLOAT_EQ(vertical ? child->getPosition().x : child->getPosition().y,
                            vertical ? before.x : before.y);
        }
    }
}

TEST_F(LayoutComponentTest, SwitchesTurnTheirRivalsOff)
{
    LayoutComponent* layout = childOf(Size(400, 300));
    // On one axis an edge and the percent position exclude each other. Turning the percent on
    // drops the edge to NONE, and choosing an edge turns the percent off; turning the percent off
    // does not bring back or clear an edge.
    layout->setHorizontalEdge(HEdge::RIGHT);
    layout->setPositionPercentXEnabled(true);
    EXPECT_EQ(layout->getHorizontalEdge(), HEdge::NONE);
    layout->setHorizontalEdge(HEdge::LEFT);
    EXPECT_FALSE(layout->isPositionPercentXEnabled());
    layout->setPositionPercentXEnabled(false);
    EXPECT_EQ(layout->getHorizontalEdge(), HEdge::LEFT) << "turning percent off keeps the edge";

    layout->setVerticalEdge(VEdge::TOP);
    layout->setPositionPercentYEnabled(true);
    EXPECT_EQ(layout->getVerticalEdge(), VEdge::NONE);
    // CENTER takes its position from the percent as well, yet choosing it still clears the switch.
    layout->setVerticalEdge(VEdge::CENTER);
    EXPECT_FALSE(layout->isPositionPercentYEnabled());

    // Stretch and percent size are rivals in the same way: whichever is turned on last wins. Width
    // and height have separate switches.
    layout->setStretchWidthEnabled(true);
    layout->setPercentWidthEnabled(true);
    EXPECT_FALSE(layout->isStretchWidthEnabled());
    layout->setStretchWidthEnabled(true);
    EXPECT_FALSE(layout->isPercentWidthEnabled());
    layout->setStretchHeightEnabled(true);
    layout->setPercentHeightEnabled(true);
    EXPECT_FALSE(layout->isStretchHeightEnabled());

    layout->setUsingPercentContentSize(true);
    EXPECT_TRUE(layout->getUsingPercentContentSize());
    EXPECT_TRUE(layout->isStretchWidthEnabled()) << "the content-size switch has no other effect";
    // This setter also writes the content-size switch, so turning percent height off clears what
    // was set just above.
    layout->setPercentHeightEnabled(false);
    EXPECT_FALSE(layout->getUsingPercentContentSize());

    // Margins are plain stores.
    const Vec2 at = child->getPosition();
    // The horizontal edge is LEFT at this point, so the left margin does matter to a refresh, but
    // storing it must not move the child by itself.
    layout->setLeftMargin(33);
    layout->setTopMargin(44);
    EXPECT_EQ(child->getPosition(), at);
    EXPECT_FLOAT_EQ(layout->getLeftMargin(), 33);
    EXPECT_FLOAT_EQ(layout->getTopMargin(), 44);
}

TEST_F(LayoutComponentTest, MovingAndResizingRecordPercentsAndMargins)
{
    LayoutComponent* layout = childOf(Size(400, 200));
    // Position divided by parent size gives the fractions: 100 / 400 and 50 / 200. On y the bottom
    // margin is 50 - 0.5 * 50 = 25 and the top one 200 - (50 + 25) = 125.
    layout->setPosition(Vec2(100, 50));
    EXPECT_EQ(child->getPosition(), Vec2(100, 50));
    EXPECT_FLOAT_EQ(layout->getPositionPercentX(), 0.25f);
    EXPECT_FLOAT_EQ(layout->getPositionPercentY(), 0.25f);
    EXPECT_FLOAT_EQ(layout->getLeftMargin(), 50);   // 100 - 0.5 * 100
    EXPECT_FLOAT_EQ(layout->getRightMargin(), 250); // 400 - (100 + 50)
    EXPECT_FLOAT_EQ(layout->getBottomMargin(), 25);
    EXPECT_FLOAT_EQ(layout->getTopMargin(), 125);

    // The anchor point stays at (100, 50) while the box grows around it, so the margins change
    // too: left 100 - 0.5 * 200 = 0, top 200 - (50 + 10) = 140.
    layout->setSize(Size(200, 20));
    EXPECT_EQ(child->getContentSize(), Size(200, 20));
    EXPECT_FLOAT_EQ(layout->getPercentWidth(), 0.5f);
    EXPECT_FLOAT_EQ(layout->getPercentHeight(), 0.1f);
    EXPECT_FLOAT_EQ(layout->getLeftMargin(), 0);
    EXPECT_FLOAT_EQ(layout->getTopMargin(), 140);

    // Sets one side and keeps the other: the height is still 20, and the new fraction is 40 / 400.
    layout->setSizeWidth(40);
    EXPECT_EQ(child->getContentSize(), Size(40, 20));
    EXPECT_FLOAT_EQ(layout->getPercentWidth(), 0.1f);
    layout->setSizeHeight(100);
    EXPECT_FLOAT_EQ(layout->getPercentHeight(), 0.5f);

    // Percent setters move or resize only while their switch is on.
    layout->setPercentWidth(0.5f);
    EXPECT_FLOAT_EQ(child->getContentSize().width, 40);
    // From here the width follows its fraction, 0.5 * 400 = 200. The height switch is still off,
    // so 0.3 is stored while the height stays 100.
    layout->setPercentWidthEnabled(true);
    layout->setPercentContentSize(Vec2(0.5f, 0.3f));
    EXPECT_EQ(child->getContentSize(), Size(200, 100));
    EXPECT_EQ(layout->getPercentContentSize(), Vec2(0.5f, 0.3f));
    layout->setPositionPercentX(0.5f);
    EXPECT_FLOAT_EQ(child->getPositionX(), 100);
    // A centre edge acts as a switch for the percent position. The same call that did nothing
    // above now gives 0.5 * 400 = 200, and the left margin is recomputed as 200 - 0.5 * 200 = 100.
    layout->setHorizontalEdge(HEdge::CENTER);
    layout->setPositionPercentX(0.5f);
    EXPECT_FLOAT_EQ(child->getPositionX(), 200);
    EXPECT_FLOAT_EQ(layout->getLeftMargin(), 100);
    layout->setPositionPercentYEnabled(true);
    layout->setPositionPercentY(0.75f);
    EXPECT_FLOAT_EQ(child->getPositionY(), 150);

    // A new anchor keeps the box where it was.
    const veved2d::Rect box = child->getBoundingBox();
    // The box spans x 100 to 300 and y 100 to 200. Keeping it in place means that the position has
    // to move to the new anchor point, its upper left corner at (100, 200).
    layout->setAnchorPosition(Vec2(0, 1));
    EXPECT_EQ(child->getAnchorPoint(), Vec2(0, 1));
    EXPECT_TRUE(child->getBoundingBox().equals(box));
    EXPECT_EQ(layout->getAnchorPosition(), Vec2(0, 1));
}

TEST_F(LayoutComponentTest, ParentOfSizeZeroNeverDivides)
{
    LayoutComponent* layout = childOf(Size(0, 0));
    // With a parent length of 0 the fraction is recorded as 0 instead of the result of a division.
    layout->setPosition(Vec2(30, 40));
    EXPECT_EQ(child->getPosition(), Vec2(30, 40)) << "no percent switch: the position stands";
    EXPECT_FLOAT_EQ(layout->getPositionPercentX(), 0);

    // Both axes now derive their position from a fraction of the parent, x by its switch and y by
    // the centre edge. A fraction of length 0 is 0, so the requested point is overridden.
    layout->setPositionPercentXEnabled(true);
    layout->setVerticalEdge(VEdge::CENTER);
    layout->setPosition(Vec2(30, 40));
    EXPECT_EQ(child->getPosition(), Vec2(0, 0));

    layout->setSize(Size(60, 70));
    EXPECT_EQ(child->getContentSize(), Size(60, 70));
    EXPECT_FLOAT_EQ(layout->getPercentWidth(), 0);
    layout->setStretchWidthEnabled(true);   // edge NONE: the width goes to 0
    layout->setStretchHeightEnabled(true);  // edge CENTER: the height stands
    layout->setSize(Size(60, 70));
    EXPECT_EQ(child->getContentSize(), Size(0, 70));
    // Percent height replaces the stretch, so the height that stood before now becomes a fraction
    // of 0. The width is already 0 and stays there.
    layout->setPercentHeightEnabled(true);
    layout->setSizeHeight(80);
    EXPECT_EQ(child->getContentSize(), Size(0, 0));
}

TEST_F(LayoutComponentTest, InactiveComponentDoesNotRefreshButStillMoves)
{
    LayoutComponent* layout = childOf(Size(400, 300));
    layout->setHorizontalEdge(HEdge::RIGHT);
    // An active refresh would put the child at 400 - 10 - 50 = 340; the inactive one has to leave
    // it at (7, 9).
    layout->setRightMargin(10);
    layout->setActiveEnabled(false);
    layout->refreshLayout();
    EXPECT_EQ(child->getPosition(), Vec2(7, 9));
    // The switch stops refreshes, not moves. This one overwrites the right margin with 400 - (20 +
    // 50) = 330.
    layout->setPosition(Vec2(20, 30));
    EXPECT_EQ(child->getPosition(), Vec2(20, 30));
    EXPECT_FLOAT_EQ(layout->getRightMargin(), 330) << "moving recomputes the margins";
    // Needed again because the move replaced the margin; without it the refresh would use 330 and
    // leave x at 20.
    layout->setRightMargin(10);
    layout->setActiveEnabled(true);
    layout->refreshLayout();
    EXPECT_FLOAT_EQ(child->getPositionX(), 340);
}

TEST_F(LayoutComponentTest, RefreshRunsDownTheTreeAndStopsAtTheSwitch)
{
    // root > a (percent width 0.5) > b (stretched between margins) > c
    // (right edge); beside c a plain node holds d (right edge): the chain
    // runs through components only, so d is not reached.
    LayoutComponent* a = childOf(Size(400, 100));
    Node* b = Node::create();
    Node* c = Node::create();
    Node* plain = Node::create();
    Node* d = Node::create();
    child->addChild(b);
    b->addChild(c);
    b->addChild(plain);
    plain->addChild(d);
    plain->setContentSize(Size(10, 10));
    // The switch goes first, so setting the fraction takes effect at once.
    a->setPercentWidthEnabled(true);
    a->setPercentWidth(0.5f);
    LayoutComponent* lb = LayoutComponent::bindLayoutComponent(b);
    lb->setHorizontalEdge(HEdge::CENTER);
    lb->setLeftMargin(10);
    lb->setRightMargin(20);
    lb->setStretchWidthEnabled(true);
    for (Node* leaf : {c, d}) {
        leaf->setContentSize(Size(4, 4));
        LayoutComponent* l = LayoutComponent::bindLayoutComponent(leaf);
        l->setHorizontalEdge(HEdge::RIGHT);
        l->setRightMargin(1);
    }
    // Doubling the parent after the setup gives the refresh something to do: the width of a must
    // become 0.5 * 800 = 400.
    parent->setContentSize(Size(800, 100));

    // A static switch, not tied to one component, so it is turned back on before anything else is
    // refreshed.
    veved2d::ui::Helper::changeLayoutSystemActiveState(false);
    a->refreshLayout();
    veved2d::ui::Helper::changeLayoutSystemActiveState(true);
    EXPECT_FLOAT_EQ(child->getContentSize().width, 400) << "the owner itself is still refreshed";
    EXPECT_FLOAT_EQ(b->getContentSize().width, 0) << "its children are not";

    a->refreshLayout();
    // The refresh runs from parent to child, because b needs the new width of a: 400 - 10 - 20 =
    // 370, which c in turn needs for its right edge.
    EXPECT_FLOAT_EQ(b->getContentSize().width, 370);
    EXPECT_FLOAT_EQ(c->getPositionX(), 365); // anchor (0, 0): 370 - (1 + 4)
    EXPECT_FLOAT_EQ(d->getPositionX(), 0);

    // doLayout refreshes the children, not the node itself.
    b->setContentSize(Size::ZERO);
    // Set by hand to a width other than the 400 its own percent would give, so a refresh of the
    // node itself would show. From 100 the children get 100 - 10 - 20 = 70 and 70 - (1 + 4) = 65.
    child->setContentSize(Size(100, 50));
    veved2d::ui::Helper::doLayout(child);
    EXPECT_FLOAT_EQ(child->getContentSize().width, 100);
    EXPECT_FLOAT_EQ(b->getContentSize().width, 70);
    EXPECT_FLOAT_EQ(c->getPositionX(), 65);
}

TEST_F(LayoutComponentTest, BindingAndMissingOwnerOrParent)
{
    LayoutComponent* layout = childOf(Size(400, 300));
    // Binding is idempotent: a second call finds the component already on the node, stored under
    // its fixed name, and returns it.
    EXPECT_EQ(LayoutComponent::bindLayoutComponent(child), layout);
    EXPECT_EQ(child->getComponent("__ui_layout"), layout);
    EXPECT_EQ(layout->getOwner(), child);
    EXPECT_EQ(LayoutComponent::bindLayoutComponent(nullptr), nullptr);

    // No owner: nothing happens, the owner reads are zero.
    LayoutComponent* loose = LayoutComponent::create();
    EXPECT_EQ(loose->getName(), "__ui_layout");
    loose->setPosition(Vec2(5, 5));
    loose->setSize(Size(5, 5));
    loose->setSizeWidth(5);
    loose->setAnchorPosition(Vec2(1, 1));
    loose->setPercentWidthEnabled(true);
    // Fractions live in the component, not in the owner, so this one is kept although there is no
    // node to resize.
    loose->setPercentWidth(0.5f);
    loose->refreshLayout();
    EXPECT_EQ(loose->getPosition(), Vec2::ZERO);
    EXPECT_EQ(loose->getSize(), Size::ZERO);
    EXPECT_EQ(loose->getAnchorPosition(), Vec2::ZERO);
    EXPECT_FLOAT_EQ(loose->getSizeWidth(), 0);
    EXPECT_FLOAT_EQ(loose->getPercentWidth(), 0.5f);

    // No parent: the owner is moved and resized directly; refresh does
    // nothing; margins are not recomputed.
    Node* orphan = Node::create();
    LayoutComponent* own = LayoutComponent::bindLayoutComponent(orphan);
    own->setLeftMargin(3);
    own->setPosition(Vec2(12, 13));
    own->setSize(Size(14, 15));
    own->setSizeWidth(16);
    EXPECT_EQ(orphan->getPosition(), Vec2(12, 13));
    EXPECT_EQ(orphan->getContentSize(), Size(16, 15));
    EXPECT_FLOAT_EQ(own->getLeftMargin(), 3);
    // Without a parent there is no length to divide by, so resizing records no fraction.
    EXPECT_FLOAT_EQ(own->getPercentWidth(), 0);
    // An edge needs the parent's length as well, so the refresh leaves the orphan alone.
    own->setHorizontalEdge(HEdge::RIGHT);
    own->refreshLayout();
    EXPECT_EQ(orphan->getPosition(), Vec2(12, 13));
}

} // namespace layoutcomponenttest
