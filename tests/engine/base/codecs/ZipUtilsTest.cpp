/*
 * Tests the decompressors and the zip reader on buffers in memory, with valid, cut, forged and
 * oversized input. The CCZ tests feed hand-made headers to inflateCCZBuffer and recover the key
 * stream by encrypting zeros; the encryption key is state shared inside ZipUtils, so tests that
 * compare key streams set it first. The inflate tests check growth from a size hint, the caller's
 * limit and the flag that tells a passed limit from a broken stream. The archive tests build a zip
 * with makeZip, sometimes patch its bytes, and read it through ZipFile::createWithBuffer.
 */
#include "engine/base/codecs/ZipUtils.h"
#include "engine/platform/files/FileUtils.h"

#include "engine/base/codecs/ZipTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <minizip/zip.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace zip_utils_test {

using ziptest::Bytes;
using ziptest::cczBuffer;
using ziptest::encryptCCZp;
using ziptest::gzipCompress;
using ziptest::Member;
using ziptest::patterned;
using ziptest::zlibCompress;
using veved2d::ZipFile;
using veved2d::ZipUtils;

// A limit no stream of these tests reaches.
constexpr size_t kNoLimit = SIZE_MAX;

// The key-stream words applied to a buffer of wordCount words.
std::vector<uint32_t> keyStreamFor(size_t wordCount)
{
    // XOR with zero leaves the key stream itself. Encryption starts at offset 12, so the zero
    // length field is the first word and the content is one word shorter: for 16 words, 60 content
    // bytes plus the 16 of the header, less 12, give 64.
    Bytes buffer = encryptCCZp(cczBuffer("CCZp", 0, 0, 0, Bytes(wordCount * 4 - 4, 0)));
    std::vector<uint32_t> words(wordCount);
    for (size_t i = 0; i < wordCount; ++i) {
        const unsigned char* p = buffer.data() + 12 + i * 4;
        // Puts the word together from its low byte up. The cast keeps the top byte from being
        // shifted into the sign bit of an int.
        words[i] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    return words;
}

// Takes the buffer by value because decryption works in place; the caller's bytes stay as they
// were and can be used again.
int inflateCCZ(Bytes buffer, std::string* result = nullptr)
{
    unsigned char* out = nullptr;
    const int n = ZipUtils::inflateCCZBuffer(buffer.data(), static_cast<ssize_t>(buffer.size()), &out);
    // On failure no buffer may be handed out, so there is nothing to free on this path.
    if (n < 0) {
        EXPECT_EQ(out, nullptr);
        return n;
    }
    if (result)
        result->assign(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    std::free(out);
    return n;
}

TEST(ZipUtilsDetect, BufferSignatures)
{
    Bytes ccz = cczBuffer("CCZ!", 0, 0, 0, {});
    EXPECT_TRUE(ZipUtils::isCCZBuffer(ccz.data(), 16));
    // The signature is intact, but a buffer shorter than the 16-byte header is not accepted.
    EXPECT_FALSE(ZipUtils::isCCZBuffer(ccz.data(), 15));
    Bytes cczp = cczBuffer("CCZp", 0, 0, 0, {});
    EXPECT_TRUE(ZipUtils::isCCZBuffer(cczp.data(), 16));
    Bytes other = cczBuffer("CCZx", 0, 0, 0, {});
    EXPECT_FALSE(ZipUtils::isCCZBuffer(other.data(), 16));

    const unsigned char gz[] = {0x1F, 0x8B};
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gz, 2));
    // The two bytes 1F 8B are the whole gzip mark, so one byte is too few.
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gz, 1));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(ccz.data(), 2));
}

