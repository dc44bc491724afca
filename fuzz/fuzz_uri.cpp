// URL texts as scripts and server data hand them to the URI parser.

#include "FuzzSupport.h"

#include "engine/network/Uri.h"

#include <cstddef>
#include <cstdint>
#include <string>

using veved2d::network::Uri;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Uri uri = Uri::parse(text);
    if (!uri.isValid) {
        FUZZ_CHECK(uri.scheme.empty() && uri.host.empty() && uri.authority.empty() && uri.port == 0);
        return 0;
    }
    FUZZ_CHECK(text.size() <= Uri::kMaxLength);
    FUZZ_CHECK(uri.isSecure == (uri.scheme == "https" || uri.scheme == "wss"));
    FUZZ_CHECK(uri.hostName.size() <= uri.host.size());
    FUZZ_CHECK(uri.authority.find(uri.host) != std::string::npos);
    FUZZ_CHECK(uri.pathEtc.compare(0, uri.path.size(), uri.path) == 0);
    // Every part comes from the text, or from the "//" of the placeholder
    // (a scheme-less text whose path the authority expression cannot take,
    // such as one with a line break, keeps it in its path).
    const std::string source = text.find("://") == std::string::npos ? "//" + text : text;
    for (const std::string* part : {&uri.userName, &uri.password, &uri.host, &uri.path, &uri.query, &uri.fragment})
        FUZZ_CHECK(source.find(*part) != std::string::npos);
    FUZZ_CHECK(uri.scheme.empty() || text.find("://") != std::string::npos);
    return 0;
}
