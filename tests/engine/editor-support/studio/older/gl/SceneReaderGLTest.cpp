/*
 * Loads scene files, as JSON and in the positional binary form, through the shared SceneReader and
 * checks the node trees, components, triggers and target calls that result. The helpers at the top
 * assemble the texts; those for binary scenes pad each record so that its members land at the
 * positions the reader looks at. A load replaces the scene that the reader searches by tag, and
 * the target is called for component records while the tree is still being built. Target, budget
 * rate and current scene stay on the reader between loads, so a test that changes them has to put
 * them back or end the instance.
 */
#include "OlderFilesFixture.h"

#include "engine/editor-support/studio/components/ComAttribute.h"
#include "engine/editor-support/studio/components/ComRender.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/older/SerData.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"

#include "support/LogCapture.h"

#include <vector>

namespace oldertest {
namespace {

using namespace vevedstudio;
using veved2d::Node;
using veved2d::Vec2;
using Attach = SceneReader::AttachComponentType;

// The path goes in unescaped, so it must hold no quotes or backslashes.
std::string sprite(const std::string& path)
{
    return R"({"classname":"CCSprite","fileData":{"path":")" + path + R"(","resourceType":0}})";
}

// Positional members of binary scenes: a root's child game objects at 11,
// its triggers at 13 and components at 15; a child object's class at 1, its
// children at 12 and components at 13; a component's class at 1, name 2,
// file data 4.
std::string pad(int from, int to)
{
    // The filler covers from up to but not including to: pad(2, 4) gives p2 and p3. If from is not
    // below to, nothing is added. Each filler ends in a comma, so another member has to follow.
    std::string out;
    for (int i = from; i < to; ++i)
        out += "\"p" + std::to_string(i) + "\":\"\",";
    return out;
}

// The class also serves as the component's name, and p0 and p3 are there to bring the name to
// position 2 and the file data to 4.
std::string binaryComponent(const std::string& cls, const std::string& path)
{
    return R"({"p0":"","classname":")" + cls + R"(","name":")" + cls + R"(","p3":"","fileData":{"path":")" + path +
           R"(","plistFile":"","resourceType":"0"}})";
}

std::string binaryObject(const std::string& props, const std::string& children, const std::string& components)
{
    // The colons in props are counted as its members, so each member needs a closing comma and no
    // value may contain a colon. With one property, such as x, the filler runs from p3 to p11 and
    // the child objects land at 12.
    return R"({"p0":"","classname":"CCNode",)" + props + pad(2 + std::count(props.begin(), props.end(), ':'), 12) +
           R"("gameobjects":[)" + children + R"(],"components":[)" + components + "]}";
}

std::string binaryScene(const std::string& props, const std::string& children, const std::string& components,
                        const std::string& triggers = "[]")
{
    // A root has no fixed members in front, so props begin at 0. With a name and an objecttag the
    // filler runs from p2 to p10, which puts the child objects at 11; p12 and p14 keep triggers
    // and components at 13 and 15.
    return "{" + props + pad(std::count(props.begin(), props.end(), ':'), 11) + R"("gameobjects":[)" + children +
           R"(],"p12":"","Triggers":)" + triggers + R"(,"p14":"","components":[)" + components + "]}";
}

