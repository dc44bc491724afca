/*
 * Unpacks zlib, gzip and CCZ data from memory or files, and reads members out of zip archives
 * through minizip. The CCZ paths share one header check, which also decrypts the encrypted kind in
 * place with a program-wide key table. An archive is walked to build a name index whenever its
 * filter is set; lookups and reads go through that index, and the sizes it records are checked
 * before a member gets memory. Results are malloc buffers that the caller frees, except where a
 * member is read into a caller's resizable buffer.
 */
#include "engine/base/codecs/ZipUtils.h"

#include "engine/base/Log.h"
#include "engine/base/settings/SettingsFile.h"
#include "engine/base/codecs/xxtea.h"
#include "engine/platform/files/FileUtils.h"

#include "VevedBuildSettings.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unordered_map>

namespace veved2d {

// State behind one ZipFile. It stays at a fixed heap address because minizip keeps a pointer to
// the memory field while an in-memory archive is open.
struct ZipFilePrivate {
    struct Entry {
        unz_file_pos pos;
        uLong uncompressedSize;
        uLong compressedSize;
        uLong method;
    };
    // An archive held in memory, read through minizip's I/O callbacks.
    struct MemorySource {
        // Borrowed: the caller's buffer must outlive the ZipFile.
        const unsigned char* data;
        uLong size;
        // Never past size, because memoryZipSeek refuses such a move and memoryZipRead clips its
        // count; size - position therefore cannot wrap.
        uLong position;
    };

