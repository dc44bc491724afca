/*
 * Checks how a view maps a design resolution onto a window frame, hands rendering to a VR
 * renderer, and turns raw touch input into events. GLViewFixture creates headless views and
 * releases them after each test. Touches builds on it with one letterboxed view and a listener
 * that copies each touch event into a list the tests compare. The touch slots outlive a single
 * test, so the fixture keeps a list of ids still down and cancels them before the view is
 * released.
 */
#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/platform/view/GLView.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"

#include "support/HeadlessGLView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using veved2d::Director;
using veved2d::EventTouch;
using veved2d::GLView;
using veved2d::ResolutionPolicy;
using veved2d::Touch;
using testsupport::HeadlessGLView;

// Views made here are released by the test; the director they update is
// purged at the end.
class GLViewFixture : public ::testing::Test {
protected:
    // Touches::TearDown calls this last, because its cancel step still needs a live view and
    // dispatcher.
    void TearDown() override
    {
        for (GLView* view : views)
            view->release();
        Director* director = Director::getInstance();
        director->end();
        director->mainLoop();
    }

    // The reference that comes with new stays in views and is given back in TearDown, so a test
    // must not release the returned pointer itself.
    HeadlessGLView* makeView(float frameWidth, float frameHeight)
    {
        auto* view = new HeadlessGLView(frameWidth, frameHeight, nullptr);
        views.push_back(view);
        return view;
    }

    std::vector<GLView*> views;
};

TEST_F(GLViewFixture, ResolutionPoliciesFitTheDesignIntoTheFrame)
{
    // Scales are frame units per design point. The viewport is in frame units, while the visible
    // size and origin are in design points.
    struct Case {
        const char* name;
        float frameW, frameH;
        ResolutionPolicy policy;
        float scaleX, scaleY;
        float vpX, vpY, vpW, vpH;
        float designW, designH;
        float visibleW, visibleH;
        float originX, originY;
    };
    // The width ratio, about 2.0833. For a 1000 x 500 frame the height ratio is 500 / 320 =
    // 1.5625, so the policies differ in which ratio they use.
    const float s = 1000.0f / 480.0f;
    // Show all takes the smaller ratio: 480 * 1.5625 = 750 wide, leaving (1000 - 750) / 2 = 125 at
    // the left. No border takes the larger: the height becomes 666.67, the viewport starts at (500
    // - 666.67) / 2 = -83.33, and 500 / 2.0833 = 240 design points stay visible from (320 - 240) /
    // 2 = 40. Fixed height widens the design to 1000 / 1.5625 = 640; fixed width changes its
    // height to 500 / 2 = 250.
    const Case cases[] = {
        {"show all, same aspect", 960, 640, ResolutionPolicy::SHOW_ALL, 2, 2, 0, 0, 960, 640, 480, 320, 480, 320, 0, 0},
        {"show all", 1000, 500, ResolutionPolicy::SHOW_ALL, 1.5625f, 1.5625f, 125, 0, 750, 500, 480, 320, 480, 320, 0,
         0},
        {"no border", 1000, 500, ResolutionPolicy::NO_BORDER, s, s, 0, -83.33333f, 1000, 666.6667f, 480, 320, 480, 240,
         0, 40},
        {"fixed height", 1000, 500, ResolutionPolicy::FIXED_HEIGHT, 1.5625f, 1.5625f, 0, 0, 1000, 500, 640, 320, 640,
         320, 0, 0},
        {"fixed width", 960, 500, ResolutionPolicy::FIXED_WIDTH, 2, 2, 0, 0, 960, 500, 480, 250, 480, 250, 0, 0},
        {"exact fit", 1000, 500, ResolutionPolicy::EXACT_FIT, s, 1.5625f, 0, 0, 1000, 500, 480, 320, 480, 320, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessGLView* view = makeView(c.frameW, c.frameH);
        view->setDesignResolutionSize(480, 320, c.policy);

        EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
        const veved2d::Rect& vp = view->getViewPortRect();
        // Expected values such as 666.6667 are rounded literals, so these are compared within
        // 0.001 instead of by float steps.
        EXPECT_NEAR(vp.origin.x, c.vpX, 1e-3f);
        EXPECT_NEAR(vp.origin.y, c.vpY, 1e-3f);
        EXPECT_NEAR(vp.size.width, c.vpW, 1e-3f);
        EXPECT_NEAR(vp.size.height, c.vpH, 1e-3f);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, c.designW);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, c.designH);
        EXPECT_NEAR(view->getVisibleSize().width, c.visibleW, 1e-3f);
        EXPECT_NEAR(view->getVisibleSize().height, c.visibleH, 1e-3f);
        EXPECT_NEAR(view->getVisibleOrigin().x, c.originX, 1e-3f);
        EXPECT_NEAR(view->getVisibleOrigin().y, c.originY, 1e-3f);
        EXPECT_FLOAT_EQ(Director::getInstance()->getWinSize().width, c.designW) << "the director follows";
        EXPECT_FLOAT_EQ(Director::getInstance()->getWinSize().height, c.designH);
    }
}

