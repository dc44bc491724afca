#include "engine/audio/SimpleAudioEngine.h"

namespace VevedAudio {

SimpleAudioEngine* SimpleAudioEngine::getInstance()
{
    static SimpleAudioEngine* engine = new SimpleAudioEngine();
    return engine;
}

void SimpleAudioEngine::end() {}

void SimpleAudioEngine::pauseBackgroundMusic() {}
void SimpleAudioEngine::resumeBackgroundMusic() {}
void SimpleAudioEngine::pauseAllEffects() {}
void SimpleAudioEngine::resumeAllEffects() {}

} // namespace VevedAudio
