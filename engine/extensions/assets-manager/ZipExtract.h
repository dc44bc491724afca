#pragma once

#include <string>

namespace veved2d {
namespace extension {

// Unpacks the zip archive into root (a folder path ending in "/" or "\").
// Every entry name must be a safe relative path (see isSafeRelativePath);
// a refused name, a read or CRC error or a short write stops the unpack and
// gives false, with a line in *error when given. Files written before the
// failure stay; nothing is written outside root.
bool extractZipArchive(const std::string& archivePath, const std::string& root, std::string* error = nullptr);

} // namespace extension
} // namespace veved2d
