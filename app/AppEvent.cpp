#include "app/AppEvent.h"

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

AppEvent::AppEvent(const std::string& eventName, int32_t type)
    : veved2d::EventCustom(eventName), _eventName(eventName), _eventType(type)
{
}

// ---------------------------------------------------------------------------

struct SimulatorLanguageTable::Document {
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
    if (text.empty())
        return;
    _document->doc.Parse(text.c_str(), text.size());
    if (_document->doc.HasParseError()) {
        veved2d::log("[WARNING]:read json file %s failed because of %d", _fileName.c_str(),
                     static_cast<int>(_document->doc.GetParseError()));
    }
}

std::string SimulatorLanguageTable::translate(const std::string& languageCode, const std::string& text) const
{
    const rapidjson::Document& doc = _document->doc;
    if (doc.HasParseError() || !doc.IsObject())
        return text;
    auto lang = doc.FindMember(languageCode.c_str());
    if (lang == doc.MemberEnd() || !lang->value.IsObject())
        return text;
    auto entry = lang->value.FindMember(text.c_str());
    if (entry == lang->value.MemberEnd() || !entry->value.IsString())
        return text;
    return entry->value.GetString();
}
