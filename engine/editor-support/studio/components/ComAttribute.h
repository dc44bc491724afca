#pragma once

// A game object's key/value attributes: values set at run time first, then
// the members of a JSON attribute file.

#include "engine/base/Value.h"
#include "engine/scene2d/nodes/Component.h"

#include <rapidjson/document.h>

#include <string>

namespace vevedstudio {

class ComAttribute : public veved2d::Component {
public:
    static const char* const COMPONENT_NAME;

    static ComAttribute* create();
    static veved2d::Ref* createInstance();

    ComAttribute();
    ~ComAttribute() override = default;
    bool init() override;
    bool serialize(void* r) override;

    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);

    // The run-time value, else the file's member of that type, else def.
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    bool getBool(const std::string& key, bool def = false) const;
    std::string getString(const std::string& key, const std::string& def = "") const;

    // Reads the attribute file; false when it is not JSON.
    bool parse(const std::string& jsonFile);

private:
    const rapidjson::Value* documentMember(const std::string& key) const;

    veved2d::ValueMap _dict;
    rapidjson::Document _doc;
};

} // namespace vevedstudio
