#pragma once

// The accessor every studio JSON reader reads through: a member or an
// element of an array member as an int, float, bool or text, or the
// caller's default when it is missing, null or of another kind. It has no
// state and runs on any thread.

#include <rapidjson/document.h>

namespace vevedstudio {

class JsonValueReader {
public:
    // Created once, safely from any thread. It has nothing to free, so
    // destroyInstance leaves it to the next getInstance.
    static JsonValueReader* getInstance();
    static void destroyInstance();

    // The value shared by every missing member and element.
    static const rapidjson::Value& nullValue();

    bool hasValue(const rapidjson::Value& v) const;
    bool hasIndex(const rapidjson::Value& v, int index) const;
    bool hasMember(const rapidjson::Value& v, const char* key) const;

    // Any number truncated toward zero; the default outside the int range.
    int getIntValue(const rapidjson::Value& v, const char* key, int def) const;
    float getFloatValue(const rapidjson::Value& v, const char* key, float def) const;
    // True only for the literal true.
    bool getBoolValue(const rapidjson::Value& v, const char* key, bool def) const;
    const char* getStringValue(const rapidjson::Value& v, const char* key, const char* def = nullptr) const;
    int getArrayCount(const rapidjson::Value& v, const char* key, int def = 0) const;

    int getIntValueFromArray(const rapidjson::Value& v, const char* key, int index, int def) const;
    float getFloatValueFromArray(const rapidjson::Value& v, const char* key, int index, float def) const;
    bool getBoolValueFromArray(const rapidjson::Value& v, const char* key, int index, bool def) const;
    const char* getStringValueFromArray(const rapidjson::Value& v, const char* key, int index,
                                        const char* def) const;

    // A null value for what is not there.
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& v, const char* key) const;
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& v, const char* key, int index) const;
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& v, int index) const;
    const rapidjson::Value& getDictionaryFromArray(const rapidjson::Value& v, const char* key, int index) const;

private:
    JsonValueReader() = default;
    ~JsonValueReader() = default;
};

} // namespace vevedstudio
