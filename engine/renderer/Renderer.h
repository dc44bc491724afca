#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Mat4.h"
#include "engine/renderer/commands/RenderQueue.h"
#include "engine/renderer/RenderTypes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <stack>
#include <sys/types.h>
#include <vector>

namespace veved2d {

class GroupCommandManager;
class MeshCommand;
class Ref;
class RenderCommand;
class TrianglesCommand;

// Turns the render commands that nodes queue during a frame into GL draw
// calls: sorts each render queue, walks the buckets of queue 0 with a fixed
// GL state per bucket, merges runs of triangles commands that share a
// material into one draw call and recurses into group commands' queues.
// The director owns the only renderer; main thread only.
class Renderer {
public:
    // The largest 2D batch.
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;
    static constexpr int MATERIAL_ID_DO_NOT_BATCH = 0;

    // No GL call.
    Renderer();
    ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Creates the GL objects of the 2D batch; from now on render draws.
    void initGLView();

    // To the queue on top of the group stack, or to the given queue.
    void addCommand(RenderCommand* command);
    void addCommand(RenderCommand* command, int renderQueueID);

    // Around the children of group-drawing nodes.
    void pushGroup(int renderQueueID);
    void popGroup();

    // A new empty queue; its id is its index.
    int createRenderQueue();

    // Takes over one reference to an object whose commands are queued (a
    // visited node): it goes only after the queues are drawn or emptied,
    // whatever removes it in between.
    void keepUntilRendered(Ref* owner);

    // Draws everything queued, then empties the queues. Before initGLView
    // nothing is drawn.
    void render();
    // Empties every queue and forgets the open batches.
    void clean();

    // The director opens a frame while it draws one: commands queued inside
    // wait for the frame's render. A script that draws outside a frame calls
    // renderOutsideFrame, which draws what is queued at once (unless a group
    // is open: a render texture's commands wait for the frame), so that no
    // command waits across frames for what it points at to go.
    void setFrameOpen(bool open) { _frameOpen = open; }
    bool isFrameOpen() const { return _frameOpen; }
    void renderOutsideFrame();

    // Clears colour and depth with the clear colour.
    void clear();
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }

    // Depth test and writes for the three 2D buckets.
    void setDepthTest(bool enable);
    bool isDepthTestFor2D() const { return _isDepthTestFor2D; }

    // Coarse culling: false only while the running scene's default camera
    // is visited and the box of the size, transformed, lies outside the
    // visible rectangle.
    bool checkVisibility(const Mat4& transform, const Size& size);

    // Draw calls and submitted vertices since the last clearDrawStats.
    void addDrawnBatches(ssize_t number) { _drawnBatches += number; }
    void addDrawnVertices(ssize_t number) { _drawnVertices += number; }
    ssize_t getDrawnBatches() const { return _drawnBatches; }
    ssize_t getDrawnVertices() const { return _drawnVertices; }
    void clearDrawStats()
    {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager.get(); }
    bool isRendering() const { return _isRendering; }
    bool isGLViewAssigned() const { return _glViewAssigned; }

    // The queues, for the code that inspects them (id = index).
    const RenderQueue& getRenderQueue(int renderQueueID) const { return _renderGroups[renderQueueID]; }
    size_t getRenderQueueCount() const { return _renderGroups.size(); }

protected:
    // One draw call of a flush.
    struct TriBatchToDraw {
        TrianglesCommand* cmd;
        ssize_t indicesToDraw;
        ssize_t offset;
    };

    void setupBuffer();
    void visitRenderQueue(RenderQueue& queue);
    void processRenderCommand(RenderCommand* command);
    void applyBucketState(RenderQueue::QUEUE_GROUP group);
    void drawBatchedTriangles();
    void fillVerticesAndIndices(const TrianglesCommand* cmd);
    void flush();
    void flush2D();
    // Closes the open 3D batch.
    void flush3D();

    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::stack<int> _commandGroupStack;
    // A deque: queues created while rendering must not move the ones being
    // visited.
    std::deque<RenderQueue> _renderGroups;

    // The open 3D batch.
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<TrianglesCommand*> _queuedTriangleCommands;
    // Plain: not an object; VBO_SIZE vertices from malloc, freed by the
    // destructor, left unset: a batch writes those it sends.
    PosColorTexVertex* _verts = nullptr;
    uint16_t _indices[INDEX_VBO_SIZE] = {};
    uint32_t _buffersVAO = 0;
    uint32_t _buffersVBO[2] = {0, 0};

    int _triBatchesToDrawCapacity = 500;
    TriBatchToDraw* _triBatchesToDraw = nullptr;

    int _filledVertex = 0;
    int _filledIndex = 0;

    bool _glViewAssigned = false;
    ssize_t _drawnBatches = 0;
    ssize_t _drawnVertices = 0;
    bool _isRendering = false;
    bool _frameOpen = false;
    bool _isDepthTestFor2D = false;

    Retained<GroupCommandManager> _groupCommandManager;
    // Owned: one reference each, given back when the queues are emptied.
    // Plain: each entry holds the reference its caller handed over, released
    // once the frame is rendered (clean).
    std::vector<Ref*> _keptUntilRendered;
    // The queues being visited, outermost first.
    std::vector<const RenderQueue*> _visitingQueues;
    bool _reportedQueueCycle = false;
};

// Points attributes 0, 1 and 2 at the position, colour and texture
// coordinates of the bound PosColorTexVertex buffer, whose first vertex
// starts at the byte offset.
void setPosColorTexVertexAttribPointers(size_t firstVertexOffset = 0);

} // namespace veved2d
