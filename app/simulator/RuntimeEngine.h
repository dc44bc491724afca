#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "app/ProjectSettings.h"

class RuntimeProtocol;

enum {
    kRuntimeLua = 1,
    kRuntimeJs = 2,
    kRuntimeCCS = 4,
};

// The simulator's launcher: keeps its own copy of the project settings,
// turns the project directory into the file utilities' search paths,
// chooses a runtime by the entry script and starts the project, or, with a
// debugger set, the debug runtime (console bridge, upload server,
// connect-wait screen).
class RuntimeEngine {
public:
    // Created with the studio-scene runtime registered under kRuntimeCCS.
    static RuntimeEngine* getInstance();

    // Logs and keeps the registered one when the kind is taken.
    void addRuntime(RuntimeProtocol* runtime, int32_t kind);
    RuntimeProtocol* getRuntime() const { return _runtime; }

    ProjectSettings& getProjectConfig() { return _project; }
    // Copies the settings, then sets the search paths from them.
    void setProjectConfig(const ProjectSettings& project);
    // Search paths become: upload root, first search paths, the project
    // path (the executable's directory when empty), then the old ones.
    void setProjectPath(const std::string& path);

    // Hands the entry and bind address to the settings reader and chooses
    // the runtime by the entry's extension.
    void setupRuntime();
    void start();
    bool startNetwork();
    // Runs a new scene holding the connect-wait screen.
    void showUI();
    // Fits the design resolution to the reader's frame and orientation,
    // then starts the current runtime.
    void startScript(const std::string& args);
    std::string getRuntimeVersion() const { return "2.0"; }
    // "lua", "js" or "ccs" after setupRuntime chose by them, else "empty".
    std::string getLaunchEvent() const { return _launchEvent; }

    // Usage events are posted only when enabled (never in this program)
    // and an endpoint is set (the VEVED_TRACKING_* settings by default).
    void setEventTrackingEnable(bool enable) { _eventTrackingEnable = enable; }
    void setTrackingTarget(const std::string& endpoint, const std::string& trackingId);
    void trackEvent(const std::string& eventName);
    void trackLaunchEvent();

    // Ends and deletes the runtimes, the console bridge, the upload
    // server's threads and the settings reader.
    void end();

private:
    RuntimeEngine();
    void updateConfigParser();

    RuntimeProtocol* _runtime = nullptr;
    ProjectSettings _project;
    bool _eventTrackingEnable = false;
    std::string _launchEvent = "empty";
    std::unordered_map<int32_t, RuntimeProtocol*> _runtimes;
    std::string _trackingEndpoint;
    std::string _trackingId;
};
