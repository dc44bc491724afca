/*
 * Starts one voice on its OpenAL source, keeps a streamed voice supplied with decoded sound, and
 * takes it down again. play2d() holds _playMutex for the whole start; it either attaches the
 * cache's single buffer or queues three buffers and starts the stream thread. That thread then
 * owns the decoder and refills played buffers until the file ends or _destroyed is set.
 * setStreamLoop() and seekStream() reach it through atomics. shutdown() sets _destroyed first,
 * then waits out a start in progress and joins the thread before it touches the source.
 */
#include "engine/audio/AudioPlayer.h"

#include "engine/audio/AudioCache.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioDecoderFactory.h"
#include "engine/audio/AudioLog.h"

#include <chrono>
#include <system_error>
#include <vector>

namespace veved2d {
namespace experimental {

namespace {
std::atomic<uint32_t> s_nextAudioPlayerId{1};
// The reported position grows by this much per refilled buffer, so it keeps step with the sound
// only if a queue buffer holds 0.1 s, such as 4410 frames at 44100 Hz.
constexpr float kStreamStepSeconds = 0.1f;
// Shorter than one stream step, so that a played buffer is noticed before the next has run out.
constexpr auto kStreamWakeInterval = std::chrono::milliseconds(75);
constexpr auto kShutdownPollInterval = std::chrono::milliseconds(5);
} // namespace

AudioPlayer::AudioPlayer()
    : _id(s_nextAudioPlayerId++)
{
}

AudioPlayer::~AudioPlayer()
{
    // Comes first because it detaches the buffers: OpenAL refuses to delete a buffer that a source
    // still uses. _streaming is set only once the three ids exist.
    shutdown();
    if (_streaming)
        alDeleteBuffers(3, _bufferIds);
}

bool AudioPlayer::play2d()
{
    std::lock_guard<std::mutex> lock(_playMutex);
    bool started = false;
    // The loop runs once; break leads each failure to the single exit below, with started still
    // false.
    do {
        if (!_cache || _cache->getState() != AudioCache::State::READY) {
            audioLog("E/AudioPlayer (157): alBuffer isn't ready for play!");
            break;
        }
        // Drops an error left by earlier calls, so that the checks below report this start alone.
        alGetError();
        // A source still holding a static buffer would refuse queued ones.
        alSourcei(_source, AL_BUFFER, 0);
        alSourcef(_source, AL_PITCH, 1.0f);
        alSourcef(_source, AL_GAIN, _volume);
        // Stays off for a streamed voice: a looping source does not report its queued buffers as
        // processed, and the thread would have nothing to refill.
        alSourcei(_source, AL_LOOPING, AL_FALSE);

        const uint32_t queueFrames = _cache->getQueueBufferFrames();
        if (queueFrames == 0) {
            if (_loop)
                alSourcei(_source, AL_LOOPING, AL_TRUE);
        } else {
            alGenBuffers(3, _bufferIds);
            const ALenum error = alGetError();
            if (error != AL_NO_ERROR) {
                audioLog("E/AudioPlayer (188): %s:alGenBuffers error code:%x",
                         "veved2d::experimental::AudioPlayer::play2d", static_cast<unsigned>(error));
                break;
            }
            for (int i = 0; i < 3; ++i)
                alBufferData(_bufferIds[i], _cache->getFormat(), _cache->getQueueBuffer(i),
                             _cache->getQueueBufferSize(i), _cache->getSampleRate());
            _streaming = true;
        }

        {
            // A shutdown that came before this check ends the start while there is no thread yet;
            // a later one waits for _playMutex and then finds the thread to join.
            std::lock_guard<std::mutex> wakeLock(_wakeMutex);
            if (_destroyed)
                break;
            if (_streaming) {
                alSourceQueueBuffers(_source, 3, _bufferIds);
                StreamSource source;
                source.createDecoder = _cache->getDecoderCreator();
                source.path = _cache->getFileFullPath();
                source.queueBufferFrames = queueFrames;
                source.format = _cache->getFormat();
                source.duration = _cache->getDuration();
                try {
                    // The thread gets its own copy of source, so it does not read the cache while
                    // it runs.
                    _streamThread = new std::thread(&AudioPlayer::streamThreadMain, this, source,
                                                    streamStartFrame(queueFrames));
                } catch (const std::system_error&) {
                    audioLog("E/AudioPlayer (205): %s: no stream thread", "veved2d::experimental::AudioPlayer::play2d");
                    break;
                }
            } else {
                alSourcei(_source, AL_BUFFER, static_cast<ALint>(_cache->getBufferId()));
            }
            alSourcePlay(_source);
        }

        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            audioLog("E/AudioPlayer (217): %s:alSourcePlay error code:%x",
                     "veved2d::experimental::AudioPlayer::play2d", static_cast<unsigned>(error));
            break;
        }
        ALint state = 0;
        alGetSourcei(_source, AL_SOURCE_STATE, &state);
        // Only logged: without an OpenAL error the start still counts.
        if (state != AL_PLAYING)
            audioLog("E/AudioPlayer (225): state isn't playing, %d, %s, cache id=%u, player id=%u", state,
                     _cache->getFileFullPath().c_str(), _cache->getId(), _id);
        _ready = true;
        started = true;
    } while (false);

