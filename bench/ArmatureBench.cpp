// 200 armatures of 20 bones playing a looping movement against 4,000
// sprites of the same frames moved by plain actions (a repeated move and
// rotate), one frame per iteration (update, visit, render, glFinish); and
// the update alone: the armatures' steps against the action manager's
// update of those sprites.
// Needs a GL window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "bench/BenchWindow.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/math/Mat4.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "support/ExportJsonWriter.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Compares skeletal animation with plain actions at an equal count of drawn pieces, 200 x 20 =
// 4,000. Both scenes draw on one generated sheet, which loadArmature registers at its first call,
// and both run on the one director from benchDirector. Each benchmark builds its scene untimed,
// steps it by kStep per iteration, draws it only when render is set, and tears it down again so
// that the next run starts from an empty pool.
constexpr int kArmatures = 200;
constexpr int kBones = 20;
constexpr float kStep = 1.0f / 60.0f;

// The window is made at the first call and shared by all the benchmarks here. A null result is
// kept as well, so without a window each benchmark skips and none tries again.
veved2d::Director* benchDirector()
{
    static veved2d::Director* made = benchsupport::directorOnWindow("veved-bench", 640, 480);
    return made;
}

// The armature file with a sheet of the frames bone0.png to bone19.png,
// registered once.
void loadArmature(veved2d::Director* director)
{
    // The static's initializer runs once per process, so later calls do nothing. The directory is
    // static too, which keeps the written files in place after the lambda returns.
    static bool loaded = [director] {
        static testsupport::TempDir dir;
        // One row of 8 x 8 RGBA tiles, 160 x 8 pixels or 5,120 bytes, with each channel at 180.
        std::vector<unsigned char> pixels(static_cast<size_t>(kBones) * 8 * 8 * 4, 180);
        auto* image = new veved2d::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kBones * 8, 8, 8, false);
        image->saveToFile(dir / "bones.png", false);
        image->release();
        std::string frames;
        // Frame b takes the tile at x = b * 8, so bone 3 gets {{24,0},{8,8}}. The keys use the
        // same boneName as the armature file and spriteScene, and the three must stay in step.
        for (int b = 0; b < kBones; ++b)
            frames += "<key>" + exportjson::boneName(b) + ".png</key><dict><key>frame</key><string>{{" +
                      std::to_string(b * 8) + ",0},{8,8}}</string><key>offset</key><string>{0,0}</string>"
                      "<key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>";
        dir.write("bones.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" +
                      frames + "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict>"
                               "</dict></plist>");
        exportjson::Shape shape;
        shape.bones = kBones;
        shape.movements = 1;
        shape.framesPerBone = 4;
        const std::string path = dir.write("hero.ExportJson", exportjson::write(shape));
        vevedstudio::ArmatureDataManager::getInstance()->addArmatureFileInfo(dir / "bones.png", dir / "bones.plist",
                                                                             path);
        (void)director;
        return true;
    }();
    (void)loaded;
}

veved2d::Node* armatureScene(veved2d::Director* director, std::vector<vevedstudio::Armature*>& armatures)
{
    loadArmature(director);
    veved2d::Node* root = veved2d::Node::create();
    // The caller owns this reference and must release the root; the one from create goes with the
    // autorelease pool.
    root->retain();
    for (int i = 0; i < kArmatures; ++i) {
        vevedstudio::Armature* armature = vevedstudio::Armature::create("hero");
        // Twenty to a row: armature 45 stands at (170, 110). The last one is at (590, 425), so all
        // positions lie within the 640 x 480 window.
        armature->setPosition(static_cast<float>(20 + (i % 20) * 30), static_cast<float>(20 + (i / 20) * 45));
        armature->getAnimation()->play(exportjson::movementName(0), -1, 1);
        root->addChild(armature);
        // Plain pointers without a retain: they hold only as long as the root keeps its children.
        armatures.push_back(armature);
    }
    return root;
}

veved2d::Node* spriteScene(veved2d::Director* director)
{
    // Needed for the sheet alone: the sprites below look up their frames by name, so the frames
    // must be registered first.
    loadArmature(director);
    veved2d::Node* root = veved2d::Node::create();
    root->retain();
    for (int i = 0; i < kArmatures * kBones; ++i) {
        veved2d::Sprite* sprite =
            veved2d::Sprite::createWithSpriteFrameName(exportjson::boneName(i % kBones) + ".png");
        // Eighty to a row: sprite 165 stands at (55, 36), and the last one at (573, 412), still
        // inside the window.
        sprite->setPosition(static_cast<float>(20 + (i % 80) * 7), static_cast<float>(20 + (i / 80) * 8));
        // Half a second out and half a second back, so every sprite returns to its start once a
        // second and the scene doesn't drift however many iterations run. At kStep each half takes
        // about 30 updates.
        auto* move = veved2d::MoveBy::create(0.5f, veved2d::Vec2(3, 2));
        auto* turn = veved2d::RotateBy::create(0.5f, 20.0f);
        sprite->runAction(veved2d::RepeatForever::create(
            veved2d::Sequence::create(veved2d::Spawn::create(move, turn, nullptr),
                                      veved2d::Spawn::create(move->reverse(), turn->reverse(), nullptr), nullptr)));
        root->addChild(sprite);
    }
    // Actions of nodes outside a running tree stay paused.
    root->onEnter();
    return root;
}

// The visit queues the draw commands and render() issues them, so the order matters. glFinish
// waits until GL has carried them out; without it the timing could end while drawing is still
// pending.
void renderFrame(veved2d::Renderer* renderer, veved2d::Node* root)
{
    renderer->clear();
    root->visit(renderer, veved2d::Mat4::IDENTITY, 0);
    renderer->render();
    glFinish();
}

// Frames (render true) or updates alone of the armatures.
void BM_Armatures(benchmark::State& state, bool render)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    std::vector<vevedstudio::Armature*> armatures;
    veved2d::Node* root = armatureScene(director, armatures);
    for (auto _ : state) {
        // Stepped by hand, as armatureScene never enters its root into a running tree.
        for (vevedstudio::Armature* armature : armatures)
            armature->update(kStep);
        if (render)
            renderFrame(director->getRenderer(), root);
        benchmark::ClobberMemory();
    }
    // Releases the scene first, then empties the pool of what building it left there. The library
    // may call this function several times with growing iteration counts, so each call has to
    // clean up after itself.
    root->release();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}
BENCHMARK_CAPTURE(BM_Armatures, Frame, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Armatures, UpdateOnly, false)->Unit(benchmark::kMicrosecond);

// The same for the sprites moved by the action manager.
void BM_SpriteActions(benchmark::State& state, bool render)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Node* root = spriteScene(director);
    veved2d::ActionManager* actions = director->getActionManager();
    for (auto _ : state) {
        // Updates the manager directly and not through the director's main loop, so UpdateOnly
        // measures the actions and nothing else of a frame.
        actions->update(kStep);
        if (render)
            renderFrame(director->getRenderer(), root);
        benchmark::ClobberMemory();
    }
    // Pairs with the onEnter in spriteScene and has to come while the root and its sprites still
    // exist.
    root->onExit();
    root->removeAllChildren();
    root->release();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}
BENCHMARK_CAPTURE(BM_SpriteActions, Frame, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SpriteActions, UpdateOnly, false)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