// Walks one view from no frame and no policy to a full viewport, so the order of the calls is what
// is being tested.
TEST_F(GLViewFixture, ADesignResolutionNeedsBothSizes)
{
    HeadlessGLView* view = makeView(0, 0);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::UNSET);

    view->setDesignResolutionSize(0, 320, ResolutionPolicy::SHOW_ALL);
    view->setDesignResolutionSize(480, 0, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::UNSET) << "a zero side is ignored";

    view->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->getViewPortRect().size.width, 0.0f) << "no frame size yet";

    view->setFrameSize(960, 640);
    EXPECT_EQ(view->getDesignResolutionSize().width, 480.0f) << "a set design size stays";
    EXPECT_EQ(view->getViewPortRect().size.width, 0.0f) << "the frame size alone recomputes nothing";

    // The same arguments again, but now with a frame to work on: 960 / 480 and 640 / 320 both give
    // 2.
    view->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->getViewPortRect().size.width, 960.0f);
    EXPECT_EQ(view->getScaleX(), 2.0f);
}

TEST_F(GLViewFixture, ViewportRequestsInPointsBecomeFrameUnits)
{
    HeadlessGLView* view = makeView(1000, 500);
    view->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    view->setViewPortInPoints(10, 20, 100, 50);
    const veved2d::experimental::Viewport& vp = veved2d::Camera::getDefaultViewport();
    // The offset of the viewport is added after scaling: 10 * 1.5625 + 125 = 140.625. The bottom
    // has no offset because the viewport starts at 0 vertically. Width and height are only scaled.
    EXPECT_FLOAT_EQ(vp._left, 10 * 1.5625f + 125);
    EXPECT_FLOAT_EQ(vp._bottom, 20 * 1.5625f);
    EXPECT_FLOAT_EQ(vp._width, 156.25f);
    EXPECT_FLOAT_EQ(vp._height, 78.125f);
}

// Kept apart from the renderers so that the entry made by a destructor can still be read after the
// renderer is gone.
struct VRRecord {
    std::vector<std::string> calls;
};

// Writes each call as name:step into a record it does not own, so the record must outlive the
// renderer.
class RecordingVR : public veved2d::VRIRenderer {
public:
    RecordingVR(VRRecord* record, const std::string& name)
        : _record(record)
        , _name(name)
    {
    }
    ~RecordingVR() override { _record->calls.push_back(_name + ":deleted"); }
    void setup(GLView*) override { _record->calls.push_back(_name + ":setup"); }
    void cleanup() override { _record->calls.push_back(_name + ":cleanup"); }
    void render(veved2d::Scene*, veved2d::Renderer*) override { _record->calls.push_back(_name + ":render"); }

private:
    VRRecord* _record;
    std::string _name;
};

