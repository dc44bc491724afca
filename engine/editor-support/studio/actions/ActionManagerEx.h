#pragma once

// The process-wide store of the older UI animations, keyed by the bare name
// of the interface file they came from, and the studio version of the
// interface file last read, which the action nodes read their frames by.

#include "engine/base/Ref.h"

#include <rapidjson/document.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace veved2d {
class CallFunc;
}

namespace vevedstudio {

class ActionObject;
class BinaryFileLoader;
class BinaryNode;

class ActionManagerEx : public veved2d::Ref {
public:
    static ActionManagerEx* getInstance();
    static void destroyInstance();

    // Reads the "animation" object of a JSON interface file.
    void initWithDictionary(const char* file, const rapidjson::Value& dictionary, veved2d::Ref* root,
                            int version = 1600);
    // The same from the "animation" node of an older binary file.
    void initWithBinary(const char* file, veved2d::Ref* root, BinaryFileLoader* loader, BinaryNode* animation);

    ActionObject* getActionByName(const char* file, const char* name);
    ActionObject* playActionByName(const char* file, const char* name);
    ActionObject* playActionByName(const char* file, const char* name, veved2d::CallFunc* callback);
    ActionObject* stopActionByName(const char* file, const char* name);
    void releaseActions();

    int getStudioVersionNumber() const { return _studioVersionNumber; }

private:
    ActionManagerEx() = default;
    ~ActionManagerEx() override;
    // Puts the list under the key, releasing the one it replaces.
    void store(const std::string& key, std::vector<ActionObject*> actions);

    // Plain: each list holds one reference per action, taken by its loader
    // and released by store when replaced and by releaseActions.
    std::unordered_map<std::string, std::vector<ActionObject*>> _actionTable;
    int _studioVersionNumber = 0;
};

} // namespace vevedstudio
