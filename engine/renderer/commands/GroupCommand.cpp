#include "engine/renderer/commands/GroupCommand.h"

#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"

namespace veved2d {

namespace {

GroupCommandManager* directorGroupCommandManager()
{
    return Director::getInstance()->getRenderer()->getGroupCommandManager();
}

} // namespace

GroupCommandManager::GroupCommandManager(Renderer* renderer)
    : _renderer(renderer)
{
}

GroupCommandManager::~GroupCommandManager() = default;

int GroupCommandManager::getGroupID()
{
    if (_unusedIDs.empty())
        return _renderer->createRenderQueue();
    const int groupID = _unusedIDs.back();
    _unusedIDs.pop_back();
    return groupID;
}

void GroupCommandManager::releaseGroupID(int groupID)
{
    _unusedIDs.push_back(groupID);
}

GroupCommand::GroupCommand()
    : _manager(directorGroupCommandManager())
{
    _type = RenderCommand::Type::GROUP_COMMAND;
    _renderQueueID = _manager->getGroupID();
}

GroupCommand::~GroupCommand()
{
    // Not through the director: after a purge that would make a new one.
    _manager->releaseGroupID(_renderQueueID);
}

void GroupCommand::init(float globalOrder)
{
    _globalOrder = globalOrder;
    _manager->releaseGroupID(_renderQueueID);
    // A command kept across a director's purge takes its id from the
    // renderer it is drawn with now.
    GroupCommandManager* current = directorGroupCommandManager();
    if (current != _manager.get()) {
        _manager = current;
    }
    _renderQueueID = _manager->getGroupID();
}

} // namespace veved2d
