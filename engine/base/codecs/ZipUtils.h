#pragma once

// Detection and inflation of compressed data (zlib and gzip streams in
// memory, gzip files, the CCZ container "CCZ!" and its encrypted form
// "CCZp") and a reader of zip archives. Every returned buffer comes from
// malloc and is released by the caller with free.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace veved2d {

class ResizableBuffer;

class ZipUtils {
public:
    // deflate gives at most about 1032 bytes for each byte of its stream
    // (runs of 258-byte matches at one bit each): a size declared past that
    // cannot be filled.
    static constexpr uint64_t kMaxDeflateRatio = 1032;

    // At least 16 bytes starting with "CCZ!" or "CCZp".
    static bool isCCZBuffer(const unsigned char* buffer, ssize_t len);
    // Reads the whole file (found through the search paths) and tests it;
    // false for an empty or missing file.
    static bool isCCZFile(const char* path);
    // At least 2 bytes starting with 0x1F 0x8B.
    static bool isGZipBuffer(const unsigned char* buffer, ssize_t len);
    // As isCCZFile.
    static bool isGZipFile(const char* path);

    // Inflates a CCZ container into a new buffer of exactly the length the
    // header gives and returns that length; -1 (and *out null) on a bad
    // header, a zlib failure or content shorter than the header says. A
    // "CCZp" buffer is decrypted in place first. A header stating more than
    // deflate can give of the content, or more than outLimit, is refused
    // before anything is allocated (*pastLimit, when given, tells the latter).
    static int inflateCCZBuffer(unsigned char* buffer, ssize_t len, unsigned char** out, size_t outLimit = SIZE_MAX,
                                bool* pastLimit = nullptr);
    // Checks a CCZ header (a "CCZp" buffer is decrypted in place) and gives
    // the length it states; the offset of the zlib stream, or -1 on a bad
    // header.
    static ssize_t openCCZBuffer(unsigned char* buffer, ssize_t len, uint32_t* length);
    // Whether a stated CCZ length fits an int and what deflate can give of a
    // stream of that many bytes.
    static bool cczLengthFits(uint32_t length, ssize_t streamLength);
    // Reads the whole file (found through the search paths) and inflates it
    // as above; -1 for an empty or missing file.
    static int inflateCCZFile(const char* path, unsigned char** out);
    // Inflates a gzip file (the path is not resolved) of at most outLimit
    // bytes; its length, or -1 with *out null when the file cannot be opened
    // or read or gives more than outLimit bytes.
    static int inflateGZipFile(const char* path, unsigned char** out, size_t outLimit);

    // Inflates a zlib or gzip stream (the header is detected) of at most
    // outLimit bytes; the inflated length, or 0 with *out null on any
    // failure, a truncated stream included (and for a stream of no bytes).
    // A stream that gives more than outLimit bytes is refused: *pastLimit
    // (when given) tells that apart from the other failures.
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out, size_t outLimit,
                                 bool* pastLimit = nullptr);
    // The same, starting with an output buffer of outLengthHint bytes that
    // doubles whenever it fills, up to the limit.
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint, size_t outLimit, bool* pastLimit = nullptr);

    // Whether a zip member may be given a buffer of its declared size before
    // it is read: a stored member (method 0) declares no more than its
    // compressed size, any other no more than its compressed size can
    // inflate to, the compressed size fits in the archive, and the declared
    // size is at most limit. Logs one line naming the member when not.
    static bool acceptsZipMemberSize(const std::string& member, unsigned long method, uint64_t compressedSize,
                                     uint64_t declaredSize, uint64_t archiveSize, uint64_t limit);

    // Sets one part (index 0 to 3) of the 128-bit CCZp key; a changed value
    // makes the key-stream table be derived again on the next decryption.
    static void setCCZEncryptionKeyPart(int index, unsigned int value);
    // Sets parts 0 to 3 in this order.
    static void setCCZEncryptionKey(unsigned int keyPart1, unsigned int keyPart2, unsigned int keyPart3,
                                    unsigned int keyPart4);
};

struct ZipFilePrivate;

// A zip archive; the member list is filtered by a name prefix.
class ZipFile {
public:
    // The most one member read delivers (its count comes back as an int).
    static constexpr size_t kMaxMemberSize = 0x7FFFFFFF;

    ZipFile();
    // Opens the archive at the path (not resolved) and lists the members
    // starting with filter.
    explicit ZipFile(const std::string& zipFile, const std::string& filter = std::string());
    virtual ~ZipFile();

    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    // Opens an archive held in memory; null for a null buffer, a size of 0
    // or data that is not an archive. The bytes are not copied and must
    // outlive the ZipFile.
    static ZipFile* createWithBuffer(const void* buffer, unsigned long size);

    // Lists the members whose names start with filter (all for an empty
    // filter); false when no archive is open.
    bool setFilter(const std::string& filter);

    bool fileExists(const std::string& fileName) const;

    // The member's bytes in a new buffer and its size in *size (0 first);
    // null when the member is missing, cannot be read in full, or declares a
    // size past maxSize or past what its compressed bytes can give (checked
    // before anything is allocated, with a log line naming the member).
    unsigned char* getFileData(const std::string& fileName, ssize_t* size = nullptr,
                               size_t maxSize = kMaxMemberSize);
    // The same into the buffer, resized to the member's size.
    bool getFileData(const std::string& fileName, ResizableBuffer* buffer, size_t maxSize = kMaxMemberSize);

    // Walk over every member with the archive's single cursor; "" when the
    // archive is empty or at the end.
    std::string getFirstFilename();
    std::string getNextFilename();

    // Files and sub-directories (ending in "/") directly inside dirPath,
    // sorted and without duplicates.
    std::vector<std::string> listFiles(const std::string& dirPath) const;

private:
    ZipFilePrivate* _data;
};

} // namespace veved2d
