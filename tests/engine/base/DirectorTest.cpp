/*
 * Runs a real Director pass by pass against a hand-set clock and a headless view, and checks frame
 * timing, scene switches, projections, statistics, matrix stacks and shutdown. frame() moves the
 * clock and makes one pass; recording scenes and event listeners append to one shared log, whose
 * order is compared with the expected one, while the view counts swaps and notes its deletion in a
 * record. A scene switch or end() is carried out by the next pass, so a test must run one before
 * it looks at the result. After a purge the old pointer is invalid and getInstance() provides a
 * new director.
 */
#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/Scheduler.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/math/Vec4.h"
#include "engine/platform/Application.h"
#include "engine/platform/files/FileUtilsWin32.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Scene.h"

#include "engine/base/RefTestSupport.h"
#include "support/HeadlessGLView.h"
#include "support/TempDir.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using veved2d::Director;
using veved2d::Mat4;
using veved2d::Vec2;
using veved2d::Vec4;

// A scene that writes its life cycle into a shared log.
class RecordingScene : public veved2d::Scene {
public:
    // The scene is autoreleased, so the caller owns nothing: it lives on only if the director or
    // the test retains it.
    static RecordingScene* create(std::vector<std::string>* log, const std::string& name)
    {
        auto* scene = new RecordingScene(log, name);
        scene->init();
        scene->autorelease();
        return scene;
    }

    void onEnter() override
    {
        _log->push_back(_name + ":enter");
        Scene::onEnter();
    }
    void onExit() override
    {
        _log->push_back(_name + ":exit");
        // The handler runs after the log entry and before the base class's exit, so whatever it
        // asks of the director arrives in the middle of the switch.
        runOnce(onExitDo);
        Scene::onExit();
    }
    void cleanup() override
    {
        _log->push_back(_name + ":cleanup");
        runOnce(onCleanupDo);
        Scene::cleanup();
    }

    // Run once by the next exit or cleanup, as a script's handler would.
    std::function<void()> onExitDo;
    std::function<void()> onCleanupDo;

private:
    static void runOnce(std::function<void()>& handler)
    {
        // The member is emptied before the call, so a handler that triggers the same step again
        // finds nothing to run; the local copy keeps the function alive meanwhile. An unset
        // handler is skipped.
        if (std::function<void()> run = std::exchange(handler, nullptr))
            run();
    }

    RecordingScene(std::vector<std::string>* log, const std::string& name)
        : _log(log)
        , _name(name)
    {
    }

    // Not owned; must outlive the scene, which still writes to it while the director is purged.
    std::vector<std::string>* _log;
    std::string _name;
};

class RecordingApplication : public veved2d::Application {
public:
    bool didFinishLaunching() override { return true; }
    void didEnterBackground() override {}
    void willEnterForeground() override {}
};

struct ScriptRecord {
    std::vector<int> eventTypes;
};

class RecordingScriptEngine : public veved2d::ScriptEngineProtocol {
public:
    explicit RecordingScriptEngine(ScriptRecord* record)
        : _record(record)
    {
    }
    int runString(const char*) override { return 0; }
    int runScriptFile(const char*) override { return 0; }
    int callGlobalFunction(const char*) override { return 0; }
    int sendScriptEvent(veved2d::ScriptEvent* event) override
    {
        _record->eventTypes.push_back(event->type);
        return 0;
    }
    bool raiseAssert(const char*) override { return false; }
    bool parseConfig(ConfigType, const std::string&) override { return false; }

private:
    ScriptRecord* _record;
};

// Compares exactly, which suits matrices that are stored and read back, or scales such as 2 x 2 =
// 4 that floats hold without rounding.
bool sameMatrix(const Mat4& a, const Mat4& b)
{
    for (int i = 0; i < 16; ++i) {
        if (a.m[i] != b.m[i])
            return false;
    }
    return true;
}

bool contains(const std::vector<std::string>& log, const std::string& entry)
{
    for (const auto& e : log) {
        if (e == entry)
            return true;
    }
    return false;
}

// A director with a 480 x 320 headless view, driven by the test clock. The
// director is purged at the end, so every test starts with a new one.
class DirectorLoop : public ::testing::Test {
protected:
    void SetUp() override { startDirector(); }

