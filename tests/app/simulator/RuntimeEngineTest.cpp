/*
 * Checks how the runtime engine picks a runtime for a project's entry, owns the registered
 * runtimes, orders the file search paths and starts a project. A project config is set first, then
 * setupRuntime or start turns its script's extension into a runtime and a launch event. Small
 * runtimes that record calls or their own deletion stand in for real ones. The engine is one
 * instance for the process, so a test that ends it has to register the studio runtime again for
 * the tests after it.
 */
#include "app/simulator/RuntimeEngine.h"

#include "app/SimulatorSettingsReader.h"
#include "app/simulator/RuntimeProtocol.h"
#include "app/simulator/UploadServer.h"
#include "engine/base/Director.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GLView.h"

#include "support/HeadlessGLView.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runtimeenginetest {

// Records what the engine asks of it.
class RecordingRuntime : public RuntimeProtocol {
public:
    // The list belongs to the test and must outlive the engine's end, because the runtime writes
    // to it there and is then deleted by the engine.
    explicit RecordingRuntime(std::vector<std::string>* calls)
        : _calls(calls)
    {
    }
    void startScript(const std::string& args) override { _calls->push_back("start(" + args + ")"); }
    void end() override { _calls->push_back("end"); }

private:
    std::vector<std::string>* _calls;
};

// Sets its flag when deleted.
class DeletionProbe : public RuntimeProtocol {
public:
    explicit DeletionProbe(bool* deleted)
        : _deleted(deleted)
    {
    }
    ~DeletionProbe() override { *_deleted = true; }

private:
    bool* _deleted;
};

class RuntimeEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = veved2d::Director::getInstance();
        testsupport::installHeadlessView(director, 480, 320, &record);
        fu = veved2d::FileUtils::getInstance();
        // The engine changes the search paths of the shared file utilities, so the old list is
        // kept and put back after each test.
        oldSearchPaths = fu->getSearchPaths();
        SimulatorSettingsReader::destroyInstance();
        engine = RuntimeEngine::getInstance();
    }
    void TearDown() override
    {
        fu->setSearchPaths(oldSearchPaths);
        SimulatorSettingsReader::destroyInstance();
        director->end();
        director->mainLoop();
    }

    // Only stores the config. The runtime is chosen later, so a test calls setupRuntime after
    // this.
    void setEntry(const std::string& projectDir, const std::string& script)
    {
        ProjectSettings project;
        project.setProjectDir(projectDir);
        project.setScriptFile(script);
        engine->setProjectConfig(project);
    }

    veved2d::Director* director = nullptr;
    testsupport::ViewRecord record;
    veved2d::FileUtils* fu = nullptr;
    std::vector<std::string> oldSearchPaths;
    RuntimeEngine* engine = nullptr;
    testsupport::TempDir dir;
};

} // namespace runtimeenginetest

using runtimeenginetest::DeletionProbe;
using runtimeenginetest::RecordingRuntime;
using runtimeenginetest::RuntimeEngineTest;

