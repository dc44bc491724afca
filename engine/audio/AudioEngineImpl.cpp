/*
 * Plays sounds over a fixed set of OpenAL sources, with one shared cache per file path. play2d()
 * takes a free source, enters a player under a new id and gives the cache a callback, through
 * which _play2d() starts the player once the data is ready. While voices exist, the scheduler runs
 * pollPlayers(), which reaps ended voices, frees their sources and then runs finish callbacks. The
 * main thread changes the player table under _playersMutex because _play2d() looks into it under
 * the same lock; the main thread's own lookups need none.
 */
#include "engine/audio/AudioEngineImpl.h"

#include "engine/audio/AudioDecoderFactory.h"
#include "engine/audio/AudioDecoderMp3.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioLog.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/files/FileUtils.h"

#include <memory>
#include <new>
#include <vector>

namespace veved2d {
namespace experimental {

namespace {
// The end of a sound is noticed at the next poll, so a finish callback may come about one interval
// late.
constexpr float kPollInterval = 0.05f;

// Held by a queued decode task. A task dropped unrun (its pool went first)
// still releases a cache destructor waiting for it.
struct DecodeTicket {
    AudioCache* cache = nullptr;
    bool ran = false;
    ~DecodeTicket()
    {
        if (!ran)
            cache->markReadSkipped();
    }
};
} // namespace

AudioEngineImpl::AudioEngineImpl() = default;

// Works from the users down to what they use: poll, voices, sources, caches and then the device,
// because AL calls need its current context. The flags let it also clean up after an init() that
// failed halfway.
AudioEngineImpl::~AudioEngineImpl()
{
    if (_scheduler)
        _scheduler->unschedule(static_cast<SEL_SCHEDULE>(&AudioEngineImpl::pollPlayers), this);
    // Voices still here would play on released caches and sources.
    for (auto& entry : _players)
        entry.second->shutdown();
    {
        std::lock_guard<std::mutex> lock(_playersMutex);
        for (auto& entry : _players)
            delete entry.second;
        _players.clear();
    }
    if (_sourcesGenerated)
        alDeleteSources(kMaxSources, _sources);
    _caches.clear();
    if (_deviceHeld)
        AudioDevice::release();
    AudioDecoderMp3::releaseLibrary();
}

bool AudioEngineImpl::init()
{
    if (!AudioDevice::acquire())
        return false;
    _deviceHeld = true;
    // Clears an older error, so the check after alGenSources reports that call alone.
    alGetError();
    alGenSources(kMaxSources, _sources);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog("E/AudioEngine-Win32 (161): %s:generating sources failed! error = %x\n",
                 "veved2d::experimental::AudioEngineImpl::init", static_cast<unsigned>(error));
        return false;
    }
    _sourcesGenerated = true;
    for (ALuint source : _sources)
        _sourceInUse[source] = false;
    _scheduler = Director::getInstance()->getScheduler();
    AudioDecoderFactory::init();
    audioLog("I/AudioEngine-Win32 (171): OpenAL was initialized successfully!");
    return true;
}

// Returns an id before the sound is heard. The source is marked in use only after the steps that
// can fail, so the early returns have no source to give back.
int AudioEngineImpl::play2d(const std::string& filePath, bool loop, float volume)
{
    if (!AudioDevice::isOpen())
        return AudioEngine::kInvalidAudioId;
    ALuint source = 0;
    bool found = false;
    for (ALuint candidate : _sources)
        if (!_sourceInUse[candidate]) {
            source = candidate;
            found = true;
            break;
        }
    if (!found)
        return AudioEngine::kInvalidAudioId;

    auto* player = new (std::nothrow) AudioPlayer();
    if (!player)
        return AudioEngine::kInvalidAudioId;
    player->setSource(source);
    player->setLoop(loop);
    player->setVolume(volume);

    AudioCache* cache = preload(filePath, nullptr);
    if (!cache) {
        delete player;
        return AudioEngine::kInvalidAudioId;
    }
    player->attachCache(cache);

    const int audioId = _nextAudioId;
    {
        // The player must be in the table before the callback is queued, because _play2d() finds
        // it by id. The lock ends with this block, since _play2d() takes the same mutex and one
        // thread cannot lock it twice.
        std::lock_guard<std::mutex> lock(_playersMutex);
        _players[audioId] = player;
    }
    _sourceInUse[source] = true;

    cache->enqueuePlayCallback([this, cache, audioId]() { _play2d(cache, audioId); });

    if (_pollIdle) {
        _pollIdle = false;
        _scheduler->schedule(static_cast<SEL_SCHEDULE>(&AudioEngineImpl::pollPlayers), this, kPollInterval, false);
    }
    ++_nextAudioId;
    return audioId;
}

// Only the first request for a path creates a cache and queues a decode; later ones share that
// cache. The key is the path as given, so two spellings of one file get two caches. _caches owns
// the result, which is gone after uncache() or uncacheAll().
AudioCache* AudioEngineImpl::preload(const std::string& filePath, std::function<void(bool)> callback)
{
    AudioCache* cache = nullptr;
    auto it = _caches.find(filePath);
    if (it != _caches.end()) {
        cache = &it->second;
    } else {
        auto made = _caches.emplace(std::piecewise_construct, std::forward_as_tuple(filePath), std::forward_as_tuple());
        cache = &made.first->second;
        FileUtils* fileUtils = FileUtils::getInstance();
        cache->setFileFullPath(fileUtils ? fileUtils->fullPathForFilename(filePath) : filePath);

        // Shared, because std::function may copy its task and the ticket's destructor must run
        // once, when the last copy goes.
        auto ticket = std::make_shared<DecodeTicket>();
        ticket->cache = cache;
        std::shared_ptr<std::atomic<bool>> destroyed = cache->getDestroyedFlag();
        AudioEngine::enqueueTask([ticket, destroyed]() {
            ticket->ran = true;
            if (destroyed->load())
                ticket->cache->markReadSkipped();
            else
                ticket->cache->readDataTask();
        });
    }
    if (callback)
        cache->enqueueLoadCallback(callback);
    return cache;
}

// Called back by the cache. Unless the cache is READY no sound can start, so the player is only
// marked, and the next poll reaps it without a finish callback.
void AudioEngineImpl::_play2d(AudioCache* cache, int audioID)
{
    if (!cache->isDestroyed() && cache->getState() == AudioCache::State::READY) {
        // Held across the player's play2d(), so the poll cannot erase and delete the player in the
        // middle of its start.
        std::lock_guard<std::mutex> lock(_playersMutex);
        auto it = _players.find(audioID);
        if (it != _players.end() && it->second->play2d()) {
            // The records belong to the main thread, so the state change is handed to the
            // scheduler. The sound may have been dropped by then, hence the lookup by id.
            _scheduler->performFunctionInVevedThread([audioID]() {
                auto record = AudioEngine::instanceRecords.find(audioID);
                if (record != AudioEngine::instanceRecords.end())
                    record->second.state = AudioInstanceState::Playing;
            });
        }
        return;
    }
    audioLog("D/AudioEngine-Win32 (280): AudioEngineImpl::_play2d, cache was destroyed or not ready!");
    std::lock_guard<std::mutex> lock(_playersMutex);
    auto it = _players.find(audioID);
    if (it != _players.end())
        it->second->requestRemove();
}

// Works in three passes: collect the ended voices, reap them, run the callbacks. Path and callback
// are copied in the first pass, since the record and player that hold them are gone by the third.
void AudioEngineImpl::pollPlayers(float)
{
    struct Finished {
        int id;
        std::string path;
        std::function<void(int, const std::string&)> callback;
    };
    std::vector<int> reaped;
    std::vector<Finished> finished;
    for (auto& entry : _players) {
        AudioPlayer* player = entry.second;
        ALint state = 0;
        alGetSourcei(player->getSource(), AL_SOURCE_STATE, &state);
        // AL_STOPPED counts as an end only for a ready player, since a source reused from an
        // earlier voice can still report it. A paused source reports AL_PAUSED and stays.
        if (player->isRemoveRequested()) {
            reaped.push_back(entry.first);
        } else if (player->isReady() && state == AL_STOPPED) {
            reaped.push_back(entry.first);
            if (player->getFinishCallback()) {
                auto record = AudioEngine::instanceRecords.find(entry.first);
                std::string path;
                if (record != AudioEngine::instanceRecords.end() && record->second.filePath)
                    path = *record->second.filePath;
                finished.push_back({entry.first, path, player->getFinishCallback()});
                player->attachCache(nullptr);
            }
        }
    }
    // Reaped before any finish callback runs: a callback may start or stop
    // voices, which changes the table.
    for (int id : reaped) {
        AudioEngine::dropInstance(id);
        AudioPlayer* player = nullptr;
        {
            std::lock_guard<std::mutex> lock(_playersMutex);
            auto it = _players.find(id);
            if (it == _players.end())
                continue;
            player = it->second;
            _players.erase(it);
        }
        // Read before the delete and freed after it, so no new voice gets the source while the old
        // player still holds it.
        const ALuint source = player->getSource();
        delete player;
        _sourceInUse[source] = false;
    }
    if (_players.empty() && !_pollIdle) {
        _pollIdle = true;
        _scheduler->unschedule(static_cast<SEL_SCHEDULE>(&AudioEngineImpl::pollPlayers), this);
    }
    // Last: a callback may end the engine, which deletes this back end (a
    // voice it starts schedules the poll again).
    for (Finished& done : finished)
        done.callback(done.id, done.path);
}

AudioPlayer* AudioEngineImpl::findPlayer(int audioID) const
{
    auto it = _players.find(audioID);
    return it == _players.end() ? nullptr : it->second;
}

// The failure format must take the name, the id and the error code, in that order.
bool AudioEngineImpl::sourceCommand(int audioID, void (*command)(ALuint), const char* failure, const char* name)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player)
        return false;
    command(player->getSource());
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog(failure, name, audioID, static_cast<unsigned>(error));
        return false;
    }
    return true;
}