TEST_F(OlderFilesTest, JsonSceneDefaultsAttachModesAndTags)
{
    png("hero.png", 8, 8, 255, 0, 0);
    const std::string scene = R"({"classname":"CCNode","objecttag":5,"components":[)" + sprite(dir / "hero.png") +
                              R"(],"CanvasSize":{"_width":320,"_height":240},"Triggers":[{"id":3,"events":[{"id":9}]}],
        "gameobjects":[
          {"classname":"CCNode","name":"A","objecttag":1,"x":10,"y":20,"gameobjects":[
             {"classname":"CCNode","name":"A1","objecttag":7}]},
          {"classname":"CCNode","name":"B","objecttag":7,"visible":0,"scalex":2,"components":[)" +
                              sprite(dir / "hero.png") + R"(]},
          {"classname":"Other","name":"skipped"}, null,
          {"classname":"CCNode","name":"after null"}]})";
    // The extension is in capitals on purpose: it must still be taken for JSON.
    const std::string path = file("Scene.JSON", scene);
    SceneReader* reader = SceneReader::getInstance();
    Node* root = reader->createNodeWithSceneFile(path);
    ASSERT_NE(nullptr, root);
    EXPECT_TRUE(root->getContentSize().equals(veved2d::Size(320, 240)));
    // A and B are the two children. Neither the object of class "Other" nor the one after the null
    // element may show up.
    EXPECT_EQ(2u, root->getChildrenCount()) << "a top-level sprite is never shown; a non-node and null end";
    Node* a = root->getChildByName("A");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(Vec2(10, 20), a->getPosition());
    EXPECT_TRUE(a->isVisible()) << "visible by default";
    EXPECT_EQ(1.0f, a->getScaleX());
    Node* b = root->getChildByName("B");
    ASSERT_NE(nullptr, b);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(2.0f, b->getScaleX());
    EXPECT_EQ(nullptr, dynamic_cast<veved2d::Sprite*>(b)) << "EMPTY_NODE: a node carrying the render component";
    EXPECT_NE(nullptr, dynamic_cast<ComRender*>(b->getComponent("CCSprite"))) << "named by its class";
    // The sprite hangs as a child under B while the component gives access to it, so B's position,
    // scale and visibility apply to the sprite through its parent.
    ASSERT_EQ(1u, b->getChildrenCount());
    EXPECT_NE(nullptr, dynamic_cast<veved2d::Sprite*>(b->getChildren().at(0)));

    // A1 and B both carry tag 7. A1 lies deeper but belongs to the first child A, so it is reached
    // before B; a search level by level would return B.
    EXPECT_EQ("A1", reader->getNodeByTag(7)->getName()) << "depth-first";
    // The search includes the root itself, not just its descendants.
    EXPECT_EQ(root, reader->getNodeByTag(5));
    EXPECT_EQ(nullptr, reader->getNodeByTag(99));
    EXPECT_EQ(-1, b->getChildren().at(0)->getTag()) << "the render node keeps its own tag";
    EXPECT_NE(nullptr, TriggerMng::getInstance()->findTriggerObj(3)) << "triggers handed on";
    EXPECT_EQ(Attach::EMPTY_NODE, reader->getAttachComponentType());

    // The same file is read again in the other mode. Here the object and its sprite become one
    // node, so no component is left to find on it.
    Node* rendered = reader->createNodeWithSceneFile(path, Attach::RENDER_NODE);
    ASSERT_NE(nullptr, rendered);
    auto* spriteB = dynamic_cast<veved2d::Sprite*>(rendered->getChildByName("B"));
    ASSERT_NE(nullptr, spriteB) << "RENDER_NODE: the sprite itself with the object's properties";
    EXPECT_FALSE(spriteB->isVisible());
    EXPECT_EQ(nullptr, spriteB->getComponent("CCSprite"));
}

