// Studio 3D scenes and triggers: the scene loader building a converter-made
// .csb of 200 3D sprites sharing one model, against the same tree built by
// hand; and one custom event reaching 1,000 trigger objects (a condition and
// an action each), against 1,000 plain custom listeners doing the same work.

#include "BenchWindow.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/editor-support/studio/components/ComExtensionData.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/triggers/TriggerMng.h"
#include "engine/editor-support/studio/triggers/TriggerObj.h"
#include "engine/scene3d/nodes/Sprite3D.h"
#include "support/C3bWriter.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>

namespace {

// Two pairs of benchmarks, each setting an engine facility against the same work done directly.
// The scene pair needs a window and loads one shared model file, through a converted scene file or
// by direct calls. The event pair counts finished actions in g_runs and compares the count with
// the iterations afterwards, so a run in which events went missing is reported as an error instead
// of a fast time.
constexpr int kSprites = 200;
constexpr int kTriggers = 1000;

testsupport::TempDir& dir()
{
    static testsupport::TempDir d;
    return d;
}

bool window()
{
    // Only success is remembered; code that needs the director gets it from Director::getInstance.
    static const bool made = benchsupport::directorOnWindow("studio-periphery-bench", 320, 200) != nullptr;
    return made;
}

const std::string& modelPath()
{
    static const std::string path = dir().write("model.c3b", c3bwriter::sampleModel(0, 7));
    return path;
}

const std::string& csbPath()
{
    // Runs once: the scene text is assembled, written as .csd and converted to the .csb that the
    // loader reads. Later calls just return the path.
    static const std::string path = [] {
        std::string children;
        for (int i = 0; i < kSprites; ++i) {
            const std::string n = std::to_string(i);
            // Node i is named and tagged after its index and placed on a grid of 20 per row, 4
            // units apart: node 45 gets X = 5 * 4 = 20 and Y = 2 * 4 = 8.
            children += "<AbstractNodeData Name=\"m" + n + "\" Tag=\"" + n + "\" LightFlag=\"LIGHT0\" "
                        "CameraFlagMode=\"2\" ctype=\"Sprite3DObjectData\"><Position3D X=\"" +
                        std::to_string(i % 20 * 4) + "\" Y=\"" + std::to_string(i / 20 * 4) +
                        "\" Z=\"0\"/><Scale3D X=\"1\" Y=\"1\" Z=\"1\"/><FileData Type=\"Normal\" Path=\"" +
                        modelPath() + "\"/></AbstractNodeData>";
        }
        const std::string csd =
            "<GameFile><PropertyGroup Name=\"bench\" Type=\"Scene\" Version=\"3.10.0.0\"/><Content "
            "ctype=\"GameProjectContent\"><Content><ObjectData Name=\"world\" ctype=\"GameNode3DObjectData\">"
            "<Scale3D X=\"1\" Y=\"1\" Z=\"1\"/><Children>" + children + "</Children></ObjectData></Content></Content>"
            "</GameFile>";
        const std::string source = dir().write("bench3d.csd", csd);
        vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(source, dir() / "bench3d.csb");
        return dir() / "bench3d.csb";
    }();
    return path;
}

void BM_CSLoader3DSprites(benchmark::State& state)
{
    if (!window()) {
        state.SkipWithError("no GL window");
        return;
    }
    // Fetched before the loop, so writing and converting the scene is not timed.
    const std::string& path = csbPath();
    for (auto _ : state) {
        veved2d::Node* root = veved2d::CSLoader::createNode(path);
        // The loader has to return the node that directly holds the sprites; a null root or
        // another number of children ends the run.
        if (!root || root->getChildrenCount() != kSprites) {
            state.SkipWithError("the scene did not build");
            break;
        }
        benchmark::DoNotOptimize(root);
        // Inside the timed loop, here and in the version by hand, so both results include
        // releasing the tree as well as building it.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
BENCHMARK(BM_CSLoader3DSprites)->Unit(benchmark::kMillisecond);

void BM_3DSpritesByHand(benchmark::State& state)
{
    if (!window()) {
        state.SkipWithError("no GL window");
        return;
    }
    const std::string& path = modelPath();
    for (auto _ : state) {
        veved2d::Node* root = veved2d::Node::create();
        root->setName("world");
        // The loop below repeats by hand what the loaded scene has, extension data components
        // included; leaving a step out would make this side cheaper for the wrong reason.
        root->addComponent(vevedstudio::ComExtensionData::create());
        for (int i = 0; i < kSprites; ++i) {
            veved2d::Sprite3D* sprite = veved2d::Sprite3D::create(path);
            sprite->setName("m" + std::to_string(i));
            sprite->setTag(i);
            sprite->setPosition3D(veved2d::Vec3(static_cast<float>(i % 20 * 4), static_cast<float>(i / 20 * 4), 0));
            // Mask 1 stands for the LIGHT0 flag of the scene text, and the camera mask 2 below for
            // its CameraFlagMode.
            sprite->setLightMask(1);
            sprite->setCameraMask(2);
            sprite->setAnchorPoint(veved2d::Vec2(0, 0));
            sprite->addComponent(vevedstudio::ComExtensionData::create());
            sprite->setCascadeColorEnabled(true);
            sprite->setCascadeOpacityEnabled(true);
            root->addChild(sprite);
        }
        benchmark::DoNotOptimize(root);
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
BENCHMARK(BM_3DSpritesByHand)->Unit(benchmark::kMillisecond);

// Shared by the condition and the action of both event benchmarks, so each sets it to zero before
// its loop.
int g_runs = 0;

class BenchCondition : public vevedstudio::BaseTriggerCondition {
public:
    // True for every count from zero up, so the action follows each check, yet the check still has
    // to read a variable.
    bool check() override { return g_runs >= 0; }
};

class BenchAction : public vevedstudio::BaseTriggerAction {
public:
    void run() override { ++g_runs; }
};

// Factory function for the records below. The new object is left to the autorelease pool, so a
// caller that wants to keep it must retain it before the pool is cleared.
template <class T>
veved2d::Ref* make()
{
    auto* object = new T();
    object->autorelease();
    return object;
}

// Built at start-up, before any benchmark runs. The names must equal the classname strings in the
// trigger JSON, by which the objects are created.
const veved2d::ObjectFactory::TInfo benchConditionRecord("BenchCondition", &make<BenchCondition>);
const veved2d::ObjectFactory::TInfo benchActionRecord("BenchAction", &make<BenchAction>);

void BM_EventReaches1000Triggers(benchmark::State& state)
{
    // The counts checked at the end depend on events being delivered, so the dispatcher is
    // switched on first.
    veved2d::Director::getInstance()->getEventDispatcher()->setEnabled(true);
    std::string json = "{\"Triggers\":[";
    // Triggers have ids of their own but all list event 1, so a single event reaches all of them.
    // A comma goes before every entry but the first.
    for (int i = 0; i < kTriggers; ++i)
        json += std::string(i ? "," : "") + "{\"id\":" + std::to_string(i) +
                ",\"events\":[{\"id\":1}],\"conditions\":[{\"classname\":\"BenchCondition\"}],"
                "\"actions\":[{\"classname\":\"BenchAction\"}]}";
    rapidjson::Document doc;
    doc.Parse((json + "]}").c_str());
    vevedstudio::TriggerMng::getInstance()->parse(doc);
    // The event's name is the trigger event id 1 written as text.
    veved2d::EventCustom event("1");
    // The library may call this function several times with different iteration counts, and the
    // check below is about this call alone.
    g_runs = 0;
    for (auto _ : state)
        vevedstudio::TriggerMng::getInstance()->dispatchEvent(&event);
    // Three iterations, for example, must leave 3 * 1000 = 3000 runs.
    if (g_runs != kTriggers * static_cast<int>(state.iterations()))
        state.SkipWithError("not every trigger ran");
    // Drops the parsed triggers, so that another call starts from an empty manager and the plain
    // listeners, which use the same event name, are measured without them.
    vevedstudio::TriggerMng::destroyInstance();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_EventReaches1000Triggers)->Unit(benchmark::kMicrosecond);

void BM_EventReaches1000PlainListeners(benchmark::State& state)
{
    veved2d::EventDispatcher* events = veved2d::Director::getInstance()->getEventDispatcher();
    events->setEnabled(true);
    BenchCondition condition;
    BenchAction action;
    for (int i = 0; i < kTriggers; ++i) {
        // The listeners capture the local condition and action by reference, so they must be gone
        // before this function returns.
        auto* listener = veved2d::EventListenerCustom::create("1", [&](veved2d::EventCustom*) {
            if (condition.check())
                action.run();
        });
        events->addEventListenerWithFixedPriority(listener, 1);
    }
    veved2d::EventCustom event("1");
    g_runs = 0;
    for (auto _ : state)
        events->dispatchEvent(&event);
    if (g_runs != kTriggers * static_cast<int>(state.iterations()))
        state.SkipWithError("not every listener ran");
    // Ends the listeners' use of the locals and keeps a repeated call from adding a second
    // thousand to the first.
    events->removeCustomEventListeners("1");
}
BENCHMARK(BM_EventReaches1000PlainListeners)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