    void TearDown() override
    {
        if (director)
            purgeDirector();
    }

    void startDirector()
    {
        record = testsupport::ViewRecord();
        director = Director::getInstance();
        auto* view = new testsupport::HeadlessGLView(480, 320, &record);
        director->setOpenGLView(view);
        // The director keeps its own reference; once this one is dropped, the purge deletes the
        // view and record.deleted shows it.
        view->release();
        director->startAnimation();
    }

    void purgeDirector()
    {
        // end() only asks for the purge, which the following pass carries out. The pointer dangles
        // afterwards, hence the reset to null that TearDown relies on.
        director->end();
        director->mainLoop();
        director = nullptr;
    }

    void frame(int64_t microseconds)
    {
        clock.advanceMicroseconds(microseconds);
        director->mainLoop();
    }

    void listenToDirectorEvents()
    {
        std::vector<std::string>* log = &this->log;
        for (const char* name :
             {Director::EVENT_BEFORE_UPDATE, Director::EVENT_AFTER_UPDATE, Director::EVENT_BEFORE_DRAW,
              Director::EVENT_BEFORE_SET_NEXT_SCENE, Director::EVENT_AFTER_SET_NEXT_SCENE,
              Director::EVENT_AFTER_VISIT, Director::EVENT_AFTER_DRAW, Director::EVENT_PROJECTION_CHANGED,
              Director::EVENT_RESET}) {
            // Copied into the lambda by value, since the listener outlives this loop. It belongs
            // to the current director's dispatcher: after a purge a test has to register again.
            const std::string eventName = name;
            director->getEventDispatcher()->addCustomEventListener(
                eventName, [log, eventName](veved2d::EventCustom*) { log->push_back(eventName); });
        }
    }

    // Projects a point through projection x model-view into normalised
    // device coordinates.
    Vec4 project(float x, float y, float z) const
    {
        // The model-view matrix acts on the point first, then the projection. Dividing by w maps
        // what is visible to -1..1 on each axis.
        const Mat4 transform = director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION)
            * director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        Vec4 clip;
        transform.transformVector(Vec4(x, y, z, 1.0f), &clip);
        return Vec4(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w, 1.0f);
    }

    testsupport::TestClock clock;
    testsupport::ViewRecord record;
    Director* director = nullptr;
    // Outlives the director's purge in TearDown, which still reports to it.
    std::vector<std::string> log;
};

TEST_F(DirectorLoop, DeltaTimeIsMeasuredInWholeMicrosecondsAndNeverNegative)
{
    director->mainLoop();
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "the first frame after startAnimation";

    // 16,667,999 ns hold 16,667 whole microseconds, giving 0.016667 s; rounding up would give
    // 0.016668.
    clock.nanoseconds += 16667999;
    director->mainLoop();
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.016667f) << "nanoseconds below a microsecond are dropped";

    clock.nanoseconds -= 5000000;
    director->mainLoop();
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "a clock going backwards";

    director->setNextDeltaTimeZero(true);
    // The flag zeroes this frame's delta and clears itself, but the time is still noted: the next
    // frame measures its own 20 ms, not 60.
    frame(40000);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    EXPECT_FALSE(director->isNextDeltaTimeZero());
    frame(20000);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.02f) << "measured from the zero frame";

    EXPECT_EQ(director->getTotalFrames(), 5u);
    EXPECT_EQ(record.swaps, 5);
}

TEST_F(DirectorLoop, ACallerDeltaAppliesToItsFrameOnly)
{
    director->mainLoop(0.5f);
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "the zero delta after startAnimation still applies";
    director->mainLoop(0.5f);
    EXPECT_EQ(director->getDeltaTime(), 0.5f);
    frame(1000);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.001f) << "a plain frame measures again";
    // The 3 ms before the caller's frame must not leak into the plain frame after it, which would
    // then measure 5 ms instead of 2.
    clock.advanceMicroseconds(3000);
    director->mainLoop(0.25f);
    EXPECT_EQ(director->getDeltaTime(), 0.25f);
    frame(2000);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.002f) << "measured from the caller's frame, not across it";
}

