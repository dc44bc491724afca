/*
 * Drives InputDelegate through the director's event dispatcher to check when its listeners are
 * made, replaced and removed. Probe exposes the listeners and counts touch ends. The dispatcher is
 * shared with other tests, so the fixture saves its enabled flag, turns it on and restores it
 * afterwards.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerAcceleration.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/editor-support/studio/input/InputDelegate.h"

#include <gtest/gtest.h>

using namespace vevedstudio;

namespace {

class Probe : public InputDelegate {
public:
    void onTouchEnded(veved2d::Touch*, veved2d::Event*) override { ++ended; }
    int ended = 0;
    veved2d::EventListener* touch() const { return _touchListener.get(); }
    veved2d::EventListener* keyboard() const { return _keyboardListener.get(); }
    veved2d::EventListener* accelerometer() const
    {
        return _accelerometerListener.get();
    }
};

veved2d::EventDispatcher* events()
{
    return veved2d::Director::getInstance()->getEventDispatcher();
}

class InputDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wasEnabled = events()->isEnabled();
        events()->setEnabled(true);
    }
    void TearDown() override
    {
        events()->setEnabled(wasEnabled);
        // Releases objects still waiting in the pool, so they do not last into the next test.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    bool wasEnabled = false;
};

TEST_F(InputDelegateTest, ListenersAndPriorities)
{
    Probe p;
    // Mode change while disabled only stores it.
    p.setTouchMode(1);
    EXPECT_EQ(nullptr, p.touch());
    // The stored mode 1 takes effect here: it selects the one-by-one listener, with -1 as the
    // priority until another is set.
    p.setTouchEnabled(true);
    ASSERT_NE(nullptr, p.touch());
    EXPECT_EQ(veved2d::EventListenerTouchOneByOne::LISTENER_ID, p.touch()->getListenerID());
    EXPECT_EQ(-1, p.touch()->getFixedPriority());
    EXPECT_TRUE(p.touch()->isRegistered());

    // Priority change while enabled: a new listener with the new priority.
    veved2d::EventListener* before = p.touch();
    // Held so that the old listener survives its replacement: its registration can still be read,
    // and its address cannot be reused for the new one, which would defeat the comparison.
    before->retain();
    p.setTouchPriority(5);
    EXPECT_NE(before, p.touch());
    EXPECT_FALSE(before->isRegistered());
    EXPECT_EQ(5, p.touch()->getFixedPriority());
    before->release();

    p.setTouchMode(0);
    EXPECT_EQ(veved2d::EventListenerTouchAllAtOnce::LISTENER_ID, p.touch()->getListenerID());

    // Keypad twice: one listener; off then on: a fresh one.
    p.setKeypadEnabled(true);
    veved2d::EventListener* keys = p.keyboard();
    // Enabling twice must keep the same listener; a second one would deliver each key twice.
    p.setKeypadEnabled(true);
    EXPECT_EQ(keys, p.keyboard());
    EXPECT_EQ(-1, keys->getFixedPriority());
    keys->retain();
    p.setKeypadEnabled(false);
    EXPECT_EQ(nullptr, p.keyboard());
    EXPECT_FALSE(keys->isRegistered());
    p.setKeypadEnabled(true);
    EXPECT_TRUE(p.keyboard()->isRegistered());
    keys->release();

    p.setAccelerometerEnabled(true);
    ASSERT_NE(nullptr, p.accelerometer());
    EXPECT_EQ(-1, p.accelerometer()->getFixedPriority());
    EXPECT_TRUE(events()->hasEventListener(veved2d::EventListenerAcceleration::LISTENER_ID));
}

TEST_F(InputDelegateTest, OneByOneListenerClaimsTouchesAndDestructorRemovesAll)
{
    veved2d::EventListener* touch = nullptr;
    veved2d::EventListener* keys = nullptr;
    veved2d::EventListener* accel = nullptr;
    {
        Probe p;
        p.setTouchMode(1);
        p.setTouchEnabled(true);
        p.setKeypadEnabled(true);
        p.setAccelerometerEnabled(true);
        touch = p.touch();
        keys = p.keyboard();
        accel = p.accelerometer();
        // The references taken here outlive p, so the loop after this scope can still ask each
        // listener about its registration.
        for (auto* l : {touch, keys, accel})
            l->retain();

        // A new Touch starts with one reference, which this test owns and gives up after both
        // events. The same object goes into both, because the end has to match the touch claimed
        // at the start.
        veved2d::Touch* finger = new veved2d::Touch();
        finger->setTouchInfo(1, 5, 5);
        veved2d::EventTouch began;
        began.setEventCode(veved2d::EventTouch::EventCode::BEGAN);
        began.getTouches().push_back(finger);
        events()->dispatchEvent(&began);
        // The cast relies on mode 1, which made a one-by-one listener.
        EXPECT_EQ(1u, static_cast<veved2d::EventListenerTouchOneByOne*>(touch)->getClaimedTouches().size());
        veved2d::EventTouch ended;
        ended.setEventCode(veved2d::EventTouch::EventCode::ENDED);
        ended.getTouches().push_back(finger);
        events()->dispatchEvent(&ended);
        // The default began handler claimed the touch, so its end arrives.
        EXPECT_EQ(1, p.ended);
        finger->release();
    }
    for (auto* l : {touch, keys, accel}) {
        EXPECT_FALSE(l->isRegistered());
        l->release();
    }
}

} // namespace
