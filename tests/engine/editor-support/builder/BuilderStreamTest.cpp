// The builder stream primitives, corrupt documents, the value conversions
// and the builder actions, without a window.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Data.h"
#include "engine/editor-support/builder/CCBActions.h"
#include "engine/editor-support/builder/CCBReader.h"
#include "engine/editor-support/builder/CCBSequence.h"
#include "engine/editor-support/builder/CCBValue.h"
#include "engine/editor-support/builder/NodeLoaderLibrary.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/IntervalActions.h"

#include "support/CcbiWriter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace builder_stream_test {

using testsupport::CcbiDocument;
using testsupport::CcbiNode;
using testsupport::CcbiStream;
using testsupport::logOf;
using veved2d::Node;
using veved2d::Size;
using veved2d::Vec2;
using vevedbuilder::CCBReader;
namespace ccbi = testsupport::ccbi;

const char* const kCorrupt = "CCBReader: corrupt or truncated file";

// The search restarts one character after each hit, so overlapping matches would count separately.
// The tests use it to require exactly one log line where finding the text once would not be
// enough.
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Callers such as feed pass temporary strings and read from the data later, so the Data object
// must hold its own bytes.
std::shared_ptr<veved2d::Data> dataOf(const std::string& bytes)
{
    auto data = std::make_shared<veved2d::Data>();
    data->copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ssize_t>(bytes.size()));
    return data;
}

// Gives each test a fresh reader and an autorelease pool. feed hands the reader bare bytes with no
// header, so the read functions start at byte 0 and can be tested one at a time.
class BuilderStream : public ::testing::Test {
protected:
    void SetUp() override { reader = new CCBReader(); }
    void TearDown() override
    {
        // The reader comes from new and is not autoreleased, so the fixture must drop that
        // reference itself; clearing the pool alone would leak it.
        reader->release();
        pool.clear();
    }
    void feed(const std::string& bytes) { reader->setDocument(dataOf(bytes), nullptr); }

    veved2d::AutoreleasePool pool;
    CCBReader* reader = nullptr;
};

// The value plus one is written in binary after one zero bit fewer than it has digits, filling
// each byte from its lowest bit. So 5 becomes 6, binary 110, stored as the bits 0 0 1 1 0, which
// is 0x0C. In the signed rows, 0, -1 and 1 are sent as the numbers 1, 2 and 3.
TEST_F(BuilderStream, PackedIntegersMatchTheirBytes)
{
    struct Case {
        bool isSigned;
        int value;
        unsigned char byte;
    } cases[] = {{false, 0, 0x01}, {false, 1, 0x02}, {false, 2, 0x06}, {false, 3, 0x04}, {false, 5, 0x0C},
                 {true, 0, 0x01},  {true, -1, 0x02}, {true, 1, 0x06}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CcbiStream out;
        if (c.isSigned)
            out.s(c.value);
        else
            out.u(static_cast<std::uint32_t>(c.value));
        // The writer is checked against a byte given by hand before the reader sees it; otherwise
        // the same mistake in both would cancel out.
        ASSERT_EQ(out.bytes, std::string(1, static_cast<char>(c.byte)));
        feed(out.bytes);
        EXPECT_EQ(reader->readInt(c.isSigned), c.value);
        EXPECT_FALSE(reader->isCorrupt());
    }
}

TEST_F(BuilderStream, ACodeSpanningBytesSkipsTheRestOfItsLastByte)
{
    CcbiStream out;
    // 300 is sent as 301, which has nine digits, so with eight zeros in front it takes 17 bits:
    // three bytes, with the last seven bits unused. The next value must start on a fresh byte.
    out.u(300);
    out.s(-70000);
    // The largest value whose plus one still fits in 32 bits. It takes 31 zeros and 32 digits, 63
    // bits in all.
    out.u(0xffffffffu - 1);
    out.byte(0xAB);
    EXPECT_GT(out.bytes.size(), 4u);
    feed(out.bytes);
    EXPECT_EQ(reader->readInt(false), 300);
    EXPECT_EQ(reader->readInt(true), -70000);
    EXPECT_EQ(reader->readInt(false), -2); // 0xfffffffe truncated to 32 bits
    // A plain byte after the three codes proves that the reader is back on a byte boundary and has
    // neither lost nor kept a byte.
    EXPECT_EQ(reader->readByte(), 0xAB);
    EXPECT_FALSE(reader->isCorrupt());
}