TEST_F(DirectorLoop, PauseSlowsTheApplicationAndStopsTheSchedulerUntilResume)
{
    RecordingApplication application;
    const float interval = 1.0f / 60;
    director->setAnimationInterval(interval);
    // One second is 10,000,000 counter units here, so 1/60 s is 166,666.67 units, cut to 166,666,
    // and the paused 0.25 s is 2,500,000.
    EXPECT_EQ(application.getAnimationIntervalInCounterUnits(), 166666);

    int updates = 0;
    director->getScheduler()->schedulePerFrame([&updates](float) { ++updates; }, &updates, 0, false);
    frame(16000);
    EXPECT_EQ(updates, 1);

    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_EQ(director->getAnimationInterval(), 0.25f);
    EXPECT_EQ(application.getAnimationIntervalInCounterUnits(), 2500000);
    frame(250000);
    frame(250000);
    EXPECT_EQ(updates, 1) << "paused frames skip the scheduler";
    EXPECT_EQ(record.swaps, 3) << "but are still drawn";

    // resume brings back the interval from before the pause. The time spent paused must not reach
    // the game as one huge step, hence the zero delta although 300 ms went by.
    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(director->getAnimationInterval(), interval);
    EXPECT_EQ(application.getAnimationIntervalInCounterUnits(), 166666);
    frame(300000);
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "the first frame after resume";
    EXPECT_EQ(updates, 2);
}