    unzFile zipFile = nullptr;
    MemorySource memory{};
    // Bytes of the archive: no member's compressed bytes can be more.
    uint64_t archiveSize = 0;
    // Holds only the members that passed the filter, by name; fileExists, getFileData and
    // listFiles see nothing else.
    std::unordered_map<std::string, Entry> fileList;
};

namespace {

// --- CCZ container ---

constexpr ssize_t kCCZHeaderSize = 16;
// The encrypted part begins inside the 16-byte header, so in a CCZp buffer the length field at
// byte 12 is readable only after decryption.
constexpr ssize_t kCCZEncryptedOffset = 12;
constexpr unsigned int kCCZMaxPlainVersion = 2;
constexpr ssize_t kDefaultInflateHint = 256 * 1024;
// A CCZ header claiming more than deflate can give of its payload is refused
// before anything is allocated.
constexpr uint64_t kMaxInflateRatio = ZipUtils::kMaxDeflateRatio;
constexpr unsigned int kGZipFirstRead = 512 * 1024;
constexpr unsigned int kGZipMaxRead = 1u << 30;

// --- CCZp key stream ---

constexpr int kKeyStreamWords = 1024;
constexpr int kKeyStreamFullWords = 512;
constexpr int kKeyStreamStride = 64;
constexpr uint32_t kTableSeedStep = 0x9E3779B9u;

struct CCZKeyMaterial {
    uint32_t keyParts[4];
    uint32_t table[kKeyStreamWords];
    // False until the table is first encrypted, and again once a key part changes.
    bool tableValid;
};

uint32_t mixTableWord(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Runs once, at the first use of the key material, so the settings read here are not looked up
// again later. The table starts as plain mixed words; decryptCCZpWords encrypts it when first
// needed, with the key parts set by then.
CCZKeyMaterial makeInitialKeyMaterial()
{
    CCZKeyMaterial material{};
    material.keyParts[0] = settings::lookupUInt32("VEVED_CCZ_KEY_PART_0", VEVED_CCZ_KEY_PART_0);
    material.keyParts[1] = settings::lookupUInt32("VEVED_CCZ_KEY_PART_1", VEVED_CCZ_KEY_PART_1);
    material.keyParts[2] = settings::lookupUInt32("VEVED_CCZ_KEY_PART_2", VEVED_CCZ_KEY_PART_2);
    material.keyParts[3] = settings::lookupUInt32("VEVED_CCZ_KEY_PART_3", VEVED_CCZ_KEY_PART_3);
    const uint32_t seed = settings::lookupUInt32("VEVED_CCZ_KEYSTREAM_SEED", VEVED_CCZ_KEYSTREAM_SEED);
    for (int i = 0; i < kKeyStreamWords; ++i)
        material.table[i] = mixTableWord(seed + static_cast<uint32_t>(i) * kTableSeedStep);
    material.tableValid = false;
    return material;
}

CCZKeyMaterial& cczKeyMaterial()
{
    static CCZKeyMaterial material = makeInitialKeyMaterial();
    return material;
}

uint32_t loadLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void storeLE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t loadBE32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

unsigned int loadBE16(const unsigned char* p)
{
    return (static_cast<unsigned int>(p[0]) << 8) | static_cast<unsigned int>(p[1]);
}

// XORs the first 512 words with the key stream, then every 64th word.
void decryptCCZpWords(unsigned char* data, ssize_t wordCount)
{
    CCZKeyMaterial& material = cczKeyMaterial();
    // The table is encrypted in place and then serves the CCZp buffers that follow, until a key
    // part changes.
    if (!material.tableValid) {
        xxteaEncryptBlock(material.table, kKeyStreamWords, material.keyParts);
        material.tableValid = true;
    }
    ssize_t i = 0;
    int b = 0;
    // b counts the words changed, not their position: word 511 uses table[511], word 512 uses
    // table[512] and word 576 uses table[513]. It wraps to 0 after 1024 changed words. Going
    // through loadLE32 and storeLE32 gives the same bytes whatever the machine's byte order.
    auto xorWord = [&](ssize_t index) {
        unsigned char* word = data + index * 4;
        storeLE32(word, loadLE32(word) ^ material.table[b]);
        if (++b >= kKeyStreamWords)
            b = 0;
    };
    for (; i < wordCount && i < kKeyStreamFullWords; ++i)
        xorWord(i);
    // i is 512 here when the data reaches that far. With 700 words, the words 512, 576 and 640 are
    // changed and the rest of the tail stays as stored.
    for (; i < wordCount; i += kKeyStreamStride)
        xorWord(i);
}

// --- zip archives in memory (minizip I/O callbacks) ---

voidpf ZCALLBACK memoryZipOpen(voidpf opaque, const char*, int)
{
    // The opaque pointer is the MemorySource itself, and the read, tell and seek callbacks get it
    // back as their stream.
    return opaque;
}

uLong ZCALLBACK memoryZipRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* source = static_cast<ZipFilePrivate::MemorySource*>(stream);
    const uLong available = source->size - source->position;
    const uLong count = size < available ? size : available;
    std::memcpy(buf, source->data + source->position, count);
    source->position += count;
    return count;
}

uLong ZCALLBACK memoryZipWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

long ZCALLBACK memoryZipTell(voidpf, voidpf stream)
{
    return static_cast<long>(static_cast<ZipFilePrivate::MemorySource*>(stream)->position);
}

long ZCALLBACK memoryZipSeek(voidpf, voidpf stream, uLong offset, int origin)
{
    auto* source = static_cast<ZipFilePrivate::MemorySource*>(stream);
    uLong base;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = source->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = source->size;
        break;
    default:
        return -1;
    }
    // Compared by subtraction, so a huge offset cannot wrap the sum. With size 100 and position
    // 40, a move of 60 from the current place lands on the end, and 61 is refused.
    if (offset > source->size - base)
        return -1;
    source->position = base + offset;
    return 0;
}

int ZCALLBACK memoryZipClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK memoryZipError(voidpf, voidpf)
{
    return 0;
}

constexpr int kFilterNameLength = 256;
constexpr int kCursorNameLength = 260;

// The path in the form the C runtime's file functions take.
std::string suitablePath(const std::string& path)
{
    const FileUtils* fs = FileUtils::getInstance();
    return fs ? fs->getSuitableFOpen(path) : path;
}

Data wholeFile(const char* path)
{
    const FileUtils* fs = FileUtils::getInstance();
    return path && fs ? fs->getDataFromFile(path) : Data();
}

// Reads a listed member into the memory that obtain(size) supplies (null
// there fails the read); false when the member is missing or cannot be
// read in full.
template <typename Obtain>
bool readListedMember(ZipFilePrivate* data, const std::string& fileName, size_t maxSize, Obtain obtain)
{
    // The member must be in fileList, so one left out by the filter cannot be read even though the
    // archive has it.
    if (!data->zipFile || fileName.empty())
        return false;
    auto it = data->fileList.find(fileName);
    if (it == data->fileList.end())
        return false;
    ZipFilePrivate::Entry& entry = it->second;
    const uint64_t limit = maxSize < ZipFile::kMaxMemberSize ? maxSize : ZipFile::kMaxMemberSize;
    if (!ZipUtils::acceptsZipMemberSize(fileName, entry.method, entry.compressedSize, entry.uncompressedSize,
                                        data->archiveSize, limit))
        return false;
    // This moves minizip's current member, the one getNextFilename goes on from. Once
    // unzOpenCurrentFile succeeds, every way out has to close the member again.
    if (unzGoToFilePos(data->zipFile, &entry.pos) != UNZ_OK)
        return false;
    if (unzOpenCurrentFile(data->zipFile) != UNZ_OK)
        return false;
    const uLong memberSize = entry.uncompressedSize;
    void* destination = obtain(memberSize);
    if (!destination) {
        unzCloseCurrentFile(data->zipFile);
        return false;
    }
    const int read =
        memberSize > 0 ? unzReadCurrentFile(data->zipFile, destination, static_cast<unsigned>(memberSize)) : 0;
    // minizip reports a checksum mismatch here, after all the bytes have been read, so the result
    // of the close counts as part of the read.
    const int closed = unzCloseCurrentFile(data->zipFile);
    // A short read or a checksum error would hand out bytes that are not the member.
    if (read < 0 || static_cast<uLong>(read) != memberSize || closed != UNZ_OK) {
        log("ZipFile::getFileData: cannot read %s from the archive", fileName.c_str());
        return false;
    }
    return true;
}

std::string currentMemberName(unzFile zip)
{
    char name[kCursorNameLength + 1];
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, name, kCursorNameLength, nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::string();
    name[kCursorNameLength] = '\0';
    return std::string(name);
}

} // namespace

