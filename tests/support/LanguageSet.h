#pragma once

// A studio language set (".csb"): a flatbuffer whose root table holds the
// items vector in slot 4; each item holds its key (slot 4) and text (slot 6).

#include <flatbuffers/flatbuffers.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline std::string languageSet(const std::vector<std::pair<std::string, std::string>>& items)
{
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<flatbuffers::Table>> offsets;
    for (const auto& kv : items) {
        auto key = b.CreateString(kv.first);
        auto value = b.CreateString(kv.second);
        auto start = b.StartTable();
        b.AddOffset(4, key);
        b.AddOffset(6, value);
        offsets.push_back(flatbuffers::Offset<flatbuffers::Table>(b.EndTable(start)));
    }
    auto vec = b.CreateVector(offsets);
    auto start = b.StartTable();
    b.AddOffset(4, vec);
    b.Finish(flatbuffers::Offset<flatbuffers::Table>(b.EndTable(start)));
    return std::string(reinterpret_cast<const char*>(b.GetBufferPointer()), b.GetSize());
}

} // namespace testsupport
