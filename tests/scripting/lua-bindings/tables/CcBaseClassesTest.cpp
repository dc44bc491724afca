/*
 * Exercises reference counts, schedulers, timers, touches and the user default store through their
 * Lua bindings. Objects are made on either side, driven from Lua, and checked from whichever side
 * shows the effect, so C++ getters often supply the expected text. The store has a fixture of its
 * own, which points it at a temporary directory and destroys its instance around each test. Error
 * checks compare the complete message, trailing blanks included.
 */
#include "support/ManualBindingsHost.h"

#include "engine/base/settings/UserDefault.h"
#include "engine/base/events/Touch.h"
#include "engine/platform/files/FileUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace ccbase_test {

// Adds nothing to the host; TEST_F takes the suite name from the fixture class, so this gives the
// tests a name of their own.
class CcBaseClasses : public manualtest::ManualBindingsHost {};

TEST_F(CcBaseClasses, RefCountsByHand)
{
    // The starting count is stored rather than assumed to be 1, since create may leave other
    // references on the node. Only the difference is checked.
    ASSERT_EQ(0, run("n = cc.Node:create() before = n:getReferenceCount()"));
    EXPECT_EQ("true", eval("n:retain() == n and n:getReferenceCount() == before + 1"));
    // Balances the retain above and must follow it; alone it would give up a reference the script
    // does not own.
    EXPECT_EQ("true", eval("n:release() == n and n:getReferenceCount() == before"));
    // reached through the base from every derived class; not from a class without base
    EXPECT_EQ("true", eval("cc.Scheduler:new().retain ~= nil and cc.Touch:new().getReferenceCount ~= nil"));
    EXPECT_EQ("nil", eval("cc.UserDefault.retain"));
    // n is a cc.Node, yet the message names cc.Ref, the class where the method is bound.
    EXPECT_EQ("cc.Ref:retain has wrong number of arguments: 1, was expecting 0 \n", errorOf("n:retain(1)"));
    EXPECT_EQ("invalid 'self' in function 'lua_veved2er_Ref_release'", errorOf("cc.Ref.release({})"));
}

TEST_F(CcBaseClasses, SchedulerOfItsOwn)
{
    ASSERT_EQ(0, run("s = cc.Scheduler:new()"));
    EXPECT_EQ("cc.Scheduler", eval("tolua.type(s)"));
    EXPECT_EQ("true", eval("s:setTimeScale(2) == s and s:getTimeScale() == 2"));
    // The fixture's scheduler must still run at scale 1, which shows that new made a separate
    // object.
    EXPECT_EQ(1.0f, scheduler->getTimeScale()) << "not the director's";
    int ran = 0;
    auto* own = global<veved2d::Scheduler>("s");
    // The function is only queued here. Lua clears the queue before update runs, so ran must stay
    // 0; a call made at once would also be caught.
    own->performFunctionInVevedThread([&] { ++ran; });
    EXPECT_EQ("true", eval("s:removeAllFunctionsToBePerformedInVevedThread() == s"));
    own->update(0.1f);
    EXPECT_EQ(0, ran);
    EXPECT_EQ("invalid arguments in function 'lua_veved2er_Scheduler_setTimeScale'", errorOf("s:setTimeScale({})"));
}

TEST_F(CcBaseClasses, TimerState)
{
    // Scripts have no constructor for timers, as the last check shows, so the object is made in
    // C++ and handed over as the global t.
    auto* timer = new veved2d::TimerTargetCallback();
    // The autorelease pool takes over the reference from new, so nothing below may release the
    // timer.
    timer->autorelease();
    int fired = 0;
    timer->initWithCallback(scheduler, [&](float) { ++fired; }, this, "k", 0.0f, 1, 0.0f);
    setGlobal("t", timer, "cc.Timer");
    EXPECT_EQ("cc.Timer", eval("tolua.type(t)"));
    ASSERT_EQ(0, run("t:setupTimerWithInterval(0, 1, 0) t:update(0) t:update(0.1)"));
    // How often the two updates fire is not fixed here, only that it is at least once. The stored
    // count then lets trigger be checked for exactly one more call.
    const int byUpdates = fired;
    EXPECT_GE(byUpdates, 1);
    EXPECT_EQ("true", eval("t:trigger(0.1) == t"));
    EXPECT_EQ(byUpdates + 1, fired);
    // The expected text is taken from the C++ timer, so the test checks that both sides agree
    // rather than a particular state.
    EXPECT_EQ(timer->isExhausted() ? "true" : "false", eval("t:isExhausted()"));
    EXPECT_EQ("false", eval("t:isAborted()"));
    // setAborted is a plain switch without an argument, unlike most setters here; the flag was
    // false just before.
    EXPECT_EQ("true", eval("t:setAborted() == t and t:isAborted()"));
    EXPECT_EQ("true", eval("t:cancel() == t"));
    EXPECT_EQ("cc.Timer:setAborted has wrong number of arguments: 1, was expecting 0 \n", errorOf("t:setAborted(true)"));
    EXPECT_EQ("invalid arguments in function 'lua_veved2er_Timer_setupTimerWithInterval'",
              errorOf("t:setupTimerWithInterval('x', 1, 0)"));
    EXPECT_EQ("nil", eval("cc.Timer.new"));
}

