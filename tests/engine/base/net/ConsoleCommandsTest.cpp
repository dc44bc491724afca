/*
 * Drives the director's console through real loopback sockets and checks both the replies and the
 * effects on the director, view, touch dispatch and files. A test sends a line, the console's
 * listener thread parses it and answers with a "> " prompt, and work meant for the main thread
 * waits in the scheduler until the test calls frame(). Many tests therefore check the state once
 * after the prompt and again after the frame. The director and FileUtils are shared instances, so
 * the fixture sets them up for a test and ends the director afterwards.
 */
#include "engine/base/console/Console.h"

#include "engine/base/codecs/Base64.h"
#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Version.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GLView.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"

#include "support/HeadlessGLView.h"
#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"
#include "support/MainThreadLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using veved2d::Console;
using veved2d::Director;

namespace console_cmd_test {

using Clock = std::chrono::steady_clock;

// What arrives within the wait, at most `want` bytes.
std::string receive(int fd, size_t want, int waitMs = 5000)
{
    return testsupport::receiveWithin(fd, want, waitMs);
}

// The writable path the fixture gives the console's upload.
const testsupport::TempDir& uploadDir()
{
    // One directory for the whole test program, created on first use. Files uploaded by earlier
    // tests are still there, so tests use distinct names or compare listings taken before and
    // after. Callers append file names directly, which relies on path() ending in a separator.
    static testsupport::TempDir dir;
    return dir;
}

// A directory that cannot be opened gives an empty set, the same as an empty directory.
std::set<std::string> filesIn(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(d);
    }
    return names;
}

// A missing file reads as an empty string, so comparing with non-empty text also shows that the
// file exists.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A copy of what a touch callback saw, so it can still be compared after delivery. The phase is
// "began", "moved" or "ended".
struct TouchRecord {
    std::string phase;
    int id;
    float x;
    float y;
};

// The director's own console on a loopback socket, a 480 x 320 headless
// view, and clients that have read their prompt.
class ConsoleCommands : public ::testing::Test {
protected:
    // The view and the writable path are in place before the console starts to listen, so the
    // first upload already goes to the temporary directory. When an ASSERT fails here, GoogleTest
    // skips the test body but still runs TearDown.
    void SetUp() override
    {
        director = Director::getInstance();
        testsupport::installHeadlessView(director, 480, 320, &record);
        veved2d::FileUtils::getInstance()->setWritablePath(uploadDir().path());
        uint16_t port = 0;
        // Takes the port by reference and fills it in; the local variable hides the member until
        // it is stored below, where client() finds it.
        const int listenFd = testsupport::listenLoopback(port);
        ASSERT_GE(listenFd, 0);
        this->port = port;
        ASSERT_TRUE(director->getConsole()->listenOnFileDescriptor(listenFd));
    }

    // The touch listener's callbacks point into this fixture, so it is removed before the fixture
    // goes away. The mainLoop() call after end() gives the director a pass in which to carry out
    // its shutdown before the next test uses the instance.
    void TearDown() override
    {
        for (int fd : clients)
            ::close(fd);
        if (touchListener)
            director->getEventDispatcher()->removeEventListener(touchListener);
        director->end();
        director->mainLoop();
    }

    // Reads the greeting prompt at once, so that a later "> " can be taken as the answer to a
    // command. The descriptor is kept for TearDown to close.
    int client()
    {
        const int fd = testsupport::connectLoopback(port);
        EXPECT_GE(fd, 0);
        clients.push_back(fd);
        EXPECT_EQ(receive(fd, 2), "> ");
        return fd;
    }

    // A failed ASSERT returns from this helper alone; the calling test goes on.
    void send(int fd, const std::string& line) { ASSERT_TRUE(testsupport::sendAll(fd, line.data(), line.size())); }

    // Reads no more bytes than the expected reply has. Extra output stays in the socket and turns
    // up in the next receive, while a reply that is too short costs the full wait.
    std::string ask(int fd, const std::string& line, const std::string& expected)
    {
        send(fd, line);
        return receive(fd, expected.size());
    }