TEST(ZipUtilsCCZ, PlainContainerHeaderRules)
{
    const std::string text = patterned(5000);
    const Bytes content = zlibCompress(text);
    const uint32_t n = static_cast<uint32_t>(text.size());

    std::string result;
    EXPECT_EQ(inflateCCZ(cczBuffer("CCZ!", 0, 2, n, content), &result), 5000);
    EXPECT_EQ(result, text);
    EXPECT_EQ(inflateCCZ(cczBuffer("CCZ!", 0, 0, n, content)), 5000);

    EXPECT_EQ(inflateCCZ(cczBuffer("CCZ!", 0, 3, n, content)), -1);  // version too new
    EXPECT_EQ(inflateCCZ(cczBuffer("CCZ!", 1, 0, n, content)), -1);  // not zlib
    EXPECT_EQ(inflateCCZ(cczBuffer("CCZ?", 0, 0, n, content)), -1);  // signature
    // The stream yields 5000 bytes while the header leaves room for 4999. Too much and too little
    // are both errors: the length must match exactly.
    EXPECT_EQ(inflateCCZ(cczBuffer("CCZ!", 0, 0, n - 1, content)), -1); // header too short for the content
    EXPECT_EQ(inflateCCZ(cczBuffer("CCZ!", 0, 0, n + 1, content)), -1); // content shorter than the header says
    // Eight bytes off the end remove the 4-byte checksum of the zlib stream and some of the data
    // before it.
    EXPECT_EQ(inflateCCZ(cczBuffer("CCZ!", 0, 0, n, Bytes(content.begin(), content.end() - 8))), -1);
    // One more than the largest int, the type in which the length is returned.
    EXPECT_EQ(inflateCCZ(cczBuffer("CCZ!", 0, 0, 0x80000000u, content)), -1);
    Bytes shortBuffer = cczBuffer("CCZ!", 0, 0, n, {});
    // Leaves 15 bytes, one short of a header.
    shortBuffer.pop_back();
    EXPECT_EQ(inflateCCZ(shortBuffer), -1);
}

// A header length beyond what deflate can reach from the payload is refused
// before the output is allocated (fuzzing found 2 GB allocations for a
// 20-byte file); the densest real stream still inflates.
TEST(ZipUtilsCCZ, HeaderLengthBoundByThePayload)
{
    const std::string zeros(4 << 20, '\0');
    const Bytes dense = zlibCompress(zeros);
    // Makes sure that the sample really is dense: more than 1000 bytes out for each byte in, close
    // to the 1032 that deflate can reach.
    ASSERT_LT(dense.size() * 1000, zeros.size());
    EXPECT_EQ(inflateCCZ(cczBuffer("CCZ!", 0, 0, static_cast<uint32_t>(zeros.size()), dense)), 4 << 20);

    const Bytes tiny = zlibCompress("x");
    EXPECT_EQ(inflateCCZ(cczBuffer("CCZ!", 0, 0, 0x7FFFFFFFu, tiny)), -1);
    // One byte more than deflate can reach at 1032 to 1. A 9-byte payload, for example, could
    // never give more than 9 * 1032 = 9288 bytes.
    EXPECT_EQ(inflateCCZ(cczBuffer("CCZ!", 0, 0, static_cast<uint32_t>(tiny.size() * 1032 + 1), tiny)), -1);
    EXPECT_EQ(inflateCCZ(cczBuffer("CCZ!", 0, 0, 1, tiny)), 1);
}

TEST(ZipUtilsCCZ, EncryptedContainerRoundTrips)
{
    const std::string text = patterned(300000); // long enough for the sparse part of the key stream
    const Bytes plain = cczBuffer("CCZp", 0, 0, static_cast<uint32_t>(text.size()), zlibCompress(text));
    const Bytes encrypted = encryptCCZp(plain);
    EXPECT_NE(encrypted, plain);
    // Signature, type, version and the reserved field are readable without the key. The length at
    // offset 12 is already encrypted.
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 12, encrypted.begin())); // header start stays plain

    std::string result;
    // The same XOR undoes itself, provided the key has not changed since the buffer was encrypted.
    EXPECT_EQ(inflateCCZ(encrypted, &result), static_cast<int>(text.size()));
    EXPECT_EQ(result, text);

    // "CCZp" demands version 0.
    EXPECT_EQ(inflateCCZ(cczBuffer("CCZp", 0, 1, 4, zlibCompress("abcd"))), -1);
}