TEST_F(OlderFilesTest, SceneComponentLoopsAndTheTarget)
{
    const std::string attrs = file("attrs.json", R"({"hp":3})");
    const std::string attr = R"({"classname":"CCComAttribute","name":"stats","fileData":{"path":")" + attrs +
                             R"(","resourceType":0}})";
    // The list holds two attribute components of the same name, a class without a component, a
    // sprite without file data, a null and one more attribute. The last lies behind the null and
    // must not be reached, which leaves four calls.
    const std::string path = file("loop.json", R"({"classname":"CCNode","gameobjects":[{"classname":"CCNode",
        "components":[)" + attr + "," + attr + R"(,{"classname":"CCScene"},{"classname":"CCSprite"},null,)" + attr +
                                                   "]}]}");
    std::vector<std::pair<veved2d::Ref*, void*>> seen;
    std::vector<SerData> records;
    SceneReader* reader = SceneReader::getInstance();
    reader->setTarget([&](veved2d::Ref* com, void* data) {
        seen.emplace_back(com, data);
        // The record is copied during the call, so the checks below do not depend on how long the
        // pointer stays valid.
        if (data)
            records.push_back(*static_cast<SerData*>(data));
    });
    Node* root = reader->createNodeWithSceneFile(path);
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(4u, seen.size()) << "the loop ends at the null element";
    EXPECT_NE(nullptr, seen[0].first);
    EXPECT_EQ(nullptr, seen[2].first) << "CCScene makes no component";
    EXPECT_NE(nullptr, seen[3].first) << "a render component whose record failed is passed still";
    for (const auto& s : seen)
        EXPECT_EQ(nullptr, s.second) << "no record in JSON scenes";
    Node* object = root->getChildren().at(0);
    EXPECT_EQ(-1, object->getTag()) << "no objecttag";
    auto* stats = dynamic_cast<ComAttribute*>(object->getComponent("stats"));
    ASSERT_NE(nullptr, stats);
    // The target was called for both attributes, yet the node holds the component of the first
    // call; the second, of the same name, was not attached.
    EXPECT_EQ(seen[0].first, stats) << "the first of two names stays";
    EXPECT_EQ(3, stats->getInt("hp"));

    // Binary: the record goes with the component.
    seen.clear();
    // The second component is an empty object. It has no members to read by position and causes no
    // call, unlike the null in the JSON list, which ends the loop.
    const std::string bin = binary("loop.csb", binaryScene(R"("name":"root","objecttag":"4",)",
                                                          binaryObject(R"("x":"5",)", "",
                                                                       binaryComponent("CCScene", "") + ",{}"),
                                                          ""));
    Node* broot = reader->createNodeWithSceneFile(bin);
    ASSERT_NE(nullptr, broot);
    ASSERT_EQ(1u, seen.size()) << "an element without children is skipped";
    EXPECT_EQ(nullptr, seen[0].first);
    ASSERT_EQ(1u, records.size());
    // A record from a binary scene fills node and leaves json null, so a target can tell the two
    // forms apart by these fields.
    EXPECT_EQ(nullptr, records[0].json);
    EXPECT_NE(nullptr, records[0].node);
    // The five children are the members binaryComponent writes: p0, classname, name, p3 and
    // fileData.
    EXPECT_EQ(5, records[0].childCount);
    EXPECT_EQ("root", broot->getName());
    EXPECT_EQ(4, broot->getTag());
    // The target refers to seen and records by reference, so it is removed while they still exist;
    // TearDown would do so only after this function has returned.
    reader->setTarget(nullptr);
}

TEST_F(OlderFilesTest, BinarySceneAttachModesAndProperties)
{
    const std::string hero = png("hero.png", 8, 8, 0, 255, 0);
    // Numbers are written as strings in binary scenes, and the reader has to convert them. The six
    // properties of the kid fill positions 2 to 7, and padding covers 8 to 11.
    const std::string scene = binaryScene(
        "", binaryObject(R"("name":"kid","x":"12","y":"8","visible":"0","objecttag":"9","scalex":"3",)",
                         binaryObject(R"("name":"grandkid",)", "", ""), binaryComponent("CCSprite", hero)),
        "", R"([{"id":"6","events":[{"id":"1"}]}])");
    const std::string path = binary("scene.csb", scene);
    SceneReader* reader = SceneReader::getInstance();
    Node* root = reader->createNodeWithSceneFile(path);
    ASSERT_NE(nullptr, root);
    Node* kid = root->getChildByName("kid");
    ASSERT_NE(nullptr, kid);
    EXPECT_EQ(Vec2(12, 8), kid->getPosition());
    EXPECT_FALSE(kid->isVisible());
    EXPECT_EQ(9, kid->getTag());
    EXPECT_EQ(3.0f, kid->getScaleX());
    EXPECT_NE(nullptr, kid->getChildByName("grandkid"));
    EXPECT_NE(nullptr, kid->getComponent("CCSprite"));
    EXPECT_EQ(kid, reader->getNodeByTag(9));
    EXPECT_NE(nullptr, TriggerMng::getInstance()->findTriggerObj(6));

    // Position and name must end up on the sprite itself, because no separate node for the object
    // exists in this mode.
    Node* rendered = reader->createNodeWithSceneFile(path, Attach::RENDER_NODE);
    ASSERT_NE(nullptr, rendered);
    auto* kidSprite = dynamic_cast<veved2d::Sprite*>(rendered->getChildByName("kid"));
    ASSERT_NE(nullptr, kidSprite);
    EXPECT_EQ(Vec2(12, 8), kidSprite->getPosition());

    // The reader keeps the last scene for its tag lookups.
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(kidSprite, reader->getNodeByTag(9));
    SceneReader::destroyInstance();
}

