/*
 * Runs the application object without a window or real time: a headless view records what the loop
 * does to it, and a test clock supplies counter values and records the sleeps. The run loop tests
 * check the frame timing, closing and a refused launch. The others cover the language taken from
 * the locale variables and the opening of links, and they change environment variables of the
 * whole process, which they put back afterwards. Link opening is observed through a small script
 * placed first in PATH, which writes down the argument it receives.
 */
#include "engine/base/Director.h"
#include "engine/platform/Application.h"

#include "support/HeadlessGLView.h"
#include "support/TempDir.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>
#include <string>

namespace {

using veved2d::Application;
using veved2d::Director;
using veved2d::LanguageType;

// Its launch gives the director a headless view and a 1/60 s interval.
class TestApplication : public Application {
public:
    // With launches false, didFinishLaunching fails before it creates a view, which is how a test
    // reaches the refused launch.
    explicit TestApplication(testsupport::ViewRecord* record, bool launches = true)
        : _record(record)
        , _launches(launches)
    {
    }

    bool didFinishLaunching() override
    {
        if (!_launches)
            return false;
        Director* director = Director::getInstance();
        auto* view = new testsupport::HeadlessGLView(480, 320, _record);
        director->setOpenGLView(view);
        // Gives up the reference from new. The director must hold its own by now, as it goes on
        // using the view.
        view->release();
        director->setAnimationInterval(1.0f / 60);
        return true;
    }
    void didEnterBackground() override {}
    void willEnterForeground() override {}

private:
    testsupport::ViewRecord* _record;
    bool _launches;
};

TEST(ApplicationRunLoop, TheIntervalIsCountedInCounterUnits)
{
    testsupport::TestClock clock;
    testsupport::ViewRecord record;
    TestApplication app(&record);
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_EQ(app.getAnimationIntervalInCounterUnits(), 0);
    app.setAnimationInterval(1.0f / 60);
    // The value implies ten million units per second. The float 1/60 lies slightly above the true
    // value and gives about 166666.7, which rounding would turn into 166667.
    EXPECT_EQ(app.getAnimationIntervalInCounterUnits(), 166666) << "float product, truncated";
}

TEST(ApplicationRunLoop, SleepsOneMillisecondShortOfTheFrameAndNeverForTwoOrLess)
{
    testsupport::TestClock clock;
    // The start, 5 ms before the frame, 2 ms before it, the frame.
    clock.counterValues = {0, 116666, 146666, 166666};
    testsupport::ViewRecord record;
    // Makes the view report closing, so that run() returns after the single frame the counter
    // values lead to.
    record.closeAtCheck = 3;
    TestApplication app(&record);

    EXPECT_EQ(app.run(), 0);
    // At 116666 there are 50000 units left, or 5 ms, so the loop sleeps for 4. At 146666 only 2 ms
    // are left and it polls the counter again without sleeping. At 166666 the frame is due.
    EXPECT_EQ(clock.sleeps, std::vector<int64_t>{4});
    EXPECT_EQ(record.swaps, 1) << "one frame";
    EXPECT_EQ(record.polls, 2) << "the frame's poll and the loop's";
    EXPECT_EQ(record.ends, 1) << "closing ends the director, which ends the view";
    EXPECT_TRUE(record.deleted) << "and the loop released its reference";
}

TEST(ApplicationRunLoop, ARefusedLaunchEndsWithOneAndNoFrame)
{
    testsupport::TestClock clock;
    testsupport::ViewRecord record;
    TestApplication app(&record, false);
    // The exit code is 1 here and 0 after a normal close.
    EXPECT_EQ(app.run(), 1);
    EXPECT_EQ(record.swaps, 0);
    EXPECT_TRUE(clock.sleeps.empty());
}

// Sets the locale variables for one test and restores them afterwards.
class LocaleEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied because later setenv calls may invalidate the pointer from getenv.
        // _had tells an unset variable from one set to an empty string, so that TearDown can
        // restore either state.
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(kNames[i]);
            _had[i] = value != nullptr;
            _saved[i] = value ? value : "";
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i) {
            if (_had[i])
                setenv(kNames[i], _saved[i].c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    // A null argument unsets the variable, while an empty string leaves it set but empty. The two
    // are separate cases for the lookup.
    void setLocale(const char* all, const char* messages, const char* lang)
    {
        const char* values[] = {all, messages, lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(kNames[i], values[i], 1);
            else
                unsetenv(kNames[i]);
        }
    }

    // Listed in order of precedence. _had and _saved use the same indices.
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    bool _had[3] = {};
    std::string _saved[3];
};

TEST_F(LocaleEnvironment, TheLanguageComesFromTheFirstLocaleVariableSet)
{
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        LanguageType language;
        const char* code;
    };
    // The code is the first two letters of the locale, even where the language is not one of the
    // known ones: sv_SE gives ENGLISH with "sv", and fil_PH gives "fi". The names C and POSIX, or
    // no variable at all, give "en". LC_ALL wins over the others unless it is empty, in which case
    // LC_MESSAGES decides.
    const Case cases[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", LanguageType::FRENCH, "fr"},
        {nullptr, nullptr, "zh_CN.UTF-8", LanguageType::CHINESE, "zh"},
        {nullptr, nullptr, "nb_NO.UTF-8", LanguageType::NORWEGIAN, "nb"},
        {nullptr, nullptr, "be_BY", LanguageType::BELARUSIAN, "be"},
        {nullptr, nullptr, "en_US.UTF-8", LanguageType::ENGLISH, "en"},
        {nullptr, nullptr, "sv_SE.UTF-8", LanguageType::ENGLISH, "sv"},
        {nullptr, nullptr, "fil_PH", LanguageType::ENGLISH, "fi"},
        {nullptr, nullptr, "C", LanguageType::ENGLISH, "en"},
        {nullptr, nullptr, "POSIX", LanguageType::ENGLISH, "en"},
        {nullptr, nullptr, nullptr, LanguageType::ENGLISH, "en"},
        {"de_DE.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8", LanguageType::GERMAN, "de"},
        {"", "ru_RU.UTF-8", "ja_JP.UTF-8", LanguageType::RUSSIAN, "ru"},
        {nullptr, nullptr, "ko_KR", LanguageType::KOREAN, "ko"},
    };
    testsupport::ViewRecord record;
    TestApplication app(&record);
    // One application object serves all the cases, so the language has to be read from the
    // environment on each call and not remembered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang ? c.lang : "(unset)");
        setLocale(c.all, c.messages, c.lang);
        EXPECT_EQ(app.getCurrentLanguage(), c.language);
        EXPECT_STREQ(app.getCurrentLanguageCode(), c.code);
    }
}

