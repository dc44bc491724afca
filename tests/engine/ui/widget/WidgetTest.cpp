/*
 * Runs widgets in a headless scene and checks what they do with touches, sizes, cloning and focus.
 * WidgetTouch sends window points through the run helper and compares one shared log, to which the
 * widget's hooks, its callbacks and the legacy selector all write, so the order of entries is part
 * of the result. A listener behind the scene counts the touches that no widget swallowed.
 * WidgetLayout works on sizes, percentages, scale, layout parameters and clones, and WidgetFocus
 * records both the callbacks and the dispatched focus events. The d-pad switch is static, so the
 * focus fixture turns it off after each test.
 */
#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventListenerFocus.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/widget/Widget.h"

#include "support/WidgetScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace veved2d {
namespace director_detail {
// The shared director, or null: read without making one.
extern Director* s_sharedDirector;
} // namespace director_detail

namespace ui {
namespace widget_test {

using Log = std::vector<std::string>;
using testsupport::WidgetScene;

const char* phaseName(Widget::TouchEventType type)
{
    // The value is used as an index, so the names must stay in the order of the enum, began 0 to
    // canceled 3. These are also the codes that the legacy callback receives.
    static const char* const names[] = {"began", "moved", "ended", "canceled"};
    return names[static_cast<int>(type)];
}

// Logs its hooks and the phases that its children hand up.
class RecordingWidget : public Widget {
public:
    static RecordingWidget* create(Log* log, const std::string& name)
    {
        // init runs on the finished object, so the hooks it calls reach the overrides below. That
        // is why the log of a new widget already holds one "normal".
        auto* widget = new RecordingWidget(log, name);
        widget->init();
        widget->autorelease();
        return widget;
    }
    ~RecordingWidget() override
    {
        // The flag belongs to the test and must live longer than the widget.
        if (destroyed)
            *destroyed = true;
    }

    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override
    {
        // The base call passes the event on to the next widget up. Without it a grandparent would
        // never log its entry.
        add("intercept:" + std::string(phaseName(event)));
        Widget::interceptTouchEvent(event, sender, touch);
    }
    Size getVirtualRendererSize() const override
    {
        // A negative width means that no size was set, and the base class answers. A test sets
        // rendererSize to imitate a renderer of known size.
        return rendererSize.width < 0 ? Widget::getVirtualRendererSize() : rendererSize;
    }
    void fireEventCode(int code)
    {
        // Makes the protected event-code callback callable from a test, and does nothing while
        // none is set, as on a clone.
        if (_ccEventCallback)
            _ccEventCallback(this, code);
    }

    using Widget::fitContentToRenderer;

    Size rendererSize{-1, -1};
    int sizeChanges = 0;
    bool* destroyed = nullptr;

protected:
    RecordingWidget(Log* log, const std::string& name)
        : _log(log)
        , _name(name)
    {
    }
    void handleSizeChanged() override
    {
        // The base handler runs first so that the widget still behaves normally; the counter then
        // tells whether a size change was handled at all.
        Widget::handleSizeChanged();
        ++sizeChanges;
    }
    // The look hooks only log and do not call the base, so the log shows when the widget asks for
    // a look, not how it is drawn.
    void adaptRenderers() override { add("adapt"); }
    void showNormalState() override { add("normal"); }
    void showPressedState() override { add("pressed"); }
    void showDisabledState() override { add("disabled"); }
    // clone calls this for its new object, so a clone is a RecordingWidget too. It writes to the
    // same log under the name with a quote mark added.
    Widget* createCloneInstance() override { return RecordingWidget::create(_log, _name + "'"); }

private:
    void add(const std::string& what)
    {
        // A null log makes a silent widget, which the size tests use.
        if (_log)
            _log->push_back(_name + ":" + what);
    }
    // Borrowed from the fixture, never freed here.
    Log* _log;
    std::string _name;
};

// The target of the legacy selector pair.
class LegacyTarget : public Ref {
public:
    // Writes the bare number, so the expected logs pin the legacy values and not just the phase
    // names.
    void onTouch(Ref*, int code) { log->push_back("legacy:" + std::to_string(code)); }
    Log* log = nullptr;
};

class WidgetTouch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What no widget swallows reaches this listener, below every
        // scene-graph listener.
        auto* behind = EventListenerTouchOneByOne::create();
        behind->onTouchBegan = [this](Touch*, Event*) {
            // Declining the touch means that this listener gets no later phases, so it counts once
            // per touch.
            ++reachedBehind;
            return false;
        };
        run.director->getEventDispatcher()->addEventListenerWithFixedPriority(behind, 1);
        legacy.log = &log;
    }

