#pragma once

#include "engine/base/Sanitizers.h"
#include <cstdint>
#include <string>

namespace veved2d {
namespace network {

// A URI text split into its parts, with the values a connection needs.
// A text without "://" is read as if a placeholder scheme stood in front;
// the placeholder never shows in the result.
class Uri {
public:
    // Texts longer than this are refused: the regular expressions recurse
    // per character and would run out of stack on long input. Under
    // AddressSanitizer each level takes about 1.4 KiB of stack, so such a
    // build refuses from half the length.
#if defined(VEVED_ASAN)
    static constexpr size_t kMaxLength = 4096;
#else
    static constexpr size_t kMaxLength = 8192;
#endif

    // A cleared Uri (isValid false) when the text cannot be parsed.
    static Uri parse(const std::string& text);

    // Back to the state of a new Uri.
    void clear();

    bool isValid = false;
    bool isSecure = false;
    std::string scheme;
    std::string userName;
    std::string password;
    std::string host;
    std::string hostName;
    bool hasAuthority = false;
    uint16_t port = 0;
    std::string authority;
    std::string pathEtc;
    std::string path;
    std::string query;
    std::string fragment;
};

} // namespace network
} // namespace veved2d