TEST_F(CcBaseClasses, TouchPoints)
{
    ASSERT_EQ(0, run("t = cc.Touch:new()"));
    EXPECT_EQ("true", eval("t:setTouchInfo(1, 10, 20) == t"));
    EXPECT_EQ("1 10 20 0", eval("t:getId() .. ' ' .. t:getLocationInView().x .. ' ' .. t:getLocationInView().y .. "
                                "' ' .. t:getCurrentForce()"));
    // The second call moves the same touch and adds force 0.5 and maximum 1. The start point stays
    // at x 10, the previous point becomes the old one with y 20, and the delta in x is 14 - 10 =
    // 4.
    ASSERT_EQ(0, run("t:setTouchInfo(2, 14, 23, 0.5, 1)"));
    EXPECT_EQ("2 0.5 1 10 20 4",
              eval("t:getId() .. ' ' .. t:getCurrentForce() .. ' ' .. t:getMaxForce() .. ' ' .. "
                   "t:getStartLocationInView().x .. ' ' .. t:getPreviousLocationInView().y .. ' ' .. "
                   "t:getDelta().x"));
    auto* touch = global<veved2d::Touch>("t");
    // These expected values are read from the C++ touch instead of being written out. Both sides
    // are cut to whole numbers, so number formatting plays no part.
    EXPECT_EQ(std::to_string(static_cast<int>(touch->getLocation().y)) + " "
                  + std::to_string(static_cast<int>(touch->getStartLocation().y)) + " "
                  + std::to_string(static_cast<int>(touch->getPreviousLocation().x)),
              eval("string.format('%d %d %d', t:getLocation().y, t:getStartLocation().y, t:getPreviousLocation().x)"));
    EXPECT_EQ(std::to_string(static_cast<int>(touch->getDelta().y)), eval("string.format('%d', t:getDelta().y)"));
    // Scripts see the method as getId only, while its error messages say getID.
    EXPECT_EQ("nil", eval("t.getID"));
    EXPECT_EQ("cc.Touch:setTouchInfo has wrong number of arguments: 4, was expecting 3 \n",
              errorOf("t:setTouchInfo(1, 2, 3, 4)"));
    // The count is right but the y value is a string. The message is still the one about the
    // count, so it reads 3 against 3.
    EXPECT_EQ("cc.Touch:setTouchInfo has wrong number of arguments: 3, was expecting 3 \n",
              errorOf("t:setTouchInfo(1, 2, 'x')"));
    EXPECT_EQ("cc.Touch:getID has wrong number of arguments: 1, was expecting 0 \n", errorOf("t:getId(1)"));
    EXPECT_EQ("invalid 'self' in function 'lua_veved2er_Touch_getID'", errorOf("cc.Touch.getId(cc.Node:create())"));
    EXPECT_EQ("cc.Touch:Touch has wrong number of arguments: 1, was expecting 0 \n", errorOf("cc.Touch:new(1)"));
}

// The store's path is fixed for the whole run: one writable directory.
class CcUserDefault : public manualtest::ManualBindingsHost {
protected:
    // The local static is built on the first call and kept until the program ends. The tests
    // therefore share the store's file as well, and a value written by one may be seen by another.
    static testsupport::TempDir& dir()
    {
        static testsupport::TempDir d;
        return d;
    }
    void SetUp() override
    {
        ManualBindingsHost::SetUp();
        veved2d::FileUtils::getInstance()->setWritablePath(dir().path());
        // Comes after the path is set and before getInstance, so that the instance fetched next is
        // a new one that uses the temporary directory.
        veved2d::UserDefault::destroyInstance();
        ASSERT_EQ(0, run("ud = cc.UserDefault:getInstance()"));
    }
    void TearDown() override
    {
        veved2d::UserDefault::destroyInstance();
        ManualBindingsHost::TearDown();
    }
};

