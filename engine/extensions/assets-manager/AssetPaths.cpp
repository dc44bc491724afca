#include "engine/extensions/assets-manager/AssetPaths.h"

#include "engine/base/SettingsFile.h"
#include "engine/network/Uri.h"

#include "VevedBuildSettings.h"

#include <algorithm>
#include <cctype>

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

std::string lowerText(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

bool plainHttpAllowed(const std::string& url)
{
    if (lowerText(url.substr(0, std::min<size_t>(url.size(), 7))) != "http://")
        return true;
    const network::Uri uri = network::Uri::parse(url);
    const std::string host = lowerText(uri.hostName.empty() ? uri.host : uri.hostName);
    if (uri.isValid && (host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0))
        return true;
    return settings::lookupUInt32("VEVED_HOTUPDATE_ALLOW_HTTP", VEVED_HOTUPDATE_ALLOW_HTTP) != 0;
}

std::string parentDirectory(const std::string& path)
{
    const size_t pos = path.find_last_of("/\\");
    return pos == std::string::npos ? path : path.substr(0, pos);
}

} // namespace extension
} // namespace veved2d