TEST_F(GLViewFixture, AVRRendererTakesOverAndIsOwnedByTheView)
{
    VRRecord record;
    HeadlessGLView* view = makeView(480, 320);
    view->setVR(new RecordingVR(&record, "first"));
    view->renderScene(veved2d::Scene::create(), nullptr);
    view->setVR(new RecordingVR(&record, "second"));
    // Clearing the renderer makes the second one report its cleanup and deletion while the local
    // record still exists; the view itself is released only in TearDown.
    view->setVR(nullptr);
    // The old renderer is cleaned up and deleted before the new one is set up, so the two are
    // never active together.
    const std::vector<std::string> expected = {"first:setup",   "first:render",  "first:cleanup", "first:deleted",
                                               "second:setup", "second:cleanup", "second:deleted"};
    EXPECT_EQ(record.calls, expected);
}

struct TouchCall {
    EventTouch::EventCode code;
    std::vector<int> ids;
    std::vector<veved2d::Vec2> points;
};

// A 1000 x 500 frame showing 480 x 320 (viewport (125, 0, 750, 500), scale
// 1.5625) and a listener that writes down every touch event. Touches still
// down at the end are cancelled: the slots are process-wide.
class Touches : public GLViewFixture {
protected:
    void SetUp() override
    {
        view = makeView(1000, 500);
        view->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
        veved2d::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
        dispatcher->setEnabled(true);
        auto* listener = veved2d::EventListenerTouchAllAtOnce::create();
        // Builds one callback per event code. Ids and positions are copied out during the event,
        // because a Touch changes with later moves and may be gone once its touch has ended.
        const auto recordAs = [this](EventTouch::EventCode code) {
            return [this, code](const std::vector<Touch*>& touches, veved2d::Event*) {
                TouchCall call{code, {}, {}};
                for (Touch* t : touches) {
                    call.ids.push_back(t->getID());
                    call.points.push_back(t->getLocationInView());
                }
                calls.push_back(call);
            };
        };
        listener->onTouchesBegan = recordAs(EventTouch::EventCode::BEGAN);
        listener->onTouchesMoved = recordAs(EventTouch::EventCode::MOVED);
        listener->onTouchesEnded = recordAs(EventTouch::EventCode::ENDED);
        listener->onTouchesCancelled = recordAs(EventTouch::EventCode::CANCELLED);
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }

    // Cancels whatever is left in down, with one zero array serving as both x and y. This must
    // come before the base TearDown, which releases the view.
    void TearDown() override
    {
        std::vector<intptr_t> ids(down.begin(), down.end());
        std::vector<float> zeros(ids.size(), 0.0f);
        view->handleTouchesCancel(static_cast<int>(ids.size()), ids.data(), zeros.data(), zeros.data());
        EXPECT_TRUE(view->getAllTouches().empty());
        GLViewFixture::TearDown();
    }

    // The default position is the middle of the frame. The id is added to down even if the view
    // ignored the touch, so a test that expects that must pop it again.
    void begin(intptr_t id, float x = 500, float y = 250)
    {
        view->handleTouchesBegin(1, &id, &x, &y);
        down.push_back(id);
    }

    // Removes one matching entry from down, so that TearDown does not cancel a touch that has
    // already ended.
    void end(intptr_t id, float x = 500, float y = 250)
    {
        view->handleTouchesEnd(1, &id, &x, &y);
        for (auto it = down.begin(); it != down.end(); ++it) {
            if (*it == id) {
                down.erase(it);
                break;
            }
        }
    }

    HeadlessGLView* view = nullptr;
    std::vector<TouchCall> calls;
    std::vector<intptr_t> down;
};

