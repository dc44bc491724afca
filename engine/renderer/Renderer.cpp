/*
 * Draws a frame in two steps: nodes queue commands, then render sorts the queues and visits queue
 * 0 bucket by bucket. Triangles commands are only collected at first; their vertices are
 * transformed on the CPU and sent together when another kind of command comes, the batch is full
 * or the bucket ends. Mesh commands form a run while the material repeats. Only one kind of batch
 * is open at a time, which keeps drawing in queue order. After the visit the queues are emptied
 * and the objects kept for the frame released.
 */
#include "engine/renderer/Renderer.h"

#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/GLCapability.h"
#include "engine/renderer/commands/BatchCommand.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/renderer/commands/MeshCommand.h"
#include "engine/renderer/commands/PrimitiveCommand.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/renderer/commands/TrianglesCommand.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"

#include <algorithm>
#include <cmath>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace veved2d {

// With a buffer bound to GL_ARRAY_BUFFER, GL takes the pointer argument as a byte offset into it,
// hence the cast from a number. For the third vertex the offset is 48, so position, colour and
// texture coordinate are read from 48, 60 and 64. GL_TRUE on the colour scales its bytes, so 255
// reaches the shader as 1.0.
void setPosColorTexVertexAttribPointers(size_t firstVertexOffset)
{
    const GLsizei stride = sizeof(PosColorTexVertex);
    const auto at = [firstVertexOffset](size_t field) {
        return reinterpret_cast<const void*>(static_cast<uintptr_t>(firstVertexOffset + field));
    };
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(PosColorTexVertex, vertices)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(PosColorTexVertex, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(PosColorTexVertex, texCoords)));
}

Renderer::Renderer()
{
    // Queue 0 and the stack entry that names it are made together, so addCommand has a valid
    // target before any pushGroup.
    _commandGroupStack.push(0);
    _renderGroups.emplace_back();
    _groupCommandManager.adopt(new GroupCommandManager(this));
    _queuedTriangleCommands.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
    // The entries start unset; drawBatchedTriangles fills each one before it reads it.
    _triBatchesToDraw =
        static_cast<TriBatchToDraw*>(std::malloc(sizeof(TriBatchToDraw) * static_cast<size_t>(_triBatchesToDrawCapacity)));
    _verts = static_cast<PosColorTexVertex*>(std::malloc(sizeof(PosColorTexVertex) * VBO_SIZE));
}

Renderer::~Renderer()
{
    // What they hand back on their way out still finds the group manager.
    clean();
    _renderGroups.clear();
    _groupCommandManager.reset();

    // The GL objects exist only when initGLView found the GL entry points.
    if (_buffersVBO[0] || _buffersVBO[1])
        glDeleteBuffers(2, _buffersVBO);
    std::free(_triBatchesToDraw);
    std::free(_verts);
    if (_buffersVAO && Configuration::getInstance()->supportsVertexArrayObject()) {
        glDeleteVertexArrays(1, &_buffersVAO);
        GLStateCache::bindVAO(0);
    }
}

void Renderer::initGLView()
{
    setupBuffer();
    _glViewAssigned = true;
}

void Renderer::setupBuffer()
{
    if (!glGenBuffers) {
        log("Renderer::initGLView: the GL entry points are not loaded; triangles will not be drawn");
        return;
    }
    if (Configuration::getInstance()->supportsVertexArrayObject()) {
        glGenVertexArrays(1, &_buffersVAO);
        GLStateCache::bindVAO(_buffersVAO);

        glGenBuffers(2, _buffersVBO);
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        for (GLuint slot = 0; slot < 3; ++slot)
            glEnableVertexAttribArray(slot);
        setPosColorTexVertexAttribPointers();

        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(_indices), _indices, GL_STATIC_DRAW);

        // The vertex array object records the element buffer binding, so it is unbound before that
        // buffer is. The other way round, the object would lose its index buffer.
        GLStateCache::bindVAO(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        // Without a vertex array object the attribute pointers cannot be stored here;
        // drawBatchedTriangles sets them at each flush.
        glGenBuffers(2, _buffersVBO);
    }
}

void Renderer::addCommand(RenderCommand* command)
{
    addCommand(command, _commandGroupStack.top());
}

