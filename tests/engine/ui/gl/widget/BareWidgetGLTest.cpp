// Widgets made by their bare constructor and never initialised, as a
// script's `new` makes them: entering the scene and drawing do nothing
// until init; text and text field have their renderer from the start, and
// the calls of the other widgets that need renderers do nothing.

#include "engine/ui/controls/Button.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/editbox/EditBox.h"
#include "engine/ui/controls/ImageView.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/controls/RadioButton.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/controls/Slider.h"
#include "engine/ui/controls/TabControl.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/text/TextField.h"

#include "engine/ui/gl/WidgetGLSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace barewidgettest {

using namespace veved2d;
using namespace veved2d::ui;

// Reaches the protected constructor, as the binding's `new` does.
template <class W>
struct Bare : W {
    // The derived struct may call W's protected constructor and adds nothing of its own, so the
    // object behaves as a plain W on which no init has run. It comes back autoreleased: the caller
    // owns no reference, and a widget that must outlast the current pool has to be retained or
    // added to a parent first.
    static W* make()
    {
        W* widget = new Bare<W>();
        widget->autorelease();
        return widget;
    }
};

class BareWidgetGL : public widgetgl::WidgetGLFixture {};

TEST_F(BareWidgetGL, EntersAndDrawsNothing)
{
    struct Case {
        const char* name;
        std::function<Widget*()> make;
    };
    // The two text kinds sit in the same table as the kinds without a renderer, so one loop covers
    // both situations, and the plain Widget row covers the base class alone.
    const Case cases[] = {
        {"Button", Bare<Button>::make},       {"CheckBox", Bare<CheckBox>::make},
        {"RadioButton", Bare<RadioButton>::make}, {"EditBox", Bare<EditBox>::make},
        {"ImageView", Bare<ImageView>::make}, {"LoadingBar", Bare<LoadingBar>::make},
        {"Slider", Bare<Slider>::make},       {"Text", Bare<Text>::make},
        {"TextField", Bare<TextField>::make}, {"ScrollView", Bare<ScrollView>::make},
        {"ListView", Bare<ListView>::make},   {"PageView", Bare<PageView>::make},
        {"Widget", Bare<Widget>::make},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Widget* widget = c.make();
        scene->addChild(widget);
        // The second frame visits the widget with nothing changed since the first, so a failure
        // that depends on state left behind by an earlier draw shows up as well.
        frame();
        frame();
        // Proves that the widget really entered the scene; if the add had been dropped, the two
        // frames would have drawn nothing and the case would pass without testing anything.
        EXPECT_TRUE(widget->isRunning());
        // The scene's reference goes here, so the pointer is not used again. The frame that
        // follows runs with the widget gone, before the next kind is added.
        widget->removeFromParent();
        frame();
    }
}

// With no inner container to hold them, children must land in the view's own list, and the lookups
// by tag and by name, the count and both ways of removal must all work on that same list.
TEST_F(BareWidgetGL, ScrollViewWithoutInnerContainerKeepsItsOwnChildren)
{
    ScrollView* view = Bare<ScrollView>::make();
    // The rest of the test has a meaning only without an inner container, hence an assertion that
    // stops here.
    ASSERT_EQ(view->getInnerContainer(), nullptr);
    Node* child = Node::create();
    child->setTag(7);
    child->setName("c");
    view->addChild(child);
    EXPECT_EQ(view->getChildrenCount(), 1);
    EXPECT_EQ(view->getChildByTag(7), child);
    EXPECT_EQ(view->getChildByName("c"), child);
    scene->addChild(view);
    frame();
    view->removeChild(child);
    EXPECT_EQ(view->getChildrenCount(), 0);
    // Uses the overload with a z order and a name, then clears everything at once. The result is
    // read from the child list itself, not from the count used above.
    view->addChild(Node::create(), 0, "d");
    view->removeAllChildren();
    EXPECT_TRUE(view->getChildren().empty());
}

