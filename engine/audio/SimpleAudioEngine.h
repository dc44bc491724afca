#pragma once

namespace VevedAudio {

// The older sound interface: one background track and sound effects.
// Only what the application delegate calls exists so far; with no players
// yet, each call has nothing to act on.
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Stops and releases the players.
    static void end();

    virtual ~SimpleAudioEngine() = default;

    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void pauseAllEffects();
    virtual void resumeAllEffects();

private:
    SimpleAudioEngine() = default;
};

} // namespace VevedAudio
