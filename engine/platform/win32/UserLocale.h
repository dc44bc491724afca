#pragma once

#include <string>

namespace veved2d {

struct UserLocale {
    std::string name;     // "ll-CC", for instance "zh-CN"
    std::string language; // English name of the language, "Unknown" when not known
    std::string country;  // English name of the country, "Unknown" when not known
};

// The user's default locale from LC_ALL, LC_MESSAGES or LANG (the first
// that is set and not empty); "C", "POSIX" or nothing count as en-US.
UserLocale getUserDefaultLocale();

// The same for a locale text such as "zh_CN.UTF-8".
UserLocale userLocaleFromText(const std::string& text);

} // namespace veved2d
