/*
 * Loads one sound file into memory for playback. readDataTask opens a decoder, records format,
 * rate and length, then either reads everything into _pcmData and an OpenAL buffer or fills a few
 * short stream buffers. It settles _state first, then runs the play callbacks in place, posts the
 * load callbacks through the scheduler and sets _loadingFinished last. The destructor waits for
 * that flag or for _readSkipped, so destruction completes only once the decode has run or been
 * marked as skipped. _destroyedFlag is shared, so posted work that outlives the cache can still
 * test it.
 */
#include "engine/audio/AudioCache.h"

#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioDecoderFactory.h"
#include "engine/audio/AudioLog.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace veved2d {
namespace experimental {

namespace {
std::atomic<uint32_t> s_nextAudioCacheId{1};

// Resets the id as well, so that a second call for the same buffer does nothing.
void deleteBufferIfAny(ALuint& bufferId)
{
    if (bufferId != AudioCache::kInvalidBufferId && alIsBuffer(bufferId))
        alDeleteBuffers(1, &bufferId);
    bufferId = AudioCache::kInvalidBufferId;
}
} // namespace

AudioCache::AudioCache()
    : _destroyedFlag(std::make_shared<std::atomic<bool>>(false))
    , _id(s_nextAudioCacheId++)
    , _scheduler(Director::getInstance()->getScheduler())
{
}

AudioCache::~AudioCache()
{
    // Raised before the wait: readWhole polls this flag and gives up early, which keeps the wait
    // below short.
    _destroyedFlag->store(true);
    while (!_loadingFinished && !_readSkipped)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        // readDataTask still holds this mutex when it sets _loadingFinished; taking it once waits
        // until the task has let go of the members.
        std::lock_guard<std::mutex> lock(_readMutex);
    }
    // Only readWhole sets _pcmData. If the load failed after that, readDataTask has already
    // deleted the OpenAL buffer and just the memory is left to free.
    if (_pcmData) {
        if (_state == State::READY)
            deleteBufferIfAny(_alBufferId);
        else
            audioLog("W/AudioCache (110): AudioCache (%p), id=%u, buffer isn't ready, state=%d",
                     static_cast<void*>(this), _id, static_cast<int>(_state.load()));
        std::free(_pcmData);
    }
    // Non-zero once readStreamStart has run, even if it failed halfway; entries it never allocated
    // are null, which free accepts.
    if (_queBufferFrames > 0)
        for (char*& buffer : _queueBuffers) {
            std::free(buffer);
            buffer = nullptr;
        }
}

AudioDecoder* AudioCache::createDecoder() const
{
    return _createDecoder ? _createDecoder(_fileFullPath) : AudioDecoderFactory::createDecoder(_fileFullPath);
}

void AudioCache::readDataTask()
{
    std::lock_guard<std::mutex> lock(_readMutex);
    _state = State::LOADING;

    AudioDecoder* decoder = createDecoder();
    if (decoder && decoder->openFile(_fileFullPath)) {
        const uint32_t reportedFrames = decoder->frameCount();
        const uint32_t frameSize = decoder->frameSize();
        const uint32_t rate = decoder->sampleRate();
        _format = decoder->channelCount() > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        _sampleRate = static_cast<int>(rate);
        _duration = static_cast<float>(reportedFrames) / static_cast<float>(rate);
        _totalFrames = reportedFrames;
        // Multiplied in 64 bits so that a long file cannot wrap to a small size. At 4 bytes a
        // frame, 262144 frames make exactly 1048576 bytes and are still read whole; one frame more
        // is streamed.
        const uint64_t decodedSize = static_cast<uint64_t>(reportedFrames) * frameSize;
        const bool ok = decodedSize > kPcmCacheLimit ? readStreamStart(decoder, frameSize, rate)
                                                     : readWhole(decoder, reportedFrames, frameSize, rate);
        if (ok)
            _state = State::READY;
    }
    if (decoder)
        decoder->closeFile();
    // Also reached with a null decoder, or with one that failed to open.
    AudioDecoderFactory::destroyDecoder(decoder);

    // Every failure ends here, so the read methods can simply return false and leave the OpenAL
    // buffer to this step.
    if (_state != State::READY) {
        _state = State::FAILED;
        deleteBufferIfAny(_alBufferId);
    }
    // The state must be final before this call: a play callback that saw LOADING is already in the
    // list, and a later one sees the result and runs at once.
    runPlayCallbacks();
    postLoadCallbacks();
    // Last, because the destructor may go ahead once this is set.
    _loadingFinished = true;
}

