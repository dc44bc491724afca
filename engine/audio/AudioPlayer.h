#pragma once

#include <AL/al.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace veved2d {
namespace experimental {

class AudioCache;
class AudioDecoder;

// One voice: an OpenAL source playing one file's cache. A whole cache's
// buffer is played (and looped) by OpenAL itself; a streamed voice queues
// three buffers of its own and refills them from a stream thread that
// decodes the rest of the file, loops by seeking and keeps the position.
class AudioPlayer {
public:
    AudioPlayer();
    ~AudioPlayer();

    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Starts the voice; false (and marked for removal) when it cannot.
    bool play2d();
    // Stops the voice once: waits for a start in progress and ends the
    // stream thread. Main thread.
    void shutdown();

    void attachCache(AudioCache* cache) { _cache = cache; }
    AudioCache* getCache() const { return _cache; }
    bool setStreamLoop(bool loop);
    bool seekStream(float seconds);
    float getStreamTime() const { return _streamTime.load(); }

    // Set by the back end before play2d.
    void setSource(ALuint source) { _source = source; }
    ALuint getSource() const { return _source; }
    void setLoop(bool loop) { _loop = loop; }
    bool isLoop() const { return _loop.load(); }
    // Main thread. Taken under the start's lock: a start on a decode worker
    // either sees the new volume or has finished, so that the caller's
    // isReady() tells whether the source still needs it.
    void setVolume(float volume);
    float getVolume() const { return _volume; }
    void setFinishCallback(const std::function<void(int, const std::string&)>& callback) { _finishCallback = callback; }
    const std::function<void(int, const std::string&)>& getFinishCallback() const { return _finishCallback; }

    bool isReady() const { return _ready.load(); }
    bool isStreaming() const { return _streaming; }
    bool isRemoveRequested() const { return _removeRequested.load(); }
    void requestRemove() { _removeRequested = true; }
    bool isDestroyed() const { return _destroyed.load(); }
    uint32_t getId() const { return _id; }

    // The frame where a streamed voice's thread starts decoding, after the
    // cache's three buffers.
    static uint32_t streamStartFrame(uint32_t queueBufferFrames) { return 3 * queueBufferFrames + 1; }

private:
    // What the stream thread needs of the cache, copied when it starts.
    struct StreamSource {
        AudioDecoder* (*createDecoder)(const std::string&) = nullptr;
        std::string path;
        uint32_t queueBufferFrames = 0;
        ALenum format = 0;
        float duration = 0.0f;
    };
    void streamThreadMain(StreamSource source, uint32_t startFrame);

    AudioCache* _cache = nullptr;
    float _volume = 1.0f;
    std::atomic<bool> _loop{false};
    std::function<void(int, const std::string&)> _finishCallback;
    std::atomic<bool> _destroyed{false};
    std::atomic<bool> _removeRequested{false};
    std::atomic<bool> _ready{false};
    ALuint _source = 0;
    std::atomic<float> _streamTime{0.0f};
    bool _streaming = false;
    ALuint _bufferIds[3] = {0, 0, 0};
    std::thread* _streamThread = nullptr;
    std::condition_variable _wakeCondition;
    std::mutex _wakeMutex;
    std::atomic<bool> _timeDirty{false};
    std::atomic<bool> _streamThreadDone{false};
    std::mutex _playMutex;
    uint32_t _id;
};

} // namespace experimental
} // namespace veved2d