TEST_F(DirectorLoop, OneFrameRunsItsStepsInOrder)
{
    listenToDirectorEvents();
    director->getScheduler()->schedulePerFrame([this](float) { log.push_back("scheduler"); }, &log, 0, false);
    // The push only sets the next scene. It is entered in the drawing half of the pass, when the
    // scheduler has already run, so a new scene misses the update of that pass.
    director->pushScene(RecordingScene::create(&log, "scene"));

    director->mainLoop();
    const std::vector<std::string> expected = {
        Director::EVENT_BEFORE_UPDATE, "scheduler",    Director::EVENT_AFTER_UPDATE,
        Director::EVENT_BEFORE_DRAW,   Director::EVENT_BEFORE_SET_NEXT_SCENE,
        "scene:enter",                 Director::EVENT_AFTER_SET_NEXT_SCENE,
        Director::EVENT_AFTER_VISIT,   Director::EVENT_AFTER_DRAW,
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(record.polls, 1);
    EXPECT_EQ(record.swaps, 1);
}

TEST_F(DirectorLoop, PushAndPopInOneFrameNeverEntersThePoppedScene)
{
    RecordingScene* a = RecordingScene::create(&log, "a");
    director->runWithScene(a);
    frame(16000);
    ASSERT_EQ(director->getRunningScene(), a);

    director->pushScene(RecordingScene::create(&log, "b"));
    // a stays on the stack under b, so at this point it would be exited without cleanup. A pop
    // sets the flag, since it normally removes the running scene for good.
    EXPECT_FALSE(director->isSendCleanupToScene());
    director->popScene();
    EXPECT_TRUE(director->isSendCleanupToScene());
    frame(16000);

    EXPECT_EQ(director->getRunningScene(), a);
    // The next scene is a itself, so it leaves, is cleaned up and enters again; b was never
    // running and appears nowhere.
    const std::vector<std::string> expected = {"a:enter", "a:exit", "a:cleanup", "a:enter"};
    EXPECT_EQ(log, expected);
}

TEST_F(DirectorLoop, ReplaceSceneDropsAPendingSceneButNotTheSameOne)
{
    RecordingScene* a = RecordingScene::create(&log, "a");
    director->runWithScene(a);
    frame(16000);

    RecordingScene* b = RecordingScene::create(&log, "b");
    director->replaceScene(b);
    director->replaceScene(b);
    EXPECT_FALSE(contains(log, "b:cleanup")) << "the pending scene again changes nothing";

    RecordingScene* c = RecordingScene::create(&log, "c");
    // b was pending but never entered, so it is cleaned up at once, without an exit.
    director->replaceScene(c);
    EXPECT_TRUE(contains(log, "b:cleanup")) << "another pending scene is dropped";
    frame(16000);

    EXPECT_EQ(director->getRunningScene(), c);
    const std::vector<std::string> expected = {"a:enter", "b:cleanup", "a:exit", "a:cleanup", "c:enter"};
    EXPECT_EQ(log, expected);
}

TEST_F(DirectorLoop, PopToRootSceneCleansUpEverySceneAboveTheRoot)
{
    RecordingScene* root = RecordingScene::create(&log, "root");
    director->runWithScene(root);
    frame(16000);
    director->pushScene(RecordingScene::create(&log, "middle"));
    frame(16000);
    director->pushScene(RecordingScene::create(&log, "top"));
    frame(16000);
    log.clear();

    director->popToRootScene();
    frame(16000);
    EXPECT_EQ(director->getRunningScene(), root);
    // middle had already exited when top was entered, so it only gets its cleanup; top is running
    // and gets both.
    const std::vector<std::string> expected = {"middle:cleanup", "top:exit", "top:cleanup", "root:enter"};
    EXPECT_EQ(log, expected);

    director->popToSceneStackLevel(5);
    EXPECT_EQ(director->getRunningScene(), root) << "a level above the stack size does nothing";
}

// The running scene's exit and cleanup handlers ask for other scenes while
// the director switches to the scene below: that one is kept and entered,
// and their request is the next scene of the following frame.
TEST_F(DirectorLoop, AScenesHandlersAskingForScenesDuringTheSwitchWaitForTheNextFrame)
{
    struct Case {
        const char* name;
        bool fromCleanup;
        // pop: the handler pops the last scene (the one below) and ends the director
        bool pop;
        std::vector<std::string> expected;
    };
    // Traced for the replace: popping b makes a the next scene. The first frame takes b out, and
    // the handler's request for c is set aside while a enters; the second frame then exits a and
    // enters c. In the pop cases taking a off empties the stack, so the second frame is the purge,
    // which exits a.
    const Case cases[] = {
        {"pop from exit", false, true, {"b:exit", "b:cleanup", "a:enter", "a:exit", "a:cleanup"}},
        {"pop from cleanup", true, true, {"b:exit", "b:cleanup", "a:enter", "a:exit", "a:cleanup"}},
        {"replace from exit", false, false, {"b:exit", "b:cleanup", "a:enter", "a:exit", "a:cleanup", "c:enter"}},
        {"replace from cleanup", true, false, {"b:exit", "b:cleanup", "a:enter", "a:exit", "a:cleanup", "c:enter"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        director->runWithScene(RecordingScene::create(&log, "a"));
        frame(16000);
        RecordingScene* b = RecordingScene::create(&log, "b");
        director->pushScene(b);
        frame(16000);
        RecordingScene* c = RecordingScene::create(&log, "c");
        // kept by the stack once replaced in
        c->retain();
        std::function<void()> handler = [this, &k, c] {
            if (k.pop)
                director->popScene();
            else
                director->replaceScene(c);
        };
        (k.fromCleanup ? b->onCleanupDo : b->onExitDo) = handler;
        log.clear();
        // only the stack keeps the scene below
        director->popScene();
        frame(16000);
        frame(16000);
        EXPECT_EQ(log, k.expected);
        if (k.pop) {
            EXPECT_TRUE(record.deleted) << "the second frame purged the director";
        } else {
            EXPECT_EQ(director->getRunningScene(), c);
            // A pop case has purged its director already; here it has to be ended by hand before
            // the next round starts a new one.
            director->end();
            director->mainLoop();
        }
        c->release();
        director = Director::getInstance();
        startDirector();
    }
}

// A scene's cleanup handler pops a scene while popToSceneStackLevel walks
// the stack: each scene above the level is cleaned up once and removed
// once; the scenes below stay.
TEST_F(DirectorLoop, PopToLevelRemovesByIdentityWhatAHandlerAlreadyPopped)
{
    std::vector<RecordingScene*> stack;
    for (const char* name : {"root", "low", "middle", "high", "top"}) {
        stack.push_back(RecordingScene::create(&log, name));
        director->pushScene(stack.back());
        frame(16000);
    }
    // high's cleanup pops one scene while the walk is under way. Were the walk to drop the last
    // entry after each cleanup regardless, one scene too many would go.
    stack[3]->onCleanupDo = [this] { director->popScene(); };
    log.clear();

    director->popToSceneStackLevel(2);
    frame(16000);
    EXPECT_EQ(director->getRunningScene(), stack[1]);
    const std::vector<std::string> expected = {"high:cleanup", "middle:cleanup", "top:exit", "top:cleanup",
                                               "low:enter"};
    EXPECT_EQ(log, expected);
    director->popScene();
    frame(16000);
    EXPECT_EQ(director->getRunningScene(), stack[0]) << "the level's scenes stayed on the stack";
}

TEST_F(DirectorLoop, PoppingTheLastSceneOrLevelZeroEndsTheDirector)
{
    const std::vector<std::function<void(Director*)>> enders = {
        [](Director* d) { d->popScene(); },
        [](Director* d) { d->popToSceneStackLevel(0); },
    };
    for (size_t i = 0; i < enders.size(); ++i) {
        SCOPED_TRACE(i);
        log.clear();
        director->runWithScene(RecordingScene::create(&log, "only"));
        frame(16000);

        enders[i](director);
        // With the stack empty the director has been asked to end; this pass purges it, which
        // exits and cleans up the scene still running.
        director->mainLoop();
        EXPECT_TRUE(record.deleted) << "the purge ends the view";
        EXPECT_EQ(record.ends, 1);
        const std::vector<std::string> expected = {"only:enter", "only:exit", "only:cleanup"};
        EXPECT_EQ(log, expected);

        director = Director::getInstance();
        EXPECT_EQ(director->getRunningScene(), nullptr);
        EXPECT_EQ(director->getOpenGLView(), nullptr);
        startDirector();
    }
}

// Holds every read of the texture loader thread for a while; its
// destructor notes whether a read was still under way.
struct LoaderReads {
    // Guards the flags: the loader thread writes them, and the test thread reads them.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool inside = false;
    bool destroyedDuringARead = false;
};

class HoldingFileUtils : public veved2d::FileUtilsWin32 {
public:
    static void install(LoaderReads* reads)
    {
        auto* files = new HoldingFileUtils(reads);
        files->init();
        veved2d::FileUtils::replaceInstance(files);
    }
    ~HoldingFileUtils() override
    {
        // The lock can be had even in the middle of a read, because the waiting reader gives up
        // the mutex. A reader still inside is therefore seen here and noted.
        std::lock_guard<std::mutex> lock(_reads->mutex);
        _reads->destroyedDuringARead = _reads->inside;
    }

    using FileUtils::getDataFromFile;
    // Returns an empty Data after the hold, so what the file contains never matters to the test.
    veved2d::Data getDataFromFile(const std::string&) const override
    {
        // Nothing of this object is used after the wait.
        LoaderReads* reads = _reads;
        std::unique_lock<std::mutex> lock(reads->mutex);
        // entered stays true for good, so the test can't miss a read that began before it waits;
        // inside is true only for the length of the hold.
        reads->entered = reads->inside = true;
        reads->changed.notify_all();
        // The predicate is never true, so a notification or spurious wake-up can't end the hold
        // before 300 ms. The mutex is free during the wait.
        reads->changed.wait_for(lock, std::chrono::milliseconds(300), [] { return false; });
        reads->inside = false;
        return veved2d::Data();
    }

private:
    explicit HoldingFileUtils(LoaderReads* reads)
        : _reads(reads)
    {
    }

    LoaderReads* _reads;
};

TEST_F(DirectorLoop, TheResetJoinsTheTextureLoaderBeforeTheFileUtilitiesGo)
{
    testsupport::TempDir dir;
    const std::string path = dir.write("a.png", "image bytes");
    LoaderReads reads;
    HoldingFileUtils::install(&reads);
    director->getTextureCache()->addImageAsync(path, nullptr);
    {
        std::unique_lock<std::mutex> lock(reads.mutex);
        // The purge must begin during a read, or it would prove nothing; the 10 s only bound the
        // wait for a loader that never starts.
        EXPECT_TRUE(reads.changed.wait_for(lock, std::chrono::seconds(10), [&] { return reads.entered; }));
    }
    // Done here rather than in TearDown, since the loader uses reads, a local that is gone by
    // then.
    purgeDirector(); // its reset destroys the file utilities
    EXPECT_FALSE(reads.destroyedDuringARead);
}

TEST_F(DirectorLoop, EndResetsAndDeletesTheDirectorAtTheNextPass)
{
    listenToDirectorEvents();
    director->end();
    EXPECT_TRUE(log.empty()) << "nothing happens before the next pass";

    director->mainLoop();
    // Only the reset event: the pass that purges runs no update and draws no frame.
    EXPECT_EQ(log, std::vector<std::string>{Director::EVENT_RESET});
    EXPECT_TRUE(record.deleted);

    director = Director::getInstance();
    EXPECT_TRUE(director->isValid());
    EXPECT_NE(director->getTextureCache(), nullptr);
    EXPECT_EQ(director->getOpenGLView(), nullptr);
}

TEST_F(DirectorLoop, RestartRebuildsTheCachesAndTellsTheScriptEngine)
{
    ScriptRecord script;
    veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(new RecordingScriptEngine(&script));
    listenToDirectorEvents();
    director->runWithScene(RecordingScene::create(&log, "scene"));
    frame(16000);
    log.clear();

    director->restart();
    frame(16000);
    const std::vector<std::string> expected = {"scene:exit", "scene:cleanup", Director::EVENT_RESET};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_NE(director->getTextureCache(), nullptr);
    EXPECT_TRUE(director->isValid());
    EXPECT_EQ(std::count(script.eventTypes.begin(), script.eventTypes.end(), veved2d::kScriptRestartGame), 1);
    EXPECT_EQ(record.ends, 0) << "the view stays";

    frame(50000);
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "the first frame after the restart";
    // The engine writes to script, a local, so it has to go before the test returns and TearDown
    // purges the director.
    veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
}

TEST_F(DirectorLoop, TheDefault3DProjectionLooksAtTheWindowFromZEye)
{
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    // 320 / 1.1547005 is about 277.1, the eye's distance from the plane z = 0. The corner checks
    // below show that from there the 480 x 320 window fills the view exactly.
    EXPECT_FLOAT_EQ(director->getZEye(), 320 / 1.1547005f);

    const Vec4 corner = project(0, 0, 0);
    EXPECT_NEAR(corner.x, -1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, -1.0f, 1e-5f);
    const Vec4 far = project(480, 320, 0);
    EXPECT_NEAR(far.x, 1.0f, 1e-5f);
    EXPECT_NEAR(far.y, 1.0f, 1e-5f);
    const Vec4 centre = project(240, 160, 0);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);

    // The UI's y axis runs down from the top and GL's up from the bottom, so y becomes 320 - y: 0
    // gives 320, and 80 gives 240. x is unchanged.
    const Vec2 gl = director->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(gl.x, 0.0f, 1e-3f);
    EXPECT_NEAR(gl.y, 320.0f, 1e-3f);
    const Vec2 ui = director->convertToUI(Vec2(120, 80));
    EXPECT_NEAR(ui.x, 120.0f, 1e-3f);
    EXPECT_NEAR(ui.y, 240.0f, 1e-3f);
}

TEST_F(DirectorLoop, TheConfigured2DProjectionIsAnOrthographicBox)
{
    // The setting has to be in place before a director starts, so the one from SetUp is purged
    // first.
    purgeDirector();
    veved2d::Configuration::getInstance()->setValue("veved2d.x.gl.projection", veved2d::Value("2d"));
    startDirector();

    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
    // z runs backwards: 1024 maps to -1, the near side, and -1024 to 1.
    const Vec4 nearCorner = project(0, 0, 1024);
    EXPECT_NEAR(nearCorner.x, -1.0f, 1e-6f);
    EXPECT_NEAR(nearCorner.y, -1.0f, 1e-6f);
    EXPECT_NEAR(nearCorner.z, -1.0f, 1e-6f);
    const Vec4 farCorner = project(480, 320, -1024);
    EXPECT_NEAR(farCorner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(farCorner.y, 1.0f, 1e-6f);
    EXPECT_NEAR(farCorner.z, 1.0f, 1e-6f);
    EXPECT_TRUE(sameMatrix(director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY));
}

TEST_F(DirectorLoop, AProjectionNeedsAWindowSize)
{
    purgeDirector();
    // No view is attached, so there is no window size, and the requested projection must be
    // refused without an event.
    director = Director::getInstance();
    listenToDirectorEvents();
    // Switched on by hand so that an empty log means no event was sent, not that the dispatcher
    // was off.
    director->getEventDispatcher()->setEnabled(true);

    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    EXPECT_TRUE(sameMatrix(director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), Mat4::IDENTITY));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(director->getVisibleSize().width, 0.0f) << "no view, no visible area";
}

TEST_F(DirectorLoop, StatisticsTextsFollowTheRefreshRules)
{
    director->setDisplayStats(true);
    EXPECT_EQ(director->getSecondsPerFrame(), 1.0f);
    const auto text = [this](Director::StatsLine line) { return director->getStatsText(line); };

    director->mainLoop();
    frame(200000);
    EXPECT_FLOAT_EQ(director->getSecondsPerFrame(), 0.02f) << "0.2 x 0.1 over a process-wide start of 0";
    frame(200000);
    EXPECT_EQ(text(Director::StatsLine::FPS), "00.0") << "0.4 s accumulated";
    frame(200000);
    // 4 / 0.6 = 6.67. The 0.038 is the average after the third pass, 0.2 x 0.1 + 0.02 x 0.9; the
    // fourth would make it 0.054, so the text is written before the average is updated.
    EXPECT_EQ(text(Director::StatsLine::FPS), "6.7 / 0.038") << "4 frames in 0.6 s";

    EXPECT_EQ(text(Director::StatsLine::DRAW_CALLS), "000") << "unchanged counts keep the text";
    // The counts change, so their texts follow in the next frame, without waiting for the FPS
    // interval. Numbers are right-aligned in six columns.
    director->getRenderer()->addDrawnBatches(3);
    director->getRenderer()->addDrawnVertices(120);
    frame(16000);
    EXPECT_EQ(text(Director::StatsLine::DRAW_CALLS), "GL calls:     3");
    EXPECT_EQ(text(Director::StatsLine::VERTICES), "GL verts:   120");
}

// The labels' spacing is 22 points over the scale: a tiny scale that the
// setter accepts would put it past the integers.
TEST_F(DirectorLoop, StatisticsUnderATinyContentScaleStayWithinTheWindowNumbers)
{
    director->setContentScaleFactor(1e-30f);
    // If the setter refused the value, the rest would test nothing. 22 / 1e-30 is 2.2e31, while a
    // 32-bit int ends near 2.1e9, and converting such a float to int is undefined.
    ASSERT_EQ(director->getContentScaleFactor(), 1e-30f);
    director->setDisplayStats(true);
    frame(16000);
    EXPECT_EQ(director->getStatsText(Director::StatsLine::FPS), "00.0");
}

TEST_F(DirectorLoop, MatrixStacksPushCopiesAndIgnoreUnknownKinds)
{
    using Kind = Director::MATRIX_STACK_TYPE;
    Mat4 scale;
    Mat4::createScale(2, 2, 2, &scale);
    director->loadMatrix(Kind::MATRIX_STACK_TEXTURE, scale);
    // The push copies the top, so the multiplication changes the copy to 2 x 2 = 4 and the pop
    // brings back the untouched 2.
    director->pushMatrix(Kind::MATRIX_STACK_TEXTURE);
    director->multiplyMatrix(Kind::MATRIX_STACK_TEXTURE, scale);
    Mat4 four;
    Mat4::createScale(4, 4, 4, &four);
    EXPECT_TRUE(sameMatrix(director->getMatrix(Kind::MATRIX_STACK_TEXTURE), four));
    director->popMatrix(Kind::MATRIX_STACK_TEXTURE);
    EXPECT_TRUE(sameMatrix(director->getMatrix(Kind::MATRIX_STACK_TEXTURE), scale));

    // Not one of the enum's kinds: loading does nothing, and reading falls back to the model-view
    // matrix.
    const auto unknown = static_cast<Kind>(7);
    director->loadMatrix(unknown, scale);
    EXPECT_TRUE(sameMatrix(director->getMatrix(unknown), director->getMatrix(Kind::MATRIX_STACK_MODELVIEW)));
    EXPECT_TRUE(sameMatrix(director->getMatrix(Kind::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY));

    director->initProjectionMatrixStack(2);
    director->loadProjectionMatrix(scale, 1);
    EXPECT_TRUE(sameMatrix(director->getProjectionMatrix(0), Mat4::IDENTITY));
    EXPECT_TRUE(sameMatrix(director->getProjectionMatrix(1), scale));
}

TEST_F(DirectorLoop, UnbalancedPopsAndBadProjectionIndicesAreRefusedWithOneLogLine)
{
    using Kind = Director::MATRIX_STACK_TYPE;
    Mat4 scale;
    Mat4::createScale(2, 2, 2, &scale);
    // Fills the stacks with something other than the identity, so that a pop that got through
    // would show.
    for (Kind kind : {Kind::MATRIX_STACK_MODELVIEW, Kind::MATRIX_STACK_PROJECTION, Kind::MATRIX_STACK_TEXTURE})
        director->loadMatrix(kind, scale);
    director->initProjectionMatrixStack(2);
    director->loadProjectionMatrix(scale, 1);

    const auto oneLine = [](const std::string& out) { return std::count(out.begin(), out.end(), '\n') == 1; };
    // popProjectionMatrix 1 names a real stack that holds a single matrix; indices 2 and 9 lie
    // beyond the two stacks.
    const std::vector<std::pair<std::string, std::function<void()>>> refused = {
        {"popMatrix model-view", [&] { director->popMatrix(Kind::MATRIX_STACK_MODELVIEW); }},
        {"popMatrix projection", [&] { director->popMatrix(Kind::MATRIX_STACK_PROJECTION); }},
        {"popMatrix texture", [&] { director->popMatrix(Kind::MATRIX_STACK_TEXTURE); }},
        {"popProjectionMatrix 1", [&] { director->popProjectionMatrix(1); }},
        {"popProjectionMatrix 2", [&] { director->popProjectionMatrix(2); }},
        {"pushProjectionMatrix 2", [&] { director->pushProjectionMatrix(2); }},
        {"loadProjectionIdentityMatrix 2", [&] { director->loadProjectionIdentityMatrix(2); }},
        {"loadProjectionMatrix 2", [&] { director->loadProjectionMatrix(scale, 2); }},
        {"multiplyProjectionMatrix 9", [&] { director->multiplyProjectionMatrix(scale, 9); }},
        {"getProjectionMatrix 2",
         [&] { EXPECT_TRUE(sameMatrix(director->getProjectionMatrix(2), Mat4::IDENTITY)); }},
    };
    for (const auto& call : refused) {
        SCOPED_TRACE(call.first);
        const std::string out = reftest::capturedLog(call.second);
        EXPECT_TRUE(oneLine(out)) << out;
        EXPECT_NE(out.find("Director::"), std::string::npos) << out;
    }
    // Every stack still holds its one matrix.
    EXPECT_TRUE(sameMatrix(director->getMatrix(Kind::MATRIX_STACK_MODELVIEW), scale));
    EXPECT_TRUE(sameMatrix(director->getMatrix(Kind::MATRIX_STACK_TEXTURE), scale));
    EXPECT_TRUE(sameMatrix(director->getProjectionMatrix(0), Mat4::IDENTITY));
    EXPECT_TRUE(sameMatrix(director->getProjectionMatrix(1), scale));

    // A pushed matrix can be popped again, down to the last one.
    director->pushMatrix(Kind::MATRIX_STACK_MODELVIEW);
    // Overwrites the pushed copy, so that getting scale back proves the pop uncovered the matrix
    // below.
    director->loadIdentityMatrix(Kind::MATRIX_STACK_MODELVIEW);
    EXPECT_EQ(reftest::capturedLog([&] { director->popMatrix(Kind::MATRIX_STACK_MODELVIEW); }), "");
    EXPECT_TRUE(sameMatrix(director->getMatrix(Kind::MATRIX_STACK_MODELVIEW), scale));

    // Without projection stacks the projection reads as the identity.
    director->initProjectionMatrixStack(0);
    const std::string out = reftest::capturedLog([&] {
        EXPECT_TRUE(sameMatrix(director->getMatrix(Kind::MATRIX_STACK_PROJECTION), Mat4::IDENTITY));
    });
    EXPECT_TRUE(oneLine(out)) << out;
    // Gives the director a projection stack again before the pass that TearDown still runs.
    director->initProjectionMatrixStack(1);
}

} // namespace
