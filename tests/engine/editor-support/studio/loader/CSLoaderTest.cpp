/*
 * Runs the loader end to end: scenes are written as XML text in a temporary directory, converted
 * to .csb by the fixture and loaded as nodes or as a timeline, while the simulator path takes the
 * XML directly. The tests cover callbacks, refused files, nested files, event binding and
 * timelines. The loader, the converter and the autorelease pool are shared between tests, so
 * settings changed by one have to be undone before the next.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/editor-support/studio/components/ComExtensionData.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/widget/Widget.h"
#include "support/CallbackHandlerNode.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using veved2d::CSLoader;
using veved2d::Node;

// Named: in the unity build an anonymous fixture would give its tests
// internal-linkage bases.
namespace csloader_test {

// Wraps the content in the outer elements of a project file. The text goes in unescaped, so it has
// to be well-formed XML.
std::string csd(const std::string& content)
{
    return "<GameFile><PropertyGroup Name=\"s\" Type=\"Node\" Version=\"3.10.0.0\"/><Content "
           "ctype=\"GameProjectContent\"><Content>" +
           content + "</Content></Content></GameFile>";
}

class CSLoaderTest : public ::testing::Test {
protected:
    // Dropping the loader instance keeps a budget set on it from carrying over, and clearing the
    // pool lets go of returned nodes that the test did not retain.
    void TearDown() override
    {
        CSLoader::destroyInstance();
        if (auto* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
    }

    // Converts `content` to <name>.csb in the temporary directory; its path.
    std::string csb(const std::string& name, const std::string& content)
    {
        // An empty string from the converter means success. A failure is recorded, but the path is
        // still returned and the test goes on.
        const std::string source = dir.write(name + ".csd", csd(content));
        const std::string target = dir / (name + ".csb");
        EXPECT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(source, target));
        return target;
    }

    testsupport::TempDir dir;
};

// Three nodes: root, a and a1. The timeline finds its node by ActionTag 5 and moves a from X 0 to
// X 100 over frames 0 to 10.
const char* const kScene =
    "<Animation Duration=\"10\" Speed=\"1.0\"><Timeline ActionTag=\"5\" Property=\"Position\">"
    "<PointFrame FrameIndex=\"0\" X=\"0\" Y=\"0\"/><PointFrame FrameIndex=\"10\" X=\"100\" Y=\"0\"/>"
    "</Timeline></Animation>"
    "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>"
    "<AbstractNodeData Name=\"a\" ActionTag=\"5\" ctype=\"SingleNodeObjectData\"><Children>"
    "<AbstractNodeData Name=\"a1\" ctype=\"SingleNodeObjectData\"/></Children></AbstractNodeData>"
    "</Children></ObjectData>";

} // namespace csloader_test

using namespace csloader_test;

TEST_F(CSLoaderTest, SuffixesPostOrderCallbackAndTimeline)
{
    const std::string path = csb("scene", kScene);
    std::vector<std::string> seen;
    // Children are reported before their parent, a1 then a, and the root is not reported at all.
    Node* root = CSLoader::createNode(path, [&](veved2d::Ref* r) { seen.push_back(static_cast<Node*>(r)->getName()); });
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "a"}));
    Node* a = root->getChildByName("a");
    ASSERT_NE(a, nullptr);

    for (const std::string& other : {path.substr(0, path.size() - 3) + "CSB", std::string("scene"), dir / "x.json"})
        EXPECT_EQ(CSLoader::createNode(other), nullptr) << other;
    EXPECT_EQ(CSLoader::getFileSuffix("a.b.csb"), "csb");
    EXPECT_EQ(CSLoader::getFileSuffix("csb"), "csb");
    EXPECT_EQ(CSLoader::mapEditorClassName("Panel"), "Layout");

    vevedstudio::timeline::ActionTimeline* action = CSLoader::createTimeline(path);
    ASSERT_NE(action, nullptr);
    EXPECT_NE(action, CSLoader::createTimeline(path));
    root->retain();
    root->runAction(action);
    // Frame 5 is halfway between the two keys, so X is 0 + (100 - 0) * 5 / 10 = 50.
    action->gotoFrameAndPause(5);
    EXPECT_FLOAT_EQ(a->getPosition().x, 50.0f);
    root->stopAllActions();
    root->release();
}

// A file the verifier refuses (a node class renamed by hand) gives nil with
// one log line naming it, for the scene and for its timeline.
TEST_F(CSLoaderTest, RefusedFilesAreNamedInOneLogLine)
{
    const std::string good = csb("sprite", "<Animation Duration=\"10\" Speed=\"1.0\"/>"
                                           "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>"
                                           "<AbstractNodeData Name=\"s\" ctype=\"SpriteObjectData\"/>"
                                           "</Children></ObjectData>");
    std::string bytes = veved2d::FileUtils::getInstance()->getStringFromFile(good);
    size_t renamed = 0;
    // Both words have six letters, so offsets and lengths stay right and only the class changes;
    // its table is still a sprite's. The search resumes after the replaced word, and the count
    // shows below that something was renamed.
    for (size_t at = bytes.find("Sprite"); at != std::string::npos; at = bytes.find("Sprite", at + 6), ++renamed)
        bytes.replace(at, 6, "Button");
    ASSERT_GT(renamed, 0u);
    const std::string path = dir.write("renamed.csb", bytes);
    std::string out = testsupport::logOf([&] { EXPECT_EQ(CSLoader::createNode(path), nullptr); });
    EXPECT_EQ(testsupport::lineCount(out), 1) << out;
    EXPECT_NE(out.find("renamed.csb"), std::string::npos) << out;
    out = testsupport::logOf([&] { EXPECT_EQ(CSLoader::createTimeline(path), nullptr); });
    EXPECT_EQ(testsupport::lineCount(out), 1) << out;
    EXPECT_NE(out.find("renamed.csb"), std::string::npos) << out;
    veved2d::Data data;
    data.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ssize_t>(bytes.size()));
    out = testsupport::logOf([&] { EXPECT_EQ(CSLoader::createNode(data), nullptr); });
    EXPECT_EQ(out, "CSLoader: a buffer is not a valid .csb file\n");
}

TEST_F(CSLoaderTest, HostileBuffersAndSelfNestingProjects)
{
    const std::string path = csb("scene", kScene);
    const veved2d::Data data = veved2d::FileUtils::getInstance()->getDataFromFile(path);
    ASSERT_FALSE(data.isNull());
    EXPECT_NE(CSLoader::createNode(data), nullptr);
    for (ssize_t cut : {ssize_t(1), ssize_t(4), data.getSize() / 2}) {
        veved2d::Data part;
        part.copy(data.getBytes(), cut);
        EXPECT_EQ(CSLoader::createNode(part), nullptr);
    }
    EXPECT_EQ(CSLoader::createNode(veved2d::Data()), nullptr);

    // A project naming its own file ends in an empty node.
    const std::string self = dir / "self.csb";
    csb("self",
        "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>"
        "<AbstractNodeData Name=\"p\" ctype=\"ProjectNodeObjectData\"><FileData Type=\"Normal\" Path=\"" +
            self + "\"/></AbstractNodeData></Children></ObjectData>");
    Node* root = CSLoader::createNode(self);
    ASSERT_NE(root, nullptr);
    int depth = 0;
    // Follows first children only. The nested entry stays empty, so the walk takes one step: the
    // root has a child, the child has none.
    for (Node* n = root; n && !n->getChildren().empty(); n = n->getChildren().at(0))
        ++depth;
    EXPECT_EQ(depth, 1);
}

int countNodes(Node* node)
{
    int n = 1;
    for (Node* child : node->getChildren())
        n += countNodes(child);
    return n;
}

// Nested files as `times` project entries naming `file`.
std::string projects(const std::string& file, int times)
{
    // The path lands in an XML attribute as it is, so it must not contain quotes or ampersands.
    std::string entries;
    for (int i = 0; i < times; ++i)
        entries += "<AbstractNodeData Name=\"p\" ctype=\"ProjectNodeObjectData\"><FileData Type=\"Normal\" "
                   "Path=\"" + file + "\"/></AbstractNodeData>";
    return "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>" + entries + "</Children></ObjectData>";
}

TEST_F(CSLoaderTest, NestedFilesStayWithinTheBudgetOfTheirBytes)
{
    auto bytesOf = [](const std::string& path) {
        return static_cast<size_t>(veved2d::FileUtils::getInstance()->getDataFromFile(path).getSize());
    };
    // 12 files, each naming the next twice: 2^12 reads unbounded, which a
    // budget of 1 unit per byte cannot hold.
    constexpr int kLevels = 12;
    // Written from the last to the first, so a file exists before another names it, and each size
    // is added once, however often the file is read. Expanded in full, the tree would have (3 + 1)
    // * 2^11 - 1 = 8191 nodes, since each level doubles the one below and adds a root.
    size_t bytes = 0;
    for (int i = kLevels - 1; i >= 0; --i)
        bytes += bytesOf(csb("chain" + std::to_string(i), i + 1 < kLevels
                                                              ? projects(dir / ("chain" + std::to_string(i + 1) + ".csb"), 2)
                                                              : kScene));
    CSLoader* loader = CSLoader::getInstance();
    loader->setBudgetUnitsPerByte(1);
    Node* root = nullptr;
    const std::string log = testsupport::logOf([&] { root = CSLoader::createNode(dir / "chain0.csb"); });
    ASSERT_NE(root, nullptr);
    const veved2d::ReadBudget& budget = loader->budget();
    EXPECT_TRUE(budget.refused());
    // The allowance is the base plus one unit for each byte of the distinct files. Rereading a
    // file adds nothing, or the doubling would pay for itself.
    EXPECT_EQ(budget.allowed(), veved2d::ReadBudget::kBaseUnits + bytes);
    EXPECT_LE(static_cast<size_t>(countNodes(root)), budget.allowed());
    EXPECT_GT(countNodes(root), 100) << "nested files are read up to the budget";
    size_t lines = 0;
    // Running out of budget is logged once, not once for each nested entry turned away after it.
    for (size_t at = log.find("ask for more work"); at != std::string::npos; at = log.find("ask for more work", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log.substr(0, 300);

    // The default budget: a prefab used a hundred times, in a part used ten
    // times, is read whole, and uses little of it.
    loader->setBudgetUnitsPerByte(veved2d::ReadBudget::kUnitsPerByte);
    csb("prefab", kScene);
    csb("part", projects(dir / "prefab.csb", 10));
    Node* scene = CSLoader::createNode(csb("big", projects(dir / "part.csb", 100)));
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(loader->budget().refused());
    // A prefab has 3 nodes and a part is its root plus ten prefabs, 31 in all, so the scene has 1
    // + 100 * 31 = 3101. A project entry adds no node of its own beyond the nested file's root.
    EXPECT_EQ(countNodes(scene), 1 + 100 * (1 + 10 * 3));
    EXPECT_LT(loader->budget().used() * 4, loader->budget().allowed());
}

using HandlerNode = testsupport::CallbackHandlerNode;

TEST_F(CSLoaderTest, BindCallbackThroughAHandler)
{
    auto* loader = CSLoader::getInstance();
    auto* handler = HandlerNode::create();
    auto* widget = veved2d::ui::Widget::create();
    struct Case {
        std::string name, type;
        Node* handler;
        bool bound;
    };
    // Only the first row binds. Each other row changes one thing in it, the name, the type or the
    // handler, and must return false; the last passes a plain node as the handler.
    const std::vector<Case> cases = {{"go", "Click", handler, true},  {"go", "click", handler, false},
                                     {"", "Click", handler, false},   {"go", "Click", nullptr, false},
                                     {"go", "Touch", handler, false}, {"stop", "Click", handler, false},
                                     {"go", "Click", Node::create(), false}};
    for (const auto& c : cases)
        EXPECT_EQ(loader->bindCallback(c.name, c.type, widget, c.handler), c.bound) << c.name << " " << c.type;
}

TEST_F(CSLoaderTest, SimulatorVariantConvertsInMemoryAndRefusesSelfNesting)
{
    const std::string scene = dir.write("sim.csd", csd(kScene));
    Node* root = CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator(scene);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->getChildByName("a"), nullptr);
    EXPECT_EQ(CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator(dir / "missing.csd"), nullptr);

    const std::string self = dir / "selfsim.csd";
    dir.write("selfsim.csd", csd("<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>"
                                 "<AbstractNodeData Name=\"p\" ctype=\"ProjectNodeObjectData\"><FileData "
                                 "Type=\"Normal\" Path=\"" +
                                 self + "\"/></AbstractNodeData></Children></ObjectData>"));
    // The file names itself: loading stops at the nested entry, which is left as an empty node,
    // instead of recursing without end.
    Node* nested = CSLoader::getInstance()->createNodeWithFlatBuffersForSimulator(self);
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->getChildren().size(), 1u);
    EXPECT_TRUE(nested->getChildren().at(0)->getChildren().empty());
    // The converter is shared and TearDown leaves it alone, so simulator mode has to be switched
    // off here for later conversions.
    vevedstudio::CsbConverter::getInstance()->isSimulator = false;
}

TEST_F(CSLoaderTest, ProjectNodesRunTheirOwnPausedTimelineClones)
{
    const std::string nested = csb("nested", kScene);
    const std::string project = "<AbstractNodeData Name=\"p\" ctype=\"ProjectNodeObjectData\"><FileData "
                                "Type=\"Normal\" Path=\"" +
                                nested + "\"/></AbstractNodeData>";
    Node* root = CSLoader::createNode(
        csb("outer", "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>" + project + project +
                         "</Children></ObjectData>"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 2u);
    vevedstudio::timeline::ActionTimeline* actions[2] = {};
    for (int i = 0; i < 2; ++i) {
        Node* p = root->getChildren().at(i);
        // The loader runs each nested timeline under the tag of its own node, so that tag finds
        // it. The cast gives null for a missing action or one of another type.
        actions[i] = dynamic_cast<vevedstudio::timeline::ActionTimeline*>(p->getActionByTag(p->getTag()));
        ASSERT_NE(actions[i], nullptr);
        EXPECT_FALSE(actions[i]->isPlaying());
        EXPECT_EQ(actions[i]->getCurrentFrame(), 0);
        p->stopAllActions();
    }
    // Only the addresses are compared here, since stopping may have freed the actions. Both
    // existed at once before the loop, so different addresses mean two separate clones.
    EXPECT_NE(actions[0], actions[1]);
}
