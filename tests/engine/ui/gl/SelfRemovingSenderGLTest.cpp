// Widgets whose own callback removes them (or the container that holds
// them) from the scene, as the last owner: each event still finishes, and
// the widget goes only afterwards (the sanitizer build sees any use after
// the free).

#include "engine/base/InitAutoreleased.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/editbox/EditBox.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/controls/RadioButton.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/controls/Slider.h"
#include "engine/ui/controls/TabControl.h"
#include "engine/ui/text/TextField.h"

#include "engine/ui/gl/WidgetGLSupport.h"
#include "support/GLTestFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace selfremovingtest {

using namespace veved2d;
using namespace veved2d::ui;
using Log = std::vector<std::string>;
using TouchType = Widget::TouchEventType;

// Sets its flag when deleted: a child of the node under test, which takes
// it along.
class Sentinel : public Node {
public:
    // The flag is stored before the sentinel is handed out, because the destructor writes through
    // the pointer without a check. The flag must outlive the sentinel.
    static Sentinel* create(bool* gone)
    {
        Sentinel* sentinel = initAutoreleased(new Sentinel());
        sentinel->_gone = gone;
        return sentinel;
    }
    // A parent holds its children, so this runs when the node under test is deleted, provided
    // nothing else holds the sentinel.
    ~Sentinel() override { *_gone = true; }

private:
    bool* _gone = nullptr;
};

// Declared ahead because Case names the fixture in its functions, while the fixture needs the
// complete Case as its parameter type.
class SelfRemovingSender;

// One row of the table. The test calls `build`, checks `owners`, calls `drive` and then compares
// the log with `expected`.
struct Case {
    const char* name;
    // Builds the widget under the scene, with a callback that calls
    // remove() once; returns the node that remove() takes out.
    std::function<Node*(SelfRemovingSender&)> build;
    // The touches and frames that lead to the callback.
    std::function<void(SelfRemovingSender&)> drive;
    // What the log holds afterwards: "removed" where the callback ran.
    Log expected;
    // The node's references before the drive: its parent's, and a list's
    // for an item.
    unsigned owners = 1;
};

// The members are public, and the using lines below open up the base fixture's helpers, because
// the lambdas of the table are not members and work through a reference to the fixture.
class SelfRemovingSender : public widgetgl::WidgetGLFixture, public ::testing::WithParamInterface<Case> {
public:
    void SetUp() override
    {
        WidgetGLFixture::SetUp();
        // The image sizes set the touch areas: the slider is as large as bar.png, and the check
        // box and radio button as box.png.
        bar = png("bar.png", 200, 8, Color4B(0, 0, 200, 255));
        ball = png("ball.png", 10, 10, Color4B(255, 255, 255, 255));
        box = png("box.png", 40, 40, Color4B(255, 0, 0, 255));
        cross = png("cross.png", 20, 20, Color4B(0, 255, 0, 255));
    }

    // Takes the node under test out, letting its last references go.
    void remove()
    {
        // The entry is written before the node goes, so its place in the log shows when the
        // callback ran relative to the widget's other events. A second call would log again and
        // then fail the assertion.
        log.push_back("removed");
        ASSERT_NE(removed, nullptr);
        // The member is cleared before the node is detached, because callbacks that run meanwhile,
        // or later in the same event, test it to see whether the removal is done. The local copy
        // is not used again after the call, which may delete the node.
        Node* node = removed;
        removed = nullptr;
        if (detach)
            detach(node);
        else
            node->removeFromParent();
    }
    // A touch callback that removes on the given phase.
    Widget::ccWidgetTouchCallback removeOn(TouchType phase)
    {
        // The widget calls this for each phase of a touch; phases other than the chosen one pass
        // without effect. Capturing `this` requires the fixture to outlive the widget.
        return [this, phase](Ref*, TouchType type) {
            if (type == phase)
                remove();
        };
    }
    void note(const std::string& what) { log.push_back(what); }

    template <class W>
    W* place(W* widget, const Vec2& at)
    {
        // The scene becomes the parent and takes the reference that has to be the last one later.
        // Returning the widget in its own type lets a builder create and place it in one
        // expression.
        widget->setPosition(at);
        scene->addChild(widget);
        return widget;
    }

    void cancel(const Vec2& at) { touch(Phase::Cancel, at); }

    using WidgetGLFixture::begin;
    using WidgetGLFixture::end;
    using WidgetGLFixture::frames;
    using WidgetGLFixture::tap;

