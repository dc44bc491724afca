/*
 * Checks how scenes and timelines written as JSON text become node trees and actions. A test
 * writes its documents into a temporary directory and loads them by path through CSLoader, or
 * hands text and parsed values straight to ActionTimelineCache, then inspects the objects that
 * come back. Two of the tests first convert an XML scene to the binary form, to see how it mixes
 * with JSON trees. CSLoader is a shared singleton whose recorded path and settings outlast a
 * single load, so the fixture destroys it after each test.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/editor-support/studio/components/ComAudio.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"
#include "engine/editor-support/studio/timeline/ActionTimelineData.h"
#include "engine/editor-support/studio/timeline/Frame.h"
#include "engine/scene2d/nodes/Node.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

using veved2d::CSLoader;
using veved2d::Node;
using vevedstudio::timeline::ActionTimeline;
using vevedstudio::timeline::ActionTimelineCache;

namespace {

class JsonSceneTest : public ::testing::Test {
protected:
    // Runs before the member dir is destroyed, so autoreleased nodes go while their files still
    // exist. Destroying the loader also undoes settings such as setRecordJsonPath(false), which
    // would otherwise reach the next test.
    void TearDown() override
    {
        CSLoader::destroyInstance();
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    // Writes the text under the name inside dir and loads it by the full path that dir.write
    // returns. The node is not retained here, so a test has to use it before TearDown clears the
    // pool.
    Node* load(const std::string& name, const std::string& text) { return CSLoader::createNode(dir.write(name, text)); }

    testsupport::TempDir dir;
};

// Tells two cases apart: -1 means that the node has no ActionTimelineData as its user object,
// while 0 means that the data is there but holds the tag 0. The dynamic_cast also takes a null
// user object and gives null for it.
int actionTagOf(Node* node)
{
    auto* data = dynamic_cast<vevedstudio::timeline::ActionTimelineData*>(node->getUserObject());
    return data ? data->getActionTag() : -1;
}

TEST_F(JsonSceneTest, CommonOptionsRules)
{
    // The root gives one member of several pairs (x without y, scaleX without scaleY, anchorPointX
    // without anchorPointY), so the checks below show what the absent partner becomes: 0 for the
    // position, 1 for the scale and 0.5 for the anchor.
    Node* root = load("a.json", R"({"nodeTree":{"classname":"Node","options":{"visible":true,"tag":3,"actionTag":9,
        "x":5,"scaleX":2,"anchorPointX":0,"ZOrder":4,"opacity":256,"colorR":511,"colorG":1},
        "children":[{"classname":"Node","options":{"opacity":511}},
                    {"classname":"Unknown","children":[{"classname":"Node"}]},
                    {"classname":"Node"}]}})");
    ASSERT_NE(nullptr, root);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(3, root->getTag());
    EXPECT_EQ(9, actionTagOf(root));
    EXPECT_EQ(veved2d::Vec2(5, 0), root->getPosition());
    EXPECT_FLOAT_EQ(2, root->getScaleX());
    EXPECT_FLOAT_EQ(1, root->getScaleY());
    EXPECT_EQ(veved2d::Vec2(0, 0.5f), root->getAnchorPoint());
    EXPECT_EQ(4, root->getLocalZOrder());
    // Opacity and colours by their low bytes.
    EXPECT_EQ(0, root->getOpacity());
    // 511 is 0x1FF, whose low byte is 255; green 1 stays 1; blue is absent and reads as 255. By
    // the same rule the opacity 256 (0x100) became 0 above.
    EXPECT_EQ(veved2d::Color3B(255, 1, 255), root->getColor());
    // The unknown class and its subtree are dropped.
    ASSERT_EQ(2u, root->getChildrenCount());
    // The first child has options that hold nothing but an opacity, so the checks on it show the
    // defaults for the members left out.
    Node* first = root->getChildren().at(0);
    EXPECT_EQ(255, first->getOpacity());
    // No "visible": hidden.
    EXPECT_FALSE(first->isVisible());
    // The options name no action tag, yet the data object is attached with the tag 0; a node
    // without the data would give -1 here.
    EXPECT_EQ(0, actionTagOf(first));
}

TEST_F(JsonSceneTest, JsonPathAudioComponentAndTileMapWithoutOptions)
{
    // The file lies two directories down, so that the recorded path differs from dir itself. The
    // second component has a type the test expects nothing of; it must merely not keep the scene
    // from loading.
    dir.write("ui/sub/s.json", R"({"nodeTree":{"classname":"Node","options":{"visible":true,
        "components":[{"componentType":"ComAudio","componentName":"music","comAudioFilePath":"a.ogg",
                       "comAudioloop":true},
                      {"componentType":"Other"}]}}})");
    Node* root = CSLoader::createNode(dir / "ui/sub/s.json");
    ASSERT_NE(nullptr, root);
    // The recorded path is the directory of the loaded file with its trailing slash, and GUIReader
    // receives the same one, so files named relative to the scene can be found by either reader.
    EXPECT_EQ(dir / "ui/sub/", CSLoader::getInstance()->getJsonPath());
    EXPECT_EQ(dir / "ui/sub/", vevedstudio::GUIReader::getInstance()->getFilePath());
    auto* audio = dynamic_cast<vevedstudio::ComAudio*>(root->getComponent("music"));
    ASSERT_NE(nullptr, audio);
    // Without "componentEnabled": disabled.
    EXPECT_FALSE(audio->isEnabled());
    // The path stays as written in the document; the recorded directory is not put in front of it.
    EXPECT_EQ("a.ogg", audio->getFile());
    EXPECT_TRUE(audio->isLoop());

    // The load above left a path behind. With recording off, the path reads as empty after the
    // same file is loaded once more.
    CSLoader::getInstance()->setRecordJsonPath(false);
    ASSERT_NE(nullptr, CSLoader::createNode(dir / "ui/sub/s.json"));
    EXPECT_EQ("", CSLoader::getInstance()->getJsonPath());

    // A tile map keeps its own properties: no common options.
    Node* map = load("m.json", R"({"nodeTree":{"classname":"TMXTiledMap","options":{"x":4,"tag":9,
        "tmxString":"<map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"/>",
        "resourcePath":"."}}})");
    ASSERT_NE(nullptr, map);
    // The x of 4 was not applied. The next two checks follow from the same rule: a plain node
    // without "visible" would be hidden, and the common options would have attached the action tag
    // as user object.
    EXPECT_EQ(veved2d::Vec2(0, 0), map->getPosition());
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(nullptr, map->getUserObject());
    // A tile map without a file or inline text is no node.
    EXPECT_EQ(nullptr, load("t.json", R"({"nodeTree":{"classname":"TMXTiledMap","options":{"x":4}}})"));
}

TEST_F(JsonSceneTest, SubGraphsOfCsbJsonAndThemselves)
{
    // A minimal XML scene whose root carries the tag 77, a value that can be told from the tag set
    // by the common options below.
    const std::string csd =
        "<GameFile><PropertyGroup Name=\"n\" Type=\"Node\" Version=\"3.10.0.0\"/><Content "
        "ctype=\"GameProjectContent\"><Content><ObjectData Name=\"root\" Tag=\"77\" ctype=\"GameNodeObjectData\"/>"
        "</Content></Content></GameFile>";
    const std::string source = dir.write("n.csd", csd);
    // The converter returns an error text, so an empty string means success. Stopping here on
    // failure keeps a conversion error from showing up as a loader error.
    ASSERT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(source, dir / "n.csb"));
    // The operator / binds tighter than +, so each path is built before it is joined to the text.
    // It lands unescaped inside a JSON string, so the directory's path must hold no quote or
    // backslash.
    Node* root = load("g.json", R"({"nodeTree":{"classname":"Node","options":{"visible":true},"children":[
        {"classname":"SubGraph","options":{"fileName":")" + dir / "n.csb" + R"(","visible":true,"x":3}},
        {"classname":"SubGraph","options":{"fileName":")" + dir / "missing.csb" + R"("}},
        {"classname":"SubGraph","options":{}}]}})");
    ASSERT_NE(nullptr, root);
    // Three SubGraph children give two nodes, so a SubGraph that yields nothing is left out
    // without failing its parent. The binary one comes first, which lets the next line take it by
    // index 0.
    ASSERT_EQ(2u, root->getChildrenCount());
    Node* nested = root->getChildren().at(0);
    EXPECT_EQ(veved2d::Vec2(3, 0), nested->getPosition());
    // The common options set the tag (0 here) over the nested root's.
    EXPECT_EQ(0, nested->getTag());

    // A file nesting itself: the SubGraph gives null, the outer file loads.
    const std::string self = dir / "self.json";
    // The document has to contain its own path, so that path is worked out before load writes the
    // file. Of the two children the SubGraph gives no node and the plain Node remains, hence the
    // count of 1.
    Node* loop = load("self.json", R"({"nodeTree":{"classname":"Node","options":{"visible":true},"children":[
        {"classname":"SubGraph","options":{"fileName":")" + self + R"("}},{"classname":"Node"}]}})");
    ASSERT_NE(nullptr, loop);
    EXPECT_EQ(1u, loop->getChildrenCount());
    // Two files nesting each other likewise.
    dir.write("b.json", R"({"nodeTree":{"classname":"SubGraph","options":{"fileName":")" + dir / "a.json" +
                            R"("}}})");
    // Loading a.json opens b.json, whose root is a SubGraph of a.json again. That inner one gives
    // null, so b.json as a whole gives null and a.json ends up with no children. b.json must be
    // written before this load starts.
    Node* pair = load("a.json", R"({"nodeTree":{"classname":"Node","children":[
        {"classname":"SubGraph","options":{"fileName":")" + dir / "b.json" + R"("}}]}})");
    ASSERT_NE(nullptr, pair);
    EXPECT_EQ(0u, pair->getChildrenCount());
}

TEST_F(JsonSceneTest, TimelinesDoNotBindToJsonTrees)
{
    // The timeline moves the target with action tag 5 from x 0 at frame 0 to x 100 at frame 10.
    // The JSON child below carries the same tag 5 and starts at x 1, so a position still at 1
    // shows that no key was applied.
    const std::string csd =
        "<GameFile><PropertyGroup Name=\"t\" Type=\"Node\" Version=\"3.10.0.0\"/><Content "
        "ctype=\"GameProjectContent\"><Content><Animation Duration=\"10\" Speed=\"1.0\">"
        "<Timeline ActionTag=\"5\" Property=\"Position\"><PointFrame FrameIndex=\"0\" X=\"0\" Y=\"0\"/>"
        "<PointFrame FrameIndex=\"10\" X=\"100\" Y=\"0\"/></Timeline></Animation>"
        "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"/></Content></Content></GameFile>";
    const std::string source = dir.write("t.csd", csd);
    ASSERT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(source, dir / "t.csb"));
    ActionTimeline* action = CSLoader::createTimeline(dir / "t.csb");
    ASSERT_NE(nullptr, action);
    // Makes sure that the action really holds the timeline; without it the unmoved child at the
    // end would prove nothing.
    ASSERT_EQ(1, action->getTimelines().size());
    Node* root = load("j.json", R"({"nodeTree":{"classname":"Node","options":{"visible":true},
        "children":[{"classname":"Node","options":{"visible":true,"actionTag":5,"x":1}}]}})");
    ASSERT_NE(nullptr, root);
    root->runAction(action);
    // The action is stepped by hand, without the director's loop: twenty steps of 1/60 second
    // cover a third of a second.
    action->gotoFrameAndPlay(0);
    for (int i = 0; i < 20; ++i)
        action->step(1.0f / 60);
    // The tag is kept as user data only.
    EXPECT_EQ(veved2d::Vec2(1, 0), root->getChildren().at(0)->getPosition());
    // Takes the action off the root again before the fixture clears the pool.
    root->stopAllActions();
}

TEST_F(JsonSceneTest, HostileDocumentsGiveNull)
{
    EXPECT_EQ(nullptr, load("e.json", ""));
    EXPECT_EQ(nullptr, load("b.json", "{\"nodeTree\":"));
    // This text parses, but its types are wrong: a number as class name and an array as options.
    // Both must be checked before they are read as a string or an object.
    EXPECT_EQ(nullptr, load("n.json", R"({"nodeTree":{"classname":7,"options":[]}})"));
    // Each round opens an object and its children array, so 300 rounds nest 300 nodes and 600 JSON
    // levels below the root. The closers are the same "]}" every time, so their order needs no
    // care, and the final "]}}" closes the root's array, the root and the document.
    std::string deep = "{\"nodeTree\":{\"classname\":\"Node\",\"options\":{\"visible\":true},\"children\":[";
    std::string tail;
    for (int i = 0; i < 300; ++i) {
        deep += "{\"classname\":\"Node\",\"children\":[";
        tail += "]}";
    }
    // The tree is refused as a whole: the result is null, not a tree cut off at some depth.
    EXPECT_EQ(nullptr, load("d.json", deep + tail + "]}}"));
    // Nested far deeper than any walk: refused by the parser's limit.
    EXPECT_EQ(nullptr, load("dd.json", std::string(200000, '[') + std::string(200000, ']')));
}

// Adds nothing to the fixture; it gives the timeline tests a suite name of their own with the same
// directory and clean-up.
class JsonTimelineTest : public JsonSceneTest {};

TEST_F(JsonTimelineTest, SpeedCacheClonesAndDroppedTimelines)
{
    // In the calls with content, "x.json" and "y.json" serve as cache keys; no files of these
    // names are written in this test.
    auto* cache = ActionTimelineCache::getInstance();
    const std::string text = R"({"action":{"duration":12,"timelines":[
        {"frameType":"PositionFrame","actionTag":1,"frames":[{"frameIndex":0,"x":1}]},{"actionTag":2}]}})";
    ActionTimeline* first = cache->loadAnimationActionWithContent("x.json", text);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(12, first->getDuration());
    EXPECT_FLOAT_EQ(1, first->getTimeSpeed());
    // Neither of the two listed timelines ends up in the action, although the duration beside them
    // was read.
    EXPECT_TRUE(first->getTimelines().empty());
    // The name decides: the same pointer comes back and the new text is not looked at.
    EXPECT_EQ(first, cache->loadAnimationActionWithContent("x.json", "{}"));
    // Hands out a copy of the cached action, with the duration 12 from the first text, and a
    // further call makes another copy. Playing one copy therefore does not disturb the cached
    // action.
    ActionTimeline* clone = cache->createActionFromContent("x.json", "");
    ASSERT_NE(nullptr, clone);
    EXPECT_NE(first, clone);
    EXPECT_NE(clone, cache->createActionFromContent("x.json", ""));
    EXPECT_EQ(12, clone->getDuration());

    // A text that does not parse is cached too, as an empty action.
    ActionTimeline* broken = cache->loadAnimationActionWithContent("y.json", "{\"action\":");
    ASSERT_NE(nullptr, broken);
    EXPECT_EQ(0, broken->getDuration());
    EXPECT_FLOAT_EQ(1, broken->getTimeSpeed());
    // The empty action cached above is returned again, even though this text is valid; a failed
    // first parse settles the name.
    EXPECT_EQ(broken, cache->loadAnimationActionWithContent("y.json", R"({"action":{"duration":3}})"));

    // A JSON scene caches its timeline under the name as passed.
    const std::string scene = dir.write("s.json", R"({"action":{"duration":7,"speed":0.5},
        "nodeTree":{"classname":"Node","options":{"visible":true}}})");
    ASSERT_NE(nullptr, CSLoader::createNode(scene));
    // Uses the same full path as createNode; the duration 7 and the speed 0.5 show that the
    // "action" part beside "nodeTree" was read.
    ActionTimeline* sceneAction = CSLoader::createTimeline(scene);
    ASSERT_NE(nullptr, sceneAction);
    EXPECT_EQ(7, sceneAction->getDuration());
    EXPECT_FLOAT_EQ(0.5f, sceneAction->getTimeSpeed());
    EXPECT_NE(nullptr, ActionTimelineCache::createAction(dir.write("m.ExportJson", "{}")));
}

TEST_F(JsonTimelineTest, FrameReaders)
{
    auto* cache = ActionTimelineCache::getInstance();
    rapidjson::Document empty;
    // An empty object shows the defaults: an absent colour channel reads as 0 in a frame, whereas
    // in the options of a node it reads as 255.
    empty.Parse("{}");
    auto* color = dynamic_cast<vevedstudio::timeline::ColorFrame*>(cache->readJsonColorFrame(empty));
    ASSERT_NE(nullptr, color);
    EXPECT_EQ(veved2d::Color3B(0, 0, 0), color->getColor());

    rapidjson::Document doc;
    // One object serves all the readers below; each picks the members it knows and ignores the
    // rest.
    doc.Parse(R"({"value":"pic.png","x":2,"y":3,"rotation":45,"red":257,"innerActionType":1,"startFrame":4})");
    // Must be set before the texture frame is read, since that reader puts the path in front of
    // "value". The two are simply joined, so the path needs its trailing slash.
    CSLoader::getInstance()->setJsonPath("ui/");
    auto* texture = dynamic_cast<vevedstudio::timeline::TextureFrame*>(cache->readJsonTextureFrame(doc));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ("ui/pic.png", texture->getTextureName());
    auto* position = dynamic_cast<vevedstudio::timeline::PositionFrame*>(cache->readJsonPositionFrame(doc));
    ASSERT_NE(nullptr, position);
    EXPECT_EQ(veved2d::Vec2(2, 3), position->getPosition());
    auto* rotation = dynamic_cast<vevedstudio::timeline::RotationFrame*>(cache->readJsonRotationFrame(doc));
    ASSERT_NE(nullptr, rotation);
    EXPECT_FLOAT_EQ(45, rotation->getRotation());
    auto* red = dynamic_cast<vevedstudio::timeline::ColorFrame*>(cache->readJsonColorFrame(doc));
    // 257 is 0x101, so its low byte 1 remains.
    EXPECT_EQ(1, red->getColor().r);
    auto* event = dynamic_cast<vevedstudio::timeline::EventFrame*>(cache->readJsonEventFrame(doc));
    ASSERT_NE(nullptr, event);
    // The event frame reads the same "value" as the texture frame but takes it as it is, without
    // the path.
    EXPECT_EQ("pic.png", event->getEvent());
    auto* inner = dynamic_cast<vevedstudio::timeline::InnerActionFrame*>(cache->readJsonInnerActionFrame(doc));
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(1, inner->getInnerActionType());
    EXPECT_NE(nullptr, cache->readJsonVisibleFrame(doc));
    EXPECT_NE(nullptr, cache->readJsonScaleFrame(doc));
    EXPECT_NE(nullptr, cache->readJsonSkewFrame(doc));
    EXPECT_NE(nullptr, cache->readJsonRotationSkewFrame(doc));
    EXPECT_NE(nullptr, cache->readJsonAnchorPointFrame(doc));
    EXPECT_NE(nullptr, cache->readJsonZOrderFrame(doc));
}

} // namespace
