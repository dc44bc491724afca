/*
 * Checks the four component kinds of older scene files: attributes, audio, controller and render.
 * Most tests wrap a JSON text in a Record, either parsed directly or turned into a binary tree
 * first, and pass it to a component's serialize. They then look at the component's name, values or
 * node, and at whether the call reported success. The binary form is read by the position of its
 * members, so the helper that builds it must keep their order exactly. Sound, search paths and the
 * director are shared by the whole process, which is why some tests put them back.
 */
#include "OlderFilesFixture.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/components/ComAttribute.h"
#include "engine/editor-support/studio/components/ComAudio.h"
#include "engine/editor-support/studio/components/ComController.h"
#include "engine/editor-support/studio/components/ComRender.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/older/SerData.h"
#include "engine/base/ObjectFactory.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"
#include "engine/ui/layout/Layout.h"

#include "engine/audio/AudioFixtures.h"
#include "support/ArmatureBinaryWriter.h"
#include "support/ExportJsonWriter.h"
#include "support/LogCapture.h"

#include <memory>

namespace oldertest {
namespace {

using namespace vevedstudio;
using veved2d::Vec2;

// One component record, JSON or binary (the element's children).
struct Record {
    // For JSON, data points at doc; for binary, at the tree loaded from bytes. These pointers lead
    // into the Record itself, so it must stay in place and outlive the serialize call. If the
    // binary tree does not load, data stays as it was constructed, with no node.
    explicit Record(const std::string& json, bool asBinary = false)
    {
        if (!asBinary) {
            doc.Parse(json.c_str());
            data.json = &doc;
            return;
        }
        bytes = binarytree::writeJson(json);
        if (!tree.loadBuffer(bytes.data(), bytes.size()) || !tree.rootNode())
            return;
        // A component is described by the children of its element, so data gets the child array
        // and its length, not the root node.
        data.node = tree.rootNode()->getChildArray(&tree);
        data.loader = &tree;
        data.childCount = tree.rootNode()->getChildCount();
    }
    // Lets a test write serialize(&record) and pass the inner SerData. The address of the Record
    // itself is not to be had with & because of this.
    SerData* operator&() { return &data; }
    rapidjson::Document doc;
    std::string bytes;
    BinaryFileLoader tree;
    SerData data;
};

// The binary member order of a component element: child 1 the class, 2 the
// name, 3 (attribute) or 4 (audio, render) the file data, 5 the loop flag,
// 6 the armature action.
std::string binaryRecord(const std::string& cls, const std::string& fileData, int fileAt, const std::string& extra = "")
{
    // "p0" fills child 0 so that the class lands at 1 and the name at 2. With fileAt 3 the file
    // data follows at once; with 4, "p3" is put in between. For example, fileAt 4 with a loop and
    // an action in extra gives children 0 to 6, the last two being loop and action.
    std::string json = R"({"p0":"","classname":")" + cls + R"(","name":"named")";
    if (fileAt == 4)
        json += R"(,"p3":"")";
    // extra is joined on as it is, so it must begin with a comma.
    json += R"(,"fileData":)" + fileData + extra + "}";
    return json;
}

TEST_F(OlderFilesTest, ComponentsAreRegisteredWithTheirComponentNames)
{
    // The factory knows a class by its short name, while a new component is named with the "CC"
    // prefix, the form in which the records give their class.
    const std::pair<const char*, const char*> names[] = {{"ComAttribute", "CCComAttribute"},
                                                         {"ComAudio", "CCComAudio"},
                                                         {"ComController", "CCComController"},
                                                         {"ComRender", "CCComRender"}};
    for (const auto& n : names) {
        auto* com = dynamic_cast<veved2d::Component*>(veved2d::ObjectFactory::getInstance()->createObject(n.first));
        ASSERT_NE(nullptr, com) << n.first;
        EXPECT_EQ(n.second, com->getName()) << n.first;
    }
}

TEST_F(OlderFilesTest, AttributeRunTimeValuesComeFirst)
{
    // Besides well-formed values the file holds a string under "bad" and numbers at the edges of
    // int: "low" is -3e9, below the smallest 32-bit int of -2147483648, and "cut" has a fraction.
    const std::string attrs = file("attrs.json", R"({"score":9,"speed":1.5,"alive":true,"title":"hero","bad":"x",)"
                                                 R"("far":1e30,"low":-3e9,"huge":1.7e308,"cut":-2.9})");
    auto* com = ComAttribute::create();
    Record json(R"({"classname":"CCComAttribute","name":"stats","fileData":{"path":")" + attrs +
                R"(","resourceType":0}})");
    ASSERT_TRUE(com->serialize(&json));
    EXPECT_EQ("stats", com->getName());
    EXPECT_EQ(9, com->getInt("score"));
    EXPECT_FLOAT_EQ(1.5f, com->getFloat("speed"));
    EXPECT_TRUE(com->getBool("alive"));
    EXPECT_EQ("hero", com->getString("title"));
    EXPECT_EQ(4, com->getInt("bad", 4)) << "a member of another type gives the default";
    EXPECT_EQ("d", com->getString("score", "d"));
    EXPECT_EQ(3, com->getInt("absent", 3));
    // numbers no int holds give the default, never an undefined cast
    for (const char* key : {"far", "low", "huge"})
        EXPECT_EQ(7, com->getInt(key, 7)) << key;
    // A number within range loses its fraction towards zero: -2.9 becomes -2, not -3.
    EXPECT_EQ(-2, com->getInt("cut", 7));
    // The values set now hide those of the file: "score" read as 9 before and reads as 5 from here
    // on.
    com->setInt("score", 5);
    com->setString("title", "villain");
    EXPECT_EQ(5, com->getInt("score"));
    EXPECT_EQ("villain", com->getString("title"));

    // Binary: class 1, name 2, file data 3; a wrong resource type fails
    // before the name is set.
    auto* bin = ComAttribute::create();
    // In the binary form the resource type is the text "0", where the JSON form has the number 0.
    Record good(binaryRecord("CCComAttribute", R"({"path":")" + attrs + R"(","plistFile":"","resourceType":"0"})", 3),
                true);
    ASSERT_TRUE(bin->serialize(&good));
    EXPECT_EQ("named", bin->getName());
    EXPECT_EQ(9, bin->getInt("score"));
    auto* wrong = ComAttribute::create();
    Record typed(R"({"classname":"CCComAttribute","name":"x","fileData":{"path":"a.json","resourceType":1}})");
    EXPECT_FALSE(wrong->serialize(&typed));
    // The record's name "x" was not taken over, so the component still has the name it was created
    // with.
    EXPECT_EQ("CCComAttribute", wrong->getName());
    // A null record and a SerData without JSON or node are both refused with false, without being
    // read further.
    EXPECT_FALSE(wrong->serialize(nullptr));
    SerData empty;
    EXPECT_FALSE(wrong->serialize(&empty));
}

