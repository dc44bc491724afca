#pragma once

#include <cstdint>

namespace VevedAudio {

// The effect and music id of a path as written: letter case does not count,
// any other difference does.
uint32_t hashSoundPath(const char* path);

// The older sound interface: one background track and any number of sound
// effects, each effect known by the id of its path. Every sound is a media
// control device; there is no volume, pitch, pan or gain. Main thread.
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Closes the music and deletes every effect player.
    static void end();

    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    virtual void setEffectsVolume(float volume);
    virtual unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                    float gain = 1.0f);
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);
    virtual ~SimpleAudioEngine() = default;

private:
    SimpleAudioEngine() = default;
};

} // namespace VevedAudio
