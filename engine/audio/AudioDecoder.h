#pragma once

#include <cstdint>
#include <string>

namespace veved2d {
namespace experimental {

// Turns a sound file into interleaved 16-bit PCM frames (one sample per
// channel) with random access by frame. A decoder is opened once and used by
// one thread.
class AudioDecoder {
public:
    AudioDecoder() = default;
    virtual ~AudioDecoder() = default;

    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    virtual bool openFile(const std::string& path) = 0;
    virtual bool isOpen() const { return _isOpened; }
    virtual void closeFile() = 0;
    // Reads at most frameCount frames into buffer; 0 at the end.
    virtual uint32_t readFrames(uint32_t frameCount, char* buffer) = 0;
    // Reads until frameCount frames are in or the data ends; the rest of the
    // request is zero-filled. Returns the frames read.
    virtual uint32_t readFramesPadded(uint32_t frameCount, char* buffer);
    virtual bool seek(uint32_t frameOffset) = 0;
    virtual uint32_t tellFrame() const = 0;

    virtual uint32_t frameCount() const { return _totalFrames; }
    virtual uint32_t frameSize() const { return _bytesPerFrame; }
    virtual uint32_t sampleRate() const { return _sampleRate; }
    virtual uint32_t channelCount() const { return _channelCount; }

protected:
    // False, with a log line, for a stream without channels or sample rate
    // (every size derived from them would be 0) or with more than two
    // channels (played as stereo they would come out garbled).
    static bool acceptStreamFormat(const std::string& path, long channels, long rate);
    // The name that the C library's file functions take for a path.
    static std::string openablePath(const std::string& path);
    // A library's 64-bit frame count held in 32 bits (negative counts as 0).
    static uint32_t clampFrameCount(int64_t frames);

    bool _isOpened = false;
    uint32_t _totalFrames = 0;
    uint32_t _bytesPerFrame = 0;
    uint32_t _sampleRate = 0;
    uint32_t _channelCount = 0;
};

} // namespace experimental
} // namespace veved2d