TEST(ZipUtilsCCZ, KeyStreamCoversFirst512WordsThenEvery64th)
{
    // The key is shared by the whole process, so it is set here instead of relying on what an
    // earlier test left behind.
    ZipUtils::setCCZEncryptionKey(0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x0D0E0F10u);
    // Room for 1024 strided positions after the full part, enough to pass the end of the table and
    // start again at its first word, plus a few words beyond.
    const size_t words = 512 + 64 * 1024 + 8;
    const std::vector<uint32_t> stream = keyStreamFor(words);
    int zeroInFullPart = 0;
    for (size_t i = 0; i < 512; ++i)
        zeroInFullPart += stream[i] == 0;
    // A key word may happen to be zero, so one is tolerated; more would suggest words that were
    // skipped.
    EXPECT_LE(zeroInFullPart, 1);
    for (size_t i = 512; i < words; ++i) {
        // Between the strided positions the data must stay as it was, which shows as zero because
        // zeros were encrypted.
        if ((i - 512) % 64 != 0) {
            ASSERT_EQ(stream[i], 0u) << i;
        }
    }
    // Table words 512, 513, ... follow at the strided positions and wrap
    // to word 0 after 1023.
    EXPECT_NE(stream[512], stream[576]);
    // Strided position k lies at word 512 + 64 * k and uses table word (512 + k) modulo 1024. For
    // k = 512 that is word 0, for k = 513 word 1.
    EXPECT_EQ(stream[512 + 64 * 512], stream[0]);
    EXPECT_EQ(stream[512 + 64 * 513], stream[1]);
    // A trailing partial word is not touched.
    Bytes odd = encryptCCZp(cczBuffer("CCZp", 0, 0, 0, Bytes(6, 0)));
    // 16 header bytes and 6 of content. From offset 12 on there are 10 bytes: two whole words, up
    // to offset 19, and the two leftover bytes checked below.
    ASSERT_EQ(odd.size(), 22u);
    EXPECT_EQ(odd[20], 0);
    EXPECT_EQ(odd[21], 0);
}

TEST(ZipUtilsCCZ, ChangingTheKeyDerivesANewTable)
{
    ZipUtils::setCCZEncryptionKey(1, 2, 3, 4);
    const std::vector<uint32_t> first = keyStreamFor(16);
    EXPECT_EQ(keyStreamFor(16), first); // reused

    ZipUtils::setCCZEncryptionKey(1, 2, 3, 4); // same values: no new derivation
    EXPECT_EQ(keyStreamFor(16), first);

    // Part 3 is the last of the four key words, and it changes from 4 to 5. One changed word must
    // be enough to give another stream.
    ZipUtils::setCCZEncryptionKeyPart(3, 5);
    const std::vector<uint32_t> second = keyStreamFor(16);
    EXPECT_NE(second, first);

    // Valid parts are 0 to 3. The stream staying the same shows that the call changed nothing.
    ZipUtils::setCCZEncryptionKeyPart(4, 99); // out of range: ignored
    EXPECT_EQ(keyStreamFor(16), second);
}

TEST(ZipUtilsInflate, ZlibAndGzipStreams)
{
    const std::string text = patterned(700000); // beyond the 256 KB default hint
    // The same call has to accept both wrappers; the caller does not say which one it passes.
    for (const Bytes& stream : {zlibCompress(text), gzipCompress(text)}) {
        unsigned char* out = nullptr;
        ssize_t n = ZipUtils::inflateMemory(stream.data(), static_cast<ssize_t>(stream.size()), &out, kNoLimit);
        ASSERT_EQ(n, static_cast<ssize_t>(text.size()));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), text);
        std::free(out);

        // A hint of one byte forces the output buffer to grow many times over, without any effect
        // on the result.
        n = ZipUtils::inflateMemoryWithHint(stream.data(), static_cast<ssize_t>(stream.size()), &out, 1, kNoLimit);
        ASSERT_EQ(n, static_cast<ssize_t>(text.size()));
        std::free(out);
    }
}

