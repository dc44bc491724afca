// The layout container without drawing: its initial values, the layout
// parameters it gives its children, global z orders, how often it runs a
// layout pass, and its factory name.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/ObjectFactory.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/layout/LayoutParameter.h"

#include "support/WidgetScene.h"

#include <gtest/gtest.h>

namespace veved2d {
namespace ui {
namespace layout_test {

// Counts the layout passes that asked for a manager.
class CountingLayout : public Layout {
public:
    // Follows the usual two-step creation: construct, run init(), then hand the reference to the
    // autorelease pool, so the caller owns nothing unless it retains the layout.
    static CountingLayout* create()
    {
        auto* layout = new CountingLayout();
        layout->init();
        layout->autorelease();
        return layout;
    }
    // Counts the request and then passes it on, so the real manager still does its work. The count
    // goes up even when the base class returns null, as it does for an absolute layout.
    LayoutManager* createLayoutManager() override
    {
        ++passes;
        return Layout::createLayoutManager();
    }
    int passes = 0;
};

class LayoutContainer : public ::testing::Test {
protected:
    // Being a member, the scene lasts for the whole test body. The pass counts depend on it, since
    // run.frame() is what drives the layout there.
    testsupport::WidgetScene run;
};

TEST_F(LayoutContainer, InitLeavesALowerLeftAnchoredEmptyAbsoluteLayout)
{
    Layout* layout = Layout::create();
    EXPECT_EQ(layout->getDescription(), "Layout");
    EXPECT_TRUE(layout->getContentSize().equals(Size::ZERO));
    EXPECT_TRUE(layout->getAnchorPoint().equals(Vec2::ZERO));
    EXPECT_FALSE(layout->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(layout->getLayoutType(), Layout::Type::ABSOLUTE);
    EXPECT_FALSE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getClippingType(), Layout::ClippingType::STENCIL);
    EXPECT_EQ(layout->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
    EXPECT_TRUE(layout->getBackGroundColorVector().equals(Vec2(0, -1)));
    EXPECT_EQ(layout->getBackGroundColorOpacity(), 255);
    EXPECT_EQ(layout->getBackGroundImageOpacity(), 255);
    EXPECT_FALSE(layout->isBackGroundImageScale9Enabled());
    EXPECT_TRUE(layout->getBackGroundImageTextureSize().equals(Size::ZERO));
    EXPECT_EQ(layout->getRenderFile(), ResourceRecord(0, ""));
    EXPECT_FALSE(layout->isLoopFocus());
    EXPECT_TRUE(layout->isPassFocusToChild());
    // Unlike other widgets it keeps the size it is given.
    layout->setContentSize(Size(30, 40));
    EXPECT_TRUE(layout->getContentSize().equals(Size(30, 40)));

    Ref* made = ObjectFactory::getInstance()->createObject("Layout");
    ASSERT_NE(dynamic_cast<Layout*>(made), nullptr);
    // A count of one shows that creation through the factory leaves no extra reference behind.
    EXPECT_EQ(made->getReferenceCount(), 1u);
}

// The kind is settled when a child is added and again when the layout type changes. Vertical and
// horizontal layouts share the linear kind, so a change between them calls for no new parameter.
TEST_F(LayoutContainer, ChildrenGetTheParameterKindOfTheLayoutType)
{
    struct Case {
        Layout::Type type;
        LayoutParameter::Type expected;
    };
    for (const Case& c : {Case{Layout::Type::VERTICAL, LayoutParameter::Type::LINEAR},
             Case{Layout::Type::HORIZONTAL, LayoutParameter::Type::LINEAR},
             Case{Layout::Type::RELATIVE, LayoutParameter::Type::RELATIVE}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Layout* layout = Layout::create();
        layout->setLayoutType(c.type);
        Widget* child = Widget::create();
        // This test and the next also go through the different forms of addChild(), with a name, a
        // z order or a tag, as each of them has to supply the same things to the child.
        layout->addChild(child, 0, "named");
        ASSERT_NE(child->getLayoutParameter(), nullptr);
        EXPECT_EQ(child->getLayoutParameter()->getLayoutType(), c.expected);
    }

    // An absolute layout supplies none; a later type change does, keeping a
    // current parameter of the right kind.
    Layout* layout = Layout::create();
    Widget* bare = Widget::create();
    Widget* lined = Widget::create();
    LinearLayoutParameter* own = LinearLayoutParameter::create();
    own->setGravity(LinearLayoutParameter::LinearGravity::BOTTOM);
    lined->setLayoutParameter(own);
    layout->addChild(bare);
    layout->addChild(lined, 3);
    EXPECT_EQ(bare->getLayoutParameter(), nullptr);
    layout->setLayoutType(Layout::Type::HORIZONTAL);
    ASSERT_NE(dynamic_cast<LinearLayoutParameter*>(bare->getLayoutParameter()), nullptr);
    // Compares the pointer, not the gravity: the child's own parameter must stay in place, not be
    // swapped for an equal one.
    EXPECT_EQ(lined->getLayoutParameter(), own);

    // Switching to relative and back keeps each child's earlier linear one.
    layout->setLayoutType(Layout::Type::RELATIVE);
    EXPECT_NE(dynamic_cast<RelativeLayoutParameter*>(lined->getLayoutParameter()), nullptr);
    // A widget stores one parameter for each kind, with one of them current. Asking by kind still
    // finds the linear one while the relative one is in use.
    EXPECT_EQ(lined->getLayoutParameter(LayoutParameter::Type::LINEAR), own);
}

// The order reaches children by two ways: a child takes the layout's value of 4 on being added,
// and a later change to -2 is passed down to those already there. Plain nodes are included, unlike
// in the layout pass.
TEST_F(LayoutContainer, ChildrenTakeTheGlobalZOrder)
{
    Layout* layout = Layout::create();
    layout->setGlobalZOrder(4);
    Node* plain = Node::create();
    Widget* widget = Widget::create();
    layout->addChild(plain);
    layout->addChild(widget, 1, 9);
    EXPECT_FLOAT_EQ(plain->getGlobalZOrder(), 4);
    EXPECT_FLOAT_EQ(widget->getGlobalZOrder(), 4);
    EXPECT_EQ(widget->getTag(), 9);
    layout->setGlobalZOrder(-2);
    EXPECT_FLOAT_EQ(plain->getGlobalZOrder(), -2);
    EXPECT_FLOAT_EQ(widget->getGlobalZOrder(), -2);
}

// Changes mark the layout dirty and the next frame runs one pass for them together. The type, size
// and child set up before the first frame therefore cost one pass, and the second frame, finding
// the layout clean, adds none.
TEST_F(LayoutContainer, OneLayoutPassPerDirtying)
{
    CountingLayout* layout = CountingLayout::create();
    layout->setLayoutType(Layout::Type::VERTICAL);
    layout->setContentSize(Size(100, 100));
    run.scene->addChild(layout);
    Widget* child = Widget::create();
    layout->addChild(child);
    run.frame();
    run.frame();
    EXPECT_EQ(layout->passes, 1);

    struct Step {
        const char* name;
        std::function<void()> dirty;
    };
    Widget* other = Widget::create();
    // Held here because the widget is added in one step and removed in another, with frames in
    // between; without this reference removal could destroy it while the test still uses it.
    other->retain();
    // The order matters: "remove" needs the child that "add" put in, and the size and type steps
    // set values that differ from the current ones.
    const Step steps[] = {
        {"request", [&] { layout->requestDoLayout(); }},
        {"add", [&] { layout->addChild(other); }},
        {"remove", [&] { layout->removeChild(other); }},
        {"resize", [&] { layout->setContentSize(Size(120, 100)); }},
        {"type", [&] { layout->setLayoutType(Layout::Type::HORIZONTAL); }},
        {"remove all", [&] { layout->removeAllChildren(); }},
    };
    int expected = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.dirty();
        run.frame();
        // The second frame shows that the pass cleared the dirty mark; a layout left dirty would
        // count twice for the step.
        run.frame();
        EXPECT_EQ(layout->passes, ++expected);
    }
    other->release();
    // The layout is clean after the last step, yet forcing runs a pass at once, without a frame.
    // The count goes from 7, one for the setup and six for the steps, to 8.
    layout->forceDoLayout();
    EXPECT_EQ(layout->passes, ++expected);
    // Clean: a direct pass does nothing.
    layout->doLayout();
    EXPECT_EQ(layout->passes, expected);
    // An absolute layout has no manager.
    layout->setLayoutType(Layout::Type::ABSOLUTE);
    EXPECT_EQ(layout->createLayoutManager(), nullptr);
}

} // namespace layout_test
} // namespace ui
} // namespace veved2d
