#pragma once

// Checks a scene or language buffer before anything walks it: the flatbuffers
// structure, then each node's property table as the table of the reader the
// loader picks for the node's class.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vevedstudio {
namespace csb {

// Node trees nested deeper than this are refused.
constexpr int kMaxNodeDepth = 256;

bool verifyCsbFile(const uint8_t* data, size_t size);
bool verifyCsbLanguageSet(const uint8_t* data, size_t size);

// The class name after the editor's aliases ("Panel" gives "Layout", ...).
std::string aliasClassName(const std::string& name);

} // namespace csb
} // namespace vevedstudio
