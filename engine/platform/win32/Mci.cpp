/*
 * Carries out MCI-style commands on sound files, with OpenAL for output. mciSendCommand either
 * opens a device, which loads the file into a cache and generates a source, or finds an open one
 * by id and acts on it. Each play builds a new player over the device's cache and source; stopping
 * destroys that player and stores its position. A per-frame check, scheduled while devices are
 * open, finds notified plays that have ended and posts to their window. The device map, id counter
 * and scheduler pointer are shared by all of this without locks.
 */
#include "engine/platform/win32/Mci.h"

#include "engine/audio/AudioCache.h"
#include "engine/audio/AudioDecoderFactory.h"
#include "engine/audio/AudioDecoderWav.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/win32/NotifyWindow.h"

#include <AL/al.h>

#include <map>
#include <memory>
#include <new>

namespace veved2d {

using experimental::AudioCache;
using experimental::AudioDecoder;
using experimental::AudioDevice;
using experimental::AudioPlayer;

namespace {

// One open sound file. The player is null while the device is stopped, and it must go before the
// source and the cache it uses.
struct MciDevice {
    std::unique_ptr<AudioCache> cache;
    std::unique_ptr<AudioPlayer> player;
    // Generated once at open, reused by each play and deleted at close.
    ALuint source = 0;
    // The window to tell when the current play reaches its end.
    NotifyWindow* notifyWindow = nullptr;
    // Set by MCI_PAUSE, cleared by MCI_RESUME and stopPlayer; the end check skips the device while
    // it is set.
    bool paused = false;
    // Where a play without MCI_FROM starts.
    uint32_t positionMs = 0;
};

// Never destroyed: devices still open at exit would be closed after the
// audio device and the director they use had gone.
std::map<MCIDEVICEID, std::unique_ptr<MciDevice>>& mciDevices()
{
    static auto* devices = new std::map<MCIDEVICEID, std::unique_ptr<MciDevice>>();
    return *devices;
}
// Ids start at 1, so looking up device 0 finds nothing.
MCIDEVICEID s_nextMciDeviceId = 1;
// Retained: the director that owns it may end while devices are open.
Scheduler* s_mciCheckScheduler = nullptr;
// Together with the address of s_mciCheckScheduler, this identifies the scheduled check when it is
// unscheduled.
const char* const kMciCheckKey = "mciNotifyCheck";

AudioDecoder* createMciDecoder(const std::string& path)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils && fileUtils->getFileExtension(path) == ".wav")
        return new (std::nothrow) experimental::AudioDecoderWav();
    return experimental::AudioDecoderFactory::createDecoder(path);
}

// Returns the stored position when no player is ready. Otherwise it rounds the playback time to
// the nearest millisecond: 1.2346 s becomes 1235.1 and then 1235.
uint32_t currentPositionMs(const MciDevice& device)
{
    if (!device.player || !device.player->isReady())
        return device.positionMs;
    float seconds = 0.0f;
    // AL_SEC_OFFSET counts from the start of the buffers now queued, so for a streaming source the
    // player has to supply the time.
    if (device.player->isStreaming())
        seconds = device.player->getStreamTime();
    else
        alGetSourcef(device.source, AL_SEC_OFFSET, &seconds);
    // A time past 2^32 ms (a file's declared length) reads as the largest.
    return seconds > 0.0f ? veved2d::checked::orDefault<uint32_t>(seconds * 1000.0f + 0.5f, UINT32_MAX) : 0;
}

// Leaves notifyWindow alone; callers clear or replace it themselves.
void stopPlayer(MciDevice& device)
{
    if (!device.player)
        return;
    // Must precede the reset: without a player, currentPositionMs can only return the old stored
    // value.
    device.positionMs = currentPositionMs(device);
    device.player.reset(); // its destructor shuts the voice down
    device.paused = false;
}

// Stops an earlier play first, because both would use the same source.
MCIERROR startPlayer(MciDevice& device, uint32_t fromMs)
{
    stopPlayer(device);
    device.player = std::make_unique<AudioPlayer>();
    device.player->setSource(device.source);
    device.player->attachCache(device.cache.get());
    device.player->setLoop(false);
    device.player->setVolume(1.0f);
    if (!device.player->play2d()) {
        device.player.reset();
        return MCIERR_CANNOT_LOAD_DRIVER;
    }
    // Playback is started first and then moved: 1500 ms becomes a seek to 1.5 s.
    if (fromMs > 0) {
        const float seconds = static_cast<float>(fromMs) / 1000.0f;
        if (device.player->isStreaming())
            device.player->seekStream(seconds);
        else
            alSourcef(device.source, AL_SEC_OFFSET, seconds);
    }
    return MCIERR_NONE;
}

// Every frame while devices are open: a notified play whose source stopped
// by itself posts its success to the window.
void checkMciDevices(float)
{
    for (auto& entry : mciDevices()) {
        MciDevice& device = *entry.second;
        if (!device.notifyWindow || !device.player || !device.player->isReady() || device.paused)
            continue;
        ALint state = 0;
        alGetSourcei(device.source, AL_SOURCE_STATE, &state);
        if (state != AL_STOPPED)
            continue;
        NotifyWindow* window = device.notifyWindow;
        // Cleared so that the play is reported once; the source stays stopped in later frames.
        // Delivery is deferred, so a procedure that closes devices does not disturb this loop.
        device.notifyWindow = nullptr;
        device.positionMs = veved2d::checked::clamp<uint32_t>(device.cache->getDuration() * 1000.0f, 0, UINT32_MAX).value_or(0);
        postNotifyMessage(window, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<intptr_t>(entry.first));
    }
}