// --- ZipUtils ---

bool ZipUtils::isCCZBuffer(const unsigned char* buffer, ssize_t len)
{
    if (!buffer || len < kCCZHeaderSize)
        return false;
    return std::memcmp(buffer, "CCZ!", 4) == 0 || std::memcmp(buffer, "CCZp", 4) == 0;
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t len)
{
    if (!buffer || len < 2)
        return false;
    return buffer[0] == 0x1F && buffer[1] == 0x8B;
}

bool ZipUtils::isCCZFile(const char* path)
{
    const Data data = wholeFile(path);
    return isCCZBuffer(data.getBytes(), data.getSize());
}

bool ZipUtils::isGZipFile(const char* path)
{
    const Data data = wholeFile(path);
    return isGZipBuffer(data.getBytes(), data.getSize());
}

int ZipUtils::inflateCCZFile(const char* path, unsigned char** out)
{
    *out = nullptr;
    Data data = wholeFile(path);
    if (data.isNull())
        return -1;
    return inflateCCZBuffer(data.getBytes(), data.getSize(), out);
}

// Reads through gzread, which passes on a file without a gzip header unchanged. The buffer grows
// with the reads, since the unpacked size is not known beforehand. Returns the length, or -1 with
// *out null; an empty result is 0 with a buffer that still has to be freed.
int ZipUtils::inflateGZipFile(const char* path, unsigned char** out, size_t outLimit)
{
    *out = nullptr;
    if (!path)
        return -1;
    // The length comes back as an int.
    const size_t limit = outLimit < static_cast<size_t>(INT_MAX) ? outLimit : static_cast<size_t>(INT_MAX);
    gzFile file = gzopen(suitablePath(path).c_str(), "rb");
    if (!file)
        return -1;

    unsigned int request = kGZipFirstRead;
    if (request > limit)
        request = static_cast<unsigned int>(limit + 1);
    size_t total = 0;
    auto* buffer = static_cast<unsigned char*>(std::malloc(request));
    bool failed = buffer == nullptr;
    while (!failed) {
        const int got = gzread(file, buffer + total, request);
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0)
            break;
        total += static_cast<size_t>(got);
        if (static_cast<unsigned int>(got) < request && total <= limit)
            break;
        // The buffer was filled: ask for twice as much next time, but no
        // more than one byte past the limit (which tells a longer file).
        if (total > limit) {
            log("ZipUtils: %s inflates past its limit of %zu bytes", path, limit);
            failed = true;
            break;
        }
        if (request < kGZipMaxRead)
            request *= 2;
        // With a limit of 600000 the first read fills 524288 bytes, and the doubled request of
        // 1048576 is cut to 75713, so the total can reach 600001 at most.
        if (request > limit - total + 1)
            request = static_cast<unsigned int>(limit - total + 1);
        auto* grown = static_cast<unsigned char*>(std::realloc(buffer, total + request));
        if (!grown) {
            failed = true;
            break;
        }
        buffer = grown;
    }
    // A file that ends inside the stream reads short without a negative
    // result; only the error state tells.
    int error = Z_OK;
    // Asked before gzclose, which destroys the handle.
    gzerror(file, &error);
    if (error != Z_OK)
        failed = true;
    gzclose(file);
    if (failed) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(total);
}

