#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/renderer/commands/RenderCommand.h"

#include <vector>

namespace veved2d {

class Renderer;

// Hands out render-queue ids; freed ids are reused last in, first out.
// Owned by the renderer.
class GroupCommandManager : public Ref {
public:
    // A freed id, else the id of a new render queue.
    int getGroupID();
    void releaseGroupID(int groupID);

protected:
    friend class Renderer;

    explicit GroupCommandManager(Renderer* renderer);
    ~GroupCommandManager() override;

    Renderer* _renderer;
    std::vector<int> _unusedIDs;
};

// Makes the renderer visit another render queue in its place. The command
// holds its queue id for its whole life and gives it back to the manager it
// came from, even when that renderer's director has gone meanwhile.
class GroupCommand : public RenderCommand {
public:
    // Takes an id from the director's renderer.
    GroupCommand();
    // Gives the id back.
    ~GroupCommand() override;

    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    // Sets the global order, gives the id back and takes one again (the same
    // one unless another id was freed in between).
    void init(float globalOrder);

    int getRenderQueueID() const { return _renderQueueID; }

protected:
    int _renderQueueID;
    // The manager the id came from, retained.
    Retained<GroupCommandManager> _manager;
};

} // namespace veved2d
