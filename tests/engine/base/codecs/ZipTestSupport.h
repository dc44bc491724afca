#pragma once

// Builders of compressed test data: zlib and gzip streams, CCZ containers
// and zip archives.

#include "engine/base/codecs/ZipUtils.h"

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
    EXPECT_EQ(deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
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

// Where the member's local ("PK\3\4") or central ("PK\1\2") record starts.
inline size_t recordOf(const Bytes& zip, const std::string& name, bool central)
{
    const size_t nameAt = central ? 46 : 30;
    for (size_t i = 0; i + nameAt + name.size() <= zip.size(); ++i)
        if (zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == (central ? 1 : 3) && zip[i + 3] == (central ? 2 : 4)
            && std::string(zip.begin() + i + nameAt, zip.begin() + i + nameAt + name.size()) == name)
            return i;
    ADD_FAILURE() << name << " has no record";
    return 0;
}

// Rewrites the sizes the member's records declare (compressed size at 20
// and uncompressed at 24 in the central one, at 18 and 22 in the local).
inline void declareSizes(Bytes& zip, const std::string& name, uint32_t compressed, uint32_t uncompressed)
{
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    const size_t central = recordOf(zip, name, true);
    const size_t local = recordOf(zip, name, false);
    put32(central + 20, compressed);
    put32(central + 24, uncompressed);
    put32(local + 18, compressed);
    put32(local + 22, uncompressed);
}

// The compressed size the member's central record gives.
inline uint32_t compressedSizeOf(const Bytes& zip, const std::string& name)
{
    const unsigned char* record = zip.data() + recordOf(zip, name, true);
    return record[20] | (record[21] << 8) | (record[22] << 16) | (static_cast<uint32_t>(record[23]) << 24);
}

} // namespace ziptest