TEST(ZipUtilsInflate, StreamsPastTheCallersLimitAreRefused)
{
    const std::string zeros(100000, '\0');
    struct Case {
        size_t limit;
        ssize_t hint;
        bool accepted;
    };
    // The hint is only a starting size, so it must not decide the outcome: one above the limit
    // neither fails a stream that fits nor lets through one that does not.
    const Case cases[] = {
        {100000, 1, true},        // exactly the limit, grown from one byte
        {100000, 1 << 20, true},  // a hint past the limit
        {99999, 1, false},        // one byte over
        {99999, 1 << 20, false},
        {4096, 256 * 1024, false}, // the default hint, far over
        {0, 1, false},
    };
    for (const Bytes& stream : {zlibCompress(zeros), gzipCompress(zeros)}) {
        for (const Case& c : cases) {
            unsigned char* out = reinterpret_cast<unsigned char*>(&out);
            // Starts as the opposite of the expected value, so the call has to write the flag on
            // success as well as on refusal.
            bool pastLimit = !c.accepted;
            const ssize_t n = ZipUtils::inflateMemoryWithHint(stream.data(), static_cast<ssize_t>(stream.size()),
                                                              &out, c.hint, c.limit, &pastLimit);
            EXPECT_EQ(pastLimit, !c.accepted) << c.limit << " " << c.hint;
            if (c.accepted) {
                EXPECT_EQ(n, 100000);
                EXPECT_NE(out, nullptr);
            } else {
                // These functions signal failure with 0 and a null buffer, not with -1 as the CCZ
                // ones do.
                EXPECT_EQ(n, 0) << c.limit;
                EXPECT_EQ(out, nullptr);
            }
            // Covers both outcomes, since free accepts null.
            std::free(out);
        }
        unsigned char* out = nullptr;
        bool pastLimit = false;
        // The default hint of 256 KB is larger than this limit of 50000, and the limit still has
        // to win.
        EXPECT_EQ(ZipUtils::inflateMemory(stream.data(), static_cast<ssize_t>(stream.size()), &out, 50000, &pastLimit),
                  0);
        EXPECT_TRUE(pastLimit);
        EXPECT_EQ(out, nullptr);
        // A cut stream is not a stream past the limit.
        EXPECT_EQ(ZipUtils::inflateMemory(stream.data(), static_cast<ssize_t>(stream.size() / 2), &out, kNoLimit,
                                          &pastLimit),
                  0);
        // The flag was left true by the call before, so false shows that it was reset.
        EXPECT_FALSE(pastLimit);
    }
}

TEST(ZipUtilsInflate, TruncatedOrBadStreamsFail)
{
    const std::string text = patterned(100000);
    const Bytes gz = gzipCompress(text);
    unsigned char* out = reinterpret_cast<unsigned char*>(&out);
    // The hint of 1 MiB has room for the whole text, so the missing end of the stream is what
    // makes this fail, not a lack of space.
    EXPECT_EQ(ZipUtils::inflateMemoryWithHint(gz.data(), static_cast<ssize_t>(gz.size() / 2), &out, 1 << 20, kNoLimit), 0);
    EXPECT_EQ(out, nullptr);

    const unsigned char garbage[] = "this is not a compressed stream";
    // sizeof also counts the terminating zero, which makes no difference to input that is not a
    // stream.
    EXPECT_EQ(ZipUtils::inflateMemory(garbage, sizeof(garbage), &out, kNoLimit), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ZipUtils::inflateMemory(garbage, 0, &out, kNoLimit), 0);
    EXPECT_EQ(out, nullptr);

    // Streams of no bytes (found by fuzzing): 0 comes without a buffer to free.
    for (const Bytes& empty : {zlibCompress(""), gzipCompress("")}) {
        // A valid stream without content gives the same 0 and null as a broken one, so the result
        // alone cannot tell them apart.
        EXPECT_EQ(ZipUtils::inflateMemory(empty.data(), static_cast<ssize_t>(empty.size()), &out, kNoLimit), 0);
        EXPECT_EQ(out, nullptr);
        std::free(out);
    }
}

