#pragma once

#include "engine/audio/AudioDecoder.h"

struct sf_private_tag;

namespace veved2d {
namespace experimental {

// WAV files through libsndfile, delivered as signed 16-bit samples. Not made
// by the decoder factory: only the media-control stand-in plays WAV.
class AudioDecoderWav : public AudioDecoder {
public:
    AudioDecoderWav() = default;
    ~AudioDecoderWav() override;

    bool openFile(const std::string& path) override;
    void closeFile() override;
    uint32_t readFrames(uint32_t frameCount, char* buffer) override;
    bool seek(uint32_t frameOffset) override;
    uint32_t tellFrame() const override;

private:
    sf_private_tag* _file = nullptr;
};

} // namespace experimental
} // namespace veved2d