bool AudioCache::readStreamStart(AudioDecoder* decoder, uint32_t frameSize, uint32_t rate)
{
    // At 44100 Hz this gives 4410 frames, or 17640 bytes per buffer in 16-bit stereo. A rate below
    // 10 Hz rounds down to 0 and is refused.
    _queBufferFrames = static_cast<uint32_t>(static_cast<float>(rate) * kQueueBufferSeconds);
    if (_queBufferFrames == 0) {
        audioLog("E/AudioCache (253): (_queBufferFrames == 0) failed, message: _queBufferFrames == 0");
        return false;
    }
    const uint64_t bytes = static_cast<uint64_t>(_queBufferFrames) * frameSize;
    if (bytes > INT_MAX) {
        audioLog("E/AudioCache (258): %s: stream buffer of %llu bytes refused", _fileFullPath.c_str(),
                 static_cast<unsigned long long>(bytes));
        return false;
    }
    // The reads follow one another, so the buffers hold consecutive audio from the start of the
    // file; past its end they are filled with silence. On a failed allocation the earlier buffers
    // stay for the destructor.
    for (int i = 0; i < kQueueBufferCount; ++i) {
        _queueBuffers[i] = static_cast<char*>(std::malloc(static_cast<size_t>(bytes)));
        if (!_queueBuffers[i])
            return false;
        _queueBufferSizes[i] = static_cast<int>(bytes);
        decoder->readFramesPadded(_queBufferFrames, _queueBuffers[i]);
    }
    return true;
}

bool AudioCache::readWhole(AudioDecoder* decoder, uint32_t reportedFrames, uint32_t frameSize, uint32_t rate)
{
    // Three stream buffers' worth per read, 13230 frames at 44100 Hz, so that the destroyed flag
    // is checked between reads.
    const uint32_t chunk = static_cast<uint32_t>(static_cast<float>(rate) * kQueueBufferSeconds * 3.0f);
    const uint32_t framesPerRead = reportedFrames < chunk ? reportedFrames : chunk;

    // Frames past the reported end, if the decoder has any.
    std::vector<char> extra;
    uint32_t extraFrames = 0;
    // The length a decoder reports can be short of the real data, so this reads on from the
    // reported end until nothing comes. A failed seek just means no extra frames.
    if (framesPerRead > 0 && decoder->seek(reportedFrames)) {
        std::vector<char> scratch(static_cast<size_t>(framesPerRead) * frameSize);
        extra.reserve(scratch.size());
        for (;;) {
            const uint32_t got = decoder->readFrames(framesPerRead, scratch.data());
            if (got == 0 || _destroyedFlag->load())
                break;
            extra.insert(extra.end(), scratch.data(), scratch.data() + static_cast<size_t>(got) * frameSize);
            extraFrames += got;
        }
    }
    const uint64_t totalFrames = static_cast<uint64_t>(reportedFrames) + extraFrames;
    if (extraFrames > 0)
        _totalFrames = static_cast<uint32_t>(totalFrames);
    // For example, 30000 reported and 200 extra frames at 4 bytes each make 120800 bytes; the 800
    // extra bytes are copied to offset 120000, right behind the reported part.
    const size_t size = static_cast<size_t>(totalFrames * frameSize);

    if (!decoder->seek(0)) {
        audioLog("E/AudioCache (193): (!decoder->seek(0)) failed, message: AudioDecoder::seek(0) failed!");
        return false;
    }
    // At least one byte, since calloc may return null for size 0 and that would look like a failed
    // allocation.
    _pcmData = static_cast<char*>(std::calloc(size > 0 ? size : 1, 1));
    if (!_pcmData)
        return false;
    if (extraFrames > 0)
        std::memcpy(_pcmData + size - extra.size(), extra.data(), extra.size());

    alGenBuffers(1, &_alBufferId);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog("E/AudioCache (206): %s: attaching audio to buffer fail: %x",
                 "veved2d::experimental::AudioCache::readDataTask", static_cast<unsigned>(error));
        return false;
    }
    if (_destroyedFlag->load())
        return false;

    const uint32_t first = decoder->readFramesPadded(framesPerRead, _pcmData);
    _framesRead = first;
    uint64_t remaining = totalFrames - first;
    if (_destroyedFlag->load())
        return false;
    while (_framesRead < reportedFrames) {
        uint32_t want = remaining < framesPerRead ? static_cast<uint32_t>(remaining) : framesPerRead;
        // Keeps the read off the extra frames already stored behind the reported end. With 30000
        // reported and 200 extra frames, after two reads of 13230 there are 3740 remaining, cut
        // here to 3540.
        if (_framesRead + want > reportedFrames)
            want = reportedFrames - _framesRead;
        const uint32_t got = decoder->readFrames(want, _pcmData + static_cast<size_t>(_framesRead) * frameSize);
        if (got == 0)
            break;
        const uint32_t taken = got < want ? got : want;
        _framesRead += taken;
        remaining -= taken;
        if (_destroyedFlag->load())
            return false;
    }
    if (_destroyedFlag->load())
        return false;
    if (_framesRead < reportedFrames) {
        // Announced but never delivered: silence (the extra frames after the
        // announced end stay).
        std::memset(_pcmData + static_cast<size_t>(_framesRead) * frameSize, 0,
                    static_cast<size_t>(reportedFrames - _framesRead) * frameSize);
    }
    // Frames filled with silence are not counted, so after a shortfall _framesRead stays below
    // _totalFrames.
    _framesRead += extraFrames;

    alBufferData(_alBufferId, _format, _pcmData, static_cast<ALsizei>(size), static_cast<ALsizei>(rate));
    return true;
}