    // What arrives before the reply to a "version" line that was sent
    // last, which comes after the replies to everything sent before it.
    std::string receiveUpToTheVersionReply(int fd)
    {
        const std::string marker = std::string(veved2d::veved2dVersion()) + "\n> ";
        std::string data;
        // Reads one byte at a time, so nothing after the marker is taken from the socket. The loop
        // ends when the tail of the data equals the marker, which is then cut off.
        while (data.size() < marker.size() || data.compare(data.size() - marker.size(), marker.size(), marker) != 0) {
            const std::string more = receive(fd, 1);
            if (more.empty()) {
                ADD_FAILURE() << "no version reply after: " << data;
                return data;
            }
            data += more;
        }
        return data.substr(0, data.size() - marker.size());
    }

    // The line's prompt has come back, so its callbacks have run; then one
    // frame drains the main-thread queue.
    void askThenFrame(int fd, const std::string& line)
    {
        EXPECT_EQ(ask(fd, line, "> "), "> ") << line;
        frame();
    }

    // Updates the scheduler directly instead of going through mainLoop(), so queued work runs on
    // the test's own thread and its effects can be checked as soon as this returns.
    void frame() { director->getScheduler()->update(1.0f / 60.0f); }

    // onBegan, when set, runs after each recorded began.
    void recordTouches()
    {
        auto* listener = veved2d::EventListenerTouchOneByOne::create();
        const auto add = [this](const char* phase, veved2d::Touch* t) {
            touches.push_back({phase, t->getID(), t->getLocationInView().x, t->getLocationInView().y});
        };
        // Returning true claims the touch; without that the one-by-one listener would not get the
        // moved and ended events. The helper lambda is captured by copy because it is a local of
        // recordTouches().
        listener->onTouchBegan = [this, add](veved2d::Touch* t, veved2d::Event*) {
            add("began", t);
            if (onBegan)
                onBegan();
            return true;
        };
        listener->onTouchMoved = [add](veved2d::Touch* t, veved2d::Event*) { add("moved", t); };
        listener->onTouchEnded = [add](veved2d::Touch* t, veved2d::Event*) { add("ended", t); };
        // A fixed priority needs no node, so touches arrive even when no scene is running.
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        touchListener = listener;
    }

    Director* director = nullptr;
    // Handed to the headless view by address, so it is a member and not a local of SetUp().
    testsupport::ViewRecord record;
    uint16_t port = 0;
    // Sockets TearDown closes. A test that closes one itself has to take it out of the list, or
    // its number would be closed a second time when it may already belong to another socket.
    std::vector<int> clients;
    // Null until recordTouches() has run; TearDown removes the listener when it is set.
    veved2d::EventListener* touchListener = nullptr;
    // Filled while frame() delivers events on the test's thread, so reading it between frames
    // needs no lock.
    std::vector<TouchRecord> touches;
    std::function<void()> onBegan;
};

} // namespace console_cmd_test

using console_cmd_test::ConsoleCommands;
using console_cmd_test::receive;

