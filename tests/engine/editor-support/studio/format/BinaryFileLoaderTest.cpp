/*
 * Checks the reader of binary node trees on intact, damaged and oversized input. The tests turn
 * JSON into a file with the binarytree writer, then patch single header or body bytes to produce
 * one defect at a time. Nodes hold indexes and offsets into the loader's body, which is why their
 * accessors take the loader as an argument. A refused load must leave the loader empty and
 * reusable, while a successful one stays in place when another buffer is loaded.
 */
#include "engine/editor-support/studio/format/BinaryFileLoader.h"

#include "support/BinaryTreeWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

using vevedstudio::BinaryFileLoader;
using vevedstudio::BinaryNode;

// The root has twelve members, and classname counts as one of them while also supplying the name
// of its object. The number 7777 is a placeholder of four digits, the same length as the text that
// later replaces it.
const char* kFixture = R"({"classname":"Panel","name":"root","visible":true,"hidden":false,"count":3,
    "scale":0.5,"nothing":null,"label":"null","missing":7777,"items":[1,2.5,-3],
    "children":[{"classname":"Button","tag":9}],"size":{"width":40,"height":20}})";

// Name → child of a node.
std::map<std::string, BinaryNode*> childrenOf(const BinaryFileLoader& tree, const BinaryNode* node)
{
    // Siblings lie next to each other, so the first child serves as an array. With no children the
    // loop does not run and a null first is never touched. The pointers lead into the loader's
    // body and last no longer than it does; of two equal names the later one wins.
    std::map<std::string, BinaryNode*> out;
    BinaryNode* first = node->getChildArray(&tree);
    for (int i = 0; i < node->getChildCount(); ++i)
        out[first[i].getName(&tree)] = first + i;
    return out;
}

// The fixture with the number 7777 written as the text "null".
std::string fixtureFile(bool compressed)
{
    rapidjson::Document doc;
    doc.Parse(kFixture);
    binarytree::Body body = binarytree::encode(doc);
    // Four characters replace four, so no offset in the body moves. The node keeps its number
    // type, which lets the test separate a number reading "null" from a string reading "null".
    body.bytes.replace(body.bytes.find("7777"), 4, "null");
    return binarytree::fileOf(body, compressed);
}

TEST(BinaryFileLoaderTest, ReadsEveryNodeKindStoredAndCompressed)
{
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        const std::string file = fixtureFile(compressed);
        BinaryFileLoader tree;
        ASSERT_TRUE(tree.loadBuffer(file.data(), file.size()));
        // The header is not copied: it points into the caller's buffer, which therefore has to
        // outlive any use of it.
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(file.data()), tree.header());
        BinaryNode* root = tree.rootNode();
        ASSERT_NE(nullptr, root);
        EXPECT_EQ(BinaryNode::kObject, root->getType(&tree));
        EXPECT_STREQ("Panel", root->getName(&tree));
        EXPECT_EQ(12, root->getChildCount());

        auto m = childrenOf(tree, root);
        struct Row {
            const char* key;
            int type;
            const char* value;
        };
        // Booleans read as "1" and "0" and null as an empty text. The text "null" is blanked only
        // for a string, as in label; the number missing returns it unchanged.
        const Row rows[] = {
            {"name", BinaryNode::kString, "root"}, {"visible", BinaryNode::kTrue, "1"},
            {"hidden", BinaryNode::kFalse, "0"},   {"count", BinaryNode::kNumber, "3"},
            {"scale", BinaryNode::kNumber, "0.5"}, {"nothing", BinaryNode::kNull, ""},
            {"label", BinaryNode::kString, ""},    {"missing", BinaryNode::kNumber, "null"},
        };
        for (const Row& r : rows) {
            // Stops before the map's operator[] could insert a null pointer for an absent key and
            // have it dereferenced.
            ASSERT_TRUE(m.count(r.key)) << r.key;
            EXPECT_EQ(r.type, m[r.key]->getType(&tree)) << r.key;
            EXPECT_STREQ(r.value, m[r.key]->getValue(&tree)) << r.key;
        }
        // The "null" string stays empty for later reads, also in the body.
        EXPECT_STREQ("", m["label"]->getValue(&tree));
        // By now the text in the body itself is blank too. strstr stops at the first zero byte, so
        // only label's own string is searched.
        EXPECT_EQ(nullptr, std::strstr(tree.stringArea() + m["label"]->valueOffset(), "null"));

        BinaryNode* items = m["items"];
        EXPECT_EQ(BinaryNode::kArray, items->getType(&tree));
        ASSERT_EQ(3, items->getChildCount());
        const char* numbers[] = {"1", "2.5", "-3"};
        for (int i = 0; i < 3; ++i) {
            BinaryNode* e = items->getChild(&tree, i);
            // A scalar array element is marked by a negative object index together with an
            // attribute index of zero or more.
            EXPECT_LT(e->objectIndex(), 0);
            EXPECT_GE(e->attributeIndex(), 0);
            EXPECT_EQ(BinaryNode::kNumber, e->getType(&tree));
            // An element has no key of its own, so it answers with the name of its array.
            EXPECT_STREQ("items", e->getName(&tree));
            EXPECT_STREQ(numbers[i], e->getValue(&tree));
            EXPECT_EQ(0, e->getChildCount());
            EXPECT_EQ(nullptr, e->getChildArray(&tree));
        }
        // An index equal to the child count gives null, not the node that happens to follow in
        // memory.
        EXPECT_EQ(nullptr, items->getChild(&tree, 3));

        BinaryNode* button = m["children"]->getChild(&tree, 0);
        ASSERT_NE(nullptr, button);
        EXPECT_EQ(BinaryNode::kObject, button->getType(&tree));
        EXPECT_STREQ("Button", button->getName(&tree));
        EXPECT_STREQ("9", childrenOf(tree, button)["tag"]->getValue(&tree));

        EXPECT_EQ(BinaryNode::kObject, m["size"]->getType(&tree));
        EXPECT_STREQ("20", childrenOf(tree, m["size"])["height"]->getValue(&tree));
    }
}