TEST_F(OlderFilesTest, UnsupportedHostileAndTruncatedScenes)
{
    SceneReader* reader = SceneReader::getInstance();
    const std::string log = testsupport::logOf([&] { EXPECT_EQ(nullptr, reader->createNodeWithSceneFile("a.xml")); });
    EXPECT_NE(std::string::npos, log.find("read file [a.xml] error!")) << log;
    EXPECT_EQ(nullptr, reader->createNodeWithSceneFile(dir / "missing.json"));
    EXPECT_EQ(nullptr, reader->createNodeWithSceneFile(dir / "missing.csb"));
    // A node without an objecttag has the tag -1, so a scene still held would probably answer this
    // query; null shows that none is left.
    EXPECT_EQ(nullptr, reader->getNodeByTag(-1)) << "a failed load clears the current node";

    std::string deep = R"({"classname":"CCNode","gameobjects":[)";
    std::string close;
    // Each round adds an object and an array, so with the outer pair the nesting reaches 402
    // levels.
    for (int i = 0; i < 200; ++i) {
        deep += R"({"classname":"CCNode","gameobjects":[)";
        close += "]}";
    }
    EXPECT_EQ(nullptr, reader->createNodeWithSceneFile(file("deep.json", deep + close + "]}")));
    EXPECT_EQ(nullptr, reader->createNodeWithSceneFile(file("list.json", "[1,2]")));

    const std::string full = binarytree::writeJson(
        binaryScene("", binaryObject("", "", binaryComponent("CCSprite", "x.png")), ""));
    // The scene is cut at the very start, inside its early bytes, in the middle and one byte
    // before its end; each time the load must fail as a whole instead of giving a partial tree.
    for (size_t cut : {size_t(0), size_t(40), size_t(88), full.size() / 2, full.size() - 1})
        EXPECT_EQ(nullptr, reader->createNodeWithSceneFile(file("cut.csb", full.substr(0, cut)))) << cut;
    // Short records: positions past the children are missing members.
    const std::string shortOnes = binary("short.csb", R"({"a":"1","gameobjects":[{"p0":"","classname":"CCNode"}]})");
    EXPECT_NE(nullptr, reader->createNodeWithSceneFile(shortOnes));
    // This component ends after its class, so the name at 2 and the file data at 4 are absent, and
    // the scene must load all the same.
    const std::string shortComponent =
        binary("shortcom.csb", binaryScene("", "", R"({"p0":"","classname":"CCSprite"})"));
    EXPECT_NE(nullptr, reader->createNodeWithSceneFile(shortComponent));
}

// Counts the node itself along with its descendants, so a leaf gives 1. The recursion goes as deep
// as the tree.
int countNodes(Node* node)
{
    int n = 1;
    for (Node* child : node->getChildren())
        n += countNodes(child);
    return n;
}