TEST_F(BuilderStream, FloatsByCode)
{
    // The first byte picks the form. Codes 0 to 3 are whole values with no more bytes, 4 is
    // followed by a packed signed integer, and 5 by four bytes of an IEEE float, lowest byte
    // first: 00 00 20 C1 is 0xC1200000, or -10. Code 9 reads like 5. Strings with zero bytes need
    // an explicit length, or they would end at the first zero.
    struct Case {
        std::string bytes;
        float value;
    } cases[] = {{std::string("\x00", 1), 0.0f},
                 {"\x01", 1.0f},
                 {"\x02", -1.0f},
                 {"\x03", 0.5f},
                 {"\x04\x0C", -3.0f},
                 {std::string("\x05\x00\x00\x80\x3F", 5), 1.0f},
                 {std::string("\x05\x00\x00\x20\xC1", 5), -10.0f},
                 {std::string("\x09\x00\x00\x80\x3F", 5), 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The extra byte is a marker: it is read correctly only if the float consumed exactly its
        // own bytes.
        feed(c.bytes + "\x7F");
        EXPECT_EQ(reader->readFloat(), c.value);
        EXPECT_EQ(reader->readByte(), 0x7F) << "the float took the wrong number of bytes";
    }
}

TEST_F(BuilderStream, TableStringsEmptyAndHoldingZero)
{
    // Each string has a two-byte length, high byte first. The three strings take 2 + 5 + 4 = 11
    // bytes, and the literal is split after \x03 so that the letter a does not join the escape.
    feed(std::string("\x00\x00\x00\x03" "a\0b" "\x00\x02" "hi", 11));
    EXPECT_EQ(reader->readUTF8(), "");
    // The text stops at the zero byte, but all three bytes must be consumed, or the next length
    // would be read from the wrong place.
    EXPECT_EQ(reader->readUTF8(), "a");
    EXPECT_EQ(reader->readUTF8(), "hi");
    EXPECT_FALSE(reader->isCorrupt());
}

TEST_F(BuilderStream, ReadsPastTheEndGiveZeroAndOneLogLine)
{
    const std::string log = logOf([&] {
        // The length promises five bytes and only two follow. From then on each read gives zero,
        // empty or false, and only the first failure is logged.
        feed(std::string("\x00\x05" "ab", 4));
        EXPECT_EQ(reader->readUTF8(), "");
        EXPECT_EQ(reader->readInt(false), 0);
        EXPECT_EQ(reader->readFloat(), 0.0f);
        EXPECT_FALSE(reader->readBool());
    });
    EXPECT_TRUE(reader->isCorrupt());
    EXPECT_EQ(count(log, kCorrupt), 1) << log;

    // 40 zero bits before the first one.
    const std::string zeros = logOf([&] {
        // A number that long cannot fit in 32 bits, so it counts as corrupt although bytes remain.
        // The same reader was already corrupt; setDocument must reset that state, or no new line
        // would be logged.
        feed(std::string("\x00\x00\x00\x00\x00\x01", 6));
        EXPECT_EQ(reader->readInt(false), 0);
    });
    EXPECT_EQ(count(zeros, kCorrupt), 1) << zeros;
}

// Having no data is not the same as having bad data: the reads give the same empty results but log
// no corruption.
TEST_F(BuilderStream, AReaderNeverGivenDataReadsNothing)
{
    const std::string log = logOf([&] {
        EXPECT_EQ(reader->readInt(true), 0);
        EXPECT_EQ(reader->readUTF8(), "");
        EXPECT_EQ(reader->readCachedString(), "");
        EXPECT_EQ(reader->readFloat(), 0.0f);
        EXPECT_FALSE(reader->readCallbackKeyframesForSeq(nullptr));
        EXPECT_EQ(reader->readDocument(true, nullptr), nullptr);
    });
    EXPECT_EQ(count(log, kCorrupt), 0);

    auto* manager = new vevedbuilder::CCBAnimationManager();
    const std::string run = logOf([&] {
        manager->runAnimationsForSequenceNamed("none");
        manager->runAnimationsForSequenceIdTweenDuration(3, 0.5f);
    });
    // One line for each of the two failed lookups, by name and by id; neither may crash with no
    // sequences loaded.
    EXPECT_EQ(testsupport::lineCount(run), 2) << run;
    EXPECT_EQ(manager->actionForCallbackChannel(nullptr), nullptr);
    EXPECT_EQ(manager->actionForSoundChannel(nullptr), nullptr);
    EXPECT_EQ(manager->getRunningSequenceName(), nullptr);
    manager->release();
}

// A document of plain nodes with every kind of record the reader itself
// decodes: sequences with both channels, animated properties, regular and
// extra properties, members and children.
CcbiDocument fixture()
{
    // The truncation test relies on the variety here, since a record kind that is left out is
    // never cut in the middle. It also expects the tag 7 and exactly two children, so change them
    // together.
    CcbiDocument doc;
    testsupport::CcbiSequence seq;
    seq.duration = 2.5f;
    seq.name = "intro";
    seq.id = 0;
    seq.chained = 0;
    seq.callbacks.push_back({0.5f, "onHalf", 1});
    seq.sounds.push_back({1.0f, "ding.wav", 1.0f, 0.0f, 1.0f});
    doc.sequences.push_back(seq);
    doc.autoPlay = -1;
    doc.root.memberTarget = 0;
    doc.root.add(ccbi::size("contentSize", 200, 100))
        .add(ccbi::position("position", 10.25f, 20, 1))
        .add(ccbi::integer("tag", 7))
        .add(ccbi::text(24, "note", "hello"))
        .extra(ccbi::boolean("visible", true));
    CcbiNode child;
    child.memberTarget = 1;
    child.memberName = "child";
    child.track(0, ccbi::track("rotation", 5, {ccbi::key(0, ccbi::number(0)), ccbi::key(1.5f, ccbi::number(90), 3, 2.0f)}));
    child.track(0, ccbi::track("opacity", 12, {ccbi::key(0, ccbi::byteValue(10))}));
    // rotation and opacity appear both as animated tracks and as plain properties, so both ways of
    // reading them are covered for the same node.
    child.add(ccbi::degrees("rotation", 12.5f)).add(ccbi::scale("scale", 2, 3, 0)).add(ccbi::byte("opacity", 5));
    doc.root.child(child).child(CcbiNode());
    return doc;
}

TEST_F(BuilderStream, EveryTruncationOfADocumentGivesNullWithOneLogLine)
{
    const std::string bytes = fixture().encode();
    {
        // The complete document must load first. If the fixture itself were broken, every cut
        // below would give null and prove nothing.
        auto* whole = new CCBReader(vevedbuilder::NodeLoaderLibrary::createWithDefaultLoaders());
        Node* root = nullptr;
        const std::string log = logOf([&] { root = whole->readNodeGraphFromData(dataOf(bytes), nullptr, Size(480, 320)); });
        ASSERT_NE(root, nullptr) << log;
        EXPECT_EQ(root->getChildrenCount(), 2);
        EXPECT_EQ(root->getTag(), 7);
        whole->release();
    }
    // Starts at 1 because empty input is turned away without the corruption line, as
    // HeaderRejections shows. Cuts of 1 to 3 bytes end inside the four-byte magic and must still
    // be reported.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        auto* part = new CCBReader(vevedbuilder::NodeLoaderLibrary::createWithDefaultLoaders());
        // A made-up non-null address, never dereferenced, so that the null checked below can only
        // have come from the call.
        Node* root = reinterpret_cast<Node*>(1);
        const std::string log = logOf([&] { root = part->readNodeGraphFromData(dataOf(bytes.substr(0, cut)), nullptr, Size(480, 320)); });
        EXPECT_EQ(root, nullptr);
        // Exactly one line is wanted, even though the failure is noticed deep inside nested reads
        // and passes through several callers.
        EXPECT_EQ(count(log, kCorrupt), 1) << log;
        part->release();
        // Drops what the partial load left in the pool, so that objects do not pile up over the
        // loop.
        pool.clear();
    }
}