// Checks the header and returns the offset of the zlib stream (16), or -1. A CCZp buffer is
// decrypted where it lies, so it must be writable and be opened once: a second call would XOR the
// same words again and undo the decryption.
ssize_t ZipUtils::openCCZBuffer(unsigned char* buffer, ssize_t len, uint32_t* length)
{
    *length = 0;
    if (!buffer || len < kCCZHeaderSize || std::memcmp(buffer, "CCZ", 3) != 0)
        return -1;
    const unsigned int compressionType = loadBE16(buffer + 4);
    const unsigned int version = loadBE16(buffer + 6);
    if (buffer[3] == '!') {
        if (version > kCCZMaxPlainVersion || compressionType != 0)
            return -1;
    } else if (buffer[3] == 'p') {
        if (version != 0 || compressionType != 0)
            return -1;
        // Has to come before the length is read, because the first decrypted word is that length.
        decryptCCZpWords(buffer + kCCZEncryptedOffset, (len - kCCZEncryptedOffset) / 4);
    } else {
        return -1;
    }
    *length = loadBE32(buffer + 12);
    return kCCZHeaderSize;
}

// Guards the allocation in inflateCCZBuffer. The product is taken in 64 bits, and an empty stream
// allows only length 0.
bool ZipUtils::cczLengthFits(uint32_t length, ssize_t streamLength)
{
    return length <= static_cast<uint32_t>(INT_MAX)
        && length <= static_cast<uint64_t>(streamLength > 0 ? streamLength : 0) * kMaxInflateRatio;
}

int ZipUtils::inflateCCZBuffer(unsigned char* buffer, ssize_t len, unsigned char** out, size_t outLimit,
                               bool* pastLimit)
{
    *out = nullptr;
    if (pastLimit)
        *pastLimit = false;
    uint32_t length = 0;
    const ssize_t offset = openCCZBuffer(buffer, len, &length);
    if (offset < 0)
        return -1;
    // Tested before cczLengthFits, so pastLimit is set for a claim over the limit whether or not
    // the stream could hold it. The other failures leave it false.
    if (length > outLimit) {
        if (pastLimit)
            *pastLimit = true;
        return -1;
    }
    if (!cczLengthFits(length, len - offset))
        return -1;
    auto* data = static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
    if (!data)
        return -1;
    uLongf produced = length;
    const int ret = uncompress(data, &produced, buffer + offset, static_cast<uLong>(len - offset));
    // uncompress also succeeds on a stream that is shorter than the header says, so the produced
    // size has to match exactly.
    if (ret != Z_OK || produced != length) {
        std::free(data);
        return -1;
    }
    *out = data;
    return static_cast<int>(length);
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out, size_t outLimit,
                                bool* pastLimit)
{
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint, outLimit, pastLimit);
}

