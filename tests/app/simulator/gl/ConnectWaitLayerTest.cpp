/*
 * Checks the screen shown while the simulator waits for a debugger, using a real GL view and real
 * loopback sockets. Starting the engine with a debugger set makes this layer's scene the running
 * one; the tests then look at its layout, touch its play button, upload a file to it and send a
 * console command. Uploads arrive outside the frame loop, and the label shows them only when the
 * next frame runs. The upload server, console and settings reader are shared instances, so the
 * fixture renews them for each test.
 */
#include "app/simulator/ConnectWaitLayer.h"

#include "app/SimulatorSettingsReader.h"
#include "app/simulator/ConsoleCommand.h"
#include "app/simulator/RuntimeEngine.h"
#include "app/simulator/UploadServer.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"

#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"
#include "support/TempDir.h"
#include "support/UploadChunks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace connectwaittest {

class ConnectWaitTest : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        fu = veved2d::FileUtils::getInstance();
        oldWritable = fu->getWritablePath();
        oldSearchPaths = fu->getSearchPaths();
        // The writable path is changed before the upload server is dropped, so the next server is
        // created while it points to the temporary folder.
        fu->setWritablePath(dir.path());
        UploadServer::destroyInstance();
        SimulatorSettingsReader::destroyInstance();
        reader = SimulatorSettingsReader::getInstance();
        // Free ports keep a test from clashing with another listener on a fixed port.
        reader->setConsolePort(testsupport::freeLoopbackPort());
        reader->setUploadPort(testsupport::freeLoopbackPort());
    }
    void TearDown() override
    {
        // The services end before the paths they worked with are put back, and the view goes last.
        ConsoleCommand::destroyInstance();
        UploadServer::destroyInstance();
        SimulatorSettingsReader::destroyInstance();
        fu->setWritablePath(oldWritable);
        fu->setSearchPaths(oldSearchPaths);
        GLTestFixture::TearDown();
    }

    // start() with a debugger set, then one frame; the screen's layer.
    ConnectWaitLayer* startWithDebugger()
    {
        ProjectSettings project;
        project.setProjectDir(dir.path());
        project.setScriptFile("res/scene.csb");
        // With a debugger kind set, start shows the waiting screen instead of running the entry.
        project.setDebuggerKind(2);
        RuntimeEngine::getInstance()->setProjectConfig(project);
        testsupport::logOf([] { RuntimeEngine::getInstance()->start(); });
        // The new scene becomes the running one only when a frame is run. If there is no such
        // layer the result is null, so callers assert it first.
        frame();
        veved2d::Scene* scene = director->getRunningScene();
        if (!scene)
            return nullptr;
        for (auto* child : scene->getChildren())
            if (auto* layer = dynamic_cast<ConnectWaitLayer*>(child))
                return layer;
        return nullptr;
    }

    // Finds a child by its z order, which tells the layer's parts apart: 9000 is the background,
    // 9001 the address, 9002 the versions, 9998 the shine and 9999 the button. Gives null when no
    // child has it.
    veved2d::Node* childAtZ(veved2d::Node* parent, int z)
    {
        for (auto* child : parent->getChildren())
            if (child->getLocalZOrder() == z)
                return child;
        return nullptr;
    }

    // A touch at a design point (y up), given to the view in frame units.
    void touch(bool began, float x, float y)
    {
        const veved2d::Size design = view->getDesignResolutionSize();
        // Begin and end must use the same id, or the view would not take them for one touch.
        intptr_t ids[1] = {7};
        float xs[1] = {x * view->getScaleX()};
        // View coordinates run downwards from the top, so y is turned over before scaling: in a
        // design 800 high, y = 100 becomes 700.
        float ys[1] = {(design.height - y) * view->getScaleY()};
        if (began)
            view->handleTouchesBegin(1, ids, xs, ys);
        else
            view->handleTouchesEnd(1, ids, xs, ys);
    }

    veved2d::FileUtils* fu = nullptr;
    std::string oldWritable;
    std::vector<std::string> oldSearchPaths;
    SimulatorSettingsReader* reader = nullptr;
    testsupport::TempDir dir;
};

} // namespace connectwaittest

