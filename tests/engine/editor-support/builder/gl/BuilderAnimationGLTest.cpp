// Running the sequences of builder documents: tracks, tweens, easing,
// resets, chaining, completion and the callback and sound channels.

#include "BuilderGLSupport.h"

#include "engine/editor-support/builder/CCBActions.h"
#include "engine/editor-support/builder/CCBValue.h"
#include "engine/editor-support/builder/NodeLoader.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"

#include <string>
#include <vector>

namespace builderanimation_test {

using namespace buildergl;
using vevedbuilder::CCBAnimationManagerDelegate;

// A root that resolves its callback handlers and records the calls.
class GameRoot : public Node, public vevedbuilder::CCBSelectorResolver {
public:
    // The node comes back autoreleased, so whoever receives it must retain it or add it to a
    // parent before the pool is drained.
    static GameRoot* create()
    {
        auto* node = new GameRoot();
        node->init();
        node->autorelease();
        return node;
    }
    // Knows a single handler. A name other than "onHit" gives null, which the chaining test uses
    // to show that an unresolved callback is passed over without stopping the ones after it.
    vevedbuilder::SEL_CallFuncN resolveCallFuncNSelector(veved2d::Ref*, const char* name) override
    {
        if (std::string(name) == "onHit")
            return static_cast<vevedbuilder::SEL_CallFuncN>(&GameRoot::onHit);
        return nullptr;
    }
    // Keeps one entry per call, so the size of the list tells how often the callback fired and
    // each entry tells with which sender.
    void onHit(Node* sender) { senders.push_back(sender); }
    std::vector<Node*> senders;
};

class GameRootLoader : public vevedbuilder::NodeLoader {
public:
    static GameRootLoader* create()
    {
        auto* loader = new GameRootLoader();
        loader->autorelease();
        return loader;
    }

protected:
    Node* newNode(Node*, CCBReader*) override { return GameRoot::create(); }
};

// Records completions and the running sequence at that moment.
class Delegate : public CCBAnimationManagerDelegate {
public:
    // Asks for the running name from inside the callback, because the order of chaining and
    // notification can only be seen at that moment. When nothing runs the name is null and is
    // stored as an empty string, so both lists grow together and share their indices.
    void animationSequenceCompleted(const char* name) override
    {
        completed.push_back(name);
        const char* running = manager ? manager->getRunningSequenceName() : nullptr;
        runningThen.push_back(running ? running : "");
    }
    // Borrowed, and set by the test after loading. While it is null, completions are still
    // recorded, with an empty running name.
    CCBAnimationManager* manager = nullptr;
    std::vector<std::string> completed;
    std::vector<std::string> runningThen;
};

class BuilderAnimation : public BuilderGL {
protected:
    // Both files of the sheet land at the top of the resource root, which is why the documents
    // name it as plain "sheet.plist".
    void SetUp() override
    {
        BuilderGL::SetUp();
        copyFixture("sprite-sheets/sheet.plist", "sheet.plist");
        copyFixture("sprite-sheets/sheet.png", "sheet.png");
    }

    // A `chained` of -1 lets the sequence end with nothing after it. Another id starts that
    // sequence next, and the sequence's own id makes it loop.
    static CcbiSequence sequence(int id, const std::string& name, float duration, int chained = -1)
    {
        CcbiSequence seq;
        seq.id = id;
        seq.name = name;
        seq.duration = duration;
        seq.chained = chained;
        return seq;
    }

    // A root with one sprite child that carries the tracks; the child is
    // returned through `actor`.
    Node* loadWithActor(const CcbiDocument& doc, Node*& actor)
    {
        // The library has to hold the GameRoot loader before the read, since nodes are created by
        // class name during it. A root without children leaves `actor` null, so a test that needs
        // the actor has to check it separately.
        auto* library = NodeLoaderLibrary::createWithDefaultLoaders();
        library->registerLoader("GameRoot", GameRootLoader::create());
        save("anim.ccbi", doc);
        Node* node = load(newReader(nullptr, nullptr, nullptr, library), "anim");
        actor = node && node->getChildrenCount() ? node->getChildren().at(0) : nullptr;
        manager = managerOf(node);
        return node;
    }

