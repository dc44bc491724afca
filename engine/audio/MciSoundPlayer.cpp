/*
 * Drives one MCI device and repeats its sound by means of completion notices. play() asks the
 * device to notify the hidden window; the window procedure finds the player in the window's user
 * data, counts _times down and either starts the sound again or clears _playing. open() must
 * succeed before the other commands have a device to act on.
 */
#include "engine/audio/MciSoundPlayer.h"

#include "engine/platform/files/FileUtils.h"
#include "engine/platform/win32/NotifyWindow.h"

namespace VevedAudio {

using namespace veved2d;

namespace {
const char* const kPlayerWindowClass = "VevedAudioCallbackWnd";
} // namespace

intptr_t mciPlayerWindowProc(NotifyWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto* player = static_cast<MciSoundPlayer*>(getNotifyWindowUserData(window));
    // Notices other than success, such as an aborted play, leave the count and the flag alone.
    if (message != MM_MCINOTIFY || wParam != MCI_NOTIFY_SUCCESSFUL || !player)
        return defaultNotifyWindowProc(window, message, wParam, lParam);
    // With _times 3 the notices give 2, 1 and 0, so the sound is started again twice. A count of 0
    // stays 0 instead of wrapping round to 0xFFFFFFFF.
    if (player->_times)
        --player->_times;
    if (player->_times) {
        const auto device = static_cast<MCIDEVICEID>(lParam);
        // A play without MCI_FROM goes on from the current position, which is now the end. It also
        // has to ask for its own notice.
        mciSendCommand(device, MCI_SEEK, MCI_SEEK_TO_START, nullptr);
        MCI_PLAY_PARMS play;
        play.callback = window;
        mciSendCommand(device, MCI_PLAY, MCI_NOTIFY, &play);
    } else {
        player->_playing = false;
    }
    return 0;
}

MciSoundPlayer::MciSoundPlayer()
{
    // Reaching the device table first makes it outlive players destroyed
    // at exit.
    mciSendCommand(0, MCI_STATUS, 0, nullptr);
    // The static registers the class once per process; later players reuse the result.
    static const WindowClassRegistration registration =
        registerNotifyWindowClass(kPlayerWindowClass, &mciPlayerWindowProc);
    if (registration == WindowClassRegistration::Failed)
        return; // no window: the player stays inert
    _window = createNotifyWindow(kPlayerWindowClass);
    setNotifyWindowUserData(_window, this);
}

MciSoundPlayer::~MciSoundPlayer()
{
    // The device goes before the window that its notices are sent to.
    close();
    destroyNotifyWindow(_window);
}

void MciSoundPlayer::open(const char* fileName, uint32_t soundId)
{
    if (!fileName || !_window || !*fileName)
        return;
    FileUtils* fileUtils = FileUtils::getInstance();
    _extension = fileUtils ? fileUtils->getFileExtension(fileName) : std::string();
    close();
    // Paths are UTF-8 throughout: no code-page conversion.
    MCI_OPEN_PARMS parameters;
    parameters.elementName = fileName;
    // On failure _device is still 0 from close() and _soundId keeps its former value, by which a
    // caller can tell.
    if (mciSendCommand(0, MCI_OPEN, MCI_OPEN_ELEMENT, &parameters) != MCIERR_NONE)
        return;
    _device = parameters.deviceId;
    _soundId = soundId;
    _playing = false;
}

void MciSoundPlayer::play(uint32_t times)
{
    if (!_device)
        return;
    MCI_PLAY_PARMS parameters;
    parameters.callback = _window;
    parameters.from = 0;
    // The count and the flag change only once the device has accepted the play.
    if (mciSendCommand(_device, MCI_PLAY, MCI_FROM | MCI_NOTIFY, &parameters) == MCIERR_NONE) {
        _playing = true;
        _times = times;
    }
}

void MciSoundPlayer::close()
{
    if (_playing)
        stop();
    if (_device)
        sendCommand(MCI_CLOSE);
    _device = 0;
    _playing = false;
}

void MciSoundPlayer::pause()
{
    // _times is kept, so the plays that remain still follow after a resume.
    sendCommand(MCI_PAUSE);
    _playing = false;
}

void MciSoundPlayer::resume()
{
    if (_extension == ".mid") {
        // Continues from the position, without a notice; the flag stays.
        MCI_STATUS_PARMS status;
        status.item = MCI_STATUS_POSITION;
        sendCommand(MCI_STATUS, MCI_STATUS_ITEM, &status);
        MCI_PLAY_PARMS play;
        play.from = static_cast<uint32_t>(status.returnValue);
        sendCommand(MCI_PLAY, MCI_FROM, &play);
    } else {
        sendCommand(MCI_RESUME);
        _playing = true;
    }
}

void MciSoundPlayer::stop()
{
    sendCommand(MCI_STOP);
    _playing = false;
    // With no plays left, a notice that arrives late cannot start the sound again.
    _times = 0;
}

void MciSoundPlayer::rewind()
{
    if (!_device)
        return;
    // _times is not touched: the remaining repeats still follow, and after a stop() the sound
    // plays just once.
    mciSendCommand(_device, MCI_SEEK, MCI_SEEK_TO_START, nullptr);
    MCI_PLAY_PARMS play;
    play.callback = _window;
    _playing = mciSendCommand(_device, MCI_PLAY, MCI_NOTIFY, &play) == MCIERR_NONE;
}

void MciSoundPlayer::sendCommand(uint32_t command, uintptr_t flags, void* parameters)
{
    if (_device)
        mciSendCommand(_device, command, flags, parameters);
}

} // namespace VevedAudio