// Calls that reach the renderers, on widgets made without init.
TEST_F(BareWidgetGL, RendererCallsBeforeInit)
{
    // A real image on disk, so that a load call that gets as far as reading its file finds a valid
    // one, and a missing file cannot be the reason why nothing happens.
    const std::string image = png("img.png", 8, 8, Color4B(0, 255, 0, 255));
    // Each run function makes its widget, puts it through the calls of its kind and returns it for
    // the shared steps below. The lambdas that capture do so by reference, so they must run while
    // the image path above is alive.
    struct Case {
        const char* name;
        std::function<Widget*()> run;
    };
    const Case cases[] = {
        {"Button", [&] {
             Button* b = Bare<Button>::make();
             b->loadTextures(image, image, image);
             b->setScale9Enabled(true);
             b->resetNormalRender();
             b->resetPressedRender();
             b->resetDisabledRender();
             b->setTitleText("t");
             return b;
         }},
        {"ImageView", [&] {
             ImageView* v = Bare<ImageView>::make();
             v->loadTexture(image);
             v->setScale9Enabled(true);
             v->setTextureRect(Rect(0, 0, 4, 4));
             // Hands the widget its own blend function back, which exercises getter and setter
             // without assuming a particular value.
             v->setBlendFunc(v->getBlendFunc());
             return v;
         }},
        {"LoadingBar", [&] {
             LoadingBar* l = Bare<LoadingBar>::make();
             l->loadTexture(image);
             l->setDirection(LoadingBar::Direction::RIGHT);
             l->setScale9Enabled(true);
             l->setPercent(50);
             return l;
         }},
        {"Slider", [&] {
             Slider* s = Bare<Slider>::make();
             s->loadBarTexture(image);
             s->loadProgressBarTexture(image);
             s->loadSlidBallTextures(image, image, image);
             s->setCapInsets(Rect(1, 1, 2, 2));
             s->setScale9Enabled(true);
             s->setPercent(30);
             s->updateVisualSlider();
             return s;
         }},
        {"ScrollView", [] {
             ScrollView* v = Bare<ScrollView>::make();
             v->setInnerContainerSize(Size(300, 300));
             v->setInnerContainerPosition(Vec2(1, 1));
             v->jumpToBottom();
             v->scrollToTop(1, true);
             // The result is dropped on purpose: what matters is that a percentage can be asked
             // for without an inner container to measure.
             v->getScrolledPercentVertical();
             v->setDirection(ScrollView::Direction::HORIZONTAL);
             v->setScrollBarEnabled(true);
             v->setLayoutType(Layout::Type::VERTICAL);
             return v;
         }},
        {"ListView", [] {
             ListView* l = Bare<ListView>::make();
             // Goes first so that the direction change, the layout and the two lookups below run
             // after an insertion was tried, not just on a list that was never given an item.
             l->insertCustomItem(Widget::create(), 0);
             l->setDirection(ScrollView::Direction::HORIZONTAL);
             l->doLayout();
             l->getCenterItemInCurrentView();
             l->getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
             return l;
         }},
        {"PageView", [] {
             PageView* p = Bare<PageView>::make();
             // Asks for page 0 although no page was ever added, then reads the index back in the
             // same state.
             p->scrollToPage(0);
             p->getCurrentPageIndex();
             return p;
         }},
    };
    // No values are compared here. A case passes when its calls, the shared state changes and one
    // drawn frame all return without a crash.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Widget* widget = c.run();
        // Takes the widget through highlighted, disabled and enabled again, the changes on which a
        // fully built widget would swap what it shows.
        widget->setHighlighted(true);
        widget->setEnabled(false);
        widget->setEnabled(true);
        widget->getVirtualRendererSize();
        scene->addChild(widget);
        frame();
        widget->removeFromParent();
    }
}

// Text and text field have their renderer from the constructor; the edit
// box's background calls do nothing without init.
TEST_F(BareWidgetGL, TextWidgetsAndEditBoxTakeCallsBeforeInit)
{
    // The three widgets below are autoreleased and held by nobody until the loop at the end adds
    // them to the scene, so no frame may run in between.
    Text* text = Bare<Text>::make();
    text->setString("abc");
    text->setFontSize(20);
    text->enableShadow();
    text->enableOutline(Color4B(1, 2, 3, 4), 2);
    text->disableEffect();
    EXPECT_EQ(text->getString(), "abc");
    EXPECT_EQ(text->getStringLength(), 3);
    EXPECT_FLOAT_EQ(text->getFontSize(), 20.0f);
    // Index 0 is within the three-character string set above; the returned letter is not examined.
    text->getLetter(0);

    TextField* field = Bare<TextField>::make();
    field->setPlaceHolder("name");
    field->setString("xy");
    field->setMaxLengthEnabled(true);
    // The limit of 4 is above the two characters already set, so the text is expected back
    // unshortened.
    field->setMaxLength(4);
    field->setAttachWithIME(true);
    EXPECT_EQ(field->getString(), "xy");
    EXPECT_EQ(field->getPlaceHolder(), "name");
    EXPECT_TRUE(field->isMaxLengthEnabled());
    EXPECT_FALSE(field->isPasswordEnabled());

    EditBox* box = Bare<EditBox>::make();
    const std::string image = png("bg.png", 8, 8, Color4B(255, 0, 0, 255));
    box->loadTextures(image, image, image);
    // The cast selects the overload that takes a sprite frame and passes it a null one, right
    // after images were given by path.
    box->loadTextureNormal(static_cast<SpriteFrame*>(nullptr));
    box->setCapInsets(Rect(1, 1, 2, 2));
    box->setEnabled(false);
    box->setHighlighted(true);

    // The casts give the braced list a single element type; three different pointer types could
    // not be deduced together.
    for (Widget* widget : {static_cast<Widget*>(text), static_cast<Widget*>(field), static_cast<Widget*>(box)})
        scene->addChild(widget);
    frame();
    frame();
}

} // namespace barewidgettest
