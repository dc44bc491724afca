/*
 * Declares the Ogg Vorbis decoder, which holds the library's file state by value, so _isOpened
 * rather than a null pointer tells whether it is in use.
 */
#pragma once

#include "engine/audio/AudioDecoder.h"

#include <vorbis/vorbisfile.h>

namespace veved2d {
namespace experimental {

// Ogg Vorbis through libvorbisfile.
class AudioDecoderOgg : public AudioDecoder {
public:
    AudioDecoderOgg() = default;
    ~AudioDecoderOgg() override;

    bool openFile(const std::string& path) override;
    void closeFile() override;
    uint32_t readFrames(uint32_t frameCount, char* buffer) override;
    bool seek(uint32_t frameOffset) override;
    uint32_t tellFrame() const override;

private:
    // Mutable because ov_pcm_tell takes a non-const pointer and tellFrame is const.
    mutable OggVorbis_File _vorbisFile{};
};

} // namespace experimental
} // namespace veved2d
