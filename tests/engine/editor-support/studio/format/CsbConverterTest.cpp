/*
 * Converts .csd scenes and language XML into flatbuffers data and reads the result back through
 * the generated accessors. Tests write the XML to a temporary folder, call the shared converter,
 * and verify a converted buffer before reading fields from it. An in-memory build leaves its
 * builder with the converter until it is released, whereas a conversion to a file cleans up after
 * itself. The simulator flag also stays on the converter between calls, so the fixture resets it
 * along with any builders left.
 */
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/format/CsbVerifier.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vevedstudio;
using namespace vevedstudio::csb;

std::string csd(const std::string& content, const std::string& version = "3.10.0.0")
{
    return "<GameFile><PropertyGroup Name=\"s\" Type=\"Scene\" Version=\"" + version +
           "\"/><Content ctype=\"GameProjectContent\"><Content>" + content + "</Content></Content></GameFile>";
}

class CsbConverterTest : public ::testing::Test {
protected:
    void SetUp() override { converter = CsbConverter::getInstance(); }
    void TearDown() override
    {
        converter->isSimulator = false;
        // In-memory builds nest, so a test may leave more than one builder on the shared
        // converter. Releasing goes on until none is current.
        while (converter->getBuilder())
            converter->releaseBuilder();
    }

    // Converts in memory; the buffer, verified, or "" without one.
    std::string memory(const std::string& text)
    {
        const std::string path = dir.write("scene.csd", text);
        flatbuffers::FlatBufferBuilder* b = converter->buildFromCsdForSimulator(path);
        if (!b)
            return std::string();
        // The bytes are copied out first, because the buffer belongs to the builder and is gone
        // once that is released.
        std::string bytes(reinterpret_cast<const char*>(b->GetBufferPointer()), b->GetSize());
        converter->releaseBuilder();
        // Generated accessors follow offsets without checking them, so verification comes before
        // any read. It is an EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(verifyCsbFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        return bytes;
    }

    // The result points into the given string, which has to stay alive and unchanged while it is
    // used. Do not pass a temporary.
    static const CsbFile* file(const std::string& bytes) { return flatbuffers::GetRoot<CsbFile>(bytes.data()); }

    // A file that cannot be opened gives an empty string, which the tests use to show that nothing
    // was written. Binary mode keeps the bytes free of newline translation.
    static std::string readAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    CsbConverter* converter = nullptr;
    testsupport::TempDir dir;
};

TEST_F(CsbConverterTest, NodeTreesFromTheContentElement)
{
    // The second Children element is there to be ignored: the root must end up with the three
    // nodes of the first.
    const std::string bytes = memory(csd(
        "<ObjectData Name=\"Scene\" ctype=\"GameLayerObjectData\"><Size X=\"960\" Y=\"640\"/><Children>"
        "<AbstractNodeData Name=\"plain\" CustomClassName=\"Mine\"/>"
        "<AbstractNodeData Name=\"spr\" ctype=\"SpriteObjectData\"><FileData Type=\"Normal\" Path=\"a.png\"/>"
        "</AbstractNodeData>"
        "<AbstractNodeData Name=\"panel\" ctype=\"PanelObjectData\"/>"
        "</Children><Children><AbstractNodeData Name=\"ignored\"/></Children></ObjectData>"));
    ASSERT_FALSE(bytes.empty());
    const CsbFile* f = file(bytes);
    EXPECT_EQ("3.10.0.0", f->version()->str()) << "the in-memory build keeps the editor's version";
    const CsbNodeTree* root = f->nodeTree();
    ASSERT_NE(nullptr, root);
    // A GameLayerObjectData root and a child without any ctype both become "Node".
    EXPECT_EQ("Node", root->className()->str());
    ASSERT_NE(nullptr, root->options());
    // The options are raw bytes with no type check behind the cast. The class name decides which
    // table they hold, so a cast to the wrong one would misread the fields.
    auto* rootProps = reinterpret_cast<const CsbNodeProps*>(root->options()->data());
    EXPECT_EQ("Scene", rootProps->name()->str());
    EXPECT_EQ(960, rootProps->size()->width());
    ASSERT_EQ(3u, root->children()->size());
    const CsbNodeTree* plain = root->children()->Get(0);
    EXPECT_EQ("Node", plain->className()->str());
    EXPECT_EQ("Mine", plain->customClassName()->str());
    const CsbNodeTree* sprite = root->children()->Get(1);
    EXPECT_EQ("Sprite", sprite->className()->str());
    auto* spriteProps = reinterpret_cast<const CsbSpriteProps*>(sprite->options()->data());
    EXPECT_EQ("a.png", spriteProps->fileData()->path()->str());
    const CsbNodeTree* panel = root->children()->Get(2);
    EXPECT_EQ("Panel", panel->className()->str()) << "written unaliased";
    ASSERT_NE(nullptr, panel->options()) << "the layout reader writes the panel's table";
    // The panel has no alpha attribute in the XML, so 255 is the value written by default.
    EXPECT_EQ(255, reinterpret_cast<const CsbLayoutProps*>(panel->options()->data())->backColorAlpha());
    // A file of type Normal, such as a.png here, is not entered in the list of textures. A
    // MarkedSubImage is, as the texture frame test shows.
    EXPECT_EQ(0u, f->textures()->size());
    EXPECT_EQ(0u, f->texturePngs()->size());
}