    // A touch-enabled 100 x 100 widget centred at (100, 100) under parent,
    // logging its callbacks.
    RecordingWidget* touchable(Node* parent, const std::string& name = "w")
    {
        // The widget covers 50 to 150 on both axes of its parent. With the parent at the world's
        // origin, a tap at (100, 100) hits its centre.
        RecordingWidget* widget = RecordingWidget::create(&log, name);
        widget->setContentSize(Size(100, 100));
        widget->setPosition(Vec2(100, 100));
        widget->setTouchEnabled(true);
        listen(widget);
        parent->addChild(widget);
        // Creating and setting up the widget has already called look hooks; they are dropped so
        // that a test sees only what its own steps cause.
        log.clear();
        return widget;
    }
    void listen(Widget* widget)
    {
        // The touch callback, the legacy selector and the click callback are separate slots that
        // all write to one log. Their order within a phase can therefore be compared.
        widget->addTouchEventListener([this](Ref*, Widget::TouchEventType type) {
            log.push_back(std::string("touch:") + phaseName(type));
        });
        widget->addTouchEventListener(&legacy, static_cast<Widget::SEL_TouchEvent>(&LegacyTarget::onTouch));
        widget->addClickEventListener([this](Ref*) { log.push_back("click"); });
    }
    // Leaves out the look and intercept entries for tests that care only about callbacks.
    Log touchLog() const
    {
        Log kept;
        for (const std::string& entry : log) {
            // rfind with position 0 can match only at the start, so this tests for a prefix.
            if (entry.rfind("touch:", 0) == 0 || entry.rfind("legacy:", 0) == 0 || entry == "click")
                kept.push_back(entry);
        }
        return kept;
    }

    testsupport::WidgetScene run;
    LegacyTarget legacy;
    Log log;
    int reachedBehind = 0;
};

// One widget goes through all the sequences in turn, so each of them must leave it ready for the
// next touch.
TEST_F(WidgetTouch, SequencesGiveTheirCallbacksInOrderWithTheLegacyCodes)
{
    struct Case {
        const char* name;
        std::vector<Vec2> moves;
        Vec2 endAt;
        Log expected;
    };
    const Vec2 inside(120, 90);
    const Vec2 outside(300, 300);
    // The last move decides between ended and canceled. With it outside, the touch ends as
    // canceled without a click; with it inside, the touch counts as ended and clicks, even if the
    // finger lifts outside.
    const std::vector<Case> cases = {
        {"tap", {}, inside, {"touch:began", "legacy:0", "touch:ended", "legacy:2", "click"}},
        {"out and ended out", {outside}, outside,
            {"touch:began", "legacy:0", "touch:moved", "legacy:1", "touch:canceled", "legacy:3"}},
        {"out and back in", {outside, inside}, inside,
            {"touch:began", "legacy:0", "touch:moved", "legacy:1", "touch:moved", "legacy:1", "touch:ended",
                "legacy:2", "click"}},
        // The end point itself is not tested: the last move left it highlighted.
        {"ended out after an inside move", {inside}, outside,
            {"touch:began", "legacy:0", "touch:moved", "legacy:1", "touch:ended", "legacy:2", "click"}},
    };
    RecordingWidget* widget = touchable(run.scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        run.begin(Vec2(100, 100));
        // The highlight comes with the first phase and must be gone after the last, whichever way
        // the touch ended.
        EXPECT_TRUE(widget->isHighlighted());
        for (const Vec2& point : c.moves)
            run.move(point);
        run.end(c.endAt);
        EXPECT_EQ(touchLog(), c.expected);
        EXPECT_FALSE(widget->isHighlighted());
        // World points come back through the camera's projection.
        EXPECT_LT(widget->getTouchBeganPosition().distance(Vec2(100, 100)), 1e-3f);
        // The end position is stored even for a touch that ended outside the widget.
        EXPECT_LT(widget->getTouchEndPosition().distance(c.endAt), 1e-3f);
    }
    EXPECT_EQ(reachedBehind, 0) << "a claimed touch is swallowed";

    // Highlight and press look follow the moves.
    log.clear();
    run.begin(inside);
    run.move(outside);
    run.move(inside);
    run.cancel(inside);
    // The look changes before the callbacks of the same phase, so a callback already sees the new
    // state. A cancel restores the normal look although the point is inside.
    const Log looks = {"w:pressed", "touch:began", "legacy:0", "w:normal", "touch:moved", "legacy:1", "w:pressed",
        "touch:moved", "legacy:1", "w:normal", "touch:canceled", "legacy:3"};
    EXPECT_EQ(log, looks);
}

TEST_F(WidgetTouch, TheHitTestLooksThroughTheCameraThatDeliversTheTouch)
{
    // Only a second camera, shifted 200 points right, sees the widget: it
    // shows the widget's world centre (300, 100) at window point (100, 100).
    Camera* shifted = Camera::createOrthographic(WidgetScene::kWidth, WidgetScene::kHeight, -1024, 1024);
    // The camera's flag and the widget's mask must share a bit. With mask 2 the default camera
    // does not see the widget at all.
    shifted->setCameraFlag(2);
    shifted->setPosition3D(Vec3(200, 0, 0));
    run.scene->addChild(shifted);
    RecordingWidget* widget = touchable(run.scene);
    // Replaces the position that touchable gave, so the widget's place in the world and its place
    // in the window differ by the camera's shift of 200.
    widget->setPosition(Vec2(300, 100));
    widget->setCameraMask(2);

    run.begin(Vec2(100, 100));
    run.move(Vec2(140, 100)); // still on it through the camera that hit it
    run.end(Vec2(140, 100));
    EXPECT_EQ(touchLog().back(), "click");
    // The camera is set only while a touch is tested and must be cleared again, or later code
    // would look through the wrong one.
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);

    log.clear();
    // This is the widget's centre in the world, where the default camera would hit it if the mask
    // were ignored.
    run.tap(Vec2(300, 100));
    EXPECT_TRUE(touchLog().empty()) << "the default camera does not deliver to the widget";
}