    // Taken from the loaded root's user object and not retained here, so it is good only while
    // something else keeps that manager alive.
    CCBAnimationManager* manager = nullptr;
};

// Covers the plain run first and the tweened run second on one sprite. The expected numbers fit
// frames of about a sixtieth of a second, so 30 frames stand for roughly half a second of a track.
TEST_F(BuilderAnimation, TracksTweensAndEasing)
{
    CcbiDocument doc;
    doc.sequences = {sequence(0, "main", 2)};
    CcbiNode actor;
    actor.className = "CCSprite";
    // These base values differ from what the tracks set for rotation (20 against 0) and opacity
    // (255 against 50), so the checks right after the start can only pass through the tracks.
    actor.add(ccbi::degrees("rotation", 20)).add(ccbi::byte("opacity", 255)).add(ccbi::scale("scale", 1, 1));
    actor.track(0, ccbi::track("rotation", 5, {ccbi::key(0, ccbi::number(0)), ccbi::key(1, ccbi::number(90))}));
    // The only keyframe lies at 0.5 s, yet its value is expected as soon as the run starts: a lone
    // keyframe has no segment to interpolate over.
    actor.track(0, ccbi::track("opacity", 12, {ccbi::key(0.5f, ccbi::byteValue(50))}));
    // The third argument of the first key is its easing. With 0 the scale goes to (3, 2) at once;
    // an even interpolation would still be near 1.07 by 1.03 after two frames.
    actor.track(0, ccbi::track("scale", 4, {ccbi::key(0, ccbi::pair(1, 1), 0), ccbi::key(1, ccbi::pair(3, 2))}));
    doc.root.child(actor);
    Node* sprite = nullptr;
    ASSERT_NE(loadWithActor(doc, sprite), nullptr);
    ASSERT_NE(sprite, nullptr);

    manager->runAnimationsForSequenceNamed("main");
    EXPECT_EQ(sprite->getOpacity(), 50) << "a single keyframe sets its value";
    EXPECT_FLOAT_EQ(sprite->getRotation(), 0.0f);
    frames(2);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 3.0f) << "easing 0 jumps to the segment's end";
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 2.0f);
    // Together with the two frames before, this is a little over half a second into a turn from 0
    // to 90 degrees in one second, hence about 45 with a tolerance for the extra frames.
    frames(30);
    EXPECT_NEAR(sprite->getRotation(), 45.0f, 3.0f);

    // Tweened: 0.5 s towards the first keyframe, then the track.
    sprite->setRotation(20);
    // The rotation goes from 20 to the first keyframe's 0 within 0.5 s, so it is near 10 after 16
    // frames and near 0 after 31. Only then does the track itself begin, and 30 frames later it is
    // again near 45.
    manager->runAnimationsForSequenceIdTweenDuration(0, 0.5f);
    frames(16);
    EXPECT_NEAR(sprite->getRotation(), 10.0f, 2.0f);
    frames(15);
    EXPECT_NEAR(sprite->getRotation(), 0.0f, 2.0f);
    frames(30);
    EXPECT_NEAR(sprite->getRotation(), 45.0f, 3.0f);
}