TEST(BinaryFileLoaderTest, StoredBodyIsCopiedAndASecondLoadKeepsTheFirst)
{
    const std::string first = binarytree::writeJson(R"({"a":"first"})");
    const std::string second = binarytree::writeJson(R"({"a":"second"})");
    BinaryFileLoader tree;
    ASSERT_TRUE(tree.loadBuffer(first.data(), first.size()));
    // A stored body is exactly what follows the header, and the loader keeps its own copy of it.
    ASSERT_EQ(first.size() - BinaryFileLoader::kHeaderSize, tree.bodySize());
    EXPECT_EQ(0, std::memcmp(first.data() + BinaryFileLoader::kHeaderSize, tree.body(), tree.bodySize()));
    // The second load reports success but changes nothing, so the return value does not tell
    // whether this buffer was the one read. The value below is still "first".
    EXPECT_TRUE(tree.loadBuffer(second.data(), second.size()));
    EXPECT_STREQ("first", tree.rootNode()->getChild(&tree, 0)->getValue(&tree));
}

TEST(BinaryFileLoaderTest, RootArrayAndArrayOfArrays)
{
    const std::string file = binarytree::writeJson(R"([[true,"x"],[]])", true);
    BinaryFileLoader tree;
    ASSERT_TRUE(tree.loadBuffer(file.data(), file.size()));
    BinaryNode* root = tree.rootNode();
    EXPECT_EQ(BinaryNode::kArray, root->getType(&tree));
    ASSERT_EQ(2, root->getChildCount());
    BinaryNode* inner = root->getChild(&tree, 0);
    EXPECT_EQ(BinaryNode::kArray, inner->getType(&tree));
    EXPECT_EQ(BinaryNode::kTrue, inner->getChild(&tree, 0)->getType(&tree));
    EXPECT_EQ(BinaryNode::kString, inner->getChild(&tree, 1)->getType(&tree));
    // The empty inner array is a node like any other but returns null as its child array, so check
    // the count before indexing.
    EXPECT_EQ(nullptr, root->getChild(&tree, 1)->getChildArray(&tree));
}

// Node i of a body written by the writer lies at nodeOffset + 16 i; the
// writer lays children out after their parent, root first.
size_t nodeAt(const binarytree::Body& b, size_t i)
{
    // Seen from a node's start, the cases below patch the object index at byte 0, the attribute
    // index at 2, the child count at 4, the value offset at 8 and the child list offset at 12.
    // Node 2's child list offset is thus at nodeOffset + 44.
    return b.nodeOffset + i * 16;
}

