#pragma once

// Test data as the engine's readers take it: zlib or gzip streams and
// base64 text.

#include "engine/base/codecs/Base64.h"

#include <zlib.h>

#include <cstdlib>
#include <string>

namespace testsupport {

// gzip when asked, else a zlib stream.
inline std::string deflateBytes(const std::string& bytes, bool gzip)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline std::string base64Text(const std::string& bytes)
{
    char* encoded = nullptr;
    const int length = veved2d::base64EncodeAlloc(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<unsigned int>(bytes.size()), &encoded);
    std::string out(encoded ? encoded : "", encoded ? static_cast<size_t>(length) : 0);
    std::free(encoded);
    return out;
}

} // namespace testsupport