    std::string bar, ball, box, cross;
    // Set by the test from what `build` returns and cleared by remove(), so null also means that
    // the removal has happened.
    Node* removed = nullptr;
    // How remove() takes the node out, when not from its parent.
    std::function<void(Node*)> detach;
    Log log;
};

// Slider: 200 x 8, bottom left at (40, 100).
Slider* slider(SelfRemovingSender& t)
{
    Slider* s = Slider::create(t.bar, t.ball);
    // With the anchor in the corner the bar covers x 40..240 and y 100..108, so a touch at (140,
    // 104) hits its middle.
    s->setAnchorPoint(Vec2(0, 0));
    // The log gets the number of the event type. In the cases below 0 and 1 come with the start of
    // a touch, 2 after its end and 3 after a cancel.
    s->addEventListener([&t](Ref*, Slider::EventType e) { t.note("slider:" + std::to_string(static_cast<int>(e))); });
    return t.place(s, Vec2(40, 100));
}

// Scroll and list views: 100 x 100, bottom left at (30, 10).
template <class V>
V* scrollable(SelfRemovingSender& t)
{
    V* view = V::create();
    view->setContentSize(Size(100, 100));
    // The content is 200 higher than the view, which gives an automatic scroll a distance to
    // cover.
    view->setInnerContainerSize(Size(100, 300));
    return t.place(view, Vec2(30, 10));
}

// A list of four touchable 100 x 25 items; item 1 is under (80, 73).
ListView* listOfItems(SelfRemovingSender& t)
{
    ListView* list = scrollable<ListView>(t);
    for (int i = 0; i < 4; ++i) {
        Layout* item = Layout::create();
        item->setContentSize(Size(100, 25));
        // The items have to take touches themselves, or the list would get no item event from a
        // tap.
        item->setTouchEnabled(true);
        list->pushBackCustomItem(item);
    }
    // Places the items at once. From the top edge at y 110 downwards item 0 covers 85..110 and
    // item 1 covers 60..85.
    list->doLayout();
    return list;
}

TextField* textField(SelfRemovingSender& t)
{
    TextField* field = TextField::create("name", widgetgl::kSans, 16);
    // Turns off sizing by the text, so that the 100 x 30 set next remains the touch area.
    field->ignoreContentAdaptWithSize(false);
    field->setContentSize(Size(100, 30));
    return t.place(field, Vec2(80, 60));
}

