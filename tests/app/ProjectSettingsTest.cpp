#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ProjectSettings.h"
#include "support/TempResourceRoot.h"

namespace {

const std::string M = "$(PROJDIR)";

ProjectSettings parsed(std::vector<std::string> args)
{
    args.insert(args.begin(), "game-client");
    ProjectSettings s;
    s.parseArguments(args);
    return s;
}

} // namespace

TEST(ProjectSettings, FreshObjectHoldsMarkerPaths)
{
    ProjectSettings s;
    EXPECT_EQ(s.getScriptFile(), M + "\\");
    EXPECT_EQ(s.getWritablePath(), M + "\\");
    EXPECT_EQ(s.getFrameSize(), veved2d::Size(960, 640));
    EXPECT_EQ(s.getDebugLogFile(), "debug.log");
    EXPECT_EQ(s.getConsolePort(), 6010);
    EXPECT_EQ(s.getUploadPort(), 6020);
    EXPECT_TRUE(s.hasAppMenu());
}

TEST(ProjectSettings, WorkdirNormalisesAndFullPathsComeBack)
{
    ProjectSettings s = parsed({"-workdir", "C:/game"});
    EXPECT_EQ(s.getProjectDir(), "C:\\game\\");
    EXPECT_EQ(s.getWritablePath(), M + "\\");
    EXPECT_EQ(s.getScriptFile(), M + "\\");
    EXPECT_EQ(s.getWritableFullPath(), "C:\\game\\");
    EXPECT_EQ(s.getScriptFullPath(), "C:\\game\\");

    // Stored forms: inside the project, elsewhere, relative.
    EXPECT_EQ(s.toStoredPath("C:\\game\\src\\main.lua"), M + "\\src\\main.lua");
    EXPECT_EQ(s.toFullPath(M + "\\src\\main.lua"), "C:\\game\\src\\main.lua");
    EXPECT_EQ(s.toStoredPath("D:\\other\\x"), "D:\\other\\x");
    EXPECT_EQ(s.toStoredPath("src\\main.lua"), M + "\\src\\main.lua");
    EXPECT_EQ(s.toFullPath(""), "C:\\game\\");
}

TEST(ProjectSettings, UnixPathsCountAsAbsolute)
{
    ProjectSettings s = parsed({"-workdir", "/srv/game", "-entry", "/srv/game/src/main.lua"});
    EXPECT_EQ(s.getProjectDir(), "\\srv\\game\\");
    EXPECT_EQ(s.getScriptFile(), M + "\\src\\main.lua");
    EXPECT_EQ(s.getScriptFullPath(), "\\srv\\game\\src\\main.lua");
    EXPECT_TRUE(ProjectSettings::isAbsolutePath("/x"));
    EXPECT_TRUE(ProjectSettings::isAbsolutePath("C:\\x"));
    EXPECT_FALSE(ProjectSettings::isAbsolutePath("C:"));
    EXPECT_FALSE(ProjectSettings::isAbsolutePath("src/x"));
}

TEST(ProjectSettings, RelativeWorkdirBecomesAbsolute)
{
    ProjectSettings s = parsed({"-workdir", "samples/hello"});
    ASSERT_FALSE(s.getProjectDir().empty());
    EXPECT_EQ(s.getProjectDir()[0], '\\');
    EXPECT_NE(s.getProjectDir().find("\\samples\\hello\\"), std::string::npos);
}

TEST(ProjectSettings, OptionValuesThatAreIgnored)
{
    struct Case {
        std::vector<std::string> args;
        veved2d::Size frame;
        float scale;
    } cases[] = {
        {{"-resolution", "x600"}, {960, 640}, 1.0f},
        {{"-resolution", "800"}, {960, 640}, 1.0f},
        {{"-resolution", "0x600"}, {960, 640}, 1.0f},
        {{"-resolution", "800x600"}, {800, 600}, 1.0f},
        {{"-portrait"}, {640, 960}, 1.0f},
        {{"-portrait", "-landscape"}, {960, 640}, 1.0f},
        {{"-scale", "0"}, {960, 640}, 1.0f},
        {{"-scale", "abc"}, {960, 640}, 1.0f},
        {{"-scale", "0.5"}, {960, 640}, 0.5f},
        // A value option as the last element ends the parse.
        {{"-scale", "0.5", "-resolution"}, {960, 640}, 0.5f},
    };
    for (const Case& c : cases) {
        ProjectSettings s = parsed(c.args);
        EXPECT_EQ(s.getFrameSize(), c.frame) << c.args[0];
        EXPECT_FLOAT_EQ(s.getFrameScale(), c.scale) << c.args[0];
    }
}

