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

// The verifier visits each table at most this many times (as the options'
// stand-in, under the fixed class name and under the picked class), and a
// table takes at least 4 bytes: more visits than this per 4 bytes of buffer
// only come from tables reached twice, which the converter never writes.
constexpr size_t kTableVisits = 3;

// The class whose reader the loader picks for an entry: the custom class
// when set and `customClasses` holds (the simulator walk ignores it), after
// the editor's aliases.
std::string readerClassOf(const std::string& className, const std::string& customClassName,
                          bool customClasses = true);

// `customClasses` as the walk that reads the buffer picks its readers.
bool verifyCsbFile(const uint8_t* data, size_t size, bool customClasses = true);
bool verifyCsbLanguageSet(const uint8_t* data, size_t size);

// The class name after the editor's aliases ("Panel" gives "Layout", ...).
std::string aliasClassName(const std::string& name);

} // namespace csb
} // namespace vevedstudio
