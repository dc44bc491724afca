/*
 * Decodes Ogg Vorbis files with libvorbisfile into 16-bit frames. openFile reads format and length
 * once, and the other methods rely on _isOpened to know whether _vorbisFile may be used.
 */
#include "engine/audio/AudioDecoderOgg.h"

#include <climits>

namespace veved2d {
namespace experimental {

AudioDecoderOgg::~AudioDecoderOgg()
{
    closeFile();
}

bool AudioDecoderOgg::openFile(const std::string& path)
{
    if (_isOpened)
        return false;
    const std::string name = openablePath(path);
    // On an error ov_fopen closes the file itself.
    if (ov_fopen(name.c_str(), &_vorbisFile) != 0)
        return false;
    const vorbis_info* info = ov_info(&_vorbisFile, -1);
    if (!info || !acceptStreamFormat(path, info->channels, info->rate)) {
        // Cleared by hand, because closeFile does nothing until _isOpened is set.
        ov_clear(&_vorbisFile);
        return false;
    }
    _sampleRate = static_cast<uint32_t>(info->rate);
    _channelCount = static_cast<uint32_t>(info->channels);
    _bytesPerFrame = _channelCount * 2;
    _totalFrames = clampFrameCount(ov_pcm_total(&_vorbisFile, -1));
    _isOpened = true;
    return true;
}

void AudioDecoderOgg::closeFile()
{
    if (!_isOpened)
        return;
    ov_clear(&_vorbisFile);
    _isOpened = false;
}

uint32_t AudioDecoderOgg::readFrames(uint32_t frameCount, char* buffer)
{
    if (!_isOpened || frameCount == 0)
        return 0;
    // ov_read takes its length as an int. In stereo the limit is 536870911 frames, or 2147483644
    // bytes, a whole number of frames.
    const uint64_t maxFrames = static_cast<uint64_t>(INT_MAX) / _bytesPerFrame;
    const uint64_t frames = frameCount < maxFrames ? frameCount : maxFrames;
    int bitstream = 0;
    // Asks for little-endian, 2-byte, signed samples. One call often returns far less than
    // requested, so a short count does not mean the end; only 0 does.
    const long bytes = ov_read(&_vorbisFile, buffer, static_cast<int>(frames * _bytesPerFrame), 0, 2, 1, &bitstream);
    if (bytes <= 0)
        return 0;
    return static_cast<uint32_t>(static_cast<unsigned long>(bytes) / _bytesPerFrame);
}

bool AudioDecoderOgg::seek(uint32_t frameOffset)
{
    return _isOpened && ov_pcm_seek(&_vorbisFile, static_cast<ogg_int64_t>(frameOffset)) == 0;
}

uint32_t AudioDecoderOgg::tellFrame() const
{
    return _isOpened ? clampFrameCount(ov_pcm_tell(&_vorbisFile)) : 0;
}

} // namespace experimental
} // namespace veved2d