TEST_F(ConsoleCommands, HelpListingsShowEveryCommandAndSubCommand)
{
    const int fd = client();
    // The commands are listed in alphabetical order, and the comparison covers the full text. A
    // command that is added, renamed or described differently has to be changed here too.
    const std::string all = "\nAvailable commands:\n"
                            "\tallocator\t\tDisplay allocator diagnostics for all allocators. Args: [-h | help | ]\n"
                            "\tconfig\t\t\tPrint the Configuration object. Args: [-h | help | ]\n"
                            "\tdebugmsg\t\tWhether or not to forward the debug messages on the console. "
                            "Args: [-h | help | on | off | ]\n"
                            "\tdirector\t\tdirector commands, type -h or [director help] to list supported "
                            "directives\n"
                            "\texit\t\t\tClose connection to the console. Args: [-h | help | ]\n"
                            "\tfileutils\t\tFlush or print the FileUtils info. Args: [-h | help | flush | ]\n"
                            "\tfps\t\t\tTurn on / off the FPS. Args: [-h | help | on | off | ]\n"
                            "\thelp\t\t\tPrint this message. Args: [ ]\n"
                            "\tprojection\t\tChange or print the current projection. Args: [-h | help | 2d | 3d | ]\n"
                            "\tresolution\t\tChange or print the window resolution. Args: [-h | help | width "
                            "height resolution_policy | ]\n"
                            "\tscenegraph\t\tPrint the scene graph\n"
                            "\ttexture\t\t\tFlush or print the TextureCache info. Args: [-h | help | flush | ] \n"
                            "\ttouch\t\t\tsimulate touch event via console, type -h or [touch help] to list "
                            "supported directives\n"
                            "\tupload\t\t\tupload file. Args: [filename base64_encoded_data]\n"
                            "\tversion\t\t\tprint version string \n"
                            "> ";
    EXPECT_EQ(ask(fd, "help\n", all), all);

    struct Case {
        const char* line;
        std::string reply;
    };
    // Both "-h" and "help" give the description followed by the sub-commands in alphabetical
    // order. A bare "director" answers with nothing but the prompt.
    const Case cases[] = {
        {"help help\n", "Print this message. Args: [ ]\n> "},
        {"fps -h\n", "Turn on / off the FPS. Args: [-h | help | on | off | ]\n"
                     "\toff\t\t\tHide the FPS on the bottom-left corner.\n"
                     "\ton\t\t\tDisplay the FPS on the bottom-left corner.\n> "},
        // The empty-named entry is not listed.
        {"resolution help\n", "Change or print the window resolution. Args: [-h | help | width height "
                              "resolution_policy | ]\n> "},
        {"director help\n",
         "director commands, type -h or [director help] to list supported directives\n"
         "\tend\t\t\texit this app.\n"
         "\tpause\t\t\tpause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
         "\tresume\t\t\tresume all scheduled timers\n"
         "\tstart\t\t\tRestart the animation again, Call this function only if [director stop] was called "
         "earlier\n"
         "\tstop\t\t\tStops the animation. Nothing will be drawn.\n> "},
        {"touch -h\n", "simulate touch event via console, type -h or [touch help] to list supported directives\n"
                       "\tswipe\t\t\ttouch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n"
                       "\ttap\t\t\ttouch tap x y: simulate touch tap at (x,y).\n> "},
        {"texture help\n", "Flush or print the TextureCache info. Args: [-h | help | flush | ] \n"
                           "\tflush\t\t\tPurges the dictionary of loaded textures.\n> "},
        {"director\n", "> "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ask(fd, c.line, c.reply), c.reply);
    }
}

TEST_F(ConsoleCommands, ListenerRepliesAndWholeTextOnOff)
{
    const int fd = client();
    // Taken from the library at run time, so a new version number does not break the test.
    const std::string version = std::string(veved2d::veved2dVersion()) + "\n> ";
    struct Case {
        const char* line;
        std::string reply;
    };
    // The rows share one connection and run in order, so a later "debugmsg" row reports what an
    // earlier one set. "debugmsg on now" switches forwarding off because the argument is not
    // exactly "on". Commands joined by "|" form one line and are answered with a single prompt
    // after the last of them.
    const Case cases[] = {
        {"allocator\n", "allocator diagnostics not available. CC_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in "
                        "ccConfig.h\n> "},
        {"version\n", version},
        {"projection\n", "Current projection: 3d\n> "},
        {"fps\n", "FPS is: off\n> "},
        {"debugmsg\n", "Debug message is: off\n> "},
        {"debugmsg on\n", "> "},
        {"debugmsg\n", "Debug message is: on\n> "},
        // The whole argument text decides.
        {"debugmsg on now\n", "> "},
        {"debugmsg\n", "Debug message is: off\n> "},
        {"debugmsg on|debugmsg off|debugmsg\n", "Debug message is: off\n> "},
        {"touch tap 10\n", "touch: invalid arguments.\n> "},
        {"touch tap 10 abc\n", "touch: invalid arguments.\n> "},
        {"touch swipe 1 2 3\n", "touch: invalid arguments.\n> "},
        {"touch swipe 1 2 3 4x\n", "touch: invalid arguments.\n> "},
        // Beyond any screen (and beyond what one-point float steps can count).
        {"touch swipe 0 0 1e30 0\n", "touch: invalid arguments.\n> "},
        {"touch swipe 0 0 0 65537\n", "touch: invalid arguments.\n> "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ask(fd, c.line, c.reply), c.reply);
    }
    // The same state seen through the API: the last debugmsg row left forwarding off.
    EXPECT_FALSE(director->getConsole()->isForwardingDebugMessages());
}

