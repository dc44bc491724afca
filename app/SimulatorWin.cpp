/*
 * Runs the desktop simulator from its command line to the end of its frame loop. run() merges
 * "config.json" with the arguments, opens the log and the window, builds the menus and enters the
 * loop. Menu clicks and dropped paths are turned into custom events by the dispatch methods and
 * come back through the listeners that setupMenus() registers. A change of frame size or
 * orientation is made by starting a second process with the updated settings and ending this one,
 * while zoom is changed in place. _project is the state shared by these paths, and the file-level
 * s_simulator lets plain C callbacks reach the object.
 */
#include "app/SimulatorWin.h"

#include <GLFW/glfw3.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "app/AppEvent.h"
#include "app/SimulatorSettingsReader.h"
#include "app/simulator/PlayerMenuServiceWin.h"
#include "app/simulator/PlayerMessageBoxServiceWin.h"
#include "app/simulator/PlayerWin.h"
#include "app/simulator/RuntimeEngine.h"
#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/Application.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/files/FileUtilsWin32.h"
#include "engine/platform/view/GLViewImpl.h"

extern char** environ;

namespace {

// Set by getInstance() and cleared by the destructor; the log and drop callbacks, which carry no
// object of their own, check it for null.
SimulatorWin* s_simulator = nullptr;
// Close signals received so far; written only by onCloseSignal.
volatile sig_atomic_t s_closeSignals = 0;

bool startsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The first signal asks the frame loop to close the window; a second one
// (a busy script or a hung launch never gets there) ends the process at once
// with the signal's default action. Async-signal-safe calls only.
void onCloseSignal(int signo)
{
    if (s_closeSignals == 0) {
        s_closeSignals = 1;
        return;
    }
    // The default action is put back first, so the signal raised below ends the process and does
    // not come back to this handler.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signo, &fallback, nullptr);
    // Blocked while this handler runs: delivered as soon as it returns.
    raise(signo);
}

void writeLogLineToDebugLog(const char* line, size_t length)
{
    if (s_simulator)
        s_simulator->writeDebugLog(line, length);
}

void onFilesDropped(GLFWwindow*, int count, const char** paths)
{
    if (!s_simulator || count <= 0)
        return;
    // The strings are copied into the list, as GLFW keeps the path array valid only until the
    // callback returns.
    std::vector<std::string> list(paths, paths + count);
    s_simulator->dispatchDrop(list);
}

veved2d::GLViewImpl* currentView()
{
    return dynamic_cast<veved2d::GLViewImpl*>(veved2d::Director::getInstance()->getOpenGLView());
}

player::PlayerMenuServiceWin* menuService()
{
    auto* p = dynamic_cast<player::PlayerWin*>(player::PlayerProtocol::getInstance());
    return p ? p->getMenuServiceWin() : nullptr;
}

// "game-client DIR": one argument that is no option.
bool isBareProjectForm(const std::vector<std::string>& args)
{
    // The size counts the program name, so exactly one argument may follow it. An absolute path
    // such as "/work/game" also passes this test.
    return args.size() == 2 && !args[1].empty() && args[1][0] != '-';
}

// The quoted values of buildArguments, back to plain text.
std::string unquote(const std::string& value)
{
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return value;
    std::string inner = value.substr(1, value.size() - 2);
    if (inner.size() >= 2 && inner.compare(inner.size() - 2, 2, "\\\\") == 0)
        inner.pop_back();
    return inner;
}

} // namespace

SimulatorWin* SimulatorWin::getInstance()
{
    if (!s_simulator)
        s_simulator = new SimulatorWin();
    return s_simulator;
}

SimulatorWin::~SimulatorWin()
{
    // The order matters: lines logged while the application is destroyed still reach the file, and
    // s_simulator must be valid until the log sink is removed.
    delete _app;
    closeDebugLog();
    if (s_simulator == this)
        s_simulator = nullptr;
}

