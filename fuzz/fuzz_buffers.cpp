// Encoded and compressed buffers: base64, CCZ (plain and encrypted), zlib
// and gzip streams, zip archives in memory. The first byte picks the
// reader.

#include "FuzzSupport.h"

#include "engine/base/codecs/Base64.h"
#include "engine/base/codecs/ZipUtils.h"
#include "engine/platform/files/FileUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using veved2d::ZipUtils;

namespace {

// Runs one decoder per input and holds its result against what it reports: lengths within their
// limits, no buffer on failure, the same bytes after a round trip. Most decoders hand back a
// buffer through an out pointer or as the result, and the helper that asked for it releases it
// with free. The helpers share no state, so their order across inputs does not matter.
void base64(const uint8_t* data, size_t size)
{
    const unsigned inLength = static_cast<unsigned>(size);
    // Three bytes for each whole group of four characters, plus one, so that the buffer is never
    // empty: 8 characters give 7 bytes, 3 give 1.
    std::vector<unsigned char> out(inLength / 4 * 3 + 1);
    unsigned outLength = 0;
    if (veved2d::base64Decode(data, inLength, out.data(), &outLength) == 0)
        FUZZ_CHECK(outLength <= inLength / 4 * 3 + 1);

    unsigned char* decoded = nullptr;
    const int decodedLength = veved2d::base64DecodeAlloc(data, inLength, &decoded);
    if (decoded) {
        fuzzsupport::touch(decoded, static_cast<size_t>(decodedLength));
        std::free(decoded);
    }

    // Encoding then decoding gives the bytes back.
    char* encoded = nullptr;
    const int encodedLength = veved2d::base64EncodeAlloc(data, inLength, &encoded);
    FUZZ_CHECK(encoded != nullptr);
    // Four characters for each started group of three bytes: 4 bytes give 8 characters, and none
    // gives an empty but non-null string.
    FUZZ_CHECK(encodedLength == static_cast<int>((size + 2) / 3 * 4));
    FUZZ_CHECK(std::strlen(encoded) == static_cast<size_t>(encodedLength));
    unsigned char* back = nullptr;
    const int backLength = veved2d::base64DecodeAlloc(reinterpret_cast<unsigned char*>(encoded),
                                                      static_cast<unsigned>(encodedLength), &back);
    FUZZ_CHECK(backLength == static_cast<int>(size));
    // For an empty input nothing is compared, so back may be null here.
    FUZZ_CHECK(size == 0 || std::memcmp(back, data, size) == 0);
    std::free(back);
    std::free(encoded);
}

void ccz(const uint8_t* data, size_t size)
{
    // The input is const and decoding changes the buffer, so it works on a copy, whose header is
    // read again afterwards.
    std::vector<unsigned char> copy(data, data + size);
    if (!ZipUtils::isCCZBuffer(copy.data(), static_cast<ssize_t>(copy.size())))
        return;
    unsigned char* out = nullptr;
    const int length = ZipUtils::inflateCCZBuffer(copy.data(), static_cast<ssize_t>(copy.size()), &out);
    if (length < 0) {
        FUZZ_CHECK(out == nullptr);
        return;
    }
    // The header's length, big-endian at offset 12 (decrypted in place).
    const uint32_t claimed = (uint32_t(copy[12]) << 24) | (uint32_t(copy[13]) << 16) | (uint32_t(copy[14]) << 8)
        | uint32_t(copy[15]);
    FUZZ_CHECK(static_cast<uint32_t>(length) == claimed);
    fuzzsupport::touch(out, static_cast<size_t>(length));
    std::free(out);
}

// Far above what deflate makes of the longest input (20000 bytes).
constexpr size_t kInflateLimit = 64u << 20;

void inflate(const uint8_t* data, size_t size, bool withHint)
{
    unsigned char* out = nullptr;
    bool pastLimit = false;
    // With a hint, a limit that streams pass often: eight times the input.
    const size_t limit = withHint ? size * 8 : kInflateLimit;
    // The hint runs from 1 to 256 and is never zero: 300 bytes give 45, with a limit of 2400.
    const ssize_t length = withHint
        ? ZipUtils::inflateMemoryWithHint(data, static_cast<ssize_t>(size), &out, 1 + (size & 0xFF), limit,
                                          &pastLimit)
        : ZipUtils::inflateMemory(data, static_cast<ssize_t>(size), &out, limit, &pastLimit);
    // A zero length must come without a buffer, so there is nothing to free on this path.
    if (length == 0) {
        FUZZ_CHECK(out == nullptr);
        return;
    }
    FUZZ_CHECK(!pastLimit);
    FUZZ_CHECK(length > 0 && out != nullptr && static_cast<size_t>(length) <= limit);
    fuzzsupport::touch(out, static_cast<size_t>(length));
    std::free(out);
}

void zip(const uint8_t* data, size_t size)
{
    veved2d::ZipFile* archive = veved2d::ZipFile::createWithBuffer(data, size);
    if (!archive)
        return;
    std::vector<std::string> names;
    // An empty name ends the walk, and 64 names bound the work on archives with many members.
    // Lookups start only after the walk.
    for (std::string name = archive->getFirstFilename(); !name.empty() && names.size() < 64;
         name = archive->getNextFilename())
        names.push_back(name);
    for (const std::string& name : names) {
        FUZZ_CHECK(archive->fileExists(name));
        // Starts negative so that a buffer returned with its length left unset fails the check.
        ssize_t length = -1;
        unsigned char* bytes = archive->getFileData(name, &length);
        if (bytes) {
            FUZZ_CHECK(length >= 0);
            fuzzsupport::touch(bytes, static_cast<size_t>(length));
            std::free(bytes);
        }
        // A caller's own limit, which members pass often.
        std::string text;
        veved2d::ResizableBufferAdapter<std::string> buffer(&text);
        if (archive->getFileData(name, &buffer, size))
            FUZZ_CHECK(text.size() <= size);
    }
    archive->listFiles("");
    if (!names.empty()) {
        const std::string& first = names.front();
        // Cuts after the first slash: "a/b.txt" gives "a/". Without one, find returns npos, npos +
        // 1 wraps to 0 and the prefix is empty.
        archive->listFiles(first.substr(0, first.find('/') + 1));
        archive->setFilter(first.substr(0, 1));
    }
    delete archive;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t selector = 0;
    if (!fuzzsupport::takeSelector(data, size, selector))
        return 0;
    // Selectors above four wrap round: 7 gives 2, inflating without a hint.
    const uint8_t reader = selector % 5;
    switch (reader) {
    case 0:
        base64(data, size);
        break;
    case 1:
        ccz(data, size);
        break;
    case 2:
        inflate(data, size, false);
        break;
    case 3:
        inflate(data, size, true);
        break;
    case 4:
        zip(data, size);
        break;
    }
    return 0;
}
