#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"

// One screen size of the view menu (portrait order: width < height).
struct ScreenSizePreset {
    std::string title;
    int32_t width = 0;
    int32_t height = 0;
};

// The fixed presets the simulator's view menu offers.
class ScreenSizePresetList {
public:
    static ScreenSizePresetList* getInstance();

    int count() const { return static_cast<int>(_presets.size()); }
    // Throws std::out_of_range("invalid vector subscript") outside the list.
    ScreenSizePreset at(int index) const;
    // The preset whose sides match the size's (in either orientation), or -1.
    int indexOf(const veved2d::Size& size) const;

private:
    ScreenSizePresetList();
    std::vector<ScreenSizePreset> _presets;
};

// The bounds of the window's values, wherever they are read (command line,
// "config.json", menus): frame sides in design pixels, the frame scale, and
// the sides of the window they make (frame side times zoom). A value outside
// is logged and not taken.
struct FrameBounds {
    static constexpr double kMinSide = 1.0;
    static constexpr double kMaxSide = 16384.0;
    static constexpr double kMinScale = 0.1;
    static constexpr double kMaxScale = 4.0;

    static bool sideInRange(double side) { return side >= kMinSide && side <= kMaxSide; }
    static bool sizeInRange(double width, double height) { return sideInRange(width) && sideInRange(height); }
    static bool scaleInRange(double scale) { return scale >= kMinScale && scale <= kMaxScale; }
    // The window of that frame at that zoom has sides within the bounds.
    static bool windowInRange(const veved2d::Size& frame, double zoom)
    {
        return sizeInRange(static_cast<double>(frame.width) * zoom, static_cast<double>(frame.height) * zoom);
    }
};

// What the simulator shell knows about the project it runs. Stored paths keep
// "\\" separators; paths inside the project are kept as "$(PROJDIR)\\...".
class ProjectSettings {
public:
    // Option bits of buildArguments / buildCommandLine.
    enum : unsigned {
        kProjectDir = 0x0001,
        kScriptFile = 0x0002,
        kWritablePath = 0x0008,
        kFrameSize = 0x0010,
        kFrameScale = 0x0020,
        kShowConsole = 0x0040,
        kWriteDebugLog = 0x0100,
        kWindowPosition = 0x0200,
        kDebugger = 0x0400,
        kListen = 0x0800,
        kSearchPath = 0x1000,
        kFirstSearchPath = 0x2000,
        kAll = 0x3FFF,
    };
    enum : int32_t { kDebuggerNone = 0, kDebuggerLDT = 1, kDebuggerCodeIDE = 2, kDebuggerStudio = 3 };

    static const char* const kProjectDirMarker;  // "$(PROJDIR)"
    // The script the launch runs, relative to the project directory.
    static const char* const kMainScript;  // "src/main.lua"
    // The window position's coordinates from the command line.
    static constexpr int kMinWindowCoordinate = -32768;
    static constexpr int kMaxWindowCoordinate = 32767;

    ProjectSettings();

    std::string getProjectDir() const { return _projectDir; }
    void setProjectDir(const std::string& dir);

    std::string getScriptFile() const { return _scriptFile; }
    void setScriptFile(const std::string& file);
    std::string getScriptFullPath() const { return toFullPath(_scriptFile); }

    std::string getWritablePath() const { return _writablePath; }
    void setWritablePath(const std::string& path);
    std::string getWritableFullPath() const { return toFullPath(_writablePath); }

    std::string getSearchPathText() const { return _searchPathText; }
    void setSearchPathText(const std::string& text) { _searchPathText = text; }
    void addSearchPathEntry(const std::string& path);
    std::string getExpandedSearchPath() const;

    std::vector<std::string> getSearchPaths() const { return _searchPaths; }
    void setSearchPaths(const std::vector<std::string>& paths) { _searchPaths = paths; }
    std::vector<std::string> getFirstSearchPaths() const { return _firstSearchPaths; }
    void setFirstSearchPaths(const std::vector<std::string>& paths) { _firstSearchPaths = paths; }