// --- zip archives ---

Bytes makeZip(const std::vector<Member>& members)
{
    // Tests run in parallel processes: one file name per process.
    const std::string path =
        ::testing::TempDir() + "veved_ziputils_test_" + std::to_string(getpid()) + ".zip";
    // The archive is written to a path and read back as bytes, and the file is then removed, so
    // the tests work on memory alone.
    ziptest::writeZip(path, members);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as the
    // declaration of a function.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

// Several tests depend on these details: the 20000 deflated bytes of b.lua, the 13 stored bytes of
// c.lua, which appear unchanged in the archive, and the order of the entries. The first entry is a
// directory, and the last is empty but marked as deflated.
const std::vector<Member> kMembers = {
    {"scripts/", "", true},
    {"scripts/a.lua", "print('a')", false},
    {"scripts/sub/b.lua", patterned(20000), false},
    {"scripts/sub/c.lua", "STOREDCONTENT", true},
    {"readme.txt", "", false},
};

// size must not be null, since it is read after the call. The buffer is freed here, and a missing
// member becomes "<null>", which sets it apart from an empty one.
std::string readMember(ZipFile& zip, const std::string& name, ssize_t* size)
{
    unsigned char* data = zip.getFileData(name, size);
    if (!data)
        return "<null>";
    std::string s(reinterpret_cast<char*>(data), static_cast<size_t>(*size));
    std::free(data);
    return s;
}

TEST(ZipFileBuffer, ReadsMembersAndRefusesNonArchives)
{
    const Bytes bytes = makeZip(kMembers);
    std::unique_ptr<ZipFile> zip(ZipFile::createWithBuffer(bytes.data(), bytes.size()));
    ASSERT_NE(zip, nullptr);

    for (const Member& m : kMembers) {
        EXPECT_TRUE(zip->fileExists(m.name)) << m.name;
        ssize_t size = -1;
        // Directory and empty entries must give a buffer of size 0, not null, or readMember would
        // return "<null>".
        EXPECT_EQ(readMember(*zip, m.name, &size), m.content) << m.name;
        EXPECT_EQ(size, static_cast<ssize_t>(m.content.size()));
    }
    ssize_t size = -1;
    EXPECT_EQ(zip->getFileData("missing.lua", &size), nullptr);
    // A failed lookup sets the size to 0, replacing the -1 it went in with.
    EXPECT_EQ(size, 0);
    EXPECT_EQ(zip->getFileData("", &size), nullptr);

    // No buffer, no length and bytes without an archive inside are all refused with null, so
    // callers get no half-open object.
    EXPECT_EQ(ZipFile::createWithBuffer(nullptr, 10), nullptr);
    EXPECT_EQ(ZipFile::createWithBuffer(bytes.data(), 0), nullptr);
    const std::string junk = patterned(300);
    EXPECT_EQ(ZipFile::createWithBuffer(junk.data(), junk.size()), nullptr);

    // Built without any archive, the object still answers calls: false, an empty name and null.
    ZipFile empty;
    EXPECT_FALSE(empty.setFilter(""));
    EXPECT_EQ(empty.getFirstFilename(), "");
    EXPECT_EQ(empty.getFileData("scripts/a.lua"), nullptr);
}

TEST(ZipFileBuffer, CorruptedMemberIsRefused)
{
    Bytes bytes = makeZip(kMembers);
    const std::string marker = "STOREDCONTENT";
    // The text is stored uncompressed and is not part of a member name, so the search lands in the
    // content of c.lua.
    auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    ASSERT_NE(at, bytes.end());
    *at = 'X';
    std::unique_ptr<ZipFile> zip(ZipFile::createWithBuffer(bytes.data(), bytes.size()));
    ASSERT_NE(zip, nullptr);
    ssize_t size = -1;
    // The sizes still agree after one byte was changed, so the stored CRC is what gives the damage
    // away. No partial data is returned.
    EXPECT_EQ(zip->getFileData("scripts/sub/c.lua", &size), nullptr);
    EXPECT_EQ(size, 0);
    // Only the damaged member is lost; its neighbours read as before.
    EXPECT_EQ(readMember(*zip, "scripts/a.lua", &size), "print('a')");
}

TEST(ZipFileBuffer, DeclaredSizesAreCheckedBeforeAllocating)
{
    // A deflated member of 20000 bytes and a stored one of 13.
    const std::string deflated = "scripts/sub/b.lua";
    const std::string stored = "scripts/sub/c.lua";
    const Bytes original = makeZip(kMembers);
    // The true compressed size, reused in the cases where only the uncompressed size or the limit
    // is at fault.
    const uint32_t compressed = ziptest::compressedSizeOf(original, deflated);
    ASSERT_GT(compressed, 0u);

    struct Case {
        const char* what;
        std::string member;
        uint32_t compressed;
        uint32_t declared;
        size_t limit;
    };
    // Each case breaks one rule. The second keeps the true sizes and fails only because 20000 is
    // above a limit of 19999; the third declares 14 bytes for a stored member that has 13.
    const Case cases[] = {
        // What fuzzing found: a small archive declaring about 4 GB.
        {"deflated, past the ratio", deflated, compressed, 4127195131u, ZipFile::kMaxMemberSize},
        {"deflated, within the ratio but past the caller's limit", deflated, compressed, 20000, 19999},
        {"stored, more than its bytes", stored, 13, 14, ZipFile::kMaxMemberSize},
        {"compressed size past the archive", deflated, 0x7FFFFFF0u, 20000, ZipFile::kMaxMemberSize},
    };
    for (const Case& c : cases) {
        // Patched on a fresh copy, so that no case carries over the false sizes of the one before.
        Bytes bytes = original;
        ziptest::declareSizes(bytes, c.member, c.compressed, c.declared);
        std::unique_ptr<ZipFile> zip(ZipFile::createWithBuffer(bytes.data(), bytes.size()));
        // False sizes do not stop the archive from opening; they matter only once that member is
        // read.
        ASSERT_NE(zip, nullptr) << c.what;
        ssize_t size = -1;
        // A non-null start value, so that the null checked below must come from the call.
        unsigned char* data = reinterpret_cast<unsigned char*>(&size);
        const std::string log = testsupport::logOf([&] { data = zip->getFileData(c.member, &size, c.limit); });
        EXPECT_EQ(data, nullptr) << c.what;
        EXPECT_EQ(size, 0) << c.what;
        // One line per refusal, naming the member, so a log reader can tell which entry was turned
        // down.
        EXPECT_EQ(testsupport::lineCount(log), 1) << c.what << ": " << log;
        EXPECT_NE(log.find(c.member), std::string::npos) << c.what << ": " << log;
        std::string text;
        veved2d::ResizableBufferAdapter<std::string> buffer(&text);
        // The overload that fills a caller's buffer follows the same rules and must leave the
        // string empty.
        EXPECT_FALSE(zip->getFileData(c.member, &buffer, c.limit)) << c.what;
        EXPECT_TRUE(text.empty()) << c.what;
        // The other members still read.
        EXPECT_EQ(readMember(*zip, "scripts/a.lua", &size), "print('a')") << c.what;
    }
    // At the limit a member reads.
    std::unique_ptr<ZipFile> zip(ZipFile::createWithBuffer(original.data(), original.size()));
    ssize_t size = -1;
    // The limit is inclusive: 20000 bytes at a limit of 20000 are read, while 19999 was refused
    // above.
    unsigned char* data = zip->getFileData(deflated, &size, 20000);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 20000);
    std::free(data);
}