TEST_F(WidgetTouch, AMissedWidgetClaimsNothingAndTheTouchGoesOn)
{
    touchable(run.scene);
    // The widget ends at x = 150, so 151 misses it by one point.
    run.tap(Vec2(151, 100));
    EXPECT_TRUE(touchLog().empty());
    EXPECT_EQ(reachedBehind, 1);
}

TEST_F(WidgetTouch, NoClaimUnderADisabledOrHiddenAncestorOrOutsideAClippingLayout)
{
    struct Case {
        const char* name;
        // Gets the plain node between the two widgets and the widget under test, so a case can
        // switch off the widget itself or something above it.
        std::function<void(Node* parent, Widget* widget)> spoil;
    };
    const std::vector<Case> cases = {
        {"disabled", [](Node*, Widget* widget) { widget->setEnabled(false); }},
        {"hidden", [](Node*, Widget* widget) { widget->setVisible(false); }},
        {"disabled ancestor widget",
            [](Node* parent, Widget*) { static_cast<Widget*>(parent->getParent())->setEnabled(false); }},
        {"hidden ancestor node", [](Node* parent, Widget*) { parent->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Widget above a plain node above the widget that is tested.
        Widget* grand = Widget::create();
        // With its anchor at the origin and no position, the outer widget leaves its children at
        // their own coordinates, so the centre tap still aims at the inner one.
        grand->setAnchorPoint(Vec2::ZERO);
        grand->setContentSize(Size(400, 300));
        run.scene->addChild(grand);
        Node* plain = Node::create();
        grand->addChild(plain);
        RecordingWidget* widget = touchable(plain);
        c.spoil(plain, widget);
        log.clear();
        reachedBehind = 0;
        run.tap(Vec2(100, 100));
        EXPECT_TRUE(touchLog().empty());
        // Nothing claimed the touch, so it must have travelled on to the listener behind.
        EXPECT_EQ(reachedBehind, 1);
        // Each case gets a tree of its own; the old one must not stay under the next tap.
        grand->removeFromParent();
    }
}

TEST_F(WidgetTouch, APointMustBeInsideEveryClippingAncestor)
{
    // Outer clips (0,0)-(200,200), the inner one (100,100)-(300,300) in the
    // world; a non-clipping layout between them is passed over.
    Layout* outer = Layout::create();
    outer->setAnchorPoint(Vec2::ZERO);
    outer->setContentSize(Size(200, 200));
    // Scissor clipping: a stencil needs a GL context.
    outer->setClippingType(Layout::ClippingType::SCISSOR);
    outer->setClippingEnabled(true);
    run.scene->addChild(outer);
    Layout* loose = Layout::create();
    loose->setAnchorPoint(Vec2::ZERO);
    // This layout covers almost nothing. If it were counted as a clipping ancestor, all the points
    // below would be refused.
    loose->setContentSize(Size(1, 1));
    outer->addChild(loose);
    Layout* inner = Layout::create();
    inner->setAnchorPoint(Vec2::ZERO);
    inner->setPosition(Vec2(100, 100));
    inner->setContentSize(Size(200, 200));
    inner->setClippingType(Layout::ClippingType::SCISSOR);
    inner->setClippingEnabled(true);
    loose->addChild(inner);
    RecordingWidget* widget = touchable(inner);
    widget->setAnchorPoint(Vec2::ZERO);
    // Cancels the inner layout's offset, so the widget spans (0,0) to (400,400) in the world. All
    // the tested points lie on it, and clipping alone decides.
    widget->setPosition(Vec2(-100, -100));
    widget->setContentSize(Size(400, 400));

    struct Case {
        Vec2 point;
        bool claimed;
    };
    // (150,150) is inside both clips, (50,50) only in the outer and (250,250) only in the inner.
    // (50,150) is level with the inner clip but left of its edge at 100.
    for (const Case& c : {Case{Vec2(150, 150), true}, Case{Vec2(50, 50), false}, Case{Vec2(250, 250), false},
             Case{Vec2(50, 150), false}}) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        log.clear();
        reachedBehind = 0;
        run.tap(c.point);
        EXPECT_EQ(!touchLog().empty(), c.claimed);
        EXPECT_EQ(reachedBehind, c.claimed ? 0 : 1);
        // Set for refused touches as well: it tells that a clipping ancestor exists, not that the
        // point was cut off.
        EXPECT_TRUE(widget->isAffectedByClipping());
    }
    outer->setClippingEnabled(false);
    inner->setClippingEnabled(false);
    log.clear();
    // The same point was refused above, so only the clipping had kept it from the widget.
    run.tap(Vec2(250, 250));
    EXPECT_FALSE(touchLog().empty());
    EXPECT_FALSE(widget->isAffectedByClipping());
}

// Each phase climbs from the nearest widget parent upwards before the child's own callbacks run.
TEST_F(WidgetTouch, ParentsInterceptEachPhaseBeforeTheChildsCallbacks)
{
    // Neither parent has touch enabled, so their entries can come only from the child's touch
    // being handed up.
    RecordingWidget* grand = RecordingWidget::create(&log, "grand");
    run.scene->addChild(grand);
    RecordingWidget* parent = RecordingWidget::create(&log, "parent");
    grand->addChild(parent);
    RecordingWidget* child = touchable(parent, "child");

    run.begin(Vec2(100, 100));
    run.move(Vec2(110, 100));
    run.end(Vec2(110, 100));
    // At the start the pressed look comes before the parents are told, but at the end the parents
    // are told before the normal look returns.
    const Log expected = {"child:pressed", "parent:intercept:began", "grand:intercept:began", "touch:began",
        "legacy:0", "parent:intercept:moved", "grand:intercept:moved", "touch:moved", "legacy:1",
        "parent:intercept:ended", "grand:intercept:ended", "child:normal", "touch:ended", "legacy:2", "click"};
    EXPECT_EQ(log, expected);

    log.clear();
    child->setPropagateTouchEvents(false);
    run.tap(Vec2(100, 100));
    for (const std::string& entry : log)
        EXPECT_EQ(entry.find("intercept"), std::string::npos) << entry;
    // Began and ended with their legacy codes, and the click: switching propagation off must not
    // cost the child its own callbacks.
    EXPECT_EQ(touchLog().size(), 5u);
}

// The widget loses its last outside owner in the middle of its own ended phase. Touch handling has
// to keep it alive until the legacy callback and the click have run.
TEST_F(WidgetTouch, ACallbackThatRemovesAndReleasesTheWidgetStillGetsTheClick)
{
    bool destroyed = false;
    RecordingWidget* widget = touchable(run.scene);
    widget->destroyed = &destroyed;
    // The test's own reference, given back inside the callback.
    widget->retain();
    run.frame(); // nothing but the scene and the test hold it now
    // Replaces the touch callback from touchable, so the expected log has no "touch:" entries; the
    // legacy one is still set.
    widget->addTouchEventListener([&](Ref* sender, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::ENDED) {
            static_cast<Widget*>(sender)->removeFromParent();
            sender->release();
            // Both the parent's and the test's references are gone here, so the widget lives only
            // through what the touch handling holds.
            EXPECT_FALSE(destroyed);
        }
    });
    widget->addClickEventListener([&](Ref*) {
        log.push_back("click");
        EXPECT_FALSE(destroyed);
    });
    run.tap(Vec2(100, 100));
    EXPECT_EQ(touchLog(), (Log{"legacy:0", "legacy:2", "click"}));
    // It must not live on either: once the touch is over, the widget goes.
    EXPECT_TRUE(destroyed);
    run.tap(Vec2(100, 100));
    // The first tap was swallowed and the second found nothing, so the count is 1.
    EXPECT_EQ(reachedBehind, 1);
}

