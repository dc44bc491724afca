/*
 * Answers typed look-ups from two layers: _dict, which the setters fill, and _doc, the JSON
 * document that parse fills. Each getter tries _dict first and turns to documentMember only when
 * the key is absent there. A scene record enters through serialize, which takes the name and file
 * from the record, resolves the path and hands it to parse.
 */
#include "engine/editor-support/studio/components/ComAttribute.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/older/SerData.h"
#include "engine/editor-support/studio/older/StudioJson.h"
#include "engine/platform/files/FileUtils.h"

namespace vevedstudio {

namespace {
const veved2d::ObjectFactory::TInfo comAttributeFactoryRecord("ComAttribute", &ComAttribute::createInstance);
}

const char* const ComAttribute::COMPONENT_NAME = "CCComAttribute";

ComAttribute* ComAttribute::create()
{
    return createComponent<ComAttribute>();
}

veved2d::Ref* ComAttribute::createInstance()
{
    return create();
}

ComAttribute::ComAttribute()
{
    _name = COMPONENT_NAME;
    // A default-made rapidjson document is null; as an empty object it can be searched before a
    // file is parsed.
    _doc.SetObject();
}

bool ComAttribute::init()
{
    return true;
}

void ComAttribute::setInt(const std::string& key, int value)
{
    _dict[key] = veved2d::Value(value);
}

void ComAttribute::setFloat(const std::string& key, float value)
{
    _dict[key] = veved2d::Value(value);
}

void ComAttribute::setBool(const std::string& key, bool value)
{
    _dict[key] = veved2d::Value(value);
}

void ComAttribute::setString(const std::string& key, const std::string& value)
{
    _dict[key] = veved2d::Value(value);
}

const rapidjson::Value* ComAttribute::documentMember(const std::string& key) const
{
    // FindMember may only be called on an object, so any other root counts as a missing member.
    if (!_doc.IsObject())
        return nullptr;
    const auto it = _doc.FindMember(rapidjson::StringRef(key.c_str(), key.size()));
    return it == _doc.MemberEnd() ? nullptr : &it->value;
}

int ComAttribute::getInt(const std::string& key, int def) const
{
    const auto it = _dict.find(key);
    // A run-time entry ends the search whatever type it was set with; asInt does the reading and
    // the file's member of that key stays hidden.
    if (it != _dict.end())
        return it->second.asInt();
    const rapidjson::Value* v = documentMember(key);
    if (v && v->IsInt())
        return v->GetInt();
    // Reached by numbers written as 3.0, which rapidjson stores as a double, and by whole numbers
    // beyond int, such as 3000000000.
    if (v && v->IsNumber()) {
        // A file's number that no int holds reads as the default.
        const std::string field = "ComAttribute \"" + key + "\" (the default taken)";
        return veved2d::checked::refuse<int>(v->GetDouble(), field.c_str()).value_or(def);
    }
    return def;
}

float ComAttribute::getFloat(const std::string& key, float def) const
{
    const auto it = _dict.find(key);
    if (it != _dict.end())
        return it->second.asFloat();
    const rapidjson::Value* v = documentMember(key);
    return v && v->IsNumber() ? veved2d::checked::toFloat(v->GetDouble()) : def;
}

bool ComAttribute::getBool(const std::string& key, bool def) const
{
    const auto it = _dict.find(key);
    if (it != _dict.end())
        return it->second.asBool();
    const rapidjson::Value* v = documentMember(key);
    return v && v->IsBool() ? v->GetBool() : def;
}

std::string ComAttribute::getString(const std::string& key, const std::string& def) const
{
    const auto it = _dict.find(key);
    if (it != _dict.end())
        return it->second.asString();
    const rapidjson::Value* v = documentMember(key);
    // The length is passed along, so a string with an embedded zero character is not cut short.
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : def;
}

bool ComAttribute::parse(const std::string& jsonFile)
{
    const std::string text = veved2d::FileUtils::getInstance()->getStringFromFile(jsonFile);
    return parseStudioJson(_doc, text);
}

bool ComAttribute::serialize(void* r)
{
    const auto* data = static_cast<const SerData*>(r);
    std::string className, name;
    if (!serDataNames(data, className, name))
        return false;
    const SerFileData file = serDataFile(data, 3);
    if (!file.present || !file.path || file.resourceType != 0)
        return false;
    // Set once the record is accepted, so the name stays changed even if the file is then refused
    // or fails to parse.
    setName(name);
    const std::string path = veved2d::FileUtils::getInstance()->fullPathForFilename(file.path);
    // The short circuit matters: a file that is not admitted is never read.
    return serDataAdmitFile(data, path) && parse(path);
}

} // namespace vevedstudio
