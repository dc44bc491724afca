// Reading builder documents: file names, members, custom properties,
// script-controlled lists, unknown classes, nested documents and the class
// loaders.

#include "BuilderGLSupport.h"

#include "engine/base/ReadBudget.h"
#include "engine/base/deprecated/__Array.h"
#include "engine/editor-support/builder/ClassLoaders.h"
#include "engine/editor-support/builder/NodeLoader.h"
#include "engine/extensions/GUI/ControlButton.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/menus/Menu.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/particles/ParticleSystem.h"
#include "engine/scene2d/particles/ParticlesFromFile.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/ui/widget/Scale9Sprite.h"

#include <map>
#include <string>
#include <vector>

namespace builderreader_test {

using namespace buildergl;
using vevedbuilder::CCBMemberVariableAssigner;
using vevedbuilder::NodeLoader;
using vevedbuilder::NodeLoaderListener;
using veved2d::Value;

// Records what it is asked; takes only the names it is told to.
class Assigner : public CCBMemberVariableAssigner {
public:
    // Records the request before answering it, so refused names are on the list too. Returning
    // false is what lets the reader go on to its fallback.
    bool assignMember(veved2d::Ref* target, const char* name, Node* node) override
    {
        calls.push_back({target, name, node});
        return accepts.count(name) > 0;
    }
    bool assignCustomProperty(veved2d::Ref* target, const char* name, const Value& value) override
    {
        // A repeated name overwrites the earlier value here, while the list of targets gets an
        // entry for each call.
        custom[name] = value.asString();
        customTargets.push_back(target);
        return true;
    }
    struct Call {
        veved2d::Ref* target;
        std::string name;
        Node* node;
    };
    std::vector<Call> calls;
    // Used as a set: only the presence of a name counts, not its number.
    std::map<std::string, int> accepts;
    std::map<std::string, std::string> custom;
    std::vector<veved2d::Ref*> customTargets;
};

// Both a Ref, so it can be passed as the owner of a read, and an assigner, so the reader can find
// out that this owner takes members.
class Owner : public veved2d::Ref, public Assigner {};

class Listener : public NodeLoaderListener {
public:
    // Nodes are stored once per notification, so a node announced twice can be found by counting.
    void nodeLoaded(Node* node, NodeLoader*) override { loaded.push_back(node); }
    std::vector<Node*> loaded;
};

// A node class of the game's own that takes its custom properties.
class GameNode : public Node, public Assigner {
public:
    static GameNode* create()
    {
        auto* node = new GameNode();
        node->init();
        node->autorelease();
        return node;
    }
};

class GameNodeLoader : public NodeLoader {
public:
    static GameNodeLoader* create()
    {
        auto* loader = new GameNodeLoader();
        loader->autorelease();
        return loader;
    }

protected:
    // Ignores the suggested parent and the reader. The node it returns is autoreleased, and the
    // read that asked for it has to keep it.
    Node* newNode(Node*, CCBReader*) override { return GameNode::create(); }
};

using BuilderReader = BuilderGL;

// The document must be found with and without its suffix, and its automatic sequence must already
// be running when the read returns.
TEST_F(BuilderReader, TheSuffixRuleAndAutoPlayBeforeReturn)
{
    CcbiDocument doc;
    CcbiSequence seq;
    seq.name = "intro";
    seq.duration = 1;
    doc.sequences.push_back(seq);
    // Names the sequence by id. `seq` leaves its id at the default, and the rotation track below
    // is attached to the same sequence 0.
    doc.autoPlay = 0;
    doc.root.track(0, ccbi::track("rotation", 5, {ccbi::key(0, ccbi::number(30)), ccbi::key(1, ccbi::number(60))}));
    // The base of 5 differs from the first keyframe's 30, so the check can tell whether the
    // sequence was applied.
    doc.root.add(ccbi::degrees("rotation", 5));
    save("scene.ccbi", doc);

    for (const char* name : {"scene", "scene.ccbi"}) {
        Node* node = load(newReader(), name);
        ASSERT_NE(node, nullptr) << name;
        ASSERT_NE(managerOf(node), nullptr);
        EXPECT_STREQ(managerOf(node)->getRunningSequenceName(), "intro");
        EXPECT_FLOAT_EQ(node->getRotation(), 30.0f) << "the first keyframe is applied before the read returns";
    }
    // The suffix is matched by case: in capitals it does not lead to the saved file. An empty name
    // yields no node either.
    EXPECT_EQ(load(newReader(), "scene.CCBI"), nullptr);
    EXPECT_EQ(load(newReader(), ""), nullptr);
}

TEST_F(BuilderReader, MembersFallBackToTheReadersAssignerOnTheSameTarget)
{
    CcbiDocument doc;
    CcbiNode child;
    // Member target 2 stands for the owner and 1 for the document's root, as the recorded targets
    // below confirm.
    child.memberTarget = 2;
    child.memberName = "button";
    CcbiNode other = child;
    other.memberName = "taken";
    CcbiNode rootMember;
    rootMember.memberTarget = 1;
    rootMember.memberName = "toRoot";
    doc.root.child(child).child(other).child(rootMember);

    Owner owner;
    // The owner takes "taken" and turns "button" down, so only "button" should move on to the
    // reader's assigner.
    owner.accepts["taken"] = 1;
    Assigner fallback;
    save("doc.ccbi", doc);
    Node* node = load(newReader(&fallback), "doc", &owner);
    ASSERT_NE(node, nullptr);
    // The owner hears of the two members aimed at it and not of "toRoot", which belongs to the
    // root.
    ASSERT_EQ(owner.calls.size(), 2u);
    EXPECT_EQ(owner.calls[0].name, "button");
    EXPECT_EQ(owner.calls[1].name, "taken");
    // The root is no assigner: straight to the fallback, with the root as
    // the target; the owner's rejection also falls back with the owner.
    ASSERT_EQ(fallback.calls.size(), 2u);
    EXPECT_EQ(fallback.calls[0].name, "button");
    EXPECT_EQ(fallback.calls[0].target, &owner);
    EXPECT_EQ(fallback.calls[0].node, node->getChildren().at(0));
    EXPECT_EQ(fallback.calls[1].name, "toRoot");
    EXPECT_EQ(fallback.calls[1].target, node);

    // Owner target without an owner: nothing.
    Assigner quiet;
    // With no owner the two owner members are dropped without being offered to the reader's
    // assigner and without a message. Only the root member arrives.
    const std::string log = testsupport::logOf([&] { EXPECT_NE(load(newReader(&quiet), "doc"), nullptr); });
    ASSERT_EQ(quiet.calls.size(), 1u);
    EXPECT_EQ(quiet.calls[0].name, "toRoot");
    EXPECT_TRUE(log.empty()) << log;
}

// Checks both directions: properties the loader does not know go to the node that carries them,
// and none are left over for a node of the same class read later by the same loader.
TEST_F(BuilderReader, CustomPropertiesGoToTheNodeAndAreGoneForTheNextNode)
{
    auto* library = NodeLoaderLibrary::createWithDefaultLoaders();
    library->registerLoader("GameNode", GameNodeLoader::create());
    CcbiDocument doc;
    doc.root.className = "GameNode";
    doc.root.add(ccbi::integer("counter", 42))
        .add(ccbi::integer("tag", 3))
        .add(ccbi::text(24, "label", "hi"))
        .add(ccbi::floating("speed", 1.5f))
        .add(ccbi::boolean("flag", true));
    CcbiNode plain;
    plain.className = "GameNode";
    doc.root.child(plain);
    save("doc.ccbi", doc);

    Node* node = load(newReader(nullptr, nullptr, nullptr, library), "doc");
    ASSERT_NE(node, nullptr);
    auto* game = dynamic_cast<GameNode*>(node);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getTag(), 3);
    // Values are compared as text, so the float 1.5 appears with seven decimals.
    const std::map<std::string, std::string> expected = {{"counter", "42"}, {"label", "hi"}, {"speed", "1.5000000"}, {"flag", "true"}};
    EXPECT_EQ(game->custom, expected);
    for (veved2d::Ref* target : game->customTargets)
        EXPECT_EQ(target, node);
    auto* child = dynamic_cast<GameNode*>(node->getChildren().at(0));
    ASSERT_NE(child, nullptr);
    // The child lists no properties of its own. An entry here would have been carried over from
    // the root, since both nodes come from the one registered loader.
    EXPECT_TRUE(child->custom.empty());
}