TEST_F(WidgetTouch, TouchEnabledTwiceLeavesOneListener)
{
    RecordingWidget* widget = touchable(run.scene);
    // If the second call added another listener, disabling would take away only one and the tap
    // below would still be claimed.
    widget->setTouchEnabled(true);
    EXPECT_TRUE(widget->isSwallowTouches());
    widget->setTouchEnabled(false);
    EXPECT_FALSE(widget->isSwallowTouches());
    widget->setSwallowTouches(true); // nothing without a listener
    run.tap(Vec2(100, 100));
    EXPECT_TRUE(touchLog().empty());
    EXPECT_EQ(reachedBehind, 1);

    // A listener that does not swallow lets the touch on.
    widget->setTouchEnabled(true);
    widget->setSwallowTouches(false);
    run.tap(Vec2(100, 100));
    EXPECT_EQ(touchLog().back(), "click");
    // The widget clicked and the listener behind was reached as well, which makes the second touch
    // it counted.
    EXPECT_EQ(reachedBehind, 2);
}

// Shows which setters ask for a look again. Setting bright does so even without a change, while an
// unchanged highlight does not.
TEST_F(WidgetTouch, PressLookHooks)
{
    RecordingWidget* widget = RecordingWidget::create(&log, "w");
    EXPECT_EQ(log, Log{"w:normal"});
    struct Case {
        const char* name;
        std::function<void()> act;
        Log expected;
    };
    // The cases share one widget and build on each other's state, so their order matters. The
    // fifth clears the highlight while the widget is disabled, which is why enabling it next gives
    // the normal look and not the pressed one.
    const std::vector<Case> cases = {
        {"bright again", [&] { widget->setBright(true); }, {"w:normal"}},
        {"highlighted unchanged", [&] { widget->setHighlighted(false); }, {}},
        {"highlighted", [&] { widget->setHighlighted(true); }, {"w:pressed"}},
        {"disabled", [&] { widget->setEnabled(false); }, {"w:disabled"}},
        {"unhighlighted while not bright", [&] { widget->setHighlighted(false); }, {"w:disabled"}},
        {"enabled", [&] { widget->setEnabled(true); }, {"w:normal"}},
        {"style none", [&] { widget->setBrightStyle(Widget::BrightStyle::NONE); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the hooks of this one step are compared.
        log.clear();
        c.act();
        EXPECT_EQ(log, c.expected);
    }
}

// ---- size, position, flip, clone, layout parameters: a running scene too.

class WidgetLayout : public ::testing::Test {
protected:
    testsupport::WidgetScene run;
    Log log;
};

TEST_F(WidgetLayout, IgnoreUnifyAndCustomSize)
{
    RecordingWidget* widget = RecordingWidget::create(nullptr, "w");
    // Stands for what a renderer would report. While content adaptation is ignored, the content
    // size follows this and the requested size is only remembered as the custom size.
    widget->rendererSize = Size(20, 20);
    ASSERT_TRUE(widget->isIgnoreContentAdaptWithSize());
    widget->setContentSize(Size(100, 50));
    EXPECT_EQ(widget->getCustomSize(), Size(100, 50));
    EXPECT_EQ(widget->getContentSize(), Size(20, 20));
    // Switching the flag off brings the remembered 100 x 50 back as the content size.
    widget->ignoreContentAdaptWithSize(false);
    EXPECT_EQ(widget->getContentSize(), Size(100, 50));

    // Taken after the setup calls, so only the repeated size below could raise it.
    const int changes = widget->sizeChanges;
    widget->setContentSize(Size(100, 50));
    EXPECT_EQ(widget->sizeChanges, changes) << "the same size runs no handleSizeChanged";

    // With unify size, the flag is not switched, the custom size re-applied.
    RecordingWidget* unified = RecordingWidget::create(nullptr, "u");
    unified->rendererSize = Size(20, 20);
    unified->setUnifySizeEnabled(true);
    unified->setContentSize(Size(70, 30));
    EXPECT_EQ(unified->getContentSize(), Size(70, 30));
    // The flag stays true under unify size, unlike for the first widget, and the content stays at
    // the custom size.
    unified->ignoreContentAdaptWithSize(false);
    EXPECT_TRUE(unified->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(unified->getContentSize(), Size(70, 30));

    // A new renderer size is taken only while the content follows it.
    unified->fitContentToRenderer(Size(8, 8));
    EXPECT_EQ(unified->getContentSize(), Size(8, 8));
    // This widget no longer follows its renderer, so the new size must leave it alone.
    widget->fitContentToRenderer(Size(8, 8));
    EXPECT_EQ(widget->getContentSize(), Size(100, 50));
}

TEST_F(WidgetLayout, PercentsUnderAParentOfWidthZeroAreZero)
{
    Widget* parent = Widget::create();
    // A width of zero would be a division by zero for the horizontal percentage, while the height
    // of 100 still works. Each axis must be guarded alone.
    parent->setContentSize(Size(0, 100));
    run.scene->addChild(parent);
    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    parent->addChild(child);
    child->setPosition(Vec2(30, 40));
    EXPECT_EQ(child->getPositionPercent(), Vec2::ZERO);
    child->setContentSize(Size(10, 20));
    // 20 / 100 gives 0.2 vertically; the width has nothing to divide by and gives 0.
    EXPECT_EQ(child->getSizePercent(), Vec2(0.0f, 0.2f));
    child->setSizeType(Widget::SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.5f));
    // The other direction needs no guard: half of 0 is 0 and half of 100 is 50.
    EXPECT_EQ(child->getContentSize(), Size(0, 50));

    // A positive parent divides.
    parent->setContentSize(Size(200, 100));
    child->setPosition(Vec2(50, 25));
    // 50 / 200 and 25 / 100 are both 0.25.
    EXPECT_EQ(child->getPositionPercent(), Vec2(0.25f, 0.25f));
}

TEST_F(WidgetLayout, PercentWidgetsTakeTheirSizeOnEnteringAndFollowTheirParent)
{
    Widget* parent = Widget::create();
    parent->setContentSize(Size(200, 100));
    run.scene->addChild(parent);

    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    child->setSizeType(Widget::SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.25f));
    child->setPositionType(Widget::PositionType::PERCENT);
    child->setPositionPercent(Vec2(0.5f, 0.5f));
    EXPECT_EQ(child->getContentSize(), Size::ZERO) << "nothing to measure against yet";
    Node* plain = Node::create();
    parent->addChild(plain);
    // Joining the running scene resolves the percentages: 200 * 0.5 by 100 * 0.25 is 100 x 25, at
    // the parent's middle (100, 50).
    parent->addChild(child);
    EXPECT_EQ(child->getContentSize(), Size(100, 25));
    EXPECT_EQ(child->getPosition(), Vec2(100, 50));

    // A resized parent updates its widget children, not plain nodes.
    plain->setContentSize(Size(5, 5));
    // Doubling the parent doubles the child's size and position without a call on the child.
    parent->setContentSize(Size(400, 200));
    EXPECT_EQ(child->getContentSize(), Size(200, 50));
    EXPECT_EQ(child->getPosition(), Vec2(200, 100));
    EXPECT_EQ(plain->getContentSize(), Size(5, 5));
    // The custom size follows the computed one, so it does not keep an older value.
    EXPECT_EQ(child->getCustomSize(), Size(200, 50));
}

TEST_F(WidgetLayout, WithTheLayoutComponentInUseThePercentsGoThroughIt)
{
    Widget* parent = Widget::create();
    parent->setContentSize(Size(200, 100));
    run.scene->addChild(parent);
    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    // From here on the percentages go through the layout component, yet the widget's own getters
    // must give the same answers as without it.
    child->setLayoutComponentEnabled(true);
    child->setPosition(Vec2(10, 10));
    parent->addChild(child);

    child->setSizeType(Widget::SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.5f));
    EXPECT_EQ(child->getContentSize(), Size(100, 50));
    child->setPositionType(Widget::PositionType::PERCENT);
    child->setPositionPercent(Vec2(0.25f, 0.5f));
    EXPECT_EQ(child->getPosition(), Vec2(50, 50));
    EXPECT_EQ(child->getSizePercent(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(child->getPositionPercent(), Vec2(0.25f, 0.5f));
    // The component is found on the widget under this name, which shows that the results above did
    // not come from the plain path.
    ASSERT_NE(child->getComponent("__ui_layout"), nullptr);
}

TEST_F(WidgetLayout, RenderersAreAdaptedAtEachVisitOfAVisibleWidget)
{
    RecordingWidget* widget = RecordingWidget::create(&log, "w");
    run.scene->addChild(widget);
    // Drops the entry made on creation, so the log counts visits only.
    log.clear();
    run.frame();
    EXPECT_EQ(log, Log{"w:adapt"});
    widget->setVisible(false);
    run.frame();
    // The log was not cleared, so the single old entry means that the hidden widget was not
    // visited.
    EXPECT_EQ(log, Log{"w:adapt"});
}

TEST_F(WidgetLayout, FlipIsASignOnTheNodeScale)
{
    Widget* widget = Widget::create();
    widget->setScaleX(2);
    widget->setFlippedX(true);
    // The qualified call reads the scale that the node really uses. The widget's own getter hides
    // the sign, so a flip is not visible to code that works with scales.
    EXPECT_EQ(widget->Node::getScaleX(), -2.0f);
    EXPECT_EQ(widget->getScaleX(), 2.0f);
    // Setting a new scale must keep the flip: 3 is stored as -3 on the flipped axis only.
    widget->setScale(3);
    EXPECT_EQ(widget->Node::getScaleX(), -3.0f);
    EXPECT_EQ(widget->Node::getScaleY(), 3.0f);
    EXPECT_EQ(widget->getScale(), 3.0f);
    widget->setFlippedY(true);
    widget->setScale(4, 5);
    EXPECT_EQ(widget->Node::getScaleY(), -5.0f);
    EXPECT_EQ(widget->getScaleY(), 5.0f);
    widget->setFlippedX(false);
    // Unflipping x restores its sign and keeps the 4; y stays flipped.
    EXPECT_EQ(widget->Node::getScaleX(), 4.0f);
    EXPECT_TRUE(widget->isFlippedY());
}

TEST_F(WidgetLayout, LayoutParametersOnePerTypeTheLastOneCurrent)
{
    Widget* widget = Widget::create();
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
    // Null is accepted and changes nothing, even with no parameter set.
    widget->setLayoutParameter(nullptr);
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    widget->setLayoutParameter(linear);
    widget->setLayoutParameter(relative);
    EXPECT_EQ(widget->getLayoutParameter(), relative);
    // One reference is the pool's and one the widget's. A parameter of another type does not push
    // this one out; it is kept but is no longer current.
    EXPECT_EQ(linear->getReferenceCount(), 2u);

    LinearLayoutParameter* second = LinearLayoutParameter::create();
    widget->setLayoutParameter(second);
    EXPECT_EQ(widget->getLayoutParameter(), second);
    EXPECT_EQ(linear->getReferenceCount(), 1u) << "the replaced one is released";
    widget->setLayoutParameter(second);
    // Setting the same parameter again leaves the count where it was: one for the pool, one for
    // the widget.
    EXPECT_EQ(second->getReferenceCount(), 2u);
}

TEST_F(WidgetLayout, CloneCopiesWidgetChildrenAndPropertiesButNotTheEventCodeCallback)
{
    RecordingWidget* model = RecordingWidget::create(&log, "m");
    model->ignoreContentAdaptWithSize(false);
    model->setContentSize(Size(40, 30));
    model->setPosition(Vec2(7, 8));
    // Set together with the flip, so the clone has to carry both the size of the scale and its
    // sign.
    model->setScaleX(2);
    model->setFlippedX(true);
    model->setTag(5);
    model->setName("model");
    model->setActionTag(9);
    model->setTouchEnabled(true);
    model->setColor(Color3B(10, 20, 30));
    int codes = 0;
    int clicks = 0;
    model->addEventCodeListener([&](Ref*, int) { ++codes; });
    model->addClickEventListener([&](Ref*) { ++clicks; });
    auto* relative = RelativeLayoutParameter::create();
    relative->setMargin(Margin(1, 2, 3, 4));
    relative->setRelativeName("r");
    auto* linear = LinearLayoutParameter::create();
    model->setLayoutParameter(relative);
    // Set last and therefore current, although the model keeps both.
    model->setLayoutParameter(linear);

    Widget* child = Widget::create();
    child->setLocalZOrder(3);
    child->setTag(11);
    // A grandchild, to show that cloning goes down the tree and not just one level.
    child->addChild(Widget::create());
    model->addChild(child);
    model->addChild(Node::create());

    // The cast succeeds because the clone is made through createCloneInstance, not as a plain
    // Widget.
    auto* copy = dynamic_cast<RecordingWidget*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), Size(40, 30));
    EXPECT_EQ(copy->getPosition(), Vec2(7, 8));
    EXPECT_EQ(copy->getScaleX(), 2.0f);
    EXPECT_EQ(copy->Node::getScaleX(), -2.0f);
    EXPECT_EQ(copy->getTag(), 5);
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_EQ(copy->getActionTag(), 9);
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_FALSE(copy->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));

    ASSERT_EQ(copy->getChildrenCount(), 1) << "plain nodes are not copied";
    auto* childCopy = dynamic_cast<Widget*>(copy->getChildren().at(0));
    ASSERT_NE(childCopy, nullptr);
    // The children are new objects; a shared child could not stand under two parents.
    EXPECT_NE(childCopy, child);
    EXPECT_EQ(childCopy->getLocalZOrder(), 3);
    EXPECT_EQ(childCopy->getTag(), 11);
    EXPECT_EQ(childCopy->getChildrenCount(), 1);

    // The model's current parameter stays the current one.
    ASSERT_NE(dynamic_cast<LinearLayoutParameter*>(copy->getLayoutParameter()), nullptr);
    // The parameter is copied too, so a later change to the model's does not reach the clone.
    EXPECT_NE(copy->getLayoutParameter(), linear);

    // The clone has no callback, so this call counts nothing and the total of 1 comes from the
    // model alone.
    copy->fireEventCode(1);
    model->fireEventCode(1);
    EXPECT_EQ(codes, 1) << "the event-code callback is not cloned";
}

