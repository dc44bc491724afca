#pragma once

#include "engine/audio/AudioDecoder.h"

struct mpg123_handle_struct;

namespace veved2d {
namespace experimental {

// MP3 through libmpg123, always delivered as signed 16-bit samples.
class AudioDecoderMp3 : public AudioDecoder {
public:
    AudioDecoderMp3();
    ~AudioDecoderMp3() override;

    bool openFile(const std::string& path) override;
    void closeFile() override;
    uint32_t readFrames(uint32_t frameCount, char* buffer) override;
    bool seek(uint32_t frameOffset) override;
    uint32_t tellFrame() const override;

    // Initialises the library once (again after releaseLibrary).
    static bool ensureLibrary();
    // Shuts the library down, unless a decoder still holds a handle.
    static void releaseLibrary();
    static bool isLibraryReady();

private:
    void deleteHandle();

    mpg123_handle_struct* _handle = nullptr;
};

} // namespace experimental
} // namespace veved2d
