/*
 * Tests how command line arguments become project settings and how the settings turn back into
 * arguments. Most cases go through parsed(), which builds a fresh object, and then compare getters
 * with expected values or captured output with expected messages. Paths inside the project are
 * stored with a marker in place of the project directory and expanded on request. Refused values
 * leave the previous setting in place. The last test differs in that parsing changes localization
 * state shared by the process.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ProjectSettings.h"
#include "support/TempResourceRoot.h"

namespace {

// The marker that stands for the project directory in stored paths.
const std::string M = "$(PROJDIR)";

// Puts a program name first, as a real argument list has, so a case lists just its options. The
// vector is a copy, so the caller's arguments stay unchanged.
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
    // Both paths already hold the marker although no project directory has been set; they gain a
    // real location once one is.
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
    // Slashes become backslashes and a closing backslash is added, which lets file names be
    // appended directly.
    EXPECT_EQ(s.getProjectDir(), "C:\\game\\");
    EXPECT_EQ(s.getWritablePath(), M + "\\");
    EXPECT_EQ(s.getScriptFile(), M + "\\");
    EXPECT_EQ(s.getWritableFullPath(), "C:\\game\\");
    EXPECT_EQ(s.getScriptFullPath(), "C:\\game\\");

    // Stored forms: inside the project, elsewhere, relative.
    EXPECT_EQ(s.toStoredPath("C:\\game\\src\\main.lua"), M + "\\src\\main.lua");
    // The marker and its backslash give way to C:\game\, the reverse of the conversion above.
    EXPECT_EQ(s.toFullPath(M + "\\src\\main.lua"), "C:\\game\\src\\main.lua");
    // A path outside the project keeps its full form, while the relative one below is taken as
    // lying inside the project.
    EXPECT_EQ(s.toStoredPath("D:\\other\\x"), "D:\\other\\x");
    EXPECT_EQ(s.toStoredPath("src\\main.lua"), M + "\\src\\main.lua");
    // An empty path expands to the project directory itself.
    EXPECT_EQ(s.toFullPath(""), "C:\\game\\");
}

TEST(ProjectSettings, UnixPathsCountAsAbsolute)
{
    ProjectSettings s = parsed({"-workdir", "/srv/game", "-entry", "/srv/game/src/main.lua"});
    EXPECT_EQ(s.getProjectDir(), "\\srv\\game\\");
    // The entry lies under the working directory given before it, so that part is replaced by the
    // marker.
    EXPECT_EQ(s.getScriptFile(), M + "\\src\\main.lua");
    EXPECT_EQ(s.getScriptFullPath(), "\\srv\\game\\src\\main.lua");
    EXPECT_TRUE(ProjectSettings::isAbsolutePath("/x"));
    EXPECT_TRUE(ProjectSettings::isAbsolutePath("C:\\x"));
    // A drive letter needs a separator after it to count as absolute.
    EXPECT_FALSE(ProjectSettings::isAbsolutePath("C:"));
    EXPECT_FALSE(ProjectSettings::isAbsolutePath("src/x"));
}

TEST(ProjectSettings, RelativeWorkdirBecomesAbsolute)
{
    ProjectSettings s = parsed({"-workdir", "samples/hello"});
    ASSERT_FALSE(s.getProjectDir().empty());
    // A leading backslash instead of a drive letter fits systems whose absolute paths begin with a
    // slash.
    EXPECT_EQ(s.getProjectDir()[0], '\\');
    // Searches for the tail, since what comes before it depends on where the test runs.
    EXPECT_NE(s.getProjectDir().find("\\samples\\hello\\"), std::string::npos);
}

TEST(ProjectSettings, OptionValuesThatAreIgnored)
{
    // Each case lists the frame and scale expected after parsing; 960 x 640 and 1.0 are the
    // defaults and show that nothing was taken over. The orientation options swap the sides, so
    // -portrait followed by -landscape ends where it began.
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
        // The option name labels a failure, as the loop runs all cases through the same line.
        EXPECT_EQ(s.getFrameSize(), c.frame) << c.args[0];
        EXPECT_FLOAT_EQ(s.getFrameScale(), c.scale) << c.args[0];
    }
}

TEST(ProjectSettings, FrameValuesOutOfRangeAreLoggedAndIgnored)
{
    // Tests both edges of each range: a side of 16384 passes and 16385 does not, while scales of
    // 0.1 and 4 pass and 4.01 does not. Numbers too long for an integer, infinity and nan must be
    // refused with the same message.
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
        // Google Test allows one stdout capture at a time, so each one is ended before the next
        // begins.
        testing::internal::CaptureStdout();
        ProjectSettings s = parsed(c.args);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(s.getFrameSize(), c.frame) << c.args[1];
        EXPECT_FLOAT_EQ(s.getFrameScale(), c.scale) << c.args[1];
        // Comparing the search result with the flag tests both ways: refused values must be
        // reported and accepted ones must not.
        EXPECT_EQ(out.find(c.args[0] + " " + c.args[1] + " is out of range") != std::string::npos, c.logged)
            << out;
    }

    // The setters refuse the same values.
    ProjectSettings s;
    // The literal is not exact in a float, which holds 4294967296 here, still far above the
    // largest side.
    s.setFrameSize(veved2d::Size(4294967295.0f, 320));
    s.setFrameScale(std::numeric_limits<float>::infinity());
    EXPECT_EQ(s.getFrameSize(), veved2d::Size(960, 640));
    EXPECT_FLOAT_EQ(s.getFrameScale(), 1.0f);
}

TEST(ProjectSettings, PositionOutsideTheScreenRangeIsRefused)
{
    // Coordinates run from -32768 to 32767, both included. One bad coordinate refuses the pair:
    // 32768,5 leaves 0,0 and does not keep the 5.
    struct Case {
        const char* value;
        veved2d::Vec2 position;
        bool logged;
    } cases[] = {
        {"2147483647,10", {0, 0}, true},
        {"10,-2147483648", {0, 0}, true},
        {"99999999999999999999,5", {0, 0}, true},
        {"32768,5", {0, 0}, true},
        {"5,-32769", {0, 0}, true},
        {"32767,-32768", {32767, -32768}, false},
        {"100,200", {100, 200}, false},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        ProjectSettings s = parsed({"-position", c.value});
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(s.getWindowPosition(), c.position) << c.value;
        EXPECT_EQ(out.find(std::string("-position ") + c.value + " is out of range") != std::string::npos, c.logged)
            << out;
    }
}

TEST(ProjectSettings, UnknownOptionsAreWarnedAndSkipped)
{
    // Builds the complete message with its line break, so that warnings can be joined and compared
    // with the whole output.
    const auto warning = [](const char* option) {
        return std::string("ProjectSettings::parseArguments() - unknown option ") + option
               + ", skipped (--help lists the options)\n";
    };
    // In the third case -odd-dir is taken as the value of -workdir, so the warnings name just -x
    // and the lone dash, in that order. In the first case x draws no warning, since it does not
    // begin with a dash.
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--workdir", "x"}, warning("--workdir")},
        {{"-port", "7000"}, "TODO:\n"},
        // Values are no options, whatever they begin with.
        {{"-workdir", "-odd-dir", "-x", "-landscape", "-"}, warning("-x") + warning("-")},
        {{"-scale", "-1"}, "ProjectSettings::parseArguments() - -scale -1 is out of range (0.1..4), keeping 1.00\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The program's name matches nothing and is never warned about.
        args.insert(args.begin(), "-program-name");
        testing::internal::CaptureStdout();
        ProjectSettings s;
        s.parseArguments(args, true);
        // An exact match also proves that no other message was printed.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.args[0];
        // Without the flag nothing is said about them.
        testing::internal::CaptureStdout();
        // Range messages still appear without the flag, as for -scale -1, so the check looks for
        // the unknown option text alone instead of expecting empty output.
        ProjectSettings quiet;
        quiet.parseArguments(args);
        EXPECT_EQ(testing::internal::GetCapturedStdout().find("unknown option"), std::string::npos);
    }
}

TEST(ProjectSettings, HelpIsAnOptionNotAValue)
{
    EXPECT_TRUE(ProjectSettings::asksForHelp({"game-client", "-h"}));
    EXPECT_TRUE(ProjectSettings::asksForHelp({"game-client", "-workdir", "/x", "--help"}));
    // Here -h is the value of -workdir, so it does not ask for help.
    EXPECT_FALSE(ProjectSettings::asksForHelp({"game-client", "-workdir", "-h"}));
    EXPECT_FALSE(ProjectSettings::asksForHelp({"-h"}));  // the program's own name
    EXPECT_FALSE(ProjectSettings::asksForHelp({"game-client", "--HELP"}));

    // A usage line, the bare form, every option of the parser and -h.
    const std::string usage = ProjectSettings::usage();
    std::vector<std::string> lines;
    // Each pass takes the text up to a line break and continues after it, so the closing line
    // break ends the loop without adding an empty line.
    for (size_t at = 0; at < usage.size();) {
        const size_t end = usage.find('\n', at);
        lines.push_back(usage.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 1u + 1u + 19u + 1u) << usage;
    EXPECT_EQ(lines[0].rfind("usage: game-client", 0), 0u);
    EXPECT_EQ(lines[1].rfind("  DIR ", 0), 0u);
    // Leaves out the two heading lines and the closing -h line, which are not options of the
    // parser.
    for (size_t i = 2; i < lines.size() - 1; ++i) {
        // Takes the word after the two-space indent: in a line starting with "  -scale " the next
        // space is at 8, so six characters are cut out.
        const std::string option = lines[i].substr(2, lines[i].find(' ', 2) - 2);
        SCOPED_TRACE(option);
        // Known to the parser: no warning; an option with a value listed takes one.
        testing::internal::CaptureStdout();
        ProjectSettings s;
        // The extra v serves as the value where an option needs one; after a plain switch it is a
        // word without a dash and draws no warning.
        s.parseArguments({"game-client", option, "v"}, true);
        EXPECT_EQ(testing::internal::GetCapturedStdout().find("unknown option"), std::string::npos);
        // A value name follows the option after one space, the description after two or more. For
        // "  -scale F  text" the positions are 8 and 10, so a value is listed; for "  -portrait
        // text" both are 11, so none is.
        const bool listedWithValue = lines[i].find(' ', 2) < lines[i].find("  ", 2);
        EXPECT_EQ(ProjectSettings::takesValue(option), listedWithValue);
    }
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
    // The one option -write-debug-log both turns the log on and names its file.
    EXPECT_TRUE(s.isDebugLogEnabled());
    EXPECT_EQ(s.getDebugLogFile(), "my.log");
    EXPECT_TRUE(s.isShowConsole());
    EXPECT_EQ(s.getWindowPosition(), veved2d::Vec2(10, 20));
    EXPECT_EQ(s.getDebuggerKind(), 3);
    EXPECT_TRUE(s.isWindowResizable());
    EXPECT_TRUE(s.isRetinaDisplay());
    EXPECT_EQ(s.getBindAddress(), "127.0.0.1");
    // An empty entry between two separators is kept, while the separator at the end adds none.
    EXPECT_EQ(s.getSearchPaths(), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(s.getFirstSearchPaths(), (std::vector<std::string>{"x"}));

    // Values that do not fit: yes is not enable, so the console stays off, and a missing x refuses
    // the position as a whole, with the 5 dropped too.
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
    // The mask picks which settings are written, and the others are left out.
    EXPECT_EQ(s.buildCommandLine(ProjectSettings::kFrameSize | ProjectSettings::kShowConsole),
              "-resolution 800x600 -console disable");

    ProjectSettings one;
    one.setFrameScale(1.0f);
    // A scale of 1 is the default and yields no argument; other scales are written with two
    // decimals, so 0.333 becomes 0.33.
    EXPECT_EQ(one.buildCommandLine(ProjectSettings::kFrameScale), "");
    one.setFrameScale(0.333f);
    EXPECT_EQ(one.buildCommandLine(ProjectSettings::kFrameScale), "-scale 0.33");
}

TEST(ProjectSettings, SearchPathTextAndExpansion)
{
    ProjectSettings s = parsed({"-workdir", "C:/game"});
    // The empty entry is dropped, as the stored text below begins with res.
    s.addSearchPathEntry("");
    s.addSearchPathEntry("res");
    s.addSearchPathEntry("D:/shared");
    EXPECT_EQ(s.getSearchPathText(), M + "\\res;D:\\shared");
    // The double slash arises because the project directory ends in a separator and the stored
    // entry has one after the marker. In this form each entry is closed by a semicolon, the last
    // one too.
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
    // A square frame counts as neither landscape nor portrait.
    EXPECT_FALSE(s.isLandscapeFrame());
    EXPECT_FALSE(s.isPortraitFrame());
    // A negative side refuses the whole size, so the square set before remains.
    s.setFrameSize(veved2d::Size(-1, 5));
    EXPECT_EQ(s.getFrameSize(), veved2d::Size(500, 500));
}

TEST(ProjectSettings, ValidateChecksTheFileSystem)
{
    testsupport::TempResourceRoot root;
    ProjectSettings s = parsed({"-workdir", root.tmp.path(), "-entry", "src/main.lua"});
    // The entry script does not exist yet. The same object passes once the file is written, so
    // validate() has to look at the disk on each call.
    EXPECT_FALSE(s.validate());
    root.tmp.write("src/main.lua", "return 0\n");
    EXPECT_TRUE(s.validate());
}

TEST(ScreenSizePresetList, Lookup)
{
    auto* list = ScreenSizePresetList::getInstance();
    EXPECT_EQ(list->count(), 14);
    // The last valid index is 13; one past it and -1 both throw, whereas a size that is not listed
    // gives index -1.
    EXPECT_EQ(list->at(13).title, "Android (1080x1920)");
    EXPECT_EQ(list->indexOf(veved2d::Size(960, 640)), 1);
    EXPECT_EQ(list->indexOf(veved2d::Size(1000, 700)), -1);
    EXPECT_THROW(list->at(14), std::out_of_range);
    EXPECT_THROW(list->at(-1), std::out_of_range);
}

#include "engine/editor-support/studio/localization/LocalizationManager.h"

// The settings objects are discarded at once, since what is tested is the effect of parsing on the
// current localization manager.
TEST(ProjectSettings, LanguageDataPathChoosesTheTable)
{
    testsupport::TempResourceRoot root;
    std::string json = root.tmp.write("lang.json", R"({"Start": "Commencer"})");
    parsed({"-language-data-path", json});
    EXPECT_FALSE(vevedstudio::isBinaryLocalizationManager());
    EXPECT_EQ(vevedstudio::getCurrentLocalizationManager()->getLocalizationString("Start"), "Commencer");
    // The .csb path selects the binary manager even though the file is missing, and a text without
    // a translation comes back as it is.
    parsed({"-language-data-path", root.tmp / "missing.csb"});
    EXPECT_TRUE(vevedstudio::isBinaryLocalizationManager());
    EXPECT_EQ(vevedstudio::getCurrentLocalizationManager()->getLocalizationString("Start"), "Start");
    // Both managers outlive the settings, so they are destroyed here to leave nothing behind for
    // other tests in the process.
    vevedstudio::JsonLocalizationManager::destroyInstance();
    vevedstudio::BinLocalizationManager::destroyInstance();
}