// Inflates a stream of unknown size, doubling the buffer from the hint up to one byte past the
// limit. Returns the length, or 0 with *out null on an error, an empty result or an over-long
// stream; only the last of these sets pastLimit.
ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint, size_t outLimit, bool* pastLimit)
{
    *out = nullptr;
    if (pastLimit)
        *pastLimit = false;
    if (inLength < 0 || static_cast<size_t>(inLength) > UINT_MAX || (!in && inLength > 0))
        return 0;
    // The buffer holds one byte past the limit at most: a byte there means
    // the stream is longer than the caller takes.
    const size_t limit = outLimit < static_cast<size_t>(SSIZE_MAX) - 1 ? outLimit : static_cast<size_t>(SSIZE_MAX) - 1;
    const size_t capacity = limit + 1;
    size_t bufferSize = outLengthHint > 0 ? static_cast<size_t>(outLengthHint) : 1;
    if (bufferSize > capacity)
        bufferSize = capacity;
    auto* buffer = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (!buffer)
        return 0;

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    size_t produced = 0;
    auto provideOutput = [&] {
        // Runs again after each growth, because realloc may move the buffer. avail_out is a uInt,
        // so room beyond UINT_MAX is offered in parts.
        const size_t room = bufferSize - produced;
        stream.next_out = buffer + produced;
        stream.avail_out = static_cast<uInt>(room < UINT_MAX ? room : UINT_MAX);
    };
    provideOutput();
    // 15 is the largest window size, and adding 32 makes zlib detect a zlib or gzip header by
    // itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        std::free(buffer);
        return 0;
    }

    int err;
    bool over = false;
    for (;;) {
        uInt before = stream.avail_out;
        err = inflate(&stream, Z_NO_FLUSH);
        produced += before - stream.avail_out;
        if (produced > limit) {
            over = true;
            err = Z_BUF_ERROR;
            break;
        }
        if (err == Z_STREAM_END) {
            err = Z_OK;
            break;
        }
        // No dictionary is ever supplied, so a stream that asks for one cannot be finished.
        if (err == Z_NEED_DICT)
            err = Z_DATA_ERROR;
        if (err == Z_DATA_ERROR || err == Z_MEM_ERROR || err == Z_STREAM_ERROR)
            break;
        if (stream.avail_out > 0) {
            // Room is left: Z_OK goes on; Z_BUF_ERROR means the input ended
            // before the end of the stream.
            if (err == Z_BUF_ERROR)
                break;
            continue;
        }
        if (produced == bufferSize) {
            // Growth stops at capacity. With a limit of 600000 and the default hint the sizes are
            // 262144, 524288 and 600001; a full buffer of that last size has already ended the
            // loop above as past the limit.
            const size_t grownSize = bufferSize <= capacity / 2 ? bufferSize * 2 : capacity;
            auto* grown = static_cast<unsigned char*>(std::realloc(buffer, grownSize));
            if (!grown) {
                err = Z_MEM_ERROR;
                break;
            }
            buffer = grown;
            bufferSize = grownSize;
        }
        provideOutput();
    }
    inflateEnd(&stream);

    // An empty stream gives no buffer either: 0 always comes with null.
    if (err != Z_OK || produced == 0) {
        std::free(buffer);
        if (pastLimit)
            *pastLimit = over;
        return 0;
    }
    *out = buffer;
    return static_cast<ssize_t>(produced);
}

