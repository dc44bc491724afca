#pragma once

#include "engine/platform/ApplicationProtocol.h"

#include <cstdint>
#include <string>

namespace veved2d {

// The single application object: paces the frame loop, answers the
// platform queries (language, platform, version) and opens URLs. The
// application delegate derives from it.
class Application : public ApplicationProtocol {
public:
    Application();
    ~Application() override;

    // The single application; null while there is none.
    static Application* getInstance();

    // The run loop; returns the process exit code (0 after the window
    // closed, 1 when the launch was refused).
    int run();

    // The interval in counter units: counter frequency x seconds.
    // Refused (with a log line) outside 0 to kLongestAnimationInterval seconds.
    void setAnimationInterval(float interval) override;
    static constexpr float kLongestAnimationInterval = 60.0f;
    int64_t getAnimationIntervalInCounterUnits() const { return _animationInterval; }

    // From LC_ALL, LC_MESSAGES or LANG, the first one set.
    LanguageType getCurrentLanguage() override;
    // The two-letter code of that language; "en" when it has none.
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override;
    // The build's version string, or "".
    std::string getVersion() override;
    // Hands an http, https or mailto URL not starting with "-" to
    // "xdg-open"; false for other texts (one log line) and when it cannot
    // be started.
    bool openURL(const std::string& url) override;

    // The OpenGL ES emulator switch; no such emulator on this platform.
    void setPVRFrameControlWindow(bool enabled);

protected:
    int64_t _animationInterval = 0;
};

} // namespace veved2d