// Maps a dpi value to a window scale in steps, each threshold belonging to the higher step: 96
// gives 1, 120 gives 1.25, 143 still gives 1.25 and 144 gives 1.5.
float SimulatorWin::dpiScaleFor(int dpi)
{
    if (dpi >= 192)
        return 2.0f;
    if (dpi >= 144)
        return 1.5f;
    if (dpi >= 120)
        return 1.25f;
    return 1.0f;
}

int SimulatorWin::screenDpi()
{
    // May run before the view has started GLFW; a repeated glfwInit() returns at once. Each
    // failure path answers 96, which dpiScaleFor() turns into scale 1.
    if (!glfwInit())
        return 96;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    int widthMM = 0;
    if (monitor)
        glfwGetMonitorPhysicalSize(monitor, &widthMM, nullptr);
    if (!mode || widthMM <= 0)
        return 96;
    // Pixels per inch from the width in millimetres, 25.4 to the inch: 1920 pixels over 344 mm
    // give 141.77, rounded to 142, which means scale 1.25.
    return static_cast<int>(std::lround(mode->width * 25.4 / widthMM));
}

void SimulatorWin::installCloseSignals()
{
    struct sigaction action = {};
    action.sa_handler = onCloseSignal;
    // Neither handler interrupts the other.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

std::string SimulatorWin::getApplicationExePath()
{
    char path[PATH_MAX];
    // readlink() writes no terminating zero, so the string is built from the returned length. A
    // failure returns -1 and yields an empty path.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string SimulatorWin::getApplicationPath()
{
    std::string path = veved2d::toUnixPath(getApplicationExePath());
    size_t slash = path.rfind('/');
    // The separator is cut off too: "/opt/sim/client" gives "/opt/sim", and a program directly
    // under "/" gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Turns the settings into arguments for a direct process start. No shell strips the quotes there,
// so quoted values must become plain text first; the two search path lists are joined from the
// settings themselves, and {"a", "b"} becomes "a;b".
std::vector<std::string> SimulatorWin::argumentsForNewPlayer(const ProjectSettings& project)
{
    auto joined = [](const std::vector<std::string>& paths) {
        std::string text;
        for (size_t i = 0; i < paths.size(); ++i)
            text += (i ? ";" : "") + paths[i];
        return text;
    };
    std::vector<std::string> args = project.buildArguments(ProjectSettings::kAll);
    // The vector is read as pairs with the option at an even index and its value after it. The
    // program name is not among them yet; openNewPlayerWithConfig() inserts it.
    for (size_t i = 1; i < args.size(); i += 2) {
        if (args[i - 1] == "-search-path")
            args[i] = joined(project.getSearchPaths());
        else if (args[i - 1] == "-first-search-path")
            args[i] = joined(project.getFirstSearchPaths());
        else
            args[i] = unquote(args[i]);
    }
    return args;
}

// Fills project from the configuration file alone. The arguments are parsed into a scratch object
// only to learn where the project lies, so run() must parse them again into the real settings,
// where they then override the file.
void SimulatorWin::parseProjectConfig(const std::vector<std::string>& args, ProjectSettings& project)
{
    ProjectSettings fresh;
    if (args.size() >= 2) {
        if (!args[1].empty() && args[1][0] == '/')
            fresh.setProjectDir(args[1]);
        else if (isBareProjectForm(args))
            fresh.setProjectDir(ProjectSettings::absoluteDirectory(args[1]));
        fresh.parseArguments(args);
    }
    auto* fu = veved2d::FileUtils::getInstance();
    std::string dir = veved2d::toUnixPath(fresh.getProjectDir());
    // Must come before the reader is first requested, since creating it looks "config.json" up
    // through the search paths.
    fu->setDefaultResourceRootPath(dir);

    // A new reader has just read "config.json" through the search paths,
    // which is this file when it exists: read it once.
    auto* reader = SimulatorSettingsReader::getInstance();
    const std::string config = dir + "config.json";
    if (reader->getConfigFile().empty() || reader->getConfigFile() != fu->fullPathForFilename(config))
        reader->readConfig(config);
    project.setConsolePort(reader->getConsolePort());
    project.setUploadPort(reader->getUploadPort());
    project.setFrameSize(reader->getFrameSize());
    // Applied after the size, because the reader keeps its size with the longer side as width: 960
    // x 640 with isLandscape false becomes 640 x 960 here.
    if (reader->isLandscape())
        project.makeFrameLandscape();
    else
        project.makeFramePortrait();
    project.setScriptFile(reader->getEntry());
}

// Returns 0 after printing the help, 1 when the project directory or the window can not be opened,
// and otherwise the result of the application's loop. The steps depend on each other, so keep
// their order.
int SimulatorWin::run(const std::vector<std::string>& args)
{
    if (ProjectSettings::asksForHelp(args)) {
        std::fputs(ProjectSettings::usage().c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    parseProjectConfig(args, _project);
    // Parsed after the file so that the command line wins. Only this pass warns, which keeps an
    // unknown option from being logged twice.
    _project.parseArguments(args, true);
    // parseProjectConfig() does not pass on the directory it found, so the single-argument form is
    // resolved here again. This form also selects a debugger kind.
    if (_project.getProjectDir().empty() && isBareProjectForm(args)) {
        _project.setProjectDir(ProjectSettings::absoluteDirectory(args[1]));
        _project.setDebuggerKind(ProjectSettings::kDebuggerCodeIDE);
    }

    _app = createAppDelegate();
    RuntimeEngine::getInstance()->setProjectConfig(_project);

    // Opened ahead of the steps that can fail, so that their messages reach the file as well.
    if (_project.isDebugLogEnabled())
        openDebugLog(veved2d::toUnixPath(_project.getDebugLogFullPath()));

    auto* fu = veved2d::FileUtils::getInstance();
    const std::string projectDir = veved2d::toUnixPath(_project.getProjectDir());
    // Relative paths used from here on resolve against the project. Without a project directory
    // the current one is kept.
    if (!projectDir.empty() && ::chdir(projectDir.c_str()) != 0) {
        veved2d::log("SimulatorWin::run() - can not enter the project directory %s: %s", projectDir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    fu->setDefaultResourceRootPath(projectDir);
    fu->setWritablePath(veved2d::toUnixPath(_project.getWritableFullPath()));

    const float dpiScale = dpiScaleFor(screenDpi());
    veved2d::Size frameSize = _project.getFrameSize();
    float frameZoom = 1.0f;
    // The screen scale is applied in one of two ways. For 960 x 640 at 1.5, a retina project gets
    // a frame of 1440 x 960 with zoom 1, and other projects keep 960 x 640 with zoom 1.5. Out of
    // range, neither is scaled.
    if (!FrameBounds::windowInRange(frameSize, dpiScale)) {
        veved2d::log("SimulatorWin::run() - a frame of %.0f x %.0f at the screen's scale %g is out of range "
                     "(sides %g..%g), not scaling it",
                     frameSize.width, frameSize.height, dpiScale, FrameBounds::kMinSide, FrameBounds::kMaxSide);
    } else if (_project.isRetinaDisplay()) {
        frameSize.width *= dpiScale;
        frameSize.height *= dpiScale;
    } else {
        frameZoom = dpiScale;
    }

    auto* reader = SimulatorSettingsReader::getInstance();
    // From here the reader reports the frame actually opened, including the retina enlargement,
    // while _project keeps the unscaled size that a relaunch passes on.
    reader->setFrameSize(frameSize);
    const std::string title = reader->getViewName();

    veved2d::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8, 0};
    // Has to precede the creation of the view, because the format of an OpenGL context is fixed
    // when the context is made.
    veved2d::GLView::setGLContextAttrs(attrs);

    veved2d::GLViewImpl* view = veved2d::GLViewImpl::createWithRect(
        title, veved2d::Rect(0, 0, frameSize.width, frameSize.height), frameZoom, _project.isWindowResizable());
    if (!view) {
        veved2d::log("SimulatorWin::run() - can not open the window");
        return 1;
    }
    _window = view->getWindow();

    // Needed before setupMenus(), which obtains its menu service through the player.
    player::PlayerWin::create(_window);
    glfwSetDropCallback(_window, onFilesDropped);

    auto* director = veved2d::Director::getInstance();
    // setZoom() below finds the view through the director, so the view must be registered first.
    director->setOpenGLView(view);
    director->setAnimationInterval(1.0f / 60.0f);

    // For a project the frame scale replaces the zoom the view was created with; without a project
    // directory the zoom from the screen scale remains.
    if (!_project.getProjectDir().empty())
        setZoom(_project.getFrameScale());

    veved2d::Vec2 pos = _project.getWindowPosition();
    // A zero in either coordinate counts as no position: (0, 200) leaves the window where it was
    // opened.
    if (pos.x != 0 && pos.y != 0)
        glfwSetWindowPos(_window, static_cast<int>(pos.x), static_cast<int>(pos.y));

    fu->addSearchPath(getApplicationPath());
    setupMenus();
    fu->setPopupNotify(false);
    _project.dump();

    installCloseSignals();
    // The signal handler may only set a flag, since GLFW calls are not async-signal-safe. This
    // callback, scheduled with interval 0, checks the flag from the frame loop and makes the close
    // request there.
    director->getScheduler()->schedule(
        [this](float) {
            if (s_closeSignals != 0 && _window)
                glfwSetWindowShouldClose(_window, GLFW_TRUE);
        },
        this, 0.0f, false, "simulator_close_request");

    return _app->run();
}

void SimulatorWin::quit()
{
    veved2d::Director::getInstance()->end();
}

void SimulatorWin::relaunch()
{
    // Taken while the window still exists, so that the new process can open at the same place.
    _project.setWindowPosition(veved2d::Vec2(static_cast<float>(getPositionX()), static_cast<float>(getPositionY())));
    openNewPlayerWithConfig(_project);
    quit();
}

void SimulatorWin::openNewPlayer()
{
    openNewPlayerWithConfig(_project);
}

void SimulatorWin::openNewPlayerWithConfig(const ProjectSettings& project)
{
    std::vector<std::string> args = argumentsForNewPlayer(project);
    std::string exe = getApplicationExePath();
    // The program name goes in before any pointer is collected: argv points into the strings of
    // args, and a later insertion could move them. args has to live until the spawn call returns.
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn() reports an error through its return value. The child is not waited for and
    // runs on its own after this process ends.
    if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        veved2d::log("SimulatorWin::openNewPlayerWithConfig() - can not start %s", exe.c_str());
}

void SimulatorWin::openProjectWithConfig(const ProjectSettings& project)
{
    openNewPlayerWithConfig(project);
    quit();
}

int SimulatorWin::getPositionX()
{
    int x = 0, y = 0;
    // Without a window the answer is 0, which run() reads as no position.
    if (_window)
        glfwGetWindowPos(_window, &x, &y);
    return x;
}

int SimulatorWin::getPositionY()
{
    int x = 0, y = 0;
    if (_window)
        glfwGetWindowPos(_window, &x, &y);
    return y;
}

void SimulatorWin::setZoom(float frameScale)
{
    auto* view = currentView();
    // The view's frame is preferred because a retina project may have enlarged it; before a view
    // exists the project's size stands in.
    const veved2d::Size frame = view ? view->getFrameSize() : _project.getFrameSize();
    // Both the scale and the resulting sides are checked. A frame 8192 wide passes at scale 2 with
    // 16384, but at 2.5 it would need 20480, so scale 1 is used in place of the request.
    if (!FrameBounds::scaleInRange(frameScale) || !FrameBounds::windowInRange(frame, frameScale)) {
        veved2d::log("SimulatorWin::setZoom() - a window of %.0f x %.0f at scale %g is out of range "
                     "(sides %g..%g, scale %g..%g), using scale 1",
                     frame.width, frame.height, frameScale, FrameBounds::kMinSide, FrameBounds::kMaxSide,
                     FrameBounds::kMinScale, FrameBounds::kMaxScale);
        frameScale = 1.0f;
    }
    // Stored even without a view, so that a process started from these settings gets the scale
    // that was really accepted.
    _project.setFrameScale(frameScale);
    if (view)
        view->setFrameZoomFactor(frameScale);
}

bool SimulatorWin::openDebugLog(const std::string& path)
{
    // A log that is already open is closed first, so its handle is not lost. Mode "w" empties an
    // existing file, and the sink is installed only once the file is open.
    closeDebugLog();
    _writeDebugLogFile = std::fopen(path.c_str(), "w");
    if (!_writeDebugLogFile) {
        veved2d::log("SimulatorWin::openDebugLog() - can not open %s", path.c_str());
        return false;
    }
    veved2d::setLogSink(writeLogLineToDebugLog);
    return true;
}

void SimulatorWin::closeDebugLog()
{
    if (!_writeDebugLogFile)
        return;
    // No log call writes to the file once the sink is gone.
    veved2d::setLogSink(nullptr);
    std::fclose(_writeDebugLogFile);
    _writeDebugLogFile = nullptr;
}

void SimulatorWin::writeDebugLog(const char* text)
{
    if (text)
        writeDebugLog(text, std::strlen(text));
}

void SimulatorWin::writeDebugLog(const char* text, size_t length)
{
    if (!_writeDebugLogFile || !text)
        return;
    // Log lines come from any thread: one line at a time.
    flockfile(_writeDebugLogFile);
    // Writes by length, so the text needs no terminating zero. The flush after each line keeps it
    // in the file even if the process dies right afterwards.
    std::fwrite(text, 1, length, _writeDebugLogFile);
    std::fputc('\n', _writeDebugLogFile);
    std::fflush(_writeDebugLogFile);
    funlockfile(_writeDebugLogFile);
}

void SimulatorWin::setupMenus()
{
    player::PlayerMenuServiceWin* menu = menuService();
    // Without a menu service the method ends here, and the two event listeners at its end are not
    // registered either.
    if (!menu)
        return;
    const std::string language = SimulatorDeviceInfo::getInstance()->getLanguageCode();
    // With no table, tr() returns the English text unchanged.
    auto* table = SimulatorLanguageTable::needsTable(language) ? SimulatorLanguageTable::getInstance() : nullptr;
    auto tr = [&](const char* text) { return table ? table->translate(language, text) : std::string(text); };

    menu->addItem("FILE_MENU", tr("File"));
    menu->addItem("EXIT_MENU", tr("Exit"), "FILE_MENU", 9999);
    menu->addItem("VIEW_MENU", tr("View"));

    auto* presets = ScreenSizePresetList::getInstance();
    // Is -1 for a frame that matches no preset, in which case no size item is checked.
    const int current = presets->indexOf(_project.getFrameSize());
    for (int i = 0; i < presets->count(); ++i) {
        // The preset's index is part of the id, and onMenuEvent() reads it back from there to find
        // the same preset.
        player::PlayerMenuItem* item =
            menu->addItem("VIEWSIZE_ITEM_MENU_" + std::to_string(i), presets->at(i).title, "VIEW_MENU", 9999);
        if (item && i == current)
            item->setChecked(true);
    }
    menu->addItem("DIRECTION_MENU_SEP", "-", "VIEW_MENU", 9999);
    player::PlayerMenuItem* portrait = menu->addItem("DIRECTION_PORTRAIT_MENU", tr("Portrait"), "VIEW_MENU", 9999);
    player::PlayerMenuItem* landscape =
        menu->addItem("DIRECTION_LANDSCAPE_MENU", tr("Landscape"), "VIEW_MENU", 9999);
    if (portrait && _project.isPortraitFrame())
        portrait->setChecked(true);
    if (landscape && _project.isLandscapeFrame())
        landscape->setChecked(true);

    menu->addItem("VIEW_SCALE_MENU_SEP", "-", "VIEW_MENU", 9999);
    // onMenuEvent() walks this list to clear the old check mark, so it must hold exactly the scale
    // items added here.
    _scaleMenuIds.clear();
    for (const char* percent : {"100", "75", "50", "25"}) {
        std::string id = std::string("VIEW_SCALE_MENU_") + percent;
        menu->addItem(id, tr("Zoom Out") + " (" + percent + "%)", "VIEW_MENU", 9999);
        _scaleMenuIds.push_back(id);
    }
    menu->addItem("HELP_MENU", tr("Help"));
    menu->addItem("ABOUT_MENUITEM", tr("About"), "HELP_MENU", 9999);
    menu->addItem("REFRESH_MENU_SEP", "-", "VIEW_MENU", 9999);
    menu->addItem("REFRESH_MENU", tr("Refresh"), "VIEW_MENU", 9999);

    // Scales that have no item of their own fall back to the "100" mark: 0.5 gives 50 and checks
    // "50", while 0.6 checks "100".
    int scale = static_cast<int>(_project.getFrameScale() * 100);
    std::string checkedScale = (scale == 25 || scale == 50 || scale == 75) ? std::to_string(scale) : "100";
    if (auto* item = menu->getItem("VIEW_SCALE_MENU_" + checkedScale))
        item->setChecked(true);

    auto* dispatcher = veved2d::Director::getInstance()->getEventDispatcher();
    // The names must match those used by the dispatch methods. Both lambdas hold a bare this
    // pointer, so the object has to outlive its listeners.
    dispatcher->addEventListenerWithFixedPriority(
        veved2d::EventListenerCustom::create("APP.EVENT", [this](veved2d::EventCustom* e) { onMenuEvent(e); }), 1);
    dispatcher->addEventListenerWithFixedPriority(
        veved2d::EventListenerCustom::create("APP.EVENT.DROP", [this](veved2d::EventCustom* e) { onDropEvent(e); }),
        1);
}

void SimulatorWin::dispatchMenuCommand(uint16_t commandId)
{
    player::PlayerMenuServiceWin* menu = menuService();
    player::PlayerMenuItemWin* item = menu ? menu->getItemByCommandId(commandId) : nullptr;
    if (item) {
        // The event lives on the stack and lends out the item pointer, so a listener must not keep
        // either one after dispatchEvent() returns.
        AppEvent event("APP.EVENT", AppEvent::kMenuClicked);
        event.setDataString("{\"data\":\"" + item->getMenuId() + "\",\"name\":\"menuClicked\"}");
        event.setUserData(item);
        veved2d::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }
    // Tested outside the item branch, so this command works even when no menu item carries the id.
    if (commandId == 32778)
        showAbout();
}

void SimulatorWin::dispatchDrop(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    AppEvent event("APP.EVENT.DROP", AppEvent::kDropFiles);
    // Only the first of several dropped paths is passed on.
    event.setDataString(paths.front());
    veved2d::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void SimulatorWin::onMenuEvent(veved2d::EventCustom* e)
{
    auto* event = dynamic_cast<AppEvent*>(e);
    if (!event)
        return;
    rapidjson::Document doc;
    const std::string data = event->getDataString();
    doc.Parse(data.c_str(), data.size());
    if (doc.HasParseError() || !doc.IsObject())
        return;
    auto name = doc.FindMember("name");
    if (name == doc.MemberEnd() || !name->value.IsString() || std::string(name->value.GetString()) != "menuClicked")
        return;
    auto* item = static_cast<player::PlayerMenuItem*>(event->getUserData());
    // Choosing an entry that is already checked does nothing, which avoids a needless restart for
    // the current size or orientation.
    if (!item || item->isChecked())
        return;
    auto idMember = doc.FindMember("data");
    if (idMember == doc.MemberEnd() || !idMember->value.IsString())
        return;
    const std::string id = idMember->value.GetString();

    if (id == "CLOSE_MENU" || id == "EXIT_MENU") {
        quit();
    } else if (id == "REFRESH_MENU") {
        relaunch();
    } else if (startsWith(id, "VIEW_SCALE_MENU_")) {
        // 16 is the length of "VIEW_SCALE_MENU_", so "VIEW_SCALE_MENU_75" yields 75 and a scale of
        // 0.75.
        float scale = veved2d::checked::toFloat(std::atof(id.c_str() + 16)) / 100.0f;
        setZoom(scale);
        player::PlayerMenuServiceWin* menu = menuService();
        // The scale items act as one group: all marks are cleared before the chosen item gets its
        // own.
        for (const std::string& scaleId : _scaleMenuIds) {
            if (auto* other = menu ? menu->getItem(scaleId) : nullptr)
                other->setChecked(false);
        }
        item->setChecked(true);
        // The native window grows by one menu bar; there is no menu bar here.
    } else if (startsWith(id, "VIEWSIZE_ITEM_MENU_")) {
        // 19 is the length of "VIEWSIZE_ITEM_MENU_". The index comes from event text, so at()
        // checks it, and one outside the list ends the handling with nothing changed.
        int index = std::atoi(id.c_str() + 19);
        ScreenSizePreset preset;
        try {
            preset = ScreenSizePresetList::getInstance()->at(index);
        } catch (const std::out_of_range&) {
            return;
        }
        veved2d::Size size(static_cast<float>(preset.width), static_cast<float>(preset.height));
        // Presets are stored in portrait order, so a landscape frame swaps the sides: 640 x 960 is
        // opened as 960 x 640.
        if (_project.isLandscapeFrame())
            std::swap(size.width, size.height);
        _project.setFrameSize(size);
        _project.setWindowPosition(
            veved2d::Vec2(static_cast<float>(getPositionX()), static_cast<float>(getPositionY())));
        openProjectWithConfig(_project);
    } else if (id == "DIRECTION_PORTRAIT_MENU") {
        _project.makeFramePortrait();
        openProjectWithConfig(_project);
    } else if (id == "DIRECTION_LANDSCAPE_MENU") {
        _project.makeFrameLandscape();
        openProjectWithConfig(_project);
    } else if (id == "ABOUT_MENUITEM") {
        showAbout();
    }
}

void SimulatorWin::onDropEvent(veved2d::EventCustom* e)
{
    auto* event = dynamic_cast<AppEvent*>(e);
    if (!event)
        return;
    // The added slash lets the path serve as a prefix for file names. Anything dropped that is not
    // a directory with a "config.json" is ignored.
    const std::string dir = event->getDataString() + "/";
    const std::string config = dir + "config.json";
    auto* fu = veved2d::FileUtils::getInstance();
    if (!fu->isDirectoryExist(dir) || !fu->isFileExist(config))
        return;
    auto* reader = SimulatorSettingsReader::getInstance();
    reader->readConfig(config);
    // Switches the project inside the running process: directory, script and writable path change
    // and are handed to the runtime, while the window keeps its frame and zoom.
    _project.setProjectDir(dir);
    _project.setScriptFile(reader->getEntry());
    _project.setWritablePath(dir);
    RuntimeEngine::getInstance()->setProjectConfig(_project);
}

void SimulatorWin::showAbout()
{
    auto* p = player::PlayerProtocol::getInstance();
    // The message box service belongs to the player, so before run() has created one this does
    // nothing.
    if (p)
        p->getMessageBoxService()->showMessageBox("About Simulator", "Dovor Uzozorevu", 0);
}