TEST_F(CsbConverterTest, FilesAndMessages)
{
    const std::string scene = dir.write("x/scene.csd", csd("<ObjectData Name=\"Scene\"/>"));
    struct Case {
        std::string target;
        std::string written;
    };
    // The target's extension is replaced by .csb, or .csb is appended when there is none: a.json
    // becomes a.csb and b becomes b.csb.
    const Case cases[] = {{dir / "x/a.json", dir / "x/a.csb"}, {dir / "x/b", dir / "x/b.csb"}};
    for (const Case& c : cases) {
        EXPECT_EQ("", converter->convertCsdToCsbFile(scene, c.target)) << c.target;
        const std::string bytes = readAll(c.written);
        ASSERT_FALSE(bytes.empty()) << c.written;
        EXPECT_TRUE(verifyCsbFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        // Files carry this version even though the scene itself says 3.10.0.0.
        EXPECT_EQ("2.1.0.0", file(bytes)->version()->str());
    }
    EXPECT_EQ(nullptr, converter->getBuilder()) << "the file conversion deletes its builder";

    EXPECT_EQ(".csd file does not exist.", converter->convertCsdToCsbFile(dir / "none.csd", dir / "n.csb"));
    // The outer Content has an attribute but no scene inside. The conversion has to fail before it
    // creates the output file, which the empty read below confirms.
    const std::string noContent = dir.write("bad.csd", "<GameFile><Content a=\"1\"/></GameFile>");
    EXPECT_EQ(".csd file is not a valid scene.", converter->convertCsdToCsbFile(noContent, dir / "bad.csb"));
    EXPECT_TRUE(readAll(dir / "bad.csb").empty());
    // Folders that do not exist are not created, so saving fails although the scene is valid.
    EXPECT_EQ("couldn't save files!", converter->convertCsdToCsbFile(scene, dir / "no/such/dir/a.csb"));

    // Plain text, a tag closed in the wrong order and an empty file all end in a null builder.
    for (const std::string& text : {std::string("not xml <"), std::string("<a><b></a>"), std::string("")}) {
        const std::string path = dir.write("m.csd", text);
        EXPECT_EQ(nullptr, converter->buildFromCsdForSimulator(path)) << text;
    }
}

TEST_F(CsbConverterTest, NestedBuildsKeepTheOuterBuffer)
{
    const std::string a = dir.write("a.csd", csd("<ObjectData Name=\"outer\"/>"));
    const std::string b = dir.write("b.csd", csd("<ObjectData Name=\"inner\"/>"));
    flatbuffers::FlatBufferBuilder* outer = converter->buildFromCsdForSimulator(a);
    ASSERT_NE(nullptr, outer);
    // The second build becomes the current one without disturbing the first, so the builders
    // behave like a stack.
    ASSERT_NE(nullptr, converter->buildFromCsdForSimulator(b));
    // Releases the inner builder only. The outer pointer stays valid and is current again, and its
    // buffer still reads "outer"; TearDown releases it later.
    converter->releaseBuilder();
    EXPECT_EQ(outer, converter->getBuilder());
    auto* root = flatbuffers::GetRoot<CsbFile>(outer->GetBufferPointer())->nodeTree();
    EXPECT_EQ("outer", reinterpret_cast<const CsbNodeProps*>(root->options()->data())->name()->str());
}

TEST_F(CsbConverterTest, DeepTreesAreRefused)
{
    // Builds a chain of the given number of nodes. The three wrapping elements and ObjectData make
    // 4 levels of XML, and each further node adds 2: chain(40) is 4 + 39 x 2 = 82 deep, still
    // under the parser's 100.
    auto chain = [](int levels) {
        std::string open, close;
        for (int i = 1; i < levels; ++i) {
            open += "<Children><N>";
            close = "</N></Children>" + close;
        }
        return csd("<ObjectData>" + open + close + "</ObjectData>");
    };
    // Each level costs two elements, so the XML parser's own depth limit
    // (100 elements) comes first; either way no buffer is built.
    EXPECT_FALSE(memory(chain(40)).empty());
    EXPECT_TRUE(memory(chain(kMaxNodeDepth + 1)).empty());
    EXPECT_TRUE(memory(chain(2000)).empty());
}

TEST_F(CsbConverterTest, AnimationFramesPerProperty)
{
    // Nine timelines, one per property and the last of an unknown kind. The checks address them by
    // position, so a timeline inserted here shifts the indexes used below.
    const std::string bytes = memory(csd(
        "<Animation Duration=\"40\" Speed=\"0.5\" ActivedAnimationName=\"idle\">"
        "<Timeline ActionTag=\"7\" Property=\"Position\"><PointFrame FrameIndex=\"3\" X=\"1\" Y=\"2\">"
        "<EasingData Type=\"-1\"><Points><PointF X=\"0.1\" Y=\"0.2\"/><PointF Y=\"1\"/></Points></EasingData>"
        "</PointFrame><PointFrame Tween=\"False\"/></Timeline>"
        "<Timeline Property=\"Scale\"><ScaleFrame X=\"2\" Y=\"3\"><EasingData Type=\"5\"/></ScaleFrame></Timeline>"
        "<Timeline Property=\"CColor\"><ColorFrame><EasingData Type=\"0\"/><Color R=\"10\" G=\"20\" B=\"30\"/>"
        "</ColorFrame></Timeline>"
        "<Timeline Property=\"VisibleForFrame\"><BoolFrame Value=\"False\"/><BoolFrame/></Timeline>"
        "<Timeline Property=\"Alpha\"><IntFrame Value=\"128\"/></Timeline>"
        "<Timeline Property=\"FrameEvent\"><EventFrame Value=\"boom\"/></Timeline>"
        "<Timeline Property=\"ActionValue\"><InnerActionFrame InnerActionType=\"SingleFrame\" "
        "CurrentAniamtionName=\"run\" SingleFrameIndex=\"4\"/><InnerActionFrame InnerActionType=\"Odd\"/></Timeline>"
        "<Timeline Property=\"BlendFunc\"><BlendFuncFrame Src=\"770\"><EasingData Type=\"3\"/></BlendFuncFrame>"
        "</Timeline>"
        "<Timeline Property=\"Unknown\"><Frame/></Timeline>"
        "</Animation>"
        "<AnimationList><AnimationInfo Name=\"idle\" StartIndex=\"0\" EndIndex=\"20\"/></AnimationList>"
        "<ObjectData Name=\"Scene\"/>"));
    ASSERT_FALSE(bytes.empty());
    const CsbNodeAction* action = file(bytes)->action();
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(40, action->duration());
    EXPECT_EQ(0.5f, action->speed());
    EXPECT_EQ("idle", action->activedAnimationName()->str());
    ASSERT_EQ(9u, action->timelines()->size());
    // Each frame is a wrapper with one field per kind, and the timeline's property decides which
    // field is filled. Position fills pointFrame, Scale fills scaleFrame, and so on.
    auto frame = [&](int timeline, int i) { return action->timelines()->Get(timeline)->frames()->Get(i); };

    EXPECT_EQ(7, action->timelines()->Get(0)->actionTag());
    const CsbPointFrame* p = frame(0, 0)->pointFrame();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(3, p->frameIndex());
    // Tween is absent here and counts as true; only the second frame turns it off explicitly.
    EXPECT_TRUE(p->tween());
    EXPECT_EQ(2, p->position()->y());
    ASSERT_NE(nullptr, p->easingData());
    EXPECT_EQ(-1, p->easingData()->type());
    ASSERT_EQ(2u, p->easingData()->points()->size());
    EXPECT_EQ(0.1f, p->easingData()->points()->Get(0)->x());
    // The second point gives Y alone, so its X falls back to 0.
    EXPECT_EQ(0, p->easingData()->points()->Get(1)->x());
    EXPECT_FALSE(frame(0, 1)->pointFrame()->tween());
    // Without an EasingData element the field is null, not a default easing, so readers must test
    // it first.
    EXPECT_EQ(nullptr, frame(0, 1)->pointFrame()->easingData());

    EXPECT_EQ(5, frame(1, 0)->scaleFrame()->easingData()->type());
    // An easing without points still has a list, of length zero.
    EXPECT_EQ(0u, frame(1, 0)->scaleFrame()->easingData()->points()->size());
    EXPECT_EQ(3, frame(1, 0)->scaleFrame()->scale()->scaleY());
    const CsbColor* color = frame(2, 0)->colorFrame()->color();
    // The color in the XML has no alpha, which then defaults to opaque.
    EXPECT_EQ(255, color->a());
    EXPECT_EQ(30, color->b());
    EXPECT_FALSE(frame(3, 0)->boolFrame()->value());
    // A BoolFrame without a Value counts as true.
    EXPECT_TRUE(frame(3, 1)->boolFrame()->value());
    EXPECT_EQ(128, frame(4, 0)->intFrame()->value());
    EXPECT_EQ("boom", frame(5, 0)->eventFrame()->value()->str());
    // "SingleFrame" maps to 2, while a word the converter does not know, such as "Odd" in the next
    // frame, falls back to 0.
    EXPECT_EQ(2, frame(6, 0)->innerActionFrame()->innerActionType());
    // The attribute and the accessor share this spelling, so correcting it in one place would lose
    // the value.
    EXPECT_EQ("run", frame(6, 0)->innerActionFrame()->currentAniamtionName()->str());
    EXPECT_EQ(4, frame(6, 0)->innerActionFrame()->singleFrameIndex());
    EXPECT_EQ(0, frame(6, 1)->innerActionFrame()->innerActionType());
    const CsbBlendFrame* blend = frame(7, 0)->blendFrame();
    EXPECT_EQ(770, blend->blendFunc()->src());
    // Only Src is given in the XML; 771 is the default for the missing Dst.
    EXPECT_EQ(771, blend->blendFunc()->dst());
    EXPECT_EQ(nullptr, blend->easingData()) << "blend frames carry no easing";
    // An unknown property keeps its place among the timelines but loses its frames.
    EXPECT_EQ(0u, action->timelines()->Get(8)->frames()->size());

    ASSERT_EQ(1u, file(bytes)->animationList()->size());
    EXPECT_EQ(20, file(bytes)->animationList()->Get(0)->endIndex());
}

TEST_F(CsbConverterTest, TextureFramesAndSimulatorMode)
{
    const std::string content =
        "<Animation><Timeline Property=\"FileData\"><TextureFrame><TextureFile Type=\"MarkedSubImage\" "
        "Path=\"f.png\" Plist=\"sheet.plist\"/></TextureFrame></Timeline></Animation>"
        "<ObjectData><Children><AbstractNodeData ctype=\"ProjectNodeObjectData\"><FileData Path=\"sub/a.csd\"/>"
        "</AbstractNodeData></Children></ObjectData>";
    // The same scene is built in both modes. A marked sub-image has resource type 1 and is listed
    // among the textures, but in simulator mode it has type 0 and the list stays empty. The plist
    // name is written either way.
    for (bool simulator : {false, true}) {
        converter->isSimulator = simulator;
        const std::string bytes = memory(csd(content));
        ASSERT_FALSE(bytes.empty());
        const CsbTextureFrame* t = file(bytes)->action()->timelines()->Get(0)->frames()->Get(0)->textureFrame();
        EXPECT_EQ(simulator ? 0 : 1, t->textureFile()->resourceType());
        EXPECT_EQ("sheet.plist", t->textureFile()->plistFile()->str());
        EXPECT_EQ(simulator ? 0u : 1u, file(bytes)->textures()->size());

        auto* project = reinterpret_cast<const CsbProjectNodeProps*>(
            file(bytes)->nodeTree()->children()->Get(0)->options()->data());
        EXPECT_EQ("sub/a.csd", project->fileName()->str()) << "the in-memory table keeps the .csd";
        // The scene sets no speed for the nested project, so it plays at 1.
        EXPECT_EQ(1.0f, project->innerActionSpeed());
    }
    // The loop ends with the flag set, and the file conversion below is meant to run without it.
    converter->isSimulator = false;
    const std::string scene = dir.write("p.csd", csd(content));
    ASSERT_EQ("", converter->convertCsdToCsbFile(scene, dir / "p.csb"));
    const std::string bytes = readAll(dir / "p.csb");
    auto* project = reinterpret_cast<const CsbProjectNodeProps*>(
        file(bytes)->nodeTree()->children()->Get(0)->options()->data());
    // In a file the reference is rewritten from .csd to .csb, so that it names a converted scene.
    EXPECT_EQ("sub/a.csb", project->fileName()->str());
}

TEST_F(CsbConverterTest, LanguageXml)
{
    // Covers a normal entry, an empty translation, a foreign element, an entry without a key, and
    // one with an escaped character and outer spaces.
    const std::string xml = dir.write(
        "lang.xml", "<root><language><key>hello</key><zh>ni hao</zh></language>"
                    "<language><key>bye</key><zh></zh></language><other/>"
                    "<language><zh>no key</zh></language><language><key>a &amp; b</key><zh> sp </zh></language>"
                    "</root>");
    ASSERT_EQ("", converter->convertLanguageXmlToCsb(xml, dir / "lang.csb", "zh"));
    const std::string bytes = readAll(dir / "lang.csb");
    ASSERT_TRUE(verifyCsbLanguageSet(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    const auto* items = flatbuffers::GetRoot<CsbLanguageSet>(bytes.data())->languageItems();
    // The foreign element is skipped, leaving four of five. The entry without a key is kept with
    // an empty one, so items stay in the order of the language elements.
    ASSERT_EQ(4u, items->size());
    EXPECT_EQ("ni hao", items->Get(0)->value()->str());
    EXPECT_EQ("bye", items->Get(1)->value()->str()) << "an empty translation gives the key";
    EXPECT_EQ("", items->Get(2)->key()->str());
    EXPECT_EQ("no key", items->Get(2)->value()->str());
    EXPECT_EQ("a & b", items->Get(3)->key()->str());
    // Spaces around a translation belong to it and are not trimmed.
    EXPECT_EQ(" sp ", items->Get(3)->value()->str());

    EXPECT_EQ("Language XML file does not exist.", converter->convertLanguageXmlToCsb(dir / "no.xml", dir / "x", "zh"));
    EXPECT_EQ("Failed to save language .csb file.",
              converter->convertLanguageXmlToCsb(xml, dir / "no/such/dir/l.csb", "zh"));
    // Also holds after the failed save just above, not only after a success.
    EXPECT_EQ(nullptr, converter->getBuilder()) << "no builder is left behind";
}

TEST_F(CsbConverterTest, ResourceTypesAliasesAndWidgetReaders)
{
    struct Case {
        const char* type;
        bool simulator;
        int expected;
    };
    // Normal and Default are type 0. MarkedSubImage is 1 outside the simulator and 0 inside it,
    // and an empty type outside the simulator is treated like a marked one.
    const Case cases[] = {{"Normal", false, 0}, {"Default", true, 0}, {"MarkedSubImage", false, 1},
                          {"MarkedSubImage", true, 0}, {"", false, 1}};
    for (const Case& c : cases) {
        converter->isSimulator = c.simulator;
        EXPECT_EQ(c.expected, converter->getResourceType(c.type)) << c.type;
    }
    // Two old widget names are translated and a name without an alias comes back unchanged. The
    // node tree test shows that the file itself keeps "Panel".
    EXPECT_EQ("Layout", CsbConverter::aliasClassName("Panel"));
    EXPECT_EQ("TextBMFont", CsbConverter::aliasClassName("LabelBMFont"));
    EXPECT_EQ("Sprite", CsbConverter::aliasClassName("Sprite"));
    // A null widget is accepted and gives an empty reader name.
    EXPECT_EQ("", CsbConverter::readerNameOfWidget(nullptr));
}

} // namespace