bool AudioEngineImpl::pause(int audioID)
{
    return sourceCommand(audioID, &alSourcePause, "E/AudioEngine-Win32 (337): %s: audio id = %d, error = %x\n",
                         "veved2d::experimental::AudioEngineImpl::pause");
}

bool AudioEngineImpl::resume(int audioID)
{
    return sourceCommand(audioID, &alSourcePlay, "E/AudioEngine-Win32 (351): %s: audio id = %d, error = %x\n",
                         "veved2d::experimental::AudioEngineImpl::resume");
}

void AudioEngineImpl::setVolume(int audioID, float volume)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player)
        return;
    player->setVolume(volume);
    if (!player->isReady())
        return;
    alSourcef(player->getSource(), AL_GAIN, volume);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        audioLog("E/AudioEngine-Win32 (299): %s: audio id = %d, error = %x",
                 "veved2d::experimental::AudioEngineImpl::setVolume", audioID, static_cast<unsigned>(error));
}

// The flag goes to the player before it is ready, to the stream of a streaming voice, or else to
// the source. AL_LOOPING does not suit a stream: it would repeat just the buffers queued on the
// source.
void AudioEngineImpl::setLoop(int audioID, bool loop)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player)
        return;
    if (!player->isReady()) {
        player->setLoop(loop);
        return;
    }
    if (player->isStreaming()) {
        player->setStreamLoop(loop);
        return;
    }
    alSourcei(player->getSource(), AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        audioLog("E/AudioEngine-Win32 (320): %s: audio id = %d, error = %x",
                 "veved2d::experimental::AudioEngineImpl::setLoop", audioID, static_cast<unsigned>(error));
}