TEST(ApplicationServices, PlatformVersionAndURLFailures)
{
    testsupport::ViewRecord record;
    TestApplication app(&record);
    // The expected platform is OS_WINDOWS even though the test itself relies on POSIX calls.
    EXPECT_EQ(app.getTargetPlatform(), Application::Platform::OS_WINDOWS);
    EXPECT_EQ(app.getVersion(), "");
    EXPECT_FALSE(app.openURL(""));

    testsupport::TempDir empty;
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    // PATH names only an empty directory, so no opener can be found and openURL has to report the
    // failure to start one.
    setenv("PATH", empty.path().c_str(), 1);
    EXPECT_FALSE(app.openURL("https://example.org/")) << "no opener to start";
    setenv("PATH", savedPath.c_str(), 1);
}

// Only web and mail links reach the opener; an opener that records its
// argument shows which did.
TEST(ApplicationServices, OpenURLHandsOnlyWebAndMailLinks)
{
    testsupport::ViewRecord record;
    TestApplication app(&record);
    testsupport::TempDir bin;
    const std::string seen = bin.path() + "seen";
    // The script appends, because every accepted link starts a process of its own and all of them
    // write to the same file.
    bin.write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + seen + "'\n");
    // Without the execute permission the script could not be started as a program.
    ASSERT_EQ(0, chmod((bin.path() + "xdg-open").c_str(), 0755));
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    // The script's directory comes first, so it is found before an installed opener of the same
    // name.
    setenv("PATH", (bin.path() + ":" + savedPath).c_str(), 1);

    // The scheme is matched without regard to case. Strings with a leading dash are refused, since
    // an opener could take them for options, and so are bare hosts, paths and other schemes.
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://example.org/a?b=c", true},
        {"HTTP://example.org/", true},
        {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"-http://example.org/", false},
        {"example.org", false},
        {"/usr/bin/xterm", false},
    };
    std::string expected;
    for (const auto& c : cases) {
        EXPECT_EQ(c.opened, app.openURL(c.url)) << c.url;
        if (c.opened)
            expected += std::string(c.url) + "\n";
    }
    setenv("PATH", savedPath.c_str(), 1);
    // the openers run in the background
    std::string lines;
    // Waits at most 200 times 10 ms, about two seconds, and reads the file afresh each time. A
    // file that does not exist yet gives an empty string, and the wait goes on.
    for (int i = 0; i < 200 && lines.size() < expected.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(seen);
        lines.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The openers may finish in any order, so both lists are sorted before they are compared.
    std::vector<std::string> got, want;
    for (std::istringstream s(lines); std::getline(s, lines);)
        got.push_back(lines);
    // The stream has its own copy of the text, so lines can serve as the buffer for each line
    // read.
    for (std::istringstream s(expected); std::getline(s, lines);)
        want.push_back(lines);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, got);
}

} // namespace
