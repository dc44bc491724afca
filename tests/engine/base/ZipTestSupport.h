/*
 * Turns plain strings into the byte layouts that a decompressor has to read, so a test knows the
 * exact answer beforehand. A test can make text with patterned, pack it with zlibCompress and wrap
 * that in cczBuffer, whose output may then go through encryptCCZp; gzipCompress and writeZip stand
 * outside this chain. Errors while compressing are recorded as gtest expectations, so these
 * helpers belong inside a running test.
 */
#pragma once

// Builders of compressed test data: zlib and gzip streams, CCZ containers
// and zip archives.

#include "engine/base/ZipUtils.h"

#include <gtest/gtest.h>

#include <minizip/zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace ziptest {

using Bytes = std::vector<unsigned char>;

inline std::string patterned(size_t size)
{
    std::string s;
    s.reserve(size);
    for (size_t i = 0; s.size() < size; ++i)
        s += "line " + std::to_string(i % 977) + " of a patterned text\n";
    s.resize(size);
    return s;
}

inline Bytes zlibCompress(const std::string& data)
{
    // Worst-case room; compress() then overwrites size with the real length, to which out is cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size())),
              Z_OK);
    out.resize(size);
    return out;
}

inline Bytes gzipCompress(const std::string& data)
{
    z_stream s{};
    // 15 is the largest window and the added 16 asks zlib for a gzip wrapper instead of a zlib
    // one.
    EXPECT_EQ(deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // A single deflate call with Z_FINISH must end the stream, so the output has to fit at once.
    Bytes out(deflateBound(&s, static_cast<uLong>(data.size())) + 32);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

inline void putBE16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}

inline void putBE32(Bytes& b, uint32_t v)
{
    putBE16(b, v >> 16);
    putBE16(b, v & 0xFFFF);
}

inline Bytes cczBuffer(const char* signature, unsigned compressionType, unsigned version, uint32_t length,
                const Bytes& content)
{
    // Takes four characters without a terminator. The header is 4 + 2 + 2 + 4 + 4 = 16 bytes,
    // numbers big-endian.
    Bytes b(signature, signature + 4);
    putBE16(b, compressionType);
    putBE16(b, version);
    putBE32(b, 0xDEADBEEF); // reserved
    putBE32(b, length);
    b.insert(b.end(), content.begin(), content.end());
    return b;
}

// Runs the in-place decryption over a plain "CCZp" buffer, which turns it
// into its encrypted form (the key stream is a XOR).
inline Bytes encryptCCZp(Bytes plain)
{
    unsigned char* out = nullptr;
    veved2d::ZipUtils::inflateCCZBuffer(plain.data(), static_cast<ssize_t>(plain.size()), &out);
    std::free(out);
    return plain;
}

struct Member {
    std::string name;
    std::string content;
    bool stored;
};

// Writes the members, in order, into a new archive at path.
inline void writeZip(const std::string& path, const std::vector<Member>& members)
{
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const Member& m : members) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip(zf, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      m.stored ? 0 : Z_DEFLATED, m.stored ? 0 : Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        if (!m.content.empty())
            zipWriteInFileInZip(zf, m.content.data(), static_cast<unsigned>(m.content.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
}

} // namespace ziptest
