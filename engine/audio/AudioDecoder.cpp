/*
 * Holds what the decoders for the separate formats share: the padded read built on their
 * readFrames, and the checks and conversions their openFile uses. The padded read relies on
 * _bytesPerFrame, which openFile must have set.
 */
#include "engine/audio/AudioDecoder.h"

#include "engine/audio/AudioLog.h"
#include "engine/platform/files/FileUtils.h"

#include <cstring>

namespace veved2d {
namespace experimental {

// Loops because one readFrames call may return less than asked. For 4410 frames, reads of 4096 and
// 314 fill the request; if the data ends after 4096, the last 314 are zeroed and 4096 is returned.
uint32_t AudioDecoder::readFramesPadded(uint32_t frameCount, char* buffer)
{
    uint32_t done = 0;
    while (done < frameCount) {
        const uint32_t want = frameCount - done;
        uint32_t got = readFrames(want, buffer + static_cast<size_t>(done) * _bytesPerFrame);
        if (got == 0)
            break;
        // Capped so that done cannot pass frameCount, which would make the unsigned subtractions
        // wrap.
        done += got < want ? got : want;
    }
    if (done < frameCount)
        std::memset(buffer + static_cast<size_t>(done) * _bytesPerFrame, 0,
                    static_cast<size_t>(frameCount - done) * _bytesPerFrame);
    return done;
}

bool AudioDecoder::acceptStreamFormat(const std::string& path, long channels, long rate)
{
    if (channels <= 0 || rate <= 0) {
        audioLog("E/AudioDecoder (40): %s: unusable stream, %ld channels at %ld Hz", path.c_str(), channels, rate);
        return false;
    }
    // The voices play mono and stereo buffers only.
    if (channels > 2) {
        audioLog("E/AudioDecoder (46): %s: %ld channels, only mono and stereo play", path.c_str(), channels);
        return false;
    }
    return true;
}

std::string AudioDecoder::openablePath(const std::string& path)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    if (!fileUtils)
        return path;
    return fileUtils->getSuitableFOpen(fileUtils->fullPathForFilename(path));
}

// Libraries report a failed length query as a negative number, which becomes 0 here; 5000000000
// frames become 4294967295.
uint32_t AudioDecoder::clampFrameCount(int64_t frames)
{
    if (frames < 0)
        return 0;
    if (frames > static_cast<int64_t>(UINT32_MAX))
        return UINT32_MAX;
    return static_cast<uint32_t>(frames);
}

} // namespace experimental
} // namespace veved2d
