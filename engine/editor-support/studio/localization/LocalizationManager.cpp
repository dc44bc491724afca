/*
 * Translates text keys through one of two managers, one reading a JSON file and the other a binary
 * language set. Each is a singleton made on first use, and each answers with the key itself when
 * it has no text for it. A shared pointer names the manager in use and falls back to the binary
 * one when none is set. initLanguageData has to succeed before lookups give translations.
 */
#include "engine/editor-support/studio/localization/LocalizationManager.h"

#include <flatbuffers/flatbuffers.h>
#include <rapidjson/document.h>

#include "engine/base/Data.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/format/CsbVerifier.h"
#include "engine/platform/files/FileUtils.h"

namespace vevedstudio {

namespace {

JsonLocalizationManager* s_jsonInstance = nullptr;
BinLocalizationManager* s_binInstance = nullptr;
// Not an owner: setCurrentLocalizationManager stores the pointer it is given, and only the two
// destroyInstance calls delete their own instance.
ILocalizationManager* s_current = nullptr;
bool s_currentIsBinary = true;

} // namespace

struct JsonLocalizationManager::Document {
    rapidjson::Document doc;
};

JsonLocalizationManager* JsonLocalizationManager::getInstance()
{
    if (!s_jsonInstance)
        s_jsonInstance = new JsonLocalizationManager();
    return s_jsonInstance;
}

void JsonLocalizationManager::destroyInstance()
{
    // Cleared before the delete so the shared pointer never dangles; the next
    // getCurrentLocalizationManager then picks the binary manager.
    if (s_current == s_jsonInstance)
        s_current = nullptr;
    delete s_jsonInstance;
    s_jsonInstance = nullptr;
}

JsonLocalizationManager::~JsonLocalizationManager() = default;

bool JsonLocalizationManager::initLanguageData(const std::string& file)
{
    std::string text = veved2d::FileUtils::getInstance()->getStringFromFile(file);
    // An unreadable or empty file leaves the earlier language loaded, while a parse failure below
    // drops it.
    if (text.empty())
        return false;
    if (!_document)
        _document.reset(new Document());
    _document->doc.Parse(text.c_str(), text.size());
    // The root must be an object, since FindMember in the lookup requires one.
    if (_document->doc.HasParseError() || !_document->doc.IsObject()) {
        _document.reset();
        return false;
    }
    return true;
}

std::string JsonLocalizationManager::getLocalizationString(const std::string& key)
{
    if (!_document)
        return key;
    auto it = _document->doc.FindMember(key.c_str());
    if (it == _document->doc.MemberEnd() || !it->value.IsString())
        return key;
    // Passing the length keeps text with an embedded zero character whole.
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

BinLocalizationManager* BinLocalizationManager::getInstance()
{
    if (!s_binInstance)
        s_binInstance = new BinLocalizationManager();
    return s_binInstance;
}

void BinLocalizationManager::destroyInstance()
{
    if (s_current == s_binInstance)
        s_current = nullptr;
    delete s_binInstance;
    s_binInstance = nullptr;
}

bool BinLocalizationManager::initLanguageData(const std::string& file)
{
    // Cleared first, so after any failure lookups return their keys and not texts of the previous
    // language.
    _texts.clear();
    veved2d::Data data = veved2d::FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull() || data.getSize() <= 0)
        return false;
    const uint8_t* bytes = data.getBytes();
    size_t size = static_cast<size_t>(data.getSize());
    // The verifier checks the whole set, so a damaged file is refused
    // instead of read out of bounds.
    if (!csb::verifyCsbLanguageSet(bytes, size))
        return false;
    // The root is read only after verification. A set without items counts as a failure.
    const auto* items = flatbuffers::GetRoot<csb::CsbLanguageSet>(bytes)->languageItems();
    if (!items || items->size() == 0)
        return false;
    for (const csb::CsbLanguageItem* item : *items) {
        const flatbuffers::String* key = item->key();
        const flatbuffers::String* value = item->value();
        if (!key || key->size() == 0)
            continue;
        // A repeated key keeps its last value. A missing value is stored as empty text, which the
        // lookup returns instead of the key.
        _texts[key->str()] = value ? value->str() : std::string();
    }
    return true;
}

std::string BinLocalizationManager::getLocalizationString(const std::string& key)
{
    auto it = _texts.find(key);
    return it == _texts.end() ? key : it->second;
}

ILocalizationManager* getCurrentLocalizationManager()
{
    if (!s_current) {
        s_current = BinLocalizationManager::getInstance();
        s_currentIsBinary = true;
    }
    return s_current;
}

// The flag is taken on the caller's word. Passing null makes the next
// getCurrentLocalizationManager choose the binary manager and set the flag to true.
void setCurrentLocalizationManager(ILocalizationManager* manager, bool isBinary)
{
    s_current = manager;
    s_currentIsBinary = isBinary;
}

bool isBinaryLocalizationManager()
{
    return s_currentIsBinary;
}

} // namespace vevedstudio
