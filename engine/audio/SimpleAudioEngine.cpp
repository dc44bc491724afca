/*
 * Maps the background track to one lasting MCI player and each effect to a player kept in a map
 * under the hash of its path. Playing an effect preloads it if needed, looks its player up again
 * and starts it; the other effect calls go by the id that playEffect() returned. Ids come from the
 * path as written, while the file is opened by its resolved path. The volume calls have no effect.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include "engine/audio/MciSoundPlayer.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/base/process/ProcessEnd.h"

#include <map>
#include <memory>
#include <string>

namespace VevedAudio {

namespace {
constexpr uint32_t kPlayForever = 0xFFFFFFFF;

// The players are never destroyed: left open at exit (no end()), they would
// close their devices after the devices' own state had gone.
MciSoundPlayer& musicPlayer()
{
    static auto* player = new MciSoundPlayer();
    return *player;
}

std::map<unsigned int, std::unique_ptr<MciSoundPlayer>>& effectPlayers()
{
    static auto* players = new std::map<unsigned int, std::unique_ptr<MciSoundPlayer>>();
    return *players;
}

MciSoundPlayer* effectPlayer(unsigned int soundId)
{
    auto it = effectPlayers().find(soundId);
    return it == effectPlayers().end() ? nullptr : it->second.get();
}

std::string resolvedPath(const char* path)
{
    // Without a FileUtils the path is used as given.
    veved2d::FileUtils* fileUtils = veved2d::FileUtils::getInstance();
    return fileUtils ? fileUtils->fullPathForFilename(path) : std::string(path);
}

// The C locale's upper case, whatever locale the process runs in.
unsigned char upperCaseC(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}
} // namespace

// Multiplies, then mixes in the upper-cased byte, modulo 2^32. "a" gives 65; "ab" gives 65 *
// 16777619 = 1090545235, XOR 66 = 1090545169. A null or empty path gives 0.
uint32_t hashSoundPath(const char* path)
{
    uint32_t hash = 0;
    for (const char* p = path; p && *p; ++p) {
        hash *= 16777619u;
        hash ^= upperCaseC(static_cast<unsigned char>(*p));
    }
    return hash;
}

SimpleAudioEngine* SimpleAudioEngine::getInstance()
{
    static SimpleAudioEngine engine;
    // Its players end with the process: the shared device closes.
    static const int ending = veved2d::ProcessEnd::add("the simple audio engine", [] {
        end();
        return true;
    });
    (void)ending;
    return &engine;
}

void SimpleAudioEngine::end()
{
    // Both kinds stay usable afterwards: the music player can open a new track, and the next
    // preload makes new effect players.
    musicPlayer().close();
    effectPlayers().clear();
}

void SimpleAudioEngine::preloadBackgroundMusic(const char*) {}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop)
{
    if (!filePath)
        return;
    // Opening closes the former track first. If the new file's device cannot be opened, play()
    // finds no device and there is silence.
    musicPlayer().open(resolvedPath(filePath).c_str(), hashSoundPath(filePath));
    musicPlayer().play(loop ? kPlayForever : 1);
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData)
{
    // A closed track needs playBackgroundMusic() again, while a stopped one keeps its device and
    // can be restarted by rewindBackgroundMusic().
    if (releaseData)
        musicPlayer().close();
    else
        musicPlayer().stop();
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    musicPlayer().pause();
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    musicPlayer().resume();
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    musicPlayer().rewind();
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    return false;
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    return musicPlayer().isPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume()
{
    return 1.0f;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float) {}

float SimpleAudioEngine::getEffectsVolume()
{
    return 1.0f;
}

void SimpleAudioEngine::setEffectsVolume(float) {}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float, float, float)
{
    const unsigned int soundId = hashSoundPath(filePath);
    preloadEffect(filePath);
    // Looked up after the preload, which removes a player whose file did not open. The id is
    // returned even then, and calls with it find no player and do nothing. An effect that is
    // already playing starts over, as there is one player per id.
    if (MciSoundPlayer* player = effectPlayer(soundId))
        player->play(loop ? kPlayForever : 1);
    return soundId;
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId)
{
    if (MciSoundPlayer* player = effectPlayer(soundId))
        player->pause();
}

void SimpleAudioEngine::pauseAllEffects()
{
    for (auto& entry : effectPlayers())
        entry.second->pause();
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId)
{
    if (MciSoundPlayer* player = effectPlayer(soundId))
        player->resume();
}

void SimpleAudioEngine::resumeAllEffects()
{
    for (auto& entry : effectPlayers())
        entry.second->resume();
}

void SimpleAudioEngine::stopEffect(unsigned int soundId)
{
    // The player stays in the map with its device open, so the next playEffect() need not open the
    // file.
    if (MciSoundPlayer* player = effectPlayer(soundId))
        player->stop();
}

void SimpleAudioEngine::stopAllEffects()
{
    for (auto& entry : effectPlayers())
        entry.second->stop();
}

void SimpleAudioEngine::preloadEffect(const char* filePath)
{
    if (!filePath)
        return;
    const unsigned int soundId = hashSoundPath(filePath);
    // An effect already loaded is left as it is, even while it plays.
    if (effectPlayer(soundId))
        return;
    MciSoundPlayer* player = new MciSoundPlayer();
    // The map owns the player before it is opened, so the erase below also deletes it.
    effectPlayers()[soundId].reset(player);
    player->open(resolvedPath(filePath).c_str(), soundId);
    // A new player's id is 0 and open() stores soundId only on success, so a different id means
    // that the file did not open.
    if (player->getSoundID() != soundId)
        effectPlayers().erase(soundId);
}

void SimpleAudioEngine::unloadEffect(const char* filePath)
{
    // Deleting the player closes its device, which also ends a sound still playing. A path without
    // a player changes nothing.
    effectPlayers().erase(hashSoundPath(filePath));
}

} // namespace VevedAudio