TEST_F(ConsoleCommands, MainThreadWorkRunsOnTheNextFrame)
{
    const int fd = client();
    // Three commands in one line, so one prompt comes back. It shows that the line was handled,
    // yet display and projection below are still unchanged because the setters wait for the frame.
    EXPECT_EQ(ask(fd, "fps on|projection 2d|director pause\n", "> "), "> ");
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    frame();
    EXPECT_TRUE(director->isDisplayStats());
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
    EXPECT_TRUE(director->isPaused());
    // Queries are answered straight from the listener thread without a frame: two reply lines,
    // then one prompt for the whole line.
    EXPECT_EQ(ask(fd, "fps|projection\n", "FPS is: on\nCurrent projection: 2d\n> "),
              "FPS is: on\nCurrent projection: 2d\n> ");

    // resume runs at once on the listener thread.
    EXPECT_EQ(ask(fd, "director resume\n", "> "), "> ");
    EXPECT_FALSE(director->isPaused());

    // "fps on now" is not exactly "on".
    askThenFrame(fd, "fps on now|projection 3d\n");
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);

    // The arguments are the design width, the design height and the number of the policy; 2
    // selects SHOW_ALL.
    askThenFrame(fd, "resolution 240 160 2\n");
    veved2d::GLView* view = director->getOpenGLView();
    EXPECT_EQ(view->getDesignResolutionSize().width, 240);
    EXPECT_EQ(view->getDesignResolutionSize().height, 160);
    EXPECT_EQ(view->getResolutionPolicy(), veved2d::ResolutionPolicy::SHOW_ALL);

    // The expected numbers are read after the frame has applied the new resolution, because the
    // change can affect window size and visible area. The casts to int drop fractions so that the
    // values fit the %d format.
    const veved2d::Size win = director->getWinSize();
    const veved2d::Size pixels = director->getWinSizeInPixels();
    const veved2d::Rect visible = view->getVisibleRect();
    char expected[512];
    std::snprintf(expected, sizeof(expected),
                  "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t240 x 160 (design resolution)\n"
                  "Resolution Policy: 2\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n> ",
                  int(win.width), int(win.height), int(pixels.width), int(pixels.height), int(visible.origin.x),
                  int(visible.origin.y), int(visible.size.width), int(visible.size.height));
    EXPECT_EQ(ask(fd, "resolution\n", expected), expected);
}

