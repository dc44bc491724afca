// Builder documents: reading a 1,000-node document (sprites of one sheet
// with position, scale, rotation, colour, opacity and an animating
// sequence) against building the same tree with the same setters; and
// starting that sequence against making and running the same actions by
// hand.

#include "bench/BenchWindow.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Data.h"
#include "engine/editor-support/builder/CCBActions.h"
#include "engine/editor-support/builder/CCBAnimationManager.h"
#include "engine/editor-support/builder/CCBReader.h"
#include "engine/editor-support/builder/NodeLoaderLibrary.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "support/CcbiWriter.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace veved2d;
using namespace vevedbuilder;
namespace ccbi = testsupport::ccbi;

namespace {

// Compares the builder document reader and its animation manager with direct engine calls that
// give the same result. setup() prepares the window, the sprite sheet and the encoded document
// once, and each case calls it first and skips when there is no director. readDocument() supplies
// the tree for the reading case and for both sequence cases. No case runs director frames, so each
// iteration empties the autorelease pool itself, and the cost of that is part of the timing.
constexpr int kNodes = 1000;

// director stays null when no window could be made, and document is then null as well, so director
// has to be checked before the rest is used.
struct Setup {
    Director* director = nullptr;
    std::string sheet;
    std::shared_ptr<Data> document;
};

const Setup& setup()
{
    // Declared ahead of s because the lambda below writes into it. It is also destroyed after s,
    // so the folder outlives the setup that refers to it.
    static testsupport::TempDir dir;
    static const Setup s = [] {
        Setup r;
        r.director = benchsupport::directorOnWindow("bench-builder", 64, 64);
        if (!r.director)
            return r;
        std::vector<unsigned char> pixels(32 * 32 * 4, 180);
        auto* image = new Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 32, 32, 8, false);
        image->saveToFile(dir / "sheet.png", false);
        image->release();
        // One frame, a.png, covering the 16 x 16 corner at the origin of the 32 x 32 sheet. The
        // texture is named without a folder, and the image was saved beside this plist.
        dir.write("sheet.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
                  "<key>a.png</key><dict><key>frame</key><string>{{0,0},{16,16}}</string><key>offset</key>"
                  "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{16,16}</string>"
                  "</dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                  "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>");
        r.sheet = dir / "sheet.plist";

        testsupport::CcbiDocument doc;
        testsupport::CcbiSequence seq;
        // BM_BuilderStartSequence looks the sequence up by this name, so the two strings must
        // agree.
        seq.name = "spin";
        seq.duration = 2;
        doc.sequences.push_back(seq);
        for (int i = 0; i < kNodes; ++i) {
            testsupport::CcbiNode sprite;
            sprite.className = "CCSprite";
            // Turns the sprite from 0 to 360 degrees over the 2 seconds of the sequence. The
            // hand-made actions use the same end angle and duration.
            sprite.track(0, ccbi::track("rotation", 5, {ccbi::key(0, ccbi::number(0)), ccbi::key(2, ccbi::number(360))}));
            // These values are repeated in BM_BuilderSameTreeByHand and must change together with
            // it. Sprites stand in rows of 40, so i = 999 sits at (39, 24). The blue part keeps
            // only the low byte of i: 300 becomes 44.
            sprite.add(ccbi::position("position", static_cast<float>(i % 40), static_cast<float>(i / 40)))
                .add(ccbi::scale("scale", 1.5f, 0.75f))
                .add(ccbi::degrees("rotation", static_cast<float>(i % 90)))
                .add(ccbi::spriteFrame("displayFrame", r.sheet, "a.png"))
                .add(ccbi::color3("color", 200, 100, static_cast<std::uint8_t>(i)))
                .add(ccbi::byte("opacity", 180));
            doc.root.child(sprite);
        }
        const std::string bytes = doc.encode();
        r.document = std::make_shared<Data>();
        r.document->copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ssize_t>(bytes.size()));
        // Registers the frames up front, so the hand-built case can fetch a.png by name and no
        // case pays for the first registration.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(r.sheet);
        return r;
    }();
    return s;
}

// Returns the root with one reference that belongs to the caller, who must release it, or null
// when the read fails.
Node* readDocument()
{
    const Setup& s = setup();
    auto* reader = new CCBReader(NodeLoaderLibrary::getInstance());
    Node* root = reader->readNodeGraphFromData(s.document, nullptr, Size(480, 320));
    // Taken before the reader goes away, so the tree does not depend on the reader or on the
    // autorelease pool that the callers clear.
    if (root)
        root->retain();
    reader->release();
    return root;
}

void BM_BuilderReadDocument(benchmark::State& state)
{
    if (!setup().director) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        Node* root = readDocument();
        benchmark::DoNotOptimize(root);
        if (root)
            root->release();
        // Drops what the read left in the pool. Without it the objects of each iteration would
        // pile up for the whole run.
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_BuilderReadDocument)->Unit(benchmark::kMillisecond);

void BM_BuilderSameTreeByHand(benchmark::State& state)
{
    if (!setup().director) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        Node* root = Node::create();
        // Looked up once per tree, while the document names the sheet and frame again for each
        // sprite.
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("a.png");
        for (int i = 0; i < kNodes; ++i) {
            Sprite* sprite = Sprite::create();
            sprite->setPosition(Vec2(static_cast<float>(i % 40), static_cast<float>(i / 40)));
            sprite->setScaleX(1.5f);
            sprite->setScaleY(0.75f);
            sprite->setRotation(static_cast<float>(i % 90));
            sprite->setSpriteFrame(frame);
            sprite->setColor(Color3B(200, 100, static_cast<std::uint8_t>(i)));
            sprite->setOpacity(180);
            root->addChild(sprite);
        }
        benchmark::DoNotOptimize(root);
        // The root has no reference of its own here, so clearing the pool also tears down the
        // tree. Both tree cases therefore time building and destruction.
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_BuilderSameTreeByHand)->Unit(benchmark::kMillisecond);

void BM_BuilderStartSequence(benchmark::State& state)
{
    if (!setup().director) {
        state.SkipWithError("no window");
        return;
    }
    Node* root = readDocument();
    // The reader leaves the animation manager on the root as its user object. The tree is read
    // once, outside the timing, so only starting the sequence is measured.
    auto* manager = dynamic_cast<CCBAnimationManager*>(root->getUserObject());
    for (auto _ : state) {
        // Starts the same sequence on the same tree again in each iteration, without waiting for
        // the earlier start to finish.
        manager->runAnimationsForSequenceNamed("spin");
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    root->release();
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_BuilderStartSequence)->Unit(benchmark::kMillisecond);

void BM_BuilderSameActionsByHand(benchmark::State& state)
{
    if (!setup().director) {
        state.SkipWithError("no window");
        return;
    }
    Node* root = readDocument();
    for (auto _ : state) {
        // Stops the actions of the previous iteration first; otherwise the root and the sprites
        // would gather one more running action per pass.
        root->stopAllActions();
        for (Node* child : root->getChildren()) {
            child->stopAllActions();
            // Puts the sprite back at the value of the first key before the turn to 360 starts.
            child->setRotation(0);
            child->runAction(Sequence::create(CCBRotateTo::create(2, 360), nullptr));
        }
        // Stands for the end of the sequence: a 2 second wait on the root followed by an empty
        // callback.
        root->runAction(Sequence::createWithTwoActions(DelayTime::create(2), CallFunc::create([] {})));
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    root->release();
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_BuilderSameActionsByHand)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