TEST_F(OlderFilesTest, AudioRecordsPlayPreloadAndStopOnExit)
{
    // A real sound file is written, so that the engine has something it can play and the checks on
    // playing music mean something.
    audiotest::Tone tone;
    const std::string wav = dir / "music.wav";
    ASSERT_TRUE(audiotest::writeWav(wav, tone));
    auto* engine = VevedAudio::SimpleAudioEngine::getInstance();

    auto* music = keep(ComAudio::create());
    // This record leaves out "name" on purpose, and its class is the one that starts playing as
    // soon as it is read.
    Record background(R"({"classname":"CCBackgroundAudio","fileData":{"path":")" + wav +
                      R"(","resourceType":0},"loop":1})");
    ASSERT_TRUE(music->serialize(&background));
    EXPECT_EQ("CCBackgroundAudio", music->getName()) << "no name: the class name";
    EXPECT_TRUE(music->isLoop());
    EXPECT_EQ(wav, music->getFile());
    EXPECT_TRUE(engine->isBackgroundMusicPlaying()) << "background music starts when read";

    // Empty path: the JSON form fails, the binary form succeeds.
    auto* silent = ComAudio::create();
    Record emptyJson(R"({"classname":"CCComAudio","fileData":{"path":"","resourceType":0}})");
    EXPECT_FALSE(silent->serialize(&emptyJson));
    // Same empty path as the JSON record above, but with the loop flag set; here it counts as
    // success and leaves the file name empty.
    Record emptyBinary(binaryRecord("CCComAudio", R"({"path":"","plistFile":"","resourceType":"0"})", 4,
                                    R"(,"loop":"1")"),
                       true);
    EXPECT_TRUE(silent->serialize(&emptyBinary));
    EXPECT_EQ("", silent->getFile()) << "nothing preloaded";

    auto* effect = keep(ComAudio::create());
    Record effectRecord(binaryRecord("CCComAudio", R"({"path":")" + wav + R"(","plistFile":"","resourceType":"0"})",
                                     4, R"(,"loop":"1")"),
                        true);
    ASSERT_TRUE(effect->serialize(&effectRecord));
    EXPECT_EQ(wav, effect->getFile());
    EXPECT_FALSE(effect->isLoop()) << "an effect only preloads";
    // The loop flag "1" in the record had no effect on the component, so looping is switched on by
    // hand before the effect starts.
    effect->setLoop(true);
    effect->start();
    frame();

    // Another component's exit stops the music and every effect.
    auto* owner = keep(veved2d::Node::create());
    owner->addComponent(effect);
    // Removing the component runs its exit. The music was started by a different component that
    // was never added to this owner, so the stop reaches the whole engine and not just the
    // component's own sound.
    owner->removeComponent(effect);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    // The engine is shared by the process; it is shut down here so that no sound carries over into
    // another test.
    VevedAudio::SimpleAudioEngine::end();
}