TEST_F(BuilderStream, HugeCountsAndIndexesPastTheTableAreCorrupt)
{
    // Writes a valid start by hand: the magic, version 5, one flag and the string count. Each
    // document below then goes wrong at a later field.
    auto header = [](std::uint32_t strings) {
        CcbiStream s;
        s.bytes = "ibcc";
        s.u(5);
        s.boolean(false);
        s.u(strings);
        return s;
    };
    std::vector<std::string> documents;
    {
        // Announces over two billion strings and then ends. The reader has to notice the missing
        // bytes without first making room for that many.
        CcbiStream s = header(0x7fffffff);
        documents.push_back(s.bytes);
    }
    {
        CcbiStream s = header(1);
        s.bytes += CcbiStream::utf8("CCNode");
        s.u(0x40000000); // sequences
        documents.push_back(s.bytes);
    }
    {
        CcbiStream s = header(1);
        s.bytes += CcbiStream::utf8("CCNode");
        s.u(0);
        s.s(-1);
        s.u(5); // class name index past the table
        // A byte of 0x01 reads as the packed number 0, so the padding keeps the data from running
        // out. The failure must then come from the index itself, as the table holds one string and
        // only index 0 is valid.
        documents.push_back(s.bytes + std::string(16, '\x01'));
    }
    {
        CcbiStream s = header(1);
        s.bytes += CcbiStream::utf8("CCNode");
        s.u(0);
        s.s(-1);
        s.u(0);
        s.u(0);
        s.u(0);                   // no animated blocks
        // The class index is valid this time, so reading gets as far as the property counts, where
        // the huge number is the only thing wrong.
        s.u(0x10000000), s.u(0); // properties
        documents.push_back(s.bytes);
    }
    for (const std::string& doc : documents) {
        auto* r = new CCBReader(vevedbuilder::NodeLoaderLibrary::createWithDefaultLoaders());
        Node* root = reinterpret_cast<Node*>(1);
        const std::string log = logOf([&] { root = r->readNodeGraphFromData(dataOf(doc), nullptr, Size(1, 1)); });
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(count(log, kCorrupt), 1) << log;
        r->release();
    }
}

