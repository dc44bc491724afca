#pragma once

// One component record of an older scene file, as the scene reader hands it
// to a component's serialize and to its target callback: the component's
// JSON object, or the child nodes of its binary element.

#include "engine/base/Data.h"

#include <rapidjson/document.h>

#include <string>
#include <utility>

namespace vevedstudio {

class BinaryFileLoader;
class BinaryNode;

// A new component after its init, autoreleased; null when init fails.
template <class T, class... Args>
T* createComponent(Args&&... args)
{
    auto* com = new T(std::forward<Args>(args)...);
    if (com->init()) {
        com->autorelease();
        return com;
    }
    delete com;
    return nullptr;
}

// Loads a binary file (resolved by name) into the loader; false for no
// data or a failed load. The bytes stay in data while the tree is read.
bool loadBinaryFile(const std::string& fileName, veved2d::Data& data, BinaryFileLoader& loader);

struct SerData {
    const rapidjson::Value* json = nullptr;
    // The first child node of the binary element (the others follow it).
    BinaryNode* node = nullptr;
    BinaryFileLoader* loader = nullptr;
    // How many child nodes there are (positional reads stop there).
    int childCount = 0;
};

// The record's n-th binary child, or null past its children.
BinaryNode* serDataChild(const SerData* data, int n);
// The value text of the n-th binary child, or null without that child.
const char* serDataValue(const SerData* data, int n);
// The children of the n-th binary child, as a record of their own (empty
// without that child or without children).
SerData serDataChildren(const SerData* data, int n);
// A record that holds neither form.
inline bool serDataEmpty(const SerData* data)
{
    return !data || (!data->json && !data->node);
}

// "classname" and "name" of a record; false for a missing or empty record
// and without a class name. The name is the class name when the record has
// none.
bool serDataNames(const SerData* data, std::string& className, std::string& name);

// The "fileData" of a record: the JSON member, or the children of the
// binary child at the given position. Absent members stay null (type -1).
struct SerFileData {
    bool present = false;
    const char* path = nullptr;
    const char* plist = nullptr;
    int resourceType = -1;
};
SerFileData serDataFile(const SerData* data, int binaryChild);

} // namespace vevedstudio