int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    // The search moves on by one character, so overlapping matches count: "aa" occurs twice in
    // "aaa". An empty part would match at each position and once more at the end.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(OlderFilesTest, ComponentFilesStayWithinTheBudgetOfTheSceneBytes)
{
    // A GUI file of 300 panels named by 120 game objects: each use builds
    // its widgets again, more than a budget of 1 unit per byte holds.
    std::string panels;
    for (int i = 0; i < 300; ++i)
        panels += std::string(i ? "," : "") + R"({"classname":"Panel"})";
    // One use of this file makes 301 widgets, the root panel and its 300 children; the sums below
    // rest on that number.
    const std::string gui = file("big.json", R"({"version":"0.2.4.0","widgetTree":{"classname":"Panel","children":[)" +
                                                 panels + "]}}");
    const std::string record = R"({"classname":"GUIComponent","fileData":{"path":")" + gui + R"(","resourceType":0}})";
    // Builds a scene of the given number of objects, each with one component naming the same GUI
    // file, so the work grows with the count while few bytes are added.
    auto jsonScene = [&](int objects) {
        std::string children;
        for (int i = 0; i < objects; ++i)
            children += std::string(i ? "," : "") + R"({"classname":"CCNode","components":[)" + record + "]}";
        return R"({"classname":"CCNode","gameobjects":[)" + children + "]}";
    };
    const size_t guiBytes = veved2d::FileUtils::getInstance()->getDataFromFile(gui).getSize();
    SceneReader* reader = SceneReader::getInstance();
    // The rate stays on the reader for later loads, so the binary scene below runs under it too,
    // until the default is set again.
    reader->setBudgetUnitsPerByte(1);
    const std::string path = file("many.json", jsonScene(120));
    Node* root = nullptr;
    const std::string log = testsupport::logOf([&] { root = reader->createNodeWithSceneFile(path); });
    ASSERT_NE(nullptr, root);
    // The reference is read again after later loads, so it relies on the reader renewing this same
    // budget object for each scene.
    const veved2d::ReadBudget& budget = reader->budget();
    EXPECT_TRUE(budget.refused());
    // Many objects are refused their widgets, but the message must appear once for the scene and
    // not once for each of them.
    EXPECT_EQ(1, occurrences(log, "ask for more work than their size allows")) << log.substr(0, 300);
    const size_t sceneBytes = veved2d::FileUtils::getInstance()->getDataFromFile(path).getSize();
    // At a rate of 1 the bytes count as they are. The GUI file adds its size once although 120
    // objects name it, otherwise repeating a name would raise the limit along with the work.
    EXPECT_EQ(veved2d::ReadBudget::kBaseUnits + sceneBytes + guiBytes, budget.allowed());
    // Every object stays; a widget tree hangs under those read.
    ASSERT_EQ(120u, root->getChildrenCount());
    int read = 0;
    // An object has one child if its widget tree was built and none if it was refused, so the sum
    // is the number of uses that were read.
    for (Node* object : root->getChildren())
        read += static_cast<int>(object->getChildrenCount());
    EXPECT_GT(read, 10) << "the file is read up to the budget";
    EXPECT_LT(read, 120);
    // The extra 301 is the size of one whole widget tree, which leaves room for a single tree
    // beyond the allowed units.
    EXPECT_LE(static_cast<size_t>(countNodes(root)), budget.allowed() + 301);

    // Binary scenes count the same: each use its file and its widgets.
    std::string children;
    for (int i = 0; i < 20; ++i)
        children += std::string(i ? "," : "") + binaryObject("", "", binaryComponent("GUIComponent", gui));
    root = reader->createNodeWithSceneFile(binary("many.csb", binaryScene("", children, "")));
    ASSERT_NE(nullptr, root);
    EXPECT_FALSE(budget.refused());
    // The root, plus 20 objects with 301 widgets each: 1 + 20 * 302 = 6041. No tree may be missing
    // or cut short.
    EXPECT_EQ(1 + 20 * (1 + 301), countNodes(root));
    // A use costs at least one unit, one for every full 256 bytes of the file and one for each
    // widget. The file has 6669 bytes, so that is 1 + 26 + 301 = 328, or 6560 for the 20 uses.
    EXPECT_GE(budget.used(), 20 * (1 + guiBytes / 256 + 301));

    // The default budget: forty uses are read whole, using little of it.
    reader->setBudgetUnitsPerByte(veved2d::ReadBudget::kUnitsPerByte);
    // This puts the default rate back for later tests as well as for the checks that follow.
    root = reader->createNodeWithSceneFile(file("forty.json", jsonScene(40)));
    ASSERT_NE(nullptr, root);
    EXPECT_FALSE(budget.refused());
    EXPECT_EQ(1 + 40 * (1 + 301), countNodes(root));
    // The multiplication avoids the rounding of a division: the use must stay below a quarter of
    // what is allowed.
    EXPECT_LT(budget.used() * 4, budget.allowed());
}