using connectwaittest::ConnectWaitTest;

TEST_F(ConnectWaitTest, StartWithADebuggerShowsTheLandscapeScreen)
{
    // Nothing has been laid out yet, so the cached rectangle is still empty. The same call is
    // compared with the design size after the start.
    EXPECT_EQ(ConnectWaitLayer::getCachedVisibleRect().size.width, 0);
    ConnectWaitLayer* layer = startWithDebugger();
    ASSERT_NE(layer, nullptr);

    EXPECT_EQ(view->getDesignResolutionSize().width, 1280);
    EXPECT_EQ(view->getDesignResolutionSize().height, 800);
    EXPECT_EQ(view->getResolutionPolicy(), veved2d::ResolutionPolicy::EXACT_FIT);
    const veved2d::Rect cached = ConnectWaitLayer::getCachedVisibleRect();
    EXPECT_EQ(cached.size.width, 1280);
    EXPECT_EQ(cached.size.height, 800);

    auto* background = childAtZ(layer, 9000);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getContentSize().width, 1280);
    EXPECT_EQ(background->getContentSize().height, 800);
    EXPECT_EQ(background->getPosition(), veved2d::Vec2(640, 400));

    veved2d::Sprite* button = layer->getPlayButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getLocalZOrder(), 9999);
    EXPECT_EQ(button->getContentSize().width, 452);
    EXPECT_EQ(button->getContentSize().height, 544);
    // Placed by its centre, the button covers x from 676 to 1128 and y from 128 to 672. The touch
    // test picks its points inside and outside this area.
    EXPECT_EQ(button->getPosition(), veved2d::Vec2(902, 400));
    auto* shine = childAtZ(layer, 9998);
    ASSERT_NE(shine, nullptr);
    EXPECT_EQ(shine->getPosition(), veved2d::Vec2(902, 400));
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActionsInTarget(shine), 1);

    auto* ip = dynamic_cast<veved2d::Label*>(childAtZ(layer, 9001));
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(ip->getString(), "IP: 127.0.0.1");
    EXPECT_EQ(ip->getPosition(), veved2d::Vec2(72, 600));
    auto* versions = dynamic_cast<veved2d::Label*>(childAtZ(layer, 9002));
    ASSERT_NE(versions, nullptr);
    // Searching backwards from position 0 tests only the beginning of the text, so the engine
    // version may change freely.
    EXPECT_EQ(versions->getString().rfind("runtimeVersion:2.0 \nengineVersion:", 0), 0u);
    // The label ends at the right edge: its left side is the screen width less its own width, cut
    // to a whole number.
    EXPECT_EQ(versions->getPositionX(), 1280 - static_cast<int>(versions->getContentSize().width));
    EXPECT_EQ(layer->getStatusLabel()->getString(), "waiting for debugger to connect ...");
    EXPECT_EQ(layer->getStatusLabel()->getPosition(), veved2d::Vec2(72, 528));

    // The background is drawn: a corner pixel is blue.
    const veved2d::Color4B corner = pixel(2, 2);
    // A margin of 40 is asked for instead of an exact colour, so small differences in drawing do
    // not matter.
    EXPECT_GT(corner.b, corner.r + 40);
}

