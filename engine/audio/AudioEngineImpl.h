#pragma once

#include "engine/audio/AudioCache.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Ref.h"
#include "engine/base/Retained.h"

#include <AL/al.h>

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace veved2d {
class Scheduler;
namespace experimental {

// The sound work behind AudioEngine: a fixed pool of 32 OpenAL sources, one
// decoded cache per path and one player per live audio id, reaped by a poll
// that runs every 0.05 s while there are players. Main thread, except the
// start of a voice whose cache finishes decoding on a worker.
class AudioEngineImpl : public Ref {
public:
    static constexpr int kMaxSources = 32;

    AudioEngineImpl();
    ~AudioEngineImpl() override;

    bool init();
    int play2d(const std::string& filePath, bool loop, float volume);
    AudioCache* preload(const std::string& filePath, std::function<void(bool)> callback);
    // Starts the id's player once its cache has loaded.
    void _play2d(AudioCache* cache, int audioID);
    void pollPlayers(float dt);

    bool pause(int audioID);
    bool resume(int audioID);
    void setVolume(int audioID, float volume);
    void setLoop(int audioID, bool loop);
    float getCurrentTime(int audioID);
    bool setCurrentTime(int audioID, float time);
    float getDuration(int audioID);
    void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);
    void stop(int audioID);
    void stopAll();
    void uncache(const std::string& filePath);
    void uncacheAll();

private:
    AudioPlayer* findPlayer(int audioID) const;
    // Runs an OpenAL source command on the id's source; false (logged with
    // the failure text, filled with name, id and error) on an OpenAL error.
    bool sourceCommand(int audioID, void (*command)(ALuint), const char* failure, const char* name);

    ALuint _sources[kMaxSources] = {};
    bool _sourcesGenerated = false;
    bool _deviceHeld = false;
    std::unordered_map<ALuint, bool> _sourceInUse;
    std::unordered_map<std::string, AudioCache> _caches;
    std::unordered_map<int, AudioPlayer*> _players;
    std::mutex _playersMutex;
    bool _pollIdle = true;
    int _nextAudioId = 0;
    // Kept so that the destructor can unschedule the poll even after the
    // director went; players' threads only read it.
    Retained<Scheduler> _scheduler;
};

} // namespace experimental
} // namespace veved2d
