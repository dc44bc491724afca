/*
 * Tests the reader of key=value settings files and its strict conversion to 32-bit unsigned
 * numbers. A temporary file mixes good and malformed lines, then a table covers the limits of the
 * number parser.
 */
#include "engine/base/settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

namespace settings_file_test {

namespace settings = veved2d::settings;

TEST(SettingsFile, ParsesKeyValueLines)
{
    // The process id keeps test runs that go on side by side from sharing the file.
    const std::string path = ::testing::TempDir() + "veved_settings_test_" + std::to_string(getpid()) + ".txt";
    {
        // The inner scope closes the stream, so the text is on disk before it is parsed.
        std::ofstream out(path);
        out << "# a comment\n"
               "\n"
               "VEVED_A = 0x10\r\n"
               "  VEVED_B=some value with = sign  \n"
               "no equals sign here\n"
               "=value without key\n"
               "VEVED_A=17\n"
               "VEVED_EMPTY=\n";
    }
    settings::SettingsMap values;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(settings::parseSettingsFile(path, values));
    const std::string logged = ::testing::internal::GetCapturedStdout();
    std::remove(path.c_str());

    // Eight lines leave three keys: the second VEVED_A replaces the first, the split is at the
    // first equals sign, and an empty value still counts as an entry.
    EXPECT_EQ(values.size(), 3u);
    EXPECT_EQ(values["VEVED_A"], "17");
    EXPECT_EQ(values["VEVED_B"], "some value with = sign");
    EXPECT_EQ(values["VEVED_EMPTY"], "");
    // Malformed lines are named by number, never by content.
    EXPECT_NE(logged.find("line 5"), std::string::npos);
    EXPECT_NE(logged.find("line 6"), std::string::npos);
    EXPECT_EQ(logged.find("value without key"), std::string::npos);

    EXPECT_FALSE(settings::parseSettingsFile(path + ".missing", values));
}

TEST(SettingsFile, Numbers)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    };
    // 4294967295 is the largest value that fits; one more is refused, not wrapped. A leading zero
    // is refused too, so 010 is read neither as 8 nor as 10.
    const Case cases[] = {
        {"0", true, 0},           {"4294967295", true, 0xFFFFFFFFu}, {"0xDEADbeef", true, 0xDEADBEEFu},
        {"010", false, 0},        {"4294967296", false, 0},          {"0x100000000", false, 0},
        {"-1", false, 0},         {"", false, 0},                    {"0x", false, 0},
        {"12abc", false, 0},      {" 12", false, 0},                 {"0x-1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A marker that shows a failed parse leaves the output untouched.
        uint32_t value = 7;
        EXPECT_EQ(settings::parseSettingNumber(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 7u);
    }
    // Without a settings file the built-in value stands.
    EXPECT_EQ(settings::lookupUInt32("VEVED_NO_SUCH_SETTING", 42u), 42u);
}

} // namespace settings_file_test
