#pragma once

#include <string>
#include <utility>

namespace veved2d {

// Where a widget's image came from: the texture kind (0 an image file, 1 a
// sprite-frame name), the file or frame name, and the sprite sheet of a
// frame (empty when there is none).
struct ResourceRecord {
    int type = 0;
    std::string file;
    std::string plist;

    ResourceRecord() = default;
    ResourceRecord(int resourceType, std::string fileName, std::string plistName = std::string())
        : type(resourceType)
        , file(std::move(fileName))
        , plist(std::move(plistName))
    {
    }

    bool operator==(const ResourceRecord& other) const
    {
        return type == other.type && file == other.file && plist == other.plist;
    }
    bool operator!=(const ResourceRecord& other) const { return !(*this == other); }
};

} // namespace veved2d
