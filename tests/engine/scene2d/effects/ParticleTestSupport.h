#pragma once

// Particle tests: a reference of the emission generator, plist text, and
// embedded texture data (zlib or gzip, then base64) made by the test.

#include "engine/base/Base64.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace particle_test {

// The emission generator, written as arithmetic: -1 + (s & 0x7fff) / 2^14
// after each step of s.
class ReferenceDraws {
public:
    explicit ReferenceDraws(uint32_t seed) : _seed(seed) {}
    float next()
    {
        _seed = _seed * 134775813u + 1u;
        return -1.0f + static_cast<float>(_seed & 0x7fffu) / 16384.0f;
    }

private:
    uint32_t _seed;
};

using PlistEntries = std::vector<std::pair<std::string, std::string>>;

inline std::string real(double v)
{
    return "<real>" + std::to_string(v) + "</real>";
}
inline std::string integer(long v)
{
    return "<integer>" + std::to_string(v) + "</integer>";
}
inline std::string text(const std::string& s)
{
    return "<string>" + s + "</string>";
}

inline std::string plistText(const PlistEntries& entries)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries)
        out += "  <key>" + key + "</key>" + value + "\n";
    return out + "</dict>\n</plist>\n";
}

// gzip when asked, else a zlib stream.
inline std::string compress(const std::string& bytes, bool gzip)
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

inline std::string base64(const std::string& bytes)
{
    char* encoded = nullptr;
    const int length = veved2d::base64EncodeAlloc(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<unsigned int>(bytes.size()), &encoded);
    std::string out(encoded ? encoded : "", encoded ? static_cast<size_t>(length) : 0);
    std::free(encoded);
    return out;
}

} // namespace particle_test