// A script-controlled document assigns and resolves nothing while it is read. It collects names
// instead: those aimed at the document in its animation manager, those aimed at the owner in the
// reader.
TEST_F(BuilderReader, ScriptControlledDocumentsGatherNames)
{
    CcbiDocument doc;
    doc.scriptControlled = true;
    CcbiSequence seq;
    seq.name = "open";
    // The last number is the target again, 1 for the document and 2 for the owner. It turns up
    // below as the prefix of the collected keyframe callbacks.
    seq.callbacks.push_back({0.25f, "onOpened", 1});
    seq.callbacks.push_back({0.5f, "onOwner", 2});
    doc.sequences.push_back(seq);
    doc.root.controllerName = "MainScene";
    CcbiNode docOutlet;
    docOutlet.memberTarget = 1;
    docOutlet.memberName = "title";
    CcbiNode ownerOutlet;
    ownerOutlet.memberTarget = 2;
    ownerOutlet.memberName = "score";
    CcbiNode item;
    item.className = "CCMenuItemImage";
    item.add(ccbi::menuCallback("block", "onPress", 1));
    CcbiNode button;
    button.className = "CCControlButton";
    // Aimed at the owner with control event 32, so it has to appear in the reader's lists and not
    // in the manager's.
    button.add(ccbi::controlCallback("ccControl", "onTap", 2, 32));
    doc.root.add(ccbi::integer("counter", 1)).child(docOutlet).child(ownerOutlet).child(item).child(button);

    Owner owner;
    Assigner fallback;
    save("doc.ccbi", doc);
    CCBReader* r = newReader(&fallback);
    Node* node = load(r, "doc", &owner);
    ASSERT_NE(node, nullptr);
    CCBAnimationManager* manager = managerOf(node);
    ASSERT_NE(manager, nullptr);
    // An owner and a fallback that could both take members are present, and neither is asked.
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_TRUE(fallback.calls.empty());
    EXPECT_EQ(manager->getDocumentControllerName(), "MainScene");
    ASSERT_EQ(manager->getDocumentOutletNames().size(), 1u);
    EXPECT_EQ(manager->getDocumentOutletNames()[0].asString(), "title");
    ASSERT_EQ(r->getOwnerOutletNames().size(), 1u);
    EXPECT_EQ(r->getOwnerOutletNames()[0].asString(), "score");
    ASSERT_EQ(manager->getDocumentCallbackNames().size(), 1u);
    EXPECT_EQ(manager->getDocumentCallbackNames()[0].asString(), "onPress");
    // The control events run parallel to the callback names: entry 0 here belongs to "onPress",
    // entry 0 of the reader's list to "onTap".
    EXPECT_EQ(manager->getDocumentCallbackControlEvents()[0].asInt(), 1);
    ASSERT_EQ(r->getOwnerCallbackNames().size(), 1u);
    EXPECT_EQ(r->getOwnerCallbackNames()[0].asString(), "onTap");
    EXPECT_EQ(r->getOwnerCallbackControlEvents()[0].asInt(), 32);
    ASSERT_EQ(manager->getKeyframeCallbacks().size(), 2u);
    // Keyframe callbacks of both targets stay together in the manager, written as target, colon
    // and name. The same text is the key for registering a function below.
    EXPECT_EQ(manager->getKeyframeCallbacks()[0].asString(), "1:onOpened");
    EXPECT_EQ(manager->getKeyframeCallbacks()[1].asString(), "2:onOwner");
    // Nodes and managers are two parallel lists, so the manager at index 0 belongs to the node at
    // index 0.
    ASSERT_EQ(r->getNodesWithAnimationManagers().size(), 1);
    EXPECT_EQ(r->getAnimationManagersForNodes().at(0), manager);

    // A registered call-func fires as a clone; the unregistered one keeps
    // the timing of the later keyframes.
    int fired = 0;
    manager->setCallFuncForLuaCallbackNamed(veved2d::CallFunc::create([&] { ++fired; }), "2:onOwner");
    // Only the callback at 0.5 s has a function. After 20 frames, about 0.33 s, the unregistered
    // one at 0.25 s has passed and nothing may have fired; after 40 frames, about 0.67 s, the
    // registered one has fired once.
    manager->runAnimationsForSequenceNamed("open");
    frames(20);
    EXPECT_EQ(fired, 0);
    frames(20);
    EXPECT_EQ(fired, 1);
}

