// The target of a widget's selector listener is not kept by the widget: a
// target destroyed before the widget's next event is skipped.

#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/controls/Slider.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/text/TextField.h"
#include "engine/ui/widget/Widget.h"

#include "engine/ui/gl/WidgetGLSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace veved2d {
namespace ui {
namespace listener_target_test {

// Counts its calls in the count it points at, read through this: a call on
// a destroyed target reads freed memory.
class Target : public Ref {
public:
    // Its plain int parameter lets one handler serve the six selector types that pass their event
    // as an int; the sender and the event value are ignored.
    void onEvent(Ref*, int) { ++*calls; }
    void onCheckBox(Ref*, CheckBox::EventType) { ++*calls; }
    // Must be set before the first event is sent. It points at a counter owned by the test, which
    // outlives the target and can still be read after the target is gone.
    int* calls = nullptr;
};

// The widgets' protected event senders, reached through their own classes.
struct TouchSender : Widget {
    // Naming the member through the derived struct satisfies the rule for protected access, yet
    // the pointer has the type of the class that declares the member. It can therefore be called
    // on a plain Widget, without pretending that the object is a TouchSender. The senders below
    // use the same device.
    static void send(Widget* w) { (w->*(&TouchSender::notifyTouchBegan))(); }
};
struct CheckBoxSender : CheckBox {
    static void send(CheckBox* w) { (w->*(&CheckBoxSender::dispatchSelectChangedEvent))(true); }
};
struct SliderSender : Slider {
    static void send(Slider* w) { (w->*(&SliderSender::dispatchSliderEvent))(EventType::ON_PERCENT_CHANGED); }
};
struct ListSender : ListView {
    static void send(ListView* w) { (w->*(&ListSender::sendItemEvent))(EventType::ON_SELECTED_ITEM_END); }
};
struct ScrollSender : ScrollView {
    static void send(ScrollView* w) { (w->*(&ScrollSender::dispatchEvent))(0, EventType::SCROLL_TO_TOP); }
};
struct PageSender : PageView {
    static void send(PageView* w) { (w->*(&PageSender::pageTurningEvent))(); }
};
struct TextFieldSender : TextField {
    static void send(TextField* w) { (w->*(&TextFieldSender::sendEvent))(EventType::INSERT_TEXT); }
};

// One widget kind, as three steps that the test runs in the order make, listen, send. All of them
// deal in Widget pointers so that a single test body fits each kind.
struct Case {
    const char* name;
    std::function<Widget*()> make;
    std::function<void(Widget*, Target*)> listen;
    std::function<void(Widget*)> send;
};

// An unchecked downcast, valid because each row below uses the same W that its own make function
// created.
template <class W>
W* as(Widget* w)
{
    return static_cast<W*>(w);
}

const std::vector<Case>& cases()
{
    // Built on the first call, whether that comes from the registration of the tests or from a
    // test body, and kept until the program ends, so references into it stay valid.
    static const std::vector<Case> all = {
        {"touch", [] { return Widget::create(); },
            [](Widget* w, Target* t) {
                // Converts a pointer to a member of Target into the listener's selector type. This
                // is sound only because the object passed along with it is a Target.
                w->addTouchEventListener(t, static_cast<Widget::SEL_TouchEvent>(&Target::onEvent));
            },
            [](Widget* w) { TouchSender::send(w); }},
        {"check box", [] { return CheckBox::create(); },
            [](Widget* w, Target* t) {
                // The check box's selector takes its own event enum, not an int, hence the
                // separate handler.
                as<CheckBox>(w)->addEventListenerCheckBox(
                    t, static_cast<CheckBox::SEL_SelectedStateEvent>(&Target::onCheckBox));
            },
            [](Widget* w) { CheckBoxSender::send(as<CheckBox>(w)); }},
        {"slider", [] { return Slider::create(); },
            [](Widget* w, Target* t) {
                as<Slider>(w)->addSliderEventSelector(
                    t, static_cast<Slider::SEL_SlidPercentChangedEvent>(&Target::onEvent));
            },
            [](Widget* w) { SliderSender::send(as<Slider>(w)); }},
        {"list view", [] { return ListView::create(); },
            [](Widget* w, Target* t) {
                as<ListView>(w)->addListViewEventSelector(
                    t, static_cast<ListView::SEL_ListViewEvent>(&Target::onEvent));
            },
            [](Widget* w) { ListSender::send(as<ListView>(w)); }},
        {"scroll view", [] { return ScrollView::create(); },
            [](Widget* w, Target* t) {
                as<ScrollView>(w)->addScrollViewEventSelector(
                    t, static_cast<ScrollView::SEL_ScrollViewEvent>(&Target::onEvent));
            },
            [](Widget* w) { ScrollSender::send(as<ScrollView>(w)); }},
        {"page view", [] { return PageView::create(); },
            [](Widget* w, Target* t) {
                as<PageView>(w)->addPageViewEventSelector(
                    t, static_cast<PageView::SEL_PageViewEvent>(&Target::onEvent));
            },
            [](Widget* w) { PageSender::send(as<PageView>(w)); }},
        {"text field", [] { return TextField::create(); },
            [](Widget* w, Target* t) {
                as<TextField>(w)->addEventListenerTextField(
                    t, static_cast<TextField::SEL_TextFieldEvent>(&Target::onEvent));
            },
            [](Widget* w) { TextFieldSender::send(as<TextField>(w)); }},
    };
    return all;
}

// One widget kind per case, so that each can be run alone.
class ListenerTargetGL : public ::widgetgl::WidgetGLFixture, public ::testing::WithParamInterface<size_t> {};

TEST_P(ListenerTargetGL, ADestroyedTargetIsSkipped)
{
    const Case& c = cases()[GetParam()];
    Widget* widget = c.make();
    ASSERT_NE(widget, nullptr);
    // Keeps the widget alive whatever happens to the autorelease pool; the release at the end of
    // the test pairs with it.
    widget->retain();
    int calls = 0;
    // Starts with one reference, held by the test. The listener must not add a second one.
    auto* target = new Target();
    target->calls = &calls;
    c.listen(widget, target);
    // Shows that the listener is connected: without a first counted call, the unchanged count
    // later on would prove nothing.
    c.send(widget);
    EXPECT_EQ(calls, 1);

    // Drops the last reference and destroys the target at once. Had the widget retained it, the
    // target would live on and the next send would raise the count to 2.
    target->release();
    c.send(widget);
    EXPECT_EQ(calls, 1);

    // A clone made afterwards has no target either.
    Widget* clone = widget->clone();
    // If cloning copied the listener, this send would reach for the target freed above.
    c.send(clone);
    EXPECT_EQ(calls, 1);
    widget->release();
}

// The range excludes its end, so the seven rows give the parameters 0 to 6.
INSTANTIATE_TEST_SUITE_P(Kinds, ListenerTargetGL, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // Test names may hold letters, digits and underscores but no spaces,
                             // so "check box" becomes "check_box".
                             std::string name = cases()[info.param].name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

} // namespace listener_target_test
} // namespace ui
} // namespace veved2d
