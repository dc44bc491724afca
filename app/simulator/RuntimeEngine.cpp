/*
 * Launches a project in the simulator. setProjectConfig() stores the settings and sets the search
 * paths; start() then adds the project's script directories and either opens the connect-wait
 * screen or picks a runtime by the entry name and starts it. The entry travels through the
 * settings reader, where the studio runtime also looks it up. end() tears down the runtimes and
 * helpers, so pointers obtained from getRuntime() must not be used after it.
 */
#include "app/simulator/RuntimeEngine.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include <xxhash.h>

#include "VevedBuildSettings.h"
#include "app/AppEvent.h"
#include "app/SimulatorSettingsReader.h"
#include "app/simulator/ConnectWaitLayer.h"
#include "app/simulator/ConsoleCommand.h"
#include "app/simulator/HTTPRequest.h"
#include "app/simulator/RuntimeProtocol.h"
#include "app/simulator/UploadServer.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/settings/SettingsFile.h"
#include "engine/base/Version.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/files/FileUtilsWin32.h"
#include "engine/platform/view/GLView.h"
#include "engine/scene2d/nodes/Scene.h"

namespace {

std::string executableDirectory()
{
    char path[PATH_MAX];
    // readlink adds no terminator but returns the length, so one byte is spared and the string is
    // built from n.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    std::string exe(path, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    // For /opt/sim/player this gives /opt/sim.
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::string trackingSetting(const char* key, const char* builtIn)
{
    std::string value;
    // A value found in the settings wins over the one built into the program.
    return veved2d::settings::lookup(key, value) ? value : std::string(builtIn);
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

RuntimeEngine* RuntimeEngine::getInstance()
{
    // Made on the first call; end() empties the engine but leaves this object in place.
    static RuntimeEngine* engine = new RuntimeEngine();
    return engine;
}

RuntimeEngine::RuntimeEngine()
    : _trackingEndpoint(trackingSetting("VEVED_TRACKING_ENDPOINT", VEVED_TRACKING_ENDPOINT))
    , _trackingId(trackingSetting("VEVED_TRACKING_ID", VEVED_TRACKING_ID))
{
    addRuntime(RuntimeCCSImpl::create(), kRuntimeCCS);
}

void RuntimeEngine::addRuntime(RuntimeProtocol* runtime, int32_t kind)
{
    if (_runtimes.count(kind)) {
        veved2d::log("RuntimeEngine already has Runtime type %d.", kind);
        // The engine takes ownership with the call, so a rejected runtime is deleted here and the
        // caller must not use it again.
        delete runtime;
        return;
    }
    _runtimes[kind] = runtime;
}

void RuntimeEngine::setProjectConfig(const ProjectSettings& project)
{
    _project = project;
    // The copy must come first, because setProjectPath() reads the first search paths from
    // _project.
    setProjectPath(_project.getProjectDir());
}

void RuntimeEngine::setProjectPath(const std::string& path)
{
    auto* fu = veved2d::FileUtils::getInstance();
    std::vector<std::string> searchPaths = fu->getSearchPaths();

    const std::string projectPath = veved2d::toUnixPath(path.empty() ? executableDirectory() : path);
    // Each insert goes in front of the earlier ones, so they are made in reverse of the final
    // priority. With the old list A and first paths F1 and F2, the result is upload root, F1, F2,
    // project, A. Nothing is removed, so a second call puts its paths in front of those from the
    // first.
    searchPaths.insert(searchPaths.begin(), projectPath);

    const std::vector<std::string> first = _project.getFirstSearchPaths();
    searchPaths.insert(searchPaths.begin(), first.begin(), first.end());

    searchPaths.insert(searchPaths.begin(), UploadServer::getInstance()->getRootDirectory());
    fu->setSearchPaths(searchPaths);
}

void RuntimeEngine::updateConfigParser()
{
    std::string entry = _project.getScriptFullPath();
    const std::string projectDir = _project.getProjectDir();
    if (!projectDir.empty() && entry.find(projectDir) != std::string::npos)
        entry.erase(0, projectDir.size());
    // Done after the project directory is looked up, since that comparison uses both paths in the
    // form the settings keep.
    std::replace(entry.begin(), entry.end(), '\\', '/');
    SimulatorSettingsReader* reader = SimulatorSettingsReader::getInstance();
    reader->setEntry(entry);
    reader->setBindAddress(_project.getBindAddress());
}

void RuntimeEngine::setupRuntime()
{
    updateConfigParser();
    const std::string entry = SimulatorSettingsReader::getInstance()->getEntry();
    int32_t kind;
    // The tests match anywhere in the name and the first hit wins, so src/main.luac is already
    // taken by the .lua test.
    if (contains(entry, ".lua") || contains(entry, ".luac")) {
        _launchEvent = "lua";
        kind = kRuntimeLua;
    } else if (contains(entry, ".js") || contains(entry, ".jsc")) {
        _launchEvent = "js";
        kind = kRuntimeJs;
    } else if (contains(entry, ".csb") || contains(entry, ".csd")) {
        _launchEvent = "ccs";
        kind = kRuntimeCCS;
    } else {
        // An entry of another kind leaves the runtime and the launch event as they were.
        return;
    }
    auto it = _runtimes.find(kind);
    // The constructor registers just the studio runtime; for a kind that nobody has added the
    // pointer becomes null, and startScript() then starts no runtime.
    _runtime = it != _runtimes.end() ? it->second : nullptr;
}

void RuntimeEngine::start()
{
    auto* fu = veved2d::FileUtils::getInstance();
    // The settings keep Windows separators.
    const std::string script = veved2d::toUnixPath(fu->fullPathForFilename(veved2d::toUnixPath(_project.getScriptFullPath())));
    const size_t slash = script.rfind('/');
    if (slash != std::string::npos)
        fu->addSearchPath(script.substr(0, slash));
    fu->addSearchPath(veved2d::toUnixPath(_project.getProjectDir()));
    for (const std::string& path : _project.getSearchPaths())
        fu->addSearchPath(veved2d::toUnixPath(path));

    // With a debugger set, no runtime is chosen or started here; the console and the waiting
    // screen come up instead.
    if (_project.getDebuggerKind() != 0) {
        startNetwork();
    } else {
        setupRuntime();
        // Empty arguments make the studio runtime fall back to the reader's entry, which
        // setupRuntime() has just set.
        startScript(std::string());
    }
}

bool RuntimeEngine::startNetwork()
{
    ConsoleCommand::getInstance()->init();
    showUI();
    return true;
}

void RuntimeEngine::showUI()
{
    auto* scene = veved2d::Scene::create();
    scene->addChild(ConnectWaitLayer::create());
    veved2d::Director::getInstance()->runWithScene(scene);
}

void RuntimeEngine::startScript(const std::string& args)
{
    SimulatorSettingsReader* reader = SimulatorSettingsReader::getInstance();
    veved2d::Size frame = reader->getFrameSize();
    // The sides are swapped when they disagree with the orientation: a landscape project with a
    // 640 by 960 frame gets 960 by 640. A square frame stays as it is.
    if ((reader->isLandscape() && frame.height > frame.width) || (!reader->isLandscape() && frame.width > frame.height))
        std::swap(frame.width, frame.height);
    if (veved2d::GLView* view = veved2d::Director::getInstance()->getOpenGLView())
        view->setDesignResolutionSize(frame.width, frame.height, veved2d::ResolutionPolicy::EXACT_FIT);

    // Comes after the design resolution is set, because the studio runtime sizes its node from the
    // director's visible size.
    if (_runtime)
        _runtime->startScript(args);
    trackLaunchEvent();
}

void RuntimeEngine::setTrackingTarget(const std::string& endpoint, const std::string& trackingId)
{
    _trackingEndpoint = endpoint;
    _trackingId = trackingId;
}

void RuntimeEngine::trackEvent(const std::string& eventName)
{
    if (!_eventTrackingEnable || _trackingEndpoint.empty())
        return;
    auto* request = veved2d::extra::HTTPRequest::createWithUrl(nullptr, _trackingEndpoint.c_str(),
                                                               veved2d::extra::kHTTPRequestMethodPOST);
    if (!request)
        return;
    const std::string machineId = SimulatorDeviceInfo::getInstance()->getMachineId();
    char clientId[16];
    // A 32-bit hash takes at most eight hex digits, which fit the buffer with the terminator. The
    // same machine id gives the same client id on each run, and only the hash is sent.
    std::snprintf(clientId, sizeof(clientId), "%x", XXH32(machineId.data(), machineId.size(), 0));
    request->addPOSTValue("v", "1");
    request->addPOSTValue("tid", _trackingId.c_str());
    request->addPOSTValue("cid", clientId);
    request->addPOSTValue("t", "event");
    request->addPOSTValue("an", "simulator");
    request->addPOSTValue("av", veved2d::veved2dVersion());
    request->addPOSTValue("ec", "win");
    request->addPOSTValue("ea", eventName.c_str());
    request->start();
}

void RuntimeEngine::trackLaunchEvent()
{
    trackEvent(_launchEvent);
}

void RuntimeEngine::end()
{
    if (_runtime)
        _runtime->end();
    // It may point at one of the runtimes deleted next, so it is cleared first; a later
    // startScript() then finds no runtime to call.
    _runtime = nullptr;
    for (auto& entry : _runtimes)
        delete entry.second;
    _runtimes.clear();
    ConsoleCommand::destroyInstance();
    UploadServer::getInstance()->stop();
    SimulatorSettingsReader::destroyInstance();
}
