/*
 * Turns XML attribute text into the numbers, flags, resource paths and blend pairs that the node
 * readers write, and supplies the table that stands in for an absent one. The helpers keep no
 * state between calls, and null text reads as 0 or false.
 */
#include "engine/editor-support/studio/readers/ReaderSupport.h"

#include <tinyxml2.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace vevedstudio {
namespace readers {

int xmlInt(const char* text)
{
    if (!text)
        return 0;
    long long v = std::strtoll(text, nullptr, 10);
    // Out-of-range values keep their low 32 bits: 4294967295 reads as -1. strtoll first clamps
    // text too large for long long, so a huge positive number reads as -1 too.
    if (v > INT_MAX || v < INT_MIN)
        return static_cast<int>(static_cast<unsigned long long>(v) & 0xFFFFFFFFull);
    return static_cast<int>(v);
}

float xmlFloat(const char* text)
{
    return text ? std::strtof(text, nullptr) : 0.0f;
}

bool xmlBool(const char* text)
{
    return text && std::strcmp(text, "True") == 0;
}

const flatbuffers::Table* emptyTable()
{
    // A table of no fields: a vtable of 4 bytes and the table's offset to it.
    alignas(4) static const uint8_t kEmpty[] = {4, 0, 4, 0, 4, 0, 0, 0};
    // The table starts 4 bytes in, and its stored offset of 4 leads back to the vtable. The size
    // of 4 there leaves no field slots, so a field accessor finds nothing and returns its default.
    return reinterpret_cast<const flatbuffers::Table*>(kEmpty + 4);
}

XmlResource xmlResource(const tinyxml2::XMLElement* objectData, const char* elementName)
{
    XmlResource res;
    for (auto* child = objectData->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // When several children match, a later one overwrites just the attributes it carries.
        if (std::strcmp(child->Name(), elementName) != 0)
            continue;
        for (auto* a = child->FirstAttribute(); a; a = a->Next()) {
            if (std::strcmp(a->Name(), "Path") == 0) {
                res.path = a->Value();
            } else if (std::strcmp(a->Name(), "Plist") == 0) {
                res.plist = a->Value();
            } else if (std::strcmp(a->Name(), "Type") == 0) {
                res.type = a->Value();
                res.hasType = true;
            }
        }
    }
    return res;
}

csb::CsbBlendFunc xmlBlendFunc(const tinyxml2::XMLElement* objectData)
{
    int src = 1, dst = 771;
    for (auto* child = objectData->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "BlendFunc") != 0)
            continue;
        for (auto* a = child->FirstAttribute(); a; a = a->Next()) {
            if (std::strcmp(a->Name(), "Src") == 0)
                src = xmlInt(a->Value());
            else if (std::strcmp(a->Name(), "Dst") == 0)
                dst = xmlInt(a->Value());
        }
    }
    return csb::CsbBlendFunc(src, dst);
}

} // namespace readers
} // namespace vevedstudio
