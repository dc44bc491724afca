#pragma once

// Writes binary armature files (".csb") from JSON armature text, for the
// armature readers' tests, fuzz seeds and benchmarks: the tree as the JSON
// gives it, except the members the binary reader takes by position. An
// armature lists a "classname", its "version" (0.1 when the JSON has none),
// "name" and "bone_data" first; a display its name (or its "plist"), then
// "displayType" and "skin_data".

#include "support/BinaryTreeWriter.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace armaturebinary {

namespace detail {

// The object with the named members first, in that order, then the others
// as they were.
inline void putFirst(rapidjson::Value& object, const std::vector<std::string>& keys,
                     rapidjson::Document::AllocatorType& allocator)
{
    rapidjson::Value ordered(rapidjson::kObjectType);
    for (const std::string& key : keys) {
        auto member = object.FindMember(key.c_str());
        if (member == object.MemberEnd())
            continue;
        ordered.AddMember(rapidjson::Value(key.c_str(), allocator), member->value, allocator);
        object.EraseMember(member);
    }
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member)
        ordered.AddMember(rapidjson::Value(member->name, allocator), member->value, allocator);
    object = ordered;
}

inline void orderArmature(rapidjson::Value& armature, rapidjson::Document::AllocatorType& allocator)
{
    if (!armature.IsObject())
        return;
    if (!armature.HasMember("classname"))
        armature.AddMember("classname", "ArmatureData", allocator);
    if (!armature.HasMember("version"))
        armature.AddMember("version", 0.1, allocator);
    if (armature.HasMember("bone_data") && armature["bone_data"].IsArray()) {
        for (rapidjson::Value& bone : armature["bone_data"].GetArray()) {
            if (!bone.IsObject() || !bone.HasMember("display_data") || !bone["display_data"].IsArray())
                continue;
            for (rapidjson::Value& display : bone["display_data"].GetArray()) {
                if (display.IsObject())
                    putFirst(display, {display.HasMember("name") ? "name" : "plist", "displayType", "skin_data"},
                             allocator);
            }
        }
    }
    putFirst(armature, {"classname", "version", "name", "bone_data"}, allocator);
}

} // namespace detail

// The body of a JSON armature text; empty when the text does not parse.
inline binarytree::Body bodyOf(const std::string& json)
{
    rapidjson::Document document;
    document.Parse(json.c_str());
    if (document.HasParseError())
        return binarytree::Body();
    if (document.IsObject() && document.HasMember("armature_data") && document["armature_data"].IsArray()) {
        for (rapidjson::Value& armature : document["armature_data"].GetArray())
            detail::orderArmature(armature, document.GetAllocator());
    }
    return binarytree::encode(document);
}

// The binary file of a JSON armature text; "" when the text does not parse.
inline std::string fromJson(const std::string& json, bool compressed = false)
{
    return binarytree::fileOf(bodyOf(json), compressed);
}

} // namespace armaturebinary