TEST_F(ConnectWaitTest, PortraitSettingsGiveThePortraitLayout)
{
    const std::string config = dir.write("config.json", R"({"init_cfg":{"isLandscape":false}})");
    // The orientation has to be read before the start, because the layout is chosen when the layer
    // is built.
    reader->readConfig(config);
    ASSERT_FALSE(reader->isLandscape());
    ConnectWaitLayer* layer = startWithDebugger();
    ASSERT_NE(layer, nullptr);
    // With a fixed height the width follows from the shape of the view, so only the height is
    // checked.
    EXPECT_EQ(view->getDesignResolutionSize().height, 1280);
    EXPECT_EQ(view->getResolutionPolicy(), veved2d::ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_EQ(childAtZ(layer, 9000)->getContentSize().height, 1280);
    EXPECT_EQ(layer->getPlayButton()->getPosition(), veved2d::Vec2(400, 500));
}

TEST_F(ConnectWaitTest, ATouchInsideTheButtonAnimatesItAndStartsTheProject)
{
    ConnectWaitLayer* layer = startWithDebugger();
    ASSERT_NE(layer, nullptr);
    veved2d::Sprite* button = layer->getPlayButton();
    veved2d::ActionManager* actions = director->getActionManager();

    // Outside: nothing.
    std::string log = testsupport::logOf([&] {
        // The point (100, 100) lies outside the button. A touch that begins there neither animates
        // the button nor starts the project.
        touch(true, 100, 100);
        touch(false, 100, 100);
    });
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(button), 0);
    EXPECT_EQ(log.find("LOAD"), std::string::npos) << log;

    // Inside, ending outside: only the animation.
    log = testsupport::logOf([&] {
        touch(true, 902, 400);
        touch(false, 100, 100);
    });
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(button), 1);
    EXPECT_EQ(log.find("LOAD"), std::string::npos) << log;
    frame();

    log = testsupport::logOf([&] {
        touch(true, 902, 400);
        touch(false, 910, 420);
    });
    // Pressing again leaves one action on the button, not two. Since the touch also ended inside,
    // the project's entry is loaded this time.
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(button), 1);
    EXPECT_NE(log.find("LOAD Veduz Uzorad FILE (.csb): res/scene.csb"), std::string::npos) << log;
    // The project's frame took over the design resolution.
    EXPECT_EQ(view->getDesignResolutionSize().width, reader->getFrameSize().width);
    EXPECT_EQ(view->getDesignResolutionSize().height, reader->getFrameSize().height);
}

TEST_F(ConnectWaitTest, AnUploadedFileNameShowsInTheStatusLineFromTheNextFrame)
{
    ConnectWaitLayer* layer = startWithDebugger();
    ASSERT_NE(layer, nullptr);
    const int client = testsupport::connectLoopback(static_cast<uint16_t>(reader->getUploadPort()));
    ASSERT_GE(client, 0);
    testsupport::UploadChunk chunk;
    chunk.fileName = "a/b.lua";
    chunk.content = "print(1)";
    const std::string bytes = testsupport::encodeChunk(chunk);
    ASSERT_TRUE(testsupport::sendAll(client, bytes.data(), bytes.size()));

    const std::string written = UploadServer::getInstance()->getRootDirectory() + "a/b.lua";
    struct stat st;
    // The server writes the file without any frame being run, so the test waits for it by looking
    // up to 500 times, 10 ms apart, about five seconds in all.
    for (int i = 0; i < 500 && ::stat(written.c_str(), &st) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(::stat(written.c_str(), &st), 0);
    // The file is already on disk, but the label has to wait for the main thread.
    EXPECT_EQ(layer->getStatusLabel()->getString(), "waiting for debugger to connect ...");
    frame();
    EXPECT_EQ(layer->getStatusLabel()->getString(), "a/b.lua");
    ::close(client);
    frame();
    // Closing the connection does not bring the waiting text back.
    EXPECT_EQ(layer->getStatusLabel()->getString(), "a/b.lua");
}

TEST_F(ConnectWaitTest, ShutdownAppClosesTheWindow)
{
    EXPECT_FALSE(view->windowShouldClose());
    // The reply is the byte 1, the length of the JSON in decimal, a colon and the JSON, here 21
    // characters. The literal is split after \x01 because a hex escape would also swallow the
    // digits that follow.
    EXPECT_EQ(ConsoleCommand::getInstance()->handleRequest(R"({"cmd":"shutdownapp"})"),
              std::string("\x01") + "21:" + R"({"cmd":"shutdownapp"})");
    EXPECT_TRUE(view->windowShouldClose());
}
