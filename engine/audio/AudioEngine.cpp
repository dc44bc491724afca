/*
 * Starts, tracks and stops sounds by file path, keeping the books while the back end does the
 * playing. play2d() checks the limits, gets an id from the back end and enters it in the record
 * table, the id list of its path and, if it has one, the id list of its profile; these must agree.
 * The back end works on the same tables: it marks records Playing and drops ended ones through
 * dropInstance(). Calls that stop voices can run finish callbacks, which may change the tables or
 * end the engine.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/AudioDecoderFactory.h"
#include "engine/audio/AudioEngineImpl.h"
#include "engine/audio/AudioTaskPool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/base/process/ProcessEnd.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <vector>

namespace veved2d {
namespace experimental {

// The audio engine's tables, created empty at start-up.
std::unordered_map<int, AudioEngine::AudioInstanceRecord> AudioEngine::instanceRecords;
// Records point at the keys of this table. Rehashing an unordered_map moves no element, so the
// pointers hold until the path's entry is erased; dropInstance() leaves an emptied list in place.
std::unordered_map<std::string, std::list<int>> AudioEngine::pathInstances;
std::unordered_map<std::string, AudioEngine::AudioProfileUsage> AudioEngine::profileUsages;
AudioEngine::AudioProfileUsage* AudioEngine::defaultProfileUsage = nullptr;
AudioEngineImpl* AudioEngine::backEnd = nullptr;
AudioTaskPool* AudioEngine::taskPool = nullptr;
int AudioEngine::instanceLimit = AudioEngine::kMaxAudioInstances;
bool AudioEngine::enabled = true;

namespace {
constexpr size_t kAudioDecodeWorkers = 4;

double monotonicSeconds()
{
    return static_cast<double>(Clock::getInstance()->nowNanoseconds()) / 1e9;
}

float clampVolume(float volume)
{
    if (volume < 0.0f)
        return 0.0f;
    if (volume > 1.0f)
        return 1.0f;
    return volume;
}
} // namespace

// Creates whichever of back end and task pool is missing, so it can be called before each
// operation and works again after end(). The ending handler hangs on a function-local static,
// initialised once in the process, so a second start does not register it again.
bool AudioEngine::lazyInit()
{
    if (!backEnd) {
        // No device opens once the process ends.
        if (ProcessEnd::hasBegun())
            return false;
        backEnd = new (std::nothrow) AudioEngineImpl();
        if (!backEnd)
            return false;
        if (!backEnd->init()) {
            // init() may have failed halfway; the destructor releases just what its flags say was
            // taken. The null pointer lets the next call try again.
            delete backEnd;
            backEnd = nullptr;
            return false;
        }
        // The voices, streams and decode workers end with the process, and
        // the device closes.
        static const int ending = ProcessEnd::add("the audio engine", [] {
            end();
            return true;
        });
        (void)ending;
    }
    if (!taskPool) {
        try {
            taskPool = new AudioTaskPool(kAudioDecodeWorkers);
        } catch (const std::exception&) {
            // Without workers the engine still counts as ready: enqueueTask() drops its task, and
            // the next lazyInit() tries to create the pool again.
            taskPool = nullptr;
        }
    }
    return true;
}

void AudioEngine::end()
{
    // Voices first: a stream thread must not outlive its cache. The back end
    // goes while the workers still run, so that queued decodes see their
    // cache destroyed and only mark the read skipped.
    stopAll();
    delete backEnd;
    backEnd = nullptr;
    delete taskPool;
    taskPool = nullptr;
    // Goes after stopAll() has cleared the records, since they may point at it.
    delete defaultProfileUsage;
    defaultProfileUsage = nullptr;
}

// Returns the live object, so limits set on it hold for later play2d() calls without a profile.
// Until the first call here no default usage exists and such sounds have no profile limits. end()
// deletes it, so the pointer must not be kept past that.
AudioProfile* AudioEngine::getDefaultProfile()
{
    if (!defaultProfileUsage)
        defaultProfileUsage = new AudioProfileUsage();
    return &defaultProfileUsage->profile;
}

// A failed check returns kInvalidAudioId before any voice is made. A new sound is Pending and
// turns Playing once the back end has its data and has started it.
int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, const AudioProfile* profile)
{
    if (!enabled || !lazyInit())
        return kInvalidAudioId;
    if (!playableFile("play2d", filePath))
        return kInvalidAudioId;

    AudioProfileUsage* usage = defaultProfileUsage;
    // A profile other than the default is copied into the table under its name, so the caller's
    // object need not live on. Profiles that share a name share one usage, and the limits passed
    // last apply to all of them.
    if (profile && (!defaultProfileUsage || profile != &defaultProfileUsage->profile)) {
        usage = &profileUsages[profile->name];
        usage->profile.name = profile->name;
        usage->profile.maxInstances = profile->maxInstances;
        usage->profile.minDelay = profile->minDelay;
    }

    if (static_cast<int>(instanceRecords.size()) >= instanceLimit) {
        log("Fail to play %s cause by limited max instance of AudioEngine", filePath.c_str());
        return kInvalidAudioId;
    }
    if (usage) {
        if (usage->profile.maxInstances != 0 && usage->audioIds.size() >= usage->profile.maxInstances) {
            log("Fail to play %s cause by limited max instance of AudioProfile", filePath.c_str());
            return kInvalidAudioId;
        }
        if (usage->profile.minDelay > kDelayPrecision) {
            const double now = monotonicSeconds();
            // A lastPlayTime of 0 means no start yet, so the first sound passes. With minDelay 0.5
            // and a last start at 10.0, a call at 10.3 is refused (0.3 <= 0.5) and one at 10.6
            // goes ahead.
            if (usage->lastPlayTime > kDelayPrecision && now - usage->lastPlayTime <= usage->profile.minDelay) {
                log("Fail to play %s cause by limited minimum delay", filePath.c_str());
                return kInvalidAudioId;
            }
        }
    }

    volume = clampVolume(volume);
    const int audioId = backEnd->play2d(filePath, loop, volume);
    if (audioId == kInvalidAudioId)
        return audioId;

    // emplace keeps an existing entry, so further sounds of a path join its list. The record
    // points at the map's own key because the caller's string may not live as long.
    auto path = pathInstances.emplace(filePath, std::list<int>()).first;
    path->second.push_back(audioId);
    AudioInstanceRecord& record = instanceRecords[audioId];
    record = AudioInstanceRecord();
    record.filePath = &path->first;
    record.volume = volume;
    record.loop = loop;
    if (usage) {
        usage->lastPlayTime = monotonicSeconds();
        usage->audioIds.push_back(audioId);
    }
    record.profileUsage = usage;
    return audioId;
}

void AudioEngine::setLoop(int audioID, bool loop)
{
    auto it = instanceRecords.find(audioID);
    if (it == instanceRecords.end() || it->second.loop == loop || !backEnd)
        return;
    backEnd->setLoop(audioID, loop);
    it->second.loop = loop;
}

bool AudioEngine::isLoop(int audioID)
{
    auto it = instanceRecords.find(audioID);
    if (it != instanceRecords.end())
        return it->second.loop;
    log("AudioEngine::isLoop-->The audio instance %d is non-existent", audioID);
    return false;
}

// Compares after clamping, so setting 1.5 on a sound already at 1 makes no back-end call.
void AudioEngine::setVolume(int audioID, float volume)
{
    auto it = instanceRecords.find(audioID);
    if (it == instanceRecords.end() || !backEnd)
        return;
    volume = clampVolume(volume);
    if (it->second.volume == volume)
        return;
    backEnd->setVolume(audioID, volume);
    it->second.volume = volume;
}

float AudioEngine::getVolume(int audioID)
{
    auto it = instanceRecords.find(audioID);
    if (it != instanceRecords.end())
        return it->second.volume;
    log("AudioEngine::getVolume-->The audio instance %d is non-existent", audioID);
    return 0.0f;
}

// Acts only on a record in the expected state: pausing twice or resuming a playing sound does
// nothing, and a Pending sound is left alone by both.
void AudioEngine::changePauseState(int audioID, AudioInstanceRecord& record, AudioInstanceState from)
{
    if (record.state != from || !backEnd)
        return;
    if (from == AudioInstanceState::Playing) {
        backEnd->pause(audioID);
        record.state = AudioInstanceState::Paused;
    } else {
        backEnd->resume(audioID);
        record.state = AudioInstanceState::Playing;
    }
}

void AudioEngine::pause(int audioID)
{
    auto it = instanceRecords.find(audioID);
    if (it != instanceRecords.end())
        changePauseState(audioID, it->second, AudioInstanceState::Playing);
}

void AudioEngine::pauseAll()
{
    for (auto& entry : instanceRecords)
        changePauseState(entry.first, entry.second, AudioInstanceState::Playing);
}

void AudioEngine::resume(int audioID)
{
    auto it = instanceRecords.find(audioID);
    if (it != instanceRecords.end())
        changePauseState(audioID, it->second, AudioInstanceState::Paused);
}

void AudioEngine::resumeAll()
{
    for (auto& entry : instanceRecords)
        changePauseState(entry.first, entry.second, AudioInstanceState::Paused);
}

void AudioEngine::stop(int audioID)
{
    if (instanceRecords.find(audioID) == instanceRecords.end() || !backEnd)
        return;
    backEnd->stop(audioID);
    // The back end's poll may have dropped this id already; dropInstance() ignores an id it does
    // not find. It uses the static tables alone, so it also works when a finish callback has ended
    // the engine.
    dropInstance(audioID);
}

void AudioEngine::stopAll()
{
    if (!backEnd)
        return;
    backEnd->stopAll();
    // Ids left in a profile's list would go on counting against its maxInstances.
    for (auto& entry : instanceRecords)
        if (entry.second.profileUsage)
            entry.second.profileUsage->audioIds.remove(entry.first);
    pathInstances.clear();
    instanceRecords.clear();
}

// Unlinks the id from its profile and path list before erasing the record, which holds the
// pointers to both. The back end's poll calls this too, for voices that ended.
void AudioEngine::dropInstance(int audioID)
{
    auto it = instanceRecords.find(audioID);
    if (it == instanceRecords.end())
        return;
    if (it->second.profileUsage)
        it->second.profileUsage->audioIds.remove(audioID);
    if (it->second.filePath) {
        auto path = pathInstances.find(*it->second.filePath);
        if (path != pathInstances.end())
            path->second.remove(audioID);
    }
    instanceRecords.erase(it);
}

bool AudioEngine::setCurrentTime(int audioID, float sec)
{
    auto it = instanceRecords.find(audioID);
    if (it == instanceRecords.end() || it->second.state == AudioInstanceState::Pending || !backEnd)
        return false;
    return backEnd->setCurrentTime(audioID, sec);
}

float AudioEngine::getCurrentTime(int audioID)
{
    auto it = instanceRecords.find(audioID);
    if (it == instanceRecords.end() || it->second.state == AudioInstanceState::Pending || !backEnd)
        return 0.0f;
    return backEnd->getCurrentTime(audioID);
}

// Asks the back end until it gives a real value, which the record then keeps. The exact float
// compare works because kTimeUnknown is assigned, not calculated.
float AudioEngine::getDuration(int audioID)
{
    auto it = instanceRecords.find(audioID);
    if (it == instanceRecords.end() || it->second.state == AudioInstanceState::Pending)
        return kTimeUnknown;
    if (it->second.duration == kTimeUnknown && backEnd)
        it->second.duration = backEnd->getDuration(audioID);
    return it->second.duration;
}

AudioInstanceState AudioEngine::getState(int audioID)
{
    auto it = instanceRecords.find(audioID);
    return it == instanceRecords.end() ? AudioInstanceState::Invalid : it->second.state;
}

void AudioEngine::setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback)
{
    if (instanceRecords.find(audioID) != instanceRecords.end() && backEnd)
        backEnd->setFinishCallback(audioID, callback);
}

int AudioEngine::getMaxAudioInstance()
{
    return instanceLimit;
}

// Lowering the limit stops nothing: with 10 sounds live and a new limit of 4, new ones are refused
// until 3 or fewer remain.
bool AudioEngine::setMaxAudioInstance(int maxInstances)
{
    if (maxInstances < 1 || maxInstances > kMaxAudioInstances)
        return false;
    instanceLimit = maxInstances;
    return true;
}

void AudioEngine::uncache(const std::string& filePath)
{
    if (!backEnd)
        return;
    auto path = pathInstances.find(filePath);
    if (path != pathInstances.end()) {
        // A copy, because stopping a voice can remove its id from the original list through
        // dropInstance() in the middle of the loop.
        const std::list<int> ids = path->second;
        for (int id : ids) {
            // A finish callback run by the stop may end the engine.
            if (!backEnd)
                return;
            backEnd->stop(id);
            auto record = instanceRecords.find(id);
            if (record != instanceRecords.end()) {
                if (record->second.profileUsage)
                    record->second.profileUsage->audioIds.remove(id);
                instanceRecords.erase(record);
            }
        }
        // Erased by name: a callback run in the loop may have changed or cleared the table, so the
        // iterator found above may no longer be valid.
        pathInstances.erase(filePath);
    }
    if (backEnd)
        backEnd->uncache(filePath);
}

void AudioEngine::uncacheAll()
{
    if (!backEnd)
        return;
    stopAll();
    // A finish callback run by the stop may end the engine.
    if (backEnd)
        backEnd->uncacheAll();
}

AudioProfile* AudioEngine::getProfile(int audioID)
{
    auto it = instanceRecords.find(audioID);
    if (it == instanceRecords.end() || !it->second.profileUsage)
        return nullptr;
    return &it->second.profileUsage->profile;
}

// The default profile is not in this table, so this does not find it. The next play2d() given a
// profile of the same name overwrites the limits of the returned object.
AudioProfile* AudioEngine::getProfile(const std::string& profileName)
{
    auto it = profileUsages.find(profileName);
    return it == profileUsages.end() ? nullptr : &it->second.profile;
}

void AudioEngine::preload(const std::string& filePath, std::function<void(bool isSuccess)> callback)
{
    if (!enabled) {
        if (callback)
            callback(false);
        return;
    }
    // Without a device or with a refused file, the answer comes at once.
    if (!lazyInit() || !playableFile("preload", filePath)) {
        if (callback)
            callback(false);
        return;
    }
    backEnd->preload(filePath, callback);
}

bool AudioEngine::playableFile(const char* operation, const std::string& filePath)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    if (!fileUtils || !fileUtils->isFileExist(filePath)) {
        log("AudioEngine::%s() - can not load %s: no such file", operation, filePath.c_str());
        return false;
    }
    // A format with no decoder would fail later, out of sight.
    if (!AudioDecoderFactory::hasDecoderFor(filePath)) {
        const std::string extension = fileUtils->getFileExtension(filePath);
        const char* hint = "";
        if (extension == ".wav")
            hint = " (cc.SimpleAudioEngine plays WAV)";
        else if (extension == ".oga")
            hint = " (an Ogg Vorbis file plays renamed .ogg)";
        log("AudioEngine::%s() - can not load %s: only names ending in .ogg or .mp3 play, in any letter case%s",
            operation, filePath.c_str(), hint);
        return false;
    }
    return true;
}

// Counts every live id, so Pending and Paused sounds are included.
int AudioEngine::getPlayingAudioCount()
{
    return static_cast<int>(instanceRecords.size());
}

// Switching off stops all sounds; switching on again restarts none of them.
void AudioEngine::setEnabled(bool isEnabled)
{
    if (enabled == isEnabled)
        return;
    enabled = isEnabled;
    if (!enabled)
        stopAll();
}

bool AudioEngine::isEnabled()
{
    return enabled;
}

// A task is dropped unrun when there is still no pool, so it must be able to clean up when
// destroyed, as the back end's DecodeTicket does.
void AudioEngine::enqueueTask(const std::function<void()>& task)
{
    lazyInit();
    if (backEnd && taskPool)
        taskPool->enqueue(task);
}

} // namespace experimental
} // namespace veved2d
