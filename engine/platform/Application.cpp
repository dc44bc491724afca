/*
 * Holds the one registered application object and runs its frame loop: launch, then frames paced
 * against the clock until the window closes, then teardown. run() depends on the launch leaving a
 * GL view with the director, and stops the engine's threads before the director is torn down. The
 * language queries are worked out from the environment on each call. openURL() filters the text,
 * starts xdg-open as a child process and leaves a background thread to collect its exit.
 */
#include "engine/platform/Application.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GLView.h"
#include "engine/base/process/ProcessEnd.h"
#include "engine/base/process/WorkerThreads.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

// POSIX has programs declare this variable themselves; openURL() passes it on so that the opener
// inherits the environment.
extern char** environ;

#ifndef VEVED_APP_VERSION
#define VEVED_APP_VERSION ""
#endif

namespace veved2d {

namespace application_detail {

// Set by the constructor and cleared by the destructor; it does not own the object.
Application* s_sharedApplication = nullptr;

// The code has to be two lower-case letters, because it is compared exactly with what
// localeLanguage() returns.
struct LanguageEntry {
    const char* code;
    LanguageType language;
};

// Norwegian has three entries because locales may name it nb, nn or no. English has none: it is
// the result when nothing here matches.
constexpr LanguageEntry kLanguages[] = {
    {"zh", LanguageType::CHINESE},    {"fr", LanguageType::FRENCH},     {"it", LanguageType::ITALIAN},
    {"de", LanguageType::GERMAN},     {"es", LanguageType::SPANISH},    {"nl", LanguageType::DUTCH},
    {"ru", LanguageType::RUSSIAN},    {"ko", LanguageType::KOREAN},     {"ja", LanguageType::JAPANESE},
    {"hu", LanguageType::HUNGARIAN},  {"pt", LanguageType::PORTUGUESE}, {"ar", LanguageType::ARABIC},
    {"nb", LanguageType::NORWEGIAN},  {"nn", LanguageType::NORWEGIAN},  {"no", LanguageType::NORWEGIAN},
    {"pl", LanguageType::POLISH},     {"tr", LanguageType::TURKISH},    {"uk", LanguageType::UKRAINIAN},
    {"ro", LanguageType::ROMANIAN},   {"bg", LanguageType::BULGARIAN},  {"be", LanguageType::BELARUSIAN},
};

// The language part of the user's locale ("fr" of "fr_FR.UTF-8"), lower
// case, at most two letters; empty for "C", "POSIX" and unset locales.
std::string localeLanguage()
{
    const char* locale = nullptr;
    // The first variable that is not empty decides alone. With LC_ALL=C and LANG=fr_FR.UTF-8 the
    // result is empty, not "fr".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    if (!locale)
        return std::string();

    std::string letters;
    // The cast matters: isalpha and tolower are undefined for negative char values, which bytes
    // above 127 can be.
    for (const char* p = locale; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p)
        letters += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    // Tested before the cut to two letters, which would turn "posix" into "po".
    if (letters.size() < 2 || letters == "posix")
        return std::string();
    return letters.substr(0, 2);
}

// An http, https or mailto URL (scheme in any case) not starting with "-".
bool isOpenableURL(const std::string& url)
{
    const size_t colon = url.find(':');
    if (url[0] == '-' || colon == std::string::npos)
        return false;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i)
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

// The threads that wait for the openers; joined at the process's end, when
// an opener still running is left to the system.
WorkerThreads& reapers()
{
    // Built on the first call and shared by all later ones.
    static WorkerThreads* threads =
        WorkerThreads::joinedAtEnd("the URL openers' reapers", std::chrono::milliseconds(500));
    return *threads;
}

// Waits for the opener in the background so that it leaves no zombie.
void reapChild(pid_t pid)
{
    reapers().start([pid]() {
        int status = 0;
        pid_t done;
        // waitpid gives 0 while the child still runs, and an interrupted call is repeated. Any
        // other result, the collected pid or an error, ends the loop. Polling instead of blocking
        // lets the thread notice within about 20 ms that the process is ending.
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 || (done == -1 && errno == EINTR)) {
            if (ProcessEnd::hasBegun())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

} // namespace application_detail

ApplicationProtocol::~ApplicationProtocol()
{
    // A base destructor runs last, so the pool stack still exists while the destructors of the
    // derived classes run.
    AutoreleasePoolStack::destroyInstance();
}

Application::Application()
{
    if (application_detail::s_sharedApplication)
        log("Application::Application: an application object already exists");
    // A second object takes over the registration after the log line; the first is no longer found
    // by getInstance().
    application_detail::s_sharedApplication = this;
}

Application::~Application()
{
    // An object that has been replaced must not clear the registration of its successor.
    if (application_detail::s_sharedApplication == this)
        application_detail::s_sharedApplication = nullptr;
}

Application* Application::getInstance()
{
    return application_detail::s_sharedApplication;
}

int Application::run()
{
    setPVRFrameControlWindow(false);

    Clock* clock = Clock::getInstance();
    // Read before the launch, so a launch longer than one interval makes the first frame due at
    // once.
    int64_t last = clock->counter();

    initGLContextAttributes();

    if (!didFinishLaunching())
        return 1;

    Director* director = Director::getInstance();
    GLView* glview = director->getOpenGLView();
    if (!glview) {
        log("Application::run: the director has no GL view");
        return 1;
    }
    // Keeps the view alive through the loop and the director's teardown, until the release at the
    // end.
    glview->retain();
    const int64_t frequency = clock->counterFrequency();

    while (!glview->windowShouldClose()) {
        const int64_t now = clock->counter();
        const int64_t elapsed = now - last;
        if (elapsed >= _animationInterval) {
            last = now;
            // The director's end (director:endToLua()) tears down what the
            // engine's threads use: they stop first.
            if (director->isEndRequested())
                ProcessEnd::run();
            director->mainLoop();
            glview->pollEvents();
        } else {
            // The sleep ends about a millisecond early and the loop spins for the rest, so that a
            // late wake-up costs less. With a 1 GHz counter, a 16.6 ms interval and 4 ms elapsed,
            // waitMs is 12 and the sleep 11 ms. Below 3 ms it only spins.
            const int64_t waitMs = (_animationInterval - elapsed) * 1000 / frequency;
            if (waitMs - 1 > 1)
                clock->sleepMilliseconds(waitMs - 1);
        }
    }

    // The engine's threads stop before the director's teardown, which
    // destroys what they use.
    ProcessEnd::run();
    if (glview->isOpenGLReady()) {
        director->end();
        director->mainLoop();
    }
    glview->release();
    return 0;
}

void Application::setAnimationInterval(float interval)
{
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(interval >= 0.0f && interval <= kLongestAnimationInterval)) {
        log("Application::setAnimationInterval: %g seconds is outside 0 to %g", static_cast<double>(interval),
            static_cast<double>(kLongestAnimationInterval));
        return;
    }
    const float frequency = static_cast<float>(Clock::getInstance()->counterFrequency());
    // For example, 0.25 seconds on a 1 MHz counter gives 250000 units. An interval of 0 makes a
    // frame due on every pass of the loop.
    _animationInterval = static_cast<int64_t>(frequency * interval);
}

LanguageType Application::getCurrentLanguage()
{
    const std::string language = application_detail::localeLanguage();
    for (const auto& entry : application_detail::kLanguages) {
        if (language == entry.code)
            return entry.language;
    }
    return LanguageType::ENGLISH;
}

const char* Application::getCurrentLanguageCode()
{
    // One buffer serves all calls: the pointer stays valid, but the next call overwrites the text.
    // A language outside the table keeps its own code here, so "sv_SE" gives "sv" while
    // getCurrentLanguage() gives ENGLISH.
    static char code[3] = {0};
    std::string language = application_detail::localeLanguage();
    if (language.empty())
        language = "en";
    std::strncpy(code, language.c_str(), 2);
    code[2] = '\0';
    return code;
}

Application::Platform Application::getTargetPlatform()
{
    return Platform::OS_WINDOWS;
}

std::string Application::getVersion()
{
    return VEVED_APP_VERSION;
}

bool Application::openURL(const std::string& url)
{
    if (url.empty())
        return false;
    // The text may come from a server: only web and mail links reach the
    // opener, and never one that it could read as an option.
    if (!application_detail::isOpenableURL(url)) {
        log("Application::openURL: refused, not an http, https or mailto URL");
        return false;
    }

    // argv takes pointers to writable characters, hence the local copies. No shell is involved, so
    // the URL arrives as a single argument.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {&program[0], &argument[0], nullptr};
    pid_t pid = 0;
    const int result = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so the message is made from result and not
    // from errno.
    if (result != 0) {
        log("Application::openURL: cannot start xdg-open: %s", std::strerror(result));
        return false;
    }
    application_detail::reapChild(pid);
    // True means that the opener was started; its exit status is not looked at.
    return true;
}

void Application::setPVRFrameControlWindow(bool)
{
}

} // namespace veved2d
