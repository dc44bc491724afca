/*
 * Runs single readers on small XML elements, without the loader. convert() turns an element into a
 * table, and the reader then either makes a node from it or sets the properties of a node that is
 * already there. Checks on the table show what the conversion decides, checks on the node what the
 * reading decides, and many cases are about missing or broken files. A Converted owns the buffer
 * its table points into, so it must live as long as the table is used. The converter's flag and
 * texture list and the search paths are shared by the process, so tests put them back.
 */
#include "engine/editor-support/studio/readers/gl/ReadersFixture.h"

#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/components/ComAudio.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/readers/nodes/ArmatureNodeReader.h"
#include "engine/editor-support/studio/readers/nodes/BoneNodeReader.h"
#include "engine/editor-support/studio/readers/nodes/GameMapReader.h"
#include "engine/editor-support/studio/readers/nodes/ParticleReader.h"
#include "engine/editor-support/studio/readers/nodes/ProjectNodeReader.h"
#include "engine/editor-support/studio/readers/nodes/SpriteReader.h"
#include "engine/editor-support/studio/timeline/BoneNode.h"
#include "engine/editor-support/studio/timeline/SkeletonNode.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/tilemap/TMXTiledMap.h"
#include "support/ExportJsonWriter.h"
#include "support/TmxFixtures.h"

#include <algorithm>

