/*
 * Turns arrays of quads into triangles commands that share one static index array. init() makes
 * sure the array is long enough, through reIndex(), and passes the vertices on to the base class.
 * QuadCommandSeries splits larger arrays over several commands, which it owns and reuses from one
 * queue call to the next.
 */
#include "engine/renderer/commands/QuadCommand.h"

#include "engine/base/Log.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"

#include <algorithm>

namespace veved2d {

namespace quadcommand_detail {

unsigned short* s_sharedIndices = nullptr;
// The value -1 means no array exists yet, which makes reIndex() apply its minimum of 2048.
int s_sharedIndicesCapacity = -1;

} // namespace quadcommand_detail

QuadCommand::QuadCommand() = default;

QuadCommand::~QuadCommand()
{
    for (auto* indices : _ownedIndices)
        delete[] indices;
}

const unsigned short* QuadCommand::getSharedIndices()
{
    return quadcommand_detail::s_sharedIndices;
}

int QuadCommand::getSharedIndicesCapacity()
{
    return quadcommand_detail::s_sharedIndicesCapacity;
}

void QuadCommand::reIndex(int indicesCount)
{
    using namespace quadcommand_detail;
    if (s_sharedIndicesCapacity == -1 && indicesCount < 2048)
        indicesCount = 2048;

    if (indicesCount > s_sharedIndicesCapacity) {
        // Commands set up earlier may still point at the old array, so it is kept until this
        // command is destroyed. On first use this stores a null, which delete[] ignores.
        _ownedIndices.push_back(s_sharedIndices);
        // A first request for 600 indices is raised to 2048 and grows to 2560, room for 426 quads.
        // The cap still covers MAX_QUADS: 10922 * 6 = 65532.
        indicesCount = std::min(static_cast<int>(indicesCount * 1.25), 65536);
        s_sharedIndices = new unsigned short[static_cast<size_t>(indicesCount)];
        s_sharedIndicesCapacity = indicesCount;
    }

    fillQuadIndices(s_sharedIndices, s_sharedIndicesCapacity / 6);
    // Without growth this is the requested count, not the capacity, so a larger request from this
    // command comes back here.
    _indexSize = indicesCount;
}

void QuadCommand::init(float globalOrder, uint32_t textureID, GLProgramState* glProgramState,
                       const BlendFunc& blendType, PosColorTexQuad* quads, ssize_t quadCount, const Mat4& mv,
                       uint32_t flags)
{
    Triangles triangles;
    if (quadCount > MAX_QUADS || quadCount < 0) {
        log("QuadCommand::init: %ld quads exceed the %d that one command can draw; nothing is drawn",
            static_cast<long>(quadCount), MAX_QUADS);
    } else {
        const int indicesCount = static_cast<int>(quadCount) * 6;
        if (_indexSize < indicesCount)
            reIndex(indicesCount);
        // The quads are read as one run of vertices, four per quad, starting at the first quad's
        // tl.
        triangles.verts = quads ? &quads->tl : nullptr;
        triangles.vertCount = static_cast<int>(quadCount) * 4;
        triangles.indices = quadcommand_detail::s_sharedIndices;
        triangles.indexCount = indicesCount;
    }
    TrianglesCommand::init(globalOrder, textureID, glProgramState, blendType, triangles, mv, flags);
}

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState,
                       const BlendFunc& blendType, PosColorTexQuad* quads, ssize_t quadCount, const Mat4& mv,
                       uint32_t flags)
{
    init(globalOrder, texture ? texture->getName() : 0, glProgramState, blendType, quads, quadCount, mv, flags);
    _alphaTextureID = texture ? texture->getAlphaTextureName() : 0;
}

void QuadCommandSeries::queue(Renderer* renderer, float globalOrder, Texture2D* texture,
                              GLProgramState* glProgramState, const BlendFunc& blendType, PosColorTexQuad* quads,
                              ssize_t quadCount, const Mat4& mv, uint32_t flags)
{
    // Commands are reused from the start, so a second call before rendering overwrites those
    // queued by the first.
    _used = 0;
    if (!quads || quadCount <= 0)
        return;
    const ssize_t most = QuadCommand::MAX_QUADS;
    // For 25000 quads this queues three commands, of 10922, 10922 and 3156 quads.
    for (ssize_t first = 0; first < quadCount; first += most) {
        // The vector holds pointers, so its growth does not move commands already given to the
        // renderer.
        if (_used == _commands.size())
            _commands.push_back(std::make_unique<QuadCommand>());
        QuadCommand* command = _commands[_used++].get();
        command->init(globalOrder, texture, glProgramState, blendType, quads + first,
                      std::min(most, quadCount - first), mv, flags);
        renderer->addCommand(command);
    }
}

} // namespace veved2d
