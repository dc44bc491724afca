/*
 * Holds the one shared action manager, made on first use and deleted by destroyInstance. Loading
 * from a dictionary keeps only the version number, while the calls by name give null whatever they
 * are asked for.
 */
#include "engine/editor-support/studio/ActionManagerEx.h"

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
    // The check guards the member call, since delete itself accepts null; a second destroyInstance
    // does nothing, and a later getInstance makes a new manager.
    if (sharedActionManager)
        sharedActionManager->releaseActions();
    delete sharedActionManager;
    sharedActionManager = nullptr;
}

ActionManagerEx::~ActionManagerEx() = default;

void ActionManagerEx::initWithDictionary(const char*, const rapidjson::Value&, veved2d::Ref*, int version)
{
    _studioVersionNumber = version;
}

void ActionManagerEx::initWithBinary(const char*, veved2d::Ref*, BinaryFileLoader*, BinaryNode*) {}

ActionObject* ActionManagerEx::getActionByName(const char*, const char*)
{
    return nullptr;
}

ActionObject* ActionManagerEx::playActionByName(const char*, const char*)
{
    return nullptr;
}

ActionObject* ActionManagerEx::playActionByName(const char*, const char*, veved2d::CallFunc*)
{
    return nullptr;
}

ActionObject* ActionManagerEx::stopActionByName(const char*, const char*)
{
    return nullptr;
}

void ActionManagerEx::releaseActions() {}

} // namespace vevedstudio
