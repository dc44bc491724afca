/*
 * Gives each group command a render queue ID, reusing released IDs before asking the renderer for
 * a new queue.
 */
#include "engine/renderer/GroupCommand.h"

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
{
    _type = RenderCommand::Type::GROUP_COMMAND;
    _renderQueueID = directorGroupCommandManager()->getGroupID();
}

GroupCommand::~GroupCommand()
{
    // Needs the director and its renderer to be still alive.
    directorGroupCommandManager()->releaseGroupID(_renderQueueID);
}

void GroupCommand::init(float globalOrder)
{
    _globalOrder = globalOrder;
    auto* manager = directorGroupCommandManager();
    // The list is last in, first out, so the ID just released comes straight back: 5 is pushed,
    // then popped, and the command keeps its queue.
    manager->releaseGroupID(_renderQueueID);
    _renderQueueID = manager->getGroupID();
}

} // namespace veved2d
