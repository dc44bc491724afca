/*
 * Holds the simulator's configuration as plain fields that start with built-in defaults and are
 * overwritten by whatever valid members a JSON file supplies. The first getInstance() call creates
 * the one shared reader and at once runs readConfig() with an empty path, so the file search paths
 * should be set up before it. Later readConfig() calls work on the same object: a member that is
 * absent or of the wrong type leaves its field at the earlier value. The parsed tree stays in the
 * reader, so getDocument() can hand it out after the fields are filled.
 */
#include "app/SimulatorSettingsReader.h"

#include "app/JsonErrorText.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/files/FileUtils.h"

// Defined here and only declared in the header, which keeps rapidjson out of the header's
// includes. The destructor is defaulted in this file because unique_ptr needs the complete type
// there.
struct SimulatorSettingsReader::Document {
    rapidjson::Document doc;
};

namespace {

SimulatorSettingsReader* s_settingsReader = nullptr;

// A port member: an unsigned integer that is positive as a signed 32-bit value.
bool readPort(const rapidjson::Value& cfg, const char* name, int32_t& out)
{
    auto it = cfg.FindMember(name);
    if (it == cfg.MemberEnd() || !it->value.IsUint())
        return false;
    // A value above 2147483647 turns negative in this cast, so 4294967295 becomes -1 and is
    // refused below. On each failure out stays untouched and the caller keeps its earlier port.
    int32_t port = static_cast<int32_t>(it->value.GetUint());
    if (port <= 0)
        return false;
    out = port;
    return true;
}

} // namespace

SimulatorSettingsReader* SimulatorSettingsReader::getInstance()
{
    if (!s_settingsReader) {
        s_settingsReader = new SimulatorSettingsReader();
        s_settingsReader->readConfig();
    }
    return s_settingsReader;
}

void SimulatorSettingsReader::destroyInstance()
{
    // Pointers from getInstance() dangle after this; the next getInstance() builds a new reader
    // and reads the file again.
    delete s_settingsReader;
    s_settingsReader = nullptr;
}

SimulatorSettingsReader::SimulatorSettingsReader() : _document(new Document()) {}

SimulatorSettingsReader::~SimulatorSettingsReader() = default;

void SimulatorSettingsReader::setConsolePort(int32_t port)
{
    if (port > 0)
        _consolePort = port;
}

void SimulatorSettingsReader::setUploadPort(int32_t port)
{
    if (port > 0)
        _uploadPort = port;
}

void SimulatorSettingsReader::setDebugPort(int32_t port)
{
    if (port > 0)
        _debugPort = port;
}

ScreenSizePreset SimulatorSettingsReader::at(int index) const
{
    if (index < 0 || index >= count())
        throw std::out_of_range("invalid vector subscript");
    return _screenSizes[static_cast<size_t>(index)];
}

void SimulatorSettingsReader::readConfig(const std::string& path)
{
    auto* fu = veved2d::FileUtils::getInstance();
    std::string file = path.empty() ? fu->fullPathForFilename("config.json") : path;
    std::string text = fu->getStringFromFile(file);
    // Text that is empty ends the read before _configFile changes, so getConfigFile() still names
    // the last file that had content.
    if (text.empty())
        return;
    _configFile = file;

    rapidjson::Document& doc = _document->doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        veved2d::log("read json file %s failed because of %d (%s)", file.c_str(),
                     static_cast<int>(doc.GetParseError()), jsonErrorPlace(text, doc).c_str());
        return;
    }
    // The member lookups below are valid only on an object; a file whose root is an array or a
    // number changes no field.
    if (!doc.IsObject())
        return;

    auto cfgIt = doc.FindMember("init_cfg");
    if (cfgIt != doc.MemberEnd() && cfgIt->value.IsObject()) {
        const rapidjson::Value& cfg = cfgIt->value;
        auto w = cfg.FindMember("width");
        auto h = cfg.FindMember("height");
        if (w != cfg.MemberEnd() && h != cfg.MemberEnd() && w->value.IsUint() && h->value.IsUint()) {
            const unsigned width = w->value.GetUint();
            const unsigned height = h->value.GetUint();
            if (FrameBounds::sizeInRange(width, height)) {
                // The longer side is stored as the width whatever the file's order, so 640 x 960
                // becomes 960 x 640. The orientation is carried separately by isLandscape.
                _frameSize = veved2d::Size(static_cast<float>(std::max(width, height)),
                                           static_cast<float>(std::min(width, height)));
            } else {
                veved2d::log("read json file %s: frame size %u x %u is out of range (sides %g..%g), keeping %.0f x %.0f",
                             file.c_str(), width, height, FrameBounds::kMinSide, FrameBounds::kMaxSide,
                             _frameSize.width, _frameSize.height);
            }
        }
        auto name = cfg.FindMember("name");
        if (name != cfg.MemberEnd() && name->value.IsString())
            _viewName = name->value.GetString();
        auto landscape = cfg.FindMember("isLandscape");
        if (landscape != cfg.MemberEnd() && landscape->value.IsBool())
            _landscape = landscape->value.GetBool();
        auto entry = cfg.FindMember("entry");
        if (entry != cfg.MemberEnd() && entry->value.IsString())
            _entry = entry->value.GetString();
        readPort(cfg, "consolePort", _consolePort);
        readPort(cfg, "debugPort", _debugPort);
        readPort(cfg, "uploadPort", _uploadPort);
        auto top = cfg.FindMember("isWindowTop");
        if (top != cfg.MemberEnd() && top->value.IsBool())
            _windowTop = top->value.GetBool();
    }

    auto sizesIt = doc.FindMember("simulator_screen_size");
    if (sizesIt != doc.MemberEnd() && sizesIt->value.IsArray()) {
        for (const rapidjson::Value& item : sizesIt->value.GetArray()) {
            // An item that is incomplete or has a member of the wrong type is skipped alone; the
            // others in the array still load.
            if (!item.IsObject())
                continue;
            auto title = item.FindMember("title");
            auto w = item.FindMember("width");
            auto h = item.FindMember("height");
            if (title == item.MemberEnd() || w == item.MemberEnd() || h == item.MemberEnd())
                continue;
            if (!title->value.IsString() || !w->value.IsUint() || !h->value.IsUint())
                continue;
            ScreenSizePreset preset;
            preset.title = title->value.GetString();
            preset.width = static_cast<int32_t>(w->value.GetUint());
            preset.height = static_cast<int32_t>(h->value.GetUint());
            _screenSizes.push_back(preset);
        }
    }
}