TEST(ZipFileBuffer, FilterAndDirectoryListing)
{
    const Bytes bytes = makeZip(kMembers);
    std::unique_ptr<ZipFile> zip(ZipFile::createWithBuffer(bytes.data(), bytes.size()));
    ASSERT_NE(zip, nullptr);

    using Names = std::vector<std::string>;
    // Only direct children are listed, and a deeper directory shows up once, with a trailing
    // slash. The directory's own entry is left out, and a slash after the argument makes no
    // difference.
    EXPECT_EQ(zip->listFiles("scripts"), (Names{"a.lua", "sub/"}));
    EXPECT_EQ(zip->listFiles("scripts/"), (Names{"a.lua", "sub/"}));
    EXPECT_EQ(zip->listFiles("scripts/sub"), (Names{"b.lua", "c.lua"}));
    // An empty name gives no entries; it does not stand for the top level of the archive.
    EXPECT_EQ(zip->listFiles(""), Names{});

    EXPECT_TRUE(zip->setFilter("scripts/sub/"));
    EXPECT_FALSE(zip->fileExists("scripts/a.lua"));
    EXPECT_FALSE(zip->fileExists("readme.txt"));
    EXPECT_TRUE(zip->fileExists("scripts/sub/b.lua"));
    // The listing respects the filter too: a.lua is gone, while "sub/" remains because members
    // below it still match.
    EXPECT_EQ(zip->listFiles("scripts"), (Names{"sub/"}));
}

