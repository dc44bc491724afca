#pragma once

#include "engine/platform/win32/Mci.h"

#include <cstdint>
#include <string>

namespace veved2d {
struct NotifyWindow;
}

namespace VevedAudio {

// One media-control device playing one sound file, with a hidden window
// that receives the device's completion notices and repeats the sound
// while plays remain.
class MciSoundPlayer {
public:
    MciSoundPlayer();
    ~MciSoundPlayer();

    MciSoundPlayer(const MciSoundPlayer&) = delete;
    MciSoundPlayer& operator=(const MciSoundPlayer&) = delete;

    void open(const char* fileName, uint32_t soundId);
    // Plays from the start count times (0xFFFFFFFF: endlessly).
    void play(uint32_t times = 1);
    void close();
    void pause();
    void resume();
    void stop();
    void rewind();
    bool isPlaying() const { return _playing; }
    uint32_t getSoundID() const { return _soundId; }
    // What the window holds (tests).
    veved2d::NotifyWindow* getWindow() const { return _window; }

private:
    friend intptr_t mciPlayerWindowProc(veved2d::NotifyWindow*, uint32_t, uintptr_t, intptr_t);
    void sendCommand(uint32_t command, uintptr_t flags = 0, void* parameters = nullptr);

    veved2d::NotifyWindow* _window = nullptr;
    veved2d::MCIDEVICEID _device = 0;
    uint32_t _soundId = 0;
    uint32_t _times = 0;
    bool _playing = false;
    std::string _extension;
};

} // namespace VevedAudio