TEST(BinaryFileLoaderTest, CorruptFilesFailAndLeaveTheTreeEmpty)
{
    rapidjson::Document doc;
    doc.Parse(R"({"a":"text","b":{"c":1,"d":[1,2]}})");
    const binarytree::Body good = binarytree::encode(doc);
    // Nodes: 0 root, 1 "a", 2 "b", 3 "c", 4 "d", 5-6 elements.
    using Patch = std::string (*)(const binarytree::Body&);
    // The makers capture nothing, so they convert to plain function pointers. Each works on its
    // own copy of the body or file, so no case sees another's damage.
    struct Case {
        const char* what;
        Patch make;
    };
    const Case cases[] = {
        {"short header", [](const binarytree::Body& b) { return binarytree::fileOf(b, false).substr(0, 87); }},
        {"stored body past the file",
         [](const binarytree::Body& b) {
             std::string f = binarytree::fileOf(b, false);
             return f.substr(0, f.size() - 1);
         }},
        {"compressed size past the file",
         [](const binarytree::Body& b) {
             std::string f = binarytree::fileOf(b, true);
             // The field at 68 is the compressed size. The whole file's length is too much by the
             // size of the header, because the data starts after it.
             binarytree::patchU32(f, 68, uint32_t(f.size()));
             return f;
         }},
        {"body over 256 MiB",
         [](const binarytree::Body& b) {
             std::string f = binarytree::fileOf(b, true);
             // The field at 64 is the inflated size; 268435457 is one byte above the limit.
             binarytree::patchU32(f, 64, (256u << 20) + 1);
             return f;
         }},
        {"short inflate",
         [](const binarytree::Body& b) {
             std::string f = binarytree::fileOf(b, true);
             // The header promises 16 bytes more than the stream yields, and a body that comes out
             // short has to be refused.
             binarytree::patchU32(f, 64, uint32_t(b.bytes.size() + 16));
             return f;
         }},
        {"bad zlib",
         [](const binarytree::Body& b) {
             std::string f = binarytree::fileOf(b, true);
             // The size fields at 64 and 68 are left intact, so the refusal has to come from
             // inflating and not from the size checks.
             for (size_t i = 90; i < f.size(); ++i)
                 f[i] = char(f[i] ^ 0x5a);
             return f;
         }},
        {"node area past the body",
         [](const binarytree::Body& b) {
             binarytree::Body c = b;
             // Leaves 8 bytes for the node area, half of one 16-byte node.
             c.nodeOffset = uint32_t(b.bytes.size() - 8);
             return binarytree::fileOf(c, false);
         }},
        {"string area past the body",
         [](const binarytree::Body& b) {
             binarytree::Body c = b;
             c.stringOffset = uint32_t(b.bytes.size() + 1);
             return binarytree::fileOf(c, false);
         }},
        {"value offset past the body",
         [](const binarytree::Body& b) {
             binarytree::Body c = b;
             // An offset this close to the top of the 32-bit range can wrap to a small number when
             // a base is added, so a check on a 32-bit sum could let it pass.
             binarytree::patchU32(c.bytes, nodeAt(c, 1) + 8, 0xfffffff0u);
             return binarytree::fileOf(c, false);
         }},
        {"unterminated string",
         [](const binarytree::Body& b) {
             // The body's last byte is the terminating zero of its last string. Once overwritten,
             // a search for the end of that string would leave the body.
             binarytree::Body c = b;
             // The last string of the area is element 6's value, "2".
             c.bytes.back() = 'x';
             return binarytree::fileOf(c, false);
         }},
        {"object index past the table",
         [](const binarytree::Body& b) {
             binarytree::Body c = b;
             // Asks for object 64, while the document contains two objects.
             c.bytes[nodeAt(c, 1)] = 0x40;
             return binarytree::fileOf(c, false);
         }},
        {"attribute index past the area",
         [](const binarytree::Body& b) {
             binarytree::Body c = b;
             c.bytes[nodeAt(c, 1) + 2] = 0x7f;
             return binarytree::fileOf(c, false);
         }},
        {"child count past the body",
         [](const binarytree::Body& b) {
             binarytree::Body c = b;
             // 200 children take 3200 bytes. The count is a single byte above 127, so it must be
             // read as unsigned.
             c.bytes[nodeAt(c, 0) + 4] = char(200);
             return binarytree::fileOf(c, false);
         }},
        {"child list offset past the body",
         [](const binarytree::Body& b) {
             binarytree::Body c = b;
             binarytree::patchU32(c.bytes, nodeAt(c, 2) + 12, 0x7ffffff0u);
             return binarytree::fileOf(c, false);
         }},
        {"cyclic child list",
         [](const binarytree::Body& b) {
             // Offset 16 into the node area is node 1, the root's first child. As "b" is itself
             // one of those children, it becomes its own descendant, and a walk without a bound
             // would never end.
             binarytree::Body c = b;
             // "b" lists the root's children as its own.
             binarytree::patchU32(c.bytes, nodeAt(c, 2) + 12, 16);
             return binarytree::fileOf(c, false);
         }},
        {"array element of type 7",
         [](const binarytree::Body& b) {
             binarytree::Body c = b;
             // In an array element byte 4 holds the value type, where an object such as the root
             // has its child count.
             c.bytes[nodeAt(c, 5) + 4] = 7;
             return binarytree::fileOf(c, false);
         }},
    };
    const std::string valid = binarytree::fileOf(good, true);
    for (const Case& c : cases) {
        const std::string file = c.make(good);
        BinaryFileLoader tree;
        EXPECT_FALSE(tree.loadBuffer(file.data(), file.size())) << c.what;
        EXPECT_FALSE(tree.isLoaded()) << c.what;
        EXPECT_EQ(nullptr, tree.rootNode()) << c.what;
        // The same loader then takes a valid file, which shows that the refused one left no state
        // behind.
        EXPECT_TRUE(tree.loadBuffer(valid.data(), valid.size())) << c.what;
    }
}