TEST_F(BuilderReader, UnknownClasses)
{
    CcbiDocument doc;
    doc.root.className = "CCNoSuchThing";
    // An unknown class at the root leaves nothing to return, so the whole read gives null, with a
    // single message.
    std::string log = testsupport::logOf([&] { EXPECT_EQ(load(doc), nullptr); });
    EXPECT_EQ(occurrences(log, "no corresponding node loader for CCNoSuchThing"), 1) << log;

    CcbiDocument withChild;
    CcbiNode bad;
    bad.className = "CCNoSuchThing";
    withChild.root.child(CcbiNode()).child(bad);
    Node* node = nullptr;
    log = testsupport::logOf([&] { node = load(withChild); });
    ASSERT_NE(node, nullptr);
    // Only the unknown child is left out; its sibling and the root are kept.
    EXPECT_EQ(node->getChildrenCount(), 1);
    EXPECT_EQ(occurrences(log, "no corresponding node loader for CCNoSuchThing"), 1) << log;

    // A reader without a library knows no class.
    save("doc.ccbi", withChild);
    auto* bare = new CCBReader();
    // Not made through newReader, so it is added by hand for TearDown to release it.
    readers.push_back(bare);
    log = testsupport::logOf([&] { EXPECT_EQ(bare->readNodeGraphFromFile("doc"), nullptr); });
    // Without a library even the plain root class is unknown. The read ends there, which is why
    // the child's unknown class is not reported as well.
    EXPECT_EQ(occurrences(log, "no corresponding node loader for CCNode"), 1) << log;
}