// Judges a member by the sizes in the archive's directory before memory is obtained for it; the
// first test that fails gives the logged reason. A stored member (method 0) with 100 stored bytes
// may declare 100 at most. Dividing the declared size, rather than multiplying the compressed one,
// keeps the ratio test free of overflow.
bool ZipUtils::acceptsZipMemberSize(const std::string& member, unsigned long method, uint64_t compressedSize,
                                    uint64_t declaredSize, uint64_t archiveSize, uint64_t limit)
{
    const char* problem = nullptr;
    if (compressedSize > archiveSize)
        problem = "its compressed size is past the archive's end";
    else if (method == 0 && declaredSize > compressedSize)
        problem = "it is stored but declares more than its stored bytes";
    else if (method != 0 && declaredSize / kMaxDeflateRatio > compressedSize)
        problem = "its compressed bytes cannot inflate to its declared size";
    else if (declaredSize > limit)
        problem = "its declared size is past the limit";
    if (!problem)
        return true;
    log("ZipFile: member %s refused: %s (%llu bytes declared, %llu compressed, limit %llu)", member.c_str(), problem,
        static_cast<unsigned long long>(declaredSize), static_cast<unsigned long long>(compressedSize),
        static_cast<unsigned long long>(limit));
    return false;
}

void ZipUtils::setCCZEncryptionKeyPart(int index, unsigned int value)
{
    if (index < 0 || index > 3) {
        log("ZipUtils::setCCZEncryptionKeyPart: index %d is not 0 to 3", index);
        return;
    }
    CCZKeyMaterial& material = cczKeyMaterial();
    // Setting a part to the value it has keeps the table valid. After a real change the table is
    // encrypted at the next CCZp buffer, not here.
    if (material.keyParts[index] != value) {
        material.keyParts[index] = value;
        material.tableValid = false;
    }
}

void ZipUtils::setCCZEncryptionKey(unsigned int keyPart1, unsigned int keyPart2, unsigned int keyPart3,
                                   unsigned int keyPart4)
{
    setCCZEncryptionKeyPart(0, keyPart1);
    setCCZEncryptionKeyPart(1, keyPart2);
    setCCZEncryptionKeyPart(2, keyPart3);
    setCCZEncryptionKeyPart(3, keyPart4);
}

// --- ZipFile ---

ZipFile::ZipFile()
    : _data(new ZipFilePrivate)
{
}

// When the archive cannot be opened the object still exists with an empty index: lookups find
// nothing and reads fail.
ZipFile::ZipFile(const std::string& zipFile, const std::string& filter)
    : _data(new ZipFilePrivate)
{
    const std::string path = suitablePath(zipFile);
    _data->zipFile = unzOpen(path.c_str());
    if (!_data->zipFile) {
        log("ZipFile: cannot open the archive %s", zipFile.c_str());
        return;
    }
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && status.st_size > 0)
        _data->archiveSize = static_cast<uint64_t>(status.st_size);
    setFilter(filter);
}

// The archive is closed first, because for an in-memory archive unzClose still calls back with a
// pointer into _data.
ZipFile::~ZipFile()
{
    if (_data->zipFile)
        unzClose(_data->zipFile);
    delete _data;
}

// Opens an archive in the caller's buffer without copying it, so the buffer must stay valid until
// the ZipFile is deleted. Returns a new object that the caller deletes, or null when there are no
// bytes or minizip cannot open them.
ZipFile* ZipFile::createWithBuffer(const void* buffer, unsigned long size)
{
    if (!buffer || size == 0)
        return nullptr;
    auto* zip = new ZipFile();
    ZipFilePrivate* data = zip->_data;
    data->memory.data = static_cast<const unsigned char*>(buffer);
    data->memory.size = size;
    data->memory.position = 0;
    data->archiveSize = size;

    zlib_filefunc_def functions{};
    functions.zopen_file = memoryZipOpen;
    functions.zread_file = memoryZipRead;
    functions.zwrite_file = memoryZipWrite;
    functions.ztell_file = memoryZipTell;
    functions.zseek_file = memoryZipSeek;
    functions.zclose_file = memoryZipClose;
    functions.zerror_file = memoryZipError;
    functions.opaque = &data->memory;

    data->zipFile = unzOpen2("", &functions);
    if (!data->zipFile) {
        delete zip;
        return nullptr;
    }
    zip->setFilter(std::string());
    return zip;
}

