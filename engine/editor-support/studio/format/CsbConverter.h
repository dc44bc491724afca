#pragma once

// Turns the studio editor's XML scenes into the binary scene format. Class
// readers ask it how to classify resource types and hand it the sprite sheets
// their resources name.

#include <flatbuffers/flatbuffers.h>

#include <string>
#include <vector>

namespace vevedstudio {

class CsbConverter {
public:
    static CsbConverter* getInstance();
    static void destroyInstance();
    static void purge() { destroyInstance(); }

    // 0 for "Normal" and "Default", 0 for "MarkedSubImage" in simulator
    // mode, 1 for any other text.
    int getResourceType(const std::string& type) const;
    static std::string aliasClassName(const std::string& name);

    // A sprite sheet that a resource of type 1 refers to; becomes one of the
    // file's textures.
    void addTexture(flatbuffers::FlatBufferBuilder* builder, const std::string& plist);

    bool isSimulator = false;
    std::vector<flatbuffers::Offset<flatbuffers::String>> textureList;
    std::vector<flatbuffers::Offset<flatbuffers::String>> texturePngList;
    std::string csdVersion;

private:
    CsbConverter();
};

} // namespace vevedstudio
