/*
 * Drives the Lua bindings of the two audio engines and of the audio profile by running script text
 * in a Lua state and comparing the result, as text, with what is expected. A test usually prepares
 * globals with run, then hands a table of rows to expect, which evaluates them in order in that
 * same state, so a row can depend on the ones before it. Results that come later, such as finish
 * and preload callbacks, are delivered while the test pumps frames of the main thread loop. The
 * engine settings are static and outlive a test, so the fixture puts them back in TearDown. Tests
 * of callback lifetime compare the number of stored Lua functions before and after.
 */
#include "support/ManualBindingsHost.h"
#include "engine/audio/AudioTestSupport.h"
#include "support/LuaBindingTexts.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaRegistrars.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace audiobind_test {

using veved2d::experimental::AudioEngine;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// One row: a Lua expression and the text its evaluation must give. The members are strings and not
// character pointers because many rows are put together at run time from helper results or a
// computed id.
struct Case {
    std::string code;
    std::string expected;
};

// The fixture keeps a fixed nesting: the loop is made before the Lua host is set up and finished
// after the host is torn down. GoogleTest builds a new fixture for each test, so Lua globals do
// not pass from one test to the next, while the static engine state would.
class AudioBindings : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        loop = std::make_unique<testsupport::MainThreadLoop>();
        LuaTestHost::SetUp();
        veved2d::lua_register_all_modules(L);
        // The scripts name the sound files through the globals short and long, which hold paths. A
        // test that waits for a sound to end uses short; one that needs voices still playing while
        // it looks at them uses long.
        lua_pushstring(L, sounds.shortOgg.c_str());
        lua_setglobal(L, "short");
        lua_pushstring(L, sounds.longOgg.c_str());
        lua_setglobal(L, "long");
    }
    void TearDown() override
    {
        // Ending the engine comes before the Lua state goes away, because a voice may still hold a
        // stored Lua function that has to be given back. Some tests have already ended the engine
        // from Lua, so this can be a second end in a row.
        AudioEngine::end();
        // A test may leave the engine disabled or with a lower instance limit, as
        // EngineValuesWithoutSound does with false and 5. Without these two resets the tests that
        // play sounds later in the same process would get -1.
        AudioEngine::setEnabled(true);
        AudioEngine::setMaxAudioInstance(AudioEngine::kMaxAudioInstances);
        VevedAudio::SimpleAudioEngine::end();
        LuaTestHost::TearDown();
        loop->finish();
    }
    // Evaluates the first n rows in order. A mismatch is recorded with the row's code and the loop
    // goes on, so after one failure look at the earliest one first: later rows may fail only
    // because they build on it.
    void expect(const Case* cases, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(cases[i].expected, eval(cases[i].code)) << cases[i].code;
    }
    // Takes the row count from the array type, so a table can grow without a number to keep in
    // step. The two-argument call inside selects the pointer overload and does not recurse;
    // callers use that overload directly to run only the head of a table.
    template <size_t N>
    void expect(const Case (&cases)[N])
    {
        expect(cases, N);
    }
    // Frames for about the given milliseconds.
    void runFor(int millis)
    {
        // Uses the steady clock, so a change of the system time cannot stretch or cut the wait.
        // The short sleep after each frame leaves time for other threads; the last frame may end a
        // little past the limit, and a value of 0 runs no frame.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
        while (std::chrono::steady_clock::now() < end) {
            loop->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Pumps frames until the expression evaluates to the text true or the limit of 4000 is
    // reached. An expression that raises an error gives an error text, which counts as not yet
    // true, so a typing mistake shows up as a timeout.
    bool runUntilTrue(const std::string& expression)
    {
        return loop->runUntil([&] { return eval(expression) == "true"; }, 4000);
    }
    // Tests read this once at the start and compare against that value, not against zero, so
    // functions already held for other reasons do not disturb them.
    int storedFunctions() { return manualtest::storedLuaFunctions(L); }

    const audiotest::Sounds& sounds = audiotest::Sounds::get();
    std::unique_ptr<testsupport::MainThreadLoop> loop;
};

// The trailing colon belongs to the name in the expected texts: with preload added it reads
// ccexp.AudioEngine:preload.
const std::string kEngine = "ccexp.AudioEngine:";
// Gives the text for a wrong number of arguments. The count leaves out the class before the colon,
// so setCurrentTime(1) is 1 where 2 are expected. For functions with optional arguments the
// expected number is the smallest one, even when too many were passed: play2d with 5 arguments
// still names 1.
std::string engineCount(const char* name, int argc, int expected)
{
    return staticCount(kEngine + name, argc, expected);
}
// Gives the text for an argument of the wrong type. It names the function in the underscore form,
// for example audioengine_AudioEngine_getVolume, and not by its Lua name as the count text does.
std::string engineInvalid(const char* name)
{
    return invalidArgs(std::string("audioengine_AudioEngine_") + name);
}

TEST_F(AudioBindings, ModuleEntriesRegisterBothModulesAndTheirNames)
{
    const char* names[] = {"lua_register_vevedaudio_module", "lua_register_audioengine_module"};
    for (const char* name : names) {
        // Stays false both when the name is not in the registrar table and when its entry has a
        // null registrar, so one check covers the two cases.
        bool filled = false;
        for (size_t i = 0; i < veved2d::kLuaModuleRegistrarCount; ++i)
            if (std::strcmp(veved2d::kLuaModuleRegistrars[i].name, name) == 0)
                filled = veved2d::kLuaModuleRegistrars[i].registrar != nullptr;
        EXPECT_TRUE(filled) << name;
    }
    // These maps translate C++ class names to Lua type names. The last one is keyed by the typeid
    // name, whose spelling depends on the compiler, so the key is computed and not written out.
    EXPECT_EQ(luaconv_class_to_lua_type["AudioEngine"], "ccexp.AudioEngine");
    EXPECT_EQ(luaconv_class_to_lua_type["AudioProfile"], "ccexp.AudioProfile");
    EXPECT_EQ(luaconv_class_to_lua_type["SimpleAudioEngine"], "cc.SimpleAudioEngine");
    EXPECT_EQ(luaconv_typeid_to_lua_type[typeid(AudioEngine).name()], "ccexp.AudioEngine");

    // 27 functions and the hand-written one; the profile's new and fields.
    const char* count = "(function() local n = 0 for k, v in pairs(getmetatable(ccexp.AudioEngine)) do "
                        "if type(v) == 'function' and not k:find('^__') then n = n + 1 end end return n end)()";
    // The counting expression looks at functions only and skips keys that start with two
    // underscores, so metamethods and nested tables do not count. Adding or removing a bound
    // function changes the 28.
    const Case cases[] = {
        {count, "28"},
        {"type(getmetatable(ccexp.AudioEngine).setFinishCallback)", "function"},
        {"type(getmetatable(ccexp.AudioProfile)['.get'].maxInstances)", "function"},
        {"type(getmetatable(ccexp.AudioProfile)['.set'].minDelay)", "function"},
        {"type(getmetatable(cc.SimpleAudioEngine).playMusic)", "function"},
    };
    expect(cases);
    // A second registration keeps one class of each.
    veved2d::lua_register_all_modules(L);
    // Only the first row, the count of 28, is run again after the second registration.
    expect(cases, 1);
}

// Each row is a call the binding must refuse, and the expected text tells at which step. The
// argument count is tested before the types: getVolume() gives the count text and getVolume({})
// the invalid one. A nil in the list counts as an argument, which is why play2d('a', true, 0.5,
// nil, 1) has 5.
TEST_F(AudioBindings, EveryEngineTextAndItsCount)
{
    const int before = storedFunctions();
    // The texts use the engine's function name, so endToLua is reported as end. Numeric strings
    // are accepted as numbers, hence the refused strings here are ones like 'abc' and 'x'. A
    // boolean is stricter: setEnabled(1) and setLoop(1, 2) are refused.
    const Case cases[] = {
        {"ccexp.AudioEngine:lazyInit(1)", engineCount("lazyInit", 1, 0)},
        {"ccexp.AudioEngine:setCurrentTime(1)", engineCount("setCurrentTime", 1, 2)},
        {"ccexp.AudioEngine:setCurrentTime('x', 1)", engineInvalid("setCurrentTime")},
        {"ccexp.AudioEngine:setCurrentTime(1, {})", engineInvalid("setCurrentTime")},
        {"ccexp.AudioEngine:getVolume()", engineCount("getVolume", 0, 1)},
        {"ccexp.AudioEngine:getVolume({})", engineInvalid("getVolume")},
        {"ccexp.AudioEngine:uncache()", engineCount("uncache", 0, 1)},
        {"ccexp.AudioEngine:uncache({})", engineInvalid("uncache")},
        {"ccexp.AudioEngine:resumeAll(1)", engineCount("resumeAll", 1, 0)},
        {"ccexp.AudioEngine:stopAll(1)", engineCount("stopAll", 1, 0)},
        {"ccexp.AudioEngine:pause()", engineCount("pause", 0, 1)},
        {"ccexp.AudioEngine:pause('abc')", engineInvalid("pause")},
        {"ccexp.AudioEngine:getMaxAudioInstance(1)", engineCount("getMaxAudioInstance", 1, 0)},
        {"ccexp.AudioEngine:isEnabled(1)", engineCount("isEnabled", 1, 0)},
        {"ccexp.AudioEngine:getCurrentTime()", engineCount("getCurrentTime", 0, 1)},
        {"ccexp.AudioEngine:getCurrentTime(true)", engineInvalid("getCurrentTime")},
        {"ccexp.AudioEngine:setMaxAudioInstance()", engineCount("setMaxAudioInstance", 0, 1)},
        {"ccexp.AudioEngine:setMaxAudioInstance('x')", engineInvalid("setMaxAudioInstance")},
        {"ccexp.AudioEngine:isLoop(1, 2)", engineCount("isLoop", 2, 1)},
        {"ccexp.AudioEngine:isLoop({})", engineInvalid("isLoop")},
        {"ccexp.AudioEngine:pauseAll(1)", engineCount("pauseAll", 1, 0)},
        {"ccexp.AudioEngine:uncacheAll(1)", engineCount("uncacheAll", 1, 0)},
        {"ccexp.AudioEngine:setVolume(1)", engineCount("setVolume", 1, 2)},
        {"ccexp.AudioEngine:setVolume(1, 'loud')", engineInvalid("setVolume")},
        // Conversion failures of preload and getProfile are count errors.
        {"ccexp.AudioEngine:preload()", overloadedCount(kEngine + "preload", 0, 1)},
        {"ccexp.AudioEngine:preload({})", overloadedCount(kEngine + "preload", 1, 1)},
        {"ccexp.AudioEngine:preload({}, 1)", overloadedCount(kEngine + "preload", 2, 1)},
        {"ccexp.AudioEngine:preload('a', 1, 2)", overloadedCount(kEngine + "preload", 3, 1)},
        {"ccexp.AudioEngine:setEnabled()", engineCount("setEnabled", 0, 1)},
        {"ccexp.AudioEngine:setEnabled(1)", engineInvalid("setEnabled")},
        {"ccexp.AudioEngine:play2d()", engineCount("play2d", 0, 1)},
        {"ccexp.AudioEngine:play2d('a', true, 0.5, nil, 1)", engineCount("play2d", 5, 1)},
        {"ccexp.AudioEngine:play2d('a', true, 0.5, 1)", engineInvalid("play2d")},
        {"ccexp.AudioEngine:play2d('a', 'x')", engineInvalid("play2d")},
        {"ccexp.AudioEngine:play2d({}, true)", engineInvalid("play2d")},
        {"ccexp.AudioEngine:play2d('a', true, 0.5, cc.SimpleAudioEngine:getInstance())", engineInvalid("play2d")},
        {"ccexp.AudioEngine:getState()", engineCount("getState", 0, 1)},
        {"ccexp.AudioEngine:getState('x')", engineInvalid("getState")},
        {"ccexp.AudioEngine:resume()", engineCount("resume", 0, 1)},
        {"ccexp.AudioEngine:resume({})", engineInvalid("resume")},
        {"ccexp.AudioEngine:stop()", engineCount("stop", 0, 1)},
        {"ccexp.AudioEngine:stop({})", engineInvalid("stop")},
        {"ccexp.AudioEngine:endToLua(1)", engineCount("end", 1, 0)},
        {"ccexp.AudioEngine:getDuration()", engineCount("getDuration", 0, 1)},
        {"ccexp.AudioEngine:getDuration({})", engineInvalid("getDuration")},
        {"ccexp.AudioEngine:setLoop(1)", engineCount("setLoop", 1, 2)},
        {"ccexp.AudioEngine:setLoop(1, 2)", engineInvalid("setLoop")},
        {"ccexp.AudioEngine:getDefaultProfile(1)", engineCount("getDefaultProfile", 1, 0)},
        {"ccexp.AudioEngine:getProfile()", overloadedCount(kEngine + "getProfile", 0, 1)},
        {"ccexp.AudioEngine:getProfile({})", overloadedCount(kEngine + "getProfile", 1, 1)},
        {"ccexp.AudioEngine:getProfile(true)", overloadedCount(kEngine + "getProfile", 1, 1)},
        {"ccexp.AudioEngine:getPlayingAudioCount(1)", engineCount("getPlayingAudioCount", 1, 0)},
        {"ccexp.AudioEngine:setFinishCallback(1)", engineCount("setFinishCallback", 1, 2)},
        {"ccexp.AudioEngine:setFinishCallback('x', print)", engineInvalid("setFinishCallback")},
        {"ccexp.AudioEngine:setFinishCallback(nil, print)", engineInvalid("setFinishCallback")},
        {"ccexp.AudioProfile:new(1)", methodCount("ccexp.AudioProfile:AudioProfile", 1, 0)},
        // With a dot the class slot takes the first argument.
        {"ccexp.AudioEngine.getState(3)", engineCount("getState", 0, 1)},
    };
    expect(cases);
    EXPECT_EQ(storedFunctions(), before); // refused before the function is kept
}

// The rows form one sequence. Both 0 and 33 are refused as instance limits, then '5' is converted
// and read back as 5. The id 999 belongs to no voice and gives neutral values: -1 for state and
// duration, 0 for volume and time. Once the engine is disabled even the existing file behind short
// gives -1. The nil passed to setEnabled is taken as false, so the last row still reads false.
TEST_F(AudioBindings, EngineValuesWithoutSound)
{
    const Case cases[] = {
        {"ccexp.AudioEngine:lazyInit()", "true"},
        {"ccexp.AudioEngine:isEnabled()", "true"},
        {"ccexp.AudioEngine:getMaxAudioInstance()", "32"},
        {"ccexp.AudioEngine:setMaxAudioInstance(0)", "false"},
        {"ccexp.AudioEngine:setMaxAudioInstance(33)", "false"},
        {"ccexp.AudioEngine:setMaxAudioInstance('5')", "true"},
        {"ccexp.AudioEngine:getMaxAudioInstance()", "5"},
        {"ccexp.AudioEngine:getState(999)", "-1"},
        {"ccexp.AudioEngine:getVolume(999)", "0"},
        {"ccexp.AudioEngine:getDuration(999)", "-1"},
        {"ccexp.AudioEngine:isLoop(999)", "false"},
        {"ccexp.AudioEngine:getCurrentTime(999)", "0"},
        {"ccexp.AudioEngine:setCurrentTime(999, 1)", "false"},
        {"ccexp.AudioEngine:getPlayingAudioCount()", "0"},
        {"ccexp.AudioEngine:getProfile('none')", "nil"},
        {"ccexp.AudioEngine:getProfile(nil)", "nil"},
        {"tolua.type(ccexp.AudioEngine:getDefaultProfile())", "ccexp.AudioProfile"},
        {"ccexp.AudioEngine:getDefaultProfile() == ccexp.AudioEngine:getDefaultProfile()", "true"},
        {"ccexp.AudioEngine:play2d('/no/such.ogg')", "-1"},
        {"ccexp.AudioEngine:pause('7') == ccexp.AudioEngine", "true"},
        {"ccexp.AudioEngine:setEnabled(false) == ccexp.AudioEngine", "true"},
        {"ccexp.AudioEngine:play2d(short)", "-1"},
        {"ccexp.AudioEngine:setEnabled(nil) == ccexp.AudioEngine", "true"},
        {"ccexp.AudioEngine:isEnabled()", "false"},
    };
    expect(cases);
}

TEST_F(AudioBindings, Play2dFormsDefaultsAndProfileLimits)
{
    // Starts one voice for each way to call play2d, all on the long sound so that they are still
    // playing when the rows below ask about them. The fourth call mixes nil for the loop, a
    // numeric string for the volume and nil for the profile.
    ASSERT_EQ(0, run("ids = {"
                     "  ccexp.AudioEngine:play2d(long),"
                     "  ccexp.AudioEngine:play2d(long, true),"
                     "  ccexp.AudioEngine:play2d(long, true, 0.5),"
                     "  ccexp.AudioEngine:play2d(long, nil, '0.25', nil),"
                     "  ccexp.AudioEngine:play2d(long, false, 2) }"));
    // Left out or nil, the loop flag is false; a volume left out is 1. The volume 2 of the fifth
    // call reads back as 1, so values above the range are cut to it.
    const Case forms[] = {
        {"#ids", "5"},
        {"ids[1] >= 0 and ids[2] > ids[1] and ids[5] > ids[4]", "true"},
        {"ccexp.AudioEngine:isLoop(ids[1])", "false"},
        {"ccexp.AudioEngine:getVolume(ids[1])", "1"},
        {"ccexp.AudioEngine:isLoop(ids[2])", "true"},
        {"ccexp.AudioEngine:getVolume(ids[3])", "0.5"},
        {"ccexp.AudioEngine:isLoop(ids[4])", "false"},
        {"ccexp.AudioEngine:getVolume(ids[4])", "0.25"},
        {"ccexp.AudioEngine:getVolume(ids[5])", "1"},
        {"ccexp.AudioEngine:getPlayingAudioCount()", "5"},
    };
    expect(forms);

    // A profile of the script: its limit counts its own voices only.
    ASSERT_EQ(0, run("p = ccexp.AudioProfile:new(); p.name = 'fx'; p.maxInstances = 1;"
                     "fx1 = ccexp.AudioEngine:play2d(long, false, 1, p);"
                     "fx2 = ccexp.AudioEngine:play2d(long, false, 1, p)"));
    // The profile named by the text of 3, not the profile of audio id 3.
    ASSERT_EQ(0, run("q = ccexp.AudioProfile:new(); q.name = 3; three = ccexp.AudioEngine:play2d(long, false, 1, q)"));
    // With maxInstances 1 the first fx voice plays and the second gets -1, although five other
    // voices are running. The row for getState(3) shows that a voice with id 3 exists, so
    // getProfile(3) really has two possible readings and must take the 3 as a name. Two lookups of
    // one engine profile give the same Lua object, whereas p is the script's own object.
    const Case limits[] = {
        {"fx1 >= 0", "true"},
        {"fx2", "-1"},
        {"ccexp.AudioEngine:getProfile('fx').maxInstances", "1"},
        {"tolua.type(ccexp.AudioEngine:getProfile('fx'))", "ccexp.AudioProfile"},
        {"ccexp.AudioEngine:getProfile('fx') == p", "false"}, // the engine's copy
        {"ccexp.AudioEngine:getState(3) >= 0", "true"},
        {"ccexp.AudioEngine:getProfile(3).name", "3"},
        {"ccexp.AudioEngine:getProfile(3) == ccexp.AudioEngine:getProfile('3')", "true"},
    };
    expect(limits);

    // The default profile as Lua sees it is the engine's own.
    ASSERT_EQ(0, run("d = ccexp.AudioEngine:getDefaultProfile(); d.maxInstances = 1"));
    // Read from C++ to show that the write in Lua reached the engine's object and not a copy.
    EXPECT_EQ(AudioEngine::getDefaultProfile()->maxInstances, 1u);
    // The limit is 1, yet the first play succeeds: the five voices started without a profile at
    // the top of the test do not use it up. The third row shows that a nil profile falls under the
    // default profile's limit just as a missing one does.
    const Case defaults[] = {
        {"ccexp.AudioEngine:play2d(long) >= 0", "true"},
        {"ccexp.AudioEngine:play2d(long)", "-1"},
        {"ccexp.AudioEngine:play2d(long, false, 1, nil)", "-1"},
    };
    expect(defaults);

    // The engine's own limit.
    ASSERT_EQ(0, run("ccexp.AudioEngine:setMaxAudioInstance(ccexp.AudioEngine:getPlayingAudioCount())"));
    // By now 5 + 1 + 1 + 1 = 8 voices are playing: the first five, one of fx, one of q and one of
    // the default profile. With the engine limit set to that count no place is left. The profile q
    // sets no limit of its own, so the -1 comes from the engine limit.
    EXPECT_EQ("-1", eval("ccexp.AudioEngine:play2d(long, false, 1, q)"));
}

TEST_F(AudioBindings, FinishCallbackRunsOnceForAVoiceThatEndsByItself)
{
    const int before = storedFunctions();
    // The callback records both of its arguments, so the checks below can compare the id and the
    // path as well as the number of calls.
    ASSERT_EQ(0, run("calls = {}; id = ccexp.AudioEngine:play2d(short);"
                     "r = ccexp.AudioEngine:setFinishCallback(id, function(i, p) calls[#calls + 1] = {i, p} end)"));
    EXPECT_EQ(eval("r"), "nil");
    EXPECT_EQ(storedFunctions(), before + 1);
    // Must stop the test on failure, since the checks below index calls[1].
    ASSERT_TRUE(runUntilTrue("#calls > 0"));
    // More frames after the first call give a wrongly repeated one the chance to show up before
    // the count is checked.
    runFor(150);
    EXPECT_EQ(eval("#calls"), "1");
    EXPECT_EQ(eval("calls[1][1] == id"), "true");
    EXPECT_EQ(eval("calls[1][2]"), sounds.shortOgg);
    EXPECT_EQ(storedFunctions(), before);
}

TEST_F(AudioBindings, FinishCallbackDroppedUncalledIsReleased)
{
    const int before = storedFunctions();
    // One Lua function is set on four voices, and the count still rises by 4: each
    // setFinishCallback keeps its own reference, which has to be released on its own.
    ASSERT_EQ(0, run("called = 0; local f = function() called = called + 1 end;"
                     "a = ccexp.AudioEngine:play2d(long); b = ccexp.AudioEngine:play2d(long);"
                     "c = ccexp.AudioEngine:play2d(long); d = ccexp.AudioEngine:play2d(short);"
                     "for _, id in ipairs({a, b, c, d}) do ccexp.AudioEngine:setFinishCallback(id, f) end"));
    EXPECT_EQ(storedFunctions(), before + 4);
    // stop of a voice that has not ended
    ASSERT_EQ(0, run("ccexp.AudioEngine:stop(a)"));
    EXPECT_EQ(storedFunctions(), before + 3);
    // no voice of that id
    ASSERT_EQ(0, run("ccexp.AudioEngine:setFinishCallback(12345, function() called = 100 end)"));
    // The function for the unknown id 12345 is not kept, so the count stays at 3 above the start.
    EXPECT_EQ(storedFunctions(), before + 3);
    // not a function: id 0, nothing kept; b's earlier callback is replaced
    ASSERT_EQ(0, run("ccexp.AudioEngine:setFinishCallback(b, 5)"));
    // The 5 replaces b's callback with nothing, which takes the count from 3 to 2. The two left
    // are those of c and d, and stopAll releases both.
    EXPECT_EQ(storedFunctions(), before + 2);
    ASSERT_EQ(0, run("ccexp.AudioEngine:stopAll()"));
    EXPECT_EQ(storedFunctions(), before);
    // The short sound of d would have ended well within this time, so a callback that survived
    // stopAll would be called here and change called from 0.
    runFor(400);
    EXPECT_EQ(eval("called"), "0");

    // Ending the engine is a release path of its own: the voice is neither stopped nor finished
    // when endToLua runs.
    ASSERT_EQ(0, run("e = ccexp.AudioEngine:play2d(long); ccexp.AudioEngine:setFinishCallback(e, print)"));
    EXPECT_EQ(storedFunctions(), before + 1);
    ASSERT_EQ(0, run("ccexp.AudioEngine:endToLua()"));
    EXPECT_EQ(storedFunctions(), before);
}

TEST_F(AudioBindings, ProfileFields)
{
    ASSERT_EQ(0, run("p = ccexp.AudioProfile:new()"));
    // The rows share p, and each starts from the value the one before left. They are wrapped in a
    // function called at once because an assignment is a statement and eval takes an expression.
    // Numbers follow two rules: 3.7 is cut to 3 and -1 leaves the 3 as it was, but 'x' or a table
    // sets 0. The last row clears p and so has to stay last; it collects twice because Lua frees a
    // finalized userdata only in a later cycle.
    const Case cases[] = {
        {"tolua.type(p)", "ccexp.AudioProfile"},
        {"p.name == ''", "true"},
        {"p.maxInstances", "0"},
        {"p.minDelay", "0"},
        {"(function() p.name = 12 return p.name end)()", "12"},
        {"(function() p.name = 'fx' return p.name end)()", "fx"},
        // not text: unchanged
        {"(function() p.name = {} return p.name end)()", "fx"},
        {"(function() p.name = nil return p.name end)()", "fx"},
        {"(function() p.maxInstances = 3.7 return p.maxInstances end)()", "3"},
        {"(function() p.maxInstances = -1 return p.maxInstances end)()", "3"},
        {"(function() p.maxInstances = '5' return p.maxInstances end)()", "5"},
        {"(function() p.maxInstances = 'x' return p.maxInstances end)()", "0"},
        {"(function() p.minDelay = 0.25 return p.minDelay end)()", "0.25"},
        {"(function() p.minDelay = {} return p.minDelay end)()", "0"},
        // a setter called with other than (object, value) does nothing
        {"(function() getmetatable(p)['.set'].name(p, 'x', 'y') return p.name end)()", "fx"},
        {"ccexp.AudioProfile.name", "nil"},
        // Lua owns it: collected without harm
        {"(function() p = nil collectgarbage() collectgarbage() return p end)()", "nil"},
    };
    expect(cases);
}

TEST_F(AudioBindings, EndForgetsTheEngineProfilesPushedToLua)
{
    // Sets up three kinds of profile object: d and named belong to the engine, the default one and
    // its copy of own, while own belongs to the script. Ending the engine may only invalidate the
    // first two.
    ASSERT_EQ(0, run("d = ccexp.AudioEngine:getDefaultProfile(); d.maxInstances = 2; d.name = 'old';"
                     "own = ccexp.AudioProfile:new(); own.name = 'own';"
                     "ccexp.AudioEngine:play2d(long, false, 1, own); named = ccexp.AudioEngine:getProfile('own');"
                     "r = ccexp.AudioEngine:endToLua()"));
    // Objects whose profile is gone read nil in each field and ignore writes, so the 4 assigned to
    // d is lost. The object own keeps its name. Asking for the default profile again gives a new
    // object with maxInstances 0, not the 2 set before the end.
    const Case cases[] = {
        {"r == ccexp.AudioEngine", "true"},
        {"d.maxInstances", "nil"},
        {"d.name", "nil"},
        {"(function() d.maxInstances = 4 d.minDelay = 1 return d.maxInstances end)()", "nil"},
        {"named.name", "nil"},
        {"own.name", "own"},
        {"ccexp.AudioEngine:getDefaultProfile().maxInstances", "0"},
        {"ccexp.AudioEngine:getDefaultProfile() == d", "false"},
        // a forgotten profile passes as no profile
        {"ccexp.AudioEngine:play2d(long, false, 1, d) >= 0", "true"},
    };
    expect(cases);
    EXPECT_EQ(AudioEngine::getDefaultProfile()->maxInstances, 0u);
}

// The function is called once, on this thread, with whether the file
// loaded; its handler is released after the call. nil is no function;
// another value converts to nothing.
TEST_F(AudioBindings, PreloadCallsItsFunctionOnceWithTheResult)
{
    const int before = storedFunctions();
    // note builds a labelled callback, so the order and the results of several preloads can be
    // read from the one list got.
    ASSERT_EQ(0, run("got = {}\n"
                     "function note(name) return function(ok) got[#got + 1] = name .. ':' .. tostring(ok) end end"));
    // No frame runs between the rows, so the result for short is still outstanding when got is
    // read. The missing file is reported from inside its preload call, which is why the list
    // already holds missing:false and nothing else.
    const Case cases[] = {
        {"ccexp.AudioEngine:preload(short, note('short')) == ccexp.AudioEngine", "true"},
        {"ccexp.AudioEngine:preload(short) == ccexp.AudioEngine", "true"},
        {"ccexp.AudioEngine:preload(short, nil) == ccexp.AudioEngine", "true"},
        // refused at once
        {"ccexp.AudioEngine:preload('/no/such.ogg', note('missing')) == ccexp.AudioEngine", "true"},
        {"table.concat(got, ' ')", "missing:false"},
        {"ccexp.AudioEngine:preload(short, 1)", overloadedCount(kEngine + "preload", 2, 1)},
    };
    expect(cases);
    // Waits at most 50 rounds of 100 ms, about 5 seconds, and stops as soon as both results are
    // in. The comparison is with the text 2 because eval returns strings.
    for (int i = 0; i < 50 && eval("#got") != "2"; ++i)
        runFor(100);
    runFor(100);
    EXPECT_EQ(eval("table.concat(got, ' ')"), "missing:false short:true");
    EXPECT_EQ(storedFunctions(), before);
}

// Functions that change the engine under the call: two on one loading
// path, the first uncaching it and the second ending the engine; then one
// on a loaded file that preloads it again from inside.
TEST_F(AudioBindings, PreloadFunctionsMayUncacheEndOrPreloadAgain)
{
    // Both functions are registered before a frame runs, so they wait for the same load. The
    // second must still get its result after the first has uncached the file.
    ASSERT_EQ(0, run("got = {}\n"
                     "ccexp.AudioEngine:preload(long, function(ok)\n"
                     "  got[#got + 1] = 'a:' .. tostring(ok); ccexp.AudioEngine:uncache(long) end)\n"
                     "ccexp.AudioEngine:preload(long, function(ok)\n"
                     "  got[#got + 1] = 'b:' .. tostring(ok); ccexp.AudioEngine:endToLua() end)"));
    for (int i = 0; i < 50 && eval("#got") != "2"; ++i)
        runFor(100);
    EXPECT_EQ(eval("table.concat(got, ' ')"), "a:true b:true");

    // Also shows that preload works again after endToLua from the second function above.
    ASSERT_EQ(0, run("got = {}; ccexp.AudioEngine:preload(short, function(ok) got[#got + 1] = 'first' end)"));
    for (int i = 0; i < 50 && eval("#got") != "1"; ++i)
        runFor(100);
    // The next step needs the file to be loaded already, so the test stops here if it is not.
    ASSERT_EQ(eval("table.concat(got, ' ')"), "first");
    ASSERT_EQ(0, run("ccexp.AudioEngine:preload(short, function(ok)\n"
                     "  got[#got + 1] = 'outer:' .. tostring(ok)\n"
                     "  ccexp.AudioEngine:preload(short, function(again) got[#got + 1] = 'inner:' .. tostring(again) end)\n"
                     "end)"));
    // Read without running a frame: for a loaded file the function is called inside preload. The
    // inner call is nested in the outer one, which has recorded its entry first, and this fixes
    // the order.
    EXPECT_EQ(eval("table.concat(got, ' ')"), "first outer:true inner:true");
}

TEST_F(AudioBindings, SimpleEngineTexts)
{
    const std::string s = "cc.SimpleAudioEngine:";
    // The counterpart of engineInvalid for this class, with its own prefix.
    auto invalid = [](const char* name) { return invalidArgs(std::string("vevedaudio_SimpleAudioEngine_") + name); };
    ASSERT_EQ(0, run("e = cc.SimpleAudioEngine:getInstance()"));
    // Lua names and reported names differ here: playMusic appears as playBackgroundMusic and
    // destroyInstance as end. The last row uses a dot, so the 1 lands in the place of the object
    // and is refused as an invalid self. For the static functions of the other engine the same
    // slip only lowers the argument count.
    const Case cases[] = {
        {"e:getMusicVolume(1)", methodCount(s + "getBackgroundMusicVolume", 1, 0)},
        {"cc.SimpleAudioEngine:destroyInstance(1)", staticCount(s + "end", 1, 0)},
        {"cc.SimpleAudioEngine:getInstance(1)", staticCount(s + "getInstance", 1, 0)},
        {"e:playEffect()", methodCount(s + "playEffect", 0, 1)},
        {"e:playEffect('a', false, 1, 0, 1, 1)", methodCount(s + "playEffect", 6, 1)},
        {"e:playEffect('a', 'yes')", invalid("playEffect")},
        {"e:playEffect('a', true, 1, {}, 1)", invalid("playEffect")},
        {"e:playMusic()", methodCount(s + "playBackgroundMusic", 0, 1)},
        {"e:playMusic({})", invalid("playBackgroundMusic")},
        {"e:stopMusic(1, 2)", methodCount(s + "stopBackgroundMusic", 2, 0)},
        {"e:preloadMusic()", methodCount(s + "preloadBackgroundMusic", 0, 1)},
        {"e:setMusicVolume('x')", invalid("setBackgroundMusicVolume")},
        {"e:setEffectsVolume({})", invalid("setEffectsVolume")},
        {"e:pauseEffect('x')", invalid("pauseEffect")},
        {"e:resumeEffect()", methodCount(s + "resumeEffect", 0, 1)},
        {"e:stopEffect({})", invalid("stopEffect")},
        {"e:unloadEffect({})", invalid("unloadEffect")},
        {"e:preloadEffect()", methodCount(s + "preloadEffect", 0, 1)},
        {"e:rewindMusic(1)", methodCount(s + "rewindBackgroundMusic", 1, 0)},
        {"e:willPlayMusic(1)", methodCount(s + "willPlayBackgroundMusic", 1, 0)},
        {"e:pauseAllEffects(1)", methodCount(s + "pauseAllEffects", 1, 0)},
        {"cc.SimpleAudioEngine.pauseEffect(1)",
         "<error: invalid 'self' in function 'lua_veved2er_vevedaudio_SimpleAudioEngine_pauseEffect'>"},
    };
    expect(cases);
}

TEST_F(AudioBindings, SimpleEngineCallsWithDefaults)
{
    // Writes copies under names of their own, so the music and effect calls get paths that the
    // other tests do not use.
    const std::string music = sounds.dir.write("music.ogg", testsupport::readAll(sounds.shortOgg));
    const std::string click = sounds.dir.write("Click.wav", testsupport::readAll(sounds.wav));
    lua_pushstring(L, music.c_str());
    lua_setglobal(L, "music");
    lua_pushstring(L, click.c_str());
    lua_setglobal(L, "click");
    // The effect id is derived from the path, so the expected value can be computed here. Playing
    // the same file twice gives the same id, which the pause and resume rows then use.
    const std::string clickId = std::to_string(VevedAudio::hashSoundPath(click.c_str()));
    ASSERT_EQ(0, run("e = cc.SimpleAudioEngine:getInstance()"));
    const Case cases[] = {
        {"tolua.type(e)", "cc.SimpleAudioEngine"},
        {"e == cc.SimpleAudioEngine:getInstance()", "true"},
        {"e:playEffect(click)", clickId},
        {"e:playEffect(click, nil, '1', 0, 1)", clickId},
        {"e:pauseEffect(" + clickId + ") == e", "true"},
        {"e:resumeEffect(" + clickId + ") == e", "true"},
        {"e:stopAllEffects() == e", "true"},
        {"e:getMusicVolume()", "1"},
        {"e:getEffectsVolume()", "1"},
        {"e:setMusicVolume(0.5) == e", "true"},
        {"e:willPlayMusic()", "false"},
        {"e:preloadMusic(music) == e", "true"},
        {"e:preloadEffect(click) == e", "true"},
        {"e:unloadEffect(click) == e", "true"},
    };
    expect(cases);

    // Once by default: over after its 0.2 s; looped: still playing.
    ASSERT_EQ(0, run("e:playMusic(music)"));
    EXPECT_EQ(eval("e:isMusicPlaying()"), "true");
    // 700 ms is more than three times the length of the sound, so a single play is over by then
    // and only a looped one can still be playing.
    runFor(700);
    EXPECT_EQ(eval("e:isMusicPlaying()"), "false");
    ASSERT_EQ(0, run("e:playMusic(music, true)"));
    runFor(700);
    EXPECT_EQ(eval("e:isMusicPlaying()"), "true");
    // Each of the first three rows acts and then checks the playing state in one expression. The
    // fourth stops music that is already stopped and must still return the object. After
    // destroyInstance, TearDown ends this engine once more.
    const Case stops[] = {
        {"e:pauseMusic() == e and not e:isMusicPlaying()", "true"},
        {"e:resumeMusic() == e and e:isMusicPlaying()", "true"},
        {"e:stopMusic() == e and not e:isMusicPlaying()", "true"},
        {"e:stopMusic(true) == e", "true"},
        {"cc.SimpleAudioEngine:destroyInstance() == cc.SimpleAudioEngine", "true"},
    };
    expect(stops);
}

} // namespace audiobind_test
