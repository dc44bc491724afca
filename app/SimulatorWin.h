#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ProjectSettings.h"

namespace veved2d {
class Application;
class EventCustom;
}
struct GLFWwindow;

// The desktop simulator window: gathers the project configuration, opens
// the GL view, builds the menus, turns menu commands and dropped files into
// AppEvents and runs the application's loop.
class SimulatorWin {
public:
    static SimulatorWin* getInstance();

    virtual ~SimulatorWin();
    virtual void quit();
    virtual void relaunch();
    virtual void openNewPlayer();
    virtual void openNewPlayerWithConfig(const ProjectSettings& project);
    virtual void openProjectWithConfig(const ProjectSettings& project);
    virtual int getPositionX();
    virtual int getPositionY();

    // The whole argument vector, program name first; returns the exit code.
    int run(const std::vector<std::string>& args);

    void setZoom(float frameScale);
    // Opens the debug log (replacing an existing file) and copies every log
    // line into it until closeDebugLog; false, logged, when it can not.
    bool openDebugLog(const std::string& path);
    void closeDebugLog();
    void writeDebugLog(const char* text);
    void writeDebugLog(const char* text, size_t length);

    // What the window does with a menu command id and with dropped files.
    void dispatchMenuCommand(uint16_t commandId);
    void dispatchDrop(const std::vector<std::string>& paths);

    const ProjectSettings& getProjectSettings() const { return _project; }
    // Builds the simulator's menus in the player's menu service and listens
    // for their commands and for dropped folders.
    void setupMenus();
    // The values of the project's "config.json" (found through the project
    // directory of the arguments) into the settings.
    void parseProjectConfig(const std::vector<std::string>& args, ProjectSettings& project);

    static std::string getApplicationExePath();
    // The executable's directory without a trailing "/".
    static std::string getApplicationPath();
    // 2.0 from 192 dpi, 1.5 from 144, 1.25 from 120, else 1.0.
    static float dpiScaleFor(int dpi);
    // The screen's horizontal pixels per inch (96 when unknown).
    static int screenDpi();
    // A SIGTERM or SIGINT asks the window to close; a second one ends the
    // process at once.
    static void installCloseSignals();

    // The arguments of a second simulator: buildArguments without its quotes.
    static std::vector<std::string> argumentsForNewPlayer(const ProjectSettings& project);

private:
    SimulatorWin() = default;
    void onMenuEvent(veved2d::EventCustom* event);
    void onDropEvent(veved2d::EventCustom* event);
    void showAbout();

    ProjectSettings _project;
    GLFWwindow* _window = nullptr;
    veved2d::Application* _app = nullptr;
    FILE* _writeDebugLogFile = nullptr;
    std::vector<std::string> _scaleMenuIds;
};

// Made by the application delegate's file, which owns what it needs.
veved2d::Application* createAppDelegate();
