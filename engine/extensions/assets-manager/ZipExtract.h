#pragma once

#include <functional>
#include <string>

namespace veved2d {
namespace extension {

// Decides on an entry's name (relative to the unpack folder, without a
// folder's trailing "/"); false refuses it.
using EntryFilter = std::function<bool(const std::string& relative)>;

// Unpacks the zip archive into root (a folder path ending in "/" or "\").
// Every entry name must be a safe relative path (see isSafeRelativePath)
// that accept, when given, takes; a refused name, a read or CRC error or a
// short write stops the unpack and gives false, with a line in *error when
// given. Files written before the failure stay; nothing is written outside
// root.
bool extractZipArchive(const std::string& archivePath, const std::string& root, std::string* error = nullptr,
                       const EntryFilter& accept = nullptr);

// Unpacks into the folder staging (emptied first) and only once every entry
// unpacked moves the staged entries into root: folders in both merge, any
// other entry replaces what is at its place (a file a folder or a folder a
// file included). A move that fails undoes the ones before it, so a failed
// call leaves root as it was. Staging (and the folder beside it, its name
// with ".undo", that keeps the replaced entries meanwhile) is removed in
// every case. Safe on any thread.
bool extractThroughStaging(const std::string& archivePath, const std::string& root, const std::string& staging,
                           const EntryFilter& accept, std::string* error = nullptr);

} // namespace extension
} // namespace veved2d
