/*
 * Checks the Lua module devinfo and the locale lookup behind it. Setup registers the kernel
 * modules as preloaded loaders and keeps the result of require in the global devinfo, through
 * which the later expressions run. The tables pair a Lua expression or a locale text with its
 * exact answer; values that depend on the machine are checked by shape or against each other.
 */
#include "client-kernel/KernelModules.h"
#include "client-kernel/KernelLuaFixture.h"
#include "engine/platform/win32/UserLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace veved2d {
namespace {

class DevInfoTest : public kernel_test::KernelLua {
protected:
    void SetUp() override
    {
        // Registration has to come first, since require finds the loader in package.preload. An
        // empty string from run means that the chunk succeeded.
        ASSERT_EQ(lua_register_kernel_modules(L), 1);
        ASSERT_EQ(run("devinfo = require('devinfo')"), "");
    }
};

TEST_F(DevInfoTest, ModulesArePreloadedNotGlobal)
{
    EXPECT_EQ(eval("type(md5) .. type(oo) .. type(protocal)"), "nilnilnil");
    for (const char* name : {"devinfo", "md5", "oo", "protocal"}) {
        EXPECT_EQ(eval(std::string("type(package.preload['") + name + "'])"), "function") << name;
        EXPECT_EQ(eval(std::string("type(require('") + name + "'))"), "table") << name;
    }
    EXPECT_EQ(eval("require('md5').sum('abc')"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(DevInfoTest, FixedAnswersAndGameVersion)
{
    struct Case {
        const char* expression;
        const char* expected;
    };
    // The version packs one byte per part below a top byte of 6: parts 1, 2, 3 give 0x06010203,
    // which is 100729347. The first argument leaves no trace, and a missing last part is 0. Parts
    // keep their low eight bits, so 257 becomes 1 and -1 becomes 255.
    const Case cases[] = {
        {"devinfo.getGameVersion(0, 1, 2, 3)", "100729347"},
        {"devinfo.getGameVersion(1, 2, 3)", "100795136"},
        {"devinfo.getGameVersion(0, 257, 258, -1)", "100729599"},
        // Numbers are truncated toward zero; NaN counts as 0.
        {"devinfo.getGameVersion(0, 1.9, 2.5, 3.7)", "100729347"},
        {"devinfo.getGameVersion(0, -1.5, 2^40 + 3, 0/0)", "117375744"},
        {"devinfo.getDeviceType()", "0"},
        {"devinfo.getPlazaVersion()", "101122051"},
        {"devinfo.getAppVersion()", "0.0.0.1"},
        {"devinfo.getAppVersionByPlatform()", "0.0.1"},
        {"tostring(devinfo.isHasKxSdk()) .. tostring(devinfo.getIosType()) .. tostring(devinfo.getTiShenVersion())",
         "truetruetrue"},
        {"devinfo.getIp()", "192.168.0.1"}, // no lookup host is set
        {"devinfo.startPcKxSdk('token')", "0"},
        {"devinfo.stringToClip('text')", "0"}, // no window system in these tests
        {"select('#', devinfo.get())", "6"},
        {"table.concat({devinfo.get()}, ',', 1, 5)", "r8vw-pc,pc-i386,WIN-NT,WIFI,Unknown"},
        {"select(6, devinfo.get()) == devinfo.getUUID()", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;

    // An empty id is accepted. Otherwise it is twelve uppercase hex digits and a closing space, so
    // the first character outside the set sits at index 12.
    const std::string id = eval("devinfo.getUUID()");
    if (!id.empty()) {
        ASSERT_EQ(id.size(), 13u);
        EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), 12u);
        EXPECT_EQ(id[12], ' ');
    }
}

TEST_F(DevInfoTest, LocaleTextsComeFromTheEnvironmentWithTheirZero)
{
    const char* saved = std::getenv("LC_ALL");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string previous = saved ? saved : "";
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    // Each text carries a zero byte at its end: sub(1, -2) cuts it off for the comparison, and
    // byte(-1) shows it, giving the final 000.
    EXPECT_EQ(eval("(function() local a, b, c = devinfo.locale() return a:sub(1, -2) .. '|' .. b:sub(1, -2) .. "
                   "'|' .. c:sub(1, -2) .. '|' .. a:byte(-1) .. b:byte(-1) .. c:byte(-1) end)()"),
              "zh-CN|Chinese|China|000");
    // A variable that was absent is removed again rather than left behind as an empty one.
    if (saved)
        setenv("LC_ALL", previous.c_str(), 1);
    else
        unsetenv("LC_ALL");

    struct Case {
        const char* text;
        const char* name;
        const char* language;
        const char* country;
    };
    // Anything from the dot or the at sign on is dropped, and the underscore becomes a hyphen. C
    // and the empty text fall back to en-US, while unknown codes keep their name and get Unknown
    // as language or country.
    const Case cases[] = {
        {"en_US.UTF-8", "en-US", "English", "United States"},
        {"de_DE@euro", "de-DE", "German", "Germany"},
        {"C", "en-US", "English", "United States"},
        {"C.UTF-8", "en-US", "English", "United States"},
        {"", "en-US", "English", "United States"},
        {"fr", "fr", "French", "Unknown"},
        {"xx_YY", "xx-YY", "Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        const UserLocale locale = userLocaleFromText(c.text);
        EXPECT_EQ(locale.name, c.name) << c.text;
        EXPECT_EQ(locale.language, c.language) << c.text;
        EXPECT_EQ(locale.country, c.country) << c.text;
    }
}

} // namespace
} // namespace veved2d
