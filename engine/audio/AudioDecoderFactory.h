#pragma once

#include <string>

namespace veved2d {
namespace experimental {

class AudioDecoder;

// Makes the decoder for a path by its extension: ".ogg" and ".mp3" (in any
// letter case); anything else gives null.
class AudioDecoderFactory {
public:
    using Creator = AudioDecoder* (*)(const std::string& path);

    static bool init();
    static AudioDecoder* createDecoder(const std::string& path);
    static void destroyDecoder(AudioDecoder* decoder);

    // Whether createDecoder has a decoder for the path's extension (always,
    // with a creator installed).
    static bool hasDecoderFor(const std::string& path);
    // The decoders by extension, whatever creator is installed.
    static AudioDecoder* createStandardDecoder(const std::string& path);
    // Tests: createDecoder hands every path to creator; null restores the
    // standard decoders. Set it while no decode runs.
    static void setCreator(Creator creator);
};

} // namespace experimental
} // namespace veved2d
