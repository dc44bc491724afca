#pragma once

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <string>

// Where and why a parse of text into doc failed: "line N, offset M: reason".
inline std::string jsonErrorPlace(const std::string& text, const rapidjson::Document& doc)
{
    const size_t offset = std::min(doc.GetErrorOffset(), text.size());
    const long line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
    return "line " + std::to_string(line) + ", offset " + std::to_string(offset) + ": "
           + rapidjson::GetParseError_En(doc.GetParseError());
}
