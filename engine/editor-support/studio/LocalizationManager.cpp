/*
 * Looks up display texts by key, from a JSON object or from a binary language set, each behind its
 * own singleton made on first use. initLanguageData loads a file, and getLocalizationString then
 * gives the text, or the key itself when no text is found. One pointer names the manager in use
 * and falls back to the binary one when none is set. The binary path verifies the set before it
 * reads the items.
 */
#include "engine/editor-support/studio/LocalizationManager.h"

#include <flatbuffers/flatbuffers.h>
#include <rapidjson/document.h>

#include "engine/base/Data.h"
#include "engine/platform/FileUtils.h"

namespace vevedstudio {

namespace {

JsonLocalizationManager* s_jsonInstance = nullptr;
BinLocalizationManager* s_binInstance = nullptr;
// Borrowed, not owned: it may point at a singleton above or at a manager set by the caller, so
// each destroyInstance clears it if it points at the object about to be deleted.
ILocalizationManager* s_current = nullptr;
bool s_currentIsBinary = true;

// Field slots of the language set and its items.
constexpr flatbuffers::voffset_t kLanguageItemsSlot = 4;
// Slots are byte offsets into the table's vtable, two bytes a field after a four-byte head: the
// first field is at 4, the second at 6.
constexpr flatbuffers::voffset_t kItemKeySlot = 4;
constexpr flatbuffers::voffset_t kItemValueSlot = 6;

using ItemVector = flatbuffers::Vector<flatbuffers::Offset<flatbuffers::Table>>;

// Checks the parts of the buffer that are read, so a damaged file is
// refused instead of read out of bounds.
bool verifyLanguageSet(const uint8_t* data, size_t size)
{
    flatbuffers::Verifier verifier(data, size);
    if (verifier.VerifyOffset(0) == 0)
        return false;
    auto* root = flatbuffers::GetRoot<flatbuffers::Table>(data);
    if (!root->VerifyTableStart(verifier) || !root->VerifyOffset(verifier, kLanguageItemsSlot))
        return false;
    auto* items = root->GetPointer<const ItemVector*>(kLanguageItemsSlot);
    // A set without an item vector passes the check; initLanguageData refuses it afterwards.
    if (items) {
        if (!verifier.VerifyVector(items))
            return false;
        for (flatbuffers::uoffset_t i = 0; i < items->size(); ++i) {
            auto* item = items->Get(i);
            if (!item->VerifyTableStart(verifier) || !item->VerifyOffset(verifier, kItemKeySlot) ||
                !item->VerifyOffset(verifier, kItemValueSlot))
                return false;
            // VerifyString accepts null, so an item may lack its key or value and the loader has
            // to test both.
            if (!verifier.VerifyString(item->GetPointer<const flatbuffers::String*>(kItemKeySlot)) ||
                !verifier.VerifyString(item->GetPointer<const flatbuffers::String*>(kItemValueSlot)))
                return false;
            // Pairs with VerifyTableStart, which counts one more level of depth; without it a long
            // list of items would run into the verifier's depth limit.
            verifier.EndTable();
        }
    }
    verifier.EndTable();
    return true;
}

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
    if (s_current == s_jsonInstance)
        s_current = nullptr;
    delete s_jsonInstance;
    s_jsonInstance = nullptr;
}

JsonLocalizationManager::~JsonLocalizationManager() = default;

bool JsonLocalizationManager::initLanguageData(const std::string& file)
{
    std::string text = veved2d::FileUtils::getInstance()->getStringFromFile(file);
    // Returns before the held document is touched, so texts loaded earlier stay in use. A parse
    // error or a root that is not an object drops them instead.
    if (text.empty())
        return false;
    if (!_document)
        _document.reset(new Document());
    _document->doc.Parse(text.c_str(), text.size());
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
    // A value that is not a string counts as missing, as GetString may only be called on strings.
    if (it == _document->doc.MemberEnd() || !it->value.IsString())
        return key;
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
    // Cleared before the file is read, so after a failed load each lookup gives back its key.
    _texts.clear();
    veved2d::Data data = veved2d::FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull() || data.getSize() <= 0)
        return false;
    const uint8_t* bytes = data.getBytes();
    size_t size = static_cast<size_t>(data.getSize());
    if (!verifyLanguageSet(bytes, size))
        return false;
    auto* root = flatbuffers::GetRoot<flatbuffers::Table>(bytes);
    auto* items = root->GetPointer<const ItemVector*>(kLanguageItemsSlot);
    if (!items || items->size() == 0)
        return false;
    for (flatbuffers::uoffset_t i = 0; i < items->size(); ++i) {
        auto* item = items->Get(i);
        auto* key = item->GetPointer<const flatbuffers::String*>(kItemKeySlot);
        auto* value = item->GetPointer<const flatbuffers::String*>(kItemValueSlot);
        if (!key || key->size() == 0)
            continue;
        // A repeated key keeps its last value. A missing value is stored as an empty string, and
        // the lookup returns that, not the key.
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

void setCurrentLocalizationManager(ILocalizationManager* manager, bool isBinary)
{
    // Null is accepted: the next getCurrentLocalizationManager then picks the binary manager and
    // sets the flag to true.
    s_current = manager;
    s_currentIsBinary = isBinary;
}

bool isBinaryLocalizationManager()
{
    return s_currentIsBinary;
}

} // namespace vevedstudio