    // Nothing is undone here. A failure after the queueing may leave buffers attached or the
    // thread running; shutdown() and the destructor clear both.
    if (!started)
        _removeRequested = true;
    return started;
}

void AudioPlayer::streamThreadMain(StreamSource source, uint32_t startFrame)
{
    AudioDecoder* decoder = source.createDecoder ? source.createDecoder(source.path)
                                                 : AudioDecoderFactory::createDecoder(source.path);
    if (decoder && decoder->openFile(source.path)) {
        const uint32_t frames = source.queueBufferFrames;
        const uint32_t frameSize = decoder->frameSize();
        const ALsizei rate = static_cast<ALsizei>(decoder->sampleRate());
        // One block serves all refills, since alBufferData copies the data.
        std::vector<char> block(static_cast<size_t>(frames) * frameSize, 0);
        if (startFrame != 0)
            decoder->seek(startFrame);

        bool endRequested = false;
        while (!_destroyed) {
            ALint state = 0;
            alGetSourcei(_source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) {
                ALint processed = 0;
                alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
                for (; processed > 0; --processed) {
                    // Takes a pending seek once. The decoder jumps to rate times seconds, 110250
                    // for 2.5 s at 44100 Hz, and the position is not stepped for this buffer.
                    // Buffers already queued are heard first.
                    if (_timeDirty.exchange(false)) {
                        decoder->seek(static_cast<uint32_t>(static_cast<float>(decoder->sampleRate()) * _streamTime.load()));
                    } else {
                        float time = _streamTime.load() + kStreamStepSeconds;
                        // With a duration of 2.05 s, a step from 2.0 to 2.1 gives 0 when looping
                        // and 2.05 otherwise.
                        if (time > source.duration)
                            time = _loop ? 0.0f : source.duration;
                        _streamTime = time;
                    }
                    uint32_t got = decoder->readFramesPadded(frames, block.data());
                    // Nothing left to decode: a looping voice reads on from the start within the
                    // same refill, so no gap opens in the queue.
                    if (got == 0 && _loop) {
                        decoder->seek(0);
                        got = decoder->readFramesPadded(frames, block.data());
                    }
                    if (got == 0) {
                        // The thread stops refilling, and what is still queued plays out.
                        endRequested = true;
                        break;
                    }
                    ALuint buffer = 0;
                    // Must leave the queue before it is filled, as OpenAL refuses new data for a
                    // queued buffer. The processed count ensures there is one to take.
                    alSourceUnqueueBuffers(_source, 1, &buffer);
                    alBufferData(buffer, source.format, block.data(), static_cast<ALsizei>(got * frameSize), rate);
                    alSourceQueueBuffers(_source, 1, &buffer);
                }
            }
            std::unique_lock<std::mutex> lock(_wakeMutex);
            if (_destroyed || endRequested)
                break;
            _wakeCondition.wait_for(lock, kStreamWakeInterval);
        }
    }
    if (decoder)
        decoder->closeFile();
    AudioDecoderFactory::destroyDecoder(decoder);
    // Set last, once the decoder is gone: shutdown() polls it before joining.
    _streamThreadDone = true;
}

void AudioPlayer::shutdown()
{
    // The exchange lets one call through; later ones, such as the destructor's, return at once.
    if (_destroyed.exchange(true))
        return;
    bool waitForStart = true;
    if (_cache) {
        // A start needs a READY cache, so with an INITIAL one there is none to wait for. Otherwise
        // loading must finish first, as the start may follow it on a worker.
        if (_cache->getState() == AudioCache::State::INITIAL)
            waitForStart = false;
        else
            while (!_cache->isLoadingFinished())
                std::this_thread::sleep_for(kShutdownPollInterval);
    }
    if (waitForStart) {
        {
            // Locked and released just to wait until a running play2d() has returned.
            std::lock_guard<std::mutex> lock(_playMutex);
        }
        if (_streaming && _streamThread) {
            // Notifies repeatedly, because a notice sent while the thread is decoding rather than
            // waiting is lost.
            while (!_streamThreadDone) {
                _wakeCondition.notify_all();
                std::this_thread::sleep_for(kShutdownPollInterval);
            }
            if (_streamThread->joinable())
                _streamThread->join();
            delete _streamThread;
            _streamThread = nullptr;
        }
    }
    // Stopped first, as OpenAL rejects a buffer change on a playing source. Setting buffer 0 then
    // also empties the queue.
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    _removeRequested = true;
    _ready = false;
}

void AudioPlayer::setVolume(float volume)
{
    std::lock_guard<std::mutex> lock(_playMutex);
    _volume = volume;
}

bool AudioPlayer::setStreamLoop(bool loop)
{
    if (_destroyed)
        return false;
    // The stream thread reads this when it reaches the end, so a change during play counts from
    // the next end on.
    _loop = loop;
    return true;
}

bool AudioPlayer::seekStream(float seconds)
{
    // NaN is no time: refused with the times outside the clip
    if (_destroyed || !_cache || !(seconds >= 0.0f && seconds < _cache->getDuration()))
        return false;
    // The time is stored before the flag, so a thread that sees the flag finds the new time.
    _streamTime = seconds;
    _timeDirty = true;
    return true;
}

} // namespace experimental
} // namespace veved2d