// The largest allocation while `recording`, through the sanitizer's hooks.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));
bool recording = false;
size_t largest = 0;

TEST(BinaryFileLoaderTest, ABodyZlibCouldNotInflateFromItsDataIsNotAllocated)
{
    // The hook function is a weak symbol, so its address is null in a build without the sanitizer.
    if (!__sanitizer_install_malloc_and_free_hooks)
        GTEST_SKIP() << "needs the sanitizer's allocation hooks";
    // Being static, the installation happens once per process even if the test is repeated. A
    // result of 0 means that the hooks could not be installed.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, size_t size) {
            if (recording && size > largest)
                largest = size;
        },
        [](const volatile void*) {});
    ASSERT_NE(installed, 0);
    rapidjson::Document doc;
    doc.Parse(R"({"a":1})");
    const std::string valid = binarytree::fileOf(binarytree::encode(doc), true);
    // 100 MiB from what the file holds (under 100 bytes), and from 1 byte.
    for (uint32_t compressed : {uint32_t(valid.size() - BinaryFileLoader::kHeaderSize), 1u}) {
        std::string file = valid;
        binarytree::patchU32(file, 64, 100u << 20);
        binarytree::patchU32(file, 68, compressed);
        BinaryFileLoader tree;
        largest = 0;
        // Recording spans the load alone; allocations made by the assertions would otherwise count
        // as well.
        recording = true;
        const bool loaded = tree.loadBuffer(file.data(), file.size());
        recording = false;
        EXPECT_FALSE(loaded);
        EXPECT_LT(largest, size_t(1) << 20) << compressed;
    }
    BinaryFileLoader tree;
    EXPECT_TRUE(tree.loadBuffer(valid.data(), valid.size()));
}

TEST(BinaryFileLoaderTest, DepthIsLimited)
{
    // The innermost number counts as a level: nested(3) gives "[[1]]", two arrays and a value.
    auto nested = [](int levels) {
        return std::string(size_t(levels - 1), '[') + "1" + std::string(size_t(levels - 1), ']');
    };
    for (int levels : {256, 257}) {
        const std::string file = binarytree::writeJson(nested(levels));
        ASSERT_FALSE(file.empty());
        BinaryFileLoader tree;
        // The expectation is taken from kMaxDepth, so the test follows a changed limit, but 256
        // and 257 only probe its edge while it stays at 256.
        EXPECT_EQ(levels <= BinaryFileLoader::kMaxDepth, tree.loadBuffer(file.data(), file.size())) << levels;
    }
}

TEST(BinaryFileLoaderTest, WriterRefusesMoreThan255Children)
{
    std::string json = "[";
    // A node's child count is one byte, in which 256 would wrap to 0. The writer reports its
    // refusal with an empty string.
    for (int i = 0; i < 256; ++i)
        json += (i ? ",1" : "1");
    EXPECT_TRUE(binarytree::writeJson(json + "]").empty());
}

} // namespace
