#pragma once

namespace veved2d {
namespace experimental {

// The one OpenAL output device and context of the process, shared by the
// audio back end and the media-control stand-in. The first acquire opens the
// default device and makes a context current; the last release closes them.
// Main thread.
class AudioDevice {
public:
    // False (nothing held) when no device opens.
    static bool acquire();
    static void release();
    static bool isOpen();
};

} // namespace experimental
} // namespace veved2d