TEST_F(BuilderReader, NestedDocumentsTakeTheNodesPlace)
{
    CcbiDocument inner;
    inner.root.className = "CCLayer";
    // Rotation 10 is there to be overwritten by the nested-file node of the outer document, and
    // the anchor point by that node's extra property.
    inner.root.add(ccbi::degrees("rotation", 10)).extra(ccbi::point("anchorPoint", 0, 0));
    inner.root.child(CcbiNode());
    save("parts/inner.ccbi", inner);

    CcbiDocument outer;
    CcbiNode file;
    file.className = "CCBFile";
    // The nested name ends in ".ccb" while the saved file ends in ".ccbi", so the reader has to
    // turn one into the other. The properties around it show which ones reach the embedded root.
    file.add(ccbi::position("position", 30, 40))
        .add(ccbi::integer("tag", 9))
        .add(ccbi::nestedFile("ccbFile", "parts/inner.ccb"))
        .extra(ccbi::point("anchorPoint", 0.25f, 0.75f))
        .extra(ccbi::floatPair("skew", 7, 8));
    outer.root.child(file);
    save("outer.ccbi", outer);

    Listener listener;
    Node* node = load(newReader(nullptr, nullptr, &listener), "outer");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getChildrenCount(), 1);
    Node* embedded = node->getChildren().at(0);
    EXPECT_NE(dynamic_cast<veved2d::Layer*>(embedded), nullptr);
    EXPECT_EQ(embedded->getPosition(), Vec2(30, 40));
    EXPECT_EQ(embedded->getTag(), 9);
    EXPECT_FLOAT_EQ(embedded->getRotation(), 0.0f) << "the nested-file node's rotation replaces the document's";
    EXPECT_EQ(embedded->getAnchorPoint(), Vec2(0.25f, 0.75f)) << "the listed extra property overrides";
    EXPECT_FLOAT_EQ(embedded->getSkewX(), 7.0f) << "from the first extra on, the target is the embedded root";
    EXPECT_NE(managerOf(embedded), nullptr);
    // The embedded root is the root of one document and a child in another, yet it must be
    // announced only once.
    EXPECT_EQ(std::count(listener.loaded.begin(), listener.loaded.end(), embedded), 1);
    // The root's user object is not expected to be an array, even though a nested document with a
    // manager of its own was read.
    EXPECT_EQ(dynamic_cast<veved2d::__Array*>(node->getUserObject()), nullptr);

    // At the root, with a missing nested file: an empty nested-file node.
    CcbiDocument missing;
    missing.root.className = "CCBFile";
    // Nothing is saved under this name. The read still succeeds, and the nested-file node stays as
    // the root.
    missing.root.add(ccbi::nestedFile("ccbFile", "nothing.ccbi"));
    Node* lone = load(missing);
    ASSERT_NE(lone, nullptr);
    EXPECT_NE(dynamic_cast<vevedbuilder::CCBFile*>(lone), nullptr);

    // At the root, found: the embedded root is the document's root.
    CcbiDocument wrapper;
    wrapper.root.className = "CCBFile";
    // Written without a suffix this time, so a nested name follows the same rule as the name of a
    // top-level document.
    wrapper.root.add(ccbi::nestedFile("ccbFile", "parts/inner"));
    Node* unwrapped = load(wrapper);
    ASSERT_NE(unwrapped, nullptr);
    EXPECT_NE(dynamic_cast<veved2d::Layer*>(unwrapped), nullptr);
    ASSERT_NE(managerOf(unwrapped), nullptr);
    // The manager was set up while the nested-file node was the root. After the swap it has to
    // point at the embedded root, or it would hold a node that is already gone.
    EXPECT_EQ(managerOf(unwrapped)->getRootNode(), unwrapped) << "not the nested-file node that went away";
}

