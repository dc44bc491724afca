/*
 * Keeps the loaded actions in lists under the bare name of their interface file and finds them
 * there to be played or stopped. Both loaders first build a whole list and then hand it to store,
 * which puts it in the table in place of an older one. A lookup shortens its file argument in the
 * same way, so a full path and a bare name reach the same list. The table owns one reference to
 * each action until its list is replaced or releaseActions runs.
 */
#include "engine/editor-support/studio/actions/ActionManagerEx.h"

#include "engine/editor-support/studio/actions/ActionObject.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"

#include <cstring>

namespace vevedstudio {

namespace {
ActionManagerEx* sharedActionManager = nullptr;
}

ActionManagerEx* ActionManagerEx::getInstance()
{
    if (!sharedActionManager)
        sharedActionManager = new ActionManagerEx();
    return sharedActionManager;
}

void ActionManagerEx::destroyInstance()
{
    // Emptied while the shared pointer still names this manager: code run by a release that calls
    // getInstance gets this one, not a second. The destructor's own releaseActions then finds only
    // what was added meanwhile.
    if (sharedActionManager)
        sharedActionManager->releaseActions();
    delete sharedActionManager;
    sharedActionManager = nullptr;
}

ActionManagerEx::~ActionManagerEx()
{
    releaseActions();
}

namespace {

// Actions are kept under the file name without its folders.
std::string keyOf(const char* file)
{
    // "ui/menu/Main.json" gives "Main.json", and null gives the empty key. Files of the same name
    // in different folders share one key, so the later load replaces the earlier.
    const std::string path = file ? file : "";
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void releaseAll(std::vector<ActionObject*>& actions)
{
    for (ActionObject* action : actions)
        action->release();
    actions.clear();
}

} // namespace

void ActionManagerEx::initWithDictionary(const char* file, const rapidjson::Value& dictionary, veved2d::Ref* root,
                                         int version)
{
    // Set before the loop, since the action nodes read it while they load their move frames.
    _studioVersionNumber = version;
    const JsonValueReader* json = JsonValueReader::getInstance();
    std::vector<ActionObject*> actions;
    const int count = json->getArrayCount(dictionary, "actionlist");
    for (int i = 0; i < count; ++i) {
        auto* action = new ActionObject();
        action->initWithDictionary(json->getDictionaryFromArray(dictionary, "actionlist", i), root);
        // The reference from new passes to the list; releaseAll gives it back.
        actions.push_back(action);
    }
    store(keyOf(file), std::move(actions));
}

void ActionManagerEx::initWithBinary(const char* file, veved2d::Ref* root, BinaryFileLoader* loader,
                                     BinaryNode* animation)
{
    std::vector<ActionObject*> actions;
    BinaryNode* list = nullptr;
    // Without a loader or an animation node the list stays empty, and store still puts it in place
    // of the older one.
    const int children = loader && animation ? animation->getChildCount() : 0;
    for (int i = 0; i < children && !list; ++i) {
        BinaryNode* child = animation->getChild(loader, i);
        if (!child)
            break;
        if (std::strcmp(child->getName(loader), "actionlist") == 0)
            list = child;
    }
    for (int i = 0; list && i < list->getChildCount(); ++i) {
        BinaryNode* entry = list->getChild(loader, i);
        if (!entry)
            break;
        auto* action = new ActionObject();
        action->initWithBinary(loader, entry, root);
        actions.push_back(action);
    }
    store(keyOf(file), std::move(actions));
}

void ActionManagerEx::store(const std::string& key, std::vector<ActionObject*> actions)
{
    auto found = _actionTable.find(key);
    if (found == _actionTable.end()) {
        _actionTable.emplace(key, std::move(actions));
        return;
    }
    // The old list goes after the new one is in place: a release may run
    // code that reads the table.
    std::vector<ActionObject*> old = std::move(found->second);
    found->second = std::move(actions);
    releaseAll(old);
}

ActionObject* ActionManagerEx::getActionByName(const char* file, const char* name)
{
    auto found = _actionTable.find(keyOf(file));
    if (found == _actionTable.end() || !name)
        return nullptr;
    // The first action in file order wins when two have the same name.
    for (ActionObject* action : found->second)
        if (std::strcmp(action->getName(), name) == 0)
            return action;
    return nullptr;
}

ActionObject* ActionManagerEx::playActionByName(const char* file, const char* name)
{
    ActionObject* action = getActionByName(file, name);
    if (action)
        action->play();
    return action;
}

ActionObject* ActionManagerEx::playActionByName(const char* file, const char* name, veved2d::CallFunc* callback)
{
    ActionObject* action = getActionByName(file, name);
    if (action)
        action->play(callback);
    return action;
}

ActionObject* ActionManagerEx::stopActionByName(const char* file, const char* name)
{
    ActionObject* action = getActionByName(file, name);
    if (action)
        action->stop();
    return action;
}

void ActionManagerEx::releaseActions()
{
    // Emptied first: an action's release may reach the manager again.
    auto table = std::move(_actionTable);
    _actionTable.clear();
    // Two passes, so that each action is stopped while all of them are still held.
    for (auto& entry : table)
        for (ActionObject* action : entry.second)
            action->stop();
    for (auto& entry : table)
        releaseAll(entry.second);
}

} // namespace vevedstudio
