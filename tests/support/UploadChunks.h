#pragma once

// The upload server's wire format, as a development tool writes it: chunks
// ("RuntimeSend:", two ignored bytes, the header length, the header, the
// content) and the parsing of its answers.

#include "app/simulator/RuntimeFileTransfer.pb.h"

#include <zlib.h>

#include <cstdint>
#include <string>

namespace testsupport {

struct UploadChunk {
    std::string fileName;
    int seq = 1;
    int sum = 1;
    std::string content;
    bool zlib = false;
    // With zlib: the content goes out as given, not compressed.
    bool rawBody = false;
    uint64_t modifiedTime = 0;
    // Overrides of the sizes the header declares (-1: the true ones).
    long long contentSize = -1;
    long long uncompressSize = -1;
};

inline std::string zlibCompress(const std::string& bytes)
{
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(length, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &length, reinterpret_cast<const Bytef*>(bytes.data()),
             static_cast<uLong>(bytes.size()));
    out.resize(length);
    return out;
}

// The chunk's header and body; with zlib the content is compressed here.
inline std::string encodeChunk(const UploadChunk& chunk)
{
    const std::string body = chunk.zlib && !chunk.rawBody ? zlibCompress(chunk.content) : chunk.content;
    runtime::FileSendProtos header;
    header.set_file_name(chunk.fileName);
    header.set_package_seq(chunk.seq);
    header.set_package_sum(chunk.sum);
    header.set_content_size(chunk.contentSize >= 0 ? static_cast<uint64_t>(chunk.contentSize) : body.size());
    header.set_compress_type(chunk.zlib ? runtime::FileSendProtos_CompressType_ZIP
                                        : runtime::FileSendProtos_CompressType_NO_COMPRESS);
    header.set_modified_time(chunk.modifiedTime);
    header.set_uncompress_size(chunk.uncompressSize >= 0 ? static_cast<uint64_t>(chunk.uncompressSize)
                                                         : chunk.content.size());
    const std::string encoded = header.SerializePartialAsString();
    std::string out = "RuntimeSend:";
    out += '\0';
    out += '\0';
    out += static_cast<char>(encoded.size() & 0xff);
    out += static_cast<char>((encoded.size() >> 8) & 0xff);
    out += encoded;
    out += body;
    return out;
}

} // namespace testsupport
