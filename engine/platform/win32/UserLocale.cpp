/*
 * Works out the user's locale from environment variables and gives English names for it.
 * getUserDefaultLocale picks the text, userLocaleFromText splits it into language and country
 * codes, and two fixed tables turn the codes into names.
 */
#include "engine/platform/win32/UserLocale.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace veved2d {

namespace {

struct LocaleName {
    const char* code;
    const char* english;
};

// Codes are lower case here and upper case in the country table, matching how userLocaleFromText
// normalises its input.
const LocaleName kLanguageNames[] = {
    {"ar", "Arabic"},   {"cs", "Czech"},     {"da", "Danish"},     {"de", "German"},     {"el", "Greek"},
    {"en", "English"},  {"es", "Spanish"},   {"fi", "Finnish"},    {"fr", "French"},     {"he", "Hebrew"},
    {"hi", "Hindi"},    {"hu", "Hungarian"}, {"id", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},
    {"ko", "Korean"},   {"ms", "Malay"},     {"nb", "Norwegian Bokmal"}, {"nl", "Dutch"}, {"pl", "Polish"},
    {"pt", "Portuguese"}, {"ro", "Romanian"}, {"ru", "Russian"},   {"sv", "Swedish"},    {"th", "Thai"},
    {"tr", "Turkish"},  {"uk", "Ukrainian"}, {"vi", "Vietnamese"}, {"zh", "Chinese"},
};

const LocaleName kCountryNames[] = {
    {"AR", "Argentina"},   {"AT", "Austria"},        {"AU", "Australia"},   {"BE", "Belgium"},
    {"BR", "Brazil"},      {"CA", "Canada"},         {"CH", "Switzerland"}, {"CN", "China"},
    {"CZ", "Czech Republic"}, {"DE", "Germany"},     {"DK", "Denmark"},     {"ES", "Spain"},
    {"FI", "Finland"},     {"FR", "France"},         {"GB", "United Kingdom"}, {"GR", "Greece"},
    {"HK", "Hong Kong SAR"}, {"ID", "Indonesia"},    {"IE", "Ireland"},     {"IL", "Israel"},
    {"IN", "India"},       {"IT", "Italy"},          {"JP", "Japan"},       {"KR", "Korea"},
    {"MO", "Macao SAR"},   {"MX", "Mexico"},         {"MY", "Malaysia"},    {"NL", "Netherlands"},
    {"NO", "Norway"},      {"NZ", "New Zealand"},    {"PL", "Poland"},      {"PT", "Portugal"},
    {"RU", "Russia"},      {"SA", "Saudi Arabia"},   {"SE", "Sweden"},      {"SG", "Singapore"},
    {"TH", "Thailand"},    {"TR", "Turkey"},         {"TW", "Taiwan"},      {"UA", "Ukraine"},
    {"US", "United States"}, {"VN", "Vietnam"},
};

// Linear search with an exact, case-sensitive match; N is deduced, so entries can be added freely.
template <std::size_t N>
const char* localeLookup(const LocaleName (&table)[N], const std::string& code)
{
    for (const LocaleName& entry : table)
        if (code == entry.code)
            return entry.english;
    return "Unknown";
}

} // namespace

// For "zh_CN.UTF-8" the first loop takes "zh", the second takes "CN" and stops at the dot, giving
// "zh-CN", Chinese and China.
UserLocale userLocaleFromText(const std::string& text)
{
    std::string language;
    std::string country;
    std::size_t i = 0;
    // The cast matters because isalpha and tolower are undefined for negative char values.
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
        language.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++]))));
    if (i < text.size() && (text[i] == '_' || text[i] == '-')) {
        ++i;
        while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
            country.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++]))));
    }
    // "C" and "POSIX" would otherwise pass as languages "c" and "posix", so the original text is
    // tested, not the parsed part.
    if (language.empty() || text == "C" || text.compare(0, 2, "C.") == 0 || text == "POSIX") {
        language = "en";
        country = "US";
    }
    UserLocale locale;
    // Codes missing from the tables still appear in the name. A bare "de" gives the name "de" with
    // an unknown country.
    locale.name = country.empty() ? language : language + "-" + country;
    locale.language = localeLookup(kLanguageNames, language);
    locale.country = country.empty() ? "Unknown" : localeLookup(kCountryNames, country);
    return locale;
}

UserLocale getUserDefaultLocale()
{
    // Order is precedence: LC_ALL overrides the other two, and LANG is the last resort.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return userLocaleFromText(value);
    }
    // Empty text has no language part, so it ends up as en-US.
    return userLocaleFromText("");
}

} // namespace veved2d
