/*
 * Checks the simulator window class through calls that need no real window. The plain tests build
 * settings, a config file or a log file in a temporary folder and compare what the class gives
 * back. The event tests go further: a command id or a dropped path is handed to the simulator,
 * which sends it through the event dispatcher, and both its own handling and a recording listener
 * see it. The simulator, the settings reader and the dispatcher are shared by the whole process,
 * so the tests drop the reader around its use and take their listeners away at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/SimulatorWin.h"

TEST(SimulatorWin, DpiScale)
{
    // The rows sit on both sides of each step: 119 still gives 1.0 while 120 gives 1.25, 143 and
    // 144 part 1.25 from 1.5, and 191 and 192 part 1.5 from 2.0. The ends show the limits: 72 does
    // not shrink below 1.0 and 300 does not grow past 2.0.
    struct Case {
        int dpi;
        float scale;
    } cases[] = {{72, 1.0f}, {96, 1.0f}, {119, 1.0f}, {120, 1.25f}, {143, 1.25f},
                 {144, 1.5f}, {191, 1.5f}, {192, 2.0f}, {300, 2.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SimulatorWin::dpiScaleFor(c.dpi), c.scale) << c.dpi;
}

TEST(SimulatorWin, SecondPlayerGetsPlainArguments)
{
    ProjectSettings s;
    // The folder holds a space and the search path list a semicolon and a space. Each must come
    // back as one element without added quotes.
    s.parseArguments({"game-client", "-workdir", "/srv/my game", "-scale", "0.5", "-search-path", "a;b c"});
    std::vector<std::string> args = SimulatorWin::argumentsForNewPlayer(s);
    // The directory gets backslashes and a closing one, so "/srv/my game" becomes "\srv\my game\".
    // Entry and writable path were not given and take the project directory; the resolution and
    // the console setting are written out although nobody asked for them.
    std::vector<std::string> expected = {"-workdir", "\\srv\\my game\\", "-entry", "\\srv\\my game\\",
                                         "-writable-path", "\\srv\\my game\\", "-resolution", "960x640",
                                         "-scale", "0.5", "-console", "disable", "-search-path", "a;b c"};
    EXPECT_EQ(args, expected);

    // Parsed back, they give the same settings.
    std::vector<std::string> again = args;
    // The list for a new player leaves out the program name, but parseArguments is given it as the
    // first element, so it is put back before the round trip.
    again.insert(again.begin(), "game-client");
    ProjectSettings t;
    t.parseArguments(again);
    EXPECT_EQ(t.getProjectDir(), s.getProjectDir());
    EXPECT_EQ(t.getSearchPaths(), s.getSearchPaths());
    EXPECT_FLOAT_EQ(t.getFrameScale(), 0.5f);
}

TEST(SimulatorWin, ApplicationPathIsTheExecutablesDirectory)
{
    std::string exe = SimulatorWin::getApplicationExePath();
    std::string dir = SimulatorWin::getApplicationPath();
    ASSERT_FALSE(dir.empty());
    // One character more than the directory is compared, so the separator counts too: "/opt/ap"
    // would not pass for "/opt/app/x".
    EXPECT_EQ(exe.compare(0, dir.size() + 1, dir + "/"), 0);
    EXPECT_NE(dir.back(), '/');
}

#include "app/SimulatorSettingsReader.h"
#include "engine/base/Log.h"
#include "support/TempDir.h"
#include "support/TempResourceRoot.h"

#include <thread>

#include <unistd.h>

TEST(SimulatorWin, ConfigIsReadOnceAtStartUp)
{
    testsupport::TempResourceRoot root;
    root.tmp.write("config.json", R"({"init_cfg": {"width": 640, "height": 1136, "isLandscape": false},
                                      "simulator_screen_size": [{"title": "A", "width": 1, "height": 2}]})");
    // An instance left by an earlier test could still hold its screen sizes and spoil the count
    // below.
    SimulatorSettingsReader::destroyInstance();
    ProjectSettings project;
    SimulatorWin::getInstance()->parseProjectConfig({"game-client", "-workdir", root.tmp.path()}, project);
    // The config lists one screen size, so a count of 2 would show that the file had been read
    // into the list twice.
    EXPECT_EQ(SimulatorSettingsReader::getInstance()->count(), 1);
    EXPECT_EQ(project.getFrameSize(), veved2d::Size(640, 1136));

    // A broken file is reported once.
    root.tmp.write("config.json", "{ not json");
    SimulatorSettingsReader::destroyInstance();
    testing::internal::CaptureStdout();
    SimulatorWin::getInstance()->parseProjectConfig({"game-client", "-workdir", root.tmp.path()}, project);
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t first = out.find("read json file");
    // This has to stop the test: with npos, first + 1 wraps round to 0 and the next search would
    // succeed without any message at all.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(out.find("read json file", first + 1), std::string::npos) << out;
    SimulatorSettingsReader::destroyInstance();
}

// The configuration pass reads the arguments too, but only the launch's own
// parse warns about unknown options; a bare relative directory is found.
TEST(SimulatorWin, ConfigPassWarnsNothingAndTakesABareRelativeDirectory)
{
    testsupport::TempResourceRoot root;
    root.tmp.write("game/config.json", R"({"init_cfg": {"width": 320, "height": 200}})");
    // The working directory belongs to the whole process, so it is kept here and put back at the
    // end for the tests that follow.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(root.tmp.path().c_str()), 0);
    SimulatorSettingsReader::destroyInstance();
    ProjectSettings project;
    testing::internal::CaptureStdout();
    SimulatorWin::getInstance()->parseProjectConfig({"game-client", "game"}, project);
    EXPECT_EQ(project.getFrameSize(), veved2d::Size(320, 200));
    SimulatorWin::getInstance()->parseProjectConfig({"game-client", "--workdir", "game"}, project);
    // One capture spans both calls, so a warning from either of them fails the check.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("unknown option"), std::string::npos);
    ASSERT_EQ(chdir(cwd), 0);
    SimulatorSettingsReader::destroyInstance();
}

TEST(SimulatorWin, DebugLogGetsEveryLogLine)
{
    testsupport::TempDir dir;
    SimulatorWin* sim = SimulatorWin::getInstance();
    ASSERT_TRUE(sim->openDebugLog(dir / "debug.log"));
    veved2d::log("first %d", 1);
    // Joining before the next write fixes the order of the lines in the file.
    std::thread([] { veved2d::log("from a worker"); }).join();
    sim->writeDebugLog("copied text");
    sim->closeDebugLog();
    veved2d::log("after closing");
    // The simulator adds the line end to both kinds of text, and the line logged after closing
    // must be absent.
    EXPECT_EQ(testsupport::readAll(dir / "debug.log"), "first 1\nfrom a worker\ncopied text\n");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(sim->openDebugLog(dir / "no/such/dir/debug.log"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("can not open"), std::string::npos);
    veved2d::log("still fine");
}

#include "app/AppEvent.h"
#include "app/simulator/PlayerMenuServiceWin.h"
#include "app/simulator/PlayerWin.h"
#include "app/simulator/RuntimeEngine.h"
#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "support/MainThreadLoop.h"

// The window's menus and drops without the window: a player, the menus and
// a C++ listener beside the simulator's own.
class SimulatorEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dispatcher has to be enabled or the listeners hear nothing, and the player has to
        // exist before setupMenus, which fills that player's menu service.
        dispatcher()->setEnabled(true);
        player = player::PlayerWin::create(nullptr);
        sim->setupMenus();
        for (const char* name : {"APP.EVENT", "APP.EVENT.DROP"}) {
            // Records "event name|data"; an event that is not an AppEvent shows up as "?" instead
            // of ending the test with a null access.
            listeners.push_back(dispatcher()->addCustomEventListener(name, [this](veved2d::EventCustom* e) {
                auto* app = dynamic_cast<AppEvent*>(e);
                seen.push_back(e->getEventName() + "|" + (app ? app->getDataString() : std::string("?")));
            }));
        }
    }
    // The listeners capture this fixture, so they must leave the shared dispatcher before it is
    // destroyed. The player is deleted through its instance, not through the pointer held here.
    void TearDown() override
    {
        for (auto* l : listeners)
            dispatcher()->removeEventListener(l);
        player::PlayerProtocol::destroyInstance();
    }
    static veved2d::EventDispatcher* dispatcher() { return veved2d::Director::getInstance()->getEventDispatcher(); }
    player::PlayerMenuItemWin* item(const char* id)
    {
        return static_cast<player::PlayerMenuItemWin*>(player->getMenuService()->getItem(id));
    }

    testsupport::MainThreadLoop loop;
    SimulatorWin* sim = SimulatorWin::getInstance();
    player::PlayerWin* player = nullptr;
    std::vector<veved2d::EventListenerCustom*> listeners;
    std::vector<std::string> seen;
};

TEST_F(SimulatorEvents, ScaleMenuCommandReachesListenersAndZooms)
{
    ASSERT_NE(item("VIEW_SCALE_MENU_100"), nullptr);
    EXPECT_TRUE(item("VIEW_SCALE_MENU_100")->isChecked());
    EXPECT_TRUE(item("DIRECTION_LANDSCAPE_MENU")->isChecked());
    EXPECT_TRUE(item("VIEWSIZE_ITEM_MENU_1")->isChecked());  // 960 x 640

    // The command id leads to the menu item, whose text id goes out in the event. The scale
    // entries act as a group: ticking 50 clears the other three.
    sim->dispatchMenuCommand(item("VIEW_SCALE_MENU_50")->getCommandId());
    EXPECT_FLOAT_EQ(sim->getProjectSettings().getFrameScale(), 0.5f);
    EXPECT_TRUE(item("VIEW_SCALE_MENU_50")->isChecked());
    for (const char* other : {"VIEW_SCALE_MENU_100", "VIEW_SCALE_MENU_75", "VIEW_SCALE_MENU_25"})
        EXPECT_FALSE(item(other)->isChecked()) << other;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "APP.EVENT|{\"data\":\"VIEW_SCALE_MENU_50\",\"name\":\"menuClicked\"}");

    // A checked item changes nothing; an unknown command id sends nothing.
    sim->dispatchMenuCommand(item("VIEW_SCALE_MENU_50")->getCommandId());
    EXPECT_FLOAT_EQ(sim->getProjectSettings().getFrameScale(), 0.5f);
    sim->dispatchMenuCommand(1);
    // Clicking the ticked item still sent its event, which makes two. Command 1 belongs to no item
    // and added none.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(SimulatorEvents, DroppedProjectFolderUpdatesTheSettings)
{
    testsupport::TempDir dir;
    dir.write("config.json", R"({"init_cfg": {"entry": "src/game.lua"}})");
    // The temporary path ends in a slash, which is cut off to pass the folder in without one. The
    // settings put a separator back, as the expected value shows.
    std::string folder = dir.path().substr(0, dir.path().size() - 1);

    sim->dispatchDrop({folder, "/ignored/second"});
    ASSERT_EQ(seen.size(), 1u);
    // Only the first of the dropped paths is sent on.
    EXPECT_EQ(seen[0], "APP.EVENT.DROP|" + folder);
    std::string expected = folder + "/";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(sim->getProjectSettings().getProjectDir(), expected);
    // The entry from the config is stored relative to the project: "src/game.lua" becomes
    // "$(PROJDIR)\src\game.lua".
    EXPECT_EQ(sim->getProjectSettings().getScriptFile(), "$(PROJDIR)\\src\\game.lua");
    EXPECT_EQ(RuntimeEngine::getInstance()->getProjectConfig().getProjectDir(), expected);

    // A folder without "config.json" is only passed on.
    testsupport::TempDir empty;
    sim->dispatchDrop({empty.path()});
    EXPECT_EQ(sim->getProjectSettings().getProjectDir(), expected);
    EXPECT_EQ(seen.size(), 2u);
}