TEST_F(BuilderReader, ANestedFileOnAPlainNodeIsAnUnknownPropertyAndLeavesNoManagerBehind)
{
    CcbiDocument inner;
    CcbiSequence seq;
    seq.name = "idle";
    inner.sequences.push_back(seq);
    inner.root.track(0, ccbi::track("rotation", 5, {ccbi::key(0, ccbi::number(1))}));
    save("inner.ccbi", inner);
    CcbiDocument outer;
    CcbiNode plain;
    // The node keeps its default class, whose loader has no use for a nested file, so the property
    // is reported as unexpected.
    plain.add(ccbi::nestedFile("ccbFile", "inner"));
    outer.root.child(plain);
    save("outer.ccbi", outer);

    // Kept out of the fixture's list, because this test has to release the reader itself, between
    // frames.
    auto* reader = new CCBReader(NodeLoaderLibrary::createWithDefaultLoaders());
    Node* node = nullptr;
    const std::string log = testsupport::logOf([&] { node = load(reader, "outer"); });
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(occurrences(log, "Unexpected property: 'ccbFile'!"), 1) << log;
    // Drains the pool while the reader still exists. If it had kept a manager for the unused inner
    // document, that manager would outlive its root and be destroyed after it in the release
    // below.
    frames(2);
    reader->release();
    frames(1);
}

// A document may lead back to itself directly or through another one. The read must end in both
// cases, report it once and leave an empty nested-file node where the repeated file would go.
TEST_F(BuilderReader, ADocumentNamingItselfIsNotReadAgain)
{
    // Directly and through a second document.
    CcbiDocument self;
    CcbiNode file;
    file.className = "CCBFile";
    file.add(ccbi::nestedFile("ccbFile", "self"));
    self.root.child(file);
    save("self.ccbi", self);
    CcbiDocument a, b;
    CcbiNode toB, toA;
    toB.className = toA.className = "CCBFile";
    toB.add(ccbi::nestedFile("ccbFile", "b"));
    toA.add(ccbi::nestedFile("ccbFile", "a"));
    a.root.child(toB);
    b.root.child(toA);
    save("a.ccbi", a);
    save("b.ccbi", b);
    const struct {
        const char* file;
        int depth; // node levels below the root
    } cases[] = {{"self", 1}, {"a", 2}};
    for (const auto& c : cases) {
        Node* node = nullptr;
        const std::string log = testsupport::logOf([&] { node = load(newReader(), c.file); });
        ASSERT_NE(node, nullptr) << c.file;
        EXPECT_EQ(occurrences(log, "names itself through its nested documents"), 1) << log;
        int depth = 0;
        Node* n = node;
        // Follows the first child down and leaves `n` on the deepest node, which the check after
        // the loop needs.
        for (; n->getChildrenCount() > 0; n = n->getChildren().at(0))
            ++depth;
        EXPECT_EQ(depth, c.depth) << c.file;
        EXPECT_NE(dynamic_cast<vevedbuilder::CCBFile*>(n), nullptr) << "the refused file leaves its empty node";
    }
}

