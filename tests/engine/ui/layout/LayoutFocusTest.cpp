// The layout's focus search, driven by d-pad keys released through the
// director's dispatcher, over small widget trees.

#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventListenerFocus.h"
#include "engine/ui/layout/Boxes.h"

#include "support/WidgetScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace veved2d {
namespace ui {
namespace layout_focus_test {

// The values are cast straight to EventKeyboard::KeyCode in key(), so they must agree with that
// enum.
enum Key { L = 159, R = 160, U = 161, D = 162 };

using Named = std::map<std::string, Widget*>;

// Builds a tree into the scene and names its widgets.
struct Tree {
    Scene* scene;
    // Names must be unique within one tree, as a repeated name replaces the earlier entry. Lookups
    // use operator[], so a misspelt name yields a null pointer, not an error. The pointers own
    // nothing and dangle once a widget is destroyed.
    Named named;

    // The position is relative to the parent layout and marks the lower left corner: a leaf at (0,
    // 100) has its centre at (5, 105). The cases choose positions so that nearest and farthest are
    // unambiguous.
    Widget* leaf(Layout* parent, const std::string& name, const Vec2& at, bool focusable = true)
    {
        Widget* widget = Widget::create();
        widget->setContentSize(Size(10, 10));
        widget->setPosition(at);
        widget->setFocusEnabled(focusable);
        parent->addChild(widget);
        named[name] = widget;
        return widget;
    }
    // Works for Layout itself and for the box classes, and returns the concrete type so that a
    // call can be nested as the parent of the next one. Nested calls run inside out, so the outer
    // layout is created first.
    template <class Box>
    Box* box(Node* parent, const std::string& name, bool loop = false)
    {
        Box* layout = Box::create();
        layout->setLoopFocus(loop);
        parent->addChild(layout);
        named[name] = layout;
        return layout;
    }
    // Three leaves w0, w1, w2 in a row (or column) of one layout.
    Layout* three(Layout* layout, bool middleFocusable = true)
    {
        leaf(layout, "w0", Vec2(0, 100));
        leaf(layout, "w1", Vec2(20, 100), middleFocusable);
        leaf(layout, "w2", Vec2(40, 100));
        return layout;
    }
};

// One tree and the keys pressed in it. The start and expected widgets are given by their names in
// Tree::named, since the widgets don't exist until build runs.
struct FocusCase {
    const char* name;
    std::function<void(Tree&)> build;
    const char* start;
    std::vector<Key> keys;
    const char* expected;
    // How many focus changes the listener must see over the whole key sequence. It tells a focus
    // that never moved (0) from one that moved and came back.
    size_t events;
};

class LayoutFocus : public ::testing::Test {
protected:
    // The d-pad switch is static on Widget and would outlive the test, so it is cleared here even
    // when an assertion ends a test early.
    void TearDown() override { Widget::enableDpadNavigation(false); }

    // Sends a release, which is what the false stands for. The event is a local object, so it has
    // to be handled before dispatchEvent returns; the tests rely on that too and read the focus
    // right after the call.
    void key(Key code)
    {
        EventKeyboard event(static_cast<EventKeyboard::KeyCode>(code), false);
        run.director->getEventDispatcher()->dispatchEvent(&event);
    }