namespace readerstest {
namespace {

using namespace vevedstudio;
using namespace vevedstudio::csb;

// Each case is converted and then set on a sprite made by hand, not by the reader, so that the
// sprite can have a state of its own beforehand.
TEST_F(ReadersTest, SpriteTakesOpacityAndColourFromItsColourAndFlipsOnlyWhenSet)
{
    const std::string png = this->png("grey.png", 4, 4);
    struct Case {
        const char* what;
        std::string xml;
        int opacity;
        veved2d::Color3B color;
        bool flippedX;
    };
    const std::string file = "<FileData Type=\"Normal\" Path=\"" + png + "\"/>";
    // The alpha of the colour wins unless it is 255: with Alpha 100, an A of 50 gives opacity 50,
    // while an A of 255 leaves the 100. With neither given, the opacity is 255.
    const Case cases[] = {
        {"alpha 100, colour a 50", "<S Alpha=\"100\"><CColor A=\"50\"/>" + file + "</S>", 50, {255, 255, 255}, true},
        {"alpha 100, colour a 255", "<S Alpha=\"100\"><CColor A=\"255\"/>" + file + "</S>", 100, {255, 255, 255}, true},
        {"tinted, flipped", "<S FlipX=\"True\"><CColor R=\"10\" G=\"20\" B=\"30\"/>" + file + "</S>", 255,
         {10, 20, 30}, true},
    };
    for (const Case& c : cases) {
        Converted t = convert(SpriteReader::getInstance(), c.xml);
        auto* sprite = keep(veved2d::Sprite::create());
        // Flipped beforehand, so the cases without FlipX show that a missing attribute leaves the
        // flip alone instead of clearing it.
        sprite->setFlippedX(true);
        SpriteReader::getInstance()->setPropsFromTable(sprite, t.table);
        EXPECT_EQ(c.opacity, sprite->getOpacity()) << c.what;
        EXPECT_EQ(c.color, sprite->getColor()) << c.what;
        EXPECT_EQ(c.flippedX, sprite->isFlippedX()) << c.what;
        EXPECT_NE(nullptr, sprite->getTexture()) << c.what;
        EXPECT_EQ(0, t.as<CsbSpriteProps>()->fileData()->resourceType()) << c.what;
        // No case has a BlendFunc element, so this is the value that applies without one.
        EXPECT_EQ(771u, sprite->getBlendFunc().dst) << c.what;
    }
}

// First the resource type that the conversion writes for each kind of file entry, then a sprite
// whose frame cannot be found.
TEST_F(ReadersTest, SpriteResourceTypesAndTheMissingFrame)
{
    auto* converter = CsbConverter::getInstance();
    // Emptied so that the count after the loop comes from these cases alone.
    converter->textureList.clear();
    const bool wasSimulator = converter->isSimulator;
    struct Case {
        const char* type;
        bool simulator;
        int expected;
    };
    // "MarkedSubImage" is the one type here that depends on the simulator flag: 1 without it and 0
    // with it. "PlistSubImage" gives 1 even with the flag set, and an entry without a type counts
    // as 0.
    const Case cases[] = {{"Normal", false, 0},         {"Default", false, 0},       {"MarkedSubImage", false, 1},
                          {"MarkedSubImage", true, 0}, {"PlistSubImage", true, 1}, {nullptr, false, 0}};
    for (const Case& c : cases) {
        converter->isSimulator = c.simulator;
        // A null type leaves the attribute out altogether, which is not the same as an empty one.
        const std::string type = c.type ? std::string(" Type=\"") + c.type + "\"" : std::string();
        Converted t = convert(SpriteReader::getInstance(),
                              "<S Name=\"s\"><FileData" + type + " Path=\"nope.png\" Plist=\"sheet.plist\"/>"
                              "<BlendFunc Src=\"770\" Dst=\"1\"/></S>");
        EXPECT_EQ(c.expected, t.as<CsbSpriteProps>()->fileData()->resourceType()) << (c.type ? c.type : "none");
        // The sheet's name is kept in the table whatever the type, even where the resource type is
        // 0.
        EXPECT_EQ("sheet.plist", t.as<CsbSpriteProps>()->fileData()->plistFile()->str());
        EXPECT_EQ(770, t.as<CsbSpriteProps>()->blendFunc()->src());
    }
    // Two of the six cases end with type 1. Both name the same sheet and the count is still 2, so
    // the list keeps duplicates.
    EXPECT_EQ(2u, converter->textureList.size());
    converter->textureList.clear();
    // A fixed setting for the conversion below, whatever the last case or an earlier test left.
    converter->isSimulator = false;

    // A frame that the cache lacks: no image, every common property.
    Converted t = convert(SpriteReader::getInstance(),
                          "<S Name=\"s\" Tag=\"9\"><Position X=\"5\" Y=\"6\"/>"
                          "<FileData Type=\"PlistSubImage\" Path=\"missing.png\" Plist=\"x.plist\"/></S>");
    converter->textureList.clear();
    // List and flag are put back before the ASSERT, which could leave the test early and pass the
    // changed state on.
    converter->isSimulator = wasSimulator;
    auto* sprite = dynamic_cast<veved2d::Sprite*>(keep(SpriteReader::getInstance()->createNodeFromTable(t.table)));
    ASSERT_NE(nullptr, sprite);
    // Compared with a fresh sprite and not with null, so the check holds whether or not a sprite
    // without an image has a default texture.
    EXPECT_EQ(keep(veved2d::Sprite::create())->getTexture(), sprite->getTexture());
    EXPECT_EQ("s", sprite->getName());
    EXPECT_EQ(9, sprite->getTag());
    EXPECT_EQ(veved2d::Vec2(5, 6), sprite->getPosition());

    // Another class: the common steps only.
    veved2d::Node* plain = keep(veved2d::Node::create());
    SpriteReader::getInstance()->setPropsFromTable(plain, t.table);
    EXPECT_EQ("s", plain->getName());
}

// The two failures end differently: a file that does not exist still gives a node with the common
// properties, while a file that is read but cannot be used gives null.
TEST_F(ReadersTest, ParticleFileMissingOrBroken)
{
    // An emitter type the system does not know.
    const std::string broken = dir.write("broken.plist", "<plist><dict><key>maxParticles</key><real>10</real>"
                                                         "<key>emitterType</key><real>5</real></dict></plist>");
    Converted missing = convert(ParticleReader::getInstance(),
                                "<P Name=\"p\"><Position X=\"3\" Y=\"4\"/><Scale ScaleX=\"2\" ScaleY=\"2\"/>"
                                "<FileData Type=\"MarkedSubImage\" Path=\"" + dir.path() + "none.plist\"/></P>");
    // "MarkedSubImage" gives a sprite the type 1 outside the simulator; a particle file stays at
    // 0.
    EXPECT_EQ(0, missing.as<CsbParticleProps>()->fileData()->resourceType());
    veved2d::Node* node = keep(ParticleReader::getInstance()->createNodeFromTable(missing.table));
    ASSERT_NE(nullptr, node);
    // The node stands in for the emitter: position and scale are set, but it is no particle
    // system.
    EXPECT_EQ(nullptr, dynamic_cast<veved2d::ParticleSystemQuad*>(node));
    EXPECT_EQ(veved2d::Vec2(3, 4), node->getPosition());
    EXPECT_EQ(2, node->getScaleX());

    Converted bad = convert(ParticleReader::getInstance(), "<P><FileData Path=\"" + broken + "\"/></P>");
    // Callers have to be ready for null here, unlike with the missing file above.
    EXPECT_EQ(nullptr, ParticleReader::getInstance()->createNodeFromTable(bad.table));
}

// The reader looks at the tile numbers before it hands out a map. A map that fails the check is
// replaced by a plain node with a label that names the layer.
TEST_F(ReadersTest, TileMapGidCheck)
{
    using namespace testsupport;
    // Two by two tiles of 8 pixels make an image of 16 by 16. The tileset starts at 1, so its
    // tiles have the numbers 1 to 4 and 0 means an empty cell.
    ASSERT_TRUE(writeTileSheetPNG(dir / "tiles.png", 2, 2, 8, 8));
    const std::string tileset = tmxTileset(1, "t", 8, 8, "tiles.png", 16, 16);
    // Layers are two cells wide and one high, so `gids` needs exactly two numbers.
    auto layer = [](const char* name, std::vector<uint32_t> gids, const char* extra = "") {
        return tmxLayer(name, 2, 1, tmxData(gids, TmxEncoding::Csv, 2), extra);
    };
    struct Case {
        const char* what;
        std::string body;
        const char* label; // null: the map loads
    };
    // A visible layer of zeros fails, a hidden one is passed over, and one number other than zero
    // is enough, as in {0, 2}. 0x80000005 is tile 5 with the top bit set, which TMX uses for a
    // horizontal flip; the map loads although the sheet ends at 4. Without layers there is no name
    // to report, so the quotes stay empty.
    const Case cases[] = {
        {"zeros only", tileset + layer("ground", {0, 0}), "Some error of gid are in TMX Layer 'ground'"},
        {"hidden zeros", tileset + layer("ground", {0, 0}, "visible=\"0\"") + layer("top", {0, 2}), nullptr},
        {"flip bit", tileset + layer("ground", {0, 0x80000005u}), nullptr},
        {"no layers", tileset, "Some error of gid are in TMX Layer ''"},
        {"no tileset", layer("ground", {1, 1}), "Some error of gid are in TMX Layer 'ground'"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new file name for each case, map0.tmx, map1.tmx and so on, so no case reads the map of
        // another.
        const std::string path = dir.write("map" + std::to_string(n++) + ".tmx", tmxMap("orthogonal", 2, 1, 8, 8, c.body));
        Converted t = convert(GameMapReader::getInstance(),
                              "<M Name=\"m\"><Size X=\"10\" Y=\"10\"/><FileData Type=\"PlistSubImage\" Path=\"" +
                                  path + "\"/></M>");
        EXPECT_EQ(0, t.as<CsbGameMapProps>()->fileData()->resourceType());
        veved2d::Node* node = keep(GameMapReader::getInstance()->createNodeFromTable(t.table));
        ASSERT_NE(nullptr, node) << c.what;
        EXPECT_EQ("m", node->getName()) << c.what;
        if (c.label) {
            // An ASSERT, since the next line takes the first child without looking.
            ASSERT_EQ(1, node->getChildrenCount()) << c.what;
            auto* label = dynamic_cast<veved2d::Label*>(node->getChildren().at(0));
            ASSERT_NE(nullptr, label) << c.what;
            EXPECT_EQ(c.label, label->getString()) << c.what;
        } else {
            ASSERT_NE(nullptr, dynamic_cast<veved2d::TMXTiledMap*>(node)) << c.what;
            // The element asks for 10 by 10, but the map is 2 * 8 wide and 1 * 8 high.
            EXPECT_EQ(veved2d::Size(16, 8), node->getContentSize()) << c.what << ": the file's size wins";
        }
    }
    // Missing and unparsable files: the plain node.
    for (const std::string& path : {dir.path() + "none.tmx", dir.write("bad.tmx", "<map><layer></map>")}) {
        Converted t = convert(GameMapReader::getInstance(), "<M Name=\"m\"><FileData Path=\"" + path + "\"/></M>");
        veved2d::Node* node = keep(GameMapReader::getInstance()->createNodeFromTable(t.table));
        ASSERT_NE(nullptr, node) << path;
        EXPECT_EQ("m", node->getName());
        // No label either: that is kept for maps that could be read and then failed the tile
        // check.
        EXPECT_EQ(0, node->getChildrenCount()) << path;
        EXPECT_EQ(nullptr, dynamic_cast<veved2d::TMXTiledMap*>(node)) << path;
    }
}

// Conversion of references to other scene files and of audio components, and what their readers
// make of the tables.
TEST_F(ReadersTest, ProjectNodeAndAudioTables)
{
    struct Case {
        const char* xml;
        const char* fileName;
        float speed;
    };
    // What follows the last dot is replaced, so "panel.old.csd" keeps its ".old", and a name
    // without an extension gets one. A missing FileData gives an empty name, not null. The speed
    // is 1 when not given, but a written 0 stays 0.
    const Case cases[] = {
        {"<P><FileData Path=\"ui/panel.old.csd\"/></P>", "ui/panel.old.csb", 1},
        {"<P InnerActionSpeed=\"0.5\" InnerActionSpeed=\"2\"><FileData Path=\"ui/panel\"/></P>", "ui/panel.csb", 0.5f},
        {"<P InnerActionSpeed=\"0\"/>", "", 0},
    };
    for (const Case& c : cases) {
        tinyxml2::XMLDocument probe;
        if (probe.Parse(c.xml) != tinyxml2::XML_SUCCESS)
            continue; // tinyxml2 refuses repeated attributes
        Converted t = convert(ProjectNodeReader::getInstance(), c.xml);
        EXPECT_EQ(c.fileName, t.as<CsbProjectNodeProps>()->fileName()->str()) << c.xml;
        EXPECT_EQ(c.speed, t.as<CsbProjectNodeProps>()->innerActionSpeed()) << c.xml;
    }
    Converted p = convert(ProjectNodeReader::getInstance(), "<P Name=\"embed\" UserData=\"u\"/>");
    // The reader cannot make this node: its class depends on the root of the file referred to. It
    // only sets the properties on a node made elsewhere, as the next lines do.
    EXPECT_EQ(nullptr, ProjectNodeReader::getInstance()->createNodeFromTable(p.table));
    veved2d::Node* node = keep(veved2d::Node::create());
    ProjectNodeReader::getInstance()->setPropsFromTable(node, p.table);
    EXPECT_EQ("embed", node->getName());
    // Attached by the common steps. The bone test at the end looks for its absence to show that
    // those steps did not run.
    EXPECT_NE(nullptr, node->getComponent("ComExtensionData"));

    Converted a = convert(ComAudioReader::getInstance(),
                          "<A Name=\"snd\" Loop=\"True\" Volume=\"0.8\"><FileData Type=\"PlistSubImage\" "
                          "Path=\"a.ogg\"/></A>");
    const auto* audioTable = a.as<CsbComAudioProps>();
    // A volume of 0.8 arrives as 0, and without an attribute for it the component is not enabled.
    EXPECT_EQ(0, audioTable->volume());
    EXPECT_FALSE(audioTable->enabled());
    EXPECT_EQ(0, audioTable->fileData()->resourceType());
    // Audio is a component and not a node, so it has a create method of its own instead of
    // createNodeFromTable.
    ComAudio* audio = ComAudioReader::getInstance()->createComAudio(a.table);
    ASSERT_NE(nullptr, audio);
    EXPECT_EQ("a.ogg", audio->getFile());
    EXPECT_TRUE(audio->isLoop());
    EXPECT_EQ("snd", audio->getName());
    // A missing file is only noticed when played.
    audio->start();
    audio->stop();
    // A null table is allowed and gives a component without a file, not a null pointer.
    ComAudio* empty = ComAudioReader::getInstance()->createComAudio(nullptr);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ("", empty->getFile());
    EXPECT_EQ("CCComAudio", ComAudio::create()->getName());
}

// Loads the same armature file three times with different flags, then from a table built by hand
// without any flags, and last from a path that does not exist.
TEST_F(ReadersTest, ArmatureLoadsPlaysOrPausesAndAddsItsFolderOnce)
{
    // The name is what lies between the last separator and the extension. Slash and backslash both
    // count, even mixed in one path: "anim/x\hero.json" gives "hero".
    EXPECT_EQ("hero", ArmatureNodeReader::armatureNameOf("anim\\hero.ExportJson"));
    EXPECT_EQ("hero", ArmatureNodeReader::armatureNameOf("anim/x\\hero.json"));
    EXPECT_EQ("hero", ArmatureNodeReader::armatureNameOf("hero"));

    exportjson::Shape shape;
    // Written to a subfolder, so that the folder added to the search paths is a new one.
    const std::string path = dir.write("anim/hero.ExportJson", exportjson::write(shape));
    auto* files = veved2d::FileUtils::getInstance();
    const std::vector<std::string> before = files->getSearchPaths();
    struct Case {
        const char* what;
        std::string attrs;
        bool playing;
        int loop;
    };
    // An element without flags comes out paused, while the table without flags further down plays:
    // the conversion settles the flag, and a table that lacks it is read differently.
    const Case cases[] = {
        {"from XML, no flags", "", false, -1},
        {"auto play, loop", "IsAutoPlay=\"True\" IsLoop=\"True\"", true, 1},
        {"auto play, once", "IsAutoPlay=\"True\"", true, 0},
    };
    for (const Case& c : cases) {
        Converted t = convert(ArmatureNodeReader::getInstance(),
                              "<A Name=\"arm\" CurrentAnimationName=\"move1\" " + c.attrs + "><FileData Path=\"" +
                                  path + "\"/></A>");
        auto* armature = dynamic_cast<Armature*>(keep(ArmatureNodeReader::getInstance()->createNodeFromTable(t.table)));
        ASSERT_NE(nullptr, armature) << c.what;
        ASSERT_NE(nullptr, armature->getArmatureData()) << c.what;
        EXPECT_EQ("hero", armature->getArmatureData()->name) << c.what;
        EXPECT_EQ("arm", armature->getName()) << c.what;
        // The movement is set in the paused case too, so resuming the animation has something to
        // play.
        EXPECT_EQ("move1", armature->getAnimation()->getCurrentMovementID()) << c.what;
        EXPECT_EQ(!c.playing, armature->getAnimation()->isPause()) << c.what;
    }
    const std::vector<std::string> after = files->getSearchPaths();
    // Three loads from one folder make the list longer by one, not by three.
    EXPECT_EQ(before.size() + 1, after.size()) << "the folder is added once";
    // Taken out again so that the load below starts from the same paths as the first one.
    files->setSearchPaths(before);

    // A table of another producer without the flags: plays at once.
    flatbuffers::FlatBufferBuilder b(1024);
    // The file entry and the name have to be finished before the builder of the outer table is
    // opened, since FlatBuffers does not allow one to be built inside another.
    auto file = CreateCsbResourceItemData(b, 0, b.CreateString(path));
    auto name = b.CreateString("move0");
    CsbArmatureNodePropsBuilder props(b);
    props.add_fileData(file);
    props.add_currentAnimationName(name);
    b.Finish(props.Finish());
    // The table points into the buffer of `b`, which therefore has to stay alive during this call.
    auto* armature = dynamic_cast<Armature*>(keep(ArmatureNodeReader::getInstance()->createNodeFromTable(
        flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer()))));
    ASSERT_NE(nullptr, armature);
    EXPECT_FALSE(armature->getAnimation()->isPause());
    // The load above may have added the folder again.
    files->setSearchPaths(before);

    Converted none = convert(ArmatureNodeReader::getInstance(), "<A Name=\"x\"><FileData Path=\"no/such.json\"/></A>");
    auto* empty = dynamic_cast<Armature*>(keep(ArmatureNodeReader::getInstance()->createNodeFromTable(none.table)));
    // A file that is not there still gives an armature, and its name is set from the table.
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ("x", empty->getName());
}

// createNodeFromTable sets both the bone's own fields and the common ones, while setPropsFromTable
// alone sets just the former. The same table goes through both to show the difference.
TEST_F(ReadersTest, BoneLengthAndBlendComeBeforeTheCommonProperties)
{
    Converted t = convert(BoneNodeReader::getInstance(),
                          "<B Name=\"b\" Length=\"42\"><BlendFunc Src=\"770\" Dst=\"1\"/><Position X=\"3\"/></B>");
    Converted noLength = convert(BoneNodeReader::getInstance(), "<B/>");
    EXPECT_EQ(0, noLength.as<CsbBoneNodeProps>()->length());
    // The blend entry exists in the table even when the element has none, so a reader gets
    // defaults and not null.
    EXPECT_EQ(771, noLength.as<CsbBoneNodeProps>()->blendFunc()->dst());

    auto* bone = dynamic_cast<timeline::BoneNode*>(keep(BoneNodeReader::getInstance()->createNodeFromTable(t.table)));
    ASSERT_NE(nullptr, bone);
    EXPECT_EQ(42, bone->getDebugDrawLength());
    EXPECT_EQ(770u, bone->getBlendFunc().src);
    EXPECT_EQ("b", bone->getName());
    EXPECT_EQ(3, bone->getPosition().x);

    // The table was made by the bone's reader; the skeleton's reader takes it as it is, so both
    // must keep to one layout.
    auto* skeleton =
        dynamic_cast<timeline::SkeletonNode*>(keep(SkeletonNodeReader::getInstance()->createNodeFromTable(t.table)));
    ASSERT_NE(nullptr, skeleton);
    EXPECT_EQ(42, skeleton->getDebugDrawLength());

    // Alone, setPropsFromTable changes the bone's own fields only.
    auto* other = keep(timeline::BoneNode::create());
    // The table holds the name "b", so "keep" is still there afterwards only if the common steps
    // were left out.
    other->setName("keep");
    BoneNodeReader::getInstance()->setPropsFromTable(other, t.table);
    EXPECT_EQ(42, other->getDebugDrawLength());
    EXPECT_EQ("keep", other->getName());
    EXPECT_EQ(nullptr, other->getComponent("ComExtensionData"));
}

} // namespace
} // namespace readerstest