// Counts the node itself and everything below it, so a node without children gives 1. It recurses
// once per level of the tree.
int countNodes(Node* node)
{
    int n = 1;
    for (Node* child : node->getChildren())
        n += countNodes(child);
    return n;
}

// A few small files can describe a huge tree. The read has to stop at a limit that grows with the
// bytes of the files, and still return what it built up to there.
TEST_F(BuilderReader, NestedFilesFanningOutStayWithinTheBudgetOfTheirBytes)
{
    // Each of 12 documents names the next one twice: 2^12 reads unbounded.
    constexpr int kLevels = 12;
    size_t bytes = 0;
    for (int i = 0; i < kLevels; ++i) {
        CcbiDocument doc;
        // The last document names nothing, which ends the chain. Read in full, the tree would have
        // 1 + 2 + 4 and so on up to 2048 nodes, 4095 in all.
        for (int k = 0; k < 2 && i + 1 < kLevels; ++k) {
            CcbiNode file;
            file.className = "CCBFile";
            file.add(ccbi::nestedFile("ccbFile", "d" + std::to_string(i + 1)));
            doc.root.child(file);
        }
        // Encoded here and not through save(), because the size is needed for the expected budget.
        const std::string encoded = doc.encode();
        bytes += encoded.size();
        root.tmp.write("d" + std::to_string(i) + ".ccbi", encoded);
    }
    CCBReader* reader = newReader();
    Node* node = nullptr;
    const std::string log = testsupport::logOf([&] { node = load(reader, "d0"); });
    ASSERT_NE(node, nullptr);
    // Many nested files are refused once the budget is spent, but the message may appear only
    // once.
    EXPECT_EQ(occurrences(log, "ask for more work than their size allows"), 1) << log.substr(0, 400);
    // Each file's bytes count once, however often the file is named. Otherwise repeated reads
    // would raise their own limit.
    const size_t allowed = veved2d::ReadBudget::kBaseUnits + veved2d::ReadBudget::kUnitsPerByte * bytes;
    EXPECT_EQ(reader->getReadState()->budget.allowed(), allowed);
    // Each node and each file read costs a unit; a file read may pass the
    // budget by its own nodes.
    EXPECT_LE(static_cast<size_t>(countNodes(node)), allowed + 64);
    EXPECT_GT(countNodes(node), 100) << "nested files are read up to the budget";

    // Within budget, a second read of the same reader gets it all again.
    CcbiDocument small;
    CcbiNode file;
    file.className = "CCBFile";
    // "d10" names "d11" twice and "d11" names nothing, so each use of it adds three nodes. The
    // root and two such trees make 1 + 2 * 3 = 7.
    file.add(ccbi::nestedFile("ccbFile", "d10"));
    small.root.child(file).child(file);
    save("small.ccbi", small);
    Node* second = nullptr;
    const std::string quiet = testsupport::logOf([&] { second = load(reader, "small"); });
    ASSERT_NE(second, nullptr);
    // The first read used up its budget on this same reader. Silence here shows that a new read
    // starts with a budget of its own.
    EXPECT_EQ(occurrences(quiet, "ask for more work"), 0) << quiet;
    EXPECT_EQ(countNodes(second), 1 + 2 * (1 + 2));
}