    testsupport::WidgetScene run;
};

TEST_F(LayoutFocus, DpadKeysMoveTheFocusThroughTheTree)
{
    const FocusCase cases[] = {
        {"next in a row", [](Tree& t) { t.three(t.box<HBox>(t.scene, "row")); }, "w0", {R}, "w1", 1},
        {"previous in a row", [](Tree& t) { t.three(t.box<HBox>(t.scene, "row")); }, "w1", {L}, "w0", 1},
        {"across a row at its edge", [](Tree& t) { t.three(t.box<HBox>(t.scene, "row")); }, "w1", {U, D}, "w1",
         0},
        {"next and previous in a column", [](Tree& t) { t.three(t.box<VBox>(t.scene, "col")); }, "w0", {D, D, U},
         "w1", 3},
        {"the end without loop focus", [](Tree& t) { t.three(t.box<HBox>(t.scene, "row")); }, "w2", {R}, "w2", 0},
        {"the start without loop focus", [](Tree& t) { t.three(t.box<HBox>(t.scene, "row")); }, "w0", {L}, "w0",
         0},
        {"the end with loop focus", [](Tree& t) { t.three(t.box<HBox>(t.scene, "row", true)); }, "w2", {R}, "w0",
         1},
        {"the start with loop focus", [](Tree& t) { t.three(t.box<VBox>(t.scene, "col", true)); }, "w0", {U}, "w2",
         1},
        {"a focus-disabled child is skipped",
         [](Tree& t) { t.three(t.box<HBox>(t.scene, "row"), false); }, "w0", {R}, "w2", 1},
        {"an absolute layout keeps the focus",
         [](Tree& t) { t.three(t.box<Layout>(t.scene, "abs")); }, "w0", {R, D}, "w0", 0},
        {"a relative layout keeps the focus",
         [](Tree& t) { t.three(t.box<RelativeBox>(t.scene, "rel")); }, "w1", {L, R}, "w1", 0},
        {"leaving a nested row",
         [](Tree& t) {
             // The last child x1 has no successor inside inner, and inner does not loop, so the
             // search climbs to outer and goes on with the sibling after inner.
             HBox* outer = t.box<HBox>(t.scene, "outer");
             HBox* inner = t.box<HBox>(outer, "inner");
             t.leaf(inner, "x0", Vec2(0, 100));
             t.leaf(inner, "x1", Vec2(20, 100));
             t.leaf(outer, "y", Vec2(60, 100));
         },
         "x1", {R}, "y", 1},
        {"entering a nested row from the left lands on the nearest child",
         [](Tree& t) {
             HBox* outer = t.box<HBox>(t.scene, "outer");
             t.leaf(outer, "a", Vec2(0, 100));
             HBox* inner = t.box<HBox>(outer, "inner");
             // Moves the nested leaves to x 20 and 40 in the outer row. Seen from a at 0, x0 is
             // the nearest.
             inner->setPosition(Vec2(20, 0));
             t.leaf(inner, "x0", Vec2(0, 100));
             t.leaf(inner, "x1", Vec2(20, 100));
         },
         "a", {R}, "x0", 1},
        {"entering a nested row from the right lands on the nearest child",
         [](Tree& t) {
             HBox* outer = t.box<HBox>(t.scene, "outer");
             // inner stays at 0 here, so its leaves are at x 0 and 20. From c at 60, x1 is 40 away
             // and x0 is 60 away: entering backwards lands on the last child without any rule
             // about order.
             t.box<HBox>(outer, "inner");
             t.leaf(static_cast<Layout*>(t.named["inner"]), "x0", Vec2(0, 100));
             t.leaf(static_cast<Layout*>(t.named["inner"]), "x1", Vec2(20, 100));
             t.leaf(outer, "c", Vec2(60, 100));
         },
         "c", {L}, "x1", 1},
        {"looping through an ancestor enters at the farthest child",
         [](Tree& t) {
             // inner is the sole child of outer, so the loop comes back to the layout it just
             // left. Choosing the nearest child would pick x1 itself, at distance 0; the farthest
             // one, x0, is the start of the row.
             HBox* outer = t.box<HBox>(t.scene, "outer", true);
             HBox* inner = t.box<HBox>(outer, "inner");
             t.leaf(inner, "x0", Vec2(0, 100));
             t.leaf(inner, "x1", Vec2(20, 100));
         },
         "x1", {R}, "x0", 1},
        {"without an ancestor's loop the nested end keeps the focus",
         [](Tree& t) {
             // The same tree as in the previous case but for the loop flag, so the different
             // outcome comes from that flag alone.
             HBox* outer = t.box<HBox>(t.scene, "outer");
             HBox* inner = t.box<HBox>(outer, "inner");
             t.leaf(inner, "x0", Vec2(0, 100));
             t.leaf(inner, "x1", Vec2(20, 100));
         },
         "x1", {R}, "x1", 0},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scene, and the frame after the swap comes before the tree is
        // built in it.
        Scene* scene = Scene::create();
        run.director->replaceScene(scene);
        run.frame();
        Tree tree{scene, {}};
        c.build(tree);
        // The listener writes here through a reference, so it must be removed before this vector
        // goes out of scope at the end of the pass.
        std::vector<std::pair<Widget*, Widget*>> events;
        auto* listener = EventListenerFocus::create();
        listener->onFocusChanged = [&events](Widget* losing, Widget* getting) { events.push_back({losing, getting}); };
        run.director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

        // Focusing the start widget raises no focus event: the listener is already in place, yet
        // cases with an expected count of 0 hold.
        tree.named[c.start]->setFocused(true);
        Widget::enableDpadNavigation(true);
        for (Key k : c.keys)
            key(k);
        EXPECT_EQ(Widget::getCurrentFocusedWidget(), tree.named[c.expected]);
        EXPECT_EQ(events.size(), c.events);
        for (const auto& e : events)
            EXPECT_TRUE(e.second->isFocusEnabled()) << "no event for a skipped widget";

        Widget::enableDpadNavigation(false);
        // The listener has a fixed priority and is not bound to a node, so replacing the scene
        // would not take it away.
        run.director->getEventDispatcher()->removeEventListener(listener);
        // The focused widget is static state as well. It is cleared while its widget still exists,
        // so the next case starts without one.
        Widget::getCurrentFocusedWidget()->setFocused(false);
    }
}

// The nested layouts' distances are truncated to whole points, so a tie
// keeps the first layout; the direct children's are not.
TEST_F(LayoutFocus, NestedDistancesAreTruncatedBeforeTheyAreCompared)
{
    struct Case {
        // Used as the x position of p1. The start widget a is at x 0 with the same size and
        // height, so this offset is also the distance between their centres.
        float firstDistance;
        const char* expected;
    };
    // a's centre is (5, 105); p2 is 50.13 away.
    const Case cases[] = {{50.9f, "p1"}, {51.1f, "p2"}};
    // 50.9 and 50.13 both become 50, and the tie keeps l1, the first layout, although p2 is really
    // nearer. With 51.1 the comparison is 51 against 50, and p2 wins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstDistance);
        Scene* scene = Scene::create();
        run.director->replaceScene(scene);
        run.frame();
        Tree t{scene, {}};
        HBox* row = t.box<HBox>(scene, "row");
        t.leaf(row, "a", Vec2(0, 100));
        VBox* column = t.box<VBox>(row, "column");
        // Each leaf sits in a layout of its own, so column compares two nested layouts. As direct
        // children of column the leaves would be compared by their untruncated distances. The
        // order of these two lines decides the tie.
        t.leaf(t.box<HBox>(column, "l1"), "p1", Vec2(c.firstDistance, 100));
        t.leaf(t.box<HBox>(column, "l2"), "p2", Vec2(30, 140.16f));

        t.named["a"]->setFocused(true);
        Widget::enableDpadNavigation(true);
        key(R);
        EXPECT_EQ(Widget::getCurrentFocusedWidget(), t.named[c.expected]);
        Widget::enableDpadNavigation(false);
        Widget::getCurrentFocusedWidget()->setFocused(false);
    }
}

// A row holding a button and a panel whose only child is an empty panel
// (or another shape without a focusable widget past the button): nothing
// takes the focus, the search ends, and the focus stays on the button.
TEST_F(LayoutFocus, LayoutsWithoutAFocusableWidgetAreNeverEntered)
{
    struct Shape {
        const char* name;
        // Returns the outermost layout, on which the direct call below starts the search.
        std::function<Layout*(Tree&)> build;
        Key key;
    };
    const Shape shapes[] = {
        {"nested empty panels",
         [](Tree& t) {
             HBox* row = t.box<HBox>(t.scene, "row");
             t.leaf(row, "button", Vec2(0, 100));
             // The inner call creates panel in row, and the outer one then puts empty into panel.
             t.box<Layout>(t.box<Layout>(row, "panel"), "empty");
             return row;
         },
         R},
        {"three levels of empty panels",
         [](Tree& t) {
             HBox* row = t.box<HBox>(t.scene, "row");
             t.leaf(row, "button", Vec2(0, 100));
             t.box<HBox>(t.box<Layout>(t.box<Layout>(row, "panel"), "inner"), "empty");
             return row;
         },
         R},
        {"pass-focus off",
         [](Tree& t) {
             HBox* row = t.box<HBox>(t.scene, "row");
             t.leaf(row, "button", Vec2(0, 100));
             Layout* panel = t.box<Layout>(row, "panel");
             // With this off the search may not go down into the panel, and the panel itself must
             // not take the focus either.
             panel->setPassFocusToChild(false);
             t.box<Layout>(panel, "empty");
             return row;
         },
         R},
        {"loop focus",
         [](Tree& t) {
             // The loop can lead back to the button alone, which must not count as a move: no
             // event is expected.
             HBox* row = t.box<HBox>(t.scene, "row", true);
             t.leaf(row, "button", Vec2(0, 100));
             t.box<Layout>(t.box<Layout>(row, "panel", true), "empty");
             return row;
         },
         R},
        {"vertical",
         [](Tree& t) {
             VBox* column = t.box<VBox>(t.scene, "column");
             t.leaf(column, "button", Vec2(0, 100));
             t.box<Layout>(t.box<Layout>(column, "panel"), "empty");
             return column;
         },
         D},
        {"a panel whose only widget cannot take the focus",
         [](Tree& t) {
             HBox* row = t.box<HBox>(t.scene, "row");
             t.leaf(row, "button", Vec2(0, 100));
             // The panel does have a child, but one that is not focusable, so having children is
             // not enough for a layout to be entered.
             t.leaf(t.box<HBox>(row, "panel"), "off", Vec2(20, 100), false);
             return row;
         },
         R},
    };
    for (const Shape& shape : shapes) {
        // Each shape runs twice, once by calling the search on the root and once through a key, as
        // the two start at different points.
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(std::string(shape.name) + (byKey ? ", by key" : ", by call"));
            Scene* scene = Scene::create();
            run.director->replaceScene(scene);
            run.frame();
            Tree tree{scene, {}};
            Layout* root = shape.build(tree);
            Widget* button = tree.named["button"];
            size_t events = 0;
            auto* listener = EventListenerFocus::create();
            listener->onFocusChanged = [&events](Widget*, Widget*) { ++events; };
            run.director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
            button->setFocused(true);
            if (byKey) {
                Widget::enableDpadNavigation(true);
                // The second press checks that the first, fruitless search left nothing behind
                // that would change the result.
                key(shape.key);
                key(shape.key);
            } else {
                // The shapes use no keys but R and D, so two directions are enough.
                const auto direction =
                    shape.key == R ? Widget::FocusDirection::RIGHT : Widget::FocusDirection::DOWN;
                // Getting the start widget back is how the search reports that nothing else can
                // take the focus; it does not return null.
                EXPECT_EQ(root->findNextFocusedWidget(direction, button), button);
            }
            EXPECT_EQ(Widget::getCurrentFocusedWidget(), button);
            EXPECT_EQ(events, 0u);
            Widget::enableDpadNavigation(false);
            run.director->getEventDispatcher()->removeEventListener(listener);
            button->setFocused(false);
        }
    }
}

