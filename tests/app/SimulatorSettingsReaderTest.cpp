/*
 * Tests how the simulator's JSON configuration is read: defaults, accepted members, refused
 * values, the list of screen sizes and the log line for broken files. The reader is a singleton
 * that keeps its state between reads, so the fixture replaces it around each test. Within a test,
 * later reads build on earlier ones.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/SimulatorSettingsReader.h"
#include "support/TempResourceRoot.h"

// The temporary root is a member and so exists before SetUp asks for the reader, whose first use
// looks for a config.json.
class SettingsReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops an instance left by earlier code, so the test starts from the defaults.
        SimulatorSettingsReader::destroyInstance();
        reader = SimulatorSettingsReader::getInstance();
    }
    void TearDown() override { SimulatorSettingsReader::destroyInstance(); }

    // Writes the text to config.json and reads it into the current reader; a second call reuses
    // the file name but not a new reader.
    void read(const std::string& json) { reader->readConfig(root.tmp.write("config.json", json)); }

    testsupport::TempResourceRoot root;
    SimulatorSettingsReader* reader = nullptr;
};


TEST_F(SettingsReaderTest, DefaultsWithoutAFile)
{
    EXPECT_EQ(reader->getFrameSize(), veved2d::Size(960, 640));
    EXPECT_EQ(reader->getViewName(), "simulator");
    EXPECT_TRUE(reader->isLandscape());
    EXPECT_EQ(reader->getDebugPort(), 1024);
    reader->readConfig(root.tmp / "missing.json");
    EXPECT_EQ(reader->getConsolePort(), 6010);
}

TEST_F(SettingsReaderTest, InitConfigMembers)
{
    read(R"({"init_cfg": {"width": 640, "height": 1136, "isLandscape": false, "name": "Demo",
              "entry": "src/main.lua", "consolePort": 7010, "uploadPort": 0, "debugPort": 5000,
              "isWindowTop": true}})");
    // The longer side comes first even though isLandscape is false: 640 by 1136 is held as 1136 x
    // 640.
    EXPECT_EQ(reader->getFrameSize(), veved2d::Size(1136, 640));
    EXPECT_FALSE(reader->isLandscape());
    EXPECT_EQ(reader->getViewName(), "Demo");
    EXPECT_EQ(reader->getEntry(), "src/main.lua");
    EXPECT_EQ(reader->getConsolePort(), 7010);
    // Port 0 is refused and the default stays.
    EXPECT_EQ(reader->getUploadPort(), 6020);
    EXPECT_EQ(reader->getDebugPort(), 5000);
    EXPECT_TRUE(reader->isWindowTop());
}

TEST_F(SettingsReaderTest, PartialOrWrongMembersChangeNothing)
{
    read(R"({"init_cfg": {"width": 800, "name": 5, "isLandscape": "no", "consolePort": -3}})");
    // A width without a height changes neither side.
    EXPECT_EQ(reader->getFrameSize(), veved2d::Size(960, 640));
    EXPECT_EQ(reader->getViewName(), "simulator");
    EXPECT_TRUE(reader->isLandscape());
    EXPECT_EQ(reader->getConsolePort(), 6010);
    read(R"({"init_cfg": [1, 2]})");
    EXPECT_EQ(reader->getFrameSize(), veved2d::Size(960, 640));
    read("{ not json");
    EXPECT_EQ(reader->getViewName(), "simulator");
}

TEST_F(SettingsReaderTest, FrameSidesOutOfRangeAreLoggedAndIgnored)
{
    for (const char* json : {R"({"init_cfg": {"width": 4294967295, "height": 320}})",
                             R"({"init_cfg": {"width": 16385, "height": 320}})",
                             R"({"init_cfg": {"width": 0, "height": 320}})"}) {
        testing::internal::CaptureStdout();
        read(json);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(reader->getFrameSize(), veved2d::Size(960, 640)) << json;
        EXPECT_NE(out.find("is out of range (sides 1..16384), keeping 960 x 640"), std::string::npos) << out;
    }
    // Both limits are accepted, and the sides are again ordered with the longer one first.
    read(R"({"init_cfg": {"width": 1, "height": 16384}})");
    EXPECT_EQ(reader->getFrameSize(), veved2d::Size(16384, 1));
}

TEST_F(SettingsReaderTest, ScreenSizesAppend)
{
    read(R"({"simulator_screen_size": [{"title": "A", "width": 1, "height": 2}, {"title": "B", "width": 3}]})");
    // B has no height and is skipped, so one entry remains.
    ASSERT_EQ(reader->count(), 1);
    EXPECT_EQ(reader->at(0).title, "A");
    read(R"({"simulator_screen_size": [{"title": "C", "width": 5, "height": 6}]})");
    // The second read adds to the list, which puts C at index 1.
    ASSERT_EQ(reader->count(), 2);
    EXPECT_EQ(reader->at(1).height, 6);
    EXPECT_THROW(reader->at(2), std::out_of_range);
}

TEST_F(SettingsReaderTest, FirstUseReadsConfigThroughSearchPaths)
{
    root.tmp.write("config.json", R"({"init_cfg": {"name": "Found"}})");
    // SetUp already made a reader before the file was there, so it has to go for the next
    // getInstance call to read the file.
    SimulatorSettingsReader::destroyInstance();
    EXPECT_EQ(SimulatorSettingsReader::getInstance()->getViewName(), "Found");
}

#include "support/LogCapture.h"

// A broken file keeps the code and adds where and why the parser stopped.
TEST_F(SettingsReaderTest, ParseErrorsNameTheLineOffsetAndReason)
{
    struct Case {
        const char* json;
        const char* where;
    } cases[] = {
        {"{ not json", "(line 1, offset 2: Missing a name for object member.)"},
        {"{\n  \"init_cfg\": {\n    \"width\": 640,\n  }\n}", "(line 4, offset 38: Missing a name for object member.)"},
        {"{\"init_cfg\": {}}\n\n,", "(line 3, offset 18: The document root must not be followed by other values.)"},
        {"", nullptr},
        {"{\"a\": [1, 2\n", "(line 2, offset 12: Missing a comma or ']' after an array element.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string log = testsupport::logOf([&] { read(c.json); });
        if (!c.where) {
            EXPECT_EQ(log, "");
            continue;
        }
        EXPECT_EQ(testsupport::lineCount(log), 1) << log;
        EXPECT_NE(log.find("config.json failed because of "), std::string::npos) << log;
        EXPECT_NE(log.find(c.where), std::string::npos) << log;
    }
}
