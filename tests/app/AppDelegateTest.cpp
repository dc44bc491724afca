/*
 * Checks that AppDelegate is reachable through getInstance while it lives, and that entering the
 * background and coming back sends one event each and turns the Director invalid, then valid.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/base/Director.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "support/MainThreadLoop.h"

TEST(AppDelegate, BackgroundAndForegroundEvents)
{
    testsupport::MainThreadLoop loop;
    auto* dispatcher = veved2d::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    std::vector<std::string> seen;
    auto* back = dispatcher->addCustomEventListener("APP_ENTER_BACKGROUND_EVENT",
                                                    [&](veved2d::EventCustom* e) { seen.push_back(e->getEventName()); });
    auto* front = dispatcher->addCustomEventListener("APP_ENTER_FOREGROUND_EVENT",
                                                     [&](veved2d::EventCustom* e) { seen.push_back(e->getEventName()); });
    {
        // The inner block ends the delegate's life before the test does, so the null instance can
        // be checked afterwards.
        AppDelegate app;
        EXPECT_EQ(AppDelegate::getInstance(), &app);
        EXPECT_NE(app.getClientKernel(), nullptr);
        app.didEnterBackground();
        EXPECT_FALSE(veved2d::Director::getInstance()->isValid());
        app.willEnterForeground();
        EXPECT_TRUE(veved2d::Director::getInstance()->isValid());
    }
    // Comparing whole vectors checks the order and also that no event came twice.
    EXPECT_EQ(seen, (std::vector<std::string>{"APP_ENTER_BACKGROUND_EVENT", "APP_ENTER_FOREGROUND_EVENT"}));
    EXPECT_EQ(AppDelegate::getInstance(), nullptr);
    // The lambdas hold a reference to seen, so they must be gone before it is destroyed.
    dispatcher->removeEventListener(back);
    dispatcher->removeEventListener(front);
}
