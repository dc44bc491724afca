/*
 * Turns a scene record into either music that starts at once or an effect that is preloaded and
 * waits for start. The preload calls remember the path in _filePath and clear _loop, and the
 * overloads without arguments play from those two fields. Everything else is passed to one shared
 * engine, so volume, pause and stop-all calls reach beyond this component's own sound.
 */
#include "engine/editor-support/studio/components/ComAudio.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/older/SerData.h"
#include "engine/editor-support/studio/older/StudioJson.h"
#include "engine/platform/files/FileUtils.h"

#include <cstdlib>

namespace vevedstudio {

namespace {
const veved2d::ObjectFactory::TInfo comAudioFactoryRecord("ComAudio", &ComAudio::createInstance);
}

const char* const ComAudio::COMPONENT_NAME = "CCComAudio";

ComAudio* ComAudio::create()
{
    return createComponent<ComAudio>();
}

veved2d::Ref* ComAudio::createInstance()
{
    return create();
}

ComAudio::ComAudio()
{
    _name = COMPONENT_NAME;
}

bool ComAudio::init()
{
    return true;
}

namespace {
// Asks for the instance on each call, so no pointer is kept here across a call to end.
VevedAudio::SimpleAudioEngine* audioEngine()
{
    return VevedAudio::SimpleAudioEngine::getInstance();
}
} // namespace

// The class name picks the branch: "CCBackgroundAudio" plays, COMPONENT_NAME preloads an effect,
// and another class falls through to the final return, which gives true for a binary record and
// false for a JSON one.
bool ComAudio::serialize(void* r)
{
    const auto* data = static_cast<const SerData*>(r);
    std::string className, name;
    if (!serDataNames(data, className, name))
        return false;
    const SerFileData file = serDataFile(data, 4);
    if (!file.present || !file.path || file.resourceType != 0)
        return false;
    bool loop = false;
    bool result = false;
    if (data->json) {
        loop = studioJson()->getIntValue(*data->json, "loop", 0) != 0;
    } else {
        const char* loopText = serDataValue(data, 5);
        // The null test comes first because atoi needs a real string; "1" gives true, while "0" or
        // text without a leading number gives false.
        loop = loopText && std::atoi(loopText) != 0;
        // A binary record reports success once read, played or not.
        result = true;
    }
    setName(name);
    // An empty path means there is nothing to load, yet the name has been set by now.
    if (*file.path == '\0')
        return result;
    const std::string path = veved2d::FileUtils::getInstance()->fullPathForFilename(file.path);
    // Only the two classes that load something have their file admitted; for others the path is
    // left unused.
    if ((className == "CCBackgroundAudio" || className == COMPONENT_NAME) && !serDataAdmitFile(data, path))
        return false;
    if (className == "CCBackgroundAudio") {
        preloadBackgroundMusic(path.c_str());
        // Must follow the preload, which sets _loop to false; the other way round, a looping
        // record would lose its flag for a later playBackgroundMusic().
        setLoop(loop);
        audioEngine()->playBackgroundMusic(path.c_str(), loop);
        return true;
    }
    if (className == COMPONENT_NAME) {
        preloadEffect(path.c_str());
        return true;
    }
    return result;
}

void ComAudio::onEnter() {}
void ComAudio::onAdd() {}

void ComAudio::onExit()
{
    // Passes true, unlike the overload without arguments, so the music's data is released as well
    // as stopped.
    stopBackgroundMusic(true);
    stopAllEffects();
}

void ComAudio::onRemove()
{
    stopBackgroundMusic(true);
    stopAllEffects();
}

void ComAudio::end()
{
    VevedAudio::SimpleAudioEngine::end();
}

void ComAudio::preloadBackgroundMusic(const char* path)
{
    audioEngine()->preloadBackgroundMusic(path);
    // A null path is stored as an empty string, since std::string cannot be built from null.
    setFile(path ? path : "");
    setLoop(false);
}

void ComAudio::playBackgroundMusic(const char* path, bool loop)
{
    audioEngine()->playBackgroundMusic(path, loop);
}

void ComAudio::playBackgroundMusic(const char* path)
{
    audioEngine()->playBackgroundMusic(path, false);
}

void ComAudio::playBackgroundMusic()
{
    audioEngine()->playBackgroundMusic(_filePath.c_str(), _loop);
}

void ComAudio::stopBackgroundMusic(bool releaseData)
{
    audioEngine()->stopBackgroundMusic(releaseData);
}

void ComAudio::stopBackgroundMusic()
{
    audioEngine()->stopBackgroundMusic(false);
}

void ComAudio::pauseBackgroundMusic() { audioEngine()->pauseBackgroundMusic(); }
void ComAudio::resumeBackgroundMusic() { audioEngine()->resumeBackgroundMusic(); }
void ComAudio::rewindBackgroundMusic() { audioEngine()->rewindBackgroundMusic(); }
bool ComAudio::willPlayBackgroundMusic() { return audioEngine()->willPlayBackgroundMusic(); }
bool ComAudio::isBackgroundMusicPlaying() { return audioEngine()->isBackgroundMusicPlaying(); }
float ComAudio::getBackgroundMusicVolume() { return audioEngine()->getBackgroundMusicVolume(); }
void ComAudio::setBackgroundMusicVolume(float volume) { audioEngine()->setBackgroundMusicVolume(volume); }
float ComAudio::getEffectsVolume() { return audioEngine()->getEffectsVolume(); }
void ComAudio::setEffectsVolume(float volume) { audioEngine()->setEffectsVolume(volume); }

unsigned int ComAudio::playEffect(const char* path, bool loop)
{
    return audioEngine()->playEffect(path, loop, 1.0f, 0.0f, 1.0f);
}

unsigned int ComAudio::playEffect(const char* path)
{
    return playEffect(path, false);
}

unsigned int ComAudio::playEffect()
{
    // Uses the path and loop flag last stored, by a preload or by setFile and setLoop.
    return playEffect(_filePath.c_str(), _loop);
}

void ComAudio::pauseEffect(unsigned int soundId) { audioEngine()->pauseEffect(soundId); }
void ComAudio::pauseAllEffects() { audioEngine()->pauseAllEffects(); }
void ComAudio::resumeEffect(unsigned int soundId) { audioEngine()->resumeEffect(soundId); }
void ComAudio::resumeAllEffects() { audioEngine()->resumeAllEffects(); }
void ComAudio::stopEffect(unsigned int soundId) { audioEngine()->stopEffect(soundId); }
void ComAudio::stopAllEffects() { audioEngine()->stopAllEffects(); }

void ComAudio::preloadEffect(const char* path)
{
    audioEngine()->preloadEffect(path);
    setFile(path ? path : "");
    setLoop(false);
}

void ComAudio::unloadEffect(const char* path) { audioEngine()->unloadEffect(path); }

void ComAudio::start()
{
    // Keeps the id of the latest start, which is the one sound that stop will end.
    _startedSoundId = playEffect();
}

void ComAudio::stop()
{
    audioEngine()->stopEffect(_startedSoundId);
}

} // namespace vevedstudio
