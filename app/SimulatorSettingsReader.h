#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ProjectSettings.h"
#include "engine/base/math/Geometry.h"


// Reads the project's "config.json": the design frame, view name, entry
// script, debug ports and extra screen sizes.
class SimulatorSettingsReader {
public:
    static SimulatorSettingsReader* getInstance();
    static void destroyInstance();

    ~SimulatorSettingsReader();

    // An empty path looks "config.json" up through the search paths.
    void readConfig(const std::string& path = std::string());
    // The file the last readConfig found (empty before any).
    std::string getConfigFile() const { return _configFile; }

    veved2d::Size getFrameSize() const { return _frameSize; }
    void setFrameSize(const veved2d::Size& size) { _frameSize = size; }
    bool isLandscape() const { return _landscape; }
    bool isWindowTop() const { return _windowTop; }
    std::string getViewName() const { return _viewName; }
    std::string getEntry() const { return _entry; }
    void setEntry(const std::string& entry) { _entry = entry; }

    int32_t getConsolePort() const { return _consolePort; }
    void setConsolePort(int32_t port);
    int32_t getUploadPort() const { return _uploadPort; }
    void setUploadPort(int32_t port);
    int32_t getDebugPort() const { return _debugPort; }
    void setDebugPort(int32_t port);
    std::string getBindAddress() const { return _bindAddress; }
    void setBindAddress(const std::string& address) { _bindAddress = address; }

    int count() const { return static_cast<int>(_screenSizes.size()); }
    // Throws std::out_of_range("invalid vector subscript") outside the list.
    ScreenSizePreset at(int index) const;

    struct Document;
    const Document& getDocument() const { return *_document; }

private:
    SimulatorSettingsReader();

    std::vector<ScreenSizePreset> _screenSizes;
    veved2d::Size _frameSize{960.0f, 640.0f};
    std::string _viewName = "simulator";
    std::string _entry;
    bool _landscape = true;
    bool _windowTop = false;
    int32_t _consolePort = 6010;
    int32_t _uploadPort = 6020;
    int32_t _debugPort = 1024;
    std::string _bindAddress;
    std::string _configFile;
    std::unique_ptr<Document> _document;
};