TEST_F(ConsoleCommands, ReportsComeFromTheMainThreadAndEndWithAPrompt)
{
    const int fd = client();
    // No running scene.
    askThenFrame(fd, "scenegraph\n");
    // askThenFrame() has already consumed the prompt of the command line. The report, sent during
    // the frame, brings a prompt of its own: 16 bytes of text plus "> " make 18.
    EXPECT_EQ(receive(fd, 18), "\nTotal Nodes: 0\n> ");

    auto* scene = veved2d::Scene::create();
    auto* child = veved2d::Node::create();
    auto* grandChild = veved2d::Node::create();
    child->addChild(grandChild);
    scene->addChild(child);
    scene->addChild(veved2d::Node::create());
    director->runWithScene(scene);
    // This pass makes the scene given to runWithScene() the running one, which the scene graph
    // report starts from.
    director->mainLoop();
    ASSERT_EQ(director->getRunningScene(), scene);

    // The scene's own children include its default camera.
    std::string expected = "\n " + scene->getDescription() + "\n";
    // Starts at 1 for the scene itself.
    int count = 1;
    // Two nested loops are enough because the tree built above ends at the grandchild. The report
    // puts one dash per level in front of a node.
    for (auto* node : scene->getChildren()) {
        expected += "- " + node->getDescription() + "\n";
        ++count;
        for (auto* below : node->getChildren()) {
            expected += "-- " + below->getDescription() + "\n";
            ++count;
        }
    }
    // The scene and the three nodes created here make four; the default camera comes on top. This
    // also keeps the comparison from passing on an almost empty tree.
    EXPECT_GE(count, 4);
    expected += "Total Nodes: " + std::to_string(count) + "\n> ";
    askThenFrame(fd, "scenegraph\n");
    EXPECT_EQ(receive(fd, expected.size()), expected);

    // The text comes from the same getter the command reports, so this checks delivery to the
    // client and the closing prompt, not the contents.
    const std::string config = veved2d::Configuration::getInstance()->getInfo() + "> ";
    askThenFrame(fd, "config\n");
    EXPECT_EQ(receive(fd, config.size()), config);

    // Fetched before the line is sent, since that line also flushes the cache. The report has to
    // show the state from before the flush, so the two queued jobs must run in the order they were
    // given.
    const std::string textures = director->getTextureCache()->getCachedTextureInfo() + "> ";
    askThenFrame(fd, "texture|texture flush\n");
    EXPECT_EQ(receive(fd, textures.size()), textures);

    auto* fu = veved2d::FileUtils::getInstance();
    const std::string cached = console_cmd_test::uploadDir().write("report.txt", "x");
    // Kept to be restored at the end, because FileUtils outlives this test.
    const auto searchPaths = fu->getSearchPaths();
    fu->addSearchPath(console_cmd_test::uploadDir().path());
    // The lookup itself enters the name in the full path cache, which is what the report lists
    // further down.
    ASSERT_EQ(fu->fullPathForFilename("report.txt"), cached);
    askThenFrame(fd, "fileutils\n");
    // The length of this report is not known in advance, so a version line is sent behind it to
    // mark where it ends.
    send(fd, "version\n");
    const std::string report = receiveUpToTheVersionReply(fd);
    // rfind with position 0 can match at the very start and nowhere else, so this is a prefix
    // test.
    EXPECT_EQ(report.rfind("\nSearch Paths:\n", 0), 0u) << report;
    EXPECT_NE(report.find("\nResolution Order:\n"), std::string::npos);
    EXPECT_NE(report.find("\nWritable Path:\n" + fu->getWritablePath() + "\n"), std::string::npos);
    EXPECT_NE(report.find("\nFull Path Cache:\n"), std::string::npos);
    EXPECT_NE(report.find("\nreport.txt -> " + cached + "\n"), std::string::npos) << report;
    // The prompt that closes the report itself; the one belonging to the version reply has already
    // been cut off.
    EXPECT_EQ(report.substr(report.size() - 2), "> ");

    // The flush is complete by the time the prompt arrives: the cache is checked without a frame
    // in between.
    EXPECT_EQ(ask(fd, "fileutils flush\n", "> "), "> ");
    EXPECT_TRUE(fu->getFullPathCache().empty());
    fu->setSearchPaths(searchPaths);
}

TEST_F(ConsoleCommands, AReportGoesOnlyToTheClientThatAsked)
{
    // The asker's socket on the console's side.
    std::atomic<int> askingFd{-1};
    // The callback receives the console's own descriptor for the asking client, which is not the
    // number the test holds for its end. It is stored on the listener thread and read by the test,
    // hence the atomic.
    director->getConsole()->addCommand(
        Console::Command("whoami", "", [&askingFd](int fd, const std::string&) { askingFd = fd; }));
    const int asking = client();
    const int other = client();
    EXPECT_EQ(ask(asking, "whoami\n", "> "), "> ");
    ASSERT_GE(askingFd.load(), 0);
    askThenFrame(asking, "scenegraph\n");
    EXPECT_EQ(receive(asking, 18), "\nTotal Nodes: 0\n> ");
    // Silence can be shown just by waiting, so the wait is kept short instead of the default 5
    // seconds.
    EXPECT_EQ(receive(other, 1, 200), "");

    // The asker leaves before the frame; a newcomer may get its socket
    // number, and still gets nothing.
    EXPECT_EQ(ask(asking, "scenegraph\n", "> "), "> ");
    ::close(asking);
    // The asker was the first client made, so it is the first entry. Removing it keeps TearDown
    // from closing the number again.
    clients.erase(clients.begin());
    // Once the console has let the asker's socket go.
    ASSERT_TRUE(testsupport::MainThreadLoop::waitFor(
        [&] { return director->getConsole()->getClientSerial(askingFd) == 0; }, 5000));
    // Connecting after the console has released the old socket gives the newcomer the chance to
    // receive the same descriptor number. The report queued for the asker is still waiting,
    // because no frame has run since it was requested.
    const int newcomer = client();
    // The log is captured around the frame, as that is when the queued report finds its client
    // gone.
    const std::string log = testsupport::logOf([this] { frame(); });
    EXPECT_EQ(receive(newcomer, 1, 300), "");
    EXPECT_EQ(receive(other, 1, 100), "");
    EXPECT_NE(log.find("has gone, a report to it is dropped"), std::string::npos) << log;
}

