/*
 * Checks the binary scene format and the verifier that decides whether a buffer may be read. The
 * schema tests compare generated slot numbers, struct sizes and defaults with fixed expectations.
 * The verifier tests assemble buffers, children before parents, pass them on as an aligned copy
 * and look at the accept or refuse result. Bad input comes from cutting or overwriting a good
 * buffer, storing a table under a class that reads its slots differently, repeating references to
 * one table, or nesting too deep.
 */
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/format/CsbVerifier.h"
#include "engine/editor-support/studio/readers/ReaderRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vevedstudio::csb;
using flatbuffers::FlatBufferBuilder;
using flatbuffers::Offset;

// The highest slot a finished table wrote, from its vtable.
int vtableSlots(const flatbuffers::Table* table)
{
    // A vtable starts with two 16-bit entries, its own size in bytes and the table's size, and the
    // field slots follow. Halving the size and taking off 2 leaves the slots, so an empty table's
    // 4-byte vtable gives 4 / 2 - 2 = 0.
    const uint8_t* vtable = table->GetVTable();
    return flatbuffers::ReadScalar<flatbuffers::voffset_t>(vtable) / 2 - 2;
}

// Slot offsets are part of the file format: a field inserted in the middle would make existing
// files read wrongly. Field n, counted from 1, sits at 4 + 2 * (n - 1), so the 6 fields of CsbFile
// put the last at 14 and the 21 of CsbNodeProps at 44.
TEST(CsbSchemaTest, LastSlotOfEachTableMatchesItsFieldCount)
{
    struct Row {
        const char* table;
        int lastSlot;
        int expectedFields;
    };
    const Row rows[] = {
        {"CsbFile", CsbFile::VT_ANIMATIONLIST, 6},
        {"CsbNodeTree", CsbNodeTree::VT_CUSTOMCLASSNAME, 4},
        {"CsbNodeProps", CsbNodeProps::VT_LAYOUTCOMPONENT, 21},
        {"CsbLayoutComponent", CsbLayoutComponent::VT_BOTTOMMARGIN, 16},
        {"CsbButtonProps", CsbButtonProps::VT_ISLOCALIZED, 22},
        {"CsbTextProps", CsbTextProps::VT_ISLOCALIZED, 20},
        {"CsbListViewProps", CsbListViewProps::VT_VERTICALTYPE, 19},
        {"CsbScrollViewProps", CsbScrollViewProps::VT_BARAUTOHIDETIME, 18},
        {"CsbTextFieldProps", CsbTextFieldProps::VT_ISLOCALIZED, 14},
        {"CsbLayoutProps", CsbLayoutProps::VT_SCALE9ENABLE, 12},
        {"CsbPageViewProps", CsbPageViewProps::VT_SCALE9ENABLE, 12},
        {"CsbUserCameraProps", CsbUserCameraProps::VT_BACKIMAGE, 12},
        {"CsbGameNode3DProps", CsbGameNode3DProps::VT_USEDEFAULTLIGHT, 12},
        {"CsbTabHeaderProps", CsbTabHeaderProps::VT_NODEDISABLEFILEDATA, 10},
        {"CsbCheckBoxProps", CsbCheckBoxProps::VT_DISPLAYSTATE, 8},
        {"CsbSliderProps", CsbSliderProps::VT_DISPLAYSTATE, 8},
        {"CsbTabControlProps", CsbTabControlProps::VT_TABITEMS, 8},
        {"CsbLight3DProps", CsbLight3DProps::VT_OUTERANGLE, 7},
        {"CsbComAudioProps", CsbComAudioProps::VT_FILEDATA, 6},
        {"CsbTextAtlasProps", CsbTextAtlasProps::VT_CHARHEIGHT, 6},
        {"CsbArmatureNodeProps", CsbArmatureNodeProps::VT_CURRENTANIMATIONNAME, 5},
        {"CsbFrame", CsbFrame::VT_BLENDFRAME, 9},
        {"CsbInnerActionFrame", CsbInnerActionFrame::VT_EASINGDATA, 6},
        {"CsbNodeAction", CsbNodeAction::VT_ACTIVEDANIMATIONNAME, 4},
        {"CsbEasing", CsbEasing::VT_POINTS, 2},
        {"CsbLanguageSet", CsbLanguageSet::VT_LANGUAGEITEMS, 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(4 + 2 * (r.expectedFields - 1), r.lastSlot) << r.table;
    EXPECT_EQ(8, sizeof(CsbPosition));
    EXPECT_EQ(4, sizeof(CsbColor));
    EXPECT_EQ(16, sizeof(CsbCapInsets));
    EXPECT_EQ(12, sizeof(CsbVector3));
}

// The builder leaves out a scalar equal to its schema default, and the reader puts that default
// back. A wrong default would change values silently, so both the presence of the slot and the
// value read are checked.
TEST(CsbSchemaTest, FieldsEqualToTheirDefaultsAreNotWritten)
{
    struct Case {
        const char* what;
        float shadowX, shadowY;
        bool expectX, expectY;
    };
    // The defaults are 2 for X and -2 for Y. Zero is an ordinary value here and has to be stored,
    // so 2 / 0 writes Y alone.
    const Case cases[] = {{"2 / -2", 2, -2, false, false}, {"0 / 0", 0, 0, true, true}, {"2 / 0", 2, 0, false, true}};
    for (const Case& c : cases) {
        FlatBufferBuilder b(1024);
        CsbButtonPropsBuilder props(b);
        props.add_shadowOffsetX(c.shadowX);
        props.add_shadowOffsetY(c.shadowY);
        b.Finish(props.Finish());
        auto* t = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
        EXPECT_EQ(c.expectX, t->CheckField(CsbButtonProps::VT_SHADOWOFFSETX)) << c.what;
        EXPECT_EQ(c.expectY, t->CheckField(CsbButtonProps::VT_SHADOWOFFSETY)) << c.what;
        auto* button = flatbuffers::GetRoot<CsbButtonProps>(b.GetBufferPointer());
        EXPECT_EQ(c.shadowX, button->shadowOffsetX()) << c.what;
        EXPECT_EQ(c.shadowY, button->shadowOffsetY()) << c.what;
    }

    FlatBufferBuilder b(1024);
    // Both flags default to true, so the explicit false takes up a slot and the true is dropped.
    b.Finish(CreateCsbCheckBoxProps(b, 0, 0, 0, 0, 0, 0, false, true));
    auto* t = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
    EXPECT_TRUE(t->CheckField(CsbCheckBoxProps::VT_CHECKEDSTATE));
    EXPECT_FALSE(t->CheckField(CsbCheckBoxProps::VT_DISPLAYSTATE));
    EXPECT_FALSE(flatbuffers::GetRoot<CsbCheckBoxProps>(b.GetBufferPointer())->checkedState());

    // Absent fields read as the format's defaults.
    FlatBufferBuilder e(1024);
    e.Finish(CsbNodePropsBuilder(e).Finish());
    auto* empty = flatbuffers::GetRoot<CsbNodeProps>(e.GetBufferPointer());
    EXPECT_TRUE(empty->visibleForFrame());
    EXPECT_EQ(255, empty->alpha());
    EXPECT_EQ(nullptr, empty->scale());
    EXPECT_EQ(0, vtableSlots(reinterpret_cast<const flatbuffers::Table*>(empty)));
    FlatBufferBuilder f(1024);
    f.Finish(CsbEasingBuilder(f).Finish());
    EXPECT_EQ(-1, flatbuffers::GetRoot<CsbEasing>(f.GetBufferPointer())->type());
}

// A scene of one root node holding the given children.
struct SceneBuilder {
    // The builder cannot nest: whatever a table refers to must be finished before that table is
    // started, and the methods below keep to this order. One SceneBuilder makes one buffer, since
    // finish() closes b.
    FlatBufferBuilder b{1024};

    Offset<CsbOptions> options(Offset<void> data) { return CreateCsbOptions(b, Offset<CsbOptionsData>(data.o)); }

    // Offset 0 means no reference, so an empty data leaves the node without options. Nothing ties
    // className to the table in data, so a caller can pair a class with a table of another kind.
    Offset<CsbNodeTree> node(const char* className, Offset<void> data,
                             const std::vector<Offset<CsbNodeTree>>& children = {}, const char* custom = "")
    {
        auto cls = b.CreateString(className);
        auto kids = b.CreateVector(children);
        auto opts = data.o ? options(data) : Offset<CsbOptions>();
        auto cust = b.CreateString(custom);
        return CreateCsbNodeTree(b, cls, kids, opts, cust);
    }

    Offset<void> nodeProps(const char* name = "n")
    {
        auto nm = b.CreateString(name);
        const CsbScale scale(1, 1);
        CsbNodePropsBuilder p(b);
        p.add_name(nm);
        p.add_scale(&scale);
        return p.Finish().Union();
    }

    std::string finish(Offset<CsbNodeTree> root)
    {
        auto version = b.CreateString("2.1.0.0");
        auto textures = b.CreateVector(std::vector<Offset<flatbuffers::String>>{});
        b.Finish(CreateCsbFile(b, version, textures, textures, root));
        return std::string(reinterpret_cast<const char*>(b.GetBufferPointer()), b.GetSize());
    }
};

// The extra word keeps data() non-null for an empty buffer, and the rounding covers a tail: 2
// bytes give 5 / 4 + 1 = 2 words. The verifier still gets the true length, not the padded one.
bool verify(const std::string& buffer)
{
    // Aligned copy, as a loader holds a file.
    std::vector<uint32_t> words((buffer.size() + 3) / 4 + 1);
    std::memcpy(words.data(), buffer.data(), buffer.size());
    return verifyCsbFile(reinterpret_cast<const uint8_t*>(words.data()), buffer.size());
}

TEST(CsbVerifierTest, AcceptsWellFormedScenesAndRefusesDamagedOnes)
{
    SceneBuilder s;
    auto spriteProps = [&] {
        auto common = s.nodeProps("sprite");
        auto path = s.b.CreateString("a.png");
        auto plist = s.b.CreateString("");
        auto res = CreateResourceData(s.b, path, plist, 0);
        const CsbBlendFunc blend(1, 771);
        return CreateCsbSpriteProps(s.b, Offset<CsbNodeProps>(common.o), res, &blend).Union();
    }();
    auto sprite = s.node("Sprite", spriteProps);
    auto plain = s.node("UnknownThing", s.nodeProps());
    auto bare = s.node("Node", Offset<void>());
    const std::string good = s.finish(s.node("Node", s.nodeProps("root"), {sprite, plain, bare}));
    EXPECT_TRUE(verify(good));

    EXPECT_FALSE(verifyCsbFile(nullptr, 0));
    EXPECT_FALSE(verify(std::string("\x01\x00", 2)));
    // Every truncation is refused.
    for (size_t n = 0; n < good.size(); n += 3)
        EXPECT_FALSE(verify(good.substr(0, n))) << n;
    // A root offset past the end.
    std::string far = good;
    // The root offset is the first four bytes, low byte first, so it becomes at least 0xFFF0, or
    // 65520.
    far[0] = '\xF0';
    far[1] = '\xFF';
    EXPECT_FALSE(verify(far));
}

TEST(CsbVerifierTest, ReadsEachTableAsTheClassTheLoaderPicks)
{
    // A table whose slot 4 is a large integer: fine as an unknown class's
    // table, out of range where slot 4 is the common table's offset.
    auto build = [](const std::string& className, const std::string& custom) {
        SceneBuilder s;
        CsbIntFrameBuilder f(s.b);
        // frameIndex fills slot 4, the first one. Read as an offset it points 0x7FFFFFF0 bytes
        // ahead, outside the buffer, so a refusal shows that the table was read as a known class.
        f.add_frameIndex(0x7FFFFFF0);
        auto data = f.Finish().Union();
        return s.finish(s.node("Node", s.nodeProps(), {s.node(className.c_str(), data, {}, custom.c_str())}));
    };
    EXPECT_TRUE(verify(build("Foo", "")));
    EXPECT_FALSE(verify(build("Panel", "")));      // aliased to Layout
    EXPECT_FALSE(verify(build("Foo", "Sprite")));  // the custom class wins
    EXPECT_FALSE(verify(build("ProjectNode", ""))); // fixed classes by name
    // A custom name does not override a fixed class, so the unknown Foo cannot hide the bad
    // offset.
    EXPECT_FALSE(verify(build("SimpleAudio", "Foo")));
    // Every reader the loaders register, by class and by custom class.
    std::vector<vevedstudio::ReaderRecord> records = vevedstudio::nodeReaderRecords();
    const auto& widgets = vevedstudio::widgetReaderRecords();
    records.insert(records.end(), widgets.begin(), widgets.end());
    ASSERT_EQ(28u + 15u, records.size());
    for (const auto& r : records) {
        std::string name = r.name;
        ASSERT_EQ(name.substr(name.size() - 6), "Reader");
        name.resize(name.size() - 6);
        EXPECT_FALSE(verify(build(name, ""))) << name;
        EXPECT_FALSE(verify(build("Foo", name))) << name;
    }
    // The simulator walk picks by class only: its verification follows.
    const std::string custom = build("Foo", "Sprite");
    std::vector<uint32_t> words(custom.size() / 4 + 1);
    std::memcpy(words.data(), custom.data(), custom.size());
    // With false the custom class is ignored, so the node counts as the unknown Foo and a buffer
    // that failed above now passes.
    EXPECT_TRUE(verifyCsbFile(reinterpret_cast<const uint8_t*>(words.data()), custom.size(), false));
}

TEST(CsbVerifierTest, RefusesTablesReachedOverAndOver)
{
    // Two shared levels of 300: 90,301 nodes from a few kilobytes.
    auto shared = [](int fanOut) {
        // Each repeat costs only a 4-byte offset in a vector, so two lists of 300 add 2400 bytes,
        // while a walk visits 1 + 300 + 300 * 300 nodes. A fan-out of 1 keeps the same shape with
        // 3 nodes, so depth and layout are not what gets refused.
        SceneBuilder s;
        auto leaf = s.node("Node", s.nodeProps());
        auto mid = s.node("Node", s.nodeProps(), std::vector<Offset<CsbNodeTree>>(size_t(fanOut), leaf));
        return s.finish(s.node("Node", s.nodeProps(), std::vector<Offset<CsbNodeTree>>(size_t(fanOut), mid)));
    };
    const std::string bomb = shared(300);
    EXPECT_LT(bomb.size(), 4000u);
    EXPECT_FALSE(verify(bomb));
    EXPECT_TRUE(verify(shared(1)));
    // As many distinct nodes as the bomb's bytes could hold pass.
    SceneBuilder s;
    std::vector<Offset<CsbNodeTree>> kids;
    for (int i = 0; i < 3000; ++i)
        kids.push_back(s.node("Node", s.nodeProps()));
    EXPECT_TRUE(verify(s.finish(s.node("Node", s.nodeProps(), kids))));

    // The timeline: one timeline of one frame listed 300 times each.
    FlatBufferBuilder b(1024);
    auto frame = CreateCsbFrame(b, 0, 0, 0, 0, 0, 0, CreateCsbBoolFrame(b, 0));
    auto timeline = CreateCsbTimeline(b, b.CreateString("VisibleForFrame"), 1,
                                      b.CreateVector(std::vector<Offset<CsbFrame>>(300, frame)));
    auto action = CreateCsbNodeAction(b, 10, 1, b.CreateVector(std::vector<Offset<CsbTimeline>>(300, timeline)));
    // The node tree is left at 0, so the repetition is all in the action: 300 * 300 = 90,000 frame
    // visits.
    b.Finish(CreateCsbFile(b, 0, 0, 0, 0, action));
    const std::string frames(reinterpret_cast<const char*>(b.GetBufferPointer()), b.GetSize());
    EXPECT_LT(frames.size(), 4000u);
    EXPECT_FALSE(verify(frames));
}

TEST(CsbVerifierTest, RefusesTreesDeeperThanTheLimit)
{
    // Builds from the leaf up, since a child's offset must exist before its parent. levels counts
    // the leaf, so chain(1) is a single node and a chain of exactly the limit is still accepted.
    auto chain = [](int levels) {
        SceneBuilder s;
        Offset<CsbNodeTree> tree = s.node("Node", s.nodeProps());
        for (int i = 1; i < levels; ++i)
            tree = s.node("Node", Offset<void>(), {tree});
        return s.finish(tree);
    };
    EXPECT_TRUE(verify(chain(kMaxNodeDepth)));
    EXPECT_FALSE(verify(chain(kMaxNodeDepth + 1)));
    EXPECT_FALSE(verify(chain(5000)));
}

TEST(CsbVerifierTest, WalksTabContainers)
{
    SceneBuilder s;
    CsbIntFrameBuilder f(s.b);
    f.add_frameIndex(0x7FFFFFF0);
    auto hostile = f.Finish().Union();
    auto page = s.node("Sprite", hostile);
    // The page hangs from the tab item, not from the node's children, so a walk that followed
    // children alone would miss its bad offset.
    auto item = CreateCsbTabItem(s.b, 0, page);
    auto items = s.b.CreateVector(std::vector<Offset<CsbTabItem>>{item});
    auto common = s.nodeProps();
    CsbTabControlPropsBuilder tabs(s.b);
    tabs.add_nodeProps(Offset<CsbNodeProps>(common.o));
    tabs.add_tabItems(items);
    auto tabData = tabs.Finish().Union();
    EXPECT_FALSE(verify(s.finish(s.node("TabControl", tabData))));
}

TEST(CsbVerifierTest, LanguageSets)
{
    FlatBufferBuilder b(1024);
    auto item = CreateCsbLanguageItem(b, b.CreateString("k"), b.CreateString("v"));
    b.Finish(CreateCsbLanguageSet(b, b.CreateVector(std::vector<Offset<CsbLanguageItem>>{item})));
    std::vector<uint32_t> words(b.GetSize() / 4 + 1);
    std::memcpy(words.data(), b.GetBufferPointer(), b.GetSize());
    auto* p = reinterpret_cast<const uint8_t*>(words.data());
    EXPECT_TRUE(verifyCsbLanguageSet(p, b.GetSize()));
    // The bytes are unchanged and only the stated length shrinks. The builder fills from the back,
    // so the buffer ends with one of the strings, 8 bytes of length, letter, terminator and
    // padding, and taking off 6 cuts into its length.
    EXPECT_FALSE(verifyCsbLanguageSet(p, b.GetSize() - 6));
}

} // namespace