void Renderer::addCommand(RenderCommand* command, int renderQueueID)
{
    if (!command || renderQueueID < 0 || static_cast<size_t>(renderQueueID) >= _renderGroups.size()) {
        log("Renderer::addCommand: invalid command or render queue id %d", renderQueueID);
        return;
    }
    // The queue holds the pointer itself, so the command must stay alive until render or clean has
    // emptied the queue.
    _renderGroups[static_cast<size_t>(renderQueueID)].push(command);
}

void Renderer::pushGroup(int renderQueueID)
{
    // The id is not checked here; a bad one shows up as a logged and dropped command in
    // addCommand.
    _commandGroupStack.push(renderQueueID);
}

void Renderer::popGroup()
{
    // Queue 0 stays at the bottom.
    if (_commandGroupStack.size() > 1)
        _commandGroupStack.pop();
}

int Renderer::createRenderQueue()
{
    _renderGroups.emplace_back();
    // Queue 0 comes from the constructor, so the first call returns 1.
    return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::render()
{
    _isRendering = true;
    if (_glViewAssigned) {
        // All queues are sorted before the visit starts, because a group command in queue 0 can
        // lead into any of them.
        for (auto& queue : _renderGroups)
            queue.sort();
        visitRenderQueue(_renderGroups[0]);
    }
    clean();
    _isRendering = false;
}

void Renderer::renderOutsideFrame()
{
    // An open group (a render texture between begin and end) is drawn when
    // it ends.
    if (_frameOpen || _isRendering || _commandGroupStack.size() > 1)
        return;
    render();
}

void Renderer::clean()
{
    for (auto& queue : _renderGroups)
        queue.clear();
    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _lastBatchedMeshCommand = nullptr;
    // Last: a destructor may queue nothing but may hand ids back.
    // The list's storage is kept for the next frame.
    std::vector<Ref*> kept;
    // The list is swapped out first: a destructor run by release may call keepUntilRendered, and
    // appending to the vector being walked would break the loop. Such a late entry stays in the
    // member list until the next clean.
    kept.swap(_keptUntilRendered);
    for (Ref* owner : kept)
        owner->release();
    kept.clear();
    if (_keptUntilRendered.empty())
        _keptUntilRendered.swap(kept);
}

void Renderer::keepUntilRendered(Ref* owner)
{
    if (owner)
        _keptUntilRendered.push_back(owner);
}

void Renderer::clear()
{
    // glClear leaves the depth buffer alone while depth writes are masked off, so they are
    // switched on just for the clear.
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    if (auto* defaults = RenderState::StateBlock::_defaultState)
        defaults->setDepthWrite(false);
}

void Renderer::setDepthTest(bool enable)
{
    auto* defaults = RenderState::StateBlock::_defaultState;
    if (enable) {
        glClearDepth(1.0f);
        glEnable(GL_DEPTH_TEST);
        // With LEQUAL a fragment at the same depth as an earlier one still passes, so 2D nodes on
        // one plane cover each other in drawing order.
        glDepthFunc(GL_LEQUAL);
        if (defaults) {
            defaults->setDepthTest(true);
            defaults->setDepthFunc(GL_LEQUAL);
        }
    } else {
        glDisable(GL_DEPTH_TEST);
        if (defaults)
            defaults->setDepthTest(false);
    }
    // applyBucketState reads this flag for each bucket that is not one of the two 3D ones, so the
    // choice outlasts the GL calls above.
    _isDepthTestFor2D = enable;
}

// Tests one point, the projected centre of the box, against the visible rectangle grown on each
// side by half the box's transformed extent. That replaces a test of four corners.
bool Renderer::checkVisibility(const Mat4& transform, const Size& size)
{
    auto* director = Director::getInstance();
    auto* scene = director->getRunningScene();
    const Camera* camera = Camera::getVisitingCamera();
    // Nothing is culled while drawing for another camera.
    if (!scene || camera != scene->getDefaultCamera())
        return true;

    Rect visibleRect(director->getVisibleOrigin(), director->getVisibleSize());

    const float hSizeX = size.width * 0.5f;
    const float hSizeY = size.height * 0.5f;
    Vec3 v3p(hSizeX, hSizeY, 0.0f);
    transform.transformPoint(&v3p);
    const Vec2 v2p = camera->projectGL(v3p);

    const float* m = transform.m;
    // The larger of the two half diagonals gives the half extent along each axis. A 100 by 50 box
    // turned by 90 degrees has m[0] = 0, m[1] = 1, m[4] = -1, m[5] = 0, so wshw is 25 and wshh is
    // 50: width and height change places.
    const float wshw = std::max(std::fabs(hSizeX * m[0] + hSizeY * m[4]), std::fabs(hSizeX * m[0] - hSizeY * m[4]));
    const float wshh = std::max(std::fabs(hSizeX * m[1] + hSizeY * m[5]), std::fabs(hSizeX * m[1] - hSizeY * m[5]));

    visibleRect.origin.x -= wshw;
    visibleRect.origin.y -= wshh;
    visibleRect.size.width += wshw * 2;
    visibleRect.size.height += wshh * 2;
    return visibleRect.containsPoint(v2p);
}

void Renderer::applyBucketState(RenderQueue::QUEUE_GROUP group)
{
    bool depthTest = _isDepthTestFor2D;
    bool depthWrite = _isDepthTestFor2D;
    bool blend = true;
    bool cullFace = false;
    // Opaque 3D writes depth and needs no blending. Transparent 3D tests against that depth but
    // does not write it, so one transparent surface does not hide another drawn after it.
    if (group == RenderQueue::OPAQUE_3D) {
        depthTest = true;
        depthWrite = true;
        blend = false;
        cullFace = true;
    } else if (group == RenderQueue::TRANSPARENT_3D) {
        depthTest = true;
        depthWrite = false;
        cullFace = true;
    }

    setGLCapability(GL_DEPTH_TEST, depthTest);
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    setGLCapability(GL_BLEND, blend);
    setGLCapability(GL_CULL_FACE, cullFace);

    // The shared block gets the same four values as GL, so that it keeps telling what GL holds.
    if (auto* defaults = RenderState::StateBlock::_defaultState) {
        defaults->setDepthTest(depthTest);
        defaults->setDepthWrite(depthWrite);
        defaults->setBlend(blend);
        defaults->setCullFace(cullFace);
    }
}

void Renderer::visitRenderQueue(RenderQueue& queue)
{
    // The entry lets a group command found further down recognise that this queue is already being
    // drawn.
    _visitingQueues.push_back(&queue);
    queue.saveRenderState();

    for (int g = 0; g < RenderQueue::QUEUE_COUNT; ++g) {
        const auto group = static_cast<RenderQueue::QUEUE_GROUP>(g);
        auto& bucket = queue.getSubQueue(group);
        if (bucket.empty())
            continue;
        applyBucketState(group);
        // The end is taken once: commands must not be queued during a visit.
        const size_t count = bucket.size();
        for (size_t i = 0; i < count; ++i)
            processRenderCommand(bucket[i]);
        // What is still batched belongs to this bucket and must be drawn before the next one
        // changes the depth, blend and cull state.
        flush();
    }

    queue.restoreRenderState();
    _visitingQueues.pop_back();
}

// Each case first closes the batches that its command cannot join. Without that, a command queued
// later could be drawn before an earlier one.
void Renderer::processRenderCommand(RenderCommand* command)
{
    switch (command->getType()) {
    case RenderCommand::Type::TRIANGLES_COMMAND: {
        flush3D();
        auto* cmd = static_cast<TrianglesCommand*>(command);
        if (cmd->getVertexCount() <= 0 || !cmd->getVertices())
            break; // nothing to draw
        if (cmd->getVertexCount() > VBO_SIZE || cmd->getIndexCount() > INDEX_VBO_SIZE) {
            log("Renderer::processRenderCommand: a triangles command with %d vertices and %d indices exceeds "
                "the batch (%d, %d); skipped",
                static_cast<int>(cmd->getVertexCount()), static_cast<int>(cmd->getIndexCount()), VBO_SIZE,
                INDEX_VBO_SIZE);
            break;
        }
        // With 65,000 vertices queued, a command of 1,000 would make 66,000, more than 65,536. The
        // queued ones are drawn first, which sets both counters back to 0, and the new command
        // starts the next batch.
        if (_filledVertex + cmd->getVertexCount() > VBO_SIZE || _filledIndex + cmd->getIndexCount() > INDEX_VBO_SIZE)
            drawBatchedTriangles();
        // Only the pointer and the counts are taken now. The vertices are read at the flush, so
        // the command must not change or go before then.
        _queuedTriangleCommands.push_back(cmd);
        _filledIndex += static_cast<int>(cmd->getIndexCount());
        _filledVertex += static_cast<int>(cmd->getVertexCount());
        break;
    }
    case RenderCommand::Type::MESH_COMMAND: {
        flush2D();
        auto* cmd = static_cast<MeshCommand*>(command);
        // The run goes on while the material stays the same. For materials 7, 7, 9 the calls are
        // preBatchDraw and batchDraw on the first, batchDraw on the second, postBatchDraw on the
        // first, then preBatchDraw and batchDraw on the third.
        if (!cmd->isSkipBatching() && _lastBatchedMeshCommand
            && _lastBatchedMeshCommand->getMaterialID() == cmd->getMaterialID()) {
            cmd->batchDraw();
            break;
        }
        flush3D();
        if (cmd->isSkipBatching()) {
            cmd->execute();
        } else {
            cmd->preBatchDraw();
            cmd->batchDraw();
            // The command that opened the run is remembered, since flush3D must call postBatchDraw
            // on the one that had preBatchDraw.
            _lastBatchedMeshCommand = cmd;
        }
        break;
    }
    case RenderCommand::Type::GROUP_COMMAND: {
        flush();
        const int queueID = static_cast<GroupCommand*>(command)->getRenderQueueID();
        if (queueID < 0 || static_cast<size_t>(queueID) >= _renderGroups.size())
            break;
        // Nodes linked in a cycle put queues inside each other: a queue met
        // again inside its own visit is not drawn again.
        const RenderQueue* queue = &_renderGroups[static_cast<size_t>(queueID)];
        if (std::find(_visitingQueues.begin(), _visitingQueues.end(), queue) != _visitingQueues.end()) {
            if (!_reportedQueueCycle) {
                // The flag is not reset, so a cycle that lasts is logged once and not in every
                // frame.
                _reportedQueueCycle = true;
                log("Renderer::render: render queue %d holds itself (nodes linked in a cycle); drawn once", queueID);
            }
            break;
        }
        visitRenderQueue(_renderGroups[static_cast<size_t>(queueID)]);
        break;
    }
    case RenderCommand::Type::CUSTOM_COMMAND:
        // This command and the two kinds below run their own drawing code, so both batches are
        // drawn before it.
        flush();
        static_cast<CustomCommand*>(command)->execute();
        break;
    case RenderCommand::Type::BATCH_COMMAND:
        flush();
        static_cast<BatchCommand*>(command)->execute();
        break;
    case RenderCommand::Type::PRIMITIVE_COMMAND:
        flush();
        static_cast<PrimitiveCommand*>(command)->execute();
        break;
    default:
        break;
    }
}

// processRenderCommand closes one kind of batch before it opens the other, so at most one of these
// calls has work to do and their order does not matter.
void Renderer::flush()
{
    flush2D();
    flush3D();
}

void Renderer::flush3D()
{
    if (_lastBatchedMeshCommand) {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

void Renderer::flush2D()
{
    drawBatchedTriangles();
}

// Appends one command to the shared arrays. processRenderCommand has already made sure that the
// whole queued set fits. Since positions are transformed here, commands with different matrices
// can share one draw call.
void Renderer::fillVerticesAndIndices(const TrianglesCommand* cmd)
{
    const int vertexCount = static_cast<int>(cmd->getVertexCount());
    std::memcpy(&_verts[_filledVertex], cmd->getVertices(), sizeof(PosColorTexVertex) * static_cast<size_t>(vertexCount));

    const Mat4& modelView = cmd->getModelView();
    for (int i = 0; i < vertexCount; ++i)
        modelView.transformPoint(&_verts[_filledVertex + i].vertices);

    const unsigned short* indices = cmd->getIndices();
    const int indexCount = static_cast<int>(cmd->getIndexCount());
    // A command counts its indices from its own first vertex. When four vertices are already
    // filled, 0, 1, 2, 3, 2, 1 becomes 4, 5, 6, 7, 6, 5. The vertex limit keeps the highest index
    // at 65,535, which still fits 16 bits.
    for (int i = 0; i < indexCount; ++i)
        _indices[_filledIndex + i] = static_cast<uint16_t>(_filledVertex + indices[i]);

    _filledVertex += vertexCount;
    _filledIndex += indexCount;
}

// Copies the queued commands into the arrays while splitting them into runs of equal material,
// uploads everything once, then issues one draw call per run. Three commands of six indices with
// materials 5, 5, 8 give two runs: 12 indices at offset 0 and 6 at offset 12.
void Renderer::drawBatchedTriangles()
{
    if (_queuedTriangleCommands.empty())
        return;

    // Until now the counters held the sum of the queued commands; they restart as write positions
    // for fillVerticesAndIndices.
    _filledVertex = 0;
    _filledIndex = 0;
    // Only entry 0 needs clearing: a first batchable command adds to its count, while later
    // entries have every field assigned when they are opened.
    _triBatchesToDraw[0] = TriBatchToDraw{nullptr, 0, 0};
    int batchesTotal = 0;
    int64_t prevMaterialID = -1;
    bool firstCommand = true;

    for (auto* cmd : _queuedTriangleCommands) {
        auto currentMaterialID = static_cast<int64_t>(cmd->getMaterialID());
        const bool batchable = !cmd->isSkipBatching();

        fillVerticesAndIndices(cmd);

        if (batchable && (prevMaterialID == currentMaterialID || firstCommand)) {
            _triBatchesToDraw[batchesTotal].indicesToDraw += cmd->getIndexCount();
            // Any command of the run will do for useMaterial, since all share the material.
            _triBatchesToDraw[batchesTotal].cmd = cmd;
        } else {
            if (!firstCommand) {
                ++batchesTotal;
                _triBatchesToDraw[batchesTotal].offset =
                    _triBatchesToDraw[batchesTotal - 1].offset + _triBatchesToDraw[batchesTotal - 1].indicesToDraw;
            }
            _triBatchesToDraw[batchesTotal].cmd = cmd;
            _triBatchesToDraw[batchesTotal].indicesToDraw = cmd->getIndexCount();
            if (!batchable)
                currentMaterialID = -1;
        }

        // The next command may open entry batchesTotal + 1, so room is made now. With 500 entries
        // the array grows once batchesTotal reaches 499.
        if (batchesTotal + 1 >= _triBatchesToDrawCapacity) {
            _triBatchesToDrawCapacity = static_cast<int>(_triBatchesToDrawCapacity * 1.4);
            _triBatchesToDraw = static_cast<TriBatchToDraw*>(std::realloc(
                _triBatchesToDraw, sizeof(TriBatchToDraw) * static_cast<size_t>(_triBatchesToDrawCapacity)));
        }

        prevMaterialID = currentMaterialID;
        firstCommand = false;
    }
    ++batchesTotal;

    // Without GL objects (no GL entry points) the batch is dropped.
    if (_buffersVBO[0]) {
        auto* config = Configuration::getInstance();
        const bool useVAO = config->supportsVertexArrayObject() && config->supportsMapBuffer() && _buffersVAO;
        const auto vertexBytes = static_cast<GLsizeiptr>(sizeof(_verts[0]) * static_cast<size_t>(_filledVertex));
        if (useVAO) {
            GLStateCache::bindVAO(_buffersVAO);
            glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            // Passing no data gives the buffer fresh storage, so mapping it need not wait for
            // draws that still read the old contents.
            glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STATIC_DRAW);
            // An empty buffer cannot be mapped (a batch of empty commands).
            if (void* buffer = vertexBytes > 0 ? glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY) : nullptr) {
                std::memcpy(buffer, _verts, static_cast<size_t>(vertexBytes));
                glUnmapBuffer(GL_ARRAY_BUFFER);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            glBufferData(GL_ARRAY_BUFFER, vertexBytes, _verts, GL_DYNAMIC_DRAW);
            // The argument is a bit mask: 7 is 1 + 2 + 4, attributes 0, 1 and 2, the ones the next
            // call points into the bound buffer.
            GLStateCache::enableVertexAttribs(7);
            setPosColorTexVertexAttribPointers();
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(_indices[0]) * static_cast<size_t>(_filledIndex)),
                     _indices, GL_STATIC_DRAW);

        for (int i = 0; i < batchesTotal; ++i) {
            const TriBatchToDraw& batch = _triBatchesToDraw[i];
            batch.cmd->useMaterial();
            // The run's offset counts indices while GL wants bytes: offset 12 becomes 24 with
            // two-byte indices.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indicesToDraw), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.offset) * sizeof(_indices[0])));
            _drawnBatches++;
            // Counted by index, so a quad of four vertices and six indices adds 6.
            _drawnVertices += batch.indicesToDraw;
        }

        if (useVAO) {
            GLStateCache::bindVAO(0);
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
    }

    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
}

} // namespace veved2d
