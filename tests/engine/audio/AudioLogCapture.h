#pragma once

// Collects what a log writes while alive: the audio log's debugger output
// (AudioLogCapture) or the engine log's lines (EngineLogCapture).

#include "engine/base/Log.h"
#include "engine/platform/win32/DebuggerOutput.h"

#include <mutex>
#include <string>

namespace audiotest {

// The text of one kind of capture, shared with the hook that fills it.
template <class Tag>
class CapturedText {
public:
    static std::string text()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return buffer();
    }
    static bool contains(const std::string& part) { return text().find(part) != std::string::npos; }
    static void clear()
    {
        std::lock_guard<std::mutex> lock(mutex());
        buffer().clear();
    }
    static void append(const char* piece, size_t length, const char* suffix)
    {
        std::lock_guard<std::mutex> lock(mutex());
        buffer().append(piece, length).append(suffix);
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::string& buffer()
    {
        static std::string b;
        return b;
    }
};

class AudioLogCapture : public CapturedText<AudioLogCapture> {
public:
    AudioLogCapture()
    {
        clear();
        veved2d::setDebuggerOutputHook([](const std::string& piece) { append(piece.data(), piece.size(), ""); });
    }
    ~AudioLogCapture() { veved2d::setDebuggerOutputHook(nullptr); }
};

class EngineLogCapture : public CapturedText<EngineLogCapture> {
public:
    EngineLogCapture()
    {
        clear();
        veved2d::setLogSink([](const char* line, size_t length) { append(line, length, "\n"); });
    }
    ~EngineLogCapture() { veved2d::setLogSink(nullptr); }
};

} // namespace audiotest