// Focus handlers that destroy the widget the move focused, or switch the
// d-pad off, in the middle of a key's move.
TEST_F(LayoutFocus, FocusHandlersMayDestroyTheFocusedWidgetOrStopTheDpad)
{
    Tree t{run.scene, {}};
    HBox* row = t.box<HBox>(run.scene, "row");
    t.three(row);
    // A nested panel, so the search goes on through a layout after the event.
    HBox* inner = t.box<HBox>(row, "inner");
    t.leaf(inner, "x0", Vec2(60, 100));
    t.leaf(inner, "x1", Vec2(80, 100));
    std::function<void(Widget*)> onGetting;
    auto* listener = EventListenerFocus::create();
    // std::exchange empties onGetting before the handler is called, so a handler serves one event
    // and later moves pass through untouched. The handler may therefore change the focus state
    // without being entered again.
    listener->onFocusChanged = [&onGetting](Widget*, Widget* getting) {
        if (onGetting)
            std::exchange(onGetting, nullptr)(getting);
    };
    run.director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    // From here on removeFromParent destroys the widget at once, which the handlers below depend
    // on.
    run.frame(); // the tree holds the only references

    t.named["w0"]->setFocused(true);
    Widget::enableDpadNavigation(true);
    // Closing what just took the focus: the controller forgets it.
    onGetting = [](Widget* getting) { getting->removeFromParent(); };
    // The focus moves from w0 to w1, and the handler destroys w1 while the key is still being
    // handled. The entry for w1 in the map dangles from here on and is not used again.
    key(R);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    // Left are w0, w2 and inner.
    EXPECT_EQ(row->getChildrenCount(), 3);
    // Keys do nothing until a widget takes the focus, then move from it.
    key(R);
    key(L);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    t.named["w2"]->setFocused(true);
    key(R);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), t.named["x0"]);

    // The same for a widget entered through a nested panel: the search
    // goes back through the panel after the event.
    t.named["w2"]->requestFocus();
    onGetting = [](Widget* getting) { getting->removeFromParent(); };
    key(R);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    // An assertion, not an expectation, because the next line reads the first element. Just x0 is
    // gone; the panel and x1 survive.
    ASSERT_EQ(inner->getChildrenCount(), 1);
    EXPECT_EQ(inner->getChildren().at(0), t.named["x1"]);

    // Switching the d-pad off inside the move ends it after the move.
    t.named["w0"]->setFocused(true);
    onGetting = [](Widget*) { Widget::enableDpadNavigation(false); };
    // With w1 gone, the neighbour of w0 is w2. The move that was under way is completed although
    // its handler switched the d-pad off; the next key is ignored.
    key(R);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), t.named["w2"]);
    key(R);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), t.named["w2"]) << "a key moved the focus after the switch-off";
    // Off, then on again inside one move: the d-pad stays on.
    Widget::enableDpadNavigation(true);
    // Switching off must not be a delayed step that still takes effect after the d-pad is on
    // again. The move to w0 is completed, and the next key has to work as usual.
    onGetting = [](Widget*) {
        Widget::enableDpadNavigation(false);
        Widget::enableDpadNavigation(true);
    };
    key(L);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), t.named["w0"]);
    key(R);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), t.named["w2"]);
    // The listener holds a reference to the local onGetting, so it is removed before that goes out
    // of scope.
    run.director->getEventDispatcher()->removeEventListener(listener);
}

} // namespace layout_focus_test
} // namespace ui
} // namespace veved2d