float AudioEngineImpl::getCurrentTime(int audioID)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player || !player->isReady())
        return 0.0f;
    // On a stream AL_SEC_OFFSET counts from the start of the queued buffers, not of the file, so
    // the time comes from the player.
    if (player->isStreaming())
        return player->getStreamTime();
    float time = 0.0f;
    alGetSourcef(player->getSource(), AL_SEC_OFFSET, &time);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog("E/AudioEngine-Win32 (408): %s, audio id:%d,error code:%x",
                 "veved2d::experimental::AudioEngineImpl::getCurrentTime", audioID, static_cast<unsigned>(error));
        return 0.0f;
    }
    return time;
}

bool AudioEngineImpl::setCurrentTime(int audioID, float time)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player || !player->isReady())
        return false;
    if (player->isStreaming())
        return player->seekStream(time);
    AudioCache* cache = player->getCache();
    // Refuses a seek past the data decoded so far. At 44100 frames a second with 88200 read, time
    // 3.0 means frame 132300 and fails, while 1.5 means 66150 and passes. Once all frames are
    // read, OpenAL alone judges the offset.
    if (cache && cache->getFramesRead() != cache->getTotalFrames()
        && time * static_cast<float>(cache->getSampleRate()) > static_cast<float>(cache->getFramesRead())) {
        audioLog("E/AudioEngine-Win32 (433): %s: audio id = %d", "veved2d::experimental::AudioEngineImpl::setCurrentTime",
                 audioID);
        return false;
    }
    alSourcef(player->getSource(), AL_SEC_OFFSET, time);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog("E/AudioEngine-Win32 (441): %s: audio id = %d, error = %x",
                 "veved2d::experimental::AudioEngineImpl::setCurrentTime", audioID, static_cast<unsigned>(error));
        return false;
    }
    return true;
}

float AudioEngineImpl::getDuration(int audioID)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player || !player->isReady() || !player->getCache())
        return AudioEngine::kTimeUnknown;
    return player->getCache()->getDuration();
}

void AudioEngineImpl::setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback)
{
    if (AudioPlayer* player = findPlayer(audioID))
        player->setFinishCallback(callback);
}

void AudioEngineImpl::stop(int audioID)
{
    if (AudioPlayer* player = findPlayer(audioID)) {
        player->shutdown();
        // Polls directly instead of waiting for the scheduler. The poll looks at all voices and
        // may run callbacks of others that have ended; one may delete this object, so nothing
        // after it may touch a member.
        pollPlayers(0.0f);
    }
}

void AudioEngineImpl::stopAll()
{
    for (auto& entry : _players)
        entry.second->shutdown();
    pollPlayers(0.0f);
}

// Voices of this path must be stopped first, as AudioEngine::uncache() does, since their players
// point at the cache erased here.
void AudioEngineImpl::uncache(const std::string& filePath)
{
    _caches.erase(filePath);
}

void AudioEngineImpl::uncacheAll()
{
    _caches.clear();
    // Players still in the table must not keep pointers to the erased caches; setCurrentTime() and
    // getDuration() allow for a player without one.
    for (auto& entry : _players)
        entry.second->attachCache(nullptr);
}

} // namespace experimental
} // namespace veved2d