TEST_F(OlderFilesTest, TheTargetMayReadAgainOrEndTheReader)
{
    const std::string attrs = file("attrs.json", R"({"hp":3})");
    const std::string attr = R"({"classname":"CCComAttribute","name":"stats","fileData":{"path":")" + attrs +
                             R"(","resourceType":0}})";
    const std::string json = file("two.json", R"({"classname":"CCNode","name":"top","gameobjects":[
        {"classname":"CCNode","components":[)" + attr + R"(]},{"classname":"CCNode","components":[)" + attr + "]}]}");
    // The binary scene has a component on the root in addition to one on each object, so its
    // target is called three times where the JSON scene gives two calls.
    const std::string bin = binary("two.csb", binaryScene(R"("name":"top",)",
                                                         binaryObject("", "", binaryComponent("CCScene", "")) + "," +
                                                             binaryObject("", "", binaryComponent("CCScene", "")),
                                                         binaryComponent("CCScene", "")));
    for (const std::string& path : {json, bin}) {
        // A read from the target (of a missing file) leaves the outer one whole.
        SceneReader* reader = SceneReader::getInstance();
        int calls = 0;
        reader->setTarget([&](veved2d::Ref*, void*) {
            // The nested load runs during the first call, while the outer tree is unfinished, and
            // later calls do nothing. It fails, and a failed load clears the current scene when it
            // stands alone.
            if (++calls == 1) {
                EXPECT_EQ(nullptr, SceneReader::getInstance()->createNodeWithSceneFile(dir / "missing.csb"));
            }
        });
        Node* root = reader->createNodeWithSceneFile(path);
        ASSERT_NE(nullptr, root) << path;
        EXPECT_EQ("top", root->getName()) << path;
        EXPECT_EQ(2u, root->getChildrenCount()) << path;
        // The finished outer scene has to be the current one again, not the empty result of the
        // nested load. In the JSON scene the objects share the root's tag -1, so the root must
        // also be looked at first.
        EXPECT_EQ(root, reader->getNodeByTag(root->getTag())) << path;

        // Ended from its target, the reader finishes the read and goes.
        calls = 0;
        reader->setTarget([&](veved2d::Ref*, void*) {
            ++calls;
            // The call is repeated for each record, so ending a reader that is already on its way
            // out must do no harm. The read in progress still uses the reader and its target, so
            // both have to last until it returns.
            SceneReader::destroyInstance();
        });
        root = reader->createNodeWithSceneFile(path);
        ASSERT_NE(nullptr, root) << path;
        // The tree is used after its reader has gone, so it must not depend on the reader for its
        // life.
        EXPECT_EQ(2u, root->getChildrenCount()) << path;
        EXPECT_GE(calls, 2) << path << ": the target is called for every record still";
        // The check peeks because getInstance would create a new reader and hide the result. The
        // next round starts with such a new one.
        EXPECT_EQ(nullptr, SceneReader::peekInstance()) << path;
    }
}

TEST_F(OlderFilesTest, SceneWithSpriteComponentsShowsItsPixels)
{
    const std::string red = png("red.png", 20, 20, 255, 0, 0);
    const std::string blue = png("blue.png", 20, 20, 0, 0, 255);
    // The squares are 20 wide and centred on their objects, so red covers 30 to 50 and blue 90 to
    // 110 across. The point at 70 lies in the gap and would turn red if the sprite were stretched
    // or misplaced.
    const std::string path = file("show.json", R"({"classname":"CCNode","gameobjects":[
        {"classname":"CCNode","x":40,"y":40,"components":[)" + sprite(red) + R"(]},
        {"classname":"CCNode","x":100,"y":40,"components":[)" + sprite(blue) + R"(]}]})");
    Node* root = SceneReader::getInstance()->createNodeWithSceneFile(path);
    ASSERT_NE(nullptr, root);
    veved2d::Scene* scene = veved2d::Scene::create();
    scene->addChild(root);
    // The pixels can be read only after a frame has drawn the running scene, so the order of these
    // two calls matters.
    director->runWithScene(scene);
    frame();
    EXPECT_TRUE(near(pixel(40, 40), 255, 0, 0));
    EXPECT_TRUE(near(pixel(100, 40), 0, 0, 255));
    EXPECT_FALSE(near(pixel(70, 40), 255, 0, 0));
}

} // namespace
} // namespace oldertest
