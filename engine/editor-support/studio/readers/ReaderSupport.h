#pragma once

// What the node readers share: the XML value rules and the table defaults.

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"

#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace vevedstudio {
namespace readers {

// atoi/atof of an attribute text: the leading numeric prefix, else 0.
int xmlInt(const char* text);
float xmlFloat(const char* text);
// True only for the exact text "True".
bool xmlBool(const char* text);
inline const char* orEmpty(const char* text) { return text ? text : ""; }
// An alignment value of a file: 0 to 2 name the three alignments; any other
// reads as the default (LEFT, TOP), with a log line naming the key.
template <class Alignment>
Alignment checkedAlignment(long long value, const char* key)
{
    if (value < 0 || value > 2) {
        veved2d::log("%s: alignment %lld is not 0, 1 or 2; the default is used", key, value);
        return static_cast<Alignment>(0);
    }
    return static_cast<Alignment>(value);
}

// The enumerators of E, first to last, that a file field may name.
template <class E>
struct EnumRange {
    E first;
    E last;
};

// An enumeration value of a file: one of range; any other (a fraction
// truncated first) reads as def, with a log line naming the key.
template <class E>
E checkedEnum(double value, EnumRange<E> range, E def, const char* key)
{
    const int lo = static_cast<int>(range.first);
    const int hi = static_cast<int>(range.last);
    const auto v = veved2d::checked::inRange<int>(value, lo, hi);
    if (!v) {
        veved2d::log("%s: %.15g names no value from %d to %d; the default is used", key, value, lo, hi);
        return def;
    }
    return static_cast<E>(*v);
}

// The table a reader reads when its buffer has none: every field absent.
const flatbuffers::Table* emptyTable();

template <class T>
const T* tableAs(const flatbuffers::Table* table)
{
    return reinterpret_cast<const T*>(table ? table : emptyTable());
}

inline std::string text(const flatbuffers::String* s) { return s ? s->str() : std::string(); }

// The attributes of a resource child element ("FileData" and the like).
struct XmlResource {
    std::string path;
    std::string plist;
    std::string type;
    bool hasType = false;
};
XmlResource xmlResource(const tinyxml2::XMLElement* objectData, const char* elementName);

// A "BlendFunc" child's Src and Dst, 1 and 771 when absent.
csb::CsbBlendFunc xmlBlendFunc(const tinyxml2::XMLElement* objectData);

} // namespace readers
} // namespace vevedstudio

// The shared instance of reader class R: getInstance, destroyInstance and
// the factory's creator.
#define VEVED_READER_INSTANCE(R)            \
    namespace {                             \
    R* R##_instance = nullptr;              \
    }                                       \
    R* R::getInstance()                     \
    {                                       \
        if (!R##_instance)                  \
            R##_instance = new R();         \
        return R##_instance;                \
    }                                       \
    void R::destroyInstance()               \
    {                                       \
        delete R##_instance;                \
        R##_instance = nullptr;             \
    }                                       \
    veved2d::Ref* R::createInstance() { return getInstance(); }
