#pragma once

// One component record of an older scene file, as the scene reader hands it
// to a component's serialize and to its target callback: the component's
// JSON object, or the child nodes of its binary element.

#include "engine/base/Data.h"
#include "engine/base/ReadBudget.h"

#include <rapidjson/document.h>

#include <map>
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

// The files the components of one scene read, counted in the scene's read
// budget: a scene that names one file in thousands of components reads it
// only while its bytes allow. Each path is read once per scene to learn its
// size and content.
class ComponentFiles {
public:
    ComponentFiles() = default;
    ComponentFiles(const ComponentFiles&) = delete;
    ComponentFiles& operator=(const ComponentFiles&) = delete;

    veved2d::ReadBudget& budget() { return _budget; }
    const veved2d::ReadBudget& budget() const { return _budget; }

    // Brackets a top-level read (nested ones share it).
    void begin();
    void end() { _budget.end(); }

    // A component is about to read the file at a resolved path: false, with
    // the budget's one log line per read, once the budget is spent. A file
    // the engine keeps loaded (`cached`) costs a unit.
    bool admit(const std::string& fullPath, bool cached = false);

private:
    struct Known {
        size_t key = 0;
        size_t bytes = 0;
    };
    veved2d::ReadBudget _budget;
    std::map<std::string, Known> _known;
};

struct SerData {
    const rapidjson::Value* json = nullptr;
    // The first child node of the binary element (the others follow it).
    BinaryNode* node = nullptr;
    BinaryFileLoader* loader = nullptr;
    // How many child nodes there are (positional reads stop there).
    int childCount = 0;
    // The scene reader's files, which outlive the record (null outside a
    // scene read: nothing is counted).
    ComponentFiles* files = nullptr;
};

// Whether the component of a record may read the file: always outside a
// scene read, else as ComponentFiles::admit.
inline bool serDataAdmitFile(const SerData* data, const std::string& fullPath, bool cached = false)
{
    return !data || !data->files || data->files->admit(fullPath, cached);
}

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