TEST(ZipFileBuffer, CursorWalkVisitsEveryMemberOnce)
{
    const Bytes bytes = makeZip(kMembers);
    std::unique_ptr<ZipFile> zip(ZipFile::createWithBuffer(bytes.data(), bytes.size()));
    ASSERT_NE(zip, nullptr);
    std::vector<std::string> seen;
    // The walk ends at the first empty name, which is how both calls say that nothing is left.
    for (std::string name = zip->getFirstFilename(); !name.empty(); name = zip->getNextFilename()) {
        seen.push_back(name);
        ssize_t size = 0;
        readMember(*zip, name, &size); // reading moves the cursor to the member read
    }
    // A read that disturbed the walk would repeat or skip members, which the count and the ordered
    // comparison below would show.
    ASSERT_EQ(seen.size(), kMembers.size());
    for (size_t i = 0; i < kMembers.size(); ++i)
        EXPECT_EQ(seen[i], kMembers[i].name);

    // minizip does not look for the end record at offset 0, so the empty
    // archive sits behind a stub, as in a self-extracting file.
    Bytes emptyBytes = {'s', 't', 'u', 'b'};
    // An archive without members consists of the end record alone, about the smallest input that
    // still counts as a zip.
    const Bytes emptyArchive = makeZip({});
    emptyBytes.insert(emptyBytes.end(), emptyArchive.begin(), emptyArchive.end());
    std::unique_ptr<ZipFile> emptyZip(ZipFile::createWithBuffer(emptyBytes.data(), emptyBytes.size()));
    // No members is not the same as no archive: opening succeeds, and only the walk comes back
    // empty.
    ASSERT_NE(emptyZip, nullptr);
    EXPECT_EQ(emptyZip->getFirstFilename(), "");
    // Asking for the next name after an empty first one must give an empty name again.
    EXPECT_EQ(emptyZip->getNextFilename(), "");
}

} // namespace zip_utils_test
