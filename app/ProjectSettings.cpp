/*
 * Keeps the launch settings of a project, reads them from command-line options and writes them
 * back as options. Stored paths use backslashes and a $(PROJDIR) marker in place of the project
 * directory, so they follow the project when it moves; toFullPath() turns them back into real
 * paths. The setters for these paths end in normalize(), which keeps that form whatever was passed
 * in. parseArguments() applies options from left to right through the setters, so a later option
 * overrides an earlier one.
 */
#include "app/ProjectSettings.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/editor-support/studio/localization/LocalizationManager.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/files/FileUtilsWin32.h"

namespace {

const char kMarker[] = "$(PROJDIR)";
// sizeof counts the terminating zero, which is not part of the marker: 11 - 1 = 10 characters.
const size_t kMarkerLength = sizeof(kMarker) - 1;

void toBackslashes(std::string& path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
}

bool endsWithBackslash(const std::string& s)
{
    return !s.empty() && s.back() == '\\';
}

bool startsWith(const std::string& s, const std::string& prefix)
{
    // The size test comes first so that a text shorter than the prefix is rejected at once; the
    // comparison is case-sensitive.
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// The pieces of "a;b;..." with one trailing empty piece dropped.
std::vector<std::string> splitSearchList(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t pos = text.find(';', start);
        if (pos == std::string::npos) {
            // After a final ';' start equals the size, so no empty piece is added. Empty pieces
            // further in are kept: "a;;b;" gives "a", "" and "b", and callers that don't want them
            // must skip them.
            if (start < text.size())
                pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
    return pieces;
}

std::string quoted(const std::string& text)
{
    std::string out = "\"" + text;
    if (endsWithBackslash(text))
        out += '\\';
    out += '"';
    return out;
}

} // namespace

std::string ProjectSettings::absoluteDirectory(const std::string& dir)
{
    if (ProjectSettings::isAbsolutePath(dir))
        return dir;
    char cwd[PATH_MAX];
    // Without a working directory there is nothing to join to, so the relative path is returned
    // unchanged.
    if (!getcwd(cwd, sizeof(cwd)))
        return dir;
    std::string base = cwd;
    // Both an empty name and "." mean the working directory itself. Other names are appended:
    // "game" under /home/u gives /home/u/game, with no further clean-up of ".." parts.
    if (dir.empty() || dir == ".")
        return base;
    return base + "/" + dir;
}

const char* const ProjectSettings::kProjectDirMarker = kMarker;
const char* const ProjectSettings::kMainScript = "src/main.lua";

// ---------------------------------------------------------------------------

ScreenSizePresetList* ScreenSizePresetList::getInstance()
{
    static ScreenSizePresetList* instance = new ScreenSizePresetList();
    return instance;
}

// Every entry lists its shorter side first. indexOf() relies on this, so a new preset must also be
// given in portrait form.
ScreenSizePresetList::ScreenSizePresetList()
    : _presets{
          {"iPhone 3Gs (320x480)", 320, 480},
          {"iPhone 4 (640x960)", 640, 960},
          {"iPhone 5 (640x1136)", 640, 1136},
          {"iPhone 6 (750x1334)", 750, 1334},
          {"iPhone 6Plus (1242x2208)", 1242, 2208},
          {"iPad (768x1024)", 768, 1024},
          {"iPad Retina (1536x2048)", 1536, 2048},
          {"Android (480x800)", 480, 800},
          {"Android (480x854)", 480, 854},
          {"Android (540x960)", 540, 960},
          {"Android (600x1024)", 600, 1024},
          {"Android (720x1280)", 720, 1280},
          {"Android (800x1280)", 800, 1280},
          {"Android (1080x1920)", 1080, 1920},
      }
{
}

ScreenSizePreset ScreenSizePresetList::at(int index) const
{
    // Negative values have to be caught before the cast to size_t, which would turn them into huge
    // indexes.
    if (index < 0 || index >= count())
        throw std::out_of_range("invalid vector subscript");
    return _presets[static_cast<size_t>(index)];
}

int ScreenSizePresetList::indexOf(const veved2d::Size& size) const
{
    // Frame sizes are within FrameBounds before they are stored.
    int w = static_cast<int>(size.width);
    int h = static_cast<int>(size.height);
    // Sorting the sides makes the match independent of orientation: 960 x 640 becomes 640 x 960
    // and finds index 1. A size that is not in the list gives -1.
    int lo = std::min(w, h);
    int hi = std::max(w, h);
    for (int i = 0; i < count(); ++i) {
        if (_presets[static_cast<size_t>(i)].width == lo && _presets[static_cast<size_t>(i)].height == hi)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------

ProjectSettings::ProjectSettings()
{
    // Puts even untouched fields into stored form; an empty script file, for example, becomes
    // "$(PROJDIR)\", which dump() recognises as no entry set.
    normalize();
}

void ProjectSettings::setProjectDir(const std::string& dir)
{
    // Paths already stored with the marker now point below the new directory, while absolute paths
    // that lie inside it are rewritten to use the marker.
    _projectDir = dir;
    normalize();
}

void ProjectSettings::setScriptFile(const std::string& file)
{
    _scriptFile = file;
    normalize();
}

void ProjectSettings::setWritablePath(const std::string& path)
{
    _writablePath = path;
    normalize();
}

void ProjectSettings::addSearchPathEntry(const std::string& path)
{
    if (path.empty())
        return;
    if (!_searchPathText.empty())
        _searchPathText += ';';
    // The text may itself hold several directories separated by ';'; normalize() splits the whole
    // list again and converts each piece.
    _searchPathText += path;
    normalize();
}

std::string ProjectSettings::getExpandedSearchPath() const
{
    std::string text = _searchPathText;
    // Scans on after each insertion, so a project directory that itself holds
    // the marker cannot loop forever.
    size_t pos = text.find(kMarker);
    while (pos != std::string::npos) {
        text.replace(pos, kMarkerLength, _projectDir);
        pos = text.find(kMarker, pos + _projectDir.size());
    }
    // Whatever the list ended with, exactly one ';' closes it, so an empty list becomes ";" rather
    // than an empty text.
    while (!text.empty() && text.back() == ';')
        text.pop_back();
    text += ';';
    return veved2d::toUnixPath(text);
}

void ProjectSettings::setLanguageDataPath(const std::string& path)
{
    // The length test keeps the subtraction from wrapping on short names. The suffix must be lower
    // case; any other ending selects the binary table.
    bool json = path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0;
    vevedstudio::ILocalizationManager* table = nullptr;
    if (json)
        table = vevedstudio::JsonLocalizationManager::getInstance();
    else
        table = vevedstudio::BinLocalizationManager::getInstance();
    // The data is loaded before the table becomes the current one.
    table->initLanguageData(path);
    vevedstudio::setCurrentLocalizationManager(table, !json);
}

void ProjectSettings::setFrameSize(const veved2d::Size& size)
{
    // A size out of range is ignored without a message and the old one stays; parseArguments()
    // makes the same test beforehand so that it can log the refusal.
    if (FrameBounds::sizeInRange(size.width, size.height))
        _frameSize = size;
}

void ProjectSettings::swapFrameOrientation()
{
    std::swap(_frameSize.width, _frameSize.height);
}

void ProjectSettings::makeFrameLandscape()
{
    // A square frame is swapped too, which changes nothing.
    if (!(_frameSize.width > _frameSize.height))
        swapFrameOrientation();
}

void ProjectSettings::makeFramePortrait()
{
    if (_frameSize.width > _frameSize.height)
        swapFrameOrientation();
}

void ProjectSettings::setFrameScale(float scale)
{
    if (FrameBounds::scaleInRange(scale))
        _frameScale = scale;
}

std::string ProjectSettings::getDebugLogFullPath() const
{
    if (isAbsolutePath(_debugLogFile))
        return _debugLogFile;
    return _projectDir + _debugLogFile;
}

bool ProjectSettings::takesValue(const std::string& option)
{
    // Must name the same options as the valueOptions table in parseArguments(). asksForHelp() uses
    // it to step over values, so an option missing here could have its value "-h" taken for a
    // request for help.
    static const char* const kValueOptions[] = {"-workdir", "-writable-path", "-entry", "-resolution", "-scale",
                                                "-write-debug-log", "-console", "-position", "-debugger", "-listen",
                                                "-search-path", "-first-search-path", "-language-data-path"};
    for (const char* name : kValueOptions) {
        if (option == name)
            return true;
    }
    return false;
}

void ProjectSettings::parseArguments(const std::vector<std::string>& args, bool warnUnknown)
{
    using ValueOption = void (*)(ProjectSettings&, const std::string&);
    using FlagOption = void (*)(ProjectSettings&);
    // Lambdas without captures convert to plain function pointers, so both tables can be static
    // and are built only on the first call. The settings object is passed in as an argument, and
    // the lambdas may use private members because they are written inside a member function.
    static const std::unordered_map<std::string, ValueOption> valueOptions = {
        {"-workdir",
         [](ProjectSettings& s, const std::string& v) {
             // A relative directory is resolved against the current working directory now, so a
             // later change of that directory has no effect on the setting.
             std::string dir = absoluteDirectory(v);
             s.setProjectDir(dir);
             if (s._writablePath.empty())
                 s.setWritablePath(dir);
         }},
        {"-writable-path", [](ProjectSettings& s, const std::string& v) { s.setWritablePath(v); }},
        {"-entry", [](ProjectSettings& s, const std::string& v) { s.setScriptFile(v); }},
        {"-resolution",
         [](ProjectSettings& s, const std::string& v) {
             // For "960x640" the first number ends at the 'x' and the second starts right after
             // it. A value with no 'x', or nothing before it, is ignored without a message.
             size_t x = v.find('x');
             if (x == std::string::npos || x == 0)
                 return;
             // Read like atoi, but a huge number saturates instead of wrapping.
             const long w = std::strtol(v.c_str(), nullptr, 10);
             const long h = std::strtol(v.c_str() + x + 1, nullptr, 10);
             // Tested on the full-width numbers, before the conversion to float in which Size
             // keeps them.
             if (!FrameBounds::sizeInRange(static_cast<double>(w), static_cast<double>(h))) {
                 veved2d::log("ProjectSettings::parseArguments() - -resolution %s is out of range (sides %g..%g), "
                              "keeping %.0f x %.0f",
                              v.c_str(), FrameBounds::kMinSide, FrameBounds::kMaxSide, s._frameSize.width,
                              s._frameSize.height);
                 return;
             }
             s.setFrameSize(veved2d::Size(static_cast<float>(w), static_cast<float>(h)));
         }},
        {"-scale",
         [](ProjectSettings& s, const std::string& v) {
             // atof gives 0 for text that is not a number, and that 0 then goes through the same
             // range test as any other value.
             const double scale = std::atof(v.c_str());
             if (!FrameBounds::scaleInRange(scale)) {
                 veved2d::log("ProjectSettings::parseArguments() - -scale %s is out of range (%g..%g), keeping %.2f",
                              v.c_str(), FrameBounds::kMinScale, FrameBounds::kMaxScale, s._frameScale);
                 return;
             }
             s.setFrameScale(static_cast<float>(scale));
         }},
        {"-write-debug-log",
         [](ProjectSettings& s, const std::string& v) {
             // Naming a file also switches the log on; no separate option is needed.
             s.setDebugLogFile(v);
             s.setDebugLogEnabled(true);
         }},
        {"-console", [](ProjectSettings& s, const std::string& v) { s.setShowConsole(v == "enable"); }},
        {"-position",
         [](ProjectSettings& s, const std::string& v) {
             // For "100,50" x is read up to the comma and y from just behind it. The whole
             // position is dropped if either coordinate is out of range, so the window never gets
             // half of a requested position.
             size_t comma = v.find(',');
             if (comma != std::string::npos && comma != 0) {
                 // Read like atoi, but a huge number saturates instead of wrapping.
                 const long x = std::strtol(v.c_str(), nullptr, 10);
                 const long y = std::strtol(v.c_str() + comma + 1, nullptr, 10);
                 const auto inScreen = [](long c) {
                     return veved2d::checked::inRange<int>(c, kMinWindowCoordinate, kMaxWindowCoordinate);
                 };
                 if (!inScreen(x) || !inScreen(y)) {
                     veved2d::log("ProjectSettings::parseArguments() - -position %s is out of range (%d..%d), "
                                  "the system places the window",
                                  v.c_str(), kMinWindowCoordinate, kMaxWindowCoordinate);
                     return;
                 }
                 s.setWindowPosition(veved2d::Vec2(static_cast<float>(x), static_cast<float>(y)));
             }
         }},
        {"-debugger",
         [](ProjectSettings& s, const std::string& v) {
             // Any other value leaves the debugger kind as it was.
             if (v == "codeide")
                 s.setDebuggerKind(kDebuggerCodeIDE);
             else if (v == "studio")
                 s.setDebuggerKind(kDebuggerStudio);
         }},
        {"-listen", [](ProjectSettings& s, const std::string& v) { s.setBindAddress(v); }},
        {"-search-path", [](ProjectSettings& s, const std::string& v) { s.setSearchPaths(splitSearchList(v)); }},
        {"-first-search-path",
         [](ProjectSettings& s, const std::string& v) { s.setFirstSearchPaths(splitSearchList(v)); }},
        {"-language-data-path", [](ProjectSettings& s, const std::string& v) { s.setLanguageDataPath(v); }},
    };
    // These options take no value. The orientation options set a fixed frame size instead of
    // turning the current one, so "-resolution 750x1334 -landscape" ends with 960 x 640.
    static const std::unordered_map<std::string, FlagOption> flagOptions = {
        {"-landscape", [](ProjectSettings& s) { s.setFrameSize(veved2d::Size(960.0f, 640.0f)); }},
        {"-portrait", [](ProjectSettings& s) { s.setFrameSize(veved2d::Size(640.0f, 960.0f)); }},
        {"-app-menu", [](ProjectSettings& s) { s._appMenu = true; }},
        {"-resize-window", [](ProjectSettings& s) { s._resizableWindow = true; }},
        {"-retina-display", [](ProjectSettings& s) { s._retinaDisplay = true; }},
        {"-port", [](ProjectSettings&) { veved2d::log("TODO:"); }},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        auto value = valueOptions.find(args[i]);
        if (value != valueOptions.end()) {
            // An option whose value is missing ends the parse.
            if (i + 1 >= args.size())
                return;
            // The next argument is taken as the value whatever it looks like: in "-workdir
            // -landscape" the second word becomes the directory and is not run as an option.
            value->second(*this, args[++i]);
            continue;
        }
        // Reached only for names that are not value options. Unknown words without a leading '-'
        // are passed over silently, and so is the first argument, which asksForHelp() skips as
        // well.
        auto flag = flagOptions.find(args[i]);
        if (flag != flagOptions.end())
            flag->second(*this);
        else if (warnUnknown && i > 0 && startsWith(args[i], "-"))
            veved2d::log("ProjectSettings::parseArguments() - unknown option %s, skipped (--help lists the options)",
                         args[i].c_str());
    }
}

namespace {

// The help texts are separate from the parser's tables, so a new option has to be added in both
// places to work and to be listed.
struct OptionHelp {
    const char* option;
    const char* text;
};

// One line per option of parseArguments, in its table's order.
const OptionHelp kOptionHelp[] = {
    {"-workdir DIR", "the project directory (holds config.json and src/main.lua)"},
    {"-writable-path DIR", "where the game may write (default: the project directory)"},
    {"-entry FILE", "the entry script kept in the settings (src/main.lua runs)"},
    {"-landscape", "frame size 960 x 640"},
    {"-portrait", "frame size 640 x 960"},
    {"-resolution WxH", "frame size in design pixels"},
    {"-scale N", "window zoom (0.1..4)"},
    {"-write-debug-log FILE", "copy the log into FILE (relative to the project directory)"},
    {"-console enable|disable", "show a console"},
    {"-position X,Y", "top-left corner of the window (-32768..32767)"},
    {"-debugger codeide|studio", "debugger kind"},
    {"-app-menu", "application menu on"},
    {"-resize-window", "the window may be resized"},
    {"-retina-display", "scale the frame, not the window, for the screen"},
    {"-port", "no effect (takes no value)"},
    {"-listen ADDRESS", "address the debug servers bind to"},
    {"-search-path A;B;...", "search directories"},
    {"-first-search-path A;B;...", "directories searched before all others"},
    {"-language-data-path FILE", "studio language table (.json or binary)"},
};

bool isHelpOption(const std::string& arg)
{
    return arg == "-h" || arg == "--help";
}

} // namespace

bool ProjectSettings::asksForHelp(const std::vector<std::string>& args)
{
    // Starts at 1 because the first argument is not treated as an option. If a value option comes
    // last, the extra step moves past the end and the loop simply stops.
    for (size_t i = 1; i < args.size(); ++i) {
        if (isHelpOption(args[i]))
            return true;
        // A value is no option: "-workdir -h" names a directory.
        if (takesValue(args[i]))
            ++i;
    }
    return false;
}

std::string ProjectSettings::usage()
{
    std::string text = "usage: game-client [OPTION...]   or   game-client DIR\n";
    auto line = [&text](const std::string& option, const char* help) {
        // Pads the option to a 28-character column: "-scale N" has 8 characters and gets 20
        // spaces. A longer option gets one space; without that case the unsigned subtraction would
        // wrap to an enormous count.
        text += "  " + option + std::string(option.size() < 28 ? 28 - option.size() : 1, ' ') + help + "\n";
    };
    line("DIR", "the project directory, as the only argument");
    for (const OptionHelp& option : kOptionHelp)
        line(option.option, option.text);
    line("-h, --help", "print this text and exit");
    return text;
}

// Only settings whose bit is set in the mask are written, and most are left out when they are
// empty or off. Directory and script values already contain their quotes, so buildCommandLine()
// can join the pieces with plain spaces.
std::vector<std::string> ProjectSettings::buildArguments(unsigned mask) const
{
    std::vector<std::string> out;
    auto add = [&out](const std::string& option, const std::string& value) {
        out.push_back(option);
        out.push_back(value);
    };

    if ((mask & kProjectDir) && !_projectDir.empty())
        add("-workdir", quoted(_projectDir));
    if (mask & kScriptFile) {
        std::string path = getScriptFullPath();
        if (!path.empty())
            add("-entry", quoted(path));
    }
    if (mask & kWritablePath) {
        std::string path = getWritableFullPath();
        if (!path.empty())
            add("-writable-path", quoted(path));
    }
    if (mask & kFrameSize) {
        // The sides are cut to whole numbers, giving the WIDTHxHEIGHT form that -resolution reads.
        add("-resolution", std::to_string(static_cast<int>(_frameSize.width)) + "x" +
                               std::to_string(static_cast<int>(_frameSize.height)));
    }
    // A scale of 1 or more produces no option. The precision counts significant digits, not
    // decimals, so 0.333 is written as 0.33.
    if ((mask & kFrameScale) && _frameScale < 1.0f) {
        std::ostringstream s;
        s.precision(2);
        s << _frameScale;
        add("-scale", s.str());
    }
    if ((mask & kWriteDebugLog) && _writeDebugLog)
        add("-write-debug-log", getDebugLogFullPath());
    if (mask & kShowConsole)
        add("-console", _showConsole ? "enable" : "disable");
    if ((mask & kWindowPosition) && _windowPosition.x != 0 && _windowPosition.y != 0) {
        add("-position", std::to_string(static_cast<int>(_windowPosition.x)) + "," +
                             std::to_string(static_cast<int>(_windowPosition.y)));
    }
    // A kind other than these two has no option value of its own, so nothing is written for it.
    if (mask & kDebugger) {
        if (_debuggerKind == kDebuggerCodeIDE)
            add("-debugger", "codeide");
        else if (_debuggerKind == kDebuggerStudio)
            add("-debugger", "studio");
    }
    if ((mask & kListen) && !_bindAddress.empty())
        add("-listen", _bindAddress);
    // Each directory is quoted on its own and the ';' stays outside the quotes: "a";"b".
    auto joinQuoted = [](const std::vector<std::string>& paths) {
        std::string text;
        for (size_t i = 0; i < paths.size(); ++i) {
            if (i)
                text += ';';
            text += quoted(paths[i]);
        }
        return text;
    };
    if ((mask & kSearchPath) && !_searchPaths.empty())
        add("-search-path", joinQuoted(_searchPaths));
    if ((mask & kFirstSearchPath) && !_firstSearchPaths.empty())
        add("-first-search-path", joinQuoted(_firstSearchPaths));
    return out;
}

std::string ProjectSettings::buildCommandLine(unsigned mask) const
{
    std::string line;
    for (const std::string& arg : buildArguments(mask)) {
        line += ' ';
        line += arg;
    }
    size_t first = line.find_first_not_of(' ');
    // Every argument was added with a space in front, so the leading one is cut off. With no
    // arguments there is nothing to find, and the result is empty.
    return first == std::string::npos ? std::string() : line.substr(first);
}

// The order matters: slashes are converted first because toStoredPath() compares text with the
// project directory, which must have its final form by then. Running it again on stored values
// changes nothing, so each setter can call it freely.
void ProjectSettings::normalize()
{
    toBackslashes(_projectDir);
    toBackslashes(_scriptFile);
    toBackslashes(_writablePath);
    toBackslashes(_searchPathText);

    if (!_projectDir.empty() && !endsWithBackslash(_projectDir))
        _projectDir += '\\';
    // The default is then stored as "$(PROJDIR)\", so it moves along when the project directory is
    // changed later.
    if (_writablePath.empty())
        _writablePath = _projectDir;
    if (!_writablePath.empty() && !endsWithBackslash(_writablePath))
        _writablePath += '\\';

    _writablePath = toStoredPath(_writablePath);
    _scriptFile = toStoredPath(_scriptFile);

    // Rebuilding the list drops empty pieces and anchors relative ones: ";a;;b" becomes
    // "$(PROJDIR)\a;$(PROJDIR)\b".
    std::string joined;
    for (const std::string& piece : splitSearchList(_searchPathText)) {
        if (piece.empty())
            continue;
        if (!joined.empty())
            joined += ';';
        joined += toStoredPath(piece);
    }
    _searchPathText = joined;
}

std::string ProjectSettings::toStoredPath(const std::string& path) const
{
    if (isAbsolutePath(path)) {
        // Absolute paths outside the project stay as they are. With the project in C:\game\,
        // C:\game\src\main.lua becomes $(PROJDIR)\src\main.lua; the cut removes the directory's
        // closing backslash as well, so one is put back after the marker.
        if (_projectDir.empty() || !startsWith(path, _projectDir))
            return path;
        return std::string(kMarker) + "\\" + path.substr(_projectDir.size());
    }
    // Already in stored form; adding a second marker would break toFullPath().
    if (startsWith(path, kMarker))
        return path;
    return std::string(kMarker) + "\\" + path;
}

std::string ProjectSettings::toFullPath(const std::string& path) const
{
    if (isAbsolutePath(path))
        return path;
    if (path.empty())
        return _projectDir;
    if (startsWith(path, kMarker)) {
        std::string rest = path.substr(kMarkerLength);
        if (!rest.empty() && rest[0] == '\\')
            rest.erase(0, 1);
        return _projectDir + rest;
    }
    return path;
}

bool ProjectSettings::isAbsolutePath(const std::string& path)
{
    // A drive prefix counts only with something after it, so "C:" alone is not absolute. Leading
    // slashes of either kind also count, which keeps Unix paths absolute after normalize() has
    // turned their slashes round.
    if (path.size() > 2 && path[1] == ':')
        return true;
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

bool ProjectSettings::validate() const
{
    auto* fu = veved2d::FileUtils::getInstance();
    // The paths are converted to forward slashes only for these checks; the stored settings are
    // not changed. All three must exist, and the first one missing ends the test.
    return fu->isDirectoryExist(veved2d::toUnixPath(_projectDir)) &&
           fu->isDirectoryExist(veved2d::toUnixPath(getWritableFullPath())) &&
           fu->isFileExist(veved2d::toUnixPath(getScriptFullPath()));
}

void ProjectSettings::dump() const
{
    veved2d::log("Project Config:");
    veved2d::log("    project dir: %s", _projectDir.c_str());
    veved2d::log("    writable path: %s", _writablePath.empty() ? "-" : _writablePath.c_str());
    veved2d::log("    script file: %s", _scriptFile.c_str());
    // The launch runs src/main.lua whatever the entry says.
    const std::string runs = veved2d::toUnixPath(_projectDir) + kMainScript;
    // This is the form normalize() gives an empty entry, so the note about an unused entry appears
    // only when one was really given.
    const bool entrySet = _scriptFile != std::string(kMarker) + "\\";
    veved2d::log("    runs: %s%s", runs.c_str(),
                 entrySet && veved2d::toUnixPath(getScriptFullPath()) != runs ? " (the entry is not used)" : "");
    veved2d::log("    frame size: %0.0f x %0.0f", _frameSize.width, _frameSize.height);
    veved2d::log("    frame scale: %0.2f", _frameScale);
    veved2d::log("    show console: %s", _showConsole ? "YES" : "NO");
    if (_writeDebugLog) {
        std::string full = getDebugLogFullPath();
        veved2d::log("    write debug log: %s (%s)", full.c_str(), full.c_str());
    } else {
        veved2d::log("    write debug log: %s (%s)", "NO", "");
    }
    veved2d::log("    listen: %s", _bindAddress.c_str());
    switch (_debuggerKind) {
    case kDebuggerLDT: veved2d::log("    debugger: Eclipse LDT"); break;
    case kDebuggerCodeIDE: veved2d::log("    debugger: Vivod Azad ADO"); break;
    case kDebuggerStudio: veved2d::log("    debugger: Veduz Uzorad"); break;
    default: veved2d::log("    debugger: none"); break;
    }
    // Lists the directories set through -search-path. Those added with addSearchPathEntry() are
    // kept in a separate text and do not appear here.
    veved2d::log("    add searching path:");
    for (const std::string& path : _searchPaths)
        veved2d::log("        %s", path.c_str());
    veved2d::log("\n\n");
}
