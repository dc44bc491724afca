#pragma once

// Deployment overrides of the build-time settings (cmake/VevedSettings.cmake):
// a text file of KEY=VALUE lines named by the environment variable
// VEVED_SETTINGS_FILE. Values may be key material: never log them.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace veved2d {
namespace settings {

using SettingsMap = std::unordered_map<std::string, std::string>;

// Reads KEY=VALUE lines into out (a later line for a key replaces an earlier
// one). Blank lines and lines starting with "#" are skipped; spaces around
// keys and values are trimmed; a line without "=" or with an empty key is
// logged by its number and skipped. False when the file cannot be opened.
bool parseSettingsFile(const std::string& path, SettingsMap& out);

// The override of key from the file named by VEVED_SETTINGS_FILE (read once
// per process). False when there is no file or no such key.
bool lookup(const std::string& key, std::string& value);

// Parses a decimal (no leading zero) or 0x-prefixed hexadecimal number of
// at most 32 bits; false (value untouched) for anything else.
bool parseSettingNumber(const std::string& text, uint32_t& value);

// A numeric setting (decimal or 0x-prefixed hexadecimal, 32 bits): the
// override when present and valid, otherwise builtIn. An invalid override is
// logged by its key and ignored.
uint32_t lookupUInt32(const std::string& key, uint32_t builtIn);

} // namespace settings
} // namespace veved2d
