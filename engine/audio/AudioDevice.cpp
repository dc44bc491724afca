/*
 * Counts the users of one shared OpenAL device and context: acquire() opens both when the count is
 * zero, and each successful acquire() needs one matching release(), the last of which closes them.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace veved2d {
namespace experimental {

namespace {
ALCdevice* s_alDevice = nullptr;
ALCcontext* s_alContext = nullptr;
int s_alDeviceUsers = 0;
} // namespace

bool AudioDevice::acquire()
{
    if (s_alDeviceUsers == 0) {
        s_alDevice = alcOpenDevice(nullptr);
        if (!s_alDevice)
            return false;
        alGetError();
        s_alContext = alcCreateContext(s_alDevice, nullptr);
        alcMakeContextCurrent(s_alContext);
    }
    ++s_alDeviceUsers;
    return true;
}

void AudioDevice::release()
{
    if (s_alDeviceUsers == 0 || --s_alDeviceUsers > 0)
        return;
    // The context must stop being current before it is destroyed, and go before its device closes.
    alcMakeContextCurrent(nullptr);
    if (s_alContext)
        alcDestroyContext(s_alContext);
    s_alContext = nullptr;
    alcCloseDevice(s_alDevice);
    s_alDevice = nullptr;
}

bool AudioDevice::isOpen()
{
    return s_alDevice != nullptr;
}

} // namespace experimental
} // namespace veved2d
