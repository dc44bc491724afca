#pragma once

#include <string>

namespace veved2d {
namespace extension {

// A path that a server hands us may be used below a storage folder only when
// it is relative and non-empty, with no ".." segment, no leading "/" and no
// drive letter ("\" counts as "/").
bool isSafeRelativePath(const std::string& path);

// Whether a manifest, version or package URL may be fetched: https with a
// host, or http to "localhost", 127.0.0.0/8 or [::1], or any http URL when
// the VEVED_HOTUPDATE_ALLOW_HTTP setting is 1. Read as the transfer reads
// it; no scheme, another scheme or no host is refused. The updaters' files
// carry nothing that vouches for them but the transport.
bool manifestTransportAllowed(const std::string& url);

// Moves every entry of the folder from into the folder to: folders found
// in both merge, a file replaces a file, links move as they are and are
// never followed. Anything else in the way fails the move, which then stops
// with the entries not yet moved left in from (false, a line in *error).
// A top-level entry named skip stays in from.
bool moveTree(const std::string& from, const std::string& to, const std::string& skip = std::string(),
              std::string* error = nullptr);

// The URL of an asset: the package URL as given, then the asset's path with
// each "/"-separated segment percent-encoded (every byte but A-Z a-z 0-9
// - . _ ~ becomes %XX, "%" included).
std::string assetUrl(const std::string& packageUrl, const std::string& path);

// The text before the last "/" or "\"; the whole path when it has none.
std::string parentDirectory(const std::string& path);

} // namespace extension
} // namespace veved2d