// A clone's parameter is a separate object of the same type with equal margin and name.
TEST_F(WidgetLayout, ClonedLayoutParametersKeepTheirValues)
{
    auto* relative = RelativeLayoutParameter::create();
    relative->setMargin(Margin(1, 2, 3, 4));
    relative->setRelativeName("r");
    Widget* model = Widget::create();
    model->setLayoutParameter(relative);
    Widget* copy = model->clone();
    auto* copied = dynamic_cast<RelativeLayoutParameter*>(copy->getLayoutParameter());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, relative);
    EXPECT_EQ(copied->getMargin(), Margin(1, 2, 3, 4));
    EXPECT_EQ(copied->getRelativeName(), "r");
}

// ---- focus

class WidgetFocus : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* listener = EventListenerFocus::create();
        // Keeps both pointers, so a test can check who lost the focus and who got it, and that
        // each change sends one event.
        listener->onFocusChanged = [this](Widget* losing, Widget* getting) {
            events.push_back({losing, getting});
        };
        run.director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        a = named("a");
        b = named("b");
    }
    void TearDown() override { Widget::enableDpadNavigation(false); }

    Widget* named(const std::string& name)
    {
        Widget* widget = Widget::create();
        // This takes the place of the widget's own handler, so it has to call onFocusChange
        // itself. Without that call the focus would not move.
        widget->onFocusChanged = [this, widget, name](Widget* losing, Widget* getting) {
            log.push_back(name);
            widget->onFocusChange(losing, getting);
        };
        run.scene->addChild(widget);
        return widget;
    }
    void key(int code, bool pressed)
    {
        // The event lives on the stack only for the duration of the dispatch.
        EventKeyboard event(static_cast<EventKeyboard::KeyCode>(code), pressed);
        run.director->getEventDispatcher()->dispatchEvent(&event);
    }

    testsupport::WidgetScene run;
    Log log;
    std::vector<std::pair<Widget*, Widget*>> events;
    Widget* a = nullptr;
    Widget* b = nullptr;
};