// One reader may read several documents. Each must get its own manager, and the second read must
// leave the first document's manager as it was.
TEST_F(BuilderReader, ASecondReadStartsWithANewManager)
{
    auto document = [](const char* sequence, int tag) {
        CcbiDocument doc;
        CcbiSequence seq;
        seq.name = sequence;
        doc.sequences.push_back(seq);
        doc.root.add(ccbi::integer("tag", tag));
        return doc;
    };
    save("one.ccbi", document("first", 1));
    save("two.ccbi", document("second", 2));
    CCBReader* reader = newReader();
    Node* one = load(reader, "one");
    Node* two = load(reader, "two");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    CCBAnimationManager* first = managerOf(one);
    CCBAnimationManager* second = managerOf(two);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The reader's current manager is that of the latest read; the earlier one is reached through
    // its node.
    EXPECT_EQ(reader->getAnimationManager(), second);
    EXPECT_EQ(first->getRootNode(), one);
    EXPECT_EQ(second->getRootNode(), two);
    // One sequence each: had the manager been shared or its list carried over, the second would
    // hold both names.
    ASSERT_EQ(first->getSequences().size(), 1);
    ASSERT_EQ(second->getSequences().size(), 1);
    EXPECT_STREQ(first->getSequences().at(0)->getName(), "first");
    EXPECT_STREQ(second->getSequences().at(0)->getName(), "second");
    frames(2);
}

TEST_F(BuilderReader, AParticleCountIsCapped)
{
    CcbiDocument doc;
    doc.root.className = "CCParticleSystemQuad";
    // Two billion still fits into a 32-bit integer, so it is the cap that brings the number down
    // and not an overflow. The amount asked for is written to the log once.
    doc.root.add(ccbi::integer("totalParticles", 2000000000));
    Node* node = nullptr;
    const std::string log = testsupport::logOf([&] { node = load(doc); });
    auto* particles = dynamic_cast<veved2d::ParticleSystem*>(node);
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->getTotalParticles(), veved2d::kMostParticlesFromFile);
    EXPECT_EQ(occurrences(log, "2000000000 particles asked"), 1) << log;
}

