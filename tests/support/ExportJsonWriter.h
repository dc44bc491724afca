#pragma once

// Writes JSON armature files (".ExportJson") of a chosen shape, for the
// armature readers' tests, their fuzz seeds and benchmarks: one armature of
// chained bones with sprite displays, its animation of movements with key
// frames for every bone, texture data with a contour per bone, and the
// sprite sheets the file lists.

#include <sstream>
#include <string>
#include <vector>

namespace exportjson {

struct Shape {
    std::string name = "hero";
    int bones = 3;
    int movements = 2;
    int framesPerBone = 3;
    // The armature's "version" as written; empty leaves the key out.
    std::string version = "1.6";
    std::string contentScale = "1";
    std::vector<std::string> sheets;
};

// Key frames carry start frames ("fi") from data version 0.3, durations
// ("dr") before.
inline bool usesStartFrames(const Shape& shape)
{
    return !shape.version.empty() && std::stod(shape.version) >= 0.3;
}

inline std::string boneName(int i)
{
    return "bone" + std::to_string(i);
}

inline std::string movementName(int i)
{
    return "move" + std::to_string(i);
}

inline std::string write(const Shape& shape)
{
    std::ostringstream out;
    out << "{\"content_scale\":" << shape.contentScale << ",\"armature_data\":[{\"name\":\"" << shape.name << "\"";
    if (!shape.version.empty())
        out << ",\"version\":" << shape.version;
    out << ",\"bone_data\":[";
    for (int b = 0; b < shape.bones; ++b) {
        out << (b ? "," : "") << "{\"name\":\"" << boneName(b) << "\",\"parent\":\""
            << (b ? boneName(b - 1) : std::string()) << "\",\"x\":" << b * 10 << ",\"y\":" << b
            << ",\"z\":" << b << ",\"kX\":0.1,\"kY\":-0.1,\"cX\":1,\"cY\":1"
            << ",\"color\":{\"a\":255,\"r\":200,\"g\":100,\"b\":50}"
            << ",\"display_data\":[{\"displayType\":0,\"name\":\"" << boneName(b)
            << ".png\",\"skin_data\":[{\"x\":1,\"y\":2,\"cX\":1,\"cY\":1,\"kX\":0,\"kY\":0}]}]}";
    }
    out << "]}],\"animation_data\":[{\"name\":\"" << shape.name << "\",\"mov_data\":[";
    const bool startFrames = usesStartFrames(shape);
    const int frameLength = 10;
    for (int m = 0; m < shape.movements; ++m) {
        out << (m ? "," : "") << "{\"name\":\"" << movementName(m) << "\",\"dr\":"
            << shape.framesPerBone * frameLength << ",\"lp\":true,\"to\":6,\"drTW\":30,\"twE\":0,\"sc\":1"
            << ",\"mov_bone_data\":[";
        for (int b = 0; b < shape.bones; ++b) {
            out << (b ? "," : "") << "{\"name\":\"" << boneName(b) << "\",\"dl\":0,\"frame_data\":[";
            for (int f = 0; f < shape.framesPerBone; ++f) {
                out << (f ? "," : "") << "{\"dI\":0,\"x\":" << f << ",\"y\":" << -f << ",\"kX\":" << 0.2 * f
                    << ",\"kY\":" << -0.2 * f << ",\"cX\":1,\"cY\":1,\"z\":" << b << ",\"twE\":0";
                if (startFrames)
                    out << ",\"fi\":" << f * frameLength;
                else
                    out << ",\"dr\":" << frameLength;
                if (f == 0)
                    out << ",\"evt\":\"start\"";
                out << "}";
            }
            out << "]}";
        }
        out << "]}";
    }
    out << "]}],\"texture_data\":[";
    for (int b = 0; b < shape.bones; ++b) {
        out << (b ? "," : "") << "{\"name\":\"" << boneName(b)
            << "\",\"width\":32,\"height\":16,\"pX\":0.5,\"pY\":0.25,\"plistFile\":\"\",\"contour_data\":[{\"vertex\":["
            << "{\"x\":0,\"y\":0},{\"x\":32,\"y\":0},{\"x\":32,\"y\":16}]}]}";
    }
    out << "],\"config_file_path\":[";
    for (size_t s = 0; s < shape.sheets.size(); ++s)
        out << (s ? "," : "") << "\"" << shape.sheets[s] << "\"";
    out << "]}";
    return out.str();
}

// Armatures <prefix>0 to <prefix><depth>, each of one bone showing the next
// armature `fan` times: fan^depth nested armatures from a few KB. The bone
// of the last shows `leafDisplays` empty sprite displays.
inline std::string fanOut(const std::string& prefix, int depth, int fan, int leafDisplays = 0)
{
    std::string armatures, animations;
    for (int level = 0; level <= depth; ++level) {
        std::string displays;
        for (int i = 0; level < depth && i < fan; ++i)
            displays += std::string(i ? "," : "") + R"({"displayType":1,"name":")" + prefix +
                        std::to_string(level + 1) + "\"}";
        for (int i = 0; level == depth && i < leafDisplays; ++i)
            displays += std::string(i ? "," : "") + R"({"displayType":0,"name":""})";
        const std::string name = prefix + std::to_string(level);
        armatures += std::string(level ? "," : "") + R"({"name":")" + name +
                     R"(","version":1.6,"bone_data":[{"name":"b","parent":"","display_data":[)" + displays + "]}]}";
        animations += std::string(level ? "," : "") + R"({"name":")" + name + R"(","mov_data":[]})";
    }
    return R"({"content_scale":1,"armature_data":[)" + armatures + R"(],"animation_data":[)" + animations +
           R"(],"texture_data":[],"config_file_path":[]})";
}

} // namespace exportjson
