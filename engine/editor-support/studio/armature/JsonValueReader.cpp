/*
 * Reads typed values out of parsed rapidjson documents, with a default for what is absent or of
 * the wrong type. The getters find their value through member and element, which answer a miss
 * with one shared null value instead of failing. Lookups can therefore be chained through absent
 * levels and checked once at the end. The reader keeps no state of its own, and the references and
 * strings it returns from a document are valid as long as that document is.
 */
#include "engine/editor-support/studio/armature/JsonValueReader.h"

#include "engine/base/CheckedNumbers.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

namespace vevedstudio {

namespace {

const rapidjson::Value& member(const rapidjson::Value& v, const char* key)
{
    // FindMember may be used on objects only, so other types, the shared null among them, end
    // here.
    if (!v.IsObject() || !key)
        return JsonValueReader::nullValue();
    auto it = v.FindMember(key);
    return it == v.MemberEnd() ? JsonValueReader::nullValue() : it->value;
}

const rapidjson::Value& element(const rapidjson::Value& array, int index)
{
    // The sign is tested before the cast, which would turn -1 into a huge unsigned index.
    if (!array.IsArray() || index < 0 || static_cast<rapidjson::SizeType>(index) >= array.Size())
        return JsonValueReader::nullValue();
    return array[static_cast<rapidjson::SizeType>(index)];
}

const char* asString(const rapidjson::Value& v, const char* def)
{
    // The default is passed back as it is, so a null default gives a null result.
    return v.IsString() ? v.GetString() : def;
}

} // namespace

JsonValueReader* JsonValueReader::getInstance()
{
    static JsonValueReader instance;
    return &instance;
}

// Nothing to free: the instance is static, and pointers from getInstance stay valid after this
// call.
void JsonValueReader::destroyInstance()
{
}

const rapidjson::Value& JsonValueReader::nullValue()
{
    static const rapidjson::Value null;
    return null;
}

bool JsonValueReader::hasValue(const rapidjson::Value& v) const
{
    // An absent member and one written as null look alike here.
    return !v.IsNull();
}

bool JsonValueReader::hasIndex(const rapidjson::Value& v, int index) const
{
    return v.IsArray() && index >= 0 && static_cast<rapidjson::SizeType>(index) < v.Size();
}

bool JsonValueReader::hasMember(const rapidjson::Value& v, const char* key) const
{
    // Differs from hasValue: a member written as null counts as present.
    return v.IsObject() && key && v.HasMember(key);
}

int JsonValueReader::getIntValue(const rapidjson::Value& v, const char* key, int def) const
{
    // a number past int's range reads as def, with one line naming the key
    const rapidjson::Value& m = member(v, key);
    // Any JSON number is accepted, so 3 and 3.0 both read as 3, while the string "3" gives the
    // default.
    return m.IsNumber() ? veved2d::checked::refuse<int>(m.GetDouble(), key).value_or(def) : def;
}

float JsonValueReader::getFloatValue(const rapidjson::Value& v, const char* key, float def) const
{
    // past float's range the value saturates
    const rapidjson::Value& m = member(v, key);
    // For example, 1e39 reads as FLT_MAX.
    return m.IsNumber() ? veved2d::checked::clamp<float>(m.GetDouble(), -FLT_MAX, FLT_MAX).value_or(def) : def;
}

bool JsonValueReader::getBoolValue(const rapidjson::Value& v, const char* key, bool def) const
{
    const rapidjson::Value& m = member(v, key);
    // The default covers absent and null; any other value but true reads as false, so 1 is false
    // even when the default is true.
    return m.IsNull() ? def : m.IsTrue();
}

const char* JsonValueReader::getStringValue(const rapidjson::Value& v, const char* key, const char* def) const
{
    return asString(member(v, key), def);
}

int JsonValueReader::getArrayCount(const rapidjson::Value& v, const char* key, int def) const
{
    const rapidjson::Value& m = member(v, key);
    // An empty array counts 0, which a caller can tell from an absent one by passing a negative
    // default. The size check keeps the cast below in range.
    if (!m.IsArray() || m.Size() > static_cast<rapidjson::SizeType>(INT_MAX))
        return def;
    return static_cast<int>(m.Size());
}

int JsonValueReader::getIntValueFromArray(const rapidjson::Value& v, const char* key, int index, int def) const
{
    const rapidjson::Value& e = element(member(v, key), index);
    // A refused element is reported under the key of its array.
    return e.IsNumber() ? veved2d::checked::refuse<int>(e.GetDouble(), key).value_or(def) : def;
}

float JsonValueReader::getFloatValueFromArray(const rapidjson::Value& v, const char* key, int index,
                                              float def) const
{
    const rapidjson::Value& e = element(member(v, key), index);
    return e.IsNumber() ? veved2d::checked::clamp<float>(e.GetDouble(), -FLT_MAX, FLT_MAX).value_or(def) : def;
}

bool JsonValueReader::getBoolValueFromArray(const rapidjson::Value& v, const char* key, int index, bool def) const
{
    const rapidjson::Value& e = element(member(v, key), index);
    // An index past the end reads as null and so gives the default.
    return e.IsNull() ? def : e.IsTrue();
}

const char* JsonValueReader::getStringValueFromArray(const rapidjson::Value& v, const char* key, int index,
                                                     const char* def) const
{
    return asString(element(member(v, key), index), def);
}

const rapidjson::Value& JsonValueReader::getSubDictionary(const rapidjson::Value& v, const char* key) const
{
    // A miss returns the shared null, which can be passed in again: asking an absent "a" for its
    // "b" gives null once more.
    return member(v, key);
}

const rapidjson::Value& JsonValueReader::getSubDictionary(const rapidjson::Value& v, const char* key,
                                                          int index) const
{
    return element(member(v, key), index);
}

const rapidjson::Value& JsonValueReader::getSubDictionary(const rapidjson::Value& v, int index) const
{
    // Here the value itself is the array; the overload above looks it up by key first.
    return element(v, index);
}

const rapidjson::Value& JsonValueReader::getDictionaryFromArray(const rapidjson::Value& v, const char* key,
                                                                int index) const
{
    // The same lookup under another name; the element may be of any type, not just an object.
    return getSubDictionary(v, key, index);
}

} // namespace vevedstudio