// One document with seven children, each of a different kind, reads many properties at once. The
// checks go by child index, so the order in which the children are added below matters.
TEST_F(BuilderReader, LoadersApplyTheirNames)
{
    copyFixture("sprite-sheets/sheet.plist", "art/sheet.plist");
    copyFixture("sprite-sheets/sheet.png", "art/sheet.png");
    auto* library = NodeLoaderLibrary::createWithDefaultLoaders();
    // The default loaders already include one for CCSprite. This plain loader would create a node
    // that is no sprite, so the cast of child 0 shows that the first registration wins.
    library->registerLoader("CCSprite", vevedbuilder::NodeLoader::create());

    CcbiDocument doc;
    CcbiNode sprite;
    sprite.className = "CCSprite";
    // The good frame comes first and the missing one second, so a failed lookup that cleared the
    // frame would be noticed. The size and position at the end are both marked for platform 2, and
    // only the position is expected to take effect.
    sprite.add(ccbi::spriteFrame("displayFrame", "art/sheet.plist", "red.png"))
        .add(ccbi::spriteFrame("displayFrame", "art/sheet.plist", "missing.png"))
        .add(ccbi::byte("opacity", 100))
        .add(ccbi::color3("color", 1, 2, 3))
        .add(ccbi::flip("flip", true, false))
        .add(ccbi::onPlatform(ccbi::size("contentSize", 5, 5), 2))
        .add(ccbi::onPlatform(ccbi::position("position", 11, 12), 2));
    CcbiNode menu;
    menu.className = "CCMenu";
    CcbiNode nine;
    nine.className = "CCScale9Sprite";
    // The preferred size comes after the content size and decides the result: 60 by 30, not 10 by
    // 10.
    nine.add(ccbi::spriteFrame("spriteFrame", "art/sheet.plist", "green.png"))
        .add(ccbi::size("contentSize", 10, 10)).add(ccbi::size("preferedSize", 60, 30)).add(ccbi::floating("insetLeft", 4));
    CcbiNode button;
    button.className = "CCControlButton";
    // The number after the bar selects the control state; the checks below show 1 as normal, 2 as
    // highlighted and 3 as disabled. The later empty title for state 2 takes "pressed" away again.
    button.add(ccbi::text(24, "title|1", "go"))
        .add(ccbi::text(24, "title|2", "pressed"))
        .add(ccbi::text(24, "title|2", ""))
        .add(ccbi::color3("titleColor|3", 9, 8, 7))
        .add(ccbi::boolean("zoomOnTouchDown", false))
        .add(ccbi::spriteFrame("backgroundSpriteFrame|1", "art/sheet.plist", "missing.png"));
    CcbiNode plain;
    // A plain node's loader does not handle a colour, while the sprite's does, so exactly one
    // message about 'color' is expected from this document.
    plain.add(ccbi::color3("color", 1, 1, 1));
    CcbiNode label;
    label.className = "CCLabelTTF";
    // 2 is a valid horizontal alignment and 7 is no vertical one, so the label ends up aligned
    // right and keeps its top alignment.
    label.add(ccbi::enumerated("horizontalAlignment", 2)).add(ccbi::enumerated("verticalAlignment", 7));
    CcbiNode particles;
    particles.className = "CCParticleSystemQuad";
    // Mode 1 is applied and the -4 after it is refused, so the radius mode stays.
    particles.add(ccbi::enumerated("emitterMode", 1)).add(ccbi::enumerated("emitterMode", -4));
    doc.root.child(sprite).child(menu).child(nine).child(button).child(plain).child(label).child(particles);
    save("doc.ccbi", doc);

    Node* node = nullptr;
    const std::string log = testsupport::logOf([&] { node = load(newReader(nullptr, nullptr, nullptr, library), "doc"); });
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getChildrenCount(), 7);
    auto* s = dynamic_cast<veved2d::Sprite*>(node->getChildren().at(0));
    ASSERT_NE(s, nullptr) << "the second CCSprite loader is ignored";
    EXPECT_EQ(s->getSpriteFrame()->getRect().size, Size(16, 16)) << "a missing frame leaves the found one";
    EXPECT_EQ(s->getOpacity(), 100);
    EXPECT_EQ(s->getColor(), veved2d::Color3B(1, 2, 3));
    EXPECT_TRUE(s->isFlippedX());
    EXPECT_EQ(s->getPosition(), Vec2(11, 12)) << "platform 2 is read, and reading a position sets it";
    EXPECT_NE(s->getContentSize(), Size(5, 5));

    auto* m = dynamic_cast<veved2d::Menu*>(node->getChildren().at(1));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getContentSize(), Size(0, 0));
    auto* n = dynamic_cast<veved2d::ui::Scale9Sprite*>(node->getChildren().at(2));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(n->getContentSize(), Size(60, 30));
    EXPECT_FLOAT_EQ(n->getInsetLeft(), 4.0f);
    auto* b = dynamic_cast<veved2d::extension::ControlButton*>(node->getChildren().at(3));
    ASSERT_NE(b, nullptr);
    using State = veved2d::extension::Control::State;
    EXPECT_EQ(b->getTitleForState(State::NORMAL), "go");
    // A state without a title of its own shows the normal one, so "go" here means that the
    // highlighted title is gone and not that it was set to an empty text.
    EXPECT_EQ(b->getTitleForState(State::HIGHLIGHTED), "go") << "the empty title removed the highlighted one";
    EXPECT_EQ(b->getTitleColorForState(State::DISABLED), veved2d::Color3B(9, 8, 7));
    EXPECT_FALSE(b->getZoomOnTouchDown());
    EXPECT_EQ(occurrences(log, "Unexpected property: 'color'!"), 1) << log;

    // Enumerated values outside their setter's range are not applied.
    auto* l = dynamic_cast<veved2d::Label*>(node->getChildren().at(5));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getHorizontalAlignment(), veved2d::TextHAlignment::RIGHT);
    EXPECT_EQ(l->getVerticalAlignment(), veved2d::TextVAlignment::TOP);
    auto* p = dynamic_cast<veved2d::ParticleSystem*>(node->getChildren().at(6));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getEmitterMode(), veved2d::ParticleSystem::Mode::RADIUS);
    // One message for the label's alignment of 7 and one for the emitter mode of -4; the valid
    // values before them are applied without one.
    EXPECT_EQ(occurrences(log, "out of range"), 2) << log;
}

} // namespace builderreader_test