    // Loads the studio language table (".json" or the binary form).
    void setLanguageDataPath(const std::string& path);

    veved2d::Size getFrameSize() const { return _frameSize; }
    // Ignores a size with a side outside FrameBounds.
    void setFrameSize(const veved2d::Size& size);
    bool isLandscapeFrame() const { return _frameSize.width > _frameSize.height; }
    bool isPortraitFrame() const { return _frameSize.height > _frameSize.width; }
    void swapFrameOrientation();
    void makeFrameLandscape();
    void makeFramePortrait();

    float getFrameScale() const { return _frameScale; }
    // Ignores a scale outside FrameBounds.
    void setFrameScale(float scale);

    veved2d::Vec2 getWindowPosition() const { return _windowPosition; }
    void setWindowPosition(const veved2d::Vec2& pos) { _windowPosition = pos; }

    bool isShowConsole() const { return _showConsole; }
    void setShowConsole(bool show) { _showConsole = show; }
    bool isDebugLogEnabled() const { return _writeDebugLog; }
    void setDebugLogEnabled(bool on) { _writeDebugLog = on; }
    std::string getDebugLogFile() const { return _debugLogFile; }
    void setDebugLogFile(const std::string& file) { _debugLogFile = file; }
    std::string getDebugLogFullPath() const;

    int32_t getDebuggerKind() const { return _debuggerKind; }
    void setDebuggerKind(int32_t kind) { _debuggerKind = kind; }

    bool hasAppMenu() const { return _appMenu; }
    bool isWindowResizable() const { return _resizableWindow; }
    bool isRetinaDisplay() const { return _retinaDisplay; }

    int32_t getConsolePort() const { return _consolePort; }
    void setConsolePort(int32_t port) { _consolePort = port; }
    int32_t getUploadPort() const { return _uploadPort; }
    void setUploadPort(int32_t port) { _uploadPort = port; }
    std::string getBindAddress() const { return _bindAddress; }
    void setBindAddress(const std::string& address) { _bindAddress = address; }

    // The whole argument vector, program name first. With warnUnknown, an
    // element that begins with "-" and is no option (nor an option's value)
    // is logged; it is skipped either way.
    void parseArguments(const std::vector<std::string>& args, bool warnUnknown = false);
    // Whether the option takes the next element as its value.
    static bool takesValue(const std::string& option);
    // An element (not an option's value) is "-h" or "--help".
    static bool asksForHelp(const std::vector<std::string>& args);
    // The usage line and one line for each option.
    static std::string usage();
    std::vector<std::string> buildArguments(unsigned mask = kAll) const;
    std::string buildCommandLine(unsigned mask = kAll) const;

    void normalize();
    std::string toStoredPath(const std::string& path) const;
    std::string toFullPath(const std::string& path) const;
    // Drive-letter paths, and on this platform paths starting with "/" or "\\".
    static bool isAbsolutePath(const std::string& path);
    // A relative directory taken from the current working directory.
    static std::string absoluteDirectory(const std::string& dir);

    bool validate() const;
    void dump() const;

private:
    std::string _projectDir;
    std::string _scriptFile;
    std::string _searchPathText;
    std::string _writablePath;
    veved2d::Size _frameSize{960.0f, 640.0f};
    float _frameScale = 1.0f;
    bool _showConsole = false;
    bool _writeDebugLog = false;
    veved2d::Vec2 _windowPosition{0.0f, 0.0f};
    int32_t _debuggerKind = kDebuggerNone;
    bool _appMenu = true;
    bool _resizableWindow = false;
    bool _retinaDisplay = false;
    std::string _debugLogFile = "debug.log";
    int32_t _consolePort = 6010;
    int32_t _uploadPort = 6020;
    std::string _bindAddress;
    std::vector<std::string> _searchPaths;
    std::vector<std::string> _firstSearchPaths;
};
