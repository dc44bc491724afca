#pragma once

#include <string>

namespace veved2d {
namespace extension {

// A path that a server hands us may be used below a storage folder only when
// it is relative and non-empty, with no ".." segment, no leading "/" and no
// drive letter ("\" counts as "/").
bool isSafeRelativePath(const std::string& path);

// False for a plain http URL unless its host is a loopback address or the
// VEVED_HOTUPDATE_ALLOW_HTTP setting allows it: the updaters' files carry
// nothing that vouches for them but the transport.
bool plainHttpAllowed(const std::string& url);

// The text before the last "/" or "\"; the whole path when it has none.
std::string parentDirectory(const std::string& path);

} // namespace extension
} // namespace veved2d
