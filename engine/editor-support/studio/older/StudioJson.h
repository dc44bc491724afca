#pragma once

// Parsing of the older editors' JSON documents: iterative, and refused
// (left an empty object) when nested deeper than the walks that follow may
// recurse.

#include "engine/editor-support/studio/armature/JsonValueReader.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

namespace vevedstudio {

constexpr int kMaxJsonDepth = 256;

// Parses text into doc; false (and doc an empty object) for a parse error
// or a document nested deeper than kMaxJsonDepth.
bool parseStudioJson(rapidjson::Document& doc, const char* text, size_t size);
inline bool parseStudioJson(rapidjson::Document& doc, const std::string& text)
{
    return parseStudioJson(doc, text.data(), text.size());
}

// The shared studio JSON value reader.
inline JsonValueReader* studioJson()
{
    return JsonValueReader::getInstance();
}

} // namespace vevedstudio