TEST_F(RuntimeEngineTest, TheRuntimeIsChosenByTheEntrysExtension)
{
    struct Case {
        const char* script;
        const char* launchEvent;
        bool studio;
    };
    const Case cases[] = {
        // Kind 1 is not registered: no runtime, but the event is "lua".
        {"src/main.lua", "lua", false},
        {"res/scene.csb", "ccs", true},
        {"game.js", "js", false},
        {"res/editor.csd", "ccs", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        setEntry(dir.path(), c.script);
        engine->setupRuntime();
        EXPECT_EQ(engine->getLaunchEvent(), c.launchEvent);
        // Only the studio runtime is registered here, so the lua and js rows give a launch event
        // but a null runtime.
        EXPECT_EQ(engine->getRuntime() != nullptr, c.studio);
        // The reader's entry is the script relative to the project.
        EXPECT_EQ(SimulatorSettingsReader::getInstance()->getEntry(), c.script);
    }
    // No known extension: runtime and launch event stay.
    setEntry(dir.path(), "README.txt");
    engine->setupRuntime();
    // The last row of the table was a .csd file, and its launch event is what remains.
    EXPECT_EQ(engine->getLaunchEvent(), "ccs");
    EXPECT_NE(engine->getRuntime(), nullptr);

    // The studio kind is already taken, so the new runtime is refused with one log line that names
    // the kind by its number.
    const std::string log = testsupport::logOf([&] { engine->addRuntime(RuntimeCCSImpl::create(), kRuntimeCCS); });
    EXPECT_EQ(log, "RuntimeEngine already has Runtime type 4.\n");
}

TEST_F(RuntimeEngineTest, AKindAskedForBeforeItIsRegisteredCanStillBeAddedAndARefusedOneIsDeleted)
{
    // Asking for the unregistered lua kind leaves no entry behind.
    setEntry(dir.path(), "src/main.lua");
    engine->setupRuntime();
    EXPECT_EQ(engine->getRuntime(), nullptr);
    bool luaDeleted = false;
    auto* lua = new DeletionProbe(&luaDeleted);
    // An empty log means that the runtime was accepted.
    EXPECT_EQ(testsupport::logOf([&] { engine->addRuntime(lua, kRuntimeLua); }), "");
    // The choice is made in setupRuntime, so it runs again to pick up the runtime just registered.
    engine->setupRuntime();
    EXPECT_EQ(engine->getRuntime(), lua);

    // A second runtime for a taken kind is refused and deleted.
    bool refusedDeleted = false;
    testsupport::logOf([&] { engine->addRuntime(new DeletionProbe(&refusedDeleted), kRuntimeLua); });
    // The engine takes ownership even when it refuses, so the caller must not delete the runtime
    // or use it afterwards.
    EXPECT_TRUE(refusedDeleted);
    EXPECT_EQ(engine->getRuntime(), lua);
    EXPECT_FALSE(luaDeleted);

    // Ending the engine deletes all registered runtimes, the studio one included, which is why
    // that one is added back right after.
    engine->end();
    EXPECT_TRUE(luaDeleted);
    engine->addRuntime(RuntimeCCSImpl::create(), kRuntimeCCS);
}

TEST_F(RuntimeEngineTest, SearchPathsPutTheUploadRootAndFirstPathsAheadOfTheProject)
{
    // One older path shows where entries already in the list end up.
    fu->setSearchPaths({dir.path() + "old/"});
    ProjectSettings project;
    project.setProjectDir(dir.path() + "game/");
    project.setFirstSearchPaths({dir.path() + "X/", dir.path() + "Y/"});
    engine->setProjectConfig(project);
    // The upload root comes first, so an uploaded file hides one of the same name in the project.
    // Then come the first paths in their given order, the project, the older path and last the
    // default root, which the test did not list itself.
    const std::vector<std::string> expected = {UploadServer::getInstance()->getRootDirectory(), dir.path() + "X/",
                                               dir.path() + "Y/", dir.path() + "game/", dir.path() + "old/",
                                               fu->getDefaultResourceRootPath()};
    EXPECT_EQ(fu->getSearchPaths(), expected);
}

TEST_F(RuntimeEngineTest, StartWithoutADebuggerAddsPathsFitsTheFrameAndStartsTheRuntime)
{
    dir.write("game/src/main.csb", "x");
    dir.makeDir("extra");
    ProjectSettings project;
    project.setProjectDir(dir.path() + "game/");
    project.setScriptFile(dir.path() + "game/src/main.csb");
    project.setSearchPaths({dir.path() + "extra/"});
    engine->setProjectConfig(project);
    // Setting the config has already added paths. They are cleared so that the list compared below
    // holds what start adds.
    fu->setSearchPaths({});

    std::vector<std::string> calls;
    // The studio kind must be free first, or the recording runtime would be refused and deleted.
    engine->end();
    engine->addRuntime(new RecordingRuntime(&calls), kRuntimeCCS);
    // A portrait frame in a landscape reader is turned.
    SimulatorSettingsReader::getInstance()->setFrameSize(veved2d::Size(640, 960));
    engine->start();

    // The runtime is started with an empty argument and has to find the entry itself.
    EXPECT_EQ(calls, std::vector<std::string>{"start()"});
    // The resource root stays in the list.
    const std::vector<std::string> expected = {fu->getDefaultResourceRootPath(), dir.path() + "game/src/",
                                               dir.path() + "game/", dir.path() + "extra/"};
    // The script's own folder goes ahead of the project folder, and the extra search path follows
    // them.
    EXPECT_EQ(fu->getSearchPaths(), expected);
    veved2d::GLView* view = director->getOpenGLView();
    // The reader is landscape by default, so the frame of 640 x 960 becomes 960 x 640.
    EXPECT_EQ(view->getDesignResolutionSize().width, 960);
    EXPECT_EQ(view->getDesignResolutionSize().height, 640);
    EXPECT_EQ(view->getResolutionPolicy(), veved2d::ResolutionPolicy::EXACT_FIT);

    // end ends and deletes the runtimes; the studio runtime comes back for
    // the tests after this one.
    engine->end();
    EXPECT_EQ(calls, (std::vector<std::string>{"start()", "end"}));
    EXPECT_EQ(engine->getRuntime(), nullptr);
    engine->addRuntime(RuntimeCCSImpl::create(), kRuntimeCCS);
}

TEST_F(RuntimeEngineTest, StudioStartsOfMissingFilesLogTheirFileAndLoadNothing)
{
    // Lives on the stack and is not given to the engine, which would delete it.
    RuntimeCCSImpl runtime;
    struct Case {
        const char* path;
        std::string log;
    };
    const Case cases[] = {
        {"res/a.csb", "\n------------------------------------------------\n\n"
                      "[WARNING]: using **SUITABLE** Veduz Uzorad generate csb file!!\n"
                      "LOAD Veduz Uzorad FILE (.csb): res/a.csb\n"
                      "\n------------------------------------------------\n\n"},
        {"res/b.csd", "------------------------------------------------\n"
                      "LOAD Veduz Uzorad FILE (.csd): res/b.csd\n"
                      "------------------------------------------------\n"},
        {"src/main.lua", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Only the length of the expected text is compared, because other log lines may follow it
        // when the file is missing. The running scene is checked apart from that.
        EXPECT_EQ(testsupport::logOf([&] { runtime.startScript(c.path); }).substr(0, c.log.size()), c.log);
        EXPECT_EQ(veved2d::Director::getInstance()->getRunningScene(), nullptr);
    }
    // An empty path takes the reader's entry.
    SimulatorSettingsReader::getInstance()->setEntry("res/c.csb");
    EXPECT_NE(testsupport::logOf([&] { runtime.startScript(""); }).find("(.csb): res/c.csb\n"), std::string::npos);

    RuntimeProtocol plain;
    rapidjson::Document request, reply;
    const std::string log = testsupport::logOf([&] {
        plain.startScript("x");
        plain.onClearCompile(request, reply);
        plain.onPrecompile(request, reply);
        runtime.onClearCompile(request, reply);
        runtime.onReload(request, reply);
    });
    // Five calls give four lines. The studio runtime leaves onClearCompile to the base class,
    // which logs the refusal, but handles onReload without a message.
    EXPECT_EQ(log, "RuntimeProtocol::startScript: NOT SUPPRT\nRuntimeProtocol::onClearCompile: NOT SUPPRT\n"
                   "RuntimeProtocol::onPrecompile: NOT SUPPRT\nRuntimeProtocol::onClearCompile: NOT SUPPRT\n");
}