TEST_F(ConsoleCommands, ExitClosesTheConnectionAndNothingFollows)
{
    const int fd = client();
    // The version command sits behind exit in the same line and must not be answered.
    send(fd, "exit|version\n");
    EXPECT_EQ(receive(fd, 64, 3000), "");
    char byte;
    // recv() returning 0 means that the other side has closed the connection. The empty receive
    // above could not tell that from mere silence.
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
}

TEST_F(ConsoleCommands, TapAndSwipeReachATouchListenerWithOneId)
{
    recordTouches();
    const int fd = client();
    // One frame delivers both halves of a tap. They have to agree in position and id.
    askThenFrame(fd, "touch tap 10 20\n");
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, "began");
    EXPECT_EQ(touches[1].phase, "ended");
    for (const auto& t : touches) {
        EXPECT_FLOAT_EQ(t.x, 10);
        EXPECT_FLOAT_EQ(t.y, 20);
        EXPECT_EQ(t.id, touches[0].id);
    }

    // The moves are the points strictly between the two ends; the ends themselves arrive as began
    // and ended.
    struct Case {
        const char* line;
        std::vector<std::pair<float, float>> moves;
    };
    // A swipe advances one point per step along its longer axis and in proportion along the other.
    // From (0, 0) to (2, 4) there are four steps along y with x growing by 2 / 4 = 0.5, which
    // leaves three points in between. From (0, 0) to (1, 1) there is a single step and so no move.
    const Case cases[] = {
        {"touch swipe 0 0 10 0\n", {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        // A straight line: the minor axis moves by 5/10 per step.
        {"touch swipe 0 0 10 5\n",
         {{1, 0.5f}, {2, 1}, {3, 1.5f}, {4, 2}, {5, 2.5f}, {6, 3}, {7, 3.5f}, {8, 4}, {9, 4.5f}}},
        {"touch swipe 10 5 0 0\n",
         {{9, 4.5f}, {8, 4}, {7, 3.5f}, {6, 3}, {5, 2.5f}, {4, 2}, {3, 1.5f}, {2, 1}, {1, 0.5f}}},
        {"touch swipe 0 0 2 4\n", {{0.5f, 1}, {1, 2}, {1.5f, 3}}},
        {"touch swipe 0 0 1 1\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        touches.clear();
        EXPECT_EQ(ask(fd, c.line, "> "), "> ");
        // One queued event per frame drain at most is not promised: drain
        // until the end arrives.
        for (int i = 0; i < 10 && (touches.empty() || touches.back().phase != "ended"); ++i)
            frame();
        // The two extra events are began and ended. This is an ASSERT because the checks below
        // index into the list.
        ASSERT_EQ(touches.size(), c.moves.size() + 2);
        // The end points are parsed back out of the command line, so the table does not have to
        // repeat them.
        std::istringstream words(c.line);
        std::string touch, swipe;
        float x1, y1, x2, y2;
        words >> touch >> swipe >> x1 >> y1 >> x2 >> y2;
        EXPECT_EQ(touches.front().phase, "began");
        EXPECT_FLOAT_EQ(touches.front().x, x1);
        EXPECT_FLOAT_EQ(touches.front().y, y1);
        for (size_t i = 0; i < c.moves.size(); ++i) {
            EXPECT_EQ(touches[i + 1].phase, "moved");
            EXPECT_NEAR(touches[i + 1].x, c.moves[i].first, 1e-4) << i;
            EXPECT_NEAR(touches[i + 1].y, c.moves[i].second, 1e-4) << i;
        }
        EXPECT_EQ(touches.back().phase, "ended");
        EXPECT_FLOAT_EQ(touches.back().x, x2);
        EXPECT_FLOAT_EQ(touches.back().y, y2);
        // The id must stay the same through the whole swipe, since it is what links the events to
        // one touch.
        for (const auto& t : touches)
            EXPECT_EQ(t.id, touches.front().id);
    }
}

TEST_F(ConsoleCommands, ATouchQueuedWhileAnotherIsDeliveredKeepsItsOwnId)
{
    recordTouches();
    const int fd = client();
    // While the first tap's began runs on the main thread, a second tap in
    // a later second (so with another id) is queued.
    bool sent = false;
    // Runs inside the first frame(), in the middle of delivering the first tap. The flag is needed
    // because the second tap's began calls this again and would otherwise send yet another tap.
    onBegan = [&] {
        if (sent)
            return;
        sent = true;
        // Waits for the clock to reach the next whole second, polling every 20 ms.
        const std::time_t start = std::time(nullptr);
        while (std::time(nullptr) == start)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The prompt can come back although the main thread is still inside this callback, because
        // the listener thread answers it. From here on the second tap is queued behind the first
        // tap's unfinished delivery.
        EXPECT_EQ(ask(fd, "touch tap 30 40\n", "> "), "> ");
    };
    askThenFrame(fd, "touch tap 10 20\n");
    // A further frame for the second tap, in case the first one did not reach work that was queued
    // while it ran.
    frame();
    ASSERT_EQ(touches.size(), 4u);
    const char* phases[] = {"began", "ended", "began", "ended"};
    for (size_t i = 0; i < touches.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(touches[i].phase, phases[i]);
        EXPECT_FLOAT_EQ(touches[i].x, i < 2 ? 10 : 30);
        // An event is compared with the began of its own tap: index 0 for the first two events,
        // index 2 for the last two. An ended event that took the id of the newer tap would fail
        // here.
        EXPECT_EQ(touches[i].id, touches[i < 2 ? 0 : 2].id);
    }
}

TEST_F(ConsoleCommands, UploadsFollowAChangedWritablePath)
{
    testsupport::TempDir other;
    const int fd = client();
    EXPECT_EQ(ask(fd, "upload before.txt YWJj\n", "> "), "> ");
    EXPECT_EQ(console_cmd_test::fileText(console_cmd_test::uploadDir().path() + "before.txt"), "abc");
    // Changed while the client is connected and after it has already uploaded, so a path
    // remembered from the start or from the first upload would send the next file to the wrong
    // place.
    veved2d::FileUtils::getInstance()->setWritablePath(other.path());
    EXPECT_EQ(ask(fd, "upload moved.txt YWJj\n", "> "), "> ");
    // Put back while the other directory still exists, so the shared FileUtils does not keep the
    // path of a directory that belongs to this test alone.
    veved2d::FileUtils::getInstance()->setWritablePath(console_cmd_test::uploadDir().path());
    EXPECT_EQ(console_cmd_test::fileText(other.path() + "moved.txt"), "abc");
    EXPECT_EQ(console_cmd_test::filesIn(console_cmd_test::uploadDir().path()).count("moved.txt"), 0u);
}

TEST_F(ConsoleCommands, UploadsLandInTheWritableDirectoryAndBadNamesWriteNothing)
{
    const std::string dir = console_cmd_test::uploadDir().path();
    const int fd = client();
    EXPECT_EQ(ask(fd, "upload a.txt YWJj\n", "> "), "> ");
    EXPECT_EQ(console_cmd_test::fileText(dir + "a.txt"), "abc");
    // Groups decode one by one; an incomplete last group is dropped.
    EXPECT_EQ(ask(fd, "upload hello.bin aGVsbG8=YQ\n", "> "), "> ");
    // The first eight characters are two complete groups, the second ending in padding, and decode
    // to "hello". The two characters after them do not fill a group of four and add nothing to the
    // file.
    EXPECT_EQ(console_cmd_test::fileText(dir + "hello.bin"), "hello");

    // Taken after the valid uploads, so an equal listing at the end means that the refused names
    // created nothing.
    const auto before = console_cmd_test::filesIn(dir);
    // Names with path separators, a drive prefix, wildcards or other reserved characters, and a
    // tab. The distinctive "veved-escape" can be searched for outside the directory afterwards.
    const char* badNames[] = {"sub/veved-escape", "..\\veved-escape", "c:veved-escape", "a?b", "a%b", "a*b", "a<b", "a>b",
                              "a\"b",      "a|b",   "a\tb"};
    for (const char* name : badNames) {
        SCOPED_TRACE(name);
        // The rest of the line is read as the next command line; the
        // version line after it shows when that has been answered.
        const std::string refused = "upload: invalid file name!\n> ";
        send(fd, std::string("upload ") + name + " YWJj\nversion\n");
        EXPECT_EQ(receive(fd, refused.size()), refused);
        // Discards whatever the leftover data was answered with, since that text is not what is
        // being tested, and leaves the socket empty for the next name.
        receiveUpToTheVersionReply(fd);
    }
    // A name of the longest length or more is refused, not cut.
    for (size_t length : {511u, 600u}) {
        // 511 is the first length refused and 600 lies well beyond it.
        SCOPED_TRACE(length);
        const std::string refused = "upload: invalid file name!\n> ";
        send(fd, "upload " + std::string(length, 'n') + " YWJj\nversion\n");
        EXPECT_EQ(receive(fd, refused.size()), refused);
        receiveUpToTheVersionReply(fd);
    }
    for (const char* name : {"", ".", ".."}) {
        SCOPED_TRACE(name);
        // The name ends at the space, and the refusal brings the first prompt. The remaining
        // newline is then read as an empty command line, which brings the second.
        EXPECT_EQ(ask(fd, std::string("upload ") + name + " \n", "upload: invalid file name!\n> > "),
                  "upload: invalid file name!\n> > ");
    }
    EXPECT_EQ(console_cmd_test::filesIn(dir), before);
    // Nothing was written above the directory either.
    EXPECT_EQ(console_cmd_test::filesIn(dir + "..").count("veved-escape"), 0u);
}

TEST_F(ConsoleCommands, AStalledUploadEndsAndTheConsoleServesOthers)
{
    const std::string dir = console_cmd_test::uploadDir().path();
    const int slow = client();
    const int other = client();
    const std::string version = std::string(veved2d::veved2dVersion()) + "\n> ";
    const std::string log = testsupport::logOf([&] {
        // No newline follows the data, so the console cannot tell that the upload is finished and
        // waits for more. The other client's command is sent during that wait.
        send(slow, "upload stalled.txt YWJj");
        send(other, "version\n");
        // Allows more than the default wait, as the console may first have to give up on the
        // stalled upload.
        EXPECT_EQ(receive(other, version.size(), 6000), version);
    });
    EXPECT_NE(log.find("Console: upload from client "), std::string::npos) << log;
    // What arrived before the stall is kept in the file, and the slow client gets its prompt back
    // instead of being disconnected.
    EXPECT_EQ(console_cmd_test::fileText(dir + "stalled.txt"), "abc");
    EXPECT_EQ(receive(slow, 2), "> ");

    // A client that leaves in the middle of the name writes nothing.
    const int leaving = client();
    // No space follows, so the name itself is still incomplete when the connection closes and no
    // file may be created.
    send(leaving, "upload half");
    ::close(leaving);
    // The leaving client was added last, so this drops the right entry before TearDown closes the
    // rest.
    clients.pop_back();
    // The reply shows that the console still serves others after that client left; the directory
    // is looked at after it.
    EXPECT_EQ(ask(other, "version\n", version), version);
    EXPECT_EQ(console_cmd_test::filesIn(dir).count("half"), 0u);
}