// These inputs are refused as not being a readable document at all, so none of them may log the
// corruption line. Only the wrong version explains itself; empty data and a wrong magic give null
// silently.
TEST_F(BuilderStream, HeaderRejections)
{
    CcbiDocument doc = fixture();
    std::string wrongMagic = doc.encode();
    wrongMagic[0] = 'x';
    // The version is changed only after the first document was encoded, so wrongMagic differs from
    // a good file in its first byte alone.
    doc.version = 4;
    const std::string oldVersion = doc.encode();
    for (const auto& c : {std::make_pair(std::string(), std::string()), std::make_pair(wrongMagic, std::string()),
                          std::make_pair(oldVersion, std::string("WARNING! Incompatible ccbi file version (file: 4 reader: 5)"))}) {
        auto* r = new CCBReader(vevedbuilder::NodeLoaderLibrary::createWithDefaultLoaders());
        Node* root = reinterpret_cast<Node*>(1);
        const std::string log = logOf([&] { root = r->readNodeGraphFromData(dataOf(c.first), nullptr, Size(1, 1)); });
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(log.find(kCorrupt), std::string::npos) << log;
        if (!c.second.empty())
            EXPECT_NE(log.find(c.second), std::string::npos) << log;
        else
            EXPECT_TRUE(log.empty()) << log;
        r->release();
    }
}

