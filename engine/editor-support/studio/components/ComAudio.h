#pragma once

// A node's sound through the simple audio engine: background music that
// plays as soon as it is read, or an effect played when started. Leaving the
// node stops the music and every effect.

#include "engine/scene2d/nodes/Component.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <string>

namespace vevedstudio {

class ComAudio : public veved2d::Component, public veved2d::PlayableProtocol {
public:
    static const char* const COMPONENT_NAME;

    static ComAudio* create();
    static veved2d::Ref* createInstance();

    ComAudio();
    bool init() override;
    bool serialize(void* r) override;
    void onEnter() override;
    void onExit() override;
    void onAdd() override;
    void onRemove() override;

    void end();
    void preloadBackgroundMusic(const char* path);
    void playBackgroundMusic(const char* path, bool loop);
    void playBackgroundMusic(const char* path);
    void playBackgroundMusic();
    void stopBackgroundMusic(bool releaseData);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);
    unsigned int playEffect(const char* path, bool loop);
    unsigned int playEffect(const char* path);
    unsigned int playEffect();
    void pauseEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeEffect(unsigned int soundId);
    void resumeAllEffects();
    void stopEffect(unsigned int soundId);
    void stopAllEffects();
    void preloadEffect(const char* path);
    void unloadEffect(const char* path);

    void setFile(const std::string& path) { _filePath = path; }
    const std::string& getFile() const { return _filePath; }
    void setLoop(bool loop) { _loop = loop; }
    bool isLoop() const { return _loop; }

    // Plays the file as an effect; stop ends the effect that start began.
    void start() override;
    void stop() override;

protected:
    std::string _filePath;
    bool _loop = false;
    unsigned int _startedSoundId = 0;
};

} // namespace vevedstudio