TEST_F(BuilderAnimation, PropertiesTheSequenceLeavesAloneReturnToTheirBase)
{
    CcbiDocument doc;
    // "rest" has no tracks at all, so whatever changes when it starts comes from resetting what
    // "moved" had altered.
    doc.sequences = {sequence(0, "moved", 1), sequence(1, "rest", 1)};
    CcbiNode actor;
    actor.className = "CCSprite";
    actor.add(ccbi::spriteFrame("displayFrame", "sheet.plist", "red.png"))
        .add(ccbi::degrees("rotation", 5))
        .add(ccbi::floatPair("skew", 3, 3))
        .add(ccbi::color3("color", 10, 20, 30));
    actor.track(0, ccbi::track("rotation", 5, {ccbi::key(0, ccbi::number(70))}));
    actor.track(0, ccbi::track("skew", 27, {ccbi::key(0, ccbi::pair(9, 9))}));
    actor.track(0, ccbi::track("color", 13, {ccbi::key(0, ccbi::color(1, 2, 3))}));
    // The second key names a frame the sheet does not have. Its time of 0.25 s has passed when the
    // checks are made, so the failed lookup has had its chance to replace green.
    actor.track(0, ccbi::track("displayFrame", 10,
                               {ccbi::key(0, ccbi::frame("sheet.plist", "green.png")),
                                ccbi::key(0.25f, ccbi::frame("sheet.plist", "nowhere.png"))}));
    // A frame track on a node that is no sprite does nothing.
    CcbiNode plain;
    plain.add(ccbi::spriteFrame("displayFrame", "sheet.plist", "red.png"));
    plain.track(0, ccbi::track("displayFrame", 10,
                               {ccbi::key(0, ccbi::frame("sheet.plist", "green.png")),
                                ccbi::key(0.1f, ccbi::frame("sheet.plist", "red.png"))}));
    // The actor has to be the first child, because loadWithActor hands out child 0.
    doc.root.child(actor).child(plain);
    Node* node = nullptr;
    ASSERT_NE(loadWithActor(doc, node), nullptr);
    auto* sprite = dynamic_cast<veved2d::Sprite*>(node);
    ASSERT_NE(sprite, nullptr);
    // Held as a pointer taken before any run: the reset is expected to bring back this very
    // object.
    veved2d::SpriteFrame* red = sprite->getSpriteFrame();

    manager->runAnimationsForSequenceNamed("moved");
    frames(30);
    EXPECT_FLOAT_EQ(sprite->getRotation(), 70.0f);
    EXPECT_FLOAT_EQ(sprite->getSkewX(), 9.0f);
    EXPECT_EQ(sprite->getColor(), veved2d::Color3B(1, 2, 3));
    veved2d::SpriteFrame* green = sprite->getSpriteFrame();
    EXPECT_NE(green, red) << "a frame that was not found leaves the one shown";

    // No frame passes between this call and the checks below, so the base values must be restored
    // by the call itself.
    manager->runAnimationsForSequenceNamed("rest");
    EXPECT_FLOAT_EQ(sprite->getRotation(), 5.0f);
    EXPECT_EQ(sprite->getColor(), veved2d::Color3B(10, 20, 30));
    EXPECT_EQ(sprite->getSpriteFrame(), red);
    EXPECT_FLOAT_EQ(sprite->getSkewX(), 9.0f) << "skew has no base value and is never reset";

    // Values of the wrong shape are skipped, whatever a script sets.
    manager->setBaseValue(veved2d::Value("text"), sprite, "color");
    // A number is no position, just as a text is no colour. The colour stays at 10, 20, 30 because
    // the sprite already shows it and the unusable base value is not applied over it.
    manager->setBaseValue(veved2d::Value(1), sprite, "position");
    manager->setObject(nullptr, sprite, "displayFrame");
    // Run once with a tween and once without, since a reset may either animate towards the base
    // value or set it directly, and both have to cope with the bad values.
    manager->runAnimationsForSequenceIdTweenDuration(1, 0.5f);
    manager->runAnimationsForSequenceIdTweenDuration(1, 0);
    frames(3);
    EXPECT_EQ(sprite->getColor(), veved2d::Color3B(10, 20, 30));
}