TEST_F(CcUserDefault, ValuesRoundTripThroughTheFile)
{
    EXPECT_EQ("cc.UserDefault", eval("tolua.type(ud)"));
    // Nothing is inserted between the two parts, so the directory path must already end in a
    // separator.
    EXPECT_EQ(dir().path() + "UserDefault.xml", eval("cc.UserDefault:getXMLFilePath()"));
    EXPECT_EQ("true", eval("cc.UserDefault:isXMLFileExist()"));
    // Each setter returns ud, which allows the chain. The string '-7' is taken as an integer and
    // the number 12 as a string, and a key with a zero byte is cut there, so it is read back as
    // 'cut'. flush comes last, before the instance is destroyed.
    ASSERT_EQ(0, run("ud:setBoolForKey('b', true):setIntegerForKey('i', '-7'):setFloatForKey('f', 0.5)"
                     ":setDoubleForKey('d', 0.1):setStringForKey('s', 12):setStringForKey('cut\\0off', 'v'):flush()"));
    // a fresh instance reads them back from the file
    veved2d::UserDefault::destroyInstance();
    // No test sets 'never', so its rows show the defaults: 0 for an integer, or the second
    // argument. The 0.1 row compares inside Lua, because printed text could hide lost digits.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"ud:getBoolForKey('b')", "true"},
        {"ud:getIntegerForKey('i')", "-7"},
        {"ud:getFloatForKey('f')", "0.5"},
        {"ud:getDoubleForKey('d') == 0.1", "true"},
        {"ud:getStringForKey('s')", "12"},
        {"ud:getStringForKey('cut')", "v"},
        {"ud:getIntegerForKey('never')", "0"},
        {"ud:getIntegerForKey('never', 5)", "5"},
        {"ud:getBoolForKey('never', true)", "true"},
        {"ud:getStringForKey('never', 'dflt')", "dflt"},
        {"ud:getDoubleForKey('never', 2.5)", "2.5"},
        {"ud:getFloatForKey('never', '1.5')", "1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, eval(c.expression)) << c.expression;
    EXPECT_EQ("true", eval("ud:deleteValueForKey('s') == ud and ud:getStringForKey('s', 'gone') == 'gone'"));
}

TEST_F(CcUserDefault, KeptUserdataReachesTheCurrentInstance)
{
    EXPECT_EQ("true", eval("cc.UserDefault:destroyInstance() == cc.UserDefault"));
    // ud was fetched before the instance was destroyed. It must still work, acting on the current
    // instance rather than the one it came from.
    EXPECT_EQ("true", eval("ud:setIntegerForKey('kept', 3) == ud and ud:getIntegerForKey('kept') == 3"));
    // Reading through C++ proves that the value reached the live store.
    EXPECT_EQ(3, veved2d::UserDefault::getInstance()->getIntegerForKey("kept"));
    EXPECT_EQ("true", eval("cc.UserDefault:getInstance() == cc.UserDefault:getInstance()"));
}

TEST_F(CcUserDefault, Errors)
{
    // A default of the wrong type is reported as a wrong count, and the number 1 is not accepted
    // as a boolean. The last row calls an instance method on the class table, which is no valid
    // self.
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"cc.UserDefault:getInstance(1)", "cc.UserDefault:getInstance has wrong number of arguments: 1, was expecting 0\n"},
        {"ud:getIntegerForKey('k', 'x')",
         "cc.UserDefault:getIntegerForKey has wrong number of arguments: 2, was expecting 1 \n"},
        {"ud:getStringForKey()", "cc.UserDefault:getStringForKey has wrong number of arguments: 0, was expecting 1 \n"},
        {"ud:setStringForKey({}, 'v')", "invalid arguments in function 'lua_veved2er_UserDefault_setStringForKey'"},
        {"ud:setBoolForKey('k', 1)", "invalid arguments in function 'lua_veved2er_UserDefault_setBoolForKey'"},
        {"ud:flush(1)", "cc.UserDefault:flush has wrong number of arguments: 1, was expecting 0 \n"},
        {"cc.UserDefault:isXMLFileExist(1)",
         "cc.UserDefault:isXMLFileExist has wrong number of arguments: 1, was expecting 0\n "},
        {"cc.UserDefault.getBoolForKey(cc.Node:create(), 'k')",
         "invalid 'self' in function 'lua_veved2er_UserDefault_getBoolForKey'"},
        {"cc.UserDefault:getBoolForKey('k')", "invalid 'self' in function 'lua_veved2er_UserDefault_getBoolForKey'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, errorOf(c.code)) << c.code;
}

} // namespace ccbase_test