TEST_F(WidgetFocus, RequestFocusCallsTheGettingWidgetFirstAndDispatchesOneEvent)
{
    // Setting the flag directly makes a the current widget without an event, so the one event
    // below belongs to the request.
    a->setFocused(true);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    b->requestFocus();
    EXPECT_EQ(log, (Log{"b", "a"}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(a, b));
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());

    log.clear();
    // b already has the focus, so asking again must do nothing.
    b->requestFocus();
    // a is not focused: the focused widget, b, takes its place.
    b->dispatchFocusEvent(a, b);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(WidgetFocus, AClickRequestsFocusUnlessFocusIsDisabled)
{
    a->setContentSize(Size(50, 50));
    a->setPosition(Vec2(100, 100));
    a->setTouchEnabled(true);
    // The widget still takes the touch; only the step from the click to the focus request is
    // switched off.
    a->setFocusEnabled(false);
    run.tap(Vec2(100, 100));
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    a->setFocusEnabled(true);
    run.tap(Vec2(100, 100));
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(WidgetFocus, DpadMovesOnReleaseOnlyThroughTheSearch)
{
    int asked = 0;
    // Counts how often the search asks, and has an answer in one direction only.
    a->onNextFocusedWidget = [&](Widget::FocusDirection direction) -> Widget* {
        ++asked;
        return direction == Widget::FocusDirection::RIGHT ? b : nullptr;
    };
    a->setFocused(true);
    Widget::enableDpadNavigation(true);

    key(160, true);
    EXPECT_EQ(asked, 0) << "a press does nothing";
    key(150, false);
    EXPECT_EQ(asked, 0) << "not a d-pad key";
    key(159, false);
    EXPECT_EQ(asked, 1) << "left: the callback gives null, the base search keeps a";
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    key(160, false);
    // One call finds out whether there is an answer and another takes it, so the count goes from 1
    // to 3. A callback with side effects would run them twice.
    EXPECT_EQ(asked, 3) << "asked twice when it gives a widget";
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    EXPECT_EQ(events.size(), 1u);

    Widget::enableDpadNavigation(false);
    // b would now send the focus back to a, so a controller that was still listening would show.
    b->onNextFocusedWidget = [&](Widget::FocusDirection) -> Widget* { return a; };
    key(159, false);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
}

// Run under the address sanitizer: the controller must not keep a pointer
// to a destroyed widget.
TEST_F(WidgetFocus, ADpadKeyAfterTheFirstFocusedWidgetWasDestroyedIsHarmless)
{
    Widget* next = Widget::create();
    // This widget has no parent, so the test's reference keeps it alive until the release below.
    next->retain();
    // Nobody takes the focus over: a stays focused, and the d-pad moves from a.
    a->onFocusChanged = nullptr;
    next->onFocusChanged = nullptr;
    a->onNextFocusedWidget = [&](Widget::FocusDirection) { return next; };
    a->setFocused(true);
    Widget::enableDpadNavigation(true);
    key(162, false);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    ASSERT_EQ(events.size(), 1u);
    // The event names next as the getter although nobody took the focus over, so this widget has
    // passed through the controller.
    EXPECT_EQ(events[0].second, next);

    a->onNextFocusedWidget = nullptr;
    next->release();
    // Lets the frame empty the pool, which held the last reference to next.
    run.frame();
    // With no callback left, the move starts again from a and finds nobody new; nothing may reach
    // for the destroyed widget.
    key(162, false);
    key(161, false);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);

    // Destroying the focused widget leaves the controller without a widget.
    a->removeFromParent();
    run.frame();
    // The current focus is cleared with the widget that held it, so the key below has nothing to
    // start from.
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    key(162, false);
    EXPECT_EQ(events.size(), 1u);
}

TEST(WidgetFocusController, LeavesADirectorThatWentFirstAlone)
{
    {
        // The scene takes the shared director down when this block ends, while d-pad navigation is
        // still switched on.
        testsupport::WidgetScene run;
        Widget::enableDpadNavigation(true);
    }
    // If a director were still there, the check after switching off would prove nothing.
    ASSERT_EQ(director_detail::s_sharedDirector, nullptr);
    // Removing the key listener through getInstance would create a new director just to do so.
    Widget::enableDpadNavigation(false);
    EXPECT_EQ(director_detail::s_sharedDirector, nullptr) << "the controller made a new director";
}

TEST_F(WidgetFocus, TheBaseSearchPassesThroughLayouts)
{
    Layout* layout = Layout::create();
    run.scene->addChild(layout);
    Widget* inside = Widget::create();
    // The layout's only child, so it is the one candidate for its search.
    layout->addChild(inside);
    // Not focused: the current widget comes back.
    EXPECT_EQ(b->findNextFocusedWidget(Widget::FocusDirection::UP, a), a);
    inside->setFocused(true);
    // Focused under a layout: the layout's search, which keeps the widget.
    EXPECT_EQ(inside->findNextFocusedWidget(Widget::FocusDirection::UP, inside), inside);
    // A focused layout asked about itself passes the focus to its child
    // instead of asking itself again.
    layout->setFocused(true);
    // Getting the child back also shows that the call returns, with the focus passed down instead
    // of the layout searching itself without end.
    EXPECT_EQ(layout->findNextFocusedWidget(Widget::FocusDirection::UP, layout), inside);
}

} // namespace widget_test
} // namespace ui
} // namespace veved2d
