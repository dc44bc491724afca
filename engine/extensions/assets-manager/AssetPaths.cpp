/*
 * Guards and path helpers for content fetched from a server. The checks are pure decisions: a
 * relative path is judged segment by segment, and a URL by the scheme and host that the transfer
 * code reads from it. The tree move walks one folder level at a time, calling itself where both
 * sides hold a folder, and stops at the first failure, passing its text up through the shared
 * error pointer. Nothing here keeps state between calls.
 */
#include "engine/extensions/assets-manager/AssetPaths.h"

#include "engine/base/settings/SettingsFile.h"
#include "engine/network/DownloaderCURL.h"

#include "VevedBuildSettings.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>
#include <filesystem>
#include <system_error>

namespace veved2d {
namespace extension {

bool isSafeRelativePath(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path[0] == '\\')
        return false;
    if (path.find('\0') != std::string::npos)
        return false;
    if (path.size() >= 2 && path[1] == ':')
        return false;
    size_t start = 0;
    // The bound includes size() so that the empty piece after a trailing separator is still a
    // valid, harmless step. Whole segments are compared: "a/../b" is refused at its second
    // segment, while "a..b" passes.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

namespace {

bool isLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

} // namespace

bool manifestTransportAllowed(const std::string& url)
{
    std::string scheme, host;
    if (!network::transferUrlParts(url, scheme, host))
        return false;
    if (scheme == "https")
        return true;
    if (scheme != "http")
        return false;
    return isLoopbackHost(host) || settings::lookupUInt32("VEVED_HOTUPDATE_ALLOW_HTTP", VEVED_HOTUPDATE_ALLOW_HTTP) != 0;
}

namespace fs = std::filesystem;

namespace {

bool moveTreeInto(const fs::path& from, const fs::path& to, const std::string& skip, std::string* error)
{
    auto failed = [error](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    std::error_code ec;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == skip)
            continue;
        const fs::path target = to / name;
        // symlink_status looks at the link itself, so a link to a folder counts as a non-folder
        // and is renamed as a link instead of being walked into.
        const bool isFolder = it->symlink_status(ec).type() == fs::file_type::directory;
        std::error_code targetEc;
        const fs::file_type existing = fs::symlink_status(target, targetEc).type();
        if (isFolder && existing == fs::file_type::directory) {
            // The empty skip name matches no entry, which keeps skipping to the top level. The
            // source folder itself stays behind, emptied.
            if (!moveTreeInto(it->path(), target, std::string(), error))
                return false;
            continue;
        }
        // A file replaces a file (or link); anything else in the way stays
        // and fails the move.
        if (existing == fs::file_type::directory || (isFolder && existing != fs::file_type::not_found))
            return failed("cannot move " + it->path().string() + ": " + target.string() + " is in the way");
        std::error_code moveEc;
        // A rename replaces an existing file in one step but cannot cross file systems, so both
        // trees must lie on the same one.
        fs::rename(it->path(), target, moveEc);
        if (moveEc)
            return failed("cannot move " + it->path().string() + " into place: " + moveEc.message());
    }
    if (ec)
        return failed("cannot list " + from.string() + ": " + ec.message());
    return true;
}

} // namespace

bool moveTree(const std::string& from, const std::string& to, const std::string& skip, std::string* error)
{
    return moveTreeInto(fs::path(from), fs::path(to), skip, error);
}

std::string assetUrl(const std::string& packageUrl, const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = packageUrl;
    url.reserve(packageUrl.size() + path.size() * 3);
    for (unsigned char c : path) {
        if (c == '/' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            // A space (0x20) becomes "%20". The loop variable is unsigned so that a byte such as
            // 0xC3 indexes the digits 12 and 3 and gives "%C3".
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0x0F];
        }
    }
    return url;
}

std::string parentDirectory(const std::string& path)
{
    // "a/b/" gives "a/b", and "/a" gives an empty text.
    const size_t pos = path.find_last_of("/\\");
    return pos == std::string::npos ? path : path.substr(0, pos);
}

} // namespace extension
} // namespace veved2d