// Image paths are read inside the lambdas, which run after SetUp has filled them; the table itself
// is built earlier. An entry that follows "removed" in an expected log proves that the widget went
// on with its event after it had left the scene.
const Case kCases[] = {
    {"CheckBoxTouchEnded",
     [](SelfRemovingSender& t) -> Node* {
         CheckBox* check = t.place(CheckBox::create(t.box, t.cross), Vec2(80, 60));
         // The removal happens in the touch callback, before the box reports its new state.
         // "selected" has to follow, so the box must survive its own listener.
         check->addTouchEventListener(t.removeOn(TouchType::ENDED));
         check->addEventListener([&t](Ref*, CheckBox::EventType) { t.note("selected"); });
         return check;
     },
     [](SelfRemovingSender& t) { t.tap(Vec2(80, 60)); }, {"removed", "selected"}},
    {"RadioButtonTouchEnded",
     [](SelfRemovingSender& t) -> Node* {
         RadioButton* radio = t.place(RadioButton::create(t.box, t.cross), Vec2(80, 60));
         // The same order as for the check box, on a radio button that belongs to no group.
         radio->addTouchEventListener(t.removeOn(TouchType::ENDED));
         radio->addEventListener([&t](RadioButton*, RadioButton::EventType) { t.note("selected"); });
         return radio;
     },
     [](SelfRemovingSender& t) { t.tap(Vec2(80, 60)); }, {"removed", "selected"}},
    {"TabHeaderTouchEndedRemovesTheControl",
     [](SelfRemovingSender& t) -> Node* {
         // The node under test is the whole control, while the callback sits on one of its
         // headers: the header removes the parent that holds it.
         TabControl* tabs = TabControl::create();
         for (int i = 0; i < 2; ++i)
             tabs->insertTab(i, TabHeader::create(), Layout::create());
         tabs->setAnchorPoint(Vec2(0, 0));
         // Header 1 spans (150..200, 230..250).
         tabs->getTabHeader(1)->addTouchEventListener(t.removeOn(TouchType::ENDED));
         // Set after the tabs are inserted, so only a change caused by the tap could be logged.
         // None is expected once the control is gone.
         tabs->setTabChangedEventListener([&t](int, TabHeader::EventType) { t.note("changed"); });
         return t.place(tabs, Vec2(100, 50));
     },
     [](SelfRemovingSender& t) { t.tap(Vec2(175, 240)); }, {"removed"}},
    {"SliderTouchBegan",
     [](SelfRemovingSender& t) -> Node* {
         Slider* s = slider(t);
         // The slider leaves at the very start of the touch but still reports 0 and 1. The release
         // that ends the tap no longer reaches it, so there is no 2.
         s->addTouchEventListener(t.removeOn(TouchType::BEGAN));
         return s;
     },
     [](SelfRemovingSender& t) { t.tap(Vec2(140, 104)); }, {"removed", "slider:0", "slider:1"}},
    {"SliderPercentChanged",
     [](SelfRemovingSender& t) -> Node* {
         Slider* s = slider(t);
         // This second listener runs after the first has logged event 0. It may be called for
         // later events too, and the check on `removed` keeps it to a single removal.
         s->addEventCodeListener([&t](Ref*, int) {
             if (t.removed)
                 t.remove();
         });
         return s;
     },
     [](SelfRemovingSender& t) { t.tap(Vec2(140, 104)); }, {"slider:0", "removed", "slider:1"}},
    {"SliderTouchEnded",
     [](SelfRemovingSender& t) -> Node* {
         Slider* s = slider(t);
         // The removal falls between the touch callback and the slider's own closing event 2,
         // which must still be sent.
         s->addTouchEventListener(t.removeOn(TouchType::ENDED));
         return s;
     },
     [](SelfRemovingSender& t) { t.tap(Vec2(140, 104)); }, {"slider:0", "slider:1", "removed", "slider:2"}},
    {"SliderTouchCancelled",
     [](SelfRemovingSender& t) -> Node* {
         Slider* s = slider(t);
         s->addTouchEventListener(t.removeOn(TouchType::CANCELED));
         return s;
     },
     [](SelfRemovingSender& t) {
         // The touch is cancelled instead of released, so the slider closes with event 3.
         t.begin(Vec2(140, 104));
         t.cancel(Vec2(140, 104));
     },
     {"slider:0", "slider:1", "removed", "slider:3"}},
    {"ScrollViewTouchBegan",
     [](SelfRemovingSender& t) -> Node* {
         ScrollView* view = scrollable<ScrollView>(t);
         // The view goes while the touch is still down; the release that follows has to cope
         // without it.
         view->addTouchEventListener(t.removeOn(TouchType::BEGAN));
         return view;
     },
     [](SelfRemovingSender& t) { t.tap(Vec2(80, 60)); }, {"removed"}},
    {"ScrollViewTouchEnded",
     [](SelfRemovingSender& t) -> Node* {
         ScrollView* view = scrollable<ScrollView>(t);
         // Here the whole tap has gone through the view before its callback takes it out.
         view->addTouchEventListener(t.removeOn(TouchType::ENDED));
         return view;
     },
     [](SelfRemovingSender& t) { t.tap(Vec2(80, 60)); }, {"removed"}},
    {"ScrollViewAutoScrollEnded",
     [](SelfRemovingSender& t) -> Node* {
         ScrollView* view = scrollable<ScrollView>(t);
         view->addEventListener([&t](Ref*, ScrollView::EventType e) {
             // The event comes from a frame and not from a touch, so the view is removed in the
             // middle of its own update. The check on `removed` allows for the event coming again.
             if (e == ScrollView::EventType::AUTOSCROLL_ENDED && t.removed)
                 t.remove();
         });
         // The scroll is started while building and lasts 0.1 seconds; the frames of the drive
         // carry it to its end.
         view->scrollToBottom(0.1f, false);
         return view;
     },
     [](SelfRemovingSender& t) { t.frames(12); }, {"removed"}},
    {"ListViewItemEventRemovesTheList",
     [](SelfRemovingSender& t) -> Node* {
         ListView* list = listOfItems(t);
         list->addEventListener([&t](Ref*, ListView::EventType e) {
             // The tap lands on item 1 and the list reports it. Removing the list also takes the
             // item whose touch is still being handled.
             if (e == ListView::EventType::ON_SELECTED_ITEM_END)
                 t.remove();
         });
         return list;
     },
     [](SelfRemovingSender& t) { t.tap(Vec2(80, 73)); }, {"removed"}},
    {"ListViewItemEventRemovesTheItem",
     [](SelfRemovingSender& t) -> Node* {
         ListView* list = listOfItems(t);
         list->addEventListener([&t, list](Ref*, ListView::EventType e) {
             if (e == ListView::EventType::ON_SELECTED_ITEM_END) {
                 // The index is read before the removal, since taking the item out may change the
                 // selection.
                 t.note("item " + std::to_string(list->getCurSelectedIndex()));
                 t.remove();
             }
         });
         // The list holds its items apart from the inner container.
         t.detach = [list](Node* item) { list->removeChild(item); };
         // The item is the node under test, so the sentinel hangs on it and the list stays in the
         // scene. It has two owners, its parent and the list's own record of items, and both must
         // let go.
         return list->getItem(1);
     },
     [](SelfRemovingSender& t) { t.tap(Vec2(80, 73)); }, {"item 1", "removed"}, 2},
    {"PageViewTurning",
     [](SelfRemovingSender& t) -> Node* {
         PageView* pages = PageView::create();
         pages->setContentSize(Size(100, 100));
         for (int i = 0; i < 3; ++i)
             pages->addPage(Layout::create());
         // No event type is checked: the first event removes the view, and a second one would fail
         // the assertion in remove().
         pages->addEventListener([&t](Ref*, PageView::EventType) { t.remove(); });
         t.place(pages, Vec2(30, 10));
         // The turn starts only after the listener is set and the view is in the scene, and it
         // finishes during the frames of the drive.
         pages->scrollToPage(1, 0.1f);
         return pages;
     },
     [](SelfRemovingSender& t) { t.frames(12); }, {"removed"}},
    {"TextFieldTouchBegan",
     [](SelfRemovingSender& t) -> Node* {
         TextField* field = textField(t);
         // The field is removed by the touch that would start editing, before the tap is complete.
         field->addTouchEventListener(t.removeOn(TouchType::BEGAN));
         return field;
     },
     [](SelfRemovingSender& t) { t.tap(Vec2(80, 60)); }, {"removed"}},
    {"TextFieldAttachEventInTheFrame",
     [](SelfRemovingSender& t) -> Node* {
         TextField* field = textField(t);
         field->addEventListener([&t](Ref*, TextField::EventType e) {
             // The callback hangs on the attach event and not on the touch, so the drive adds two
             // frames after the tap in which that event can be sent.
             if (e == TextField::EventType::ATTACH_WITH_IME)
                 t.remove();
         });
         return field;
     },
     [](SelfRemovingSender& t) {
         t.tap(Vec2(80, 60));
         t.frames(2);
     },
     {"removed"}},
    {"EditBoxTouchEnded",
     [](SelfRemovingSender& t) -> Node* {
         EditBox* edit = t.place(EditBox::create(Size(100, 30), t.box), Vec2(80, 60));
         // The box is removed by the end of the same tap that would open its editor.
         edit->addTouchEventListener(t.removeOn(TouchType::ENDED));
         return edit;
     },
     [](SelfRemovingSender& t) { t.tap(Vec2(80, 60)); }, {"removed"}},
};

TEST_P(SelfRemovingSender, TheEventFinishesBeforeTheWidgetGoes)
{
    const Case& c = GetParam();
    // Lives in the test body, so it is still there when the sentinel writes to it during the
    // drive.
    bool gone = false;
    removed = c.build(*this);
    ASSERT_NE(removed, nullptr);
    // The sentinel is added before the frame below, so that the pool's reference to it is dropped
    // as well and the node alone keeps it.
    removed->addChild(Sentinel::create(&gone));
    frames(1);
    // The pool has let its references go: the parent is the only owner.
    ASSERT_EQ(removed->getReferenceCount(), c.owners);
    // With the parent as last owner, removal would delete the widget inside its own callback
    // unless the event code holds it until it is done.
    c.drive(*this);
    EXPECT_EQ(log, c.expected);
    // Checked before another frame runs: the widget must be gone when the drive ends, so a
    // reference kept too long fails here.
    EXPECT_TRUE(gone);
    EXPECT_EQ(removed, nullptr);
    // One more frame without the widget brings out anything that still points to it.
    frames(1);
}

// The case's name becomes the end of the test's name, so each has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Widgets, SelfRemovingSender, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace selfremovingtest
