#include "engine/audio/AudioLog.h"

#include "engine/platform/win32/DebuggerOutput.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <vector>

namespace veved2d {
namespace experimental {

namespace {
constexpr size_t kAudioLogBufferSize = 16384;
// Room left for the newline and the terminator.
constexpr size_t kAudioLogTextLimit = kAudioLogBufferSize - 3;

// Length of the longest start of text[0, length) that does not cut a UTF-8
// sequence (the whole length when nothing would be cut).
size_t utf8PieceLength(const char* text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut > 0 ? cut : limit;
}
} // namespace

// Formats into buffer; false when formatting or an allocation failed.
static bool formatAudioLog(std::vector<char>& buffer, int& needed, const char* format, va_list args)
{
    try {
        buffer.resize(kAudioLogBufferSize);
        va_list again;
        va_copy(again, args);
        needed = std::vsnprintf(buffer.data(), kAudioLogTextLimit + 1, format, args);
        if (needed >= 0 && static_cast<size_t>(needed) > kAudioLogTextLimit) {
            // Longer than the first buffer: vsnprintf told the length it needs.
            buffer.resize(static_cast<size_t>(needed) + 3);
            needed = std::vsnprintf(buffer.data(), static_cast<size_t>(needed) + 1, format, again);
        }
        va_end(again);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return needed >= 0;
}

void audioLog(const char* format, ...)
{
    std::vector<char> buffer;
    int needed = -1;
    va_list args;
    va_start(args, format);
    const bool formatted = formatAudioLog(buffer, needed, format, args);
    va_end(args);
    if (!formatted)
        return;

    size_t length = static_cast<size_t>(needed);
    buffer[length++] = '\n';
    buffer[length] = '\0';

    const char* text = buffer.data();
    while (length > 0) {
        const size_t piece = utf8PieceLength(text, length, kAudioLogBufferSize);
        writeDebuggerOutput(text, piece);
        text += piece;
        length -= piece;
    }
}

} // namespace experimental
} // namespace veved2d
