#pragma once

#include "engine/base/LanguageType.h"

#include <string>

namespace veved2d {

// What the platform asks of the application, and what the application
// tells the platform. The delegate supplies the launch and the background
// and foreground handling.
class ApplicationProtocol {
public:
    enum class Platform : int {
        OS_WINDOWS = 0,
    };

    // Destroys the autorelease pool stack.
    virtual ~ApplicationProtocol();

    // False ends the program with exit code 1.
    virtual bool didFinishLaunching() = 0;
    virtual void didEnterBackground() = 0;
    virtual void willEnterForeground() = 0;
    virtual void setAnimationInterval(float interval) = 0;
    virtual void initGLContextAttributes() {}
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual std::string getVersion() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

} // namespace veved2d
