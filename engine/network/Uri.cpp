/*
 * Takes a URI text apart with three regular expressions: one for the whole text, one to part
 * authority from path, one for the authority alone. From the pieces it puts together authority and
 * pathEtc again and derives hostName, the host without brackets. An empty, overlong or malformed
 * text gives a Uri with isValid false. Nothing is kept between calls but the compiled expressions.
 */
#include "engine/network/Uri.h"

#include <cctype>
#include <regex>

namespace veved2d {
namespace network {

namespace {

struct UriExpressions {
    std::regex uri{"([a-zA-Z][a-zA-Z0-9+.-]*):([^?#]*)(?:\\?([^#]*))?(?:#(.*))?", std::regex::ECMAScript};
    std::regex authorityAndPath{"//([^/]*)(/.*)?", std::regex::ECMAScript};
    std::regex authority{"(?:([^@:]*)(?::([^@]*))?@)?(\\[[^\\]]*\\]|[^\\[:]*)(?::(\\d*))?", std::regex::ECMAScript};
};

// Built once, on first use (thread-safe static initialisation).
const UriExpressions& uriExpressions()
{
    static const UriExpressions expressions;
    return expressions;
}

// A group that took no part in the match gives "".
std::string uriGroup(const std::smatch& match, size_t index)
{
    return match[index].matched ? match[index].str() : std::string();
}

} // namespace

void Uri::clear()
{
    *this = Uri();
}

Uri Uri::parse(const std::string& text)
{
    Uri uri;
    if (text.empty() || text.size() > kMaxLength)
        return uri;

    const UriExpressions& re = uriExpressions();
    const bool hadScheme = text.find("://") != std::string::npos;
    const std::string full = hadScheme ? text : "abc://" + text;

    std::smatch match;
    if (!std::regex_match(full, match, re.uri))
        return uri;

    if (hadScheme) {
        std::string scheme = uriGroup(match, 1);
        for (char& c : scheme)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        uri.isSecure = scheme == "https" || scheme == "wss";
        uri.scheme = std::move(scheme);
    }

    const std::string authorityAndPath = uriGroup(match, 2);
    std::smatch pathMatch;
    if (!std::regex_match(authorityAndPath, pathMatch, re.authorityAndPath)) {
        uri.hasAuthority = false;
        uri.path = authorityAndPath;
    } else {
        const std::string authority = uriGroup(pathMatch, 1);
        std::smatch authorityMatch;
        // A new Uri, because scheme and isSecure may already be set in this one.
        if (!std::regex_match(authority, authorityMatch, re.authority))
            return Uri();
        const std::string port = uriGroup(authorityMatch, 4);
        if (!port.empty()) {
            // Kept in 16 bits: the value modulo 65536, for any length.
            unsigned value = 0;
            // Masking at each digit keeps value from overflowing: "65616" ends as 65616 - 65536 =
            // 80.
            for (char digit : port)
                value = (value * 10 + static_cast<unsigned>(digit - '0')) & 0xFFFFu;
            uri.port = static_cast<uint16_t>(value);
        }
        uri.hasAuthority = true;
        uri.userName = uriGroup(authorityMatch, 1);
        uri.password = uriGroup(authorityMatch, 2);
        uri.host = uriGroup(authorityMatch, 3);
        uri.path = uriGroup(pathMatch, 2);
    }

    uri.query = uriGroup(match, 3);
    uri.fragment = uriGroup(match, 4);
    uri.isValid = true;

    // Rebuilt from the parts, not copied: "u:@host:0080" becomes "u@host:80". Port 0 stands for no
    // port and is left out.
    if (!uri.userName.empty() || !uri.password.empty()) {
        uri.authority += uri.userName;
        if (!uri.password.empty())
            uri.authority += ":" + uri.password;
        uri.authority += "@";
    }
    uri.authority += uri.host;
    if (uri.port != 0)
        uri.authority += ":" + std::to_string(uri.port);

    uri.pathEtc = uri.path;
    if (!uri.query.empty())
        uri.pathEtc += "?" + uri.query;
    if (!uri.fragment.empty())
        uri.pathEtc += "#" + uri.fragment;

    // Drops the brackets: "[x]" has size 3, so substr(1, 1) gives "x".
    if (!uri.host.empty() && uri.host[0] == '[')
        uri.hostName = uri.host.size() >= 2 ? uri.host.substr(1, uri.host.size() - 2) : std::string();
    else
        uri.hostName = uri.host;
    return uri;
}

} // namespace network
} // namespace veved2d
