/*
 * Decodes WAV files with libsndfile, which converts the stored samples to 16-bit and counts in
 * frames, so no byte arithmetic is needed here. _file is set exactly while the decoder is open.
 */
#include "engine/audio/AudioDecoderWav.h"

#include <sndfile.h>

namespace veved2d {
namespace experimental {

AudioDecoderWav::~AudioDecoderWav()
{
    closeFile();
}

bool AudioDecoderWav::openFile(const std::string& path)
{
    if (_isOpened)
        return false;
    // Zeroed because sf_open expects an empty format field when reading.
    SF_INFO info{};
    _file = sf_open(openablePath(path).c_str(), SFM_READ, &info);
    if (!_file)
        return false;
    // libsndfile opens many other file types, so only the WAV family is let through. The file must
    // also be seekable, since seek and tellFrame both depend on sf_seek.
    const int type = info.format & SF_FORMAT_TYPEMASK;
    if ((type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX && type != SF_FORMAT_RF64) || !info.seekable
        || !acceptStreamFormat(path, info.channels, info.samplerate)) {
        sf_close(_file);
        _file = nullptr;
        return false;
    }
    _channelCount = static_cast<uint32_t>(info.channels);
    _sampleRate = static_cast<uint32_t>(info.samplerate);
    _bytesPerFrame = 2 * _channelCount;
    _totalFrames = clampFrameCount(info.frames);
    _isOpened = true;
    return true;
}

void AudioDecoderWav::closeFile()
{
    if (!_isOpened)
        return;
    sf_close(_file);
    _file = nullptr;
    _isOpened = false;
}

uint32_t AudioDecoderWav::readFrames(uint32_t frameCount, char* buffer)
{
    if (!_isOpened || frameCount == 0)
        return 0;
    const sf_count_t got = sf_readf_short(_file, reinterpret_cast<short*>(buffer), frameCount);
    return got > 0 ? static_cast<uint32_t>(got) : 0;
}

bool AudioDecoderWav::seek(uint32_t frameOffset)
{
    // sf_seek returns the new position, or -1 on failure, which never equals the requested offset.
    return _isOpened && sf_seek(_file, static_cast<sf_count_t>(frameOffset), SEEK_SET) == frameOffset;
}

uint32_t AudioDecoderWav::tellFrame() const
{
    // A seek by 0 from the current position moves nothing and returns where the file stands.
    return _isOpened ? clampFrameCount(sf_seek(_file, 0, SEEK_CUR)) : 0;
}

} // namespace experimental
} // namespace veved2d
