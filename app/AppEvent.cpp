/*
 * Supplies the simulator window with its menu and file-drop event type, the user's locale and a
 * machine identifier, and translations for its menu texts. The two singletons are built on first
 * use and never deleted, so they stay usable until the process ends. The language table is read
 * once from a JSON file, and every lookup that fails falls back to the English text it was given.
 */
#include "app/AppEvent.h"

#include "app/JsonErrorText.h"

#include <rapidjson/document.h>

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/platform/win32/NetworkAdapters.h"
#include "engine/platform/win32/UserLocale.h"
#include "engine/platform/files/FileUtils.h"

AppEvent::AppEvent(const std::string& eventName, int32_t type)
    : veved2d::EventCustom(eventName), _eventName(eventName), _eventType(type)
{
}

// ---------------------------------------------------------------------------

SimulatorDeviceInfo* SimulatorDeviceInfo::getInstance()
{
    static SimulatorDeviceInfo* info = [] {
        auto* i = new SimulatorDeviceInfo();
        i->updateLanguage();
        // The result is dropped here; the call is made to fill the cached identifier early.
        i->getMachineId();
        return i;
    }();
    return info;
}

void SimulatorDeviceInfo::updateLanguage()
{
    // An empty locale name leaves the default "en" in place.
    std::string name = veved2d::getUserDefaultLocale().name;
    if (!name.empty())
        _languageCode = name;
}

std::string SimulatorDeviceInfo::getMachineId()
{
    // Once found, the identifier is kept for the whole run, even if the adapters change.
    if (!_machineId.empty())
        return _machineId;
    std::vector<veved2d::HardwareAddress> adapters = veved2d::listAdapterAddresses();
    if (adapters.empty()) {
        _machineId = "guid-fixed-1234567890";
    } else {
        const veved2d::HardwareAddress& a = adapters.front();
        // Six two-digit bytes and five dashes make 17 characters, plus one for the terminating
        // zero.
        char text[18];
        std::snprintf(text, sizeof(text), "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
        _machineId = text;
    }
    return _machineId;
}

// ---------------------------------------------------------------------------

struct SimulatorLanguageTable::Document {
    // Defined here so that the header needs no rapidjson include.
    rapidjson::Document doc;
};

SimulatorLanguageTable* SimulatorLanguageTable::getInstance()
{
    static SimulatorLanguageTable* table = [] {
        auto* t = new SimulatorLanguageTable();
        t->load();
        return t;
    }();
    return table;
}

SimulatorLanguageTable::SimulatorLanguageTable() : _document(new Document()) {}

SimulatorLanguageTable::~SimulatorLanguageTable()
{
    delete _document;
}

void SimulatorLanguageTable::load()
{
    if (_loaded)
        return;
    _loaded = true;  // a failed load is not repeated
    auto* fu = veved2d::FileUtils::getInstance();
    if (!fu->isFileExist(_fileName)) {
        veved2d::log("[WARNING]:not find %s", _fileName.c_str());
        return;
    }
    std::string text = fu->getStringFromFile(fu->fullPathForFilename(_fileName));
    // The document then stays a JSON null, which translate() treats as having no entries.
    if (text.empty())
        return;
    _document->doc.Parse(text.c_str(), text.size());
    if (_document->doc.HasParseError()) {
        veved2d::log("[WARNING]:read json file %s failed because of %d (%s)", _fileName.c_str(),
                     static_cast<int>(_document->doc.GetParseError()), jsonErrorPlace(text, _document->doc).c_str());
    }
}

bool SimulatorLanguageTable::needsTable(const std::string& languageCode)
{
    // The dash matters: "en-US" needs no table, while a code such as "enm" does. An empty code
    // also counts as needing one.
    return languageCode != "en" && languageCode.compare(0, 3, "en-") != 0;
}

std::string SimulatorLanguageTable::translate(const std::string& languageCode, const std::string& text) const
{
    const rapidjson::Document& doc = _document->doc;
    // Covers both a failed parse and a document that was never filled.
    if (doc.HasParseError() || !doc.IsObject())
        return text;
    // The code must match a key exactly: "zh-CN" does not fall back to an entry named "zh".
    auto lang = doc.FindMember(languageCode.c_str());
    if (lang == doc.MemberEnd() || !lang->value.IsObject())
        return text;
    auto entry = lang->value.FindMember(text.c_str());
    if (entry == lang->value.MemberEnd() || !entry->value.IsString())
        return text;
    return entry->value.GetString();
}