TEST_F(OlderFilesTest, ControllerSchedulesItsOwnersUpdate)
{
    // Counts the calls of update, which the base node gets only while it is scheduled for updates.
    struct Counting : veved2d::Node {
        void update(float) override { ++updates; }
        int updates = 0;
    };
    // Built with new, so init and autorelease are called by hand; addChild then keeps the node
    // alive as part of the scene.
    auto* owner = new Counting();
    owner->init();
    owner->autorelease();
    veved2d::Scene* scene = veved2d::Scene::create();
    scene->addChild(owner);
    director->runWithScene(scene);
    frame();
    // A frame has passed and the node was not updated: being in a running scene is not enough.
    // This makes the controller the cause of the calls counted below.
    EXPECT_EQ(0, owner->updates);
    auto* controller = ComController::create();
    controller->setTouchEnabled(true);
    owner->addComponent(controller);
    frame();
    frame();
    // Asks for at least one call in two frames, so the test does not depend on whether scheduling
    // takes effect in the very next frame.
    EXPECT_GE(owner->updates, 1);
}

TEST_F(OlderFilesTest, RenderKinds)
{
    const std::string hero = png("hero.png", 8, 8, 255, 0, 0);
    // Written by the same helper with the same arguments as hero.png. The two differ in name
    // alone, so the refusal of the .jpg below is not due to a missing file.
    png("hero.jpg", 8, 8, 255, 0, 0);
    // One accepted record and, after it, variations that must fail: another file ending, no path,
    // null file data, an unknown class, an unsupported resource type and a map class given an
    // image.
    const struct {
        std::string record;
        bool ok;
    } cases[] = {
        {R"({"classname":"CCSprite","fileData":{"path":"hero.png","resourceType":0}})", true},
        {R"({"classname":"CCSprite","fileData":{"path":"hero.jpg","resourceType":0}})", false},
        {R"({"classname":"CCSprite","fileData":{"resourceType":0}})", false},
        {R"({"classname":"CCSprite","fileData":null})", false},
        {R"({"classname":"CCUnknown","fileData":{"path":"hero.png","resourceType":0}})", false},
        {R"({"classname":"CCSprite","fileData":{"path":"hero.png","resourceType":2}})", false},
        {R"({"classname":"CCTMXTiledMap","fileData":{"path":"hero.png","resourceType":0}})", false},
    };
    // The records name their files without a directory, so dir is added as a search path. The old
    // list is saved first, because FileUtils is shared by the process, and is set again at the end
    // of the test.
    const std::vector<std::string> searchPaths = veved2d::FileUtils::getInstance()->getSearchPaths();
    veved2d::FileUtils::getInstance()->addSearchPath(dir.path(), true);
    for (const auto& c : cases) {
        auto* com = ComRender::create();
        Record record(c.record);
        EXPECT_EQ(c.ok, com->serialize(&record)) << c.record;
        // A failed read must leave no node behind, so one flag covers both the result and the
        // node.
        EXPECT_EQ(c.ok, com->getNode() != nullptr) << c.record;
    }

    // Particles sit at (0, 0) whatever the file says.
    file("fire.plist", R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
        <key>maxParticles</key><integer>5</integer><key>sourcePositionx</key><real>50</real>
        <key>sourcePositiony</key><real>70</real><key>duration</key><real>-1</real></dict></plist>)");
    auto* particles = ComRender::create();
    Record fire(R"({"classname":"CCParticleSystemQuad","fileData":{"path":"fire.plist","resourceType":0}})");
    // The file asks for the source position (50, 70), yet the node is expected at the origin.
    ASSERT_TRUE(particles->serialize(&fire));
    EXPECT_EQ(Vec2(0, 0), particles->getNode()->getPosition());

    // A sheet's frame: the texture beside the plist.
    sheet("ui/sheet", "leaf.png", 0, 0, 255);
    // Resource type "1" means that "path" names a frame and "plistFile" the sheet that holds it.
    // The sheet is given by its relative path and found through the search path added above.
    auto* framed = ComRender::create();
    Record leaf(binaryRecord("CCSprite", R"({"path":"leaf.png","plistFile":"ui/sheet.plist","resourceType":"1"})", 4),
                true);
    ASSERT_TRUE(framed->serialize(&leaf));
    auto* sprite = dynamic_cast<veved2d::Sprite*>(framed->getNode());
    ASSERT_NE(nullptr, sprite);
    ASSERT_NE(nullptr, sprite->getTexture());
    // The width shows that the sheet's image was really loaded, not just that a sprite was made.
    EXPECT_EQ(8, sprite->getTexture()->getPixelsWide());
    veved2d::FileUtils::getInstance()->setSearchPaths(searchPaths);
}