// Rebuilds the index from the whole archive, so a new filter replaces the old one rather than
// narrowing it. The filter is a plain prefix of the member name, and an empty one takes all names.
// When a name occurs twice, the later entry stays.
bool ZipFile::setFilter(const std::string& filter)
{
    if (!_data->zipFile)
        return false;
    _data->fileList.clear();
    char name[kFilterNameLength + 1];
    unz_file_info info;
    int err = unzGoToFirstFile(_data->zipFile);
    while (err == UNZ_OK) {
        unz_file_pos pos;
        if (unzGetCurrentFileInfo(_data->zipFile, &info, name, kFilterNameLength, nullptr, 0, nullptr, 0) ==
                UNZ_OK &&
            unzGetFilePos(_data->zipFile, &pos) == UNZ_OK) {
            // minizip writes no terminator when the name fills the buffer. A longer name is
            // indexed by its first 256 characters.
            name[kFilterNameLength] = '\0';
            const std::string memberName(name);
            if (filter.empty() || memberName.compare(0, filter.size(), filter) == 0)
                _data->fileList[memberName] =
                    ZipFilePrivate::Entry{pos, info.uncompressed_size, info.compressed_size, info.compression_method};
        }
        err = unzGoToNextFile(_data->zipFile);
    }
    return true;
}

bool ZipFile::fileExists(const std::string& fileName) const
{
    return _data->fileList.count(fileName) != 0;
}

unsigned char* ZipFile::getFileData(const std::string& fileName, ssize_t* size, size_t maxSize)
{
    if (size)
        *size = 0;
    unsigned char* buffer = nullptr;
    uLong memberSize = 0;
    const bool ok = readListedMember(_data, fileName, maxSize, [&](uLong wanted) {
        memberSize = wanted;
        // An empty member still gets one byte, so a null result means failure alone.
        buffer = static_cast<unsigned char*>(std::malloc(wanted > 0 ? wanted : 1));
        return buffer;
    });
    if (!ok) {
        std::free(buffer);
        return nullptr;
    }
    if (size)
        *size = static_cast<ssize_t>(memberSize);
    return buffer;
}

// After a failed read the buffer may already have been resized and partly filled.
bool ZipFile::getFileData(const std::string& fileName, ResizableBuffer* buffer, size_t maxSize)
{
    if (!buffer)
        return false;
    // An empty member needs no bytes, but the read wants a place to point at.
    static unsigned char nothing;
    return readListedMember(_data, fileName, maxSize, [buffer](uLong wanted) -> void* {
        buffer->resize(static_cast<size_t>(wanted));
        return wanted > 0 ? buffer->buffer() : &nothing;
    });
}

// Together with getNextFilename this walks the archive's own directory, whatever the filter. Both
// rest on minizip's current member, which setFilter and getFileData also move, so a walk must not
// be mixed with those calls.
std::string ZipFile::getFirstFilename()
{
    if (!_data->zipFile || unzGoToFirstFile(_data->zipFile) != UNZ_OK)
        return std::string();
    return currentMemberName(_data->zipFile);
}

std::string ZipFile::getNextFilename()
{
    if (!_data->zipFile || unzGoToNextFile(_data->zipFile) != UNZ_OK)
        return std::string();
    return currentMemberName(_data->zipFile);
}

// Lists the direct children of dirPath from the index, sorted and each once, with a "/" after
// folders. With the members a/b.png, a/c/d.png and a/c/e.png, asking for "a" gives "b.png" and
// "c/".
std::vector<std::string> ZipFile::listFiles(const std::string& dirPath) const
{
    std::string dir = dirPath;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    std::set<std::string> names;
    for (const auto& member : _data->fileList) {
        const std::string& name = member.first;
        if (name.compare(0, dir.size(), dir) != 0)
            continue;
        const std::string rest = name.substr(dir.size());
        // The directory's own entry ("dir/") names nothing inside it.
        if (rest.empty())
            continue;
        const std::size_t slash = rest.find('/');
        names.insert(slash == std::string::npos ? rest : rest.substr(0, slash + 1));
    }
    return std::vector<std::string>(names.begin(), names.end());
}

} // namespace veved2d