TEST_F(Touches, PositionsAreDesignPointsRelativeToTheViewport)
{
    intptr_t ids[] = {100, 200};
    // The left and right edges of the viewport: (125 - 125) / 1.5625 = 0 and (875 - 125) / 1.5625
    // = 480.
    float xs[] = {125, 875};
    float ys[] = {0, 500};
    view->handleTouchesBegin(2, ids, xs, ys);
    // The begin call went straight to the view, so the ids are entered by hand for TearDown to
    // cancel.
    down = {100, 200};

    // Both touches arrive in a single event, not one event each.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, EventTouch::EventCode::BEGAN);
    EXPECT_EQ(calls[0].ids, (std::vector<int>{0, 1})) << "the slot index is the touch id";
    EXPECT_FLOAT_EQ(calls[0].points[0].x, 0);
    EXPECT_FLOAT_EQ(calls[0].points[0].y, 0);
    EXPECT_FLOAT_EQ(calls[0].points[1].x, 480);
    EXPECT_FLOAT_EQ(calls[0].points[1].y, 320);

    // (281.25 - 125) / 1.5625 = 100 and 156.25 / 1.5625 = 100. Only the touch with id 200, in slot
    // 1, is moved.
    float mx[] = {281.25f};
    float my[] = {156.25f};
    float forces[] = {0.5f};
    view->handleTouchesMove(1, &ids[1], mx, my, forces, nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].code, EventTouch::EventCode::MOVED);
    EXPECT_FLOAT_EQ(calls[1].points[0].x, 100);
    EXPECT_FLOAT_EQ(calls[1].points[0].y, 100);
    const std::vector<Touch*> all = view->getAllTouches();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->getCurrentForce(), 0.5f);
    EXPECT_EQ(all[1]->getMaxForce(), 0.0f) << "a missing array gives 0";
}

TEST_F(Touches, FifteenSlotsAndTheLowestFreeOneIsReused)
{
    for (intptr_t id = 0; id < 15; ++id)
        begin(1000 + id);
    ASSERT_EQ(view->getAllTouches().size(), 15u);
    // Starting from empty slots, ids 1000 to 1014 fill them in order, and the list of all touches
    // follows slot order.
    for (int slot = 0; slot < 15; ++slot)
        EXPECT_EQ(view->getAllTouches()[slot]->getID(), slot);

    calls.clear();
    begin(2000);
    EXPECT_TRUE(calls.empty()) << "the sixteenth touch is ignored";
    // Drops id 2000, which never got a slot.
    down.pop_back();

    end(1003);
    end(1007);
    // Slots 3 and 7 are free and the new touch takes 3. The two ends and this begin make three
    // calls, and 15 - 2 + 1 leaves 14 touches.
    begin(3000);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].ids, std::vector<int>{3});
    EXPECT_EQ(view->getAllTouches().size(), 14u);
}

TEST_F(Touches, RepeatedBeginsAndUnknownIdsProduceNoEvent)
{
    begin(7);
    calls.clear();
    begin(7);
    // Removes the second 7; the first stays in down because that touch is still held.
    down.pop_back();
    EXPECT_TRUE(calls.empty()) << "a touch that is down cannot begin again";

    float x = 1, y = 1;
    intptr_t unknown = 99;
    view->handleTouchesEnd(1, &unknown, &x, &y);
    view->handleTouchesMove(1, &unknown, &x, &y);
    view->handleTouchesCancel(1, &unknown, &x, &y);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Touches, AnEndedTouchLivesOnOnlyWhereAListenerKeptIt)
{
    Touch* kept = nullptr;
    auto* keeper = veved2d::EventListenerTouchAllAtOnce::create();
    // The touch is retained inside the callback, since the view gives up its own reference once
    // the event is over.
    keeper->onTouchesEnded = [&kept](const std::vector<Touch*>& touches, veved2d::Event*) {
        kept = touches[0];
        kept->retain();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(keeper, 2);

    begin(5);
    end(5, 281.25f, 156.25f);
    ASSERT_NE(kept, nullptr);
    // The one reference left is the retain made in the callback, which the release at the end of
    // the test balances.
    EXPECT_EQ(kept->getReferenceCount(), 1u) << "the slot's reference is gone";
    // The position passed with the end call is applied to the touch: it began at the middle of the
    // frame and now reads 100.
    EXPECT_FLOAT_EQ(kept->getLocationInView().x, 100);
    EXPECT_TRUE(view->getAllTouches().empty());
    kept->release();
}

} // namespace
