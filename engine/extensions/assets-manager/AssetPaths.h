#pragma once

#include <string>

namespace veved2d {
namespace extension {

// A path that a server hands us may be used below a storage folder only when
// it is relative and non-empty, with no ".." segment, no leading "/" and no
// drive letter ("\" counts as "/").
bool isSafeRelativePath(const std::string& path);

// The text before the last "/" or "\"; the whole path when it has none.
std::string parentDirectory(const std::string& path);

} // namespace extension
} // namespace veved2d