MCIERROR openDevice(uintptr_t flags, MCI_OPEN_PARMS* parameters)
{
    if (!parameters || !(flags & MCI_OPEN_ELEMENT) || !parameters->elementName || !*parameters->elementName)
        return MCIERR_MISSING_PARAMETER;
    // Comes before the OpenAL calls below. The later failure path and closeDevice each give it
    // back.
    if (!AudioDevice::acquire())
        return MCIERR_CANNOT_LOAD_DRIVER;
    auto device = std::make_unique<MciDevice>();
    device->cache = std::make_unique<AudioCache>();
    device->cache->setDecoderCreator(&createMciDecoder);
    device->cache->setFileFullPath(parameters->elementName);
    device->cache->readDataTask();
    // Drops any earlier error, so the check below sees what alGenSources reports.
    alGetError();
    if (device->cache->getState() == AudioCache::State::READY)
        alGenSources(1, &device->source);
    if (device->cache->getState() != AudioCache::State::READY || alGetError() != AL_NO_ERROR) {
        device->cache.reset();
        AudioDevice::release();
        return MCIERR_CANNOT_LOAD_DRIVER;
    }
    const MCIDEVICEID id = s_nextMciDeviceId++;
    mciDevices()[id] = std::move(device);
    parameters->deviceId = id;
    // The check runs on the current director's scheduler, moved there when
    // the director changed since the last open.
    Scheduler* current = Director::getInstance()->getScheduler();
    // Since the old scheduler is retained, a new one cannot occupy its address, which keeps this
    // pointer comparison reliable.
    if (s_mciCheckScheduler != current) {
        if (s_mciCheckScheduler) {
            s_mciCheckScheduler->unschedule(kMciCheckKey, &s_mciCheckScheduler);
            s_mciCheckScheduler->release();
        }
        s_mciCheckScheduler = current;
        s_mciCheckScheduler->retain();
        s_mciCheckScheduler->schedule(&checkMciDevices, &s_mciCheckScheduler, 0.0f, false, kMciCheckKey);
    }
    return MCIERR_NONE;
}

// Tears down in order of dependence: player, source, cache, then the audio device, as OpenAL
// refuses to delete a buffer still attached to a source. The device reference is dead after the
// erase.
void closeDevice(std::map<MCIDEVICEID, std::unique_ptr<MciDevice>>::iterator it)
{
    MciDevice& device = *it->second;
    stopPlayer(device);
    alDeleteSources(1, &device.source);
    device.cache.reset();
    mciDevices().erase(it);
    AudioDevice::release();
    if (mciDevices().empty() && s_mciCheckScheduler) {
        s_mciCheckScheduler->unschedule(kMciCheckKey, &s_mciCheckScheduler);
        veved2d::releaseAndClear(s_mciCheckScheduler);
    }
}

} // namespace

// The parameters pointer is cast unchecked, so it must match the command's struct. MCI_OPEN comes
// before the lookup because it has no device yet.
MCIERROR mciSendCommand(MCIDEVICEID deviceId, uint32_t command, uintptr_t flags, void* parameters)
{
    if (command == MCI_OPEN)
        return openDevice(flags, static_cast<MCI_OPEN_PARMS*>(parameters));
    auto it = mciDevices().find(deviceId);
    if (it == mciDevices().end())
        return MCIERR_INVALID_DEVICE_ID;
    MciDevice& device = *it->second;

    switch (command) {
    case MCI_CLOSE:
        closeDevice(it);
        return MCIERR_NONE;
    case MCI_PLAY: {
        auto* play = static_cast<MCI_PLAY_PARMS*>(parameters);
        const uint32_t from = (flags & MCI_FROM) && play ? play->from : device.positionMs;
        const MCIERROR error = startPlayer(device, from);
        // Replaced on each play, so a play cut off by a new one sends no notification.
        device.notifyWindow = error == MCIERR_NONE && (flags & MCI_NOTIFY) && play ? play->callback : nullptr;
        return error;
    }
    case MCI_PAUSE:
        if (device.player && device.player->isReady() && !device.paused) {
            alSourcePause(device.source);
            device.paused = true;
        }
        return MCIERR_NONE;
    case MCI_RESUME:
        if (device.player && device.paused) {
            alSourcePlay(device.source);
            device.paused = false;
        }
        return MCIERR_NONE;
    case MCI_STOP:
        stopPlayer(device);
        device.notifyWindow = nullptr;
        return MCIERR_NONE;
    case MCI_SEEK: {
        auto* seek = static_cast<MCI_SEEK_PARMS*>(parameters);
        stopPlayer(device);
        device.notifyWindow = nullptr;
        // Has to follow stopPlayer, which writes positionMs itself. The device stays stopped until
        // the next play.
        if (flags & MCI_SEEK_TO_START)
            device.positionMs = 0;
        else if (seek)
            device.positionMs = seek->to;
        return MCIERR_NONE;
    }
    case MCI_STATUS: {
        auto* status = static_cast<MCI_STATUS_PARMS*>(parameters);
        // MCI_STATUS_ITEM and MCI_SEEK_TO_START are both 0x100, so a flag has meaning only within
        // its command.
        if (!status || !(flags & MCI_STATUS_ITEM) || status->item != MCI_STATUS_POSITION)
            return MCIERR_MISSING_PARAMETER;
        status->returnValue = currentPositionMs(device);
        return MCIERR_NONE;
    }
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

} // namespace veved2d
