#pragma once

#include "engine/base/Retained.h"

#include <AL/al.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veved2d {
class Scheduler;
namespace experimental {

class AudioDecoder;
class AudioEngineImpl;
class AudioPlayer;

// The decoded audio of one file. A decode task fills it either whole (one
// OpenAL buffer, decoded size up to 1 MiB) or as three stream buffers of
// 0.1 s that every voice of the file plays before decoding on by itself.
class AudioCache {
public:
    enum class State : int { INITIAL = 0, LOADING = 1, READY = 2, FAILED = 3 };
    using DecoderCreator = AudioDecoder* (*)(const std::string& path);

    static constexpr uint32_t kPcmCacheLimit = 1048576;
    static constexpr int kQueueBufferCount = 3;
    static constexpr float kQueueBufferSeconds = 0.1f;
    static constexpr ALuint kInvalidBufferId = 0xFFFFFFFF;

    // Main thread: takes the director's scheduler for the load results.
    AudioCache();
    ~AudioCache();

    AudioCache(const AudioCache&) = delete;
    AudioCache& operator=(const AudioCache&) = delete;

    // Decodes the file; a worker thread (or the main thread, which then
    // waits for it).
    void readDataTask();
    // Main thread. Play callbacks run on the decoding thread when the load
    // ends (at once when it has ended); load callbacks run on the main thread
    // with the result.
    void enqueuePlayCallback(const std::function<void()>& callback);
    void enqueueLoadCallback(const std::function<void(bool)>& callback);
    // The decode task found the cache destroyed and will not read.
    void markReadSkipped() { _readSkipped = true; }

    // The decoders of this cache (and of its voices' stream threads); the
    // decoder factory unless set. Set before the decode task runs.
    void setDecoderCreator(DecoderCreator creator) { _createDecoder = creator; }
    AudioDecoder* createDecoder() const;
    DecoderCreator getDecoderCreator() const { return _createDecoder; }

    void setFileFullPath(const std::string& path) { _fileFullPath = path; }
    const std::string& getFileFullPath() const { return _fileFullPath; }
    State getState() const { return _state.load(); }
    uint32_t getId() const { return _id; }
    const std::shared_ptr<std::atomic<bool>>& getDestroyedFlag() const { return _destroyedFlag; }
    bool isDestroyed() const { return _destroyedFlag->load(); }
    bool isLoadingFinished() const { return _loadingFinished.load(); }

    ALenum getFormat() const { return _format; }
    int getSampleRate() const { return _sampleRate; }
    float getDuration() const { return _duration; }
    uint32_t getTotalFrames() const { return _totalFrames; }
    uint32_t getFramesRead() const { return _framesRead; }
    // The whole decoded PCM (whole form, once loaded).
    const char* getPcmData() const { return _pcmData; }
    ALuint getBufferId() const { return _alBufferId; }
    // Frames per stream buffer; 0 for a whole cache.
    uint32_t getQueueBufferFrames() const { return _queBufferFrames; }
    const char* getQueueBuffer(int index) const { return _queueBuffers[index]; }
    int getQueueBufferSize(int index) const { return _queueBufferSizes[index]; }

private:
    bool readWhole(AudioDecoder* decoder, uint32_t reportedFrames, uint32_t frameSize, uint32_t rate);
    bool readStreamStart(AudioDecoder* decoder, uint32_t frameSize, uint32_t rate);
    void runPlayCallbacks();
    void postLoadCallbacks();

    ALenum _format = -1;
    int _sampleRate = 0;
    float _duration = 0.0f;
    uint32_t _totalFrames = 0;
    uint32_t _framesRead = 0;
    ALuint _alBufferId = kInvalidBufferId;
    char* _pcmData = nullptr;
    char* _queueBuffers[kQueueBufferCount] = {nullptr, nullptr, nullptr};
    int _queueBufferSizes[kQueueBufferCount] = {0, 0, 0};
    uint32_t _queBufferFrames = 0;

    std::mutex _playCallbackMutex;
    std::vector<std::function<void()>> _playCallbacks;
    std::vector<std::function<void(bool)>> _loadCallbacks;
    std::mutex _readMutex;
    std::atomic<State> _state{State::INITIAL};
    std::shared_ptr<std::atomic<bool>> _destroyedFlag;
    std::string _fileFullPath;
    uint32_t _id;
    std::atomic<bool> _loadingFinished{false};
    std::atomic<bool> _readSkipped{false};
    DecoderCreator _createDecoder = nullptr;
    // Retained and released on the main thread; the loader thread only
    // reads it to post the load's callbacks.
    Retained<Scheduler> _scheduler;
};

} // namespace experimental
} // namespace veved2d
