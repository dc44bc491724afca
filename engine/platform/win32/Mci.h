#pragma once

#include <cstdint>

namespace veved2d {

struct NotifyWindow;

// A stand-in for the system's media control interface: each device is a
// sound file opened through the audio decoders (Ogg, MP3, WAV) and played
// on an OpenAL source of its own. Positions are in milliseconds. A play
// with MCI_NOTIFY posts MM_MCINOTIFY (wParam MCI_NOTIFY_SUCCESSFUL, lParam
// the device id) to its window when it reaches the end. Main thread only.
using MCIDEVICEID = uint32_t;
using MCIERROR = uint32_t;

constexpr uint32_t MCI_OPEN = 1;
constexpr uint32_t MCI_CLOSE = 2;
constexpr uint32_t MCI_PLAY = 3;
constexpr uint32_t MCI_PAUSE = 4;
constexpr uint32_t MCI_RESUME = 5;
constexpr uint32_t MCI_STOP = 6;
constexpr uint32_t MCI_SEEK = 7;
constexpr uint32_t MCI_STATUS = 8;

constexpr uintptr_t MCI_NOTIFY = 0x1;
constexpr uintptr_t MCI_FROM = 0x4;
constexpr uintptr_t MCI_SEEK_TO_START = 0x100;
constexpr uintptr_t MCI_STATUS_ITEM = 0x100;
constexpr uintptr_t MCI_OPEN_ELEMENT = 0x200;

constexpr uint32_t MCI_STATUS_POSITION = 2;
constexpr uint32_t MCI_NOTIFY_SUCCESSFUL = 1;
constexpr uint32_t MM_MCINOTIFY = 0x3B9;

constexpr MCIERROR MCIERR_NONE = 0;
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = 266;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_DEVICE_OPEN = 263;

struct MCI_GENERIC_PARMS {
    NotifyWindow* callback = nullptr;
};
struct MCI_OPEN_PARMS {
    NotifyWindow* callback = nullptr;
    MCIDEVICEID deviceId = 0;
    const char* deviceType = nullptr;
    // UTF-8 path of the file.
    const char* elementName = nullptr;
};
struct MCI_PLAY_PARMS {
    NotifyWindow* callback = nullptr;
    uint32_t from = 0;
    uint32_t to = 0;
};
struct MCI_SEEK_PARMS {
    NotifyWindow* callback = nullptr;
    uint32_t to = 0;
};
struct MCI_STATUS_PARMS {
    NotifyWindow* callback = nullptr;
    uintptr_t returnValue = 0;
    uint32_t item = 0;
};

// Device 0 only takes MCI_OPEN.
MCIERROR mciSendCommand(MCIDEVICEID device, uint32_t command, uintptr_t flags, void* parameters);

} // namespace veved2d
