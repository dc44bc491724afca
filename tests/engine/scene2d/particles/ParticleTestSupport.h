#pragma once

// Particle tests: a reference of the emission generator, plist text, and
// embedded texture data (zlib or gzip, then base64) made by the test.

#include "support/DeflateBase64.h"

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
inline std::string compress(const std::string& bytes, bool gzip) { return testsupport::deflateBytes(bytes, gzip); }

inline std::string base64(const std::string& bytes) { return testsupport::base64Text(bytes); }

} // namespace particle_test
