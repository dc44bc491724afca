/*
 * Lets a text file of KEY=VALUE lines override settings built into the program. The first lookup
 * loads that file into a map, which stays unchanged for the rest of the process and answers the
 * later lookups. lookupUInt32 builds on lookup, passes the text it finds to parseSettingNumber and
 * falls back to the built-in number. The log lines name a key, a line number or the variable, so
 * the values themselves stay out of the log.
 */
#include "engine/base/settings/SettingsFile.h"

#include "engine/base/Log.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace veved2d {
namespace settings {

namespace {

constexpr const char* kSettingsFileVariable = "VEVED_SETTINGS_FILE";

std::string trimSpaces(const std::string& text)
{
    const char* spaces = " \t\r\n";
    const std::size_t first = text.find_first_not_of(spaces);
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(spaces);
    return text.substr(first, last - first + 1);
}

const SettingsMap& deploymentSettings()
{
    // The lambda runs once, on the first call, so later changes to the file or the variable have
    // no effect. An unset or empty variable gives an empty map without a log line.
    static const SettingsMap settingsMap = [] {
        SettingsMap result;
        const char* path = std::getenv(kSettingsFileVariable);
        if (path && *path && !parseSettingsFile(path, result))
            log("settings: cannot read the settings file named by %s", kSettingsFileVariable);
        return result;
    }();
    return settingsMap;
}

} // namespace

bool parseSettingsFile(const std::string& path, SettingsMap& out)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string trimmed = trimSpaces(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        const std::size_t equals = trimmed.find('=');
        // A missing "=" gives an empty key, so one check covers both cases and the substr below
        // gets a real position. Only the first "=" splits: A=b=c stores b=c under A.
        const std::string key = equals == std::string::npos ? std::string() : trimSpaces(trimmed.substr(0, equals));
        if (key.empty()) {
            log("settings: skipping malformed line %d", lineNumber);
            continue;
        }
        out[key] = trimSpaces(trimmed.substr(equals + 1));
    }
    return true;
}

bool lookup(const std::string& key, std::string& value)
{
    const SettingsMap& settingsMap = deploymentSettings();
    auto it = settingsMap.find(key);
    if (it == settingsMap.end())
        return false;
    value = it->second;
    return true;
}

bool parseSettingNumber(const std::string& text, uint32_t& value)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = text.c_str() + (hex ? 2 : 0);
    const unsigned char first = static_cast<unsigned char>(*digits);
    // Keeps out the sign and the leading spaces that strtoull would accept, as in -1; empty text
    // fails here too.
    if (!(hex ? std::isxdigit(first) : std::isdigit(first)))
        return false;
    if (!hex && first == '0' && digits[1] != '\0')
        return false; // a leading zero would read as octal in the build settings
    errno = 0;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(digits, &end, hex ? 16 : 10);
    // 4294967295 passes, 4294967296 is too large, and 12ab leaves end at the "a" instead of the
    // terminator.
    const bool valid = *end == '\0' && errno == 0 && parsed <= UINT32_MAX;
    errno = 0;
    if (valid)
        value = static_cast<uint32_t>(parsed);
    return valid;
}

uint32_t lookupUInt32(const std::string& key, uint32_t builtIn)
{
    std::string text;
    if (!lookup(key, text))
        return builtIn;
    uint32_t value = builtIn;
    if (!parseSettingNumber(text, value)) {
        log("settings: ignoring the invalid number given for %s", key.c_str());
        return builtIn;
    }
    return value;
}

} // namespace settings
} // namespace veved2d