TEST(ProjectSettings, FrameValuesOutOfRangeAreLoggedAndIgnored)
{
    struct Case {
        std::vector<std::string> args;
        veved2d::Size frame;
        float scale;
        bool logged;
    } cases[] = {
        {{"-resolution", "2147483647x5"}, {960, 640}, 1.0f, true},
        {{"-resolution", "99999x99999"}, {960, 640}, 1.0f, true},
        {{"-resolution", "99999999999999999999x5"}, {960, 640}, 1.0f, true},
        {{"-resolution", "16385x600"}, {960, 640}, 1.0f, true},
        {{"-resolution", "800x-600"}, {960, 640}, 1.0f, true},
        {{"-resolution", "16384x1"}, {16384, 1}, 1.0f, false},
        {{"-scale", "inf"}, {960, 640}, 1.0f, true},
        {{"-scale", "1e30"}, {960, 640}, 1.0f, true},
        {{"-scale", "1e-30"}, {960, 640}, 1.0f, true},
        {{"-scale", "nan"}, {960, 640}, 1.0f, true},
        {{"-scale", "4.01"}, {960, 640}, 1.0f, true},
        {{"-scale", "0.1"}, {960, 640}, 0.1f, false},
        {{"-scale", "4"}, {960, 640}, 4.0f, false},
        // A later good value still counts.
        {{"-scale", "1e30", "-scale", "0.5"}, {960, 640}, 0.5f, true},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        ProjectSettings s = parsed(c.args);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(s.getFrameSize(), c.frame) << c.args[1];
        EXPECT_FLOAT_EQ(s.getFrameScale(), c.scale) << c.args[1];
        EXPECT_EQ(out.find(c.args[0] + " " + c.args[1] + " is out of range") != std::string::npos, c.logged)
            << out;
    }

    // The setters refuse the same values.
    ProjectSettings s;
    s.setFrameSize(veved2d::Size(4294967295.0f, 320));
    s.setFrameScale(std::numeric_limits<float>::infinity());
    EXPECT_EQ(s.getFrameSize(), veved2d::Size(960, 640));
    EXPECT_FLOAT_EQ(s.getFrameScale(), 1.0f);
}

