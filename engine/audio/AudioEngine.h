#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

namespace veved2d {
namespace experimental {

class AudioEngineImpl;
class AudioTaskPool;

// Limits of a group of sounds: how many may play at once (0: any number)
// and the least time between two starts (at or below kDelayPrecision: none).
struct AudioProfile {
    std::string name;
    unsigned int maxInstances = 0;
    double minDelay = 0.0;
};

// State of a live audio id; Invalid only for an id that is not live.
enum class AudioInstanceState : int32_t { Invalid = -1, Pending = 0, Playing = 1, Paused = 2 };

// Plays sounds by file path; every start hands out an audio id. Static, main
// thread only. The back end and its decode workers are created on first use.
class AudioEngine {
public:
    static constexpr int kInvalidAudioId = -1;
    static constexpr float kTimeUnknown = -1.0f;
    static constexpr int kMaxAudioInstances = 32;
    static constexpr double kDelayPrecision = 0.0001;

    static bool lazyInit();
    // Stops every voice, deletes the back end (queued decodes are skipped),
    // then the workers and the default profile.
    static void end();

    static AudioProfile* getDefaultProfile();
    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                      const AudioProfile* profile = nullptr);

    static void setLoop(int audioID, bool loop);
    static bool isLoop(int audioID);
    static void setVolume(int audioID, float volume);
    static float getVolume(int audioID);
    static void pause(int audioID);
    static void pauseAll();
    static void resume(int audioID);
    static void resumeAll();
    static void stop(int audioID);
    static void stopAll();
    static bool setCurrentTime(int audioID, float sec);
    static float getCurrentTime(int audioID);
    static float getDuration(int audioID);
    static AudioInstanceState getState(int audioID);
    static void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);
    static int getMaxAudioInstance();
    static bool setMaxAudioInstance(int maxInstances);
    static void uncache(const std::string& filePath);
    static void uncacheAll();
    static AudioProfile* getProfile(int audioID);
    static AudioProfile* getProfile(const std::string& profileName);
    static void preload(const std::string& filePath) { preload(filePath, nullptr); }
    static void preload(const std::string& filePath, std::function<void(bool isSuccess)> callback);
    static int getPlayingAudioCount();
    static void setEnabled(bool isEnabled);
    static bool isEnabled();

protected:
    friend class AudioEngineImpl;

    struct AudioProfileUsage {
        AudioProfile profile;
        std::list<int> audioIds;
        double lastPlayTime = 0.0;
    };
    struct AudioInstanceRecord {
        const std::string* filePath = nullptr;
        AudioProfileUsage* profileUsage = nullptr;
        float volume = 1.0f;
        bool loop = false;
        float duration = kTimeUnknown;
        AudioInstanceState state = AudioInstanceState::Pending;
    };

    static void dropInstance(int audioID);
    // Pauses a Playing record or resumes a Paused one (from: its state now).
    static void changePauseState(int audioID, AudioInstanceRecord& record, AudioInstanceState from);
    static void enqueueTask(const std::function<void()>& task);
    // The file exists and has a decoder; else one line, naming the operation.
    static bool playableFile(const char* operation, const std::string& filePath);

    static std::unordered_map<int, AudioInstanceRecord> instanceRecords;
    static std::unordered_map<std::string, std::list<int>> pathInstances;
    static std::unordered_map<std::string, AudioProfileUsage> profileUsages;
    static AudioProfileUsage* defaultProfileUsage;
    static AudioEngineImpl* backEnd;
    static AudioTaskPool* taskPool;
    static int instanceLimit;
    static bool enabled;
};

} // namespace experimental
} // namespace veved2d
