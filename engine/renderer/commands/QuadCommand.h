#pragma once

#include "engine/renderer/commands/TrianglesCommand.h"

#include <memory>
#include <vector>

namespace veved2d {

// A triangles command over an array of quads, drawn with one index array
// shared by every quad command of the process (grown on demand, at most
// 65536 indices).
class QuadCommand : public TrianglesCommand {
public:
    // The most quads one command can draw with 16-bit indices.
    static constexpr int MAX_QUADS = 65536 / 6;

    QuadCommand();
    // Frees the shared arrays this command replaced.
    ~QuadCommand() override;

    // More than MAX_QUADS quads is rejected with a log line; the command
    // then draws nothing.
    void init(float globalOrder, uint32_t textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              PosColorTexQuad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags = 0);
    // The form above with the texture's name and its alpha texture.
    void init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, const BlendFunc& blendType,
              PosColorTexQuad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags);

    // The shared array and its capacity in indices (-1 before first use).
    static const unsigned short* getSharedIndices();
    static int getSharedIndicesCapacity();

protected:
    void reIndex(int indices);

    int _indexSize = -1;
    std::vector<unsigned short*> _ownedIndices;
};

class Renderer;

// Quads queued as commands of at most MAX_QUADS quads each.
class QuadCommandSeries {
public:
    void queue(Renderer* renderer, float globalOrder, Texture2D* texture, GLProgramState* glProgramState,
               const BlendFunc& blendType, PosColorTexQuad* quads, ssize_t quadCount, const Mat4& mv,
               uint32_t flags);
    // The commands the last queue used.
    size_t size() const { return _used; }
    const QuadCommand& operator[](size_t i) const { return *_commands[i]; }

private:
    std::vector<std::unique_ptr<QuadCommand>> _commands;
    size_t _used = 0;
};

} // namespace veved2d