TEST(BuilderValues, AbsolutePositions)
{
    const Size container(480, 320);
    // Codes 1 to 3 measure from other corners: code 2 gives 480 - 10 = 470 and 320 - 20 = 300.
    // Code 4 takes percentages and drops the fraction towards zero, so 50 percent of 333 is 166
    // and -50 percent is -166, not -167. Code 6 is unknown and gives zero.
    struct Case {
        int code;
        Vec2 stored;
        Size container;
        Vec2 expected;
    } cases[] = {
        {0, Vec2(10, 20), container, Vec2(10, 20)},   {1, Vec2(10, 20), container, Vec2(10, 300)},
        {2, Vec2(10, 20), container, Vec2(470, 300)}, {3, Vec2(10, 20), container, Vec2(470, 20)},
        {4, Vec2(50, 50), Size(333, 333), Vec2(166, 166)}, {4, Vec2(-50, 50), Size(333, 333), Vec2(-166, 166)},
        {6, Vec2(10, 20), container, Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Vec2 p = vevedbuilder::absolutePosition(c.stored, c.code, c.container);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
    EXPECT_EQ(vevedbuilder::absolutePosition(Vec2(10, 20), 5, container).x, 10.0f) << "scale 1 until set";
    // The scale is shared by all readers in the process, so it is set back to 1 below; otherwise
    // later tests would run with 2.
    CCBReader::setResolutionScale(2);
    const Vec2 scaled = vevedbuilder::absolutePosition(Vec2(10, 20), 5, Size(1, 1));
    EXPECT_EQ(scaled.x, 20.0f);
    EXPECT_EQ(scaled.y, 40.0f);

    veved2d::AutoreleasePool pool;
    Node* node = Node::create();
    // Only code 1 multiplies by the resolution scale: 1.5 and 0.5 become 3 and 1. The stored y is
    // a third of x, which is why one expected number serves both axes.
    for (auto c : {std::make_pair(1, 3.0f), std::make_pair(0, 1.5f), std::make_pair(2, 1.5f)}) {
        vevedbuilder::applyRelativeScale(node, 1.5f, 0.5f, c.first);
        EXPECT_EQ(node->getScaleX(), c.second) << c.first;
        EXPECT_EQ(node->getScaleY(), c.second / 3.0f) << c.first;
    }
    CCBReader::setResolutionScale(1);

    // Numbers no integer holds give 0.
    EXPECT_EQ(vevedbuilder::truncatedPercent(1e30f, 1e10f), 0.0f);
    // NaN fails every comparison, so a check that only looks for values too large or too small
    // would let it through to the integer conversion.
    EXPECT_EQ(vevedbuilder::truncatedPercent(NAN, 100.0f), 0.0f);
}

TEST(BuilderActions, RotationsTakeTheLongWayAndInstantEasesJump)
{
    veved2d::AutoreleasePool pool;
    Node* node = Node::create();
    node->setRotation(350);
    auto* rotate = vevedbuilder::CCBRotateTo::create(1, 10);
    rotate->startWithTarget(node);
    // update takes the finished fraction, not seconds. Halfway from 350 to 10 is 350 - 340 / 2 =
    // 180; the short way through 360 would have given 0.
    rotate->update(0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 180.0f);
    // There is no reverse, so callers must expect null here.
    EXPECT_EQ(rotate->reverse(), nullptr);

    node->setRotationSkewX(0);
    auto* rotateX = vevedbuilder::CCBRotateXTo::create(2, 100);
    rotateX->startWithTarget(node);
    rotateX->update(0.25f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 25.0f);
    veved2d::ActionInterval* twin = rotateX->clone();
    // The clone must be of the same class and not its sibling, since the two actions turn
    // different properties.
    EXPECT_NE(dynamic_cast<vevedbuilder::CCBRotateXTo*>(twin), nullptr);
    EXPECT_EQ(dynamic_cast<vevedbuilder::CCBRotateTo*>(twin), nullptr);
    EXPECT_FLOAT_EQ(twin->getDuration(), 2.0f);

    auto* move = veved2d::MoveTo::create(2, Vec2(100, 0));
    auto* ease = vevedbuilder::CCBEaseInstant::create(move);
    ASSERT_NE(ease, nullptr);
    node->setPosition(Vec2(0, 0));
    ease->startWithTarget(node);
    // Even at fraction 0 the inner move is taken straight to its end, so the node stands at 100
    // from the first update onwards.
    ease->update(0.0f);
    EXPECT_EQ(node->getPosition().x, 100.0f);
    ease->update(0.6f);
    EXPECT_EQ(node->getPosition().x, 100.0f);

    auto* copy = ease->clone();
    ASSERT_NE(copy, nullptr);
    // The clone shares the inner action instead of copying it, so both eases work on the same
    // target and progress.
    EXPECT_EQ(copy->getInnerAction(), ease->getInnerAction());

    // The rotation has no reverse, so the ease around it has none either, and an ease cannot be
    // created without an inner action.
    EXPECT_EQ(vevedbuilder::CCBEaseInstant::create(rotate)->reverse(), nullptr);
    EXPECT_EQ(vevedbuilder::CCBEaseInstant::create(nullptr), nullptr);
}

TEST(BuilderSequences, RetainingSetters)
{
    veved2d::AutoreleasePool pool;
    auto* keyframe = new vevedbuilder::CCBKeyframe();
    Node* object = Node::create();
    object->retain();
    // create leaves one reference in the pool and retain adds another; clearing the pool leaves
    // just the test's own, which makes the counts below exact.
    pool.clear();
    keyframe->setObject(object);
    // Setting the same object again must not add a reference: the count stays at 2, one for the
    // test and one for the keyframe.
    keyframe->setObject(object);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    keyframe->release();
    EXPECT_EQ(object->getReferenceCount(), 1u);

    auto* seq = new vevedbuilder::CCBSequence();
    auto* channel = new vevedbuilder::CCBSequenceProperty();
    seq->setCallbackChannel(channel);
    channel->release();
    // The sequence now holds the only reference. A setter that released the old value before
    // retaining the new one would destroy the channel here and then use it.
    seq->setCallbackChannel(channel);
    EXPECT_EQ(channel->getReferenceCount(), 1u);
    seq->setSoundChannel(nullptr);
    seq->release();
    object->release();
}

} // namespace builder_stream_test

namespace builder_stream_test {

TEST_F(BuilderStream, SizesAndScalesConvertAgainstTheContainer)
{
    CcbiDocument doc;
    // The loader is called with Size(1, 1), so the results below are only right if each child is
    // measured against its parent's size, which must already be set when the child is read.
    doc.root.add(ccbi::size("contentSize", 333, 320));
    // The container is 333 by 320 and the scale is 2. Code 1 is a percentage of both sides, 166.5
    // cut to 166; code 2 subtracts, 333 - 20 = 313; codes 3 and 4 apply the percentage to the
    // width or the height only; code 5 multiplies by the scale. Code 9 is unknown and keeps the
    // numbers. The last row overflows a float and gives 0.
    struct Case {
        int code;
        float w, h;
        Size expected;
    } cases[] = {{0, 20, 10, Size(20, 10)},   {1, 50, -50, Size(166, -160)}, {2, 20, 10, Size(313, 310)},
                 {3, 50, 7, Size(166, 7)},    {4, 7, 50, Size(7, 160)},      {5, 20, 10, Size(40, 20)},
                 {9, 20, 10, Size(20, 10)},   {1, 1e38f, 1e38f, Size(0, 0)}};
    for (const Case& c : cases) {
        CcbiNode child;
        child.add(ccbi::size("contentSize", c.w, c.h, c.code));
        doc.root.child(child);
    }
    CcbiNode scaled;
    // A track without keys still marks the scale as animated, so that the animation manager
    // records a base value for it.
    scaled.track(0, ccbi::track("scale", 4, {}));
    scaled.add(ccbi::scale("scale", 1.5f, 0.5f, 1));
    doc.root.child(scaled);
    testsupport::CcbiSequence seq;
    doc.sequences.push_back(seq);

    CCBReader::setResolutionScale(2);
    auto* r = new CCBReader(vevedbuilder::NodeLoaderLibrary::createWithDefaultLoaders());
    Node* root = nullptr;
    const std::string log = logOf([&] { root = r->readNodeGraphFromData(dataOf(doc.encode()), nullptr, Size(1, 1)); });
    // Restored before the assertion, because a failed ASSERT leaves the function at once and would
    // keep the scale at 2 for later tests.
    CCBReader::setResolutionScale(1);
    ASSERT_NE(root, nullptr) << log;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(root->getChildren().at(static_cast<ssize_t>(i))->getContentSize(), cases[i].expected);
    }
    // Only the row with code 9 may produce this message.
    EXPECT_EQ(count(log, "Unknown CCB type."), 1) << log;
    Node* s = root->getChildren().back();
    // The node itself gets the scaled numbers, 1.5 * 2 = 3 and 0.5 * 2 = 1, while the base value
    // checked below keeps 1.5 with its code 1. Storing scaled numbers there would risk applying
    // the scale twice.
    EXPECT_EQ(s->getScaleX(), 3.0f);
    EXPECT_EQ(s->getScaleY(), 1.0f);
    const veved2d::Value& base = r->getAnimationManager()->getBaseValue(s, "scale");
    ASSERT_EQ(base.asValueVector().size(), 3u);
    EXPECT_EQ(base.asValueVector()[0].asFloat(), 1.5f) << "the base value keeps the stored numbers";
    EXPECT_EQ(base.asValueVector()[2].asInt(), 1);
    // Released last, because base is a reference into the animation manager obtained from this
    // reader.
    r->release();
}

} // namespace builder_stream_test