TEST_F(BuilderAnimation, ChainingCompletionAndCallbacks)
{
    CcbiDocument doc;
    doc.root.className = "GameRoot";
    // Chained to its own id 0, so it starts over each time it ends. "first" below goes on to id 2,
    // and "second" ends the chain.
    CcbiSequence loop = sequence(0, "loop", 0.25f, 0);
    CcbiSequence first = sequence(1, "first", 0.1f, 2);
    CcbiSequence second = sequence(2, "second", 0.1f);
    // Each callback holds a time, a name and a target, where 1 is the document's root and 2 the
    // owner. The document is loaded without an owner, so of these three only the one at 0.05 s
    // reaches a handler.
    second.callbacks.push_back({0.05f, "onHit", 1});
    second.callbacks.push_back({0.06f, "unknown", 1});
    second.callbacks.push_back({0.07f, "onHit", 2});
    CcbiSequence longOne = sequence(3, "long", 1);
    doc.sequences = {loop, first, second, longOne};
    Node* actor = nullptr;
    Node* node = loadWithActor(doc, actor);
    ASSERT_NE(node, nullptr);
    auto* root = dynamic_cast<GameRoot*>(node);
    ASSERT_NE(root, nullptr);

    Delegate delegate;
    delegate.manager = manager;
    manager->setDelegate(&delegate);

    manager->runAnimationsForSequenceNamed("loop");
    // About 1.07 s of a 0.25 s loop gives at most four ends. The lower bound of three leaves room
    // for time lost at each restart.
    frames(64);
    EXPECT_GE(delegate.completed.size(), 3u);
    EXPECT_LE(delegate.completed.size(), 4u);
    for (const std::string& name : delegate.completed)
        EXPECT_EQ(name, "loop");

    delegate.completed.clear();
    delegate.runningThen.clear();
    // Starting "first" also stops the loop, so the two completions counted below belong to the
    // chain alone. Twenty frames are about 0.33 s, enough for both sequences of 0.1 s.
    manager->runAnimationsForSequenceNamed("first");
    frames(20);
    ASSERT_EQ(delegate.completed.size(), 2u);
    EXPECT_EQ(delegate.completed[0], "first");
    EXPECT_EQ(delegate.runningThen[0], "second") << "the chained sequence starts before the delegate hears";
    EXPECT_EQ(delegate.completed[1], "second");
    // With nothing chained after "second" the running name goes back to null, while the last
    // completed name stays available.
    EXPECT_EQ(manager->getRunningSequenceName(), nullptr);
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "second");
    ASSERT_EQ(root->senders.size(), 1u) << "the owner is no resolver and the unknown name resolves to nothing";
    EXPECT_EQ(root->senders[0], node);

    // A new run drops the pending completion of the one before.
    delegate.completed.clear();
    manager->runAnimationsForSequenceNamed("long");
    frames(10);
    manager->runAnimationsForSequenceNamed("second");
    // The 10 frames before and these 70 add up to more than the one second of "long". Had its
    // completion stayed pending, it would show up here as a second entry.
    frames(70);
    ASSERT_EQ(delegate.completed.size(), 1u);
    EXPECT_EQ(delegate.completed[0], "second");
    // The delegate is a local of this test and the manager may live on until the fixture is torn
    // down, so the pointer is taken back first.
    manager->setDelegate(nullptr);

    // Unknown sequences change nothing.
    const std::string log = testsupport::logOf([&] { manager->runAnimationsForSequenceNamed("nope"); });
    EXPECT_EQ(testsupport::lineCount(log), 1) << log;
    EXPECT_EQ(manager->getRunningSequenceName(), nullptr);
}

// Builds a sound channel by hand and checks only the timing of the resulting action.
TEST_F(BuilderAnimation, SoundChannelsPlayAtTheirTime)
{
    auto* channel = new vevedbuilder::CCBSequenceProperty();
    channel->autorelease();
    for (float t : {0.5f, 1.25f}) {
        auto* key = new vevedbuilder::CCBKeyframe();
        key->autorelease();
        key->setTime(t);
        // A sound keyframe's value is a list that starts with the file name. No file "missing.wav"
        // is written to the resource root, so the action also has to get through a sound that
        // cannot be loaded.
        key->setValue(veved2d::Value(veved2d::ValueVector{veved2d::Value("missing.wav"), veved2d::Value(1.0f),
                                                           veved2d::Value(0.0f), veved2d::Value(1.0f)}));
        channel->getKeyframes().pushBack(key);
    }
    // Hides the fixture's member of the same name. It comes from `new`, so the test owns it and
    // releases it at the end.
    auto* manager = new CCBAnimationManager();
    veved2d::Sequence* sounds = keep(manager->actionForSoundChannel(channel));
    ASSERT_NE(sounds, nullptr);
    // Key times count from the start of the sequence: waiting 0.5 s and then 0.75 s gives 1.25 s,
    // the time of the last key, and not the 1.75 s that adding up both times would give.
    EXPECT_FLOAT_EQ(sounds->getDuration(), 1.25f);
    Node* holder = Node::create();
    world->addChild(holder);
    holder->runAction(sounds);
    // About 1.5 s, past the last key at 1.25 s. The action is looked at after the node has
    // finished with it, so it must still be held at that point.
    frames(90);
    EXPECT_TRUE(sounds->isDone());
    manager->release();
}

} // namespace builderanimation_test