void AudioCache::enqueuePlayCallback(const std::function<void()>& callback)
{
    // The state is read under the lock that runPlayCallbacks takes, so no callback is queued after
    // the list has been run. Callbacks run with this lock held and must not enqueue another play
    // callback on the same cache.
    std::lock_guard<std::mutex> lock(_playCallbackMutex);
    switch (_state.load()) {
    case State::INITIAL:
    case State::LOADING:
        _playCallbacks.push_back(callback);
        break;
    case State::READY:
    case State::FAILED:
        callback();
        break;
    default:
        audioLog("E/AudioCache (315): Invalid state: %d", static_cast<int>(_state.load()));
        break;
    }
}

void AudioCache::enqueueLoadCallback(const std::function<void(bool)>& callback)
{
    // No lock here: the list is touched on the main thread only. Once the state is final a new
    // callback runs immediately, possibly before older ones whose posted run is still pending.
    switch (_state.load()) {
    case State::INITIAL:
    case State::LOADING:
        _loadCallbacks.push_back(callback);
        break;
    case State::READY:
        callback(true);
        break;
    case State::FAILED:
        callback(false);
        break;
    default:
        audioLog("E/AudioCache (349): Invalid state: %d", static_cast<int>(_state.load()));
        break;
    }
}

void AudioCache::runPlayCallbacks()
{
    // Runs after a failed load too; the callbacks get no result and have to ask getState.
    std::lock_guard<std::mutex> lock(_playCallbackMutex);
    for (auto& callback : _playCallbacks)
        callback();
    _playCallbacks.clear();
}

void AudioCache::postLoadCallbacks()
{
    if (_destroyedFlag->load() || !_scheduler)
        return;
    // The lambda holds its own reference to the flag, so it can find out that the cache is gone
    // without touching this.
    std::shared_ptr<std::atomic<bool>> destroyed = _destroyedFlag;
    _scheduler->performFunctionInVevedThread([destroyed, this]() {
        if (destroyed->load())
            return;
        // Result and list are moved into locals, so the loop stays valid even if a callback
        // deletes the cache.
        const bool ready = _state == State::READY;
        std::vector<std::function<void(bool)>> callbacks;
        callbacks.swap(_loadCallbacks);
        for (auto& callback : callbacks)
            callback(ready);
    });
}

} // namespace experimental
} // namespace veved2d