TEST(ProjectSettings, EveryOption)
{
    ProjectSettings s = parsed({"-writable-path", "/tmp/w", "-entry", "src/start.lua",
                                "-write-debug-log", "my.log", "-console", "enable",
                                "-position", "10,20", "-debugger", "studio", "-app-menu",
                                "-resize-window", "-retina-display", "-port", "7000",
                                "-listen", "127.0.0.1", "-search-path", "a;;b;",
                                "-first-search-path", "x", "-unknown"});
    EXPECT_EQ(s.getWritablePath(), "\\tmp\\w\\");
    EXPECT_EQ(s.getScriptFile(), M + "\\src\\start.lua");
    EXPECT_TRUE(s.isDebugLogEnabled());
    EXPECT_EQ(s.getDebugLogFile(), "my.log");
    EXPECT_TRUE(s.isShowConsole());
    EXPECT_EQ(s.getWindowPosition(), veved2d::Vec2(10, 20));
    EXPECT_EQ(s.getDebuggerKind(), 3);
    EXPECT_TRUE(s.isWindowResizable());
    EXPECT_TRUE(s.isRetinaDisplay());
    EXPECT_EQ(s.getBindAddress(), "127.0.0.1");
    EXPECT_EQ(s.getSearchPaths(), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(s.getFirstSearchPaths(), (std::vector<std::string>{"x"}));

    ProjectSettings t = parsed({"-debugger", "ldt", "-console", "yes", "-position", ",5"});
    EXPECT_EQ(t.getDebuggerKind(), 0);
    EXPECT_FALSE(t.isShowConsole());
    EXPECT_EQ(t.getWindowPosition(), veved2d::Vec2(0, 0));
    EXPECT_EQ(parsed({"-debugger", "codeide"}).getDebuggerKind(), 2);
}

TEST(ProjectSettings, BuildArguments)
{
    ProjectSettings s = parsed({"-workdir", "C:\\game", "-resolution", "800x600", "-scale", "0.75",
                                "-position", "0,120", "-search-path", "a\\;b"});
    std::vector<std::string> args = s.buildArguments();
    std::vector<std::string> expected = {
        "-workdir", "\"C:\\game\\\\\"", "-entry", "\"C:\\game\\\\\"", "-writable-path",
        "\"C:\\game\\\\\"", "-resolution", "800x600", "-scale", "0.75", "-console", "disable",
        "-search-path", "\"a\\\\\";\"b\""};
    EXPECT_EQ(args, expected);
    EXPECT_EQ(s.buildCommandLine(ProjectSettings::kFrameSize | ProjectSettings::kShowConsole),
              "-resolution 800x600 -console disable");

    ProjectSettings one;
    one.setFrameScale(1.0f);
    EXPECT_EQ(one.buildCommandLine(ProjectSettings::kFrameScale), "");
    one.setFrameScale(0.333f);
    EXPECT_EQ(one.buildCommandLine(ProjectSettings::kFrameScale), "-scale 0.33");
}

TEST(ProjectSettings, SearchPathTextAndExpansion)
{
    ProjectSettings s = parsed({"-workdir", "C:/game"});
    s.addSearchPathEntry("");
    s.addSearchPathEntry("res");
    s.addSearchPathEntry("D:/shared");
    EXPECT_EQ(s.getSearchPathText(), M + "\\res;D:\\shared");
    EXPECT_EQ(s.getExpandedSearchPath(), "C:/game//res;D:/shared;");
}

TEST(ProjectSettings, FrameOrientation)
{
    ProjectSettings s;
    EXPECT_TRUE(s.isLandscapeFrame());
    s.makeFramePortrait();
    EXPECT_EQ(s.getFrameSize(), veved2d::Size(640, 960));
    s.makeFrameLandscape();
    EXPECT_EQ(s.getFrameSize(), veved2d::Size(960, 640));
    s.setFrameSize(veved2d::Size(500, 500));
    EXPECT_FALSE(s.isLandscapeFrame());
    EXPECT_FALSE(s.isPortraitFrame());
    s.setFrameSize(veved2d::Size(-1, 5));
    EXPECT_EQ(s.getFrameSize(), veved2d::Size(500, 500));
}

TEST(ProjectSettings, ValidateChecksTheFileSystem)
{
    testsupport::TempResourceRoot root;
    ProjectSettings s = parsed({"-workdir", root.tmp.path(), "-entry", "src/main.lua"});
    EXPECT_FALSE(s.validate());
    root.tmp.write("src/main.lua", "return 0\n");
    EXPECT_TRUE(s.validate());
}

TEST(ScreenSizePresetList, Lookup)
{
    auto* list = ScreenSizePresetList::getInstance();
    EXPECT_EQ(list->count(), 14);
    EXPECT_EQ(list->at(13).title, "Android (1080x1920)");
    EXPECT_EQ(list->indexOf(veved2d::Size(960, 640)), 1);
    EXPECT_EQ(list->indexOf(veved2d::Size(1000, 700)), -1);
    EXPECT_THROW(list->at(14), std::out_of_range);
    EXPECT_THROW(list->at(-1), std::out_of_range);
}

#include "engine/editor-support/studio/localization/LocalizationManager.h"

TEST(ProjectSettings, LanguageDataPathChoosesTheTable)
{
    testsupport::TempResourceRoot root;
    std::string json = root.tmp.write("lang.json", R"({"Start": "Commencer"})");
    parsed({"-language-data-path", json});
    EXPECT_FALSE(vevedstudio::isBinaryLocalizationManager());
    EXPECT_EQ(vevedstudio::getCurrentLocalizationManager()->getLocalizationString("Start"), "Commencer");
    parsed({"-language-data-path", root.tmp / "missing.csb"});
    EXPECT_TRUE(vevedstudio::isBinaryLocalizationManager());
    EXPECT_EQ(vevedstudio::getCurrentLocalizationManager()->getLocalizationString("Start"), "Start");
    vevedstudio::JsonLocalizationManager::destroyInstance();
    vevedstudio::BinLocalizationManager::destroyInstance();
}