TEST_F(OlderFilesTest, RenderArmaturesAndGuiComponents)
{
    exportjson::Shape shape;
    shape.name = "walker";
    const std::string jsonPath = file("walker.ExportJson", exportjson::write(shape));
    // The second armature gets another name, so that "runner" cannot be answered with the data
    // already loaded for "walker".
    shape.name = "runner";
    const std::string csbPath = dir.write("runner.csb", armaturebinary::fromJson(exportjson::write(shape)));

    auto* fromJson = ComRender::create();
    // JSON gives the action to play as "selectedactionname"; the binary record below gives it as
    // child 6. In both cases the armature is already on that movement when serialize returns.
    Record jsonRecord(R"({"classname":"CCArmature","selectedactionname":"move1","fileData":{"path":")" + jsonPath +
                      R"(","resourceType":0}})");
    ASSERT_TRUE(fromJson->serialize(&jsonRecord));
    auto* walker = dynamic_cast<Armature*>(fromJson->getNode());
    ASSERT_NE(nullptr, walker);
    EXPECT_EQ("walker", walker->getName());
    EXPECT_EQ("move1", walker->getAnimation()->getCurrentMovementID());

    auto* fromBinary = ComRender::create();
    Record binaryArmature(binaryRecord("CCArmature", R"({"path":")" + csbPath + R"(","plistFile":"","resourceType":"0"})",
                                       4, R"(,"loop":"0","action":"move0")"),
                          true);
    ASSERT_TRUE(fromBinary->serialize(&binaryArmature));
    auto* runner = dynamic_cast<Armature*>(fromBinary->getNode());
    ASSERT_NE(nullptr, runner);
    EXPECT_EQ("runner", runner->getName());
    EXPECT_EQ("move0", runner->getAnimation()->getCurrentMovementID());

    const std::string broken = file("broken.json", "{");
    auto* bad = ComRender::create();
    Record badRecord(R"({"classname":"CCArmature","fileData":{"path":")" + broken + R"(","resourceType":0}})");
    // The expectation sits inside the lambda because the message is logged during the call. The
    // text must name the file that failed, so the check includes its path.
    const std::string log = testsupport::logOf([&] { EXPECT_FALSE(bad->serialize(&badRecord)); });
    EXPECT_NE(std::string::npos, log.find("read json file[" + broken + "] error!")) << log;

    const std::string gui = file("ui/panel.json", R"({"version":"1.2.0.0","designWidth":30,"designHeight":20,
        "widgetTree":{"classname":"Panel","options":{"name":"gui"}}})");
    auto* widget = ComRender::create();
    Record guiRecord(R"({"classname":"GUIComponent","fileData":{"path":")" + gui + R"(","resourceType":0}})");
    ASSERT_TRUE(widget->serialize(&guiRecord));
    // The component's node is the root widget of the GUI file, recognised by the name in its
    // options.
    EXPECT_EQ("gui", widget->getNode()->getName());

    // Attached on arrival, unless the node has a parent already.
    auto* owner = keep(veved2d::Node::create());
    owner->addComponent(widget);
    // The node read from the file had no parent, so adding the component made it a child of the
    // owner.
    EXPECT_EQ(owner, widget->getNode()->getParent());
    auto* other = keep(veved2d::Node::create());
    auto* placed = keep(veved2d::Node::create());
    other->addChild(placed);
    // Here the node already belongs to another parent. Adding a node that has a parent would break
    // the tree, so the component leaves it where it is.
    auto* held = ComRender::create(placed, "held");
    owner->addComponent(held);
    EXPECT_EQ(other, placed->getParent());
    // Null is a valid argument and leaves the component without a node.
    held->setNode(nullptr);
    EXPECT_EQ(nullptr, held->getNode());
}

} // namespace
} // namespace oldertest
