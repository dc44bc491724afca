/*
 * Decodes MP3 files with libmpg123 and manages that library's process-wide start and shutdown.
 * Each open decoder owns one handle and is counted in s_mp3HandlesOpen; releaseLibrary does
 * nothing while the count is above zero. openFile fixes the output format before measuring the
 * length, and the reads and seeks then work in PCM frames of that format.
 */
#include "engine/audio/AudioDecoderMp3.h"

#include "engine/audio/AudioLog.h"

#include <mpg123.h>

#include <cstdio>
#include <mutex>

namespace veved2d {
namespace experimental {

namespace {
// Guards the two values below together with the library's start, its shutdown and the creation of
// handles.
std::mutex s_mp3LibraryMutex;
bool s_mp3LibraryReady = false;
// Decoders holding a library handle; the library stays up while any does.
int s_mp3HandlesOpen = 0;
} // namespace

bool AudioDecoderMp3::ensureLibrary()
{
    std::lock_guard<std::mutex> lock(s_mp3LibraryMutex);
    if (s_mp3LibraryReady)
        return true;
    const int error = mpg123_init();
    if (error != MPG123_OK) {
        audioLog("E/AudioDecoderMp3 (51): Basic setup goes wrong: %s", mpg123_plain_strerror(error));
        return false;
    }
    s_mp3LibraryReady = true;
    return true;
}

void AudioDecoderMp3::releaseLibrary()
{
    std::lock_guard<std::mutex> lock(s_mp3LibraryMutex);
    if (!s_mp3LibraryReady || s_mp3HandlesOpen > 0)
        return;
    mpg123_exit();
    s_mp3LibraryReady = false;
}

bool AudioDecoderMp3::isLibraryReady()
{
    std::lock_guard<std::mutex> lock(s_mp3LibraryMutex);
    return s_mp3LibraryReady;
}

AudioDecoderMp3::AudioDecoderMp3()
{
    ensureLibrary();
}

AudioDecoderMp3::~AudioDecoderMp3()
{
    // closeFile leaves the handle null, so the second call then has nothing to do.
    closeFile();
    deleteHandle();
}

void AudioDecoderMp3::deleteHandle()
{
    if (!_handle)
        return;
    // The handle is gone before the count drops, so releaseLibrary cannot shut the library down
    // under it.
    mpg123_close(_handle);
    mpg123_delete(_handle);
    _handle = nullptr;
    std::lock_guard<std::mutex> lock(s_mp3LibraryMutex);
    --s_mp3HandlesOpen;
}

bool AudioDecoderMp3::openFile(const std::string& path)
{
    if (_isOpened || _handle)
        return false;
    const std::string name = openablePath(path);

    int error = MPG123_OK;
    {
        // The library may have been released since the constructor ran, so it is started again if
        // needed. Start, handle creation and count share one lock, which leaves releaseLibrary no
        // gap to step into.
        std::lock_guard<std::mutex> lock(s_mp3LibraryMutex);
        if (!s_mp3LibraryReady) {
            error = mpg123_init();
            s_mp3LibraryReady = error == MPG123_OK;
        }
        if (s_mp3LibraryReady)
            _handle = mpg123_new(nullptr, &error);
        if (_handle)
            ++s_mp3HandlesOpen;
    }
    if (!_handle) {
        audioLog("E/AudioDecoderMp3 (91): Basic setup goes wrong: %s", mpg123_plain_strerror(error));
        return false;
    }

    // Signed 16-bit is the only output offered, at any rate and channel
    // layout: the library converts.
    mpg123_param(_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(_handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(_handle, name.c_str()) != MPG123_OK
        || mpg123_getformat(_handle, &rate, &channels, &encoding) != MPG123_OK) {
        audioLog("E/AudioDecoderMp3 (98): Trouble with mpg123: %s\n", mpg123_strerror(_handle));
        // Failures after this point in the setup go through deleteHandle too, which keeps the
        // handle count balanced and lets openFile be tried again.
        deleteHandle();
        return false;
    }
    if (encoding != MPG123_ENC_SIGNED_16) {
        audioLog("E/AudioDecoderMp3 (115): Bad encoding: 0x%x!\n", static_cast<unsigned>(encoding));
        deleteHandle();
        return false;
    }
    if (!acceptStreamFormat(path, channels, rate)) {
        deleteHandle();
        return false;
    }
    _channelCount = static_cast<uint32_t>(channels);
    _sampleRate = static_cast<uint32_t>(rate);
    // Two bytes per sample: 4 for stereo, 2 for mono.
    _bytesPerFrame = 2 * _channelCount;

    // Pin the output so that it cannot change while decoding.
    mpg123_format_none(_handle);
    mpg123_format(_handle, rate, channels, encoding);

    // Without a scan mpg123_length may only be an estimate; the scan walks the whole file to make
    // it exact. The length counts samples per channel, which are the frames of this class, not
    // MPEG frames.
    mpg123_scan(_handle);
    _totalFrames = clampFrameCount(mpg123_length(_handle));
    _isOpened = true;
    return true;
}

void AudioDecoderMp3::closeFile()
{
    if (!_isOpened)
        return;
    deleteHandle();
    _isOpened = false;
}

uint32_t AudioDecoderMp3::readFrames(uint32_t frameCount, char* buffer)
{
    if (!_isOpened || frameCount == 0)
        return 0;
    size_t done = 0;
    const int result = mpg123_read(_handle, reinterpret_cast<unsigned char*>(buffer),
                                   static_cast<size_t>(frameCount) * _bytesPerFrame, &done);
    // Other results, the end of the file among them, can still come with data, so done decides:
    // 4608 bytes of stereo are 1152 frames.
    if (result == MPG123_ERR) {
        audioLog("E/AudioDecoderMp3 (161): Trouble with mpg123: %s\n", mpg123_strerror(_handle));
        return 0;
    }
    return static_cast<uint32_t>(done / _bytesPerFrame);
}

bool AudioDecoderMp3::seek(uint32_t frameOffset)
{
    if (!_isOpened)
        return false;
    const off_t offset = mpg123_seek(_handle, static_cast<off_t>(frameOffset), SEEK_SET);
    // Landing elsewhere counts as failure: AudioCache seeks to the reported end and takes whatever
    // follows as extra frames.
    return offset >= 0 && offset == static_cast<off_t>(frameOffset);
}

uint32_t AudioDecoderMp3::tellFrame() const
{
    return _isOpened ? clampFrameCount(mpg123_tell(_handle)) : 0;
}

} // namespace experimental
} // namespace veved2d
